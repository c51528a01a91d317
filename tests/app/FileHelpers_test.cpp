/*
 * Runs the file-system helpers against real folders and files below a temporary root, then
 * compares what is left on disk with what was expected. The usual path is BuildTree to lay out the
 * input, one call to the helper, and Snapshot to read the whole result back, so a stray or missing
 * item fails a test as surely as a wrong return value. Behaviour with many variants is held in
 * case tables that feed parameterised tests, while single situations have a test of their own. The
 * fixture's recorders, dialogs and desktop, show what the user would have been told and which
 * files would have been opened. Queued answers and success flags on them must be set before the
 * call they are meant for.
 */
#include "app/AppClass.h"
#include "app/Module_FileManagement.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Module_Utilities.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "support/TarnwickTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace Module_FileManagement;

namespace {

// A tree is described by entries "a/b/" (folder) and "a/b=content" (file), so a whole
// destination can be compared at once, hidden items included.
void BuildTree(const QString& root, const QStringList& entries)
{
    // The root is made even when there are no entries, so an empty list stands for an existing
    // empty folder and not for a missing one.
    QDir().mkpath(root);
    for (const QString& entry : entries) {
        if (entry.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(root + QLatin1Char('/') + entry);
            continue;
        }
        // The first equals sign divides name from content: "pack=a file" gives the file pack
        // holding "a file", and further equals signs would belong to the content.
        const qsizetype split = entry.indexOf(QLatin1Char('='));
        const QString path = root + QLatin1Char('/') + entry.left(split);
        // Parents are created on demand, so "sub/b=2" works without a "sub/" entry before it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // ASSERT_TRUE leaves just this function, which is why it must return void; the calling
        // test goes on and then fails on its own comparisons.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(entry.mid(split + 1).toUtf8());
    }
}

// Reads a tree back in the notation BuildTree takes, with folders as "a/" and files as
// "a=content". A link is not descended into: a link to a file shows the content of its target, so
// tests that care about the link itself must ask QFileInfo. An empty root gives an empty list.
QStringList Snapshot(const QString& root)
{
    QStringList entries;
    // Hidden brings in dot files and System brings in broken links on Unix. Without them a
    // leftover temporary file with a dot name could go unnoticed.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        // Relative paths let trees below different roots be compared directly, such as a bundle
        // folder and its copy.
        const QString relative = base.relativeFilePath(path);
        const QFileInfo info(path);
        // isDir() follows links, so the second test is needed to keep a link to a folder from
        // being listed as a real folder.
        if (info.isDir() && !info.isSymLink()) {
            entries << relative + QLatin1Char('/');
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            entries << relative + QLatin1Char('=') + QString::fromUtf8(file.readAll());
        }
    }
    // The iterator promises no order. Sorting goes by character code, so the expected lists must
    // be written that way too: "pack/.hidden=h" comes before "pack/a=old" because a dot sorts
    // before letters.
    entries.sort();
    return entries;
}

// Takes the list by value, so the caller's list keeps its order.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// Recognises an error report by its exact heading; other message dialogs don't count.
bool HasErrorReport(const FakeDialogs& dialogs)
{
    for (const MessageDialogSpec& spec : dialogs.messageDialogs)
        if (spec.message == QLatin1String("An Error Occurred"))
            return true;
    return false;
}

// ---- CopyFileOrFolder ----

struct CopyCase {
    // Also becomes part of the test's name, so it must be unique in the table and hold nothing but
    // letters, digits and underscores.
    const char* name;
    QStringList source;       // tree below the source root
    QString item;             // what is copied, relative to the source root
    QStringList destination;  // tree below the destination folder before the copy
    // Decides about files that exist on both sides. Folders are merged either way, and items found
    // just in the destination stay.
    bool overwrite;
    // Empty keeps the name of the source. It renames a copied file, while a copied folder keeps
    // its own name regardless.
    QString newName;
    bool expected;
    QStringList after;        // the whole destination tree afterwards
};

// GoogleTest finds this through the type's namespace and prints the case name in failure messages,
// where it would otherwise dump the raw bytes of the struct.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

// A file kept because overwrite is off still counts as success. In the merge without overwrite,
// pack/a stays "old", pack/extra stays, and .hidden and sub/b are added, with true returned. The
// two failing cases, a folder meeting a file of its name and a missing source, pass overwrite as
// true and still leave the destination as it was.
const CopyCase kCopyCases[] = {
    {"file_into_empty_folder", {"note.txt=new"}, "note.txt", {}, false, "", true, {"note.txt=new"}},
    {"file_takes_new_name", {"note.txt=new"}, "note.txt", {}, false, "renamed.txt", true, {"renamed.txt=new"}},
    {"existing_file_kept_without_overwrite", {"note.txt=new"}, "note.txt", {"note.txt=old"}, false, "", true,
     {"note.txt=old"}},
    {"existing_file_replaced_with_overwrite", {"note.txt=new"}, "note.txt", {"note.txt=old and longer"}, true, "",
     true, {"note.txt=new"}},
    {"folder_onto_file_name_fails", {"pack/", "pack/a=1"}, "pack", {"pack=a file"}, true, "", false,
     {"pack=a file"}},
    {"folder_ignores_new_name", {"pack/", "pack/a=1"}, "pack", {}, false, "other", true, {"pack/", "pack/a=1"}},
    {"empty_folder", {"pack/"}, "pack", {}, false, "", true, {"pack/"}},
    {"nested_folders_and_hidden_files",
     {"pack/", "pack/.hidden=h", "pack/sub/", "pack/sub/.deep/", "pack/sub/.deep/x=1"}, "pack", {}, false, "", true,
     {"pack/", "pack/.hidden=h", "pack/sub/", "pack/sub/.deep/", "pack/sub/.deep/x=1"}},
    {"merge_without_overwrite_keeps_existing",
     {"pack/", "pack/a=new", "pack/.hidden=h", "pack/sub/", "pack/sub/b=nb"}, "pack",
     {"pack/", "pack/a=old", "pack/extra=e"}, false, "", true,
     {"pack/", "pack/.hidden=h", "pack/a=old", "pack/extra=e", "pack/sub/", "pack/sub/b=nb"}},
    {"merge_with_overwrite_replaces_files",
     {"pack/", "pack/a=new", "pack/sub/", "pack/sub/b=nb"}, "pack",
     {"pack/", "pack/a=old", "pack/extra=e", "pack/sub/", "pack/sub/b=ob"}, true, "", true,
     {"pack/", "pack/a=new", "pack/extra=e", "pack/sub/", "pack/sub/b=nb"}},
    {"missing_source_fails", {}, "absent.txt", {"keep=1"}, true, "", false, {"keep=1"}},
};

