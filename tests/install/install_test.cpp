// SPDX-License-Identifier: MIT
// The installation as a user gets it: cmake --install from this build tree
// into a temporary prefix, then the installed programs run headless from
// there, the menu finds its copies and pictures, and the desktop entry, the
// icons and the manual pages stand where desktops and man look for them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The installed game names its score file after its own path, up to the
// last full stop: a prefix with a full stop anywhere would put that file
// outside the prefix. So the prefix lies under a folder without one.
std::string TemporaryBase() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  return base.find('.') == std::string::npos ? base : "/tmp";
}

std::string MakeFolder(const std::string& name) {
  return support::MakeTempDir(name, TemporaryBase());
}

// Where a program from outside is, or "" (the tests that need one skip).
std::string FindTool(const std::string& name) {
  for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    const std::string path = std::string(folder) + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0;
}

// Width and height from a PNG's header, or 0 x 0 when it is not a PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
  const std::string data = support::ReadFile(path);
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (data.size() < 24 || data.compare(0, 8, kSignature, 8) != 0 ||
      data.compare(12, 4, "IHDR") != 0) {
    return {0, 0};
  }
  auto big_endian = [&data](size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(data[at + i]);
    return value;
  };
  return {big_endian(16), big_endian(20)};
}

std::string Manifest() {
  return std::string(BIN_DIR) + "/install_manifest.txt";
}

// An installation rewrites the build tree's records of what it installed:
// the ones of a real installation, which are what uninstalls it, are put
// back as they were.
class RecordsKept {
 public:
  RecordsKept() {
    const std::string path = Manifest();
    const bool existed = fs::exists(path);
    records_.push_back({path, existed, existed ? support::ReadFile(path) : ""});
  }
  ~RecordsKept() {
    for (const Record& r : records_) {
      if (r.existed) {
        support::WriteFile(r.path, r.bytes);
      } else {
        std::error_code ignored;
        fs::remove(r.path, ignored);
      }
    }
  }
  RecordsKept(const RecordsKept&) = delete;
  RecordsKept& operator=(const RecordsKept&) = delete;

 private:
  struct Record {
    std::string path;
    bool existed;
    std::string bytes;
  };
  std::vector<Record> records_;
};

class Installed : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = MakeFolder("vorblix-install");
    ASSERT_FALSE(prefix_.empty()) << "no temporary folder";
    const RecordsKept kept;
    support::RunOptions options;
    options.args = {"--install", BIN_DIR, "--prefix", prefix_};
    install_ = support::RunProgram(CMAKE_COMMAND, options);
    installed_manifest_ = support::ReadFile(Manifest());
  }
  static void TearDownTestSuite() { support::RemoveFolder(prefix_); }
  void SetUp() override {
    ASSERT_EQ(install_.exit_code, 0) << install_.out << install_.err;
    work_ = MakeFolder("vorblix-run");
    ASSERT_FALSE(work_.empty());
  }
  void TearDown() override { support::RemoveFolder(work_); }

  static std::string Bin(const std::string& name) { return prefix_ + "/bin/" + name; }
  static std::string Share(const std::string& path) { return prefix_ + "/share/" + path; }

  // Runs an installed program headless in folder with a key script.
  support::RunResult RunHeadless(const std::string& program, std::vector<std::string> args,
                                 const std::string& keys, const std::string& folder,
                                 const support::Environment& env = {}, uid_t user = 0) {
    const std::string script = work_ + "/keys";  // outside folder, which may be the installed one
    support::WriteFile(script, keys);
    chmod(script.c_str(), 0644);
    support::RunOptions options;
    options.args = std::move(args);
    options.working_dir = folder;
    options.env = support::Merged(support::HeadlessSettings(script), env);
    options.user = user;
    options.timeout_seconds = 60;
    return support::RunProgram(program, options);
  }

  static inline std::string prefix_;
  static inline support::RunResult install_;
  static inline std::string installed_manifest_;
  std::string work_;
};

