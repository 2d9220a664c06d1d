/*
 * Checks the reader that turns RTF into a QTextDocument, and the RichEdit control on top of it.
 * Tests feed RtfToDocument a string and look either at the text, through Shown, or at the format
 * of a chosen piece, through FormatOf. Inputs range from the program's own documents to cut,
 * unbalanced and huge ones: malformed input still has to give whatever text can be read, and
 * oversized input has to end at the kRtf bounds with a note. Expected Cyrillic is UTF-8 here,
 * while the RTF carries CP1251.
 */
#include "platform/RichEdit.h"

#include <QFontDatabase>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpret/RtfText.h"
#include "knowledge/Cp1251.h"

namespace {

// The document's text with "<br>" for a line break inside a paragraph and "\n" between
// paragraphs (toPlainText would show both as "\n").
std::string Shown(const QTextDocument& doc) {
  QString text;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    // The break goes before each block but the first, so an empty block left by a final \par shows
    // as a "\n" at the end.
    if (block != doc.begin()) text += u'\n';
    // text() returns a copy, so the replacement does not touch the document.
    text += block.text().replace(QChar::LineSeparator, QStringLiteral("<br>"));
  }
  return text.toStdString();
}

// Callers may pass a document that was used before, so a correct result also means that the old
// content was replaced.
std::string Read(const std::string& rtf, QTextDocument& doc) {
  RtfToDocument(rtf, doc);
  return Shown(doc);
}

// What the program's writers produce for a UTF-8 text: CP1251 bytes, then RTF escapes.
std::string Escaped(const std::string& utf8) {
  std::string cp1251;
  EXPECT_TRUE(Utf8ToCp1251(utf8, cp1251));
  return RtfEscape(cp1251);
}

// The size is reserved up front because some inputs are large: a million times "\pard\qc" is 8 MB.
std::string Repeat(const std::string& piece, int times) {
  std::string result;
  result.reserve(piece.size() * static_cast<std::size_t>(times));
  for (int i = 0; i < times; ++i) result += piece;
  return result;
}

// The dialog's document for UTF-8 texts.
std::string DialogDocument(const std::string& general, const std::string& specific) {
  std::string generalBytes, specificBytes;
  EXPECT_TRUE(Utf8ToCp1251(general, generalBytes) && Utf8ToCp1251(specific, specificBytes));
  return InterpretationRtf(generalBytes, specificBytes);
}

// A hand-written report for one rune, without a named code page. Its CRLF pairs are line ends of
// the RTF source and have to add nothing to the text; paragraphs come from \par alone.
std::string ReportDocument() {
  return "{\\rtf1\\ansi\\fs20{\\fonttbl{\\f0\\fswiss Arial Cyr;}}"
         "{\\fs24\\b " + Escaped("Феху") + "\\b0\r\n. " + Escaped("Прошлое") + "\\par}\r\n"
         "{\\fs20\\ql {\\i " + Escaped("Общее") + "\\line}" + Escaped("Частное") + "\\par}\r\n}";
}

// The format of the first occurrence of `text`.
QTextCharFormat FormatOf(const QTextDocument& doc, const QString& text) {
  const QTextCursor found = doc.find(text);
  EXPECT_FALSE(found.isNull()) << text.toStdString();
  return found.charFormat();
}

// A format that names no font gives an empty list and so "", which the tests read as the default
// font.
std::string FamilyOf(const QTextCharFormat& format) {
  const QStringList families = format.fontFamilies().toStringList();
  return families.isEmpty() ? std::string() : families.first().toStdString();
}

}  // namespace

