// A compiled HTML help file (.chm) read through chmlib. Its headers, directory and compression
// tables are checked first, so that chmlib is only ever given a file whose sizes it can trust.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct chmFile;

// The largest object read from a help file.
inline constexpr std::uint64_t kChmMaxObject = 16 * 1024 * 1024;

// The text records of a #SYSTEM object by code (0 contents file, 1 index file, 2 default topic,
// 3 title), each up to its first zero byte. The object is a 4-byte version and then records of
// a 16-bit code and a 16-bit length (little-endian) and that many bytes; a record that runs
// past the end ends the list.
std::map<int, std::string> ParseSystemRecords(std::string_view data);

class ChmFile {
public:
  // The help file, or nullptr when it is missing, is no regular file (opening a pipe or a
  // device never waits), is unreadable or is not a sound help file; `problem`, when given,
  // then says so for the user: «Справка не найдена: «…»» or «Справка не открывается: …».
  static std::unique_ptr<ChmFile> Open(const std::string& fileName, std::string* problem = nullptr);
  ~ChmFile();
  ChmFile(const ChmFile&) = delete;
  ChmFile& operator=(const ChmFile&) = delete;

  // Reads the object at `path` ("/dir/page.html", case ignored) whole. False when there is
  // none, when it is larger than kChmMaxObject or when it cannot be read whole.
  bool Read(std::string_view path, std::string& data) const;
  bool Contains(std::string_view path) const;

  struct Entry {
    std::string path;
    std::uint64_t section = 0;  // 0 stored as is, 1 compressed
    std::uint64_t offset = 0;   // inside its section
    std::uint64_t length = 0;
  };
  // Where an object lies, or nullptr when the file has none at `path`.
  const Entry* Find(std::string_view path) const;
  // Where section 0 begins in the file.
  std::uint64_t DataOffset() const { return dataOffset_; }

  // Paths inside the file ("/Velanta.hhc"), empty when the file has none: from the #SYSTEM
  // records, else the file's own base name, else the first *.hhc / *.hhk of the root folder.
  const std::string& ContentsPath() const { return contents_; }
  const std::string& IndexPath() const { return index_; }
  // The default topic from #SYSTEM as a path inside the file, or empty.
  const std::string& DefaultTopic() const { return defaultTopic_; }
  const std::string& Title() const { return title_; }

private:
  ChmFile() = default;
  void FindSpecialFiles(const std::string& fileName);
  std::string FindInRoot(std::string_view extension) const;

  chmFile* handle_ = nullptr;
  std::map<std::string, Entry> entries_;  // by lower-case path
  std::uint64_t compressedSize_ = 0;      // bytes of section 1 that can be read; 0: none
  std::uint64_t dataOffset_ = 0;
  std::string contents_, index_, defaultTopic_, title_;
};
