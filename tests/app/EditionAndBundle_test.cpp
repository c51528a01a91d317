// Edition settings, file types, and the bundle's named pictures and sounds.

#include "support/TarnwickTest.h"

#include "app/AppClass.h"
#include "app/EditionSettings.h"
#include "app/FileTypes.h"
#include "app/Module_Global.h"
#include "app/Pictures.h"
#include "platform/Errors.h"
#include "store/Module_BuildSettings.h"
#include "themes/Module_Themes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

class EditionTest : public TarnwickTest {};

TEST_F(EditionTest, SettingsOfThisEdition)
{
    StartProgramState();
    const AppClass& app = Module_Global::App_();
    EXPECT_EQ(app.DatabaseFilename, QStringLiteral("encryptDUZORQB.db"));
    EXPECT_EQ(app.CollegeTheme, Module_Themes::Themes::DUZOR);
    EXPECT_EQ(app.NewSyllabus, QStringLiteral("2013A"));
    EXPECT_EQ(app.StudyPlan.at(QStringLiteral("EfficientHours")).toInt(), 588);
    EXPECT_EQ(app.StudyPlan.at(QStringLiteral("MoreDays")).toInt(), 450);
    EXPECT_EQ(app.ModelAnswers.at(QStringLiteral("ModelAnswer4Name")), QString());
    EXPECT_FALSE(app.ModelAnswers.at(QStringLiteral("ModelAnswer1Name")).isEmpty());
    EXPECT_EQ(app.ModelAnswers.at(QStringLiteral("ModelAnswer1ShortName")).size(), 2);
    EXPECT_EQ(app.LOResource2ShortName.size(), 2);
    // The host is read from the settings, so the three checks below pin just the path that Get()
    // adds to it.
    const QString host = Edition::Settings().serverHost;
    EXPECT_EQ(app.Get(AppClass::URL::SendUpdate), host + QStringLiteral("/my-php-stuff/updatepackages/brevlo.send-update.php"));
    EXPECT_EQ(app.Get(AppClass::URL::TideVersions), host + QStringLiteral("/downloads/zumra/TarnwickTideVersions.html"));
    EXPECT_EQ(app.Get(AppClass::URL::QuestionSupplements), host + QStringLiteral("/questionsupplements/"));
    // The number 1 is cast to an address that has no entry; Get() must throw for it instead of
    // answering some text.
    EXPECT_THROW(app.Get(static_cast<AppClass::URL>(1)), KeyNotFoundError);
    EXPECT_EQ(app.PHPPasskey.size(), 19);
    EXPECT_EQ(Edition::LOBlogHomePage(), QStringLiteral("https://quenta.example.org/"));
    // The search text arrives already percent-encoded and must go in unchanged: encoding it again
    // would give PH%25201.
    EXPECT_EQ(Edition::LOBlogSearch(QStringLiteral("PH%201")), QStringLiteral("https://quenta.example.org/?s=PH%201"));
    EXPECT_EQ(Edition::Settings().loBlogName, QStringLiteral("QUENTA"));
}

TEST_F(EditionTest, CategoryIconsFollowTheTheme)
{
    StartProgramState();
    Module_Themes::InitializeThemes();
    const AppClass& app = Module_Global::App_();
    // The theme's own set or the default one; the fourth slot holds no picture in either, and
    // a theme with a set of its own never takes it from the default set.
    struct Case {
        const char* theme;
        const QImage* icons[4];
    } cases[] = {
        {"Daydream", {iconteddybear(), iconunicorn(), icondog(), nullptr}},
        {"Focus", {iconphysiology2(), iconpharmacology(), iconother(), nullptr}},
    };
    for (const Case& c : cases) {
        Module_Themes::SetTheme(QString::fromLatin1(c.theme));
        for (int slot = 0; slot < 4; ++slot) {
            // Checks the table before it is used: slots 0 to 2 must hold a loaded picture. If one
            // failed to load, a null expectation would match a null answer and the next check
            // would prove nothing.
            ASSERT_EQ(c.icons[slot] == nullptr, slot == 3) << c.theme << slot;
            // Compares pointers, not pixels, which works because a picture's accessor answers one
            // shared image.
            EXPECT_EQ(app.Get(static_cast<AppClass::CategoryIcon>(slot), Module_Themes::CurrentTheme->ThemeEnum), c.icons[slot])
                << c.theme << slot;
        }
    }
}

