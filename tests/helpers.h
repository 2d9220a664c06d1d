// Small helpers shared by the tests: a fresh temporary folder and file contents.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "knowledge/Cp1251.h"
#include "knowledge/Knowledge.h"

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

// UTF-8 text (as the tests write it) in the code page the knowledge files use.
inline std::string Cp1251(const std::string& utf8) {
  std::string bytes;
  Utf8ToCp1251(utf8, bytes);
  return bytes;
}

// Values that hold only the runes' names, spelt as the program ships them.
inline TRuneValues RuneNamesAsShipped() {
  const char* names[] = {"Вуньо", "Ансуз",  "Беркана", "Дагаз",  "Эваз",   "Эйваз",  "Феху",
                         "Гебо",  "Хагалаз", "Ингуз",  "Иса",    "Йера",   "Кеназ",  "Лагуз",
                         "Манназ", "Наутиз", "Отала",  "Перт",   "Райдо",  "Соулу",  "Тейваз",
                         "Турисаз", "Уруз",  "Пустая руна", "Альгиз"};
  TRuneValues values;
  for (std::size_t r = 0; r < values.size(); ++r) values[r].name = Cp1251(names[r]);
  return values;
}

// Knowledge of `values` and no templates, shared as the windows share it.
inline TKnowledgePtr KnowledgeOf(const TRuneValues& values) {
  auto knowledge = std::make_shared<TKnowledge>();
  knowledge->values = values;
  return knowledge;
}

#ifdef VELANTA_RUN_DIR
// The knowledge the build ships (its run folder), and a template of it by its name in UTF-8.
struct TShippedKnowledge {
  TRuneDeskTpls templates;
  TRuneValues values;
  bool valuesLoaded = false;
  const TRuneDeskTpl* Named(const std::string& utf8) const {
    for (const TRuneDeskTpl& tpl : templates.items) {
      if (tpl.name == Cp1251(utf8)) return &tpl;
    }
    return nullptr;
  }
};
inline TShippedKnowledge ShippedKnowledge() {
  TShippedKnowledge shipped;
  LoadTemplates(std::string(VELANTA_RUN_DIR) + "/templates.dat", shipped.templates);
  shipped.valuesLoaded = LoadValues(std::string(VELANTA_RUN_DIR) + "/values.dat", shipped.values);
  return shipped;
}
#endif

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <vector>

// Runs `body` in a child process and returns what it returned: the empty text when all went
// well, else what went wrong. For tests that must change what the whole process is (its user,
// its mounts) without touching the test program itself.
inline std::string InChild(const std::function<std::string()>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string result;
    try {
      result = body();
    } catch (const std::exception& e) {
      result = std::string("exception: ") + e.what();
    }
    (void)!::write(pipeFds[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string result;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += " (the child process ended abnormally)";
  return result;
}

// The same as the unprivileged user "nobody" when the tests run as root, for whom file
// permissions do not hold; as the user itself otherwise.
inline std::string AsUnprivilegedUser(const std::function<std::string()>& body) {
  return InChild([&]() -> std::string {
    constexpr uid_t nobody = 65534;
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
      return "cannot drop the rights of root";
    }
    return body();
  });
}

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
