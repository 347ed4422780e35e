// SPDX-License-Identifier: MIT
// The web backend: the PC in a browser page. The page's clock (stopped while
// the page is hidden), the picture on the page's canvas, text mode drawn as
// the 80 x 25 screen, keys from the page's key events with the PC's own
// typematic, the speaker on Web Audio, and the program's folder kept in the
// browser's storage. The program runs on the page's one thread: every wait
// hands the thread back to the browser (Asyncify) until its time or a key.
//
// The program's clock is the real-time clock of pc/real_time.h, as in the
// window: it moves in the waits, as far as the page's has come, and keys
// reach the program at the retraces, so a page's run is the headless run of
// the same keys (PCHOST_RECORD writes them down; PCHOST_PLAY plays them).
#include "pc/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "pc/default_palette.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/pc_time.h"
#include "pc/playback.h"
#include "pc/power.h"
#include "pc/real_time.h"
#include "pc/real_time_input.h"
#include "pc/recording.h"
#include "pc/settings.h"
#include "pc/text_screen.h"
#include "pc/video.h"
#include "pc/web/key_codes.h"

// The page's side (page_library.js).
extern "C" {
void pc_web_wait(double milliseconds);  // returns after that long, or sooner on pc_web_wake
void pc_web_wake();
// Only the rectangle x, y, w, h of the width x height picture is new.
void pc_web_show_picture(const uint8_t* rgba, int width, int height, int x, int y, int w, int h);
void pc_web_show_text(const uint8_t* cells, const char16_t* glyphs, const uint8_t* colours,
                      int cursor_column, int cursor_row);
void pc_web_tone(unsigned hertz, double seconds);
void pc_web_speaker_pause(int paused);
void pc_web_speaker_volume(int volume);
void pc_web_toggle_fullscreen();
void pc_web_note_retrace();
void pc_web_activity(const char* text, int length);
void pc_web_open_storage(const char* folder);  // loads the folder from the browser's storage
void pc_web_save_storage();                    // writes it back
}

