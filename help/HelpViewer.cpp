/*
 * Shows a compiled help file in a window with contents, index and search tabs beside a page
 * browser. The constructor builds the widgets and fills the tabs from the file's sitemaps, and
 * Create then opens the first page or gives the viewer up. Tree items, index entries, search
 * results and links inside the file lead to OpenPage, which sets a chm: URL; the browser then
 * fetches the page and its resources from the file through loadResource. Each change of page comes
 * back through PageChanged, which updates the search marks and the contents tree.
 */
#include "help/HelpViewer.h"

#include "help/ChmFile.h"
#include "help/HelpSearch.h"
#include "help/Sitemap.h"
#include "platform/Appearance.h"
#include "platform/QtText.h"
#include "platform/ScreenFit.h"
#include "platform/Settings.h"

#include <QAction>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QListWidget>
#include <QSplitter>
#include <QStringDecoder>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Item data under this role is the item's page, with "#fragment" when it has one, or empty when
// the item leads nowhere. Contents, index and search results share it.
constexpr int kPageRole = Qt::UserRole;
// The help window leaves room beside it for the window it explains.
constexpr double ScreenShare = 0.9;
// Marks a URL whose path is already complete inside the help file, as opposed to a link as written
// in a page.
const QString kScheme = QStringLiteral("chm");

// Laid over the pages' own style sheet when the program looks dark: the same parts, in colours
// that read on a dark ground.
constexpr char DarkPageStyle[] =
    "\nbody { color: #e4e4e4; background-color: #1e1e20; }"
    "\nh1, h2 { color: #e9c993; }"
    "\na { color: #8cbcff; }"
    "\ncode, pre, .code { color: #b9dfb4; }"
    "\npre { background-color: #2b2b30; }"
    "\n.note { background-color: #3b3424; color: #efe2bd; }"
    "\n.seealso { color: #b4b4b4; }"
    "\ntable.list th { background-color: #4a3e2a; color: #f2e7d0; }\n";

// Help texts are UTF-8 or, when they say so or are not valid UTF-8, code page 1251.
QString DecodeHelpText(const std::string& bytes) {
  // Only the first 2048 bytes are searched, lower-cased so that the case of the declaration does
  // not matter. A declared code page is taken at its word, even if the bytes would also pass as
  // UTF-8.
  const QByteArray head = QByteArray::fromStdString(bytes.substr(0, 2048)).toLower();
  const bool saysCp1251 = head.contains("charset=windows-1251") ||
                          head.contains("charset=\"windows-1251") ||
                          head.contains("charset=cp1251");
  if (!saysCp1251) {
    // Stateless makes a character cut off at the end count as an error instead of being held back
    // for a next call. The text has to be converted to QString before hasError is asked, since the
    // decoder does its work only then.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArray::fromStdString(bytes));
    if (!utf8.hasError()) return text;
  }
  return FromCp1251(bytes);
}

std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

// Path and fragment are set apart and in decoded form, so a "%" or a space in an object's name
// survives; Resolve and CurrentPage read them back with FullyDecoded.
QUrl PageUrl(const HelpTarget& target) {
  QUrl url;
  url.setScheme(kScheme);
  url.setPath(QString::fromStdString(target.path));
  if (!target.fragment.empty()) url.setFragment(QString::fromStdString(target.fragment));
  return url;
}

QString EntryTitle(const SitemapEntry& entry) {
  if (!entry.name.empty()) return QString::fromStdString(entry.name);
  if (!entry.local.empty()) return QString::fromStdString(entry.local);
  return QStringLiteral("(без названия)");
}

}  // namespace

// Shows the pages of one help file; every URL it is asked for is resolved inside that file.
class HelpBrowser : public QTextBrowser {
public:
  HelpBrowser(std::shared_ptr<const ChmFile> chm, std::string fileName, QWidget* parent)
      : QTextBrowser(parent), chm_(std::move(chm)), fileName_(std::move(fileName)) {
    // A click then only emits anchorClicked, and LinkActivated decides what is followed.
    setOpenLinks(false);
  }

