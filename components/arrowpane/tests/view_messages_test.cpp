// The window procedure of the network view: the resize notice, keys and commands, the context
// menus of the corner and the calendar header, the messages to the host window, and the cursor
// and marks that follow the mouse over the panes.
#include <platform/gdi/api.h>
#include <platform/ui/input_player.h>
#include <platform/ui/menu.h>
#include <platform/ui/screenshot.h>
#include <platform/ui/window.h>

#include <presetta/irostelfield.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprojnode.h>
#include <schedra/iqsheetdc.h>

#include "module_state.h"
#include "view_fixture.h"

namespace arrowpane_test {
namespace {

using arrowpane::ViewEdit;
using arrowpane::ViewEditRequest;

// One message the view sent to its host window, as the pane's procedure in SetUp records it. The
// notify fields are filled for WM_NOTIFY and keep their zero defaults for the plain PVN messages.
struct HostMessage {
    UINT msg;
    WPARAM wp;
    UINT notify_code = 0;
    UINT_PTR notify_id = 0;
    HWND notify_from = nullptr;
};

// A popup service that looks at the window while a menu is open.
class PeekingUiService final : public platform::ui::RecordingUiService {
public:
    // Called for each popup that opens through this service. When it is empty, the service behaves
    // just like its base.
    std::function<void()> while_open;
    UINT track_popup_menu(HMENU menu, UINT flags, int x, int y, HWND owner) override
    {
        // The callback has to run before the base call. Once the base returns its choice, the view
        // takes the menu as closed and restores whatever it had marked.
        if (while_open) while_open();
        return RecordingUiService::track_popup_menu(menu, flags, x, y, owner);
    }
};

// The colour the window shows at a point.
QRgb pixel(HWND hwnd, POINT pt)
{
    // Takes a new screenshot on each call, so two calls can be compared to see what was painted
    // between them. The mask drops the top byte, which leaves only the colour to compare.
    return platform::ui::screenshot(hwnd).pixel(pt.x, pt.y) & 0xFFFFFFu;
}

// Fixture for a view that sits in a host pane. It records the messages that reach the host and the
// edits the view asks for, so that tests can compare both lists in order.
class ViewMessagesTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // What the view tells its host reaches the pane that holds its site.
        pane_->set_proc([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // The view's requests for the host's browser and shell helper are no news.
            if (m == WM_NOTIFY && w >= platform::ui::kHostObjectFirst && w <= platform::ui::kHostObjectLast) return 0;
            // The range check above must come first. Without it the requests for helpers would
            // land in host_messages, and the tests that expect exactly one message there would
            // fail.
            if (m == WM_NOTIFY) {
                const auto* hdr = reinterpret_cast<const NMHDR*>(l);
                // Copies the header's fields, because the NMHDR behind the pointer belongs to the
                // sender and need not outlive the SendMessage call.
                host_messages.push_back({m, w, hdr->code, hdr->idFrom, hdr->hwndFrom});
                return 0;
            }
            // The test is a range from the first to the last constant, so a new host message is
            // recorded only if its value falls between these two.
            if (m >= arrowpane::PVN_NETWORK_CLICK && m <= arrowpane::PVN_SHOW_PROPERTIES) {
                host_messages.push_back({m, w});
                return 0;
            }
            return DefWindowProc(h, m, w, l);
        });
    }
    // A view on a real document with one layer; the view's edits are recorded.
    arrowpane::CProjView* attach_view(SHORT view_mode = 0)
    {
        // Three rows of one unit each. The sheet has to exist before the layout figures that the
        // tests read can mean anything.
        view_ = view_on_sheet(network_sheet(40, 10), {1, 1, 1});
        // Kept so that tests can add nodes to this layer and set its current node, even after
        // another layer has become current.
        layer_ = current_layer(doc_.get());
        arrowpane::CProjView* v = impl(view_.get());
        // The mode is put on the document after the view is attached, so the view is given notice
        // 0 by hand to follow it.
        if (view_mode) {
            doc_->put_ViewMode(view_mode);
            v->OnChanged(0);
        }
        // Installed last, so that nothing the setup causes shows up in edits.
        record_edits(v);
        return v;
    }
    void record_edits(arrowpane::CProjView* v)
    {
        // Answers true for each request without changing the document. Only the kind and the
        // command id are kept, in the order the view asked.
        v->edit_handler = [this](ViewEdit e, const ViewEditRequest& r) {
            edits.emplace_back(e, r.command);
            return true;
        };
    }
    void post_and_pump(arrowpane::CProjView* v, UINT msg, WPARAM wp, POINT pt)
    {
        // The message is sent, not posted, so the window procedure has finished when the call
        // returns. Pumping afterwards delivers what the procedure itself posted, such as follow-up
        // messages and paints.
        SendMessage(v->control_window(), msg, wp, MAKELPARAM(pt.x, pt.y));
        platform::ui::pump_messages();
    }
    void command(arrowpane::CProjView* v, UINT id)
    {
        // A high word of 0 and a null lParam make this look like a menu choice and not like a
        // notice from a child control.
        SendMessage(v->control_window(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        platform::ui::pump_messages();
    }
    void TearDown() override
    {
        // The view lets go of the document before the base fixture is torn down. Some tests have
        // already detached it by then, so a second Detach has to be harmless.
        if (view_) view_->Detach();
        ViewFixture::TearDown();
    }

    std::vector<HostMessage> host_messages;
    // The second value is the command id that came with the request. It is 0 for the selection
    // operations and a group number for AdaptPopup.
    std::vector<std::pair<ViewEdit, UINT>> edits;
    ComPtr<IProjLayer> layer_;
    ComPtr<IProjView> view_;
};

TEST_F(ViewMessagesTest, AResizeAsksEveryViewOfTheDocumentToLayOutAgain)
{
    arrowpane::CProjView* v = attach_view();
    // A second listener on the same document. It is added after the view is attached, so notices
    // from the setup are not in its list.
    auto other = listen(doc_.get());
    const int paints = v->paint_count();
    SendMessage(v->control_window(), WM_SIZE, 0, MAKELPARAM(700, 300));
    platform::ui::pump_messages();
    // Exactly one notice with code 0: the window does not lay itself out alone but has the
    // document tell all its listeners, itself included.
    EXPECT_EQ(other->codes, std::vector<DISPID>{0});
    EXPECT_GT(v->paint_count(), paints) << "the view itself follows the notice";

    view_->Detach();
    // The window outlives the detach and still gets WM_SIZE. The list must keep its single 0 from
    // the first resize.
    SendMessage(v->control_window(), WM_SIZE, 0, MAKELPARAM(600, 300));
    EXPECT_EQ(other->codes, std::vector<DISPID>{0}) << "without a document nothing is sent";
}

TEST_F(ViewMessagesTest, KeysAndClipboardCommandsReachTheSelectionOperations)
{
    arrowpane::CProjView* v = attach_view();
    SendMessage(v->control_window(), WM_KEYDOWN, VK_DELETE, 0);
    // A key without a meaning here. Seven inputs go in, counting both keys and the five commands,
    // and six edits come out because this one adds none.
    SendMessage(v->control_window(), WM_KEYDOWN, 'A', 0);
    for (UINT id : {57635u, 57634u, 57637u, 32884u, 32861u})
        command(v, id);
    EXPECT_EQ(edits, (std::vector<std::pair<ViewEdit, UINT>>{{ViewEdit::SelectedDelete, 0},
                                                             {ViewEdit::SelectedCut, 0},
                                                             {ViewEdit::SelectedCopy, 0},
                                                             {ViewEdit::Paste, 0},
                                                             {ViewEdit::SelectedDelete, 0},
                                                             {ViewEdit::SelectedDelete, 0}}));
    // The menu's cut and copy paste unless they failed.
    edits.clear();
    // Replaces the recorder with one that lets the cut fail: it writes E_FAIL where the request
    // has room for a result and returns false. Copy and paste still succeed.
    v->edit_handler = [this](ViewEdit e, const ViewEditRequest& r) {
        edits.emplace_back(e, r.command);
        if (e == ViewEdit::SelectedCut && r.result) *r.result = E_FAIL;
        return e != ViewEdit::SelectedCut;
    };
    // This command asks for a cut and then a paste. As the cut fails, the paste is not asked for,
    // so the list holds a single entry for it, while 32859 below adds both copy and paste.
    command(v, 32858);
    command(v, 32859);
    EXPECT_EQ(edits, (std::vector<std::pair<ViewEdit, UINT>>{
                         {ViewEdit::SelectedCut, 0}, {ViewEdit::SelectedCopy, 0}, {ViewEdit::Paste, 0}}));
    // Commands of other parts of the view are handed on with their id; display units by range.
    edits.clear();
    // The first four ids arrive as DisplayUnit and the last as a general Command. Each keeps its
    // own id, which is how the receiver tells them apart.
    for (UINT id : {33110u, 33115u, 33170u, 33171u, 32835u})
        command(v, id);
    EXPECT_EQ(edits, (std::vector<std::pair<ViewEdit, UINT>>{{ViewEdit::DisplayUnit, 33110},
                                                             {ViewEdit::DisplayUnit, 33115},
                                                             {ViewEdit::DisplayUnit, 33170},
                                                             {ViewEdit::DisplayUnit, 33171},
                                                             {ViewEdit::Command, 32835}}));
    // After the detach neither the Delete key nor a display unit command may produce an edit,
    // although the window still receives both.
    view_->Detach();
    edits.clear();
    SendMessage(v->control_window(), WM_KEYDOWN, VK_DELETE, 0);
    command(v, 33110);
    EXPECT_TRUE(edits.empty()) << "nothing without a document";
}

TEST_F(ViewMessagesTest, CommandsOnAMissingCurrentObjectBeep)
{
    arrowpane::CProjView* v = attach_view();
    // Each of these commands needs a current object, and the new document has none. Five commands
    // give five beeps and no edit.
    for (UINT id : {32820u, 32824u, 32849u, 206u, 207u})
        command(v, id);
    EXPECT_EQ(ui_->beeps.size(), 5u);
    EXPECT_TRUE(edits.empty());
    ComPtr<IUnknown> node;
    ASSERT_EQ(layer_->AddNode(v->layout().item_area_width + 50, v->layout().header_height + 30, 0, node.put()), S_OK);
    // With a current node, 32820 goes through as an edit and the count of beeps stays at 5.
    layer_->put_CurrentNode(node.get());
    command(v, 32820);
    EXPECT_EQ(edits, (std::vector<std::pair<ViewEdit, UINT>>{{ViewEdit::Command, 32820}}));
    EXPECT_EQ(ui_->beeps.size(), 5u);
}

TEST_F(ViewMessagesTest, CtrlWithTheRightButtonInTheNetworkTogglesTheAreaZoomWithoutAMenu)
{
    arrowpane::CProjView* v = attach_view();
    // A point 40 pixels right of the item area and 40 below the header, which lies in the network
    // pane.
    const POINT net{v->layout().item_area_width + 40, v->layout().header_height + 40};
    platform::ui::InputPlayer player(v->control_window());
    const std::string at = std::to_string(net.x) + "," + std::to_string(net.y);
    // The first press comes from the input player with Ctrl held as a key. The second below is a
    // bare message that carries MK_CONTROL. Both ways have to toggle the zoom.
    ASSERT_TRUE(player.play("hold ctrl\nclick right " + at + "\nfree\n")) << player.error();
    // Starts at a value that is neither state, so a getter that writes nothing cannot pass.
    LONG zoom = -1;
    view_->get_AreaZoom(&zoom);
    EXPECT_EQ(zoom, 1);
    post_and_pump(v, WM_RBUTTONDOWN, MK_CONTROL | MK_RBUTTON, net);
    view_->get_AreaZoom(&zoom);
    EXPECT_EQ(zoom, 0) << "each press toggles";
    EXPECT_TRUE(ui_->menus.empty());
    // Only the network menu is excluded here. Other edits may have been recorded by the presses.
    EXPECT_TRUE(std::none_of(edits.begin(), edits.end(), [](auto& e) { return e.first == ViewEdit::NetworkMenu; }));
    // Without Ctrl the network menu of the context-menu work opens.
    post_and_pump(v, WM_RBUTTONDOWN, MK_RBUTTON, net);
    EXPECT_EQ(edits.back().first, ViewEdit::NetworkMenu);
}

TEST_F(ViewMessagesTest, TheCornerMenuWorksOnTheTitleRowAndMarksTheCornerWhileOpen)
{
    auto peek = std::make_shared<PeekingUiService>();
    // Stands in front of the fixture's own service until the test ends, so this test reads the
    // menus from peek and not from ui_.
    platform::ui::ScopedUiService scoped(peek);
    arrowpane::CProjView* v = attach_view();
    HWND hwnd = v->control_window();
    const POINT corner{v->layout().item_area_width / 2, v->layout().header_height / 2};
    // Keeps the sampled point off the top edge of the corner, where a border could hide the change
    // of colour.
    ASSERT_GT(corner.y, 2);
    const QRgb before = pixel(hwnd, corner);
    // Starts equal to before, so the test also fails when no menu opens and the callback never
    // runs.
    QRgb during = before;
    peek->while_open = [&] { during = pixel(hwnd, corner); };
    // The choice the service hands back for the next popup. It turns up again at the end as the
    // Command edit.
    peek->menu_choices.push_back(32789);
    view_->put_IsItemExpand(1);
    post_and_pump(v, WM_RBUTTONDOWN, MK_RBUTTON, corner);
    EXPECT_NE(during, before) << "the corner is inverted while the menu shows";
    EXPECT_EQ(pixel(hwnd, corner), before) << "and restored afterwards";

    ASSERT_EQ(peek->menus.size(), 1u);
    const auto& items = peek->menus[0];
    EXPECT_TRUE(
        std::none_of(items.begin(), items.end(), [](const std::u16string& t) { return t.starts_with(u"複数追加"); }));
    EXPECT_TRUE(
        std::any_of(items.begin(), items.end(), [](const std::u16string& t) { return t.starts_with(u"プロパティ"); }));
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const std::u16string& t) { return t == u"印刷(&V)"; }));
    auto items_doc = ComPtr<IUnknown>(doc_.get()).query<IRostelDocument>();
    ASSERT_TRUE(items_doc);
    ComPtr<IUnknown> root;
    // The title row stands for the document's root item. Both sides are compared as IRostel
    // pointers, because pointers to different interfaces of one object may differ.
    items_doc->get_Root(root.put());
    EXPECT_EQ(v->current_row(), root.query<IRostel>().get()) << "the title row is current";
    // The popup was adapted and its choice reached the item commands.
    EXPECT_EQ(edits, (std::vector<std::pair<ViewEdit, UINT>>{{ViewEdit::AdaptPopup, 1}, {ViewEdit::Command, 32789}}));
}

