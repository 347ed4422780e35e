// SPDX-License-Identifier: MIT
// Reading the picture file ahead into ReadBuffer, and the few ways the GIF
// reader takes bytes from it.
#include "viewer/gif_input.h"

#include <algorithm>
#include <cstring>

namespace kw::gif {

ByteCursor Input = {nullptr, nullptr};
bool ReadFailed = false;

namespace {

ReadFunction g_read = nullptr;
uint8_t* g_buffer = nullptr;

// What the reader sees once the file has failed: zeros, which read as an
// empty sub-block and as the padding byte between blocks.
constexpr unsigned kZeroBytes = 256;
constexpr uint8_t kZeros[kZeroBytes] = {};

}  // namespace

void StartInput(ReadFunction read, uint8_t* buffer) {
  g_read = read;
  g_buffer = buffer;
  ReadFailed = false;
  Input = {buffer, buffer};
}

ByteCursor RefillReadBuffer() {
  if (!ReadFailed) {
    const long got = g_read(g_buffer, kReadRequest);
    if (got > 0) {
      const unsigned count = std::min<unsigned long>(static_cast<unsigned long>(got), kReadRequest);
      return {g_buffer, g_buffer + count};
    }
    ReadFailed = true;
  }
  return {kZeros, kZeros + kZeroBytes};
}

void ReadBytes(uint8_t* out, unsigned count) {
  while (count > 0) {
    if (Input.next == Input.end) Input = RefillReadBuffer();
    const unsigned n = std::min<unsigned>(count, static_cast<unsigned>(Input.end - Input.next));
    std::memcpy(out, Input.next, n);
    Input.next += n;
    out += n;
    count -= n;
  }
}

void SkipBytes(ByteCursor& in, unsigned count) {
  while (count > 0) {
    if (in.next == in.end) in = RefillReadBuffer();
    const unsigned n = std::min<unsigned>(count, static_cast<unsigned>(in.end - in.next));
    in.next += n;
    count -= n;
  }
}

void SkipSubBlocks(ByteCursor& in) {
  for (;;) {
    const uint8_t length = ReadByte(in);
    if (length == 0) return;
    SkipBytes(in, length);
  }
}

}  // namespace kw::gif
