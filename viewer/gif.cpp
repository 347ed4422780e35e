// SPDX-License-Identifier: MIT
// ShowPicture: the picture file and the display around the GIF reader. The
// file is read through the host's file calls in place of DOS's; every result
// other than the trailer ends the run with its message.
#include "viewer/gif.h"

#include <cstdio>
#include <cstring>

#include "pc/dos.h"
#include "pc/platform.h"
#include "viewer/gif_reader.h"
#include "viewer/kw.h"
#include "viewer/kw_exit.h"
#include "viewer/kw_messages.h"
#include "viewer/modes.h"

namespace kw {

namespace {

std::FILE* g_picture_file = nullptr;

long ReadPictureFile(uint8_t* buffer, unsigned size) {
  const size_t got = std::fread(buffer, 1, size, g_picture_file);
  if (got == 0 && std::ferror(g_picture_file)) return -1;
  return static_cast<long>(got);
}

// The name as DOS's string output would write it: up to its end or a "$".
void WritePictureName() {
  char text[sizeof PictureName + 1];
  const size_t length = strnlen(PictureName, sizeof PictureName - 1);
  std::memcpy(text, PictureName, length);
  text[length] = '$';
  pc::WriteString(text);
}

}  // namespace

void ShowPicture() {
  // In binary mode: Windows' text mode would read CR LF as LF and end the
  // picture at its first Ctrl+Z byte. The name is UTF-8, as the command
  // line's arguments are taken.
  g_picture_file = pc::detail::OpenFileUtf8(PictureName, "rb");
  if (g_picture_file == nullptr) {
    WritePictureName();
    ExplainedExit(kMissingPictureMessage);
  }
  const gif::GifHooks hooks = {ReadPictureFile, PlacePicture, EnterPictureMode, LoadPalette,
                               PutLine};
  switch (gif::ReadGif(hooks, ReadBuffer, DecodeArea)) {
    case gif::GifResult::kTrailer:
      std::fclose(g_picture_file);
      g_picture_file = nullptr;
      return;
    case gif::GifResult::kReadError:
      FatalExit(kReadErrorMessage);
    case gif::GifResult::kNotGif:
      FatalExit(kNotGifMessage);
    case gif::GifResult::kUnknownBlock:
      FatalExit(kNoImageBlockMessage);
  }
  FatalExit(kReadErrorMessage);
}

}  // namespace kw
