// SPDX-License-Identifier: MIT
// The real programs on the test program's X server, compared with headless
// runs: the server, with openbox on it for a desktop, the programs started
// in a window, the game's way out, and screenshots compared with headless
// snapshots where the stretch's filter does not decide the answer.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/png_image.h"
#include "tests/support/processes.h"
#include "tests/support/run_program.h"
#include "tests/support/window_shot.h"
#include "tests/support/x_display.h"

namespace xserver_test {

// The harness speaks the support library's calls.
using support::FindWindow;
using support::Keys;
using support::kWholeScreen;
using support::Shot;
using support::ShotUntil;
using support::TakeShot;
using support::TitleBecomes;
using support::TitleOf;
using support::WindowEnvironment;
using Folder = support::TempFolder;

// The suite's X server, started at the first call ("" and the reason in
// *error where Xvfb, xdotool or xwd is missing).
const std::string& Display(std::string* error);
// Called before the first Display(): the server runs a window manager,
// openbox, as a desktop does (Display() then fails where it is missing).
void UseWindowManager();

// A test on that server: skipped, with the reason, where it cannot start.
class XServerTest : public testing::Test {
 protected:
  void SetUp() override;
};

// The same with a folder of its own holding a copy of the game
// (support::PlaceGame).
class GameFolderTest : public XServerTest {
 protected:
  void SetUp() override;
  Folder folder;
};

// Writes KW's small fixture picture into dir as pic.gif.
void PlacePicture(const std::string& dir);

// A test with a folder of its own holding that picture.
class PictureFolderTest : public XServerTest {
 protected:
  void SetUp() override;
  Folder folder;
};

// Starts `argv` in folder `dir` with WindowEnvironment(extra).
pid_t StartIn(const std::string& dir, const std::vector<std::string>& argv,
              const support::Environment& extra = {});

// The game's way out: Esc for the instructions, the game and the table,
// each held a tenth of a second, until the program ends; its exit code
// (-1 when it did not end).
int EndWithEscapes(pid_t game, const std::string& window);

// A headless run of `program pic` in `dir` with the key script `keys`.
support::RunResult Headless(const std::string& dir, const std::string& program,
                            const std::string& keys);
// KW's picture of `dir`/pic.gif as headless shows it, read into *snap.
bool HeadlessPicture(const std::string& dir, support::IndexedImage* snap, std::string* error);

// A window manager (openbox) on the suite's server for as long as it lives,
// for a test that looks at the same program bare and managed.
class WindowManager {
 public:
  // False, with the reason, where it is missing or did not take the screen.
  bool Start(std::string* error);
  ~WindowManager();

 private:
  pid_t pid_ = -1;
};

// A headless snapshot's RGB at a picture pixel.
uint32_t Rgb(const support::IndexedImage& image, int x, int y);

// Where a picture pixel's centre lands in a window of `shot`'s size: the
// picture fills the largest 4:3 rectangle, centred.
struct Placement {
  int left, top, width, height;  // the picture's rectangle in the window
  int picture_width, picture_height;
  int X(int x) const;
  int Y(int y) const;
};
Placement PlaceIn(const Shot& shot, int picture_width, int picture_height);

// A rectangle of picture pixels, both ends included.
struct Area {
  int x0, y0, x1, y1;
};

// Compares the window with a headless snapshot of the same moment over
// `areas`, only where the answer does not depend on the filter of the
// stretch (the picture pixel's 3 x 3 neighbourhood is of one kind):
// - `exact` pixels (the snapshot's index passes `exact`) must have the
//   snapshot's colour, within a few levels;
// - every other pixel must be black where the neighbourhood is black and
//   not black where it is all not black.
struct Comparison {
  int exact_checked = 0, exact_wrong = 0;
  int mask_checked = 0, mask_wrong = 0;
  std::string first_wrong;  // "x,y: want ..., got ..."
};
Comparison Compare(const Shot& shot, const support::IndexedImage& snap,
                   const std::vector<Area>& areas, const std::function<bool(uint8_t)>& exact);

// True when the screenshot `screen` of the whole 1280 x 1024 screen shows
// `snap` whole: every pixel that does not depend on the stretch's filter as
// the snapshot has it, in the largest 4:3 rectangle, and black all around.
// Else false, with the first difference in *why.
bool ShowsWholePicture(const Shot& screen, const support::IndexedImage& snap, std::string* why);
// Screenshots of the whole screen until one shows `snap` whole (true) or 20 s
// passed (false, with the last difference in *why).
bool AwaitWholePicture(const support::IndexedImage& snap, std::string* why);

bool IsBlack(uint32_t rgb);
// Equal but for the few levels that the stretch's rounding may change.
bool SameColour(uint32_t a, uint32_t b);

// SDL's message box titled exactly `title` (its title is of a type xdotool
// does not read, so xwininfo looks): its id, "" after `timeout_ms` or where
// xwininfo is missing.
std::string FindMessageBox(const std::string& title, int timeout_ms = 20000);
// Runs `argv` in `dir` with WindowEnvironment(extra), which fails before its
// window with a message box titled `title`: the box found (false in *boxed
// where none came) and closed, the program's exit code (-1 when it did not
// end) and its standard error in *err.
int RunThroughMessageBox(const std::string& dir, const std::vector<std::string>& argv,
                         const support::Environment& extra, const std::string& title, bool* boxed,
                         std::string* err);

}  // namespace xserver_test
