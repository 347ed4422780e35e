// SPDX-License-Identifier: MIT
// Fuzz target for the game's high-score file on a real file system. The
// input chooses what stands at the score file's path (nothing, a file of
// the input's bytes, a folder, a FIFO, a device, links of every kind and
// owner), whether the file and its folder are read-only and whether the disk
// is full; then the game loads and saves there as the player would.
//
// Input: byte 0 the kind (below), byte 1 the flags (1 read-only file, 2
// read-only folders, 4 full disk), byte 2 a score to enter, then the file's
// bytes. Run as root, the player is nobody, another user owns the foreign
// links and everything lives on a small tmpfs in a mount namespace of the
// fuzzer's own; run as anyone else, the kinds that need root are skipped.
//
// What must hold: the load gives the file's table exactly when the path
// leads to a regular file the player may read and write, and the default
// table otherwise; a save either stores the table where the path leads
// (whole, 1,020 bytes, nothing else changed) or changes nothing at all; it
// never writes through a link of someone else's, and it succeeds wherever
// the disk has room and the folder and the file may be written.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "game/core/main_program.h"
#include "game/scores/score_file.h"
#include "game/scores/score_table.h"

namespace {

namespace scores = vorblix::scores;

constexpr uid_t kPlayer = 65534;
constexpr uid_t kOther = 4242;
constexpr size_t kMaxContent = 4096;

enum Kind : uint8_t {
  kMissing,
  kFile,
  kFolder,
  kFifo,
  kDevice,
  kOwnLink,          // to mine/real
  kOwnDangling,      // to mine/absent
  kForeignLink,      // someone else's, to mine/real
  kForeignDangling,  // someone else's, to mine/absent
  kRootLink,         // root's, to mine/real
  kLoop,             // the player's link to itself
  kOwnToForeign,     // the player's link to someone else's link to mine/real
  kLinkToFolder,     // the player's link to mine
  kWithLeftovers,    // a file, and what earlier saves left beside it
  kKinds
};

struct KindInfo {
  bool needs_root;
  const char* table;  // where a save may put the table, or nullptr
  bool loads;         // a file of the player's own at the end of the path
};

const KindInfo kKindInfo[kKinds] = {
    {false, "VORBLIX.HIS", false}, {false, "VORBLIX.HIS", true}, {false, nullptr, false},
    {false, nullptr, false},       {false, nullptr, false},      {false, "mine/real", true},
    {false, "mine/absent", false}, {true, nullptr, true},        {true, nullptr, false},
    {true, "mine/real", true},     {false, nullptr, false},      {true, nullptr, true},
    {false, nullptr, false},       {false, "VORBLIX.HIS", true},
};

bool g_root = false;
bool g_full_disk_possible = false;
std::string g_base;  // the tmpfs (as root) or a temporary folder
std::string g_dir;   // the game's folder inside it

// The line of the property that failed goes with the crash.
void Require(bool condition, int line = __builtin_LINE()) {
  if (condition) return;
  std::fprintf(stderr, "score_file_disk_fuzz.cpp:%d: requirement failed\n", line);
  std::abort();
}

void BecomePlayer() {
  if (g_root) Require(setegid(kPlayer) == 0 && seteuid(kPlayer) == 0);
}
void BecomeRoot() {
  if (g_root) Require(seteuid(0) == 0 && setegid(0) == 0);
}

void Own(const std::string& path, uid_t owner) {
  if (g_root) Require(lchown(path.c_str(), owner, owner) == 0);
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return bytes;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
  std::fclose(in);
  return bytes;
}

void WriteAll(const std::string& path, const uint8_t* data, size_t size, mode_t mode) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  Require(out != nullptr);
  Require(size == 0 || std::fwrite(data, 1, size, out) == size);
  Require(std::fclose(out) == 0);
  Require(chmod(path.c_str(), mode) == 0);
}

void RemoveTree(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    chmod(path.c_str(), 0755);
    if (DIR* list = opendir(path.c_str())) {
      while (const dirent* e = readdir(list)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
          RemoveTree(path + "/" + e->d_name);
        }
      }
      closedir(list);
    }
    Require(rmdir(path.c_str()) == 0);
  } else {
    Require(unlink(path.c_str()) == 0);
  }
}

