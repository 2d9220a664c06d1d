#include "platform/RichEdit.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "knowledge/Cp1251.h"
#include "rtf/RtfKeywords.h"
#include "rtf/RtfTokenizer.h"

namespace {

// Bounds that keep hostile input from costing more than it is worth.
constexpr std::size_t kMaxGroupDepth = 300;  // deeper groups share the innermost state
constexpr std::size_t kMaxFonts = 4096;
constexpr std::size_t kMaxColors = 4096;
constexpr qsizetype kMaxFontName = 256;
constexpr int kMaxUnicodeSkip = 16;
// Font names matched against the system's fonts per document; later names get the default
// family. Each match costs the system's font matching, and Qt keeps every name it was asked.
constexpr int kMaxMatchedFamilies = 64;


constexpr int kDefaultCodePage = 1251;   // what the program's own documents use, unnamed
constexpr int kDefaultHalfPoints = 24;   // RTF's size when a document gives no \fs
constexpr int kMaxHalfPoints = 3276;     // 1638 points, the largest size word processors offer

enum class Destination : std::uint8_t { Text, FontTable, ColorTable, Skip };

// The character and paragraph properties of one group.
struct State {
  Destination destination = Destination::Text;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int halfPoints = kDefaultHalfPoints;
  int font = -1;  // -1: the document's default font (\deff)
  int color = 0;  // index into the colour table; entry 0 is usually "automatic"
  int unicodeSkip = 1;
  Qt::Alignment alignment = Qt::AlignLeft;
};

void ResetCharacter(State& state) {
  state.bold = state.italic = state.underline = state.strike = false;
  state.halfPoints = kDefaultHalfPoints;
  state.font = -1;
  state.color = 0;
}

// Decodes 8-bit text: code page 1251 through the core's table, other Windows code pages
// through Qt where it has them, Latin-1 otherwise.
class CodePage {
public:
  void Select(int number) {
    if (number == number_) return;
    number_ = number;
    decoder_.reset();
    if (number == kDefaultCodePage) return;
    decoder_.emplace(QByteArray("windows-" + QByteArray::number(number)).constData());
    if (!decoder_->isValid()) decoder_.reset();
  }

  void Decode(std::string_view bytes, QString& out) {
    if (decoder_) {
      out.append((*decoder_)(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()))));
    } else if (number_ == kDefaultCodePage) {
      for (const char byte : bytes) {
        out.append(QChar(static_cast<char16_t>(Cp1251ToUnicode(static_cast<unsigned char>(byte)))));
      }
    } else {
      out.append(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
  }

private:
  int number_ = kDefaultCodePage;
  std::optional<QStringDecoder> decoder_;
};

// Old Windows names such as "Arial Cyr" were aliases of the plain family for one charset.
QString WithoutCharsetSuffix(const QString& name) {
  for (const char* suffix : {" Cyr", " CE", " Greek", " Tur", " Baltic"}) {
    if (name.endsWith(QLatin1String(suffix))) return name.chopped(qsizetype(qstrlen(suffix)));
  }
  return name;
}

// A family that exists on this system for a font the document names: the name itself, or
// the family the system's font matching substitutes for it; empty when there is none.
QString MatchFamily(const QString& name) {
  if (name.isEmpty() || QFontDatabase::hasFamily(name)) return name;
  const QString base = WithoutCharsetSuffix(name);
  if (QFontDatabase::hasFamily(base)) return base;
  QFont font(base);
  font.setStyleHint(QFont::AnyStyle);
  const QString actual = QFontInfo(font).family();
  return QFontDatabase::hasFamily(actual) ? actual : QString();
}

// The same, remembered for the run: asking the system's font matching costs about a
// millisecond a name, and every report names the same few fonts. A document that names more
// than the first few dozen names has the others matched afresh.
QString UsableFamily(const QString& name) {
  static QMutex lock;
  static QHash<QString, QString> known;
  {
    const QMutexLocker hold(&lock);
    const auto found = known.constFind(name);
    if (found != known.constEnd()) return *found;
  }
  const QString family = MatchFamily(name);
  const QMutexLocker hold(&lock);
  if (known.size() < kMaxMatchedFamilies) known.insert(name, family);
  return family;
}

// The printable character of a control symbol, or 0 for none.
char16_t SymbolCharacter(char symbol) {
  switch (symbol) {
    case '~': return 0x00A0;  // non-breaking space
    case '-': return 0x00AD;  // optional hyphen
    case '_': return 0x2011;  // non-breaking hyphen
    case '{': case '}': case '\\': return static_cast<char16_t>(symbol);
    default: return 0;
  }
}

// Builds the document from the tokens. Text is gathered into runs of one format and
// inserted run by run; paragraph formats are set once per paragraph.
class DocumentReader final : public RtfListener {
public:
  explicit DocumentReader(QTextDocument& doc) : cursor_(&doc) { states_.reserve(kMaxGroupDepth); }

