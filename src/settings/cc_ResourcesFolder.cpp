/*
 * Builds the settings page for the resources folder and its backups, and carries out what its
 * controls ask. The constructor lays out the widgets, fills them from the preference store and
 * joins them to the handlers. A chosen folder goes to MoveResourcesFolder, which asks
 * RefusalReason first, changes the stored parent, copies the contents and lets the change stand
 * only when TreeCopied agrees. The preference store is the shared state: the parent path, the
 * backup switch and the date of the latest backup are read from it, and a watch keeps the date
 * label current.
 */
#include "settings/cc_ResourcesFolder.h"

#include "app/AppClass.h"
#include "app/GuardedCall.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Module_Utilities.h"
#include "app/Pictures.h"
#include "controls/BlackOnWhite.h"
#include "controls/EdgeLocks.h"
#include "controls/IconNavButton.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "settings/SettingsTab.h"
#include "store/Module_Database.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryFile>

namespace {

auto& ResourcesPrefs() { return Module_Preferences::Store(); }
void TellAboutResources(const QString& text) { Platform::TheDialogs().MessageBox(text); }

// The word ActiveApp stands for the program's name; the constructor looks it up in this text and
// puts the name in its place.
const QString kResourcesExplanation = QStringLiteral(
    "Model answers, mock papers, my resources, backups are all saved in the ActiveApp Resources folder, which by default is "
    "created in the Documents folder. However, you may wish to move it to another location, such as a Dropbox or OneDrive "
    "folder so that everything is automatically backed up to the cloud.");

QString ResourcesFolderName() { return Module_Global::App_().Name + QStringLiteral(" Resources"); }

// The path with links resolved as far as it exists, the rest as given.
QString ResolvedPath(const QString& path)
{
    QFileInfo info(QDir::fromNativeSeparators(path));
    // canonicalFilePath is empty for a path that does not exist, such as a resources folder still
    // to be made.
    QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // Only the last part may be missing here: with /link leading to /data, /link/New becomes
    // /data/New. When the containing folder is missing too, the path is merely made absolute and
    // tidied, with its links left in.
    const QString parent = info.absoluteDir().canonicalPath();
    return parent.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : QDir(parent).filePath(info.fileName());
}

// Compares text, so both paths must have been through ResolvedPath. A folder counts as inside
// itself, and an empty path is inside nothing, which lets RefusalReason pass an empty present
// folder.
bool PathIsInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    // The added slash keeps siblings apart: /a/bc starts with /a/b but does not lie in it.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// A file made and removed again: the folder's own answer, whatever its mode bits say.
bool CanWriteIn(const QString& folder)
{
    // The X's are replaced by a unique name, so no file of the user's is touched, and the probe's
    // destructor removes the file.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-check-XXXXXX")));
    return probe.open();
}

} // namespace

