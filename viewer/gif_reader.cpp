// SPDX-License-Identifier: MIT
// The GIF file's structure: signature and screen descriptor, colour tables,
// and the loop over padding, extension, image and trailer blocks.
#include "viewer/gif_reader.h"

#include <cstring>

namespace kw::gif {

uint8_t ScreenDescriptor[13];
uint8_t GlobalPalette[256 * 3];
unsigned GlobalCount = 0;
uint8_t LocalPalette[256 * 3];
ImageDescriptor Image;

namespace {

constexpr uint8_t kTableBit = 0x80;  // in both packed bytes: a colour table follows
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;

uint16_t Word(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// 2 shifted left by the table-size bits: 2 to 256 entries.
unsigned TableCount(uint8_t packed) {
  return 2u << (packed & 7);
}

// Reads a colour table of `count` entries, each component shifted to 6 bits.
void ReadPalette(uint8_t* palette, unsigned count) {
  ReadBytes(palette, count * 3);
  for (unsigned i = 0; i < count * 3; ++i) palette[i] >>= 2;
}

bool IsGifSignature(const uint8_t* signature) {
  return std::memcmp(signature, "GIF87a", 6) == 0 || std::memcmp(signature, "GIF89a", 6) == 0;
}

void ReadImage(const GifHooks& hooks, uint8_t* decode_area) {
  uint8_t bytes[9];
  ReadBytes(bytes, sizeof bytes);
  Image = {Word(bytes), Word(bytes + 2), Word(bytes + 4), Word(bytes + 6), bytes[8]};
  if (ReadFailed) return;
  hooks.load_palette(GlobalPalette, GlobalCount);
  if (Image.packed & kTableBit) {
    const unsigned count = TableCount(Image.packed);
    ReadPalette(LocalPalette, count);
    if (ReadFailed) return;
    hooks.load_palette(LocalPalette, count);
  }
  DecodeImage(Image, hooks.put_line, decode_area);
}

}  // namespace

GifResult ReadGif(const GifHooks& hooks, uint8_t* read_buffer, uint8_t* decode_area) {
  StartInput(hooks.read, read_buffer);
  ReadBytes(ScreenDescriptor, sizeof ScreenDescriptor);
  if (ReadFailed) return GifResult::kReadError;
  if (!IsGifSignature(ScreenDescriptor)) return GifResult::kNotGif;
  hooks.place_picture(Word(ScreenDescriptor + 6), Word(ScreenDescriptor + 8));

  const uint8_t packed = ScreenDescriptor[10];
  GlobalCount = (packed & kTableBit) ? TableCount(packed) : 0;
  ReadPalette(GlobalPalette, GlobalCount);
  // A file error is reported before a missing adapter.
  if (ReadFailed) return GifResult::kReadError;
  hooks.enter_picture_mode();

  for (;;) {
    const uint8_t block = ReadByte();
    if (ReadFailed) return GifResult::kReadError;
    switch (block) {
      case 0:
        break;
      case kTrailer:
        return GifResult::kTrailer;
      case kExtension:
        ReadByte();  // the label: no extension has any effect
        SkipSubBlocks(Input);
        break;
      case kImageSeparator:
        ReadImage(hooks, decode_area);
        break;
      default:
        return GifResult::kUnknownBlock;
    }
  }
}

}  // namespace kw::gif
