/*
 * Passes text to a speech engine that the media module opens at the first Speak. The shared
 * instance is made on demand and can be swapped for another.
 */
#include "platform/Speech.h"

#include "platform/MediaModule.h"

namespace {
std::unique_ptr<Speech> gSpeech;
}

namespace Platform {

Speech& TheSpeech()
{
    if (!gSpeech)
        gSpeech = std::make_unique<SystemSpeech>();
    return *gSpeech;
}

std::unique_ptr<Speech> SetSpeech(std::unique_ptr<Speech> speech)
{
    std::swap(gSpeech, speech);
    return speech;
}

} // namespace Platform

SystemSpeech::SystemSpeech(QStringList engines) : mEngines(std::move(engines))
{
    if (mEngines.isEmpty())
        mEngines = {QStringLiteral("flite"), QString()};
}

SystemSpeech::~SystemSpeech() = default;

void SystemSpeech::Speak(const QString& text)
{
    if (!mTried) {
        // Set before the attempt, so a missing module or engine is not looked for again at every
        // text.
        mTried = true;
        if (const MediaModuleFunctions* media = MediaModule::Functions())
            mEngine.reset(media->openSpeech(mEngines));
    }
    // Without an engine (none installed, or no module) nothing is said.
    if (mEngine)
        mEngine->Speak(text);
}
