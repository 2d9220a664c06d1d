#include "journal/JournalKeeper.h"

#include <algorithm>

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include "platform/QtText.h"
#include "platform/Settings.h"

namespace {

const char* const RecordKey = "journal/record";
const char* const FileKey = JournalFileKey;

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void MessageBox(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationName(), message, QMessageBox::Ok, parent);
  box.exec();
}

TJournalKeeper::TDamagedChoice AskWithBox(QWidget* parent, const TJournalError& error) {
  QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationName(),
                  Utf8(error.what()) + QStringLiteral(".\n\nФайл: ") + TJournalKeeper::FileForUser(error.path) +
                      QStringLiteral("\n\nФайл оставлен как есть: программа его не изменит и не удалит. "
                                     "Можно работать без журнала или начать новый журнал рядом со старым."),
                  QMessageBox::NoButton, parent);
  QPushButton* without = box.addButton(QStringLiteral("Продолжить без журнала"), QMessageBox::RejectRole);
  QPushButton* fresh = box.addButton(QStringLiteral("Начать новый журнал"), QMessageBox::AcceptRole);
  box.setDefaultButton(without);
  box.exec();
  return box.clickedButton() == fresh ? TJournalKeeper::TDamagedChoice::StartNew
                                      : TJournalKeeper::TDamagedChoice::GoOnWithout;
}

}  // namespace

TJournalReading NewReading(const TRuneDeskTpl& tpl, const std::vector<TRune>& runes, const QString& question,
                           TReadingSource source) {
  TJournalReading reading;
  reading.castUtcMs = NowUtcMs();
  reading.utcOffsetMin = LocalOffsetMin(reading.castUtcMs);
  reading.source = source;
  reading.tpl = tpl;
  reading.runes = runes;
  reading.question = question.toStdString();
  return reading;
}

TJournalKeeper::TJournalKeeper(QWidget* messageParent)
    : QObject(messageParent), messageParent_(messageParent) {
  recording_ = ProgramSettings().value(QLatin1String(RecordKey), true).toBool();
  ShowMessage = [this](const QString& message) { MessageBox(messageParent_, message); };
  AskAboutDamage = [this](const TJournalError& error) { return AskWithBox(messageParent_, error); };
}

TJournalKeeper::~TJournalKeeper() {
  if (cancel_) cancel_->Cancel();
  Join();
}

void TJournalKeeper::Join() {
  if (opener_.joinable()) opener_.join();
}

QString TJournalKeeper::FileForUser(const std::filesystem::path& path) {
  return QDir::toNativeSeparators(FromPath(path));
}

void TJournalKeeper::StartOpening(const std::filesystem::path& path, bool remember) {
  if (cancel_) cancel_->Cancel();  // a large journal's check would otherwise hold the window up
  Join();
  cancel_.reset();
  path_ = path;
  remember_ = remember;
  opening_ = true;
  if (journal_) {
    journal_.reset();
    emit StateChanged();  // nothing may read the journal being let go
  }
}

void TJournalKeeper::Open(const std::filesystem::path& path, bool remember) {
  StartOpening(path, remember);
  trouble_.clear();
  QPointer<TJournalKeeper> self(this);
  cancel_ = std::make_shared<TJournalCancel>();
  opener_ = std::thread([self, path, cancel = cancel_] {
    std::shared_ptr<TJournal> journal;
    std::shared_ptr<TJournalError> error;
    try {
      journal = std::make_shared<TJournal>(path, cancel.get());
    } catch (const TJournalError& e) {
      error = std::make_shared<TJournalError>(e);
    } catch (const std::exception& e) {
      error = std::make_shared<TJournalError>(TJournalError::TKind::Unwritable, e.what(), path);
    }
    // Delivered on the window thread. The keeper waits for this thread before it goes, so it is
    // there when the result is posted; if it goes before the result is delivered, Qt drops the
    // posted call with it and the journal opened here is closed. The result of an opening called
    // off for a newer one is dropped too.
    QMetaObject::invokeMethod(self.data(), [self, journal, error, cancel] {
      if (self && self->cancel_ == cancel) self->Opened(journal, error);
    }, Qt::QueuedConnection);
  });
}

void TJournalKeeper::OpenWhenIdle(const std::filesystem::path& path, bool remember) {
  path_ = path;
  opening_ = true;
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          [this, path, remember] { Open(path, remember); }, Qt::SingleShotConnection);
}

