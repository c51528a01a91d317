#pragma once
// Speech synthesis. Where no speech engine exists, speaking does nothing.

#include <QString>
#include <memory>

class Speech {
public:
    virtual ~Speech() = default;
    // Speaks the text once whatever is being spoken now has ended; never cuts it short.
    virtual void Speak(const QString& text) = 0;
};

namespace Platform {
Speech& TheSpeech();
std::unique_ptr<Speech> SetSpeech(std::unique_ptr<Speech> speech);
}

// The system's speech engine with its default voice, rate and language: the offline flite
// engine where it is installed, else the first engine Qt offers. The engine, and the module
// with the speech libraries, come at the first text, so a program that never speaks pays
// nothing for them.
class SystemSpeech final : public Speech {
public:
    // Engine names to try in order; an empty list tries the usual ones.
    explicit SystemSpeech(QStringList engines = {});
    ~SystemSpeech() override;
    void Speak(const QString& text) override;
    // Whether an engine could be made; false until the first text.
    bool HasEngine() const { return mEngine != nullptr; }

private:
    QStringList mEngines;
    bool mTried = false;
    std::unique_ptr<Speech> mEngine;
};
