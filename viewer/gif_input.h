// SPDX-License-Identifier: MIT
// The picture file as the GIF reader sees it: bytes read ahead into
// ReadBuffer in requests of 65,535 bytes and taken one at a time by ReadByte.
// A failed or empty read is remembered in ReadFailed; from then on the reader
// is handed zero bytes, which end every loop that reads, and it checks the flag.
#pragma once

#include <cstdint>

namespace kw::gif {

// Reads up to `size` bytes into `buffer`: the count read, 0 at end of file,
// negative on a read error.
using ReadFunction = long (*)(uint8_t* buffer, unsigned size);

inline constexpr unsigned kReadRequest = 65535;

// A position in ReadBuffer: the next unread byte and the end of what was read.
// The hot loops keep a copy in locals and hand it back when they are done.
struct ByteCursor {
  const uint8_t* next;
  const uint8_t* end;
};

extern ByteCursor Input;
extern bool ReadFailed;

// Starts reading a new file through `read` into `buffer` (65,536 bytes).
void StartInput(ReadFunction read, uint8_t* buffer);

// Reads the next request into the buffer and returns the cursor over it; on
// a failed or empty read sets ReadFailed and returns a cursor over zeros.
ByteCursor RefillReadBuffer();

inline uint8_t ReadByte(ByteCursor& in) {
  if (in.next == in.end) [[unlikely]]
    in = RefillReadBuffer();
  return *in.next++;
}

inline uint8_t ReadByte() {
  return ReadByte(Input);
}

// Reads `count` bytes into `out`.
void ReadBytes(uint8_t* out, unsigned count);

// Passes over `count` bytes without looking at them.
void SkipBytes(ByteCursor& in, unsigned count);

// Passes over data sub-blocks (a length byte, that many bytes) up to and
// including the zero-length one.
void SkipSubBlocks(ByteCursor& in);

}  // namespace kw::gif
