// Small helpers shared by the tests: a fresh temporary folder and file contents.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

class TempDir {
public:
  TempDir() {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() /
            ("velanta-test-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

  // Writes `bytes` as they are (no line-end conversion) and returns the file's path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
    return File(name);
  }

private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string Fixture(const std::string& name) { return std::string(VELANTA_FIXTURES) + "/" + name; }

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

// What must never be read as a file the program takes: each stands at `dir`/<case>/`name`.
struct HostileFile {
  const char* name;
  std::string path;
  std::string reasonPart;  // in the Russian reason the reader gives
};

inline std::vector<HostileFile> HostileFiles(const TempDir& dir, const std::string& name, std::uint64_t cap) {
  namespace fs = std::filesystem;
  auto place = [&](const char* folder) {
    fs::create_directories(dir.Path() / folder);
    return (dir.Path() / folder / name).string();
  };
  std::vector<HostileFile> files = {
      {"a folder of that name", place("folder"), "папка, а не файл"},
      {"a FIFO (opening it must not wait for a writer)", place("fifo"), "канал (FIFO)"},
      {"a symbolic link to /dev/zero", place("zero"), "устройство, а не обычный файл"},
      {"a file one byte over the cap", place("large"), "слишком велик"},
  };
  fs::create_directory(files[0].path);
  ::mkfifo(files[1].path.c_str(), 0644);
  fs::create_symlink("/dev/zero", files[2].path);
  { std::ofstream(files[3].path, std::ios::binary); }
  fs::resize_file(files[3].path, cap + 1);  // sparse: costs no disk space
  return files;
}
#endif
