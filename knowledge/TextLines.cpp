#include "knowledge/TextLines.h"

#include <cstring>

bool ReadTextFile(const std::filesystem::path& fileName, std::string& content, TReadError* error,
                  std::uint64_t cap) {
  if (!ReadWholeFile(fileName, cap, content, error)) return false;
  ApplyTextMode(content);
  return true;
}

std::string TextModeContent(std::string_view raw) {
  std::string content(raw);
  ApplyTextMode(content);
  return content;
}

void ApplyTextMode(std::string& bytes) {
  if (const void* ctrlZ = std::memchr(bytes.data(), '\x1A', bytes.size())) {
    bytes.resize(static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - bytes.data()));
  }
  // Moves the runs between the dropped carriage returns down over them, each in one copy.
  char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const char* read = begin;
  char* write = begin;
  while (const void* found = std::memchr(read, '\r', static_cast<std::size_t>(end - read))) {
    const char* cr = static_cast<const char*>(found);
    const bool endsLine = cr + 1 == end || cr[1] == '\n';
    const char* runEnd = endsLine ? cr : cr + 1;
    if (write != read) std::memmove(write, read, static_cast<std::size_t>(runEnd - read));
    write += runEnd - read;
    read = cr + 1;
  }
  if (write != read) std::memmove(write, read, static_cast<std::size_t>(end - read));
  write += end - read;
  bytes.resize(static_cast<std::size_t>(write - begin));
}

TextLines::TextLines(std::string_view content, std::size_t maxPiece)
    : content_(content), maxPiece_(maxPiece == 0 ? 1 : maxPiece) {}

bool TextLines::Next(std::string& piece) {
  if (pos_ >= content_.size()) return false;
  continuation_ = cut_;
  if (!continuation_) ++line_;

  // The end of a cut line is looked for once, not again for each of its pieces.
  if (!continuation_) {
    lineEnd_ = content_.find('\n', pos_);
    if (lineEnd_ == std::string_view::npos) lineEnd_ = content_.size();
    pieces_ = lineEnd_ == pos_ ? 1 : (lineEnd_ - pos_ + maxPiece_ - 1) / maxPiece_;
  }
  const std::size_t lineEnd = lineEnd_;
  const std::size_t available = lineEnd - pos_;
  cut_ = available > maxPiece_;
  if (cut_) {
    piece.assign(content_.substr(pos_, maxPiece_));
    pos_ += maxPiece_;
  } else {
    piece.assign(content_.substr(pos_, available));
    pos_ = lineEnd + 1;
  }
  return true;
}
