#pragma once
// Turns an error's call stack into the readable signatures of a bug report
// ("Function BR_clsBugReporter.ErrorMessage( string, string ) as int64").
//
// The reading works on coded frames: "name%result codes%parameter codes", the name dotted and
// carrying flag characters ($ extends, = assigns, * paramarray, # event). Our frames arrive as
// demangled C++ names; FrameFromDemangled writes one in that coded form, so one reader serves
// both and is tested on the coded examples directly.

#include <QString>
#include <QStringList>
#include <exception>

namespace BR_StackCleaner {

// The readable frames of the error's stack, innermost first; dropped frames left out.
QStringList CleanStack(const std::exception& error);
// The same for a list of demangled C++ frames.
QStringList CleanFrames(const QStringList& demangledFrames);

// One coded frame as a readable line; empty for a frame to drop, and the fixed out-of-bounds
// text for a frame that cannot be read.
QString CleanMangledFunction(const QString& frame);
// A run of type codes as readable types, in order. Throws OutOfBoundsError when an array or
// by-reference mark has no type after it.
QStringList ParseParams(const QString& codes);

// A demangled C++ frame ("Module_Preferences::Prefs::Get(QString const&) const") in the coded
// form ("Module_Preferences.Prefs.Get%%s"); the process's start-up frames become names of the
// skip list.
QString FrameFromDemangled(const QString& demangled);

} // namespace BR_StackCleaner