  // Where `url`, met in the page shown, leads.
  HelpTarget Resolve(const QUrl& url) const {
    // A chm: URL is resolved from the root because its path is already whole; path() leaves the
    // fragment out, so it is put back. Other URLs are taken relative to the page shown.
    if (url.scheme() == kScheme)
      return ResolveHelpLink("/", ToUtf8(url.path(QUrl::FullyDecoded)) + Fragment(url), fileName_);
    return ResolveHelpLink(CurrentPage(), ToUtf8(url.toString()), fileName_);
  }

  // The page shown, without its fragment, or "/" as long as no page has been set, so that links
  // still have a base to resolve against.
  std::string CurrentPage() const {
    const QUrl url = source();
    return url.scheme() == kScheme ? ToUtf8(url.path(QUrl::FullyDecoded)) : std::string("/");
  }

  // Qt calls this for the page itself and for its style sheets and images. Whatever does not
  // resolve to an object inside the file gives an empty variant, so nothing is fetched from disk
  // or network.
  QVariant loadResource(int type, const QUrl& name) override {
    const HelpTarget target = Resolve(name);
    std::string bytes;
    if (target.kind != HelpTarget::Kind::Inside || !chm_->Read(target.path, bytes)) return {};
    switch (type) {
      case QTextDocument::HtmlResource:
        return DecodeHelpText(bytes);
      case QTextDocument::StyleSheetResource:
        // The pages are written for a light ground; on a dark one their colours give way.
        return IsDarkPalette(QGuiApplication::palette()) ? DecodeHelpText(bytes) + QLatin1String(DarkPageStyle)
                                                         : DecodeHelpText(bytes);
      default:
        return QByteArray::fromStdString(bytes);
    }
  }

private:
  static std::string Fragment(const QUrl& url) {
    if (!url.hasFragment()) return {};
    std::string fragment = "#";
    return fragment.append(ToUtf8(url.fragment(QUrl::FullyDecoded)));
  }

  // Shared with the window: Qt may still ask for resources while the window is destroyed.
  std::shared_ptr<const ChmFile> chm_;
  std::string fileName_;
};

// The constructor has to finish first, since FirstPage may walk the contents tree it fills. The
// viewer is returned hidden, for the caller to show with ShowContents; one without a page to open
// is deleted before it was ever visible.
HelpViewer* HelpViewer::Create(std::unique_ptr<ChmFile> chm, const std::string& fileName,
                               QWidget* owner) {
  if (!chm) return nullptr;
  auto* viewer = new HelpViewer(std::move(chm), fileName, owner);
  const std::string first = viewer->FirstPage();
  if (first.empty() || !viewer->OpenPage(first)) {
    delete viewer;
    return nullptr;
  }
  return viewer;
}

// The order of the calls matters: BuildActions connects to the browser that BuildWindow makes, the
// Fill methods add to its tabs, and FillContents sets sitemapPath_, which ItemPage needs for the
// index entries too.
HelpViewer::HelpViewer(std::unique_ptr<ChmFile> chm, const std::string& fileName, QWidget* owner)
    : QMainWindow(owner), chm_(std::move(chm)), fileName_(fileName) {
  // Closing the window destroys the viewer, so holders outside need a QPointer, as HelpEngine
  // keeps.
  setAttribute(Qt::WA_DeleteOnClose);
  const QString title = DecodeHelpText(chm_->Title());
  setWindowTitle(title.isEmpty() ? QStringLiteral("Справка") : title);
  BuildWindow();
  BuildActions();
  FillContents();
  FillIndex();
  BuildSearch();
  resize(980, 700);
  RememberWindowSize(*this, QStringLiteral("help"));
  FitToScreen(*this, ScreenShare);
}

HelpViewer::~HelpViewer() = default;

QTextBrowser* HelpViewer::Browser() const { return browser_; }

