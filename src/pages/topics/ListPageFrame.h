#pragma once
// The frame every list page is built on: top bar, header band with its tools and the
// search-and-export bar, the content viewer and the bottom bar, laid out at the design size
// of 1110 by 660 and following the page when it is resized (only the viewer grows). Also the
// font-size menu binding and the page's ways to the main window.

#include "app/GuardedCall.h"
#include "navigation/Module_Navigation.h"
#include "navigation/PageNavigation.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVariantMap>
#include <functional>
#include <vector>

class AutoFocusHTMLViewer;
class CSSFontSizeInterface;
class HeaderGradientCanvas;
class IconNavButton;
class ProgramPopupMenu;
class QImage;
class QPushButton;
class SearchAndExportContainerControl;

class ListPageFrame : public QObject {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 1110;
    static constexpr int DesignHeight = 660;

    // Builds the bands on the page; `prefix` names them ("LO" gives "LOHTMLViewer", ...).
    // Topic pages take the category bar and the section bar; other pages a title and a foot bar.
    ListPageFrame(QWidget& page, const QString& prefix, const QString& viewerName, bool topicPage,
                  const QString& title = QString());

    QWidget* TopBar() const { return mTop; }
    HeaderGradientCanvas* Header() const { return mHeader; }
    SearchAndExportContainerControl* SearchBar() const { return mSearch; }
    AutoFocusHTMLViewer* Viewer() const { return mViewer; }
    QWidget* BottomBar() const { return mBottom; }

    // Tools of the header band, placed in page coordinates; right-anchored ones keep their
    // distance from the right edge.
    QPushButton* AddPushButton(const QString& name, const QString& caption, const QString& tooltip, const QRect& place);
    ProgramPopupMenu* AddPopupMenu(const QString& name, const QRect& place);
    IconNavButton* AddIconButton(const QString& name, const QImage* icon, const QString& tooltip, const QRect& place,
                                 bool anchorRight = false);
    void AddTool(QWidget* tool, const QRect& place, bool anchorRight = false);

    // While the page is shown, the four Font Size items run `target.ChangeFontSize` with their
    // factor; the application's own handler of the same item then stores the size.
    void BindFontSizeMenu(CSSFontSizeInterface& target);
    // The same for a page without this frame, asked while `owner` is shown.
    static void BindFontSizeMenu(QWidget& owner, CSSFontSizeInterface& target);

    void Layout();
    // Where the viewer lies on a page of `page`'s size.
    static QRect ViewerPlace(const QSize& page);

    // The page-script call that rescales the body text of the page shown.
    static QString FontSizeScript(const QString& factor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& mPage;
    QWidget* mTop = nullptr;
    HeaderGradientCanvas* mHeader = nullptr;
    SearchAndExportContainerControl* mSearch = nullptr;
    AutoFocusHTMLViewer* mViewer = nullptr;
    QWidget* mBottom = nullptr;
    struct AnchoredTool {
        QPointer<QWidget> tool;
        int rightDistance;
    };
    std::vector<AnchoredTool> mRightTools;
};

// A control of the page found by its name and class; throws KeyNotFoundError when there is
// none and UnsupportedFormatError when it has another class.
template <typename Control>
Control* FindControl(const QWidget& page, const QString& name);

#include "pages/topics/ListPageFrame_impl.h"
