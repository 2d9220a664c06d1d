/*
 * Exercises the checker of the two knowledge files, spread templates and rune values, both through
 * direct calls and by running the command-line tool in a shell. Most tests start from a minimal
 * faultless pair of texts, add one fault, and write both to a temporary folder; the problems come
 * back as formatted lines that are compared with an expected position and a piece of the Russian
 * message. Later tests turn to the real knowledge files in VELANTA_RUN_DIR: they must pass the
 * check, give distinct readings for the special kinds of place, and serve as the base under a
 * user's own files. Expected line numbers depend on the exact length of the faultless texts, so a
 * change to those shifts the expectations.
 */
#include "tools/KnowledgeCheck.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "helpers.h"
#include "interpret/Engine.h"
#include "knowledge/Values.h"
#include "knowledge/TextLines.h"

namespace {

// A header with the name, the width and height of the grid, the grid rows, then one meaning per
// place. Both places here are plain x, which is why a rune text with an {@:…} or {!:…} group
// becomes a fault when paired with this template.
const std::string GoodTemplates = ":Line\n2 1\nxx\nFirst\nSecond\n";

// A values file with every field of every rune, then `extra` lines.
std::string GoodValues(const std::string& extra = "") {
  std::string out;
  for (int r = 0; r < 25; ++r) {
    const std::string n = std::to_string(r);
    out += "!" + n + "=Name" + n + "\n$" + n + "=General.\n[" + n + "=Up {3 4:with %}.\n]" + n + "=Down.\n";
  }
  return out + extra;
}

// On POSIX std::system returns a wait status, not the exit code: a program ending with 2 typically
// gives 512, and WEXITSTATUS takes the 2 out of it. On Windows the returned number is compared as
// it is.
int ExitStatus(int systemResult) {
#ifdef _WIN32
  return systemResult;
#else
  return WEXITSTATUS(systemResult);
#endif
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Runs the check on two texts and returns its problems as "file:line: message", in the order the
// checker gave them.
std::vector<std::string> Check(const std::string& templates, const std::string& values) {
  TempDir dir;
  const TCheckResult result =
      CheckKnowledge(dir.Write("templates.dat", templates), dir.Write("values.dat", values));
  std::vector<std::string> lines;
  for (const TProblem& p : result.problems) {
    // The folder is cut off because it differs from run to run, while the expected prefixes begin
    // with the bare file name. With no slash, rfind gives npos, and npos + 1 wraps to 0, which
    // keeps the whole name.
    const std::string name = p.file.substr(p.file.rfind('/') + 1);
    lines.push_back(FormatProblem(TProblem{name, p.line, p.message}));
  }
  return lines;
}

// True when exactly one problem was found and it starts with `prefix` and holds `part`.
::testing::AssertionResult OneProblem(const std::vector<std::string>& found, const std::string& prefix,
                                      const std::string& part) {
  // rfind with start 0 can match only at the very beginning, so it serves as a "starts with" test.
  // Demanding exactly one problem also catches a single fault that is reported twice or sets off
  // follow-up messages.
  if (found.size() == 1 && found[0].rfind(prefix, 0) == 0 && found[0].find(part) != std::string::npos) {
    return ::testing::AssertionSuccess();
  }
  // Lists every problem found, so that a failing row shows what the checker said in place of the
  // expected text.
  auto failure = ::testing::AssertionFailure() << "expected one problem " << prefix << "…" << part << ", found:";
  for (const std::string& line : found) failure << "\n  " << line;
  return failure;
}

}  // namespace

// Guards against false alarms: each text here uses a less common but valid form and must give an
// empty list. In the order case, "3 1" is the grid size and the numbers after the word, 3 1 2,
// name each of the three places once.
TEST(KnowledgeCheck, CleanFilesHaveNoProblems) {
  EXPECT_TRUE(Check(GoodTemplates, GoodValues()).empty());
  // Places of both kinds, reached by place groups; dots and blanks as empty cells.
  EXPECT_TRUE(Check(":Kinds\n4 2\n@. !\n x\nA\nB\nC\n", GoodValues("[5=a{@: b}{!: c}\n")).empty());
  EXPECT_TRUE(Check(GoodTemplates, GoodValues("[5=a{^12 _19 7: %}\n")).empty());
  EXPECT_TRUE(Check(":Line\n3 1 " + Cp1251("порядок") + " 3 1 2\nxxx\nA\nB\nC\n", GoodValues()).empty());
  // Comments that only look like overview lines at a glance are comments.
  EXPECT_TRUE(Check(GoodTemplates, GoodValues("; *=x\n;\n;*****\n")).empty());
}

// Each row holds one fault and must yield one problem, even where a second could be argued. The
// order "2 2 1" for three places both repeats 2 and omits 3, yet the repetition alone is told.
// Braces do not nest: in "{3:a{4:b}c}" the first "}" closes the group, so the last one is reported
// as having no "{".
TEST(KnowledgeCheck, FindsEachFaultWithItsLine) {
  // `name` labels the row in a failure message, `prefix` must open the problem line, and `part`
  // may stand anywhere in it.
  struct Row { const char* name; std::string templates, values, prefix, part; };
  const std::string v = "values.dat:101: ";  // the first line after the good values
  // The order keyword as Windows-1251 bytes, the encoding these test files are written in; the
  // expected messages stay in the source's own encoding.
  const std::string Order = Cp1251("порядок");
  // Rows are built so that nothing but the intended fault shows. In the 2047 row, "$1=" and 2044
  // letters fill the first part exactly, and the second part, "]2=tail", is a valid line by
  // itself. In the row with stray grid signs, x and ! are still two places, matching the two
  // meanings, and the sign that occurs twice is named once.
  const std::vector<Row> rows = {
      {"refused values line", GoodTemplates, GoodValues("no equals\n"), v, "нет знака «=»"},
      {"rune number out of range", GoodTemplates, GoodValues("!25=x\n"), v, "номер руны 25"},
      {"huge rune number as written", GoodTemplates, GoodValues("!99999999999=x\n"), v, "номер руны 99999999999 вне"},
      {"missing text", GoodTemplates, GoodValues("]7=\n"), v, "нет текста перевёрнутого положения"},
      {"unmatched brace", GoodTemplates, GoodValues("$1=a {3:b\n"), v, "«{» без «}»"},
      {"group without colon", GoodTemplates, GoodValues("$1=a {3 b} c\n"), v, "нет «:»"},
      {"close ahead of open", GoodTemplates, GoodValues("$1=a } {3:b}\n"), v, "«}» без «{»"},
      {"nested group", GoodTemplates, GoodValues("$1={3:a{4:b}c}\n"), v, "«}» без «{»"},
      {"word as selector", GoodTemplates, GoodValues("$1=a {\xF2\xF0\xE8:b}\n"), v, "«три» — не номер руны"},
      {"number out of range in selector", GoodTemplates, GoodValues("$1=a {3 30:b}\n"), v, "номер руны 30"},
      {"comma in selector", GoodTemplates, GoodValues("$1=a {3,4:b}\n"), v, "«3,4» читается как 3"},
      {"empty selector", GoodTemplates, GoodValues("$1=a {:b}\n"), v, "нет ни одного номера"},
      {"overview line without =", GoodTemplates, GoodValues(";*" + Cp1251("заголовок") + "\n"), v,
       "в строке обзора («;*») нет знака «=»"},
      {"unknown overview key", GoodTemplates, GoodValues(";*" + Cp1251("загаловок=x") + "\n"), v,
       "ключ обзора «загаловок» программе не известен"},
      {"overview rune list without a colon", GoodTemplates, GoodValues(";*" + Cp1251("пустая=23 текст") + "\n"), v,
       "ключ обзора «пустая»: текст начинается с номеров рун"},
      {"overview rune list with a rune out of range", GoodTemplates,
       GoodValues(";*" + Cp1251("атт.1=6 25:текст") + "\n"), v, "ключ обзора «атт.1»"},
      {"a mark alone", GoodTemplates, GoodValues("$1=a {^ 3:b}\n"), v, "«^»: после знака положения нет номера"},
      {"a mark before a word", GoodTemplates, GoodValues("$1=a {3 _x:b}\n"), v, "«_x»: после знака положения"},
      {"a mark before 25", GoodTemplates, GoodValues("$1=a {_25 3:b}\n"), v, "номер руны _25 вне"},
      {"values line cut at 2047", GoodTemplates, GoodValues("$1=" + std::string(2044, 'a') + "]2=tail\n"), v,
       "длиннее 2047 знаков, в 2 частях"},
      {"template without positions", ":Empty\n1 1\n.\n", GoodValues(), "templates.dat:1: ", "нет ни одного места"},
      {"capital X in the grid", ":Line\n3 1\nxX@\nA\nB\n", GoodValues(), "templates.dat:3: ", "«X» (первый — в столбце 2)"},
      {"Cyrillic and other slips on one grid line", ":Line\n5 1\nx\xF5*\xF5!\nA\nB\n", GoodValues(), "templates.dat:3: ",
       "«х», «*» (первый — в столбце 2)"},
      {"trial group without a place of trial", GoodTemplates, GoodValues("[5=a{@: b}\n"), v,
       "текст «[5»: группа {@:…} не сработает ни в одном раскладе"},
      {"counsel group without a place of counsel", ":Line\n2 1\nx@\nA\nB\n", GoodValues("]5=a{!: b}{@: c}\n"), v,
       "отмеченного знаком «!»"},
      {"more than 25 positions", ":Big\n26 1\n" + std::string(26, 'x') + "\n" + Repeat("m\n", 26),
       GoodValues(), "templates.dat:1: ", "26 позиций"},
      {"two spreads of one name", ":Line\n1 1\nx\nA\n:Line\n1 1\nx\nB\n", GoodValues(), "templates.dat:5: ",
       "так же назван расклад в строке 1"},
      {"fewer meanings", ":Line\n2 1\nxx\nOnly one\n", GoodValues(), "templates.dat:1: ", "значений позиций только 1"},
      {"position outside the grid", ":Line\n1 1\nx.x\nA\nB\n", GoodValues(), "templates.dat:3: ",
       "за пределами поля 1 × 1"},
      {"order without numbers", ":Line\n2 1 " + Order + "\nxx\nA\nB\n", GoodValues(), "templates.dat:2: ",
       "после слова «порядок» нет номеров мест"},
      {"order with a word", ":Line\n2 1 " + Order + Cp1251(" 2 один") + "\nxx\nA\nB\n", GoodValues(), "templates.dat:2: ",
       "«один» — не номер места; пока порядок не исправлен, места читаются в порядке сетки"},
      {"order with a place out of range", ":Line\n2 1 " + Order + " 2 3\nxx\nA\nB\n", GoodValues(), "templates.dat:2: ",
       "место 3, а мест в раскладе 2"},
      {"order with place 0", ":Line\n2 1 " + Order + " 0 1\nxx\nA\nB\n", GoodValues(), "templates.dat:2: ",
       "место 0, а мест в раскладе 2"},
      {"order naming a place twice", ":Line\n3 1 " + Order + " 2 2 1\nxxx\nA\nB\nC\n", GoodValues(),
       "templates.dat:2: ", "место 2 названо дважды"},
      {"order leaving a place out", ":Line\n3 1 " + Order + " 3 1\nxxx\nA\nB\nC\n", GoodValues(),
       "templates.dat:2: ", "нет места 2"},
      {"templates line cut at 255", ":Line\n2 1\nxx\nA\n" + std::string(300, 'b') + "\n", GoodValues(),
       "templates.dat:5: ", "длиннее 255 знаков: программа прочтёт её как 2 строк"},
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the results of the rows after it.
  for (const Row& row : rows) {
    EXPECT_TRUE(OneProblem(Check(row.templates, row.values), row.prefix, row.part)) << row.name;
  }
}

// A line of a megabyte is one problem, and a thousand problems of one kind are fifty and a count.
TEST(KnowledgeCheck, LongLinesAndManyProblemsOfOneKindAreSummed) {
  // 2^20 = 1048576 characters in pieces of 255 give 4112 full pieces and 16 characters over, hence
  // 4113 lines in the message. The pieces must not be counted as surplus meanings or reported one
  // by one.
  const std::vector<std::string> cut =
      Check(":Line\n1 1\nx\n" + std::string(1 << 20, 'm') + "\n", GoodValues());
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0], "templates.dat:4: строка длиннее 255 знаков: программа прочтёт её как 4113 строк");

