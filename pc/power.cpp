// SPDX-License-Identifier: MIT
// The machine's life: the backend Start chose, the power-on, the close
// requests (window, script, SIGINT, SIGTERM), the exit chain and the
// layer's failures.
#include "pc/power.h"

#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "pc/backend.h"
#include "pc/failure_line.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/platform.h"
#include "pc/settings.h"
#include "pc/snapshot.h"
#include "pc/text_screen.h"
#include "pc/video.h"

namespace pc {

ExitProcedure ExitProc = nullptr;

namespace detail {

namespace {

const Backend* g_backend = nullptr;
bool g_started = false;
uint64_t g_powered_on_at = 0;
bool g_console_text = false;
bool g_adapter_present = true;
WindowSettings g_window_settings;

CloseHandler g_close_handler = nullptr;
bool g_close_pending = false;  // a request waits for the handler
bool g_close_handled = false;  // the handler has been called
std::atomic<bool> g_signal_close{false};
bool g_backend_takes_signals = false;
int g_delivery_depth = 0;

SnapshotHook g_snapshot_hook = nullptr;
ActivityHook g_activity_hook = nullptr;

// A second request before the program reached the layer again means the
// program is stuck outside it: it ends the system's way, the terminal (in
// raw mode for the keyboard) given back first.
bool OnCloseRequest() {
  if (!g_signal_close.exchange(true)) return true;
  if (g_backend != nullptr && g_backend->RestoreTerminal != nullptr) g_backend->RestoreTerminal();
  return false;
}

}  // namespace

const Backend& ActiveBackend() {
  if (g_backend == nullptr) {
    // A program that skipped pc::Start: no input could lead here.
    std::fputs("pc: the machine was used before pc::Start\n", stderr);
    std::abort();
  }
  return *g_backend;
}
void UseBackendUntilStart(const Backend& backend) {
  if (!g_started) g_backend = &backend;
}
bool AdapterPresent() {
  return g_adapter_present;
}
const AdapterSettings& Adapter() {
  return GetSettings().adapter;
}
bool VirtualClock() {
  return ActiveBackend().virtual_clock;
}
const WindowSettings& GetWindowSettings() {
  return g_window_settings;
}

bool InsideDelivery() {
  return g_delivery_depth > 0;
}
void EnterDelivery() {
  ++g_delivery_depth;
}
void LeaveDelivery() {
  --g_delivery_depth;
}

bool CloseRequested() {
  return g_close_pending || g_signal_close.load();
}

void LeaveSignalsToBackend() {
  g_backend_takes_signals = true;
}

bool TakeSignalClose() {
  return g_signal_close.exchange(false);
}

void DeliverClose() {
  if (g_close_handler == nullptr) {
    const Key esc = KeyFromName("Esc");
    DeliverKey(esc, true);
    DeliverKey(esc, false);
  } else if (!g_close_handled) {
    g_close_pending = true;
  }
}

bool HandleCloseRequest() {
  if (InsideDelivery()) return false;
  bool delivered_keys = false;
  if (!g_backend_takes_signals && g_signal_close.exchange(false)) {
    delivered_keys = g_close_handler == nullptr;
    DeliverClose();
  }
  if (g_close_pending) {
    g_close_pending = false;
    g_close_handled = true;
    g_close_handler();
  }
  return delivered_keys;
}

bool Started() {
  return g_started;
}

bool ConsoleShowsText() {
  return g_console_text;
}

void ReadStartSettings(const StartOptions& options, std::span<const VideoChoice> backends) {
  g_window_settings.title = options.title ? options.title : "";
  ReadSettings(g_window_settings.title, backends);
  const Settings& settings = GetSettings();
  g_window_settings.fullscreen =
      settings.fullscreen >= 0 ? settings.fullscreen == 1 : options.fullscreen;
  g_window_settings.scale = settings.scale;
  g_window_settings.gamepad = options.gamepad;
}

void PowerOn(const Backend& backend) {
  g_backend = &backend;
  g_console_text = StartConsoleText();
  CatchCloseRequests(OnCloseRequest);
  g_started = true;
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  g_powered_on_at =
      static_cast<uint64_t>(now.tv_sec) * 1'000'000'000U + static_cast<uint64_t>(now.tv_nsec);
  g_adapter_present = g_backend->Open();
  ResetMachine();
}

uint64_t PoweredOnAt() {
  return g_powered_on_at;
}

void ResetMachine() {
  ResetVideo();
  ResetTextScreen();
  ResetKeyboard();
}

std::string_view CurrentActivity() {
  return g_activity_hook ? g_activity_hook() : std::string_view();
}

void CallSnapshotHook(const std::string& path_stem) {
  if (g_snapshot_hook) g_snapshot_hook(path_stem);
}

}  // namespace detail

void SetCloseHandler(CloseHandler handler) {
  detail::g_close_handler = handler;
}
void SetSnapshotHook(SnapshotHook hook) {
  detail::g_snapshot_hook = hook;
}
void SetActivityHook(ActivityHook hook) {
  detail::g_activity_hook = hook;
}

void Exit(int code) {
  using namespace detail;
  // A call from inside the ending (an exit procedure that ends the program
  // again, a snapshot that cannot be written) goes on from where the ending
  // stands, so every step runs once and the last code wins.
  static int stage = 0;
  static int exit_code = 0;
  exit_code = code;
  if (stage == 0) {
    stage = 1;
    const std::string& name = GetSettings().snapshot_exit;
    if (!name.empty()) WriteSnapshot(name);
  }
  if (stage == 1) {
    while (ExitProc != nullptr) {
      const ExitProcedure procedure = ExitProc;
      ExitProc = nullptr;
      procedure();
    }
    stage = 2;
  }
  if (stage == 2) {
    stage = 3;
    ShowTextScreenAtExit();
  }
  if (stage == 3) {
    stage = 4;
    if (g_started) g_backend->Close();
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(exit_code);
}

void SayAtEnd(const std::string& line) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  detail::ShowFailureLine(line);
}

void Fatal(const char* message, int code) {
  std::fflush(stdout);
  std::fprintf(stderr, "pc: %s\n", message);
  std::fflush(stderr);
  Exit(code);
}

}  // namespace pc
