/*
 * Drives SaveFileSafely against real files and checks the result, the bytes on disk and the list
 * of names in the folder. SaveFailure turns a thrown error into its text, so one string comparison
 * covers both success ("") and the exact Russian message. Names then shows whether a temporary
 * file was left behind. Cases that need a resource limit, another user or a mount run the save
 * inside InChild or AsUnprivilegedUser. Their lambdas hand a verdict back as a string, and the
 * parent judges it.
 */
#include "files/SafeSave.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <stdexcept>

#include "helpers.h"

namespace {

namespace fs = std::filesystem;

// The message of the failed save, or "" when it succeeded.
std::string SaveFailure(const fs::path& target, const std::string& bytes) {
  // Catches std::runtime_error, which std::filesystem::filesystem_error also derives from. A raw
  // library error is therefore caught too and fails the comparison with the Russian text. An
  // exception of another type leaves the helper and fails the test.
  try {
    // The last argument is the word that returns in the expected messages: «сохранить отчёт в
    // файл».
    SaveFileSafely(target, bytes, "отчёт");
    return "";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

// directory_iterator gives entries in no set order, hence the sort before comparing. It passes
// over "." and ".." but lists other names that begin with a dot, so a hidden temporary file shows
// up here.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// fs::status follows symbolic links, so for a link this is the mode of the file it leads to.
fs::perms Permissions(const fs::path& path) { return fs::status(path).permissions(); }

// The letter takes two bytes in UTF-8 while file name limits count bytes: Cyrillic(125) is 250
// bytes.
std::string Cyrillic(std::size_t letters) {
  std::string text;
  for (std::size_t i = 0; i < letters; ++i) text += "ж";
  return text;
}

}  // namespace

// The three saves go to one name in this order: create, replace by something longer, replace by
// nothing. The empty save shows that no tail of "second, longer" survives a shorter one.
TEST(SafeSave, WritesOrReplacesAndLeavesNothingElse) {
  TempDir dir;
  EXPECT_EQ(SaveFailure(dir.File("new.rtf"), "first"), "");
  EXPECT_EQ(ReadBytes(dir.File("new.rtf")), "first");
  EXPECT_EQ(SaveFailure(dir.File("new.rtf"), "second, longer"), "");
  EXPECT_EQ(ReadBytes(dir.File("new.rtf")), "second, longer");
  EXPECT_EQ(SaveFailure(dir.File("new.rtf"), ""), "");
  EXPECT_EQ(ReadBytes(dir.File("new.rtf")), "");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"new.rtf"}) << "no temporary file is left behind";
}

TEST(SafeSave, AReplacedFileKeepsItsPermissions) {
  TempDir dir;
  // All three modes keep the owner's write bit, because a file without write permission is refused
  // (see AReadOnlyFileIsRefusedNotReplaced). 0755 also has execute bits, which a newly created
  // file doesn't normally get, so the mode has to be carried over.
  for (const fs::perms mode : {fs::perms(0640), fs::perms(0600), fs::perms(0755)}) {
    const std::string file = dir.Write("r.rtf", "old");
    fs::permissions(file, mode);
    EXPECT_EQ(SaveFailure(file, "new"), "");
    EXPECT_EQ(Permissions(file), mode) << static_cast<int>(mode);
  }
}

// Lengths here are in bytes: 118·2 + 5 = 241, 121·2 + 4 = 246 and 125·2 + 5 = 255, the usual limit
// for one name. A temporary name made by adding to such a name would itself be too long, so these
// rows fail if the save depends on one.
TEST(SafeSave, LegalLongNamesAreSaved) {
  TempDir dir;
  struct Row { const char* name; std::string file; };
  const Row rows[] = {
      {"241 bytes", Cyrillic(118) + "x.rtf"},
      {"121 Cyrillic letters", Cyrillic(121) + ".rtf"},
      {"255 bytes, the longest name", Cyrillic(125) + "x.rtf"},
  };
  for (const Row& row : rows) {
    const fs::path target = dir.Path() / row.file;
    EXPECT_EQ(SaveFailure(target, "report"), "") << row.name;
    EXPECT_EQ(ReadBytes(target.string()), "report") << row.name;
    // Removed in each round so that the final check of an empty folder speaks for all the saves
    // together.
    fs::remove(target);
  }
  // 126·2 + 5 = 257 bytes, two over the limit. The message must name the reason and repeat the
  // whole path.
  const std::string tooLong = (dir.Path() / (Cyrillic(126) + "x.rtf")).string();
  EXPECT_EQ(SaveFailure(tooLong, "report"),
            "Не удалось сохранить отчёт в файл «" + tooLong + "»: слишком длинное имя файла");
  EXPECT_TRUE(Names(dir.Path()).empty());
}