void TJournalKeeper::OpenNow(const std::filesystem::path& path, bool remember) {
  StartOpening(path, remember);
  try {
    Opened(std::make_shared<TJournal>(path), nullptr);
  } catch (const TJournalError& e) {
    Opened(nullptr, std::make_shared<TJournalError>(e));
  }
}

void TJournalKeeper::Opened(std::shared_ptr<TJournal> journal, std::shared_ptr<TJournalError> error) {
  Join();
  opening_ = false;
  if (journal) {
    journal_ = std::move(journal);
    trouble_.clear();
    RecordPending();
    emit StateChanged();
    return;
  }
  Failed(*error);
}

void TJournalKeeper::Failed(const TJournalError& error) {
  if (error.Damaged() && AskAboutDamage(error) == TDamagedChoice::StartNew) {
    const std::filesystem::path fresh = FreePathBeside(error.path);
    if (remember_) ProgramSettings().setValue(QLatin1String(FileKey), FileForUser(fresh));
    OpenNow(fresh, remember_);
    return;
  }
  trouble_ = QStringLiteral("Журнал не ведётся. ") + Utf8(error.what()) + QStringLiteral(". Файл: ") +
             FileForUser(error.path) + QStringLiteral(".");
  if (!error.Damaged()) {
    ShowMessage(QStringLiteral("Расклады не сохраняются в журнал. ") + Utf8(error.what()) +
                QStringLiteral(".\n\nФайл: ") + FileForUser(error.path) +
                QStringLiteral("\n\nРасклады и их толкования работают как обычно."));
  }
  pending_.clear();
  emit StateChanged();
}

void TJournalKeeper::WriteFailed(const TJournalError& error) {
  if (toldWriteFailure_) return;
  toldWriteFailure_ = true;
  ShowMessage(Utf8(error.what()) + QStringLiteral(".\n\nФайл: ") + FileForUser(error.path) +
              QStringLiteral("\n\nОкна раскладов остаются открытыми; это сообщение больше не повторится."));
}

void TJournalKeeper::SetRecording(bool on) {
  recording_ = on;
  ProgramSettings().setValue(QLatin1String(RecordKey), on);
  emit StateChanged();
}

void TJournalKeeper::Record(TJournalReading reading, QObject* window, std::function<void(int64_t id)> recorded) {
  if (!recording_ || (!journal_ && !opening_)) return;
  if (!journal_) {
    pending_.push_back({window, std::move(recorded), std::move(reading)});
    return;
  }
  try {
    recorded(journal_->Record(reading));
    emit ReadingsChanged();
  } catch (const TJournalError& error) {
    WriteFailed(error);
  }
}

void TJournalKeeper::RecordPending() {
  std::vector<TPending> pending = std::move(pending_);
  pending_.clear();
  for (TPending& p : pending) {
    try {
      const int64_t id = journal_->Record(p.reading);
      if (p.window) p.recorded(id);
    } catch (const TJournalError& error) {
      WriteFailed(error);
    }
  }
  if (!pending.empty()) emit ReadingsChanged();
}

void TJournalKeeper::SaveQuestion(const QObject* window, int64_t id, const QString& question) {
  if (id != 0) {
    SetText(id, TReadingText::Question, question);
    return;
  }
  for (TPending& p : pending_) {
    if (p.window == window) p.reading.question = question.toStdString();
  }
}

void TJournalKeeper::SetText(int64_t id, TReadingText which, const QString& text) {
  if (!journal_) return;
  try {
    if (!journal_->SetText(id, which, text.toStdString()))
      ShowMessage(QStringLiteral("Текст длиннее %1 МБ: в журнал сохранено только его начало.").arg(TextLimit >> 20));
    emit TextSaved(id, static_cast<int>(which), text);
  } catch (const TJournalError& error) {
    WriteFailed(error);
  }
}

void TJournalKeeper::Delete(const std::vector<int64_t>& ids) {
  if (!journal_) return;
  try {
    journal_->Delete(ids);
  } catch (const TJournalError& error) {
    ShowMessage(QStringLiteral("Расклады не удалены: ") + Utf8(error.what()) + QStringLiteral("."));
  }
  emit ReadingsChanged();
}
