// The lexical layer of the RTF reader: splits RTF bytes into groups, control words, control
// symbols, hex escapes, binary data and text runs, and reports them to a listener.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Receives the tokens of an RTF text in order. The tokenizer knows nothing of documents:
// what a word means is the listener's business.
class RtfListener {
public:
  virtual ~RtfListener() = default;

  virtual void OnGroupStart() = 0;
  virtual void OnGroupEnd() = 0;
  // `name` is every letter of the word, however many; `param` is clamped to 32 bits.
  virtual void OnControlWord(std::string_view name, std::optional<std::int32_t> param) = 0;
  // A backslash and one character that is not a letter; "\'" and "\bin" never come here.
  // A backslash before a line end comes as the symbol '\n'.
  virtual void OnControlSymbol(char symbol) = 0;
  virtual void OnHexByte(unsigned char byte) = 0;
  // A run of text bytes; it never holds a byte below 0x20, a backslash or a brace.
  virtual void OnText(std::string_view bytes) = 0;
  // The data of a \binN word: N bytes, or what remains of the input when that is less.
  virtual void OnBinary(std::string_view data) = 0;
};

// Reads `rtf` up to the brace that closes the outermost group (what follows it is not part of
// the document) or to its end when that brace is missing. A "}" that closes nothing is dropped.
void TokenizeRtf(std::string_view rtf, RtfListener& listener);
