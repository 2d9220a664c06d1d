// What may include what: every #include of the program's sources, checked against one table of
// the targets and system headers each target may include, so that an edge that runs back up a
// layer fails here, named by file, line and rule. Which target a source belongs to comes from
// the build (tests/CMakeLists.txt lists every target's sources at configure time), so files
// added or moved need no change here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A system header's kind: "std" (the C++ standard library), "os" (the system calls that files/
// and platform/'s local channel make behind their own functions), "Qt", "sqlite3", "chmlib"; empty when unknown.
std::string SystemKind(const std::string& header) {
  static const std::set<std::string> standard = {
      "algorithm", "any", "array", "atomic", "bit", "bitset", "cassert", "cctype", "cerrno",
      "cfloat", "charconv", "chrono", "cinttypes", "climits", "clocale", "cmath", "compare",
      "complex", "concepts", "condition_variable", "csetjmp", "csignal", "cstdarg", "cstddef",
      "cstdint", "cstdio", "cstdlib", "cstring", "ctime", "cuchar", "cwchar", "cwctype", "deque",
      "exception", "execution", "filesystem", "format", "forward_list", "fstream", "functional",
      "future", "initializer_list", "iomanip", "ios", "iosfwd", "iostream", "istream", "iterator",
      "limits", "list", "locale", "map", "memory", "memory_resource", "mutex", "new", "numbers",
      "numeric", "optional", "ostream", "queue", "random", "ranges", "ratio", "regex",
      "scoped_allocator", "set", "shared_mutex", "source_location", "span", "sstream", "stack",
      "stdexcept", "stop_token", "streambuf", "string", "string_view", "system_error", "thread",
      "tuple", "type_traits", "typeindex", "typeinfo", "unordered_map", "unordered_set",
      "utility", "valarray", "variant", "vector", "version"};
  static const std::set<std::string> os = {"unistd.h", "fcntl.h", "io.h", "poll.h", "windows.h"};
  if (standard.count(header)) return "std";
  if (os.count(header) || header.starts_with("sys/")) return "os";
  if (header.starts_with("Q")) return "Qt";
  if (header == "sqlite3.h") return "sqlite3";
  if (header == "chm_lib.h") return "chmlib";
  return {};
}

struct TRule {
  std::set<std::string> targets;  // whose headers it may include, its own included
  std::set<std::string> kinds;    // of system header
};

// Build tools and programs run by hand: what they include is their own affair, but their
// headers are still theirs when a layer includes them.
const std::set<std::string> kTools = {"velanta-encode", "velanta_check_lib", "velanta-check",
                                      "velanta-runeart", "velanta-statview"};

// The layers: every target of the build that is no tool has a row.
const std::map<std::string, TRule>& Rules() {
  static const std::set<std::string> forms = {
      "velanta_core",  "velanta_journal", "velanta_statistics", "velanta_statistics_journal",
      "velanta_designer", "velanta_check_lib", "velanta_platform", "velanta_forms",
      "velanta_help_reader", "velanta_help", "velanta_paged", "velanta_printer",
      "velanta_learning", "velanta_learning_store"};
  static const std::map<std::string, TRule> rules = {
      // The core: the standard library only, never Qt.
      {"velanta_core", {{"velanta_core"}, {"std", "os"}}},
      // The journal store: the core and SQLite, no Qt.
      {"velanta_journal", {{"velanta_core", "velanta_journal"}, {"std", "sqlite3"}}},
      // The statistics' arithmetic takes plain readings: neither SQLite nor Qt.
      {"velanta_statistics", {{"velanta_core", "velanta_statistics"}, {"std"}}},
      // The designer's model of the user's templates file, checked by the checker's own rules.
      {"velanta_designer", {{"velanta_core", "velanta_check_lib", "velanta_designer"}, {"std"}}},
      // The one bridge between the store and the arithmetic.
      {"velanta_statistics_journal",
       {{"velanta_core", "velanta_journal", "velanta_statistics", "velanta_statistics_journal"}, {"std"}}},
      // The learning cards and their schedule: the core's knowledge, nothing more.
      {"velanta_learning", {{"velanta_core", "velanta_learning"}, {"std"}}},
      // The learner's progress in the journal file.
      {"velanta_learning_store",
       {{"velanta_core", "velanta_journal", "velanta_learning", "velanta_learning_store"}, {"std", "sqlite3"}}},
      // The help file's reader and the sitemap parser: chmlib, no Qt.
      {"velanta_help_reader", {{"velanta_core", "velanta_help_reader"}, {"std", "chmlib"}}},
      // The Qt services the windows share: core and Qt, never a form.
      {"velanta_platform", {{"velanta_core", "velanta_platform"}, {"std", "os", "Qt"}}},
      // The help requests and the viewer.
      {"velanta_help", {{"velanta_core", "velanta_platform", "velanta_help_reader", "velanta_help"},
                        {"std", "Qt"}}},
      // A document's pages, and putting them on a printer: no header of the forms.
      {"velanta_paged", {{"velanta_core", "velanta_paged"}, {"std", "Qt"}}},
      {"velanta_printer",
       {{"velanta_core", "velanta_platform", "velanta_paged", "velanta_printer"}, {"std", "Qt"}}},
      // The windows and the program: everything below them, but not SQLite itself.
      {"velanta_forms", {forms, {"std", "Qt"}}},
      {"velanta", {forms, {"std", "Qt"}}},
  };
  return rules;
}

