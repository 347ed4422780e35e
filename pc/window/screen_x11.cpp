// The X server behind SDL, asked directly through Xlib. Everything here is
// a question SDL has no call for; where SDL does not draw on X (or X is not
// built in), the answers are those of a desktop that does it all itself.
#include "pc/window/screen_x11.h"

#include <SDL_syswm.h>

#include <cstring>
#include <initializer_list>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(PC_WITH_XLIB)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#define PC_X11 1
#endif

namespace pc::window {

#if defined(PC_X11)
namespace {

Display* trapped_display = nullptr;
int (*previous_handler)(Display*, XErrorEvent*) = nullptr;

int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

void BeginTrap(Display* display) {
  trapped_display = display;
  if (display) XSync(display, False);  // earlier errors are not ours to hide
  previous_handler = XSetErrorHandler(IgnoreError);
}

// The one window the property names, if it is there (a window manager that
// ended leaves its old value behind on the root).
bool WindowProperty(Display* display, Window window, Atom property, Window* value) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data);
  const bool found = status == Success && type == XA_WINDOW && format == 32 && count == 1;
  if (found) *value = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return found;
}

bool WmDoesFullScreen(Display* display) {
  const Window root = DefaultRootWindow(display);
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Window wm = None, echo = None;
  if (!WindowProperty(display, root, check, &wm)) return false;
  // The manager's own window points at itself; a BadWindow here (a stale
  // value) is passed over, not fatal.
  BeginTrap(display);
  const bool alive = WindowProperty(display, wm, check, &echo) && echo == wm;
  UntrapX11Errors();
  if (!alive) return false;
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  const Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == full_screen;
  }
  if (data) XFree(data);
  return found;
}

bool GlMayBeFast(Display* display) {
  int opcode = 0, event = 0, error = 0;
  for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
    if (XQueryExtension(display, name, &opcode, &event, &error)) return true;
  }
  return false;
}

}  // namespace

X11Desktop DescribeX11Desktop() {
  X11Desktop desktop;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return {false, true, true};
  Display* display = XOpenDisplay(nullptr);
  if (!display) return {false, true, true};
  desktop.x11 = true;
  desktop.wm_full_screen = WmDoesFullScreen(display);
  desktop.gl_may_be_fast = GlMayBeFast(display);
  XCloseDisplay(display);
  return desktop;
}

bool PaintBlackBehind(SDL_Window* window) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
  Display* display = wm.info.x11.display;
  // Pixel 0 is black in every true-colour visual, the only kind SDL's
  // window surface draws into.
  XSetWindowBackground(display, wm.info.x11.window, 0);
  XClearWindow(display, wm.info.x11.window);
  XFlush(display);
  return true;
}

void TrapX11Errors(SDL_Window* window) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  const bool on_x11 = SDL_GetWindowWMInfo(window, &wm) && wm.subsystem == SDL_SYSWM_X11;
  BeginTrap(on_x11 ? wm.info.x11.display : nullptr);
}

void UntrapX11Errors() {
  if (trapped_display) XSync(trapped_display, False);
  XSetErrorHandler(previous_handler);
  previous_handler = nullptr;
  trapped_display = nullptr;
}

#else

X11Desktop DescribeX11Desktop() {
  return {false, true, true};
}
bool PaintBlackBehind(SDL_Window*) {
  return false;
}
void TrapX11Errors(SDL_Window*) {}
void UntrapX11Errors() {}

#endif

}  // namespace pc::window