TEST_F(EditionTest, CurriculumFallsBackToTheCollegeName)
{
    StartProgramState();
    EXPECT_EQ(Module_BuildSettings::CollegeCurriculumVersion(), QStringLiteral("DUZOR Curriculum"));
}

TEST_F(EditionTest, BrokenEditionFileIsAClearError)
{
    const QString path = HomePath() + QStringLiteral("/Edition.json");
    // A key must be a quoted string, so the parser fails just after the brace. The second load has
    // no file at all, and the two failures must arrive as different error types.
    WriteFile(path, "{ not json");
    EXPECT_THROW(Edition::Load(path), JSONError);
    EXPECT_THROW(Edition::Load(HomePath() + QStringLiteral("/missing.json")), IOError);
}

TEST(FileTypesTest, SetsHoldTheirMembersAndRegisterOnce)
{
    EXPECT_EQ(MRFileTypes::All(), QStringLiteral("special/any"));
    ASSERT_NE(DocFileTypes::Pdf(), nullptr);
    EXPECT_EQ(DocFileTypes::Pdf()->MacType, QStringLiteral("PDF "));
    EXPECT_EQ(DocFileTypes::Pdf()->MacType.size(), 4);
    EXPECT_TRUE(MRFileTypes::Any()->MacCreator.isEmpty());
    EXPECT_EQ(MRFileTypes::Any()->ConformsTo, QStringLiteral(", public.data"));
    EXPECT_EQ(Images::AllFileTypes().size(), 2u);
    EXPECT_EQ(Images::AllFileTypes().front(), Images::Jpeg());
    // The call is repeated to show that a second one gives the same text and leaves the type
    // registered.
    EXPECT_EQ(DocFileTypes::Pdf()->ToText(), QStringLiteral("application/pdf"));
    EXPECT_EQ(DocFileTypes::Pdf()->ToText(), QStringLiteral("application/pdf"));
    EXPECT_TRUE(DocFileTypes::Pdf()->Registered());
    EXPECT_EQ(FileTypes::DialogFilters({DocFileTypes::Pdf()}), QStringList{QStringLiteral("application/pdf (*.pdf)")});
    // The name "special/any" is turned into a filter of its own, where a real type such as
    // application/pdf lists its extension.
    EXPECT_EQ(FileTypes::DialogFilters(QStringList{MRFileTypes::All()}), QStringList{QStringLiteral("All files (*)")});
}

TEST(FileTypesTest, GettersAreEmptyBeforeTheSetsAreBuilt)
{
    // The sets are shared by the whole test process. InitFileTypes() at the end builds them again,
    // or later tests that read a type would find null.
    FileTypes::ResetForTests();
    EXPECT_EQ(DocFileTypes::Pdf(), nullptr);
    EXPECT_EQ(Images::Png(), nullptr);
    EXPECT_EQ(MRFileTypes::All(), QStringLiteral("special/any"));
    FileTypes::InitFileTypes();
    EXPECT_NE(Images::Png(), nullptr);
}

class BundleTest : public TarnwickTest {};

TEST_F(BundleTest, EveryNamedPictureLoadsOnceAndIsShared)
{
    int named = 0;
// TARNWICK_PICTURES applies this macro to each name in its list, so a picture added there is
// tested with no change here. The null check is an ASSERT because the next line dereferences the
// result.
#define CHECK_PICTURE(name) \
    ++named; \
    ASSERT_NE(name(), nullptr) << #name; \
    EXPECT_FALSE(name()->isNull()) << #name; \
    EXPECT_EQ(name(), name()) << #name;
    TARNWICK_PICTURES(CHECK_PICTURE)
#undef CHECK_PICTURE
    // Each accessor was called four times above; each file was read once.
    EXPECT_EQ(Pictures::LoadCount(), named);
}

