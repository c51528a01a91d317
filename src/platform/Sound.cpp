/*
 * Opens sound files cheaply and puts off the media module until something is played. Opening
 * checks the file and returns a sound that holds only its path; the first Play gets the real
 * player from the module, and later calls go to that same player.
 */
#include "platform/Sound.h"

#include "platform/MediaModule.h"

#include <QFileInfo>

namespace {

std::unique_ptr<SoundSystem> gSounds;

// Plays through the module, which is loaded at the first sound played.
class ModuleSound final : public Sound {
public:
    explicit ModuleSound(QString path) : mPath(std::move(path)) {}

    void Play() override
    {
        if (!mPlayer) {
            const MediaModuleFunctions* media = MediaModule::Functions();
            // Without the module the call is silent, and mPlayer stays empty, so the next Play
            // asks again.
            if (!media)
                return;
            mPlayer.reset(media->openSound(mPath));
        }
        mPlayer->Play();
    }

    void Stop() override
    {
        // Stopping a sound that has not been played does not load the module.
        if (mPlayer)
            mPlayer->Stop();
    }

    QString Path() const override { return mPath; }

private:
    QString mPath;
    std::unique_ptr<Sound> mPlayer;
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
    // The absolute path keeps the sound on the same file if the working directory changes before
    // the first Play.
    return std::make_shared<ModuleSound>(info.absoluteFilePath());
}
