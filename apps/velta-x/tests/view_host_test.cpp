// The network view host: creation with the profile's settings, attachment and layout, the layer
// tabs (choosing, renaming, hidden layers, the context menu), the control's private messages,
// Undo and Redo, the host-object requests and the undo-history switch.
#include <platform/ui/control_site.h>

#include <platform/storage/font.h>

#include <QFont>
#include <QMainWindow>
#include <QTabBar>

#include "view_fixture.h"

using namespace veltax_test;
using platform::ComPtr;
using veltax::RefreshPending;

namespace {

SHORT control_value(IProjView* view, HRESULT (STDMETHODCALLTYPE IProjView::*getter)(SHORT*))
{
    SHORT v = -99;
    (view->*getter)(&v);
    return v;
}

RECT rect_in(HWND child, HWND parent)
{
    RECT r{};
    GetWindowRect(child, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(parent, &tl);
    ScreenToClient(parent, &br);
    return RECT{tl.x, tl.y, br.x, br.y};
}

// A user's choice of a tab (what a click on it does).
void choose_tab(veltax::CVeltaXView& view, int index)
{
    view.m_wndLayerTab.choose_tab(index);
    platform::ui::pump_messages();
}

}  // namespace

TEST_F(ViewHostTest, TheControlStartsWithTheProfilesSettingsAndOutOfRangeValuesBecomeZero)
{
    struct Row {
        int input_mode, line_shape, line_style;
        SHORT want_mode, want_shape, want_style;
    };
    const Row rows[] = {{5, 7, 7, 0, 0, 0}, {2, 6, 3, 2, 6, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input_mode);
        write_profile_int(u"System", u"InputMode", row.input_mode);
        write_profile_int(u"System", u"LineShape", row.line_shape);
        write_profile_int(u"System", u"LineStyle", row.line_style);
        veltax::CVeltaXView& view = start();
        ASSERT_NE(view.m_pProjView, nullptr);
        EXPECT_EQ(control_value(view.m_pProjView, &IProjView::get_InputMode), row.want_mode);
        EXPECT_EQ(control_value(view.m_pProjView, &IProjView::get_LineShape), row.want_shape);
        EXPECT_EQ(control_value(view.m_pProjView, &IProjView::get_LineStyle), row.want_style);
        // The children by their ids; the tabs' page window stays hidden.
        EXPECT_EQ(GetDlgItem(view.hwnd(), 0xE900), view.m_wndProjView.hwnd());
        EXPECT_TRUE(IsWindow(GetDlgItem(view.hwnd(), 0xE902)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(view.hwnd(), 0xE902)));
        EXPECT_EQ(GetDlgItem(view.hwnd(), 0xE903), view.m_wndLayerTab.hwnd());
        // No project: no tabs.
        EXPECT_EQ(view.m_wndLayerTab.GetTabsNum(), 0);
        EXPECT_EQ(log_->calls, std::vector<std::string>{"form init 1"});
        finish();
        view_ = nullptr;
        log_->calls.clear();
    }
}

TEST_F(ViewHostTest, AnOpenedProjectIsAttachedAndShowsOneTabPerLayerAndTheNewLayerTab)
{
    veltax::CVeltaXView& view = open_sample();
    ASSERT_NE(project(), nullptr);
    const SHORT n = layer_count();
    ASSERT_EQ(n, 4);
    std::vector<std::u16string> want;
    for (SHORT i = 0; i < n; ++i)
        want.push_back(layer_name(i));
    want.push_back(u"※");
    EXPECT_EQ(tab_labels(), want);
    EXPECT_EQ(view.m_wndLayerTab.GetActiveTab(), current_index());

    // The control shows the project: selecting all of the current layer finds its objects.
    ASSERT_EQ(view.m_pProjView->DoSelectAll(), S_OK);
    SHORT acts = 0, nodes = 0, comments = 0;
    view.m_pProjView->GetSelectionCountEx(&acts, &nodes, &comments);
    EXPECT_GT(acts, 0);
    EXPECT_GT(nodes, 0);
    EXPECT_NE(std::find(log_->calls.begin(), log_->calls.end(), "form system"), log_->calls.end());

    // A current layer that is none of the project's (a copy not inserted) leaves no tab active;
    // choosing the first tab, which the bar still keeps as its own, makes that layer current.
    ComPtr<IRostel> current;
    layer_at(current_index())->QueryInterface(IID_IRostel, current.put_void());
    ComPtr<IUnknown> copy;
    ASSERT_EQ(current->Clone(copy.put()), S_OK);
    ASSERT_EQ(project()->put_CurrentLayer(copy.get()), S_OK);
    view.UpdateLayerTabs();
    EXPECT_EQ(view.m_wndLayerTab.GetActiveTab(), -1);
    EXPECT_EQ(view.m_wndLayerTab.GetTabsNum(), n + 1);
    choose_tab(view, 0);
    EXPECT_EQ(current_index(), 0);
    EXPECT_EQ(view.m_wndLayerTab.GetActiveTab(), 0);
    // The copy was never the project's: it is let go as the program lets go of a layer it drops.
    ComPtr<IProjLayer> dropped;
    ASSERT_EQ(copy->QueryInterface(IID_IProjLayer, dropped.put_void()), S_OK);
    dropped->Init(1);
}

TEST_F(ViewHostTest, TheToolbarTheControlAndTheTabAreaShareTheViewTopToBottom)
{
    veltax::CVeltaXView& view = open_sample();
    frame_->main_window()->showNormal();
    frame_->main_window()->resize(900, 700);
    platform::ui::pump_messages();
    RECT client{};
    GetClientRect(view.hwnd(), &client);
    const RECT bar = rect_in(view.m_wndActToolBar.hwnd(), view.hwnd());
    const RECT control = rect_in(view.m_wndProjView.hwnd(), view.hwnd());
    const int tab_area = view.m_wndLayerTab.GetTabAreaHeight();
    ASSERT_GT(tab_area, 0);
    EXPECT_EQ(bar.top, 0);
    EXPECT_EQ(bar.right - bar.left, client.right);
    EXPECT_EQ(control.top, bar.bottom);
    EXPECT_EQ(control.right - control.left, client.right);
    EXPECT_EQ(control.bottom, client.bottom - tab_area);
    // The tabs are uncovered at the bottom.
    const QRect tabs = view.m_wndLayerTab.bar()->geometry();
    EXPECT_EQ(tabs.bottom() + 1, client.bottom);
}

TEST_F(ViewHostTest, ChoosingTheNewLayerTabAddsACurrentLayerInOneUndoStep)
{
    veltax::CVeltaXView& view = open_sample();
    const SHORT n = layer_count();
    choose_tab(view, n);
    ASSERT_EQ(layer_count(), n + 1);
    EXPECT_EQ(current_index(), n);
    EXPECT_EQ(view.m_wndLayerTab.GetTabsNum(), n + 2);
    EXPECT_EQ(view.m_wndLayerTab.GetActiveTab(), n);
    EXPECT_EQ(view.m_wndLayerTab.GetTabLabel(n + 1), u"※");
    EXPECT_EQ(log_->categories.back(), std::make_pair(2, -1));

    view.OnEditUndo();
    EXPECT_EQ(layer_count(), n);
    EXPECT_EQ(view.m_wndLayerTab.GetTabsNum(), n + 1);
}

TEST_F(ViewHostTest, ChoosingAShownLayerMakesItCurrent)
{
    veltax::CVeltaXView& view = open_sample();
    const SHORT other = current_index() == 0 ? 1 : 0;
    choose_tab(view, other);
    EXPECT_EQ(current_index(), other);
    EXPECT_TRUE(ui_->boxes.empty());
    view.OnEditUndo();
    EXPECT_NE(current_index(), other);
}

TEST_F(ViewHostTest, AHiddenLayersTabAsksAndNoTurnsTheTabsBack)
{
    veltax::CVeltaXView& view = open_sample();
    const SHORT before = current_index();
    const SHORT hidden = before == 0 ? 1 : 0;
    ComPtr<IProjLayer> layer;
    layer_at(hidden)->QueryInterface(IID_IProjLayer, layer.put_void());
    ASSERT_EQ(layer->put_IsShow(0), S_OK);

    ui_->answers.push_back(IDNO);
    choose_tab(view, hidden);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"非表示レイヤです。\n表示レイヤに変更しますか？");
    EXPECT_EQ(current_index(), before);
    EXPECT_EQ(view.m_wndLayerTab.GetActiveTab(), before);
    EXPECT_TRUE(log_->categories.empty());
    LONG shown = 1;
    layer->get_IsShow(&shown);
    EXPECT_EQ(shown, 0);

