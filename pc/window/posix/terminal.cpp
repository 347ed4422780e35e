// SPDX-License-Identifier: MIT
// Raw terminal input: no echo, no line editing, with output processing and
// the signal keys left on ("\n" still starts a line, Ctrl+C is still SIGINT,
// the layer's close request).
#include "pc/window/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace pc::window {
namespace {

struct TerminalState {
  bool started = false;
  bool ended = false;
  TerminalParser parser;
};
TerminalState g_terminal;

// Written once before raw mode is entered, read by signal handlers.
struct termios g_saved_settings;
std::atomic<bool> g_raw_active{false};

void RestoreSettings() {
  if (g_raw_active.exchange(false)) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_settings);
}

void EnterRaw() {
  struct termios raw = g_saved_settings;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) g_raw_active.store(true);
}

void OnFatalSignal(int signal_number) {
  RestoreSettings();
  // SA_RESETHAND put the default action back: the signal does what it would have.
  raise(signal_number);
}

void OnStop(int) {
  const bool was_raw = g_raw_active.load();
  RestoreSettings();
  raise(SIGSTOP);
  if (was_raw) EnterRaw();  // continued: raw again
}

void InstallIfDefault(int signal_number, void (*handler)(int), int flags) {
  struct sigaction current {};
  if (sigaction(signal_number, nullptr, &current) != 0) return;
  if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO)) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

// The saved settings come back through Close (normal exit, Fatal, a close
// request), an atexit hook (a plain exit()), and handlers for the signals
// that would otherwise end or stop the process with the terminal raw
// (SIGHUP, SIGQUIT, SIGABRT after an uncaught exception, crashes). A handler
// goes only where the signal still has its default action, so the layer's
// SIGINT/SIGTERM handling and a sanitizer's handlers stay as they are.
void Start() {
  g_terminal.started = true;
  if (fcntl(STDIN_FILENO, F_GETFD) == -1) {
    g_terminal.ended = true;  // no standard input at all: ended from the start
    return;
  }
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &g_saved_settings) != 0) return;
  // A process in the background can neither take the terminal nor read it
  // (it would be stopped): for it the terminal has no keys, as at its end.
  if (tcgetpgrp(STDIN_FILENO) != getpgrp()) {
    g_terminal.ended = true;
    return;
  }
  for (int signal_number : {SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    InstallIfDefault(signal_number, OnFatalSignal, SA_RESETHAND);
  }
  InstallIfDefault(SIGTSTP, OnStop, SA_RESTART);
  std::atexit(RestoreSettings);
  EnterRaw();
}

}  // namespace

bool ReadTerminal(uint64_t now, std::vector<TerminalKey>* keys) {
  if (!g_terminal.started) Start();
  while (!g_terminal.ended) {
    struct pollfd ready {
      STDIN_FILENO, POLLIN, 0
    };
    if (poll(&ready, 1, 0) <= 0) break;
    uint8_t bytes[256];
    const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) break;
    if (got <= 0) {
      g_terminal.ended = true;
      break;
    }
    FeedTerminalAt(&g_terminal.parser, bytes, static_cast<size_t>(got), now, keys);
  }
  FlushTerminalWhenDue(&g_terminal.parser, now, g_terminal.ended, keys);
  return !g_terminal.ended;
}

int TerminalDescriptor() {
  return g_terminal.started && !g_terminal.ended ? STDIN_FILENO : -1;
}

uint64_t TerminalEscapeDeadline() {
  return g_terminal.parser.escape_deadline;
}

void RestoreTerminal() {
  RestoreSettings();
}

}  // namespace pc::window
