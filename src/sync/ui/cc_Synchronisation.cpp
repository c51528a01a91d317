/*
 * Builds the set-up page for device synchronisation and runs the pairing of two computers from it.
 * Edits to names, folder and role go straight into the preferences, and the later steps read them
 * back from there, not from the controls. ActivateSync makes this computer's change-log file and,
 * on a secondary, imports the primary's data; a completed pairing stores both names under
 * "Sync_PairedDeviceNames" before switching sync on. DisplayChangelogFileStatus is the shared
 * refresh: after a change of name or folder, or a pairing step, it looks at the files again, turns
 * sync off if the names have moved away from the pairing, and decides whether the switch is shown.
 */
#include "sync/ui/cc_Synchronisation.h"

#include "app/AppClass.h"
#include "app/GuardedCall.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Pictures.h"
#include "controls/AnchoredLayout.h"
#include "controls/BlackOnWhite.h"
#include "controls/IconNavButton.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "sync/Module_Synchronisation.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

using Module_Synchronisation::SyncDevices;

namespace {

auto& Prefs() { return Module_Preferences::Store(); }

const QColor Green(0x00, 0xFF, 0x00);
const QColor Red(0xFF, 0x00, 0x00);

void SetTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QFont PointSize(QFont font, int points)
{
    font.setPointSize(points);
    return font;
}

// The two device names as this computer's last completed pairing left them. Sync may only run
// under them: under other names this computer would write into another computer's change log,
// or replay its own, while both files are in place.
const QString kPairedNames = QStringLiteral("Sync_PairedDeviceNames");

// Joins the names with a line break, this device first, so that the text depends on which computer
// is which. "desk" and "laptop" give "desk\nlaptop"; the same names swapped give a different text
// and so do not match the stored pairing.
QString DeviceNames()
{
    return Prefs().Text(QStringLiteral("Sync_ThisDeviceName")) + QLatin1Char('\n') + Prefs().Text(QStringLiteral("Sync_OtherDeviceName"));
}

// Compares the names in the preferences with those stored when the pairing completed, case
// included. It can also write: with sync on and no stored names it adopts the current ones. So
// where a pairing is ended, sync has to be off before this is asked again, or the ended pairing
// would be taken up under the current names.
bool UnderThePairingsNames()
{
    const QString paired = Prefs().Text(kPairedNames);
    // Paired before the names were kept, and syncing: the names in use are the pairing's.
    if (paired.isEmpty() && Prefs().Boolean(QStringLiteral("Sync_Activated"))) {
        Prefs().SetNow(kPairedNames, DeviceNames());
        return true;
    }
    // An empty stored text means that no pairing has completed, so it gives false whatever the
    // names are. With "desk\nlaptop" stored, renaming the other device to "laptop2" gives false,
    // and changing it back gives true again, because the stored text stays.
    return !paired.isEmpty() && paired == DeviceNames();
}

} // namespace

