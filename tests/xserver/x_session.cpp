// SPDX-License-Identifier: MIT
// The X server harness of the real-program tests, on the support library's
// server and windows: openbox started beside the server where a desktop is
// wanted, and the comparisons of screenshots with headless snapshots.
#include "tests/xserver/x_session.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/close_request.h"
#include "tests/support/game_files.h"
#include "tests/support/wait.h"

namespace xserver_test {
namespace {

using support::RunCommand;

// openbox on the suite's server; it manages the screen once it answers for
// the desktops (a bare server has none). Its pid, or -1 with the reason.
pid_t StartOpenbox(std::string* error) {
  const std::vector<std::string> env = support::DisplayEnvironment();
  if (RunCommand({"/bin/sh", "-c", "command -v openbox"}, env, 10000) != 0) {
    *error = "openbox is not installed";
    return -1;
  }
  // openbox is left running when this function succeeds, so whoever receives the pid must kill it
  // and wait for it.
  const pid_t manager = support::Spawn({"openbox"}, env, {.err = support::kDevNull});
  if (support::WaitFor(
          "openbox's desktops",
          [&] {
            return RunCommand({"xdotool", "get_desktop"}, env, 5000) == 0;
          },
          10000)) {
    return manager;
  }
  // The caller gets only -1 and could not end this process later, so it is killed and reaped here.
  kill(manager, SIGKILL);
  support::WaitExit(manager, 5000);
  *error = "openbox did not start";
  return -1;
}

// The server as the suite wants it: with xwd for the screenshots, and with
// openbox when UseWindowManager came first.
struct Session {
  bool window_manager = false, tried = false, up = false;
  pid_t manager = -1;
  std::string error;
  // Runs when the test program exits normally, as the one Session is a function static. The test
  // for a positive pid matters: kill with -1 would signal every process the user may signal.
  ~Session() {
    if (manager > 0) {
      kill(manager, SIGKILL);
      support::WaitExit(manager, 5000);
    }
  }
};
Session& TheSession() {
  static Session session;
  return session;
}

// Works in half pixels and rounds down. With from 32, span 960 and size 200, value 0 gives 32 +
// 960 / 400 = 34. The size must not be 0.
int Centre(int value, int from, int span, int size) {
  // The centre of a source pixel, in the output's pixels.
  return from + static_cast<int>((2L * value + 1) * span / (2L * size));
}

}  // namespace

const std::string& Display(std::string* error) {
  Session& session = TheSession();
  if (!session.tried) {
    // Set before the attempt, so a failure is remembered too: later calls start nothing and hand
    // out the same reason.
    session.tried = true;
    // xwd is looked for first, so no server is started when the screenshots could not be taken
    // anyway.
    if (RunCommand({"/bin/sh", "-c", "command -v xwd"}, support::ChildEnvironment({}), 10000) !=
        0) {
      session.error = "xwd is not installed";
    } else if (!support::TestDisplay(&session.error).empty()) {
      session.up = true;
      if (session.window_manager) {
        session.manager = StartOpenbox(&session.error);
        // A server without the openbox that was asked for counts as no server, and the tests are
        // then skipped.
        session.up = session.manager > 0;
      }
    }
  }
  if (!session.up && error) *error = session.error;
  // The function returns a reference, so the empty string has to outlive the call.
  static const std::string none;
  return session.up ? support::TestDisplay() : none;
}

void UseWindowManager() {
  // Only sets a flag, which Display reads on its first call; set after that, it changes nothing.
  TheSession().window_manager = true;
}

void XServerTest::SetUp() {
  std::string error;
  if (Display(&error).empty()) GTEST_SKIP() << "no X server for the window tests: " << error;
}

void GameFolderTest::SetUp() {
  // A skip in there returns from the base SetUp alone, so the game is placed even then; the test
  // body still does not run.
  XServerTest::SetUp();
  support::PlaceGame(folder.dir);
}

void PlacePicture(const std::string& dir) {
  // The name has to stay pic.gif, as Headless passes "pic" to the program.
  support::WriteFile(dir + "/pic.gif",
                     support::ReadFile(std::string(FIXTURE_DIR) + "/fixtures/kw_small.gif"));
}

void PictureFolderTest::SetUp() {
  XServerTest::SetUp();
  PlacePicture(folder.dir);
}

pid_t StartIn(const std::string& dir, const std::vector<std::string>& argv,
              const support::Environment& extra) {
  return support::Spawn(argv, WindowEnvironment(extra), {.dir = dir});
}

int EndWithEscapes(pid_t game, const std::string& window) {
  // Each Esc, held a tenth of a second as a player's, leaves one screen:
  // the next comes once the picture changed (the program took it) or the
  // program ended.
  int code = -1;
  // At most six presses. When the first screenshot fails there is nothing to compare with, so only
  // the program's end cuts that round's wait short.
  for (int i = 0; i < 6; ++i) {
    if (support::Ended(game, &code)) return code;
    Shot before, now;
    const bool shown = TakeShot(window, &before);
    Keys(window, {"keydown", "Escape", "sleep", "0.1", "keyup", "Escape"});
    support::WaitFor(
        "the next screen or the end",
        [&] {
          return support::Ended(game, &code) ||
                 (shown && TakeShot(window, &now) && now.pixels != before.pixels);
        },
        2000);
    // A code other than -1 means that Ended saw the exit inside the wait. Otherwise the program
    // still runs, and the next round presses Esc again.
    if (code != -1) return code;
  }
  return support::WaitExit(game, 20000);
}

support::RunResult Headless(const std::string& dir, const std::string& program,
                            const std::string& keys) {
  support::RunOptions options;
  options.args = {"pic"};
  return support::RunHeadless(support::BuiltProgram(program), dir, keys, options);
}

bool HeadlessPicture(const std::string& dir, support::IndexedImage* snap, std::string* error) {
  // The script takes the snapshot first, which lands in snap-pic.png, and only then sends the Esc
  // that lets kw end.
  const support::RunResult shown = Headless(dir, "kw", "@5 snap pic\n@10 tap Esc\n");
  if (shown.exit_code != 0) {
    *error = "headless kw ended with " + std::to_string(shown.exit_code) + ": " + shown.err;
    return false;
  }
  if (!support::ReadIndexedPng(dir + "/snap-pic.png", snap)) {
    *error = "no headless snapshot";
    return false;
  }
  return true;
}

bool WindowManager::Start(std::string* error) {
  // Call it once per object: a second call would overwrite the pid, and the destructor would end
  // only the later openbox.
  pid_ = StartOpenbox(error);
  return pid_ > 0;
}

WindowManager::~WindowManager() {
  if (pid_ <= 0) return;
  // SIGTERM lets openbox shut down by itself, and the wait gives it time to leave the screen
  // before the test goes on.
  kill(pid_, SIGTERM);
  support::WaitExit(pid_, 5000);
}

bool ShowsWholePicture(const Shot& screen, const support::IndexedImage& snap, std::string* why) {
  if (screen.width != 1280 || screen.height != 1024) {
    *why = "the screen is " + std::to_string(screen.width) + " x " + std::to_string(screen.height);
    return false;
  }
  // The area's ends are inclusive, hence the - 1. The predicate accepts each index, so all pixels
  // are judged by colour and the mask counts stay 0.
  const Comparison result = Compare(screen, snap, {{0, 0, snap.width - 1, snap.height - 1}},
                                    [](uint8_t) { return true; });
  // Compare looks only where a pixel's neighbours are alike: most of these
  // pictures, never none.
  if (result.exact_wrong != 0 || result.exact_checked < snap.width * snap.height / 2) {
    *why = std::to_string(result.exact_wrong) + " of " + std::to_string(result.exact_checked) +
           " picture pixels differ; first " + result.first_wrong;
    return false;
  }
  // On 1280 x 1024 the picture takes 1280 x 960 from row 32, so rows 0 to 31 and 992 to 1023 must
  // be black and there are no side bars.
  const Placement place = PlaceIn(screen, snap.width, snap.height);
  for (int y = 0; y < screen.height; ++y) {
    const bool bar = y < place.top || y >= place.top + place.height;
    for (int x = 0; x < screen.width; ++x) {
      if ((bar || x < place.left || x >= place.left + place.width) && !IsBlack(screen.at(x, y))) {
        *why = "not black around the picture at " + std::to_string(x) + "," + std::to_string(y);
        return false;
      }
    }
  }
  return true;
}

// Each failed screenshot rewrites *why, so it may still hold an earlier difference when the result
// is true; read it only on false.
bool AwaitWholePicture(const support::IndexedImage& snap, std::string* why) {
  Shot shot;
  return ShotUntil(
      kWholeScreen, [&](const Shot& s) { return ShowsWholePicture(s, snap, why); }, 20000, &shot);
}

uint32_t Rgb(const support::IndexedImage& image, int x, int y) {
  const uint8_t i = image.at(x, y);
  // The palette is a flat list of red, green and blue bytes: index 2 reads entries 6, 7 and 8. The
  // result is 0xRRGGBB.
  const auto c = [&](int k) { return static_cast<uint32_t>(image.palette[i * 3 + k]); };
  return c(0) << 16 | c(1) << 8 | c(2);
}

int Placement::X(int x) const {
  return Centre(x, left, width, picture_width);
}
int Placement::Y(int y) const {
  return Centre(y, top, height, picture_height);
}

Placement PlaceIn(const Shot& shot, int picture_width, int picture_height) {
  // The largest 4:3 rectangle, centred: bars left and right on a wide
  // output, above and below on a tall one.
  int width = shot.width, height = shot.width * 3 / 4;
  // 1280 x 1024 keeps the full width with height 960. 1920 x 1080 would need height 1440, so it
  // takes height 1080 and width 1440, with 240 left on either side.
  if (height > shot.height) {
    height = shot.height;
    width = shot.height * 4 / 3;
  }
  return {(shot.width - width) / 2,
          (shot.height - height) / 2,
          width,
          height,
          picture_width,
          picture_height};
}

bool IsBlack(uint32_t rgb) {
  // Each channel may reach 7: 0x070707 is black, 0x080000 is not.
  return (rgb >> 16 & 0xFF) < 8 && (rgb >> 8 & 0xFF) < 8 && (rgb & 0xFF) < 8;
}

bool SameColour(uint32_t a, uint32_t b) {
  for (int shift : {16, 8, 0}) {
    // The channels become int before the subtraction, as an unsigned difference would wrap below
    // zero. 0x10 and 0x16 match, 0x10 and 0x17 do not.
    if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 6) {
      return false;
    }
  }
  return true;
}

