// SPDX-License-Identifier: MIT
// The window backend: real time from the monotonic clock, the picture in an
// SDL window, keys from the window, the gamepads or (no window open) the
// terminal, the speaker on the audio device. All on the program's thread;
// only the speaker's frequency is shared, with SDL's audio thread (the
// screen's own helper threads touch only the picture's memory and are
// joined before it is used).
//
// The program's clock is the real-time clock of pc/real_time.h: it moves in
// the waits, as far as the host's has come, and input reaches the program at
// the retraces, so a window run is the headless run of the same input
// (PCHOST_RECORD writes that input down; PCHOST_PLAY plays it back).
//
// While the window is left (no focus, or minimised) the PC is suspended:
// its clock stands still, so no retrace, tick or time of day passes for the
// program, which stays in its next wait; the speaker is silent; the title
// says so, and the window shows the picture dimmed under "PAUSED". On
// return the clock goes on from where it stopped.
//
// Without a terminal (standard output is not one: a desktop launch) the
// text mode is the window's too: the text screen is drawn there once it
// shows something or the program waits for a key, which then comes from the
// window, and a screen of the program's own left at its end stays until a
// key, the close button or kTextHoldNs.
#include "pc/window/window_backend.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "pc/failure_line.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/pc_time.h"
#include "pc/platform.h"
#include "pc/playback.h"
#include "pc/power.h"
#include "pc/real_time.h"
#include "pc/real_time_input.h"
#include "pc/recording.h"
#include "pc/settings.h"
#include "pc/settings_file.h"
#include "pc/text_screen.h"
#include "pc/video.h"
#include "pc/window/audio.h"
#include "pc/window/gamepad.h"
#include "pc/window/pacing_log.h"
#include "pc/window/pause_picture.h"
#include "pc/window/screen.h"
#include "pc/window/terminal.h"
#include "pc/window/text_picture.h"
#include "pc/window/window_input.h"

#include <SDL.h>

