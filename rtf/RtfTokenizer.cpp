/*
 * Walks the input once with a single position, picks a reader by the first byte of each token and
 * reports the token at once. Names, text and binary data go out as views into the caller's buffer,
 * so a listener must copy what it keeps beyond that buffer's life. Malformed input raises no
 * error, and groups still open at the end of the input get no OnGroupEnd.
 */
#include "rtf/RtfTokenizer.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The -1 for anything else is what ends the loop in ReadHex.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Without the cast, bytes from 0x80 up would be negative where char is signed and would be dropped
// as control bytes.
bool IsTextByte(char c) {
  return static_cast<unsigned char>(c) >= 0x20 && c != '\\' && c != '{' && c != '}';
}

class Tokenizer {
public:
  Tokenizer(std::string_view rtf, RtfListener& listener) : rtf_(rtf), listener_(listener) {}

  void Run() {
    while (pos_ < rtf_.size()) {
      const char c = rtf_[pos_];
      if (c == '{') {
        ++pos_;
        ++depth_;
        listener_.OnGroupStart();
      } else if (c == '}') {
        ++pos_;
        if (CloseGroup()) return;
      } else if (c == '\\') {
        ++pos_;
        ReadControl();
      } else if (IsTextByte(c)) {
        ReadText();
      } else {
        ++pos_;  // line ends and other control bytes of the source carry no text
      }
    }
  }

private:
  // Returns true when the outermost group has just closed.
  bool CloseGroup() {
    // The depth is unsigned, so going below zero would wrap; false lets Run carry on.
    if (depth_ == 0) return false;
    --depth_;
    listener_.OnGroupEnd();
    return depth_ == 0;
  }

  bool AtEnd() const { return pos_ >= rtf_.size(); }

  void ReadText() {
    const std::size_t start = pos_;
    while (!AtEnd() && IsTextByte(rtf_[pos_])) ++pos_;
    listener_.OnText(rtf_.substr(start, pos_ - start));
  }

  void ReadControl() {
    // A lone backslash at the end of the input reports nothing.
    if (AtEnd()) return;
    const char c = rtf_[pos_];
    if (IsLetter(c)) {
      ReadWord();
    } else if (c == '\'') {
      ++pos_;
      ReadHex();
    } else {
      ++pos_;
      // For a backslash before CR LF, the CR is reported as '\n' and Run then drops the LF.
      listener_.OnControlSymbol(c == '\r' ? '\n' : c);
    }
  }

  // Up to two hex digits; "\'" with none yields nothing and leaves what follows as text.
  void ReadHex() {
    int value = 0;
    int digits = 0;
    // "\'e9" gives 14 * 16 + 9 = 233; "\'4g" gives 4 and leaves "g" as text.
    while (digits < 2 && !AtEnd() && HexValue(rtf_[pos_]) >= 0) {
      value = value * 16 + HexValue(rtf_[pos_]);
      ++pos_;
      ++digits;
    }
    if (digits > 0) listener_.OnHexByte(static_cast<unsigned char>(value));
  }

  void ReadWord() {
    const std::size_t start = pos_;
    while (!AtEnd() && IsLetter(rtf_[pos_])) ++pos_;
    const std::string_view name = rtf_.substr(start, pos_ - start);
    const std::optional<std::int32_t> param = ReadParam();
    // One space at most is taken, and before SkipBinary, whose count starts after it.
    if (!AtEnd() && rtf_[pos_] == ' ') ++pos_;  // the delimiting space belongs to the word
    // Binary data may hold braces and backslashes, so it must be stepped over before Run sees it.
    if (name == "bin") {
      SkipBinary(param.value_or(0));
    } else {
      listener_.OnControlWord(name, param);
    }
  }

  // An optional minus and digits; any number of digits is read, the value saturates.
  std::optional<std::int32_t> ReadParam() {
    // A minus with no digit after it stays in the input as text.
    const bool negative = !AtEnd() && rtf_[pos_] == '-' && pos_ + 1 < rtf_.size() &&
                          IsDigit(rtf_[pos_ + 1]);
    if (negative) ++pos_;
    if (AtEnd() || !IsDigit(rtf_[pos_])) return std::nullopt;
    // One above the 32-bit maximum, so that -2147483648 can still be reached. Capping at every
    // digit keeps the 64-bit value from overflowing: 9999999999 ends as 2147483647.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    while (!AtEnd() && IsDigit(rtf_[pos_])) {
      value = std::min(limit, value * 10 + (rtf_[pos_] - '0'));
      ++pos_;
    }
    if (negative) value = -value;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
  }

  void SkipBinary(std::int32_t count) {
    // A negative count becomes 0, and a count of 10 with 4 bytes left becomes 4.
    const std::size_t length =
        std::min(static_cast<std::size_t>(std::max(count, 0)), rtf_.size() - pos_);
    listener_.OnBinary(rtf_.substr(pos_, length));
    pos_ += length;
  }

  std::string_view rtf_;
  RtfListener& listener_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
};

}  // namespace

void TokenizeRtf(std::string_view rtf, RtfListener& listener) {
  Tokenizer(rtf, listener).Run();
}
