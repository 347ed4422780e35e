// SPDX-License-Identifier: MIT
// A small program on the window backend for the end-to-end tests; its exit
// code says what reached it. Modes (the first argument):
//   key     mode 13h, a tone, a keyboard handler, a wait: the first make code
//   nomod   the same, but modifier makes (Alt, Ctrl, Shift) and E0h are skipped
//   repeat  the number of make codes of the first key until its break code
//   close   like key, with a close handler that exits with 77
//   show    top half red, bottom half blue, then busy until a key (no waits:
//           the picture and the key must come through the port polls)
//   still   the same picture, then at once a key wait (no retrace between)
//   adapter 1 when the display adapter answers, 0 when it is absent
//   bios    text mode: each BIOS key as "AL,AH" on a line until Esc, exit 0
//   tone MS mode 13h; after the first make code a 440 Hz tone for MS ms of
//           the PC's time ("tone on" once its first 200 ms sounded), then
//           the host's and the PC's time it took and the time of day's
//           change, "host_ms pc_ms hundredths", exit 0
//   pad     mode 13h and a virtual gamepad plugged in once the window is
//           there, played through three phases (see PlayPad), each phase's
//           keyboard bytes on a line "N hex hex ..."; exit 0
// With PROBE_TELL_WAIT=1 in its environment, key, nomod, repeat and close
// write "waiting for a key" on standard output as they reach their key
// wait, for a test that must act only then (only when asked: a test may
// run the probe with its standard output closed).
#include <SDL.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/pc_time.h"
#include "pc/power.h"
#include "pc/retrace.h"
#include "pc/speaker.h"
#include "pc/start.h"
#include "pc/timer.h"
#include "pc/video.h"

