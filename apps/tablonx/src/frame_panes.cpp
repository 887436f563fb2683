// The form editor's panes and the pane chooser (see frame_panes.h).
#include "frame_panes.h"

#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/ui/menu.h>
#include <platform/ui/qt.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QIcon>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <presetta/ids.h>
#include <presetta/iveltasystem.h>
#include <tablonpress/ids.h>

#include "tablonx_app.h"
#include "tablonx_ids.h"
#include "tablonx_strings.h"

namespace tablonx {

using platform::ComPtr;

namespace {

// The system defaults' key of the schedule editor: the library folder of forms is kept there.
constexpr char16_t kVeltaDefaultsKey[] = u"Software\\QUELLARCorp\\Velta-X";
constexpr char16_t kInitFailed[] = u"初期化に失敗しました\n設定を確認してください";
constexpr UINT kPrintPanelId = 0xE900;
constexpr char16_t kPathBoxHint[] = u"開くファイルのパス";
constexpr char16_t kPathBoxTip[] = u"開く書式ファイルまたはフォルダのパスを入力して Enter キーを押してください";
constexpr char16_t kPathOpen[] = u"開く";
constexpr char16_t kPathBrowse[] = u"参照...";
// OpenTypedPath replaces the %s by hand. The marker must stay in the text: without it find gives
// npos and the replace throws.
constexpr char16_t kPathNotFound[] = u"ファイル【%s】が見つかりません";
constexpr char16_t kOpenFormTitle[] = u"開く";
// The first three entries keep the order of kLibraryFileKinds, because BrowseForFile turns a kind
// into a filter index by adding 1. A new kind needs its entry at the same place in both.
constexpr char16_t kOpenFormFilter[] =
    u"Tablon-X ファイル (*.lytx)|*.lytx|Tablon2007 ファイル (*.lyt)|*.lyt|Json ファイル (*.json)|*.json|"
    u"すべてのファイル (*.*)|*.*||";

}  // namespace

QIcon PaneIcon(UINT pane_id)
{
    switch (pane_id) {
    case ID_PANE_LIBRARY:
        return platform::ui::suite_icon(u"pane-library");
    case ID_PANE_PROPERTIES:
        return platform::ui::suite_icon(u"pane-property");
    case ID_PANE_PRINT:
        return platform::ui::suite_icon(u"pane-print");
    default:
        return {};
    }
}

// ---- the library pane ----

BOOL CLibraryBrowser::Create(HWND parent, UINT id)
{
    // The base call comes first because the lines below work on dir_view_, which has to exist by
    // then.
    if (!apps_common::CFileView::Create(parent, id)) return FALSE;
    const CTablonXApp* app = theApp();
    const int kind = app ? app->m_nFileVersion : 0;
    // The program's remembered number is checked before it indexes the table: with three kinds, 0
    // to 2 pass, while 3 or -1 becomes 0. BuildToolbar applies the same rule to the kind box, so
    // box and list filter start on the same kind.
    m_nKind = kind >= 0 && kind < static_cast<int>(std::size(kLibraryFileKinds)) ? kind : 0;
    SetFilter(kLibraryFileKinds[m_nKind].extension);
    // The tree's context menu: the folder under the mouse becomes the selected one, the tree
    // takes the focus and the エクスプローラ menu shows at the point.
    dir_view_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tree is also the context object of the connection, so the handler is dropped together
    // with the tree.
    QObject::connect(dir_view_, &QWidget::customContextMenuRequested, dir_view_,
                     [this](const QPoint& at) { OnTreeContextMenu(at); });
    return TRUE;
}

void CLibraryBrowser::OnTreeContextMenu(const QPoint& at)
{
    // The point is in viewport coordinates, which is what indexAt expects; below the last folder
    // it gives an invalid index and no menu appears.
    const QModelIndex folder = dir_view_->indexAt(at);
    if (!folder.isValid()) return;
    dir_view_->setCurrentIndex(folder);
    dir_view_->setFocus(Qt::MouseFocusReason);
    HMENU menu = CreatePopupMenu();
    // An entry with id 0 becomes a separator, and its null text is ignored for that item type.
    for (const auto& [id, text] : kExplorerMenu)
        AppendMenu(menu, id ? MF_STRING : MF_SEPARATOR, id, text);
    // TrackPopupMenu takes screen coordinates, so the point is mapped from the viewport it was
    // measured in.
    const QPoint screen = dir_view_->viewport()->mapToGlobal(at);
    // The menu's commands have no work in this pane: the choice is taken and dropped.
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x(), screen.y(), 0, hwnd(), nullptr);
    // The popup belongs to no window, so nothing else would free it.
    DestroyMenu(menu);
}

