// SPDX-License-Identifier: MIT
// KW's start-up: the command tail becomes PictureName, the two work blocks
// are obtained, the picture is shown and the first accepted key ends the run.
#include "viewer/kw.h"

#include "viewer/kw_exit.h"
#include "viewer/kw_messages.h"

#include <new>
#include <string>

#include "pc/dos.h"
#include "viewer/gif.h"
#include "viewer/key_wait.h"

namespace kw {

char PictureName[256];
uint8_t ExitCode = 255;
uint8_t* DecodeArea = nullptr;
uint8_t* ReadBuffer = nullptr;

namespace {

// DOS hands a program at most 127 characters of command tail.
constexpr unsigned kMaxTail = 127;
constexpr char kDefaultExtension[] = ".gif";

}  // namespace

void ScanCommandTail(const char* tail, unsigned length) {
  if (length > kMaxTail) length = kMaxTail;
  unsigned stored = 0;
  bool has_extension = false;
  for (unsigned i = 0; i < length; ++i) {
    const char c = tail[i];
    if (c == '\r' || c == '\0') break;
    if (c == ' ') continue;  // blanks are dropped wherever they stand
    if (c == '&') {
      // The test's own keys never reach the name, nor does the "&".
      RunKeyboardTest();
      continue;
    }
    if (c == '.') has_extension = true;
    PictureName[stored++] = c;
  }
  if (!has_extension) {
    for (const char* e = kDefaultExtension; *e != '\0'; ++e) PictureName[stored++] = *e;
  }
  PictureName[stored] = '\0';
}

void AllocateWorkBlocks() {
  // Asked for once and kept to the end of the run, as DOS blocks would be.
  if (DecodeArea == nullptr) DecodeArea = new (std::nothrow) uint8_t[kDecodeAreaBytes];
  if (DecodeArea == nullptr) FatalExit(kNoMemoryMessage);
  if (ReadBuffer == nullptr) ReadBuffer = new (std::nothrow) uint8_t[kReadBufferBytes];
  if (ReadBuffer == nullptr) FatalExit(kNoMemoryMessage);
}

void RunKw() {
  // The DOS program first shrinks its own memory block and ends with code 255
  // ("Incapable allouer la memoire") when DOS refuses. A process here owns
  // its memory from the start, so there is nothing to shrink and that end
  // cannot happen.
  const std::string tail = pc::CommandTail();
  if (tail.empty()) ExplainedExit(kUsageMessage);
  ScanCommandTail(tail.data(), static_cast<unsigned>(tail.size()));
  AllocateWorkBlocks();
  ShowPicture();
  WaitForChoice();
}

}  // namespace kw
