// SPDX-License-Identifier: MIT
// The table's save on Windows killed at every one of its file operations:
// the Windows form of save_kill_test, whose preloaded shim a Windows
// process cannot have. This program runs itself as the child that saves
// (SaveKillChild), the system's calls of its save counted through the
// import table of the program's own file; at the chosen one the child tells
// the parent, which ends it with TerminateProcess before the call happens.
// Whatever the step, the table is the old one or the new one, whole, and
// the next save leaves nothing beside it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/core/main_program.h"
#include "game/core/random.h"
#include "game/scores/score_file.h"
#include "game/scores/score_table.h"
#include "tests/scores/old_table.h"
#include "tests/support/files.h"

namespace {

// The child's settings, in its environment.
constexpr char kTableVariable[] = "SAVE_KILL_TABLE";  // the table's path
constexpr char kAtVariable[] = "SAVE_KILL_AT";        // the step to stop at, from 1
constexpr char kLogVariable[] = "SAVE_KILL_LOG";      // every step's name, a line each
constexpr char kEventVariable[] = "SAVE_KILL_EVENT";  // set at that step
// Each write to a file passes at most this many bytes, as a system may.
constexpr char kSplitVariable[] = "SAVE_KILL_SPLIT";
// No new file can be made: a folder that takes none.
constexpr char kNoNewFilesVariable[] = "SAVE_KILL_NO_NEW_FILES";
// Every file full at this many bytes: a write beyond them stops there
// with ERROR_DISK_FULL.
constexpr char kFullAtVariable[] = "SAVE_KILL_FULL_AT";
// No lock can be had: the named mutex cannot be made.
constexpr char kNoLocksVariable[] = "SAVE_KILL_NO_LOCKS";
constexpr UINT kKilledCode = 137;

const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// ---- The child: the counted calls ----

long g_steps = 0;
long g_stop_at = 0;
DWORD g_split = 0;  // 0: writes whole
bool g_no_new_files = false;
LONGLONG g_full_at = -1;  // -1: never full
bool g_no_locks = false;
bool g_counting = false;
HANDLE g_log = INVALID_HANDLE_VALUE;
HANDLE g_event = nullptr;

// The system's own calls, as the import table held them before CountCalls
// (the name of a call may stand for a stub that jumps through that table).
decltype(&CreateFileW) g_create_file = nullptr;
decltype(&WriteFile) g_write_file = nullptr;
decltype(&FlushFileBuffers) g_flush = nullptr;
decltype(&SetEndOfFile) g_set_end = nullptr;
decltype(&MoveFileExW) g_move = nullptr;
decltype(&DeleteFileW) g_delete = nullptr;
decltype(&CreateMutexW) g_create_mutex = nullptr;
decltype(&ReleaseMutex) g_release_mutex = nullptr;

// Counts the call and, at the chosen one, waits there to be killed.
void Step(const char* name) {
  if (!g_counting) return;
  const long n = ++g_steps;
  if (g_log != INVALID_HANDLE_VALUE && g_write_file != nullptr) {
    const std::string line = std::to_string(n) + " " + name + "\n";
    DWORD wrote = 0;
    g_write_file(g_log, line.data(), static_cast<DWORD>(line.size()), &wrote, nullptr);
  }
  if (n != g_stop_at || g_event == nullptr) return;
  SetEvent(g_event);
  Sleep(INFINITE);
}

HANDLE WINAPI CountedCreateFile(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES s,
                                DWORD how, DWORD flags, HANDLE model) {
  Step((access & GENERIC_WRITE) != 0 ? "CreateFileW-write" : "CreateFileW");
  if (g_counting && g_no_new_files && (how == CREATE_NEW || how == CREATE_ALWAYS)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return g_create_file(name, access, share, s, how, flags, model);
}
BOOL WINAPI CountedWriteFile(HANDLE file, LPCVOID data, DWORD count, LPDWORD wrote,
                             LPOVERLAPPED overlapped) {
  Step(count == vorblix::scores::kFileBytes ? "WriteFile-table" : "WriteFile");
  const bool split = g_counting && g_split > 0 && count > g_split && file != g_log;
  LARGE_INTEGER at{};
  if (g_counting && g_full_at >= 0 && file != g_log &&
      SetFilePointerEx(file, LARGE_INTEGER{}, &at, FILE_CURRENT) &&
      at.QuadPart + static_cast<LONGLONG>(count) > g_full_at) {
    const DWORD room = at.QuadPart < g_full_at ? static_cast<DWORD>(g_full_at - at.QuadPart) : 0;
    if (room > 0) g_write_file(file, data, room, wrote, overlapped);
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  return g_write_file(file, data, split ? g_split : count, wrote, overlapped);
}
BOOL WINAPI CountedFlush(HANDLE file) {
  Step("FlushFileBuffers");
  return g_flush(file);
}
BOOL WINAPI CountedSetEnd(HANDLE file) {
  Step("SetEndOfFile");
  return g_set_end(file);
}
BOOL WINAPI CountedMove(LPCWSTR from, LPCWSTR to, DWORD flags) {
  Step("MoveFileExW");
  return g_move(from, to, flags);
}
BOOL WINAPI CountedDelete(LPCWSTR name) {
  Step("DeleteFileW");
  return g_delete(name);
}
HANDLE WINAPI CountedCreateMutex(LPSECURITY_ATTRIBUTES s, BOOL owned, LPCWSTR name) {
  Step("CreateMutexW");
  if (g_counting && g_no_locks) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return g_create_mutex(s, owned, name);
}
BOOL WINAPI CountedReleaseMutex(HANDLE mutex) {
  Step("ReleaseMutex");
  return g_release_mutex(mutex);
}

// Points the program's own imports of these calls at the counted ones: every
// call the game's code makes goes through that table.
void CountCalls() {
  struct Hook {
    const char* name;
    void* counted;
    void* original;  // where the system's call is kept
  };
  const Hook hooks[] = {
      {"CreateFileW", reinterpret_cast<void*>(&CountedCreateFile), &g_create_file},
      {"WriteFile", reinterpret_cast<void*>(&CountedWriteFile), &g_write_file},
      {"FlushFileBuffers", reinterpret_cast<void*>(&CountedFlush), &g_flush},
      {"SetEndOfFile", reinterpret_cast<void*>(&CountedSetEnd), &g_set_end},
      {"MoveFileExW", reinterpret_cast<void*>(&CountedMove), &g_move},
      {"DeleteFileW", reinterpret_cast<void*>(&CountedDelete), &g_delete},
      {"CreateMutexW", reinterpret_cast<void*>(&CountedCreateMutex), &g_create_mutex},
      {"ReleaseMutex", reinterpret_cast<void*>(&CountedReleaseMutex), &g_release_mutex},
  };
  auto* base = reinterpret_cast<uint8_t*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    if (_stricmp(reinterpret_cast<const char*>(base + library->Name), "kernel32.dll") != 0) {
      continue;
    }
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const char* name =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
      for (const Hook& hook : hooks) {
        if (std::strcmp(name, hook.name) != 0) continue;
        std::memcpy(hook.original, &slots->u1.Function, sizeof(void*));
        DWORD was = 0;
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &was);
        slots->u1.Function = reinterpret_cast<ULONG_PTR>(hook.counted);
        VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, was, &was);
      }
    }
  }
}

