// Time to a program's first picture on an X server, measured from outside
// the program and the same way for any program: the screen is read back
// (the root window, which holds what every window shows) until it carries
// enough pixels of a marker colour in both its left and its right half.
// The picture carries the marker only in its last rows, so a viewer that
// draws while it decodes counts only once the whole picture is there.
// Usage: bench_first_picture RRGGBB MIN_PIXELS TIMEOUT_SECONDS COMMAND [ARG...]
// Prints the seconds from the start of COMMAND to the picture, then ends
// the command (SIGTERM, then SIGKILL).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double Seconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The screen, read with the shared-memory extension (a few milliseconds for
// a whole screen, so the polling does not slow the server much).
struct ScreenReader {
  Display* display = nullptr;
  Window root = 0;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
};

bool OpenScreen(ScreenReader* screen) {
  screen->display = XOpenDisplay(nullptr);
  if (!screen->display) return false;
  if (!XShmQueryExtension(screen->display)) return false;
  const int number = DefaultScreen(screen->display);
  screen->root = RootWindow(screen->display, number);
  XWindowAttributes attributes{};
  XGetWindowAttributes(screen->display, screen->root, &attributes);
  screen->image = XShmCreateImage(screen->display, attributes.visual, attributes.depth, ZPixmap,
                                  nullptr, &screen->shm, attributes.width, attributes.height);
  if (!screen->image || screen->image->bits_per_pixel != 32) return false;
  screen->shm.shmid = shmget(IPC_PRIVATE,
                             static_cast<size_t>(screen->image->bytes_per_line) *
                                 static_cast<size_t>(screen->image->height),
                             IPC_CREAT | 0600);
  if (screen->shm.shmid < 0) return false;
  screen->shm.shmaddr = screen->image->data =
      static_cast<char*>(shmat(screen->shm.shmid, nullptr, 0));
  shmctl(screen->shm.shmid, IPC_RMID, nullptr);  // gone once both sides detach
  screen->shm.readOnly = False;
  return screen->shm.shmaddr != reinterpret_cast<char*>(-1) &&
         XShmAttach(screen->display, &screen->shm);
}

// The marker's pixels in the left and in the right half of the screen.
void CountMarker(const ScreenReader& screen, uint32_t marker, long* left, long* right) {
  const XImage* image = screen.image;
  const int half = image->width / 2;
  *left = *right = 0;
  for (int y = 0; y < image->height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<ptrdiff_t>(y) *
                                                                          image->bytes_per_line);
    for (int x = 0; x < image->width; ++x) {
      if ((row[x] & 0xFFFFFF) != marker) continue;
      if (x < half) {
        ++*left;
      } else {
        ++*right;
      }
    }
  }
}

// The marker as the screen's pixels hold it.
uint32_t PixelOf(const XImage* image, unsigned rgb) {
  auto place = [](unsigned value, unsigned long mask) {
    unsigned shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    return static_cast<uint32_t>(value << shift);
  };
  return place(rgb >> 16 & 0xFF, image->red_mask) | place(rgb >> 8 & 0xFF, image->green_mask) |
         place(rgb & 0xFF, image->blue_mask);
}

void EndChild(pid_t child) {
  kill(child, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    if (waitpid(child, nullptr, WNOHANG) == child) return;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: bench_first_picture RRGGBB MIN_PIXELS TIMEOUT_SECONDS COMMAND [ARG...]\n");
    return 2;
  }
  const unsigned rgb = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 16));
  const long least = std::strtol(argv[2], nullptr, 10);
  const double timeout = std::strtod(argv[3], nullptr);
  ScreenReader screen;
  if (!OpenScreen(&screen)) {
    std::fprintf(stderr, "first_picture: cannot read the screen of display %s\n",
                 XDisplayName(nullptr));
    return 1;
  }
  const uint32_t marker = PixelOf(screen.image, rgb);
  long left = 0, right = 0;
  XShmGetImage(screen.display, screen.root, screen.image, 0, 0, AllPlanes);
  CountMarker(screen, marker, &left, &right);
  if (left >= least && right >= least) {
    std::fprintf(stderr, "first_picture: the screen shows the marker before the start\n");
    return 1;
  }

  const double start = Seconds();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[4], argv + 4);
    std::fprintf(stderr, "first_picture: cannot start %s\n", argv[4]);
    _exit(127);
  }
  if (child < 0) return 1;
  double seen = -1;
  while (Seconds() - start < timeout) {
    XShmGetImage(screen.display, screen.root, screen.image, 0, 0, AllPlanes);
    CountMarker(screen, marker, &left, &right);
    if (left >= least && right >= least) {
      seen = Seconds() - start;
      break;
    }
    if (waitpid(child, nullptr, WNOHANG) == child) {
      std::fprintf(stderr, "first_picture: %s ended before its picture\n", argv[4]);
      return 1;
    }
    usleep(1000);
  }
  EndChild(child);
  if (seen < 0) {
    std::fprintf(stderr, "first_picture: no picture from %s in %.0f s\n", argv[4], timeout);
    return 1;
  }
  std::printf("%.4f\n", seen);
  return 0;
}
