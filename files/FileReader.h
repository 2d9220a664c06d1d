// Reading a whole file safely: only a regular file is read (a folder, pipe, device or socket is
// refused before any byte is read, and opening never waits), and never more than a cap.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

enum class TReadFault { None, Missing, NotRegular, TooLarge, Unreadable };

// Why a file was not read. `reason` follows the file's name in a message ("<file>: <reason>");
// `message` is a whole sentence that names the file's absolute path. Both Russian, UTF-8.
struct TReadError {
  TReadFault fault = TReadFault::None;
  std::string reason;
  std::string message;
};

// Reads the whole file at `path` into `bytes`. False, with `bytes` empty and `error` filled
// when given, when the file is missing, is not a regular file, is larger than `cap` bytes
// (also one that grows past the cap while it is read), or cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::uint64_t cap, std::string& bytes,
                   TReadError* error = nullptr);

// Only the checks before reading: the file exists, is a regular file and can be opened for
// reading. For files that a library opens by name itself.
bool CheckRegularFile(const std::filesystem::path& path, TReadError* error = nullptr);

// "20,5 МБ": a size in mebibytes as the messages show it.
std::string MegabytesText(std::uint64_t bytes);
