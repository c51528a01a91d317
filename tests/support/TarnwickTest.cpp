/*
 * Gives each test a program that starts from nothing, and offers helpers for driving and picturing
 * its widgets. SetUp() points the program's paths at a temporary home, installs fakes for the
 * desktop services and empties the modules' shared state; TearDown() empties it again before the
 * paths are let go. That state is global, so a module that gains a new shared value needs a line
 * in ResetProgramState(), or the value leaks into the next test. Tests that need settings or
 * preferences build them afterwards with StartProgramState().
 */
#include "support/TarnwickTest.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include "application/App.h"
#include "app/AppClass.h"
#include "app/EditionSettings.h"
#include "app/Module_Global.h"
#include "app/Module_Preferences.h"
#include "app/Module_Utilities.h"
#include "app/Pictures.h"
#include "games/Module_Games.h"
#include "html/Module_Web.h"
#include "lookups/LoadDefinitionsThread.h"
#include "lookups/Module_Database_Lookups.h"
#include "navigation/Module_Navigation.h"
#include "mainwindow/TarnwickWindow.h"
#include "navigation/Module_TutorsCorner.h"
#include "papers/DBGroupsClass.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "practice/Module_Test.h"
#include "practice/setup/TestSetupWindow.h"
#include "platform/Termination.h"
#include "selfupdate/Tide.h"
#include "platform/Sqlite.h"
#include "store/Module_Database.h"
#include "sync/Module_Synchronisation.h"
#include "updates/ContentUpdateCheck.h"
#include "themes/Module_Themes.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QMouseEvent>
#include <QDir>
#include <QAbstractButton>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>

// Reaches into App's private state on behalf of ResetProgramState(), since the App object itself
// lives on from test to test.
void AppTestAccess::Forget(App& app)
{
    app.mAppDataFolder.clear();
    delete app.MainWindow();
    app.UpdateInitiater.reset();
}

void ResetProgramState()
{
    // Background work is stopped first, before the window is deleted and the databases are closed.
    Module_Database::StopUpdatesAndDownloads();
    // An executable without an App object can still reset the modules, so its absence is no error.
    if (App* app = App::Instance())
        AppTestAccess::Forget(*app);
    Module_Database::CloseMainDatabase();
    Module_Database::CloseUserDataDatabase();
    Module_Preferences::Preferences.reset();
    Module_Preferences::DefaultPrefs = QJsonObject();
    Module_Global::ActiveApp.reset();
    Module_Global::DBGroups.reset();
    Module_Global::LoadDefs.reset();
    Module_Global::mGlobalSearchTerm.clear();
    for (auto& slot : Module_Database::mGlobalSearchRecordSet)
        slot.reset();
    Module_Web::ListLayoutCSS.clear();
    Module_Web::StudyNoteCSS.clear();
    Module_Web::ListLayoutHTML.clear();
    Module_Web::ListLayoutScript.clear();
    Module_Web::StudyNoteHTML.clear();
    Module_Web::ModalBoxHTML.clear();
    Module_Web::TimeToExamChartHTML.clear();
    Module_Web::MessageTemplateHTML.clear();
    Module_Themes::ThemeDict.clear();
    Module_Themes::ThemeDictByValue.clear();
    Module_Themes::CurrentTheme.reset();
    Module_Themes::SelectedTheme = Module_Themes::Themes::Classic;
    Module_Navigation::SelectedCategory = Module_Navigation::CatEnum::NoCategory;
    Module_Navigation::mNavigatingToNewTopic = false;
    Module_TutorsCorner::SelectedTutorsCornerTopic = 0;
    Module_TutorsCorner::SelectedTutorsCornerRecordType = 1;
    Module_Navigation::SelectedTopicCat1.clear();
    Module_Navigation::SelectedTopicCat2.clear();
    Module_Navigation::SelectedTopicCat3.clear();
    Module_Navigation::SelectedTopicCat4.clear();
    Module_Navigation::mSelectedPrimaryLayout = nullptr;
    Module_Navigation::mSelectedAuxiliaryLayout = nullptr;
    Module_Navigation::mSelectedTertiaryLayout = nullptr;
    Module_Games::Reset();
    Module_Navigation::SelectedPage = Module_Navigation::PageEnum::Dashboard;
    Module_Navigation::PreviousPage = Module_Navigation::PageEnum::Dashboard;
    Module_Navigation::SecondPreviousPage = Module_Navigation::PageEnum::Dashboard;
    Module_Utilities::SetPluginFolderForTests(QString());
    Module_Test::TestReset();
    // Deleting a null pointer does nothing, so this also holds when no setup window was opened.
    delete Module_Test::mTestSetupWindow.data();
    Pictures::ResetForTests();
    Clock::SetNow({});
    Termination::Forget();
    Module_Synchronisation::ResetState();
    Module_Database::ResetKeywordDict();
}

