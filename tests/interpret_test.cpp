#include "interpret/interpret.h"

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "gui_helpers.h"
#include "helpers.h"
#include "interpret/Report.h"
#include "interpret/ReportViewer.h"
#include "interpret/RtfText.h"
#include "knowledge/Cp1251.h"
#include "platform/Bitmaps.h"
#include "platform/QtText.h"
#include "platform/RichEdit.h"

namespace {

QString Utf(const char* utf8) { return QString::fromUtf8(utf8); }

// Three positions, the third without a meaning line; rune 3 upright, 7 reversed, 24 upright.
// Rune 3's general text names rune 7 when it lies in the spread.
struct InterpretFixture : ::testing::Test {
  InterpretFixture() {
    for (int i = 0; i < RuneCount; ++i) {
      const std::string n = std::to_string(i);
      values[i].name = Cp1251("Руна ") + n;
      values[i].generalText = Cp1251("Общее ") + n;
      values[i].uprightText = Cp1251("Прямо ") + n;
      values[i].reversedText = Cp1251("Перевёрнуто ") + n;
    }
    values[3].generalText = Cp1251("Общее 3{7: рядом %}");
    tpl.positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    tpl.meanings = {Cp1251("Прошлое"), Cp1251("Настоящее")};
    tpl.cols = 3;
    tpl.rows = 1;
    desk.runes = {{3, true}, {7, false}, {24, true}};
  }

  // Opens the dialog on `spread`, runs `inspect` while it is up, and closes it with OK.
  void Open(const TRuneDesk& spread, const std::function<void()>& inspect, int first = -1) {
    bool inspected = false;
    WhenModal<TInterpretForm>([&](TInterpretForm* dialog) {
      inspect();
      inspected = true;
      dialog->BitBtn1->click();
    });
    EXPECT_EQ(form.ShowInterpretation(spread, tpl, KnowledgeOf(values), first), QDialog::Accepted);
    EXPECT_TRUE(inspected);
  }

  QImage Picture() const { return form.Image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32); }

  TRuneValues values;
  TRuneDeskTpl tpl;
  TRuneDesk desk{TRuneDeskTpl{}};
  TInterpretForm form;
};

QImage PictureNumbered(int number) {
  return MaskedByBottomLeft(LoadBitmapResource(number)).convertToFormat(QImage::Format_ARGB32);
}

// The text of the first paragraph: the general text, a line break, the specific text.
QString FirstParagraph(const QTextDocument& doc) { return doc.begin().text(); }

double FirstSize(const QTextDocument& doc) {
  return doc.begin().begin().fragment().charFormat().fontPointSize();
}

TEST_F(InterpretFixture, ShowsEachRuneWithItsPictureMeaningAndText) {
  struct Row {
    int index;
    const char* item;
    const char* label;
    const char* general;
    const char* specific;
    int picture;
  };
  const Row rows[] = {
      {0, "1. Прошлое — Руна 3", "Прошлое:", "Общее 3 рядом Руна 7", "Прямо 3", 29},
      {1, "2. Настоящее — Руна 7", "Настоящее:", "Общее 7", "Перевёрнуто 7", 8},
      {2, "3. Руна 24", ":", "Общее 24", "Прямо 24", 50},  // no meaning line for the third position
  };
  Open(desk, [&] {
    EXPECT_EQ(form.Runes->currentIndex(), 0);  // shown at once, without a choice
    ASSERT_EQ(form.Runes->count(), 3);
    for (const Row& row : rows) {
      form.Runes->setCurrentIndex(row.index);
      EXPECT_EQ(form.Runes->currentText(), Utf(row.item));
      EXPECT_EQ(form.Label->toPlainText(), Utf(row.label));
      EXPECT_TRUE(form.Edit->isEnabled());
      const QTextDocument& doc = *form.Edit->document();
      EXPECT_EQ(doc.blockCount(), 1) << row.index;
      EXPECT_EQ(FirstParagraph(doc), Utf(row.general) + QChar::LineSeparator + Utf(row.specific));
      const QTextBlock block = doc.begin();
      const QTextFragment general = block.begin().fragment();
      EXPECT_TRUE(general.charFormat().fontItalic()) << row.index;
      EXPECT_EQ(general.text(), Utf(row.general) + QChar::LineSeparator);
      EXPECT_FALSE((++block.begin()).fragment().charFormat().fontItalic()) << row.index;
      EXPECT_EQ(Picture(), PictureNumbered(row.picture)) << row.index;
    }
  });
}

