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
// end of the string, into room that is overwritten later. Each entry also
// keeps its prefix's prefix, so that a long string is written from two
// chains at once, 16 pixels per step.
//
// Example: with roots 0..3, ClearCode 4 and OldCode 6 standing for "1 2"
// (length 2, chunk 01 02, no prefix), code 7 = "1 2 3" gets chunk 01 02 03
// and the same (no) prefix. If code 12 stands for eight pixels and code 13
// adds a 3 to them, code 13 gets chunk 03 and prefix 12: it is written as
// chunk[13] at +8, then chunk[12] at +0.
//
// The codes are read from the data bytes of the sub-blocks gathered without
// their length bytes (up to 4,096 at a time), so that one unaligned 8-byte
// load refills the bit buffer with at least 56 bits: four codes of up to 12
// bits with no test between them. Only the last few bytes of the data are
// taken one at a time.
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

// The four interlace passes: first row and step.
constexpr uint8_t kPassStart[4] = {0, 4, 2, 1};
constexpr uint8_t kPassStep[4] = {8, 8, 4, 2};

// The string table, in static storage for the whole run: one 16-byte entry
// a code, so that a code's string is found in one cache line. The entry is
// two 8-byte words, written and read whole: a narrower store followed by a
// wider load of the same bytes (a code used right after it was made) would
// stall the processor.
struct Entry {
  uint64_t chunk;  // the last (length_less1 % 8) + 1 pixels, zeros after them
  uint64_t meta;   // length_less1 in bits 0-15, prefix in 16-31, first pixel in 32-39,
                   // the prefix's prefix in 40-55
};
static_assert(sizeof(Entry) == 16);
alignas(64) Entry g_table[kMaxCodes + 1];  // and a spare one, below

// The string's length less one, the code of the pixels before its chunk, and
// its first pixel.
constexpr unsigned LengthLess1(uint64_t meta) {
  return static_cast<unsigned>(meta & 0xFFFF);
}
constexpr unsigned Prefix(uint64_t meta) {
  return static_cast<unsigned>(meta >> 16 & 0xFFFF);
}
constexpr uint8_t First(uint64_t meta) {
  return static_cast<uint8_t>(meta >> 32);
}
constexpr unsigned Prefix2(uint64_t meta) {
  return static_cast<unsigned>(meta >> 40 & 0xFFFF);
}
constexpr uint64_t PrefixBits = uint64_t{0xFFFF} << 16;
constexpr uint64_t Prefix2Bits = uint64_t{0xFFFF} << 40;
// Set in the entries of ClearCode and EndCode, which no string uses; their
// length field is all ones, so that they are never taken for a short string.
constexpr uint64_t kControlCode = uint64_t{1} << 63;
constexpr uint64_t kControlMeta = kControlCode | 0xFFFF;
// Any of these set: the string is longer than 8 pixels, or the code is
// ClearCode or EndCode.
constexpr uint64_t kNotShort = 0xFFF8;

// The data bytes of the sub-blocks, gathered without their length bytes so
// that the bit buffer is refilled 8 bytes at a time. The 8 bytes of room in
// front keep `data_end - 8` inside the array.
constexpr unsigned kStageBytes = 4096;
alignas(64) uint8_t g_stage_area[8 + kStageBytes];
uint8_t* const g_stage = g_stage_area + 8;

// No code read: the data sub-blocks ended before the end code, or the read
// failed.
enum class Ending { kEndCode, kDataEnded };

