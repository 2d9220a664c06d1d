#include "help/ChmFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <utility>

namespace {

namespace fs = std::filesystem;

const std::string kShipped = VELANTA_SOURCE_DIR "/resources/Velanta.chm";
const std::string kCorpus = VELANTA_SOURCE_DIR "/tests/fuzz/corpus/chmfile/";
const std::string kControlData = "::DataSpace/Storage/MSCompressed/ControlData";
const std::string kResetTable =
    "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/"
    "InstanceData/ResetTable";

std::string Slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ChmFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velanta-chm-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    shipped_ = Slurp(kShipped);
    ASSERT_GT(shipped_.size(), 0x200u);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  static void Put32(std::string& bytes, std::uint64_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  }
  static void Put64(std::string& bytes, std::uint64_t at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  }
  static std::uint32_t Get32(const std::string& bytes, std::uint64_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
  }

  // A directory number: 7 bits a byte, most significant first, high bit on all but the last.
  static std::string Number(std::uint64_t value) {
    std::string out(1, static_cast<char>(value & 0x7F));
    while (value >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    return out;
  }
  // A listing entry: name, section, offset and length.
  static std::string ListingEntry(const std::string& name, std::uint64_t section,
                                  std::uint64_t offset, std::uint64_t length) {
    return Number(name.size()) + name + Number(section) + Number(offset) + Number(length);
  }

  // `bytes` with `from` in the shipped file's one listing chunk replaced by `to`; the free
  // space after the chunk's entries shrinks or grows to match.
  static void EditListing(std::string& bytes, const std::string& from, const std::string& to) {
    const std::uint64_t dirAt = 0x78, chunkAt = dirAt + 0x54;
    const std::uint32_t chunkLength = Get32(bytes, dirAt + 0x10);
    ASSERT_EQ(Get32(bytes, dirAt + 0x2C), 1u);
    ASSERT_EQ(bytes.compare(chunkAt, 4, "PMGL"), 0);
    std::string used = bytes.substr(chunkAt, chunkLength - Get32(bytes, chunkAt + 4));
    const std::size_t at = used.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    const std::size_t oldSize = used.size();
    used.replace(at, from.size(), to);
    ASSERT_LE(used.size(), chunkLength - 0x100u);  // clear of the quick-reference area
    Put32(used, 4, static_cast<std::uint32_t>(chunkLength - used.size()));
    used.resize(std::max(used.size(), oldSize), '\0');
    bytes.replace(chunkAt, used.size(), used);
  }

  // Reads every object a damaged file still lists: nothing may crash or hang.
  static void ReadEverything(const ChmFile& chm) {
    std::string data;
    for (const char* path :
         {"/#SYSTEM", "/index.html", "/Velanta.hhc", "/Velanta.hhk", "/style.css"})
      chm.Read(path, data);
    chm.Read(chm.ContentsPath(), data);
    chm.Read(chm.DefaultTopic(), data);
  }

  fs::path dir_;
  std::string shipped_;
};

TEST_F(ChmFileTest, ReadsTheShippedHelp) {
  const auto chm = ChmFile::Open(kShipped);
  ASSERT_TRUE(chm);
  EXPECT_EQ(chm->ContentsPath(), "/Velanta.hhc");
  EXPECT_EQ(chm->IndexPath(), "/Velanta.hhk");
  EXPECT_EQ(chm->DefaultTopic(), "/index.html");
  EXPECT_FALSE(chm->Title().empty());
  std::string page;
  ASSERT_TRUE(chm->Read("/INDEX.HTML", page));  // paths inside a help file ignore case
  EXPECT_NE(page.find("</html>"), std::string::npos);
  EXPECT_FALSE(chm->Read("/no-such-page.html", page));
  EXPECT_TRUE(page.empty());
}

TEST_F(ChmFileTest, RefusesWhatIsNoHelpFile) {
  EXPECT_FALSE(ChmFile::Open((dir_ / "missing.chm").string()));
  EXPECT_FALSE(ChmFile::Open(Write("empty.chm", "")));
  EXPECT_FALSE(ChmFile::Open(Write("text.chm", "Это просто текст, а не файл справки.\n")));
  EXPECT_FALSE(ChmFile::Open(dir_.string()));  // a folder
  EXPECT_FALSE(ChmFile::Open(Write("header.chm", shipped_.substr(0, 0x60))));
}

// A damaged copy either opens and reads without a fault, or is refused with the words the user
// reads: the file named, and said to be damaged.
TEST_F(ChmFileTest, DamagedCopiesOpenOrAreRefusedAsDamaged) {
  auto openOrRefuse = [](const std::string& file) {
    std::string problem;
    const auto chm = ChmFile::Open(file, &problem);
    if (chm) {
      ReadEverything(*chm);
    } else {
      EXPECT_EQ(problem, "Справка не открывается: файл «" + file + "» повреждён или не является файлом справки");
    }
    return chm != nullptr;
  };
  const std::size_t size = shipped_.size();
  for (std::size_t length : {std::size_t{0x58}, std::size_t{0x100}, size / 4, size / 2})
    EXPECT_FALSE(openOrRefuse(Write("cut.chm", shipped_.substr(0, length)))) << length;
  openOrRefuse(Write("cut.chm", shipped_.substr(0, size - 1)));
  std::mt19937 random(20240601);
  for (int round = 0; round < 300; ++round) {
    std::string damaged = shipped_;
    for (int flips = 0; flips < 1 + round % 4; ++flips) {
      // Mostly the headers and the directory, where chmlib trusts what it reads.
      const std::size_t limit = round % 3 == 0 ? size : std::min<std::size_t>(size, 0x1200);
      damaged[random() % limit] ^= static_cast<char>(1 + random() % 255);
    }
    openOrRefuse(Write("flipped.chm", damaged));
  }
}

// Each row names a field chmlib would trust, and the damage that made it fail.
TEST_F(ChmFileTest, RefusesHeadersThatChmlibWouldTrust) {
  const auto chm = ChmFile::Open(kShipped);
  ASSERT_TRUE(chm);
  const ChmFile::Entry* control = chm->Find("::DataSpace/Storage/MSCompressed/ControlData");
  const ChmFile::Entry* reset = chm->Find(
      "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/"
      "InstanceData/ResetTable");
  ASSERT_TRUE(control && reset);
  const std::uint64_t controlAt = chm->DataOffset() + control->offset;
  const std::uint64_t resetAt = chm->DataOffset() + reset->offset;
  const std::uint64_t dirAt = 0x78;  // the directory right after the ITSF header and section table
  ASSERT_EQ(shipped_.compare(dirAt, 4, "ITSP"), 0);

  struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
  };
  const Damage damages[] = {
      {"signature", [](std::string& b) { b[0] = 'X'; }},
      {"version", [](std::string& b) { Put32(b, 4, 7); }},
      {"header length", [](std::string& b) { Put32(b, 8, 0x20); }},
      {"directory beyond the file", [](std::string& b) { Put64(b, 0x48, b.size()); }},
      {"directory length beyond the file", [](std::string& b) { Put64(b, 0x50, 1ull << 40); }},
      {"directory length wraps", [](std::string& b) { Put64(b, 0x50, ~0ull - 0x40); }},
      {"content offset beyond the file", [](std::string& b) { Put64(b, 0x58, b.size() + 1); }},
      {"chunk length 0", [&](std::string& b) { Put32(b, dirAt + 0x10, 0); }},
      {"chunk count beyond the directory", [&](std::string& b) { Put32(b, dirAt + 0x2C, 1000); }},
      {"root chunk out of range", [&](std::string& b) { Put32(b, dirAt + 0x1C, 5); }},
      {"free space larger than the chunk",
       [&](std::string& b) { Put32(b, dirAt + 0x54 + 4, 0x7FFFFFFF); }},
      {"LZX window size 0 (chmlib divides by it)",
       [&](std::string& b) { Put32(b, controlAt + 0x10, 0); }},
      {"LZX windows per reset 0 (chmlib divides by it)",
       [&](std::string& b) { Put32(b, controlAt + 0x14, 0); }},
      {"LZX window not a power of two", [&](std::string& b) { Put32(b, controlAt + 0x10, 3); }},
      {"reset table frame length", [&](std::string& b) { Put64(b, resetAt + 0x20, 0x10); }},
      {"reset table beyond its object", [&](std::string& b) { Put32(b, resetAt + 4, 100000); }},
      {"compressed length beyond the content",
       [&](std::string& b) { Put64(b, resetAt + 0x18, 1ull << 40); }},
      {"LZX reset interval that chmlib's 32 bits wrap (2^32 + 2^20)",
       [&](std::string& b) {
         Put32(b, controlAt + 0x0C, 0x20020);
         Put32(b, controlAt + 0x10, 64);
       }},
  };
  for (const Damage& damage : damages) {
    std::string bytes = shipped_;
    damage.apply(bytes);
    EXPECT_FALSE(ChmFile::Open(Write("damaged.chm", bytes))) << damage.what;
  }
}

