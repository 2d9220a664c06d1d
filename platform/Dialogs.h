// The program's dialogs: the frame and font of its fixed-size ones (the About box, the
// interpretation), and every file dialog kept clear of folders that could hang it.
#pragma once

#include <QFileIconProvider>
#include <QStringList>
#include <Qt>

class QDialog;
class QFileDialog;
class QString;
class QWidget;

// A title and a close box, no minimise or maximise, not resizable.
inline constexpr Qt::WindowFlags DialogFrame = Qt::Dialog | Qt::CustomizeWindowHint |
                                               Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                               Qt::MSWindowsFixedSizeDialogHint;

// Gives `dialog` its caption, its fixed client size and the dialogs' font.
void SetUpFixedDialog(QDialog& dialog, const QString& caption, int width, int height);

// The dialogs' 11-pixel font.
void SetDialogFont(QDialog& dialog);

// Icons and type names for a file dialog's list, decided by a file's name and its kind (folder,
// file, link) alone. Qt's own provider reads a file's first bytes to learn its type, and a file
// under /proc or /dev can block that read for ever.
class TNameIconProvider : public QFileIconProvider {
public:
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;
};

// The entries of a list of folder addresses (file URLs as Qt keeps them) that a dialog may
// offer: local folders that IsUsableFolder accepts, and the empty address that stands for the
// computer's drives. The order stays; the rest is dropped.
QStringList UsableFolderUrls(const QStringList& urls);

// Every Qt program's file dialogs keep their last folder, their history and their sidebar in
// one shared file (QtProject.conf in the user's configuration folder), and a new dialog opens
// there before the program can say otherwise. This takes out of that memory the folders that
// are gone, are no folders, or lie under /proc, /sys or /dev; the file is written only when
// something was taken out.
void ForgetUnusableSharedFolders();

// Readies one of the program's file dialogs: the name-only icon provider, and a sidebar and a
// history without unusable folders. The shared memory is cleaned for the next dialog too.
void GuardFileDialog(QFileDialog& dialog);

// Says where `folder` is when no program could show it: the path selectable, with a button
// that copies it.
void ShowFolderPlace(QWidget* parent, const QString& folder);
