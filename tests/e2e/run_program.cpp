/*
 * Runs a program in a forked child and captures its output, with helpers for temporary folders,
 * whole files and palette PNGs. RunProgram joins parent and child by three pipes; one poll loop
 * feeds the input and gathers both output streams until all pipes are done or the deadline passes.
 * It then reaps the child and turns its status into an exit code. MakeTempDir supplies the working
 * folder when the caller names none.
 */
#include "tests/e2e/run_program.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace e2e {

std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/e2e-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  // mkdtemp rewrites the X characters in place, so it needs a writable buffer ending in a null
  // byte. If it fails, the caller gets "".
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return {};
  return buf.data();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

RunResult RunProgram(const std::string& path, const RunOptions& options) {
  RunResult result;
  std::string dir = options.working_dir.empty() ? MakeTempDir() : options.working_dir;
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The duplicates at 0 to 2 stay open. Had the child kept in_pipe[1], it would hold its own
    // input open and never read end of file.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    if (options.closed_descriptor >= 0) close(options.closed_descriptor);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<std::string> env_strings = {"PATH=/usr/bin:/bin", "HOME=" + dir};
    if (const char* tmp = std::getenv("TMPDIR"))
      env_strings.push_back(std::string("TMPDIR=") + tmp);
    for (const auto& [k, v] : options.env) env_strings.push_back(k + "=" + v);
    std::vector<char*> envp;
    // Pointers are taken only once env_strings is complete, because growing the vector may move
    // its strings.
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_strings = {path};
    arg_strings.insert(arg_strings.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (auto& s : arg_strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    execve(path.c_str(), argv.data(), envp.data());
    // Reached only if execve fails. _exit leaves alone the stdio buffers copied from the parent,
    // which exit would flush a second time.
    _exit(127);
  }
  // While the parent held a write end, reading that pipe could never reach end of file.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // If the child exits without reading its input, write now fails instead of killing this process.
  signal(SIGPIPE, SIG_IGN);
  size_t written = 0;
  if (options.input.empty()) close(in_pipe[1]), in_pipe[1] = -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  bool out_open = true, err_open = true, timed_out = false;
  while (out_open || err_open || in_pipe[1] >= 0) {
    std::vector<pollfd> fds;
    if (out_open) fds.push_back({out_pipe[0], POLLIN, 0});
    if (err_open) fds.push_back({err_pipe[0], POLLIN, 0});
    if (in_pipe[1] >= 0) fds.push_back({in_pipe[1], POLLOUT, 0});
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Tested before poll, which takes a negative timeout as no limit. When poll itself times out,
    // no revents are set and the next round ends here.
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    if (poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0) break;
    for (const pollfd& p : fds) {
      if (!p.revents) continue;
      if (p.fd == in_pipe[1]) {
        ssize_t n =
            write(in_pipe[1], options.input.data() + written, options.input.size() - written);
        if (n > 0) written += static_cast<size_t>(n);
        if (n <= 0 || written == options.input.size()) close(in_pipe[1]), in_pipe[1] = -1;
        continue;
      }
      char buf[65536];
      ssize_t n = read(p.fd, buf, sizeof buf);
      bool is_out = p.fd == out_pipe[0];
      if (n <= 0) {
        (is_out ? out_open : err_open) = false;
      } else {
        (is_out ? result.out : result.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  if (in_pipe[1] >= 0) close(in_pipe[1]);
  // Must precede waitpid, which would otherwise wait on a program that is still running.
  if (timed_out) kill(pid, SIGKILL);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (timed_out) {
    result.exit_code = -2;
  } else if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exit_code = 128 + WTERMSIG(status);
  }
  return result;
}

bool ReadIndexedPng(const std::string& path, IndexedImage* image) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // A libpng error jumps back here with a nonzero value, which skips the block and leaves ok
  // false.
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
        png_get_bit_depth(png, info) == 8) {
      image->width = static_cast<int>(png_get_image_width(png, info));
      image->height = static_cast<int>(png_get_image_height(png, info));
      png_bytepp rows = png_get_rows(png, info);
      image->pixels.resize(static_cast<size_t>(image->width) * image->height);
      for (int y = 0; y < image->height; ++y)
        std::memcpy(&image->pixels[static_cast<size_t>(y) * image->width], rows[y],
                    static_cast<size_t>(image->width));
      png_colorp colours = nullptr;
      int count = 0;
      png_get_PLTE(png, info, &colours, &count);
      // A shorter palette leaves the rest black: 16 colours fill bytes 0 to 47 of 768.
      image->palette.assign(256 * 3, 0);
      for (int i = 0; i < count && i < 256; ++i) {
        image->palette[3 * i] = colours[i].red;
        image->palette[3 * i + 1] = colours[i].green;
        image->palette[3 * i + 2] = colours[i].blue;
      }
      ok = true;
    }
  }
  png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
  std::fclose(file);
  return ok;
}

}  // namespace e2e