cc_ResourcesFolder::cc_ResourcesFolder(QWidget* parent) : QWidget(parent)
{
    // The helpers below hold this reference, so the page is prepared before the first widget is
    // placed.
    EdgeLocks& locks = SettingsTab::Prepare(*this, "cc_ResourcesFolder");
    const int topLeft = EdgeLocks::Left | EdgeLocks::Top;
    auto label = [&](const char* name, const QString& text, const QRect& box, bool bold, bool wraps) {
        return SettingsTab::Label(*this, locks, name, text, box, bold, wraps);
    };
    auto button = [&](const char* name, const QString& caption, const QRect& box) {
        return SettingsTab::PushButton(*this, locks, name, caption, box);
    };

    // This label and the next start empty because their texts need the program's name, which is
    // filled in below.
    mTitle = label("lbl_Title", QString(), QRect(20, 20, 470, 20), true, false);
    mExplanation = label("lbl_Explanation", QString(), QRect(20, 41, 470, 90), false, true);
    mLocation = label("lbl_Location", QStringLiteral("Location"), QRect(20, 135, 140, 20), false, false);
    mChoose = button("btn_Choose", QStringLiteral("Choose"), QRect(395, 135, 95, 20));
    mChoose->setToolTip(QStringLiteral("Change backup location"));
    mParentPath = new QPlainTextEdit(this);
    mParentPath->setObjectName(QStringLiteral("ta_AppResourcesFolderParent"));
    mParentPath->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mParentPath->setReadOnly(true);
    BlackOnWhite::Apply(mParentPath);
    mParentPath->setEnabled(false);
    // Disabled fields grey their text; this one only shows a path, which stays readable.
    QPalette palette = mParentPath->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
    mParentPath->setPalette(palette);
    locks.Lock(mParentPath, QRect(20, 161, 470, 40), topLeft);
    mBackupsTitle = label("lbl_BackupsTitle", QStringLiteral("Automated Backups"), QRect(20, 247, 140, 20), true, false);
    mBackupIcon = new IconNavButton(this);
    mBackupIcon->setObjectName(QStringLiteral("btn_BackupIcon"));
    mBackupIcon->ID = QStringLiteral("0");
    mBackupIcon->setFocusPolicy(Qt::NoFocus);
    mBackupIcon->IconMask = icontoggleoff();
    locks.Lock(mBackupIcon, QRect(458, 247, 32, 16), topLeft);
    mBackup = label("lbl_Backup",
                    QStringLiteral("Each time you close the program, a backup will be created. The latest 10 backups will be saved."),
                    QRect(20, 268, 470, 40), false, true);
    mBackupDate = label("lbl_BackupDate", QString(), QRect(20, 320, 363, 20), false, false);
    mBackupNow = button("btn_BackupNow", QStringLiteral("Backup Now"), QRect(395, 320, 95, 20));

    // The openings.
    const QString name = Module_Global::App_().Name;
    mTitle->setText(name + QStringLiteral(" Resources Folder"));
    // The 9 is the length of ActiveApp. If that word changes in the constant, both the search and
    // the length must change with it.
    mExplanation->setText(QString(kResourcesExplanation).replace(kResourcesExplanation.indexOf(QLatin1String("ActiveApp")), 9, name));
    mParentPath->setPlainText(ResourcesPrefs().Text(QStringLiteral("AppResourcesFolderParent")));
    mBackupDate->setText(QStringLiteral("Latest backup: ") + ResourcesPrefs().Text(QStringLiteral("LatestBackup")));
    // A backup, whoever makes it, shows its date here at once.
    Module_Preferences::Watch(this, QStringLiteral("LatestBackup"),
                              [this](const QJsonValue& value) { mBackupDate->setText(QStringLiteral("Latest backup: ") + value.toString()); });
    // Besides setting the look, this writes the state back: a stored text other than "On", in
    // whatever case, is stored as "Off" once the page has been built.
    ToggleAutomatedBackup(Module_Database::AutomatedBackupOn());

    connect(mChoose, &QPushButton::clicked, this, Guarded([this] { btn_Choose_Pressed(); }));
    connect(mBackupNow, &QPushButton::clicked, this, Guarded([this] { btn_BackupNow_Pressed(); }));
    // PostClick hands over the button, which the handler does not need, so the lambda drops it and
    // runs the call guarded.
    connect(mBackupIcon, &CanvasButton::PostClick, this, [this](CanvasButton*) { RunGuardedCall([this] { btn_BackupIcon_PostClick(); }); });
}

void cc_ResourcesFolder::ToggleAutomatedBackup(bool on)
{
    // The mask is also the switch's state, which the click handler reads back, so it must be one
    // of these two icons.
    mBackupIcon->IconMask = on ? icontoggleon() : icontoggleoff();
    mBackupIcon->NormalColor = on ? QColor(0x00, 0x00, 0xFF) : QColor(0x99, 0x99, 0x99);
    mBackupIcon->HoverColor = on ? QColor(0x00, 0x00, 0xCC) : QColor(0x66, 0x66, 0x66);
    mBackupIcon->MouseDownColor = on ? QColor(0x00, 0x00, 0x99) : QColor(0x33, 0x33, 0x33);
    Module_Database::SetAutomatedBackupOn(on);
    mBackupIcon->update();
}