  // On a 1 × 1 field the first of 200 places fits and 199 lie outside. The list is one problem for
  // the total, then 50 single ones, then a summary for the remaining 149: 52 entries.
  const std::vector<std::string> outside =
      Check(":Wide\n1 1\n" + std::string(200, 'x') + "\n" + Repeat("m\n", 200), GoodValues());
  ASSERT_EQ(outside.size(), 52u) << "more than 25 positions; 50 of the 199 outside the field, and the count";
  EXPECT_NE(outside[0].find("200 позиций"), std::string::npos) << outside[0];
  // Entry 0 is about the total and entry 1 about place 2, the first one outside, so entry 50 must
  // speak of place 51.
  EXPECT_NE(outside[50].find("позиция 51 "), std::string::npos) << outside[50];
  EXPECT_EQ(outside[51], "templates.dat: и ещё 149 таких же (позиции за пределами поля)");
}

// An unreadable file must set `unreadable` and leave a single problem that names it by its full
// path, with no complaints derived from its missing contents.
TEST(KnowledgeCheck, FilesThatAreNoRegularFilesOrTooLargeAreUnreadable) {
  TempDir dir;
  const std::string templates = dir.Write("templates.dat", GoodTemplates);
  const std::string values = dir.Write("values.dat", GoodValues());
  for (const HostileFile& bad : HostileFiles(dir, "knowledge.dat", KnowledgeFileCap)) {
    // Each bad file is tried in both roles beside a good partner, so the one problem can come only
    // from the bad file.
    for (const bool asValues : {false, true}) {
      const TCheckResult result = asValues ? CheckKnowledge(templates, bad.path) : CheckKnowledge(bad.path, values);
      EXPECT_TRUE(result.unreadable) << bad.name;
      ASSERT_EQ(result.problems.size(), 1u) << bad.name;
      EXPECT_EQ(result.problems[0].file, bad.path) << bad.name;
      EXPECT_NE(result.problems[0].message.find(bad.reasonPart), std::string::npos) << bad.name;
    }
  }
  // The same case through the program: a folder given as the values file must end with status 2
  // and an explanation on standard output, the one stream redirected here. Building the command
  // first is harmless, but the folder has to exist before the command runs.
  const std::string command = std::string(VELANTA_CHECK_TOOL) + " " + templates + " " + dir.File("folder") +
                              " > " + dir.File("out.txt");
  std::filesystem::create_directory(dir.File("folder"));
  EXPECT_EQ(ExitStatus(std::system(command.c_str())), 2) << "a message, no abort";
  EXPECT_NE(ReadBytes(dir.File("out.txt")).find("это папка, а не файл"), std::string::npos);
}

