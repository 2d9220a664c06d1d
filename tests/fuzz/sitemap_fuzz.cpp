// Fuzz target: the help viewer's sitemap parser and link resolution.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "help/Sitemap.h"

namespace {

std::size_t Depth(const std::vector<SitemapEntry>& entries) {
  std::size_t deepest = 0;
  std::vector<std::pair<const std::vector<SitemapEntry>*, std::size_t>> stack{{&entries, 1}};
  while (!stack.empty()) {
    auto [level, depth] = stack.back();
    stack.pop_back();
    for (const SitemapEntry& e : *level) {
      if (depth > deepest) deepest = depth;
      if (!e.children.empty()) stack.push_back({&e.children, depth + 1});
    }
  }
  return deepest;
}

void CheckLinks(const std::vector<SitemapEntry>& entries) {
  for (const SitemapEntry& e : entries) {
    const HelpTarget target = ResolveHelpLink("/sub/page.html", e.local, "Velanta.chm");
    if (target.kind == HelpTarget::Kind::Inside &&
        (target.path.empty() || target.path[0] != '/' || target.path.find("/../") != std::string::npos)) {
      std::abort();
    }
    CheckLinks(e.children);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<SitemapEntry> entries = ParseSitemap(text);
  if (Depth(entries) > kSitemapMaxDepth + 1) std::abort();
  CheckLinks(entries);
  ResolveHelpLink("/a/b.html", text.substr(0, 512), "Velanta.chm");
  return 0;
}
