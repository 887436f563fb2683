#include "nav_pages.h"

#include <platform/frame/app.h>
#include <platform/ui/controls.h>
#include <platform/ui/qt.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QComboBox>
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

constexpr UINT kFolderKindCommand = 32875;
constexpr int kFavGroupHeight = 300;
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
    // The list first shows the remembered kind's files: it is not read again for the kind.
    const CVeltaXApp* app = theApp();
    const int kind = app ? app->m_nFileVersion : 0;
    const bool known = kind >= 0 && kind < static_cast<int>(std::size(kFolderFileKinds));
    if (known) m_strFilter = kFolderFileKinds[kind].extension;
    if (!CFileView::Create(parent, id)) return FALSE;
    if (known) use_kind(kind);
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
    for (const FolderFileKind& k : kFolderFileKinds)
        kind_box_->addItem(file_view_q(k.text));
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
    // The folder is selected again and its list shown once, with the kind's filter.
    m_strFilter = kFolderFileKinds[kind].extension;
    if (!SelectPath(m_strCurrentFolder)) RefreshList();
    use_kind(kind);
}

void CFolderView::use_kind(int kind)
{
    m_nKind = kind;
    m_strExtension = kFolderFileKinds[kind].extension;
    m_strFilter = m_strExtension;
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
    // A page behind another gets its toolbar, trees and lists when it first shows (or is first
    // asked for them): loading the lists and making the trees is most of a page's cost.
    if (IsWindowVisible(hwnd_)) EnsureBuilt();
    return TRUE;
}

void CFavView::EnsureBuilt()
{
    if (built_ || !hwnd_) return;
    built_ = true;
    const HWND command_owner = command_frame ? command_frame->hwnd() : hwnd_;
    if (toolbar_.Create(hwnd_, command_owner, command_frame, command_frame, lists_.toolbar_id) && lists_.add.command) {
        toolbar_.LoadToolBar({lists_.add.command, lists_.organize.command});
        for (const Tool& tool : {lists_.add, lists_.organize}) {
            toolbar_.SetButtonText(tool.command, tool.text);
            toolbar_.SetButtonTooltip(tool.command, tool.tip);
        }
        // Made after start, the buttons take the commands' state now, not at the next idle.
        if (command_frame) toolbar_.update_command_ui(*command_frame);
    }
    if (!tasks_.Create(hwnd_, RECT{0, 26, 250, 700}, 0)) return;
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
        if (!*t.tree) break;  // the page stands without its trees
        t.manager->Load(owner ? owner() : nullptr, t.kind);
        fill(*t.tree, *t.manager);
        tasks_.AddWindow(tasks_.AddGroup(t.group), *t.tree, kFavGroupHeight);
    }
    layout();
}

void CFavView::fill(HWND tree, const CFavoritesManager& manager)
{
    SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    SendMessage(tree, TVM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(manager.m_hImageList));
    manager.m_root.FillTree(tree, TVI_ROOT);
}

void CFavView::ReloadLists()
{
    // A page not built yet loads the lists as they are when it is.
    if (!built_) return;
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
    if (msg == WM_SHOWWINDOW && wp && hwnd == hwnd_) EnsureBuilt();
    if (msg == WM_SIZE) {
        layout();
        return 0;
    }
    if (msg == WM_NOTIFY) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
        if (hdr && hdr->code == TVN_SELCHANGED && (hdr->hwndFrom == user_tree_ || hdr->hwndFrom == all_tree_)) {
            const auto& nm = *reinterpret_cast<const NMTREEVIEW*>(lp);
            if (lists_.hit_rule)
                on_selection_by_hit(hdr->hwndFrom, nm);
            else
                on_selection_changed(hdr->hwndFrom, nm);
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
        const auto under =
            reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        pick = under && under == nm.itemNew.hItem;
    }
    if (pick && nm.itemNew.hItem) {
        const auto* entry = reinterpret_cast<const CFavorit*>(nm.itemNew.lParam);
        if (entry && entry->m_nID != 0 && on_pick)
            on_pick(entry->m_nID);
        else
            pick = entry && entry->m_nID != 0;
        if (!pick) return;  // a folder stays selected so it can be opened
    }
    // The choice ran (or came by other means): the tree shows no selection.
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, 0);
}

void CFavView::on_selection_by_hit(HWND tree, const NMTREEVIEW& nm)
{
    const auto clear = [tree] { SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, 0); };
    if (nm.action != TVC_BYMOUSE && nm.action != TVC_BYKEYBOARD) {
        clear();
        return;
    }
    // The item under the pointer where the notice came from, and the tree's new caret item.
    TVHITTESTINFO hit{};
    GetCursorPos(&hit.pt);
    ScreenToClient(tree, &hit.pt);
    const auto under = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    const auto caret = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!caret || (nm.action == TVC_BYKEYBOARD && under != caret)) return;
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_PARAM;
    item.hItem = caret;
    SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    const auto* entry = reinterpret_cast<const CFavorit*>(item.lParam);
    if (!entry) return;
    if (entry->m_nID == 0) {
        // A folder opens, and the other folders beside it close.
        const auto next = [tree](UINT code, HTREEITEM item) {
            return reinterpret_cast<HTREEITEM>(
                SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
        };
        const HTREEITEM parent = next(TVGN_PARENT, caret);
        for (HTREEITEM sibling = parent ? next(TVGN_CHILD, parent) : next(TVGN_ROOT, nullptr); sibling;
             sibling = next(TVGN_NEXT, sibling))
            if (sibling != caret) SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(sibling));
        SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(caret));
        return;
    }
    if (on_pick) on_pick(entry->m_nID);
    // The same entry can be clicked again.
    if (IsWindow(tree)) clear();
}

CSearchView::CSearchView() : CFavView(kSearchesLists) {}

}  // namespace veltax
