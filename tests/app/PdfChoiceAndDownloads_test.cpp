/*
 * Checks how the program chooses between opening PDFs inside or outside, what it does about two
 * PDF viewer plug-ins, and how it decides that a download is present. The tests share one pattern:
 * they prepare preferences and files under test folders, queue button answers in the dialogs
 * object, make the call, then inspect its result, the recorded dialogs, the stored word and the
 * disk. Answers must be queued before the call that opens the dialog, and recorded dialogs pile up
 * within a test, so their count shows whether a question was asked.
 */
#include "app/AppClass.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Module_Utilities.h"
#include "support/TarnwickTest.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using Module_Global::ModelAnswerEnum;

namespace {

const QString kPreference = QStringLiteral("OpenPDFsExternal");
// The check asks when either of these two is present; neither needs the other.
const QString kViewer = QStringLiteral("AdobePDFViewer.plugin");
const QString kNpapi = QStringLiteral("AdobePDFViewerNPAPI.plugin");

class PdfChoiceTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartProgramState();
        // The folder is only named here, not created, so a test that adds no file to it runs
        // without a plug-in folder.
        pluginFolder = HomePath() + QStringLiteral("/Internet Plug-Ins");
        Module_Utilities::SetPluginFolderForTests(pluginFolder);
    }
    // Writes the raw word past SetOpenPDFsExternal, so that tests can store words the setter does
    // not write, such as "yes" or " True".
    void SetPreference(const QString& value) { Module_Preferences::Store().Set(kPreference, value); }
    // Returns the word as stored, which tells "false" from "False" where OpenPDFsExternal gives
    // the same answer for both.
    QString Preference() { return Module_Preferences::Store().Get(kPreference).toString(); }
    // A plug-in is a bundle, that is a folder with content.
    void AddPlugin(const QString& name) { WriteFile(pluginFolder + QLatin1Char('/') + name + QStringLiteral("/Contents/Info.plist"), "x"); }
    // True for a file as well as a folder, so it also serves the case where the plug-in is a plain
    // file.
    bool PluginPresent(const QString& name) const { return QFileInfo::exists(pluginFolder + QLatin1Char('/') + name); }

    QString pluginFolder;
};

// ---- The preference ----

TEST_F(PdfChoiceTest, PreferenceReadsTrueOnlyForTheWordTrue)
{
    // Case is ignored but nothing is trimmed: "TRUE" counts as true, while " True" keeps its
    // leading blank and reads as false, as do the empty word and "1".
    const struct {
        const char* stored;
        bool external;
    } cases[] = {{"True", true}, {"true", true}, {"TRUE", true}, {"False", false}, {"false", false},
                 {"", false},    {"yes", false}, {"1", false},   {" True", false}};
    for (const auto& c : cases) {
        SetPreference(QString::fromUtf8(c.stored));
        // The quotes make an empty word or a leading blank visible in a failure message.
        EXPECT_EQ(Module_Global::OpenPDFsExternal(), c.external) << '"' << c.stored << '"';
    }
}

TEST_F(PdfChoiceTest, DefaultIsInside)
{
    // Nothing was written before this, so the word is the one the start of the program state
    // leaves behind.
    EXPECT_EQ(Preference(), QStringLiteral("False"));
    EXPECT_FALSE(Module_Global::OpenPDFsExternal());
}

TEST_F(PdfChoiceTest, WritingStoresTheWord)
{
    Module_Global::SetOpenPDFsExternal(true);
    // Comparing QJsonValue objects checks the type too; a stored JSON boolean would not equal the
    // string "True".
    EXPECT_EQ(Module_Preferences::Store().Get(kPreference), QJsonValue(QStringLiteral("True")));
    EXPECT_TRUE(Module_Global::OpenPDFsExternal());
    Module_Global::SetOpenPDFsExternal(false);
    EXPECT_EQ(Module_Preferences::Store().Get(kPreference), QJsonValue(QStringLiteral("False")));
    EXPECT_FALSE(Module_Global::OpenPDFsExternal());
}

// ---- The plug-in check ----

