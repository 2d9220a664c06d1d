/*
 * Checks and prepares the journal's path with plain file calls, so that a bad file, folder or disk
 * is reported exactly before SQLite works on it. CheckHeader reads the first 100 bytes and
 * compares the recorded page count with the real size, while CheckWritable tries actual opens
 * rather than reading permission bits. These two and RefuseOwnFile throw TJournalError with the
 * path; CreateOwnerOnlyFile returns false with a cause instead. The functions share no state, and
 * the last two work out paths without creating anything.
 */
#include "journal/JournalFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>


#include "files/FileReader.h"
#include "journal/Journal.h"
#include "journal/Sqlite.h"

namespace fs = std::filesystem;
using TKind = TJournalError::TKind;

namespace {

// The most significant byte comes first: 0x10 0x00 with a count of 2 gives 4096. The count must
// not exceed 4, or the leading bytes are shifted out.
uint32_t BigEndian(const unsigned char* bytes, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

bool CreateOwnerOnlyFile(const fs::path& path, std::string& cause) {
  std::error_code error;
  const fs::path folder = path.parent_path();
  if (!folder.empty() && !fs::exists(folder, error)) {
    fs::create_directories(folder, error);
    if (error) {
      cause = "Невозможно создать папку журнала: " + SystemCause(error);
      return false;
    }
    // Narrowed to its owner only when made just now; a folder that was already there keeps its
    // permissions.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  }
  // The "x" makes fopen fail when the file exists, so "w" cannot empty a journal that is already
  // there.
  std::FILE* file = std::fopen(path.string().c_str(), "wbx");
  if (!file) {
    cause = "Невозможно создать файл журнала: " + SystemCause(std::error_code(errno, std::generic_category()));
    return false;
  }
  std::fclose(file);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, error);
  return true;
}

bool CheckHeader(const fs::path& path) {
  static const char Magic[] = "SQLite format 3";  // and its terminating zero: 16 bytes
  // A pipe, a device or a folder is refused before any read: opening a pipe would wait for a
  // writer for ever, and a device is nothing to start a new journal beside.
  TReadError refused;
  if (!CheckRegularFile(path, &refused)) {
    // Keeps what follows the first ": ", so the message does not carry two introductions; a reason
    // without one is used whole.
    const std::size_t colon = refused.reason.find(": ");
    const std::string reason = colon == std::string::npos ? refused.reason : refused.reason.substr(colon + 2);
    throw TJournalError(TKind::Unwritable, "Файл журнала не открывается для чтения: " + reason, path);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TJournalError(TKind::Unwritable, "Файл журнала не открывается для чтения", path);
  unsigned char header[100] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  const auto got = static_cast<std::size_t>(in.gcount());
  if (got == 0) return false;  // an empty file is an empty database
  // Compares no more than the bytes that came: a file cut after "SQLite " still matches here and
  // is reported below as truncated, not as foreign.
  const bool magic = std::memcmp(header, Magic, std::min<std::size_t>(got, 16)) == 0;
  if (!magic) throw TJournalError(TKind::NotDatabase, "Файл журнала не является базой данных", path);
  const char* const truncated = "Файл журнала обрезан: он короче, чем записано в его заголовке";
  if (got < sizeof header) throw TJournalError(TKind::Truncated, truncated, path);
  const bool wal = header[18] == 2 && header[19] == 2;
  // While the write-ahead log holds changes, the file may lag behind its header.
  std::error_code error;
  fs::path log = path;
  log += "-wal";
  if (fs::exists(log, error) && fs::file_size(log, error) > 0) return wal;
  uint32_t pageSize = BigEndian(header + 16, 2);
  // 65536 does not fit the two-byte field, so the format writes it as 1.
  if (pageSize == 1) pageSize = 65536;
  const uint32_t pages = BigEndian(header + 28, 4);
  // The page count at 28 is current only if the change counter at 24 equals the number at 92 that
  // was stored with it. Otherwise the count may be stale, and the size is not judged.
  const bool sizeValid = pages != 0 && BigEndian(header + 24, 4) == BigEndian(header + 92, 4);
  const auto fileSize = fs::file_size(path, error);
  // Multiplied in 64 bits, since pages times page size can pass 32. Ten pages of 4096 need 40960
  // bytes: a file of 36864 is truncated, a longer one than needed passes.
  if (!error && sizeValid && uint64_t{pages} * pageSize > fileSize) throw TJournalError(TKind::Truncated, truncated, path);
  return wal;
}

void CheckWritable(const fs::path& path, bool exists) {
  // Just these three codes mean read-only. Any other failure to open passes without an exception
  // here.
  const auto refused = [] { return errno == EACCES || errno == EPERM || errno == EROFS; };
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  if (fs::is_directory(folder, error)) {
    // Whether a file can be made there, with a name of its own that nothing else uses.
    const fs::path probe = folder / (path.filename().string() + "-probe-" + std::to_string(NowUtcMs()));
    // Cleared so that refused() judges this fopen and not an older error.
    errno = 0;
    if (std::FILE* file = std::fopen(probe.string().c_str(), "wbx")) {
      std::fclose(file);
      fs::remove(probe, error);
    } else if (refused()) {
      throw TJournalError(TKind::Unwritable,
                          errno == EROFS ? "Файловая система журнала доступна только для чтения"
                                         : "Папка журнала доступна только для чтения: журналу нужно создавать в ней свои файлы",
                          path);
    }
  }
  if (!exists) return;
  errno = 0;
  // "r+b" asks for write access without creating the file or emptying it.
  if (std::FILE* file = std::fopen(path.string().c_str(), "r+b")) std::fclose(file);
  else if (refused()) throw TJournalError(TKind::Unwritable, "Файл журнала доступен только для чтения", path);
}

bool DiskFull(const fs::path& folder) {
  std::error_code error;
  const fs::space_info space = fs::space(folder.empty() ? fs::path(".") : folder, error);
  // The limit is 65536 bytes. When the free space cannot be learned, the disk counts as not full.
  return !error && space.available < (64u << 10);
}

void RefuseOwnFile(const fs::path& target, const fs::path& journal) {
  std::error_code error;
  // Compares the files themselves, not the spelling of their paths, so a link to the journal is
  // caught too. A target that does not exist yet cannot be the journal.
  if (fs::exists(target, error) && fs::equivalent(target, journal, error))
    throw TJournalError(TKind::WriteFailed, "Нельзя записать файл поверх самого журнала", target);
}

fs::path DefaultJournalPath(const std::function<const char*(const char*)>& env) {
  const auto variable = [&](const char* name) -> fs::path {
    const char* value = env(name);
    // An unset variable and an empty one both give an empty path, which the code below treats as
    // no value.
    return value && *value ? fs::path(value) : fs::path();
  };
#if defined(_WIN32)
  fs::path base = variable("APPDATA");
  return base.empty() ? fs::path() : base / "Velanta" / "journal.sqlite";
#elif defined(__APPLE__)
  fs::path home = variable("HOME");
  return home.empty() ? fs::path() : home / "Library" / "Application Support" / "Velanta" / "journal.sqlite";
#else
  fs::path base = variable("XDG_DATA_HOME");
  if (base.empty() || base.is_relative()) {  // relative values are to be ignored
    const fs::path home = variable("HOME");
    if (home.empty()) return {};
    base = home / ".local" / "share";
  }
  return base / "velanta" / "journal.sqlite";
#endif
}

fs::path FreePathBeside(const fs::path& path) {
  std::error_code error;
  // For journal.sqlite the names tried are journal-2.sqlite, journal-3.sqlite and so on. A name
  // with a leftover "-wal" is passed over too, because SQLite could take that log for the new
  // file's own.
  for (int n = 2;; ++n) {
    fs::path candidate = path.parent_path() / (path.stem().string() + "-" + std::to_string(n) + path.extension().string());
    fs::path wal = candidate;
    wal += "-wal";
    if (!fs::exists(candidate, error) && !fs::exists(wal, error)) return candidate;
  }
}
