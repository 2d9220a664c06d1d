#include "knowledge/TextLines.h"

#include <gtest/gtest.h>

#include <vector>

#include "helpers.h"

namespace {

struct Piece {
  std::string text;
  int line;
  bool cut;
  bool operator==(const Piece&) const = default;
};

std::vector<Piece> Pieces(const std::string& content, std::size_t limit) {
  TextLines lines(content, limit);
  std::vector<Piece> out;
  std::string piece;
  while (lines.Next(piece)) out.push_back({piece, lines.LineNumber(), lines.WasCut()});
  return out;
}

}  // namespace

TEST(TextLines, SplitsIntoBoundedPieces) {
  struct Row { const char* name; std::string content; std::size_t limit; std::vector<Piece> expected; };
  const std::vector<Row> rows = {
      {"empty", "", 5, {}},
      {"last line without line feed", "ab\ncd", 5, {{"ab", 1, false}, {"cd", 2, false}}},
      {"last line with line feed", "ab\ncd\n", 5, {{"ab", 1, false}, {"cd", 2, false}}},
      {"empty lines kept", "\n\nx", 5, {{"", 1, false}, {"", 2, false}, {"x", 3, false}}},
      {"exactly the limit", "abcde\nf", 5, {{"abcde", 1, false}, {"f", 2, false}}},
      {"long line in pieces", "abcdefghijkl\nz", 5,
       {{"abcde", 1, true}, {"fghij", 1, true}, {"kl", 1, false}, {"z", 2, false}}},
      {"twice the limit", "abcdefghij", 5, {{"abcde", 1, true}, {"fghij", 1, false}}},
  };
  for (const Row& row : rows) EXPECT_EQ(Pieces(row.content, row.limit), row.expected) << row.name;
}

TEST(TextLines, TextModeRules) {
  TempDir dir;
  struct Row { const char* name; std::string raw; std::string content; };
  const std::vector<Row> rows = {
      {"CR LF becomes LF", "a\r\nb\r\n", "a\nb\n"},
      {"CR at the end of the file", "a\r\nb\r", "a\nb"},
      {"lone CR inside a line is kept", "a\rb\n", "a\rb\n"},
      {"Ctrl-Z ends the file", "a\nb\x1A" "c\nd", "a\nb"},
      {"CR before Ctrl-Z ends the line", "a\r\x1A", "a"},
  };
  for (const Row& row : rows) {
    std::string content;
    ASSERT_TRUE(ReadTextFile(dir.Write("f.txt", row.raw), content)) << row.name;
    EXPECT_EQ(content, row.content) << row.name;
  }
  std::string content;
  EXPECT_FALSE(ReadTextFile(dir.File("missing.txt"), content));
}

TEST(TextLines, CarriageReturnDoesNotCountTowardsTheLimit) {
  TempDir dir;
  std::string content;
  ASSERT_TRUE(ReadTextFile(dir.Write("f.txt", "abcde\r\nf"), content));
  EXPECT_EQ(Pieces(content, 5), (std::vector<Piece>{{"abcde", 1, false}, {"f", 2, false}}));
}