// The text keeps the placeholder [ActiveApp]; the constructor replaces it in a copy with the
// running program's name. Each entry becomes one line, and the empty entries make the blank lines
// between paragraphs.
const QString cc_Synchronisation::kSyncInfo = QStringList{
    QStringLiteral("*** IMPORTANT INFORMATION ***"),
    QString(),
    QStringLiteral("The purpose of this feature is to sync data between two devices on which you have [ActiveApp] installed. If you "
                   "choose to use this feature, it is important that you understand what it does and does not do and how it works."),
    QString(),
    QStringLiteral("This feature is based on a hack that utilises the file synchronisation function of a cloud-based service such as "
                   "Dropbox or OneDrive that you already have installed on your computers."),
    QString(),
    QStringLiteral("First, you create or choose a folder that will be available on and synchronised between both of your devices, the "
                   "sync folder."),
    QString(),
    QStringLiteral("During the initial set up, a changelog file will be created in the sync folder for each of your devices. The data on "
                   "your secondary device will be overwritten with data from your primary device so that they both contain the same "
                   "data initially."),
    QString(),
    QStringLiteral("Whenever you make a change on one device, eg tick off a Learning Objective as completed, this change is recorded in "
                   "the changelog file. That change is first synchronised to the cloud, then to the corresponding changelog file on "
                   "the other device by your cloud service. This change is read by [ActiveApp] on the other device and the same "
                   "change is made."),
    QString(),
    QStringLiteral("Failure at any of these steps may lead to the two devices falling out of sync. I have included some rudimentary "
                   "logic algorithms that will resolve conflicts in most cases, but it is not robust. To avoid unexpected behaviour, "
                   "you should:"),
    QString(),
    QStringLiteral("1. Maintain an internet connection while using Tarnwick whenever possible"),
    QStringLiteral("2. Allow your computer to finish uploading any changes to the cloud before turning it off (Dropbox was much faster "
                   "at this than OneDrive in my testing)"),
    QStringLiteral("3. Avoid simultaneously changing the same thing on both devices before the change has had the chance to sync to "
                   "the other device, eg don't set up study plans on both devices \u2013 set it up on one device only and let it sync "
                   "across to the other"),
    QStringLiteral("4. Keep [ActiveApp] on both devices up-to-date when new content updates become available"),
    QStringLiteral("5. Do not manipulate/delete the changelog files from the sync folder"),
    QStringLiteral("6. Ensure that the files are always present on both devices and not just downloaded on demand"),
    QStringLiteral("On Dropbox, the files should be set to \"make available offline\""),
    QStringLiteral("On OneDrive, the files should be set to \"always keep on this device\""),
    QString(),
    QStringLiteral("Only the following data is synced between devices:"),
    QStringLiteral("1. Progress data for the Learning Objectives, SAQs, MCQs and Concepts"),
    QStringLiteral("2. Exam date and study plan"),
    QStringLiteral("3. Task list"),
    QString(),
    QStringLiteral("The following are not synced between devices:"),
    QStringLiteral("1. Tests for SAQs, MCQs and Concepts"),
    QStringLiteral("2. My Resources"),
    QStringLiteral("3. Tutors Corner"),
    QString(),
    QStringLiteral("In my testing, Dropbox outperformed OneDrive, generally taking <10 sec for a change to sync across, while OneDrive "
                   "took 1\u20132 min. So I would recommend preferentially using Dropbox for this purpose. However, this doesn't make "
                   "OneDrive unsuitable, as unless you are switching between computers every few minutes, the longer delay may not "
                   "have a huge impact."),
    QString(),
    QStringLiteral("With normal patterns of usage, synchronisation should work reliably, but because there are too many factors "
                   "outside of my control, I am unable to provide any guarantees nor help with troubleshooting. If this feature does "
                   "not work as expected for you, you may need to turn it off."),
}.join(QLatin1Char('\n'));