    ui_->answers.push_back(IDYES);
    choose_tab(view, hidden);
    layer->get_IsShow(&shown);
    EXPECT_NE(shown, 0);
    EXPECT_EQ(current_index(), hidden);
}

TEST_F(ViewHostTest, RenamingALayerTabIsItsOwnUndoStepAndTheNewLayerTabKeepsItsLabel)
{
    veltax::CVeltaXView& view = open_sample();
    const SHORT n = layer_count();
    const std::u16string old_name = layer_name(0);

    ASSERT_TRUE(view.m_wndLayerTab.StartRenameTab(n));
    view.m_wndLayerTab.FinishRename(u"新しい名前");
    EXPECT_EQ(view.m_wndLayerTab.GetTabLabel(n), u"※");
    EXPECT_EQ(layer_count(), n);

    ASSERT_TRUE(view.m_wndLayerTab.StartRenameTab(0));
    view.m_wndLayerTab.FinishRename(u"基礎工事");
    EXPECT_EQ(layer_name(0), u"基礎工事");
    // A later edit undone keeps the new name; undoing the rename brings the old one back.
    choose_tab(view, 1);
    view.OnEditUndo();
    EXPECT_EQ(layer_name(0), u"基礎工事");
    view.OnEditUndo();
    EXPECT_EQ(layer_name(0), old_name);
}