// Scripts can rely on three results: 0 for no problems, 1 for problems found, 2 for a file that
// could not be read. "missing.dat" is deliberately never written.
TEST(KnowledgeCheck, ProgramExitStatus) {
  TempDir dir;
  const std::string tool = VELANTA_CHECK_TOOL;
  const std::string templates = dir.Write("templates.dat", GoodTemplates);
  struct Row { const char* name; std::string values; int status; };
  for (const Row& row : {Row{"clean", dir.Write("good.dat", GoodValues()), 0},
                         Row{"problems", dir.Write("bad.dat", GoodValues("$1={\n")), 1},
                         Row{"unreadable", dir.File("missing.dat"), 2}}) {
    const std::string command = tool + " " + templates + " " + row.values + " > " + dir.File("out.txt");
    const int status = std::system(command.c_str());
    // std::system gives -1 when no child process could be started; that is caught before
    // ExitStatus could turn it into an ordinary-looking code.
    ASSERT_NE(status, -1);
    EXPECT_EQ(ExitStatus(status), row.status) << row.name << "\n" << ReadBytes(dir.File("out.txt"));
  }
}

// --help and --version answer and end; they are never taken for a file's name. One file's name
// is checked with the other file of the program's own pair, wherever the check is run from.
TEST(KnowledgeCheck, ProgramOptions) {
  TempDir dir;
  const std::string tool = VELANTA_CHECK_TOOL;
  const std::string shipped = std::string(VELANTA_RUN_DIR);
  // The copy has a name that does not tell its kind, yet the program must still pair it with the
  // shipped values file.
  const std::string templates = dir.Write("mine.dat", ReadBytes(shipped + "/templates.dat"));
  const std::string values = dir.Write("values.dat", ReadBytes(shipped + "/values.dat"));
  struct Row { std::string arguments; int status; std::string says; };
  for (const Row& row : {Row{"--help", 0, "--version"}, Row{"--version", 0, "velanta-check "},
                         Row{"--frobnicate", 2, "Неизвестный параметр: --frobnicate"},
                         Row{templates, 0, "Вместе с файлом программы: " + shipped + "/values.dat"},
                         Row{values, 0, "Вместе с файлом программы: " + shipped + "/templates.dat"}}) {
    // The program runs inside the temporary folder, which holds a values.dat of its own. The
    // expected output names the one in VELANTA_RUN_DIR, so a partner picked up from the current
    // folder would fail the row. Error output is merged in, so the text is found whichever stream
    // carries it.
    const std::string command =
        "cd " + dir.Path().string() + " && " + tool + " " + row.arguments + " > " + dir.File("out.txt") + " 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(ExitStatus(status), row.status) << row.arguments;
    EXPECT_NE(ReadBytes(dir.File("out.txt")).find(row.says), std::string::npos) << row.arguments;
  }
}

