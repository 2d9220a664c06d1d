#include "files/SystemErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>

TEST(SystemErrorText, CommonReasonsAreRussianWhateverTheLocale) {
  std::setlocale(LC_ALL, "C");
  struct Row { int error; const char* text; };
  const Row rows[] = {
      {EACCES, "нет прав доступа"},
      {ENOENT, "нет такого файла или папки"},
      {ENOSPC, "на диске нет места"},
      {EROFS, "файловая система доступна только для чтения"},
      {EISDIR, "это папка, а не файл"},
      {ENAMETOOLONG, "слишком длинное имя файла"},
      {EDQUOT, "превышена дисковая квота"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(SystemErrorText(row.error), row.text) << row.error;
    EXPECT_EQ(SystemErrorText(std::error_code(row.error, std::system_category())), row.text) << row.error;
    EXPECT_EQ(SystemErrorText(std::make_error_code(static_cast<std::errc>(row.error))), row.text) << row.error;
  }
  EXPECT_EQ(SystemErrorText(EDOM), std::generic_category().message(EDOM)) << "others: the system's text";
}

TEST(SystemErrorText, PathsAreShownAbsoluteInQuotes) {
  EXPECT_EQ(QuotedPath("/a/b.rtf"), "«/a/b.rtf»");
  EXPECT_EQ(QuotedPath("b.rtf"), "«" + (std::filesystem::current_path() / "b.rtf").string() + "»");
  EXPECT_EQ(QuotedPath(""), "«»");
}
