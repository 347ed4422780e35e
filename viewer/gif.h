// SPDX-License-Identifier: MIT
// The GIF reader: a streaming LZW decoder that hands every completed row to
// PutLine while the file is read.
#pragma once

namespace kw {

// Opens PictureName, sets the mode for its size, draws every image block and
// returns at the trailer; every failure ends the run itself.
void ShowPicture();

}  // namespace kw