// The game's end: its entry into the table read at its start, then the save.
TEST(SaveKillChild, SavesTheTable) {
  const char* table = Setting(kTableVariable);
  if (table == nullptr) GTEST_SKIP() << "run by SaveKill, as its child";
  const char* at = Setting(kAtVariable);
  g_stop_at = at != nullptr ? std::strtol(at, nullptr, 10) : 0;
  if (const char* split = Setting(kSplitVariable)) {
    g_split = static_cast<DWORD>(std::strtoul(split, nullptr, 10));
  }
  g_no_new_files = Setting(kNoNewFilesVariable) != nullptr;
  g_no_locks = Setting(kNoLocksVariable) != nullptr;
  if (const char* full = Setting(kFullAtVariable)) g_full_at = std::strtoll(full, nullptr, 10);
  if (const char* event = Setting(kEventVariable)) {
    g_event = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoull(event, nullptr, 10)));
  }
  if (const char* log = Setting(kLogVariable)) {
    g_log = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  using namespace vorblix;
  core::ScoreFileName = table;
  core::RandomSeed = 4711;  // the same filler every time
  scores::LoadHighScores();
  scores::InsertHighScore("Ann Lee", 200);
  CountCalls();
  g_counting = true;
  const bool saved = scores::SaveHighScores();
  g_counting = false;
  EXPECT_TRUE(saved);
}

// ---- The parent ----

using scores_test::OldTable;

std::wstring ProgramFile() {
  std::wstring name(32768, L'\0');
  name.resize(GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size())));
  return name;
}

using Settings = std::vector<std::pair<const char*, std::string>>;

