// SPDX-License-Identifier: MIT
// The X server behind SDL, asked directly: through a short XCB connection of
// its own, and through Xlib on SDL's. Everything here is a question SDL has
// no call for; where SDL does not draw on X (or X is not built in), the
// answers are those of a desktop that does it all itself.
#include "pc/window/screen_x11.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(PC_WITH_XLIB)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#define PC_X11 1
#endif

namespace pc::window {

#if defined(PC_X11)
namespace {

Display* g_trapped_display = nullptr;
int (*g_previous_handler)(Display*, XErrorEvent*) = nullptr;
int g_trapped_errors = 0;

int CountError(Display*, XErrorEvent*) {
  ++g_trapped_errors;
  return 0;
}

// The reply to a property request: the values when it is of `type` with
// 32-bit values, else none. Frees the reply.
std::vector<uint32_t> Values(xcb_connection_t* connection, xcb_get_property_cookie_t cookie,
                             xcb_atom_t type) {
  std::vector<uint32_t> values;
  xcb_generic_error_t* error = nullptr;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error);
  if (reply && reply->type == type && reply->format == 32) {
    const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    values.assign(first, first + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  std::free(error);
  return values;
}

xcb_get_property_cookie_t AskProperty(xcb_connection_t* connection, xcb_window_t window,
                                      xcb_atom_t property, xcb_atom_t type) {
  return xcb_get_property(connection, 0, window, property, type, 0, 4096);
}

// A window manager that names its own window on the root (the one that
// ended leaves a stale name, whose window is gone) and lists full screen
// among the states it handles.
bool WmDoesFullScreen(xcb_connection_t* connection, xcb_window_t root, const xcb_atom_t* atoms) {
  const xcb_atom_t check = atoms[0], supported = atoms[1], full_screen = atoms[2];
  if (check == XCB_ATOM_NONE || supported == XCB_ATOM_NONE || full_screen == XCB_ATOM_NONE) {
    return false;  // never named on this server: no manager has run
  }
  const auto named = AskProperty(connection, root, check, XCB_ATOM_WINDOW);
  const auto listed = AskProperty(connection, root, supported, XCB_ATOM_ATOM);
  const std::vector<uint32_t> wm = Values(connection, named, XCB_ATOM_WINDOW);
  const std::vector<uint32_t> states = Values(connection, listed, XCB_ATOM_ATOM);
  if (wm.size() != 1 || std::find(states.begin(), states.end(), full_screen) == states.end()) {
    return false;
  }
  const std::vector<uint32_t> echo =
      Values(connection, AskProperty(connection, wm[0], check, XCB_ATOM_WINDOW), XCB_ATOM_WINDOW);
  return echo.size() == 1 && echo[0] == wm[0];
}

}  // namespace

X11Desktop DescribeX11Desktop() {
  constexpr X11Desktop kElsewhere = {false, true, true};
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return kElsewhere;
  int number = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &number);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return kElsewhere;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < number && screens.rem > 1; ++i) xcb_screen_next(&screens);
  const xcb_window_t root = screens.data->root;
  // All the questions at once, so that their answers come in one wait.
  const char* names[] = {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_WM_STATE_FULLSCREEN"};
  xcb_intern_atom_cookie_t atom_cookies[3];
  for (int i = 0; i < 3; ++i) {
    atom_cookies[i] =
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
  }
  const char* direct[] = {"DRI3", "DRI2", "NV-GLX"};
  xcb_query_extension_cookie_t extension_cookies[3];
  for (int i = 0; i < 3; ++i) {
    extension_cookies[i] =
        xcb_query_extension(connection, static_cast<uint16_t>(std::strlen(direct[i])), direct[i]);
  }
  xcb_atom_t atoms[3];
  for (int i = 0; i < 3; ++i) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, atom_cookies[i], nullptr);
    atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
  }
  X11Desktop desktop;
  desktop.x11 = true;
  for (xcb_query_extension_cookie_t cookie : extension_cookies) {
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
    desktop.gl_may_be_fast = desktop.gl_may_be_fast || (reply && reply->present);
    std::free(reply);
  }
  desktop.wm_full_screen = WmDoesFullScreen(connection, root, atoms);
  xcb_disconnect(connection);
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

void AskFullScreen(SDL_Window* window, FullScreenAsk ask) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return;
  Display* display = wm.info.x11.display;
  const Window xwindow = wm.info.x11.window;
  Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  Atom full = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  if (!ask.shown) {
    if (ask.full_screen) {
      XChangeProperty(display, xwindow, state, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&full), 1);
    } else {
      XDeleteProperty(display, xwindow, state);
    }
  } else {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = xwindow;
    message.xclient.message_type = state;
    message.xclient.format = 32;
    message.xclient.data.l[0] = ask.full_screen ? 1 : 0;  // _NET_WM_STATE_ADD, _REMOVE
    message.xclient.data.l[1] = static_cast<long>(full);
    message.xclient.data.l[3] = 1;  // asked by an application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
  }
  XFlush(display);
}

void TrapX11Errors(SDL_Window* window) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  const bool on_x11 = SDL_GetWindowWMInfo(window, &wm) && wm.subsystem == SDL_SYSWM_X11;
  g_trapped_display = on_x11 ? wm.info.x11.display : nullptr;
  if (g_trapped_display) XSync(g_trapped_display, False);  // earlier errors are not ours to hide
  g_trapped_errors = 0;
  g_previous_handler = XSetErrorHandler(CountError);
}

int UntrapX11Errors() {
  if (g_trapped_display) XSync(g_trapped_display, False);
  XSetErrorHandler(g_previous_handler);
  g_previous_handler = nullptr;
  g_trapped_display = nullptr;
  return g_trapped_errors;
}

#else

X11Desktop DescribeX11Desktop() {
  return {false, true, true};
}
bool PaintBlackBehind(SDL_Window*) {
  return false;
}
void AskFullScreen(SDL_Window*, FullScreenAsk) {}
void TrapX11Errors(SDL_Window*) {}
int UntrapX11Errors() {
  return 0;
}

#endif

}  // namespace pc::window
