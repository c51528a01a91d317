// The sound and speech module. The program loads it at the first sound played or text spoken
// (platform/MediaModule.h), so only then do the audio libraries come in.

#include "platform/MediaModule.h"
#include "platform/Sound.h"
#include "platform/Speech.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTextToSpeech>
#include <QUrl>

#include <memory>

namespace {

class MediaSound final : public Sound {
public:
    explicit MediaSound(QString path) : mPath(std::move(path)) {}

    void Play() override
    {
        if (QMediaDevices::audioOutputs().isEmpty())
            return;
        // The player is made on first play so that merely loading a sound costs nothing.
        if (!mPlayer) {
            mPlayer = std::make_unique<QMediaPlayer>();
            mOutput = std::make_unique<QAudioOutput>();
            mPlayer->setAudioOutput(mOutput.get());
            mPlayer->setSource(QUrl::fromLocalFile(mPath));
        }
        mPlayer->setPosition(0);
        mPlayer->play();
    }

    void Stop() override
    {
        if (mPlayer)
            mPlayer->stop();
    }

    QString Path() const override { return mPath; }

private:
    QString mPath;
    // The output outlives the player that plays into it.
    std::unique_ptr<QAudioOutput> mOutput;
    std::unique_ptr<QMediaPlayer> mPlayer;
};

// One engine speaking the texts one after another.
class EngineSpeech final : public Speech {
public:
    explicit EngineSpeech(std::unique_ptr<QTextToSpeech> engine) : mEngine(std::move(engine))
    {
        QObject::connect(mEngine.get(), &QTextToSpeech::stateChanged, mEngine.get(), [this](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Ready)
                SpeakNext();
            else if (state == QTextToSpeech::Error)
                mWaiting.clear();
        });
    }

    void Speak(const QString& text) override
    {
        // An engine that failed (no audio device, say) stays silent.
        if (text.isEmpty() || mEngine->state() == QTextToSpeech::Error)
            return;
        mWaiting.append(text);
        // Qt's engines drop the text in progress when asked to say another, so later texts wait.
        if (mEngine->state() == QTextToSpeech::Ready)
            SpeakNext();
    }

private:
    void SpeakNext()
    {
        if (mWaiting.isEmpty() || mEngine->state() != QTextToSpeech::Ready)
            return;
        mEngine->say(mWaiting.takeFirst());
    }

    QStringList mWaiting;
    // Goes first, with the connection that reaches the texts waiting.
    std::unique_ptr<QTextToSpeech> mEngine;
};

Sound* OpenSound(const QString& path) { return new MediaSound(path); }

Speech* OpenSpeech(const QStringList& engines)
{
    const QStringList available = QTextToSpeech::availableEngines();
    for (const QString& name : engines) {
        // An empty name stands for whichever engine Qt picks, when it has any.
        if (name.isEmpty() ? available.isEmpty() : !available.contains(name))
            continue;
        auto engine = std::make_unique<QTextToSpeech>(name);
        if (engine->state() == QTextToSpeech::Error)
            continue;
        return new EngineSpeech(std::move(engine));
    }
    return nullptr;
}

} // namespace

extern "C" Q_DECL_EXPORT const MediaModuleFunctions* TarnwickMediaModule()
{
    static const MediaModuleFunctions functions{MediaModuleVersion, &OpenSound, &OpenSpeech};
    return &functions;
}
