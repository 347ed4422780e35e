// SPDX-License-Identifier: MIT
// A program run to its end: what it wrote, how it ended, the environment it
// had, and a run that cannot start reported as one.
#include "tests/support/run_program.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <string>

#include "tests/support/files.h"

namespace support {
namespace {

// Runs small /bin/sh scripts through RunProgram and compares the exit code and both outputs with
// what each script must leave. The table covers input passed through, death by a signal, a
// descriptor closed at the start and a timeout. The other tests check the environment and a run
// without a folder.
TEST(RunProgram, OutputAndEnds) {
  struct Case {
    const char* script;
    std::string input;
    int closed;  // descriptor closed at the start, or -1
    int timeout_seconds;
    RunResult want;
  } cases[] = {
      {"cat; echo err >&2; exit 4", "typed\n", -1, 60, {4, "typed\n", "err\n"}},
      {"echo out; kill -TERM $$", "", -1, 60, {128 + SIGTERM, "out\n", ""}},
      {"[ -e /proc/$$/fd/2 ] && echo open || echo closed", "", 2, 60, {0, "closed\n", ""}},
      {"exec sleep 30", "", -1, 1, {-2, "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const TempFolder folder;
    RunOptions options;
    options.args = {"-c", c.script};
    options.input = c.input;
    options.closed_descriptor = c.closed;
    options.timeout_seconds = c.timeout_seconds;
    options.working_dir = folder.dir;
    const RunResult got = RunProgram("/bin/sh", options);
    EXPECT_EQ(got.exit_code, c.want.exit_code);
    EXPECT_EQ(got.out, c.want.out);
    EXPECT_EQ(got.err, c.want.err);
  }
}

TEST(RunProgram, HomeIsTheRunsFolderAndTheGivenVariablesAreSet) {
  const TempFolder folder;
  RunOptions options;
  // ${DISPLAY-none} prints none only when DISPLAY is unset; an empty one would print an empty
  // line.
  options.args = {"-c", "pwd; echo $HOME; echo $PCHOST_X; echo ${DISPLAY-none}"};
  options.working_dir = folder.dir;
  options.env = {{"PCHOST_X", "set"}};
  const RunResult got = RunProgram("/bin/sh", options);
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_EQ(got.out, folder.dir + "\n" + folder.dir + "\nset\nnone\n");
}

TEST(RunProgram, NoFolderToRunInIsNoRun) {
  const char* tmp = std::getenv("TMPDIR");
  // Copied, because setenv may invalidate the pointer that getenv gave.
  const std::string saved = tmp ? tmp : "";
  setenv("TMPDIR", "/nonexistent/folder", 1);
  RunOptions options;
  options.args = {"-c", "echo ran"};
  const RunResult got = RunProgram("/bin/sh", options);
  // Restored before the checks, so that later tests in this process find TMPDIR as it was, unset
  // rather than empty if it was unset.
  if (tmp) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  // -1 is RunResult's default, distinct from the -2 of a timeout.
  EXPECT_EQ(got.exit_code, -1);
  EXPECT_EQ(got.out, "");
}

}  // namespace
}  // namespace support
