#pragma once
// Sound playback. Where no audio device exists, playing does nothing.

#include <QString>
#include <memory>

class Sound {
public:
    virtual ~Sound() = default;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual QString Path() const = 0;
};

class SoundSystem {
public:
    virtual ~SoundSystem() = default;
    // Null when the file is missing or cannot be a sound.
    virtual std::shared_ptr<Sound> Open(const QString& path) = 0;
};

namespace Platform {
SoundSystem& TheSoundSystem();
std::unique_ptr<SoundSystem> SetSoundSystem(std::unique_ptr<SoundSystem> sounds);
}

class MediaSoundSystem final : public SoundSystem {
public:
    std::shared_ptr<Sound> Open(const QString& path) override;
};