struct QuietCase {
    // Becomes the last part of the test name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // False has an effect only while plugins is empty, because AddPlugin creates the folder along
    // with the bundle.
    bool folderExists;
    QStringList plugins;
    QString preference;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// QuietCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

// Each case takes away one condition for asking. The last one shows that the check looks for the
// word false itself: with the viewer present, "no" stays quiet, while "false" in a later test
// brings up the dialog.
const QuietCase kQuietCases[] = {
    {"no_plugin_folder", false, {}, "False"},
    {"neither_plugin", true, {"Other.plugin"}, "False"},
    {"already_external", true, {"AdobePDFViewer.plugin", "AdobePDFViewerNPAPI.plugin"}, "True"},
    {"unknown_preference_word", true, {"AdobePDFViewer.plugin"}, "no"},
};

// PdfChoiceTest already brings in the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class PdfChoiceQuietTest : public PdfChoiceTest, public testing::WithParamInterface<QuietCase> {};

TEST_P(PdfChoiceQuietTest, FalseWithoutDialog)
{
    const QuietCase& c = GetParam();
    // An assertion, because without the folder the "neither_plugin" case would silently repeat
    // "no_plugin_folder".
    if (c.folderExists) {
        ASSERT_TRUE(QDir().mkpath(pluginFolder));
    }
    for (const QString& plugin : c.plugins)
        AddPlugin(plugin);
    SetPreference(c.preference);

    EXPECT_FALSE(Module_Utilities::MacAdobePluginsInstalled());
    // False is also the result after Cancel or a removal, so only the empty dialog lists prove
    // that nobody was asked.
    EXPECT_TRUE(dialogs->messageDialogs.empty());
    EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
    EXPECT_EQ(Preference(), c.preference);
    for (const QString& plugin : c.plugins)
        EXPECT_TRUE(PluginPresent(plugin)) << plugin.toStdString();
}

INSTANTIATE_TEST_SUITE_P(PdfChoice, PdfChoiceQuietTest, testing::ValuesIn(kQuietCases),
                         [](const testing::TestParamInfo<QuietCase>& info) { return std::string(info.param.name); });

TEST_F(PdfChoiceTest, NoFolderConfiguredIsQuiet)
{
    // Replaces the path from SetUp with a null string. This differs from "no_plugin_folder", where
    // a path is set but nothing exists there.
    Module_Utilities::SetPluginFolderForTests(QString());
    EXPECT_FALSE(Module_Utilities::MacAdobePluginsInstalled());
    EXPECT_TRUE(dialogs->messageDialogs.empty());
}

TEST_F(PdfChoiceTest, LowerCaseFalseStillAsksWithTheWarning)
{
    AddPlugin(kViewer);
    SetPreference(QStringLiteral("false"));
    dialogs->dialogAnswers.push_back(DialogButton::Cancel);

    EXPECT_FALSE(Module_Utilities::MacAdobePluginsInstalled());

    // Must stop the test on failure, since front() on an empty container is undefined.
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    const MessageDialogSpec& spec = dialogs->messageDialogs.front();
    EXPECT_EQ(spec.message, QStringLiteral("You have Adobe PDF Viewer plugins installed on your computer"));
    EXPECT_EQ(spec.explanation,
              QStringLiteral("These plugins are no longer supported by Apple and will cause ") + Module_Global::App_().Name
                  + QStringLiteral(" to crash when opening PDF files. You can either open PDFs externally or remove "
                                   "the plugins, which will make Preview your default PDF viewer."));
    EXPECT_TRUE(spec.cautionIcon);
    EXPECT_EQ(spec.actionCaption, QStringLiteral("Open PDFs externally"));
    // No cancel button is offered, yet Cancel is still a possible answer: it is what closing the
    // dialog yields.
    EXPECT_FALSE(spec.showCancel);
    EXPECT_TRUE(spec.showAlternate);
    EXPECT_EQ(spec.alternateCaption, QStringLiteral("Remove Adobe plugins"));
    // Closing the dialog changes nothing.
    EXPECT_EQ(Preference(), QStringLiteral("false"));
    EXPECT_TRUE(PluginPresent(kViewer));
}

TEST_F(PdfChoiceTest, OpenExternallyStoresTheChoiceAndKeepsThePlugins)
{
    AddPlugin(kViewer);
    AddPlugin(kNpapi);
    // The preference is left at its default "False", which the check needs in order to ask at all.
    dialogs->dialogAnswers.push_back(DialogButton::Action);

    // Of the three answers only Action makes the check return true; Cancel and Alternate both give
    // false.
    EXPECT_TRUE(Module_Utilities::MacAdobePluginsInstalled());
    EXPECT_EQ(Preference(), QStringLiteral("True"));
    EXPECT_TRUE(Module_Global::OpenPDFsExternal());
    EXPECT_TRUE(PluginPresent(kViewer));
    EXPECT_TRUE(PluginPresent(kNpapi));

    // From now on the check stays quiet.
    EXPECT_FALSE(Module_Utilities::MacAdobePluginsInstalled());
    // Still one dialog after two calls, and no second answer was queued: the stored "True" ended
    // the second call before the question.
    EXPECT_EQ(dialogs->messageDialogs.size(), 1u);
}

TEST_F(PdfChoiceTest, RemovePluginsDeletesWhatIsThere)
{
    // An empty plug-in list marks the plain-file case, which the loop sets up separately.
    const struct {
        const char* name;
        QStringList plugins;
    } cases[] = {
        {"only the second", {kNpapi}},
        {"both", {kViewer, kNpapi}},
        {"only the first, as a plain file", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, at least Other.plugin, so that each case starts with
        // only its own files.
        QDir(pluginFolder).removeRecursively();
        for (const QString& plugin : c.plugins)
            AddPlugin(plugin);
        // Here the bundle name belongs to a file instead of a folder, so removal has to cope with
        // both kinds.
        if (c.plugins.isEmpty())
            WriteFile(pluginFolder + QLatin1Char('/') + kViewer, "x");
        // An unrelated neighbour shows that removal goes by name and does not empty the folder.
        WriteFile(pluginFolder + QStringLiteral("/Other.plugin"), "kept");
        dialogs->dialogAnswers.push_back(DialogButton::Alternate);

        EXPECT_FALSE(Module_Utilities::MacAdobePluginsInstalled());
        EXPECT_FALSE(PluginPresent(kViewer));
        EXPECT_FALSE(PluginPresent(kNpapi));
        EXPECT_TRUE(PluginPresent(QStringLiteral("Other.plugin")));
        EXPECT_TRUE(dialogs->messageBoxes.isEmpty());
        // Removal leaves the choice alone. The next case depends on this, since a stored "True"
        // would keep the check quiet.
        EXPECT_EQ(Preference(), QStringLiteral("False"));
    }
    // The record is not cleared between cases: three cases with one question each make three.
    EXPECT_EQ(dialogs->messageDialogs.size(), 3u);
}

TEST_F(PdfChoiceTest, MissingPreferencesAreReportedAndOpenInside)
{
    AddPlugin(kViewer);
    // Drops the loaded preferences after SetUp filled them, so the check finds no stored choice to
    // read.
    Module_Preferences::Preferences.reset();

    dialogs->dialogAnswers = {DialogButton::Action};   // "OK" to the error prompt
    EXPECT_FALSE(Module_Utilities::MacAdobePluginsInstalled());
    // Exactly one dialog, the error prompt, means the plug-in question never followed. Had the
    // queued Action reached that question, the check would have returned true.
    ASSERT_EQ(dialogs->messageDialogs.size(), 1u);
    EXPECT_EQ(dialogs->messageDialogs.front().message, QStringLiteral("An Error Occurred"));
    EXPECT_TRUE(PluginPresent(kViewer));
}

// ---- The confirmation dialog ----

TEST_F(PdfChoiceTest, CustomDialogIsTrueOnlyForTheActionButton)
{
    // Cancel and Alternate both come back as false, so a caller of ShowCustomDialog cannot tell
    // them apart from the result.
    const struct {
        DialogButton answer;
        bool result;
    } cases[] = {{DialogButton::Action, true}, {DialogButton::Cancel, false}, {DialogButton::Alternate, false}};
    for (const auto& c : cases) {
        dialogs->dialogAnswers.push_back(c.answer);
        EXPECT_EQ(Module_Global::ShowCustomDialog(QStringLiteral("Proceed"), QStringLiteral("m"), QStringLiteral("e"),
                                                  false, true, QStringLiteral("Other")),
                  c.result)
            << static_cast<int>(c.answer);
    }
}

TEST_F(PdfChoiceTest, CustomDialogPassesItsTexts)
{
    // One answer for each of the two calls below. Of the two flags passed, the first sets the
    // caution icon and the second shows the alternate button.
    dialogs->dialogAnswers = {DialogButton::Action, DialogButton::Action};
    EXPECT_TRUE(Module_Global::ShowCustomDialog(QStringLiteral("Delete"), QStringLiteral("Do you want to remove this record?"),
                                                QStringLiteral("The file itself will not be deleted from your computer."),
                                                true, false, QStringLiteral("unused")));
    EXPECT_TRUE(Module_Global::ShowCustomDialog(QStringLiteral("Proceed"), QStringLiteral("Restore your data from a backup"),
                                                QString(), false, true, QStringLiteral("Later")));

    ASSERT_EQ(dialogs->messageDialogs.size(), 2u);
    const MessageDialogSpec& first = dialogs->messageDialogs[0];
    EXPECT_EQ(first.actionCaption, QStringLiteral("Delete"));
    EXPECT_EQ(first.message, QStringLiteral("Do you want to remove this record?"));
    EXPECT_EQ(first.explanation, QStringLiteral("The file itself will not be deleted from your computer."));
    EXPECT_TRUE(first.cautionIcon);
    // Cancel is shown in both dialogs although no argument asks for it, unlike in the plug-in
    // question, which hides it.
    EXPECT_TRUE(first.showCancel);
    EXPECT_TRUE(first.cancelCaption.isEmpty());
    // The flag decides, not the caption: "unused" was passed, yet the button stays hidden.
    EXPECT_FALSE(first.showAlternate);

    const MessageDialogSpec& second = dialogs->messageDialogs[1];
    EXPECT_EQ(second.actionCaption, QStringLiteral("Proceed"));
    EXPECT_FALSE(second.cautionIcon);
    EXPECT_TRUE(second.showCancel);
    EXPECT_TRUE(second.showAlternate);
    EXPECT_EQ(second.alternateCaption, QStringLiteral("Later"));
}

// ---- Presence of downloaded files ----

class PdfChoiceDownloadsTest : public TarnwickTest {
protected:
    void SetUp() override
    {
        TarnwickTest::SetUp();
        StartProgramState();
        // Must match the path the program builds itself, because the tests plant files here for it
        // to find. Nothing is created yet.
        resources = DocumentsRoot() + QLatin1Char('/') + Module_Global::App_().Name + QStringLiteral(" Resources");
    }
    QString resources;
};

TEST_F(PdfChoiceDownloadsTest, EmptyNameIsFalseWithoutTouchingTheDisk)
{
    EXPECT_FALSE(Module_Global::ModelAnswerDownloaded(ModelAnswerEnum::First, QString()));
    EXPECT_FALSE(Module_Global::ResourceDownloaded(QStringLiteral("Supplements"), QStringLiteral("SAQ Supplements"), QString()));
    EXPECT_FALSE(Module_Global::StudyNoteLinkDownloaded(QStringLiteral("Cardio"), QString()));
    // A lookup with a usable name creates its folder, so the missing folders prove that the empty
    // name was turned away before that step.
    EXPECT_FALSE(QFileInfo::exists(resources + QStringLiteral("/Model Answers")));
    EXPECT_FALSE(QFileInfo::exists(resources + QStringLiteral("/Supplements")));
    EXPECT_FALSE(QFileInfo::exists(resources + QStringLiteral("/Study Notes")));
}

TEST_F(PdfChoiceDownloadsTest, ModelAnswerLooksInTheSourceFolder)
{
    // The folder names come from the edition's model-answer sources.
    const struct {
        ModelAnswerEnum source;
        const char* folder;
    } cases[] = {
        {ModelAnswerEnum::First, "Primary Notes Online"},
        {ModelAnswerEnum::Second, "Dr Ilse Marrow"},
        {ModelAnswerEnum::UserSubmitted, "User Submitted"},
        {ModelAnswerEnum::Third, "Viva Vault"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // The enum value goes into the name, giving each source its own file; a source with value
        // 0 gets "Q0 answer.pdf".
        const QString name = QStringLiteral("Q%1 answer.pdf").arg(static_cast<int>(c.source));
        EXPECT_FALSE(Module_Global::ModelAnswerDownloaded(c.source, name));
        // The lookup creates the folder on its way.
        const QString folder = resources + QStringLiteral("/Model Answers/") + QString::fromUtf8(c.folder);
        // Has to come before WriteFile, which creates missing parent folders and would hide a
        // lookup that did not.
        EXPECT_TRUE(QFileInfo(folder).isDir());
        WriteFile(folder + QLatin1Char('/') + name, "pdf");
        EXPECT_TRUE(Module_Global::ModelAnswerDownloaded(c.source, name));
    }
    // A file of another source's folder does not count.
    EXPECT_FALSE(Module_Global::ModelAnswerDownloaded(ModelAnswerEnum::Second, QStringLiteral("Q0 answer.pdf")));
}

TEST_F(PdfChoiceDownloadsTest, ResourceAndStudyNoteLookInTheirFolders)
{
    EXPECT_FALSE(Module_Global::ResourceDownloaded(QStringLiteral("Supplements"), QStringLiteral("SAQ Supplements"),
                                                   QStringLiteral("s1.pdf")));
    // Checked before the file is written, for the same reason as with the model answers.
    EXPECT_TRUE(QFileInfo(resources + QStringLiteral("/Supplements/SAQ Supplements")).isDir());
    WriteFile(resources + QStringLiteral("/Supplements/SAQ Supplements/s1.pdf"), "pdf");
    EXPECT_TRUE(Module_Global::ResourceDownloaded(QStringLiteral("Supplements"), QStringLiteral("SAQ Supplements"),
                                                  QStringLiteral("s1.pdf")));

    EXPECT_FALSE(Module_Global::StudyNoteLinkDownloaded(QStringLiteral("Renal"), QStringLiteral("n 1.pdf")));
    WriteFile(resources + QStringLiteral("/Study Notes/Renal/n 1.pdf"), "pdf");
    EXPECT_TRUE(Module_Global::StudyNoteLinkDownloaded(QStringLiteral("Renal"), QStringLiteral("n 1.pdf")));
    // The same file name under another topic is not found, so a file in Renal does not count for
    // Cardio.
    EXPECT_FALSE(Module_Global::StudyNoteLinkDownloaded(QStringLiteral("Cardio"), QStringLiteral("n 1.pdf")));
}

TEST_F(PdfChoiceDownloadsTest, NamesThatAreNoPlainFileNameAreRefused)
{
    // Each name would reach an existing file if it were joined to the folder path.
    WriteFile(resources + QStringLiteral("/Study Notes/secret.pdf"), "x");
    // Also creates the Renal folder, so that "../secret.pdf" has a real folder to climb out of.
    WriteFile(resources + QStringLiteral("/Study Notes/Renal/sub/inner.pdf"), "x");
    WriteFile(resources + QStringLiteral("/Model Answers/secret.pdf"), "x");
    // Lies one level above "SAQ Supplements", where "../secret.pdf" would lead from there.
    WriteFile(resources + QStringLiteral("/Supplements/secret.pdf"), "x");
    const QString absolute = resources + QStringLiteral("/Study Notes/secret.pdf");

    // "." and ".." name existing folders rather than files, so a bare existence test would accept
    // them. "sub/inner.pdf" has a match only under Renal, which makes the study note call the
    // telling one for that name.
    for (const QString& name : {QStringLiteral("../secret.pdf"), QStringLiteral("sub/inner.pdf"), QStringLiteral(".."),
                                QStringLiteral("."), absolute}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(Module_Global::StudyNoteLinkDownloaded(QStringLiteral("Renal"), name));
        EXPECT_FALSE(Module_Global::ModelAnswerDownloaded(ModelAnswerEnum::First, name));
        EXPECT_FALSE(Module_Global::ResourceDownloaded(QStringLiteral("Supplements"), QStringLiteral("SAQ Supplements"), name));
    }
}

} // namespace