// Everything under the game's folder, entry by entry: kind, owner, mode,
// link target or bytes. Read as root, so read-only files are seen too.
using Snapshot = std::map<std::string, std::string>;
void TakeSnapshot(const std::string& path, const std::string& name, Snapshot* snapshot) {
  struct stat info;
  Require(lstat(path.c_str(), &info) == 0);
  std::string& entry = (*snapshot)[name];
  entry = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + " ";
  if (S_ISLNK(info.st_mode)) {
    char to[4096];
    const ssize_t length = readlink(path.c_str(), to, sizeof to);
    Require(length > 0);
    entry.append(to, static_cast<size_t>(length));
  } else if (S_ISREG(info.st_mode)) {
    entry += ReadAll(path);
  } else if (S_ISDIR(info.st_mode)) {
    DIR* list = opendir(path.c_str());
    Require(list != nullptr);
    while (const dirent* e = readdir(list)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      TakeSnapshot(path + "/" + e->d_name, name + "/" + e->d_name, snapshot);
    }
    closedir(list);
  }
}
std::string ModeAndOwner(const std::string& entry) {
  return entry.substr(0, entry.find(' ', entry.find(' ') + 1));
}
Snapshot SnapshotOfFolder() {
  Snapshot snapshot;
  TakeSnapshot(g_dir, ".", &snapshot);
  return snapshot;
}

void FillDisk() {
  std::FILE* out = std::fopen((g_base + "/filler").c_str(), "wb");
  Require(out != nullptr);
  const std::vector<char> block(4096, 'f');
  while (std::fwrite(block.data(), 1, block.size(), out) == block.size() && std::fflush(out) == 0) {
  }
  std::fclose(out);
}

void MakeOldFile(const std::string& path, uid_t owner, int age_seconds) {
  WriteAll(path, reinterpret_cast<const uint8_t*>("old"), 3, 0644);
  const timespec times[2] = {{time(nullptr) - age_seconds, 0}, {time(nullptr) - age_seconds, 0}};
  Require(utimensat(AT_FDCWD, path.c_str(), times, 0) == 0);
  Own(path, owner);
}

// A fresh leftover of this host's whose writer cannot be running: no pid
// is that high.
std::string DeadWritersName() {
  char host[65] = {};
  Require(gethostname(host, sizeof host - 1) == 0);
  return std::string(".VORBLIX.HIS.save-999999999@") + host;
}