// Each row is an input and the text it has to show; formats are left to the tests below. Broken
// input has to lose only the broken part.
TEST(RichEdit, ShowsTheTextOfEveryInput) {
  struct Row { const char* name; std::string rtf; std::string shown; };
  // A word longer than any real control word has to be read as one unknown word; if its letters
  // were cut at some length, the rest would spill into the text.
  const std::string letters40(40, 'q');
  const std::vector<Row> rows = {
      // the program's own documents
      {"interpretation dialog", DialogDocument("Руна силы", "Прямо"), "Руна силы<br>Прямо"},
      {"dialog, line feed in a text", DialogDocument("а\nб", "в"), "а\nб<br>в"},
      {"report", ReportDocument(), "Феху. Прошлое\nОбщее<br>Частное\n"},
      {"report naming its code page",
       R"({\rtf1\ansi\ansicpg1251\fs20{\fonttbl{\f0\fswiss Arial Cyr;}}{\fs24\b \'c0\b0)" "\r\n"
       R"(. x\par})" "\r\n}",
       "А. x\n"},
      {"empty document", R"({\rtf1})", ""},
      // what a knowledge-base author writes into a text
      {"author's formatting words", R"({\rtf1 a\b b\b0 c\i d\i0\ul e\ulnone\par f\tab g\qc h})",
       "abcde\nf\tgh"},
      {"author's groups", R"({\rtf1 a{\b b{\i c}}d})", "abcd"},
      {"control symbols", R"({\rtf1 a\~b\-c\_d\{\}\\})", "a\u00A0b\u00ADc\u2011d{}\\"},
      {"backslash before a line end ends the paragraph", "{\\rtf1 a\\\r\nb}", "a\nb"},
      {"line ends and control bytes of the source", "{\\rtf1 a\r\nb\x01\tc}", "abc"},
      {"raw 8-bit text in code page 1251", "{\\rtf1 \xC0\xE1}", "Аб"},
      {"named symbols", R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
       "\u2014\u2013\u2022\u2018\u2019\u201C\u201D"},
      {"unknown words ignored", R"({\rtf1 a\foo b\bar12 c\wibble-3 d})", "abcd"},
      {"skipped destinations",
       R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title T}}{\pict\wmetafile8 0a0b}{\header H}a})",
       "a"},
      {"unknown destination after \\*", R"({\rtf1 a{\*\unknown b{c}\par}d})", "ad"},
      {"field result shown, instruction not",
       R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", "link"},
      // code pages
      {"\\ansicpg1251 named", R"({\rtf1\ansi\ansicpg1251 \'c0\'e1})", "Аб"},
      {"code page Qt lacks reads as Latin-1", R"({\rtf1\ansicpg99999 \'80\'e9})", "\u0080é"},
      {"\\'zz is no escape", R"({\rtf1 a\'zz})", "azz"},
      {"\\' with one hex digit", R"({\rtf1 a\'4z})", "az"},
      {"escaped control byte ignored", R"({\rtf1 a\'0d\'09b})", "ab"},
      // \uN and \ucN
      {"\\u with its fallback", R"({\rtf1 \u1040?\u1041?})", "АБ"},
      {"\\u-1 is 65535", R"({\rtf1 \u-1?})", "\uFFFF"},
      {"\\u-3920 is U+F0B0", R"({\rtf1 \u-3920?})", "\uF0B0"},
      {"\\u70000 taken as a code point", R"({\rtf1 \u70000?x})", "\U00011170x"},
      {"surrogate halves pair up", R"({\rtf1 \u-10179?\u-8704?})", "\U0001F600"},
      {"\\uc0: no fallback", R"({\rtf1\uc0\u1040 x})", "Аx"},
      {"\\uc2 skip ends at a brace", R"({\rtf1\uc2\u1040{x}y})", "Аxy"},
      {"a hex escape counts as one", R"({\rtf1\uc1\u1040\'c0b})", "Аb"},
      {"a control word counts as one", R"({\rtf1\uc1\u1040\par b})", "Аb"},
      {"\\bin with its data counts as one", R"({\rtf1\uc1\u1040\bin2 xyb})", "Аb"},
      {"\\uc-1 counts as 0", R"({\rtf1\uc-1\u1040 ab})", "Аab"},
      {"\\uc31682 is clamped", R"({\rtf1\uc31682\u1040 abcdefghijklmnopqrstuvwxyz})",
       "Аqrstuvwxyz"},
      {"\\uc is kept per group", R"({\rtf1{\uc0\u1040}\u1041 xy})", "АБy"},
      // \binN
      {"\\bin0", R"({\rtf1 a\bin0 b})", "ab"},
      {"\\bin-5 counts as 0", R"({\rtf1 a\bin-5 b})", "ab"},
      {"\\bin data may hold braces", R"({\rtf1 a\bin3 }}}b})", "ab"},
      {"\\bin2147483647 skips what remains", R"({\rtf1 a\bin2147483647 b})", "a"},
      {"\\bin99999999999 skips what remains", R"({\rtf1 a\bin99999999999 b})", "a"},
      // cut files
      {"cut inside \\'", R"({\rtf1 a\')", "a"},
      {"cut after \\'c", R"({\rtf1 a\'c)", "a"},
      {"cut inside \\u", R"({\rtf1 a\u)", "a"},
      {"cut inside \\u's number", R"({\rtf1 a\u104)", "ah"},
      {"cut inside a control word", R"({\rtf1 a\pa)", "a"},
      {"cut after a backslash", R"({\rtf1 a\)", "a"},
      {"cut inside \\bin data", R"({\rtf1 a\bin5 ab)", "a"},
      {"no final brace", R"({\rtf1 a{\b b)", "ab"},
      {"unbalanced groups", R"({\rtf1 {{{a)", "a"},
      // bad structure
      {"stray closing brace first", R"(}{\rtf1 a})", "a"},
      {"text after the final brace", R"({\rtf1 a}}b{c})", "a"},
      {"40-letter control word", "{\\rtf1 a\\" + letters40 + " b\\" + letters40 + "12 c}", "abc"},
      {"30-digit parameter", R"({\rtf1 a\fs123456789012345678901234567890 b})", "ab"},
      {"100 000 nested groups", "{\\rtf1 " + Repeat("{", 100000) + "x" + Repeat("}", 100000) + "y}",
       "xy"},
      {"100 000 nested {\\*\\x", "{\\rtf1 a" + Repeat("{\\*\\x", 100000) + Repeat("}", 100000) + "b}",
       "ab"},
      // tables
      {"40 000 fonts",
       "{\\rtf1{\\fonttbl" + Repeat("{\\f1\\fnil Font;}", 40000) + "}\\f39999 x}", "x"},
      {"\\f99 without a font table", R"({\rtf1\f99 x})", "x"},
      {"font name without ;", R"({\rtf1{\fonttbl{\f0 Arial Cyr}}x})", "x"},
      {"font names in one group", R"({\rtf1{\fonttbl\f0 A;\f1 B;}x})", "x"},
      {"100 000 colours", "{\\rtf1{\\colortbl;" + Repeat("\\red1\\green2\\blue3;", 100000) +
                              "}\\cf99999 x}", "x"},
      {"\\cf-1", R"({\rtf1 \cf-1 x})", "x"},
      {"\\pard\\qc a million times", "{\\rtf1 " + Repeat("\\pard\\qc", 1000000) + " x}", "x"},
  };
  // One document serves all the rows, so text or state left over from a row would show in the
  // next.
  QTextDocument doc;
  for (const Row& row : rows) EXPECT_EQ(Read(row.rtf, doc), row.shown) << row.name;
}

