#include "platform/Sound.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace {

std::unique_ptr<SoundSystem> gSounds;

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

} // namespace

namespace Platform {

SoundSystem& TheSoundSystem()
{
    if (!gSounds)
        gSounds = std::make_unique<MediaSoundSystem>();
    return *gSounds;
}

std::unique_ptr<SoundSystem> SetSoundSystem(std::unique_ptr<SoundSystem> sounds)
{
    std::swap(gSounds, sounds);
    return sounds;
}

} // namespace Platform

std::shared_ptr<Sound> MediaSoundSystem::Open(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return nullptr;
    return std::make_shared<MediaSound>(info.absoluteFilePath());
}
