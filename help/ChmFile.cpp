#include "help/ChmFile.h"

#include "files/FileReader.h"
#include "files/SystemErrorText.h"
#include "help/Sitemap.h"

#include <chm_lib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

// The layout checked here is the public description of the ITSF format ("ITSF", "ITSP",
// "PMGL"/"PMGI" directory chunks, the LZXC control data and reset table). chmlib trusts most
// of these fields; a file that fails any check is never handed to it.

namespace {

constexpr std::uint64_t kMaxDirectory = 16 * 1024 * 1024;
constexpr std::uint32_t kItsfV2Length = 0x58;
constexpr std::uint32_t kItsfV3Length = 0x60;
constexpr std::uint32_t kItspLength = 0x54;
constexpr std::uint32_t kMinChunk = 0x40;
constexpr std::uint32_t kMaxChunk = 0x100000;
constexpr std::size_t kPmglHeader = 20;
constexpr std::size_t kPmgiHeader = 8;
constexpr std::uint64_t kMaxName = CHM_MAX_PATHLEN;
constexpr std::uint64_t kLzxFrame = 0x8000;
constexpr std::uint64_t kMaxResetBlocks = 1u << 20;

constexpr const char* kResetTable =
    "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/"
    "InstanceData/ResetTable";
constexpr const char* kContent = "::DataSpace/Storage/MSCompressed/Content";
constexpr const char* kControlData = "::DataSpace/Storage/MSCompressed/ControlData";

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::uint64_t Le(std::string_view data, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(data[at + static_cast<std::size_t>(i)]);
  return value;
}
std::uint32_t U32(std::string_view data, std::size_t at) {
  return static_cast<std::uint32_t>(Le(data, at, 4));
}
std::int32_t I32(std::string_view data, std::size_t at) {
  return static_cast<std::int32_t>(U32(data, at));
}
std::uint64_t U64(std::string_view data, std::size_t at) { return Le(data, at, 8); }

// True when [offset, offset + length) lies inside [0, limit), without overflow.
bool Inside(std::uint64_t offset, std::uint64_t length, std::uint64_t limit) {
  return offset <= limit && length <= limit - offset;
}

// Bounded reads of the file on disk.
class FileBytes {
public:
  explicit FileBytes(const std::string& fileName) : in_(fileName, std::ios::binary) {
    std::error_code error;
    const auto size = std::filesystem::file_size(fileName, error);
    size_ = error ? 0 : static_cast<std::uint64_t>(size);
  }
  bool IsOpen() const { return in_.is_open() && size_ > 0; }
  std::uint64_t Size() const { return size_; }

  bool Read(std::uint64_t offset, std::uint64_t length, std::string& out) {
    if (!Inside(offset, length, size_) || length > kMaxDirectory) return false;
    out.assign(static_cast<std::size_t>(length), '\0');
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(out.data(), static_cast<std::streamsize>(length));
    return in_.gcount() == static_cast<std::streamsize>(length);
  }

private:
  std::ifstream in_;
  std::uint64_t size_ = 0;
};

// The numbers of the ITSF and ITSP headers that the rest of the file is read by.
struct Layout {
  std::uint64_t dataOffset = 0, dirOffset = 0, dirLength = 0;
  std::uint32_t chunkLength = 0, chunkCount = 0;
  std::int32_t root = -1;
};

bool CheckItsf(FileBytes& file, Layout& layout) {
  std::string head;
  if (!file.Read(0, kItsfV3Length, head) || head.compare(0, 4, "ITSF") != 0) return false;
  const std::uint32_t version = U32(head, 4);
  const std::uint32_t length = U32(head, 8);
  if (!((version == 2 && length == kItsfV2Length) || (version == 3 && length == kItsfV3Length)))
    return false;
  layout.dirOffset = U64(head, 0x48);
  layout.dirLength = U64(head, 0x50);
  if (layout.dirOffset < length || layout.dirLength < kItspLength ||
      layout.dirLength > kMaxDirectory || !Inside(layout.dirOffset, layout.dirLength, file.Size()))
    return false;
  layout.dataOffset = version == 3 ? U64(head, 0x58) : layout.dirOffset + layout.dirLength;
  return layout.dataOffset >= layout.dirOffset + layout.dirLength &&
         layout.dataOffset <= file.Size();
}

bool CheckItsp(std::string_view dir, Layout& layout) {
  if (dir.compare(0, 4, "ITSP") != 0 || U32(dir, 4) != 1 || U32(dir, 8) != kItspLength)
    return false;
  layout.chunkLength = U32(dir, 0x10);
  layout.root = I32(dir, 0x1C);
  const std::int32_t head = I32(dir, 0x20);
  layout.chunkCount = U32(dir, 0x2C);
  if (layout.chunkLength < kMinChunk || layout.chunkLength > kMaxChunk || layout.chunkCount == 0 ||
      std::uint64_t{layout.chunkCount} * layout.chunkLength > dir.size() - kItspLength)
    return false;
  const auto count = static_cast<std::int64_t>(layout.chunkCount);
  if (head < 0 || head >= count || layout.root < -1 || layout.root >= count) return false;
  if (layout.root == -1) layout.root = head;  // no index chunks: the one listing chunk
  return true;
}

// A chunk's entries, read with every length checked against the chunk's used part.
class ChunkReader {
public:
  ChunkReader(std::string_view chunk, std::size_t start, std::size_t end)
      : chunk_(chunk), pos_(start), end_(end) {}
  bool AtEnd() const { return pos_ >= end_; }