TEST_F(Installed, EveryFileStandsInPlaceAndTheManifestListsThemAll) {
  for (const char* program : {"vorblix", "kw", "kw1", "kw2", "kw3", "kw4", "kw5", "kw6", "kw7",
                              "kw8", "kwpatch", "vorblix-menu"}) {
    EXPECT_TRUE(IsExecutableFile(Bin(program))) << program;
  }
  for (const char* file :
       {"vorblix/menu.sh", "vorblix/menu.gif", "vorblix/games.gif", "vorblix/back.gif",
        "applications/vorblix.desktop", "applications/vorblix-menu.desktop",
        "metainfo/io.github.vorblix.Vorblix.metainfo.xml", "man/man6/vorblix.6",
        "man/man6/vorblix-menu.6", "man/man1/kw.1", "doc/vorblix/README.md",
        "doc/vorblix/KW.TXT"}) {
    EXPECT_TRUE(fs::is_regular_file(Share(file))) << file;
  }
  for (int size : kIconSizes) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const auto [width, height] = PngSize(Share("icons/hicolor/" + folder + "/apps/vorblix.png"));
    EXPECT_EQ(width, static_cast<uint32_t>(size)) << folder;
    EXPECT_EQ(height, static_cast<uint32_t>(size)) << folder;
  }
  // Uninstalling is removing the listed files: the list must hold every
  // installed file and nothing outside the prefix.
  std::set<std::string> listed;
  std::istringstream lines(installed_manifest_);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) listed.insert(line);
  }
  std::set<std::string> present;
  for (const auto& entry : fs::recursive_directory_iterator(prefix_)) {
    if (!entry.is_directory()) present.insert(entry.path().string());
  }
  EXPECT_EQ(listed, present);
}

TEST_F(Installed, GameRunByAPlayerKeepsScoresInThePlayersDataFolder) {
  // An installation is root's: the player may not write its folders. As
  // root the game runs as nobody; as anyone else the folder is made
  // read-only for the run.
  const bool as_root = geteuid() == 0;
  struct stat base;
  if (as_root && (stat(TemporaryBase().c_str(), &base) != 0 || (base.st_mode & 0001) == 0)) {
    GTEST_SKIP() << TemporaryBase() << " cannot be passed by another user";
  }
  const std::string home = work_ + "/home";
  fs::create_directory(home);
  for (const std::string& folder : {prefix_, prefix_ + "/bin", work_}) chmod(folder.c_str(), 0755);
  if (as_root) {
    ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(work_.c_str(), 65534, 65534), 0);
  } else {
    chmod(Bin("").c_str(), 0555);
  }
  const support::RunResult run =
      RunHeadless(Bin("vorblix"), {}, "@20 tap Space\n@100 tap Esc\n@120 tap Esc\n", work_,
                  {{"HOME", home}}, as_root ? 65534 : 0);
  chmod(Bin("").c_str(), 0755);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("This game is freeware!"), std::string::npos) << run.out;
  EXPECT_EQ(support::ReadFile(home + "/.local/share/vorblix/VORBLIX.HIS").size(), 1020u);
  EXPECT_FALSE(fs::exists(Bin("VORBLIX.HIS")));
  EXPECT_FALSE(fs::exists(work_ + "/VORBLIX.HIS"));
}

TEST_F(Installed, GameRunByTheOwnerOfItsFolderKeepsScoresBesideIt) {
  const support::RunResult run =
      RunHeadless(Bin("vorblix"), {}, "@20 tap Space\n@100 tap Esc\n@120 tap Esc\n", work_);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(support::ReadFile(Bin("VORBLIX.HIS")).size(), 1020u);
  EXPECT_FALSE(fs::exists(work_ + "/VORBLIX.HIS"));
  fs::remove(Bin("VORBLIX.HIS"));  // the manifest lists only what was installed
}