TEST(KnowledgeCheck, ShippedKnowledgeIsClean) {
  const std::string run = VELANTA_RUN_DIR;
  const TCheckResult result = CheckKnowledge(run + "/templates.dat", run + "/values.dat");
  std::string all;
  // Gathers the problems into one text, so a failure shows what is wrong in the shipped files.
  for (const TProblem& p : result.problems) all += FormatProblem(p) + "\n";
  EXPECT_TRUE(result.problems.empty()) << all;
  // A lower bound on the number of spreads, since an empty problem list alone would also fit a run
  // that recognised none.
  EXPECT_GE(result.templates, 8);
}

// Every shipped reading, upright and reversed, says something of its own on a place of trial and
// on a place of counsel, and nothing of either on an ordinary place.
TEST(KnowledgeCheck, ShippedReadingsSpeakOfTrialAndCounsel) {
  TRuneValues values;
  ASSERT_TRUE(LoadValues(std::string(VELANTA_RUN_DIR) + "/values.dat", values));
  for (int rune = 0; rune < 25; ++rune) {
    // One rune lies on the desk, so among the three readings of a rune in one direction nothing
    // changes but the kind of its place.
    TRuneDesk desk(TRuneDeskTpl{});
    desk.runes = {TRune{rune, true}};
    for (const bool upright : {true, false}) {
      desk.runes[0].upright = upright;
      std::array<std::string, 3> byKind;
      // Kind 0 is the ordinary place and the baseline; 1 and 2 are the special ones. Their texts
      // must be longer than the baseline and differ from each other, so the same addition for both
      // would not pass.
      for (int8_t kind = 0; kind < 3; ++kind) {
        TRuneDeskTpl tpl;
        tpl.positions = {TRunePos{0, 0, kind}};
        byKind[static_cast<std::size_t>(kind)] = InterpretRune(desk, 0, tpl, values).specific;
      }
      const std::string which = std::to_string(rune) + (upright ? " upright" : " reversed");
      EXPECT_GT(byKind[1].size(), byKind[0].size()) << which;
      EXPECT_GT(byKind[2].size(), byKind[0].size()) << which;
      EXPECT_NE(byKind[1], byKind[2]) << which;
    }
  }
}

