// A temporary file of this process's own, so that runs side by side never share a file;
// removed when the process ends.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

class TemporaryFile {
public:
  TemporaryFile(const std::string& stem, const std::string& extension) {
    std::random_device seed;
    const std::string unique = std::to_string(seed()) + "-" + std::to_string(seed());
    path_ = (std::filesystem::temp_directory_path() / (stem + "-" + unique + extension)).string();
  }
  ~TemporaryFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& Path() const { return path_; }

private:
  std::string path_;
};
