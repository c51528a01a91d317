/*
 * Builds the bands of a list page as child widgets and places them again at each resize, which an
 * event filter on the page reports. Tools put into the header band are given in page coordinates
 * and, when right-anchored, move with the page's right edge. Apart from the layout, a follower
 * object for each font-size binding hands the chosen factor to its target at once, and again on
 * showing when the size was changed meanwhile.
 */
#include "pages/topics/ListPageFrame.h"

#include "bridge/AutoFocusHTMLViewer.h"
#include "bridge/SpareViewer.h"
#include "controls/BottomNavigationContainer.h"
#include "controls/GradientCanvas.h"
#include "controls/HeaderFooterCanvas.h"
#include "controls/IconNavButton.h"
#include "controls/ProgramPopupMenu.h"
#include "controls/SearchAndExportContainerControl.h"
#include "controls/TopNavigationContainer.h"
#include "app/Module_Preferences.h"
#include "html/Module_Web.h"
#include "menus/MenuHandlers.h"
#include "themes/Module_Themes.h"

#include <QEvent>
#include <QPushButton>

namespace {
constexpr int TopHeight = 75;
constexpr int HeaderHeight = 40;
constexpr int BottomHeight = 35;
constexpr int SearchWidth = 240;
} // namespace

ListPageFrame::ListPageFrame(QWidget& page, const QString& prefix, const QString& viewerName, bool topicPage,
                             const QString& title)
    : QObject(&page), mPage(page)
{
    page.resize(DesignWidth, DesignHeight);
    page.setFocusPolicy(Qt::NoFocus);
    if (topicPage) {
        mTop = new TopNavigationContainer(&page);
        mTop->setObjectName(prefix + QStringLiteral("TopNavigationContainer"));
        mBottom = new BottomNavigationContainer(&page);
        mBottom->setObjectName(prefix + QStringLiteral("BottomNavigationContainer"));
    } else {
        auto* top = new HeaderFooterCanvas(&page);
        top->setObjectName(prefix + QStringLiteral("HeaderCanvas"));
        top->Title = title;
        mTop = top;
        mBottom = new HeaderFooterCanvas(&page);
        mBottom->setObjectName(prefix + QStringLiteral("FooterCanvas"));
    }
    mHeader = new HeaderGradientCanvas(&page);
    mHeader->setObjectName(prefix + QStringLiteral("HeaderGradientCanvas"));
    mSearch = new SearchAndExportContainerControl(mHeader);
    mSearch->setObjectName(prefix + QStringLiteral("SearchAndExportContainerControl"));
    mSearch->ClearFieldAfterSearch = true;
    mSearch->GoToGSLayout = true;
    mSearch->ShowExportButton = true;
    mViewer = SpareViewer::TakeOrMake(&page, viewerName);
    mViewer->AllowWebpageDisplay = false;
    mViewer->AutoFocusOn = topicPage;
    // By click only on a topic page; StrongFocus lets the Tab key reach the viewer as well.
    mViewer->setFocusPolicy(topicPage ? Qt::ClickFocus : Qt::StrongFocus);
    // The Edit menu acts on the list while it has the focus.
    MenuHandlers::BindEditActions(mViewer);
    // Installed once all the bands exist, because Layout dereferences each of them: a resize
    // reported earlier would meet null pointers. The resize at the top is therefore not seen here,
    // and Layout is called by hand.
    page.installEventFilter(this);
    Layout();
}

void ListPageFrame::Layout()
{
    const int width = mPage.width();
    const int height = mPage.height();
    mTop->setGeometry(0, 0, width, TopHeight);
    mHeader->setGeometry(0, TopHeight, width, HeaderHeight);
    // A child of the header band, so its place is relative to the band: at the design width it
    // starts at x 1110 - 240 = 870, y 0.
    mSearch->setGeometry(width - SearchWidth, 0, SearchWidth, HeaderHeight);
    mViewer->setGeometry(ViewerPlace(mPage.size()));
    mBottom->setGeometry(0, height - BottomHeight, width, BottomHeight);
    // A tool deleted since it was added leaves a null QPointer and is passed over. Only x follows
    // the page; y stays as AddTool set it.
    for (const AnchoredTool& anchored : mRightTools)
        if (anchored.tool)
            anchored.tool->move(width - anchored.rightDistance - anchored.tool->width(), anchored.tool->y());
}

