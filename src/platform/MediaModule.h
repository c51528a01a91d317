#pragma once
// Sound and speech come from a module of their own, loaded beside the program at the first
// sound played or text spoken: a start that plays nothing maps none of the audio libraries
// (Qt Multimedia with its codecs and sound server client, the speech engines).

#include <QString>
#include <QStringList>

class Sound;
class Speech;

// What the module offers: its one exported function, MediaModuleEntry, answers this table.
struct MediaModuleFunctions {
    // The module's build must match the program's: a module left over from another build is refused.
    int version;
    // A player for the sound file; it plays nothing where no audio device exists.
    Sound* (*openSound)(const QString& path);
    // The first of the named speech engines that can be made (an empty name: whichever the
    // system offers), or null when none can.
    Speech* (*openSpeech)(const QStringList& engines);
};

inline constexpr int MediaModuleVersion = 1;
inline constexpr char MediaModuleEntry[] = "TarnwickMediaModule";

namespace MediaModule {
// The module's table, loaded at the first call. Null when the module is missing or unusable;
// the reason is said once, and sound and speech stay silent.
const MediaModuleFunctions* Functions();
// The module file beside the program.
QString Path();
// Tests: looks for the module at `path` from the next call on (empty: beside the program).
void SetPathForTests(const QString& path);
} // namespace MediaModule