TEST(RichEdit, OtherCodePagesGoThroughQt) {
  QTextDocument doc;
  // Qt without ICU has no windows-1252: the reader then falls back to Latin-1.
  const bool qtHasIt = QStringDecoder("windows-1252").isValid();
  // Byte 80 is the euro sign in windows-1252 but a control character in Latin-1, so this byte
  // tells which decoder was at work.
  EXPECT_EQ(Read(R"({\rtf1\ansi\ansicpg1252 \'80\'e9\'c0})", doc), qtHasIt ? "€éÀ" : "\u0080éÀ");
  // The later \ansicpg wins: C0 is read as the Cyrillic А, not as À.
  EXPECT_EQ(Read(R"({\rtf1\ansicpg1252\ansicpg1251 \'c0})", doc), "А");
}

TEST(RichEdit, DialogDocumentShowsGeneralTextInItalics) {
  QTextDocument doc;
  RtfToDocument(DialogDocument("Общее", "Частное"), doc);
  EXPECT_EQ(doc.blockCount(), 1);  // \line stays inside the paragraph
  // The two texts share a paragraph, so the italics can end only with the group around the general
  // text.
  const QTextCharFormat general = FormatOf(doc, "Общее");
  const QTextCharFormat specific = FormatOf(doc, "Частное");
  EXPECT_TRUE(general.fontItalic());
  EXPECT_FALSE(specific.fontItalic());
  EXPECT_DOUBLE_EQ(general.fontPointSize(), InterpretationPointSize);
  EXPECT_DOUBLE_EQ(specific.fontPointSize(), InterpretationPointSize);
  // "Times New Roman" is the declared font; an installed family stands in when it is missing.
  const std::string family = FamilyOf(specific);
  ASSERT_FALSE(family.empty());
  EXPECT_TRUE(QFontDatabase::hasFamily(QString::fromStdString(family))) << family;
}

