#pragma once
// The shared fixture: every test gets a fresh home (application data, temporary folder,
// documents), the build tree's bundle, the fakes installed and the program's shared state
// emptied.

#include "support/Fakes.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>

class App;
class QWidget;

// The build tree's bundle ("Resources" beside the executables' folder) and the source tree the
// build was made from, both found at run time: an absolute path in a compile definition would
// keep other clones from sharing the compiler cache.
QString TestBundleFolder();
QString TestSourceFolder();
// The bundle's edition settings with the server moved to a closed port on 127.0.0.1.
struct EditionSettings;
EditionSettings TestEdition();

// Failing comparisons of texts print the text, not its bytes.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

struct AppTestAccess {
    static void Forget(App& app);
};

class TarnwickTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the edition settings and the preferences as the opening step does.
    void StartProgramState();
    // The same, with the themes made and Classic in force, as the pages and controls draw.
    void StartThemedProgramState();

    QString AppDataRoot() const { return mHome.path() + QStringLiteral("/appdata"); }
    QString TempRoot() const { return mHome.path() + QStringLiteral("/tmp"); }
    QString DocumentsRoot() const { return mHome.path() + QStringLiteral("/Documents"); }
    QString HomePath() const { return mHome.path(); }
    // A writable copy of the build tree's bundle, for tests that change it.
    QString CopyBundle();

    static void WriteFile(const QString& path, const QByteArray& content);
    static QByteArray ReadFile(const QString& path);

    FakeDialogs* dialogs = nullptr;
    FakeDesktop* desktop = nullptr;
    FakeSoundSystem* sounds = nullptr;
    FakeSpeech* speech = nullptr;
    FakePrinting* printing = nullptr;   // writes into TempRoot()/printed

private:
    QTemporaryDir mHome;
};

// Runs `action` as if the disk filled up once a file grows past `bytes`.
void WithFileSizeLimit(qint64 bytes, const std::function<void()>& action);

// A small tmpfs of `bytes` mounted on `folder` (made when missing) for as long as it lives: a
// real file system that fills up, or another file system than the home's. Mounted() is false
// where this process may not mount (not root, no mount namespace rights): the test then skips.
class SmallFileSystem {
public:
    SmallFileSystem(const QString& folder, qint64 bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool Mounted() const { return mMounted; }
    QString Folder() const { return mFolder; }

private:
    QString mFolder;
    bool mMounted = false;
};

// Processes events until the condition holds or the time is up; the condition's last answer.
// Sleeps while no event comes; the condition is checked after each event and every 10 ms. The
// time only bounds a wait for something that never comes, so it allows for a loaded machine.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 60000);

// Makes the widget's window the active one and, once the platform has made it its focus
// window, gives the widget the keyboard focus; true when the focus is in the widget.
bool GiveFocus(QWidget& widget);

// A left click in the middle of the widget, pressed and released as the mouse does it.
void ClickWidget(QWidget& widget);

// The shown widgets inside `window` that reach past its right edge, by object or class name;
// what scrolls inside a scroll area is left out.
QStringList WidgetsPastTheRightEdge(QWidget& window);

// The message dialog the program shows for `spec`, as the user sees it: the real dialog, shown
// modally and closed again at once.
// The dialog as it shows, with its details shown when asked for.
QImage RenderedMessageDialog(const MessageDialogSpec& spec, bool detailsShown = false);
// The window's picture with a dialog's picture over its middle, where the modal dialog shows.
QImage WithDialogOver(QWidget& window, const QImage& dialog);

// Clears every module's shared state, as at program load.
void ResetProgramState();

// A fresh home for benchmarks: application-data, temporary and documents folders in a
// temporary folder, with the build's bundle; removed when it goes.
struct ScratchHome {
    ScratchHome();
    QTemporaryDir home;
};
