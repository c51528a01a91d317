#pragma once
// Page container of all SAQs by pass rate; the full page comes with the SAQ pages. For now it
// shows its title.

#include "themes/Module_Themes.h"

#include <QWidget>

class cc_SAQsByPassRate : public QWidget, public ThemeInterface {
    Q_OBJECT
public:
    explicit cc_SAQsByPassRate(QWidget* parent = nullptr);

    // Builds and loads the list of every SAQ by pass rate.
    void OpenSAQsByPassRate();
    void SetHTMLColor(const QString& bodyScript, const QString& headerScript) override;
};