TEST(RichEdit, ReportShowsBoldNameAndTwoParagraphsPerRune) {
  QTextDocument doc;
  RtfToDocument(ReportDocument(), doc);
  // Two paragraphs for the rune, and the empty block that the last \par opens.
  ASSERT_EQ(doc.blockCount(), 3);
  const QTextCharFormat name = FormatOf(doc, "Феху");
  EXPECT_EQ(name.fontWeight(), QFont::Bold);
  // \fs counts half-points, so \fs24 is 12 points and \fs20 is 10.
  EXPECT_DOUBLE_EQ(name.fontPointSize(), 12.0);
  // \b0 ends the bold but not the size, which holds until the group closes; the place after the
  // name is therefore still 12 points.
  EXPECT_EQ(FormatOf(doc, "Прошлое").fontWeight(), QFont::Normal);
  EXPECT_DOUBLE_EQ(FormatOf(doc, "Прошлое").fontPointSize(), 12.0);
  EXPECT_TRUE(FormatOf(doc, "Общее").fontItalic());
  EXPECT_FALSE(FormatOf(doc, "Частное").fontItalic());
  EXPECT_DOUBLE_EQ(FormatOf(doc, "Частное").fontPointSize(), 10.0);
  EXPECT_EQ(doc.findBlockByNumber(1).blockFormat().alignment(), Qt::AlignLeft);
  const std::string family = FamilyOf(name);  // "Arial Cyr" replaced by an installed family
  EXPECT_TRUE(QFontDatabase::hasFamily(QString::fromStdString(family))) << family;
}

TEST(RichEdit, AuthorsFormattingWordsRender) {
  QTextDocument doc;
  // A paragraph takes the alignment in force when it ends. "right" is ended by a \par inside its
  // group and keeps \qr, although the closing brace then restores the old alignment; "j" becomes
  // justified though \qj comes after its text. \pard puts the alignment back to the left.
  RtfToDocument(R"({\rtf1 n \b bold\b0  \i it\i0  \ul under\ulnone  \strike gone\strike0 )"
                R"(\par\qc centred\par\pard left\par{\qr right\par}j\qj\par\pard last})",
                doc);
  EXPECT_EQ(FormatOf(doc, "bold").fontWeight(), QFont::Bold);
  EXPECT_TRUE(FormatOf(doc, "it").fontItalic());
  EXPECT_TRUE(FormatOf(doc, "under").fontUnderline());
  EXPECT_TRUE(FormatOf(doc, "gone").fontStrikeOut());
  // "n" is the very first letter, ahead of any formatting word, so it shows the default format.
  const QTextCharFormat plain = FormatOf(doc, "n");
  EXPECT_EQ(plain.fontWeight(), QFont::Normal);
  EXPECT_FALSE(plain.fontItalic() || plain.fontUnderline() || plain.fontStrikeOut());
  EXPECT_DOUBLE_EQ(plain.fontPointSize(), 12.0);  // no \fs: 24 half-points
  ASSERT_EQ(doc.blockCount(), 6);
  const std::vector<Qt::Alignment> alignments = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignLeft,
                                                 Qt::AlignRight, Qt::AlignJustify, Qt::AlignLeft};
  for (int i = 0; i < doc.blockCount(); ++i) {
    EXPECT_EQ(doc.findBlockByNumber(i).blockFormat().alignment(), alignments[std::size_t(i)]) << i;
  }
}

