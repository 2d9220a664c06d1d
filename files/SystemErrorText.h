// Russian texts of the system's errors, for messages that name a file and say what went wrong.
// The common reasons have texts of our own; any other falls back to the system's text.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

// The reason for an errno value in Russian: «нет прав доступа», «на диске нет места»…
std::string SystemErrorText(int error);
// The same for an error code of any category (std::filesystem reports through these).
std::string SystemErrorText(const std::error_code& error);

// The path as the user should see it: absolute, in the platform's separators, in «quotes».
std::string QuotedPath(const std::filesystem::path& path);