void HelpViewer::BuildWindow() {
  tabs_ = new QTabWidget;
  contents_ = new QTreeWidget;
  contents_->setHeaderHidden(true);
  contents_->setUniformRowHeights(true);
  tabs_->addTab(contents_, QStringLiteral("Содержание"));
  // currentItemChanged covers moves by keyboard, itemClicked a click on the item that is already
  // current, which leads back to its page after a link has led away from it. When one click fires
  // both, the second finds a page without a fragment already shown and does nothing.
  connect(contents_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { ContentsItemChosen(item); });
  connect(contents_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { ContentsItemChosen(item); });

  browser_ = new HelpBrowser(chm_, fileName_, this);
  connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::LinkActivated);
  connect(browser_, &QTextBrowser::sourceChanged, this, &HelpViewer::PageChanged);

  auto* splitter = new QSplitter;
  splitter->addWidget(tabs_);
  splitter->addWidget(browser_);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({280, 700});
  setCentralWidget(splitter);
}

void HelpViewer::BuildActions() {
  QToolBar* bar = addToolBar(QStringLiteral("Переходы"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  QAction* back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack),
                                 QStringLiteral("Назад"), browser_, &QTextBrowser::backward);
  back->setShortcut(QKeySequence::Back);
  // Disabled until the browser reports history; the signal below keeps the state right from then
  // on.
  back->setEnabled(false);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
  QAction* forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward),
                                    QStringLiteral("Вперёд"), browser_, &QTextBrowser::forward);
  forward->setShortcut(QKeySequence::Forward);
  forward->setEnabled(false);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
  bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("В начало"), this,
                 [this] { OpenPage(FirstPage()); });
}

void HelpViewer::FillContents() {
  std::string text;
  // Set before anything is added, because AddContents resolves each Local against it through
  // ItemPage. Without a contents file the tree stays empty.
  sitemapPath_ = chm_->ContentsPath();
  if (sitemapPath_.empty() || !chm_->Read(sitemapPath_, text)) return;
  // The text is decoded and encoded again so that the parser gets UTF-8 whichever code page the
  // file uses.
  AddContents(ParseSitemap(ToUtf8(DecodeHelpText(text))), nullptr);
  contents_->expandToDepth(0);
}

// Adds the entries depth first, each parent before its children. An entry without a page is greyed
// but keeps its children. When several entries lead to the same page, emplace keeps the first, and
// that is the one PageChanged selects.
void HelpViewer::AddContents(const std::vector<SitemapEntry>& entries, QTreeWidgetItem* parent) {
  for (const SitemapEntry& entry : entries) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(contents_);
    item->setText(0, EntryTitle(entry));
    const std::string page = ItemPage(entry.local);
    item->setData(0, kPageRole, QString::fromStdString(page));
    item->setIcon(0, style()->standardIcon(entry.children.empty() ? QStyle::SP_FileIcon
                                                                  : QStyle::SP_DirIcon));
    if (page.empty())
      item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
    else
      contentsByPage_.emplace(page, item);
    AddContents(entry.children, item);
  }
}

// The index tab is made only when there are entries to show; otherwise index_ is never created,
// which Search allows for.
void HelpViewer::FillIndex() {
  std::string text;
  const std::string path = chm_->IndexPath();
  if (path.empty() || !chm_->Read(path, text)) return;
  const std::vector<SitemapEntry> entries = ParseSitemap(ToUtf8(DecodeHelpText(text)));
  if (entries.empty()) return;

  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  indexFilter_ = new QLineEdit;
  indexFilter_->setPlaceholderText(QStringLiteral("Введите слово"));
  indexFilter_->setClearButtonEnabled(true);
  index_ = new QListWidget;
  layout->addWidget(indexFilter_);
  layout->addWidget(index_);
  tabs_->addTab(page, QStringLiteral("Указатель"));
  AddIndex(entries, 0);
  connect(indexFilter_, &QLineEdit::textEdited, this, &HelpViewer::IndexFilterEdited);
  connect(indexFilter_, &QLineEdit::returnPressed, this,
          [this] { IndexItemChosen(index_->currentItem()); });
  connect(index_, &QListWidget::itemActivated, this, &HelpViewer::IndexItemChosen);
  connect(index_, &QListWidget::itemClicked, this, &HelpViewer::IndexItemChosen);
}

