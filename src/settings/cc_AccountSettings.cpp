#include "settings/cc_AccountSettings.h"

#include "app/GuardedCall.h"
#include "controls/EdgeLocks.h"
#include "controls/HeaderFooterCanvas.h"
#include "controls/HomeNavButton.h"
#include "games/cc_Procrastinate.h"
#include "controls/SegmentedButton.h"
#include "settings/cc_Account.h"
#include "settings/cc_ModelAnswers.h"
#include "settings/cc_ResourcesFolder.h"
#include "settings/cc_Reset.h"
#include "sync/ui/cc_Synchronisation.h"
#include "themes/ui/cc_Themes.h"

#include <QEvent>
#include <QStringList>
#include <QToolButton>

namespace {

// The last caption is three people gesturing no, with their skin tones and genders.
const char* const kCaptions[cc_AccountSettings::TabCount] = {
    "Account", "Appearance", "Resources Folder", "Model Answers", "Reset", "Synchronisation",
    "\U0001F645\U0001F3FB\u200D\u2642\uFE0F\U0001F645\U0001F3FC\u200D\u2640\uFE0F\U0001F645\U0001F3FE"};

QWidget* NewTab(int index)
{
    switch (index) {
    case 1: return new cc_Themes;
    case 2: return new cc_ResourcesFolder;
    case 3: return new cc_ModelAnswers;
    case 4: return new cc_Reset;
    case 5: return new cc_Synchronisation;
    case 6: return new cc_Procrastinate;
    default: return new cc_Account;
    }
}

} // namespace

QString cc_AccountSettings::TabCaption(int index)
{
    return index >= 0 && index < TabCount ? QString::fromUtf8(kCaptions[index]) : QString();
}

cc_AccountSettings::cc_AccountSettings(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_AccountSettings"));
    setAutoFillBackground(false);
    resize(DesignWidth, DesignHeight);
    using E = EdgeLocks::Edge;
    auto* locks = new EdgeLocks(*this, QSize(DesignWidth, DesignHeight));

    mFooter = new HeaderFooterCanvas(this);
    mFooter->setObjectName(QStringLiteral("AccountSettingsFooterCanvas"));
    locks->Lock(mFooter, QRect(0, 625, 1110, 35), E::Left | E::Right | E::Bottom);
    mHeader = new HeaderFooterCanvas(this);
    mHeader->setObjectName(QStringLiteral("AccountSettingsHeaderCanvas"));
    mHeader->Title = QStringLiteral("Account Settings");
    locks->Lock(mHeader, QRect(0, 0, 1110, 45), E::Left | E::Top | E::Right);
    mHome = new HomeNavButton(mHeader);
    mHome->setObjectName(QStringLiteral("AccountSettingsHomeNavButton"));
    mHome->ID = QStringLiteral("0");
    mHome->setFocusPolicy(Qt::NoFocus);
    mHome->setGeometry(0, 0, 45, 45);
    mParentCanvas = new QWidget(this);
    mParentCanvas->setObjectName(QStringLiteral("ParentCanvas"));
    mParentCanvas->setAutoFillBackground(false);
    locks->Lock(mParentCanvas, QRect(0, 93, 1110, 532), E::Left | E::Top | E::Right | E::Bottom);
    mParentCanvas->installEventFilter(this);

    mSelection = new SegmentedButton(this);
    mSelection->setObjectName(QStringLiteral("sb_Selection"));
    mSelection->setFocusPolicy(Qt::NoFocus);
    QStringList captions;
    for (int index = 0; index < TabCount; ++index)
        captions << TabCaption(index);
    mSelection->SetSegments(captions, 142);
    mSelection->FitSegmentsToWidth(1000);
    // The people of the last segment join into single pictures only when one font draws the
    // whole sequence; the text font would take the gender signs for itself.
    if (QToolButton* people = mSelection->findChildren<QToolButton*>().value(TabCount - 1)) {
        QFont font = people->font();
        font.setFamilies({QStringLiteral("Noto Color Emoji"), font.family()});
        people->setFont(font);
    }
    mSelection->setGeometry(55, 57, 1000, 24);
    // The row is centred by ResizeLayout, not by the locks.
    mSelection->raise();

    connect(mSelection, &SegmentedButton::Pressed, this, GuardedInt([this](int segment) { sb_Selection_Pressed(segment); }));
}

void cc_AccountSettings::PopulateAccountSettings(int index)
{
    if (index < 0 || index >= TabCount)
        index = 0;
    mSelection->SetSelectedSegment(index);
    if (QWidget* shown = mSection.data()) {
        mSection = nullptr;
        // Hidden at once, deleted once the event that chose the tab has ended: the press of
        // a control on the old tab may be what brought us here.
        shown->hide();
        shown->deleteLater();
    }
    QWidget* section = NewTab(index);
    mSection = section;
    section->setParent(mParentCanvas);
    PlaceSection();
    section->show();
}

void cc_AccountSettings::sb_Selection_Pressed(int segmentIndex) { PopulateAccountSettings(segmentIndex); }

void cc_AccountSettings::ResizeLayout()
{
    // Truncated toward zero, as a narrow page gives a negative left.
    const int left = static_cast<int>((static_cast<double>(width()) - mSelection->width()) / 2.0);
    mSelection->move(left, mSelection->y());
}

void cc_AccountSettings::PlaceSection()
{
    QWidget* section = mSection.data();
    if (!section)
        return;
    // The tab page hangs from the lower edge of the segment row down to the footer.
    const int top = mSelection->y() + mSelection->height() - mParentCanvas->y();
    section->setGeometry(0, top, mParentCanvas->width(), mParentCanvas->height() - top);
}

void cc_AccountSettings::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeLayout();
}

bool cc_AccountSettings::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mParentCanvas && event->type() == QEvent::Resize)
        PlaceSection();
    return QWidget::eventFilter(watched, event);
}
