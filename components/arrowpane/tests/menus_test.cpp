// The context menus of the network and the item area: the popup a right click chooses, what the
// popups of nodes, activities, comments and the calendar keep, grey or lose, the item cell hit
// test, the web searches and the navigation through the host's browser or the desktop.
#include <QAbstractButton>
#include <QDialog>

#include <platform/com/ole_control.h>
#include <platform/testing/when_shown.h>
#include <platform/gdi/api.h>
#include <platform/text/convert.h>
#include <platform/ui/control_site.h>
#include <platform/ui/menu.h>
#include <platform/ui/screenshot.h>
#include <platform/ui/window.h>

#include <chronoruler/iqtimescale.h>
#include <presetta/ids.h>
#include <presetta/irostelfield.h>
#include <schedra/iprojact.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojnode.h>

#include "arrowpane_strings.h"
#include "commands_fakes.h"
#include "menus_support.h"
#include "navigation_fakes.h"
#include "view_geometry.h"

namespace arrowpane_test {
namespace {

using Layout = std::vector<std::string>;

// A popup as text: each entry's command ("-" a separator, ">label" a submenu), with "g" after a
// greyed one and "c" after a checked one.
Layout layout_of(HMENU menu)
{
    Layout out;
    // GetSubMenu is asked before the state is read for flags, because for an entry with a submenu
    // GetMenuState puts the number of its items in the high byte. A submenu of eight items would
    // then carry the bit of MF_SEPARATOR and be listed as "-".
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (GetSubMenu(menu, i)) {
            OLECHAR label[64] = {};
            GetMenuString(menu, static_cast<UINT>(i), label, 64, MF_BYPOSITION);
            // The label is cut at its first '(', which drops a mnemonic written behind it: 挿入(&I)
            // would come out as ">挿入". With no bracket find gives npos and the whole label stays.
            const std::u16string_view text(label);
            out.push_back(">" + platform::utf16_to_utf8(text.substr(0, text.find(u'('))) +
                          ((state & MF_GRAYED) ? "g" : ""));
            continue;
        }
        if (state & MF_SEPARATOR) {
            out.push_back("-");
            continue;
        }
        // The marks are added in a fixed order, grey before checked, so an entry that is both
        // reads "32773gc". Expected layouts have to be written the same way.
        std::string e = std::to_string(GetMenuItemID(menu, i));
        if (state & MF_GRAYED) e += "g";
        if (state & MF_CHECKED) e += "c";
        out.push_back(e);
    }
    return out;
}

// Adds to the command fixture a host window that answers the view, counters for what that host
// hears, and a way to read an adapted popup as text. The tests drive the view either by calling
// its methods or by sending messages to its control window.
class MenusTest : public NetworkCommandsFixture {
protected:
    void SetUp() override
    {
        NetworkCommandsFixture::SetUp();
        // The host window hears the view's news and answers its requests for helpers.
        pane_->set_proc([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // The two requests have to be tested before the general WM_NOTIFY branch, which would
            // count or drop them. The handler reads host_browser and host_shell at the moment of
            // the request, so a test can change the answer halfway through.
            if (m == WM_NOTIFY && w == 39002) return platform::ui::AnswerHostObject(l, host_browser), 0;
            if (m == WM_NOTIFY && w == 39005) return platform::ui::AnswerHostObject(l, host_shell), 0;
            if (m == WM_NOTIFY) {
                // The comparison adds 1 for the navigation notice and 0 for any other code, so
                // other notifications pass without disturbing the count.
                navigated += reinterpret_cast<const NMHDR*>(l)->code == arrowpane::PVN_HYPERLINK_NAVIGATED;
                return 0;
            }
            if (m == arrowpane::PVN_NETWORK_CLICK) return ++network_clicks, 0;
            return DefWindowProc(h, m, w, l);
        });
    }
    // The view's popup at the position, adapted as it opens.
    Layout adapted(int position, void (arrowpane::CProjView::*adapt)(HMENU))
    {
        // Each call builds the whole menu anew. Adapting removes and greys entries in place, so a
        // popup used twice would carry the result of the first call into the second.
        HMENU menu = arrowpane::CreateViewMenu();
        HMENU popup = GetSubMenu(menu, position);
        (v_->*adapt)(popup);
        Layout out = layout_of(popup);
        // The submenus are read after the adapting and before DestroyMenu, which destroys them
        // together with their parent. Only entries that have a submenu add a layout, so an index
        // here counts submenus, not positions in the popup.
        last_submenus.clear();
        for (int i = 0; i < GetMenuItemCount(popup); ++i)
            if (HMENU sub = GetSubMenu(popup, i)) last_submenus.push_back(layout_of(sub));
        DestroyMenu(menu);
        return out;
    }

