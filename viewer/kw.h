// SPDX-License-Identifier: MIT
// KW's start-up: the command tail into PictureName, the two work blocks, and
// the run from the picture to the key wait.
#pragma once

#include <cstdint>

namespace kw {

extern char PictureName[256];  // NUL-terminated
extern uint8_t ExitCode;       // 255 at start

// The two work blocks: at least 2561 and 4096 paragraphs.
inline constexpr unsigned kDecodeAreaBytes = 2561 * 16;
inline constexpr unsigned kReadBufferBytes = 4096 * 16;
extern uint8_t* DecodeArea;
extern uint8_t* ReadBuffer;

// The command-line scan: builds PictureName from the tail (at most 127
// characters are read), running the keyboard test at every "&".
void ScanCommandTail(const char* tail, unsigned length);

// Obtains DecodeArea and ReadBuffer, once; "Manque de memoire." when it cannot.
void AllocateWorkBlocks();

// The program: start-up, the picture, the key wait. Never returns.
[[noreturn]] void RunKw();

}  // namespace kw
