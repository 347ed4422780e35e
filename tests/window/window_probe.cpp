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
//           the PC's time, then the host's and the PC's time it took and
//           the time of day's change, "host_ms pc_ms hundredths", exit 0
#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/dos.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/speaker.h"
#include "pc/timer.h"
#include "pc/video.h"

namespace {

std::atomic<uint8_t> first_make{0};
std::atomic<uint8_t> make_count{0};
std::atomic<uint8_t> done{0};
bool skip_modifiers = false;
bool count_repeats = false;

bool IsModifier(uint8_t code) {
  return code == 0x38 || code == 0x1D || code == 0x2A || code == 0x36;
}

void OnKeyboard() {
  const uint8_t byte = pc::ReadKeyboardPort();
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
  pc::DelayMs(ms);
  pc::ToneOff();
  const uint64_t pc_ms = (pc::BiosTicks() - ticks) * 65536ull * 1000 / 1193182;
  const uint32_t day_passed = Hundredths(pc::GetTimeOfDay()) - day;
  pc::SetKeyboardVector(nullptr);
  pc::SetVideoMode(pc::kTextMode);
  Write(std::to_string(HostMs() - host) + " " + std::to_string(pc_ms) + " " +
        std::to_string(day_passed) + "\r\n");
  pc::Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "key";
  pc::Start(argc, argv, {"pcwindowprobe", false});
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
  pc::ToneOn(440);  // the speaker's audio thread runs during the wait
  while (!done.load()) pc::IdleForKey();
  pc::ToneOff();
  pc::SetKeyboardVector(nullptr);
  pc::SetVideoMode(pc::kTextMode);
  pc::Exit(count_repeats ? make_count.load() : first_make.load());
}
