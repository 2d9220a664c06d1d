/*
 * Reads whole files into memory under a size cap and tells failures apart as missing, not regular,
 * too large or unreadable, each with a short reason and a full message naming the path.
 * OpenRegular opens the path first and then examines the open descriptor, so the file that was
 * checked is the one that is read. The platform differences are kept in a few small functions with
 * the same names on both sides. A descriptor may stay open even when OpenRegular fails, so both
 * public callers hand it to OpenFile before they return.
 */
#include "files/FileReader.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <sys/stat.h>
#include <sys/types.h>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "files/SystemErrorText.h"

namespace {

namespace fs = std::filesystem;

// Most systems read at most about 2 GB in one call.
constexpr std::size_t MaxReadCall = std::size_t{1} << 30;

#ifdef _WIN32
using FileStat = struct _stat64;
// Binary mode matters: in text mode the Windows runtime would turn CR LF into LF and stop at
// Ctrl+Z, so the bytes would not be those on disk.
int OpenForReading(const fs::path& path) { return _wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT); }
int StatOf(int fd, FileStat& st) { return _fstat64(fd, &st); }
long long ReadSome(int fd, char* into, std::size_t count) {
  // May return fewer bytes than asked for, so the caller has to loop. The cap also keeps the count
  // within what _read accepts.
  return _read(fd, into, static_cast<unsigned>(std::min(count, MaxReadCall)));
}
void CloseFile(int fd) { _close(fd); }
bool IsRegular(const FileStat& st) { return (st.st_mode & _S_IFMT) == _S_IFREG; }
const char* KindOf(const FileStat& st) {
  return (st.st_mode & _S_IFMT) == _S_IFDIR ? "папка, а не файл" : "устройство, а не обычный файл";
}
#else
using FileStat = struct stat;
// Non-blocking, so that opening a pipe without a writer or a device returns at once.
int OpenForReading(const fs::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}
int StatOf(int fd, FileStat& st) { return ::fstat(fd, &st); }
long long ReadSome(int fd, char* into, std::size_t count) {
  return ::read(fd, into, std::min(count, MaxReadCall));
}
void CloseFile(int fd) { ::close(fd); }
bool IsRegular(const FileStat& st) { return S_ISREG(st.st_mode); }
const char* KindOf(const FileStat& st) {
  if (S_ISDIR(st.st_mode)) return "папка, а не файл";
  if (S_ISFIFO(st.st_mode)) return "канал (FIFO), а не обычный файл";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "устройство, а не обычный файл";
  if (S_ISSOCK(st.st_mode)) return "сокет, а не обычный файл";
  return "не обычный файл";
}
#endif

// Owns the descriptor and closes it on every way out. A negative one means nothing was opened;
// copying is forbidden because two owners would close the same descriptor twice.
class OpenFile {
public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) CloseFile(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int Fd() const { return fd_; }

private:
  int fd_;
};

// Always returns false, so that a caller can report and leave in one statement. `error` may be
// null when only the outcome matters.
bool Fail(TReadError* error, TReadFault fault, std::string reason, std::string message) {
  if (error) *error = TReadError{fault, std::move(reason), std::move(message)};
  return false;
}

bool NotRegular(TReadError* error, const fs::path& path, const char* kind) {
  return Fail(error, TReadFault::NotRegular, std::string("это ") + kind,
              QuotedPath(path) + " — " + kind);
}

bool TooLarge(TReadError* error, const fs::path& path, std::uint64_t size, std::uint64_t cap) {
  const std::string sizes = "(" + MegabytesText(size) + ", допустимо не более " + MegabytesText(cap) + ")";
  return Fail(error, TReadFault::TooLarge, "файл слишком велик " + sizes,
              "Файл " + QuotedPath(path) + " слишком велик " + sizes);
}

bool Unreadable(TReadError* error, const fs::path& path, int systemError) {
  const std::string reason = SystemErrorText(systemError);
  return Fail(error, TReadFault::Unreadable, "не удаётся прочитать файл: " + reason,
              "Не удаётся прочитать файл " + QuotedPath(path) + ": " + reason);
}

// Opens the file and checks it; on success `fd` holds it open and `st` describes it.
bool OpenRegular(const fs::path& path, int& fd, FileStat& st, TReadError* error) {
  fd = OpenForReading(path);
  if (fd < 0) {
    // Saved at once, because the directory test below may change errno.
    const int openError = errno;
    std::error_code ignored;
    // Windows refuses to open a folder at all, so it is recognised here; on POSIX the open
    // succeeds and the regular-file test below catches it.
    if (fs::is_directory(path, ignored)) return NotRegular(error, path, "папка, а не файл");
    if (openError == ENOENT) {
      return Fail(error, TReadFault::Missing, "файл не найден", "Файл " + QuotedPath(path) + " не найден");
    }
    return Unreadable(error, path, openError);
  }
  if (StatOf(fd, st) != 0) return Unreadable(error, path, errno);
  if (!IsRegular(st)) return NotRegular(error, path, KindOf(st));
  return true;
}

}  // namespace

std::string MegabytesText(std::uint64_t bytes) {
  constexpr std::uint64_t mebibyte = 1024 * 1024;
  // Tenths, rounded up, so that a size just over a cap never reads as the cap itself.
  const std::uint64_t tenths = bytes / mebibyte * 10 + ((bytes % mebibyte) * 10 + mebibyte - 1) / mebibyte;
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "," + std::to_string(tenths % 10);
  return text + " МБ";
}

bool CheckRegularFile(const fs::path& path, TReadError* error) {
  int fd = -1;
  FileStat st{};
  const bool ok = OpenRegular(path, fd, st, error);
  // Built only after the call, when `fd` has its final value, and on failure too.
  const OpenFile file(fd);
  return ok;
}

// On failure `bytes` is left empty, never holding part of a file.
bool ReadWholeFile(const fs::path& path, std::uint64_t cap, std::string& bytes, TReadError* error) {
  bytes.clear();
  int fd = -1;
  FileStat st{};
  const bool opened = OpenRegular(path, fd, st, error);
  const OpenFile file(fd);
  if (!opened) return false;
  const auto expected = static_cast<std::uint64_t>(st.st_size < 0 ? 0 : st.st_size);
  // Refuses before any memory is taken for the contents.
  if (expected > cap) return TooLarge(error, path, expected, cap);

  // One read of the size the system gives, and one more that finds the end. A file that
  // grows while it is read (or that tells no size) is read on in larger pieces up to the cap.
  bytes.resize(static_cast<std::size_t>(expected) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      if (got > cap) break;
      // At least doubles the buffer, by no less than 64 KB, but never past cap + 1: that one extra
      // byte is enough to prove the file too large. With a cap of 100 and a reported size of 0,
      // the buffer goes from 1 to 101 bytes.
      const std::uint64_t grown = std::min<std::uint64_t>(cap + 1, std::max<std::uint64_t>(got * 2, got + 65536));
      bytes.resize(static_cast<std::size_t>(grown));
    }
    const long long n = ReadSome(file.Fd(), bytes.data() + got, bytes.size() - got);
    // A signal interrupted the call before it read anything; the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int readError = errno;
      bytes.clear();
      return Unreadable(error, path, readError);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > cap) {
    bytes.clear();
    return TooLarge(error, path, got, cap);
  }
  // Cuts off the unused tail. A file of 10 bytes gets a buffer of 11: the first read brings 10,
  // the second returns 0, and the size goes back to 10.
  bytes.resize(got);
  return true;
}