// Fills two rows: a new bar with the path box and its two buttons, and the existing toolbar with
// the file-kind box. The other methods test path_box_ and kind_box_ for null because both are made
// only here.
void CLibraryBrowser::BuildToolbar()
{
    // The path row over the toolbar.
    browse_bar_ = new QToolBar(page_);
    browse_bar_->setMovable(false);
    path_box_ = new QLineEdit(browse_bar_);
    path_box_->setObjectName(QString::number(kLibraryPathBox));
    path_box_->setPlaceholderText(QString::fromStdU16String(kPathBoxHint));
    path_box_->setToolTip(QString::fromStdU16String(kPathBoxTip));
    path_box_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    path_box_->setMinimumWidth(60);
    browse_bar_->addWidget(path_box_);
    QObject::connect(path_box_, &QLineEdit::returnPressed, path_box_, [this] { OpenTypedPath(); });
    // Each button's object name is its control id in decimal, and the same id goes to
    // attach_window. The click handler is a generic parameter, so each button can pass its own
    // lambda.
    auto add_button = [this](int id, const char16_t* text, auto on_click) {
        auto* b = new QToolButton(browse_bar_);
        b->setObjectName(QString::number(id));
        b->setText(QString::fromStdU16String(text));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        browse_bar_->addWidget(b);
        QObject::connect(b, &QToolButton::clicked, b, on_click);
        platform::ui::attach_window(b, {}, id);
    };
    add_button(kLibraryPathOpen, kPathOpen, [this] { OpenTypedPath(); });
    add_button(kLibraryPathBrowse, kPathBrowse, [this] { BrowseForFile(); });
    platform::ui::attach_window(path_box_, {}, kLibraryPathBox);

    toolbar_->setFixedHeight(32);
    toolbar_->addAction(QStringLiteral("バージョン"))->setEnabled(false);
    kind_box_ = new QComboBox(toolbar_);
    kind_box_->setObjectName(QString::number(ID_FILE_VERSION_BOX));
    kind_box_->setMaximumWidth(200);
    kind_box_->setMinimumWidth(100);
    kind_box_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (const LibraryFileKind& k : kLibraryFileKinds)
        kind_box_->addItem(QString::fromStdU16String(k.text));
    const CTablonXApp* app = theApp();
    const int remembered = app ? app->m_nFileVersion : 0;
    kind_box_->setCurrentIndex(
        remembered >= 0 && remembered < static_cast<int>(std::size(kLibraryFileKinds)) ? remembered : 0);
    toolbar_->addWidget(kind_box_);
    // Connected only after the items are added and the remembered kind is selected. Connected
    // earlier, that setup would run OnKindChanged, which lists the folder again and writes the
    // profile.
    QObject::connect(kind_box_, &QComboBox::currentIndexChanged, [this](int) { OnKindChanged(); });
}

// Resolves the typed text in steps: trim, expand a leading ~/, take a relative name in the listed
// folder, then branch on missing, folder or file. An absolute path ignores the listed folder.
void CLibraryBrowser::OpenTypedPath()
{
    if (!path_box_) return;
    QString typed = path_box_->text().trimmed();
    // Cutting two characters leaves a relative rest to join to the home folder: with /home/u as
    // home, ~/forms/a.lytx becomes /home/u/forms/a.lytx. Other uses of ~ are taken literally.
    if (typed.startsWith(QStringLiteral("~/"))) typed = QDir::home().filePath(typed.mid(2));
    // A name without a folder is taken in the folder the list shows.
    const QFileInfo info(QDir(QString::fromStdU16String(m_strCurrentFolder)), typed);
    // Empty text is tested separately because it would resolve to the listed folder itself, which
    // exists.
    if (typed.isEmpty() || !info.exists()) {
        std::u16string text(kPathNotFound);
        text.replace(text.find(u"%s"), 2, typed.toStdU16String());
        MessageBox(hwnd(), text.c_str(), strings::kAppName, MB_OK | MB_ICONEXCLAMATION);
        FocusPathBox();
        return;
    }
    if (info.isDir()) {
        SelectPath(info.absoluteFilePath().toStdU16String());
        return;
    }
    // The box is cleared only after a successful open; otherwise the path stays there to be
    // corrected.
    if (OpenFile(info.absoluteFilePath().toStdU16String())) path_box_->clear();
}