  void Finish() {
    Flush();
    ApplyAlignment(paragraphAlignment_);
  }

  void OnGroupStart() override {
    skip_ = 0;
    if (states_.size() < kMaxGroupDepth) {
      states_.push_back(states_.back());
    } else {
      ++overflow_;
    }
  }

  void OnGroupEnd() override {
    skip_ = 0;
    Flush();
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    if (states_.size() == 1) return;
    if (Top().destination == Destination::FontTable) CommitFont();
    states_.pop_back();
  }

  void OnControlWord(std::string_view name, std::optional<std::int32_t> param) override {
    if (Skipping()) return;
    const RtfKeyword* keyword = FindRtfKeyword(name);
    if (keyword == nullptr) return;
    if (keyword->kind == RtfKind::Symbol) {
      Symbol(keyword->character);
      return;
    }
    if (keyword->word != RtfWord::Unicode) Flush();
    switch (keyword->kind) {
      case RtfKind::Flag: Flag(keyword->word); break;
      case RtfKind::Destination: EnterDestination(keyword->word); break;
      case RtfKind::Toggle: Toggle(keyword->word, !param || *param != 0); break;
      case RtfKind::Value: Value(keyword->word, param); break;
      case RtfKind::Symbol: break;
    }
  }

  void OnControlSymbol(char symbol) override {
    if (Skipping()) return;
    if (symbol == '*') {
      Top().destination = Destination::Skip;  // we act on no optional destination
    } else if (symbol == '\n') {
      Symbol(kRtfParagraphEnd);
    } else if (const char16_t character = SymbolCharacter(symbol)) {
      AppendCharacter(character);
    }
  }

  void OnHexByte(unsigned char byte) override {
    if (Skipping() || byte < 0x20) return;
    const char c = static_cast<char>(byte);
    AppendBytes(std::string_view(&c, 1));
  }

  void OnText(std::string_view bytes) override {
    const std::size_t skipped = std::min<std::size_t>(static_cast<std::size_t>(skip_), bytes.size());
    skip_ -= static_cast<int>(skipped);
    bytes.remove_prefix(skipped);
    if (bytes.empty()) return;
    switch (Top().destination) {
      case Destination::Text: AppendText(bytes); break;
      case Destination::FontTable: FontTableText(bytes); break;
      case Destination::ColorTable: ColorTableText(bytes); break;
      case Destination::Skip: break;
    }
  }

  // Binary data belongs to pictures and objects: nothing to show, but it may be the
  // character that stands in for a \uN.
  void OnBinary(std::string_view) override { static_cast<void>(Skipping()); }

private:
  State& Top() { return states_.back(); }
  const State& Top() const { return states_.back(); }

  // A token that stands in for the last \uN's character is dropped.
  bool Skipping() {
    if (skip_ == 0) return false;
    --skip_;
    return true;
  }

  void AppendBytes(std::string_view bytes) {
    if (Top().destination == Destination::Text) {
      AppendText(bytes);
    } else if (Top().destination == Destination::FontTable) {
      AppendFontBytes(bytes);
    }
  }

  void AppendCharacter(QStringView characters) {
    if (Top().destination == Destination::Text) {
      AppendCharacters(characters);
    } else if (Top().destination == Destination::FontTable) {
      AppendToFontName(characters);
    }
  }
  void AppendCharacter(char16_t character) { AppendCharacter(QStringView(&character, 1)); }

  void Symbol(char16_t character) {
    if (Top().destination != Destination::Text) return;
    if (character == kRtfParagraphEnd) {
      EndParagraph();
    } else {
      AppendCharacter(character);
    }
  }