TEST_F(ViewHostTest, TheLayerMenuShowsOnLayerTabsOnly)
{
    veltax::CVeltaXView& view = open_sample();
    QTabBar* bar = view.m_wndLayerTab.bar();
    auto screen_point_of = [&](QPoint in_bar) {
        const QPoint in_strip = bar->mapTo(view.m_wndLayerTab.hwnd()->widget(), in_bar);
        POINT pt{in_strip.x(), in_strip.y()};
        ClientToScreen(view.m_wndLayerTab.hwnd(), &pt);
        return pt;
    };
    view.OnContextMenu(screen_point_of(bar->tabRect(0).center()));
    ASSERT_EQ(ui_->menus.size(), 1u);
    EXPECT_EQ(ui_->menus[0], (std::vector<std::u16string>{u"新規作成", u"コピー", u"削除", u"表示揃え", u"プロパティ"}));

    view.OnContextMenu(screen_point_of(bar->tabRect(bar->count() - 1).center()));
    const QRect last = bar->tabRect(bar->count() - 1);
    view.OnContextMenu(screen_point_of(QPoint(last.right() + 40, last.center().y())));
    EXPECT_EQ(ui_->menus.size(), 1u);
}

TEST_F(ViewHostTest, TheControlsMessagesSwitchThePropertyPane)
{
    veltax::CVeltaXView& view = open_sample();
    struct Row {
        const char* what;
        UINT msg;
        WPARAM wp;
        bool select;
        bool pane_visible;
        std::vector<std::pair<int, int>> categories;
        int shown;
        bool refresh;
    };
    const Row rows[] = {
        {"network click without selection", 1325, 0, false, true, {{2, -1}}, 0, false},
        {"network click with selection", 1325, 0, true, true, {{3, -1}}, 0, false},
        {"network click that moved objects", 1325, 1, true, true, {{3, -1}}, 0, true},
        {"network click, pane hidden", 1325, 0, true, false, {}, 0, false},
        {"item click", 1326, 0x10007, false, true, {{4, 7}}, 0, false},
        {"item click on no row", 1326, 0xFFFF, false, true, {{4, 0xFFFF}}, 0, false},
        {"header click", 1327, 2, false, true, {{5, 2}}, 0, false},
        {"show properties, pane hidden", 1328, 0, true, false, {{3, -1}}, 1, false},
        {"show properties after a transfer", 1328, 1, false, true, {{2, -1}}, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        view.m_pProjView->ResetSelection();
        if (row.select) view.m_pProjView->DoSelectAll();
        log_->categories.clear();
        log_->property_shown = 0;
        log_->property_visible = row.pane_visible;
        SendMessage(view.hwnd(), row.msg, row.wp, 0);
        EXPECT_EQ(log_->categories, row.categories);
        EXPECT_EQ(log_->property_shown, row.shown);
        EXPECT_EQ(RefreshPending != FALSE, row.refresh);
        // The main frame handles the posted WM_USER and clears the flag.
        platform::ui::pump_messages();
        EXPECT_FALSE(RefreshPending);
    }

    // The control navigated through the web companion's browser: the pane shows.
    NMHDR header{view.m_wndProjView.hwnd(), 0xE900, 1331};
    SendMessage(view.hwnd(), WM_NOTIFY, 0xE900, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(log_->web_shown, 1);
}

TEST_F(ViewHostTest, UndoAndRedoFollowTheEditLockAndThePendingRefresh)
{
    veltax::CVeltaXView& view = open_sample();
    const SHORT other = current_index() == 0 ? 1 : 0;
    choose_tab(view, other);
    auto undo = update_of(veltax::ID_EDIT_UNDO);
    EXPECT_TRUE(undo.enabled());
    EXPECT_TRUE(undo.text_set());

    project()->put_ViewMode(1);
    undo = update_of(veltax::ID_EDIT_UNDO);
    EXPECT_FALSE(undo.enabled());
    EXPECT_EQ(undo.text(), u"編集ロック");
    project()->put_ViewMode(0);

    log_->calls.clear();
    view.OnEditUndo();
    EXPECT_NE(current_index(), other);
    EXPECT_EQ(log_->calls, (std::vector<std::string>{"form detach", "form attach", "print refresh"}));

    // Redo stays possible in view mode 2 but not in 1, where its text stays the default.
    project()->put_ViewMode(2);
    EXPECT_TRUE(update_of(veltax::ID_EDIT_REDO).enabled());
    project()->put_ViewMode(1);
    auto redo = update_of(veltax::ID_EDIT_REDO);
    EXPECT_FALSE(redo.enabled());
    EXPECT_EQ(redo.text(), u"やり直す(&R)\tCtrl+Y");
    project()->put_ViewMode(0);

    // While a refresh is pending both are disabled and do nothing.
    RefreshPending = TRUE;
    EXPECT_FALSE(update_of(veltax::ID_EDIT_REDO).enabled());
    EXPECT_FALSE(update_of(veltax::ID_EDIT_UNDO).enabled());
    view.OnEditRedo();
    EXPECT_NE(current_index(), other);
    RefreshPending = FALSE;
    view.OnEditRedo();
    EXPECT_EQ(current_index(), other);
    EXPECT_TRUE(view.GetDocument()->IsModified());
}

TEST_F(ViewHostTest, TheDocumentIsModifiedFromAChangeUntilASaveAndAgainByUndoOrAFailedSave)
{
    veltax::CVeltaXView& view = open_sample();
    platform::frame::Document* doc = view.GetDocument();
    // A refresh of every view (the control rebuilds its holiday tables) changes nothing.
    auto refresh = [&] {
        project()->RequestNotify(nullptr, -1);
        platform::ui::pump_messages();
    };
    EXPECT_FALSE(doc->IsModified()) << "attaching the control made the project modified";
    refresh();
    EXPECT_FALSE(doc->IsModified());
    // Undo and Redo with no step to take (their keys come even while the commands are disabled)
    // leave the project alone.
    log_->calls.clear();
    view.OnEditUndo();
    view.OnEditRedo();
    EXPECT_FALSE(doc->IsModified()) << "an undo or redo of nothing made the project modified";
    EXPECT_EQ(log_->calls, std::vector<std::string>());

    choose_tab(view, current_index() == 0 ? 1 : 0);
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_FALSE(doc->IsModified());
    refresh();
    EXPECT_FALSE(doc->IsModified()) << "a refresh after the save made the project modified";

    // Undoing the saved step gives a project the file does not hold.
    view.OnEditUndo();
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->DoFileSave());

    // The project writes its image (clearing its marks) before the file fails to be written.
    const auto nowhere = scratch_.path() / "missing" / "plan.veltax";
    EXPECT_FALSE(doc->DoSave(nowhere.u16string().c_str()));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(ViewHostTest, HostObjectRequestsAnswerByIdentifier)
{
    veltax::CVeltaXView& view = start();
    // Any object stands for the browser: what matters is that the same one comes back.
    ComPtr<IUnknown> browser;
    ASSERT_TRUE(veltax::theSystem);
    veltax::theSystem->QueryInterface(IID_IUnknown, browser.put_void());
    log_->browser = browser;
    auto ask = [&](UINT id) {
        // The slot starts with a mark that "taken without an answer" leaves in place.
        platform::ui::HostObjectRequest request{{view.hwnd(), id, 0}, reinterpret_cast<IUnknown*>(0x1)};
        SendMessage(view.hwnd(), WM_NOTIFY, id, reinterpret_cast<LPARAM>(&request));
        return request.punk;
    };
    // Without a project: no project and no browser.
    EXPECT_EQ(ask(39000), nullptr);
    EXPECT_EQ(ask(39002), nullptr);

    open_sample();
    IUnknown* got = ask(39000);
    ASSERT_NE(got, nullptr);
    ComPtr<IPlanwork> as_project;
    got->QueryInterface(IID_IPlanwork, as_project.put_void());
    EXPECT_EQ(as_project.get(), project());
    got->Release();
    got = ask(39002);
    EXPECT_EQ(got, browser.get());
    if (got) got->Release();
    EXPECT_EQ(ask(39001), nullptr);
    EXPECT_EQ(ask(39003), nullptr);
    EXPECT_EQ(ask(39004), reinterpret_cast<IUnknown*>(0x1));
    EXPECT_EQ(ask(39006), reinterpret_cast<IUnknown*>(0x1));
    EXPECT_EQ(ask(39005), nullptr);  // the frame has no shell helper
}

TEST_F(ViewHostTest, TheUndoHistorySwitchClearsTheHistoryAndStartsItAgainWithTwentySix)
{
    veltax::CVeltaXView& view = open_sample();
    choose_tab(view, current_index() == 0 ? 1 : 0);
    LONG can = 0;
    engine()->CanUndo(&can);
    ASSERT_NE(can, 0);
    EXPECT_EQ(update_of(veltax::ID_UNDO_HISTORY).check(), 1);

    ui_->answers.push_back(IDYES);
    command(veltax::ID_UNDO_HISTORY);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"これまでの履歴は、クリアされますが\nよろしいでしょうか？");
    SHORT limit = -1;
    engine()->get_UndoMax(&limit);
    EXPECT_EQ(limit, 0);
    EXPECT_EQ(update_of(veltax::ID_UNDO_HISTORY).check(), 0);

    command(veltax::ID_UNDO_HISTORY);
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[1].text, u"これから履歴が記録されます");
    EXPECT_EQ(ui_->boxes[1].type & MB_ICONMASK, MB_ICONINFORMATION);
    engine()->get_UndoMax(&limit);
    EXPECT_EQ(limit, 26);
    engine()->CanUndo(&can);
    EXPECT_EQ(can, 0);
}

