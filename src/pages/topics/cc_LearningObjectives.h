#pragma once
// List page container; the full page comes with the topic pages. For now it shows its title.

#include "mainwindow/ListLayoutInterface.h"
#include "themes/Module_Themes.h"

#include <QWidget>

class cc_LearningObjectives : public QWidget, public ListLayoutInterface, public TopNavInterface, public ThemeInterface,
                 public CSSFontSizeInterface {
    Q_OBJECT
public:
    explicit cc_LearningObjectives(QWidget* parent = nullptr);

    AutoFocusHTMLViewer* ListLayoutHTMLViewer() override;
    void PopulateListLayout() override;
    void UpdateCategoryIcons() override;
    void SetHTMLColor(const QString& bodyScript, const QString& headerScript) override;
    void ChangeFontSize(const QString& size) override;
};