// Builds the controls first, then fills them from the preferences, then refreshes the status, and
// connects the signals last. The refresh writes to the labels, the switch and the Open button, so
// these must all exist before Event_Opening runs.
cc_Synchronisation::cc_Synchronisation(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cc_Synchronisation"));
    // Transparent: the host's background shows through.
    setAutoFillBackground(false);
    // The rectangles given to this layout are positions on a page of 1070 by 540. A control added
    // or enlarged has to fit within that size; the set-up status, for example, starts at 486 and
    // is 54 high, which ends exactly at 540.
    auto* layout = new AnchoredLayout(*this, QSize(1070, 540));
    const int topLeft = AnchoredLayout::Left | AnchoredLayout::Top;
    // The two Edit buttons get the same object name, so code in this class tells them apart by
    // their index in mDeviceNameButtons: 0 for this device, 1 for the other. The same index picks
    // the matching text field.
    auto button = [&](const char* name, const QString& caption, const QRect& design) {
        auto* push = new QPushButton(caption, this);
        push->setObjectName(QString::fromLatin1(name));
        push->setAutoDefault(false);
        layout->Add(push, design, topLeft);
        return push;
    };

    mSyncFolderChoose = button("btn_SyncFolderChoose", QStringLiteral("Choose"), QRect(588, 264, 80, 20));
    mSwitch = new IconNavButton(this);
    mSwitch->setObjectName(QStringLiteral("Sync_ActivatedIconNavButton"));
    mSwitch->ID = QStringLiteral("0");
    mSwitch->NormalColor = QColor(0x99, 0x99, 0x99);
    mSwitch->HoverColor = QColor(0x66, 0x66, 0x66);
    mSwitch->MouseDownColor = QColor(0x33, 0x33, 0x33);
    mSwitch->setFocusPolicy(Qt::NoFocus);
    layout->Add(mSwitch, QRect(636, 384, 32, 16), topLeft);
    mActivate = button("btn_Activate", QStringLiteral("Activate"), QRect(20, 380, 80, 20));
    mDeviceNameButtons[0] = button("btn_DeviceName", QStringLiteral("Edit"), QRect(282, 62, 80, 20));
    mDeviceNameButtons[1] = button("btn_DeviceName", QStringLiteral("Edit"), QRect(282, 139, 80, 20));
    mOpenSyncFolder = button("btn_OpenSyncFolder", QStringLiteral("Open"), QRect(20, 264, 80, 20));
    mSyncFolderClear = button("btn_SyncFolderClear", QStringLiteral("Clear"), QRect(496, 264, 80, 20));

    struct LabelSpec { const char* text; bool bold; QRect design; };
    const LabelSpec labels[] = {
        {"This device name", true, QRect(20, 20, 201, 20)},
        {"Choose a name that will uniquely identify this device", false, QRect(20, 40, 342, 20)},
        {"Other device name", true, QRect(20, 96, 201, 20)},
        {"Choose a name that will uniquely identify the other device that you want to sync data with", false, QRect(20, 116, 577, 20)},
        {"Create or choose a folder that is in a location that will be synced and available on both devices, eg Dropbox, OneDrive, "
         "iCloud",
         false, QRect(20, 191, 587, 40)},
        {"Sync folder", true, QRect(20, 171, 201, 20)},
        {"Role of this device", true, QRect(20, 296, 201, 20)},
        {"Sync", false, QRect(567, 380, 57, 20)},
    };
    // The position in the table matters: entry 4, the folder hint, is the one that wraps, and
    // entry 7, the caption "Sync" beside the switch, is right-aligned and later shown and hidden
    // together with the switch. Inserting an entry before them means changing these numbers here
    // and in DisplayChangelogFileStatus.
    for (size_t index = 0; index < mLabels.size(); ++index) {
        const LabelSpec& spec = labels[index];
        QLabel* label = BlackOnWhite::Label(this, "Sync_Label", QString::fromUtf8(spec.text),
                                            index == 7 ? Qt::AlignRight : Qt::AlignLeft);
        label->setWordWrap(index == 4);
        if (spec.bold) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
        layout->Add(label, spec.design, topLeft);
        mLabels[index] = label;
    }

    // These labels start empty. DisplayChangelogFileStatus fills them, and ActivateSync writes its
    // outcome into the set-up status afterwards.
    auto statusLabel = [&](const char* name, const QRect& design, bool wraps, Qt::Alignment alignment) {
        QLabel* label = BlackOnWhite::Label(this, name, QString(), alignment);
        label->setFont(PointSize(label->font(), 10));
        label->setWordWrap(wraps);
        layout->Add(label, design, topLeft);
        return label;
    };
    mPrimaryDevice = statusLabel("lbl_PrimaryDevice", QRect(62, 412, 606, 32), true, Qt::AlignLeft);
    mPrimaryDeviceStatus = statusLabel("lbl_PrimaryDeviceStatus", QRect(20, 412, 30, 20), false, Qt::AlignHCenter);
    mSecondaryDevice = statusLabel("lbl_SecondaryDevice", QRect(62, 449, 606, 32), true, Qt::AlignLeft);
    mSecondaryDeviceStatus = statusLabel("lbl_SecondaryDeviceStatus", QRect(20, 449, 30, 20), false, Qt::AlignHCenter);
    // Three lines of room, down to the page's foot: what the pairing did, why sync cannot reach
    // the other computer now, or which computer to update (with names of thirty letters).
    mSetupStatus = statusLabel("lbl_SetupStatus", QRect(62, 486, 606, 54), true, Qt::AlignLeft | Qt::AlignTop);

    mInstructions = new QPlainTextEdit(this);
    mInstructions->setObjectName(QStringLiteral("ta_Instructions"));
    mInstructions->setReadOnly(true);
    mInstructions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mInstructions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mInstructions->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    BlackOnWhite::Apply(mInstructions);
    // Anchored on all sides, unlike the other controls, which keep to the top left corner.
    layout->Add(mInstructions, QRect(680, 20, 370, 502), AnchoredLayout::All);

    const char* const placeholders[] = {"MyDeviceName", "MyOtherDeviceName"};
    const int fieldTops[] = {62, 139};
    for (size_t index = 0; index < mDeviceNameFields.size(); ++index) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("Sync_tf_DeviceName"));
        field->setPlaceholderText(QString::fromLatin1(placeholders[index]));
        // A name field stays disabled until its Edit button is pressed, so it cannot take the
        // keyboard, and the Enter key handled by the event filter reaches it only while it is
        // being edited.
        field->setEnabled(false);
        BlackOnWhite::Apply(field);
        field->installEventFilter(this);
        layout->Add(field, QRect(20, fieldTops[index], 250, 22), topLeft);
        mDeviceNameFields[index] = field;
    }
    mSyncFolder = new QLineEdit(this);
    mSyncFolder->setObjectName(QStringLiteral("tf_SyncFolder"));
    // Read-only because the path is meant to come from the folder dialog. The text shown is the
    // stored preference, even if that folder does not exist at present.
    mSyncFolder->setReadOnly(true);
    BlackOnWhite::Apply(mSyncFolder);
    layout->Add(mSyncFolder, QRect(20, 233, 648, 22), topLeft);

    mDeviceRole = new QWidget(this);
    mDeviceRole->setObjectName(QStringLiteral("rg_DeviceRole"));
    mRoleGroup = new QButtonGroup(mDeviceRole);
    const QString captions[] = {
        QStringLiteral("This is the primary device \u2013 data will initially be exported to the secondary device"),
        QStringLiteral("This is the secondary device \u2013 data will initially be overwritten by imported data")};
    for (int index = 0; index < 2; ++index) {
        auto* choice = new QRadioButton(captions[index], mDeviceRole);
        BlackOnWhite::Apply(choice);
        choice->setGeometry(0, index * 23, 648, 22);
        // The ids 0 and 1 are what idClicked hands to rg_DeviceRole_SelectionChanged, so they must
        // keep the order primary, secondary.
        mRoleGroup->addButton(choice, index);
        mRoleChoices[static_cast<size_t>(index)] = choice;
    }
    // Gives the group a visible choice before the preference is read. Checking a button from code
    // stores nothing; the role preference is written when the user clicks a choice, and
    // ActivateSync goes by that preference.
    mRoleChoices[0]->setChecked(true);
    layout->Add(mDeviceRole, QRect(20, 323, 648, 45), topLeft);

    // The openings of the controls, then the page's own, which comes last.
    mOpenSyncFolder->setToolTip(QStringLiteral("Show sync folder in the file manager"));
    mInstructions->setPlainText(QString(kSyncInfo).replace(QStringLiteral("[ActiveApp]"), Module_Global::App_().Name));
    // The mask also accepts an empty text, so that a name can be cleared. Its characters are a
    // narrower set than IsUsableDeviceName allows, which also takes spaces, dashes, underscores
    // and dots.
    static const QRegularExpression nameMask(QStringLiteral("[A-Za-z0-9]{0,30}"));
    mDeviceNameFields[0]->setValidator(new QRegularExpressionValidator(nameMask, mDeviceNameFields[0]));
    mDeviceNameFields[1]->setValidator(new QRegularExpressionValidator(nameMask, mDeviceNameFields[1]));
    mDeviceNameFields[0]->setText(Prefs().Text(QStringLiteral("Sync_ThisDeviceName")));
    mDeviceNameFields[1]->setText(Prefs().Text(QStringLiteral("Sync_OtherDeviceName")));
    mSyncFolder->setText(Prefs().Text(QStringLiteral("Sync_FolderPath")));
    const QString role = Prefs().Text(QStringLiteral("Sync_ThisDeviceRole"));
    // The role is compared without regard to case, as in ActivateSync. Any other stored text
    // leaves the primary choice checked.
    if (role.compare(QLatin1String("PrimaryDevice"), Qt::CaseInsensitive) == 0)
        mRoleChoices[0]->setChecked(true);
    else if (role.compare(QLatin1String("SecondaryDevice"), Qt::CaseInsensitive) == 0)
        mRoleChoices[1]->setChecked(true);
    // Sets the look of the switch without storing anything. If the names have changed since the
    // pairing, the look is off here while the preference is still on; Event_Opening, called next,
    // then turns the preference off and tells the user why.
    ToggleSyncActivation(Prefs().Boolean(QStringLiteral("Sync_Activated")), false);
    Event_Opening();

    connect(mSyncFolderChoose, &QPushButton::clicked, this, Guarded([this] { btn_SyncFolderChoose_Pressed(); }));
    connect(mSyncFolderClear, &QPushButton::clicked, this, Guarded([this] { btn_SyncFolderClear_Pressed(); }));
    connect(mOpenSyncFolder, &QPushButton::clicked, this, Guarded([this] { btn_OpenSyncFolder_Pressed(); }));
    connect(mActivate, &QPushButton::clicked, this, Guarded([this] { ActivateSync(); }));
    for (int index = 0; index < 2; ++index)
        connect(mDeviceNameButtons[static_cast<size_t>(index)], &QPushButton::clicked, this,
                Guarded([this, index] { btn_DeviceName_Pressed(index); }));
    // idClicked follows clicks of the user and not setChecked, so the role restored above is not
    // written back to the preferences.
    connect(mRoleGroup, &QButtonGroup::idClicked, this, GuardedInt([this](int index) { rg_DeviceRole_SelectionChanged(index); }));
    connect(mSwitch, &CanvasButton::PostClick, this, [this](CanvasButton*) { RunGuardedCall([this] { Sync_ActivatedIconNavButton_PostClick(); }); });
}

