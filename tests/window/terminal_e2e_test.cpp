// The terminal as the keyboard while no window is open: standard input's
// bytes become BIOS keys, end of input is Esc, and a real terminal is put
// back in its own mode however the program ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/window/processes.h"

namespace window_test {
namespace {

std::vector<std::string> NoDisplayEnv() {
  return ChildEnvironment({{"PCHOST_VIDEO", "window"}, {"SDL_AUDIODRIVER", "dummy"}});
}

// Runs the probe's BIOS key loop with `input` as standard input (a pipe).
std::string BiosKeysFromPipe(const std::string& input, int* exit_code) {
  int in[2], out[2];
  EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
  const pid_t probe = Spawn({PROBE, "bios"}, NoDisplayEnv(), in[0], out[1]);
  close(in[0]);
  close(out[1]);
  EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(in[1]);
  std::string text;
  for (;;) {
    struct pollfd ready {
      out[0], POLLIN, 0
    };
    if (poll(&ready, 1, 20000) <= 0) break;
    char buffer[256];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(out[0]);
  *exit_code = WaitExit(probe, 20000);
  return text;
}

TEST(TerminalKeySource, BytesBecomeBiosPairsAndEndOfInputIsEsc) {
  int exit_code = -1;
  // a, A (LShift + A), Up, F1 in two of their forms, Enter, Ctrl+C as a byte,
  // then the end of input.
  const std::string out = BiosKeysFromPipe("aA\x1b[A\x1bOP\x1b[11~\n\x03", &exit_code);
  EXPECT_EQ(out, "ready\r\n97,30\r\n65,30\r\n0,72\r\n0,59\r\n0,59\r\n13,28\r\n3,46\r\n");
  EXPECT_EQ(exit_code, 0);
}

TEST(TerminalKeySource, EscTypedEndsAtOnce) {
  int exit_code = -1;
  EXPECT_EQ(BiosKeysFromPipe("\x1b", &exit_code), "ready\r\n");
  EXPECT_EQ(exit_code, 0);
}

class RawTerminal : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    struct termios mode {};
    tcgetattr(slave_, &mode);
    original_ = mode;
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }

  // Starts the probe on the terminal as its controlling terminal and waits
  // until it has put the terminal in raw mode.
  pid_t StartOnTerminal() {
    const std::vector<std::string> env = NoDisplayEnv();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      if (getppid() != parent) _exit(127);
      std::vector<char*> vars;
      for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
      vars.push_back(nullptr);
      char* args[] = {const_cast<char*>(PROBE), const_cast<char*>("bios"), nullptr};
      execve(PROBE, args, vars.data());
      _exit(127);
    }
    for (int i = 0; i < 400 && !Raw(); ++i) {
      Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return pid;
  }

  bool Raw() const {
    struct termios mode {};
    tcgetattr(slave_, &mode);
    return (mode.c_lflag & (ICANON | ECHO)) == 0;
  }
  bool Restored() const {
    struct termios mode {};
    tcgetattr(slave_, &mode);
    return mode.c_lflag == original_.c_lflag && mode.c_iflag == original_.c_iflag;
  }
  // The probe's output so far (the terminal must not fill up).
  std::string Drain() {
    std::string text;
    for (;;) {
      struct pollfd ready {
        master_, POLLIN, 0
      };
      if (poll(&ready, 1, 0) <= 0) break;
      char buffer[256];
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<size_t>(got));
    }
    return text;
  }

  int master_ = -1, slave_ = -1;
  struct termios original_ {};
};

TEST_F(RawTerminal, RestoredOnEveryWayOut) {
  struct Case {
    const char* how;
    int signal_number;  // 0: type "a" and Esc
    int exit_code;
  } cases[] = {
      {"Esc typed", 0, 0},
      {"SIGTERM, the layer's close request", SIGTERM, 0},  // no close handler: an Esc
      {"SIGHUP", SIGHUP, 128 + SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const pid_t probe = StartOnTerminal();
    ASSERT_TRUE(Raw()) << "the probe never put the terminal in raw mode";
    if (c.signal_number == 0) {
      ASSERT_EQ(write(master_, "a\x1b", 2), 2);
    } else {
      kill(probe, c.signal_number);
    }
    int exit_code = -1;
    for (int i = 0; i < 400 && exit_code == -1; ++i) {
      Drain();
      int status = 0;
      if (waitpid(probe, &status, WNOHANG) == probe) {
        exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      }
    }
    if (exit_code == -1) {
      kill(probe, SIGKILL);
      waitpid(probe, nullptr, 0);
    }
    EXPECT_EQ(exit_code, c.exit_code);
    EXPECT_TRUE(Restored());
  }
}

}  // namespace
}  // namespace window_test