void HelpViewer::AddIndex(const std::vector<SitemapEntry>& entries, int depth) {
  for (const SitemapEntry& entry : entries) {
    // The list is flat, so depth is shown by four spaces a level: an entry at depth 2 starts with
    // eight. Code that reads the text back has to trim it.
    auto* item =
        new QListWidgetItem(QString(depth * 4, QLatin1Char(' ')) + EntryTitle(entry), index_);
    item->setData(kPageRole, QString::fromStdString(ItemPage(entry.local)));
    AddIndex(entry.children, depth + 1);
  }
}

// A sitemap's Local as a page inside the file, or empty when it is not to be followed.
std::string HelpViewer::ItemPage(const std::string& local) const {
  // Index entries are resolved against the contents file as well, or against the root when there
  // is none. A target "/a.html" with fragment "x" comes back as "/a.html#x".
  const HelpTarget target =
      ResolveHelpLink(sitemapPath_.empty() ? "/" : sitemapPath_, local, fileName_);
  if (target.kind != HelpTarget::Kind::Inside) return {};
  return target.fragment.empty() ? target.path : target.path + "#" + target.fragment;
}

// The default topic when the file has it, else the first contents entry that can be shown.
std::string HelpViewer::FirstPage() const {
  if (!chm_->DefaultTopic().empty() && chm_->Contains(chm_->DefaultTopic()))
    return chm_->DefaultTopic();
  for (QTreeWidgetItemIterator it(contents_); *it; ++it) {
    const std::string page = ToUtf8((*it)->data(0, kPageRole).toString());
    // Contains knows objects, not fragments: for "/a.html#x" it is asked about "/a.html", while
    // the whole string is returned so that the page opens at its anchor.
    if (!page.empty() && chm_->Contains(page.substr(0, page.find('#')))) return page;
  }
  return {};
}

bool HelpViewer::OpenPage(const std::string& path) {
  const HelpTarget target = ResolveHelpLink("/", path, fileName_);
  std::string bytes;
  // Reading the object first lets a missing page return false with the browser untouched;
  // loadResource reads it again for display. The type is given outright so that the page is
  // treated as HTML whatever its extension.
  if (target.kind != HelpTarget::Kind::Inside || !chm_->Read(target.path, bytes)) return false;
  browser_->setSource(PageUrl(target), QTextDocument::HtmlResource);
  return true;
}

std::string HelpViewer::CurrentPage() const { return browser_->CurrentPage(); }

void HelpViewer::ShowContents() {
  // Leaving the search tab this way also clears its marks, through currentChanged.
  tabs_->setCurrentIndex(0);
  if (!isVisible()) FitToScreen(*this, ScreenShare);  // the screen may have changed since
  show();
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

// setParent hides a widget and would turn it into a child inside the new owner. Qt::Window keeps
// it a window of its own, and the place and visibility saved here are put back afterwards.
void HelpViewer::SetOwner(QWidget* owner) {
  const QRect place = geometry();
  const bool wasVisible = isVisible();
  setParent(owner, windowFlags() | Qt::Window);
  setGeometry(place);
  if (wasVisible) show();
}

void HelpViewer::ContentsItemChosen(QTreeWidgetItem* item) {
  if (!item) return;
  const std::string page = ToUtf8(item->data(0, kPageRole).toString());
  // CurrentPage has no fragment, so an item for "/a.html" is skipped while that page is shown,
  // keeping its scroll position, but one for "/a.html#x" is opened and moves to its anchor.
  if (!page.empty() && page != CurrentPage()) OpenPage(page);
}

void HelpViewer::IndexItemChosen(QListWidgetItem* item) {
  // Null when Enter is pressed in the filter while no entry is current.
  if (!item) return;
  const std::string page = ToUtf8(item->data(kPageRole).toString());
  if (!page.empty()) OpenPage(page);
}

// Selects the first index entry that begins with what has been typed.
void HelpViewer::IndexFilterEdited(const QString& text) {
  // Nothing is hidden and no page is opened; blank text or text without a match leaves the
  // selection as it was. Enter then opens the selected entry.
  const QString wanted = text.trimmed();
  for (int i = 0; i < index_->count() && !wanted.isEmpty(); ++i) {
    QListWidgetItem* item = index_->item(i);
    if (item->text().trimmed().startsWith(wanted, Qt::CaseInsensitive)) {
      index_->setCurrentItem(item);
      index_->scrollToItem(item, QAbstractItemView::PositionAtTop);
      return;
    }
  }
}

// Links inside the file are followed; web addresses go to the system's browser; anything
// else (other files, other schemes) is not followed.
void HelpViewer::LinkActivated(const QUrl& url) {
  const HelpTarget target = browser_->Resolve(url);
  if (target.kind == HelpTarget::Kind::Inside) {
    OpenPage(target.fragment.empty() ? target.path : target.path + "#" + target.fragment);
  } else if (target.kind == HelpTarget::Kind::External) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(target.path)));
  }
}

