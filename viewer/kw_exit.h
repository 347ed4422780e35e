// SPDX-License-Identifier: MIT
// The ways a KW run ends. Every end goes through FinishRun, so the keyboard
// is drained before the process ends and no key reaches the program started
// next.
#pragma once

namespace kw {

// Text mode, the message, exit code 1.
[[noreturn]] void FatalExit(const char* message);
// As FatalExit, with the explanation after the message and a key waited for.
[[noreturn]] void ExplainedExit(const char* message);
// Drains the keyboard, then ends the process with ExitCode.
[[noreturn]] void FinishRun();
void RestoreTextMode();
void DrainKeyboard();

}  // namespace kw