// The user's own files are checked as the program lays them over its own: each problem names
// the user's file and its own line; the shipped files' lines are not told twice.
TEST(KnowledgeCheck, TheUsersOwnFilesOverTheShippedOnes) {
  TempDir shipped;
  TempDir user;
  const std::string run = VELANTA_RUN_DIR;
  shipped.Write("templates.dat", ReadBytes(run + "/templates.dat"));
  shipped.Write("values.dat", ReadBytes(run + "/values.dat"));
  {
    // An empty user folder is no fault: the shipped files then stand alone and must give no
    // problems.
    const TCheckResult clean = CheckKnowledgeWithUserFolder(shipped.Path().string(), user.Path().string());
    EXPECT_TRUE(clean.problems.empty());
  }
  // UTF-8: a spread whose third position has no meaning, and a values line without "=".
  user.Write("templates.dat", ":\xD0\x9C\xD0\xBE\xD0\xB9\n3 1\nxxx\nA\nB\n");
  // This file gives a text for rune 0 only. The other runes are covered by the shipped values
  // beneath it, so they must not be reported as missing.
  user.Write("values.dat", "$0=\xD0\xA2\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82\nno equals sign\n");
  const TCheckResult result = CheckKnowledgeWithUserFolder(shipped.Path().string(), user.Path().string());
  ASSERT_FALSE(result.problems.empty());
  bool templatesNamed = false, valuesNamed = false;
  for (const TProblem& p : result.problems) {
    // The full path is compared because both folders contain files of the same names.
    EXPECT_NE(p.file.find(user.Path().string()), std::string::npos) << FormatProblem(p);
    if (p.file == user.File("templates.dat")) templatesNamed = true;
    if (p.file == user.File("values.dat")) {
      valuesNamed = true;
      EXPECT_EQ(p.line, 2) << FormatProblem(p);
    }
  }
  EXPECT_TRUE(templatesNamed);
  EXPECT_TRUE(valuesNamed);

  // A spread named as one of the program's is told, at its header.
  user.Write("templates.dat", Cp1251(":Три норны\n1 1\nx\nA\n"));
  const TCheckResult hiding = CheckKnowledgeWithUserFolder(shipped.Path().string(), user.Path().string());
  // The rewritten template has no fault of its own, so what remains is the clash of names and the
  // unchanged values line; the template problem comes first.
  ASSERT_EQ(hiding.problems.size(), 2u);  // and the values line above
  EXPECT_EQ(FormatProblem(hiding.problems[0]),
            user.File("templates.dat") + ":1: расклад «Три норны» назван так же, как расклад программы: в списке «Новый» будут оба");
}
