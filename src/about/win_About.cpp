/*
 * Runs a window whose pages are created when chosen and destroyed when left. The constructor
 * builds the panel and the segments and shows the first page; after that each press reaches
 * AboutSegmentedButton_Pressed, which disposes of the old page, picks the new one by its caption
 * and passes it to Show. The guarded pointers gOpen and mDisplayContainer turn null when their
 * objects are deleted, and Instance relies on this to know when to build a new window.
 */
#include "about/win_About.h"

#include "about/cc_About.h"
#include "about/cc_Attributions.h"
#include "about/cc_Contributors.h"
#include "about/cc_EULA.h"
#include "about/cc_Version.h"
#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/GuardedCall.h"
#include "controls/SegmentedButton.h"

namespace {

constexpr int WindowWidth = 850;
constexpr int WindowHeight = 550;
constexpr int ButtonWidth = 526;

QPointer<win_About> gOpen;

} // namespace

win_About::win_About(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("win_About"));
    // Closing must delete the window. A merely hidden one would keep gOpen set, and Instance would
    // hand it back without showing it, since it shows only a window it has just made.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(WindowWidth, WindowHeight);
    setWindowTitle(QStringLiteral(" About ") + Module_Global::App_().Name);
    Module_Global::CloseOnEscape(*this);

    mPanel = new QWidget(this);
    mPanel->setObjectName(QStringLiteral("AboutPagePanel"));
    mPanel->setGeometry(0, 0, WindowWidth, 500);

    // The segments share the button's width equally; the contributors' page is not offered.
    const QStringList captions = {QStringLiteral("About"), QStringLiteral("Attributions"), QStringLiteral("Version"), QStringLiteral("EULA")};
    // Integer division drops the remainder: 526 / 4 is 131, so the button is really 524 wide. The
    // geometry below therefore uses the product, which puts its left edge at (850 - 524) / 2 =
    // 163.
    mSegmentWidth = ButtonWidth / int(captions.size());
    mSegments = new SegmentedButton(this, SegmentedButton::Look::Plain);
    mSegments->setObjectName(QStringLiteral("AboutSegmentedButton"));
    mSegments->SetSegments(captions, mSegmentWidth);
    mSegments->setGeometry((WindowWidth - mSegmentWidth * int(captions.size())) / 2, 512, mSegmentWidth * int(captions.size()), 24);
    // The selected segment and the page shown at the end of the constructor are set separately, so
    // index 0 and cc_About must stay in step.
    mSegments->SetSelectedSegment(0);
    connect(mSegments, &SegmentedButton::Pressed, this, GuardedInt([this](int index) { AboutSegmentedButton_Pressed(index); }));
    Show(new cc_About);
}

QStringList win_About::SegmentCaptions() const
{
    QStringList captions;
    for (int index = 0; index < mSegments->SegmentCount(); ++index)
        captions << mSegments->SegmentCaption(index);
    return captions;
}

void win_About::Show(QWidget* page)
{
    // The pages are made without a parent; from here the panel owns them. Changing the parent
    // hides a widget, which is why show comes after it. The previous page is not removed here, so
    // the caller must have done that.
    page->setParent(mPanel);
    page->move(0, 0);
    page->show();
    mDisplayContainer = page;
}

void win_About::AboutSegmentedButton_Pressed(int index)
{
    // The page shown goes first, also when its own segment is pressed again.
    if (mDisplayContainer) {
        mDisplayContainer->hide();
        // Deletion waits for the event loop, so the page is hidden first to keep it from staying
        // visible beside the new one.
        mDisplayContainer->deleteLater();
        mDisplayContainer = nullptr;
    }
    if (index < 0 || index >= mSegments->SegmentCount())
        return;
    mSegments->SetSelectedSegment(index);
    const QString caption = mSegments->SegmentCaption(index);
    // Pages are chosen by caption, not by index, so segments can be reordered freely. A caption
    // that matches none of these names leaves the panel empty.
    auto is = [&](const char* name) { return caption.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("About"))
        Show(new cc_About);
    else if (is("Attributions"))
        Show(new cc_Attributions);
    else if (is("Contributors"))
        Show(new cc_Contributors);
    else if (is("Version"))
        Show(new cc_Version);
    else if (is("EULA"))
        Show(new cc_EULA);
}

win_About& win_About::Instance()
{
    if (!gOpen) {
        gOpen = new win_About;
        gOpen->show();
    }
    return *gOpen;
}

void win_About::CentreOver(const QWidget* mainWindow)
{
    if (!mainWindow)
        return;
    const QRect main = mainWindow->geometry();
    // A main window narrower than this one gives a negative offset: with left 100 and width 800,
    // the result is 100 - 25 = 75.
    move(int(main.left() + (main.width() - width()) / 2.0), int(main.top() + (main.height() - height()) / 2.0));
    raise();
    activateWindow();
}
