#include "platform/Speech.h"

#include <QTextToSpeech>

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
        mTried = true;
        const QStringList available = QTextToSpeech::availableEngines();
        for (const QString& name : mEngines) {
            // An empty name stands for whichever engine Qt picks, when it has any.
            if (name.isEmpty() ? available.isEmpty() : !available.contains(name))
                continue;
            auto engine = std::make_unique<QTextToSpeech>(name);
            if (engine->state() == QTextToSpeech::Error)
                continue;
            mEngine = std::move(engine);
            break;
        }
        if (mEngine) {
            QObject::connect(mEngine.get(), &QTextToSpeech::stateChanged, mEngine.get(), [this](QTextToSpeech::State state) {
                if (state == QTextToSpeech::Ready)
                    SpeakNext();
                else if (state == QTextToSpeech::Error)
                    mWaiting.clear();
            });
        }
    }
    // An engine that failed (no audio device, say) stays silent.
    if (!mEngine || text.isEmpty() || mEngine->state() == QTextToSpeech::Error)
        return;
    mWaiting.append(text);
    // Qt's engines drop the text in progress when asked to say another, so later texts wait.
    if (mEngine->state() == QTextToSpeech::Ready)
        SpeakNext();
}

void SystemSpeech::SpeakNext()
{
    if (mWaiting.isEmpty() || !mEngine || mEngine->state() != QTextToSpeech::Ready)
        return;
    mEngine->say(mWaiting.takeFirst());
}
