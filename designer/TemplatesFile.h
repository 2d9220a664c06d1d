// The reader's own templates.dat as the spread designer edits it: the spreads it holds, and
// every line the designer did not change kept byte for byte, in the file's own encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "knowledge/Templates.h"

// The grid's size within what the format holds: a grid line is one file line, read in pieces
// of TemplateLineLimit characters.
inline constexpr int32_t DesignMaxCols = static_cast<int32_t>(TemplateLineLimit);
inline constexpr int32_t DesignMaxRows = static_cast<int32_t>(TemplateLineLimit);

// One place of a spread being designed. Texts are UTF-8.
struct TDesignPlace {
  int32_t col = 0;
  int32_t row = 0;
  int8_t kind = 0;  // 0 ordinary, 1 trial («@»), 2 counsel («!»)
  std::string meaning;
  bool operator==(const TDesignPlace&) const = default;
};

// A spread as the designer shows it: its places in reading order.
struct TDesignSpread {
  std::string name;
  int32_t cols = 3;
  int32_t rows = 1;
  std::vector<TDesignPlace> places;
  bool operator==(const TDesignSpread&) const = default;

  // The place in cell (col, row), or -1.
  int PlaceAt(int32_t col, int32_t row) const;
};

// A loaded template (CP1251, places in grid order) as the designer shows it.
TDesignSpread DesignOf(const TRuneDeskTpl& tpl);
// The template the program would load from the spread, or a Russian message saying why it
// cannot be written (a character outside code page 1251).
std::optional<TRuneDeskTpl> TemplateOf(const TDesignSpread& spread, std::string* why = nullptr);

// The spread's lines as the file holds them, in CP1251, each ended by a line feed.
std::string SpreadText(const TDesignSpread& spread);

// What keeps a spread from being saved, at the field where it is mended.
enum class TDesignField { Name, Size, Grid, Places, Meaning, Kind };
struct TDesignProblem {
  TDesignField field = TDesignField::Name;
  int place = -1;        // for Meaning and Kind: the place, in reading order
  std::string message;   // Russian, UTF-8
  bool warning = false;  // told, but the spread may be saved
};

// Every problem of `spread`, errors in the order of the fields, then the warnings. The rules
// of the file are those of velanta-check, run on the lines the designer would write;
// `ownNames` are the names of the reader's other spreads, `shippedNames` those of the
// program's own (both UTF-8).
std::vector<TDesignProblem> CheckSpread(const TDesignSpread& spread, const std::vector<std::string>& ownNames,
                                        const std::vector<std::string>& shippedNames);

enum class TFileEncoding { Utf8, Cp1251 };

// A line of the file that the designer cannot take as it stands.
struct TFileFault {
  int line = 0;  // 1-based; 0 for the whole file
  std::string reason;  // Russian, UTF-8
};

class TTemplatesFile {
public:
  // A file not yet written: no spreads, UTF-8, a short comment at its top.
  TTemplatesFile();
  // The file as read, bytes as they are on disk.
  static TTemplatesFile FromBytes(std::string bytes);

  // Set when the file holds something the designer cannot represent; it is then never to be
  // rewritten, and the spreads are not to be edited.
  const std::optional<TFileFault>& Fault() const { return fault_; }
  TFileEncoding Encoding() const { return encoding_; }
  const std::vector<TDesignSpread>& Spreads() const { return spreads_; }

  // The edits. Each rewrites only the lines of its own spread; a new spread goes to the end
  // after a blank line. Throws std::runtime_error (Russian) when the spread cannot be written
  // (a character outside code page 1251), the file unchanged.
  void Replace(std::size_t index, const TDesignSpread& spread);
  void Append(const TDesignSpread& spread);
  void Remove(std::size_t index);

  // The whole file. Throws std::runtime_error when the file would not load back into the same
  // spreads (it is then not to be written).
  std::string Bytes() const;

private:
  // The spread's lines in the file's encoding and line end.
  std::vector<std::string> LinesOf(const TDesignSpread& spread) const;

  std::vector<std::string> lines_;  // each with its own line end, as on disk
  struct Block {
    std::size_t first = 0;  // the header's line index
    std::size_t last = 0;   // the spread's last significant line
  };
  std::vector<Block> blocks_;
  std::vector<TDesignSpread> spreads_;
  std::optional<TFileFault> fault_;
  TFileEncoding encoding_ = TFileEncoding::Utf8;
  std::string lineEnd_ = "\n";
};
