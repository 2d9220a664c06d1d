#include "print/Printer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include "files/FileReader.h"
#include "platform/Application.h"
#include "platform/QtText.h"
#include "platform/ScreenFit.h"
#include "platform/Settings.h"
#include "print/PagedDocument.h"

void SetUpPrinter(QPrinter& printer, const TPrintJob& job) {
  printer.setPageSize(DefaultPageSize());
  printer.setFullPage(true);
  printer.setDocName(job.title);
  printer.setCreator(QString::fromUtf8(DocumentCreator));
}

void PrintOn(QPrinter& printer, const TPrintJob& job, const TDocumentStyle& style) {
  const std::unique_ptr<QTextDocument> doc = job.build(printer, style);
  const bool range = printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0;
  PaintOn(printer, *doc, range ? printer.fromPage() : 1, range ? printer.toPage() : doc->pageCount());
}

namespace fs = std::filesystem;

namespace {

// The print dialog whose «print to file» name is checked as the program checks every file it
// writes before Qt opens it: Qt's own check opens the file, and a pipe there would hold the
// window until something read it.
class TPrintDialog : public QPrintDialog {
public:
  using QPrintDialog::QPrintDialog;

  void accept() override {
    const auto* name = findChild<QLineEdit*>(QStringLiteral("filename"));
    if (name && name->isEnabled() && !name->text().isEmpty()) {
      const std::filesystem::path file = ToPath(name->text());
      std::error_code error;
      TReadError refused;
      if (fs::exists(fs::status(file, error)) && !CheckRegularFile(file, &refused) &&
          refused.fault == TReadFault::NotRegular) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Печать в файл невозможна: %1.").arg(QString::fromStdString(refused.message)));
        return;
      }
    }
    QPrintDialog::accept();
  }
};

}  // namespace

void RunPrintDialog(QWidget* parent, const TPrintJob& job) {
  QPrinter printer(QPrinter::HighResolution);
  SetUpPrinter(printer, job);
  TPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("Печать"));
  // The pages on the default paper, so that a range can be chosen; built again for the paper
  // chosen.
  dialog.setMinMax(1, std::max(1, job.build(printer, {})->pageCount()));
  QCheckBox* green = nullptr;
  if (job.hasSpreadPicture) {
    auto* options = new QWidget;
    options->setWindowTitle(QStringLiteral("Расклад"));
    green = new QCheckBox(QStringLiteral("Руны на зелёном фоне, как в окне"), options);
    auto* layout = new QVBoxLayout(options);
    layout->addWidget(green);
    layout->addStretch();
    dialog.setOptionTabs({options});
  }
  if (dialog.exec() != QDialog::Accepted) return;
  TDocumentStyle style;
  style.greenGround = green && green->isChecked();
  PrintOn(printer, job, style);
}

// The printer is made before the dialog, which keeps a pointer to it.
TPreviewDialog::TPreviewDialog(const TPrintJob& job, QWidget* parent)
    : TPreviewDialog(std::make_unique<QPrinter>(QPrinter::HighResolution), job, parent) {}

TPreviewDialog::TPreviewDialog(std::unique_ptr<QPrinter> printer, const TPrintJob& job,
                               QWidget* parent)
    : QPrintPreviewDialog(printer.get(), parent), printer_(std::move(printer)), job_(job) {
  SetUpPrinter(*printer_, job_);
  setWindowTitle(QStringLiteral("Предварительный просмотр — ") + job_.title);
  connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
    RunGuarded([&] { PrintOn(*target, job_, style_); });
  });
  if (job_.hasSpreadPicture) AddGroundSwitch();
  // Large enough for a page and the whole tool bar, within the screen.
  if (parent) setScreen(parent->screen());
  resize(960, 1000);
  RememberWindowSize(*this, QStringLiteral("preview"));
  FitToScreen(*this, 0.9);
}

TPreviewDialog::~TPreviewDialog() = default;

void TPreviewDialog::AddGroundSwitch() {
  auto* preview = findChild<QPrintPreviewWidget*>();
  auto* toolBar = findChild<QToolBar*>();
  if (!preview || !toolBar) return;
  toolBar->addSeparator();
  QAction* green = toolBar->addAction(QStringLiteral("Зелёный фон"));
  green->setObjectName(QStringLiteral("GreenGround"));
  green->setCheckable(true);
  green->setToolTip(QStringLiteral("Руны на зелёном фоне, как в окне расклада"));
  connect(green, &QAction::toggled, this, [this, preview](bool on) {
    style_.greenGround = on;
    preview->updatePreview();
  });
}

void RunPreviewDialog(QWidget* parent, const TPrintJob& job) { TPreviewDialog(job, parent).exec(); }
