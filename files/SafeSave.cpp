/*
 * Replaces a file's content by writing a temporary file beside it and renaming that over it.
 * SaveFileSafely follows symbolic links to the real file, refuses targets that cannot be replaced,
 * and has WriteTemporary produce a complete, flushed file in the same folder before the rename.
 * Failures end in one SaveError, which throws; the lower helpers only hand back errno values. A
 * named temporary file is removed when a later step reports failure.
 */
#include "files/SafeSave.h"

#include <cerrno>
#include <random>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "files/SystemErrorText.h"

namespace {

namespace fs = std::filesystem;

// Links followed before giving up: a 41st link in the chain, as in a loop, ends in the ELOOP text.
constexpr int MaxLinks = 40;
constexpr int MaxAttempts = 100;

#ifdef _WIN32
int CreateNew(const fs::path& path) {
  return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
// One call is capped at 1 GiB, so the count fits _write's unsigned parameter and its int result;
// WriteAll loops over the rest.
long long WriteSome(int fd, const char* data, std::size_t count) {
  return _write(fd, data, static_cast<unsigned>(count < (1u << 30) ? count : (1u << 30)));
}
int Flush(int fd) { return _commit(fd); }
int CloseFile(int fd) { return _close(fd); }
#else
int CreateNew(const fs::path& path) { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }
long long WriteSome(int fd, const char* data, std::size_t count) {
  return ::write(fd, data, count < (std::size_t{1} << 30) ? count : (std::size_t{1} << 30));
}
// fsync gives EINVAL or EROFS for a file that does not support syncing, so these do not fail the
// save.
int Flush(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : -1; }
int CloseFile(int fd) { return ::close(fd); }
#endif

class SaveError {
public:
  SaveError(const fs::path& target, std::string_view what) : target_(target), what_(what) {}

  [[noreturn]] void Fail(const std::string& reason) const {
    throw std::runtime_error("Не удалось сохранить " + what_ + " в файл " + QuotedPath(target_) + ": " + reason);
  }
  [[noreturn]] void FailSystem(int error, const fs::path& folder) const {
    if (error == ENOENT) Fail("нет папки " + QuotedPath(folder));
    if (error == EACCES || error == EPERM) Fail("нет прав на запись в папку " + QuotedPath(folder));
    Fail(SystemErrorText(error));
  }
  [[noreturn]] void ReadOnly() const {
    throw std::runtime_error("Файл " + QuotedPath(target_) + " доступен только для чтения: сохранить " + what_ +
                             " в него нельзя");
  }

private:
  fs::path target_;
  std::string what_;
};

// The file a save replaces: the target, or what its chain of symbolic links ends in.
fs::path Resolved(const fs::path& target, const SaveError& fail) {
  fs::path path = target;
  for (int links = 0;; ++links) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (status.type() != fs::file_type::symlink) return path;
    if (links == MaxLinks) fail.Fail(SystemErrorText(ELOOP));
    const fs::path link = fs::read_symlink(path, error);
    if (error) fail.Fail(SystemErrorText(error));
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
}

std::string RandomName() {
  static std::mt19937_64 generator{std::random_device{}()};
  constexpr char Digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".velanta-";
  // sizeof counts the terminating zero, so the modulus is 36 and the zero is never picked.
  for (int i = 0; i < 8; ++i) name.push_back(Digits[generator() % (sizeof Digits - 1)]);
  return name + ".tmp";
}

// A new temporary file in `folder`; `nameless` allows one without a name (Linux), and `named`
// is empty then. -1 with `error` set when none can be made.
int CreateTemporary(const fs::path& folder, bool nameless, fs::path& named, int& error) {
  named.clear();
#if defined(__linux__) && defined(O_TMPFILE)
  // If this fails, for example on a file system without O_TMPFILE, control falls through to
  // creating a named file.
  if (nameless) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
  }
#else
  (void)nameless;
#endif
  for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
    named = folder / RandomName();
    const int fd = CreateNew(named);
    if (fd >= 0) return fd;
    error = errno;
    if (error != EEXIST) break;
  }
  named.clear();
  return -1;
}

