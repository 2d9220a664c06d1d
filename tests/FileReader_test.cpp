/*
 * Tests the file-reading helpers against files written to a temporary folder and files of the
 * running system. A read either fills the caller's string with the whole content and leaves the
 * fault at None, or returns false, empties the string and sets a fault and a Russian message. The
 * error argument may be left out.
 */
#include "files/FileReader.h"

#include <gtest/gtest.h>

#include "helpers.h"

TEST(FileReader, ReadsARegularFileWholeUpToTheCap) {
  TempDir dir;
  struct Row { const char* name; std::string bytes; std::uint64_t cap; };
  // The explicit length 7 keeps the zero byte inside the second row, where a plain literal would
  // end after "a".
  const std::vector<Row> rows = {
      {"empty file", "", 10},
      {"bytes of every value", std::string("a\0b\r\n\x1A\xFF", 7), 10},
      {"exactly the cap", std::string(10, 'x'), 10},
      {"larger than one read of the system", std::string((1 << 20) + 3, 'y'), 2 << 20},
  };
  for (const Row& row : rows) {
    // Stale content shows that the string is replaced, not appended to, even when the file is
    // empty.
    std::string bytes = "stale";
    TReadError error;
    EXPECT_TRUE(ReadWholeFile(dir.Write("f", row.bytes), row.cap, bytes, &error)) << row.name << ": " << error.message;
    EXPECT_EQ(bytes, row.bytes) << row.name;
    EXPECT_EQ(error.fault, TReadFault::None) << row.name;
  }
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile("/proc/self/status", 1 << 20, bytes)) << "a file that tells no size is read to its end";
  EXPECT_NE(bytes.find("Name:"), std::string::npos);
}

TEST(FileReader, RefusesWhatIsNoRegularFileOrTooLargeWithAMessageNamingIt) {
  TempDir dir;
  constexpr std::uint64_t cap = 16 * 1024 * 1024;
  for (const HostileFile& bad : HostileFiles(dir, "values.dat", cap)) {
    std::string bytes = "stale";
    TReadError error;
    EXPECT_FALSE(ReadWholeFile(bad.path, cap, bytes, &error)) << bad.name;
    EXPECT_TRUE(bytes.empty()) << bad.name;
    EXPECT_NE(error.reason.find(bad.reasonPart), std::string::npos) << bad.name << ": " << error.reason;
    EXPECT_NE(error.message.find("«" + bad.path + "»"), std::string::npos) << bad.name << ": " << error.message;
    // The type check may accept a bad file only when its size is what is wrong with it.
    EXPECT_FALSE(CheckRegularFile(bad.path) && error.fault != TReadFault::TooLarge) << bad.name;
  }
  TReadError error;
  std::string bytes;
  // Entry 3 must remain the oversized file in the list HostileFiles returns, or the expected text
  // below no longer fits.
  const std::string large = HostileFiles(dir, "big", cap)[3].path;
  ReadWholeFile(large, cap, bytes, &error);
  EXPECT_EQ(error.message, "Файл «" + large + "» слишком велик (16,1 МБ, допустимо не более 16 МБ)");
  EXPECT_EQ(error.fault, TReadFault::TooLarge);

  // The same error object is reused, so the earlier TooLarge has to be overwritten.
  ReadWholeFile(dir.File("absent"), cap, bytes, &error);
  EXPECT_EQ(error.fault, TReadFault::Missing);
  EXPECT_EQ(error.message, "Файл «" + dir.File("absent") + "» не найден");
}

TEST(FileReader, ARelativeNameIsShownAbsolute) {
  TReadError error;
  std::string bytes;
  EXPECT_FALSE(ReadWholeFile("no-such-file.dat", 1, bytes, &error));
  EXPECT_NE(error.message.find("«" + (std::filesystem::current_path() / "no-such-file.dat").string() + "»"),
            std::string::npos)
      << error.message;
}

TEST(FileReader, MegabytesAreRoundedUpToTenths) {
  struct Row { std::uint64_t bytes; const char* text; };
  // One byte over 16 MB gives 16,1, while 20 MB and a half is exactly 20,5. A zero tenth is
  // dropped, and 2^40 bytes stay in megabytes as 2^20.
  for (const Row& row : {Row{0, "0 МБ"}, Row{1, "0,1 МБ"}, Row{16u << 20, "16 МБ"}, Row{(16u << 20) + 1, "16,1 МБ"},
                         Row{(20u << 20) + (1u << 19), "20,5 МБ"}, Row{1ull << 40, "1048576 МБ"}}) {
    EXPECT_EQ(MegabytesText(row.bytes), row.text) << row.bytes;
  }
}
