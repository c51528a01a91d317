#include "about/win_About.h"

#include "about/cc_About.h"
#include "about/cc_Attributions.h"
#include "about/cc_Contributors.h"
#include "about/cc_EULA.h"
#include "about/cc_Version.h"
#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/GuardedCall.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

constexpr int WindowWidth = 850;
constexpr int WindowHeight = 550;
constexpr int ButtonWidth = 526;

QPointer<win_About> gOpen;

} // namespace

win_About::win_About(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("win_About"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(WindowWidth, WindowHeight);
    setWindowTitle(QStringLiteral(" About ") + Module_Global::App_().Name);

    mPanel = new QWidget(this);
    mPanel->setObjectName(QStringLiteral("AboutPagePanel"));
    mPanel->setGeometry(0, 0, WindowWidth, 500);

    // The segments share the button's width equally; the contributors' page is not offered.
    const QStringList captions = {QStringLiteral("About"), QStringLiteral("Attributions"), QStringLiteral("Version"), QStringLiteral("EULA")};
    mSegmentWidth = ButtonWidth / int(captions.size());
    mSegments = new QWidget(this);
    mSegments->setObjectName(QStringLiteral("AboutSegmentedButton"));
    mSegments->setGeometry((WindowWidth - mSegmentWidth * int(captions.size())) / 2, 512, mSegmentWidth * int(captions.size()), 24);
    auto* row = new QHBoxLayout(mSegments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    mGroup = new QButtonGroup(this);
    mGroup->setExclusive(true);
    for (int index = 0; index < captions.size(); ++index) {
        auto* segment = new QPushButton(captions.at(index), mSegments);
        segment->setObjectName(QStringLiteral("AboutSegment") + captions.at(index));
        segment->setCheckable(true);
        segment->setFixedSize(mSegmentWidth, 24);
        segment->setChecked(index == 0);
        row->addWidget(segment);
        mGroup->addButton(segment, index);
    }
    connect(mGroup, &QButtonGroup::idClicked, this, GuardedInt([this](int index) { AboutSegmentedButton_Pressed(index); }));
    Show(new cc_About);
}

QStringList win_About::SegmentCaptions() const
{
    QStringList captions;
    for (QAbstractButton* button : mGroup->buttons())
        captions << button->text();
    return captions;
}

void win_About::Show(QWidget* page)
{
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
        mDisplayContainer->deleteLater();
        mDisplayContainer = nullptr;
    }
    QAbstractButton* segment = mGroup->button(index);
    if (!segment)
        return;
    segment->setChecked(true);
    const QString caption = segment->text();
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
    move(int(main.left() + (main.width() - width()) / 2.0), int(main.top() + (main.height() - height()) / 2.0));
    raise();
    activateWindow();
}