void cc_Synchronisation::Event_Opening()
{
    ValidateSyncFolder();
    DisplayChangelogFileStatus();
}

// The icon set here is also the switch's state: the click handler reads it to learn which way to
// turn. Turning it on makes the switch visible; turning it off leaves it as it was, since hiding
// is decided in DisplayChangelogFileStatus.
void cc_Synchronisation::SetSwitchLook(bool on)
{
    mSwitch->IconMask = on ? icontoggleon() : icontoggleoff();
    mSwitch->NormalColor = on ? QColor(0x00, 0x00, 0xFF) : QColor(0x99, 0x99, 0x99);
    mSwitch->HoverColor = on ? QColor(0x00, 0x00, 0xCC) : QColor(0x66, 0x66, 0x66);
    mSwitch->MouseDownColor = on ? QColor(0x00, 0x00, 0x99) : QColor(0x33, 0x33, 0x33);
    if (on)
        mSwitch->setVisible(true);
    mSwitch->update();
}

// Treats `on` as a request: it is granted when the set-up validates and the names are the
// pairing's, and otherwise the switch shows off and, with `store`, the preference becomes false.
// Turning off needs no condition, as the tests are skipped when `on` is false. A caller completing
// a pairing must store the paired names first, or its request is refused.
void cc_Synchronisation::ToggleSyncActivation(bool on, bool store)
{
    // Only the pairing Activate completed here is turned on again: not one whose import was
    // cancelled, nor one under other names.
    const bool goesOn = on && Module_Synchronisation::SyncValidationResult() == QLatin1String("valid") && UnderThePairingsNames();
    SetSwitchLook(goesOn);
    if (store)
        Prefs().SetNow(QStringLiteral("Sync_Activated"), goesOn);
}

