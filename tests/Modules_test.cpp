/*
 * Checks that looking up an entry by name loads its module on first use, and that a failed lookup
 * returns null with the reason in problem.
 */
#include "platform/Modules.h"

#include <gtest/gtest.h>

#include "print/PrinterModule.h"

namespace {

const QString PrintModule = QStringLiteral(VELANTA_PRINT_MODULE);

// The build puts the modules at its top, one folder above the test programs.
TEST(ModuleFunction, FindsTheModulesEntriesAndSaysWhyNot) {
  ASSERT_TRUE(ModuleFound(PrintModule));
  // Has to come before the first lookup, which leaves the module loaded; finding the file must not
  // load it.
  EXPECT_FALSE(ModuleLoaded(PrintModule));
  QString problem;
  EXPECT_NE(ModuleFunction(PrintModule, PrintDialogEntry, problem), nullptr);
  EXPECT_NE(ModuleFunction(PrintModule, PreviewDialogEntry, problem), nullptr);
  EXPECT_TRUE(problem.isEmpty());
  EXPECT_TRUE(ModuleLoaded(PrintModule));

  EXPECT_EQ(ModuleFunction(PrintModule, "NoSuchEntry", problem), nullptr);
  EXPECT_FALSE(problem.isEmpty());

  const QString missing = QStringLiteral("velanta-no-such-module.so");
  EXPECT_FALSE(ModuleFound(missing));
  // Cleared so that the reason from the failed lookup above cannot pass for this one.
  problem.clear();
  EXPECT_EQ(ModuleFunction(missing, "Anything", problem), nullptr);
  EXPECT_TRUE(problem.startsWith(QStringLiteral("нет файла "))) << problem.toStdString();
  EXPECT_TRUE(problem.endsWith(missing)) << problem.toStdString();
  EXPECT_FALSE(ModuleLoaded(missing));
}

}  // namespace
