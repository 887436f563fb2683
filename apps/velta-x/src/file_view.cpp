#include "file_view.h"

#include <platform/frame/app.h>
#include <platform/ui/qt.h>
#include <platform/ui/controls.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QComboBox>
#include <QEvent>
#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

#include "main_frame.h"
#include "velta_app.h"

namespace veltax {

namespace {

constexpr int kFileViewTreeId = 4;
constexpr int kFileViewListId = 5;
constexpr UINT kFolderKindCommand = 32875;
constexpr int kFavGroupHeight = 300;
constexpr UINT kFavToolBarId = 534;
// Where the folder page keeps the folder it showed last.
constexpr char16_t kFolderSection[] = u"FolderView";
constexpr char16_t kFolderEntry[] = u"Folder";

bool file_view_is_folder(const std::u16string& path)
{
    return !path.empty() && QFileInfo(QString::fromStdU16String(path)).isDir();
}

QString file_view_q(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// The folder part of a file path: up to where its file title begins, no trailing separator.
std::u16string file_view_folder_of(const std::u16string& path)
{
    const QFileInfo info(file_view_q(path));
    if (info.fileName().isEmpty()) return {};
    return QDir::cleanPath(info.path()).toStdU16String();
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

    // The folder tree: folders only, selection always shown.
    dir_model_ = new QFileSystemModel(page_);
    // The tree changes only when the user asks (a click, the refresh button): a folder changing
    // on disk must not move what the user is looking at.
    dir_model_->setOption(QFileSystemModel::DontWatchForChanges, true);
    dir_model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    dir_model_->setRootPath(QString());
    dir_view_ = new QTreeView(page_);
    dir_view_->setObjectName(QString::number(kFileViewTreeId));
    dir_view_->setModel(dir_model_);
    for (int c = 1; c < dir_model_->columnCount(); ++c) dir_view_->hideColumn(c);
    dir_view_->setHeaderHidden(true);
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
    content_view_->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("サイズ"), QStringLiteral("種類"),
                                    QStringLiteral("更新日時")});
    const int widths[] = {200, 80, 80, 80};
    for (int c = 0; c < 4; ++c) content_view_->setColumnWidth(c, widths[c]);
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
    SelectPath(m_strCurrentFolder);
    LayoutChildren();
    return TRUE;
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
    if (!dir_view_ || !dir_view_->isEnabled()) return false;
    const QModelIndex index = path.empty() ? QModelIndex() : dir_model_->index(file_view_q(path));
    if (!index.isValid()) {
        show_folder({});
        return false;
    }
    dir_view_->setCurrentIndex(index);
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        dir_view_->expand(p);
    dir_view_->scrollTo(index);
    // Selecting the folder that is already selected changes nothing in the tree: show it anyway.
    m_strCurrentFolder = dir_model_->filePath(index).toStdU16String();
    show_folder(m_strCurrentFolder);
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
    content_view_->clear();
    if (folder.empty()) return;
    const QFileIconProvider icons;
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

// ---- the folder page ----

CFolderView::CFolderView()
{
    m_strCurrentFolder = InitialFolder();
    m_nKind = 0;
    m_strFilter = m_strExtension;
}

std::u16string CFolderView::InitialFolder()
{
    // The folder the page showed last, else that of the most recent file, else the user's
    // documents folder, else the home folder.
    CVeltaXApp* app = theApp();
    if (app) {
        const std::u16string last = app->GetProfileString(kFolderSection, kFolderEntry);
        if (file_view_is_folder(last)) return last;
        if (!app->recent_files().empty())
            if (std::u16string f = file_view_folder_of(app->recent_files().front()); file_view_is_folder(f)) return f;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return QDir::cleanPath(documents).toStdU16String();
    return QDir::homePath().toStdU16String();
}

void CFolderView::GoUp()
{
    QDir folder(QString::fromStdU16String(m_strCurrentFolder));
    if (folder.cdUp()) SelectPath(folder.absolutePath().toStdU16String());
}

void CFolderView::GoToDocuments()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    SelectPath((documents.isEmpty() || !QFileInfo(documents).isDir() ? QDir::homePath() : documents).toStdU16String());
}

void CFolderView::Reload()
{
    // The tree reads the folder again, then the list.
    if (dir_model_) {
        const QString current = QString::fromStdU16String(m_strCurrentFolder);
        dir_model_->setRootPath(QString());
        if (QFileInfo(current).isDir()) dir_model_->fetchMore(dir_model_->index(current));
    }
    RefreshList();
}

BOOL CFolderView::Create(HWND parent, UINT id)
{
    if (!CFileView::Create(parent, id)) return FALSE;
    const CVeltaXApp* app = theApp();
    SetFileVersion(app ? app->m_nFileVersion : 0);
    return TRUE;
}

void CFolderView::BuildToolbar()
{
    // The browsing buttons in a row of their own, then the toolbar with the kind box in place of
    // its kind button.
    toolbar_->setFixedHeight(32);
    browse_bar_ = new QToolBar(page_);
    browse_bar_->setObjectName(QStringLiteral("folder-browse"));
    browse_bar_->setMovable(false);
    browse_bar_->setIconSize(QSize(16, 16));
    const struct {
        const char* name;
        const char16_t* icon;
        const char* text;
        void (CFolderView::*run)();
    } buttons[] = {
        {"folder-up", u"folder-up", "上のフォルダへ", &CFolderView::GoUp},
        {"folder-documents", u"folder-home", "ドキュメント フォルダへ", &CFolderView::GoToDocuments},
        {"folder-refresh", u"refresh", "最新の情報に更新", &CFolderView::Reload},
    };
    for (const auto& b : buttons) {
        QAction* a = browse_bar_->addAction(platform::ui::suite_icon(b.icon), QString::fromUtf8(b.text));
        a->setObjectName(QString::fromLatin1(b.name));
        a->setToolTip(a->text());
        QObject::connect(a, &QAction::triggered, browse_bar_, [this, run = b.run] { (this->*run)(); });
    }
    toolbar_->addAction(QStringLiteral("バージョン"))->setEnabled(false);
    kind_box_ = new QComboBox(toolbar_);
    kind_box_->setObjectName(QString::number(kFolderKindCommand));
    // 200 pixels wide, narrower when the page is narrower.
    kind_box_->setMaximumWidth(200);
    kind_box_->setMinimumWidth(100);
    kind_box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    kind_box_->setMinimumContentsLength(8);
    kind_box_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (const FolderFileKind& k : kFolderFileKinds) kind_box_->addItem(file_view_q(k.text));
    const CVeltaXApp* app = theApp();
    const int remembered = app ? app->m_nFileVersion : 0;
    kind_box_->setCurrentIndex(remembered >= 0 && remembered < 4 ? remembered : 0);
    toolbar_->addWidget(kind_box_);
    QObject::connect(kind_box_, &QComboBox::currentIndexChanged, [this](int) { OnKindChanged(); });
}

void CFolderView::OnKindChanged()
{
    if (!kind_box_) {
        AfxMessageBox(kFolderInitFailed, MB_OK);
        return;
    }
    SetFileVersion(kind_box_->currentIndex());
}

void CFolderView::SetFileVersion(int kind)
{
    if (kind < 0 || kind >= static_cast<int>(std::size(kFolderFileKinds))) return;
    m_nKind = kind;
    m_strExtension = kFolderFileKinds[kind].extension;
    SetFilter(m_strExtension);
    SelectPath(m_strCurrentFolder);
    if (kind_box_ && kind_box_->currentIndex() != kind) {
        const QSignalBlocker quiet(kind_box_);
        kind_box_->setCurrentIndex(kind);
    }
    if (CVeltaXApp* app = theApp()) {
        app->m_nFileVersion = kind;
        app->WriteProfileInt(u"System", u"FileVersion", kind);
    }
}

void CFolderView::OnFolderSelected(const std::u16string& path)
{
    // The page keeps the folder for itself (and for the next start); the process's current
    // folder stays where the program was started, so that relative paths keep their meaning.
    CFileView::OnFolderSelected(path);
    if (CVeltaXApp* app = theApp()) app->WriteProfileString(kFolderSection, kFolderEntry, path);
}

// ---- the favourites page ----

CFavView::CFavView(Lists lists) : lists_(lists)
{
    owner = []() -> IUnknown* {
        CVeltaXApp* app = theApp();
        auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
        return frame ? frame->m_pShellHelper.get() : nullptr;
    };
}

CFavView::~CFavView() = default;

BOOL CFavView::Create(HWND parent, UINT id)
{
    hwnd_ = platform::ui::create_window(
        parent, RECT{0, 0, 250, 700}, WS_CHILD | WS_VISIBLE,
        [this](HWND h, UINT msg, WPARAM wp, LPARAM lp) { return on_message(h, msg, wp, lp); }, static_cast<int>(id));
    if (!hwnd_) return FALSE;
    platform::ui::set_window_text(hwnd_, lists_.text);
    const HWND command_owner = command_frame ? command_frame->hwnd() : hwnd_;
    if (toolbar_.Create(hwnd_, command_owner, command_frame, command_frame, kFavToolBarId) && lists_.favourite_tools) {
        toolbar_.LoadToolBar({kAddFavoriteCmd, kOrganizeFavoritesCmd});
        for (const auto& [command, text] : {std::pair{kAddFavoriteCmd, u"お気に入りに追加"},
                                            std::pair{kOrganizeFavoritesCmd, u"お気に入りの整理"}}) {
            toolbar_.SetButtonText(command, text);
            toolbar_.SetButtonTooltip(command, text);
        }
    }
    if (!tasks_.Create(hwnd_, RECT{0, 26, 250, 700}, 0)) return FALSE;
    // The trees sit in the task pane's groups: their notices reach the page through it.
    tasks_.hwnd()->set_proc([this](HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        return msg == WM_NOTIFY ? on_message(h, msg, wp, lp) : DefWindowProc(h, msg, wp, lp);
    });
    ResetFavoriteIds(lists_.first_id);
    const struct {
        HWND* tree;
        int id;
        CFavoritesManager* manager;
        int kind;
        const char16_t* group;
    } trees[] = {{&user_tree_, kUserTreeId, &user_, lists_.user_kind, u"カスタムリスト"},
                 {&all_tree_, kAllUsersTreeId, &all_, lists_.all_kind, u"登録リスト"}};
    for (const auto& t : trees) {
        *t.tree = platform::ui::create_control_px(hwnd_, platform::ui::ControlKind::TreeView, t.id, {0, 0, 250, 300},
                                                  TVS_HASBUTTONS | TVS_SHOWSELALWAYS);
        if (!*t.tree) return TRUE;  // the page stands without its trees
        t.manager->Load(owner ? owner() : nullptr, t.kind);
        fill(*t.tree, *t.manager);
        tasks_.AddWindow(tasks_.AddGroup(t.group), *t.tree, kFavGroupHeight);
    }
    layout();
    return TRUE;
}

void CFavView::fill(HWND tree, const CFavoritesManager& manager)
{
    SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    SendMessage(tree, TVM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(manager.m_hImageList));
    manager.m_root.FillTree(tree, TVI_ROOT);
}

void CFavView::Refill()
{
    ResetFavoriteIds(lists_.first_id);
    IUnknown* helper = owner ? owner() : nullptr;
    user_.Load(helper, lists_.user_kind);
    all_.Load(helper, lists_.all_kind);
    for (HWND tree : {user_tree_, all_tree_}) {
        if (!tree) continue;
        tree->widget()->setUpdatesEnabled(false);
        fill(tree, tree == user_tree_ ? user_ : all_);
        tree->widget()->setUpdatesEnabled(true);
    }
}

void CFavView::layout()
{
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    int bar = 0;
    if (toolbar_.hwnd()) {
        bar = 26;
        MoveWindow(toolbar_.hwnd(), 0, 0, rc.right, bar, TRUE);
    }
    if (tasks_.hwnd()) MoveWindow(tasks_.hwnd(), 0, bar, rc.right, rc.bottom - bar, TRUE);
}

LRESULT CFavView::on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_SIZE) {
        layout();
        return 0;
    }
    if (msg == WM_NOTIFY) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
        if (hdr && hdr->code == TVN_SELCHANGED && (hdr->hwndFrom == user_tree_ || hdr->hwndFrom == all_tree_)) {
            on_selection_changed(hdr->hwndFrom, *reinterpret_cast<const NMTREEVIEW*>(lp));
            return 0;
        }
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

void CFavView::on_selection_changed(HWND tree, const NMTREEVIEW& nm)
{
    bool pick = nm.action == TVC_BYMOUSE || (nm.action == TVC_BYKEYBOARD && tree == user_tree_);
    if (nm.action == TVC_BYKEYBOARD && tree == all_tree_) {
        // The lower tree acts on a keyboard change only when the item under the notification's
        // point is the one selected.
        TVHITTESTINFO hit{};
        hit.pt = nm.ptDrag;
        const auto under = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        pick = under && under == nm.itemNew.hItem;
    }
    if (pick && nm.itemNew.hItem) {
        const auto* entry = reinterpret_cast<const CFavorit*>(nm.itemNew.lParam);
        if (entry && entry->m_nID != 0 && on_pick) on_pick(entry->m_nID);
        else pick = entry && entry->m_nID != 0;
        if (!pick) return;  // a folder stays selected so it can be opened
    }
    // The choice ran (or came by other means): the tree shows no selection.
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, 0);
}

CSearchView::CSearchView() : CFavView(kSearchesLists) {}

}  // namespace veltax
