// SPDX-License-Identifier: MIT
// The screenshot key (F12): the visible picture written as a PNG like the
// snapshots, named after the time it was taken; the program never sees it.
#pragma once

#include <ctime>
#include <string>

#include "pc/video.h"

namespace pc::window {

// PREFIX + YYYYMMDD-HHMMSS + ".png" for that local time, or with "-2",
// "-3", ... before ".png" for a further picture in the same second.
std::string ScreenshotName(const std::string& prefix, const std::tm& when, int number);

// Writes `shown` (ShownPicture) under the first free name (PREFIX from
// PCHOST_SNAPSHOT); a file that cannot be written is said in one line on
// standard error, and the program goes on.
void SaveScreenshot(const detail::Picture& shown);

}  // namespace pc::window