namespace {

std::string Hex(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", rgb);
  return text;
}

}  // namespace

Comparison Compare(const Shot& shot, const support::IndexedImage& snap,
                   const std::vector<Area>& areas, const std::function<bool(uint8_t)>& exact) {
  Comparison result;
  const Placement place = PlaceIn(shot, snap.width, snap.height);
  for (const Area& area : areas) {
    // The picture's outermost pixels are left out, as the loops below read one pixel further on
    // each side. A full 320 x 200 area checks x 1 to 318 and y 1 to 198.
    for (int y = std::max(area.y0, 1); y <= std::min(area.y1, snap.height - 2); ++y) {
      for (int x = std::max(area.x0, 1); x <= std::min(area.x1, snap.width - 2); ++x) {
        const uint32_t want = Rgb(snap, x, y);
        // One screen pixel stands for the whole stretched picture pixel: the one at its centre,
        // furthest from the blending at its edges.
        const uint32_t got = shot.at(place.X(x), place.Y(y));
        bool same = true, all_black = true, none_black = true;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const uint32_t near = Rgb(snap, x + dx, y + dy);
            same = same && near == want;
            all_black = all_black && IsBlack(near);
            none_black = none_black && !IsBlack(near);
          }
        }
        std::string wrong;
        if (exact(snap.at(x, y))) {
          // Skipped pixels are not counted, so a caller must look at the checked count as well: no
          // wrong pixels may also mean that none was compared.
          if (!same) continue;
          ++result.exact_checked;
          if (!SameColour(got, want)) ++result.exact_wrong, wrong = "want " + Hex(want);
        } else {
          if (!all_black && !none_black) continue;
          ++result.mask_checked;
          // Past the test above exactly one of the two flags is true, so all_black alone says what
          // the screen must show.
          if (IsBlack(got) != all_black) {
            ++result.mask_wrong;
            wrong = all_black ? "want black" : "want not black";
          }
        }
        if (!wrong.empty() && result.first_wrong.empty()) {
          result.first_wrong =
              std::to_string(x) + "," + std::to_string(y) + ": " + wrong + ", got " + Hex(got);
        }
      }
    }
  }
  return result;
}