QRect ListPageFrame::ViewerPlace(const QSize& page)
{
    // At the design size the viewer starts at y 115 and is 660 - 75 - 40 - 35 = 510 high, ending
    // where the bottom bar starts, at 625.
    return QRect(0, TopHeight + HeaderHeight, page.width(), page.height() - TopHeight - HeaderHeight - BottomHeight);
}

bool ListPageFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &mPage && event->type() == QEvent::Resize)
        Layout();
    return QObject::eventFilter(watched, event);
}

void ListPageFrame::AddTool(QWidget* tool, const QRect& place, bool anchorRight)
{
    tool->setParent(mHeader);
    // Places are given in page coordinates; the band starts below the top bar.
    tool->setGeometry(place.translated(0, -TopHeight));
    // QRect::right() is left + width - 1, hence the extra 1: a tool 30 wide at x 800 has right 829
    // and distance 1110 - 829 - 1 = 280, and Layout puts it back at 1110 - 280 - 30 = 800.
    if (anchorRight)
        mRightTools.push_back({tool, DesignWidth - place.right() - 1});
    // The page may have left its design width by now, so an anchored tool is moved for the present
    // width at once.
    Layout();
}

QPushButton* ListPageFrame::AddPushButton(const QString& name, const QString& caption, const QString& tooltip,
                                          const QRect& place)
{
    // Made without a parent; AddTool hands it to the header band, which then owns it.
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    AddTool(button, place);
    return button;
}

ProgramPopupMenu* ListPageFrame::AddPopupMenu(const QString& name, const QRect& place)
{
    auto* menu = new ProgramPopupMenu;
    menu->setObjectName(name);
    // The menus sit one point below their laid-out top.
    AddTool(menu, place.translated(0, 1));
    return menu;
}

IconNavButton* ListPageFrame::AddIconButton(const QString& name, const QImage* icon, const QString& tooltip,
                                            const QRect& place, bool anchorRight)
{
    auto* button = new IconNavButton;
    button->setObjectName(name);
    button->IconMask = icon;
    button->setToolTip(tooltip);
    AddTool(button, place, anchorRight);
    return button;
}

void ListPageFrame::BindFontSizeMenu(CSSFontSizeInterface& target) { BindFontSizeMenu(mPage, target); }

namespace {

// The size a page shows, kept in step with the one chosen: a page hidden while the size was
// changed (a list under the search, a page kept for its next visit) takes the new size as it
// shows again. Its page was built in the size in force when it was bound.
class FontSizeFollower final : public QObject {
public:
    // The follower belongs to `owner` but holds the target by reference, so the target must live
    // as long as the owner does.
    FontSizeFollower(QWidget& owner, CSSFontSizeInterface& target)
        : QObject(&owner), mTarget(target), mShown(ChosenFactor())
    {
        owner.installEventFilter(this);
    }
    static QString ChosenFactor()
    {
        return Module_Web::BodyFontSizeFactor(Module_Preferences::Store().Text(QStringLiteral("CSSFontSize")), false);
    }
    // Both the menu items and the Show event come through here, so mShown is the factor last
    // handed to the target, and a page shown again with the size unchanged is not rescaled.
    void Show(const QString& factor)
    {
        mShown = factor;
        mTarget.ChangeFontSize(factor);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && mShown != ChosenFactor())
            Show(ChosenFactor());
        // The event is only watched; returning true would keep it from the owner.
        return false;
    }

private:
    CSSFontSizeInterface& mTarget;
    QString mShown;
};

} // namespace

void ListPageFrame::BindFontSizeMenu(QWidget& owner, CSSFontSizeInterface& target)
{
    static const std::pair<const char*, const char*> items[] = {
        {"FontSizeDefaultItem", "1"}, {"FontSizeLargeItem", "1.2"}, {"FontSizeLargerItem", "1.4"}, {"FontSizeSmallItem", "0.8"}};
    // The handlers below capture this raw pointer. It is a child of `owner`, the widget they are
    // bound to.
    auto* follower = new FontSizeFollower(owner, target);
    // The page rescales itself and leaves the command to the application, which stores the size.
    for (const auto& [name, factor] : items)
        MenuHandlers::Bind(&owner, QString::fromLatin1(name), [follower, size = QString::fromLatin1(factor)] {
            follower->Show(size);
            return false;
        });
}

QString ListPageFrame::FontSizeScript(const QString& factor)
{
    // A factor of 1.2 gives LL_setBodyFontSize('1.2');
    return QStringLiteral("LL_setBodyFontSize('") + factor + QStringLiteral("');");
}