void CLibraryBrowser::BrowseForFile()
{
    platform::ui::FileDialogRequest request;
    request.kind = platform::ui::FileDialogRequest::Kind::open;
    request.owner = hwnd();
    request.title = kOpenFormTitle;
    request.filter = kOpenFormFilter;
    // The dialog starts in the folder the list shows, with the kind it lists chosen.
    request.initial = m_strCurrentFolder + u"/";
    // Filter entries count from 1 and kinds from 0, so kind 1 (.lyt) selects entry 2. The request
    // holds a pointer to this local, which therefore has to live until the dialog returns.
    int filter = m_nKind + 1;
    request.filter_index = &filter;
    const std::vector<std::u16string> chosen = platform::ui::run_file_dialog(request);
    // No path chosen means nothing to open, and the list stays as it is.
    if (chosen.empty() || chosen.front().empty()) return;
    OpenFile(chosen.front());
}

void CLibraryBrowser::FocusPathBox()
{
    if (!path_box_) return;
    path_box_->setFocus(Qt::OtherFocusReason);
    path_box_->selectAll();
}

void CLibraryBrowser::OnKindChanged()
{
    if (!kind_box_) {
        AfxMessageBox(kInitFailed, MB_OK);
        return;
    }
    SetFileVersion(kind_box_->currentIndex());
}

// The one place where a kind takes effect: the list filter, the kind box, the program's value and
// the profile are brought into line here, whether the call comes from the box or from other code.
void CLibraryBrowser::SetFileVersion(int kind)
{
    if (kind < 0 || kind >= static_cast<int>(std::size(kLibraryFileKinds))) return;
    m_nKind = kind;
    SetFilter(kLibraryFileKinds[kind].extension);
    // Selecting the current folder again lists it anew under the filter just set.
    SelectPath(m_strCurrentFolder);
    if (kind_box_ && kind_box_->currentIndex() != kind) {
        // When the call did not come from the box, the box has to be moved too. Its signals are
        // blocked meanwhile, or currentIndexChanged would lead through OnKindChanged back into
        // this method.
        const QSignalBlocker quiet(kind_box_);
        kind_box_->setCurrentIndex(kind);
    }
    if (CTablonXApp* app = theApp()) {
        app->m_nFileVersion = kind;
        app->WriteProfileInt(u"System", u"FileVersion", kind);
    }
}

// A component that cannot be created and defaults without a folder both leave the string empty, so
// a single test at the end selects the working directory.
std::u16string CFileView::InitialFolder()
{
    ComPtr<IVeltaSystem> system;
    platform::Bstr folder;
    if (SUCCEEDED(
            CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem, system.put_void())) &&
        system) {
        system->LoadDefault(platform::Bstr(kVeltaDefaultsKey).get());
        system->get_FormDataSource(folder.put());
    }
    return folder.empty() ? QDir::currentPath().toStdU16String() : folder.str();
}

int CFileView::OnCreate()
{
    if (DockingPane::OnCreate() == -1) return -1;
    if (!m_wndBrowser.Create(hwnd(), 4)) return -1;
    // Stored before it is selected because SelectFolder writes the member only on success. A
    // folder that cannot be shown is thus still remembered, and the pane is created all the same.
    m_strLibraryFolder = InitialFolder();
    SelectFolder(m_strLibraryFolder);
    return 0;
}

LRESULT CFileView::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    // A size message can arrive before OnCreate has made the browser, hence the window test; such
    // a message goes to the base class.
    if (msg == WM_SIZE && IsWindow(m_wndBrowser.hwnd())) {
        MoveWindow(m_wndBrowser.hwnd(), 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    }
    return DockingPane::WindowProc(msg, wp, lp);
}

BOOL CFileView::SelectFolder(const std::u16string& path)
{
    if (!m_wndBrowser.SelectPath(path)) return FALSE;
    // Takes the folder the browser reports after selecting, not the argument, so the member
    // matches what is shown. On failure the previous value stays.
    m_strLibraryFolder = m_wndBrowser.current_folder();
    return TRUE;
}

// ---- the print pane ----

CClassView::~CClassView()
{
    release_panel();
}

// Lets go in order: the panel drops its view and document, the pane drops its reference, then the
// hosting window is destroyed. It runs from a failed OnCreate, from WM_DESTROY and from the
// destructor, so it has to bear being repeated; later calls find the pointer null.
void CClassView::release_panel()
{
    if (m_pPrintCtrl) {
        m_pPrintCtrl->SetTablonView(nullptr);
        m_pPrintCtrl->Detach();
    }
    m_pPrintCtrl.reset();
    m_wndControl.DestroyWindow();
}