    // Plain pointers that hold no reference: the object a test puts here has to stay alive for as
    // long as the view may ask for it. Null, the start value, stands for a host without that
    // helper.
    IUnknown* host_browser = nullptr;
    IUnknown* host_shell = nullptr;
    int navigated = 0;
    int network_clicks = 0;
    // Replaced as a whole by each call of adapted(), so it has to be checked before the next popup
    // is read.
    std::vector<Layout> last_submenus;
};

TEST_F(MenusTest, ARightClickOnEmptyNetworkSwitchesTheInputModeAndShowsNoMenu)
{
    const POINT empty{600, 300};
    SHORT mode = -1;
    // A selected row and a pending row move are planted first, so that the checks after the loop
    // show them being cleared and not merely empty from the start.
    v_->selected_rows().push_back(sheet_->items[1].get());
    v_->selection_edits().row_move = true;
    // Two clicks at the same point give mode 1 and then 0: the click toggles between these two and
    // does not just set one of them.
    for (SHORT expected : {1, 0}) {
        v_->OnNetworkContextMenu(empty);
        view_->get_InputMode(&mode);
        EXPECT_EQ(mode, expected);
    }
    EXPECT_TRUE(ui_->menus.empty());
    EXPECT_TRUE(v_->selected_rows().empty()) << "the network's menu lets the item rows go";
    EXPECT_FALSE(v_->selection_edits().row_move);
    // In a creating mode the click only ends the mode, and clears the selection.
    auto node = node_at(300, 50);
    v_->SelectOne(0, node.get());
    // Mode 2 is a creating mode here. The click has to lead to 0, not to 1 as it would from mode
    // 0, which tells ending a mode apart from toggling it.
    view_->put_InputMode(2);
    v_->OnNetworkContextMenu(empty);
    view_->get_InputMode(&mode);
    EXPECT_EQ(mode, 0);
    EXPECT_TRUE(v_->selection().empty());
    // The queue is emptied before the count is read, as the click notice may be posted rather than
    // sent. Two clicks in the loop and one in the creating mode make 3.
    platform::ui::pump_messages();
    EXPECT_EQ(network_clicks, 3) << "the host hears of each click without a menu";
    EXPECT_TRUE(ui_->menus.empty());
}

TEST_F(MenusTest, ARightClickOnASelectedObjectKeepsTheSelectionAndOffersItsMenu)
{
    std::vector<ComPtr<IProjNode>> nodes{node_at(300, 50), node_at(400, 90), node_at(500, 130)};
    // MK_CONTROL adds each node to the selection instead of replacing it, which is why three calls
    // leave three selected nodes.
    for (auto& n : nodes)
        v_->SelectOne(MK_CONTROL, n.get());
    ASSERT_EQ(v_->selection().size(), 3u);
    // The click goes to the middle one of the three, which was neither the first nor the last
    // selected. The current node found afterwards can therefore only come from the point, not from
    // the order of selecting.
    const POINT on_second = arrowpane::NodePoint(nodes[1].get(), false);
    v_->OnNetworkContextMenu(on_second);
    ASSERT_EQ(ui_->menus.size(), 1u);
    EXPECT_TRUE(ui_->menus[0][1].starts_with(u"切り取り")) << "the selection's menu";
    EXPECT_EQ(v_->selection().size(), 3u);
    ComPtr<IUnknown> current;
    layer_->get_CurrentNode(current.put());
    EXPECT_TRUE(platform::same_object(current.get(), nodes[1].get())) << "the node under the point is current";
    // Beside them the selection goes and the mode switches.
    v_->OnNetworkContextMenu(POINT{700, 350});
    EXPECT_EQ(ui_->menus.size(), 1u);
    EXPECT_TRUE(v_->selection().empty());
    SHORT mode = -1;
    view_->get_InputMode(&mode);
    EXPECT_EQ(mode, 1);
}

TEST_F(MenusTest, NodePopupsLoseWhatTheNodeLacksWithoutStraySeparators)
{
    // With no current node the object's commands stay in place but greyed, whereas entry 32780
    // stays enabled. Once there is a node, what it lacks is removed instead of greyed.
    const Layout no_node = adapted(arrowpane::kNodePopup, &arrowpane::CProjView::PrepareNodePopup);
    EXPECT_EQ(no_node, (Layout{"32820g", "-", "32861g", "32823g", "32822g", "-", "32780"}));

    // No address, no shell helper, one layer, no event, the file's font.
    auto node = node_at(300, 50);
    layer_->put_CurrentNode(node.get());
    // The separators in front of the removed groups have to go too: a "-" left at the end or two
    // in a row would make this comparison fail.
    EXPECT_EQ(adapted(arrowpane::kNodePopup, &arrowpane::CProjView::PrepareNodePopup),
              (Layout{"32820", "-", "32861", "32823", "32822"}));

    // Everything there: the searches come from the shell helper.
    auto shell = ScriptedShellHelper::make();
    view_->AttachShellmate(static_cast<ISLMShelHelper*>(shell.get()));
    node->put_URL(platform::Bstr(u"https://example.invalid/").get());
    node->put_IsEvent(1);
    node->put_TextFont(own_font().get());
    current_layer(doc_.get());
    // The node was made current in layer_, so layer_ has to be the document's current layer when
    // the popup is adapted. Otherwise the popup could be built for a layer without that node.
    doc_->put_CurrentLayer(layer_.get());
    EXPECT_EQ(adapted(arrowpane::kNodePopup, &arrowpane::CProjView::PrepareNodePopup),
              (Layout{"32820", "-", "32861", "32823", "32822", "-", ">検索", "33066", "-", "32998", "32999", "-", "207",
                      "32780"}));
    ASSERT_EQ(last_submenus.size(), 1u);
    EXPECT_EQ(last_submenus[0], Layout{"3840"});
}

TEST_F(MenusTest, ActivityAndCommentPopupsKeepTheirLinkOnlyWithAnAddress)
{
    // The two submenus stay ungreyed themselves even with no activity; only the entries inside
    // them are greyed, as the next check shows.
    EXPECT_EQ(adapted(arrowpane::kActPopup, &arrowpane::CProjView::PrepareActPopup),
              (Layout{"32824g", "-", "32861g", ">挿入", ">分割"}));
    // The layouts follow the order of the popup: first the one under 挿入, then the one under 分割.
    EXPECT_EQ(last_submenus, (std::vector<Layout>{{"32828g", "32829g"}, {"32826g", "32827g"}}));
    EXPECT_EQ(adapted(arrowpane::kCmtPopup, &arrowpane::CProjView::PrepareCommentPopup),
              (Layout{"32849g", "-", "32861g"}));

    auto act = act_between(node_at(300, 50).get(), node_at(500, 50).get());
    layer_->put_CurrentActivity(act.get());
    EXPECT_EQ(adapted(arrowpane::kActPopup, &arrowpane::CProjView::PrepareActPopup),
              (Layout{"32824", "-", "32861", ">挿入", ">分割"}))
        << "not critical, no address, no shell helper, the file's font";
    // Address and critical mark are both set before the popup is read once, so the two extra
    // entries are checked together, each behind its own separator.
    act->put_URL(platform::Bstr(u"file:///tmp/plan.txt").get());
    act->put_IsCritical(1);
    EXPECT_EQ(adapted(arrowpane::kActPopup, &arrowpane::CProjView::PrepareActPopup),
              (Layout{"32824", "-", "32861", ">挿入", ">分割", "-", "32778", "-", "32776"}));

    ComPtr<IUnknown> made;
    ASSERT_EQ(layer_->AddComment(4, 8, 1, made.put()), S_OK);
    layer_->put_CurrentComment(made.get());
    // A comment without an address loses entry 32777 and the separator before it. Setting the
    // address on the same comment brings both back, since the popup is built afresh from the
    // comment's state.
    EXPECT_EQ(adapted(arrowpane::kCmtPopup, &arrowpane::CProjView::PrepareCommentPopup),
              (Layout{"32849", "-", "32861"}));
    made.query<IProjComment>()->put_URL(platform::Bstr(u"https://example.invalid/c").get());
    EXPECT_EQ(adapted(arrowpane::kCmtPopup, &arrowpane::CProjView::PrepareCommentPopup),
              (Layout{"32849", "-", "32861", "-", "32777"}));
}

TEST_F(MenusTest, TheCalendarPopupOffersTheNamedSetsAndTheUnitsOfTheTimeScale)
{
    // One list of names per calendar unit. The expected commands fit 33100 + 10 × index: list 6
    // belongs to 時 (33160) and list 1 to 日 (33110), while the six empty lists leave their units
    // without a submenu.
    CalDisplayStub::names = std::vector<std::vector<std::u16string>>(8);
    CalDisplayStub::names[6] = {u"朝", u"夜"};
    // Twelve names, "setb" to "setm", are three more than a unit can offer, so the upper limit is
    // reached.
    for (int i = 1; i <= 12; ++i)
        CalDisplayStub::names[1].push_back(u"set" + std::u16string(1, static_cast<char16_t>(u'a' + i)));
    // The view makes its calendar display by class identifier, so the stub has to be registered
    // before the first popup is prepared. Its names are static because the test never holds the
    // instance the view creates.
    register_class(CLSID_QCalDisplay, &platform::create_class_instance<CalDisplayStub>);
    auto scale = ComPtr<IUnknown>(doc_.get()).query<IQTimeScale>();
    ASSERT_TRUE(scale);
    // Builds a new menu, fills in the named sets and only then adapts the popup, so the greying
    // meets finished submenus. Returns the units as text and the submenus in order; everything is
    // read before the menu is destroyed.
    const auto calendar = [&] {
        HMENU menu = arrowpane::CreateViewMenu();
        HMENU popup = GetSubMenu(menu, arrowpane::kCalPopup);
        v_->PrepareCalendarSetMenus(popup);
        v_->PrepareCalendarPopup(popup);
        Layout units = layout_of(GetSubMenu(popup, 1));
        std::vector<Layout> sets;
        for (int i = 0; i < GetMenuItemCount(GetSubMenu(popup, 1)); ++i)
            if (HMENU sub = GetSubMenu(GetSubMenu(popup, 1), i)) sets.push_back(layout_of(sub));
        DestroyMenu(menu);
        return std::pair(units, sets);
    };
    struct Case {
        SHORT time_unit;
        Layout units;  // 分 時 日 週 旬 月1 月2
    };
    // Time unit 0 greys the two finest units, 1 leaves 時, 日 and 週, and 2 leaves 分, 時 and 日. The
    // entry for 日 stays usable in all three cases.
    const Case cases[] = {
        {0, {"33170g", ">時g", ">日", "33120", "33130", "33140", "33150"}},
        {1, {"33170g", ">時", ">日", "33120", "33130g", "33140g", "33150g"}},
        {2, {"33170", ">時", ">日", "33120g", "33130g", "33140g", "33150g"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(scale->put_TimeUnit(c.time_unit), S_OK);
        auto [units, sets] = calendar();
        EXPECT_EQ(units, c.units) << c.time_unit;
        // Only 時 and 日 have names, hence two submenus, with 時 first. The one for 日 holds its own
        // entry 33110 and nine names up to 33119; a tenth would be 33120, the command of 週.
        ASSERT_EQ(sets.size(), 2u);
        // At most nine named sets: the tenth would run into the next unit's commands.
        EXPECT_EQ(sets[1],
                  (Layout{"33110", "33111", "33112", "33113", "33114", "33115", "33116", "33117", "33118", "33119"}));
        // The unit's own entry comes first and the two names 朝 and 夜 follow it, which makes three.
        EXPECT_EQ(sets[0].size(), 3u);
        EXPECT_EQ(sets[0][0], c.time_unit == 0 ? "33160g" : "33160") << "a unit's own entries grey with it";
    }
    EXPECT_EQ(CalDisplayStub::loaded_keys.back(), arrowpane::strings::kRegistryRoot);
}

TEST_F(MenusTest, WebSearchesFillTheTemplateFromTheObjectAndAskForEachInput)
{
    std::vector<std::u16string> visited;
    // The hook takes the finished address in place of a real browser, so the test can compare it
    // character by character.
    v_->navigator = [&](std::u16string_view address) { visited.emplace_back(address); };
    auto shell = ScriptedShellHelper::make();
    // Each search has a base address and a template that is appended once filled. The placeholders
    // occur twice on purpose, to show how repeated ones are treated.
    shell->searches[3840] = {u"https://s.invalid/find?", u"n=%NAME%&i=%ID%&n2=%NAME%"};
    shell->searches[3841] = {u"https://s.invalid/ask?", u"a=%INP%&b=%INP%"};
    shell->searches[3842] = {u"https://s.invalid/none?", u"", false};
    host_shell = static_cast<ISLMShelHelper*>(shell.get());
    auto start = node_at(300, 50);
    auto act = act_between(start.get(), node_at(500, 50).get());
    act->put_Name(platform::Bstr(u"工 程").get());
    // A negative number shows how the identifier is written: as an unsigned 32-bit value, so -2
    // becomes 4294967294.
    act->put_ActID(-2);
    start->put_Name(platform::Bstr(u"N&1").get());
    layer_->put_CurrentActivity(act.get());
    layer_->put_CurrentNode(start.get());
    struct Case {
        SHORT kind;
        UINT id;
        const char16_t* address;
    };
    // Only the first %NAME% is replaced, and %ID% only for an activity (kind 1); for a node (kind
    // 2) it stays as it is. Values are percent-encoded as UTF-8: 工 gives %E5%B7%A5, a blank %20
    // and & gives %26, so a name cannot add a parameter of its own. Each %INP% takes a separate
    // answer.
    const Case cases[] = {
        {1, 3840, u"https://s.invalid/find?n=%E5%B7%A5%20%E7%A8%8B&i=4294967294&n2=%NAME%"},
        {2, 3840, u"https://s.invalid/find?n=N%261&i=%ID%&n2=%NAME%"},
        {2, 3841, u"https://s.invalid/ask?a=&b=x%20y"},
        {1, 3842, u"https://s.invalid/none?"},
    };
    // The answers are used in order. The first is a cancelled question, which leaves a empty; the
    // second fills b with "x y", encoded as x%20y.
    shell->inputs = {{S_FALSE, u""}, {S_OK, u"x y"}};
    for (const Case& c : cases) {
        // The kind is set by hand, in place of the right click that would normally leave it. The
        // same command then reads the current activity or the current node, depending on this
        // value.
        v_->command_state.context_kind = c.kind;
        view_->AttachShellmate(static_cast<ISLMShelHelper*>(shell.get()));
        SendMessage(v_->control_window(), WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
    }
    EXPECT_EQ(visited,
              (std::vector<std::u16string>{cases[0].address, cases[1].address, cases[2].address, cases[3].address}));
    EXPECT_EQ(shell->asked, 2) << "a cancelled input still asks for the next";
    EXPECT_EQ(navigated, 4);
    // Without a shell helper, or on anything but a node or an activity, nothing happens.
    view_->DetachShellmate();
    // context_kind is still 1 from the last case, so here the missing helper alone stops the
    // command. The second attempt has the helper back and fails on kind 0 alone.
    SendMessage(v_->control_window(), WM_COMMAND, MAKEWPARAM(3840, 0), 0);
    view_->AttachShellmate(static_cast<ISLMShelHelper*>(shell.get()));
    v_->command_state.context_kind = 0;
    SendMessage(v_->control_window(), WM_COMMAND, MAKEWPARAM(3840, 0), 0);
    EXPECT_EQ(visited.size(), 4u);
}

TEST_F(MenusTest, LinksGoThroughTheHostsBrowserOrToTheDesktopOnlyAsWebPages)
{
    auto node = node_at(300, 50);
    layer_->put_CurrentNode(node.get());
    // Stores the address on the current node and sends 33066, the link entry of the node popup, so
    // the whole way from the command to the navigation is run.
    const auto go = [&](const char16_t* address) {
        node->put_URL(platform::Bstr(address).get());
        SendMessage(v_->control_window(), WM_COMMAND, MAKEWPARAM(33066, 0), 0);
    };
    auto browser = RecordingBrowser::make();
    host_browser = static_cast<ICoreWebView2_3*>(browser.get());
    go(u"file:///tmp/plan.txt");
    go(u"");
    // An empty address is not passed on as a visit; the browser is resumed instead, which the fake
    // records as "resume". The file address goes through unchanged, since the rule about web pages
    // applies only to the desktop.
    EXPECT_EQ(browser->visits, (std::vector<std::u16string>{u"file:///tmp/plan.txt", u"resume"}));
    EXPECT_TRUE(ui_->boxes.empty()) << "the host's browser needs no question";

    // Without it, only web pages reach the desktop; anything else is refused, however often.
    host_browser = nullptr;
    // Two IDYES answers are waiting, so a box that merely asked for consent would let the file
    // address through. It stays unopened although the answer was yes.
    ui_->answers = {IDYES, IDYES};
    go(u"https://example.invalid/a");
    go(u"file:///tmp/plan.txt");
    go(u"file:///tmp/plan.txt");
    EXPECT_EQ(ui_->opened_addresses, (std::vector<std::u16string>{u"https://example.invalid/a"}));
    ASSERT_EQ(ui_->boxes.size(), 2u) << "web pages open at once";
    EXPECT_NE(ui_->boxes[0].text.find(u"file:///tmp/plan.txt"), std::u16string::npos);
    // Two navigations went to the host's browser and three ran without it. The two refused ones
    // count as well, so the notice tells of an attempt, not of a page that opened.
    EXPECT_EQ(navigated, 5) << "the host hears of every navigation";
}

TEST_F(MenusTest, ObjectPagesGetTheHostsBrowserAndOnlyShownPagesTellTheViews)
{
    EXPECT_EQ(v_->ShowObjectProperty(0), S_FALSE) << "no current node";
    auto node = node_at(300, 50);
    layer_->put_CurrentNode(node.get());
    auto browser = RecordingBrowser::make();
    host_browser = static_cast<ICoreWebView2_3*>(browser.get());
    // Listens to the document like another view would, and keeps the codes it hears for the check
    // at the end.
    auto other = listen(doc_.get());
    // Only the stock pages of a node of this bare document can be made; the frame shows them,
    // and when it is cancelled the views are not told of a change.
    bool shown = false;
    // Arranged before the call because the dialog is modal: the property call returns only after
    // something has closed it. The cancel button is looked up by its object name, the text of
    // IDCANCEL.
    platform::testing::when_shown([&](QDialog* d) {
        shown = true;
        if (auto* cancel = d->findChild<QAbstractButton*>(QString::number(IDCANCEL))) cancel->click();
    });
    EXPECT_EQ(v_->ShowObjectProperty(0), S_OK);
    EXPECT_TRUE(shown);
    ComPtr<IUnknown> handed;
    node->get_BrowserUnknown(handed.put());
    // Identity is compared through platform::same_object, not by pointer value, as two interface
    // pointers of one COM object may differ.
    EXPECT_TRUE(platform::same_object(handed.get(), static_cast<ICoreWebView2_3*>(browser.get())));
    // Code 1 is the change notice. It has to be absent after a cancelled dialog, even though the
    // node was handed a browser on the way.
    EXPECT_EQ(std::count(other->codes.begin(), other->codes.end(), 1), 0);
}

TEST_F(MenusTest, TheItemCellUnderAPointIsFoundOnlyWhileTheItemAreaShows)
{
    // Rows of 20 from y 0 (no header in this sheet): row 2 spans 40 to 60.
    const LONG unit = v_->layout().item_unit;
    ASSERT_GT(unit, 0);
    auto fields = ComPtr<IUnknown>(doc_.get()).query<IRostelFieldSet>();
    ComPtr<IRostelField> first;
    {
        // get_Item lends the pointer without a reference for the caller, so it is not released
        // here. The QueryInterface that follows takes the reference that first owns.
        IUnknown* lent = nullptr;
        ASSERT_EQ(fields->get_Item(0, &lent), S_OK);
        lent->QueryInterface(IID_IRostelField, first.put_void());
    }
    SHORT width = 0;
    first->get_Width(&width);
    // Columns begin 5 units from the left edge and widths are stored in units, so both are
    // multiplied by item_unit to get pixels.
    const LONG left = 5 * unit, right = left + width * unit;
    int row = -1, column = -1;
    RECT cell{};
    ASSERT_TRUE(v_->HitItemCell(POINT{left + 1, 50}, &row, &column, &cell));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 0);
    // The returned cell is smaller than its row and column: 2 pixels off at the left and right, 3
    // at the top and bottom, which turns 40 to 60 into 43 to 57.
    EXPECT_EQ(cell.left, left + 2);
    EXPECT_EQ(cell.right, right - 2);
    EXPECT_EQ(cell.top, 43);
    EXPECT_EQ(cell.bottom, 57);
    // The right edge of a column already belongs to the next one, so x = right finds column 1.
    EXPECT_TRUE(v_->HitItemCell(POINT{right, 50}, &row, &column, &cell));
    EXPECT_EQ(column, 1);
    // y 42 lies in row 2 but above 43, the top of the cell, and misses. Sideways the whole column
    // counts: left + 1 is a hit although the cell starts at left + 2.
    EXPECT_FALSE(v_->HitItemCell(POINT{left + 1, 42}, &row, &column, &cell)) << "the band's edge";
    EXPECT_FALSE(v_->HitItemCell(POINT{left - 1, 50}, &row, &column, &cell)) << "left of the columns";
    // With the item area folded away, the two points that hit before have to miss, so the answer
    // depends on the area showing and not on the coordinates alone.
    view_->put_IsItemExpand(0);
    for (POINT pt : {POINT{left + 1, 50}, POINT{right, 50}, POINT{10, 10}})
        EXPECT_FALSE(v_->HitItemCell(pt, &row, &column, &cell));
}

// An embedded object that offers the verbs it is given.
class VerbObject final : public platform::ComObject<VerbObject, IOleObject, IEnumOLEVERB> {
public:
    std::vector<std::pair<LONG, std::u16string>> offered;
    // The object is its own enumerator and has this one position, so two enumerations at the same
    // time would disturb each other. EnumVerbs sets it back to 0.
    std::size_t next = 0;

    HRESULT EnumVerbs(IEnumOLEVERB** out) override
    {
        *out = nullptr;
        if (offered.empty()) return OLEOBJ_E_NOVERBS;
        next = 0;
        *out = this;
        // The caller receives the enumerator with a reference of its own and releases it when
        // done. Without this AddRef that release would take away a reference the test still holds.
        AddRef();
        return S_OK;
    }
    // Hands out one verb per call whatever number is asked for, and S_FALSE after the last one.
    // fetched is written without a test, so callers have to pass it.
    HRESULT Next(ULONG, OLEVERB* verb, ULONG* fetched) override
    {
        *fetched = 0;
        if (next >= offered.size()) return S_FALSE;
        const auto& [number, name] = offered[next++];
        // The receiver of an OLEVERB frees its name with CoTaskMemFree, so the text has to come
        // from the matching allocator. One more character is reserved for the closing zero.
        auto* text = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
        std::copy(name.begin(), name.end(), text);
        text[name.size()] = 0;
        *verb = OLEVERB{number, text, 0, 0};
        *fetched = 1;
        return S_OK;
    }
    HRESULT Skip(ULONG) override { return E_NOTIMPL; }
    HRESULT Reset() override { return next = 0, S_OK; }
    HRESULT Clone(IEnumOLEVERB**) override { return E_NOTIMPL; }

    // The verb menu needs only the enumeration; the rest of IOleObject just answers E_NOTIMPL.
    // DoVerb is among them, so these tests cover the listing of verbs and not their running.
    HRESULT SetClientSite(IOleClientSite*) override { return E_NOTIMPL; }
    HRESULT GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT Close(DWORD) override { return E_NOTIMPL; }
    HRESULT SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT DoVerb(LONG, MSG*, IOleClientSite*, LONG, HWND, LPCRECT) override { return E_NOTIMPL; }
    HRESULT Update() override { return E_NOTIMPL; }
    HRESULT IsUpToDate() override { return E_NOTIMPL; }
    HRESULT GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }
};

TEST(MenusVerbTest, AnEmbeddedObjectsVerbsComeAsTheirOwnEntriesOrAGreyedOne)
{
    auto object = VerbObject::make();
    // Two of the four must not be offered: the negative number and the verb without a name.
    object->offered = {{-1, u"隠す"}, {0, u"編集"}, {1, u"開く"}, {2, u""}};
    std::vector<LONG> verbs;
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 32820, u"プロパティ");
    arrowpane::AddVerbMenu(menu, static_cast<IOleObject*>(object.get()), verbs);
    EXPECT_EQ(layout_of(menu), (Layout{"32820", "-", ">オブジェクト"}));
    EXPECT_EQ(layout_of(GetSubMenu(menu, 2)), (Layout{"57872", "57873"})) << "only verbs a user may choose";
    // Commands count up from 57872 in step with this list, so 57873 stands for verbs[1], here verb
    // 1. The list is what leads from a chosen command back to the verb number.
    EXPECT_EQ(verbs, (std::vector<LONG>{0, 1}));
    DestroyMenu(menu);

    object->offered.clear();
    menu = CreatePopupMenu();
    arrowpane::AddVerbMenu(menu, static_cast<IOleObject*>(object.get()), verbs);
    EXPECT_EQ(layout_of(menu), (Layout{"-", "57872g"}));
    // The list still held two verbs from the first call. It has to be emptied when the object
    // offers none, or a command could be matched to a verb of another object.
    EXPECT_TRUE(verbs.empty());
    DestroyMenu(menu);
}

// A popup service that looks at each popup as it shows.
class PeekingMenus final : public platform::ui::RecordingUiService {
public:
    std::function<void(HMENU)> on_track;
    UINT track_popup_menu(HMENU menu, UINT flags, int x, int y, HWND owner) override
    {
        // Runs while the popup is still open and adapted, before the base class records it and
        // gives the scripted answer. The handle should not be kept beyond this call.
        if (on_track) on_track(menu);
        return RecordingUiService::track_popup_menu(menu, flags, x, y, owner);
    }
};

TEST_F(MenusTest, TheItemMenuShowsTheRowsPrintStateAndMarksTheRowWhileOpen)
{
    auto peek = std::make_shared<PeekingMenus>();
    // From here to the end of the test peek is the service in use, so the menus are found in
    // peek->menus and not in ui_->menus.
    platform::ui::ScopedUiService scoped(peek);
    HWND hwnd = v_->control_window();
    Layout shown;
    QRgb during = 0;
    // Reads the entries and one pixel of row 2 while the popup is up, the only time the row's mark
    // can be seen. The mask drops the alpha byte, so only the colour is compared.
    peek->on_track = [&](HMENU menu) {
        shown = layout_of(menu);
        during = platform::ui::screenshot(hwnd).pixel(20, 50) & 0xFFFFFFu;
    };
    // Rows of 20 from y 0; the fake sheet prints the even rows. The menu repaints the view as it
    // clears the selection; so does the test before it looks.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const QRgb before = platform::ui::screenshot(hwnd).pixel(20, 50) & 0xFFFFFFu;
    // y 50 falls in row 2, an even and therefore printed row, which gives the check mark in
    // "32773c". The next click at y 30 falls in row 1 and shows it unchecked.
    SendMessage(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 50));
    EXPECT_EQ(shown, (Layout{"32789", "-", "32792", "32791", "32788", "32793g", "-", "32773c"}));
    EXPECT_NE(during, before) << "the row is marked while the menu shows";
    EXPECT_EQ(platform::ui::screenshot(hwnd).pixel(20, 50) & 0xFFFFFFu, before);
    EXPECT_EQ(v_->current_row(), nullptr) << "the fake rows are no item rows";
    SendMessage(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 30));
    EXPECT_EQ(shown.back(), "32773") << "a row that is not printed";

    // On one of the selected rows the entry switches them all and the properties are greyed.
    v_->selected_rows() = {sheet_->items[1].get(), sheet_->items[2].get()};
    // Row 2 is one of the two selected rows, so the click has to keep both. The click at y 90
    // further down falls in row 4, outside the selection, and clears it.
    SendMessage(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 50));
    EXPECT_EQ(shown.front(), "32789g");
    EXPECT_EQ(peek->menus.back().back(), arrowpane::strings::kPrintToggle);
    EXPECT_EQ(v_->selected_rows().size(), 2u);
    // Elsewhere the selected rows are let go.
    SendMessage(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 90));
    EXPECT_TRUE(v_->selected_rows().empty());
    EXPECT_EQ(shown.front(), "32789");
}

