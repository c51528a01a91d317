// Speech synthesis without a usable engine says nothing and fails nowhere.

#include "platform/Speech.h"

#include <gtest/gtest.h>

TEST(SpeechTest, WithoutAnEngineSpeakingIsSilent)
{
    SystemSpeech speech({QStringLiteral("no-such-engine")});
    speech.Speak(QStringLiteral("Is this the most efficient use of your time?"));
    speech.Speak(QString());
    EXPECT_FALSE(speech.HasEngine());
}
