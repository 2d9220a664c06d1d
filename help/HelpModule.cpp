#include "help/HelpModule.h"

#include <QtGlobal>

#include <type_traits>

#include "help/HelpEngine.h"

extern "C" Q_DECL_EXPORT QWidget* VelantaShowHelp(QWidget* window, const QString& path, const std::string& page) {
  return ShowHelp(window, path, page);
}

extern "C" Q_DECL_EXPORT void VelantaCloseHelp() { CloseHelp(); }

// Checked where it is built: each entry has the type the program calls it by.
static_assert(std::is_same_v<decltype(&VelantaShowHelp), THelpShow>);
static_assert(std::is_same_v<decltype(&VelantaCloseHelp), THelpClose>);
