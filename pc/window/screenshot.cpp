// SPDX-License-Identifier: MIT
// The screenshot key's file: the layer's snapshot writer, a name that never
// replaces an earlier picture, and no way for a failure to end the program.
#include "pc/window/screenshot.h"

#include <cstdio>

#include "pc/picture_png.h"
#include "pc/platform.h"
#include "pc/settings.h"
#include "pc/user_files.h"

namespace pc::window {

std::string ScreenshotName(const std::string& prefix, const std::tm& when, int number) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", when.tm_year + 1900,
                when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  return prefix + stamp + (number > 1 ? "-" + std::to_string(number) : "") + ".png";
}

void SaveScreenshot(const detail::Picture& picture) {
  if (picture.width <= 0 || picture.height <= 0) return;  // a text screen in a terminal
  const std::time_t now = std::time(nullptr);
  std::tm when{};
  detail::LocalTimeOf(now, &when);
  const std::string& prefix = detail::GetSettings().snapshot_prefix;
  // The name is taken in the same step that gives the file its bytes, so
  // that two pictures of one second (or two programs) never write over each
  // other, and no link at the name is written through.
  const std::string bytes = detail::PicturePng(picture);
  std::string error = "the picture cannot be encoded";
  std::string path = ScreenshotName(prefix, when, 1);
  bool taken = !bytes.empty();
  for (int number = 1; taken && number <= 100; ++number) {
    path = ScreenshotName(prefix, when, number);
    if (WriteNewFile(path, bytes, &error, &taken)) return;
  }
  std::fprintf(stderr, "pc: cannot write screenshot %s: %s\n", detail::QuotedValue(path).c_str(),
               error.c_str());
}

}  // namespace pc::window