TEST_F(MenusTest, ARightClickOnANodeOffersItsAdaptedPopupAndMakesItCurrent)
{
    auto node = node_at(300, 50);
    const POINT at = arrowpane::NodePoint(node.get(), false);
    // The scripted service answers the popup with 32820, the property entry, as if the user had
    // chosen it.
    ui_->menu_choices.push_back(32820);
    std::vector<arrowpane::ViewEdit> edits;
    SendMessage(v_->control_window(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    ASSERT_EQ(ui_->menus.size(), 1u);
    EXPECT_TRUE(ui_->menus[0].front().starts_with(u"プロパティ"));
    // The node still uses the file's font, so the entry that returns to that font must be missing.
    // This proves that the click path runs the same adapting as the direct calls above.
    EXPECT_TRUE(std::none_of(ui_->menus[0].begin(), ui_->menus[0].end(), [](const std::u16string& t) {
        return t.starts_with(u"ファイル標準フォント");
    })) << "adapted as it opened";
    ComPtr<IUnknown> current;
    layer_->get_CurrentNode(current.put());
    EXPECT_TRUE(platform::same_object(current.get(), node.get()));
    // Kind 2 stands for a node; the web search commands read this value later to decide which
    // object fills the template.
    EXPECT_EQ(v_->command_state.context_kind, 2);
    ASSERT_EQ(v_->selection().size(), 1u);
}

TEST_F(MenusTest, AStoredLinkReachesTheDesktopOnlyAsAWebPageAndAnyOtherIsRefusedShowingIt)
{
    ui_->boxes.clear();
    EXPECT_EQ(v_->Navigate(u"https://example.org/plan"), S_OK);
    // The last address is a web address by its start but holds a line break, and it is refused
    // like the other schemes. The start of an address alone does not decide.
    for (const char16_t* other : {u"file:///etc/passwd", u"ssh://host/x", u"javascript:alert(1)", u"http://a\nb"}) {
        SCOPED_TRACE(std::string(other, other + 4));
        const std::size_t before = ui_->boxes.size();
        EXPECT_EQ(v_->Navigate(other), S_FALSE);
        ASSERT_EQ(ui_->boxes.size(), before + 1);
        std::u16string shown(other);
        for (char16_t& c : shown)
            if (c < 0x20) c = u' ';
        EXPECT_NE(ui_->boxes.back().text.find(shown), std::u16string::npos);
    }
    EXPECT_EQ(ui_->opened_addresses, std::vector<std::u16string>{u"https://example.org/plan"});
}

}  // namespace
}  // namespace arrowpane_test