TEST_F(ViewMessagesTest, TheHeaderMenuOffersTheDisplayUnitsAndIsAdaptedTwice)
{
    arrowpane::CProjView* v = attach_view();
    ui_->menu_choices.push_back(33160);
    // Five pixels from the top is inside the calendar header, and 30 pixels past the item area
    // keeps the point out of the corner.
    post_and_pump(v, WM_RBUTTONDOWN, MK_RBUTTON, POINT{v->layout().item_area_width + 30, 5});
    ASSERT_EQ(ui_->menus.size(), 1u);
    // The literal is split in two because a hex escape takes every hex digit that follows. Written
    // in one piece, the letter A would become part of the escape before it.
    EXPECT_TRUE(ui_->menus[0].front().starts_with(u"稼動(\x1e"
                                                  u"A\x1f"));
    // The header's popup is adapted twice with group 4, where the corner's popup is adapted once
    // with group 1. Only then does the chosen id arrive, as a display unit.
    EXPECT_EQ(edits, (std::vector<std::pair<ViewEdit, UINT>>{
                         {ViewEdit::AdaptPopup, 4}, {ViewEdit::AdaptPopup, 4}, {ViewEdit::DisplayUnit, 33160}}));
    // A double click in the header opens the calendar properties as the menu does.
    edits.clear();
    post_and_pump(v, WM_LBUTTONDBLCLK, MK_LBUTTON, POINT{v->layout().item_area_width + 30, 5});
    EXPECT_EQ(edits, (std::vector<std::pair<ViewEdit, UINT>>{{ViewEdit::Command, 32818}}));
}