TEST_F(Installed, CopiesOfKwEndWithTheCodeOfTheirKeyOnTheMenuPictures) {
  struct Case {
    const char* program;
    const char* picture;
    const char* keys;
    int code;
  };
  const Case cases[] = {
      {"kw", "menu.gif", "@10 tap 8\n", 8},
      {"kw1", "menu.gif", "@10 tap Enter\n", 9},
      {"kw1", "menu", "@10 tap Space\n", 10},
      {"kw3", "menu.gif", "@10 tap 5\n@12 tap 2\n", 2},  // 5 is not one of kw3's keys
      {"kw4", "back.gif", "@10 tap Space\n", 4},
      {"kw5", "menu.gif", "@10 tap Space\n", 2},
      {"kw6", "back.gif", "@10 tap Enter\n@12 tap Esc\n", 0},
      {"kw7", "menu.gif", "@10 tap Space\n", 11},
      {"kw8", "back.gif", "@10 tap 3\n@12 tap 2\n", 2},
  };
  for (const Case& c : cases) {
    const support::RunResult run =
        RunHeadless(Bin(c.program), {c.picture}, c.keys, Share("vorblix"));
    EXPECT_EQ(run.exit_code, c.code) << c.program << " " << c.keys << run.err;
    EXPECT_EQ(run.out, "") << c.program << ": a key writes nothing";
  }
}

TEST_F(Installed, MenuFindsTheInstalledCopiesAndPicturesFromAnyFolder) {
  // Through a link elsewhere, as a user's own bin folder would hold it.
  const std::string link = work_ + "/menu-link";
  fs::create_symlink(Bin("vorblix-menu"), link);
  for (const std::string& menu : {Bin("vorblix-menu"), link}) {
    const support::RunResult run = RunHeadless(menu, {}, "@10 tap Esc\n", work_);
    EXPECT_EQ(run.exit_code, 0) << menu << "\n" << run.out << run.err;
    EXPECT_EQ(run.err, "") << menu;
  }
}

TEST_F(Installed, MenuStartsTheGameInTheCurrentFolder) {
  // 1 chooses the game. KW has ended (after its half-second drain)
  // when the snapshot falls due, so only the game takes it; the game then
  // runs out of keys and the menu stops with the game's code.
  const support::RunResult run =
      RunHeadless(Bin("vorblix-menu"), {}, "@10 tap 1\n@90 snap game\n", work_);
  EXPECT_EQ(run.exit_code, 124) << run.out << run.err;
  EXPECT_NE(run.out.find("VORBLIX version 1.2"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::exists(work_ + "/snap-game.png")) << "the game ran elsewhere";
  for (const auto& entry : fs::directory_iterator(Share("vorblix"))) {
    EXPECT_EQ(entry.path().string().find("snap-"), std::string::npos) << entry.path();
  }
}

TEST_F(Installed, MenuNamesAMissingPicture) {
  const std::string moved = work_ + "/back.gif";
  fs::rename(Share("vorblix/back.gif"), moved);
  const support::RunResult run = RunHeadless(Bin("vorblix-menu"), {}, "@10 tap Esc\n", work_);
  fs::rename(moved, Share("vorblix/back.gif"));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("back.gif is missing"), std::string::npos) << run.err;
}

TEST_F(Installed, DesktopEntriesValidateAndStartInstalledPrograms) {
  const std::string validate = FindTool("desktop-file-validate");
  if (validate.empty()) {
    GTEST_SKIP() << "desktop-file-validate is not installed (package desktop-file-utils): "
                    "the desktop entries were not checked";
  }
  for (const std::string program : {"vorblix", "vorblix-menu"}) {
    const std::string entry = Share("applications/" + program + ".desktop");
    support::RunOptions options;
    options.args = {entry};
    const support::RunResult run = support::RunProgram(validate, options);
    EXPECT_EQ(run.exit_code, 0) << entry << run.out << run.err;
    EXPECT_EQ(run.out + run.err, "") << entry;
    EXPECT_NE(support::ReadFile(entry).find("\nExec=" + program + "\n"), std::string::npos)
        << entry;
    EXPECT_TRUE(IsExecutableFile(Bin(program))) << program;
  }
}

