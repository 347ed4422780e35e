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
// (length 2, chunk 01 02, prefix -), code 7 = "1 2 3" gets chunk 01 02 03 and
// the same prefix. Code 13 of length 9 gets chunk 09 and prefix code 12 (the
// first 8 pixels): it is written as chunk[13] at +8, then chunk[12] at +0.
#include "viewer/lzw.h"

#include <algorithm>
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
Chunk Suffix[kMaxCodes];     // the last (LengthLess1 % 8) + 1 pixels
uint16_t Prefix[kMaxCodes];  // the code of the pixels before them
uint16_t LengthLess1[kMaxCodes];
uint8_t First[kMaxCodes];  // the first pixel of the string

// No code read: the data sub-blocks ended before the end code, or the read
// failed.
constexpr unsigned kNoCode = 0xFFFF;

struct Decoder {
  // Bit reader.
  ByteCursor in;
  uint32_t bits;        // bits held, least significant first
  unsigned bit_count;   // how many
  unsigned block_left;  // bytes left in the current data sub-block

  // Code table.
  unsigned MinCodeSize, CodeSize, ClearCode, EndCode, NextCode, CodeLimit, CodeMask;
  unsigned OldCode;

  // Rows.
  uint8_t* line;
  uint8_t* stack;
  unsigned position;  // pixels of the row assembled so far (may pass kLineBytes)
  unsigned PixelsLeft;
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
    Suffix[code] = Chunk{{pixel, 0, 0, 0, 0, 0, 0, 0}};
    Prefix[code] = 0;
    LengthLess1[code] = 0;
    First[code] = pixel;
  }
}

// The next data byte, or -1 when the sub-blocks end (the zero-length one has
// been read) or the file failed.
[[gnu::always_inline]] inline int NextDataByte(Decoder& d) {
  if (d.block_left == 0) [[unlikely]] {
    d.block_left = ReadByte(d.in);
    if (d.block_left == 0) return -1;
  }
  --d.block_left;
  if (d.in.next == d.in.end) [[unlikely]] {
    d.in = RefillReadBuffer();
    if (ReadFailed) return -1;
  }
  return *d.in.next++;
}

[[gnu::always_inline]] inline unsigned ReadCode(Decoder& d) {
  while (d.bit_count < d.CodeSize) {
    const int byte = NextDataByte(d);
    if (byte < 0) [[unlikely]]
      return kNoCode;
    d.bits |= static_cast<uint32_t>(byte) << d.bit_count;
    d.bit_count += 8;
  }
  const unsigned code = d.bits & d.CodeMask;
  d.bits >>= d.CodeSize;
  d.bit_count -= d.CodeSize;
  return code;
}

// Adds the string of `old_code` plus `pixel` as NextCode.
[[gnu::always_inline]] inline void AddEntry(Decoder& d, unsigned old_code, uint8_t pixel) {
  const unsigned code = d.NextCode;
  const unsigned length = LengthLess1[old_code] + 1u;  // of old_code's string
  LengthLess1[code] = static_cast<uint16_t>(length);
  First[code] = First[old_code];
  if (length % 8 == 0) {
    Suffix[code] = Chunk{{pixel, 0, 0, 0, 0, 0, 0, 0}};
    Prefix[code] = static_cast<uint16_t>(old_code);
  } else {
    Suffix[code] = Suffix[old_code];
    Suffix[code].pixel[length % 8] = pixel;
    Prefix[code] = Prefix[old_code];
  }
  ++d.NextCode;
  if (d.NextCode >= d.CodeLimit && d.CodeSize < kMaxCodeSize) {
    ++d.CodeSize;
    d.CodeLimit *= 2;
    d.CodeMask = kCodeMasks[d.CodeSize];
  }
}

// Writes the string of `code` at `out`, and up to 7 bytes of whatever past it.
[[gnu::always_inline]] inline void WriteString(unsigned code, uint8_t* out) {
  const unsigned length_less_1 = LengthLess1[code];
  uint8_t* chunk_at = out + (length_less_1 & ~7u);
  std::memcpy(chunk_at, Suffix[code].pixel, 8);
  for (unsigned steps = length_less_1 / 8; steps > 0; --steps) {
    code = Prefix[code];
    chunk_at -= 8;
    std::memcpy(chunk_at, Suffix[code].pixel, 8);
  }
}

