// SPDX-License-Identifier: MIT
// ShowPicture: the picture file and the display around the GIF reader. The
// file is read through the host's file calls in place of DOS's; every result
// other than the trailer ends the run with its message.
#include "viewer/gif.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

int g_picture_file = -1;

long ReadPictureFile(uint8_t* buffer, unsigned size) {
  for (;;) {
    const ssize_t got = ::read(g_picture_file, buffer, size);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
  }
}

// The name as DOS's string output would write it: up to its end or a "$".
void WritePictureName() {
  char text[sizeof PictureName + 1];
  const size_t length = strnlen(PictureName, sizeof PictureName - 1);
  std::memcpy(text, PictureName, length);
  text[length] = '$';
  pc::WriteString(text);
}

// Only a regular file is a picture: a FIFO would hold the open (and every
// read) until someone wrote to it, and a device may act on being opened.
int OpenPicture() {
  const int fd = pc::detail::OpenToReadWithoutWaiting(PictureName);
  struct stat info;
  if (fd < 0 || (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))) return fd;
  ::close(fd);
  return -1;
}

}  // namespace

void ShowPicture() {
  g_picture_file = OpenPicture();
  if (g_picture_file < 0) {
    WritePictureName();
    ExplainedExit(kMissingPictureMessage);
  }
  const gif::GifHooks hooks = {ReadPictureFile, PlacePicture, EnterPictureMode, LoadPalette,
                               PutLine};
  switch (gif::ReadGif(hooks, ReadBuffer, DecodeArea)) {
    case gif::GifResult::kTrailer:
      ::close(g_picture_file);
      g_picture_file = -1;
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
