// The installed tree: `cmake --install` of this build into a fresh prefix, and what it holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The standard output of a shell command, or "failed" when it does not exit with 0.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "failed";
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  const int status = pclose(pipe);
  return status == 0 ? out : "failed";
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Width and height of a PNG file from its header.
std::pair<int, int> PngSize(const fs::path& file) {
  const std::string png = Slurp(file);
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
  auto be = [&png](std::size_t at) {
    int value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(png[at + i]);
    return value;
  };
  return {be(16), be(20)};
}

class InstallTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    prefix_ =
        fs::temp_directory_path() / ("velanta-install-" + std::to_string(std::random_device{}()));
    installed_ = Shell(Quoted(VELANTA_CMAKE) + " --install " + Quoted(VELANTA_BINARY_DIR) +
                       " --prefix " + Quoted(prefix_) + " >/dev/null") != "failed";
  }
  static void TearDownTestSuite() { fs::remove_all(prefix_); }
  void SetUp() override { ASSERT_TRUE(installed_); }

  static inline fs::path prefix_;
  static inline bool installed_ = false;
};

TEST_F(InstallTest, PlacesTheProgramDataDesktopEntryAndIcons) {
  for (const char* file : {"bin/velanta", "libexec/velanta/velanta", "bin/velanta-check"}) {
    const fs::perms perms = fs::status(prefix_ / file).permissions();
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none) << file;
  }
  for (const char* file : {"share/velanta/templates.dat", "share/velanta/values.dat"})
    EXPECT_GT(fs::file_size(prefix_ / file), 100u) << file;
  EXPECT_EQ(Slurp(prefix_ / "share/velanta/Velanta.chm"),
            Slurp(fs::path(VELANTA_SOURCE_DIR) / "resources/Velanta.chm"));

  const std::string desktop = Slurp(prefix_ / "share/applications/" VELANTA_APP_ID ".desktop");
  for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Velanta\n",
                           "\nName[ru]=Веланта\n", "\nIcon=velanta\n", "\nExec=velanta %F\n",
                           "\nCategories=", "\nComment=", "\nComment[ru]=", "\nGenericName=",
                           "\nGenericName[ru]=", "\nKeywords=", "\nKeywords[ru]=", "\nStartupWMClass="})
    EXPECT_NE(desktop.find(line), std::string::npos) << line;
}

// Every size of the hicolor theme holds a PNG of that size, and the scalable folder the SVG.
TEST_F(InstallTest, IconsAtEverySize) {
  const fs::path hicolor = prefix_ / "share/icons/hicolor";
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    EXPECT_EQ(PngSize(hicolor / folder / "apps/velanta.png"), std::make_pair(size, size)) << folder;
  }
  const std::string svg = Slurp(hicolor / "scalable/apps/velanta.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
}

// One program: printing and the help viewer are linked into it, and nothing lies beside it for
// it to load.
TEST_F(InstallTest, TheProgramIsOneFile) {
  std::vector<std::string> beside;
  for (const fs::directory_entry& entry : fs::directory_iterator(prefix_ / "libexec/velanta"))
    beside.push_back(entry.path().filename().string());
  EXPECT_EQ(beside, std::vector<std::string>{"velanta"});
}

// The metainfo names the desktop entry it belongs to and this version as its newest release, as
// the Debian changelog does; nothing of the template is left unfilled.
TEST_F(InstallTest, MetainfoAndChangelogAgreeWithTheBuild) {
  const std::string metainfo = Slurp(prefix_ / "share/metainfo/" VELANTA_APP_ID ".metainfo.xml");
  EXPECT_NE(metainfo.find("<id>" VELANTA_APP_ID "</id>"), std::string::npos);
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" VELANTA_APP_ID ".desktop</launchable>"),
            std::string::npos);
  const std::size_t release = metainfo.find("<release ");
  ASSERT_NE(release, std::string::npos);
  const std::string newest = "<release version=\"" VELANTA_VERSION "\" ";
  EXPECT_EQ(metainfo.compare(release, newest.size(), newest), 0) << metainfo.substr(release, 40);
  EXPECT_EQ(metainfo.find('@'), std::string::npos);

  const std::string changelog =
      Shell("gzip -dc " + Quoted(prefix_ / "share/doc/velanta/changelog.Debian.gz"));
  EXPECT_EQ(changelog.rfind("velanta (" VELANTA_VERSION "-", 0), 0u) << changelog.substr(0, 40);
  EXPECT_EQ(Slurp(prefix_ / "share/doc/velanta/copyright")
                .rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
            0u);
}

// The manual pages, English and Russian, compressed as Debian wants them: gzip without a file
// name or time stamp (flags and time bytes zero), so that two builds give the same bytes.
TEST_F(InstallTest, ManualPagesAreCompressedWithoutNameOrTime) {
  for (const char* page : {"man1/velanta.1.gz", "man1/velanta-check.1.gz", "ru/man1/velanta.1.gz",
                           "ru/man1/velanta-check.1.gz"}) {
    const fs::path file = prefix_ / "share/man" / page;
    const std::string gz = Slurp(file);
    ASSERT_GE(gz.size(), 10u) << page;
    EXPECT_EQ(gz.substr(0, 3), std::string("\x1f\x8b\x08")) << page;
    EXPECT_EQ(gz.substr(3, 5), std::string(5, '\0')) << page;
    EXPECT_EQ(Shell("gzip -dc " + Quoted(file)).rfind(".TH VELANTA", 0), 0u) << page;
  }
}

// The installed knowledge files pass the installed checker.
TEST_F(InstallTest, InstalledKnowledgeFilesAreSound) {
  const fs::path data = prefix_ / "share/velanta";
  const std::string report =
      Shell("cd " + Quoted(data) + " && " + Quoted(prefix_ / "bin/velanta-check"));
  EXPECT_NE(report.find("Проблем не найдено"), std::string::npos) << report;
}

// The launcher runs the program in the user's folder when it holds a values.dat, else in the
// data folder. A stand-in program that prints its working folder shows which.
// The launcher starts the program where the user is (reports named on the command line are
// theirs); a values.dat that happens to lie there changes nothing: the program finds its own
// knowledge beside itself.
TEST_F(InstallTest, LauncherStartsTheProgramWhereTheUserIsWithTheArguments) {
  const fs::path stage = prefix_.string() + "-launcher";
  fs::create_directories(stage / "bin");
  fs::create_directories(stage / "libexec/velanta");
  fs::create_directories(stage / "own");
  fs::copy_file(prefix_ / "bin/velanta", stage / "bin/velanta");
  std::ofstream(stage / "libexec/velanta/velanta") << "#!/bin/sh\npwd -P\necho \"$@\"\n";
  fs::permissions(stage / "libexec/velanta/velanta", fs::perms::owner_all);
  std::ofstream(stage / "own/values.dat") << "!0=Руна\n";

  const std::string launcher = Quoted(stage / "bin/velanta");
  EXPECT_EQ(Shell("cd " + Quoted(stage / "own") + " && " + launcher + " 'Три норны.rtf' --journal j"),
            fs::canonical(stage / "own").string() + "\nТри норны.rtf --journal j\n");
  fs::remove_all(stage);
}

}  // namespace