// Runs the child that saves `table`, stopped at step `at` (0: never), its
// steps logged to `log` where given, with the other settings given, ended
// after `kill_after_ms` where it still runs then: its exit code, kKilledCode
// where it was ended.
DWORD RunChild(const std::string& table, long at, const std::string& log = "",
               const Settings& settings = {}, DWORD kill_after_ms = INFINITE) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE event = CreateEventW(&inherited, TRUE, FALSE, nullptr);
  // In the process's own block, which the child inherits.
  SetEnvironmentVariableA(kTableVariable, table.c_str());
  SetEnvironmentVariableA(kAtVariable, std::to_string(at).c_str());
  SetEnvironmentVariableA(kLogVariable, log.empty() ? nullptr : log.c_str());
  SetEnvironmentVariableA(kEventVariable,
                          std::to_string(reinterpret_cast<uintptr_t>(event)).c_str());
  for (const auto& [name, value] : settings) SetEnvironmentVariableA(name, value.c_str());
  std::wstring command = L"\"" + ProgramFile() + L"\" --gtest_filter=SaveKillChild.*";
  // The child's own test output would only clutter the parent's.
  HANDLE quiet = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                             OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = quiet;
  startup.hStdError = quiet;
  PROCESS_INFORMATION child{};
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &child);
  for (const char* name : {kTableVariable, kAtVariable, kLogVariable, kEventVariable}) {
    SetEnvironmentVariableA(name, nullptr);
  }
  for (const auto& setting : settings) SetEnvironmentVariableA(setting.first, nullptr);
  CloseHandle(quiet);
  if (!started) {
    CloseHandle(event);
    return static_cast<DWORD>(-1);
  }
  HANDLE waits[2] = {event, child.hProcess};
  const DWORD waited =
      WaitForMultipleObjects(2, waits, FALSE, kill_after_ms == INFINITE ? 60000 : kill_after_ms);
  if (waited == WAIT_OBJECT_0 || (waited == WAIT_TIMEOUT && kill_after_ms != INFINITE)) {
    TerminateProcess(child.hProcess, kKilledCode);
  }
  WaitForSingleObject(child.hProcess, 60000);
  DWORD code = static_cast<DWORD>(-1);
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  CloseHandle(event);
  return code;
}

TEST(SaveKill, AtEveryFileOperationTheTableIsOldOrNewAndNothingElseStays) {
  const support::TempFolder game("save_kill"), side("save_kill");
  ASSERT_FALSE(game.dir.empty());
  const std::string table = game.dir + "\\VORBLIX.HIS";
  const std::string log = side.dir + "\\steps.log";
  const std::string old_table = OldTable();
  const std::set<std::string> only_the_table = {"VORBLIX.HIS"};

  support::WriteFile(table, old_table);
  ASSERT_EQ(RunChild(table, 0, log), 0u);
  const std::string new_table = support::ReadFile(table);
  ASSERT_EQ(new_table.size(), 1020u);
  ASSERT_NE(new_table, old_table);
  EXPECT_EQ(support::Entries(game.dir), only_the_table);
  std::vector<std::string> steps;
  std::istringstream lines(support::ReadFile(log));
  for (std::string line; std::getline(lines, line);)
    steps.push_back(line.substr(line.find(' ') + 1));
  const std::set<std::string> seen(steps.begin(), steps.end());
  for (const char* step : {"CreateMutexW", "CreateFileW-write", "WriteFile-table",
                           "FlushFileBuffers", "MoveFileExW", "ReleaseMutex"}) {
    EXPECT_EQ(seen.count(step), 1u) << "the save has no step " << step;
  }

  int old_kept = 0, new_stored = 0;
  for (size_t n = 1; n <= steps.size(); ++n) {
    const std::string what = "killed at step " + std::to_string(n) + ", " + steps[n - 1];
    support::WriteFile(table, old_table);
    EXPECT_EQ(RunChild(table, static_cast<long>(n)), kKilledCode) << what;
    const std::string after = support::ReadFile(table);
    EXPECT_TRUE(after == old_table || after == new_table)
        << what << ": a table of " << after.size() << " bytes, neither the old nor the new";
    ++(after == old_table ? old_kept : new_stored);
    // At most the killed writer's new table, under its name for it.
    for (const std::string& name : support::Entries(game.dir)) {
      EXPECT_TRUE(name == "VORBLIX.HIS" || name.rfind("VORBLIX.HIS.new-", 0) == 0)
          << what << ": left " << name;
    }
    EXPECT_EQ(RunChild(table, 0), 0u) << what;
    EXPECT_EQ(support::Entries(game.dir), only_the_table) << what << ": the next save cleans up";
    EXPECT_EQ(support::ReadFile(table).size(), 1020u) << what;
  }
  EXPECT_GT(old_kept, 0);
  EXPECT_GT(new_stored, 0);
  std::printf("%zu steps: %d kept the old table, %d stored the new one\n", steps.size(), old_kept,
              new_stored);
}

