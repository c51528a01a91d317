#pragma once
// Sample pages built the way the program builds them, for the engine tests and screenshots.

#include <QString>

// A study note of two concept groups; needs the study-note template and sheet loaded.
QString SampleStudyNotePage();