  void Flag(RtfWord word) {
    State& state = Top();
    switch (word) {
      case RtfWord::Pard: state.alignment = Qt::AlignLeft; break;
      case RtfWord::Plain: ResetCharacter(state); break;
      case RtfWord::AlignLeft: state.alignment = Qt::AlignLeft; break;
      case RtfWord::AlignCenter: state.alignment = Qt::AlignHCenter; break;
      case RtfWord::AlignRight: state.alignment = Qt::AlignRight; break;
      case RtfWord::AlignJustify: state.alignment = Qt::AlignJustify; break;
      case RtfWord::UnderlineNone: state.underline = false; break;
      default: break;
    }
    if (state.destination == Destination::Text) paragraphAlignment_ = state.alignment;
  }

  void EnterDestination(RtfWord word) {
    State& state = Top();
    if (state.destination == Destination::Skip) return;
    if (word == RtfWord::FontTable) {
      state.destination = Destination::FontTable;
    } else if (word == RtfWord::ColorTable) {
      state.destination = Destination::ColorTable;
    } else {
      state.destination = Destination::Skip;
    }
  }

  void Toggle(RtfWord word, bool on) {
    State& state = Top();
    switch (word) {
      case RtfWord::Bold: state.bold = on; break;
      case RtfWord::Italic: state.italic = on; break;
      case RtfWord::Underline: state.underline = on; break;
      case RtfWord::Strike: state.strike = on; break;
      default: break;
    }
  }

  void Value(RtfWord word, std::optional<std::int32_t> param) {
    State& state = Top();
    const std::int32_t value = param.value_or(0);
    switch (word) {
      case RtfWord::CodePage: codePage_.Select(value); break;
      case RtfWord::Red: ColorComponent(red_, value); break;
      case RtfWord::Green: ColorComponent(green_, value); break;
      case RtfWord::Blue: ColorComponent(blue_, value); break;
      case RtfWord::Color: state.color = std::max(value, -1); break;
      case RtfWord::DefaultFont: defaultFont_ = value; break;
      case RtfWord::Font: SelectFont(value); break;
      case RtfWord::FontSize:
        state.halfPoints = value > 0 ? std::min(value, kMaxHalfPoints) : kDefaultHalfPoints;
        break;
      case RtfWord::Unicode: if (param) Unicode(value); break;
      case RtfWord::UnicodeSkip: state.unicodeSkip = std::clamp(value, 0, kMaxUnicodeSkip); break;
      default: break;
    }
  }

  // \uN: a signed 16-bit value in RTF (surrogate halves pair up in the text); larger values
  // are taken as code points.
  void Unicode(std::int32_t value) {
    const std::int64_t code = value < 0 ? std::int64_t{value} + 65536 : value;
    if (code < 0 || code > 0x10FFFF) {
      AppendCharacter(char16_t{0xFFFD});
    } else if (code > 0xFFFF) {
      const auto codePoint = static_cast<char32_t>(code);
      AppendCharacter(QString::fromUcs4(&codePoint, 1));
    } else if (code >= 0x20) {
      AppendCharacter(static_cast<char16_t>(code));
    }
    skip_ = Top().unicodeSkip;
  }

  // Bounds ----------------------------------------------------------------------------------

  enum class Cut { None, Paragraph, Document };

  // What a character costs: characters larger than the default size count as many as the
  // area they take, so that the bounds also bound a paragraph's height (Qt's layout of a
  // very tall paragraph does not end); a line break costs as much as a line of characters.
  qsizetype Weight() const {
    const qsizetype times = std::max(1, (Top().halfPoints + kDefaultHalfPoints - 1) / kDefaultHalfPoints);
    return times * times;
  }
  static constexpr qsizetype kLineBreakChars = 40;

  qsizetype Room() const {
    return std::min(kRtfMaxParagraphChars - paragraphCost_, kRtfMaxDocumentChars - documentCost_) - pendingCost_;
  }