// What the dialog shows is its own: the spread, template and knowledge it was handed may all be
// gone while it is up, and afterwards, when a rune is chosen again.
TEST_F(InterpretFixture, KeepsItsOwnCopyOfWhatItShows) {
  auto spread = std::make_unique<TRuneDesk>(desk);
  auto layout = std::make_unique<TRuneDeskTpl>(tpl);
  TKnowledgePtr knowledge = KnowledgeOf(values);
  const TKnowledge* handed = knowledge.get();
  WhenModal<TInterpretForm>([&](TInterpretForm* dialog) {
    spread.reset();
    layout.reset();
    knowledge.reset();
    dialog->Runes->setCurrentIndex(1);
    EXPECT_EQ(dialog->Label->toPlainText(), Utf("Настоящее:"));
    EXPECT_EQ(FirstParagraph(*dialog->Edit->document()), Utf("Общее 7") + QChar::LineSeparator + Utf("Перевёрнуто 7"));
    dialog->accept();
  });
  form.ShowInterpretation(*spread, *layout, knowledge, 0);
  EXPECT_EQ(form.Knowledge().get(), handed);
  form.Runes->setCurrentIndex(0);
  EXPECT_EQ(form.Label->toPlainText(), Utf("Прошлое:"));
  EXPECT_EQ(form.Runes->currentText(), Utf("1. Прошлое — Руна 3"));
}

TEST_F(InterpretFixture, OpensOnTheRuneAskedForOrOnTheFirst) {
  for (const int first : {2, 3, -1}) {
    Open(desk, [&] { EXPECT_EQ(form.Runes->currentIndex(), first == 2 ? 2 : 0) << first; }, first);
  }
}

TEST_F(InterpretFixture, EmptySpreadShowsNothingAndKeepsThePicture) {
  Open(desk, [] {}, 1);
  const QImage before = Picture();
  ASSERT_FALSE(before.isNull());
  Open(TRuneDesk(TRuneDeskTpl{}), [&] {
    EXPECT_EQ(form.Runes->count(), 0);
    EXPECT_EQ(form.Runes->currentIndex(), -1);
    EXPECT_TRUE(form.Label->toPlainText().isEmpty());
    EXPECT_TRUE(form.Edit->toPlainText().isEmpty());
    EXPECT_FALSE(form.Edit->isEnabled());
    EXPECT_EQ(Picture(), before);
  });
  Open(desk, [&] { EXPECT_TRUE(form.Edit->isEnabled()); });
}

TEST_F(InterpretFixture, SavedReportHoldsTheTextsTheDialogShows) {
  desk.runes[1].rune = 5;  // rune 3 no longer finds rune 7 in the spread
  values[5].uprightText = values[5].reversedText = Cp1251("Строка\nвторая");
  TempDir dir;
  SaveReport(desk, dir.File("spread.rtf"), tpl, values);
  QTextDocument report;
  RtfToDocument(ReadBytes(dir.File("spread.rtf")), report);
  std::vector<QString> paragraphs;
  for (QTextBlock block = report.begin(); block.isValid(); block = block.next()) paragraphs.push_back(block.text());

  Open(desk, [&] {
    form.Runes->setCurrentIndex(1);
    EXPECT_EQ(form.Edit->document()->blockCount(), 2);  // the line feed of rune 5's text
    std::size_t at = 0;
    for (int i = 0; i < form.Runes->count(); ++i) {
      form.Runes->setCurrentIndex(i);
      QString meaning = form.Label->toPlainText();
      meaning.chop(1);  // the label's ":"
      ASSERT_LT(at, paragraphs.size());
      EXPECT_EQ(paragraphs[at++], QStringLiteral("Руна %1. ").arg(desk.runes[i].rune) + meaning);
      const QTextDocument& doc = *form.Edit->document();
      for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        ASSERT_LT(at, paragraphs.size());
        EXPECT_EQ(paragraphs[at++], block.text()) << i;
      }
    }
    EXPECT_EQ(at + 1, paragraphs.size());  // the report ends with an empty paragraph
  });
}

