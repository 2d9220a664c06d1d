// The help window of the built-in help engine: the contents and index of one compiled help
// file and its pages, every page, picture and style sheet read from inside that file.
#pragma once

#include <QMainWindow>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QStringList>

class ChmFile;
class HelpBrowser;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;
struct SitemapEntry;

class HelpViewer : public QMainWindow {
  Q_OBJECT

public:
  // A window for the help file `chm` (named `fileName`), owned by `owner`, not yet shown; it
  // deletes itself when closed. nullptr when the file has no page that can be shown.
  static HelpViewer* Create(std::unique_ptr<ChmFile> chm, const std::string& fileName,
                            QWidget* owner);
  ~HelpViewer() override;

  // Shows the window with the contents tab selected, raised above its owner.
  void ShowContents();
  // Gives the window to another owner, keeping its place on the screen.
  void SetOwner(QWidget* owner);
  // Shows a page of the file ("/dir/page.html#part"); false when it cannot be read.
  bool OpenPage(const std::string& path);
  // The path inside the file of the page shown ("/index.html").
  std::string CurrentPage() const;

  QTabWidget* Tabs() const { return tabs_; }
  QTreeWidget* Contents() const { return contents_; }
  QListWidget* Index() const { return index_; }
  // The search tab: its words and the pages found, best first.
  QLineEdit* SearchLine() const { return searchLine_; }
  QListWidget* SearchResults() const { return searchResults_; }
  // Looks for the words of `query` in every page and lists the pages that hold them all.
  void Search(const QString& query);
  QTextBrowser* Browser() const;

protected:
  void changeEvent(QEvent* event) override;

private:
  HelpViewer(std::unique_ptr<ChmFile> chm, const std::string& fileName, QWidget* owner);
  void BuildWindow();
  void BuildActions();
  void FillContents();
  void AddContents(const std::vector<SitemapEntry>& entries, QTreeWidgetItem* parent);
  void FillIndex();
  void AddIndex(const std::vector<SitemapEntry>& entries, int depth);
  std::string FirstPage() const;
  std::string ItemPage(const std::string& local) const;
  void ContentsItemChosen(QTreeWidgetItem* item);
  void IndexItemChosen(QListWidgetItem* item);
  void IndexFilterEdited(const QString& text);
  void BuildSearch();
  void SearchItemChosen(QListWidgetItem* item);
  void HighlightStems();
  void LinkActivated(const QUrl& url);
  void PageChanged(const QUrl& url);

  std::shared_ptr<const ChmFile> chm_;
  std::string fileName_;
  std::string sitemapPath_;
  QTabWidget* tabs_ = nullptr;
  QTreeWidget* contents_ = nullptr;
  QListWidget* index_ = nullptr;
  QLineEdit* indexFilter_ = nullptr;
  HelpBrowser* browser_ = nullptr;
  std::map<std::string, QTreeWidgetItem*> contentsByPage_;
  QLineEdit* searchLine_ = nullptr;
  QListWidget* searchResults_ = nullptr;
  QStringList searchStems_;
  // Every page's title and plain text, read on the first search.
  struct TSearchPage {
    std::string path;
    QString title;
    QString text;
  };
  std::vector<TSearchPage> searchPages_;
};
