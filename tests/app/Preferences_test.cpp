// The preferences store: defaults, reads that fill in defaults, typed reads, the file
// round trip, bad files and the atomic save.

#include "support/TarnwickTest.h"

#include "application/App.h"
#include "app/Module_Preferences.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <csignal>
#include <sys/resource.h>

namespace {

using Module_Preferences::Store;

// The tests share one global store. StartProgramState fills it, Store() reads and changes it, and
// Save writes it to PrefsFile(). ResetProgramState followed by another StartProgramState acts as a
// second run of the program on the same folder, so values that must survive can then come only
// from the file.
class PreferencesTest : public TarnwickTest {
protected:
    QString PrefsFile() const { return AppDataRoot() + QStringLiteral("/Tarnwick/Tarnwick.pref"); }
    QJsonObject FileObject() { return QJsonDocument::fromJson(ReadFile(PrefsFile())).object(); }
};

TEST_F(PreferencesTest, DefaultsHoldEveryKeyWithItsType)
{
    StartProgramState();
    const QJsonObject& defaults = Module_Preferences::DefaultPrefs;
    // The table below checks 21 of the 45 keys by value. The count is what notices a key added to
    // or dropped from the rest.
    EXPECT_EQ(defaults.size(), 45);
    struct Case { const char* key; QJsonValue value; };
    // QJsonValue compares type as well as content, so the text "2" does not equal the number 2,
    // and "False" as text is not the Boolean false. The mix of text, numbers and Booleans in this
    // table is therefore part of what is checked.
    const Case cases[] = {
        {"selectedTopicCat1", QStringLiteral("2")}, {"selectedTopicCat2", QStringLiteral("20")},
        {"selectedTopicCat3", QStringLiteral("33")}, {"selectedTopicCat4", QStringLiteral("0")},
        {"selectedCategory", QStringLiteral("1")}, {"selectedTutorsCornerTopic", QString()},
        {"selectedTutorsCornerCollectionType", QStringLiteral("all")}, {"selectedTheme", QStringLiteral("Classic")},
        {"OpenPDFsExternal", QStringLiteral("False")}, {"UserNickname", QStringLiteral("anonymous")},
        {"SN_linknewwindow", true}, {"Sync_Activated", false}, {"MainWindowWidth", 1180}, {"MainWindowHeight", 700},
        {"Sync_LastChangeLogID", 0}, {"Sync_PairedDeviceNames", QString()}, {"Games", QStringLiteral("{}")}, {"MCQEmoji", QStringLiteral("Hi5-Facepalm")},
        {"LastGameSQLDateTime", QStringLiteral("2000-01-01 00:00:00")}, {"CSSFontSize", QStringLiteral("Default")},
        {"AppResourcesFolderParent", QDir::toNativeSeparators(DocumentsRoot())},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaults.value(QLatin1String(c.key)), c.value) << c.key;
    // The store on a first run is a full copy of the defaults.
    EXPECT_EQ(Store().Values(), defaults);
}

TEST_F(PreferencesTest, ReadingAMissingKeyCopiesItsDefaultIntoTheStore)
{
    StartProgramState();
    // Loading an empty object clears the keys the start put in place, so the next read has to find
    // its key missing.
    Store().LoadDefaultPrefs(QStringLiteral("{}"));
    EXPECT_EQ(Store()[QStringLiteral("MCQEmoji")].toString(), QStringLiteral("Hi5-Facepalm"));
    EXPECT_TRUE(Store().Values().contains(QStringLiteral("MCQEmoji")));
    // The defaults themselves never change through the store.
    Store()[QStringLiteral("MCQEmoji")] = QStringLiteral("Happy-Angry");
    // The operator hands out a reference into the store. Writing "Happy-Angry" through it must
    // change the store's copy and leave the shared default alone.
    EXPECT_EQ(Module_Preferences::DefaultPrefs.value(QStringLiteral("MCQEmoji")).toString(), QStringLiteral("Hi5-Facepalm"));
}

TEST_F(PreferencesTest, KeyWithoutDefaultRaisesWithItsName)
{
    StartProgramState();
    try {
        // Get throws only when neither the store nor the defaults hold the key. A key that merely
        // lacks a stored value gets its default instead.
        Store().Get(QStringLiteral("LOFExOnly"));
        FAIL() << "expected PreferenceNotFoundException";
    } catch (const Module_Preferences::PreferenceNotFoundException& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Preference value 'LOFExOnly' does not exist."));
    }
}

TEST_F(PreferencesTest, EveryJsonTypeSurvivesSaveAndLoad)
{
    StartProgramState();
    // The quotes need JSON escapes and the two non-English letters need matching encodings on
    // write and read, so this one value tests both.
    Store().Set(QStringLiteral("UserNickname"), QStringLiteral("Zoë \"the\" ßtudent"));
    Store().Set(QStringLiteral("MainWindowWidth"), 1366);
    Store().Set(QStringLiteral("Sync_Activated"), true);
    Store().Set(QStringLiteral("selectedCategory"), 3);
    Store().Set(QStringLiteral("LOFExOnly"), false);   // no default: kept all the same
    ASSERT_TRUE(Store().Save());

    // Dropping the state in memory makes the checks below depend on the saved file alone.
    ResetProgramState();
    StartProgramState();
    EXPECT_EQ(Store().Get(QStringLiteral("UserNickname")), QJsonValue(QStringLiteral("Zoë \"the\" ßtudent")));
    EXPECT_EQ(Store().Get(QStringLiteral("MainWindowWidth")), QJsonValue(1366));
    EXPECT_EQ(Store().Get(QStringLiteral("Sync_Activated")), QJsonValue(true));
    EXPECT_EQ(Store().Get(QStringLiteral("LOFExOnly")), QJsonValue(false));
    // An integer category and its text default select the same thing once converted.
    EXPECT_EQ(Store().Text(QStringLiteral("selectedCategory")), QStringLiteral("3"));

    // A reset drops keys without defaults.
    Store().LoadDefaultPrefs(Module_Preferences::ExpandedJSON(Module_Preferences::DefaultPrefs));
    // The reset replaces the whole content rather than merging into it. The key read back as false
    // a moment ago is gone, and a read of it throws again.
    EXPECT_THROW(Store().Get(QStringLiteral("LOFExOnly")), Module_Preferences::PreferenceNotFoundException);
    EXPECT_EQ(Store().Values().size(), 45);
}

TEST_F(PreferencesTest, FilesThatAreNotUsableFallBackToDefaults)
{
    // Unusable files give all 45 defaults. A usable file keeps just its own keys, 1 for the valid
    // case and 0 for blank text, because loading does not merge in the defaults; later reads fill
    // them in one by one.
    struct Case { const char* name; QByteArray text; bool loads; qsizetype keysAfterStart; };
    const Case cases[] = {
        {"cut off", "{\"selectedTheme\": \"Focus\", \"MCQEm", false, 45},
        {"not json", "selectedTheme=Focus", false, 45},
        {"an array", "[1, 2, 3]", false, 45},
        {"only white space", " \n\t ", true, 0},
        {"empty", "", true, 0},
        {"valid", "{\"selectedTheme\": \"Focus\"}", true, 1},
    };
    for (const Case& c : cases) {
        ResetProgramState();
        // Removing the folder clears away the copy kept by the previous case, so each case finds
        // just its own file.
        QDir(AppDataRoot() + QStringLiteral("/Tarnwick")).removeRecursively();
        WriteFile(PrefsFile(), c.text);
        // Initialize makes the store without reading the file, which lets the test call Load
        // itself and see its result.
        Module_Preferences::Initialize(QStringLiteral("Tarnwick"));
        EXPECT_EQ(Module_Preferences::Preferences->Load(), c.loads) << c.name;
        // An unusable file is kept, byte for byte, before anything can be saved over it.
        const QString kept = Module_Preferences::Preferences->KeptUnreadableFile();
        EXPECT_EQ(Module_Preferences::Preferences->FoundUnreadable(), !c.loads) << c.name;
        EXPECT_EQ(kept.isEmpty(), c.loads) << c.name;
        if (!c.loads) {
            EXPECT_EQ(ReadFile(kept), c.text) << c.name;
        }
        // The same folder now goes through a whole start, to show what the program ends up with
        // after such a file.
        ResetProgramState();
        StartProgramState();
        EXPECT_EQ(Store().Values().size(), c.keysAfterStart) << c.name;
    }
}

TEST_F(PreferencesTest, WrongTypesReadAsTheDefault)
{
    StartProgramState();
    Store().Set(QStringLiteral("MainWindowWidth"), QStringLiteral("wide"));
    Store().Set(QStringLiteral("Sync_Activated"), QStringLiteral("perhaps"));
    Store().Set(QStringLiteral("selectedTheme"), QJsonArray{1, 2});
    // Text that holds a number is converted, so "812" reads as 812, while "wide" holds none and
    // reads as the default 1180.
    Store().Set(QStringLiteral("MainWindowHeight"), QStringLiteral("812"));
    EXPECT_EQ(Store().Integer(QStringLiteral("MainWindowWidth")), 1180);
    EXPECT_FALSE(Store().Boolean(QStringLiteral("Sync_Activated")));
    EXPECT_EQ(Store().Text(QStringLiteral("selectedTheme")), QStringLiteral("Classic"));
    EXPECT_EQ(Store().Integer(QStringLiteral("MainWindowHeight")), 812);
}

TEST_F(PreferencesTest, LastUpdateCheckDayTakesTheLeadingNumber)
{
    StartProgramState();
    struct Case { QJsonValue stored; qint64 expected; };
    // Reading stops at the first character that is not a digit: "42.9" gives 42 and "45000days"
    // gives 45000. Without a leading digit the result is 0, and a stored number is taken as it is.
    const Case cases[] = {{QStringLiteral(""), 0}, {QStringLiteral("abc"), 0}, {QStringLiteral("42.9"), 42},
                          {QStringLiteral("45000days"), 45000}, {45123, 45123}};
    for (const Case& c : cases) {
        Store().Set(QStringLiteral("LastUpdateCheckDateID"), c.stored);
        EXPECT_EQ(Module_Preferences::LastUpdateCheckDateID(), c.expected) << c.stored.toVariant().toString().toStdString();
    }
    Module_Preferences::SetLastUpdateCheckDateID(45200);
    // The setter stores text, not a number, so 45200 comes back as "45200".
    EXPECT_EQ(Store().Get(QStringLiteral("LastUpdateCheckDateID")), QJsonValue(QStringLiteral("45200")));
}

TEST_F(PreferencesTest, SaveBeforeLoadWritesNothing)
{
    StartProgramState();
    // This puts a store that has not been loaded in place of the started one. If Save wrote at
    // this point, it could replace a file whose content was never read.
    Module_Preferences::Initialize(QStringLiteral("Tarnwick"));
    EXPECT_FALSE(Module_Preferences::Preferences->Save());
    EXPECT_FALSE(QFileInfo::exists(PrefsFile()));
}

TEST_F(PreferencesTest, FailedSaveLeavesThePreviousFileWhole)
{
    StartProgramState();
    ASSERT_TRUE(Store().Save());
    const QByteArray before = ReadFile(PrefsFile());
    // The old file must be longer than the 100 bytes allowed below. Otherwise a cut-off write
    // might not be told apart from an untouched file.
    ASSERT_GT(before.size(), 200);

    Store().Set(QStringLiteral("UserNickname"), QString(4000, QLatin1Char('x')));
    // A disk that fills up part-way through the write.
    bool saved = true;
    // The flag starts as true, so the check below passes only if Save ran and returned false. The
    // 4000-letter nickname takes the new text far past the limit.
    WithFileSizeLimit(100, [&] { saved = Store().Save(); });

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(PrefsFile()), before);
}

} // namespace
