// Speech synthesis without a usable engine says nothing and fails nowhere; sound and speech
// come from their module beside the program, and without it they stay silent and say why once.

#include "platform/MediaModule.h"
#include "platform/Sound.h"
#include "platform/Speech.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A Qt message handler is a plain function without a context argument, so the list it fills has to
// be reached through a global. Null means that nothing is collected.
QStringList* gWarnings = nullptr;

// While installed, this replaces the default output: warnings go to the list and everything else
// is dropped.
void NoteWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg && gWarnings)
        gWarnings->append(message);
}

} // namespace

TEST(SpeechTest, WithoutAnEngineSpeakingIsSilent)
{
    SystemSpeech speech({QStringLiteral("no-such-engine")});
    speech.Speak(QStringLiteral("Is this the most efficient use of your time?"));
    speech.Speak(QString());
    EXPECT_FALSE(speech.HasEngine());
}

TEST(MediaModuleTest, PlayersComeFromTheModuleBesideTheProgramAndWithoutItAllStaysSilent)
{
    // Beside the test program, as beside the program.
    const MediaModuleFunctions* media = MediaModule::Functions();
    ASSERT_NE(media, nullptr) << MediaModule::Path().toStdString();
    // The module hands out a raw pointer, and the unique_ptr takes over its ownership. Only the
    // path and stopping before any play are checked.
    const std::unique_ptr<Sound> player(media->openSound(QStringLiteral("/sounds/Whip Crack.mp3")));
    ASSERT_TRUE(player);
    EXPECT_EQ(player->Path(), "/sounds/Whip Crack.mp3");
    player->Stop();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sound = folder.filePath(QStringLiteral("Whip Crack.mp3"));
    const QString notALibrary = folder.filePath(QStringLiteral("libtarnwick_media.so"));
    // Both files exist but hold plain text, so loading fails on the content and not on a missing
    // file.
    for (const QString& file : {sound, notALibrary}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("not what it claims to be");
    }
    QStringList warnings;
    gWarnings = &warnings;
    const QtMessageHandler before = qInstallMessageHandler(NoteWarning);
    // Two ways to have no module: nothing at the path, and a file there that is not a library.
    for (const QString& path : {folder.filePath(QStringLiteral("missing/libtarnwick_media.so")), notALibrary}) {
        SCOPED_TRACE(path.toStdString());
        warnings.clear();
        MediaModule::SetPathForTests(path);
        SystemSpeech speech;
        speech.Speak(QStringLiteral("Time to study"));
        EXPECT_FALSE(speech.HasEngine());
        const std::shared_ptr<Sound> whip = MediaSoundSystem().Open(sound);
        // Callers get a sound object even without the module, so they can play and stop it without
        // testing for null.
        ASSERT_TRUE(whip);
        whip->Play();
        whip->Stop();
        EXPECT_EQ(MediaModule::Functions(), nullptr);
        // Speech, sound and the direct request each needed the module, yet together they give one
        // warning per path.
        ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Sound and speech are off"))) << warnings[0].toStdString();
        EXPECT_TRUE(warnings[0].contains(path)) << warnings[0].toStdString();
    }
    qInstallMessageHandler(before);
    // The list is local to this test, so the global must not keep pointing at it.
    gWarnings = nullptr;
    MediaModule::SetPathForTests(QString());
    // With the path reset, the same function table as at the start is found, so the failed
    // attempts leave no lasting mark.
    EXPECT_EQ(MediaModule::Functions(), media);
}
