// Snapshots of what a user would see: the visible picture as an 8-bit indexed
// PNG holding the display bytes as indices, or the text screen as UTF-8
// lines, attribute lines and the cursor.
#include <png.h>

#include <cstdio>
#include <string>

#include "pc/cp437.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/settings.h"
#include "pc/state.h"
#include "pc/text_screen.h"

namespace pc::detail {

namespace {

[[noreturn]] void CannotWrite(const std::string& path) {
  const std::string message = "cannot write snapshot " + QuotedValue(path);
  Fatal(message.c_str(), kRefusedExitCode);
}

}  // namespace

bool WritePicturePng(const std::string& path, const Picture& picture) {
  // Six-bit DAC components to eight bits, rounded to nearest (63 -> 255).
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i].red = static_cast<png_byte>((picture.palette[i * 3] * 255 + 31) / 63);
    colours[i].green = static_cast<png_byte>((picture.palette[i * 3 + 1] * 255 + 31) / 63);
    colours[i].blue = static_cast<png_byte>((picture.palette[i * 3 + 2] * 255 + 31) / 63);
  }
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 256;
  const bool ok =
      png_image_write_to_file(&image, path.c_str(), 0, picture.pixels, picture.width, colours) != 0;
  png_image_free(&image);
  return ok;
}

namespace {

void WritePicture(const std::string& path, const Picture& picture) {
  if (!WritePicturePng(path, picture)) CannotWrite(path);
}

void WriteText(const std::string& path) {
  const uint8_t* cells = TextCells();
  std::string text;
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      AppendCp437(text, cells[(row * kTextColumns + column) * 2]);
    }
    text += '\n';
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const uint8_t attribute = cells[(row * kTextColumns + column) * 2 + 1];
      text += kHex[attribute >> 4];
      text += kHex[attribute & 0x0F];
    }
    text += '\n';
  }
  text +=
      "cursor " + std::to_string(CursorColumn() + 1) + " " + std::to_string(CursorRow() + 1) + "\n";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) CannotWrite(path);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written) CannotWrite(path);
}

}  // namespace

void WriteSnapshot(const std::string& name) {
  // A snapshot stays inside the prefix's folder.
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
    const std::string message = "bad snapshot name " + QuotedValue(name);
    Fatal(message.c_str(), kRefusedExitCode);
  }
  const std::string stem = GetSettings().snapshot_prefix + name;
  if (InTextMode()) {
    WriteText(stem + ".txt");
  } else {
    WritePicture(stem + ".png", VisiblePicture());
  }
  CallSnapshotHook(stem);
}

}  // namespace pc::detail
