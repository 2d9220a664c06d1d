// The committed help file against its sources: compiled from the sources as they are now, and
// every page, picture and link of the sources present.
#include "knowledge/Templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const fs::path kSources = fs::path(VELANTA_SOURCE_DIR) / "resources" / "help";
const fs::path kChecksum = fs::path(VELANTA_SOURCE_DIR) / "resources" / "Velanta.chm.sha256";

std::string Slurp(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// FIPS 180-4 SHA-256, enough for the checksum that tools/build_help.sh writes with sha256sum.
class Sha256 {
public:
  void Add(std::string_view data) {
    for (char c : data) {
      block_[used_++] = static_cast<std::uint8_t>(c);
      if (used_ == 64) Compress();
    }
    bits_ += std::uint64_t{data.size()} * 8;
  }

  std::string Hex() {
    const std::uint64_t bits = bits_;
    Add(std::string(1, '\x80'));
    while (used_ != 56) Add(std::string(1, '\0'));
    for (int i = 7; i >= 0; --i) Add(std::string(1, static_cast<char>(bits >> (8 * i))));
    std::ostringstream out;
    out << std::hex;
    for (std::uint32_t word : h_)
      for (int i = 3; i >= 0; --i)
        out << ((word >> (8 * i + 4)) & 0xF) << ((word >> (8 * i)) & 0xF);
    return out.str();
  }

private:
  static std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

  void Compress() {
    static constexpr std::uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = std::uint32_t{block_[4 * i]} << 24 | std::uint32_t{block_[4 * i + 1]} << 16 |
             std::uint32_t{block_[4 * i + 2]} << 8 | block_[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
      const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::array<std::uint32_t, 8> v = h_;
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t s1 = Rotr(v[4], 6) ^ Rotr(v[4], 11) ^ Rotr(v[4], 25);
      const std::uint32_t t1 = v[7] + s1 + ((v[4] & v[5]) ^ (~v[4] & v[6])) + k[i] + w[i];
      const std::uint32_t s0 = Rotr(v[0], 2) ^ Rotr(v[0], 13) ^ Rotr(v[0], 22);
      const std::uint32_t t2 = s0 + ((v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]));
      v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
    }
    for (int i = 0; i < 8; ++i) h_[i] += v[i];
    used_ = 0;
  }

  std::array<std::uint32_t, 8> h_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<std::uint8_t, 64> block_{};
  std::size_t used_ = 0;
  std::uint64_t bits_ = 0;
};

std::string Sha256Hex(std::string_view data) {
  Sha256 sha;
  sha.Add(data);
  return sha.Hex();
}

// Every file of the help sources, by path relative to resources/help, in byte order.
std::vector<std::string> SourceFiles() {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(kSources))
    if (entry.is_regular_file())
      files.push_back(entry.path().lexically_relative(kSources).generic_string());
  std::sort(files.begin(), files.end());
  return files;
}

// The checksum as tools/build_help.sh computes it.
std::string SourcesChecksum() {
  std::string listing;
  for (const std::string& file : SourceFiles())
    listing += Sha256Hex(Slurp(kSources / file)) + "  " + file + "\n";
  return Sha256Hex(listing);
}

bool EndsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A menu caption as shown: "&x" shows x, "&&" shows "&".
std::string MenuText(const std::string& caption) {
  std::string text;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    text += caption[i];
  }
  return text;
}

TEST(HelpFile, Sha256MatchesKnownDigests) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex(std::string(1000, 'a')),
            "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

TEST(HelpFile, CompiledFromTheCurrentSources) {
  std::string recorded = Slurp(kChecksum);
  recorded.erase(recorded.find_last_not_of(" \r\n") + 1);
  EXPECT_EQ(recorded, SourcesChecksum()) << "resources/help/ changed since resources/Velanta.chm "
                                            "was compiled: run tools/build_help.sh";
}

// Every page, picture and style sheet of the sources is in the project's list of files, and
// every file that list names exists.
TEST(HelpFile, ProjectListsEverySource) {
  const std::string project = Slurp(kSources / "Velanta.hhp");
  const std::string files = project.substr(project.find("[FILES]") + 7);
  std::set<std::string> listed;
  std::istringstream lines(files);
  for (std::string line; std::getline(lines, line);) {
    line.erase(line.find_last_not_of(" \r") + 1);
    if (line.empty()) continue;
    listed.insert(line);
    EXPECT_TRUE(fs::is_regular_file(kSources / line)) << line;
  }
  for (const std::string& file : SourceFiles()) {
    const bool projectFile =
        EndsWith(file, ".hhp") || EndsWith(file, ".hhc") || EndsWith(file, ".hhk");
    if (!projectFile) {
      EXPECT_EQ(listed.count(file), 1u) << file << " is not in Velanta.hhp";
    }
  }
}

// The values of the attributes `name`="..." in an HTML text, in order (the pages quote them).
std::vector<std::string> AttributeValues(const std::string& text, const std::string& name) {
  std::vector<std::string> values;
  const std::string opening = name + "=\"";
  for (std::size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at)) {
    at += opening.size();
    const std::size_t close = text.find('"', at);
    if (close == std::string::npos) break;
    values.push_back(text.substr(at, close - at));
  }
  return values;
}

