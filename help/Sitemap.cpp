#include "help/Sitemap.h"

#include <algorithm>
#include <utility>

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), Lower);
  return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The character a numeric entity ("#65", "#x41") names, or 0 when it is not plain ASCII.
char NumericEntity(std::string_view body) {
  int base = 10;
  body.remove_prefix(1);
  if (!body.empty() && Lower(body.front()) == 'x') {
    base = 16;
    body.remove_prefix(1);
  }
  if (body.empty() || body.size() > 6) return 0;
  int value = 0;
  for (char c : body) {
    const char l = Lower(c);
    const int digit = IsDigit(l)                             ? l - '0'
                      : (base == 16 && l >= 'a' && l <= 'f') ? l - 'a' + 10
                                                             : -1;
    if (digit < 0) return 0;
    value = value * base + digit;
  }
  return (value > 0 && value < 128) ? static_cast<char>(value) : 0;
}

char NamedEntity(std::string_view body) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  const std::string lowered = Lowered(body);
  for (const auto& [name, c] : kEntities)
    if (lowered == name) return c;
  return 0;
}

// Replaces the basic entities; anything else stays as written.
std::string DecodeEntities(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // An entity is at most "&#x10FFFF;" long: no search beyond that.
    const std::size_t semi = s[i] == '&' ? s.substr(i + 1, 9).find(';') : std::string_view::npos;
    if (semi != std::string_view::npos) {
      const std::string_view body = s.substr(i + 1, semi);
      const char c =
          (!body.empty() && body.front() == '#') ? NumericEntity(body) : NamedEntity(body);
      if (c != 0) {
        out += c;
        i += semi + 1;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

struct Tag {
  std::string name;  // lower case; end tags start with '/'
  std::vector<std::pair<std::string, std::string>> attributes;  // names in lower case

  std::string Attribute(std::string_view attribute) const {
    for (const auto& [key, value] : attributes)
      if (key == attribute) return value;
    return {};
  }
};

// Walks the tags of an HTML text, passing over text, comments and declarations.
class TagReader {
public:
  explicit TagReader(std::string_view text) : text_(text) {}

  bool Next(Tag& tag) {
    while ((pos_ = text_.find('<', pos_)) != std::string_view::npos) {
      if (SkipMarkup()) continue;
      ++pos_;
      tag = Tag{};
      const bool endTag = At('/');
      if (endTag) ++pos_;
      std::string name = Lowered(ReadName());
      if (name.empty()) continue;  // a lone "<" in text
      if (endTag) name.insert(name.begin(), '/');
      tag.name = std::move(name);
      ReadAttributes(tag);
      return true;
    }
    pos_ = text_.size();
    return false;
  }

private:
  bool At(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

  void SkipTo(std::string_view end) {
    const std::size_t found = text_.find(end, pos_);
    pos_ = found == std::string_view::npos ? text_.size() : found + end.size();
  }

  // Comments, "<!DOCTYPE ...>" and "<?...?>": skipped whole.
  bool SkipMarkup() {
    const std::string_view rest = text_.substr(pos_);
    if (rest.substr(0, 4) == "<!--") {
      pos_ += 4;
      SkipTo("-->");
      return true;
    }
    if (rest.substr(0, 2) == "<!" || rest.substr(0, 2) == "<?") {
      SkipTo(">");
      return true;
    }
    return false;
  }

  void SkipSpaces() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }

  std::string ReadName() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsSpace(text_[pos_]) && text_[pos_] != '>' &&
           text_[pos_] != '<' && text_[pos_] != '/' && text_[pos_] != '=')
      ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  // A quoted value ends at its closing quote when one comes before the next "<"; without one
  // (a forgotten quote) it ends at the tag's ">" so that the next tag is still read. Nothing is
  // searched past the next "<", so bad input costs no more than one pass.
  std::string ReadValue() {
    if (At('"') || At('\'')) {
      const char quote = text_[pos_++];
      const std::string_view span = text_.substr(pos_, text_.find('<', pos_) - pos_);
      const std::size_t close = span.find(quote);
      if (close != std::string_view::npos) {
        pos_ += close + 1;
        return std::string(span.substr(0, close));
      }
      const std::size_t end = std::min(span.find('>'), span.size());
      pos_ += end;
      return std::string(span.substr(0, end));
    }
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsSpace(text_[pos_]) && text_[pos_] != '>' &&
           text_[pos_] != '<')
      ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  void ReadAttributes(Tag& tag) {
    while (true) {
      SkipSpaces();
      if (pos_ >= text_.size() || At('<')) return;
      if (At('>')) {
        ++pos_;
        return;
      }
      const std::string name = ReadName();
      if (name.empty()) {
        ++pos_;  // a stray "/", "=" or quote
        continue;
      }
      SkipSpaces();
      std::string value;
      if (At('=')) {
        ++pos_;
        SkipSpaces();
        value = ReadValue();
      }
      tag.attributes.emplace_back(Lowered(name), DecodeEntities(value));
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Builds the entry tree from the tags of a sitemap.
class SitemapBuilder {
public:
  SitemapBuilder() : levels_{&root_} {}

  void Take(const Tag& tag) {
    if (tag.name == "ul") {
      OpenList();
    } else if (tag.name == "/ul") {
      CloseList();
    } else if (tag.name == "object") {
      FinishEntry();
      inEntry_ = Lowered(Trimmed(tag.Attribute("type"))) == "text/sitemap";
    } else if (tag.name == "param" && inEntry_) {
      TakeParam(tag);
    } else if (tag.name == "/object") {
      FinishEntry();
    }
  }

  std::vector<SitemapEntry> Finish() {
    FinishEntry();
    return std::move(root_);
  }

private:
  // A list opened right after an entry holds that entry's children; one opened where the
  // current list is still empty continues the current level.
  void OpenList() {
    if (levels_.size() >= kSitemapMaxDepth) {
      ++ignoredLevels_;
      return;
    }
    std::vector<SitemapEntry>* list = levels_.back();
    levels_.push_back(list->empty() ? list : &list->back().children);
  }

  void CloseList() {
    if (ignoredLevels_ > 0)
      --ignoredLevels_;
    else if (levels_.size() > 1)
      levels_.pop_back();
  }

  void TakeParam(const Tag& tag) {
    const std::string param = Lowered(Trimmed(tag.Attribute("name")));
    if (param == "name" && !haveName_) {
      entry_.name = tag.Attribute("value");
      haveName_ = true;
    } else if (param == "local" && !haveLocal_) {
      entry_.local = tag.Attribute("value");
      haveLocal_ = true;
    }
  }

  void FinishEntry() {
    if (inEntry_) levels_.back()->push_back(std::move(entry_));
    entry_ = SitemapEntry{};
    inEntry_ = haveName_ = haveLocal_ = false;
  }

  std::vector<SitemapEntry> root_;
  // Each pointer is the list that new entries of that level join. Only the last list ever
  // grows, so the pointers to the lists above it stay valid.
  std::vector<std::vector<SitemapEntry>*> levels_;
  std::size_t ignoredLevels_ = 0;
  SitemapEntry entry_;
  bool inEntry_ = false;
  bool haveName_ = false;
  bool haveLocal_ = false;
};

// The scheme of a link ("http" for "http://..."), lower case, or empty when it has none.
std::string SchemeOf(std::string_view link) {
  if (link.empty() || !IsAlpha(link.front())) return {};
  for (std::size_t i = 1; i < link.size(); ++i) {
    const char c = link[i];
    if (c == ':') return Lowered(link.substr(0, i));
    if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return {};
}

std::string_view LastComponent(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

HelpTarget Refused() { return HelpTarget{}; }

// `link` has no scheme: a path, absolute inside the file or relative to the base page.
HelpTarget ResolvePath(std::string_view basePath, std::string_view link) {
  HelpTarget target;
  const std::size_t hash = link.find('#');
  if (hash != std::string_view::npos) {
    target.fragment = std::string(link.substr(hash + 1));
    link = link.substr(0, hash);
  }
  link = link.substr(0, link.find('?'));
  if (link.empty()) {
    if (hash == std::string_view::npos) return Refused();
    link = basePath.substr(0, basePath.find('#'));  // "#anchor": the same page
    if (link.empty()) return Refused();
  }

  std::vector<std::string_view> segments;
  auto push = [&segments](std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
      const std::size_t slash = std::min(path.find('/', start), path.size());
      const std::string_view segment = path.substr(start, slash - start);
      start = slash + 1;
      if (segment.empty() || segment == ".") continue;
      if (segment == "..") {
        if (segments.empty()) return false;  // climbs out of the file
        segments.pop_back();
      } else {
        segments.push_back(segment);
      }
    }
    return true;
  };
  if (link.front() != '/') {
    const std::size_t slash = basePath.find_last_of('/');
    if (slash != std::string_view::npos && !push(basePath.substr(0, slash))) return Refused();
  }
  if (!push(link) || segments.empty()) return Refused();

  target.kind = HelpTarget::Kind::Inside;
  for (std::string_view segment : segments) {
    target.path += '/';
    target.path += segment;
  }
  return target;
}

// "ms-its:Velanta.chm::/page.html" and "mk:@MSITStore:C:/dir/Velanta.chm::/page.html".
HelpTarget ResolveStorageLink(std::string_view rest, std::string_view fileName) {
  const std::size_t separator = rest.find("::");
  if (separator == std::string_view::npos) return Refused();
  const std::string_view file = LastComponent(rest.substr(0, separator));
  if (file.empty() || Lowered(file) != Lowered(LastComponent(fileName))) return Refused();
  const std::string_view inside = rest.substr(separator + 2);
  if (inside.empty() || inside.front() != '/') return Refused();
  return ResolvePath("/", inside);
}

}  // namespace

std::vector<SitemapEntry> ParseSitemap(std::string_view text) {
  SitemapBuilder builder;
  TagReader reader(text);
  Tag tag;
  while (reader.Next(tag)) builder.Take(tag);
  return builder.Finish();
}

HelpTarget ResolveHelpLink(std::string_view basePath, std::string_view link,
                           std::string_view fileName) {
  std::string normal(Trimmed(link));
  std::replace(normal.begin(), normal.end(), '\\', '/');
  if (normal.empty()) return Refused();

  const std::string scheme = SchemeOf(normal);
  if (scheme.empty()) return ResolvePath(basePath, normal);
  if (scheme == "http" || scheme == "https") {
    HelpTarget target;
    target.kind = HelpTarget::Kind::External;
    target.path = std::string(Trimmed(link));
    return target;
  }
  std::string_view rest = std::string_view(normal).substr(scheme.size() + 1);
  if (scheme == "ms-its") return ResolveStorageLink(rest, fileName);
  constexpr std::string_view kStore = "@msitstore:";
  if (scheme == "mk" && Lowered(rest.substr(0, kStore.size())) == kStore)
    return ResolveStorageLink(rest.substr(kStore.size()), fileName);
  return Refused();
}
