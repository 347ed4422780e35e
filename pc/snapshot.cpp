// SPDX-License-Identifier: MIT
// Snapshots of what a user would see: the visible picture as an 8-bit indexed
// PNG holding the display bytes as indices, or the text screen as UTF-8
// lines, attribute lines and the cursor.
#include "pc/snapshot.h"

#include <cstdio>
#include <string>

#include "pc/cp437.h"
#include "pc/picture_png.h"
#include "pc/power.h"
#include "pc/settings.h"
#include "pc/text_screen.h"
#include "pc/video.h"

namespace pc::detail {

namespace {

[[noreturn]] void CannotWrite(const std::string& path) {
  const std::string message = "cannot write snapshot " + QuotedValue(path);
  Fatal(message.c_str(), kRefusedExitCode);
}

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