// Every part inside the dialog and none over another; the list and the texts are for reading.
TEST_F(InterpretFixture, ShowsItsPartsWholeAndApart) {
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Интерпретация"));
  EXPECT_EQ(form.size(), QSize(TInterpretForm::OpeningWidth, TInterpretForm::OpeningHeight));
  EXPECT_EQ(LayoutFault({form.Runes, form.Label, form.Edit, form.Image, form.BitBtn1, form.WholeBtn}), "");
  // Made larger, the text takes the room and the parts stay whole and apart.
  const QSize text = form.Edit->size();
  form.show();
  form.resize(900, 600);
  QApplication::processEvents();
  EXPECT_EQ(form.Edit->size(), text + QSize(900 - TInterpretForm::OpeningWidth, 600 - TInterpretForm::OpeningHeight));
  EXPECT_EQ(LayoutFault({form.Runes, form.Label, form.Edit, form.Image, form.BitBtn1, form.WholeBtn}), "");
  form.resize(form.minimumSize());
  QApplication::processEvents();
  EXPECT_EQ(LayoutFault({form.Runes, form.Label, form.Edit, form.Image, form.BitBtn1, form.WholeBtn}), "");
  // The size it had when it was hidden is the next dialog's.
  form.resize(800, 400);
  QApplication::processEvents();
  form.hide();
  EXPECT_EQ(TInterpretForm().size(), QSize(800, 400));
  form.show();
  form.resize(TInterpretForm::OpeningWidth, TInterpretForm::OpeningHeight);
  QApplication::processEvents();
  form.hide();
  EXPECT_FALSE(form.Runes->isEditable());
  EXPECT_TRUE(form.Label->isReadOnly());
  EXPECT_TRUE(form.Edit->isReadOnly());
  EXPECT_TRUE(form.BitBtn1->isDefault());
}

TEST_F(InterpretFixture, TabGoesFromTheListToTheTextToOkToTheWholeReadingToTheLabel) {
  std::vector<QWidget*> visited;
  Open(desk, [&] {
    // Under load the dialog may not be the active window yet when it is first inspected, nor
    // have given its first widget the focus: a user's key would wait for both too.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    for (int wait = 0; wait < 500 && QApplication::focusWidget() == nullptr; ++wait) QTest::qWait(10);
    for (int i = 0; i < 6; ++i) {
      ASSERT_NE(QApplication::focusWidget(), nullptr) << i;
      visited.push_back(QApplication::focusWidget());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
  });
  const std::vector<QWidget*> expected = {form.Runes, form.Edit, form.BitBtn1, form.WholeBtn, form.Label, form.Runes};
  EXPECT_EQ(visited, expected);
}

// With an order and the overview texts: the overview first and chosen, then the places in
// reading order, each numbered by it; a rune asked for is chosen in its place.
TEST_F(InterpretFixture, OverviewFirstThenPlacesInReadingOrder) {
  tpl.order = {3, 1, 2};
  tpl.meanings.push_back(Cp1251("Будущее — что придёт"));
  values.overview.texts[Cp1251("заголовок")] = Cp1251("Обзор расклада");
  values.overview.texts[Cp1251("всего.2")] = Cp1251("Рун: #.");
  const QStringList items = {Utf("Обзор расклада"), Utf("1. Будущее — Руна 24"), Utf("2. Прошлое — Руна 3"),
                             Utf("3. Настоящее — Руна 7")};
  // Made ready for the spread before it is asked for, the dialog shows nothing of it yet.
  form.Prepare(desk, tpl, values);
  EXPECT_EQ(form.Desk(), nullptr);
  EXPECT_TRUE(form.Edit->toPlainText().isEmpty());
  Open(desk, [&] {
    QStringList shown;
    for (int i = 0; i < form.Runes->count(); ++i) shown << form.Runes->itemText(i);
    EXPECT_EQ(shown, items);
    EXPECT_EQ(form.Runes->currentIndex(), 0);
    EXPECT_EQ(form.Edit->toPlainText(), Utf("Рун: 3.\nБудущее — Руна 24\nПрошлое — Руна 3\nНастоящее — Руна 7"));
    EXPECT_TRUE(form.Image->pixmap().isNull());
    form.Runes->setCurrentIndex(1);
    EXPECT_EQ(form.RuneAt(1), 2);
    EXPECT_EQ(form.Label->toPlainText(), Utf("Будущее — что придёт:"));
    EXPECT_EQ(FirstParagraph(*form.Edit->document()), Utf("Общее 24") + QChar::LineSeparator + Utf("Прямо 24"));
  });
  Open(desk, [&] { EXPECT_EQ(form.Runes->currentText(), items[3]); }, 1);
}

// «Весь расклад» shows the document the print is made of, which finds words and zooms.
TEST_F(InterpretFixture, WholeReadingShowsEveryPlaceAndFindsWords) {
  tpl.order = {2, 3, 1};
  bool shown = false;
  Open(desk, [&] {
    WhenModal<TReportViewer>([&](TReportViewer* viewer) {
      const QString text = viewer->Edit->toPlainText();
      const qsizetype present = text.indexOf(Utf("1. Настоящее"));
      const qsizetype past = text.indexOf(Utf("3. Прошлое"));
      EXPECT_NE(present, -1);
      EXPECT_GT(past, present);
      EXPECT_TRUE(viewer->FindText(Utf("Перевёрнуто 7")));
      EXPECT_EQ(viewer->Edit->textCursor().selectedText(), Utf("Перевёрнуто 7"));
      EXPECT_FALSE(viewer->FindText(Utf("нет такого")));
      EXPECT_EQ(viewer->FindNote->text(), Utf("Не найдено"));
      EXPECT_EQ(viewer->Edit->textCursor().selectedText(), Utf("Перевёрнуто 7"));  // the find before stays
      viewer->ZoomText(2);
      EXPECT_EQ(viewer->ZoomStep(), 2);
      EXPECT_TRUE(viewer->Job().hasSpreadPicture);  // the print of the reading, not a copy of the view
      shown = true;
      viewer->reject();
    });
    form.WholeBtn->click();
  });
  EXPECT_TRUE(shown);
}

// The shipped year reads from January to December in the list, and the heart of the year last.
TEST(InterpretShipped, TheYearReadsFromJanuary) {
  const TShippedKnowledge shipped = ShippedKnowledge();
  ASSERT_TRUE(shipped.valuesLoaded);
  const TRuneValues& values = shipped.values;
  const TRuneDeskTpl* year = shipped.Named("Колесо года");
  ASSERT_NE(year, nullptr);
  const TRuneDesk desk(*year);
  TInterpretForm form;
  QStringList items;
  WhenModal<TInterpretForm>([&](TInterpretForm* dialog) {
    for (int i = 0; i < dialog->Runes->count(); ++i) items << dialog->Runes->itemText(i);
    dialog->accept();
  });
  form.ShowInterpretation(desk, *year, KnowledgeOf(values));
  const char* months[] = {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль",
                          "Август", "Сентябрь", "Октябрь", "Ноябрь", "Декабрь", "Сердце года"};
  ASSERT_EQ(items.size(), 14);
  EXPECT_EQ(items[0], Utf("Обзор расклада"));
  for (int k = 0; k < 13; ++k) {
    EXPECT_TRUE(items[k + 1].startsWith(QStringLiteral("%1. ").arg(k + 1) + Utf(months[k]) + Utf(" — "))) << k;
  }
}

TEST_F(InterpretFixture, EscAndEnterClose) {
  for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
    WhenModal<TInterpretForm>([key](TInterpretForm* dialog) { QTest::keyClick(dialog, key); });
    EXPECT_EQ(form.ShowInterpretation(desk, tpl, KnowledgeOf(values)), QDialog::Accepted) << key;
  }
}