// Answers whether the folder can be used now and shows the Open button to match. A path that is
// stored but whose folder is away, such as on a drive not connected, counts as invalid here
// without being forgotten.
bool cc_Synchronisation::ValidateSyncFolder()
{
    const QString folder = Module_Synchronisation::SyncFolder();
    const bool valid = !folder.isEmpty() && QFileInfo(folder).isDir();
    mOpenSyncFolder->setVisible(valid);
    return valid;
}

// Looks at the disk afresh on each call and rewrites the two file lines, the set-up status and the
// switch. Because it clears the set-up status, a caller with its own message has to set it after
// this call.
void cc_Synchronisation::DisplayChangelogFileStatus()
{
    // Starts as true and is cleared by whichever line fails. The loop goes on after a failure so
    // that the other device's line is refreshed too and no old text remains.
    bool bothPresent = true;
    const QString folder = Module_Synchronisation::SyncFolder();
    struct Line { SyncDevices device; QLabel* status; QLabel* text; const char* invalid; };
    const Line lines[] = {{SyncDevices::PrimaryDevice, mPrimaryDeviceStatus, mPrimaryDevice, "Invalid primary device name"},
                          {SyncDevices::SecondaryDevice, mSecondaryDeviceStatus, mSecondaryDevice, "invalid secondary device name"}};
    const bool folderThere = !folder.isEmpty() && QFileInfo(folder).isDir();
    for (const Line& line : lines) {
        if (!folderThere) {
            line.status->clear();
            line.text->clear();
            bothPresent = false;
            continue;
        }
        QString name;
        try {
            // SyncDBFileName throws for a name that cannot form a file name. Caught here, it
            // becomes a message on that device's own line, and the other line is still worked out.
            name = Module_Synchronisation::SyncDBFileName(line.device);
        } catch (const UnsupportedFormatError&) {
            SetTextColour(line.status, Red);
            line.status->setText(QStringLiteral("\u274C"));
            line.text->setText(QString::fromLatin1(line.invalid));
            bothPresent = false;
            continue;
        }
        // An empty file name means that the device name or the role is not set yet. The line is
        // left blank, not marked as an error, but the pair still counts as incomplete.
        if (name.isEmpty()) {
            line.status->clear();
            line.text->clear();
            bothPresent = false;
            continue;
        }
        const QString path = QDir::toNativeSeparators(QDir(folder).filePath(name));
        const bool exists = QFileInfo(path).isFile();
        SetTextColour(line.status, exists ? Green : Red);
        line.status->setText(exists ? QStringLiteral("\u2705") : QStringLiteral("\u274C"));
        line.text->setText(path + (exists ? QStringLiteral(" exists") : QStringLiteral(" does not exist")));
        bothPresent = bothPresent && exists;
    }
    mSetupStatus->clear();
    // Read before anything below can turn sync off, so `on` keeps the state from the start of the
    // call. UnderThePairingsNames is asked afterwards and may store the names of a pairing that is
    // already syncing.
    const bool on = Prefs().Boolean(QStringLiteral("Sync_Activated"));
    const bool paired = UnderThePairingsNames();
    if (on && !paired) {
        // Turned off at once and stored, because under changed names the file names change as
        // well. The stored pairing is kept: once the old names are back and both files are in
        // place, the switch appears again, showing off.
        ToggleSyncActivation(false, true);
        mSetupStatus->setText(QStringLiteral("Sync was turned off: the device names changed since pairing."));
    } else if (on && !bothPresent) {
        // A cloud service may hold a file back for a while: sync stays on, as on every other
        // page, and what is changed meanwhile is kept and sent once the file is back.
        mSetupStatus->setText(QStringLiteral("Sync is on, but the sync folder or a changelog file cannot be found just now. "
                                             "Your changes are kept and sent once it is back."));
    } else if (paired && bothPresent) {
        // Said for as long as the other computer's log names another rule, not only once a run.
        mSetupStatus->setText(Module_Synchronisation::PartnerRuleNotice());
    }
    // The switch shows its pairing's state: while sync is on, also with a file away, so that
    // it can be turned off; and whenever both files are in place, so that synchronisation that
    // was turned off can be turned on again without pairing anew.
    const bool shown = paired && (bothPresent || on);
    if (shown)
        SetSwitchLook(on && paired);
    mLabels[7]->setVisible(shown);
    mSwitch->setVisible(shown);
}

