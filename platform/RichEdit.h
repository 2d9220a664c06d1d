// The rich text view of the forms: our RTF reader builds the QTextDocument it shows.
#pragma once

#include <QTextEdit>

#include <string>
#include <string_view>

class QTextDocument;

// What the reader gives Qt's text layout, whose time grows with the square of a paragraph's
// length and of its runs of format. The program's own reports have paragraphs of a few
// thousand characters and a few runs each, and some hundred paragraphs. A character larger than
// the default 12 points counts as many as the square of how many times larger it is, and a line
// break as a line of 40 characters. A paragraph that crosses a bound is cut there and ends
// with kRtfCutNote; a document that crosses one ends there.
inline constexpr qsizetype kRtfMaxParagraphChars = 20000;
inline constexpr int kRtfMaxParagraphRuns = 500;
inline constexpr int kRtfMaxParagraphs = 20000;
inline constexpr qsizetype kRtfMaxDocumentChars = 1000000;
inline constexpr int kRtfMaxDocumentRuns = 20000;
inline constexpr const char* kRtfCutNote = "… (текст сокращён)";

// Replaces the content of `doc` with the RTF document `rtf`. Any input is read to an end:
// what cannot be understood is skipped, what crosses the bounds above is cut, nothing is thrown.
void RtfToDocument(std::string_view rtf, QTextDocument& doc);

class RichEdit : public QTextEdit {
  Q_OBJECT

public:
  explicit RichEdit(QWidget* parent = nullptr);

  // Shows the RTF document `rtf` in place of the previous content.
  void LoadRtf(const std::string& rtf);
};
