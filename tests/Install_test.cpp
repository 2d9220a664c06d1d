// The installed tree: `cmake --install` of this build into a fresh prefix, and what it holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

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

  const std::string desktop = Slurp(prefix_ / "share/applications/org.example.velanta.desktop");
  for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName[ru]=Веланта\n",
                           "\nIcon=velanta\n", "\nExec=velanta %F\n", "\nCategories="})
    EXPECT_NE(desktop.find(line), std::string::npos) << line;
  EXPECT_NE(desktop.find("\nComment="), std::string::npos);

  EXPECT_EQ(PngSize(prefix_ / "share/icons/hicolor/256x256/apps/velanta.png"),
            std::make_pair(256, 256));
  EXPECT_EQ(PngSize(prefix_ / "share/icons/hicolor/48x48/apps/velanta.png"),
            std::make_pair(48, 48));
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
TEST_F(InstallTest, LauncherPicksTheFolderWithTheKnowledgeFiles) {
  const fs::path stage = prefix_.string() + "-launcher";
  fs::create_directories(stage / "bin");
  fs::create_directories(stage / "libexec/velanta");
  fs::create_directories(stage / "share/velanta");
  fs::create_directories(stage / "own");
  fs::create_directories(stage / "elsewhere");
  fs::copy_file(prefix_ / "bin/velanta", stage / "bin/velanta");
  std::ofstream(stage / "libexec/velanta/velanta") << "#!/bin/sh\npwd -P\n";
  fs::permissions(stage / "libexec/velanta/velanta", fs::perms::owner_all);
  std::ofstream(stage / "own/values.dat") << "!0=Руна\n";

  const std::string launcher = Quoted(stage / "bin/velanta");
  EXPECT_EQ(Shell("cd " + Quoted(stage / "elsewhere") + " && " + launcher),
            fs::canonical(stage / "share/velanta").string() + "\n");
  EXPECT_EQ(Shell("cd " + Quoted(stage / "own") + " && " + launcher),
            fs::canonical(stage / "own").string() + "\n");
  fs::remove_all(stage);
}

}  // namespace
