// Every test executable runs inside one application object, headless.

#include "application/App.h"
#include "app/FileTypes.h"
#include "support/NetGuard.h"

#include <QStorageInfo>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    NetGuard::RunGuarded(argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    // Each test's scratch home holds stores that sync at every commit; on a disk those waits
    // took most of the suite's time, and no test can tell a synced page from a cached one.
    // So scratch homes live in memory where the system has room for them.
    const QStorageInfo memory(QStringLiteral("/dev/shm"));
    if (qEnvironmentVariableIsEmpty("TMPDIR") && memory.isValid() && !memory.isReadOnly()
        && memory.fileSystemType() == "tmpfs" && memory.bytesAvailable() > (qint64(1) << 30))
        qputenv("TMPDIR", "/dev/shm");
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    FileTypes::InitFileTypes();
    App app(argc, argv);
    app.AddMenuHandlers();
    return NetGuard::Finish(RUN_ALL_TESTS());
}