// Zooming the network is a view setting: the wheel with Ctrl and the status bar's slider change
// the network's zoom, and the project stays unmodified with its undo history as it was.
TEST_F(ViewHostTest, TheWheelWithCtrlAndTheZoomSliderZoomTheNetworkWithoutAnEdit)
{
    veltax::CVeltaXView& view = open_sample();
    ASSERT_NE(project(), nullptr);
    platform::frame::Document* doc = view.GetDocument();
    doc->SetModifiedFlag(FALSE);
    ASSERT_FALSE(doc->IsModified());
    LONG could_undo = 0;
    engine()->CanUndo(&could_undo);
    SHORT before = 0;
    project()->get_ScreenFontSize(&before);
    ASSERT_EQ(before, 12);

    SendMessage(view.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), MAKELPARAM(20, 20));
    SHORT size = 0;
    project()->get_ScreenFontSize(&size);
    EXPECT_EQ(size, 14);
    EXPECT_EQ(frame_->m_wndStatusBar.GetPaneText(veltax::ID_STATUSBAR_ZOOM), u"117%");
    EXPECT_FALSE(doc->IsModified());

    // The form pane is hidden: the slider zooms the network.
    ASSERT_FALSE(frame_->m_wndFormView.IsVisible());
    frame_->m_wndStatusBar.SetSliderPos(veltax::ID_STATUSBAR_ZOOM_SLIDER, 150);
    SendMessage(frame_->hwnd(), WM_COMMAND, MAKEWPARAM(veltax::ID_STATUSBAR_ZOOM_SLIDER, 0), 0);
    project()->get_ScreenFontSize(&size);
    EXPECT_EQ(size, 18);
    EXPECT_EQ(frame_->m_wndStatusBar.GetPaneText(veltax::ID_STATUSBAR_ZOOM), u"150%");
    EXPECT_FALSE(doc->IsModified());
    LONG can_undo = 0;
    engine()->CanUndo(&can_undo);
    EXPECT_EQ(can_undo, could_undo);

    // Out of the network's range the zoom stops at its smallest size.
    frame_->m_wndStatusBar.SetSliderPos(veltax::ID_STATUSBAR_ZOOM_SLIDER, 10);
    SendMessage(frame_->hwnd(), WM_COMMAND, MAKEWPARAM(veltax::ID_STATUSBAR_ZOOM_SLIDER, 0), 0);
    project()->get_ScreenFontSize(&size);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(frame_->m_wndStatusBar.GetPaneText(veltax::ID_STATUSBAR_ZOOM), u"50%");
}