namespace pc::web {
namespace {

// The longest piece of a wait: a wait without end still looks at the page's
// state now and then (a close, a visibility change missed).
constexpr uint64_t kLongestWaitNs = 250'000'000;
// A program busy this long without waiting gives the page a turn, so that it
// still paints and takes keys (a big picture being decoded).
constexpr double kLongestBusyMs = 50;
// A wait shorter than this that passes no retrace start ends at once (the
// game's wait for the end of the retrace, 1 ms): handing the thread to the
// page and back costs a task or two and the stack's unwinding, and a
// browser's timer is no finer. The program's clock then leads the page's
// by less than this until its next wait, which waits for the page again;
// keys still come at the same retraces, so the timeline is the same.
constexpr uint64_t kShortWaitNs = 2'000'000;

struct BackendState {
  detail::HostClock host;       // the page's time on the PC's scale
  detail::RealTimeClock clock;  // the program's time
  bool hidden = false;          // the page is hidden and the PC is to pause
  double last_yield_ms = 0;
  detail::HeldKeys keys;
  // What the page shows now, so that an unchanged picture is not sent again.
  std::vector<uint8_t> shown_pixels;
  std::array<uint8_t, 256 * 3> shown_palette{};
  int shown_width = -1, shown_height = -1;
  std::array<uint8_t, detail::kTextColumns * detail::kTextRows * 2> shown_cells{};
  int shown_cursor = -1;
  std::vector<uint8_t> rgba;
  uint64_t presented_retrace = 0;
  uint64_t presented_at = 0;
  uint64_t present_cost = 0;
  std::string activity;  // what the page was last told the program waits for
};
BackendState g_state;

double WallMs() {
  return emscripten_get_now();
}

// The page's clock in ns (since the page was loaded).
uint64_t WallNs() {
  const double ms = WallMs();
  return ms <= 0 ? 0 : static_cast<uint64_t>(ms * 1e6);
}

bool Paused() {
  return g_state.host.suspended;
}

// What the program's clock follows (real_time_input.h).
uint64_t HostNow() {
  return detail::HostTime(g_state.host, WallNs());
}

uint64_t Now() {
  return g_state.clock.now;
}

// Pauses or resumes the PC as the page was hidden or shown; the speaker
// follows.
void FollowPage() {
  if (!detail::FollowHost(&g_state.host, g_state.hidden, WallNs())) return;
  pc_web_speaker_pause(Paused() ? 1 : 0);
}

void SetHidden(bool hidden) {
  hidden = hidden && detail::GetSettings().focus_pause;
  if (hidden == g_state.hidden) return;
  g_state.hidden = hidden;
  if (hidden) detail::ReleaseHeldKeys(&g_state.keys);
  FollowPage();
  pc_web_wake();
}

// Keys the browser keeps as well: reload, full screen, its developer tools.
bool BrowserAlsoUses(detail::Key key) {
  return key == detail::KeyFromName("F5") || key == detail::KeyFromName("F11") ||
         key == detail::KeyFromName("F12");
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void*) {
  const detail::Key key = KeyFromCode(event->code);
  if (key == detail::kNoKey) return EM_FALSE;
  const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  const detail::KeyOutcome outcome =
      detail::TakeHostKey(&g_state.keys, key, down, HostNow(),
                          {.repeat = event->repeat != 0, .alt = event->altKey != 0});
  if (outcome == detail::KeyOutcome::kToggleFullScreen) pc_web_toggle_fullscreen();
  if (outcome == detail::KeyOutcome::kHeld) pc_web_wake();
  return BrowserAlsoUses(key) ? EM_FALSE : EM_TRUE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
  detail::ReleaseHeldKeys(&g_state.keys);
  pc_web_wake();
  return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  SetHidden(event->hidden != 0);
  return EM_FALSE;
}

void ShowText() {
  const uint8_t* cells = detail::TextCells();
  const int cursor = detail::CursorRow() * detail::kTextColumns + detail::CursorColumn();
  if (g_state.shown_width == 0 && cursor == g_state.shown_cursor &&
      std::memcmp(cells, g_state.shown_cells.data(), g_state.shown_cells.size()) == 0) {
    return;
  }
  std::memcpy(g_state.shown_cells.data(), cells, g_state.shown_cells.size());
  g_state.shown_cursor = cursor;
  g_state.shown_width = g_state.shown_height = 0;
  // The 16 text colours are the first 16 entries of the default palette.
  uint8_t colours[16 * 3];
  for (int i = 0; i < 16 * 3; ++i)
    colours[i] = detail::EightBitComponent(detail::kDefaultPalette[i]);
  pc_web_show_text(cells, detail::kCp437, colours, detail::CursorColumn(), detail::CursorRow());
}

// The smallest rectangle that holds every pixel of `now` unlike `before`
// (both width x height), or an empty one where none differs.
struct Changed {
  int x = 0, y = 0, width = 0, height = 0;
};
Changed ChangedRect(const uint8_t* before, const uint8_t* now, int width, int height) {
  const size_t row = static_cast<size_t>(width);
  int top = 0;
  while (top < height && std::memcmp(before + top * row, now + top * row, row) == 0) ++top;
  if (top == height) return {};
  int bottom = height;
  while (std::memcmp(before + (bottom - 1) * row, now + (bottom - 1) * row, row) == 0) --bottom;
  int left = width, right = 0;
  for (int y = top; y < bottom; ++y) {
    const uint8_t* a = before + y * row;
    const uint8_t* b = now + y * row;
    int x = 0;
    while (x < left && a[x] == b[x]) ++x;
    left = std::min(left, x);
    int end = width;
    while (end > right && a[end - 1] == b[end - 1]) --end;
    right = std::max(right, end);
  }
  return {left, top, right - left, bottom - top};
}

void ShowPicture(const detail::Picture& picture) {
  const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  const bool same_frame =
      picture.width == g_state.shown_width && picture.height == g_state.shown_height &&
      std::memcmp(picture.palette, g_state.shown_palette.data(), g_state.shown_palette.size()) == 0;
  // A new palette or size sends the whole picture; otherwise only what
  // moved, which is all the page's compositor then has to draw again.
  Changed changed{0, 0, picture.width, picture.height};
  if (same_frame) {
    changed =
        ChangedRect(g_state.shown_pixels.data(), picture.pixels, picture.width, picture.height);
    if (changed.width == 0) return;
  }
  g_state.shown_width = picture.width;
  g_state.shown_height = picture.height;
  g_state.shown_pixels.assign(picture.pixels, picture.pixels + count);
  std::memcpy(g_state.shown_palette.data(), picture.palette, g_state.shown_palette.size());
  uint32_t colour[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* entry = picture.palette + i * 3;
    // Bytes in memory order R, G, B, A: the canvas's own pixel layout.
    colour[i] = 0xFF000000U | uint32_t{detail::EightBitComponent(entry[2])} << 16 |
                uint32_t{detail::EightBitComponent(entry[1])} << 8 |
                detail::EightBitComponent(entry[0]);
  }
  g_state.rgba.resize(count * 4);
  for (int y = changed.y; y < changed.y + changed.height; ++y) {
    const size_t start = static_cast<size_t>(y) * static_cast<size_t>(picture.width);
    for (size_t i = start + changed.x; i < start + changed.x + changed.width; ++i) {
      std::memcpy(&g_state.rgba[i * 4], &colour[picture.pixels[i]], 4);
    }
  }
  pc_web_show_picture(g_state.rgba.data(), picture.width, picture.height, changed.x, changed.y,
                      changed.width, changed.height);
}

void Show() {
  if (Paused()) return;  // nobody sees it; shown when the page comes back
  const uint64_t start = HostNow();
  const detail::Picture picture = detail::VisiblePicture();
  if (picture.width == 0) {
    ShowText();
  } else {
    ShowPicture(picture);
  }
  g_state.presented_at = HostNow();
  g_state.present_cost = g_state.presented_at - start;
  g_state.presented_retrace = detail::RetraceAt(g_state.presented_at);
}

// The page's key line and touch controls follow what the program waits for.
void TellActivity() {
  const std::string_view activity = detail::CurrentActivity();
  if (activity == g_state.activity) return;
  g_state.activity.assign(activity);
  pc_web_activity(g_state.activity.data(), static_cast<int>(g_state.activity.size()));
}

void Wait(double milliseconds) {
  g_state.last_yield_ms = WallMs();
  pc_web_wait(milliseconds);
}

bool Open() {
  detail::StartHostClock(&g_state.host, WallNs());
  g_state.last_yield_ms = WallMs();
  // The files come first: a refused one ends the program before anything
  // shows. The recording's head takes the time of day at the start.
  detail::StartPlayback();
  detail::StartRecording("a page");
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnBlur);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  EmscriptenVisibilityChangeEvent visibility{};
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) {
    SetHidden(visibility.hidden != 0);
  }
  pc_web_speaker_volume(detail::GetSettings().volume);
  // The folder the program lives in (its score file's) comes from the
  // browser's storage, as a disk keeps it between runs.
  const std::string path = ProgramPath();
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) pc_web_open_storage(path.substr(0, slash).c_str());
  return true;
}