// Pairing takes three presses. The primary's first press writes its file and finds no file of the
// secondary, so it stops there. The secondary's press writes its file, imports the primary's copy
// and turns sync on. The primary's next press finds both files and turns sync on there too. The
// work is driven by the preferences, so a name still being edited and not saved is not used.
void cc_Synchronisation::ActivateSync()
{
    auto& dialogs = Platform::TheDialogs();
    const QString thisName = Prefs().Text(QStringLiteral("Sync_ThisDeviceName"));
    const QString otherName = Prefs().Text(QStringLiteral("Sync_OtherDeviceName"));
    // Each of the following checks ends the press with a message before any file is written or the
    // present pairing is touched.
    if (thisName.isEmpty())
        return dialogs.MessageBox(QStringLiteral("The name for this device has not been set"));
    if (otherName.isEmpty())
        return dialogs.MessageBox(QStringLiteral("The name for the other device has not been set"));
    // Case is ignored because the names become parts of file names: on a file system that ignores
    // case, "Desk" and "desk" would lead both computers to the same change-log file.
    if (thisName.compare(otherName, Qt::CaseInsensitive) == 0)
        return dialogs.MessageBox(QStringLiteral("The names of the two devices must be unique"));
    if (!ValidateSyncFolder())
        return dialogs.MessageBox(QStringLiteral("The sync folder has not been set or is invalid"));
    // Checked before the file names are built further down, since SyncDBFileName throws for a name
    // that fails this test.
    if (!Module_Synchronisation::IsUsableDeviceName(thisName) || !Module_Synchronisation::IsUsableDeviceName(otherName))
        return dialogs.MessageBox(QStringLiteral("The device names may only hold letters and digits"));
    const QString role = Prefs().Text(QStringLiteral("Sync_ThisDeviceRole"));
    const bool primary = role.compare(QLatin1String("PrimaryDevice"), Qt::CaseInsensitive) == 0;
    const bool secondary = role.compare(QLatin1String("SecondaryDevice"), Qt::CaseInsensitive) == 0;
    if (!primary && !secondary)
        return dialogs.MessageBox(QStringLiteral("The roles of each computer has not been defined"));

    // Activate again in a pairing that stands (completed here under these names, both files in
    // place): the new file keeps every row the old log was sent and this computer reads on where
    // it was, so nothing the other computer has not read yet is lost and nothing is read twice.
    // A secondary takes it up again only from a primary's copy that goes on from its log; a
    // primary that paired anew starts both logs anew.
    const bool again = UnderThePairingsNames() && Module_Synchronisation::SyncValidationResult() == QLatin1String("valid")
                       && (primary || Module_Synchronisation::PrimaryCopyGoesOnFromThisLog());
    // Changes still kept in the user data go into the old log first, so that they are among the
    // rows the new file carries over.
    if (again)
        Module_Synchronisation::AppendPendingChanges();
    // If writing fails this throws, and the steps below are not reached: the stored names, the
    // preference and the replay position stay as they were.
    Module_Synchronisation::CreateSyncDBFile(primary ? SyncDevices::PrimaryDevice : SyncDevices::SecondaryDevice, again);
    if (!again) {
        // The former pairing ends with its file: sync comes on again only when this one completes.
        Prefs().SetNow(kPairedNames, QString());
        // Both the stored names and the preference must be cleared before the status is refreshed
        // below. With the names empty but sync still on, UnderThePairingsNames would adopt the
        // current names and the ended pairing would seem to stand.
        ToggleSyncActivation(false, true);
        // Left out when the pairing is taken up again, as it would make this computer read the
        // other's log from its first row and forget the changes still kept.
        Module_Synchronisation::ResetReplayPosition();
    }
    DisplayChangelogFileStatus();
    // Drops the looked-up paths, so that the next use finds the files under the present names,
    // role and folder and not those of an earlier pairing.
    Module_Synchronisation::SetThisDeviceSyncDatabase(QString());
    Module_Synchronisation::SetOtherDeviceSyncDatabase(QString());

    const QString folder = Module_Synchronisation::SyncFolder();
    const QString primaryFile = QDir::toNativeSeparators(QDir(folder).filePath(Module_Synchronisation::SyncDBFileName(SyncDevices::PrimaryDevice)));
    const QString secondaryFile =
        QDir::toNativeSeparators(QDir(folder).filePath(Module_Synchronisation::SyncDBFileName(SyncDevices::SecondaryDevice)));
    if (primary) {
        // The file is looked for on disk instead of being taken for granted, since
        // CreateSyncDBFile returns without writing anything when the folder does not exist.
        if (!QFileInfo(primaryFile).isFile()) {
            mSetupStatus->setText(QStringLiteral("There was an error in creating the file ") + primaryFile);
        } else if (!QFileInfo(secondaryFile).isFile()) {
            mSetupStatus->setText(QStringLiteral("Primary device setup complete. Complete setup on secondary device then re-activate."));
        } else {
            // The order counts: the names are stored so that ToggleSyncActivation accepts the
            // request, then the refresh shows the switch, and the message comes last because the
            // refresh clears that label.
            Prefs().SetNow(kPairedNames, DeviceNames());
            ToggleSyncActivation(true, true);
            DisplayChangelogFileStatus();
            mSetupStatus->setText(QStringLiteral("Setup complete on both devices. Sync is turned on."));
        }
        return;
    }

    if (!QFileInfo(primaryFile).isFile())
        return dialogs.MessageBox(QStringLiteral("The primary device changelog file ") + primaryFile + QStringLiteral(" does not exist"));
    if (!QFileInfo(secondaryFile).isFile())
        return dialogs.MessageBox(QStringLiteral("The secondary device changelog file ") + secondaryFile + QStringLiteral(" does not exist"));
    MessageDialogSpec confirmation;
    confirmation.cautionIcon = true;
    confirmation.message = QStringLiteral("Ready to import data from primary device ") + otherName;
    confirmation.explanation = QStringLiteral("This will overwrite any existing data on this device");
    confirmation.actionCaption = QStringLiteral("Continue");
    confirmation.showCancel = true;
    // Any answer but Continue ends here, before the user data is touched. In a new pairing sync
    // stays off, as it was turned off above; in one taken up again it keeps its state.
    if (dialogs.MessageDialog(confirmation) != DialogButton::Action)
        return;
    // A failed import leaves the user data as it was, because the import runs in one transaction.
    // Sync is not turned on by this press.
    if (!Module_Synchronisation::ImportFromPrimaryDevice()) {
        // Without our file the primary does not take a new pairing as complete; one that stands
        // keeps it, with every row it holds.
        if (!again)
            QFile::remove(secondaryFile);
        DisplayChangelogFileStatus();
        return dialogs.MessageBox(QStringLiteral("Error occurred while importing data"));
    }
    // The pairing counts as complete on this computer from here on. The same order as for the
    // primary applies: names, switch, refresh, then the message.
    Prefs().SetNow(kPairedNames, DeviceNames());
    ToggleSyncActivation(true, true);
    DisplayChangelogFileStatus();
    mSetupStatus->setText(QStringLiteral("Secondary device setup complete. Sync is turned on."));
    dialogs.MessageBox(QStringLiteral("Data imported successfully. Return to primary device and re-activate sync to complete setup"));
}