  // A variable-length number: 7 bits a byte, high bit set on all but the last byte.
  bool Number(std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < 9 && pos_ < end_; ++i) {
      const auto byte = static_cast<unsigned char>(chunk_[pos_++]);
      value = (value << 7) | (byte & 0x7Fu);
      if ((byte & 0x80u) == 0) return true;
    }
    return false;
  }

  bool Name(std::string& name) {
    std::uint64_t length = 0;
    if (!Number(length) || length == 0 || length > kMaxName || length > end_ - pos_) return false;
    name.assign(chunk_.substr(pos_, static_cast<std::size_t>(length)));
    pos_ += static_cast<std::size_t>(length);
    return true;
  }

private:
  std::string_view chunk_;
  std::size_t pos_, end_;
};

// The used part of a chunk: from its header to the free space at its end.
bool UsedEnd(std::string_view chunk, std::size_t header, std::size_t& end) {
  const std::uint32_t freeSpace = U32(chunk, 4);
  if (freeSpace > chunk.size() - header) return false;
  end = chunk.size() - freeSpace;
  return true;
}

// A name listed twice (case ignored) is refused: which of the two would answer is unclear.
bool ReadListing(std::string_view chunk, std::map<std::string, ChmFile::Entry>& entries) {
  std::size_t end = 0;
  if (!UsedEnd(chunk, kPmglHeader, end)) return false;
  ChunkReader reader(chunk, kPmglHeader, end);
  while (!reader.AtEnd()) {
    ChmFile::Entry entry;
    if (!reader.Name(entry.path) || !reader.Number(entry.section) || !reader.Number(entry.offset) ||
        !reader.Number(entry.length))
      return false;
    std::string key = Lowered(entry.path);
    if (!entries.emplace(std::move(key), std::move(entry)).second) return false;
  }
  return true;
}

bool ReadIndex(std::string_view chunk, std::uint32_t chunkCount,
               std::vector<std::uint32_t>& targets) {
  std::size_t end = 0;
  if (!UsedEnd(chunk, kPmgiHeader, end)) return false;
  ChunkReader reader(chunk, kPmgiHeader, end);
  while (!reader.AtEnd()) {
    std::string name;
    std::uint64_t target = 0;
    if (!reader.Name(name) || !reader.Number(target) || target >= chunkCount) return false;
    targets.push_back(static_cast<std::uint32_t>(target));
  }
  return true;
}

// chmlib walks index chunks from the root down to a listing chunk without a step limit: the
// chunks reachable from the root must be listing or index chunks and hold no cycle.
bool CheckIndexTree(const std::vector<std::vector<std::uint32_t>>& targets,
                    const std::vector<bool>& isListing, std::uint32_t root) {
  enum : char { kUnseen, kOpen, kDone };
  std::vector<char> state(targets.size(), kUnseen);
  std::vector<std::pair<std::uint32_t, std::size_t>> stack{{root, 0}};
  state[root] = kOpen;
  while (!stack.empty()) {
    auto& [chunk, next] = stack.back();
    if (isListing[chunk] || next == targets[chunk].size()) {
      state[chunk] = kDone;
      stack.pop_back();
      continue;
    }
    const std::uint32_t child = targets[chunk][next++];
    if (state[child] == kOpen) return false;
    if (state[child] == kUnseen) {
      state[child] = kOpen;
      stack.emplace_back(child, 0);
    }
  }
  return true;
}