void Sleep(uint64_t deadline, bool wake_on_input) {
  detail::DropExcessLag(&g_state.host, g_state.clock, WallNs());
  for (;;) {
    // The clock first, to where the page is, with what was held before;
    // the keys that come meanwhile are held by the page's callbacks for the
    // retrace after.
    const uint64_t now = HostNow();
    const bool over = detail::RunClock(&g_state.clock, now, deadline, wake_on_input);
    detail::SendDueRepeat(&g_state.keys, now);
    FollowPage();
    if (over || detail::CloseRequested()) return;
    if (!Paused() && deadline - now < kShortWaitNs &&
        deadline < detail::RetraceStart(g_state.clock.next_tick)) {
      g_state.clock.now = deadline;
      return;
    }
    if (Paused()) {
      Wait(static_cast<double>(kLongestWaitNs) / 1e6);  // woken when the page is shown again
      continue;
    }
    const uint64_t until =
        std::min({detail::NextClockStep(g_state.clock, deadline), now + kLongestWaitNs,
                  std::max(detail::NextRepeatTime(g_state.keys), now)});
    // Rounded up: a wait that ends early would only come round again.
    const double ms = until <= now ? 0 : std::ceil(static_cast<double>(until - now) / 1e6);
    Wait(ms);
  }
}

void Poll() {
  const uint64_t now = HostNow();
  detail::SendDueRepeat(&g_state.keys, now);
  // A busy program still shows its progress once a retrace, unless showing
  // costs so much that it would take more than a fifth of its time.
  if (detail::RetraceAt(now) != g_state.presented_retrace &&
      now - g_state.presented_at >= 4 * g_state.present_cost) {
    Show();
  }
  if (WallMs() - g_state.last_yield_ms >= kLongestBusyMs) Wait(0);
}

// The machine's call: at every retrace, after a mode set, before a key wait.
void Present() {
  pc_web_note_retrace();
  Show();
  TellActivity();
}

void Tone(unsigned hertz) {
  pc_web_tone(hertz, static_cast<double>(Now()) / 1e9);
}

void Close() {
  detail::StopRecording();
  pc_web_tone(0, static_cast<double>(Now()) / 1e9);
  // The page keeps showing the screen the program left (its exit screen).
  Show();
  emscripten_html5_remove_all_event_listeners();
  pc_web_save_storage();
}

}  // namespace
}  // namespace pc::web

namespace pc::detail {

const Backend& WebBackend() {
  static constexpr Backend kWeb = {
      .name = "web",
      .display = true,
      .virtual_clock = false,
      .Open = web::Open,
      .Now = web::Now,
      .Sleep = web::Sleep,
      .Poll = web::Poll,
      .Present = web::Present,
      .Tone = web::Tone,
      .Close = web::Close,
      .RestoreTerminal = nullptr,  // a page has no terminal
  };
  return kWeb;
}

}  // namespace pc::detail
