/*
 * Holds the bar's parts and the switches a host sets on it. The buttons and the field are children
 * of the bar, so the pointers handed out are valid only while it lives.
 */
#pragma once
// The small bar in the list pages' headers: a search field, a search icon and an export icon.

#include "controls/IconNavButton.h"

#include <QLineEdit>
#include <QWidget>

class SearchAndExportContainerControl : public QWidget {
    Q_OBJECT
public:
    explicit SearchAndExportContainerControl(QWidget* parent = nullptr);

    // Applies only once a term is accepted; a refused one stays in the field.
    bool ClearFieldAfterSearch = true;
    bool GoToGSLayout = true;
    bool ShowExportButton = true;

    IconNavButton* ExportLayoutButton() const { return mExport; }
    IconNavButton* GlobalSearchIconNavButton() const { return mSearch; }
    QLineEdit* GlobalSearchTextField() const { return mField; }

    // Fills the field without starting a search.
    void SetSearchField(const QString& text) { mField->setText(text); }
    void ClearSearchField() { mField->clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void StartSearch();

    IconNavButton* mExport = nullptr;
    IconNavButton* mSearch = nullptr;
    QLineEdit* mField = nullptr;
    // Set on the first show, so that ShowExportButton is applied once.
    bool mOpened = false;
};