bool ReadDirectory(std::string_view dir, const Layout& layout,
                   std::map<std::string, ChmFile::Entry>& entries) {
  std::vector<std::vector<std::uint32_t>> targets(layout.chunkCount);
  std::vector<bool> isListing(layout.chunkCount, false);
  std::vector<bool> isIndex(layout.chunkCount, false);
  for (std::uint32_t i = 0; i < layout.chunkCount; ++i) {
    const std::string_view chunk =
        dir.substr(kItspLength + std::size_t{i} * layout.chunkLength, layout.chunkLength);
    if (chunk.compare(0, 4, "PMGL") == 0) {
      if (!ReadListing(chunk, entries)) return false;
      isListing[i] = true;
    } else if (chunk.compare(0, 4, "PMGI") == 0) {
      if (!ReadIndex(chunk, layout.chunkCount, targets[i])) return false;
      isIndex[i] = true;
    }
  }
  for (std::uint32_t i = 0; i < layout.chunkCount; ++i)
    for (std::uint32_t target : targets[i])
      if (!isListing[target] && !isIndex[target]) return false;
  const auto root = static_cast<std::uint32_t>(layout.root);
  return (isListing[root] || isIndex[root]) && CheckIndexTree(targets, isListing, root);
}

// Uncompressed objects must lie inside the file.
bool CheckUncompressed(const std::map<std::string, ChmFile::Entry>& entries, const Layout& layout,
                       std::uint64_t fileSize) {
  const std::uint64_t space = fileSize - layout.dataOffset;
  return std::all_of(entries.begin(), entries.end(), [space](const auto& item) {
    return item.second.section != 0 || Inside(item.second.offset, item.second.length, space);
  });
}

const ChmFile::Entry* Lookup(const std::map<std::string, ChmFile::Entry>& entries,
                             std::string_view path) {
  const auto it = entries.find(Lowered(path));
  return it == entries.end() ? nullptr : &it->second;
}

// chmlib finds its own objects by comparing a listed name, cut at its first zero byte, with
// strcasecmp, which folds case by the current locale: ASCII letters always, and in an 8-bit
// locale bytes above 0x7F as well, some of them onto ASCII letters. True when `name` may answer
// to `wanted` (plain ASCII) in some locale.
bool MayAnswer(std::string_view name, std::string_view wanted) {
  name = name.substr(0, name.find('\0'));
  if (name.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool ascii = static_cast<unsigned char>(name[i]) < 0x80;
    if (ascii && AsciiLower(name[i]) != AsciiLower(wanted[i])) return false;
  }
  return true;
}

bool SamePlace(const ChmFile::Entry& a, const ChmFile::Entry& b) {
  return a.section == b.section && a.offset == b.offset && a.length == b.length;
}

// One of the objects chm_open reads. chmlib takes the first entry that answers to its name in
// the listing chunk its index leads to; every entry that may answer must therefore lie in the
// same place, so that the one checked here is the one chmlib reads. False when two disagree;
// `found` is nullptr when no entry answers.
bool ResolveOwnObject(const std::map<std::string, ChmFile::Entry>& entries, std::string_view name,
                      const ChmFile::Entry*& found) {
  found = nullptr;
  for (const auto& item : entries) {
    if (!MayAnswer(item.second.path, name)) continue;
    if (found && !SamePlace(*found, item.second)) return false;
    if (!found) found = &item.second;
  }
  return true;
}

bool ReadSection0(FileBytes& file, const Layout& layout, const ChmFile::Entry& entry,
                  std::string& out) {
  return entry.section == 0 && file.Read(layout.dataOffset + entry.offset, entry.length, out);
}