bool WriteAll(int fd, std::string_view bytes, int& error) {
  while (!bytes.empty()) {
    const long long n = WriteSome(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes written while data remains could loop forever, so it is reported as EIO.
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Gives the nameless temporary file a name in `folder`, so that it can be renamed over the
// target. False when the system cannot (no /proc): the caller writes a named file instead.
bool NameTemporary(int fd, const fs::path& folder, fs::path& named) {
#if defined(__linux__) && defined(O_TMPFILE)
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
    named = folder / RandomName();
    // The /proc entry is a symbolic link, so it must be followed to reach the open file. linkat
    // does not overwrite: a taken name gives EEXIST and another is tried.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) break;
  }
#else
  (void)fd;
  (void)folder;
#endif
  named.clear();
  return false;
}

// The old file's permissions (and, when allowed, owner) for its replacement.
void KeepAttributes(int fd, const fs::path& replaced) {
#ifndef _WIN32
  struct stat st {};
  if (::stat(replaced.c_str(), &st) != 0) return;
  (void)!::fchmod(fd, st.st_mode & 07777);
  if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) (void)!::fchown(fd, st.st_uid, st.st_gid);
#else
  (void)fd;
  (void)replaced;
#endif
}

// Renaming needs write access to the folder, not to the file, so a protected file would be
// replaced without this check. The mode bits catch 0444 even for root, whom access lets through.
bool IsReadOnly(const fs::path& file, const fs::file_status& status) {
  constexpr fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if ((status.permissions() & write) == fs::perms::none) return true;
#ifndef _WIN32
  if (::access(file.c_str(), W_OK) != 0 && errno == EACCES) return true;
#endif
  return false;
}

// Writes the temporary file whole and gives it its name; returns the name.
fs::path WriteTemporary(const fs::path& folder, const fs::path& replaced, bool exists, std::string_view bytes,
                        const SaveError& fail) {
  // The first pass may use a nameless file; the second runs only when that file could not be
  // named, and writes everything again under a name.
  for (const bool nameless : {true, false}) {
    fs::path named;
    int error = 0;
    const int fd = CreateTemporary(folder, nameless, named, error);
    if (fd < 0) fail.FailSystem(error, folder);
    // Done before the first byte is written, so that the content of a 0600 file does not sit under
    // the wider default mode meanwhile.
    if (exists) KeepAttributes(fd, replaced);
    bool ok = WriteAll(fd, bytes, error);
    // The data is flushed before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (ok && Flush(fd) != 0) {
      ok = false;
      error = errno;
    }
    if (ok && named.empty() && !NameTemporary(fd, folder, named)) {
      CloseFile(fd);
      continue;  // it cannot be given a name here: write a named file instead
    }
    // close can report a late write error; it counts only if nothing failed earlier, so the first
    // error is the one shown.
    if (CloseFile(fd) != 0 && ok) {
      ok = false;
      error = errno;
    }
    if (!ok) {
      std::error_code ignored;
      if (!named.empty()) fs::remove(named, ignored);
      fail.Fail(SystemErrorText(error));
    }
    return named;
  }
  fail.Fail(SystemErrorText(EIO));
}

}  // namespace

void SaveFileSafely(const fs::path& target, std::string_view bytes, std::string_view what) {
  const SaveError fail(target, what);
  if (target.empty()) fail.Fail("не указано имя файла");
  const fs::path replaced = Resolved(target, fail);

  std::error_code error;
  const fs::file_status status = fs::status(replaced, error);
  const bool exists = fs::exists(status);
  if (exists && fs::is_directory(status)) fail.Fail("это папка, а не файл");
  if (exists && !fs::is_regular_file(status)) fail.Fail("это не обычный файл");
  if (exists && IsReadOnly(replaced, status)) fail.ReadOnly();

  // A bare name such as report.txt has no parent path, and an empty folder path could not be
  // opened.
  const fs::path folder = replaced.has_parent_path() ? replaced.parent_path() : fs::path(".");
  const fs::path temporary = WriteTemporary(folder, replaced, exists, bytes, fail);
  fs::rename(temporary, replaced, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    fail.Fail(SystemErrorText(error));
  }
}
