// Every test executable runs inside one application object, headless.

#include "app/App.h"
#include "app/FileTypes.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    FileTypes::InitFileTypes();
    App app(argc, argv);
    app.AddMenuHandlers();
    return RUN_ALL_TESTS();
}