// Lays out the folder for one kind. The player owns the folder, mine/ and
// everything in them unless the kind says otherwise.
void Build(Kind kind, const uint8_t* content, size_t size, bool read_only_file) {
  const std::string table = g_dir + "/VORBLIX.HIS";
  const std::string mine = g_dir + "/mine";
  Require(mkdir(g_dir.c_str(), 0755) == 0 && mkdir(mine.c_str(), 0755) == 0);
  const mode_t file_mode = read_only_file ? 0444 : 0644;
  const bool real_in_mine = kind == kOwnLink || kind == kForeignLink || kind == kRootLink ||
                            kind == kOwnToForeign || kind == kLinkToFolder;
  if (real_in_mine) WriteAll(mine + "/real", content, size, file_mode);
  switch (kind) {
    case kFile:
    case kWithLeftovers:
      WriteAll(table, content, size, file_mode);
      break;
    case kFolder:
      Require(mkdir(table.c_str(), 0755) == 0);
      break;
    case kFifo:
      Require(mkfifo(table.c_str(), 0644) == 0);
      break;
    case kDevice:
      // As root a null device of the folder's own; else a link to the
      // system's, which the player cannot replace.
      Require(g_root ? mknod(table.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0
                     : symlink("/dev/null", table.c_str()) == 0);
      break;
    case kOwnLink:
    case kForeignLink:
    case kRootLink:
      Require(symlink("mine/real", table.c_str()) == 0);
      break;
    case kOwnDangling:
    case kForeignDangling:
      Require(symlink("mine/absent", table.c_str()) == 0);
      break;
    case kLoop:
      Require(symlink("VORBLIX.HIS", table.c_str()) == 0);
      break;
    case kOwnToForeign:
      Require(symlink("real", (mine + "/hop").c_str()) == 0);
      Require(symlink("mine/hop", table.c_str()) == 0);
      break;
    case kLinkToFolder:
      Require(symlink("mine", table.c_str()) == 0);
      break;
    default:
      break;
  }
  Own(g_dir, kPlayer);
  Own(mine, kPlayer);
  if (real_in_mine) Own(mine + "/real", kPlayer);
  if (kind != kMissing && kind != kDevice) Own(table, kPlayer);
  if (kind == kForeignLink || kind == kForeignDangling) Own(table, kOther);
  if (kind == kRootLink) Own(table, 0);
  if (kind == kOwnToForeign) Own(mine + "/hop", kOther);
  if (kind == kWithLeftovers) {
    MakeOldFile(g_dir + "/.vorblix-save-abcdef", kPlayer, 120);             // removed
    MakeOldFile(g_dir + "/.VORBLIX.HIS.save-1@elsewhere", kPlayer, 0);      // kept
    MakeOldFile(g_dir + "/" + DeadWritersName(), kPlayer, 0);               // removed
    if (g_root) MakeOldFile(g_dir + "/.vorblix-save-ghijkl", kOther, 120);  // kept
  }
}

// At the end of the run the folder goes too (the tmpfs with the namespace).
void RemoveBase() {
  if (g_full_disk_possible) umount2(g_base.c_str(), MNT_DETACH);
  RemoveTree(g_base);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_root = geteuid() == 0;
  // The player has no groups of root's.
  if (g_root) Require(setgroups(0, nullptr) == 0);
  char base[] = "/tmp/score-disk-XXXXXX";
  Require(mkdtemp(base) != nullptr);
  g_base = base;
  if (g_root && unshare(CLONE_NEWNS) == 0 &&
      mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
      mount("tmpfs", base, "tmpfs", 0, "size=256k,mode=0755") == 0) {
    g_full_disk_possible = true;
  }
  g_dir = g_base + "/run";
  std::atexit(RemoveBase);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const Kind kind = static_cast<Kind>(data[0] % kKinds);
  const KindInfo& info = kKindInfo[kind];
  if (info.needs_root && !g_root) return 0;
  const bool read_only_file = (data[1] & 1) != 0;
  const bool read_only_folders = (data[1] & 2) != 0;
  const bool full_disk = (data[1] & 4) != 0 && g_full_disk_possible;
  const uint8_t* content = data + 3;
  const size_t content_size = size - 3 < kMaxContent ? size - 3 : kMaxContent;

  RemoveTree(g_dir);
  unlink((g_base + "/filler").c_str());
  Build(kind, content, content_size, read_only_file);
  if (read_only_folders) {
    Require(chmod((g_dir + "/mine").c_str(), 0555) == 0 && chmod(g_dir.c_str(), 0555) == 0);
  }
  if (full_disk) FillDisk();
  vorblix::core::ScoreFileName = g_dir + "/VORBLIX.HIS";
  const Snapshot before = SnapshotOfFolder();

  BecomePlayer();
  const bool loaded = scores::LoadHighScores();
  BecomeRoot();
  // The table is read through the links a save would write through, and
  // read-only too: a table the player may not write is still shown.
  const bool may_load = info.loads && info.table != nullptr;
  Require(loaded == may_load);
  uint8_t names[scores::HighScoreCount][scores::NameLength + 1];
  int32_t values[scores::HighScoreCount];
  std::memcpy(names, scores::HighNames, sizeof names);
  std::memcpy(values, scores::HighScores, sizeof values);
  scores::DecodeHighScores(may_load ? content : nullptr, may_load ? content_size : 0);
  Require(std::memcmp(names, scores::HighNames, sizeof names) == 0);
  Require(std::memcmp(values, scores::HighScores, sizeof values) == 0);

  scores::InsertHighScore("FUZZ", static_cast<int8_t>(data[2]));
  std::memcpy(names, scores::HighNames, sizeof names);
  std::memcpy(values, scores::HighScores, sizeof values);
  BecomePlayer();
  const bool saved = scores::SaveHighScores();
  BecomeRoot();
  Snapshot after = SnapshotOfFolder();

  const bool exists = info.loads;
  if (!saved) {
    Require(after == before);
  } else {
    Require(info.table != nullptr && !(exists && read_only_file));
    const std::string stored = ReadAll(g_dir + "/" + info.table);
    Require(stored.size() == scores::kFileBytes);
    scores::DecodeHighScores(reinterpret_cast<const uint8_t*>(stored.data()), stored.size());
    Require(std::memcmp(names, scores::HighNames, sizeof names) == 0);
    Require(std::memcmp(values, scores::HighScores, sizeof values) == 0);
    // Nothing else changed: the links, the other files, the permissions
    // (a new file gets the player's, a replaced one keeps its own).
    const std::string key = std::string("./") + info.table;
    Require(after.count(key) == 1);
    if (exists) {
      Require(ModeAndOwner(after[key]) == ModeAndOwner(before.at(key)));
      after[key] = before.at(key);
    } else {
      Require(before.count(key) == 0);
      after.erase(key);
    }
    if (kind == kWithLeftovers && !read_only_folders) {
      // The player's old-style leftover, a minute old, is gone, and so is
      // the one whose writer has ended.
      for (const std::string& gone : {std::string(".vorblix-save-abcdef"), DeadWritersName()}) {
        Require(after.count("./" + gone) == 0);
        after["./" + gone] = before.at("./" + gone);
      }
    }
    Require(after == before);
  }
  // Where the disk has room and the player may write, the save succeeds.
  const bool room = !full_disk && !read_only_folders;
  if (info.table != nullptr && room && !(exists && read_only_file)) Require(saved);
  return 0;
}
