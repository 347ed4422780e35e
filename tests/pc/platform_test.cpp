// SPDX-License-Identifier: MIT
// The platform seam, built and run on Linux and, cross-built, on Windows
// (under Wine here): the same expectations of both implementations, with
// each system's own names where they differ.
#include "pc/platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pc::detail {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr bool kWindows = true;
constexpr char kSeparator = '\\';
void SetVariable(const char* name, const char* value) {
  _putenv_s(name, value == nullptr ? "" : value);
}
#else
constexpr bool kWindows = false;
constexpr char kSeparator = '/';
void SetVariable(const char* name, const char* value) {
  if (value == nullptr) {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
}
#endif

std::string FromPath(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
fs::path ToPath(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

// A folder of the test's own, removed afterwards.
class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() /
              ToPath(std::string("platform-") + test->name() + "-" + std::to_string(std::rand()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Path(const std::string& name) const { return FromPath(folder_ / ToPath(name)); }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.insert(FromPath(entry.path().filename()));
    }
    return names;
  }
  static std::string Read(const std::string& path) {
    std::FILE* file = OpenFileUtf8(path, "rb");
    if (file == nullptr) return "<missing>";
    std::string text;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      text.append(buffer, got);
    std::fclose(file);
    return text;
  }

  fs::path folder_;
};

TEST(Platform, RunningProgramFileIsThisTestProgram) {
  const std::string file = RunningProgramFile();
  ASSERT_FALSE(file.empty());
  const fs::path path = ToPath(file);
  EXPECT_TRUE(path.is_absolute()) << file;
  EXPECT_EQ(path.stem(), "platform_test") << file;
  std::FILE* program = OpenFileUtf8(file, "rb");
  ASSERT_NE(program, nullptr) << file;
  char magic[4] = {};
  EXPECT_EQ(std::fread(magic, 1, sizeof magic, program), sizeof magic);
  std::fclose(program);
  // A Windows program file starts "MZ", a Linux one "\x7f" "ELF".
  const std::string start(magic, sizeof magic);
  EXPECT_TRUE(start.substr(0, 2) == "MZ" || start ==
                                                "\x7f"
                                                "ELF")
      << file;
}

TEST(Platform, ProgramArgumentsStartWithTheProgram) {
  char name[] = "platform_test";
  char blank[] = "two words";
  char* argv[] = {name, blank, nullptr};
  const std::vector<std::string> arguments = ProgramArguments(2, argv);
  ASSERT_FALSE(arguments.empty());
  // Windows takes them again from its own command line, the one this test
  // program was started with; elsewhere they are main's.
  EXPECT_EQ(ToPath(arguments[0]).stem(), "platform_test") << arguments[0];
#ifndef _WIN32
  EXPECT_EQ(arguments, (std::vector<std::string>{"platform_test", "two words"}));
#endif
}

TEST_F(PlatformFiles, ReplaceWholeFileLeavesOnlyTheNewBytes) {
  // Names outside ASCII (an umlaut, a CJK name) as well as plain ones.
  const struct {
    std::string name;
    std::string old_bytes;  // "" = no file before
    std::string new_bytes;
  } cases[] = {
      {"VORBLIX.HIS", "", std::string(1020, '\x81')},
      {"longer.txt", std::string(5000, 'x'), "short\r\nwith CR LF and \x1a Ctrl+Z\n"},
      {"emptied.txt", "something", ""},
      {"M\xc3\xbcller.HIS", "old", "neu"},
      {"\xe8\xa1\xa8.HIS", "", std::string("\0binary\0", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.name);
    if (!c.old_bytes.empty()) {
      std::string error;
      ASSERT_TRUE(ReplaceWholeFile(path, c.old_bytes, &error)) << error;
      ASSERT_EQ(Read(path), c.old_bytes);
    }
    std::string error;
    ASSERT_TRUE(ReplaceWholeFile(path, c.new_bytes, &error)) << error;
    EXPECT_EQ(Read(path), c.new_bytes);
  }
  std::set<std::string> expected;
  for (const auto& c : cases) expected.insert(c.name);
  EXPECT_EQ(Names(), expected) << "a temporary file was left behind";
}

TEST_F(PlatformFiles, ReplaceWholeFileInAMissingFolderSaysWhereAndLeavesNothing) {
  const std::string path = Path("missing") + kSeparator + "VORBLIX.HIS";
  std::string error;
  EXPECT_FALSE(ReplaceWholeFile(path, "bytes", &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_TRUE(Names().empty());
}

TEST_F(PlatformFiles, ReplaceWholeFileKeepsAReadOnlyFile) {
  const std::string path = Path("kept.HIS");
  std::string error;
  ASSERT_TRUE(ReplaceWholeFile(path, "old", &error)) << error;
  fs::permissions(ToPath(path),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
#ifndef _WIN32
  // A POSIX file is replaced as its folder allows, and keeps its mode
  // (root may write anything, so only the mode is looked at).
  EXPECT_TRUE(ReplaceWholeFile(path, "new", &error)) << error;
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0222, 0u);
#else
  // Windows' read-only attribute is the file's own refusal.
  EXPECT_FALSE(ReplaceWholeFile(path, "new", &error));
  EXPECT_EQ(Read(path), "old");
#endif
  fs::permissions(ToPath(path), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(Names(), (std::set<std::string>{"kept.HIS"}));
}

TEST_F(PlatformFiles, ConsoleTextCarriesTheBytesAsWritten) {
  // Standard output onto a file opened the C library's default way (on
  // Windows in text mode, which would write "\n" as "\r\n").
  const std::string path = Path("out.txt");
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  std::fflush(stdout);
  const int saved = dup(1);
  ASSERT_GE(saved, 0);
  // Windows' dup2 returns 0, POSIX's the number: only -1 is a failure.
  ASSERT_NE(dup2(file, 1), -1);
  close(file);
  const bool console = StartConsoleText();
  const std::string bytes("line\nCR LF\r\nCtrl+Z \x1a end\n");
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  EXPECT_FALSE(console) << "a file is no console";
  EXPECT_EQ(Read(path), bytes);
}

TEST_F(PlatformFiles, MakeFoldersMakesWhatIsMissingAndSaysWhatIsInTheWay) {
  const std::string deep = Path("a") + kSeparator + "b\xc3\xa9" + kSeparator + "c";
  std::string error;
  ASSERT_TRUE(MakeFolders(deep, &error)) << error;
  EXPECT_TRUE(fs::is_directory(ToPath(deep)));
  EXPECT_TRUE(MakeFolders(deep, &error)) << "a folder that exists is made";
  ASSERT_TRUE(ReplaceWholeFile(Path("file"), "x", &error)) << error;
  EXPECT_FALSE(MakeFolders(Path("file") + kSeparator + "under", &error));
  EXPECT_NE(error.find("file"), std::string::npos) << error;
}

TEST(Platform, UserFoldersFollowTheEnvironment) {
#ifdef _WIN32
  const struct {
    const char* appdata;
    std::string folder;
  } cases[] = {
      {"C:\\Users\\ann\\AppData\\Roaming", "C:\\Users\\ann\\AppData\\Roaming\\vorblix"},
      {"C:\\Users\\ann\\AppData\\Roaming\\", "C:\\Users\\ann\\AppData\\Roaming\\vorblix"},
      {"\\\\server\\profiles\\ann", "\\\\server\\profiles\\ann\\vorblix"},
      {"relative\\folder", ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.appdata == nullptr ? "(unset)" : c.appdata);
    SetVariable("APPDATA", c.appdata);
    EXPECT_EQ(UserSettingsFolder(), c.folder);
    EXPECT_EQ(UserDataFolder(), c.folder);
  }
#else
  const struct {
    const char* home;
    const char* config;
    const char* data;
    std::string settings_folder;
    std::string data_folder;
  } cases[] = {
      {"/home/ann", nullptr, nullptr, "/home/ann/.config/vorblix",
       "/home/ann/.local/share/vorblix"},
      {"/home/ann", "/cfg", "/dat", "/cfg/vorblix", "/dat/vorblix"},
      {"/home/ann", "cfg", "dat", "/home/ann/.config/vorblix", "/home/ann/.local/share/vorblix"},
      {"relative", nullptr, nullptr, "", ""},
      {nullptr, nullptr, "/dat", "", "/dat/vorblix"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home == nullptr ? "(no HOME)" : c.home);
    SetVariable("HOME", c.home);
    SetVariable("XDG_CONFIG_HOME", c.config);
    SetVariable("XDG_DATA_HOME", c.data);
    EXPECT_EQ(UserSettingsFolder(), c.settings_folder);
    EXPECT_EQ(UserDataFolder(), c.data_folder);
  }
#endif
}

TEST(Platform, PlainFileNamesStayInTheirFolder) {
  const struct {
    std::string name;
    bool posix;
    bool windows;
  } cases[] = {
      {"VORBLIX.HIS", true, true},
      {"snap-end.png", true, true},
      {"M\xc3\xbcller.HIS", true, true},
      {".hidden", true, true},
      {"CONSOLE.txt", true, true},
      {"COM0", true, true},
      {"", false, false},
      {".", false, false},
      {"..", false, false},
      {"a/b", false, false},
      {std::string("a\0b", 3), false, false},
      {"a\\b", true, false},
      {"C:x", true, false},
      {"file:stream", true, false},
      {"what?", true, false},
      {"ends.", true, false},
      {"ends ", true, false},
      {"con", true, false},
      {"NUL.png", true, false},
      {"aux .txt", true, false},
      {"com7.his", true, false},
      {"LPT1", true, false},
      {"tab\there", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPlainFileName(c.name), kWindows ? c.windows : c.posix) << "\"" << c.name << "\"";
  }
  EXPECT_TRUE(IsPathSeparator('/'));
  EXPECT_EQ(IsPathSeparator('\\'), kWindows);
  EXPECT_FALSE(IsPathSeparator(':'));
}

TEST(Platform, LocalTimeOfGoesBackToTheSameInstant) {
  for (const std::time_t when : {std::time_t{0}, std::time_t{951782400}, std::time(nullptr)}) {
    std::tm local{};
    ASSERT_TRUE(LocalTimeOf(when, &local)) << when;
    EXPECT_EQ(std::mktime(&local), when);
  }
}

std::atomic<int> g_requests{0};
bool TakeRequest() {
  return g_requests.fetch_add(1) == 0;
}

TEST(Platform, ACloseRequestReachesTheHandler) {
  CatchCloseRequests(TakeRequest);
#ifdef _WIN32
  // Ctrl+C to the console this program shares; without one there is none
  // to send.
  if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) GTEST_SKIP() << "no console to send Ctrl+C to";
#else
  std::raise(SIGINT);
#endif
  // Windows calls the handler on a thread of its own.
  for (int i = 0; i < 200 && g_requests.load() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(g_requests.load(), 1);
}

// A failure line stays in view where the terminal outlives the program; a
// console with this program alone (a double-click made it) closes with it,
// and the line must be shown another way. Nothing waits for a console
// shared with cmd.exe or a batch file.
TEST(Platform, ThePlayerSeesTheLastLineWhereTheConsoleIsShared) {
  struct Case {
    const char* started;
    bool console;
    unsigned processes;
    bool outlives;
  };
  const Case cases[] = {
      {"by a double-click: a console of its own", true, 1, false},
      {"from cmd.exe", true, 2, true},
      {"from a batch file, run by cmd.exe from another console", true, 3, true},
      {"with its output into a pipe or a file", false, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConsoleOutlivesProgram(c.console, c.processes), c.outlives) << c.started;
  }
}

}  // namespace
}  // namespace pc::detail