// Links, pictures and style sheets in the pages and Locals in the sitemaps name files of the
// sources, so the compiled file holds them.
TEST(HelpFile, EveryLinkNamesASource) {
  for (const std::string& file : SourceFiles()) {
    const bool page = EndsWith(file, ".html");
    if (!page && !EndsWith(file, ".hhc") && !EndsWith(file, ".hhk")) continue;
    const std::string text = Slurp(kSources / file);
    std::vector<std::string> targets = AttributeValues(text, page ? "href" : "value");
    if (page) {
      const std::vector<std::string> sources = AttributeValues(text, "src");
      targets.insert(targets.end(), sources.begin(), sources.end());
    }
    for (std::string target : targets) {
      target = target.substr(0, target.find('#'));
      if (target.empty() || target.rfind("http", 0) == 0) continue;
      if (!page && !EndsWith(target, ".html")) continue;  // a Name, not a Local
      const fs::path resolved = (kSources / file).parent_path() / target;
      EXPECT_TRUE(fs::is_regular_file(resolved.lexically_normal())) << file << " → " << target;
    }
  }
}

// A text as the pages write it.
std::string HtmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

// A position's meaning as its spread's page lists it: "<b>Прошлое</b> — что было".
std::string MeaningItem(const std::string& meaning) {
  const std::string dash = " — ";
  const std::size_t at = meaning.find(dash);
  if (at == std::string::npos) return "<li>" + HtmlEscaped(meaning) + "</li>";
  return "<li><b>" + HtmlEscaped(meaning.substr(0, at)) + "</b>" + dash +
         HtmlEscaped(meaning.substr(at + dash.size())) + "</li>";
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

// The spreads pages describe the spreads that ship: each is listed, has a page in the contents,
// and its page shows as many positions as the spread has and every position's meaning.
TEST(HelpFile, DescribesEveryShippedSpread) {
  TRuneDeskTpls spreads;
  LoadTemplates(VELANTA_SOURCE_DIR "/resources/knowledge/templates.txt", spreads);
  ASSERT_GE(spreads.items.size(), 8u);
  const std::string list = Slurp(kSources / "spreads.html");
  const std::string contents = Slurp(kSources / "Velanta.hhc");
  std::map<std::string, std::string> pages;  // spread name -> its page
  for (const std::string& link : AttributeValues(list, "href")) {
    if (link.rfind("spreads/", 0) != 0) continue;
    const std::size_t text = list.find("\">", list.find("href=\"" + link + "\"")) + 2;
    pages[list.substr(text, list.find("</a>", text) - text)] = link;
  }
  for (const TRuneDeskTpl& spread : spreads.items) {
    const std::string name = MenuText(spread.name);
    EXPECT_NE(list.find(">" + name + "</a>"), std::string::npos)
        << name << " is missing from spreads.html";
    EXPECT_NE(contents.find("value=\"" + name + "\""), std::string::npos)
        << name << " is missing from the contents";

    ASSERT_EQ(pages.count(name), 1u) << name;
    const std::string page = Slurp(kSources / pages[name]);
    EXPECT_EQ(Count(page, "<td class=\"rune\""), spread.positions.size()) << name;
    for (const std::string& meaning : spread.meanings)
      EXPECT_NE(page.find(MeaningItem(meaning)), std::string::npos) << name << ": " << meaning;
  }
}

// The runes page names every rune as the values source names it ("!N=name"), with its number.
TEST(HelpFile, NamesEveryRune) {
  std::map<int, std::string> names;
  std::istringstream values(Slurp(VELANTA_SOURCE_DIR "/resources/knowledge/values.txt"));
  for (std::string line; std::getline(values, line);)
    if (line.size() > 2 && line[0] == '!' && line.find('=') != std::string::npos)
      names[std::stoi(line.substr(1))] = line.substr(line.find('=') + 1);
  ASSERT_EQ(names.size(), 25u);
  const std::string page = Slurp(kSources / "runes.html");
  for (const auto& [number, name] : names) {
    const std::size_t at = page.find("<td align=\"right\">" + std::to_string(number) + "</td>");
    ASSERT_NE(at, std::string::npos) << number;
    EXPECT_EQ(page.find("<b>" + HtmlEscaped(name) + "</b>", at), page.find("<b>", at))
        << number << " " << name;
  }
}

// Every rune has its page, linked from the runes page, and the page opens its readings with the
// keyword lines the rune's texts now have (tools/rune_pages.py writes the pages from the texts).
TEST(HelpFile, EveryRuneHasAPageAsItsTextsAreNow) {
  std::map<std::string, std::string> texts;  // "[6" -> text
  std::istringstream values(Slurp(VELANTA_SOURCE_DIR "/resources/knowledge/values.txt"));
  for (std::string line; std::getline(values, line);)
    if (!line.empty() && (line[0] == '[' || line[0] == ']') && line.find('=') != std::string::npos)
      texts[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
  const std::string list = Slurp(kSources / "runes.html");
  for (int rune = 0; rune < 25; ++rune) {
    const std::string number = (rune < 10 ? "0" : "") + std::to_string(rune);
    EXPECT_NE(list.find("href=\"runes/" + number + ".html\""), std::string::npos) << rune;
    const std::string page = Slurp(kSources / "runes" / (number + ".html"));
    for (const char* key : {"[", "]"}) {
      const std::string& text = texts[key + std::to_string(rune)];
      ASSERT_EQ(text.rfind("\\b ", 0), 0u) << key << rune << " opens without its keyword line";
      const std::string keyword = text.substr(3, text.find(" \\b0") - 3);
      EXPECT_NE(page.find("<b>" + HtmlEscaped(keyword) + "</b>"), std::string::npos) << key << rune << " " << keyword;
    }
  }
}

}  // namespace