void cc_ResourcesFolder::btn_BackupIcon_PostClick()
{
    // The switch as shown decides, not the stored preference.
    if (mBackupIcon->IconMask == icontoggleoff())
        ToggleAutomatedBackup(true);
    else if (mBackupIcon->IconMask == icontoggleon())
        ToggleAutomatedBackup(false);
}

// The argument asks for a message on success; failures are shown either way. The new date reaches
// the label through the watch on LatestBackup.
void cc_ResourcesFolder::btn_BackupNow_Pressed() { Module_Database::BackupUserData(true); }

void cc_ResourcesFolder::btn_Choose_Pressed()
{
    const QString chosen = Platform::TheDialogs().SelectFolder(QStringLiteral("Select a Folder"), QString());
    // An empty answer means no folder was chosen, and everything stays as it was.
    if (chosen.isEmpty())
        return;
    MoveResourcesFolder(QDir::toNativeSeparators(chosen));
}

// Changes nothing lasting, and the first reason that applies wins. Links are resolved before
// places are compared, so a link into a forbidden folder is refused like the folder itself.
QString cc_ResourcesFolder::RefusalReason(const QString& chosenParent, const QString& current)
{
    const QFileInfo chosenInfo(QDir::fromNativeSeparators(chosenParent));
    if (!chosenInfo.isDir())
        return QStringLiteral("That is not a folder.");
    const QString parent = ResolvedPath(chosenParent);
    const QString target = QDir(parent).filePath(ResourcesFolderName());
    // With no present folder this stays empty, and the comparisons with it below all come out
    // false.
    const QString present = current.isEmpty() ? QString() : ResolvedPath(current);
    if (PathIsInside(parent, ResolvedPath(Module_Utilities::AppDataFolder())))
        return QStringLiteral("That folder is inside the folder that holds your study data.");
    // Takes the folder one level above the bundle's resources, so that its neighbours are refused
    // as well.
    const QString bundle = QFileInfo(Paths::BundleResourcesFolder()).absolutePath();
    if (PathIsInside(parent, ResolvedPath(bundle)))
        return QStringLiteral("That folder is part of the program itself.");
    // Inside each other both ways means the same folder. One way only means a choice such as /d/X
    // Resources/sub while /d/X Resources is in use: the copy would land within its own source.
    if (PathIsInside(ResolvedPath(target), present))
        return PathIsInside(present, ResolvedPath(target)) ? QStringLiteral("The resources folder is already there.")
                                                   : QStringLiteral("That folder is inside the present resources folder.");
    // The reverse case: with the present folder at /d/X Resources/old/X Resources, choosing /d
    // would make the target a folder that contains the source.
    if (PathIsInside(present, ResolvedPath(target)))
        return QStringLiteral("That folder holds the present resources folder.");
    const QFileInfo targetInfo(target);
    // exists() is false for a link whose target is gone, yet such a link still occupies the name,
    // so links are asked about separately.
    if ((targetInfo.exists() || targetInfo.isSymLink()) && !targetInfo.isDir())
        return QStringLiteral("A file named \"%1\" is already there.").arg(ResourcesFolderName());
    // A target that is already there receives the files itself; otherwise the parent must allow it
    // to be made.
    if (!CanWriteIn(targetInfo.isDir() ? target : parent))
        return QStringLiteral("That folder cannot be written to.");
    return {};
}

