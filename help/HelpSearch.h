// Full-text search of the help pages: Russian words matched by their beginnings, so that one
// form of a word finds the others, with «ё» read as «е» and case ignored.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// `text` as the search compares it: lower case, «ё» as «е».
QString FoldForSearch(const QString& text);

// The beginnings that the words of `query` are looked for by: each word folded and, when it
// is long enough to keep a stem of three letters, without a common Russian ending («руны»,
// «руну» and «руной» all give «рун»). Duplicates are dropped; the order stays.
QStringList SearchStems(const QString& query);

// A word of a text that begins with one of the stems: where it starts and how long it is.
struct THelpHit {
  qsizetype start = 0;
  qsizetype length = 0;
};

// Every word of `text` that begins with one of `stems`, in text order.
QList<THelpHit> FindStems(const QString& text, const QStringList& stems);

// True when every stem begins some word of `text`; `hits` then gets how many words matched.
bool MatchesAll(const QString& text, const QStringList& stems, int* hits = nullptr);