// Folders whose windows a group of files never includes, beyond its target's rule: the core's
// own headers there (the casting's TRune, say) stay open to them.
struct TFolderBan {
  const char* who;      // the files, named for the message
  const char* target;   // every file of this target, or
  const char* stem;     // the header and source of this unit
  const char* folder;   // whose windows may not be included
};
const TFolderBan kFolderBans[] = {
    {"the journal store", "velanta_journal", "", "spread/"},
    {"the journal keeper", "", "journal/JournalKeeper", "spread/"},
};

// Edges that break a rule today and are being cut: file, the header it includes. An entry that
// no longer breaks a rule fails the test, so that the list only shrinks.
using TEdges = std::set<std::pair<std::string, std::string>>;
const TEdges kKnownBreaks = {};

struct TInclude {
  int line = 0;
  bool system = false;
  std::string name;
};

// The include of one line: `#`, `include` and a name in <> or "", blanks allowed between.
bool ParseInclude(std::string_view text, TInclude& include) {
  const auto skipBlanks = [&text] {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  };
  skipBlanks();
  if (!text.starts_with('#')) return false;
  text.remove_prefix(1);
  skipBlanks();
  if (!text.starts_with("include")) return false;
  text.remove_prefix(7);
  skipBlanks();
  if (text.empty() || (text.front() != '<' && text.front() != '"')) return false;
  include.system = text.front() == '<';
  const std::size_t end = text.find(include.system ? '>' : '"', 1);
  if (end == std::string_view::npos) return false;
  include.name = std::string(text.substr(1, end - 1));
  return true;
}

// The #include lines of a file (those inside block comments or #if 0 count as well).
std::vector<TInclude> ReadIncludes(const fs::path& file) {
  std::vector<TInclude> found;
  std::ifstream in(file);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    TInclude include;
    include.line = line;
    if (ParseInclude(text, include)) found.push_back(include);
  }
  return found;
}

class TIncludeChecker {
public:
  // `listing`: lines "target path", the path relative to `root`, as the build writes them;
  // `known`: the breaks to let pass.
  TIncludeChecker(fs::path root, std::istream& listing, TEdges known)
      : root_(std::move(root)), known_(std::move(known)) {
    std::string target, path;
    while (listing >> target >> path) {
      const fs::path file(path);
      if (file.extension() != ".cpp" && file.extension() != ".h") continue;
      targetsOf_[path].insert(target);
      if (!Rules().count(target) && !kTools.count(target)) unruled_.insert(target);
      folderTargets_[file.parent_path().generic_string()].insert(target);
      const fs::path header = fs::path(file).replace_extension(".h");
      if (fs::exists(root_ / header)) targetsOf_[header.generic_string()].insert(target);
    }
  }