// The fixture already is a GoogleTest test class, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second testing::Test base.
class CopyFileOrFolderTest : public TarnwickTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(CopyFileOrFolderTest, CopiesAndLeavesTheExpectedTree)
{
    const CopyCase& c = GetParam();
    const QString sourceRoot = TempRoot() + QStringLiteral("/src");
    const QString destination = TempRoot() + QStringLiteral("/dst");
    BuildTree(sourceRoot, c.source);
    BuildTree(destination, c.destination);

    // The return value and the resulting tree are checked apart, since a copy could report failure
    // and still have changed something.
    EXPECT_EQ(CopyFileOrFolder(sourceRoot + QLatin1Char('/') + c.item, destination, c.overwrite, c.newName), c.expected);
    EXPECT_EQ(Snapshot(destination), c.after);
    // Holds for the failing cases as well: the helper reports through its return value and leaves
    // it to the caller to tell the user.
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

// The generator names tests by case, which gives
// FileHelpers/CopyFileOrFolderTest.CopiesAndLeavesTheExpectedTree/empty_folder where a bare index
// would stand otherwise.
INSTANTIATE_TEST_SUITE_P(FileHelpers, CopyFileOrFolderTest, testing::ValuesIn(kCopyCases),
                         [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

using FileHelpersTest = TarnwickTest;

// A link inside a copied folder must arrive as a link, not as a second copy of the file it leads
// to.
TEST_F(FileHelpersTest, CopyFolderCopiesLinksAsLinks)
{
    const QString source = TempRoot() + QStringLiteral("/src/pack");
    const QString destination = TempRoot() + QStringLiteral("/dst");
    BuildTree(source, {"real.txt=r"});
    BuildTree(destination, {});
    // QFile::link takes the target first and the new link's name second.
    ASSERT_TRUE(QFile::link(source + QStringLiteral("/real.txt"), source + QStringLiteral("/alias.txt")));

    EXPECT_TRUE(CopyFileOrFolder(source, destination, false));
    const QFileInfo copied(destination + QStringLiteral("/pack/alias.txt"));
    EXPECT_TRUE(copied.isSymLink());
    // The target is carried over as it was: the copied alias still leads to real.txt in the source
    // folder, not to the copy lying beside it.
    EXPECT_EQ(copied.symLinkTarget(), source + QStringLiteral("/real.txt"));
}

// The destination and the file both exist, so the empty path is the one thing that can make these
// calls fail. The final snapshot shows that no partial result was left.
TEST_F(FileHelpersTest, CopyWithoutSourceOrDestinationFails)
{
    BuildTree(TempRoot() + QStringLiteral("/dst"), {});
    WriteFile(TempRoot() + QStringLiteral("/a.txt"), "a");
    EXPECT_FALSE(CopyFileOrFolder(QString(), TempRoot() + QStringLiteral("/dst"), true));
    EXPECT_FALSE(CopyFileOrFolder(TempRoot() + QStringLiteral("/a.txt"), QString(), true));
    EXPECT_TRUE(Snapshot(TempRoot() + QStringLiteral("/dst")).isEmpty());
}

// Covers copies whose source and target overlap. Each must be turned down before the first write,
// because overwriting a file with itself could lose its content and a folder copied below itself
// would keep meeting its own output.
TEST_F(FileHelpersTest, CopyIntoOrOntoItselfIsRefusedAndChangesNothing)
{
    const QString root = TempRoot() + QStringLiteral("/src");
    const QString pack = root + QStringLiteral("/pack");
    BuildTree(pack, {"a=1", "sub/", "sub/b=2"});
    const QStringList before = Snapshot(root);
    EXPECT_FALSE(CopyFileOrFolder(pack, pack, true));
    // The destination lies inside the source, which a comparison of the two paths for equality
    // would miss.
    EXPECT_FALSE(CopyFileOrFolder(pack, pack + QStringLiteral("/sub"), false));
    // Here the destination is the file's own folder, so the target path pack/a is the source
    // itself.
    EXPECT_FALSE(CopyFileOrFolder(pack + QStringLiteral("/a"), pack, true));
    // The path through "sub/.." leads back to pack, so source and target are one file although
    // their path texts differ. The given name "a" completes the match.
    EXPECT_FALSE(CopyFileOrFolder(pack + QStringLiteral("/a"), pack + QStringLiteral("/sub/.."), true, QStringLiteral("a")));
    EXPECT_EQ(Snapshot(root), before);
}

// Replacing a file must be all or nothing: the old content has to remain until the new content is
// written in full.
TEST_F(FileHelpersTest, AReplacedFileStaysUntilItsReplacementIsWhole)
{
    const QString source = TempRoot() + QStringLiteral("/src");
    const QString destination = TempRoot() + QStringLiteral("/dst");
    // No entries are given because this call just makes the folder; the 64 KiB source file is
    // written below.
    BuildTree(source, {});
    BuildTree(destination, {"note.txt=old"});
    WriteFile(source + QStringLiteral("/note.txt"), QByteArray(64 * 1024, 'n'));
    // Starts as true so that the false expected afterwards can come from nothing but the call
    // inside the limit.
    bool copied = true;
    // The disk fills half-way through the replacement.
    WithFileSizeLimit(16 * 1024, [&] { copied = CopyFileOrFolder(source + QStringLiteral("/note.txt"), destination, true); });
    EXPECT_FALSE(copied);
    // The 16 KiB limit stops the 64 KiB copy part-way. The old file must be intact and no partial
    // file may lie next to it.
    EXPECT_EQ(Snapshot(destination), QStringList{QStringLiteral("note.txt=old")});
    // The same call without the limit succeeds, which shows that the failure came from the limit
    // and left nothing behind that blocks a retry.
    EXPECT_TRUE(CopyFileOrFolder(source + QStringLiteral("/note.txt"), destination, true));
    EXPECT_EQ(ReadFile(destination + QStringLiteral("/note.txt")).size(), 64 * 1024);
    // Counts hidden entries too, so a temporary file left by either attempt would raise the number
    // above one.
    EXPECT_EQ(QDir(destination).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

// FreeChildName gives the wanted name back if it is free and otherwise numbers it from 2 until it
// finds a gap. SameFileContent compares the content of two files, whatever their names.
TEST_F(FileHelpersTest, FreeNamesAndSameContent)
{
    const QString folder = TempRoot() + QStringLiteral("/f");
    BuildTree(folder, {"notes.txt=a", "notes (2).txt=b", "pack/", "README=r"});
    EXPECT_EQ(FreeChildName(folder, QStringLiteral("other.txt")), QStringLiteral("other.txt"));
    // "notes (2).txt" is taken as well, so the count goes on to 3. The number goes before the
    // extension, which keeps the file's type.
    EXPECT_EQ(FreeChildName(folder, QStringLiteral("notes.txt")), QStringLiteral("notes (3).txt"));
    // Folders take up names just as files do; without an extension the number is simply added at
    // the end.
    EXPECT_EQ(FreeChildName(folder, QStringLiteral("pack")), QStringLiteral("pack (2)"));
    EXPECT_EQ(FreeChildName(folder, QStringLiteral("README")), QStringLiteral("README (2)"));
    WriteFile(TempRoot() + QStringLiteral("/same.txt"), "a");
    EXPECT_TRUE(SameFileContent(TempRoot() + QStringLiteral("/same.txt"), folder + QStringLiteral("/notes.txt")));
    EXPECT_FALSE(SameFileContent(folder + QStringLiteral("/notes (2).txt"), folder + QStringLiteral("/notes.txt")));
    // A folder has no content to compare, so even the same path given twice is not a match.
    EXPECT_FALSE(SameFileContent(folder + QStringLiteral("/pack"), folder + QStringLiteral("/pack")));
    // An unreadable or absent side counts as different, so a caller can't mistake a missing file
    // for an equal one.
    EXPECT_FALSE(SameFileContent(folder + QStringLiteral("/absent"), folder + QStringLiteral("/notes.txt")));
}

// ---- CreateChildFolder ----

struct ChildFolderCase {
    const char* name;
    // Laid out below the parent folder before the call; the parent itself exists in each of these
    // cases.
    QStringList parentTree;
    bool expected;
    QStringList after;
};

void PrintTo(const ChildFolderCase& c, std::ostream* os) { *os << c.name; }

// Success means that the folder is there afterwards, whether or not this call made it. An existing
// folder keeps its content.
const ChildFolderCase kChildFolderCases[] = {
    {"missing_folder_created", {}, true, {"child/"}},
    {"existing_folder_untouched", {"child/", "child/kept=1"}, true, {"child/", "child/kept=1"}},
    // Reported as success by the original design; a file is no folder.
    {"file_in_the_way_fails", {"child=a file"}, false, {"child=a file"}},
};

class CreateChildFolderTest : public TarnwickTest, public testing::WithParamInterface<ChildFolderCase> {};

TEST_P(CreateChildFolderTest, EnsuresTheFolder)
{
    const ChildFolderCase& c = GetParam();
    const QString parent = TempRoot() + QStringLiteral("/parent");
    BuildTree(parent, c.parentTree);
    EXPECT_EQ(CreateChildFolder(parent, QStringLiteral("child")), c.expected);
    EXPECT_EQ(Snapshot(parent), c.after);
    // The file in the way is reported by the return value alone, without a message to the user.
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

INSTANTIATE_TEST_SUITE_P(FileHelpers, CreateChildFolderTest, testing::ValuesIn(kChildFolderCases),
                         [](const testing::TestParamInfo<ChildFolderCase>& info) { return std::string(info.param.name); });

// Just the last level is created: a missing parent makes the call fail and is not created along
// the way, as mkpath would do. An empty parent path fails as well and isn't taken for the current
// folder.
TEST_F(FileHelpersTest, CreateChildFolderWithoutUsableParentFails)
{
    EXPECT_FALSE(CreateChildFolder(QString(), QStringLiteral("child")));
    EXPECT_FALSE(CreateChildFolder(TempRoot() + QStringLiteral("/missing"), QStringLiteral("child")));
    EXPECT_FALSE(QFileInfo::exists(TempRoot() + QStringLiteral("/missing")));
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

// ---- The resources folder ----

class FileHelpersResourcesTest : public TarnwickTest {
protected:
    // An overriding SetUp replaces the inherited one, so the base version has to be called by
    // hand, and first.
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartProgramState();
        // Built from the program's own name, so the expected paths follow if that name changes.
        folderName = Module_Global::App_().Name + QStringLiteral(" Resources");
    }
    QString folderName;
};

TEST_F(FileHelpersResourcesTest, ResourcesFolderIsCreatedBelowTheDocumentsFolder)
{
    const QString expected = DocumentsRoot() + QLatin1Char('/') + folderName;
    // If the folder were already there, the checks below couldn't tell that the call created it.
    ASSERT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(DocAppResourcesFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    // The second call meets the folder made by the first and must give the same path, not a
    // numbered one.
    EXPECT_EQ(DocAppResourcesFolder(), expected);
}

// The parent folder is a preference that must be looked up on each call; a path remembered from an
// earlier call would fail here.
TEST_F(FileHelpersResourcesTest, ChangedParentTakesEffectAtTheNextRead)
{
    // This first call is what would fill a cache, so it has to come before the preference is
    // changed.
    ASSERT_EQ(DocAppResourcesFolder(), DocumentsRoot() + QLatin1Char('/') + folderName);
    const QString elsewhere = HomePath() + QStringLiteral("/Else where");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The preference holds the path with the platform's own separators, while the helper's answer
    // is compared in Qt's form with forward slashes.
    Module_Preferences::Store().Set(QStringLiteral("AppResourcesFolderParent"), QDir::toNativeSeparators(elsewhere));

    const QString expected = elsewhere + QLatin1Char('/') + folderName;
    EXPECT_EQ(DocAppResourcesFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    // Subfolders are found below the changed parent too.
    EXPECT_EQ(DocAppResourcesSubfolder({QStringLiteral("Backups")}), expected + QStringLiteral("/Backups"));
}

// Each list element is one folder level. Neither "Model Answers" nor the folder below it exists
// before the call, so both must be made.
TEST_F(FileHelpersResourcesTest, SubfolderCreatesEveryMissingLevel)
{
    const QString expected =
        DocumentsRoot() + QLatin1Char('/') + folderName + QStringLiteral("/Model Answers/Primary Notes Online");
    EXPECT_EQ(DocAppResourcesSubfolder({QStringLiteral("Model Answers"), QStringLiteral("Primary Notes Online")}),
              expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

TEST_F(FileHelpersResourcesTest, AFileInTheWayGivesNoneAndTheUserIsToldWhichAndWhy)
{
    // A file where a folder of the resources belongs is the user's situation, not a fault: no
    // error report, the folder and the cause told once, the file left as it is.
    const QString resources = DocumentsRoot() + QLatin1Char('/') + folderName;
    // Each case pairs the path taken by a file with a call that needs a folder there. In the
    // first, "Model Answers" is blocked while "Model Answers/X" is asked for, so the message has
    // to name the level that is blocked and not the one requested.
    const struct {
        const char* where;
        QString file;
        std::function<QString()> ask;
    } cases[] = {
        {"a subfolder", resources + QStringLiteral("/Model Answers"),
         [] { return DocAppResourcesSubfolder({QStringLiteral("Model Answers"), QStringLiteral("X")}); }},
        {"the resources folder, asked for a subfolder", resources, [] { return DocAppResourcesSubfolder({QStringLiteral("Backups")}); }},
        {"the resources folder", resources, [] { return DocAppResourcesFolder(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // The case before may have left a folder or a plain file at this path. Each of the two
        // removals deals with one kind, so together they clear the place.
        QDir(resources).removeRecursively();
        QFile::remove(resources);
        WriteFile(c.file, "not a folder");
        // The program back at waiting for the user: each case is told afresh.
        QCoreApplication::processEvents();
        dialogs->messageBoxes.clear();
        dialogs->messageDialogs.clear();
        EXPECT_EQ(c.ask(), QString());
        // Asked again before the program waits for the user (a window counting many files
        // below it): not told a second time.
        EXPECT_EQ(c.ask(), QString());
        EXPECT_FALSE(HasErrorReport(*dialogs));
        // Comparing the whole list after two calls checks both the wording and that the message
        // came once.
        EXPECT_EQ(dialogs->messageBoxes,
                  QStringList{QStringLiteral("Unable to create the folder ") + QDir::toNativeSeparators(c.file)
                              + QStringLiteral(". A file of that name is in its place; move or rename that file, then try again.")});
        EXPECT_EQ(ReadFile(c.file), "not a folder");
    }
}

// ---- ExportTextToFile ----

using FileHelpersExportTest = TarnwickTest;

// No answer is queued for the file dialog, which the test relies on as the user cancelling. That
// must end quietly: no exception, no file in either root, and nothing opened although opening was
// asked for.
TEST_F(FileHelpersExportTest, CancelledDialogWritesAndOpensNothing)
{
    EXPECT_NO_THROW(ExportTextToFile(QStringLiteral("text"), QString(), QStringLiteral("log.txt"), true));
    ASSERT_EQ(dialogs->fileDialogs.size(), 1);
    EXPECT_EQ(dialogs->fileDialogs.first(), QStringLiteral("Choose a location to save the exported file"));
    EXPECT_TRUE(desktop->openedFiles.isEmpty());
    EXPECT_TRUE(Snapshot(TempRoot()).isEmpty());
    EXPECT_TRUE(Snapshot(DocumentsRoot()).isEmpty());
}

// An empty file path makes the helper ask the user. The path queued in fileAnswers plays the
// user's choice and wins over the suggested name.
TEST_F(FileHelpersExportTest, ChosenFileGetsTheTextAndTheDialogItsSuggestionAndFilter)
{
    const QString target = TempRoot() + QStringLiteral("/chosen.txt");
    dialogs->fileAnswers.push_back(target);
    ExportTextToFile(QStringLiteral("plain"), QString(), QStringLiteral("Export 1.txt"), false);

    EXPECT_EQ(ReadFile(target), "plain");
    ASSERT_EQ(dialogs->fileDialogSuggestions.size(), 1);
    EXPECT_EQ(dialogs->fileDialogSuggestions.first(), QStringLiteral("Export 1.txt"));
    // One filter only, named as a user knows it.
    EXPECT_EQ(dialogs->fileDialogFilters, QStringList{QStringLiteral("Text files (*.txt)")});
    EXPECT_TRUE(desktop->openedFiles.isEmpty());
}

// Writing and opening are separate steps: if no program opens the file, it stays saved and a
// message offers to show it in its folder. The loop runs the successful case first and then the
// failing one on the same target.
TEST_F(FileHelpersExportTest, AnExportNoProgramOpensSaysWhereItWent)
{
    const QString target = TempRoot() + QStringLiteral("/Learning Objectives.txt");
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "opened" : "no program");
        desktop->openSucceeds = opens;
        dialogs->messageDialogs.clear();
        dialogs->fileAnswers.push_back(target);
        dialogs->dialogAnswers = {DialogButton::Action};   // "Show in Folder"
        ExportTextToFile(QStringLiteral("plain"), QString(), QStringLiteral("Learning Objectives.txt"), true);
        EXPECT_EQ(ReadFile(target), "plain");
        // The attempt to open is recorded even when it fails. The list grows over both rounds, so
        // the last entry belongs to the current one.
        EXPECT_EQ(desktop->openedFiles.last(), target);
        if (opens) {
            EXPECT_TRUE(dialogs->messageDialogs.empty());
            // The button answer queued above isn't used when opening succeeds, so it is dropped
            // before the next round.
            dialogs->dialogAnswers.clear();
            continue;
        }
        ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
        EXPECT_EQ(dialogs->messageDialogs.front().message, QStringLiteral("Learning Objectives.txt was saved, but no program opened it"));
        EXPECT_TRUE(dialogs->messageDialogs.front().explanation.contains(QDir::toNativeSeparators(TempRoot())));
        // One entry in total: the successful round reveals nothing, and the failing one reveals
        // the file because the Action button was answered.
        EXPECT_EQ(desktop->revealed, QStringList{target});
    }
}

TEST_F(FileHelpersExportTest, EmptySuggestionShowsTheDialogWithoutOne)
{
    ExportTextToFile(QStringLiteral("x"), QString(), QString(), false);
    ASSERT_EQ(dialogs->fileDialogSuggestions.size(), 1);
    EXPECT_TRUE(dialogs->fileDialogSuggestions.first().isEmpty());
}

// A given path skips the dialog and the suggested name. The text mixes CR LF, a lone CR and a lone
// LF with characters of two, three and four UTF-8 bytes, so a changed line ending or a wrong
// encoding would show. The longer old content shows whether the file is truly replaced.
TEST_F(FileHelpersExportTest, GivenFileIsWrittenByteExactWithoutDialog)
{
    const QString target = TempRoot() + QStringLiteral("/log.txt");
    WriteFile(target, "an older and much longer content that must vanish entirely");
    const QString text = QStringLiteral("Zeile \u00fc \u2014 \U0001F600\r\nsecond\rthird\nlast");

    ExportTextToFile(text, target, QStringLiteral("ignored.txt"), false);

    EXPECT_EQ(ReadFile(target), text.toUtf8());
    EXPECT_TRUE(dialogs->fileDialogs.isEmpty());
    EXPECT_TRUE(desktop->openedFiles.isEmpty());
    // The atomic write leaves no temporary file behind.
    EXPECT_EQ(Snapshot(TempRoot()).size(), 1);
}

// Empty text is still an export: a file of zero bytes is written and then opened.
TEST_F(FileHelpersExportTest, OpenAfterwardsOpensTheWrittenFile)
{
    const QString target = TempRoot() + QStringLiteral("/open me.txt");
    dialogs->fileAnswers.push_back(target);
    ExportTextToFile(QString(), QString(), QString(), true);
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_EQ(ReadFile(target), QByteArray());
    EXPECT_EQ(desktop->openedFiles, QStringList{target});
}

// The program's own data must not be overwritten by an export, whatever path the user picks.
// Comparing path texts is not enough, since links, ".." and a second hard link all lead to the
// same place under other names.
TEST_F(FileHelpersExportTest, NoChosenFileInTheDataFolderIsWrittenWhateverNameLeadsThere)
{
    StartProgramState();
    const QString data = Module_Utilities::AppDataFolder();
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/HTML")));
    const QString store = data + QStringLiteral("/UserData.db");
    WriteFile(store, QByteArray(4096, 's'));
    WriteFile(data + QStringLiteral("/HTML/page.html"), "<p>page</p>");
    ASSERT_TRUE(QFile::link(data, TempRoot() + QStringLiteral("/shortcut")));
    ASSERT_TRUE(QFile::link(store, TempRoot() + QStringLiteral("/store link.db")));
    // A hard link can't be recognised from its path or by resolving links, as it is simply another
    // name for the same file; it takes a comparison of file identity.
    ASSERT_TRUE(::link(QFile::encodeName(store).constData(), QFile::encodeName(TempRoot() + QStringLiteral("/second name.db")).constData()) == 0);
    // Taken after the whole set-up, so a later difference can come only from an export.
    const QStringList before = Snapshot(data);

    // These mix existing files with new names inside the folder. For "shortcut/other.txt" there is
    // no file yet to resolve, so the check must look at where its parent folder leads.
    const QStringList targets = {store,
                                 data + QStringLiteral("/new export.txt"),
                                 data + QStringLiteral("/HTML/page.html"),
                                 data + QStringLiteral("/HTML/../UserData.db"),
                                 TempRoot() + QStringLiteral("/shortcut/UserData.db"),
                                 TempRoot() + QStringLiteral("/shortcut/other.txt"),
                                 TempRoot() + QStringLiteral("/store link.db"),
                                 TempRoot() + QStringLiteral("/second name.db")};
    for (const QString& target : targets) {
        dialogs->messageBoxes.clear();
        dialogs->fileAnswers.push_back(target);
        ExportTextToFile(QStringLiteral("exported text"), QString(), QStringLiteral("LO - Cardiovascular.txt"), true);
        // An ASSERT, because the lines below read the first message and need it to exist.
        ASSERT_EQ(dialogs->messageBoxes.size(), 1) << target.toStdString();
        EXPECT_TRUE(dialogs->messageBoxes.first().contains(QDir::toNativeSeparators(data))) << dialogs->messageBoxes.first().toStdString();
        EXPECT_TRUE(dialogs->messageBoxes.first().contains(QStringLiteral("Nothing has been saved"))) << target.toStdString();
        EXPECT_EQ(Snapshot(data), before) << target.toStdString();
        // The calls ask for the file to be opened afterwards; a refused export must skip that step
        // too.
        EXPECT_TRUE(desktop->openedFiles.isEmpty()) << target.toStdString();
    }
    EXPECT_EQ(ReadFile(store), QByteArray(4096, 's'));

    // Beside the data folder is fine.
    dialogs->messageBoxes.clear();
    dialogs->fileAnswers.push_back(TempRoot() + QStringLiteral("/export.txt"));
    ExportTextToFile(QStringLiteral("exported text"), QString(), QString(), false);
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    EXPECT_EQ(ReadFile(TempRoot() + QStringLiteral("/export.txt")), "exported text");
}

// A target that can't be written is raised as IOError to the caller, and the missing folder is not
// created for it. The exception must come before the step that opens the file.
TEST_F(FileHelpersExportTest, UnwritableTargetRaisesAndOpensNothing)
{
    const QString target = TempRoot() + QStringLiteral("/no such folder/log.txt");
    EXPECT_THROW(ExportTextToFile(QStringLiteral("x"), target, QString(), true), IOError);
    EXPECT_TRUE(desktop->openedFiles.isEmpty());
}

// ---- GetFolderContents ----

struct ContentsCase {
    const char* name;
    QStringList tree;
    QString folder;  // relative to the tree's root
    // Bare file names without a path, in sorted order to match the sorted result.
    QStringList expected;
};

void PrintTo(const ContentsCase& c, std::ostream* os) { *os << c.name; }

// A plain file and a missing path give an empty list, just as an empty folder does, so callers
// can't tell these apart by the result. In the mixed case sub/c.txt is left out because the
// listing stays on one level, and .hidden because hidden files are skipped.
const ContentsCase kContentsCases[] = {
    {"a_file", {"f.txt=1"}, "f.txt", {}},
    {"missing_item", {}, "absent", {}},
    {"empty_folder", {"box/"}, "box", {}},
    {"only_subfolders_and_hidden_files", {"box/", "box/sub/", "box/sub/deep.txt=1", "box/.hidden=1", "box/.dir/"},
     "box", {}},
    {"mixed", {"box/", "box/a.txt=1", "box/b.pdf=2", "box/.hidden=3", "box/sub/", "box/sub/c.txt=4"}, "box",
     {"a.txt", "b.pdf"}},
};

class GetFolderContentsTest : public TarnwickTest, public testing::WithParamInterface<ContentsCase> {};

TEST_P(GetFolderContentsTest, ListsVisibleFilesOnly)
{
    const ContentsCase& c = GetParam();
    const QString root = TempRoot() + QStringLiteral("/tree");
    BuildTree(root, c.tree);
    // Sorted before comparing, so the test sets no rule about the order in which names come back.
    EXPECT_EQ(Sorted(GetFolderContents(root + QLatin1Char('/') + c.folder)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(FileHelpers, GetFolderContentsTest, testing::ValuesIn(kContentsCases),
                         [](const testing::TestParamInfo<ContentsCase>& info) { return std::string(info.param.name); });

// What a link leads to decides whether it is listed: "to file" counts as a file and appears under
// the link's own name, while "to folder" is left out like a real folder.
TEST_F(FileHelpersTest, FolderContentsFollowLinks)
{
    const QString root = TempRoot() + QStringLiteral("/tree");
    BuildTree(root, {"target.txt=1", "targetdir/", "box/"});
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/target.txt"), root + QStringLiteral("/box/to file")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/targetdir"), root + QStringLiteral("/box/to folder")));
    EXPECT_EQ(GetFolderContents(root + QStringLiteral("/box")), QStringList{QStringLiteral("to file")});
}

// ---- HiliteOnDesktop ----

struct HiliteCase {
    const char* name;
    QString folder;  // below the temporary root
    QString file;
    // Set on the fake desktop before the call, to choose between the normal path and the fallback.
    bool revealSucceeds;
};

void PrintTo(const HiliteCase& c, std::ostream* os) { *os << c.name; }

// The second pair of names holds spaces, quotes, a dollar sign and backticks. They must reach the
// desktop unchanged, neither escaped nor expanded as a shell would do.
const HiliteCase kHiliteCases[] = {
    {"plain_revealed", "docs", "a.txt", true},
    {"plain_falls_back_to_parent", "docs", "a.txt", false},
    {"shell_characters_revealed", "dir $HOME 'q'", "it's \"a\" $x `ls` b.txt", true},
    {"shell_characters_fall_back_to_parent", "dir $HOME 'q'", "it's \"a\" $x `ls` b.txt", false},
};

class HiliteOnDesktopTest : public TarnwickTest, public testing::WithParamInterface<HiliteCase> {};

TEST_P(HiliteOnDesktopTest, RevealsOrOpensTheParent)
{
    const HiliteCase& c = GetParam();
    const QString parent = TempRoot() + QLatin1Char('/') + c.folder;
    const QString item = parent + QLatin1Char('/') + c.file;
    WriteFile(item, "x");
    desktop->revealSucceeds = c.revealSucceeds;

    HiliteOnDesktop(item);

    // Revealing is tried first in both outcomes; just its failure leads to opening the parent
    // folder, which is the next check.
    EXPECT_EQ(desktop->revealed, QStringList{item});
    EXPECT_EQ(desktop->openedFiles, c.revealSucceeds ? QStringList() : QStringList{parent});
}

INSTANTIATE_TEST_SUITE_P(FileHelpers, HiliteOnDesktopTest, testing::ValuesIn(kHiliteCases),
                         [](const testing::TestParamInfo<HiliteCase>& info) { return std::string(info.param.name); });

// ---- Bundle texts and JSON ----

TEST_F(FileHelpersTest, LoadStringFromResourcesReadsBundleFiles)
{
    const QDir bundle(Paths::BundleResourcesFolder());
    const QString inSubfolder = Module_Utilities::LoadStringFromResources(QStringLiteral("HTML"), QStringLiteral("ModalBox.html"));
    // Without this, the comparison below would also pass if both reads came back empty.
    EXPECT_FALSE(inSubfolder.isEmpty());
    EXPECT_EQ(inSubfolder, QString::fromUtf8(ReadFile(bundle.filePath(QStringLiteral("HTML/ModalBox.html")))));

    // An empty folder name means the top level of the bundle.
    const QString atTop = Module_Utilities::LoadStringFromResources(QString(), QStringLiteral("Edition.json"));
    EXPECT_FALSE(atTop.isEmpty());
    EXPECT_EQ(atTop, QString::fromUtf8(ReadFile(bundle.filePath(QStringLiteral("Edition.json")))));
}

// Line endings and characters outside ASCII must come through as stored; CR LF in particular is
// not turned into LF.
TEST_F(FileHelpersTest, LoadStringFromResourcesDecodesUtf8Unchanged)
{
    // The test adds a file of its own, so it works on a copy of the bundle, and the load below
    // must read from that copy.
    const QString bundle = CopyBundle();
    const QString text = QStringLiteral("caf\u00e9 \u2013 \u4e2d\r\nend");
    WriteFile(bundle + QStringLiteral("/Notes/t.txt"), text.toUtf8());
    EXPECT_EQ(Module_Utilities::LoadStringFromResources(QStringLiteral("Notes"), QStringLiteral("t.txt")), text);
}

// A missing file gives an empty string and no message, so the caller can't tell it from an empty
// file.
TEST_F(FileHelpersTest, LoadStringFromResourcesOfMissingFileIsEmptyAndSilent)
{
    EXPECT_EQ(Module_Utilities::LoadStringFromResources(QStringLiteral("HTML"), QStringLiteral("Missing.html")), QString());
    EXPECT_EQ(Module_Utilities::LoadStringFromResources(QStringLiteral("NoSuchFolder"), QStringLiteral("ModalBox.html")),
              QString());
    // ModalBox.html exists in the HTML folder, but a load from the top level doesn't search
    // subfolders for it.
    EXPECT_EQ(Module_Utilities::LoadStringFromResources(QString(), QStringLiteral("ModalBox.html")), QString());
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
}

TEST(FileHelpersJson, IsValidJSON)
{
    // The invalid texts each break one rule: a missing closing brace, a trailing comma, single
    // quotes, text after the end, no text, and plain words. Both objects and arrays are accepted
    // at the top level.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {R"({"a": 1, "b": [true, null, "x"]})", true},
        {R"([1, {"nested": {}}])", true},
        {"{}", true},
        {"[]", true},
        {R"({"a": 1)", false},
        {R"({"a": 1,})", false},
        {R"({'a': 1})", false},
        {R"([1, 2] trailing)", false},
        {"", false},
        {"not json", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Module_Utilities::IsValidJSON(QString::fromUtf8(c.text)), c.valid) << c.text;
}

// ---- Copies of bundle resources ----

class FileHelpersCopyResourceTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartProgramState();
        bundle = QDir(Paths::BundleResourcesFolder());
        programData = Module_Utilities::AppDataFolder();
    }
    QDir bundle;
    QString programData;
};

TEST_F(FileHelpersCopyResourceTest, NameMissingInTheBundleFailsAndCreatesNothing)
{
    // Taken of the whole application data root, so a folder created anywhere below it would be
    // seen.
    const QStringList before = Snapshot(AppDataRoot());
    EXPECT_FALSE(Module_Utilities::CopyResourceToAppData(QString(), QStringLiteral("NoSuchFolder"), true));
    EXPECT_FALSE(Module_Utilities::CopyResourceToAppData(QStringLiteral("HTML"), QStringLiteral("NoSuch.html"), true));
    EXPECT_FALSE(Module_Utilities::CopyResourceToAppData(QStringLiteral("NoSuchFolder"), QStringLiteral("ModalBox.html"), true));
    EXPECT_EQ(Snapshot(AppDataRoot()), before);
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

TEST_F(FileHelpersCopyResourceTest, FolderLandsUnderItsOwnNameInTheProgramFolder)
{
    EXPECT_TRUE(Module_Utilities::CopyResourceToAppData(QString(), QStringLiteral("CSS"), false));
    EXPECT_EQ(Snapshot(programData + QStringLiteral("/CSS")), Snapshot(bundle.filePath(QStringLiteral("CSS"))));
    // Guards the comparison above, which would also hold if both folders were empty or missing.
    EXPECT_FALSE(Snapshot(programData + QStringLiteral("/CSS")).isEmpty());
}

// The subfolder says just where the source lies in the bundle; it is not repeated in the target
// path.
TEST_F(FileHelpersCopyResourceTest, FileFromASubfolderLandsDirectlyInTheProgramFolder)
{
    EXPECT_TRUE(Module_Utilities::CopyResourceToAppData(QStringLiteral("HTML"), QStringLiteral("ModalBox.html"), false));
    EXPECT_EQ(ReadFile(programData + QStringLiteral("/ModalBox.html")),
              ReadFile(bundle.filePath(QStringLiteral("HTML/ModalBox.html"))));
}

// Without overwrite, an existing copy is kept and the call still succeeds. With overwrite, files
// from the bundle are restored, but files unknown to the bundle stay, because the folders are
// merged and not replaced.
TEST_F(FileHelpersCopyResourceTest, OverwriteDecidesWhetherAnEditedCopyStays)
{
    const QString copy = programData + QStringLiteral("/CSS/ListLayout.css");
    const QString extra = programData + QStringLiteral("/CSS/mine.css");
    ASSERT_TRUE(Module_Utilities::CopyResourceToAppData(QString(), QStringLiteral("CSS"), false));
    WriteFile(copy, "edited");
    WriteFile(extra, "user file");

    EXPECT_TRUE(Module_Utilities::CopyResourceToAppData(QString(), QStringLiteral("CSS"), false));
    EXPECT_EQ(ReadFile(copy), "edited");

    EXPECT_TRUE(Module_Utilities::CopyResourceToAppData(QString(), QStringLiteral("CSS"), true));
    EXPECT_EQ(ReadFile(copy), ReadFile(bundle.filePath(QStringLiteral("CSS/ListLayout.css"))));
    EXPECT_EQ(ReadFile(extra), "user file");
}

TEST_F(FileHelpersCopyResourceTest, TemporaryCopyGoesToTheProgramTemporaryFolder)
{
    EXPECT_TRUE(Module_Utilities::CopyResourceToTempFolder(QStringLiteral("HTML"), QStringLiteral("ModalBox.html"), false));
    EXPECT_EQ(ReadFile(Module_Utilities::TempFolder() + QStringLiteral("/ModalBox.html")),
              ReadFile(bundle.filePath(QStringLiteral("HTML/ModalBox.html"))));
    // Shows that the temporary copy went to one place and not to the program's data folder as
    // well.
    EXPECT_FALSE(QFileInfo::exists(programData + QStringLiteral("/ModalBox.html")));
}

TEST_F(FileHelpersCopyResourceTest, ProgramFolderNameTakenByAFileFails)
{
    const QString programTemp = Module_Utilities::TempFolder();
    // The folder has to go first, since a file can't take the name of an existing folder.
    QDir(programTemp).removeRecursively();
    WriteFile(programTemp, "not a folder");
    EXPECT_FALSE(Module_Utilities::CopyResourceToTempFolder(QString(), QStringLiteral("CSS"), true));
    // Even with overwrite set, the file in the way is neither removed nor changed.
    EXPECT_EQ(ReadFile(programTemp), "not a folder");
}

} // namespace
