// SPDX-License-Identifier: MIT
// Snapshots of what a user would see: the visible picture as an 8-bit indexed
// PNG holding the display bytes as indices, or the text screen as UTF-8
// lines, attribute lines and the cursor.
#include "pc/snapshot.h"

#include <string>
#include <string_view>

#include "pc/cp437.h"
#include "pc/picture_png.h"
#include "pc/power.h"
#include "pc/settings.h"
#include "pc/text_screen.h"
#include "pc/user_files.h"
#include "pc/video.h"

namespace pc::detail {

namespace {

// Through the links and onto the file a user's own files allow, whole or
// not at all.
void WriteFile(const std::string& path, std::string_view bytes) {
  std::string error = "the picture cannot be encoded";
  if (!bytes.empty() && ReplaceFile(path, bytes, &error)) return;
  const std::string message = "cannot write snapshot " + QuotedValue(path) + ": " + error;
  Fatal(message.c_str(), kRefusedExitCode);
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
  WriteFile(path, text);
}

}  // namespace

std::string SnapshotNameFault(std::string_view name) {
  if (name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos) {
    return "must not hold \"/\" or \"..\"";
  }
  // A file name ends at a 0 byte: the snapshot would land under another
  // name. Other control bytes would end a message's line or drive the
  // terminal of whoever lists the folder.
  if (name.find('\0') != std::string_view::npos) return "must not hold a 0 byte";
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "must not hold a control byte";
  }
  return "";
}

void WriteSnapshot(const std::string& name) {
  if (name.empty() || !SnapshotNameFault(name).empty()) {
    const std::string message = "bad snapshot name " + QuotedValue(name);
    Fatal(message.c_str(), kRefusedExitCode);
  }
  const std::string stem = GetSettings().snapshot_prefix + name;
  if (InTextMode()) {
    WriteText(stem + ".txt");
  } else {
    WriteFile(stem + ".png", PicturePng(VisiblePicture()));
  }
  CallSnapshotHook(stem);
}

}  // namespace pc::detail