// The 工程フォント panel's font dialog starts from the project's activity font; a chosen font
// becomes the project's as one undo step.
TEST_F(ViewHostTest, TheActivityFontDialogChangesTheProjectsFontAsOneUndoStep)
{
    veltax::CVeltaXView& view = open_sample();
    ASSERT_NE(project(), nullptr);
    QString offered;
    frame_->m_fnFontDialog = [&offered](QFont& font) {
        offered = font.family();
        font.setFamily(QStringLiteral("IPAGothic"));
        font.setPointSize(14);
        font.setBold(true);
        return true;
    };
    EXPECT_TRUE(update_of(veltax::ID_ACT_FONT_DIALOG).enabled());
    SendMessage(frame_->hwnd(), WM_COMMAND, MAKEWPARAM(veltax::ID_ACT_FONT_DIALOG, 0), 0);
    ComPtr<IFontDisp> disp;
    ASSERT_EQ(project()->get_ActivityFont(disp.put()), S_OK);
    ComPtr<IFont> font;
    ASSERT_EQ(disp->QueryInterface(IID_IFont, font.put_void()), S_OK);
    platform::Bstr name;
    font->get_Name(name.put());
    CY points{};
    font->get_Size(&points);
    BOOL bold = FALSE;
    font->get_Bold(&bold);
    EXPECT_EQ(std::u16string(name.view()), u"IPAGothic");
    EXPECT_EQ(points.int64, 140000);
    EXPECT_TRUE(bold);
    EXPECT_TRUE(view.GetDocument()->IsModified());

    // Undo puts the font back.
    command(veltax::ID_EDIT_UNDO);
    disp.reset();
    font.reset();
    project()->get_ActivityFont(disp.put());
    platform::Bstr after;
    if (disp && SUCCEEDED(disp->QueryInterface(IID_IFont, font.put_void()))) font->get_Name(after.put());
    EXPECT_NE(after.view(), u"IPAGothic");
    frame_->m_fnFontDialog = nullptr;
}