TEST_F(Installed, ManualPagesAreWhereManLooksAndFormatWithoutWarnings) {
  const std::string man = FindTool("man");
  const std::string groff = FindTool("groff");
  if (man.empty() || groff.empty()) {
    GTEST_SKIP() << "man or groff is not installed (packages man-db, groff-base): "
                    "the manual pages were not checked";
  }
  struct Page {
    const char* section;
    const char* name;
  };
  for (const Page& page : {Page{"6", "vorblix"}, Page{"6", "vorblix-menu"}, Page{"1", "kw"}}) {
    support::RunOptions where;
    where.args = {"-w", "-M", prefix_ + "/share/man", page.section, page.name};
    const support::RunResult found = support::RunProgram(man, where);
    EXPECT_EQ(found.exit_code, 0) << page.name << ": " << found.err;
    const std::string path =
        prefix_ + "/share/man/man" + page.section + "/" + page.name + "." + page.section;
    EXPECT_EQ(found.out, path + "\n");
    support::RunOptions format;
    format.args = {"-man", "-Tutf8", "-ww", "-z", path};
    const support::RunResult formatted = support::RunProgram(groff, format);
    EXPECT_EQ(formatted.exit_code, 0) << page.name;
    EXPECT_EQ(formatted.err, "") << page.name;
  }
  // The copies and the patch tool lead to KW's page.
  for (const char* name : {"kw1", "kw5", "kw8", "kwpatch"}) {
    support::RunOptions where;
    where.args = {"-w", "-M", prefix_ + "/share/man", "1", name};
    const support::RunResult found = support::RunProgram(man, where);
    EXPECT_EQ(found.out, prefix_ + "/share/man/man1/kw.1\n") << name << ": " << found.err;
  }
}

// make install and make uninstall, run by their scripts with DESTDIR when
// `destdir` is set.
support::RunResult RunScript(const std::string& script, const std::vector<std::string>& args,
                             const std::string& destdir) {
  support::RunOptions options;
  options.args = {std::string(SOURCE_DIR) + "/tools/" + script};
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.env = {{"CMAKE", CMAKE_COMMAND}};
  if (!destdir.empty()) options.env.emplace_back("DESTDIR", destdir);
  options.timeout_seconds = 120;
  return support::RunProgram("/bin/sh", options);
}

// Every folder and file below root, as paths relative to it.
std::set<std::string> Tree(const std::string& root) {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    paths.insert(fs::relative(entry.path(), root).string() + (entry.is_directory() ? "/" : ""));
  }
  return paths;
}

// A prefix that already holds what other software put there: an empty bin,
// a desktop entry of another program and an empty manual folder. After the
// installation the player leaves a picture of their own beside the menu's.
// Uninstalled, exactly that is left: the folders that were there before,
// even empty, the other program's entry and the folder holding the picture.
TEST(Uninstall, RemovesTheFilesAndTheFoldersItMadeThatAreLeftEmpty) {
  struct Case {
    const char* what;
    bool destdir;
  };
  for (const Case c : {Case{"into a prefix", false}, Case{"under DESTDIR", true}}) {
    const RecordsKept kept;
    const std::string root = MakeFolder("vorblix-uninstall");
    ASSERT_FALSE(root.empty());
    const std::string destdir = c.destdir ? root : "";
    const std::string prefix = c.destdir ? "/opt/vorblix-test" : root + "/games";
    const std::string at = destdir + prefix;
    fs::create_directories(at + "/bin");
    fs::create_directories(at + "/share/applications");
    fs::create_directories(at + "/share/man");
    support::WriteFile(at + "/share/applications/other.desktop", "[Desktop Entry]\n");
    const std::set<std::string> before = Tree(root);

    const support::RunResult install = RunScript("install.sh", {BIN_DIR, prefix}, destdir);
    ASSERT_EQ(install.exit_code, 0) << c.what << "\n" << install.out << install.err;
    EXPECT_TRUE(IsExecutableFile(at + "/bin/vorblix")) << c.what;
    EXPECT_TRUE(fs::is_regular_file(at + "/share/icons/hicolor/256x256/apps/vorblix.png"))
        << c.what;
    support::WriteFile(at + "/share/vorblix/mine.gif", "GIF89a");

    const support::RunResult uninstall = RunScript("uninstall.sh", {BIN_DIR, prefix}, destdir);
    EXPECT_EQ(uninstall.exit_code, 0) << c.what << "\n" << uninstall.out << uninstall.err;
    std::set<std::string> left = before;
    const std::string inside = fs::relative(at, root).string();
    left.insert({inside + "/share/vorblix/", inside + "/share/vorblix/mine.gif"});
    EXPECT_EQ(Tree(root), left) << c.what;

    // The records went with the installation: nothing is left to uninstall.
    const support::RunResult again = RunScript("uninstall.sh", {BIN_DIR, prefix}, destdir);
    EXPECT_EQ(again.exit_code, 1) << c.what;
    EXPECT_NE(again.err.find("nothing was installed"), std::string::npos) << again.err;
    support::RemoveFolder(root);
  }
}