// A folder holding the old table, and the new one a whole save makes of it.
class SavedTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(game.dir.empty());
    support::WriteFile(table, OldTable());
    ASSERT_EQ(RunChild(table, 0), 0u);
    new_table = support::ReadFile(table);
    ASSERT_NE(new_table, OldTable());
  }
  const support::TempFolder game{"save_kill"};
  const std::string table = game.dir + "\\VORBLIX.HIS";
  std::string new_table;
};

// Every write stopped 500 bytes into its file (ERROR_DISK_FULL; the Windows
// form of the file-size limit): the new file beside the old one cannot be
// written, nor the old one in its place, whose bytes and length go back as
// they were, shorter or longer than a table. Without a lock the save goes
// on as it would alone.
TEST_F(SavedTable, WritesStoppedAt500BytesKeepTheOldTableAndNoLockStillSaves) {
  for (const std::string& stored :
       {OldTable(), OldTable().substr(0, 85), OldTable() + OldTable()}) {
    support::WriteFile(table, stored);
    EXPECT_EQ(RunChild(table, 0, "", {{kFullAtVariable, "500"}}), 1u) << stored.size();
    EXPECT_EQ(support::ReadFile(table), stored) << stored.size();
    EXPECT_EQ(support::Entries(game.dir), std::set<std::string>{"VORBLIX.HIS"});
  }
  support::WriteFile(table, OldTable());
  EXPECT_EQ(RunChild(table, 0, "", {{kNoLocksVariable, "1"}}), 0u);
  EXPECT_EQ(support::ReadFile(table), new_table);
  EXPECT_EQ(support::Entries(game.dir), std::set<std::string>{"VORBLIX.HIS"});
}

// Ended at random instants of its run, whatever it is doing then (inside a
// call of the system's too), the child leaves the old table or the new one
// and at most its own new file, which the next save removes.
TEST_F(SavedTable, AtRandomInstantsTheTableIsOldOrNew) {
  using Clock = std::chrono::steady_clock;
  std::vector<Clock::duration> times;
  for (int i = 0; i < 3; ++i) {
    support::WriteFile(table, OldTable());
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(RunChild(table, 0), 0u);
    times.push_back(Clock::now() - start);
  }
  std::sort(times.begin(), times.end());
  const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(times[1]) * 6 / 5;
  std::mt19937 random(20240611);
  std::uniform_int_distribution<long> instant(0, static_cast<long>(span.count()));
  int killed = 0, old_kept = 0;
  for (int run = 0; run < 100; ++run) {
    support::WriteFile(table, OldTable());
    killed += RunChild(table, 0, "", {}, static_cast<DWORD>(instant(random))) == kKilledCode;
    const std::string after = support::ReadFile(table);
    ASSERT_TRUE(after == OldTable() || after == new_table)
        << "run " << run << ": a table of " << after.size() << " bytes";
    old_kept += after == OldTable();
    for (const std::string& name : support::Entries(game.dir)) {
      EXPECT_TRUE(name == "VORBLIX.HIS" || name.rfind("VORBLIX.HIS.new-", 0) == 0)
          << "run " << run << ": left " << name;
    }
  }
  EXPECT_EQ(RunChild(table, 0), 0u);
  EXPECT_EQ(support::Entries(game.dir), std::set<std::string>{"VORBLIX.HIS"});
  std::printf("%d of 100 runs killed (spread over %ld ms), %d kept the old table\n", killed,
              static_cast<long>(span.count()), old_kept);
}

// Writes split by the system, and in a folder that takes no new file (the
// old table rewritten in place), still store the whole table.
TEST_F(SavedTable, SplitWritesStillStoreTheWholeTable) {
  for (const bool in_place : {false, true}) {
    for (const char* split : {"1", "300", "510", "1019"}) {
      const std::string what =
          std::string(in_place ? "in place" : "beside") + ", writes of at most " + split;
      support::WriteFile(table, OldTable());
      Settings settings = {{kSplitVariable, split}};
      if (in_place) settings.emplace_back(kNoNewFilesVariable, "1");
      EXPECT_EQ(RunChild(table, 0, "", settings), 0u) << what;
      EXPECT_EQ(support::ReadFile(table), new_table) << what;
      EXPECT_EQ(support::Entries(game.dir), std::set<std::string>{"VORBLIX.HIS"}) << what;
    }
  }
}

}  // namespace
