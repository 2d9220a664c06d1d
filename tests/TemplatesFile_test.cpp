#include "designer/TemplatesFile.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "helpers.h"
#include "knowledge/UserKnowledge.h"

namespace {

// A reader's hand-written file: comments before, inside and between the spreads, blank lines,
// a spread with every kind of place and a reading order, one without an order, and a last
// line without a line end.
const std::string HandWritten =
    "; Мои расклады\n"
    "\n"
    ":Совет норн\n"
    "3 2 порядок 2 3 1\n"
    "; треугольник\n"
    ".!.\n"
    "x@.\n"
    "Что делать\n"
    "Опора\n"
    "Помеха\n"
    "\n"
    "; второй — без порядка\n"
    ":Пара\n"
    "2 1 клетки\n"
    "xx\n"
    "Я\n"
    "Ты";

struct TRoundTrip {
  const char* name;
  std::string bytes;
  TFileEncoding encoding;
};

std::string WithCrLf(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::vector<TRoundTrip> RoundTrips() {
  return {
      {"Utf8Lf", HandWritten, TFileEncoding::Utf8},
      {"Utf8CrLf", WithCrLf(HandWritten), TFileEncoding::Utf8},
      {"Cp1251Lf", Cp1251(HandWritten), TFileEncoding::Cp1251},
      {"Cp1251CrLf", WithCrLf(Cp1251(HandWritten)) + "\r\n", TFileEncoding::Cp1251},
      {"CommentsOnly", "; пусто\n\n;\n", TFileEncoding::Utf8},
      {"Empty", "", TFileEncoding::Utf8},
  };
}

class RoundTrip : public testing::TestWithParam<TRoundTrip> {};

TEST_P(RoundTrip, LoadAndSaveGivesTheSameBytes) {
  const TTemplatesFile file = TTemplatesFile::FromBytes(GetParam().bytes);
  ASSERT_FALSE(file.Fault()) << file.Fault()->reason;
  EXPECT_EQ(file.Encoding(), GetParam().encoding);
  EXPECT_EQ(file.Bytes(), GetParam().bytes);
}

// An edit of one spread leaves every other line as it was, in the file's encoding and line
// ends, and the file loads back into the edited spreads.
TEST_P(RoundTrip, OneEditChangesOnlyThatSpread) {
  TTemplatesFile file = TTemplatesFile::FromBytes(GetParam().bytes);
  if (file.Spreads().size() < 2) GTEST_SKIP();
  TDesignSpread pair = file.Spreads()[1];
  pair.name = "Пара двоих";
  std::swap(pair.places[0], pair.places[1]);  // «Ты» read first
  file.Replace(1, pair);
  const std::string bytes = file.Bytes();

  const bool crlf = GetParam().bytes.find("\r\n") != std::string::npos;
  const bool utf8 = GetParam().encoding == TFileEncoding::Utf8;
  const std::string before = GetParam().bytes.substr(0, GetParam().bytes.find(utf8 ? ":Пара" : Cp1251(":Пара")));
  std::string spread = ":Пара двоих\n2 1 порядок 2 1\nxx\nЯ\nТы";
  if (!utf8) spread = Cp1251(spread);
  if (crlf) spread = WithCrLf(spread);
  if (GetParam().bytes.back() == '\n') spread += crlf ? "\r\n" : "\n";
  EXPECT_EQ(bytes, before + spread);
  EXPECT_EQ(TTemplatesFile::FromBytes(bytes).Spreads(), file.Spreads());
}

INSTANTIATE_TEST_SUITE_P(Files, RoundTrip, testing::ValuesIn(RoundTrips()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TemplatesFile, ReadsTheSpreadsInReadingOrderWithTheirKinds) {
  const TTemplatesFile file = TTemplatesFile::FromBytes(HandWritten);
  ASSERT_EQ(file.Spreads().size(), 2u);
  const TDesignSpread& advice = file.Spreads()[0];
  EXPECT_EQ(advice.name, "Совет норн");
  EXPECT_EQ(advice.cols, 3);
  EXPECT_EQ(advice.rows, 2);
  const std::vector<TDesignPlace> places = {{0, 1, 0, "Опора"}, {1, 1, 1, "Помеха"}, {1, 0, 2, "Что делать"}};
  EXPECT_EQ(advice.places, places);
}

// The comment inside an edited spread stays with it; the spreads after it keep their bytes.
TEST(TemplatesFile, AnEditedSpreadKeepsItsComments) {
  TTemplatesFile file = TTemplatesFile::FromBytes(HandWritten);
  TDesignSpread advice = file.Spreads()[0];
  advice.places.push_back({2, 0, 0, "Итог"});
  file.Replace(0, advice);
  const std::string bytes = file.Bytes();
  EXPECT_EQ(bytes.substr(0, bytes.find("\n\n; второй")),
            "; Мои расклады\n\n:Совет норн\n; треугольник\n3 2 порядок 3 4 1 2\n.!x\nx@.\nЧто делать\nИтог\nОпора\nПомеха");
  EXPECT_EQ(bytes.substr(bytes.find("\n\n; второй")), HandWritten.substr(HandWritten.find("\n\n; второй")));
}

TEST(TemplatesFile, AppendingAndRemovingGivesTheFileBack) {
  for (const std::string& original : {HandWritten, HandWritten + "\n", WithCrLf(HandWritten + "\n")}) {
    TTemplatesFile file = TTemplatesFile::FromBytes(original);
    file.Append({"Новый", 1, 1, {{0, 0, 0, "Суть"}}});
    const std::string end = original.find('\r') != std::string::npos ? "\r\n" : "\n";
    EXPECT_NE(file.Bytes().find(end + end + ":Новый" + end + "1 1 порядок 1" + end + "x" + end + "Суть" + end),
              std::string::npos);
    ASSERT_EQ(file.Spreads().size(), 3u);
    file.Remove(2);
    std::string back = original;
    if (back.back() != '\n') back += end;  // the line end the appended spread needed stays
    EXPECT_EQ(file.Bytes(), back);
  }
}

TEST(TemplatesFile, RemovingTheFirstSpreadKeepsTheRest) {
  TTemplatesFile file = TTemplatesFile::FromBytes(HandWritten);
  file.Remove(0);
  ASSERT_EQ(file.Spreads().size(), 1u);
  EXPECT_EQ(file.Bytes(), "; Мои расклады\n" + HandWritten.substr(HandWritten.find("\n; второй")));
}

TEST(TemplatesFile, ANewFileIsUtf8WithACommentAtItsTop) {
  TTemplatesFile file;
  file.Append({"Три", 3, 1, {{0, 0, 0, "Было"}, {1, 0, 1, "Есть"}, {2, 0, 2, "Будет"}}});
  const std::string bytes = file.Bytes();
  EXPECT_EQ(bytes.rfind("; ", 0), 0u);
  EXPECT_NE(bytes.find("\n\n:Три\n3 1 порядок 1 2 3\nx@!\nБыло\nЕсть\nБудет\n"), std::string::npos);
  // The program reads it back as written.
  TRuneDeskTpls tpls;
  std::string cp1251;
  ASSERT_TRUE(UserTextToCp1251(bytes, cp1251));
  ReadTemplates(cp1251, tpls);
  ASSERT_EQ(tpls.items.size(), 1u);
  EXPECT_EQ(tpls.items[0].name, Cp1251("Три"));
  EXPECT_EQ(tpls.items[0].meanings[2], Cp1251("Будет"));
}

// A spread whose text has no byte in a CP1251 file cannot go into it, and the file is left as
// it was.
TEST(TemplatesFile, RefusesTextThatCodePage1251CannotHold) {
  TTemplatesFile file = TTemplatesFile::FromBytes(Cp1251(HandWritten));
  TDesignSpread pair = file.Spreads()[1];
  pair.name = "Пара ☯";
  EXPECT_THROW(file.Replace(1, pair), std::runtime_error);
  EXPECT_EQ(file.Bytes(), Cp1251(HandWritten));
}

// Files the designer must not rewrite: the line at fault and why.
TEST(TemplatesFile, AFileItCannotRepresentIsAFault) {
  struct Case {
    const char* name;
    std::string bytes;
    int line;
    const char* reason;
  };
  const Case cases[] = {
      {"NoSizeLine", ":А\n:Б\n1 1\nx\nм\n", 1, "нет строки размера"},
      {"NoPlaces", ":А\n1 1\n.\n", 1, "нет ни одного места"},
      {"MeaningMissing", ":А\n2 1\nxx\nм\n", 1, "значений позиций только 1"},
      {"MeaningTooMany", ":А\n1 1\nx\nм\nлишнее\n", 5, "значений больше, чем мест"},
      {"PlaceOutsideTheGrid", ":А\n1 1\n.x\nм\n", 3, "за пределами поля"},
      {"WrongOrder", ":А\n2 1 порядок 1 1\nxx\nм\nн\n", 2, "названо дважды"},
      {"GridCutShort", ":А\n1 3\nx\n", 1, "значений позиций только 0"},
      {"NoByteInCp1251", ";\n:А ☯\n1 1\nx\nм\n", 2, "«☯» (U+262F) нельзя записать"},
      {"CtrlZ", ":А\n1 1\nx\nм\n\x1A\n", 5, "Ctrl+Z"},
      {"LongLine", ";" + std::string(300, 'a') + "\n", 1, "длиннее 255"},
  };
  for (const Case& c : cases) {
    const TTemplatesFile file = TTemplatesFile::FromBytes(c.bytes);
    ASSERT_TRUE(file.Fault()) << c.name;
    EXPECT_EQ(file.Fault()->line, c.line) << c.name;
    EXPECT_NE(file.Fault()->reason.find(c.reason), std::string::npos) << c.name << ": " << file.Fault()->reason;
    EXPECT_TRUE(file.Spreads().empty()) << c.name;
  }
  // Odd characters in a grid load as empty cells: told by velanta-check, but no fault.
  EXPECT_FALSE(TTemplatesFile::FromBytes(":А\n3 1\nxXx\nм\nн\n").Fault());
}

// Each refusal at its field; a name that hides the program's own spread only warns.
TEST(CheckSpread, TellsEachProblemAtItsField) {
  const TDesignSpread good{"Мой", 3, 1, {{0, 0, 0, "Было"}, {1, 0, 1, "Есть"}}};
  struct Case {
    const char* name;
    TDesignSpread spread;
    TDesignField field;
    int place;
    const char* message;
    bool warning;
  };
  auto with = [&](auto change) {
    TDesignSpread s = good;
    change(s);
    return s;
  };
  std::vector<TDesignPlace> many;
  for (int i = 0; i < 26; ++i) many.push_back({i, 0, 0, "м"});
  const Case cases[] = {
      {"NoName", with([](TDesignSpread& s) { s.name.clear(); }), TDesignField::Name, -1, "название", false},
      {"NameTaken", with([](TDesignSpread& s) { s.name = "Свой"; }), TDesignField::Name, -1, "у вас уже есть", false},
      {"NameNotInCp1251", with([](TDesignSpread& s) { s.name = "Мой ☯"; }), TDesignField::Name, -1, "«☯»", false},
      {"NameTooLong", with([](TDesignSpread& s) { s.name = std::string(255, 'a'); }), TDesignField::Name, -1,
       "длиннее 254", false},
      {"NoPlaces", with([](TDesignSpread& s) { s.places.clear(); }), TDesignField::Places, -1, "нет ни одного места",
       false},
      {"TooManyPlaces", with([&](TDesignSpread& s) { s.cols = 26; s.places = many; }), TDesignField::Places, -1,
       "26 позиций, а рун всего 25", false},
      {"NoMeaning", with([](TDesignSpread& s) { s.places[1].meaning.clear(); }), TDesignField::Meaning, 1,
       "У места 2 нет значения", false},
      {"MeaningLikeAHeader", with([](TDesignSpread& s) { s.places[0].meaning = ":Итог"; }), TDesignField::Meaning, 0,
       "не может начинаться с «:»", false},
      {"MeaningNotInCp1251", with([](TDesignSpread& s) { s.places[1].meaning = "Есть ☯"; }), TDesignField::Meaning, 1,
       "В значении места 2 знак «☯»", false},
      {"MeaningTooLong", with([](TDesignSpread& s) { s.places[1].meaning = std::string(256, 'a'); }),
       TDesignField::Meaning, 1, "длиннее 255", false},
      {"ShippedName", with([](TDesignSpread& s) { s.name = "Три норны"; }), TDesignField::Name, -1,
       "расклад программы", true},
  };
  EXPECT_TRUE(CheckSpread(good, {"Свой"}, {"Три норны"}).empty());
  for (const Case& c : cases) {
    const std::vector<TDesignProblem> problems = CheckSpread(c.spread, {"Свой"}, {"Три норны"});
    ASSERT_FALSE(problems.empty()) << c.name;
    EXPECT_EQ(problems[0].field, c.field) << c.name;
    EXPECT_EQ(problems[0].place, c.place) << c.name;
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << c.name << ": " << problems[0].message;
    EXPECT_EQ(problems[0].warning, c.warning) << c.name;
  }
}

}  // namespace