TEST_F(ViewMessagesTest, InViewMode1NoPopupIsAdaptedAndTheCursorStays)
{
    arrowpane::CProjView* v = attach_view(1);
    post_and_pump(v, WM_RBUTTONDOWN, MK_RBUTTON, POINT{v->layout().item_area_width + 30, 5});
    // The menu still opens in this mode, but no AdaptPopup is asked for. No choice was queued
    // either, so edits stays empty.
    EXPECT_EQ(ui_->menus.size(), 1u);
    EXPECT_TRUE(edits.empty());
    // Capture and cursor are cleared first, so finding both null after the move shows that the
    // view set neither.
    SetCapture(nullptr);
    SetCursor(nullptr);
    post_and_pump(v, WM_MOUSEMOVE, 0, POINT{v->layout().item_area_width + 30, v->layout().header_height + 30});
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(ViewMessagesTest, ThePropertiesCommandIsPostedToTheHost)
{
    arrowpane::CProjView* v = attach_view();
    command(v, 32786);
    // Asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(host_messages.size(), 1u);
    EXPECT_EQ(host_messages[0].msg, arrowpane::PVN_SHOW_PROPERTIES);
}

TEST_F(ViewMessagesTest, HyperlinksNavigateTheCurrentObjectAndTellTheHost)
{
    arrowpane::CProjView* v = attach_view();
    std::vector<std::u16string> visited;
    // Takes the place of the real navigation. The check inside runs at the moment of the visit,
    // which proves the order and not merely that both things happened.
    v->navigator = [&](std::u16string_view url) {
        // The host hears of it only after the navigation.
        EXPECT_TRUE(host_messages.empty());
        visited.emplace_back(url);
    };
    command(v, 33066);
    EXPECT_TRUE(visited.empty() && host_messages.empty()) << "no current node";
    ComPtr<IUnknown> node;
    ASSERT_EQ(layer_->AddNode(v->layout().item_area_width + 50, v->layout().header_height + 30, 0, node.put()), S_OK);
    node.query<IProjNode>()->put_URL(platform::Bstr(u"https://example.invalid/a").get());
    layer_->put_CurrentNode(node.get());
    // This command follows the link of the current comment. The current node has a link by now,
    // and it must not be used instead.
    command(v, 32777);
    EXPECT_TRUE(visited.empty()) << "no current comment";
    command(v, 33066);
    EXPECT_EQ(visited, std::vector<std::u16string>{u"https://example.invalid/a"});
    ASSERT_EQ(host_messages.size(), 1u);
    EXPECT_EQ(host_messages[0].msg, WM_NOTIFY);
    EXPECT_EQ(host_messages[0].notify_code, arrowpane::PVN_HYPERLINK_NAVIGATED);
    EXPECT_EQ(host_messages[0].notify_id, 0xE900u);
    EXPECT_EQ(host_messages[0].notify_from, v->control_window());
    // The wParam carries the window handle, while the id 0xE900 travels only in the header. The
    // filter in SetUp looks at wParam, so a handle within its range would be dropped.
    EXPECT_EQ(host_messages[0].wp, reinterpret_cast<WPARAM>(v->control_window()));
}

TEST_F(ViewMessagesTest, LinkingAcrossLayersWorksOnTheCurrentNode)
{
    arrowpane::CProjView* v = attach_view();
    auto second = current_layer(doc_.get());
    // Both nodes get the same position and differ only in their layer.
    const POINT at{v->layout().item_area_width + 60, v->layout().header_height + 30};
    ComPtr<IUnknown> there, here;
    ASSERT_EQ(second->AddNode(at.x, at.y, 0, there.put()), S_OK);
    // Makes the first layer current again, so that the node set as its current one below is the
    // one the commands work on.
    doc_->put_CurrentLayer(layer_.get());
    ASSERT_EQ(layer_->AddNode(at.x, at.y, 0, here.put()), S_OK);
    layer_->put_CurrentNode(here.get());
    // Tells whether the node belongs to a common node, by asking it anew each time. No group
    // leaves the pointer null, which counts as false.
    const auto common = [&] {
        ComPtr<IUnknown> group;
        here.query<IProjNode>()->get_CommonNode(group.put());
        return static_cast<bool>(group);
    };
    // The first command links the node and the second undoes the link, each without a selection or
    // a mouse position.
    command(v, 32998);
    EXPECT_TRUE(common());
    command(v, 32999);
    EXPECT_FALSE(common());
}

// The item area of a sheet with three rows of one unit (20 pixels) below a header of 40.
TEST_F(ViewMessagesTest, SplitCursorsShowOverTheItemSeparators)
{
    // An item area of 210 pixels: 30 character units of 7, so that the default item columns end
    // at the split.
    arrowpane::SheetFigures f = network_sheet(40, 10);
    f.row_header_width = 210;
    auto view = view_on_sheet(f, {1, 1, 1});
    view_ = view;
    arrowpane::CProjView* v = impl(view.get());
    HWND hwnd = v->control_window();
    const auto& cursors = arrowpane::StartModule().cursors;
    struct Case {
        const char* what;
        POINT pt;
        HCURSOR cursor;  // null: the capture is released
    };
    // The header ends at 40 and each row is 20 high, so the first separator lies at 60. A point 3
    // pixels below it still counts, 50 is the middle of the first row, and 10 is in the header.
    const Case cases[] = {
        {"row separator", {10, 60}, cursors[0]},
        {"row separator, 3 pixels below it", {10, 63}, cursors[0]},
        {"inside a row", {10, 50}, nullptr},
        {"the corner", {10, 10}, nullptr},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that the capture and cursor of the case before cannot satisfy
        // this one.
        SetCapture(nullptr);
        SetCursor(nullptr);
        SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(c.pt.x, c.pt.y));
        EXPECT_EQ(GetCapture(), c.cursor ? hwnd : nullptr) << c.what;
        if (c.cursor) { EXPECT_EQ(GetCursor(), c.cursor) << c.what; }
    }
    // An item column's right edge near the split shows the horizontal split cursor.
    auto fields = ComPtr<IUnknown>(doc_.get()).query<IRostelFieldSet>();
    // Follows the column edges from 5 units on. With 30 units of 7 pixels the start is 35, and the
    // field widths must add up to 25 units to reach 210.
    LONG edge = 5 * v->layout().item_unit;
    for (SHORT i = 0;; ++i) {
        IUnknown* lent = nullptr;
        // The end of the set is found by a failing or empty answer, as the loop has no count. The
        // pointer is only lent, so the query below takes the reference the test needs.
        if (FAILED(fields->get_Item(i, &lent)) || !lent) break;
        ComPtr<IRostelField> field;
        lent->QueryInterface(IID_IRostelField, field.put_void());
        SHORT width = 0;
        field->get_Width(&width);
        edge += width * v->layout().item_unit;
        if (edge >= v->layout().item_area_width - 3) break;
    }
    ASSERT_EQ(edge, v->layout().item_area_width) << "the last column ends at the split";
    {
        SetCapture(nullptr);
        // Two pixels left of the edge and level with the middle of the first row, so no row
        // separator competes for the cursor.
        SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(edge - 2, 50));
        EXPECT_EQ(GetCapture(), hwnd);
        EXPECT_EQ(GetCursor(), cursors[1]);
    }
}

