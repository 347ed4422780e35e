// SPDX-License-Identifier: MIT
// The LZW decoder of one GIF image block, drawing rows as they complete.
//
// Every code stands for a string of pixels: a root code (below ClearCode) for
// itself, a table code for the string of an earlier code plus one pixel.
// Instead of walking the prefix chain one pixel at a time onto a reversed
// stack, the table keeps each string's length and its last one to eight
// pixels as one 8-byte chunk; the chunk's prefix is the code whose string is
// everything before that chunk, always a multiple of 8 pixels long. A string
// is then written forward at its final place, from its last chunk back to its
// first, eight pixels per step; each step may write up to 7 bytes past the
// end of the string, into room that is overwritten later.
//
// Example: with roots 0..3, ClearCode 4 and OldCode 6 standing for "1 2"
// (length 2, chunk 01 02, no prefix), code 7 = "1 2 3" gets chunk 01 02 03
// and the same (no) prefix. If code 12 stands for eight pixels and code 13
// adds a 3 to them, code 13 gets chunk 03 and prefix 12: it is written as
// chunk[13] at +8, then chunk[12] at +0.
#include "viewer/lzw.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "viewer/gif_input.h"

namespace kw::gif {

namespace {

constexpr unsigned kMaxCodes = 4096;
constexpr unsigned kMaxCodeSize = 12;
// ClearCode must leave room for at least the two special codes in 12 bits.
constexpr unsigned kMaxMinCodeSize = 11;

constexpr uint16_t kCodeMasks[kMaxCodeSize + 1] = {0x000, 0x001, 0x003, 0x007, 0x00F, 0x01F, 0x03F,
                                                   0x07F, 0x0FF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};

// The four interlace passes: first row and step.
constexpr uint8_t kPassStart[4] = {0, 4, 2, 1};
constexpr uint8_t kPassStep[4] = {8, 8, 4, 2};

// The string table, in static storage for the whole run.
struct alignas(8) Chunk {
  uint8_t pixel[8];
};
Chunk g_suffix[kMaxCodes];     // the last (g_length_less1 % 8) + 1 pixels
uint16_t g_prefix[kMaxCodes];  // the code of the pixels before them
uint16_t g_length_less1[kMaxCodes];
uint8_t g_first_pixel[kMaxCodes];  // the first pixel of the string

// No code read: the data sub-blocks ended before the end code, or the read
// failed.
constexpr unsigned kNoCode = 0xFFFF;

// The decoder's state, one local record: the fields used for every code come
// first. Only the cold paths (a new run of data bytes, a string across rows)
// are out-of-line calls.
struct Decoder {
  // Bit reader: the data sub-blocks read through ReadBuffer.
  const uint8_t* next;  // next data byte
  unsigned run_left;    // data bytes from `next` on, in this sub-block and this buffer load
  unsigned block_rest;  // bytes of the sub-block past this buffer load
  const uint8_t* end;   // end of this buffer load
  uint32_t bits;        // bits held, least significant first
  unsigned bit_count;   // how many

  // Code table.
  unsigned CodeSize, NextCode, CodeLimit, CodeMask, OldCode;
  unsigned MinCodeSize, ClearCode, EndCode;

