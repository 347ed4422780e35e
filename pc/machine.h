// Inside the layer: the PC's state as the backends see it, and the calls
// through which they hand in input. Everything here runs on the program's
// thread.
#pragma once

#include <cstdint>
#include <string>

namespace pc::detail {

// One key of the PC keyboard, an index into the key table (keys.h).
using Key = int;

// A key went down (or repeats, when it is already down) or up: its set-1
// bytes go to the keyboard interrupt one at a time and, on a press, its BIOS
// pair joins the type-ahead queue (shift state and Num Lock as on a PC).
void DeliverKey(Key key, bool down);
// One raw byte to the keyboard interrupt, nothing in the queue.
void DeliverByte(uint8_t byte);
// The user asked to close the program (window, SIGINT, SIGTERM, script).
void DeliverClose();

// Writes PREFIX + name + ".png" of the visible picture, or ".txt" of the
// text screen in text mode (PCHOST_SNAPSHOT gives PREFIX).
void WriteSnapshot(const std::string& name);

// What the backends show.
struct Picture {
  const uint8_t* pixels;   // width * height palette indices, row by row
  int width, height;       // 0 x 0 in text mode and without an adapter
  const uint8_t* palette;  // 256 x 3 six-bit components
};
Picture VisiblePicture();
// The picture snapshot's file alone: false, with nothing said, when it
// cannot be written.
bool WritePicturePng(const std::string& path, const Picture& picture);
bool InTextMode();
const uint8_t* TextCells();  // 80 x 25 x (character, attribute)
int CursorColumn();          // from 0
int CursorRow();             // from 0

}  // namespace pc::detail
