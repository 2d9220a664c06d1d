#include "knowledge/TextLines.h"

#include <fstream>
#include <iterator>

bool ReadTextFile(const std::filesystem::path& fileName, std::string& content) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  content = TextModeContent(raw);
  return true;
}

std::string TextModeContent(std::string_view raw) {
  const std::size_t ctrlZ = raw.find('\x1A');
  if (ctrlZ != std::string_view::npos) raw = raw.substr(0, ctrlZ);
  std::string content;
  content.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const bool endsLine = i + 1 == raw.size() || raw[i + 1] == '\n';
    if (raw[i] == '\r' && endsLine) continue;
    content.push_back(raw[i]);
  }
  return content;
}

TextLines::TextLines(std::string_view content, std::size_t maxPiece)
    : content_(content), maxPiece_(maxPiece == 0 ? 1 : maxPiece) {}

bool TextLines::Next(std::string& piece) {
  if (pos_ >= content_.size()) return false;
  continuation_ = cut_;
  if (!continuation_) ++line_;

  std::size_t lineEnd = content_.find('\n', pos_);
  if (lineEnd == std::string_view::npos) lineEnd = content_.size();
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