// A directory whose two index chunks point at each other: chmlib would walk them for ever.
TEST_F(ChmFileTest, RefusesAnIndexCycle) {
  std::string bytes = shipped_;
  const std::uint64_t dirAt = 0x78;
  const std::uint32_t chunk = 0x1000;
  const std::uint64_t chunks = dirAt + 0x54;
  std::string index(chunk, '\0');
  index.replace(0, 4, "PMGI");
  Put32(index, 4, chunk - 8 - 4);  // one entry: name "/a", chunk 0
  index.replace(8, 4, std::string("\x02/a\x00", 4));
  bytes.replace(chunks, chunk, index);  // chunk 0 becomes an index chunk pointing at itself
  Put32(bytes, dirAt + 0x1C, 0);
  EXPECT_FALSE(ChmFile::Open(Write("cycle.chm", bytes)));
}

// chmlib finds the compression tables by name itself, in its own way. Each row lists an entry
// that it could take for one of them instead of the entry this reader checks, and that leads it
// to a division by zero.
TEST_F(ChmFileTest, RefusesEntriesChmlibWouldTakeForItsTables) {
  const auto chm = ChmFile::Open(kShipped);
  ASSERT_TRUE(chm);
  const ChmFile::Entry* control = chm->Find(kControlData);
  ASSERT_TRUE(control && chm->Find(kResetTable));
  const std::uint64_t controlAt = chm->DataOffset() + control->offset;

  // A table appended to the file, bad both as control data (window size 0) and as a reset
  // table (frame length 0), and entries that point at it.
  std::string bad(0x28, '\0');
  Put32(bad, 0, 2);
  bad.replace(4, 4, "LZXC");
  Put32(bad, 8, 2);
  Put32(bad, 0x0C, 2);
  const std::string base = shipped_ + bad;
  const std::uint64_t badOffset = shipped_.size() - chm->DataOffset();
  const auto decoy = [&](const std::string& name, std::uint64_t length) {
    return ListingEntry(name, 0, badOffset, length);
  };
  const std::string controlEntry = Number(kControlData.size()) + kControlData;
  const std::string resetEntry = Number(kResetTable.size()) + kResetTable;
  std::string upper = kControlData;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string dotless = kResetTable;
  dotless[dotless.find("InstanceData")] = '\xFD';  // what a Turkish 8-bit locale folds 'I' onto

  using namespace std::string_literals;
  const std::pair<const char*, std::function<void(std::string&)>> cases[] = {
      {"the same name listed twice, the first one bad",
       [&](std::string& b) {
         EditListing(b, controlEntry, decoy(kControlData, 0x1C) + controlEntry);
       }},
      {"the same name in capitals (names ignore case)",
       [&](std::string& b) { EditListing(b, controlEntry, decoy(upper, 0x1C) + controlEntry); }},
      {"a name cut short by a zero byte (chmlib compares up to it)",
       [&](std::string& b) {
         EditListing(b, controlEntry, decoy(kControlData + "\0x"s, 0x1C) + controlEntry);
       }},
      {"a name that matches only in an 8-bit locale",
       [&](std::string& b) { EditListing(b, resetEntry, decoy(dotless, 0x28) + resetEntry); }},
      {"bad control data in section 2^32, which chmlib reads as section 0",
       [&](std::string& b) {
         Put32(b, controlAt + 0x10, 0);
         EditListing(b, controlEntry + "\0"s, controlEntry + Number(1ull << 32));
       }},
      {"the reset table in section 2, which chmlib decompresses before it has its tables",
       [&](std::string& b) { EditListing(b, resetEntry + "\0"s, resetEntry + "\x02"); }},
  };
  for (const auto& [what, apply] : cases) {
    std::string bytes = base;
    apply(bytes);
    EXPECT_FALSE(ChmFile::Open(Write("decoy.chm", bytes))) << what;
  }
  std::string untouched = base;
  EditListing(untouched, controlEntry, controlEntry);
  EXPECT_TRUE(ChmFile::Open(Write("untouched.chm", untouched)));
}

