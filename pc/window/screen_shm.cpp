// SPDX-License-Identifier: MIT
// MIT-SHM through Xlib on SDL's own connection, as SDL's X11 framebuffer
// does it, but with the wait for the server left to the caller.
#include "pc/window/screen_shm.h"

#include <SDL_syswm.h>

#include "pc/window/screen_x11.h"

#if defined(SDL_VIDEO_DRIVER_X11) && defined(PC_WITH_XLIB)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace pc::window {

// Puts an XImage's pixels in a System V shared memory segment, wraps the same bytes in an SDL
// surface, and has the X server copy rectangles of them into the window. Callers draw through the
// surface and then send; a send without waiting leaves `pending` set, and SettleShared must run
// before those pixels are written again. FreeShared copes with a half-built object, so creation
// uses it for its own failures too. Builds without X11 and Xlib get stubs that make no surface.
struct SharedSurface {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  bool attached = false;
  SDL_Surface* surface = nullptr;
  bool pending = false;  // handed over without waiting
};

SharedSurface* MakeSharedSurface(SDL_Window* window) {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = wm.info.x11.display;
  XWindowAttributes attributes{};
  if (!XShmQueryExtension(display) ||
      !XGetWindowAttributes(display, wm.info.x11.window, &attributes)) {
    return nullptr;
  }
  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(window, &width, &height);
  // The surface must use the visual's own channel order, since the server copies the pixels
  // unconverted; masks that SDL has no format for end the attempt below.
  const Uint32 format =
      SDL_MasksToPixelFormatEnum(32, static_cast<Uint32>(attributes.visual->red_mask),
                                 static_cast<Uint32>(attributes.visual->green_mask),
                                 static_cast<Uint32>(attributes.visual->blue_mask), 0);
  if (width <= 0 || height <= 0 || format == SDL_PIXELFORMAT_UNKNOWN) return nullptr;
  auto* shared = new SharedSurface;
  shared->display = display;
  shared->window = wm.info.x11.window;
  // Zero is a valid segment id, so -1 stands for none in the tests below.
  shared->segment.shmid = -1;
  shared->image = XShmCreateImage(
      display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
      &shared->segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (shared->image && shared->image->bits_per_pixel == 32) {
    shared->segment.shmid = shmget(
        IPC_PRIVATE, static_cast<size_t>(shared->image->bytes_per_line) * height, IPC_CREAT | 0600);
  }
  if (shared->segment.shmid >= 0) {
    // shmat reports failure as -1, not null; it is stored as null so that later tests, here and in
    // FreeShared, are plain.
    void* memory = shmat(shared->segment.shmid, nullptr, 0);
    shared->segment.shmaddr =
        memory == reinterpret_cast<void*>(-1) ? nullptr : static_cast<char*>(memory);
  }
  if (shared->segment.shmaddr) {
    shared->image->data = shared->segment.shmaddr;
    shared->segment.readOnly = False;
    // A server on another machine refuses the memory with an X error.
    TrapX11Errors(window);
    // This only queues the request. UntrapX11Errors syncs before it counts, so a refusal is known,
    // and a successful attach is complete, before the segment is marked for removal.
    XShmAttach(display, &shared->segment);
    shared->attached = UntrapX11Errors() == 0;
  }
  // Gone once both sides let go of it, whatever happens to the program.
  if (shared->segment.shmid >= 0) shmctl(shared->segment.shmid, IPC_RMID, nullptr);
  if (shared->attached) {
    shared->surface = SDL_CreateRGBSurfaceWithFormatFrom(shared->image->data, width, height, 32,
                                                         shared->image->bytes_per_line, format);
    shared->gc = XCreateGC(display, shared->window, 0, nullptr);
  }
  // Every earlier failure ends up here, as the surface is made only after a successful attach.
  if (!shared->surface) {
    FreeShared(shared);
    return nullptr;
  }
  return shared;
}

SDL_Surface* SharedPixels(SharedSurface* shared) {
  return shared->surface;
}

void SendShared(SharedSurface* shared, const SDL_Rect& rect, bool wait) {
  if (rect.w <= 0 || rect.h <= 0) return;
  // The final False asks for no completion event, so a sync is the way to learn that the copy is
  // done.
  XShmPutImage(shared->display, shared->window, shared->gc, shared->image, rect.x, rect.y, rect.x,
               rect.y, static_cast<unsigned>(rect.w), static_cast<unsigned>(rect.h), False);
  if (wait) {
    XSync(shared->display, False);
    // The sync covers earlier requests too, including a send that was not waited for.
    shared->pending = false;
  } else {
    // Flushing sends the request without a reply, so the server may still be reading the memory.
    XFlush(shared->display);
    shared->pending = true;
  }
}

void SettleShared(SharedSurface* shared) {
  if (!shared->pending) return;
  XSync(shared->display, False);
  shared->pending = false;
}

void FreeShared(SharedSurface* shared) {
  if (!shared) return;
  if (shared->surface) SDL_FreeSurface(shared->surface);
  if (shared->gc) XFreeGC(shared->display, shared->gc);
  if (shared->attached) {
    XShmDetach(shared->display, &shared->segment);
    XSync(shared->display, False);  // the server has let go before the memory goes
  }
  // The segment is already marked for removal, so the last detach frees it.
  if (shared->segment.shmaddr) shmdt(shared->segment.shmaddr);
  if (shared->image) {
    shared->image->data = nullptr;  // the segment's, already gone
    XDestroyImage(shared->image);
  }
  delete shared;
}

}  // namespace pc::window

#else

namespace pc::window {

// Null here sends the caller to SDL's own window surface.
SharedSurface* MakeSharedSurface(SDL_Window*) {
  return nullptr;
}
SDL_Surface* SharedPixels(SharedSurface*) {
  return nullptr;
}
void SendShared(SharedSurface*, const SDL_Rect&, bool) {}
void SettleShared(SharedSurface*) {}
void FreeShared(SharedSurface*) {}

}  // namespace pc::window

#endif
