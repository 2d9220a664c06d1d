/*
 * Tests the two halves of reading a help file's contents: ParseSitemap turns loose HTML lists into
 * a tree of entries, and ResolveHelpLink decides where a link on a page leads. Trees are compared
 * as short text made by Shape, so a case is one input and one readable line. Bad markup must still
 * give a usable tree, while a link that leaves the help file must be refused or marked external.
 */
#include "help/Sitemap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One entry as help files write it, with the LI left unclosed. The values go in unescaped, so a
// quote or an ampersand in them would be read as markup.
std::string Object(const std::string& name, const std::string& local) {
  return R"(<LI><OBJECT type="text/sitemap"><param name="Name" value=")" + name +
         R"("><param name="Local" value=")" + local + R"("></OBJECT>)";
}

// The tree as text: "name=local" per entry, children in parentheses.
std::string Shape(const std::vector<SitemapEntry>& entries) {
  // Siblings are parted by a blank, so A with child B and a sibling D reads "A=a.html(B=b.html)
  // D=d.html".
  std::string out;
  for (const SitemapEntry& entry : entries) {
    if (!out.empty()) out += ' ';
    out += entry.name + "=" + entry.local;
    if (!entry.children.empty()) out += "(" + Shape(entry.children) + ")";
  }
  return out;
}

// An empty list has depth 0 and entries without children depth 1.
std::size_t Depth(const std::vector<SitemapEntry>& entries) {
  std::size_t deepest = 0;
  for (const SitemapEntry& entry : entries) deepest = std::max(deepest, 1 + Depth(entry.children));
  return deepest;
}

// `shape` is the tree in the form Shape gives, and "" means that no entry was found.
struct SitemapCase {
  const char* what;
  std::string text;
  std::string shape;
};

TEST(Sitemap, ReadsTreesAndToleratesBadInput) {
  // Faults are contained where they occur. A value without its closing quote ends at the tag's
  // ">", so the next param is still read. Surplus closing tags are ignored, so B after them is a
  // top entry. An object cut off by the end of the text still counts, with Local empty. Entities
  // are decoded in values: "&#65;&lt;" gives "A<".
  const SitemapCase cases[] = {
      {"nesting by UL",
       "<UL>" + Object("A", "a.html") + "<UL>" + Object("B", "b.html") + Object("C", "c.html") +
           "</UL>" + Object("D", "d.html") + "</UL>",
       "A=a.html(B=b.html C=c.html) D=d.html"},
      {"the object of the file's properties is not an entry",
       R"(<OBJECT type="text/site properties"><param name="Name" value="X"></OBJECT><UL>)" +
           Object("A", "a.html") + "</UL>",
       "A=a.html"},
      {"more </UL> than <UL>",
       "</UL></UL><UL>" + Object("A", "a") + "</UL></UL></ul>" + Object("B", "b"), "A=a B=b"},
      {"a missing closing quote ends the value at the tag's end",
       R"(<UL><OBJECT type="text/sitemap"><param name="Name" value="Руны><param name="Local" value="r.html"></OBJECT></UL>)",
       "Руны=r.html"},
      {"a param without a name is passed over",
       R"(<UL><OBJECT type="text/sitemap"><param value="X"><param name="Name" value="A"><param name=""><param name="Local" value="a"></OBJECT></UL>)",
       "A=a"},
      {"empty Name and Local are kept empty",
       "<UL>" + Object("", "a.html") + Object("B", "") + "</UL>", "=a.html B="},
      {"case, unquoted and single-quoted values, entities",
       R"(<ul><li><object TYPE='text/sitemap'><PARAM NAME=name VALUE='Tom &amp; Jerry &#65;&lt;'><Param Name="LOCAL" Value=x.html></object></ul>)",
       "Tom & Jerry A<=x.html"},
      {"comments hide what they hold",
       "<UL><!-- " + Object("Hidden", "h") + " -->" + Object("A", "a") + "</UL>", "A=a"},
      {"an object left open at the end still counts",
       R"(<UL><OBJECT type="text/sitemap"><param name="Name" value="A">)", "A="},
      {"the first Name and Local win",
       R"(<OBJECT type="text/sitemap"><param name="Name" value="A"><param name="Local" value="a"><param name="Name" value="B"><param name="Local" value="b"></OBJECT>)",
       "A=a"},
      {"text that is no sitemap", "plain text < 3 > 2 <<< >>> & &#; &#99999999;", ""},
      {"empty text", "", ""},
      {"a tag cut at the end", R"(<UL><OBJECT type="text/sitemap"><param name="Name" value="A)",
       "A="},
  };
  for (const SitemapCase& c : cases) EXPECT_EQ(Shape(ParseSitemap(c.text)), c.shape) << c.what;
}

