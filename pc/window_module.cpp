// SPDX-License-Identifier: MIT
// The window backend opened from its module (pc/own_module.h finds it).
// The program exports the machine the module calls.
#include "pc/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/own_module.h"

namespace pc::detail {
namespace {

constexpr const char* kModuleFile = "pc_window.so";

struct ModuleState {
  const Backend* absent = nullptr;
  // The module's table once it is open; the stand-in's where it is not.
  // Read by RestoreTerminal from a signal handler.
  std::atomic<const Backend*> backend{nullptr};
};
ModuleState g_module;

const Backend* OpenModule() {
  std::string why;
  if (void* module = FindOwnModule(kModuleFile, &why)) {
    using Entry = const Backend* (*)(const char* build);
    if (const auto entry = reinterpret_cast<Entry>(dlsym(module, "PcWindowBackend"))) {
      if (const Backend* backend = entry(OwnBuild())) return backend;
    }
    why = std::string(kModuleFile) + " has no window backend";
  }
  std::fprintf(stderr, "pc: no window backend (%s); PCHOST_VIDEO=headless runs without one\n",
               why.c_str());
  return nullptr;
}

const Backend& Loaded() {
  return *g_module.backend.load(std::memory_order_relaxed);
}

bool Open() {
  const Backend* opened = OpenModule();
  g_module.backend.store(opened ? opened : g_module.absent);
  return opened && opened->Open();
}

uint64_t Now() {
  return Loaded().Now();
}
void Sleep(uint64_t deadline, bool wake_on_input) {
  Loaded().Sleep(deadline, wake_on_input);
}
void Poll() {
  Loaded().Poll();
}
void Present() {
  Loaded().Present();
}
void Tone(unsigned hertz) {
  Loaded().Tone(hertz);
}
void Close() {
  Loaded().Close();
}

void RestoreTerminal() {
  const Backend* backend = g_module.backend.load(std::memory_order_relaxed);
  if (backend && backend->RestoreTerminal) backend->RestoreTerminal();
}

}  // namespace

void ShowFailureThroughModule(const std::string& line) {
  // Only where the box could be seen is the module (and SDL) loaded.
  if (isatty(STDOUT_FILENO)) return;
  const char* video = std::getenv("PCHOST_VIDEO");
  if (video && std::strcmp(video, "window") != 0) return;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
  std::string why;
  void* module = FindOwnModule(kModuleFile, &why);
  if (!module) return;
  using Entry = bool (*)(const char* build, const char* line);
  if (const auto entry = reinterpret_cast<Entry>(dlsym(module, "PcWindowFailureBox"))) {
    entry(OwnBuild(), line.c_str());
  }
}

const Backend& WindowModuleBackend(const Backend& absent) {
  g_module.absent = &absent;
  static constexpr Backend kWindow = {
      .name = "window",
      .display = true,
      .virtual_clock = false,
      .Open = Open,
      .Now = Now,
      .Sleep = Sleep,
      .Poll = Poll,
      .Present = Present,
      .Tone = Tone,
      .Close = Close,
      .RestoreTerminal = RestoreTerminal,
  };
  return kWindow;
}

}  // namespace pc::detail
