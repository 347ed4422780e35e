// SPDX-License-Identifier: MIT
// Time to a program's first picture on an X server, measured from outside
// the program and the same way for any program: three columns of the screen
// (at a quarter, a half and three quarters of its width) are read back from
// the root window, which holds what every window shows, until each carries
// MIN_PIXELS pixels of a marker colour. The picture carries the marker only
// in a band across its last rows, so a viewer that draws while it decodes
// counts only once the whole picture is there; and reading three columns,
// not the screen, leaves the server free for the program being timed.
// Usage: bench_first_picture RRGGBB MIN_PIXELS TIMEOUT_SECONDS COMMAND [ARG...]
// Prints the seconds from the start of COMMAND to the picture, then ends
// the command (SIGTERM, then SIGKILL).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double Seconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The marker's pixels in the column at `x` of the root window; -1 when the
// column cannot be read.
long CountMarker(Display* display, Window root, int x, int height, unsigned rgb) {
  XImage* image =
      XGetImage(display, root, x, 0, 1, static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return -1;
  long count = 0;
  for (int y = 0; y < height; ++y) {
    const unsigned long pixel = XGetPixel(image, 0, y);
    const auto channel = [&](unsigned long mask) {
      unsigned shift = 0;
      while (mask && !(mask & 1)) mask >>= 1, ++shift;
      return static_cast<unsigned>((pixel >> shift) & 0xFF);
    };
    const unsigned seen = channel(image->red_mask) << 16 | channel(image->green_mask) << 8 |
                          channel(image->blue_mask);
    if (seen == rgb) ++count;
  }
  XDestroyImage(image);
  return count;
}

// True when every column shows at least `least` marker pixels.
bool PictureThere(Display* display, unsigned rgb, long least) {
  const int number = DefaultScreen(display);
  const int width = DisplayWidth(display, number), height = DisplayHeight(display, number);
  for (int quarter = 1; quarter <= 3; ++quarter) {
    if (CountMarker(display, RootWindow(display, number), width * quarter / 4, height, rgb) <
        least) {
      return false;
    }
  }
  return true;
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
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "first_picture: cannot open display %s\n", XDisplayName(nullptr));
    return 1;
  }
  if (PictureThere(display, rgb, least)) {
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
    if (PictureThere(display, rgb, least)) {
      seen = Seconds() - start;
      break;
    }
    if (waitpid(child, nullptr, WNOHANG) == child) {
      std::fprintf(stderr, "first_picture: %s ended before its picture\n", argv[4]);
      return 1;
    }
    usleep(500);
  }
  EndChild(child);
  if (seen < 0) {
    std::fprintf(stderr, "first_picture: no picture from %s in %.0f s\n", argv[4], timeout);
    return 1;
  }
  std::printf("%.4f\n", seen);
  return 0;
}
