// Saving a file the user keeps: the new content goes to a temporary file beside the target and
// replaces the old file only when it is whole, so a failed save leaves the old file as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Writes `bytes` to `target`.
// - The temporary file has a short random name in the target's folder (on Linux it has no name
//   at all until it is whole), so no legal name is refused for its length and no file left by
//   an interrupted save can block a later one.
// - A symbolic link is written through: its target is replaced and the link stays.
// - A replaced file keeps its permissions; a read-only file is refused, not replaced.
// Throws std::runtime_error with a Russian (UTF-8) message that names the absolute path:
// "Не удалось сохранить <what> в файл «…»: <reason>", or for a read-only file
// "Файл «…» доступен только для чтения: сохранить <what> в него нельзя". `what` is in the
// accusative ("отчёт", "таблицу").
void SaveFileSafely(const std::filesystem::path& target, std::string_view bytes, std::string_view what);