namespace {

std::atomic<uint8_t> first_make{0};
std::atomic<uint8_t> make_count{0};
std::atomic<uint8_t> done{0};
bool skip_modifiers = false;
bool count_repeats = false;
bool record_all = false;
std::vector<uint8_t> recorded;

bool IsModifier(uint8_t code) {
  return code == 0x38 || code == 0x1D || code == 0x2A || code == 0x36;
}

void OnKeyboard() {
  const uint8_t byte = pc::ReadKeyboardPort();
  if (record_all) {
    recorded.push_back(byte);
    return;
  }
  if (byte == 0xE0 || done.load()) return;
  const uint8_t first = first_make.load();
  if (first == 0) {
    if (byte >= 0x80 || (skip_modifiers && IsModifier(byte))) return;
    first_make.store(byte);
    make_count.store(1);
    if (!count_repeats) done.store(1);
    return;
  }
  if (byte == first) {
    if (make_count.load() < 255) make_count.store(static_cast<uint8_t>(make_count.load() + 1));
  } else if (byte == (first | 0x80)) {
    done.store(1);
  }
}

void OnClose() {
  pc::SetVideoMode(pc::kTextMode);
  pc::Exit(77);
}

// A line on standard output in any mode (Write's teletype would draw on a
// graphics screen).
void Say(const char* line) {
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Write(const std::string& text) {
  const std::string dollar = text + "$";
  pc::WriteString(dollar.c_str());
}

uint64_t HostMs() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

uint32_t Hundredths(const pc::TimeOfDay& t) {
  return ((t.hours * 60u + t.minutes) * 60u + t.seconds) * 100u + t.hundredths;
}

void WaitForFirstMake() {
  while (!done.load()) pc::IdleForKey();
}

[[noreturn]] void PlayTone(unsigned ms) {
  WaitForFirstMake();
  const uint64_t host = HostMs();
  const uint32_t ticks = pc::BiosTicks();
  const uint32_t day = Hundredths(pc::GetTimeOfDay());
  pc::ToneOn(440);
  // A test may take the focus away once the tone has surely sounded.
  const unsigned first_ms = ms < 200 ? ms : 200;
  pc::DelayMs(first_ms);
  Say("tone on");
  pc::DelayMs(ms - first_ms);
  pc::ToneOff();
  const uint64_t pc_ms =
      (pc::BiosTicks() - ticks) * pc::detail::kPitDivisor * 1000 / pc::detail::kPitHz;
  const uint32_t day_passed = Hundredths(pc::GetTimeOfDay()) - day;
  pc::SetKeyboardVector(nullptr);
  pc::SetVideoMode(pc::kTextMode);
  Write(std::to_string(HostMs() - host) + " " + std::to_string(pc_ms) + " " +
        std::to_string(day_passed) + "\r\n");
  pc::Exit(0);
}

// What reached the keyboard handler since the last phase, as "N hex hex".
void EndPhase(int phase) {
  std::string line = std::to_string(phase);
  char hex[4];
  for (uint8_t byte : recorded) {
    std::snprintf(hex, sizeof hex, " %02X", byte);
    line += hex;
  }
  recorded.clear();
  Write(line + "\r\n");
}

bool WindowHasFocus() {
  return SDL_GetKeyboardFocus() != nullptr;
}

// The pad, plugged in while the program runs (the game-controller mapping
// of a virtual pad: buttons in SDL's order, axis 0 the left stick's x):
// 1. with the window focused: each control's key, the PC's repeat of a held
//    D-pad, the stick both ways, two controls on one key, and the pad
//    pulled out while it holds a key;
// 2. plugged in again, once the test took the focus away: presses that
//    give nothing;
// 3. once the focus is back: the release of a control held since 2 gives
//    nothing, a new press its key.
[[noreturn]] void PlayPad() {
  pc::DelayMs(300);  // the layer takes up the pads once the window stands
  const auto plug = [] {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6,
                                                SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1, 0);
    SDL_Joystick* pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (pad == nullptr) {
      Write(std::string("no virtual pad: ") + SDL_GetError() + "\r\n");
      pc::Exit(1);
    }
    pc::DelayMs(200);
    return std::pair{index, pad};
  };
  const auto button = [](SDL_Joystick* pad, int which, bool down, unsigned then_ms) {
    SDL_JoystickSetVirtualButton(pad, which, down ? 1 : 0);
    pc::DelayMs(then_ms);
  };
  const auto stick = [](SDL_Joystick* pad, int16_t x) {
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, x);
    pc::DelayMs(100);
  };
  record_all = true;
  auto [index, pad] = plug();
  button(pad, SDL_CONTROLLER_BUTTON_A, true, 100);
  button(pad, SDL_CONTROLLER_BUTTON_A, false, 100);
  button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, 700);  // the press and two repeats
  button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false, 100);
  stick(pad, -30000);
  stick(pad, -12000);  // still pushed: nothing
  stick(pad, 30000);   // across: left goes up, right down
  stick(pad, 0);
  button(pad, SDL_CONTROLLER_BUTTON_B, true, 100);
  button(pad, SDL_CONTROLLER_BUTTON_BACK, true, 100);  // Esc is down already
  button(pad, SDL_CONTROLLER_BUTTON_B, false, 100);    // and still held by Back
  button(pad, SDL_CONTROLLER_BUTTON_BACK, false, 100);
  button(pad, SDL_CONTROLLER_BUTTON_START, true, 100);
  button(pad, SDL_CONTROLLER_BUTTON_START, false, 100);
  button(pad, SDL_CONTROLLER_BUTTON_X, true, 100);  // not mapped
  button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true, 100);
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);  // pulled out with Right held
  pc::DelayMs(200);
  EndPhase(1);

  std::tie(index, pad) = plug();
  while (WindowHasFocus()) pc::DelayMs(20);
  button(pad, SDL_CONTROLLER_BUTTON_A, true, 100);
  button(pad, SDL_CONTROLLER_BUTTON_START, true, 100);
  button(pad, SDL_CONTROLLER_BUTTON_START, false, 100);
  EndPhase(2);

  while (!WindowHasFocus()) pc::DelayMs(20);
  pc::DelayMs(200);
  button(pad, SDL_CONTROLLER_BUTTON_A, false, 100);
  button(pad, SDL_CONTROLLER_BUTTON_A, true, 100);
  button(pad, SDL_CONTROLLER_BUTTON_A, false, 100);
  EndPhase(3);
  pc::SetKeyboardVector(nullptr);
  pc::SetVideoMode(pc::kTextMode);
  pc::Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "key";
  pc::StartOptions options{.title = "pcwindowprobe", .fullscreen = false};
  if (mode == "pad") {
    options.gamepad = {
        .a = "Space", .b = "Esc", .back = "Esc", .start = "P", .left = "Left", .right = "Right"};
  }
  pc::Start(argc, argv, options);
  uint8_t display = 0;
  const bool adapter = pc::DisplayCombination(&display);
  if (mode == "adapter") pc::Exit(adapter ? 1 : 0);
  if (mode == "bios") {
    Write("ready\r\n");
    for (;;) {
      const uint16_t pair = pc::ReadKey();
      if ((pair & 0xFF) == 27) pc::Exit(0);
      Write(std::to_string(pair & 0xFF) + "," + std::to_string(pair >> 8) + "\r\n");
    }
  }
  if (!adapter) pc::Exit(100);
  skip_modifiers = mode == "nomod";
  count_repeats = mode == "repeat";
  if (mode == "close") pc::SetCloseHandler(OnClose);
  // The handler goes in first: the window, and with it the first key, can
  // come as soon as the mode is set.
  pc::SetKeyboardVector(OnKeyboard);
  pc::SetVideoMode(pc::kVgaMode);
  uint8_t* frame = pc::VideoMemory();
  if (mode == "show" || mode == "still") {
    for (int i = 0; i < 64000; ++i) frame[i] = i < 32000 ? 1 : 2;
    pc::SetPaletteEntry(1, 63, 0, 0);
    pc::SetPaletteEntry(2, 0, 0, 63);
    while (!done.load()) {
      if (mode == "show") {
        pc::InputStatus();
      } else {
        pc::IdleForKey();
      }
    }
    pc::SetVideoMode(pc::kTextMode);
    pc::Exit(first_make.load());
  }
  for (int i = 0; i < 64000; ++i) frame[i] = static_cast<uint8_t>(i / 320);  // rows of colours
  if (mode == "tone") PlayTone(argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1000);
  if (mode == "pad") PlayPad();
  pc::ToneOn(440);  // the speaker's audio thread runs during the wait
  const char* tell = std::getenv("PROBE_TELL_WAIT");
  if (tell != nullptr && std::strcmp(tell, "1") == 0) Say("waiting for a key");
  while (!done.load()) pc::IdleForKey();
  pc::ToneOff();
  pc::SetKeyboardVector(nullptr);
  pc::SetVideoMode(pc::kTextMode);
  pc::Exit(count_repeats ? make_count.load() : first_make.load());
}