void HelpViewer::BuildSearch() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* row = new QHBoxLayout;
  searchLine_ = new QLineEdit;
  searchLine_->setPlaceholderText(QStringLiteral("Слова для поиска"));
  searchLine_->setClearButtonEnabled(true);
  auto* find = new QPushButton(QStringLiteral("Найти"));
  row->addWidget(searchLine_, 1);
  row->addWidget(find);
  searchResults_ = new QListWidget;
  layout->addLayout(row);
  // The list has to stay a direct child of the tab's page: HighlightStems compares its
  // parentWidget with the current tab to tell whether the search is in front.
  layout->addWidget(searchResults_);
  tabs_->addTab(page, QStringLiteral("Поиск"));
  connect(searchLine_, &QLineEdit::returnPressed, this, [this] { Search(searchLine_->text()); });
  connect(find, &QPushButton::clicked, this, [this] { Search(searchLine_->text()); });
  connect(searchResults_, &QListWidget::itemActivated, this, &HelpViewer::SearchItemChosen);
  connect(searchResults_, &QListWidget::itemClicked, this, &HelpViewer::SearchItemChosen);
  connect(tabs_, &QTabWidget::currentChanged, this, [this] { HighlightStems(); });
}

void HelpViewer::Search(const QString& query) {
  if (searchLine_->text() != query) searchLine_->setText(query);
  // The first search reads and converts the pages, and later ones reuse the result, so only the
  // first pays for going through the file.
  if (searchPages_.empty()) {
    // Every page the contents or the index leads to, once, in contents order.
    std::vector<std::pair<std::string, QString>> pages;
    const auto add = [&](const QString& page, const QString& title) {
      // The fragment is cut off, so "/a.html#x" and "/a.html#y" count as one page, under the title
      // that came first.
      const std::string path = ToUtf8(page.section(u'#', 0, 0));
      if (path.empty()) return;
      for (const auto& known : pages) {
        if (known.first == path) return;
      }
      pages.emplace_back(path, title.trimmed());
    };
    for (QTreeWidgetItemIterator it(contents_); *it; ++it) add((*it)->data(0, kPageRole).toString(), (*it)->text(0));
    for (int i = 0; index_ && i < index_->count(); ++i)
      add(index_->item(i)->data(kPageRole).toString(), index_->item(i)->text());
    for (const auto& [path, title] : pages) {
      std::string bytes;
      if (!chm_->Read(path, bytes)) continue;
      QTextDocument document;
      // Turning the HTML into a document leaves its plain text, so tags and attributes are not
      // searched.
      document.setHtml(DecodeHelpText(bytes));
      const QString named = document.metaInformation(QTextDocument::DocumentTitle).trimmed();
      searchPages_.push_back({path, named.isEmpty() ? title : named, document.toPlainText()});
    }
  }
  searchStems_ = SearchStems(query);
  searchResults_->clear();
  // Holds pointers into searchPages_, which must not change until the results are listed.
  std::vector<std::pair<int, const TSearchPage*>> found;
  for (const TSearchPage& page : searchPages_) {
    int hits = 0;
    // The line break keeps the last word of the text and the first of the title from running
    // together into one.
    if (MatchesAll(page.text + u'\n' + page.title, searchStems_, &hits)) found.emplace_back(hits, &page);
  }
  // Most hits first; the stable sort keeps contents order among equals, so pages with 2, 5 and 2
  // hits come out as the second, the first, the third.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [hits, page] : found) {
    auto* item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(page->title).arg(hits), searchResults_);
    item->setData(kPageRole, QString::fromStdString(page->path));
  }
  // A query without any word has no stems and matches nothing; the list is then just empty,
  // without this message. The message item has no flags, so it cannot be selected or clicked.
  if (found.empty() && !searchStems_.isEmpty()) {
    auto* none = new QListWidgetItem(QStringLiteral("Ничего не найдено"), searchResults_);
    none->setFlags(Qt::NoItemFlags);
  }
  HighlightStems();
}