  // Text bytes of the document, decoded; never many more than the paragraph has room for.
  void AppendText(std::string_view bytes) {
    if (cut_ != Cut::None) return;
    // A byte is one character or part of one: a few more bytes than the room are enough to
    // tell that the paragraph overflows.
    const auto room = static_cast<std::size_t>(Room() / Weight()) + 1;
    const qsizetype before = pending_.size();
    codePage_.Decode(bytes.substr(0, std::min(bytes.size(), room * 4)), pending_);
    pendingCost_ += (pending_.size() - before) * Weight();
    if (Room() >= 0) return;
    const qsizetype excess = (-Room() + Weight() - 1) / Weight();
    pending_.chop(std::min(excess, pending_.size()));
    CutHere();
  }

  void AppendCharacters(QStringView characters) {
    if (cut_ != Cut::None) return;
    const qsizetype each = characters.size() == 1 && characters[0] == QChar::LineSeparator ? kLineBreakChars : 1;
    const qsizetype cost = each * characters.size() * Weight();
    if (cost > Room()) {
      CutHere();
      return;
    }
    pending_.append(characters);
    pendingCost_ += cost;
  }

  // Ends what may be shown of the paragraph, or of the document when that has no room left,
  // with the note, in the document's plain format so that it can be seen.
  void CutHere() {
    const bool document = kRtfMaxDocumentChars - documentCost_ - paragraphCost_ - pendingCost_ <
                          kRtfMaxParagraphChars - paragraphCost_ - pendingCost_;
    CutHere(document ? Cut::Document : Cut::Paragraph);
  }

  // Ends what may be shown of the paragraph (or the document) with the note, in the
  // document's plain format so that it can be seen.
  void CutHere(Cut cut) {
    InsertPending();
    State plain;
    cursor_.insertText(QString::fromUtf8(kRtfCutNote), CharFormat(plain));
    cut_ = cut;
  }

  // Paragraphs ----------------------------------------------------------------------------

  void EndParagraph() {
    Flush();
    if (cut_ == Cut::Document) return;
    if (++paragraphs_ >= kRtfMaxParagraphs) {
      CutHere(Cut::Document);
      return;
    }
    cut_ = Cut::None;
    documentCost_ += paragraphCost_ + kLineBreakChars * Weight();
    paragraphCost_ = 0;
    paragraphRuns_ = 0;
    ApplyAlignment(Top().alignment);
    cursor_.insertBlock(cursor_.blockFormat(), CharFormat());
    paragraphAlignment_ = Top().alignment;
  }

  void ApplyAlignment(Qt::Alignment alignment) {
    QTextBlockFormat format = cursor_.blockFormat();
    if (format.alignment() == alignment) return;
    format.setAlignment(alignment);
    cursor_.setBlockFormat(format);
  }

  void Flush() {
    if (pending_.isEmpty()) return;
    if (paragraphRuns_ == kRtfMaxParagraphRuns || documentRuns_ == kRtfMaxDocumentRuns) {
      pending_.clear();
      pendingCost_ = 0;
      CutHere(documentRuns_ == kRtfMaxDocumentRuns ? Cut::Document : Cut::Paragraph);
      return;
    }
    InsertPending();
  }

  void InsertPending() {
    if (pending_.isEmpty()) return;
    cursor_.insertText(pending_, CharFormat());
    paragraphCost_ += pendingCost_;
    pendingCost_ = 0;
    ++paragraphRuns_;
    ++documentRuns_;
    pending_.clear();
    paragraphAlignment_ = Top().alignment;
  }

  QTextCharFormat CharFormat() { return CharFormat(Top()); }

  QTextCharFormat CharFormat(const State& state) {
    QTextCharFormat format;
    format.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(state.italic);
    format.setFontUnderline(state.underline);
    format.setFontStrikeOut(state.strike);
    format.setFontPointSize(state.halfPoints / 2.0);
    const QString family = FontFamily(state.font < 0 ? defaultFont_ : state.font);
    if (!family.isEmpty()) format.setFontFamilies(QStringList{family});
    const QColor color = ColorAt(state.color);
    if (color.isValid()) format.setForeground(color);
    return format;
  }

  // Fonts ---------------------------------------------------------------------------------

  void SelectFont(std::int32_t number) {
    if (Top().destination == Destination::FontTable) {
      CommitFont();
      fontNumber_ = number;
    } else {
      Top().font = number;
    }
  }

