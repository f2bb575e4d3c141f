#pragma once

#include "base/Result.h"

#include <QString>

// The start-up's check that the sound output module loads, so that a broken installation is said
// at once and never first at a ring.
//
// It runs the check's program (sound/check) in a process of its own: loading the module once maps
// the audio server's client library, which never unloads and keeps its codecs mapped, so checking
// in the program itself would cost it that memory for its whole life although a sound is needed
// only for a preview or shortly before a ring. The verdict is the check program's: its reason
// (stderr) when the module does not load, or that it crashed or did not finish within
// kSoundCheckLimitMs (it is killed then). Only when the check's program cannot be started at all
// (missing, not executable) is the module loaded in this process as a fallback, saying so on the
// console: a missing checker never makes the sound unavailable.
//
// Threads: blocks the calling thread (the start-up's own "Sound output check" thread) until the
// verdict. A request to stop that thread (QThread::requestInterruption, at quit) kills the check's
// process and returns at once, with a verdict that means nothing; the caller asks the thread.
inline constexpr int kSoundCheckLimitMs = 30'000;

Result<> checkSoundOutput(const QString& checkProgram, const QString& module);