void HelpViewer::SearchItemChosen(QListWidgetItem* item) {
  if (!item) return;
  const std::string page = ToUtf8(item->data(kPageRole).toString());
  if (page.empty()) return;
  if (page != CurrentPage()) OpenPage(page);
  // Needed when the page was already shown: no sourceChanged comes then, and this brings its first
  // match back into view.
  HighlightStems();
}

// Marks the words found on the page shown while the search tab is in front, and brings the
// first of them into view.
void HelpViewer::HighlightStems() {
  QList<QTextEdit::ExtraSelection> marks;
  const bool searching = searchResults_ && tabs_->currentWidget() == searchResults_->parentWidget();
  if (searching) {
    QTextCharFormat marked;
    marked.setBackground(QColor(0xFF, 0xE0, 0x4D));
    marked.setForeground(Qt::black);
    QTextDocument* document = browser_->document();
    // Offsets in the raw text serve as cursor positions, and folding keeps the length, so a hit at
    // 12 of length 5 selects from 12 to 17.
    for (const THelpHit& hit : FindStems(document->toRawText(), searchStems_)) {
      QTextCursor cursor(document);
      cursor.setPosition(static_cast<int>(hit.start));
      cursor.setPosition(static_cast<int>(hit.start + hit.length), QTextCursor::KeepAnchor);
      marks.append({cursor, marked});
    }
  }
  // Set even when empty, which is what removes the old marks.
  browser_->setExtraSelections(marks);
  if (!marks.isEmpty()) {
    QTextCursor first = marks.front().cursor;
    // Without this the selection colour would cover the first mark.
    first.clearSelection();
    browser_->setTextCursor(first);
    browser_->ensureCursorVisible();
  }
}

void HelpViewer::changeEvent(QEvent* event) {
  // The page's colours follow, once every widget has the new palette.
  if (event->type() == QEvent::PaletteChange && browser_) QTimer::singleShot(0, browser_, [this] {
    // Reloading passes through loadResource again, which picks the style for the new palette. Both
    // the reload and HighlightStems may move the view, so the scroll position is saved first and
    // restored last.
    const int at = browser_->verticalScrollBar()->value();
    browser_->document()->clear();
    browser_->reload();
    HighlightStems();
    browser_->verticalScrollBar()->setValue(at);
  });
  QMainWindow::changeEvent(event);
}

// Keeps the contents tree on the page shown, without opening it again.
void HelpViewer::PageChanged(const QUrl& url) {
  // Extra selections belong to the text they were made for, so they are worked out anew for each
  // page, including those reached by Back and Forward.
  HighlightStems();
  const auto it = contentsByPage_.find(ToUtf8(url.path(QUrl::FullyDecoded)));
  if (it == contentsByPage_.end()) return;
  // Keeps the selection made here from calling ContentsItemChosen.
  const QSignalBlocker blocker(contents_);
  contents_->setCurrentItem(it->second);
}
