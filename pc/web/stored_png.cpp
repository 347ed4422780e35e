// SPDX-License-Identifier: MIT
// The picture snapshot's file where there is no libpng (the web build): the
// same 8-bit indexed PNG, its image data kept in stored (uncompressed)
// deflate blocks, which every PNG reader takes. Larger files, same pixels.
// The web build links this in the place of pc/picture_png.cpp.
#include "pc/picture_png.h"

#include <algorithm>
#include <string>
#include <vector>

#include "pc/video.h"

namespace pc::detail {
namespace {

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks: each at most 65,535 bytes, its length and
// the length's complement little-endian, then the Adler-32 of the whole.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t length = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + length == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(length & 0xFF));
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(~length & 0xFF));
    out.push_back(static_cast<uint8_t>((~length >> 8) & 0xFF));
    out.insert(out.end(), raw.begin() + static_cast<long>(at),
               raw.begin() + static_cast<long>(at + length));
    at += length;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  Put32(out, (b << 16) | a);
  return out;
}

}  // namespace

std::string PicturePng(const Picture& picture) {
  if (picture.width <= 0 || picture.height <= 0) return "";
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Put32(header, static_cast<uint32_t>(picture.width));
  Put32(header, static_cast<uint32_t>(picture.height));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit palette indices, no interlace
  Chunk(file, "IHDR", header);
  std::vector<uint8_t> palette(256 * 3);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = EightBitComponent(picture.palette[i]);
  Chunk(file, "PLTE", palette);
  std::vector<uint8_t> rows;
  const size_t width = static_cast<size_t>(picture.width);
  rows.reserve((width + 1) * static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    rows.push_back(0);  // filter: none
    const uint8_t* row = picture.pixels + static_cast<size_t>(y) * width;
    rows.insert(rows.end(), row, row + width);
  }
  Chunk(file, "IDAT", StoredZlib(rows));
  Chunk(file, "IEND", {});
  return std::string(file.begin(), file.end());
}

}  // namespace pc::detail