int CClassView::OnCreate()
{
    if (ControlPane::OnCreate() == -1) return -1;
    RECT client{};
    GetClientRect(hwnd(), &client);
    constexpr DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL;
    if (SUCCEEDED(m_wndControl.CreateControl(CLSID_TablonXPrintCtrl, u"", style, client, hwnd(), kPrintPanelId)))
        m_pPrintCtrl = m_wndControl.control<ITablonXPrintCtrl>();
    // One test covers two failures: the control was not created, or it does not offer
    // ITablonXPrintCtrl.
    if (!m_pPrintCtrl) {
        // Without its panel the pane has nothing to offer: the frame runs without it.
        release_panel();
        return -1;
    }
    // The first layout is done by hand, since an OnSize before this point returns early for want
    // of the control's window.
    OnSize(client.right - client.left, client.bottom - client.top);
    return 0;
}

LRESULT CClassView::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY) release_panel();
    // Reporting the background as erased keeps it from being painted beneath the panel.
    if (msg == WM_ERASEBKGND) return TRUE;
    return ControlPane::WindowProc(msg, wp, lp);
}

void CClassView::OnSize(int cx, int cy)
{
    if (!IsWindow(m_wndControl.hwnd())) return;
    // Leaves the one-pixel margin: a 200 by 150 pane puts the panel at 1,1 with 198 by 148. A pane
    // narrower than 2 would give a negative size, which is raised to 0.
    SetWindowPos(m_wndControl.hwnd(), nullptr, 1, 1, std::max(cx - 2, 0), std::max(cy - 2, 0),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void CClassView::OnSetFocus()
{
    if (IsWindow(m_wndControl.hwnd())) SetFocus(m_wndControl.hwnd());
}

// ---- the pane chooser ----

namespace {

// The check boxes carry the class's public ids, by which OnInitDialog and OnCommand pair each box
// with its member. Being auto check boxes, they toggle themselves and the code only reads their
// state.
platform::ui::DialogTemplate view_sel_template()
{
    using platform::ui::control;
    using platform::ui::ControlKind;
    platform::ui::DialogTemplate t;
    t.caption = u"ビュー・ペインの表示／非表示";
    t.cx = 170;
    t.cy = 90;
    t.controls = {
        control(CViewSelDlg::kProperty, ControlKind::Button, 14, 12, 90, 10, u"プロパティ",
                BS_AUTOCHECKBOX | WS_TABSTOP),
        control(CViewSelDlg::kLibrary, ControlKind::Button, 14, 28, 90, 10, u"ライブラリ",
                BS_AUTOCHECKBOX | WS_TABSTOP),
        control(CViewSelDlg::kPrint, ControlKind::Button, 14, 44, 90, 10, u"印刷", BS_AUTOCHECKBOX | WS_TABSTOP),
        control(IDOK, ControlKind::Button, 30, 68, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 90, 68, 50, 14, u"キャンセル", WS_TABSTOP),
    };
    return t;
}

}  // namespace

CViewSelDlg::CViewSelDlg() : Dialog(view_sel_template()) {}

BOOL CViewSelDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    CheckDlgButton(kProperty, m_bProperty ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kLibrary, m_bLibrary ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kPrint, m_bPrint ? BST_CHECKED : BST_UNCHECKED);
    // The order property, library, print is the one OnCancel reads back by index.
    given_ = {m_bProperty, m_bLibrary, m_bPrint};
    return TRUE;
}

void CViewSelDlg::OnCancel()
{
    // The boxes wrote through at once: Cancel hands the caller's values back untouched.
    m_bProperty = given_[0];
    m_bLibrary = given_[1];
    m_bPrint = given_[2];
    Dialog::OnCancel();
}

// Each notification of a box copies its state into the matching member at once, so the caller
// reads the result from the members after OK. The notification code is not looked at: reading the
// state twice changes nothing.
bool CViewSelDlg::OnCommand(WORD id, WORD code, HWND control)
{
    BOOL* value = id == kProperty ? &m_bProperty : id == kLibrary ? &m_bLibrary : id == kPrint ? &m_bPrint : nullptr;
    if (value) {
        *value = IsDlgButtonChecked(id) == BST_CHECKED;
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

}  // namespace tablonx