TEST(SafeSave, LeftoversOfInterruptedSavesBlockNothing) {
  TempDir dir;
  std::vector<std::string> leftovers;
  // A hundred names taken in advance, numbered 0 to 99. A save that needed a free name of this
  // pattern would have to get past all of them. With r.rtf the folder holds 101 entries, before
  // and after.
  for (int i = 0; i < 100; ++i) leftovers.push_back(dir.Write(".r.rtf.velanta-" + std::to_string(i) + ".tmp", "x"));
  const std::string target = dir.Write("r.rtf", "old");
  EXPECT_EQ(SaveFailure(target, "new"), "");
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_EQ(Names(dir.Path()).size(), 101u) << "the leftovers stay, nothing is added";
}

// Root can open a 0444 file for writing, so when the tests run as root the refusal has to come
// from looking at the mode, not from a failed open. The mode is checked afterwards too, since a
// replacement could have changed it.
TEST(SafeSave, AReadOnlyFileIsRefusedNotReplaced) {
  TempDir dir;
  const std::string file = dir.Write("r.rtf", "old");
  fs::permissions(file, fs::perms(0444));
  EXPECT_EQ(SaveFailure(file, "new"),
            "Файл «" + file + "» доступен только для чтения: сохранить отчёт в него нельзя");
  EXPECT_EQ(ReadBytes(file), "old");
  EXPECT_EQ(Permissions(file), fs::perms(0444));

  // Another user's file in a folder open to all: the folder would allow replacing it.
  fs::permissions(dir.Path(), fs::perms(0777));
  // Made by the test's user with mode 0644, so the unprivileged user may read it but not write it.
  // The folder's 0777 would still let that user rename another file over it.
  const std::string others = dir.Write("others.rtf", "theirs");
  fs::permissions(others, fs::perms(0644));
  // The lambda returns "" when the save was refused and the content is untouched, otherwise a
  // description of what went wrong, which EXPECT_EQ then prints.
  EXPECT_EQ(AsUnprivilegedUser([&] {
              const std::string failure = SaveFailure(others, "mine");
              if (failure.find("доступен только для чтения") == std::string::npos) return "saved: «" + failure + "»";
              return ReadBytes(others) == "theirs" ? std::string() : "the file was changed";
            }),
            "");
  EXPECT_EQ(ReadBytes(others), "theirs");
}

TEST(SafeSave, ASymbolicLinkIsWrittenThrough) {
  TempDir dir;
  fs::create_directories(dir.Path() / "real");
  fs::create_directories(dir.Path() / "links");
  const std::string target = dir.Write("real/r.rtf", "old");
  fs::permissions(target, fs::perms(0640));
  const fs::path link = dir.Path() / "links" / "r.rtf";
  // A relative link is resolved from the folder that holds it: links/../real/r.rtf. Resolving it
  // from the current directory would miss the file.
  fs::create_symlink("../real/r.rtf", link);
  const fs::path second = dir.Path() / "second.rtf";
  // A link to a link, so the save has to follow the chain to its end, not one step.
  fs::create_symlink(link, second);

  for (const fs::path& through : {link, second}) {
    // The text differs in each round, so the second link can't pass on what the first one wrote.
    EXPECT_EQ(SaveFailure(through, "new via " + through.filename().string()), "");
    EXPECT_TRUE(fs::is_symlink(through)) << through << ": the link stays a link";
    EXPECT_EQ(ReadBytes(target), "new via " + through.filename().string());
    EXPECT_EQ(Permissions(target), fs::perms(0640));
  }
  // Either folder could have received a stray file: the one with the link or the one with the
  // target.
  EXPECT_EQ(Names(dir.Path() / "real"), std::vector<std::string>{"r.rtf"});
  EXPECT_EQ(Names(dir.Path() / "links"), std::vector<std::string>{"r.rtf"});

  // The link's target doesn't exist yet. The save must create real/made.rtf and leave the link in
  // place.
  const fs::path dangling = dir.Path() / "dangling.rtf";
  fs::create_symlink("real/made.rtf", dangling);
  EXPECT_EQ(SaveFailure(dangling, "made"), "");
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(ReadBytes(dir.File("real/made.rtf")), "made");

  // A link to itself never resolves, so following links has to end with an error.
  const fs::path loop = dir.Path() / "loop.rtf";
  fs::create_symlink("loop.rtf", loop);
  EXPECT_EQ(SaveFailure(loop, "x"),
            "Не удалось сохранить отчёт в файл «" + loop.string() + "»: слишком много символических ссылок в пути");
}