std::string FindMessageBox(const std::string& title, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // The quotes and the colon are part of the search, so a window whose longer title merely
  // contains this one does not match.
  const std::string named = " \"" + title + "\": ";
  while (std::chrono::steady_clock::now() < end) {
    std::string out;
    // A failing xwininfo ends the search at once instead of using up the timeout.
    if (RunCommand({"xwininfo", "-root", "-tree"}, support::DisplayEnvironment(), 5000, &out) != 0)
      return "";
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      const size_t at = line.find(named);
      if (at == std::string::npos) continue;
      // The id stands before the title on xwininfo's line. The text between is parsed as
      // hexadecimal up to the first space: 0x1a00003 becomes 27262979.
      const size_t id = line.find("0x");
      // As xdotool writes window ids: in decimal.
      if (id != std::string::npos && id < at)
        return std::to_string(std::stoul(line.substr(id, at - id), nullptr, 16));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

int RunThroughMessageBox(const std::string& dir, const std::vector<std::string>& argv,
                         const support::Environment& extra, const std::string& title, bool* boxed,
                         std::string* err) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return -1;
  const pid_t child =
      support::Spawn(argv, WindowEnvironment(extra), {.err = pipe_ends[1], .dir = dir});
  // The parent's copy of the write end must go, or the read loop below would never see the end of
  // the pipe.
  close(pipe_ends[1]);
  const std::string box = FindMessageBox(title);
  *boxed = !box.empty() && !support::Ended(child);
  if (!box.empty()) support::RequestClose(box);
  // The box has to be closed before this wait, as the program stays in it until someone answers.
  const int code = support::WaitExit(child, 20000);
  err->clear();
  char buffer[512];
  // read gives 0 once the last write end is closed, and -1 on an error; both end the loop.
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    err->append(buffer, static_cast<size_t>(n));
  close(pipe_ends[0]);
  return code;
}

}  // namespace xserver_test