QString TestBundleFolder()
{
    return QDir::cleanPath(Paths::ExecutableFolder() + QStringLiteral("/../Resources"));
}

EditionSettings TestEdition()
{
    EditionSettings edition = Edition::Load(TestBundleFolder() + QStringLiteral("/Edition.json"));
    // No test reaches the maker's server: a request no test points elsewhere finds nothing
    // listening here, which the program takes as "no network".
    edition.serverHost = QStringLiteral("https://127.0.0.1:1");
    return edition;
}

QString TestSourceFolder()
{
    // The build folder's cache names the source tree it was configured from.
    static const QString folder = [] {
        QFile cache(Paths::ExecutableFolder() + QStringLiteral("/../CMakeCache.txt"));
        if (!cache.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString();
        const QByteArray key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
        while (!cache.atEnd()) {
            const QByteArray line = cache.readLine().trimmed();
            if (line.startsWith(key))
                return QString::fromUtf8(line.mid(key.size()));
        }
        return QString();
    }();
    return folder;
}

// The limit belongs to the whole process, so while the action runs it holds for every file
// written, on any thread. Both the limit and the signal handler are put back afterwards.
void WithFileSizeLimit(qint64 bytes, const std::function<void()>& action)
{
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Passing the limit raises this signal, whose default action ends the process. Ignored, it
    // leaves the write to fail with an error the tested code can handle.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, because an ordinary process could not
    // raise that again afterwards.
    small.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &small);
    action();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
}

