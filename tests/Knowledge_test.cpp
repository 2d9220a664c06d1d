/*
 * Loads rune knowledge from small files written into a temporary folder and checks what
 * LoadKnowledge hands back: separate tables for each call, a null pointer and an error line when
 * the values cannot be read, and an empty spread list when just the templates are missing. The
 * last test carries the loaded tables on into a desk and a saved report, so that reading and
 * writing are both tried under a path outside ASCII.
 */
#include "knowledge/Knowledge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "helpers.h"
#include "interpret/Report.h"

namespace {

namespace fs = std::filesystem;

// Two spreads, of one place and of two: in the second, "2 1" is the grid's size, "xx" marks two
// places, and Left and Right are their meanings. The tests count on exactly two items.
const std::string Templates = ":One\n1 1\nx\nOnly\n:Two\n2 1\nxx\nLeft\nRight\n";
const std::string Values = "!0=Fehu\n[0=Up.\n";

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST(Knowledge, EachLoadFillsFreshTables) {
  TempDir dir;
  const TKnowledgeFiles files{dir.Write("t.dat", Templates), dir.Write("v.dat", Values)};
  const TKnowledgePtr first = LoadKnowledge(files);
  const TKnowledgePtr second = LoadKnowledge(files);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->templates.items.size(), 2u);
  EXPECT_EQ(second->templates.items.size(), 2u);
  EXPECT_EQ(second->values[0].name, "Fehu");
  EXPECT_EQ(second->values[0].uprightText, "Up.");
}

TEST(Knowledge, ValuesThatCannotBeLoadedGiveNoKnowledgeAndSayWhere) {
  TempDir dir;
  TValuesError error;
  EXPECT_EQ(LoadKnowledge({dir.Write("t.dat", Templates), dir.File("absent.dat")}, &error), nullptr);
  EXPECT_EQ(error.line, 0);
  EXPECT_EQ(LoadKnowledge({dir.Write("t.dat", Templates), dir.Write("v.dat", "!0=A\nbad\n")}, &error),
            nullptr);
  EXPECT_EQ(error.line, 2);
  // Missing templates are no failure: the knowledge simply has none.
  const TKnowledgePtr none = LoadKnowledge({dir.File("absent.dat"), dir.Write("v.dat", Values)});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->templates.items.empty());
}

// Names in any script reach the files whole: the knowledge is read and a report written under
// a folder and a file name in Cyrillic with spaces.
TEST(Knowledge, ReadAndSaveUnderACyrillicPathWithSpaces) {
  TempDir dir;
  const fs::path folder = dir.Path() / fs::path(u8"Мои расклады");
  fs::create_directory(folder);
  WriteFile(folder / fs::path(u8"шаблоны раскладов.dat"), Templates);
  WriteFile(folder / fs::path(u8"значения рун.dat"), Values);
  const TKnowledgePtr knowledge = LoadKnowledge(
      {folder / fs::path(u8"шаблоны раскладов.dat"), folder / fs::path(u8"значения рун.dat")});
  ASSERT_TRUE(knowledge);
  ASSERT_EQ(knowledge->templates.items.size(), 2u);

  const TRuneDeskTpl& tpl = knowledge->templates.items[0];
  // A generator that gives 0 each time makes the cast repeatable, so the report can be searched
  // for a known name.
  const TRuneDesk desk(tpl, [] { return 0; });
  const fs::path report = folder / fs::path(u8"Три норны.rtf");
  SaveReport(desk, report, tpl, knowledge->values);
  std::ifstream in(report, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved.rfind("{\\rtf1", 0), 0u);
  EXPECT_NE(saved.find("Fehu"), std::string::npos);
  // The two knowledge files and the report: a temporary file left behind by the save would be a
  // fourth.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
}

}  // namespace