TEST(RichEdit, FontSizesAreClamped) {
  struct Row { const char* rtf; double points; };
  // Sizes may be odd, so 7 half-points make 3.5. Zero and negative values mean the default of 12,
  // and whatever is too large stops at 1638 points, or 3276 half-points, even a number that fits
  // no integer type.
  const std::vector<Row> rows = {
      {R"({\rtf1 x})", 12.0},           {R"({\rtf1\fs7 x})", 3.5},
      {R"({\rtf1\fs0 x})", 12.0},       {R"({\rtf1\fs-20 x})", 12.0},
      {R"({\rtf1\fs2000000 x})", 1638.0},
      {R"({\rtf1\fs123456789012345678901234567890 x})", 1638.0},
      {R"({\rtf1\fs30\plain x})", 12.0},
  };
  QTextDocument doc;
  for (const Row& row : rows) {
    RtfToDocument(row.rtf, doc);
    EXPECT_DOUBLE_EQ(FormatOf(doc, "x").fontPointSize(), row.points) << row.rtf;
  }
}

TEST(RichEdit, FontAndColourTables) {
  QTextDocument doc;
  // Font 3 has nested \* groups ahead of its name, which must not become part of it; font 2 has no
  // closing semicolon. The colour table begins with an empty entry, so \cf1 is the red one, and a
  // blue of 300 is held to 255.
  RtfToDocument(R"({\rtf1{\fonttbl{\f0 MS Sans Serif;}{\f1\froman Nowhere Serif Cyr;})"
                R"({\f3\froman{\*\panose 02020603050405020304}{\*\falt Foo}DejaVu Serif;})"
                R"({\f2 DejaVu Sans Mono}})"
                R"({\colortbl;\red255\green0\blue0;\red0\green0\blue300;}a\f1 b\f2 c\f7 d)"
                R"(\cf1 e\cf2 f\cf0 g\cf-1 h\cf99 i\f3 j})",
                doc);
  // "a" stands before any \f word, "b" uses a font that is not installed; both have to end up with
  // a family the system has.
  for (const char* text : {"a", "b"}) {
    const std::string family = FamilyOf(FormatOf(doc, text));
    EXPECT_TRUE(QFontDatabase::hasFamily(QString::fromStdString(family))) << text << " " << family;
  }
  EXPECT_EQ(FamilyOf(FormatOf(doc, "c")), "DejaVu Sans Mono");
  EXPECT_EQ(FamilyOf(FormatOf(doc, "j")), "DejaVu Serif");
  EXPECT_EQ(FamilyOf(FormatOf(doc, "d")), "");  // \f7 is in no table: the editor's font
  EXPECT_EQ(FormatOf(doc, "e").foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(FormatOf(doc, "f").foreground().color(), QColor(0, 0, 255));
  // No brush means that the text keeps the editor's own colour. That holds before any \cf, for the
  // empty entry 0, and for indexes that are negative or past the table.
  for (const char* text : {"a", "g", "h", "i"}) {
    EXPECT_EQ(FormatOf(doc, text).foreground().style(), Qt::NoBrush) << text;
  }
}

TEST(RichEdit, TablesAreCapped) {
  QTextDocument doc;
  std::string fonts;
  // The font numbers all differ, so the table itself would grow to 40 000 entries if nothing
  // stopped it.
  for (int i = 0; i < 40000; ++i) fonts += "{\\f" + std::to_string(i) + " DejaVu Serif;}";
  RtfToDocument("{\\rtf1{\\fonttbl" + fonts + "}\\f100 a\\f39999 b}", doc);
  EXPECT_EQ(FamilyOf(FormatOf(doc, "a")), "DejaVu Serif");
  EXPECT_EQ(FamilyOf(FormatOf(doc, "b")), "");  // beyond the cap: the default font
}

TEST(RichEdit, GroupsBeyondTheDepthCapShareTheInnermostState) {
  QTextDocument doc;
  // Braces past the depth cap still have to be counted, or the closing ones would end the wrong
  // groups. With a correct count the thousand braces after x bring the state back to the italic
  // group for y, and one more ends the italics for z.
  RtfToDocument("{\\rtf1 {\\i " + Repeat("{\\b ", 1000) + "x" + Repeat("}", 1000) + "y}z}", doc);
  EXPECT_EQ(Shown(doc), "xyz");
  EXPECT_EQ(FormatOf(doc, "x").fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatOf(doc, "y").fontWeight(), QFont::Normal);
  EXPECT_TRUE(FormatOf(doc, "y").fontItalic());  // the groups beyond the cap close first
  EXPECT_FALSE(FormatOf(doc, "z").fontItalic());
}

TEST(RichEdit, RepeatedParagraphWordsMakeNoBlocks) {
  QTextDocument doc;
  // The words only change the state of the paragraph still being built; applying each one to the
  // document would be slow over a million pairs, and none may open a block.
  RtfToDocument("{\\rtf1 " + Repeat("\\pard\\qc", 1000000) + " x}", doc);
  EXPECT_EQ(doc.blockCount(), 1);
  EXPECT_EQ(doc.begin().blockFormat().alignment(), Qt::AlignHCenter);
}

// Shapes that Qt's layout handles in time that grows with their square are cut with a note.
TEST(RichEdit, ParagraphsAndDocumentsBeyondTheBoundsAreCutWithANote) {
  const std::string note = kRtfCutNote;
  const auto chars = static_cast<std::size_t>(kRtfMaxParagraphChars);
  const std::string word(chars, 'a');
  std::string lines;
  // A \line uses up 40 characters of the paragraph's bound, so the bound divided by 40 is the
  // number of breaks that fit.
  for (qsizetype i = 0; i < kRtfMaxParagraphChars / 40; ++i) lines += "<br>";
  struct Row { const char* name; std::string rtf; std::string shown; };
  // The bound itself still fits, so the first row has no note. \fs240 is 120 points, ten times the
  // usual 12, so each character counts as 100 and a hundredth of the bound is shown. \fs3276 is
  // 136.5 times larger, about 18 632 per character, and one letter is shown. Each "\b x\b0 y"
  // makes two runs, so half the bound in pairs fits. Where a paragraph follows, it appears whole:
  // the cut ends with the paragraph.
  const std::vector<Row> rows = {
      {"a paragraph at the bound is whole", "{\\rtf1 " + word + "}", word},
      {"one unbroken word, cut; the next paragraph is shown",
       "{\\rtf1 " + word + "bbbb\\par next}", word + note + "\nnext"},
      {"the bound holds across runs of text and escapes",
       "{\\rtf1 " + std::string(chars - 2, 'a') + "\\'e0\\'e0\\'e0 {\\b b}\\par next}",
       std::string(chars - 2, 'a') + "аа" + note + "\nnext"},
      {"a line break counts as a line of 40 characters", "{\\rtf1 " + Repeat("\\line ", kRtfMaxParagraphChars) + "}",
       lines + note},
      {"a large character counts as the square of how many times larger it is",
       "{\\rtf1\\fs240 " + Repeat("ab ", 5000) + "}", Repeat("ab ", 5000).substr(0, chars / 100) + note},
      {"the largest characters: one per paragraph", "{\\rtf1\\fs3276 " + Repeat("ab ", 5000) + "\\par\\fs24 next}",
       "a" + note + "\nnext"},
      {"runs of format beyond the bound", "{\\rtf1 " + Repeat("\\b x\\b0 y", kRtfMaxParagraphRuns) + "\\par next}",
       Repeat("xy", kRtfMaxParagraphRuns / 2) + note + "\nnext"},
  };
  for (const Row& row : rows) {
    QTextDocument doc;
    EXPECT_EQ(Read(row.rtf, doc), row.shown) << row.name;
  }

  QTextDocument paragraphs;
  // A hundred paragraphs too many: the count stops exactly at the bound, and the note joins the
  // last paragraph without taking one of its own.
  RtfToDocument("{\\rtf1 " + Repeat("x\\par ", kRtfMaxParagraphs + 100) + "}", paragraphs);
  EXPECT_EQ(paragraphs.blockCount(), kRtfMaxParagraphs);
  EXPECT_EQ(paragraphs.lastBlock().text().toStdString(), "x" + note);

  QTextDocument document;
  // Each paragraph is one character short of its own bound, so none is cut by itself and only the
  // bound of the document can act. The 3 added to the rounded-down quotient makes sure that the
  // input goes past it.
  const std::string paragraph = std::string(chars - 1, 'c') + "\\par ";
  RtfToDocument("{\\rtf1 " + Repeat(paragraph, static_cast<int>(kRtfMaxDocumentChars / (chars - 1)) + 3) + "}",
                document);
  // characterCount() includes one paragraph end per block; taking the blocks away leaves the
  // characters shown.
  const qsizetype shown = document.characterCount() - document.blockCount();
  // The note may come on top of the bound, and the lower limit of 99 percent shows that the cut is
  // not made too early.
  EXPECT_LE(shown, kRtfMaxDocumentChars + static_cast<qsizetype>(QString::fromUtf8(kRtfCutNote).size()));
  EXPECT_GT(shown, kRtfMaxDocumentChars * 99 / 100);
  EXPECT_TRUE(document.lastBlock().text().endsWith(QString::fromUtf8(kRtfCutNote)));
  EXPECT_EQ(FormatOf(document, QString::fromUtf8(kRtfCutNote)).fontWeight(), QFont::Normal);

  QTextDocument runs;
  // One paragraph has 200 bold and 200 plain letters, 400 runs. The full paragraphs use up the
  // document's bound, and the block after them holds nothing but the note.
  RtfToDocument("{\\rtf1 " + Repeat(Repeat("{\\b x}y", 200) + "\\par ", kRtfMaxDocumentRuns / 400 + 5) + "}", runs);
  EXPECT_EQ(runs.blockCount(), kRtfMaxDocumentRuns / 400 + 1) << "the runs' bound ends the document";
  EXPECT_TRUE(runs.lastBlock().text().toStdString() == note) << runs.lastBlock().text().toStdString();
}

// A font table defined again and again: only so many names are matched to the system's fonts.
TEST(RichEdit, RedefinedFontTablesMatchABoundedNumberOfNames) {
  std::string rtf = "{\\rtf1 ";
  for (int i = 0; i < 200; ++i) {
    // Each table gives font 0 a name not used before, as the number in it differs, so an answer
    // remembered for an earlier name cannot serve.
    rtf += "{\\fonttbl{\\f0 " + std::string(i < 100 ? "DejaVu Serif" : "DejaVu Sans Mono") + " " +
           std::to_string(i) + ";}}\\f0 w" + std::to_string(i) + " ";
  }
  QTextDocument doc;
  RtfToDocument(rtf + "}", doc);
  // The blank after the number belongs to the text and keeps a search such as "w1 " from stopping
  // at "w10".
  EXPECT_FALSE(FamilyOf(FormatOf(doc, "w0 ")).empty());
  EXPECT_EQ(FamilyOf(FormatOf(doc, "w199 ")), "") << "beyond the bound: the default font";
  // Past the bound only the font is given up; the text is still read to its end.
  EXPECT_TRUE(doc.toPlainText().endsWith(QStringLiteral("w199 ")));
}

TEST(RichEdit, LoadRtfReplacesThePreviousContent) {
  RichEdit edit;
  edit.LoadRtf(R"({\rtf1 first\par second})");
  edit.LoadRtf(DialogDocument("Общее", "Частное"));
  EXPECT_EQ(Shown(*edit.document()), "Общее<br>Частное");
  EXPECT_TRUE(FormatOf(*edit.document(), "Общее").fontItalic());
  // The view has to open at the start of the new text, not where the cursor was left by loading.
  EXPECT_EQ(edit.textCursor().position(), 0);
}

// Russian and Latin text needs no OpenType shaping; the editor lays its documents out without
// it, whatever fonts the document names.
TEST(RichEdit, LaysOutWithoutShapingTheTextThatNeedsNone) {
  RichEdit edit;
  edit.LoadRtf("{\\rtf1{\\fonttbl{\\f0 DejaVu Serif;}}\\f0\\b " + Escaped("Феху") + "\\b0  Fehu}");
  // A character format holds only what was set on it; resolve() fills in the rest from the
  // document's default font. The font checked is thus the one in effect, with the no-shaping flag
  // present and the family named by the document kept.
  const QFont font = FormatOf(*edit.document(), "Феху").font().resolve(edit.document()->defaultFont());
  EXPECT_TRUE(font.styleStrategy() & QFont::PreferNoShaping);
  EXPECT_EQ(font.family(), QStringLiteral("DejaVu Serif"));
}
