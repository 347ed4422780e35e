// SPDX-License-Identifier: MIT
// GIF87a writing. The LZW encoder keeps the string table as a child array:
// entry [code * 256 + pixel] is the code of the string code + pixel, 0 when
// it is not in the table yet. Codes are packed least significant bit first
// into data sub-blocks of at most 255 bytes.
//
// Code widths follow the decoder: it adds each entry one code later than the
// encoder, so the encoder widens its codes once the entry it has just added
// no longer fits the width, and sends a clear code when entry 4095 is taken.
#include "tools/gif_writer.h"

#include <algorithm>

namespace tools {
namespace {

constexpr unsigned kMinCodeSize = 8;
constexpr unsigned kClearCode = 1u << kMinCodeSize;
constexpr unsigned kEndCode = kClearCode + 1;
constexpr unsigned kMaxCodes = 4096;

class BitPacker {
 public:
  explicit BitPacker(std::string* out) : out_(out) {}
  void Put(unsigned code, unsigned width) {
    bits_ |= static_cast<uint32_t>(code) << held_;
    held_ += width;
    while (held_ >= 8) {
      PutByte(static_cast<uint8_t>(bits_));
      bits_ >>= 8;
      held_ -= 8;
    }
  }
  // Flushes the last partial byte and the last sub-block, then the
  // zero-length sub-block that ends the data.
  void Finish() {
    if (held_ > 0) PutByte(static_cast<uint8_t>(bits_));
    FlushBlock();
    out_->push_back('\0');
  }

 private:
  void PutByte(uint8_t byte) {
    block_.push_back(static_cast<char>(byte));
    if (block_.size() == 255) FlushBlock();
  }
  void FlushBlock() {
    if (block_.empty()) return;
    out_->push_back(static_cast<char>(block_.size()));
    out_->append(block_);
    block_.clear();
  }
  std::string* out_;
  std::string block_;
  uint32_t bits_ = 0;
  unsigned held_ = 0;
};

void PutWord(std::string* out, uint16_t value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>(value >> 8));
}

void EncodePixels(const std::vector<uint8_t>& pixels, std::string* out) {
  std::vector<uint16_t> child(kMaxCodes * 256, 0);
  BitPacker packer(out);
  unsigned width = kMinCodeSize + 1;
  unsigned next = kEndCode + 1;
  packer.Put(kClearCode, width);
  if (pixels.empty()) {
    packer.Put(kEndCode, width);
    packer.Finish();
    return;
  }
  unsigned prefix = pixels[0];
  for (size_t i = 1; i < pixels.size(); ++i) {
    const uint8_t pixel = pixels[i];
    const uint16_t known = child[prefix * 256 + pixel];
    if (known != 0) {
      prefix = known;
      continue;
    }
    packer.Put(prefix, width);
    child[prefix * 256 + pixel] = static_cast<uint16_t>(next);
    ++next;
    if (next == kMaxCodes) {
      packer.Put(kClearCode, width);
      std::fill(child.begin(), child.end(), uint16_t{0});
      width = kMinCodeSize + 1;
      next = kEndCode + 1;
    } else if (next > (1u << width)) {
      ++width;
    }
    prefix = pixel;
  }
  packer.Put(prefix, width);
  packer.Put(kEndCode, width);
  packer.Finish();
}

}  // namespace

std::string EncodeGif(const Picture& picture) {
  std::string out = "GIF87a";
  PutWord(&out, picture.width);
  PutWord(&out, picture.height);
  out.push_back(static_cast<char>(0xF7));  // global table of 256, 8-bit colour
  out.push_back('\0');                     // background index
  out.push_back('\0');                     // no aspect ratio
  for (size_t i = 0; i < 256 * 3; ++i) {
    out.push_back(static_cast<char>(i < picture.palette.size() ? picture.palette[i] : 0));
  }
  out.push_back(',');
  PutWord(&out, 0);
  PutWord(&out, 0);
  PutWord(&out, picture.width);
  PutWord(&out, picture.height);
  out.push_back('\0');  // no local table, not interlaced
  out.push_back(static_cast<char>(kMinCodeSize));
  EncodePixels(picture.pixels, &out);
  out.push_back(';');
  return out;
}

}  // namespace tools