SmallFileSystem::SmallFileSystem(const QString& folder, qint64 bytes) : mFolder(folder)
{
    // The mount point has to exist before anything can be mounted on it.
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    // tmpfs rounds the size up to whole pages: with pages of 4096 bytes, 100000 becomes 25 pages,
    // or 102400 bytes. A refused mount is no exception but shows in Mounted(), and the folder is
    // then an ordinary one.
    mMounted = ::mount("tarnwick-test", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    // Detaching takes the mount out of the tree at once, even while a file on it is still open; a
    // plain unmount would be refused as busy.
    if (mMounted)
        ::umount2(QFile::encodeName(mFolder).constData(), MNT_DETACH);
}

void TarnwickTest::SetUp()
{
    ASSERT_TRUE(mHome.isValid());
    for (const QString& folder : {AppDataRoot(), TempRoot(), DocumentsRoot()})
        ASSERT_TRUE(QDir().mkpath(folder));
    // Comes before the fakes and the reset, so whatever asks for a path from here on gets this
    // test's home and not the user's.
    Paths::SetOverrides({TestBundleFolder(), AppDataRoot(), TempRoot(), DocumentsRoot()});
    Edition::SetSettings(TestEdition());

    // Platform takes ownership of each fake. The fixture keeps a plain pointer beside it, so that
    // a test can script the fake and read what it recorded; it must not delete it.
    auto fakeDialogs = std::make_unique<FakeDialogs>();
    dialogs = fakeDialogs.get();
    Platform::SetDialogs(std::move(fakeDialogs));
    auto fakeDesktop = std::make_unique<FakeDesktop>();
    desktop = fakeDesktop.get();
    Platform::SetDesktop(std::move(fakeDesktop));
    auto fakeSounds = std::make_unique<FakeSoundSystem>();
    sounds = fakeSounds.get();
    Platform::SetSoundSystem(std::move(fakeSounds));
    auto fakeSpeech = std::make_unique<FakeSpeech>();
    speech = fakeSpeech.get();
    Platform::SetSpeech(std::move(fakeSpeech));
    auto fakePrinting = std::make_unique<FakePrinting>(TempRoot() + QStringLiteral("/printed"));
    printing = fakePrinting.get();
    Platform::SetPrinting(std::move(fakePrinting));

    // Clears what code outside this fixture may have left behind, so the first test starts as
    // empty as the later ones.
    ResetProgramState();
}

void TarnwickTest::TearDown()
{
    // Whatever a test did, the program never asks the desktop for an address it refuses.
    for (const QString& url : desktop->openedURLs)
        EXPECT_TRUE(Platform::IsOpenableURL(url)) << "the desktop was asked for " << url.toStdString();
    // The state goes while the paths still point into the temporary home, so anything done on
    // closing stays there. The folder itself is removed later, with the fixture.
    ResetProgramState();
    Paths::SetOverrides({});
}

// Needs an App object, made by the test executable. Settings come before preferences, in the order
// of the opening step. A failed assertion returns from this function only, not from the calling
// test.
void TarnwickTest::StartProgramState()
{
    App* app = App::Instance();
    ASSERT_NE(app, nullptr);
    app->SetProgramSettings();
    app->InitializePreferences();
}

QString TarnwickTest::CopyBundle()
{
    const QString copy = mHome.path() + QStringLiteral("/bundle");
    // The target must not exist yet: cp then makes the copy under that name, whereas into an
    // existing folder it would put a "Resources" folder inside. So call this once in a test.
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), TestBundleFolder(), copy});
    Paths::Overrides overrides{copy, AppDataRoot(), TempRoot(), DocumentsRoot()};
    // From here on the program reads the copy, while the other three folders stay as SetUp() chose
    // them. TearDown() drops the overrides.
    Paths::SetOverrides(overrides);
    return copy;
}

// Makes missing parent folders and replaces a file that is already there.
void TarnwickTest::WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// A file that cannot be opened reads as empty; a test that must tell the two apart has to check
// that the file exists.
QByteArray TarnwickTest::ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Sets the paths and nothing else: edition settings, fakes and preferences are left to the caller.
// The temporary folder is a member and so already exists when this body runs.
ScratchHome::ScratchHome()
{
    for (const char* folder : {"/appdata", "/tmp", "/Documents"})
        QDir().mkpath(home.path() + QLatin1String(folder));
    Paths::SetOverrides({TestBundleFolder(), home.path() + QStringLiteral("/appdata"),
                         home.path() + QStringLiteral("/tmp"), home.path() + QStringLiteral("/Documents")});
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds)
{
    // A condition that already holds returns without processing any event, so nothing queued runs
    // behind the caller's back.
    if (condition())
        return true;
    QElapsedTimer elapsed;
    elapsed.start();
    // The wait sleeps until an event comes; the tick wakes it for conditions no event of this
    // thread announces (another thread's flag), so a waiting test leaves the CPU to the page
    // renderers instead of spinning.
    QTimer tick;
    // Also bounds the wait itself: the elapsed time is checked only between two rounds, and
    // without a tick a round could sleep past the limit.
    tick.start(10);
    while (elapsed.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (condition())
            return true;
    }
    // Asked once more, for a condition that came true just as the time ran out.
    return condition();
}

