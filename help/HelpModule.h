// The help module, velanta-help: help/HelpEngine behind two entry points, which help/Htmlhelp
// looks up on the first help request.
#pragma once

#include <string>

class QString;
class QWidget;

using THelpShow = QWidget* (*)(QWidget* window, const QString& path, const std::string& page);
using THelpClose = void (*)();

inline constexpr const char* HelpShowEntry = "VelantaShowHelp";
inline constexpr const char* HelpCloseEntry = "VelantaCloseHelp";