  // Every break of a rule, as "file:line: includes X: rule".
  std::vector<std::string> Breaks() {
    std::vector<std::string> breaks;
    for (const std::string& target : unruled_)
      breaks.push_back(target + ": a target with no rule of what it may include (add a row)");
    for (const auto& [file, targets] : HeaderOnlyOwners()) targetsOf_[file].insert(targets);
    for (const auto& [file, targets] : targetsOf_)
      for (const std::string& target : targets)
        if (Rules().count(target)) Check(file, target, breaks);
    for (const auto& known : known_)
      if (!used_.count(known))
        breaks.push_back(known.first + ": includes " + known.second +
                         " within the rules now: drop it from the known breaks");
    return breaks;
  }

private:
  // A header without a source of its own belongs to the lowest checked target of its folder.
  std::map<std::string, std::string> HeaderOnlyOwners() const {
    static const std::vector<std::string> lowestFirst = {
        "velanta_core",      "velanta_journal", "velanta_statistics", "velanta_help_reader",
        "velanta_platform",  "velanta_paged",   "velanta_printer",    "velanta_help_engine",
        "velanta_help",      "velanta_forms"};
    std::map<std::string, std::string> owners;
    for (const auto& [folder, targets] : folderTargets_) {
      const auto lowest = std::find_if(lowestFirst.begin(), lowestFirst.end(),
                                       [&](const std::string& t) { return targets.count(t); });
      if (lowest == lowestFirst.end()) continue;
      for (const auto& entry : fs::directory_iterator(root_ / folder)) {
        const std::string file = (fs::path(folder) / entry.path().filename()).generic_string();
        if (entry.path().extension() == ".h" && !targetsOf_.count(file)) owners[file] = *lowest;
      }
    }
    return owners;
  }

  void Check(const std::string& file, const std::string& target, std::vector<std::string>& breaks) {
    const TRule& rule = Rules().at(target);
    for (const TInclude& include : ReadIncludes(root_ / file)) {
      const std::string where = file + ":" + std::to_string(include.line) + ": includes " +
                                (include.system ? "<" + include.name + ">" : include.name) + ": ";
      if (include.system) {
        const std::string kind = SystemKind(include.name);
        if (kind.empty()) {
          breaks.push_back(where + "a system header of no known kind (add it to SystemKind)");
        } else if (!rule.kinds.count(kind)) {
          breaks.push_back(where + target + " includes no " + kind + " header");
        }
        continue;
      }
      // Files the build makes beside the sources (moc output) are the unit's own.
      if (include.name.find('/') == std::string::npos && include.name.ends_with(".moc")) continue;
      const auto owners = targetsOf_.find(include.name);
      std::string broken;
      if (owners == targetsOf_.end()) {
        broken = fs::exists(root_ / include.name)
                     ? "a header of no target"
                     : "no such header under the source root (include it as \"folder/Name.h\")";
      } else if (std::none_of(owners->second.begin(), owners->second.end(),
                              [&](const std::string& owner) { return rule.targets.count(owner); })) {
        broken = target + " includes no header of " + *owners->second.begin();
      }
      for (const TFolderBan& ban : kFolderBans) {
        const bool applies = target == ban.target ||
                             (*ban.stem && fs::path(file).replace_extension() == ban.stem);
        const bool core = owners != targetsOf_.end() && owners->second.count("velanta_core");
        if (broken.empty() && applies && !core && include.name.starts_with(ban.folder))
          broken = std::string(ban.who) + " includes no window of " + ban.folder;
      }
      if (broken.empty()) continue;
      if (known_.count({file, include.name})) {
        used_.insert({file, include.name});
        continue;
      }
      breaks.push_back(where + broken);
    }
  }

  fs::path root_;
  TEdges known_;
  std::map<std::string, std::set<std::string>> targetsOf_;      // by path from the root
  std::map<std::string, std::set<std::string>> folderTargets_;  // the targets with sources there
  std::set<std::string> unruled_;                               // targets neither layer nor tool
  TEdges used_;                                                 // known breaks still found
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

TEST(IncludeRules, TheProgramsSourcesKeepThem) {
  std::ifstream listing(VELANTA_TARGET_SOURCES);
  ASSERT_TRUE(listing) << VELANTA_TARGET_SOURCES;
  TIncludeChecker checker(VELANTA_SOURCE_DIR, listing, kKnownBreaks);
  const std::vector<std::string> breaks = checker.Breaks();
  EXPECT_TRUE(breaks.empty()) << "Includes that break the rules of what may include what:"
                              << Joined(breaks);
}

// The checker itself, on a small tree of its own.
class IncludeCheckerTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("velanta-includes-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  std::vector<std::string> Breaks(const std::string& listing, TEdges known = {}) {
    std::istringstream in(listing);
    return TIncludeChecker(root_, in, std::move(known)).Breaks();
  }