TEST_F(ViewMessagesTest, TheCalendarColumnUnderTheMouseIsMarkedInTheHeader)
{
    auto view = view_on_sheet(network_sheet(40, 10), {1, 1, 1});
    view_ = view;
    arrowpane::CProjView* v = impl(view.get());
    HWND hwnd = v->control_window();
    const LONG split = v->layout().item_area_width;
    const POINT at_first{split + 5, 10}, at_second{split + 25, 10};
    // The unmarked colours have to be read before the first mouse move, since they are what the
    // later comparisons rest on.
    const QRgb first = pixel(hwnd, at_first), second = pixel(hwnd, at_second);
    SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(split + 5, 100));
    EXPECT_EQ(v->marked_column(), 0);
    EXPECT_NE(pixel(hwnd, at_first), first);
    // Another point in column 0. The mark must survive a move that does not change the column, so
    // it may not be undone or applied twice.
    SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(split + 8, 120));
    EXPECT_NE(pixel(hwnd, at_first), first) << "the same column stays marked";
    SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(split + 25, 100));
    EXPECT_EQ(v->marked_column(), 1);
    EXPECT_EQ(pixel(hwnd, at_first), first) << "the old mark is restored";
    EXPECT_NE(pixel(hwnd, at_second), second);
}

TEST_F(ViewMessagesTest, DraggedItemRowsScrollTheViewAtItsEdges)
{
    arrowpane::SheetFigures f = network_sheet(40, 30);
    f.top_row = 2;
    auto view = view_on_sheet(f, std::vector<SHORT>(30, 1));
    view_ = view;
    arrowpane::CProjView* v = impl(view.get());
    HWND hwnd = v->control_window();
    // Puts the view in the middle of a row drag without playing the press that starts one. Row 2
    // is the one being dragged.
    v->set_drag_state(12);
    v->set_row_drag(2, 2);
    // 95 is 55 pixels below the header, which is the third visible row at 20 pixels each. With row
    // 2 on top, that makes row 4 the drop target.
    SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 95));
    EXPECT_EQ(sheet_->f.top_row, 2) << "inside the band nothing scrolls";
    EXPECT_EQ(v->drop_target_row(), 4);
    SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 45));
    EXPECT_EQ(sheet_->f.top_row, 1);
    // Two more moves at the upper edge. The first scrolls from row 1 to row 0, and the second must
    // leave it there.
    SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 45));
    SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 45));
    EXPECT_EQ(sheet_->f.top_row, 0) << "not above the first row";
    // Near the lower edge the view scrolls the other way, again by one row for one move.
    SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, v->layout().draw_bottom - 5));
    EXPECT_EQ(sheet_->f.top_row, 1);
    // Ends the drag, so that the teardown meets a view at rest.
    v->set_drag_state(0);
}

}  // namespace
}  // namespace arrowpane_test