// The line buffer is full: draws it as CurrentRow and moves to the next row.
// False when that was the image's last row.
bool CompleteRow(Decoder& d) {
  d.put_line(static_cast<uint16_t>(d.CurrentRow), d.left, d.top, static_cast<uint16_t>(d.stored),
             d.line);
  d.position = 0;
  d.PixelsLeft = d.width;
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

// Emits the string of `code`; false when the image's last row is complete.
[[gnu::always_inline]] inline bool EmitString(Decoder& d, unsigned code) {
  const unsigned length = LengthLess1[code] + 1u;
  if (length <= d.PixelsLeft && d.position + length + 7 <= kLineBytes) [[likely]] {
    // The string fits the row: written straight into the line buffer.
    WriteString(code, d.line + d.position);
    d.position += length;
    d.PixelsLeft -= length;
    return d.PixelsLeft != 0 || CompleteRow(d);
  }
  // The string completes the row (or the row is wider than the buffer): it
  // goes through the stack and is cut where each row becomes full.
  WriteString(code, d.stack);
  const uint8_t* from = d.stack;
  unsigned left = length;
  while (left > 0) {
    const unsigned n = std::min(left, d.PixelsLeft);
    if (d.position < d.stored)
      std::memcpy(d.line + d.position, from, std::min(n, d.stored - d.position));
    d.position += n;
    d.PixelsLeft -= n;
    from += n;
    left -= n;
    if (d.PixelsLeft == 0 && !CompleteRow(d)) return false;
  }
  return true;
}

enum class Ending { kEndCode, kDataEnded };

// Steps a to g until the end code, the end of the rows, damaged data or the
// end of the data.
Ending DecodeCodes(Decoder& d) {
  // A stream that does not start with a clear code is read as if one did.
  bool after_clear = true;
  for (;;) {
    const unsigned code = ReadCode(d);
    if (code == kNoCode) [[unlikely]]
      return Ending::kDataEnded;
    if (code == d.ClearCode) [[unlikely]] {
      ResetTable(d);
      after_clear = true;
      continue;
    }
    if (code == d.EndCode) [[unlikely]]
      return Ending::kEndCode;
    if (after_clear) [[unlikely]] {
      // A table code right after a clear refers to nothing: damaged data.
      if (code >= d.ClearCode) return Ending::kEndCode;
      after_clear = false;
      d.OldCode = code;
      if (!EmitString(d, code)) return Ending::kEndCode;
      continue;
    }
    if (code >= d.NextCode) [[unlikely]] {
      // Only NextCode itself may be ahead of the table: OldCode's string plus
      // its own first pixel. A code past it is damaged data.
      if (code > d.NextCode) return Ending::kEndCode;
      AddEntry(d, d.OldCode, First[d.OldCode]);
    } else if (d.NextCode < kMaxCodes) {
      // A full table takes no entries until the next clear code.
      AddEntry(d, d.OldCode, First[code]);
    }
    d.OldCode = code;
    if (!EmitString(d, code)) return Ending::kEndCode;
  }
}

}  // namespace

void DecodeImage(const ImageDescriptor& image, PutLineFunction put_line, uint8_t* decode_area) {
  Decoder d{};
  d.in = Input;
  d.MinCodeSize = ReadByte(d.in);
  if (image.width == 0 || image.height == 0 || d.MinCodeSize > kMaxMinCodeSize) {
    // Nothing to draw, or codes wider than 12 bits: the data is passed over.
    SkipSubBlocks(d.in);
    Input = d.in;
    return;
  }
  d.ClearCode = 1u << d.MinCodeSize;
  d.EndCode = d.ClearCode + 1;
  ResetTable(d);
  SetRoots(d.ClearCode);

  d.line = decode_area + kLineOffset;
  d.stack = decode_area;
  d.width = image.width;
  d.stored = std::min<unsigned>(image.width, kLineBytes);
  d.height = image.height;
  d.PixelsLeft = d.width;
  d.interlaced = (image.packed & kInterlacedBit) != 0;
  d.RowStep = d.interlaced ? 8 : 1;
  d.left = image.left;
  d.top = image.top;
  d.put_line = put_line;

  if (DecodeCodes(d) == Ending::kEndCode) {
    // The rest of the current sub-block and the sub-blocks up to the
    // zero-length one.
    SkipBytes(d.in, d.block_left);
    SkipSubBlocks(d.in);
  }
  Input = d.in;
}

}  // namespace kw::gif