  // Rows: `out` is the write position in the line buffer. A string ending
  // before `fast_end` is written in place (room for the 7 bytes past it
  // included). A row wider than the buffer drops its pixels past it,
  // counted in `beyond`. PixelsLeft is width - (out - line) - beyond.
  uint8_t* out;
  uint8_t* fast_end;
  unsigned beyond;
  uint8_t* line;
  uint8_t* stack;
  unsigned width, stored, height;  // stored: the pixels of a row the buffer keeps
  uint32_t CurrentRow;             // 32 bits: a step past row 65,535 must not wrap
  unsigned RowStep, PassIndex;
  bool interlaced;
  uint16_t left, top;
  PutLineFunction put_line;
};

void ResetTable(Decoder& d) {
  d.CodeSize = d.MinCodeSize + 1;
  d.NextCode = d.ClearCode + 2;
  d.CodeLimit = 2 * d.ClearCode;
  d.CodeMask = kCodeMasks[d.CodeSize];
}

void SetRoots(unsigned clear_code) {
  for (unsigned code = 0; code < clear_code; ++code) {
    const uint8_t pixel = static_cast<uint8_t>(code);  // roots above 255 keep their low byte
    g_suffix[code] = Chunk{{pixel, 0, 0, 0, 0, 0, 0, 0}};
    g_prefix[code] = 0;
    g_length_less1[code] = 0;
    g_first_pixel[code] = pixel;
  }
}

// The current run of data bytes is used up: starts the next sub-block or
// reads the next buffer load. False when the sub-blocks end (the zero-length
// one has been read) or the file failed.
[[gnu::noinline]] bool NextDataRun(Decoder& d) {
  if (d.block_rest == 0) {
    ByteCursor in = {d.next, d.end};
    d.block_rest = ReadByte(in);
    d.next = in.next;
    d.end = in.end;
    if (d.block_rest == 0) return false;
  }
  if (d.next == d.end) {
    const ByteCursor in = RefillReadBuffer();
    if (ReadFailed) return false;
    d.next = in.next;
    d.end = in.end;
  }
  d.run_left = std::min<unsigned>(d.block_rest, static_cast<unsigned>(d.end - d.next));
  d.block_rest -= d.run_left;
  return true;
}

// The next LZW code of CodeSize bits, least significant bit first.
[[gnu::always_inline]] inline unsigned ReadCode(Decoder& d) {
  if (d.bit_count < d.CodeSize) {
    if (d.run_left >= 2) [[likely]] {
      // Two bytes always make up a code of at most 12 bits: one test a code.
      d.bits |= static_cast<uint32_t>(d.next[0] | d.next[1] << 8) << d.bit_count;
      d.next += 2;
      d.run_left -= 2;
      d.bit_count += 16;
    } else {
      do {
        if (d.run_left == 0 && !NextDataRun(d)) [[unlikely]]
          return kNoCode;
        --d.run_left;
        d.bits |= static_cast<uint32_t>(*d.next++) << d.bit_count;
        d.bit_count += 8;
      } while (d.bit_count < d.CodeSize);
    }
  }
  const unsigned code = d.bits & d.CodeMask;
  d.bits >>= d.CodeSize;
  d.bit_count -= d.CodeSize;
  return code;
}

// Adds the string of `old_code` plus `pixel` as NextCode. The chunk is built
// in a register and stored whole: a byte stored into it and the 8-byte load
// that soon writes it out would stall the processor.
[[gnu::always_inline]] inline void AddEntry(Decoder& d, unsigned old_code, uint8_t pixel) {
  const unsigned code = d.NextCode;
  const unsigned length = g_length_less1[old_code] + 1u;  // of old_code's string
  g_length_less1[code] = static_cast<uint16_t>(length);
  g_first_pixel[code] = g_first_pixel[old_code];
  uint64_t chunk = pixel;
  if (length % 8 == 0) {
    g_prefix[code] = static_cast<uint16_t>(old_code);
  } else {
    uint64_t old_chunk;
    std::memcpy(&old_chunk, g_suffix[old_code].pixel, 8);
    // Bytes past a string's end are 0, so the pixel is or-ed into place.
    if constexpr (std::endian::native == std::endian::little) {
      chunk = old_chunk | chunk << (8 * (length % 8));
    } else {
      chunk = old_chunk | chunk << (56 - 8 * (length % 8));
    }
    g_prefix[code] = g_prefix[old_code];
  }
  std::memcpy(g_suffix[code].pixel, &chunk, 8);
  ++d.NextCode;
  if (d.NextCode >= d.CodeLimit && d.CodeSize < kMaxCodeSize) {
    ++d.CodeSize;
    d.CodeLimit *= 2;
    d.CodeMask = kCodeMasks[d.CodeSize];
  }
}

// Writes the string of `code` at `out`, and up to 7 bytes of whatever past it.
[[gnu::always_inline]] inline void UnpackString(unsigned code, uint8_t* out) {
  const unsigned length_less_1 = g_length_less1[code];
  uint8_t* chunk_at = out + (length_less_1 & ~7u);
  std::memcpy(chunk_at, g_suffix[code].pixel, 8);
  for (unsigned steps = length_less_1 / 8; steps > 0; --steps) {
    code = g_prefix[code];
    chunk_at -= 8;
    std::memcpy(chunk_at, g_suffix[code].pixel, 8);
  }
}

// Starts the row that the line buffer will become.
void StartRow(Decoder& d) {
  d.out = d.line;
  d.beyond = 0;
  d.fast_end = d.line + std::min(d.width, kLineBytes - 7);
}

// The row is complete: draws it as CurrentRow and moves to the next row.
// False when that was the image's last row.
bool CompleteRow(Decoder& d) {
  d.put_line(static_cast<uint16_t>(d.CurrentRow), d.left, d.top, static_cast<uint16_t>(d.stored),
             d.line);
  StartRow(d);
  d.CurrentRow += d.RowStep;
  if (!d.interlaced) return d.CurrentRow < d.height;
  // Passes that start below the last row have no rows to draw.
  while (d.CurrentRow >= d.height) {
    if (++d.PassIndex == 4) return false;
    d.CurrentRow = kPassStart[d.PassIndex];
    d.RowStep = kPassStep[d.PassIndex];
  }
  return true;
}

// A string that completes the row, or lies beyond what a wide row keeps:
// written on the stack, then cut where each row becomes full. False when the
// image's last row is complete.
[[gnu::noinline]] bool EmitAcrossRows(Decoder& d, unsigned code) {
  UnpackString(code, d.stack);
  const uint8_t* from = d.stack;
  unsigned left = g_length_less1[code] + 1u;
  while (left > 0) {
    const unsigned position = static_cast<unsigned>(d.out - d.line) + d.beyond;
    const unsigned n = std::min(left, d.width - position);
    const unsigned kept = position < d.stored ? std::min(n, d.stored - position) : 0;
    std::memcpy(d.out, from, kept);
    d.out += kept;
    d.beyond += n - kept;
    from += n;
    left -= n;
    if (position + n == d.width && !CompleteRow(d)) return false;
  }
  return true;
}

// Emits the string of `code`; false when the image's last row is complete.
[[gnu::always_inline]] inline bool EmitString(Decoder& d, unsigned code) {
  const unsigned length = g_length_less1[code] + 1u;
  // Signed: `out` is past `fast_end` once a wide row has filled the buffer.
  if (static_cast<ptrdiff_t>(length) < d.fast_end - d.out) [[likely]] {
    // Inside the row, short of its end: written in place.
    UnpackString(code, d.out);
    d.out += length;
    return true;
  }
  return EmitAcrossRows(d, code);
}

enum class Ending { kEndCode, kDataEnded };

// Steps a to g until the end code, the end of the rows, damaged data or the
// end of the data.
Ending DecodeCodes(Decoder& d) {
  for (;;) {
    // Just after a clear code, and at the start: a stream that does not start
    // with one is read as if it did. Runs of clear codes count as one.
    unsigned code;
    do {
      code = ReadCode(d);
      if (code == kNoCode) return Ending::kDataEnded;
      if (code == d.ClearCode) ResetTable(d);
    } while (code == d.ClearCode);
    if (code == d.EndCode) return Ending::kEndCode;
    // A table code that refers to nothing yet: damaged data ends the image.
    if (code > d.EndCode) return Ending::kEndCode;
    d.OldCode = code;
    if (!EmitString(d, code)) return Ending::kEndCode;

    for (;;) {
      code = ReadCode(d);
      if (code - d.ClearCode < 2) [[unlikely]] {  // ClearCode or EndCode, in one test
        if (code == d.EndCode) return Ending::kEndCode;
        break;
      }
      if (code == kNoCode) [[unlikely]]
        return Ending::kDataEnded;
      if (code >= d.NextCode) [[unlikely]] {
        // Only NextCode itself may be ahead of the table: OldCode's string
        // plus its own first pixel. A code past it is damaged data.
        if (code > d.NextCode) return Ending::kEndCode;
        AddEntry(d, d.OldCode, g_first_pixel[d.OldCode]);
      } else if (d.NextCode < kMaxCodes) [[likely]] {
        // A full table takes no entries until the next clear code.
        AddEntry(d, d.OldCode, g_first_pixel[code]);
      }
      d.OldCode = code;
      if (!EmitString(d, code)) return Ending::kEndCode;
    }
    ResetTable(d);
  }
}

}  // namespace

void DecodeImage(const ImageDescriptor& image, PutLineFunction put_line, uint8_t* decode_area) {
  Decoder d{};
  d.MinCodeSize = ReadByte();
  if (image.width == 0 || image.height == 0 || d.MinCodeSize > kMaxMinCodeSize) {
    // Nothing to draw, or codes wider than 12 bits: the data is passed over.
    SkipSubBlocks(Input);
    return;
  }
  d.next = Input.next;
  d.end = Input.end;
  d.ClearCode = 1u << d.MinCodeSize;
  d.EndCode = d.ClearCode + 1;
  ResetTable(d);
  SetRoots(d.ClearCode);

  d.line = decode_area + kLineOffset;
  d.stack = decode_area;
  d.width = image.width;
  d.stored = std::min<unsigned>(image.width, kLineBytes);
  d.height = image.height;
  d.interlaced = (image.packed & kInterlacedBit) != 0;
  d.RowStep = d.interlaced ? 8 : 1;
  d.left = image.left;
  d.top = image.top;
  d.put_line = put_line;
  StartRow(d);

  const Ending ending = DecodeCodes(d);
  ByteCursor in = {d.next, d.end};
  if (ending == Ending::kEndCode && !ReadFailed) {
    // The rest of the current sub-block and the sub-blocks up to the
    // zero-length one.
    SkipBytes(in, d.run_left + d.block_rest);
    SkipSubBlocks(in);
  }
  Input = in;
}

}  // namespace kw::gif