bool cc_ResourcesFolder::TreeCopied(const QString& source, const QString& copy)
{
    const QDir sourceRoot(source);
    // Hidden and System bring in dot files and broken links, which would otherwise be lost
    // unnoticed. Folders are not listed, so a missing empty folder does not count, and a source
    // without files passes.
    QDirIterator files(source, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo original(files.next());
        // The place below the source is looked up below the copy: /old/a/b.pdf is expected at
        // a/b.pdf in the new folder.
        const QFileInfo copied(QDir(copy).filePath(sourceRoot.relativeFilePath(original.filePath())));
        // A link need only be a link again, wherever it leads. For a file the size is compared,
        // not the contents.
        if (original.isSymLink() ? !copied.isSymLink() : (!copied.isFile() || copied.size() != original.size()))
            return false;
    }
    return true;
}

void cc_ResourcesFolder::MoveResourcesFolder(const QString& chosenParent)
{
    const QString name = Module_Global::App_().Name;
    // The old parent and folder are read before the preference changes; the way back after a
    // failed copy depends on them.
    const QString oldParent = ResourcesPrefs().Text(QStringLiteral("AppResourcesFolderParent"));
    const QString oldFolder = Module_FileManagement::DocAppResourcesPath({});
    const QString newFolder = QDir(QDir::fromNativeSeparators(chosenParent)).filePath(ResourcesFolderName());
    // Asked before RefusalReason, so that choosing the present place is answered as no change
    // instead of a failure to create.
    if (!oldFolder.isEmpty() && ResolvedPath(newFolder) == ResolvedPath(oldFolder)) {
        TellAboutResources(QStringLiteral("The ") + name + QStringLiteral(" Resources folder is already at ") + chosenParent
             + QStringLiteral(". Nothing has been changed."));
        return;
    }
    const QString reason = RefusalReason(chosenParent, oldFolder);
    if (!reason.isEmpty()) {
        TellAboutResources(QStringLiteral("Unable to create ") + name + QStringLiteral(" Resources folder at ") + chosenParent
             + QStringLiteral("\n\n") + reason + QStringLiteral(" Nothing has been changed."));
        return;
    }
    // Remembers whether this call makes the folder, because only then may the failure path delete
    // it.
    const bool madeHere = !QFileInfo(newFolder).isDir();
    if (madeHere && !QDir().mkdir(newFolder)) {
        TellAboutResources(QStringLiteral("Unable to create ") + name + QStringLiteral(" Resources folder at ") + chosenParent);
        return;
    }
    // The new place is stored before the copy starts, so each failure after this line has to put
    // oldParent back.
    ResourcesPrefs().Set(QStringLiteral("AppResourcesFolderParent"), chosenParent);
    mParentPath->setPlainText(chosenParent);
    TellAboutResources(QStringLiteral("Successfully created ") + name + QStringLiteral(" Resources folder at ") + chosenParent);

    const QFileInfo oldInfo(oldFolder);
    // Without an old folder there is nothing to copy, and the new place stands as it is.
    if (oldFolder.isEmpty() || !oldInfo.isDir())
        return;
    // The old folder stays as it is whatever happens. The move holds only once every file is
    // found in the new place at its size; else the program goes back to the old folder, so
    // nothing the user keeps there goes missing.
    if (Module_FileManagement::CopyFileOrFolder(oldFolder, QDir::fromNativeSeparators(chosenParent), true)
        && TreeCopied(oldFolder, newFolder)) {
        TellAboutResources(QStringLiteral("Files have been successfully copied to new location"));
        return;
    }
    // The stored path and the one on show go back together, so the page does not name a place the
    // program is not using.
    ResourcesPrefs().Set(QStringLiteral("AppResourcesFolderParent"), oldParent);
    mParentPath->setPlainText(oldParent);
    // A folder that was there before may hold the user's own files, so it stays, along with
    // whatever the copy had already put in it.
    if (madeHere)
        QDir(newFolder).removeRecursively();
    TellAboutResources(QStringLiteral("There was an error copying files to new location, so the ") + name
         + QStringLiteral(" Resources folder stays at ") + oldParent
         + QStringLiteral(" and nothing has been moved. Please check that the new location has room and can be written to, "
                          "then try again."));
}