// The decoder's state between the hot loop and its cold paths (gathering
// data, a string across rows). The loop keeps its part in locals and writes
// it back here before each call out.
struct Decoder {
  // Input: the staged data bytes [next, data_end), the file's cursor, and
  // what is left of the current sub-block in the file.
  const uint8_t* next;
  const uint8_t* data_end;
  ByteCursor in;
  unsigned block_rest;
  bool terminated;  // the zero-length sub-block has been read, or the read failed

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

// A chunk holding `pixel` as its first byte.
constexpr uint64_t ChunkOf(uint8_t pixel) {
  return std::endian::native == std::endian::little ? pixel : uint64_t{pixel} << 56;
}
// The first pixel of a chunk.
constexpr uint8_t ChunkFirst(uint64_t chunk) {
  return static_cast<uint8_t>(std::endian::native == std::endian::little ? chunk : chunk >> 56);
}

void SetRoots(unsigned clear_code) {
  for (unsigned code = 0; code < clear_code; ++code) {
    const uint8_t pixel = static_cast<uint8_t>(code);  // roots above 255 keep their low byte
    g_table[code] = Entry{ChunkOf(pixel), uint64_t{pixel} << 32};
  }
  g_table[clear_code].meta = kControlMeta;
  g_table[clear_code + 1].meta = kControlMeta;
}

// Fewer than 8 staged bytes are left: keeps them and gathers more behind
// them, up to the stage's size, the zero-length sub-block or a failed read.
// A new buffer load is read only while fewer than 8 bytes are staged, so the
// file is read no further ahead than the codes need.
[[gnu::noinline]] void GatherData(Decoder& d) {
  const size_t kept = static_cast<size_t>(d.data_end - d.next);
  std::memmove(g_stage, d.next, kept);
  uint8_t* at = g_stage + kept;
  uint8_t* const stage_end = g_stage + kStageBytes;
  while (!d.terminated && at < stage_end) {
    const bool enough = at - g_stage >= 8;
    if (d.in.next == d.in.end) {
      if (enough) break;
      d.in = RefillReadBuffer();
      if (ReadFailed) {
        d.terminated = true;
        break;
      }
    }
    if (d.block_rest == 0) {
      d.block_rest = ReadByte(d.in);
      if (d.block_rest == 0) {
        d.terminated = true;
        break;
      }
      continue;
    }
    const unsigned n = std::min({d.block_rest, static_cast<unsigned>(d.in.end - d.in.next),
                                 static_cast<unsigned>(stage_end - at)});
    std::memcpy(at, d.in.next, n);
    at += n;
    d.in.next += n;
    d.block_rest -= n;
  }
  d.next = g_stage;
  d.data_end = at;
}

// Writes the string of `code` at `out`, and up to 7 bytes of whatever past it:
// its last chunk, then the chunks before it from two chains walked side by
// side (the prefix's and the prefix's prefix's, each stepping by the prefix
// of its prefix), so that a long string waits on half as many loads.
[[gnu::noinline]] void UnpackString(unsigned code, uint8_t* out) {
  const uint64_t meta = g_table[code].meta;
  unsigned steps = LengthLess1(meta) / 8;  // chunks before the last one
  uint8_t* chunk_at = out + 8 * steps;
  std::memcpy(chunk_at, &g_table[code].chunk, 8);
  unsigned near = Prefix(meta), far = Prefix2(meta);  // the chunks 8 and 16 pixels back
  for (; steps >= 2; steps -= 2) {
    chunk_at -= 16;
    std::memcpy(chunk_at + 8, &g_table[near].chunk, 8);
    std::memcpy(chunk_at, &g_table[far].chunk, 8);
    near = Prefix2(g_table[near].meta);
    far = Prefix2(g_table[far].meta);
  }
  if (steps == 1) std::memcpy(chunk_at - 8, &g_table[near].chunk, 8);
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
  unsigned left = LengthLess1(g_table[code].meta) + 1u;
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

uint64_t Load64LittleEndian(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The entry of the previous code's string plus `pixel`: one longer, the same
// first pixel and, unless the pixel starts a new chunk, the same prefixes.
// Bytes past a chunk's pixels are 0, so the pixel is or-ed into place.
[[gnu::always_inline]] inline void AddEntry(uint64_t old_chunk, uint64_t old_meta,
                                            unsigned old_code, uint8_t pixel, uint64_t& chunk,
                                            uint64_t& meta) {
  meta = old_meta + 1;
  // 8 times the pixels before it in its chunk: the shift that puts it in
  // place (shifts take their count modulo 64, so the mask costs nothing).
  const unsigned shift = 8 * static_cast<unsigned>(meta) & 63;
  if (shift != 0) [[likely]] {
    if constexpr (std::endian::native == std::endian::little) {
      chunk = old_chunk | uint64_t{pixel} << shift;
    } else {
      chunk = old_chunk | ChunkOf(pixel) >> shift;
    }
  } else {
    chunk = ChunkOf(pixel);
    meta = (meta & ~(PrefixBits | Prefix2Bits)) | uint64_t{old_code} << 16 |
           uint64_t{Prefix(old_meta)} << 40;
  }
}

// Steps a to g until the end code, the end of the rows, damaged data or the
// end of the data. What every code touches lives in locals: the bit buffer,
// the input and output positions, the table's counters and the previous
// code's entry; they go back into `d` only around the cold calls. ClearCode
// and EndCode are told apart by their entries, so only one comparison (with
// NextCode) comes before a code's entry is read.
Ending DecodeCodes(Decoder& d) {
  uint64_t bits = 0;       // bits held, least significant first; more above bit_count
  unsigned bit_count = 0;  // how many of them are counted
  const uint8_t* next = d.next;
  const uint8_t* wide_end = d.data_end - 8;  // 8 bytes can be loaded at or before it
  uint8_t* out = d.out;
  uint8_t* fast_end = d.fast_end;
  unsigned code_size = 0, code_mask = 0;
  // The next table code; 0 just after a clear code, which sends the first
  // code of a table (it adds no entry) down the rare path too.
  unsigned next_code = 0;
  unsigned old_code = 0;                 // the previous code
  uint64_t old_chunk = 0, old_meta = 0;  // and its entry

  const auto reset_table = [&] {
    code_size = d.MinCodeSize + 1;
    code_mask = 2 * d.ClearCode - 1;
    next_code = 0;
  };
  reset_table();
  // NextCode has passed the widest code of CodeSize bits: codes one bit
  // wider, up to 12 bits; past that the table is full and NextCode stays at
  // its spare entry.
  const auto widen_codes = [&] {
    if (code_size < kMaxCodeSize) {
      ++code_size;
      code_mask = code_mask * 2 + 1;
    } else {
      next_code = kMaxCodes;
    }
  };

  Ending ending = Ending::kEndCode;
  const auto finish = [&](Ending how) {
    ending = how;
    return true;
  };
  // One code: its entry, the entry it adds, its string. True when the image
  // ends here (`ending` says how).
  const auto step = [&]() __attribute__((always_inline)) {
    const unsigned code = static_cast<unsigned>(bits) & code_mask;
    bits >>= code_size;
    bit_count -= code_size;

    uint64_t chunk, meta;  // this code's entry
    if (code >= next_code) [[unlikely]] {
      if (next_code == 0) {
        // The first code of a table: a root, a clear or end code. A table
        // code that refers to nothing yet is damaged data: it ends the
        // image.
        if (code == d.EndCode || code > d.EndCode) return finish(Ending::kEndCode);
        if (code == d.ClearCode) return false;  // runs of clear codes count as one
        next_code = d.ClearCode + 2;
        chunk = g_table[code].chunk;
        meta = g_table[code].meta;
      } else {
        // Only NextCode itself may be ahead of the table: OldCode's string
        // plus its own first pixel. A code past it is damaged data.
        if (code > next_code) return finish(Ending::kEndCode);
        AddEntry(old_chunk, old_meta, old_code, First(old_meta), chunk, meta);
        g_table[next_code] = {chunk, meta};
        if (++next_code > code_mask) [[unlikely]]
          widen_codes();
      }
    } else {
      chunk = g_table[code].chunk;
      meta = g_table[code].meta;
      if (meta & kControlCode) [[unlikely]] {
        if (code == d.EndCode) return finish(Ending::kEndCode);
        reset_table();
        return false;
      }
      uint64_t added_chunk, added_meta;
      AddEntry(old_chunk, old_meta, old_code, First(meta), added_chunk, added_meta);
      // A full table takes no entries until the next clear code: they go
      // to the spare entry past its end.
      g_table[next_code] = {added_chunk, added_meta};
      if (++next_code > code_mask) [[unlikely]]
        widen_codes();
    }
    old_code = code;
    old_chunk = chunk;
    old_meta = meta;

    // The string, written in place when it ends inside the row, short of
    // its end. Signed: `out` is past `fast_end` once a wide row has filled
    // the buffer.
    const unsigned length = LengthLess1(meta) + 1u;
    if (static_cast<ptrdiff_t>(length) < fast_end - out) [[likely]] {
      if (length <= 8) {
        std::memcpy(out, &chunk, 8);
      } else {
        UnpackString(code, out);
      }
      out += length;
    } else {
      d.out = out;
      const bool more_rows = EmitAcrossRows(d, code);
      out = d.out;
      fast_end = d.fast_end;
      if (!more_rows) return finish(Ending::kEndCode);
    }
    return false;
  };

  // The common code of a photograph, taken only where four of them in a row
  // can neither widen the codes nor reach the end of the row: a table code
  // of up to 8 pixels, written with one store. False, with nothing read,
  // for any other code, which `step` then takes.
  const auto quick = [&]() __attribute__((always_inline)) {
    const unsigned code = static_cast<unsigned>(bits) & code_mask;
    if (code >= next_code) [[unlikely]]
      return false;
    const uint64_t chunk = g_table[code].chunk, meta = g_table[code].meta;
    if (meta & kNotShort) [[unlikely]]
      return false;
    bits >>= code_size;  // bit_count is brought down once for the group
    std::memcpy(out, &chunk, 8);
    out += LengthLess1(meta) + 1u;
    uint64_t added_chunk, added_meta;
    AddEntry(old_chunk, old_meta, old_code, ChunkFirst(chunk), added_chunk, added_meta);
    g_table[next_code] = {added_chunk, added_meta};
    ++next_code;
    old_code = code;
    old_chunk = chunk;
    old_meta = meta;
    return true;
  };

  for (;;) {
    if (next <= wide_end) [[likely]] {
      // Refill: 8 bytes loaded and as many whole ones counted as fit: at
      // least 56 bits, four codes of up to 12. The bits above bit_count are
      // the bytes after `next`, so or-ing them in again at the next refill
      // changes nothing.
      bits |= Load64LittleEndian(next) << bit_count;
      next += (63 - bit_count) >> 3;
      bit_count |= 56;
      // Four short strings end at most 32 pixels on, and four entries leave
      // NextCode at most at code_mask. After a long string (a flat picture)
      // the next is likely long too, and the quick path is not tried.
      if (next_code + 4 <= code_mask && fast_end - out > 32 && !(old_meta & kNotShort)) [[likely]] {
        unsigned taken = 0;
        const bool all = quick() && (++taken, quick()) && (++taken, quick()) &&
                         (++taken, quick()) && (++taken, true);
        bit_count -= taken * code_size;
        if (all) continue;
        // A code the quick path declines leaves the group: it and the rest
        // of the four go through `step` (the bits for them are there), and
        // what the group relies on is tested again at the next refill.
        bool ended = false;
        for (unsigned rest = 4 - taken; rest > 0 && !ended; --rest) ended = step();
        if (ended) break;
        continue;
      }
      if (step() || step() || step() || step()) break;
      continue;
    }
    if (bit_count < code_size) {
      d.next = next;
      if (!d.terminated) GatherData(d);
      next = d.next;
      wide_end = d.data_end - 8;
      if (next <= wide_end) continue;
      // The last few bytes of the data: one at a time.
      while (bit_count < code_size) {
        if (next == d.data_end) {
          ending = Ending::kDataEnded;
          break;
        }
        bits |= static_cast<uint64_t>(*next++) << bit_count;
        bit_count += 8;
      }
      if (bit_count < code_size) break;
    }
    if (step()) break;
  }
  d.next = next;
  d.out = out;
  return ending;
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
  d.next = g_stage;
  d.data_end = g_stage;
  d.in = Input;
  d.ClearCode = 1u << d.MinCodeSize;
  d.EndCode = d.ClearCode + 1;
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
  if (ending == Ending::kEndCode && !d.terminated && !ReadFailed) {
    // The rest of the current sub-block (the staged bytes are already out
    // of the file) and the sub-blocks up to the zero-length one.
    SkipBytes(d.in, d.block_rest);
    SkipSubBlocks(d.in);
  }
  Input = d.in;
}

}  // namespace kw::gif