// The LZXC control data: chmlib divides by numbers taken from it.
bool CheckControlData(std::string_view data) {
  if (data.size() < 0x18 || data.size() > 256 || data.compare(4, 4, "LZXC") != 0) return false;
  const std::uint32_t version = U32(data, 8);
  std::uint64_t resetInterval = U32(data, 0x0C);
  std::uint64_t window = U32(data, 0x10);
  const std::uint64_t windowsPerReset = U32(data, 0x14);
  if (version == 2) {
    resetInterval *= kLzxFrame;
    window *= kLzxFrame;
  } else if (version != 1) {
    return false;
  }
  // chmlib scales them in 32 bits: a larger value would wrap to another interval there.
  if (resetInterval > std::numeric_limits<std::uint32_t>::max()) return false;
  const bool windowOk =
      window >= (1u << 15) && window <= (1u << 21) && (window & (window - 1)) == 0;
  if (!windowOk || resetInterval == 0 || resetInterval % (window / 2) != 0) return false;
  const std::uint64_t resetBlocks = resetInterval / (window / 2) * windowsPerReset;
  return resetBlocks >= 1 && resetBlocks <= 0xFFFF;
}

// The reset table: where each compressed frame starts inside the content object.
bool CheckResetTable(std::string_view table, std::uint64_t contentLength,
                     std::uint64_t& uncompressed) {
  if (table.size() < 0x28 || U32(table, 0) != 2) return false;
  const std::uint64_t blocks = U32(table, 4);
  const std::uint64_t tableOffset = U32(table, 0x0C);
  uncompressed = U64(table, 0x10);
  const std::uint64_t compressed = U64(table, 0x18);
  if (U64(table, 0x20) != kLzxFrame || blocks == 0 || blocks > kMaxResetBlocks ||
      !Inside(tableOffset, blocks * 8, table.size()) || compressed > contentLength ||
      uncompressed > blocks * kLzxFrame)
    return false;
  std::uint64_t previous = 0;
  for (std::uint64_t i = 0; i < blocks; ++i) {
    const std::uint64_t start = U64(table, static_cast<std::size_t>(tableOffset + i * 8));
    if ((i == 0 && start != 0) || start < previous || start > compressed) return false;
    previous = start;
  }
  return true;
}

// Checks the compression tables that chm_open reads when all three objects are present and
// uncompressed (otherwise chmlib reads no compressed object at all). `readable` gets the
// uncompressed size of section 1, or 0.
bool CheckCompression(FileBytes& file, const Layout& layout,
                      const std::map<std::string, ChmFile::Entry>& entries,
                      std::uint64_t& readable) {
  readable = 0;
  const ChmFile::Entry *reset = nullptr, *content = nullptr, *control = nullptr;
  if (!ResolveOwnObject(entries, kResetTable, reset) ||
      !ResolveOwnObject(entries, kContent, content) ||
      !ResolveOwnObject(entries, kControlData, control))
    return false;
  // chmlib cuts a section number to an int; chm_open turns compression off only for section 1,
  // yet reads any other section but 0 through the decompressor before it has read the tables
  // the decompressor divides by. Only sections 0 and 1 are sound here.
  for (const ChmFile::Entry* entry : {reset, content, control})
    if (entry && entry->section > 1) return false;
  if (!reset || !content || !control || reset->section != 0 || content->section != 0 ||
      control->section != 0)
    return true;
  std::string controlData, table;
  if (control->length > 256 || !ReadSection0(file, layout, *control, controlData) ||
      !CheckControlData(controlData))
    return false;
  std::uint64_t uncompressed = 0;
  if (reset->length > kMaxDirectory || !ReadSection0(file, layout, *reset, table) ||
      !CheckResetTable(table, content->length, uncompressed))
    return false;
  readable = uncompressed;
  return true;
}

std::string BaseName(const std::string& fileName) {
  return std::filesystem::path(fileName).stem().string();
}

}  // namespace

std::map<int, std::string> ParseSystemRecords(std::string_view data) {
  std::map<int, std::string> records;
  std::size_t pos = 4;
  while (pos + 4 <= data.size()) {
    const auto code = static_cast<int>(Le(data, pos, 2));
    const auto length = static_cast<std::size_t>(Le(data, pos + 2, 2));
    pos += 4;
    if (length > data.size() - pos) break;
    const std::string_view text = data.substr(pos, length);
    records.emplace(code, std::string(text.substr(0, text.find('\0'))));
    pos += length;
  }
  return records;
}