  void FontTableText(std::string_view bytes) {
    for (std::size_t end = bytes.find(';'); end != std::string_view::npos; end = bytes.find(';')) {
      AppendFontBytes(bytes.substr(0, end));
      CommitFont();
      bytes.remove_prefix(end + 1);
    }
    AppendFontBytes(bytes);
  }

  void AppendFontBytes(std::string_view bytes) {
    if (fontName_.size() >= kMaxFontName) return;
    codePage_.Decode(bytes.substr(0, static_cast<std::size_t>(kMaxFontName)), fontName_);
  }

  void AppendToFontName(QStringView characters) {
    if (fontName_.size() < kMaxFontName) fontName_.append(characters);
  }

  void CommitFont() {
    const QString name = fontName_.left(kMaxFontName).trimmed();
    fontName_.clear();
    if (name.isEmpty()) return;
    if (fonts_.size() < kMaxFonts || fonts_.count(fontNumber_) > 0) fonts_[fontNumber_] = name;
  }

  QString FontFamily(int number) {
    const auto font = fonts_.find(number);
    if (font == fonts_.end()) return {};
    auto family = families_.find(font->second);
    if (family == families_.end()) {
      if (families_.size() >= kMaxMatchedFamilies) return {};
      family = families_.insert(font->second, UsableFamily(font->second));
    }
    return *family;
  }

  // Colours -------------------------------------------------------------------------------

  // An invalid colour for "automatic", a missing entry and a negative index.
  QColor ColorAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= colors_.size()) return {};
    return colors_[static_cast<std::size_t>(index)];
  }

  void ColorComponent(int& component, std::int32_t value) {
    if (Top().destination != Destination::ColorTable) return;
    component = std::clamp(value, 0, 255);
    colorGiven_ = true;
  }

  void ColorTableText(std::string_view bytes) {
    for (const char c : bytes) {
      if (c != ';') continue;
      if (colors_.size() < kMaxColors) {
        colors_.push_back(colorGiven_ ? QColor(red_, green_, blue_) : QColor());
      }
      red_ = green_ = blue_ = 0;
      colorGiven_ = false;
    }
  }

  QTextCursor cursor_;
  std::vector<State> states_{State{}};
  std::size_t overflow_ = 0;  // groups opened beyond kMaxGroupDepth
  int skip_ = 0;              // tokens still to drop after \uN
  CodePage codePage_;
  QString pending_;           // text not yet inserted, all in the format of Top()
  Qt::Alignment paragraphAlignment_ = Qt::AlignLeft;
  Cut cut_ = Cut::None;       // what is cut: the rest of the paragraph, or of the document
  qsizetype pendingCost_ = 0;    // what pending_ costs (see Weight)
  qsizetype paragraphCost_ = 0;  // what the text inserted into the paragraph cost
  int paragraphRuns_ = 0;
  int documentRuns_ = 0;
  int paragraphs_ = 0;
  qsizetype documentCost_ = 0;   // the same for the paragraphs before this one

  std::map<int, QString> fonts_;    // font number -> name from the font table
  QHash<QString, QString> families_;  // font name -> family used for it
  int defaultFont_ = 0;
  int fontNumber_ = 0;
  QString fontName_;

  std::vector<QColor> colors_;
  int red_ = 0;
  int green_ = 0;
  int blue_ = 0;
  bool colorGiven_ = false;
};

}  // namespace

void RtfToDocument(std::string_view rtf, QTextDocument& doc) {
  const bool undo = doc.isUndoRedoEnabled();
  doc.setUndoRedoEnabled(false);
  doc.clear();
  DocumentReader reader(doc);
  QTextCursor edit(&doc);
  edit.beginEditBlock();  // one layout pass for the whole document
  TokenizeRtf(rtf, reader);
  reader.Finish();
  edit.endEditBlock();
  doc.setUndoRedoEnabled(undo);
}

RichEdit::RichEdit(QWidget* parent) : QTextEdit(parent) {
  // Russian and Latin text needs no OpenType shaping to read right; without it a report's
  // pages are laid out in two thirds of the time. Scripts that do need shaping still get it.
  QFont strategy;
  strategy.setStyleStrategy(QFont::PreferNoShaping);
  setFont(strategy);
}

void RichEdit::LoadRtf(const std::string& rtf) {
  RtfToDocument(rtf, *document());
  setTextCursor(QTextCursor(document()));
}
