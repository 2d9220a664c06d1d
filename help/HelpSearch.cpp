#include "help/HelpSearch.h"

#include <algorithm>
#include <array>
#include <set>

namespace {

// Endings of Russian nouns, adjectives and verbs, the longest first so that «ами» goes before «и».
const std::array<const char16_t*, 46> Endings = {
    u"иями", u"ями", u"ами", u"ого", u"его", u"ому", u"ему", u"ыми", u"ими", u"ией", u"иях",
    u"ать",  u"ять", u"ить", u"еть", u"ах",  u"ях",  u"ов",  u"ев",  u"ей",  u"ой", u"ий",
    u"ый",   u"ая",  u"яя",  u"ое",  u"ее",  u"ые",  u"ие",  u"ую",  u"юю",  u"ом", u"ем",
    u"ам",   u"ям",  u"ию",  u"ия",  u"а",   u"я",   u"о",   u"е",   u"ы",   u"и",  u"у",
    u"ю",    u"ь"};

constexpr qsizetype ShortestStem = 3;

bool IsWordChar(QChar c) { return c.isLetterOrNumber(); }

// Calls `word(start, length)` for each run of letters and digits of `text`, in order.
template <class Word>
void ForEachWord(const QString& text, Word word) {
  qsizetype i = 0;
  while (i < text.size()) {
    while (i < text.size() && !IsWordChar(text[i])) ++i;
    const qsizetype start = i;
    while (i < text.size() && IsWordChar(text[i])) ++i;
    if (i > start) word(start, i - start);
  }
}

}  // namespace

QString FoldForSearch(const QString& text) {
  QString folded = text.toLower();
  folded.replace(u'ё', u'е');
  return folded;
}

QStringList SearchStems(const QString& query) {
  QStringList stems;
  const QString folded = FoldForSearch(query);
  ForEachWord(folded, [&](qsizetype start, qsizetype length) {
    QString word = folded.mid(start, length);
    for (const char16_t* ending : Endings) {
      const QString tail = QString::fromUtf16(ending);
      if (word.size() - tail.size() >= ShortestStem && word.endsWith(tail)) {
        word.chop(tail.size());
        break;
      }
    }
    if (!stems.contains(word)) stems << word;
  });
  return stems;
}

namespace {

// The index of the first stem that begins each word of `text` (folded), with the word's place;
// words that no stem begins are passed over.
template <class Found>
void ForEachMatch(const QString& text, const QStringList& stems, Found found) {
  const QString folded = FoldForSearch(text);  // the same length: folding maps one to one
  ForEachWord(folded, [&](qsizetype start, qsizetype length) {
    const QStringView word = QStringView(folded).mid(start, length);
    for (qsizetype s = 0; s < stems.size(); ++s) {
      if (word.startsWith(stems[s])) {
        found(s, THelpHit{start, length});
        break;
      }
    }
  });
}

}  // namespace

QList<THelpHit> FindStems(const QString& text, const QStringList& stems) {
  QList<THelpHit> hits;
  ForEachMatch(text, stems, [&](qsizetype, THelpHit hit) { hits.append(hit); });
  return hits;
}

bool MatchesAll(const QString& text, const QStringList& stems, int* hits) {
  if (stems.isEmpty()) return false;
  std::set<qsizetype> found;
  int count = 0;
  ForEachMatch(text, stems, [&](qsizetype stem, THelpHit) {
    found.insert(stem);
    ++count;
  });
  if (hits) *hits = count;
  return static_cast<qsizetype>(found.size()) == stems.size();
}