std::unique_ptr<ChmFile> ChmFile::Open(const std::string& fileName, std::string* problem) {
  auto fail = [problem](std::string text) -> std::unique_ptr<ChmFile> {
    if (problem) *problem = std::move(text);
    return nullptr;
  };
  TReadError error;
  if (!CheckRegularFile(fileName, &error)) {
    if (error.fault == TReadFault::Missing) return fail("Справка не найдена: " + QuotedPath(fileName));
    return fail("Справка не открывается: " + QuotedPath(fileName) + ": " + error.reason);
  }
  const std::string broken =
      "Справка не открывается: файл " + QuotedPath(fileName) + " повреждён или не является файлом справки";
  FileBytes file(fileName);
  Layout layout;
  std::string dir;
  std::unique_ptr<ChmFile> chm(new ChmFile);
  if (!file.IsOpen() || !CheckItsf(file, layout) ||
      !file.Read(layout.dirOffset, layout.dirLength, dir) || !CheckItsp(dir, layout) ||
      !ReadDirectory(dir, layout, chm->entries_) ||
      !CheckUncompressed(chm->entries_, layout, file.Size()) ||
      !CheckCompression(file, layout, chm->entries_, chm->compressedSize_))
    return fail(broken);
  chm->dataOffset_ = layout.dataOffset;
  chm->handle_ = chm_open(fileName.c_str());
  if (!chm->handle_) return fail(broken);
  chm->FindSpecialFiles(fileName);
  return chm;
}

ChmFile::~ChmFile() {
  if (handle_) chm_close(handle_);
}

const ChmFile::Entry* ChmFile::Find(std::string_view path) const { return Lookup(entries_, path); }

bool ChmFile::Contains(std::string_view path) const {
  const Entry* entry = Find(path);
  return entry && entry->length > 0;
}

bool ChmFile::Read(std::string_view path, std::string& data) const {
  data.clear();
  const Entry* entry = Find(path);
  if (!entry || entry->length > kChmMaxObject || entry->section > 1 ||
      (entry->section == 1 && !Inside(entry->offset, entry->length, compressedSize_)))
    return false;
  chmUnitInfo unit{};
  unit.start = entry->offset;
  unit.length = entry->length;
  unit.space = static_cast<int>(entry->section);
  std::strncpy(unit.path, entry->path.c_str(), CHM_MAX_PATHLEN);
  data.assign(static_cast<std::size_t>(entry->length), '\0');
  if (entry->length == 0) return true;
  const LONGINT64 got =
      chm_retrieve_object(handle_, &unit, reinterpret_cast<unsigned char*>(data.data()), 0,
                          static_cast<LONGINT64>(entry->length));
  if (got == static_cast<LONGINT64>(entry->length)) return true;
  data.clear();
  return false;
}

std::string ChmFile::FindInRoot(std::string_view extension) const {
  for (const auto& [key, entry] : entries_) {
    if (key.size() > extension.size() + 1 && key.rfind('/') == 0 &&
        key.compare(key.size() - extension.size(), extension.size(), extension) == 0)
      return entry.path;
  }
  return {};
}

void ChmFile::FindSpecialFiles(const std::string& fileName) {
  const std::string chmName = std::filesystem::path(fileName).filename().string();
  auto inside = [&chmName](const std::string& name) -> std::string {
    const HelpTarget target = ResolveHelpLink("/", name, chmName);
    return target.kind == HelpTarget::Kind::Inside ? target.path : std::string();
  };
  auto pick = [this, &inside](const std::string& recorded, const std::string& byName,
                              std::string_view extension) {
    for (const std::string& candidate : {inside(recorded), inside(byName)})
      if (!candidate.empty() && Contains(candidate)) return candidate;
    return FindInRoot(extension);
  };
  std::string system;
  std::map<int, std::string> records;
  if (Read("/#SYSTEM", system)) records = ParseSystemRecords(system);
  contents_ = pick(records[0], BaseName(fileName) + ".hhc", ".hhc");
  index_ = pick(records[1], BaseName(fileName) + ".hhk", ".hhk");
  defaultTopic_ = inside(records[2]);
  title_ = records[3];
}