TEST_F(BundleTest, MissingPictureIsTriedAgainUntilItArrives)
{
    const QString bundle = CopyBundle();
    const QString file = bundle + QStringLiteral("/Pictures/iconhelp.svg");
    const QString aside = bundle + QStringLiteral("/iconhelp.svg.aside");
    ASSERT_TRUE(QFile::rename(file, aside));
    EXPECT_EQ(iconhelp(), nullptr);
    // Asked again while the file is away: the miss must not be stored, or the call after the
    // rename would still answer null.
    EXPECT_EQ(iconhelp(), nullptr);
    ASSERT_TRUE(QFile::rename(aside, file));
    ASSERT_NE(iconhelp(), nullptr);
    EXPECT_EQ(iconhelp(), iconhelp());
}

TEST_F(BundleTest, SoundsAreTriedOnceEvenIfTheFileArrivesLater)
{
    const QString bundle = CopyBundle();
    const QString file = bundle + QStringLiteral("/Whip Crack.mp3");
    const QString aside = bundle + QStringLiteral("/whip.aside");
    ASSERT_TRUE(QFile::rename(file, aside));
    EXPECT_EQ(WhipCrack(), nullptr);
    ASSERT_TRUE(QFile::rename(aside, file));
    // The file is back, yet the answer stays null: unlike a picture, a sound's failed load is
    // remembered. The count below shows one attempt to open it for the two calls.
    EXPECT_EQ(WhipCrack(), nullptr);
    EXPECT_EQ(sounds->opened.size(), 1);

    ASSERT_NE(Sad_Trombone(), nullptr);
    EXPECT_EQ(Sad_Trombone(), Sad_Trombone());
    ASSERT_NE(person_cheering(), nullptr);
    person_cheering()->Play();
    // The play was made through one call and is counted through another, so both must reach the
    // same FakeSound.
    EXPECT_EQ(static_cast<FakeSound*>(person_cheering().get())->plays, 1);
}

// Misspellings users met in messages, menus and pages; none may come back in the texts the
// program shows (its string literals, its pages and scripts, the shipped bank's source).
TEST(VisibleTextTest, NoMisspellingUsersMetIsShownAgain)
{
    const QString source = TestSourceFolder();
    ASSERT_FALSE(source.isEmpty());
    // The word boundaries keep "the theme" and "bathe the" from matching "the the".
    static const QRegularExpression misspelt(QStringLiteral("occured|Open PFDs|progess|\\bthe the\\b|use as secure"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Matches one string literal on a single line: a backslash takes the next character with it,
    // so "say \"hi\"" is one piece and does not end at the inner quote.
    static const QRegularExpression literal(QStringLiteral(R"("(?:[^"\\\n]|\\.)*")"));
    QStringList found;
    const struct { const char* folder; QStringList patterns; bool literalsOnly; } places[] = {
        {"src", {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, true},
        {"resources/HTML", {QStringLiteral("*.html")}, false},
        {"resources/Javascript", {QStringLiteral("*.js")}, false},
        {"data", {QStringLiteral("*.sql")}, false},
    };
    int files = 0;
    for (const auto& place : places) {
        QDirIterator it(source + QLatin1Char('/') + QLatin1String(place.folder), place.patterns, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++files;
            const QString text = QString::fromUtf8(file.readAll());
            QStringList pieces{text};
            // In C++ sources just the literals are searched, so names and comments may contain
            // anything; pages, scripts and SQL are searched whole.
            if (place.literalsOnly) {
                pieces.clear();
                for (auto match = literal.globalMatch(text); match.hasNext();)
                    pieces << match.next().captured();
            }
            for (const QString& piece : pieces)
                if (const auto match = misspelt.match(piece); match.hasMatch())
                    found << QDir(source).relativeFilePath(path) + QStringLiteral(": ") + match.captured();
        }
    }
    // Guards against an empty pass: with a wrong folder no file would be read, and the list of
    // finds would be empty too.
    EXPECT_GT(files, 100);
    EXPECT_EQ(found, QStringList());
}

} // namespace
