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
struct ShotFolder {
  std::string dir = e2e::MakeTempDir();
  ~ShotFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};
const std::string& ShotDir() {
  static ShotFolder folder;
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

// openbox on the server; it manages the screen once it answers for the
// desktops (a bare server has none).
bool StartWindowManager(ServerHolder* holder) {
  const std::vector<std::string> env =
      window_test::ChildEnvironment({{"DISPLAY", holder->server.display()}});
  if (RunCommand({"/bin/sh", "-c", "command -v openbox"}, env, 10000) != 0) {
    holder->error = "openbox is not installed";
    return false;
  }
  holder->manager = window_test::Spawn({"openbox"}, env, -1, -1, true);
  for (int i = 0; i < 200; ++i) {
    if (RunCommand({"xdotool", "get_desktop"}, env, 5000) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  holder->error = "openbox did not start";
  return false;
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

bool GrantFullScreen(const std::string& window) {
  return RunCommand({"xdotool", "windowmove", "--sync", window, "0", "0", "windowsize", "--sync",
                     window, "1280", "1024"},
                    WindowEnv(), 10000) == 0;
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
  if (RunCommand({"xwd", "-silent", "-id", window, "-out", xwd}, WindowEnv(), 10000) != 0) {
    return false;
  }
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