namespace pc::window {
namespace {

// The longest piece of a sleep: the bound on how late a close request (a
// signal) is seen when the signal does not interrupt the wait itself (SDL's
// own waits retry), and on the rare signal that lands between the check and
// the wait.
constexpr uint64_t kLongestSdlPieceNs = 20'000'000;
constexpr uint64_t kLongestPieceNs = 100'000'000;
// How often a busy program's port accesses look at the window's events.
constexpr uint64_t kEventCheckNs = 2'000'000;
// How often a wait looks at the gamepads, whose input does not wake it.
constexpr uint64_t kGamepadCheckNs = 10'000'000;
// How long the program's own text screen stays in the window after its end.
constexpr uint64_t kTextHoldNs = 3'000'000'000;

struct BackendState {
  detail::HostClock host;       // the host's time on the PC's scale
  detail::RealTimeClock clock;  // the program's time
  uint64_t last_events = 0;     // monotonic: the events are looked at while suspended too
  uint64_t presented_retrace = 0;
  uint64_t presented_at = 0;     // when the last picture was shown (host time)
  uint64_t present_cost = 0;     // how long showing it took (ns)
  bool terminal_wanted = false;  // a key read happened while no window was open
  bool ended_esc_sent = false;
  bool text_in_window = false;  // no terminal: the window shows the text mode
  bool text_wanted = false;     // the text mode's window is to open, blank or not
  uint64_t blink_due = 0;       // the program's time of the next blink change
  std::vector<uint8_t> text_pixels;
  PausedPicture paused;
};
BackendState g_state;

uint64_t Monotonic() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * detail::kNanoseconds +
         static_cast<uint64_t>(now.tv_nsec);
}

// What the program's clock follows (real_time_input.h).
uint64_t HostNow() {
  return detail::HostTime(g_state.host, Monotonic());
}

uint64_t Now() {
  return g_state.clock.now;
}

void ShowTitle() {
  if (SDL_Window* window = SDL_GetWindowFromID(ScreenWindowId())) {
    const std::string& title = detail::GetWindowSettings().title;
    SDL_SetWindowTitle(window,
                       g_state.host.suspended ? (title + " (paused)").c_str() : title.c_str());
  }
}

void Present();

// Suspends or resumes the PC as the window was left or came back; the
// speaker, the title and the picture (dimmed under "PAUSED") follow.
void FollowWindow() {
  if (!detail::FollowHost(&g_state.host, WindowLeft(), Monotonic())) return;
  AudioSuspend(g_state.host.suspended);
  ShowTitle();
  if (ScreenIsOpen()) Present();
}

// Both halves of a typed key (a capital letter is LShift + the letter).
void SendTerminalKey(const TerminalKey& typed) {
  bool shift = (typed.modifiers & kModShift) != 0;
  detail::Key key = detail::kNoKey;
  if (typed.character != 0) {
    bool needs_shift = false;
    key = detail::KeyForCharacter(typed.character, &needs_shift);
    shift = shift || needs_shift;
  } else {
    key = detail::KeyFromName(typed.name);
  }
  if (key == detail::kNoKey) return;
  const detail::Key modifiers[] = {
      (typed.modifiers & kModCtrl) ? detail::KeyFromName("LCtrl") : detail::kNoKey,
      (typed.modifiers & kModAlt) ? detail::KeyFromName("LAlt") : detail::kNoKey,
      shift ? detail::KeyFromName("LShift") : detail::kNoKey,
  };
  for (detail::Key held : modifiers) {
    if (held != detail::kNoKey) detail::HoldKey(held, true);
  }
  detail::HoldKey(key, true);
  detail::HoldKey(key, false);
  for (int i = 2; i >= 0; --i) {
    if (modifiers[i] != detail::kNoKey) detail::HoldKey(modifiers[i], false);
  }
}

// The terminal's keys; `waiting_for_key` is a wait with no end but a key,
// which after the end of input must still end (as Esc), never hang. While a
// recording plays, the end of input is no key of the player's until the
// recording is over.
void TakeTerminalInput(uint64_t now, bool waiting_for_key) {
  std::vector<TerminalKey> keys;
  const bool open = ReadTerminal(now, &keys);
  for (const TerminalKey& key : keys) SendTerminalKey(key);
  if (open || (detail::Playing() && !detail::PlaybackOver())) return;
  if (!g_state.ended_esc_sent || (waiting_for_key && !detail::InputHeld())) {
    g_state.ended_esc_sent = true;
    const detail::Key esc = detail::KeyFromName("Esc");
    detail::HoldKey(esc, true);
    detail::HoldKey(esc, false);
  }
}

struct TakeInputOptions {
  bool waiting_for_key = false;  // see TakeTerminalInput
  bool signals = false;          // a signal's close request is taken too (in a wait)
};

// Everything that arrived, held for the program: window events, a due
// repeat, the terminal, and a signal's close request if asked.
void TakeInput(uint64_t now, TakeInputOptions options) {
  g_state.last_events = Monotonic();
  if (options.signals && detail::TakeSignalClose()) detail::HoldClose();
  if (ScreenIsOpen()) {
    HandleWindowEvents(now);
    detail::SendDueRepeat(WindowKeys(), now);
    FollowWindow();
    return;
  }
  // Keys held when the window went away go up now; the terminal has no
  // releases of its own to send for them.
  ReleaseWindowKeys();
  if (g_state.terminal_wanted) TakeTerminalInput(now, options.waiting_for_key);
  FollowWindow();
}

// Blocks until `until` (ns since start) or until input may have arrived, in
// the kernel (no spinning); a signal ends the wait at once.
// The window's events were all taken just before, so the X connection
// becomes readable exactly when a new one comes.
// While `settling` (see Sleep) the window is not waited on.
void WaitPiece(uint64_t now, uint64_t until, bool settling) {
  uint64_t span = until - now;
  int fd = -1;
  if (!settling && ScreenIsOpen()) {
    fd = ScreenEventDescriptor();
    if (GamepadsConnected()) span = std::min(span, kGamepadCheckNs);
    if (fd < 0) {
      span = std::min(span, kLongestSdlPieceNs);
      if (span >= 1'000'000) {
        SDL_WaitEventTimeout(nullptr, static_cast<int>(span / 1'000'000));
        return;
      }
    }
  } else if (!settling && g_state.terminal_wanted) {
    fd = TerminalDescriptor();
  }
  detail::WaitForInput(fd, span);
}

bool Open() {
  detail::StartHostClock(&g_state.host, detail::PoweredOnAt());
  // The files come first: a refused one ends the program before anything
  // shows. The recording's head takes the time of day at the start.
  detail::StartPlayback();
  detail::StartRecording("a window");
  detail::LeaveSignalsToBackend();
  PacingLogOpen();
  // A console that closes with the program (a double-click on it made it
  // on Windows) keeps no text screen for the person to read, as no
  // terminal at all does.
  g_state.text_in_window = !detail::TerminalOutlivesProgram();
  if (!ScreenStart()) {
    const char* line = "pc: no display could be opened; PCHOST_VIDEO=headless runs without one";
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line);
    detail::ShowFailureLine(line);
    return false;
  }
  // The X events behind the keys tell which keys were held before the window
  // had the focus.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

// The text mode is shown in the window now.
bool ShowingText() {
  return g_state.text_in_window && detail::InTextMode() && detail::AdapterPresent();
}

// A window stands that shows the text mode: not one made ahead of the
// first picture, which waits for the program's first mode (a text screen
// nobody asked to see is not drawn into it on the way to that picture).
bool TextWindowOpen() {
  return ScreenIsOpen() && !ScreenIsMadeAhead();
}

// The text screen as it looks at `ns` (the blink's time).
detail::Picture TextPicture(uint64_t ns) {
  g_state.text_pixels.resize(static_cast<size_t>(kTextPicture.width) * kTextPicture.height);
  DrawTextPicture(detail::TextCells(), detail::CursorColumn(), detail::CursorRow(), BlinkAt(ns),
                  g_state.text_pixels.data());
  g_state.blink_due = NextBlinkChange(ns);
  return {g_state.text_pixels.data(), kTextPicture.width, kTextPicture.height,
          detail::VisiblePicture().palette};
}

// A key is read in text mode with no window yet: the window opens to show
// the text screen and give its keys.
void OpenTextWindow() {
  if (!ShowingText() || TextWindowOpen()) return;
  g_state.text_wanted = true;
  Present();
}

void Sleep(uint64_t deadline, bool wake_on_input) {
  // What the program drew since the last retrace is on the screen while it
  // waits (a picture finished just before a key wait would otherwise stay
  // unseen until the key), where there is time for it: a short wait (the
  // frame tick) must end on time, and the retrace shows the picture anyway.
  // An unchanged picture costs one comparison.
  if (ScreenIsOpen() && (deadline == detail::kForever ||
                         deadline > HostNow() + 2 * g_state.present_cost + kEventCheckNs)) {
    Present();
  }
  if (wake_on_input) OpenTextWindow();
  if (wake_on_input && !ScreenIsOpen()) g_state.terminal_wanted = true;
  // The pads come once the window stands and the program waits: their start
  // costs the first picture nothing.
  if (ScreenIsOpen()) GamepadsStart();
  detail::DropExcessLag(&g_state.host, g_state.clock, Monotonic());
  // Before the first picture, a wait for a retrace is where a program sets
  // its first mode (KW does): the window is made meanwhile, in the wait's
  // time, and then left to the X server until the wait is over (SDL's event
  // handling would ask the server something and wait behind the window's
  // making); its events are taken at the next wait. A wait for a key
  // instead leaves the terminal the keyboard.
  bool settling = false;
  if (wake_on_input) {
    ScreenDropAhead();
  } else if (deadline != detail::kForever &&
             deadline == detail::RetraceStart(detail::RetraceAt(deadline))) {
    settling = ScreenMakeAhead();
  }
  const bool waiting_for_key = wake_on_input && deadline == detail::kForever;
  for (;;) {
    // The clock first, to where the host is, with what was held before; then
    // what came meanwhile, for the retrace after. A wait that is over still
    // takes it: a program behind the host gets its keys at its next wait.
    const uint64_t now = HostNow();
    const bool over = detail::RunClock(&g_state.clock, now, deadline, wake_on_input);
    if (!settling) {
      TakeInput(now, {.waiting_for_key = waiting_for_key, .signals = true});
    } else if (detail::TakeSignalClose()) {
      detail::HoldClose();
    }
    if (over || detail::CloseRequested()) return;
    if (TextWindowOpen() && ShowingText() && Now() >= g_state.blink_due) Present();
    if (g_state.host.suspended) {
      // No time passes: only the window's return (or a close) ends this.
      const uint64_t host = Monotonic();
      WaitPiece(host, host + kLongestPieceNs, false);
      continue;
    }
    // Woken in time for the next retrace, the next key repeat, or to decide
    // a lone ESC byte.
    const uint64_t due =
        ScreenIsOpen() ? detail::NextRepeatTime(*WindowKeys()) : TerminalEscapeDeadline();
    const uint64_t blink =
        TextWindowOpen() && ShowingText() ? std::max(g_state.blink_due, now) : detail::kForever;
    const uint64_t until = std::min({detail::NextClockStep(g_state.clock, deadline),
                                     now + kLongestPieceNs, std::max(due, now), blink});
    if (until > now) WaitPiece(now, until, settling);
  }
}

void Present() {
  const uint64_t start = HostNow();
  detail::Picture picture = detail::VisiblePicture();
  if (ShowingText() &&
      (TextWindowOpen() || g_state.text_wanted || !detail::RenderTextPlain().empty())) {
    picture = TextPicture(Now());
  }
  if (g_state.host.suspended && picture.width > 0) {
    picture = DrawPausedPicture(picture, &g_state.paused);
  }
  ScreenShow(picture);
  g_state.presented_at = HostNow();
  g_state.present_cost = g_state.presented_at - start;
  g_state.presented_retrace = detail::RetraceAt(g_state.presented_at);
}

// Between waits: the events are taken (a busy program still shows its
// window's state and keeps its keys in order), but they reach the program
// at the next retrace of a wait, as in a headless run.
void Poll() {
  const uint64_t now = HostNow();
  if (!ScreenIsOpen() && !ShowingText()) g_state.terminal_wanted = true;
  if (Monotonic() - g_state.last_events >= kEventCheckNs) TakeInput(now, {});
  // A busy program (a big picture being decoded) still shows its progress,
  // once a retrace, unless showing costs so much (a large picture on a slow
  // renderer) that it would take more than a fifth of the program's time.
  if (ScreenIsOpen() && detail::RetraceAt(now) != g_state.presented_retrace &&
      now - g_state.presented_at >= 4 * g_state.present_cost) {
    Present();
  }
}

// The machine's call: at every retrace, after a mode set, before a key wait
// (not the backend's own presents inside its waits), so that the pacing log
// holds the retraces the program saw.
void PresentForMachine() {
  PacingLogRecord(detail::ShownTime(g_state.host, Monotonic()));
  Present();
}

void Tone(unsigned hertz) {
  AudioTone(hertz);
}

// The player's full-screen choice and window size, for the next run.
void SaveChoices() {
  const WindowChoices& choices = GetWindowChoices();
  std::vector<std::pair<std::string, std::string>> values;
  if (choices.fullscreen_toggled && choices.fullscreen != detail::GetWindowSettings().fullscreen) {
    values.emplace_back("PCHOST_FULLSCREEN", choices.fullscreen ? "1" : "0");
  }
  if (choices.scale > 0 && choices.scale != choices.opening_scale) {
    values.emplace_back("PCHOST_SCALE", std::to_string(choices.scale));
  }
  if (!values.empty()) detail::SaveSettings(values);
}

// The program's own text screen left at its end stays in the window until
// a key, the close button, a signal or kTextHoldNs; blinking on the host's
// time, the program's having stopped.
void HoldTextAtEnd() {
  if (!ShowingText() || !detail::TextScreenWritten() || detail::CloseRequested()) return;
  g_state.text_wanted = true;
  Present();
  if (!ScreenIsOpen()) return;
  const uint64_t start = Monotonic();
  for (uint64_t now = start; now - start < kTextHoldNs; now = Monotonic()) {
    if (detail::TakeSignalClose()) return;
    const uint64_t shown = HostNow();
    ScreenShow(TextPicture(shown));
    const uint64_t piece =
        std::min({kTextHoldNs - (now - start), g_state.blink_due - shown, kLongestSdlPieceNs});
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, static_cast<int>(piece / 1'000'000) + 1)) continue;
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0) return;
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      return;
    }
    if (event.type == SDL_WINDOWEVENT) ScreenRedraw();
  }
}

