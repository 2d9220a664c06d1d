// The rich text view of the forms: our RTF reader builds the QTextDocument it shows.
#pragma once

#include <QTextEdit>

#include <string>
#include <string_view>

class QTextDocument;

// Replaces the content of `doc` with the RTF document `rtf`. Any input is read to an end:
// what cannot be understood is skipped, nothing is thrown.
void RtfToDocument(std::string_view rtf, QTextDocument& doc);

class RichEdit : public QTextEdit {
  Q_OBJECT

public:
  explicit RichEdit(QWidget* parent = nullptr);

  // Shows the RTF document `rtf` in place of the previous content.
  void LoadRtf(const std::string& rtf);
};
