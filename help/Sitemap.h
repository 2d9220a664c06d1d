// The contents and index of a help file (.hhc/.hhk sitemaps) as a tree of entries, and where a
// link inside the help file leads. Pure text functions: no Qt, no help-file library.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One `<OBJECT type="text/sitemap">` of a sitemap: its Name and Local parameters, exactly as
// written apart from the five basic HTML entities, and the entries of the `<UL>` that follows.
struct SitemapEntry {
  std::string name;
  std::string local;
  std::vector<SitemapEntry> children;
};

// Deeper `<UL>` levels than this are read as entries of the deepest level kept.
inline constexpr std::size_t kSitemapMaxDepth = 64;

// Reads a sitemap tolerantly: unknown tags, stray `</UL>`, unclosed quotes, parameters without
// a name and objects of other types are passed over. Never fails; bad input yields less.
std::vector<SitemapEntry> ParseSitemap(std::string_view text);

// Where a link found in the help file leads.
struct HelpTarget {
  enum class Kind {
    Inside,    // a page or picture of this help file: `path` ("/dir/page.html"), `fragment`
    External,  // a web address (http or https) to hand to the system: `path` is the address
    Refused    // anything else: other schemes, other files, paths that climb out of the file
  };
  Kind kind = Kind::Refused;
  std::string path;
  std::string fragment;
};

// Resolves `link` as written in the page `basePath` (a path inside the file such as
// "/sub/page.html"; "/" for the sitemaps) of the help file named `fileName` ("Velanta.chm").
// Relative links are resolved against the base page's folder; "ms-its:" and "mk:@MSITStore:"
// links are followed only when they name this same file.
HelpTarget ResolveHelpLink(std::string_view basePath, std::string_view link,
                           std::string_view fileName);