// Two installations from one build: each prefix keeps its own record, so
// uninstalling one, in either order, leaves the other whole.
TEST(Uninstall, EachPrefixIsRemovedAloneWhicheverWasMadeLast) {
  for (const bool first_goes_first : {true, false}) {
    const RecordsKept kept;
    const std::string root = MakeFolder("vorblix-uninstall");
    ASSERT_FALSE(root.empty());
    const std::string first = root + "/first", second = root + "/second";
    ASSERT_EQ(RunScript("install.sh", {BIN_DIR, first}, "").exit_code, 0);
    ASSERT_EQ(RunScript("install.sh", {BIN_DIR, second}, "").exit_code, 0);
    const std::string gone = first_goes_first ? first : second;
    const std::string stays = first_goes_first ? second : first;
    const std::set<std::string> stays_tree = Tree(stays);

    const support::RunResult uninstall = RunScript("uninstall.sh", {BIN_DIR, gone}, "");
    EXPECT_EQ(uninstall.exit_code, 0) << uninstall.out << uninstall.err;
    EXPECT_FALSE(fs::exists(gone)) << "its folders were made by the installation";
    EXPECT_EQ(Tree(stays), stays_tree) << "the other prefix's installation";
    EXPECT_EQ(RunScript("uninstall.sh", {BIN_DIR, stays}, "").exit_code, 0);
    EXPECT_FALSE(fs::exists(stays));
    support::RemoveFolder(root);
  }
}

TEST(Uninstall, AfterAPlainCmakeInstallRemovesItsFilesAlone) {
  // make install records the folders it made; a cmake --install after it,
  // elsewhere, records none. Uninstalling that prefix must not take the
  // first installation's record for it, and must leave the first alone.
  const RecordsKept kept;
  const std::string root = MakeFolder("vorblix-uninstall");
  ASSERT_FALSE(root.empty());
  ASSERT_EQ(RunScript("install.sh", {BIN_DIR, root + "/first"}, "").exit_code, 0);
  support::RunOptions options;
  options.args = {"--install", BIN_DIR, "--prefix", root + "/second"};
  ASSERT_EQ(support::RunProgram(CMAKE_COMMAND, options).exit_code, 0);

  const support::RunResult uninstall = RunScript("uninstall.sh", {BIN_DIR, root + "/second"}, "");
  EXPECT_EQ(uninstall.exit_code, 0) << uninstall.out << uninstall.err;
  EXPECT_FALSE(fs::exists(root + "/second/bin/vorblix"));
  EXPECT_TRUE(fs::is_directory(root + "/second/bin")) << "no folder of it is known";
  EXPECT_TRUE(IsExecutableFile(root + "/first/bin/vorblix")) << "the first installation";
  // A prefix nothing was installed into is said to be so.
  const support::RunResult none = RunScript("uninstall.sh", {BIN_DIR, root + "/third"}, "");
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_NE(none.err.find("nothing was installed"), std::string::npos) << none.err;
  EXPECT_EQ(RunScript("uninstall.sh", {BIN_DIR, root + "/first"}, "").exit_code, 0);
  EXPECT_FALSE(fs::exists(root + "/first"));
  support::RemoveFolder(root);
}

}  // namespace