// Inputs the fuzzer found, kept in its corpus.
TEST_F(ChmFileTest, RefusesTheFuzzFindings) {
  const std::pair<const char*, const char*> findings[] = {
      {"reset-table-section-93.chm",
       "the reset table in section 93, read through the decompressor"},
  };
  for (const auto& [file, what] : findings) {
    ASSERT_TRUE(fs::exists(kCorpus + file)) << file;
    EXPECT_FALSE(ChmFile::Open(kCorpus + file)) << what;
  }
}

struct SystemCase {
  const char* what;
  std::string data;
  std::map<int, std::string> records;
};

TEST(ChmSystem, ParsesRecordsDefensively) {
  using namespace std::string_literals;
  const std::string version = "\x03\0\0\0"s;
  const SystemCase cases[] = {
      {"three records",
       version + "\0\0\x06\0a.hhc\0"s + "\x02\0\x05\0b.htm"s + "\x03\0\x02\0T\0"s,
       {{0, "a.hhc"}, {2, "b.htm"}, {3, "T"}}},
      {"a record running past the end ends the list",
       version + "\0\0\x02\0ab"s +
           "\x01\0\xff\x7f"
           "cd"s,
       {{0, "ab"}}},
      {"a text ends at its zero byte", version + "\x02\0\x05\0x\0yz\0"s, {{2, "x"}}},
      {"a cut record head", version + "\x02\0"s, {}},
      {"only the version", version, {}},
      {"shorter than the version", "\x03\0"s, {}},
      {"the first record of a code wins", version + "\0\0\x01\0a"s + "\0\0\x01\0b"s, {{0, "a"}}},
  };
  for (const SystemCase& c : cases) EXPECT_EQ(ParseSystemRecords(c.data), c.records) << c.what;
}

}  // namespace
