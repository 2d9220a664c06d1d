// Reading a PDF back as its reader would: its text through poppler's pdftotext, its
// properties through pdfinfo.
#pragma once

#include <cstdio>
#include <string>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The output of a command line, read whole.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The text of a PDF as pdftotext reads it, every run of white space made one space.
inline QString PdfText(const std::string& file) {
  return QString::fromStdString(CommandOutput("pdftotext -enc UTF-8 '" + file + "' -"))
      .replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

// One field of pdfinfo's report ("Pages", "Title", "Creator", "Page size").
inline QString PdfInfo(const std::string& file, const QString& field) {
  const QStringList lines = QString::fromStdString(CommandOutput("pdfinfo -enc UTF-8 '" + file + "'")).split(u'\n');
  for (const QString& line : lines) {
    if (line.startsWith(field + u':')) return line.mid(field.size() + 1).trimmed();
  }
  return {};
}

