/*
 * Turns error codes and paths into text for Russian messages. The table is keyed by errno; the
 * error_code overload reduces its code to an errno value where it can and then uses the same
 * lookup. Values the table lacks get the standard library's own message.
 */
#include "files/SystemErrorText.h"

#include <cerrno>

namespace {

struct Text {
  int error;
  const char* text;
};

// errno values that may be missing on some platform are left out of the table there.
constexpr Text Texts[] = {
    {EACCES, "нет прав доступа"},
    {EPERM, "операция не разрешена"},
    {ENOENT, "нет такого файла или папки"},
    {ENOTDIR, "часть пути не является папкой"},
    {EISDIR, "это папка, а не файл"},
    {ENOSPC, "на диске нет места"},
    {EROFS, "файловая система доступна только для чтения"},
    {ENAMETOOLONG, "слишком длинное имя файла"},
#ifdef EDQUOT
    {EDQUOT, "превышена дисковая квота"},
#endif
    {EEXIST, "файл уже существует"},
    {EBUSY, "файл занят"},
    {ETXTBSY, "файл занят"},
    {EMFILE, "открыто слишком много файлов"},
    {ENFILE, "открыто слишком много файлов"},
    {EIO, "ошибка ввода-вывода"},
    {ELOOP, "слишком много символических ссылок в пути"},
    {EXDEV, "файл и папка лежат на разных дисках"},
    {EFBIG, "файл слишком велик"},
    {ENOMEM, "недостаточно памяти"},
    {EINVAL, "недопустимое имя или операция"},
};

}  // namespace

std::string SystemErrorText(int error) {
  for (const Text& t : Texts) {
    if (t.error == error) return t.text;
  }
  return std::generic_category().message(error);
}

std::string SystemErrorText(const std::error_code& error) {
#ifndef _WIN32
  // Here the system's codes are errno values, also those that no std::errc names.
  if (error.category() == std::system_category()) return SystemErrorText(error.value());
#endif
  // On Windows the system's codes are Win32 numbers, so they are mapped first: access denied, 5,
  // becomes EACCES and finds its text. A code with no errno equivalent keeps its category and gets
  // that category's message.
  const std::error_condition condition = error.default_error_condition();
  if (condition.category() == std::generic_category()) return SystemErrorText(condition.value());
  return error.message();
}

std::string QuotedPath(const std::filesystem::path& path) {
  std::error_code ignored;
  // absolute returns an empty path on failure, and the path is then shown as given. An empty path
  // skips the call, since it names no file, and prints as «».
  std::filesystem::path shown = path.empty() ? path : std::filesystem::absolute(path, ignored);
  if (shown.empty()) shown = path;
  shown.make_preferred();
  const std::u8string text = shown.u8string();
  return "«" + std::string(text.begin(), text.end()) + "»";
}