void Close() {
  HoldTextAtEnd();
  detail::StopRecording();
  PacingLogClose();
  AudioClose();
  GamepadsStop();
  SaveChoices();
  ScreenStop();
  RestoreTerminal();
}

}  // namespace

detail::Picture ShownPicture() {
  return ShowingText() && TextWindowOpen() ? TextPicture(Now()) : detail::VisiblePicture();
}

}  // namespace pc::window

namespace pc::detail {

void ShowFailureBox(const std::string& line) {
  // The terminal shows standard error, unless it goes with the program (a
  // console that a double-click on a Windows program made for it).
  if (TerminalOutlivesProgram()) return;
  const char* video = std::getenv("PCHOST_VIDEO");
  if (video && std::strcmp(video, WindowBackend().name) != 0) return;
  if (!DesktopAnnounced()) return;
  // The program file's name, the box's title.
  const std::string program = RunningProgramFile();
  const std::string title = program.substr(LastPathSeparator(program) + 1);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), line.c_str(), nullptr);
}

const Backend& WindowBackend() {
  static constexpr Backend kWindow = {
      .name = "window",
      .display = true,
      .virtual_clock = false,
      .Open = window::Open,
      .Now = window::Now,
      .Sleep = window::Sleep,
      .Poll = window::Poll,
      .Present = window::PresentForMachine,
      .Tone = window::Tone,
      .Close = window::Close,
      .RestoreTerminal = window::RestoreTerminal,  // a plain tcsetattr
  };
  return kWindow;
}

}  // namespace pc::detail
