#pragma once
// The Account Settings page: a header with the home button, a row of seven segments and the
// tab page of the chosen segment below it. Every choice of a segment makes a new tab page, so
// a tab always opens from the stored settings.

#include "navigation/Module_Navigation.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class EdgeLocks;
class HeaderFooterCanvas;
class HomeNavButton;
class SegmentedButton;

class cc_AccountSettings : public QWidget {
    Q_OBJECT
public:
    explicit cc_AccountSettings(QWidget* parent = nullptr);

    static constexpr int DesignWidth = 1110;
    static constexpr int DesignHeight = 660;
    static constexpr int TabCount = 7;
    // The segment captions, by tab index.
    static QString TabCaption(int index);

    // Shows the tab of that index (0 account ... 6 procrastination page): selects its segment
    // and replaces the tab page shown by a new one. An index outside the tabs shows the first.
    void PopulateAccountSettings(int index);
    void sb_Selection_Pressed(int segmentIndex);
    // Centres the segment row on the page.
    void ResizeLayout();

    // The tab page shown now; null before the first tab is chosen.
    QWidget* mSelectedSection() const { return mSection.data(); }

    HeaderFooterCanvas* AccountSettingsFooterCanvas() const { return mFooter; }
    HeaderFooterCanvas* AccountSettingsHeaderCanvas() const { return mHeader; }
    HomeNavButton* AccountSettingsHomeNavButton() const { return mHome; }
    QWidget* ParentCanvas() const { return mParentCanvas; }
    SegmentedButton* sb_Selection() const { return mSelection; }

    // The tab page of that kind when the Account Settings page is the page shown and that tab
    // is the one embedded; null otherwise. Callers outside the page refresh one control of it.
    template <typename Tab>
    static Tab* ShownSection()
    {
        auto* page = qobject_cast<cc_AccountSettings*>(Module_Navigation::mSelectedPrimaryLayout.data());
        return page ? qobject_cast<Tab*>(page->mSelectedSection()) : nullptr;
    }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceSection();

    HeaderFooterCanvas* mFooter = nullptr;
    HeaderFooterCanvas* mHeader = nullptr;
    HomeNavButton* mHome = nullptr;
    QWidget* mParentCanvas = nullptr;
    SegmentedButton* mSelection = nullptr;
    QPointer<QWidget> mSection;
};