void cc_Synchronisation::btn_SyncFolderChoose_Pressed()
{
    const QString chosen = Platform::TheDialogs().SelectFolder(QStringLiteral("Select a location that is accessible on both devices"), QString());
    // An empty answer means no folder was chosen; the stored one stays. The refresh below runs
    // either way, so a folder that has appeared or gone since is noticed.
    if (!chosen.isEmpty()) {
        const QString native = QDir::toNativeSeparators(chosen);
        mSyncFolder->setText(native);
        Prefs().SetNow(QStringLiteral("Sync_FolderPath"), native);
    }
    ValidateSyncFolder();
    DisplayChangelogFileStatus();
}

void cc_Synchronisation::btn_SyncFolderClear_Pressed()
{
    // Without a folder there is nothing to sync through: forgetting it turns sync off.
    ToggleSyncActivation(false, true);
    // The paired names are not cleared with the folder. Choosing a folder that holds both files
    // therefore brings the switch back, showing off, without a new pairing.
    Prefs().SetNow(QStringLiteral("Sync_FolderPath"), QString());
    mSyncFolder->clear();
    ValidateSyncFolder();
    DisplayChangelogFileStatus();
}

// Tells three cases apart: nothing stored, a stored text that SyncFolder does not accept as a
// path, and a good path whose folder is not there. The second message quotes the stored text,
// because SyncFolder gives back an empty one.
void cc_Synchronisation::btn_OpenSyncFolder_Pressed()
{
    auto& dialogs = Platform::TheDialogs();
    const QString stored = Prefs().Text(QStringLiteral("Sync_FolderPath"));
    if (stored.isEmpty())
        return dialogs.MessageBox(QStringLiteral("The sync folder has not been set"));
    const QString folder = Module_Synchronisation::SyncFolder();
    if (folder.isEmpty())
        return dialogs.MessageBox(QStringLiteral("The sync folder path '") + stored + QStringLiteral("' is invalid"));
    if (QFileInfo(folder).isDir())
        Platform::TheDesktop().RevealInFileManager(folder);
    else
        dialogs.MessageBox(QStringLiteral("The sync folder ") + QDir::toNativeSeparators(folder) + QStringLiteral(" does not exist"));
}

