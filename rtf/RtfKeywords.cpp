/*
 * Turns the name of an RTF control word into the entry that says how the reader treats it. The
 * table is a compile-time constant, its order is checked during the build, and the lookup is a
 * binary search that returns a pointer into it, good for the program's whole run. Names must match
 * exactly, case included, so "Par" gives null although "par" is listed.
 */
#include "rtf/RtfKeywords.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

using K = RtfKind;
using W = RtfWord;

// Several names may share a character: page, par, row and sect all carry kRtfParagraphEnd, and
// cell and tab both carry a tab, so the character alone does not tell them apart.
constexpr RtfKeyword Symbol(std::string_view name, char16_t character) {
  return {name, K::Symbol, W::Character, character};
}
// Every such entry gets the same word, so code acting on W::Ignored needs no case per name.
constexpr RtfKeyword Skipped(std::string_view name) { return {name, K::Destination, W::Ignored}; }

// Sorted by name (checked below). Destinations whose text the program never shows are
// skipped whole; words absent here are ignored.
constexpr std::array kKeywords = {
    RtfKeyword{"ansicpg", K::Value, W::CodePage},
    Skipped("author"),
    RtfKeyword{"b", K::Toggle, W::Bold},
    RtfKeyword{"blue", K::Value, W::Blue},
    Symbol("bullet", 0x2022),
    Skipped("buptim"),
    Symbol("cell", u'\t'),
    RtfKeyword{"cf", K::Value, W::Color},
    RtfKeyword{"colortbl", K::Destination, W::ColorTable},
    Skipped("comment"),
    Skipped("creatim"),
    RtfKeyword{"deff", K::Value, W::DefaultFont},
    Skipped("doccomm"),
    Skipped("docvar"),
    Symbol("emdash", 0x2014),
    Symbol("emspace", 0x2003),
    Symbol("endash", 0x2013),
    Symbol("enspace", 0x2002),
    RtfKeyword{"f", K::Value, W::Font},
    Skipped("falt"),
    Skipped("fldinst"),
    RtfKeyword{"fonttbl", K::Destination, W::FontTable},
    Skipped("footer"),
    Skipped("footerf"),
    Skipped("footerl"),
    Skipped("footerr"),
    Skipped("footnote"),
    RtfKeyword{"fs", K::Value, W::FontSize},
    Skipped("ftncn"),
    Skipped("ftnsep"),
    Skipped("ftnsepc"),
    RtfKeyword{"green", K::Value, W::Green},
    Skipped("header"),
    Skipped("headerf"),
    Skipped("headerl"),
    Skipped("headerr"),
    RtfKeyword{"i", K::Toggle, W::Italic},
    Skipped("info"),
    Skipped("keywords"),
    Symbol("ldblquote", 0x201C),
    Symbol("line", 0x2028),
    Skipped("listoverridetable"),
    Skipped("listtable"),
    Symbol("lquote", 0x2018),
    Skipped("nonshppict"),
    Skipped("objdata"),
    Skipped("object"),
    Skipped("operator"),
    Symbol("page", kRtfParagraphEnd),
    Symbol("par", kRtfParagraphEnd),
    RtfKeyword{"pard", K::Flag, W::Pard},
    Skipped("pict"),
    RtfKeyword{"plain", K::Flag, W::Plain},
    Skipped("printim"),
    Skipped("private"),
    RtfKeyword{"qc", K::Flag, W::AlignCenter},
    RtfKeyword{"qj", K::Flag, W::AlignJustify},
    RtfKeyword{"ql", K::Flag, W::AlignLeft},
    Symbol("qmspace", 0x2005),
    RtfKeyword{"qr", K::Flag, W::AlignRight},
    Symbol("rdblquote", 0x201D),
    RtfKeyword{"red", K::Value, W::Red},
    Skipped("revtbl"),
    Skipped("revtim"),
    Symbol("row", kRtfParagraphEnd),
    Symbol("rquote", 0x2019),
    Skipped("rsidtbl"),
    Symbol("sect", kRtfParagraphEnd),
    RtfKeyword{"strike", K::Toggle, W::Strike},
    Skipped("stylesheet"),
    Skipped("subject"),
    Symbol("tab", u'\t'),
    Skipped("tc"),
    Skipped("template"),
    Skipped("title"),
    Skipped("txe"),
    RtfKeyword{"u", K::Value, W::Unicode},
    RtfKeyword{"uc", K::Value, W::UnicodeSkip},
    RtfKeyword{"ul", K::Toggle, W::Underline},
    RtfKeyword{"uld", K::Toggle, W::Underline},
    RtfKeyword{"uldb", K::Toggle, W::Underline},
    RtfKeyword{"ulnone", K::Flag, W::UnderlineNone},
    RtfKeyword{"ulw", K::Toggle, W::Underline},
    Skipped("userprops"),
    Skipped("xe"),
    Skipped("xmlnstbl"),
};

// Both the build-time check and the search use this order, so they cannot disagree. A prefix sorts
// before longer names: "ul", "uld", "uldb", "ulnone".
constexpr bool NameLess(const RtfKeyword& a, const RtfKeyword& b) { return a.name < b.name; }
// An entry out of place stops the build; otherwise the binary search could miss names that are
// listed. Equal neighbours pass, and the search would return the first.
static_assert(std::is_sorted(kKeywords.begin(), kKeywords.end(), NameLess));

// RTF's own format document limits a control word to 32 letters; a longer one is no keyword.
constexpr std::size_t kMaxKeywordLetters = 32;

}  // namespace

const RtfKeyword* FindRtfKeyword(std::string_view name) {
  // A name of exactly 32 letters is still looked up.
  if (name.size() > kMaxKeywordLetters) return nullptr;
  // NameLess compares names alone, so the kind and word here are fillers.
  const RtfKeyword key{name, K::Flag, W::Pard};
  // Finds the first entry not less than the name, which need not be equal: "bold" lands on
  // "bullet".
  const auto* it = std::lower_bound(kKeywords.begin(), kKeywords.end(), key, NameLess);
  // The end test comes first because a name past "xmlnstbl" leaves nothing to dereference.
  if (it == kKeywords.end() || it->name != name) return nullptr;
  return it;
}
