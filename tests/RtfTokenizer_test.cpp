// The RTF tokenizer alone: what it reports for each kind of token, with no document behind it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "rtf/RtfKeywords.h"
#include "rtf/RtfTokenizer.h"

namespace {

// Writes every token as a short line: "{", "}", "\name[param]", "sym:c", "hex:hh", "text:…",
// "bin:N".
class Recorder : public RtfListener {
public:
  std::string log;

  void OnGroupStart() override { log += "{ "; }
  void OnGroupEnd() override { log += "} "; }
  void OnControlWord(std::string_view name, std::optional<std::int32_t> param) override {
    log += "\\" + std::string(name);
    if (param) log += std::to_string(*param);
    log += ' ';
  }
  void OnControlSymbol(char symbol) override {
    log += "sym:" + std::string(1, symbol == '\n' ? 'N' : symbol) + ' ';
  }
  void OnHexByte(unsigned char byte) override {
    static const char digits[] = "0123456789abcdef";
    log += std::string("hex:") + digits[byte >> 4] + digits[byte & 15] + ' ';
  }
  void OnText(std::string_view bytes) override { log += "text:" + std::string(bytes) + ' '; }
  void OnBinary(std::string_view data) override {
    log += "bin:" + std::to_string(data.size()) + ' ';
  }
};

std::string Tokens(std::string_view rtf) {
  Recorder recorder;
  TokenizeRtf(rtf, recorder);
  return recorder.log;
}

struct Case {
  const char* name;
  std::string_view rtf;
  const char* tokens;
};

const Case kCases[] = {
    {"groups, words and text", "{\\rtf1 Hi}", "{ \\rtf1 text:Hi } "},
    {"the space after a word is the word's", "{\\b  x}", "{ \\b text: x } "},
    {"signed parameter", "{\\li-20\\fi-x}", "{ \\li-20 \\fi text:-x } "},
    {"huge parameter saturates", "{\\fs99999999999\\fs-99999999999}",
     "{ \\fs2147483647 \\fs-2147483648 } "},
    {"long words stay whole", "{\\abcdefghijklmnopqrstuvwxyzabcdefghij1}",
     "{ \\abcdefghijklmnopqrstuvwxyzabcdefghij1 } "},
    {"control symbols", "{\\~\\-\\*\\{\\}\\\\}", "{ sym:~ sym:- sym:* sym:{ sym:} sym:\\ } "},
    {"backslash before a line end", "{a\\\nb\\\rc}", "{ text:a sym:N text:b sym:N text:c } "},
    {"hex bytes, one digit, none", "{\\'e0\\'F\\'zz}", "{ hex:e0 hex:0f text:zz } "},
    {"line ends carry no text", "{a\r\nb}", "{ text:a text:b } "},
    {"binary data is skipped by count", "{\\bin3 {}\\x}", "{ bin:3 text:x } "},
    {"binary data longer than the input", "{\\bin99 ab", "{ bin:2 "},
    {"nothing after the outermost group", "{a}{b}", "{ text:a } "},
    {"a stray closing brace is dropped", "}{a}", "{ text:a } "},
    {"unclosed groups end with the input", "{{a", "{ { text:a "},
    {"a lone backslash at the end", "{a\\", "{ text:a "},
    {"empty input", "", ""},
};

TEST(RtfTokenizer, ReportsEachKindOfToken) {
  for (const Case& c : kCases) {
    EXPECT_EQ(Tokens(c.rtf), c.tokens) << c.name;
  }
}

TEST(RtfTokenizer, DeepNestingIsCountedNotRecursed) {
  const std::string rtf = std::string(200000, '{') + "x" + std::string(200000, '}') + "tail";
  Recorder recorder;
  TokenizeRtf(rtf, recorder);
  EXPECT_EQ(recorder.log.size(), 200000 * 4 + std::string("text:x ").size());
  EXPECT_EQ(recorder.log.find("tail"), std::string::npos);
}

TEST(RtfKeywords, KnownWordsByKindAndUnknownWordsIgnored) {
  const RtfKeyword* b = FindRtfKeyword("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->kind, RtfKind::Toggle);
  const RtfKeyword* par = FindRtfKeyword("par");
  ASSERT_NE(par, nullptr);
  EXPECT_EQ(par->kind, RtfKind::Symbol);
  EXPECT_EQ(par->character, kRtfParagraphEnd);
  const RtfKeyword* fonts = FindRtfKeyword("fonttbl");
  ASSERT_NE(fonts, nullptr);
  EXPECT_EQ(fonts->word, RtfWord::FontTable);
  for (std::string_view unknown : {"", "bb", "B", "fonttblx", "zzz"}) {
    EXPECT_EQ(FindRtfKeyword(unknown), nullptr) << unknown;
  }
}

}  // namespace
