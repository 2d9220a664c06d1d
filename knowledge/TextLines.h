// Reading a knowledge file as the Windows text mode does, in pieces of a bounded length.
// Both loaders read their lines through this one reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/FileReader.h"

// The largest knowledge file read: the shipped ones are a few hundred kilobytes.
inline constexpr std::uint64_t KnowledgeFileCap = 16 * 1024 * 1024;

// Reads the whole file into `content` with the text-mode rules applied: a carriage return
// that ends a line (before a line feed, or as the file's last byte) is dropped, and a Ctrl-Z
// byte ends the file. Returns false, with `error` filled when given, when the file is missing,
// is no regular file, is larger than `cap` or cannot be read.
bool ReadTextFile(const std::filesystem::path& fileName, std::string& content, TReadError* error = nullptr,
                  std::uint64_t cap = KnowledgeFileCap);

// The same rules applied to bytes already in memory.
std::string TextModeContent(std::string_view raw);
// The same rules applied in place.
void ApplyTextMode(std::string& bytes);

// Splits text-mode content into lines of at most `maxPiece` characters. A longer line comes
// as several pieces; the line feed is removed; the last line counts once whether or not it
// ends with a line feed.
class TextLines {
public:
  TextLines(std::string_view content, std::size_t maxPiece);

  // The next piece, or false at the end of the content.
  bool Next(std::string& piece);

  // The 1-based number of the file line the last piece came from.
  int LineNumber() const { return line_; }
  // True when the last piece was cut at `maxPiece` and the same file line goes on.
  bool WasCut() const { return cut_; }
  // True when the last piece is a continuation of a file line that was cut.
  bool IsContinuation() const { return continuation_; }
  // How many pieces the file line of the last piece comes in (1 for a line that is not cut).
  std::size_t PiecesOfLine() const { return pieces_; }

private:
  std::string_view content_;
  std::size_t maxPiece_;
  std::size_t pos_ = 0;
  std::size_t lineEnd_ = 0;
  std::size_t pieces_ = 0;
  int line_ = 0;
  bool cut_ = false;
  bool continuation_ = false;
};