  fs::path root_;
};

TEST_F(IncludeCheckerTest, NamesFileLineAndRuleOfEachBreak) {
  Write("knowledge/Values.h", "#pragma once\n#include <string>\n");
  Write("knowledge/Values.cpp", "#include \"knowledge/Values.h\"\n\n  #  include <QString>\n");
  Write("knowledge/Limits.h", "#pragma once\n#include <cstddef>\n");
  Write("spread/RuneDesk.cpp", "#include \"knowledge/Limits.h\"\n#include \"spread/ChildWin.h\"\n");
  Write("spread/ChildWin.h", "#pragma once\n#include <QWidget>\n#include \"journal/Journal.h\"\n");
  Write("spread/ChildWin.cpp", "#include \"spread/ChildWin.h\"\n#include \"ChildWin.moc\"\n");
  Write("journal/Journal.h", "#pragma once\n#include <sqlite3.h>\n#include \"spread/RuneDesk.h\"\n");
  Write("journal/Journal.cpp", "#include \"journal/Journal.h\"\n#include <Journal.h>\n");
  Write("spread/RuneDesk.h", "#pragma once\n");
  Write("journal/JournalKeeper.cpp", "#include \"spread/ChildWin.h\"\n#include \"spread/RuneDesk.h\"\n");
  Write("platform/Bitmaps.cpp", "#include \"spread/ChildWin.h\"\n#include \"platform/Gone.h\"\n");
  const std::string listing =
      "velanta_core knowledge/Values.cpp\nvelanta_core spread/RuneDesk.cpp\n"
      "velanta_forms spread/ChildWin.cpp\nvelanta_forms journal/JournalKeeper.cpp\n"
      "velanta_journal journal/Journal.cpp\n"
      "velanta_platform platform/Bitmaps.cpp\nvelanta_art resources/velanta.qrc\n"
      "velanta_extra extra/Extra.cpp\nvelanta-check tools/velanta_check.cpp\n";
  const std::vector<std::string> expected = {
      "velanta_extra: a target with no rule of what it may include (add a row)",
      "journal/Journal.cpp:2: includes <Journal.h>: a system header of no known kind (add it to "
      "SystemKind)",
      "journal/JournalKeeper.cpp:1: includes spread/ChildWin.h: the journal keeper includes no "
      "window of spread/",
      "knowledge/Values.cpp:3: includes <QString>: velanta_core includes no Qt header",
      "platform/Bitmaps.cpp:1: includes spread/ChildWin.h: velanta_platform includes no header of "
      "velanta_forms",
      "platform/Bitmaps.cpp:2: includes platform/Gone.h: no such header under the source root "
      "(include it as \"folder/Name.h\")",
      "spread/RuneDesk.cpp:2: includes spread/ChildWin.h: velanta_core includes no header of "
      "velanta_forms",
  };
  EXPECT_EQ(Breaks(listing), expected);

  // A known break passes; one that no longer breaks a rule is named so that it is dropped.
  std::vector<std::string> withKnown = expected;
  withKnown.pop_back();
  withKnown.push_back("knowledge/Values.cpp: includes knowledge/Values.h within the rules now: "
                      "drop it from the known breaks");
  EXPECT_EQ(Breaks(listing, {{"spread/RuneDesk.cpp", "spread/ChildWin.h"},
                             {"knowledge/Values.cpp", "knowledge/Values.h"}}),
            withKnown);
}

TEST_F(IncludeCheckerTest, AHeaderWithoutASourceBelongsToItsFoldersLowestTarget) {
  Write("statistics/Summary.cpp", "#include \"statistics/Counts.h\"\n");
  Write("statistics/Counts.h", "#pragma once\n#include <QString>\n");
  Write("statistics/RuneChart.cpp", "#include \"statistics/Counts.h\"\n");
  const std::string listing =
      "velanta_forms statistics/RuneChart.cpp\nvelanta_statistics statistics/Summary.cpp\n";
  const std::vector<std::string> expected = {
      "statistics/Counts.h:2: includes <QString>: velanta_statistics includes no Qt header",
  };
  EXPECT_EQ(Breaks(listing), expected);
}

}  // namespace
