// SPDX-License-Identifier: MIT
// The window backend opened from its module: the module lies beside the
// programs in the build tree and, installed, where PC_MODULE_FROM_PROGRAM
// leads from the program's own folder, so an installation can be moved
// whole. The program exports the machine the module calls.
#include "pc/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

std::string ProgramFolder() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  const std::string program(path, static_cast<size_t>(length));
  return program.substr(0, program.rfind('/'));
}

// The first module of the program's own build, looked for where an
// installation keeps it (relative to the program, then beside it), then in
// the build tree and the installation a program copied elsewhere (as a
// player may copy a DOS program into a folder) came from. Null, with *why,
// where there is none.
void* FindModule(std::string* why) {
  const std::string folder = ProgramFolder();
  const std::string places[] = {folder + "/" + PC_MODULE_FROM_PROGRAM, folder, PC_BUILD_TREE,
                                PC_MODULE_INSTALLED};
  *why = std::string(kModuleFile) + " is missing from " + PC_MODULE_INSTALLED;
  for (const std::string& place : places) {
    const std::string path = place + "/" + kModuleFile;
    if (access(path.c_str(), F_OK) != 0) continue;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      *why = dlerror();
      continue;
    }
    using Entry = const Backend* (*)(const char* build);
    const auto entry = reinterpret_cast<Entry>(dlsym(module, "PcWindowBackend"));
    if (entry && entry(PC_BUILD_ID)) return module;
    *why = path + " is of another build";
    dlclose(module);
  }
  return nullptr;
}

const Backend* OpenModule() {
  std::string why;
  if (void* module = FindModule(&why)) {
    using Entry = const Backend* (*)(const char* build);
    return reinterpret_cast<Entry>(dlsym(module, "PcWindowBackend"))(PC_BUILD_ID);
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
  void* module = FindModule(&why);
  if (!module) return;
  using Entry = bool (*)(const char* build, const char* line);
  if (const auto entry = reinterpret_cast<Entry>(dlsym(module, "PcWindowFailureBox"))) {
    entry(PC_BUILD_ID, line.c_str());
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
