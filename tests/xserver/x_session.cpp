// The X server harness of the real-program tests, on the window tests'
// process helpers: screenshots go through files in a private folder, as xwd
// and convert write them.
#include "tests/xserver/x_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

namespace xserver_test {
namespace {

using window_test::RunCommand;

struct ServerHolder {
  window_test::XServer server;
  bool tried = false, up = false;
  bool window_manager = false;
  pid_t manager = -1;
  std::string error;
  ~ServerHolder() {
    if (manager > 0) {
      kill(manager, SIGKILL);
      window_test::WaitExit(manager, 5000);
    }
  }
};
ServerHolder& Holder() {
  static ServerHolder holder;
  return holder;
}

// Where the screenshots are converted; removed when the test program ends.
const std::string& ShotDir() {
  static Folder folder;
  return folder.dir;
}

// A binary PPM (P6, maximum 255) as convert writes it.
bool ParsePpm(const std::string& data, Shot* shot) {
  size_t at = 0;
  auto number = [&](int* value) {
    while (at < data.size() &&
           (std::isspace(static_cast<unsigned char>(data[at])) || data[at] == '#')) {
      if (data[at] == '#') {
        while (at < data.size() && data[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    size_t digits = 0;
    long v = 0;
    while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at])) && digits < 6) {
      v = v * 10 + (data[at++] - '0');
      ++digits;
    }
    *value = static_cast<int>(v);
    return digits > 0;
  };
  if (data.compare(0, 2, "P6") != 0) return false;
  at = 2;
  int width = 0, height = 0, maximum = 0;
  if (!number(&width) || !number(&height) || !number(&maximum) || maximum != 255) return false;
  ++at;  // the one blank after the header
  if (width <= 0 || height <= 0 || data.size() < at + static_cast<size_t>(width) * height * 3) {
    return false;
  }
  shot->width = width;
  shot->height = height;
  shot->pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < shot->pixels.size(); ++i) {
    const auto byte = [&](size_t k) {
      return static_cast<uint32_t>(static_cast<uint8_t>(data[k]));
    };
    shot->pixels[i] = byte(at + i * 3) << 16 | byte(at + i * 3 + 1) << 8 | byte(at + i * 3 + 2);
  }
  return true;
}

// openbox on `display`; it manages the screen once it answers for the
// desktops (a bare server has none). Its pid, or -1 with the reason.
pid_t StartOpenbox(const std::string& display, std::string* error) {
  const std::vector<std::string> env = window_test::ChildEnvironment({{"DISPLAY", display}});
  if (RunCommand({"/bin/sh", "-c", "command -v openbox"}, env, 10000) != 0) {
    *error = "openbox is not installed";
    return -1;
  }
  const pid_t manager = window_test::Spawn({"openbox"}, env, -1, -1, true);
  for (int i = 0; i < 200; ++i) {
    if (RunCommand({"xdotool", "get_desktop"}, env, 5000) == 0) return manager;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(manager, SIGKILL);
  window_test::WaitExit(manager, 5000);
  *error = "openbox did not start";
  return -1;
}

bool StartWindowManager(ServerHolder* holder) {
  holder->manager = StartOpenbox(holder->server.display(), &holder->error);
  return holder->manager > 0;
}

int Centre(int value, int from, int span, int size) {
  // The centre of a source pixel, in the output's pixels.
  return from + static_cast<int>((2L * value + 1) * span / (2L * size));
}

}  // namespace

const std::string& Display(std::string* error) {
  ServerHolder& holder = Holder();
  if (!holder.tried) {
    holder.tried = true;
    // The keys and the screenshots need these beside the server.
    if (RunCommand({"/bin/sh", "-c", "command -v xdotool && command -v xwd && command -v convert"},
                   window_test::ChildEnvironment({}), 10000) != 0) {
      holder.error = "xdotool, xwd or ImageMagick's convert is not installed";
    } else {
      holder.up = holder.server.Start(&holder.error);
    }
    if (holder.up && holder.window_manager) holder.up = StartWindowManager(&holder);
  }
  if (!holder.up && error) *error = holder.error;
  static const std::string none;
  return holder.up ? holder.server.display() : none;
}

Folder::~Folder() {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

void UseWindowManager() {
  Holder().window_manager = true;
}

std::vector<std::string> WindowEnv(const window_test::Environment& extra) {
  window_test::Environment env = {{"DISPLAY", Display(nullptr)},
                                  {"PCHOST_VIDEO", "window"},
                                  {"SDL_AUDIODRIVER", "dummy"},
                                  {"ASAN_OPTIONS", "detect_leaks=0"}};
  for (const auto& e : extra) {
    std::erase_if(env, [&](const auto& have) { return have.first == e.first; });
    env.push_back(e);
  }
  return window_test::ChildEnvironment(env);
}

pid_t StartIn(const std::string& dir, const std::vector<std::string>& argv,
              const window_test::Environment& extra) {
  // env -C: the child's folder, without a shell between (the pid is the program's).
  std::vector<std::string> command = {"/usr/bin/env", "-C", dir};
  command.insert(command.end(), argv.begin(), argv.end());
  return window_test::Spawn(command, WindowEnv(extra));
}

std::string FindWindow(const std::string& title, int timeout_ms) {
  // SDL may make a first window and replace it with one for its renderer: a
  // window counts once a second search, a little later, still finds it.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string candidate;
  while (std::chrono::steady_clock::now() < end) {
    std::string out;
    if (RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, WindowEnv(),
                   5000, &out) == 0 &&
        !out.empty()) {
      const std::string found = out.substr(0, out.find('\n'));
      if (found == candidate) return found;
      candidate = found;
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      continue;
    }
    candidate.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

bool Keys(const std::string& window, const std::vector<std::string>& args) {
  if (RunCommand({"xdotool", "windowfocus", "--sync", window}, WindowEnv(), 10000) != 0) {
    return false;
  }
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCommand(argv, WindowEnv(), 20000) == 0;
}

int EndWithEscapes(pid_t game, const std::string& window) {
  for (int i = 0; i < 6; ++i) {
    int status = 0;
    if (waitpid(game, &status, WNOHANG) == game) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    Keys(window, {"keydown", "Escape", "sleep", "0.1", "keyup", "Escape"});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  return window_test::WaitExit(game, 20000);
}

std::string TitleOf(const std::string& window) {
  std::string out;
  if (RunCommand({"xdotool", "getwindowname", window}, WindowEnv(), 5000, &out) != 0) return "";
  return out.substr(0, out.find('\n'));
}

bool TitleBecomes(const std::string& window, const std::string& title, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (TitleOf(window) != title) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool TakeShot(const std::string& window, Shot* shot) {
  const std::string xwd = ShotDir() + "/shot.xwd", ppm = ShotDir() + "/shot.ppm";
  std::vector<std::string> argv = {"xwd", "-silent", "-out", xwd, "-id", window};
  if (window == kWholeScreen) argv = {"xwd", "-silent", "-out", xwd, "-root"};
  if (RunCommand(argv, WindowEnv(), 10000) != 0) return false;
  if (RunCommand({"convert", "xwd:" + xwd, "ppm:" + ppm}, WindowEnv(), 20000) != 0) return false;
  return ParsePpm(e2e::ReadFile(ppm), shot);
}

bool ShotUntil(const std::string& window, const std::function<bool(const Shot&)>& good,
               int timeout_ms, Shot* shot) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (TakeShot(window, shot) && good(*shot)) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

std::string Program(const std::string& name) {
  return std::string(BIN_DIR) + "/" + name;
}

e2e::RunResult Headless(const std::string& dir, const std::string& program,
                        const std::string& keys) {
  e2e::WriteFile(dir + "/run.keys", keys);
  e2e::RunOptions options;
  options.args = {"pic"};
  options.working_dir = dir;
  options.env = {{"PCHOST_VIDEO", "headless"},
                 {"PCHOST_KEYS", dir + "/run.keys"},
                 {"PCHOST_SNAPSHOT", dir + "/snap-"}};
  return e2e::RunProgram(Program(program), options);
}

bool HeadlessPicture(const std::string& dir, e2e::IndexedImage* snap, std::string* error) {
  const e2e::RunResult shown = Headless(dir, "kw", "@5 snap pic\n@10 tap Esc\n");
  if (shown.exit_code != 0) {
    *error = "headless kw ended with " + std::to_string(shown.exit_code) + ": " + shown.err;
    return false;
  }
  if (!e2e::ReadIndexedPng(dir + "/snap-pic.png", snap)) {
    *error = "no headless snapshot";
    return false;
  }
  return true;
}

bool WindowManager::Start(std::string* error) {
  pid_ = StartOpenbox(Display(nullptr), error);
  return pid_ > 0;
}

WindowManager::~WindowManager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  window_test::WaitExit(pid_, 5000);
}

bool ShowsWholePicture(const Shot& screen, const e2e::IndexedImage& snap, std::string* why) {
  if (screen.width != 1280 || screen.height != 1024) {
    *why = "the screen is " + std::to_string(screen.width) + " x " + std::to_string(screen.height);
    return false;
  }
  const Comparison result = Compare(screen, snap, {{0, 0, snap.width - 1, snap.height - 1}},
                                    [](uint8_t) { return true; });
  // Compare looks only where a pixel's neighbours are alike: most of these
  // pictures, never none.
  if (result.exact_wrong != 0 || result.exact_checked < snap.width * snap.height / 2) {
    *why = std::to_string(result.exact_wrong) + " of " + std::to_string(result.exact_checked) +
           " picture pixels differ; first " + result.first_wrong;
    return false;
  }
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

bool AwaitWholePicture(const e2e::IndexedImage& snap, std::string* why) {
  Shot shot;
  return ShotUntil(
      kWholeScreen, [&](const Shot& s) { return ShowsWholePicture(s, snap, why); }, 20000, &shot);
}

uint32_t Rgb(const e2e::IndexedImage& image, int x, int y) {
  const uint8_t i = image.at(x, y);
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
  return (rgb >> 16 & 0xFF) < 8 && (rgb >> 8 & 0xFF) < 8 && (rgb & 0xFF) < 8;
}

bool SameColour(uint32_t a, uint32_t b) {
  for (int shift : {16, 8, 0}) {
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

Comparison Compare(const Shot& shot, const e2e::IndexedImage& snap, const std::vector<Area>& areas,
                   const std::function<bool(uint8_t)>& exact) {
  Comparison result;
  const Placement place = PlaceIn(shot, snap.width, snap.height);
  for (const Area& area : areas) {
    for (int y = std::max(area.y0, 1); y <= std::min(area.y1, snap.height - 2); ++y) {
      for (int x = std::max(area.x0, 1); x <= std::min(area.x1, snap.width - 2); ++x) {
        const uint32_t want = Rgb(snap, x, y);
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
          if (!same) continue;
          ++result.exact_checked;
          if (!SameColour(got, want)) ++result.exact_wrong, wrong = "want " + Hex(want);
        } else {
          if (!all_black && !none_black) continue;
          ++result.mask_checked;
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

}  // namespace xserver_test