TEST(SafeSave, FailuresSayWhyInRussianAndKeepTheOldFile) {
  TempDir dir;
  const std::string old = dir.Write("old.rtf", "old report");
  fs::create_directory(dir.Path() / "folder.rtf");
  ::mkfifo(dir.File("fifo.rtf").c_str(), 0644);
  struct Row { const char* name; std::string file; std::string reason; };
  // Each row gives a different reason. A missing folder is named in the message, while a file
  // standing where a folder should be (old.rtf/r.rtf) gets its own wording.
  const Row rows[] = {
      {"missing folder", dir.File("no/such/r.rtf"), "нет папки «" + dir.File("no/such") + "»"},
      {"a folder of that name", dir.File("folder.rtf"), "это папка, а не файл"},
      {"a FIFO of that name", dir.File("fifo.rtf"), "это не обычный файл"},
      {"a file in place of a folder", dir.File("old.rtf/r.rtf"), "часть пути не является папкой"},
      {"empty name", "", "не указано имя файла"},
  };
  for (const Row& row : rows) {
    const std::string shown = row.file.empty() ? "" : row.file;
    EXPECT_EQ(SaveFailure(row.file, "new"), "Не удалось сохранить отчёт в файл «" + shown + "»: " + row.reason)
        << row.name;
  }
  // Renaming a new file over the FIFO would have turned it into a regular one. Opening it for
  // writing without a reader could have blocked the test.
  EXPECT_TRUE(fs::is_fifo(dir.File("fifo.rtf")));
  EXPECT_EQ(ReadBytes(old), "old report");
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"fifo.rtf", "folder.rtf", "old.rtf"}));
}

// A save killed halfway (here by the file size limit's signal, in the middle of writing) leaves
// the old file as it was and nothing beside it: the temporary file has no name until it is whole.
TEST(SafeSave, AKilledSaveLeavesNothingBehind) {
  TempDir dir;
#if defined(__linux__) && defined(O_TMPFILE)
  // O_TMPFILE takes a folder and makes a file in it without a name. Not every file system supports
  // that, so it is tried in the very folder the save will use.
  const int probe = ::open(dir.Path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "this file system has no nameless temporary files";
  ::close(probe);
#else
  GTEST_SKIP() << "only Linux has nameless temporary files";
#endif
  const std::string old = dir.Write("old.rtf", "old report");
  const std::string result = InChild([&]() -> std::string {
    // Writing past 4096 bytes raises SIGXFSZ, which ends the process by default, so the save of 1
    // MiB dies partway. That signal also dumps core, hence the core limit of zero. The limits are
    // set in the child, so the test process keeps its own.
    const rlimit noCore{0, 0}, small{4096, 4096};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::setrlimit(RLIMIT_FSIZE, &small);
    SaveFileSafely(old, std::string(1 << 20, 'x'), "отчёт");
    // Reached when the save outlives the limit. The check below then fails and prints this text.
    return "the save went through";
  });
  EXPECT_NE(result.find("ended abnormally"), std::string::npos) << result;
  EXPECT_EQ(ReadBytes(old), "old report");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"old.rtf"});
}

// The folder is the test's own, so only a user without root's rights meets its permissions.
TEST(SafeSave, AReadOnlyFolderKeepsTheOldFileAlsoForRoot) {
  TempDir dir;
  const std::string old = dir.Write("old.rtf", "old report");
  fs::permissions(dir.Path(), fs::perms(0755));
  // Anyone may write the file itself, while the 0755 folder lets others enter but not add names.
  // The expected error therefore shows that the save doesn't fall back to overwriting the file in
  // place.
  fs::permissions(old, fs::perms(0666));
  EXPECT_EQ(AsUnprivilegedUser([&]() -> std::string {
              const std::string failure = SaveFailure(old, "new");
              const std::string expected =
                  "Не удалось сохранить отчёт в файл «" + old + "»: нет прав на запись в папку «" + dir.Path().string() + "»";
              if (failure != expected) return "got «" + failure + "»";
              return ReadBytes(old) == "old report" ? "" : "the old file changed";
            }),
            "");
}

// A full disk: a tiny file system of its own, mounted in a child's private mount namespace.
TEST(SafeSave, AFullDiskKeepsTheOldFile) {
  TempDir dir;
  const std::string result = InChild([&]() -> std::string {
    // Making all mounts private first keeps the tmpfs from spreading to the parent's namespace.
    // These calls need privileges, and without them the child answers "skip".
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=64k") != 0) {
      return "skip";
    }
    // Written after the mount, so the old file lies on the 64 KiB file system that the 256 KiB
    // save then overfills.
    const std::string old = dir.Write("old.rtf", "old report");
    const std::string failure = SaveFailure(old, std::string(256 * 1024, 'x'));
    if (failure != "Не удалось сохранить отчёт в файл «" + old + "»: на диске нет места") return "got «" + failure + "»";
    if (ReadBytes(old) != "old report") return "the old file changed";
    if (Names(dir.Path()) != std::vector<std::string>{"old.rtf"}) return "a temporary file was left";
    return "";
  });
  // The skip is decided in the parent: GTEST_SKIP returns from a void function, which the lambda
  // is not.
  if (result == "skip") GTEST_SKIP() << "no private mounts here";
  EXPECT_EQ(result, "");
}
