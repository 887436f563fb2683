// The browsing page of the navigation bar (see file_view.h).
#include "file_view.h"

#include <platform/frame/app.h>
#include <platform/ui/input_player.h>
#include <platform/ui/window.h>

#include <QAbstractFileIconProvider>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace apps_common {

namespace {

constexpr int kFileViewTreeId = 4;
constexpr int kFileViewListId = 5;

QString file_view_q(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

namespace {

// Tells the folder tree's page when the tree gets a size, and when the user acts on the tree
// (a button, the wheel or a key), after which the page leaves the tree where the user put it.
class TreeWatch : public QObject {
public:
    using QObject::QObject;
    std::function<void()> on_size;
    std::function<void()> on_user;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
            if (on_size) on_size();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            if (on_user) on_user();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Tells a page whose contents wait for its first showing that it shows.
class ShowWatch : public QObject {
public:
    using QObject::QObject;
    std::function<void()> on_show;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && on_show) {
            const auto show = std::move(on_show);
            on_show = nullptr;
            show();
        }
        return QObject::eventFilter(watched, event);
    }
};

// The folder tree's icons and types without a MIME-database or icon-theme lookup for each entry
// the model reads (it reads every file of the folders it opens, though the tree shows folders
// only): a drive and a folder take the icons the model's own provider gives them, looked up once.
// A file's type is never shown in the tree: it is left empty.
class FolderTreeIcons : public QAbstractFileIconProvider {
public:
    explicit FolderTreeIcons(const QAbstractFileIconProvider& base)
        : folder_(base.icon(Folder)), drive_(base.icon(Drive)), file_(base.icon(File))
    {}

    QIcon icon(IconType type) const override
    {
        return type == Folder ? folder_ : type == Drive ? drive_ : type == File ? file_ : QIcon();
    }
    QIcon icon(const QFileInfo& info) const override { return info.isRoot() ? drive_ : info.isDir() ? folder_ : file_; }
    QString type(const QFileInfo& info) const override
    {
        return info.isFile() ? QString() : QAbstractFileIconProvider::type(info);
    }

private:
    const QIcon folder_, drive_, file_;
};

}  // namespace

bool FileMatchesFilter(std::u16string_view name, std::u16string_view filter)
{
    if (filter == u".*") return true;
    return file_view_q(name).endsWith(file_view_q(filter), Qt::CaseInsensitive);
}

// ---- the browsing base ----

CFileView::CFileView() : m_strCurrentFolder(QDir::currentPath().toStdU16String()) {}

CFileView::~CFileView()
{
    delete page_.data();
}

BOOL CFileView::Create(HWND parent, UINT id)
{
    QWidget* owner = parent ? parent->widget() : nullptr;
    page_ = new QWidget(owner);
    hwnd_ = platform::ui::attach_window(page_, {}, static_cast<int>(id));
    auto* layout = new QVBoxLayout(page_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!contents_when_shown()) {
        make_contents();
        return TRUE;
    }
    // The tree reads the folders above the current one and the list reads the folder: a page that
    // may never be shown does that when it first is (or when first asked for).
    contents_due_ = true;
    auto* watch = new ShowWatch(page_);
    watch->on_show = [this] { EnsureContents(); };
    page_->installEventFilter(watch);
    return TRUE;
}

void CFileView::EnsureContents()
{
    if (contents_due_ && page_) make_contents();
}

void CFileView::make_contents()
{
    contents_due_ = false;
    auto* layout = static_cast<QVBoxLayout*>(page_->layout());

    // The folder tree: folders only, selection always shown.
    dir_model_ = new QFileSystemModel(page_);
    // The tree changes only when the user asks (a click, the refresh button): a folder changing
    // on disk must not move what the user is looking at.
    dir_model_->setOption(QFileSystemModel::DontWatchForChanges, true);
    dir_model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    if (QAbstractFileIconProvider* base = dir_model_->iconProvider()) {
        tree_icons_ = std::make_unique<FolderTreeIcons>(*base);
        dir_model_->setIconProvider(tree_icons_.get());
    }
    dir_model_->setRootPath(QString());
    dir_view_ = new QTreeView(page_);
    dir_view_->setObjectName(QString::number(kFileViewTreeId));
    // The header goes before the model comes: each column hidden lays the tree out again, and a
    // shown header would measure its captions for each of those layouts.
    dir_view_->setHeaderHidden(true);
    dir_view_->setModel(dir_model_);
    for (int c = 1; c < dir_model_->columnCount(); ++c)
        dir_view_->hideColumn(c);
    dir_view_->setSelectionMode(QAbstractItemView::SingleSelection);
    dir_view_->setAutoScroll(false);
    // The folders above the current one are read in the background and their rows come in
    // batches, each moving the rows below: until the user acts on the tree, every batch and the
    // tree getting its size bring the current folder to the middle again (once the events of the
    // moment are handled).
    const auto reveal_soon = [this] {
        if (!reveal_pending_ || reveal_queued_) return;
        reveal_queued_ = true;
        QTimer::singleShot(0, dir_view_, [this] {
            reveal_queued_ = false;
            reveal_current_folder();
        });
    };
    QObject::connect(dir_model_, &QAbstractItemModel::rowsInserted, dir_view_, reveal_soon);
    QObject::connect(dir_model_, &QAbstractItemModel::layoutChanged, dir_view_, reveal_soon);
    QObject::connect(dir_model_, &QFileSystemModel::directoryLoaded, dir_view_, reveal_soon);
    // A folder above the current one read: once all are, their rows sorted now (the model would
    // sort them a moment later) and the current folder brought into view, the tree is ready.
    QObject::connect(dir_model_, &QFileSystemModel::directoryLoaded, dir_view_, [this](const QString& path) {
        if (loading_.removeAll(path) == 0 || !loading_.isEmpty()) return;
        QTimer::singleShot(0, dir_view_, [this] {
            if (!loading_.isEmpty()) return;
            dir_model_->sort(0, Qt::AscendingOrder);
            reveal_current_folder();
            update_busy();
        });
    });
    auto* watch = new TreeWatch(dir_view_);
    watch->on_size = reveal_soon;
    watch->on_user = [this] { reveal_pending_ = false; };
    dir_view_->installEventFilter(watch);
    dir_view_->viewport()->installEventFilter(watch);
    QObject::connect(dir_view_->verticalScrollBar(), &QScrollBar::actionTriggered, dir_view_,
                     [this](int) { reveal_pending_ = false; });
    QObject::connect(dir_view_->selectionModel(), &QItemSelectionModel::currentChanged,
                     [this](const QModelIndex& now, const QModelIndex&) {
                         if (now.isValid()) OnFolderSelected(dir_model_->filePath(now).toStdU16String());
                     });

    toolbar_ = new QToolBar(page_);
    toolbar_->setMovable(false);

    BuildToolbar();

    // The file list: the files of one folder in four columns.
    content_view_ = new QTreeWidget(page_);
    content_view_->setObjectName(QString::number(kFileViewListId));
    content_view_->setRootIsDecorated(false);
    content_view_->setSelectionMode(QAbstractItemView::SingleSelection);
    content_view_->setHeaderLabels(
        {QStringLiteral("名前"), QStringLiteral("サイズ"), QStringLiteral("種類"), QStringLiteral("更新日時")});
    const int widths[] = {200, 80, 80, 80};
    for (int c = 0; c < 4; ++c)
        content_view_->setColumnWidth(c, widths[c]);
    content_view_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    // A double click or Enter on the selected item opens it.
    QObject::connect(content_view_, &QTreeWidget::itemActivated, [this](QTreeWidgetItem* item, int) {
        if (item) open_item(content_view_->indexOfTopLevelItem(item));
    });

    if (browse_bar_) layout->addWidget(browse_bar_);
    layout->addWidget(toolbar_);
    layout->addWidget(dir_view_);
    layout->addWidget(content_view_);
    // The tree and the list are the page's controls 4 and 5.
    platform::ui::attach_window(dir_view_, {}, kFileViewTreeId);
    platform::ui::attach_window(content_view_, {}, kFileViewListId);
    // Made while the page shows, its widgets show at once (a layout would show them later).
    if (page_->isVisible())
        for (QWidget* w : {static_cast<QWidget*>(browse_bar_), static_cast<QWidget*>(toolbar_),
                           static_cast<QWidget*>(dir_view_), static_cast<QWidget*>(content_view_)})
            if (w) w->show();
    SelectPath(m_strCurrentFolder);
    LayoutChildren();
}

void CFileView::reveal_current_folder()
{
    if (!reveal_pending_ || !dir_view_ || m_strCurrentFolder.empty()) return;
    const QModelIndex index = dir_model_->index(file_view_q(m_strCurrentFolder));
    if (!index.isValid()) return;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        dir_view_->expand(p);
    dir_view_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void CFileView::note_loading(const QModelIndex& index)
{
    // A folder not read yet is read once its row opens.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        if (dir_model_->canFetchMore(p) && !loading_.contains(dir_model_->filePath(p)))
            loading_.append(dir_model_->filePath(p));
    update_busy();
}

void CFileView::update_busy()
{
    if (dir_view_) dir_view_->setProperty(platform::ui::kBusyProperty, !loading_.isEmpty());
}

void CFileView::LayoutChildren()
{
    if (!page_) return;
    // The toolbars keep their own height; the tree takes the upper half of the rest.
    auto* layout = static_cast<QVBoxLayout*>(page_->layout());
    layout->setStretchFactor(dir_view_, 1);
    layout->setStretchFactor(content_view_, 1);
}

bool CFileView::SelectPath(const std::u16string& path)
{
    if (contents_due_) {
        // The page selects the folder when its tree is made.
        m_strCurrentFolder = path;
        return true;
    }
    if (!dir_view_ || !dir_view_->isEnabled()) return false;
    const QModelIndex index = path.empty() ? QModelIndex() : dir_model_->index(file_view_q(path));
    if (!index.isValid()) {
        show_folder({});
        return false;
    }
    const unsigned shows_before = shows_;
    dir_view_->setCurrentIndex(index);
    note_loading(index);
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        dir_view_->expand(p);
    dir_view_->scrollTo(index);
    // A new selection showed the folder as the tree told of it; selecting the folder that is
    // already selected changes nothing in the tree: show it anyway.
    m_strCurrentFolder = dir_model_->filePath(index).toStdU16String();
    if (shows_ == shows_before || shown_folder_ != m_strCurrentFolder) show_folder(m_strCurrentFolder);
    return true;
}

void CFileView::OnFolderSelected(const std::u16string& path)
{
    m_strCurrentFolder = path;
    show_folder(path);
}

void CFileView::SetFilter(std::u16string_view filter)
{
    m_strFilter = filter;
    RefreshList();
}

void CFileView::RefreshList()
{
    if (!content_view_) return;
    content_view_->setUpdatesEnabled(false);
    const std::u16string folder = shown_folder_;
    show_folder(folder);
    content_view_->setUpdatesEnabled(true);
    content_view_->viewport()->update();
}

void CFileView::show_folder(const std::u16string& folder)
{
    shown_folder_ = folder;
    if (!content_view_) return;
    ++shows_;
    content_view_->clear();
    if (folder.empty()) return;
    // The provider keeps the icons it has made: the list is shown again at each folder and filter.
    if (!list_icons_) list_icons_ = std::make_unique<QFileIconProvider>();
    const QFileIconProvider& icons = *list_icons_;
    const QMimeDatabase mimes;
    const QLocale locale;
    const QFileInfoList files =
        QDir(file_view_q(folder)).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& info : files) {
        if (!FileMatchesFilter(info.fileName().toStdU16String(), m_strFilter)) continue;
        auto* item = new QTreeWidgetItem(content_view_);
        item->setText(0, info.fileName());
        item->setIcon(0, icons.icon(info));
        item->setText(1, locale.formattedDataSize(info.size()));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, mimes.mimeTypeForFile(info).comment());
        item->setText(3, locale.toString(info.lastModified(), QLocale::ShortFormat));
        item->setData(0, Qt::UserRole, info.absoluteFilePath());
    }
}

std::vector<std::u16string> CFileView::listed_names() const
{
    std::vector<std::u16string> out;
    if (!content_view_) return out;
    for (int i = 0; i < content_view_->topLevelItemCount(); ++i)
        out.push_back(content_view_->topLevelItem(i)->text(0).toStdU16String());
    return out;
}

void CFileView::open_item(int row)
{
    // An open can pump messages (questions, progress): a second activation waits its turn.
    if (opening_ || row < 0) return;
    QTreeWidgetItem* item = content_view_->topLevelItem(row);
    if (!item) return;
    opening_ = true;
    OpenFile(item->data(0, Qt::UserRole).toString().toStdU16String());
    opening_ = false;
}

BOOL CFileView::OpenFile(const std::u16string& path)
{
    platform::frame::Application* app = platform::frame::Application::current();
    return app && app->OpenDocumentFile(path) ? TRUE : FALSE;
}

}  // namespace apps_common