void CtrlWheel(QWidget* viewport, int angle) {
  const QPointF at(10, 10);
  QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
}

TEST_F(InterpretFixture, ZoomKeysAndCtrlWheelResizeTheTextUntilTheEnd) {
  // The dialog opens at one and a half times the document's 7 points.
  static_assert(InterpretationPointSize == 7);
  struct Step {
    std::function<void()> act;
    double points;
  };
  const Step steps[] = {
      {[] {}, 10.5},
      {[&] { QTest::keyClick(&form, Qt::Key_Plus, Qt::ControlModifier); }, 12.25},
      {[&] { QTest::keyClick(&form, Qt::Key_Equal, Qt::ControlModifier); }, 14},
      {[&] { form.Runes->setCurrentIndex(1); }, 14},  // another rune keeps the size
      {[&] { QTest::keyClick(&form, Qt::Key_Minus, Qt::ControlModifier); }, 12.25},
      {[&] { CtrlWheel(form.Edit->viewport(), -60); }, 12.25},  // half a notch: not yet
      {[&] { CtrlWheel(form.Edit->viewport(), -60); }, 10.5},
      {[&] { CtrlWheel(form.Edit->viewport(), 240); }, 14},
  };
  Open(desk, [&] {
    // Shortcuts reach only the active window, which the dialog becomes a moment after it shows.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    for (std::size_t i = 0; i < std::size(steps); ++i) {
      steps[i].act();
      EXPECT_DOUBLE_EQ(FirstSize(*form.Edit->document()), steps[i].points) << i;
    }
  });
  Open(desk, [&] { EXPECT_DOUBLE_EQ(FirstSize(*form.Edit->document()), 14); });

  form.ZoomText(100);
  EXPECT_EQ(form.ZoomStep(), TInterpretForm::MaxZoomStep);
  form.ZoomText(-100);
  EXPECT_EQ(form.ZoomStep(), TInterpretForm::MinZoomStep);
  Open(desk, [&] { EXPECT_DOUBLE_EQ(FirstSize(*form.Edit->document()), InterpretationPointSize * 0.75); });
}

}  // namespace