// The button's caption is the editing state: "Edit" means the field is locked, "Save" that it is
// open. The caption and the enabled state of the field must change together, here and in the key
// handler.
void cc_Synchronisation::btn_DeviceName_Pressed(int index)
{
    if (index < 0 || index > 1)
        return;
    QPushButton* button = mDeviceNameButtons[static_cast<size_t>(index)];
    QLineEdit* field = mDeviceNameFields[static_cast<size_t>(index)];
    if (button->text().compare(QLatin1String("Edit"), Qt::CaseInsensitive) == 0) {
        button->setText(QStringLiteral("Save"));
        field->setEnabled(true);
        field->setFocus();
    } else if (button->text().compare(QLatin1String("Save"), Qt::CaseInsensitive) == 0) {
        button->setText(QStringLiteral("Edit"));
        field->setEnabled(false);
        // An empty name is stored as well and blanks that device's line. The refresh after it
        // compares the new name with the pairing's, so saving a different name while sync is on
        // turns sync off.
        Prefs().SetNow(index == 0 ? QStringLiteral("Sync_ThisDeviceName") : QStringLiteral("Sync_OtherDeviceName"), field->text());
        DisplayChangelogFileStatus();
    }
}

// Enter, on the main keys or the keypad, does the same as pressing Save. True tells the event
// filter that the key is used up; for other keys it gives false and the field handles them as
// usual.
bool cc_Synchronisation::Sync_tf_DeviceName_KeyDown(int index, int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    mDeviceNameButtons[static_cast<size_t>(index)]->setText(QStringLiteral("Edit"));
    QLineEdit* field = mDeviceNameFields[static_cast<size_t>(index)];
    Prefs().SetNow(index == 0 ? QStringLiteral("Sync_ThisDeviceName") : QStringLiteral("Sync_OtherDeviceName"), field->text());
    field->setEnabled(false);
    DisplayChangelogFileStatus();
    return true;
}

// Watches the two name fields for key presses. The result is passed out through `taken`, because
// the handler runs inside a guarded call; for a key that is not Enter it stays false and typing
// goes on normally.
bool cc_Synchronisation::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        for (int index = 0; index < 2; ++index) {
            if (watched != mDeviceNameFields[static_cast<size_t>(index)])
                continue;
            bool taken = false;
            const int key = static_cast<QKeyEvent*>(event)->key();
            RunGuardedCall([&] { taken = Sync_tf_DeviceName_KeyDown(index, key); });
            return taken;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Stores the role alone. No file is written or changed until the next press of Activate; an index
// other than 0 or 1 is ignored.
void cc_Synchronisation::rg_DeviceRole_SelectionChanged(int index)
{
    if (index == 0)
        Prefs().SetNow(QStringLiteral("Sync_ThisDeviceRole"), QStringLiteral("PrimaryDevice"));
    else if (index == 1)
        Prefs().SetNow(QStringLiteral("Sync_ThisDeviceRole"), QStringLiteral("SecondaryDevice"));
}

// Goes by the icon now shown, not by the stored preference, so a click reverses what the user
// sees. Turning on may be refused by ToggleSyncActivation, for instance while a change-log file is
// away; the switch then stays off and off is stored.
void cc_Synchronisation::Sync_ActivatedIconNavButton_PostClick()
{
    if (mSwitch->IconMask == icontoggleoff())
        ToggleSyncActivation(true, true);
    else if (mSwitch->IconMask == icontoggleon())
        ToggleSyncActivation(false, true);
}
