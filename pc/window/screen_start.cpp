// SPDX-License-Identifier: MIT
// How the screen starts: SDL's video without what only text input would
// use, and the choice between an SDL renderer and the backend's own stretch
// into the window's surface.
#include "pc/window/screen_start.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "pc/platform.h"
#include "pc/window/screen_x11.h"

namespace pc::window {
namespace {

// True when `renderer` draws on the processor: then drawing into the window's
// surface directly does the same work with less of it.
bool DrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::strcmp(info.name, "software") == 0) {
    return true;
  }
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  // The renderer's context is current: its GL_RENDERER names the rasteriser.
  using GetString = const unsigned char* (*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return false;
  const unsigned char* name = get_string(0x1F01);  // GL_RENDERER
  if (!name) return false;
  const char* text = reinterpret_cast<const char*>(name);
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (std::strstr(text, software)) return true;
  }
  return false;
}

// An accelerated renderer, the one SDL_RENDER_DRIVER names first; null with
// the first failure's reason in *why (that of the renderer most wanted).
SDL_Renderer* AcceleratedRenderer(SDL_Window* window, std::string* why) {
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const int count = SDL_GetNumRenderDrivers();
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < count; ++i) {
      SDL_RendererInfo info{};
      if (SDL_GetRenderDriverInfo(i, &info) != 0) continue;
      const bool is_named = named && SDL_strcasecmp(named, info.name) == 0;
      if (pass == 0 ? !is_named : is_named || !(info.flags & SDL_RENDERER_ACCELERATED)) continue;
      // No vertical-blank wait: the machine keeps its own 70 Hz time.
      SDL_Renderer* renderer = SDL_CreateRenderer(window, i, 0);
      if (renderer) return renderer;
      if (why->empty()) *why = SDL_GetError();
    }
  }
  if (why->empty()) *why = "none offered";
  return nullptr;
}

// Standard error goes to a temporary file while a GL driver is tried: one
// that fails says so in many lines of its own, and the layer's one line is
// enough. What was written is given back when the driver works.
struct HeldStderr {
  int saved = -1;
  std::FILE* file = nullptr;
};

HeldStderr HoldStderr() {
  HeldStderr held;
  held.file = std::tmpfile();
  if (!held.file) return held;
  std::fflush(stderr);
  held.saved = dup(STDERR_FILENO);
  if (held.saved < 0 || dup2(fileno(held.file), STDERR_FILENO) < 0) {
    if (held.saved >= 0) close(held.saved);
    held.saved = -1;
  }
  return held;
}

void ReleaseStderr(HeldStderr* held, bool give_back) {
  if (held->saved >= 0) {
    std::fflush(stderr);
    dup2(held->saved, STDERR_FILENO);
    close(held->saved);
    if (give_back) {
      std::rewind(held->file);
      char block[4096];
      size_t length = 0;
      while ((length = std::fread(block, 1, sizeof block, held->file)) > 0) {
        std::fwrite(block, 1, length, stderr);
      }
    }
  }
  if (held->file) std::fclose(held->file);
  *held = {};
}

// An environment variable set only while SDL's video starts.
struct ScopedVariable {
  const char* name;
  bool had;
  std::string old;
  ScopedVariable(const char* variable, const char* value) : name(variable) {
    const char* given = std::getenv(name);
    had = given != nullptr;
    if (had) old = given;
    detail::SetVariable(name, value);
  }
  ~ScopedVariable() { detail::SetVariable(name, had ? old.c_str() : nullptr); }
};

// Where no session bus is announced, SDL's try for one (for an input method
// and to keep the screen saver away) would start dbus-launch, which at best
// is not there and at worst starts a bus for a picture viewer.
bool SessionBusAnnounced() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0;
}

}  // namespace

SDL_Renderer* ChooseRenderer(SDL_Window* window, bool gl_may_be_fast) {
  // A GL that can only draw on the processor would cost its start (a tenth
  // of a second and more, the window made again for it) only to be dropped.
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (!gl_may_be_fast && (!named || !*named)) return nullptr;  // (empty names none)
  // A broken or starved GL driver also fails with X errors, which Xlib
  // would answer by ending the program.
  HeldStderr held = HoldStderr();
  TrapX11Errors(window);
  std::string why;
  SDL_Renderer* renderer = AcceleratedRenderer(window, &why);
  UntrapX11Errors();
  ReleaseStderr(&held, renderer != nullptr);
  if (!renderer) {
    std::fprintf(stderr, "pc: no renderer (%s); the picture is drawn in software\n", why.c_str());
  } else if (DrawsInSoftware(renderer)) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  return renderer;
}

bool StartVideo() {
  // The input method that SDL opens for the locale is of no use to physical
  // keys: in the plain C locale X need not parse a compose table of
  // thousands of lines at every start. The programs never leave that locale.
  const ScopedVariable plain("LC_ALL", "C");
  if (SessionBusAnnounced()) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  const ScopedVariable no_bus("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace pc::window