bool GiveFocus(QWidget& widget)
{
    QApplication::setActiveWindow(widget.window());
    // A web view's engine widget takes the focus only inside the platform's focus window,
    // which follows a closed dialog or another window only once the platform says so.
    if (QWindow* window = widget.window()->windowHandle()) {
        widget.window()->activateWindow();
        // The outcome is not looked at here: if the platform never agrees, the focus check at the
        // end decides.
        WaitFor([window] { return QGuiApplication::focusWindow() == window; }, 5000);
    }
    widget.setFocus(Qt::OtherFocusReason);
    // A web view hands its focus on to the engine's widget inside it.
    QWidget* focused = QApplication::focusWidget();
    return focused == &widget || widget.isAncestorOf(focused);
}

// Sends the events straight to the widget, without the platform's own mouse input, so neither the
// pointer's place nor a window lying above matters. Each is handled before sendEvent() returns. A
// widget of 80 by 30 is hit at (40, 15).
void ClickWidget(QWidget& widget)
{
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    // The left button is named as the one that changed, but the set of buttons still held is empty
    // by now, as in a real release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
}

QStringList WidgetsPastTheRightEdge(QWidget& window)
{
    QStringList past;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        // Asks whether the child would show if the window did, so a window not yet shown can be
        // checked too.
        if (!child->isVisibleTo(&window))
            continue;
        bool scrolled = false;
        // Climbs from the parent, so a scroll area is itself checked while everything inside it is
        // passed over. The climb stops below the window, which may be a scroll area without hiding
        // its children.
        for (QWidget* up = child->parentWidget(); up && up != &window && !scrolled; up = up->parentWidget())
            scrolled = qobject_cast<QAbstractScrollArea*>(up) != nullptr;
        if (scrolled)
            continue;
        // Measured in the window's coordinates, however deeply the child is nested. In a window
        // 400 wide, a child at 300 with width 120 ends at 420 and is listed; with width 100 it
        // ends at 400 and still fits.
        if (child->mapTo(&window, QPoint(child->width(), 0)).x() > window.width())
            past << (child->objectName().isEmpty() ? QString::fromLatin1(child->metaObject()->className()) : child->objectName());
    }
    return past;
}

// The reset emptied the theme dictionaries, so the themes are made again before one of them is
// chosen.
void TarnwickTest::StartThemedProgramState()
{
    StartProgramState();
    Module_Themes::InitializeThemes();
    Module_Themes::SetTheme(Module_Themes::Themes::Classic);
}

QImage RenderedMessageDialog(const MessageDialogSpec& spec, bool detailsShown)
{
    QImage picture;
    // Taken once the dialog's own loop runs, then the dialog is closed as Escape would.
    QTimer::singleShot(0, [&picture, detailsShown] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            if (detailsShown) {
                // Found by the start of its label, so this depends on the English text. Without
                // such a button the dialog is pictured as it is.
                for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
                    if (button->text().startsWith(QLatin1String("Show Details")))
                        button->click();
                // Lets the dialog lay itself out at its new size before the picture is taken.
                QCoreApplication::processEvents();
            }
            picture = box->grab().toImage();
            box->close();
        }
    });
    QtDialogs().MessageDialog(spec);
    return picture;
}

QImage WithDialogOver(QWidget& window, const QImage& dialog)
{
    QImage picture = window.grab().toImage();
    QPainter painter(&picture);
    // The painter works in logical units, while the images count device pixels. At a ratio of 2, a
    // window of 800 by 600 gives an image of 1600 by 1200, so both sizes are divided by their own
    // ratio first.
    const qreal scale = picture.devicePixelRatio();
    const QSizeF size = QSizeF(dialog.size()) / dialog.devicePixelRatio();
    // Centred across, with a third of the spare height above. A dialog of 400 by 300 over a window
    // of 800 by 600 lands at (200, 100).
    const QRectF place((picture.width() / scale - size.width()) / 2, (picture.height() / scale - size.height()) / 3, size.width(),
                       size.height());
    // One unit larger on each side, which leaves a thin grey frame around the dialog.
    painter.fillRect(place.adjusted(-1, -1, 1, 1), Qt::darkGray);
    painter.drawImage(place, dialog);
    return picture;
}