TEST(Sitemap, CapsTheDepthOfNestedLists) {
  std::string text;
  // Each list opens after an entry, so it holds that entry's children, and the text asks for a
  // tree a thousand levels deep.
  for (int i = 0; i < 1000; ++i) text += "<UL>" + Object("E", "e.html");
  for (int i = 0; i < 1000; ++i) text += "</UL>";
  text += Object("Last", "last.html");
  const std::vector<SitemapEntry> tree = ParseSitemap(text);
  // Shape and Depth call themselves once per level, as code that walks such a tree is likely to.
  // The cap bounds that recursion whatever the file holds.
  EXPECT_LE(Depth(tree), kSitemapMaxDepth);
  // The two are the outermost "E", with the nested lists under it, and "Last". A failure stops the
  // test here, before back() is called on a tree that may be empty.
  ASSERT_EQ(tree.size(), 2u);  // the closing tags balance again: "Last" is a top entry
  EXPECT_EQ(tree.back().name, "Last");
}

// `base` is the path of the page that holds the link. For a refused link the path and fragment
// must both be empty.
struct LinkCase {
  const char* base;
  const char* link;
  HelpTarget::Kind kind;
  const char* path;
  const char* fragment;
};

TEST(Sitemap, ResolvesLinksInsideTheFileOnly) {
  using K = HelpTarget::Kind;
  // Relative links start from the page's folder: "../style.css" on /runes/fehu.html gives
  // /style.css. A ".." that climbs above the root is refused, not cut back to the root. A query is
  // dropped, and backslashes count as slashes. In ms-its links the file's folder and letter case
  // don't matter, so "C:\Help\velanta.CHM" is this file, but Other.chm is refused. External links
  // keep their spelling, capitals included.
  const LinkCase cases[] = {
      {"/", "index.html", K::Inside, "/index.html", ""},
      {"/runes/fehu.html", "uruz.html", K::Inside, "/runes/uruz.html", ""},
      {"/runes/fehu.html", "../style.css", K::Inside, "/style.css", ""},
      {"/runes/fehu.html", "/index.html#top", K::Inside, "/index.html", "top"},
      {"/runes/fehu.html", "#meaning", K::Inside, "/runes/fehu.html", "meaning"},
      {"/a.html", "./b/./c.html?x=1", K::Inside, "/b/c.html", ""},
      {"/a.html", "pics\\rune.png", K::Inside, "/pics/rune.png", ""},
      {"/a.html", "  b.html  ", K::Inside, "/b.html", ""},
      {"/a.html", "ms-its:Velanta.chm::/b.html", K::Inside, "/b.html", ""},
      {"/a.html", "MS-ITS:C:\\Help\\velanta.CHM::/b.html#x", K::Inside, "/b.html", "x"},
      {"/a.html", "mk:@MSITStore:Velanta.chm::/b.html", K::Inside, "/b.html", ""},
      {"/a.html", "https://example.org/", K::External, "https://example.org/", ""},
      {"/a.html", "HTTP://example.org/x", K::External, "HTTP://example.org/x", ""},
      {"/a.html", "../a.html", K::Refused, "", ""},
      {"/runes/a.html", "../../etc/passwd", K::Refused, "", ""},
      {"/a.html", "/../a.html", K::Refused, "", ""},
      {"/a.html", "ms-its:Other.chm::/b.html", K::Refused, "", ""},
      {"/a.html", "ms-its:Velanta.chm::/../x", K::Refused, "", ""},
      {"/a.html", "ms-its:Velanta.chm", K::Refused, "", ""},
      {"/a.html", "file:///etc/passwd", K::Refused, "", ""},
      {"/a.html", "javascript:alert(1)", K::Refused, "", ""},
      {"/a.html", "mailto:a@b.c", K::Refused, "", ""},
      {"/a.html", "C:\\Windows\\win.ini", K::Refused, "", ""},
      {"/a.html", "", K::Refused, "", ""},
      {"/a.html", "?query", K::Refused, "", ""},
      {"/a.html", ".", K::Refused, "", ""},
  };
  for (const LinkCase& c : cases) {
    // The last argument is the name of the open help file, which ms-its and mk links are matched
    // against.
    const HelpTarget target = ResolveHelpLink(c.base, c.link, "Velanta.chm");
    EXPECT_EQ(target.kind, c.kind) << c.base << " + " << c.link;
    EXPECT_EQ(target.path, c.path) << c.base << " + " << c.link;
    // The fragment comes without its "#", and is empty when the link has none.
    EXPECT_EQ(target.fragment, c.fragment) << c.base << " + " << c.link;
  }
}

}  // namespace
