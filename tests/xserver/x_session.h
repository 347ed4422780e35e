// The real programs on a private X server: one server for a test program,
// the children's environment, finding a program's window, keys through
// xdotool, and screenshots (xwd, converted by ImageMagick) read back as RGB.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/run_program.h"
#include "tests/window/processes.h"

namespace xserver_test {

// A private folder, removed with everything in it when it goes.
struct Folder {
  std::string dir = e2e::MakeTempDir();
  Folder() = default;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();
};

// A window's picture: 0xRRGGBB pixels, row by row.
struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The suite's X server, started at the first call ("" and the reason in
// *error where Xvfb, xdotool, xwd or convert is missing).
const std::string& Display(std::string* error);
// Called before the first Display(): the server runs a window manager,
// openbox, as a desktop does (Display() then fails where it is missing).
void UseWindowManager();

// The environment of a program on that server: the window backend, no audio
// device, and the sanitizer's leak check off (the X and GL libraries leave
// allocations behind at exit).
std::vector<std::string> WindowEnv(const window_test::Environment& extra = {});

// Starts `argv` in folder `dir` with WindowEnv(extra).
pid_t StartIn(const std::string& dir, const std::vector<std::string>& argv,
              const window_test::Environment& extra = {});

// The visible window titled exactly `title` ("" after `timeout_ms`).
std::string FindWindow(const std::string& title, int timeout_ms = 20000);
// Focuses `window`, then runs `xdotool ARGS...`; true when both worked.
bool Keys(const std::string& window, const std::vector<std::string>& args);
// The game's way out: Esc for the instructions, the game and the table,
// each held a tenth of a second, until the program ends; its exit code
// (-1 when it did not end).
int EndWithEscapes(pid_t game, const std::string& window);
// The window's title ("" when it cannot be read).
std::string TitleOf(const std::string& window);
// Waits up to `timeout_ms` for the window's title to be `title`.
bool TitleBecomes(const std::string& window, const std::string& title, int timeout_ms = 5000);
// For TakeShot and ShotUntil: the whole screen, as the user sees it.
inline constexpr char kWholeScreen[] = "root";
// A screenshot of `window`; false when xwd or convert failed.
bool TakeShot(const std::string& window, Shot* shot);
// Screenshots until `good` holds for one (true) or `timeout_ms` passed
// (false, the last screenshot in *shot).
bool ShotUntil(const std::string& window, const std::function<bool(const Shot&)>& good,
               int timeout_ms, Shot* shot);

// The project's program `name` in the build.
std::string Program(const std::string& name);

// A headless run of `program pic` in `dir` with the key script `keys`.
e2e::RunResult Headless(const std::string& dir, const std::string& program,
                        const std::string& keys);
// KW's picture of `dir`/pic.gif as headless shows it, read into *snap.
bool HeadlessPicture(const std::string& dir, e2e::IndexedImage* snap, std::string* error);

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
uint32_t Rgb(const e2e::IndexedImage& image, int x, int y);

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
Comparison Compare(const Shot& shot, const e2e::IndexedImage& snap, const std::vector<Area>& areas,
                   const std::function<bool(uint8_t)>& exact);

// True when the screenshot `screen` of the whole 1280 x 1024 screen shows
// `snap` whole: every pixel that does not depend on the stretch's filter as
// the snapshot has it, in the largest 4:3 rectangle, and black all around.
// Else false, with the first difference in *why.
bool ShowsWholePicture(const Shot& screen, const e2e::IndexedImage& snap, std::string* why);
// Screenshots of the whole screen until one shows `snap` whole (true) or 20 s
// passed (false, with the last difference in *why).
bool AwaitWholePicture(const e2e::IndexedImage& snap, std::string* why);

bool IsBlack(uint32_t rgb);
// Equal but for the few levels that the stretch's rounding may change.
bool SameColour(uint32_t a, uint32_t b);

}  // namespace xserver_test
