// The node page, offscreen in a page host over nodes of the fake layer whose document holds
// sub-item masters: the note and the shape, the date display, the toolbar's flags, the start
// node, fixing a shared-node group, the "補助項目" menu and the shape samples.
#include <common/date_format.h>
#include <platform/gdi/devices.h>
#include <platform/ui/ime.h>
#include <platform/ui/menu.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>

#include <string>

#include "browser_fake.h"
#include "common_node.h"
#include "node_prop.h"
#include "page_host_fixture.h"
#include "sub_items.h"

namespace schedra_test {
namespace {

using schedra::CNodeProp;
using schedra::CProjNode;

// An item document whose root has the name and the children (a child's own children after a '/').
ComPtr<IUnknown> master(const char* root_name, std::initializer_list<const char*> children)
{
    ComPtr<IRostelDocument> items;
    CoCreateInstance(CLSID_RostelDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelDocument, items.put_void());
    EXPECT_TRUE(items);
    // Init comes before get_Root, as the children below are hung on the root that the document
    // hands out.
    items->Init(0);
    ComPtr<IUnknown> root;
    items->get_Root(root.put());
    root.query<IRostel>()->put_Name(bstr(root_name).get());
    // Names the item before adding it and returns it, so that the caller can use the new item as
    // the parent of the next one.
    const auto add = [](IUnknown* parent, const std::string& name) {
        ComPtr<IRostel> item;
        CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void());
        item->put_Name(bstr(name).get());
        ComPtr<IUnknown>(parent).query<IRostel>()->Add(item.get());
        return ComPtr<IUnknown>(item.get());
    };
    for (const char* child : children) {
        const std::string text(child);
        // Only the first slash splits: "内装/床" becomes 内装 with the child 床, while a text without a
        // slash is taken whole, since substr accepts npos as a length.
        const auto slash = text.find('/');
        const auto item = add(root.get(), text.substr(0, slash));
        if (slash != std::string::npos) add(item.get(), text.substr(slash + 1));
    }
    return ComPtr<IUnknown>(items.get());
}

// A sub-item list that holds no master and still names the sixth as current.
class StaleSubItems final
    : public platform::ComObject<StaleSubItems, platform::DispatchImpl<StaleSubItems, ISubItems>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const ISubItems*) { return {}; }
    HRESULT get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
    // The comma expression stores the result first and then yields S_OK as the return value.
    HRESULT get_Count(SHORT* pVal) override { return *pVal = 0, S_OK; }
    HRESULT Add(VARIANT) override { return E_NOTIMPL; }
    // Clears the out pointer as well as failing, so a caller that looks only at the pointer finds
    // no item either.
    HRESULT Item(SHORT, IDispatch** ppItem) override { return *ppItem = nullptr, E_INVALIDARG; }
    HRESULT FindIndex(IUnknown*, SHORT*) override { return E_NOTIMPL; }
    HRESULT Remove(VARIANT, LONG) override { return E_NOTIMPL; }
    HRESULT RemoveAll(LONG) override { return E_NOTIMPL; }
    // The index counts from zero, so 5 is the sixth master, and it contradicts the count of 0
    // above.
    HRESULT get_SubMasterID(SHORT* pVal) override { return *pVal = 5, S_OK; }
    HRESULT put_SubMasterID(SHORT) override { return E_INVALIDARG; }
    HRESULT get_PrimaryName(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_PrimaryName(BSTR) override { return E_NOTIMPL; }
    HRESULT get_ItemDataSource(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_ItemDataSource(BSTR) override { return E_NOTIMPL; }
    HRESULT get_DocVersion(SHORT*) override { return E_NOTIMPL; }
    HRESULT get_ObjVersion(SHORT*) override { return E_NOTIMPL; }
};

// Nodes on a layer whose document has two sub-item masters ("工種A" with two items, "工種B" with
// an item that has an item of its own), the first one current.
class NodePropTest : public PageTestBase {
protected:
    void SetUp() override
    {
        // The base goes first because the layer and the document used below belong to its fixture.
        PageTestBase::SetUp();
        subs = schedra::CSubItems::make();
        add_master(master("工種A", {"掘削", "基礎"}));
        add_master(master("工種B", {"内装/床"}));
        // Chosen after both masters are in the list, so that index 0 names one that exists.
        subs->put_SubMasterID(0);
        // The cast picks one interface, and through it one path to IUnknown. The test keeps its
        // own typed pointer in subs to read the index back later.
        doc->sub_items = ComPtr<IUnknown>(static_cast<ISubItems*>(subs.get()));
        // This node gets no activity, unlike the next two, which are joined by one. The event
        // button depends on that difference.
        free_node = layer->add_node(2, 1, 1, kDay0 + 2);
        from = layer->add_node(5, 0, 1, kDay0 + 5);
        to = layer->add_node(9, 0, 1, kDay0 + 9);
        layer->add_act(from, to);
    }
    void TearDown() override
    {
        // Both references to the sub-item list are dropped before the base class takes its fixture
        // down.
        doc->sub_items = nullptr;
        subs = nullptr;
        PageTestBase::TearDown();
    }
    void add_master(ComPtr<IUnknown> items)
    {
        // The list takes its masters as variants, and detach moves the reference into this one. A
        // failed assertion here leaves only this helper, not the test that called it.
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_UNKNOWN;
        v.punkVal = items.detach();
        ASSERT_EQ(subs->Add(v), S_OK);
    }
    SHORT sub_master() const
    {
        // The start value is neither a valid index nor the -1 that stands for no master, so a
        // getter that writes nothing can't pass for either.
        SHORT id = -9;
        subs->get_SubMasterID(&id);
        return id;
    }

    ComPtr<CNodeProp> show(std::vector<IUnknown*> objects)
    {
        // The page is returned so that a test can ask it about its inner state while the host
        // shows it. Node values have to be set before this call, since the page reads them when it
        // opens.
        auto page = CNodeProp::make();
        open(page.get(), std::move(objects));
        return page;
    }
    ComPtr<CNodeProp> show(CProjNode* node) { return show({node->controlling_unknown()}); }

    QComboBox* combo(int id) const { return qobject_cast<QComboBox*>(widget(id)); }
    // The position in the list is the same number as the node's style, so the tests compare the
    // two directly. CB_GETCURSEL gives -1 when nothing is selected.
    int shape() const { return static_cast<int>(SendMessage(item(CNodeProp::kShape), CB_GETCURSEL, 0, 0)); }
    std::vector<std::u16string> note_names() const
    {
        std::vector<std::u16string> names;
        for (int i = 0, n = static_cast<int>(SendMessage(item(CNodeProp::kNote), CB_GETCOUNT, 0, 0)); i < n; ++i)
            names.push_back(platform::ui::combo_box_text(item(CNodeProp::kNote), i));
        return names;
    }
    // Each button's action carries its command ID as data. Separators are passed over, and an
    // unknown command gives null, which press_tool turns into a failed assertion.
    QAction* tool(int command) const
    {
        auto* bar = qobject_cast<QToolBar*>(widget(CNodeProp::kToolbar));
        if (!bar) return nullptr;
        for (QAction* action : bar->actions())
            if (!action->isSeparator() && action->data().toInt() == command) return action;
        return nullptr;
    }
    bool tool_checked(int command) const
    {
        // Asks through the toolbar message and not through the action, so the answer is the one
        // that message-based code would get.
        return SendMessage(item(CNodeProp::kToolbar), TB_ISBUTTONCHECKED, static_cast<WPARAM>(command), 0) != 0;
    }
    void press_tool(int command)
    {
        QAction* action = tool(command);
        ASSERT_TRUE(action) << command;
        action->trigger();
    }
    // The drop-down arrow of "補助項目", with the menu answered by `choice` (0: dismissed).
    void open_heading_menu(UINT choice)
    {
        // The answer is queued first because SendMessage returns only after the notification has
        // been handled, menu included.
        ui_->menu_choices.push_back(choice);
        NMTOOLBAR nm{};
        nm.hdr.hwndFrom = item(CNodeProp::kToolbar);
        nm.hdr.idFrom = CNodeProp::kToolbar;
        nm.hdr.code = TBN_DROPDOWN;
        nm.iItem = CNodeProp::kHeading;
        nm.rcButton = RECT{100, 0, 124, 22};
        // A toolbar reports a drop-down to its parent window, so the notification is sent there
        // and not to the bar itself.
        SendMessage(GetParent(item(CNodeProp::kToolbar)), WM_NOTIFY, CNodeProp::kToolbar,
                    reinterpret_cast<LPARAM>(&nm));
    }
    std::u16string name_of(CProjNode* node) const
    {
        platform::Bstr name;
        node->get_Name(name.put());
        // Copies the text out, since the string that the view points into is freed when the
        // function returns.
        return std::u16string(name.view());
    }
    void type_note(const QString& typed)
    {
        QLineEdit* edit = combo(CNodeProp::kNote)->lineEdit();
        // Moves the cursor to the end without selecting, so the insertion appends and doesn't
        // replace selected text.
        edit->end(false);
        edit->insert(typed);
    }
    void erase_note_char()
    {
        QLineEdit* edit = combo(CNodeProp::kNote)->lineEdit();
        edit->end(false);
        edit->backspace();
    }

    ComPtr<schedra::CSubItems> subs;
    // Plain pointers that hold no reference of their own: the nodes are made by the fixture's
    // layer and are to be used only while it lives.
    CProjNode* free_node = nullptr;
    CProjNode* from = nullptr;
    CProjNode* to = nullptr;
};

TEST_F(NodePropTest, TypingANoteSwitchesOnlyBetweenThePlainAndTheLabelledShape)
{
    struct Case {
        SHORT shape;
        const char* note;
        bool type;  // else the last character is erased
        int expected;
    };
    // Text typed into shape 0 makes it 1, and emptying the note of shape 1 makes it 0 again.
    // Shapes 4, 6 and 8 stay as they are, with or without text. The erasing cases start from one
    // character, so the note ends up empty.
    const Case cases[] = {
        {0, "", true, 1}, {1, "a", false, 0}, {1, "a", true, 1}, {4, "", true, 4}, {6, "a", false, 6}, {8, "", true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shape << " '" << c.note << "' " << c.type);
        free_node->put_Style(c.shape);
        free_node->put_Name(bstr(c.note).get());
        show(free_node);
        EXPECT_EQ(shape(), c.shape);
        if (c.type)
            type_note(QStringLiteral("門"));
        else
            erase_note_char();
        // The shape has to follow the typing at once in the page; the node itself is checked only
        // after apply.
        EXPECT_EQ(shape(), c.expected);
        ASSERT_EQ(host_->apply(), S_OK);
        SHORT stored = -1;
        free_node->get_Style(&stored);
        EXPECT_EQ(stored, c.expected);
        EXPECT_EQ(name_of(free_node), common::Utf8ToU16(c.type ? std::string(c.note) + "門" : ""));
        // Closed before the next round, as each case sets up the same node afresh and opens a new
        // page over it.
        host_->close_page();
    }
}

TEST_F(NodePropTest, TheDateDisplayShowsTheNodesDateAndIsStoredAsTheDateName)
{
    // An old note is there so that the test shows the date taking its place, both in the box and
    // in the stored name.
    free_node->put_Name(bstr("旧注釈").get());
    show(free_node);
    EXPECT_TRUE(IsWindowEnabled(item(CNodeProp::kNote)));
    EXPECT_FALSE(IsWindowEnabled(item(CNodeProp::kDateFormat)));
    EXPECT_EQ(SendMessage(item(CNodeProp::kDateFormat), CB_GETCOUNT, 0, 0), 20);
    EXPECT_FALSE(IsWindowEnabled(item(CNodeProp::kDate))) << "the date is shown only";

    click(CNodeProp::kDateDisplay);
    EXPECT_EQ(text(CNodeProp::kDateFormat), u"%Y/%mm/%dd");
    // A date is a label too, so the plain shape 0 turns into the labelled shape 1, just as it does
    // when a note is typed.
    EXPECT_EQ(shape(), 1);
    DATE date = 0;
    free_node->get_Date(&date);
    EXPECT_EQ(text(CNodeProp::kSample), common::FormatDate(date, u"%Y/%mm/%dd"));
    EXPECT_FALSE(IsWindowEnabled(item(CNodeProp::kNote)));
    EXPECT_TRUE(IsWindowEnabled(item(CNodeProp::kDateFormat)));
    ASSERT_EQ(host_->apply(), S_OK);
    LONG is_date = 0;
    free_node->get_IsDate(&is_date);
    platform::Bstr format;
    free_node->get_DateFormat(format.put());
    EXPECT_EQ(is_date, 1);
    EXPECT_EQ(format.view(), u"%Y/%mm/%dd") << "stored as \"&DATE\" and the format";
    // The name read back is the formatted date, while the format itself comes from get_DateFormat.
    EXPECT_EQ(name_of(free_node), common::FormatDate(date, u"%Y/%mm/%dd"));
    host_->close_page();

    // Reopened: the format shows, and one picked from the list is sampled and stored.
    show(free_node);
    EXPECT_TRUE(checked(CNodeProp::kDateDisplay));
    EXPECT_EQ(text(CNodeProp::kDateFormat), u"%Y/%mm/%dd");
    // The name now holds a date, and the page must not offer that as a note.
    EXPECT_EQ(text(CNodeProp::kNote), u"");
    SendMessage(item(CNodeProp::kDateFormat), CB_SETCURSEL, 2, 0);
    // CB_SETCURSEL doesn't notify the parent, so the change that a user's pick would send has to
    // be sent by hand.
    command(CNodeProp::kDateFormat, CBN_SELCHANGE);
    EXPECT_EQ(text(CNodeProp::kSample), common::FormatDate(date, u"%Y 年 %m 月 %d 日"));
    ASSERT_EQ(host_->apply(), S_OK);
    free_node->get_DateFormat(format.put());
    EXPECT_EQ(format.view(), u"%Y 年 %m 月 %d 日");

    // Off again: the note comes back from the box, the plain shape with it.
    click(CNodeProp::kDateDisplay);
    EXPECT_EQ(shape(), 0);
    EXPECT_EQ(text(CNodeProp::kSample), u"");
    ASSERT_EQ(host_->apply(), S_OK);
    free_node->get_IsDate(&is_date);
    EXPECT_EQ(is_date, 0);
}

TEST_F(NodePropTest, TheEventButtonIsUnusableOnANodeWithActivitiesAndOnAFreeNodeSetsTheEventForm)
{
    // This node is one end of the activity made in SetUp, so it can't become an event.
    show(from);
    EXPECT_FALSE(schedra::IsPageToolEnabled(GetParent(item(CNodeProp::kNote)), CNodeProp::kEvent));
    host_->close_page();

    show(free_node);
    ASSERT_TRUE(schedra::IsPageToolEnabled(GetParent(item(CNodeProp::kNote)), CNodeProp::kEvent));
    EXPECT_FALSE(tool_checked(CNodeProp::kVertical));
    EXPECT_TRUE(checked(118)) << "placement 8 at first";
    press_tool(CNodeProp::kEvent);
    // One press changes three more controls: the vertical flag, the shape and the placement, whose
    // radio ID is 110 plus the placement, so 118 gives way to 116.
    EXPECT_TRUE(tool_checked(CNodeProp::kVertical));
    EXPECT_EQ(shape(), 4);
    EXPECT_TRUE(checked(116));
    EXPECT_FALSE(checked(118));
    // Several controls changed, yet the host must hear of it just once.
    EXPECT_EQ(host_->status_log(), (std::vector<DWORD>{PROPPAGESTATUS_DIRTY}));
    ASSERT_EQ(host_->apply(), S_OK);
    LONG event = 0, vertical = 0;
    SHORT style = -1, align = -1;
    free_node->get_IsEvent(&event);
    free_node->get_IsVert(&vertical);
    free_node->get_Style(&style);
    free_node->get_TextAlign(&align);
    // The literals are given the exact types of the variables, and comparing them as one tuple
    // shows all four values when one is wrong.
    EXPECT_EQ(std::tuple(event, vertical, style, align), std::tuple(LONG{1}, LONG{1}, SHORT{4}, SHORT{6}));
}

TEST_F(NodePropTest, EachPlacementHasItsRadioAndAClickedOneIsWritten)
{
    for (int placement = 0; placement <= 8; ++placement) {
        free_node->put_TextAlign(static_cast<SHORT>(placement));
        show(free_node);
        // Walks the radio IDs for each placement, so a second checked radio would fail as well as
        // a missing one. The ID 110 is left out of the comparison.
        for (int id = CNodeProp::kFirstPlacement; id <= CNodeProp::kLastPlacement; ++id)
            if (id != 110) {
                EXPECT_EQ(checked(id), id == CNodeProp::placement_radio(placement)) << placement << " " << id;
            }
        host_->close_page();
    }
    show(free_node);
    // The loop left the node at placement 8, so choosing 113 is a real change, and it is stored as
    // 3.
    click(113);
    ASSERT_EQ(host_->apply(), S_OK);
    SHORT align = -1;
    free_node->get_TextAlign(&align);
    EXPECT_EQ(align, 3);
}

TEST_F(NodePropTest, StartNodeIsClearedOnlyOnTheLayersStartNode)
{
    struct Row {
        const char* what;
        CProjNode* start;
        CProjNode* edited;
        bool press;
        CProjNode* expected;
    };
    // The third row moves the mark from one node to another, while the first leaves the layer with
    // no start node. In the second row something else is changed, so that apply has work to do and
    // could wrongly clear the mark.
    const Row rows[] = {
        {"unchecked on the start node", from, from, true, nullptr},
        {"left alone on another node", from, free_node, false, from},
        {"checked on a free node", from, free_node, true, free_node},
        {"checked with no start node", nullptr, to, true, to},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Written straight into the fake layer before the page opens, because the button's first
        // state is read from there.
        layer->start_node = r.start ? ComPtr<IUnknown>(r.start->controlling_unknown()) : nullptr;
        show(r.edited);
        EXPECT_EQ(tool_checked(CNodeProp::kStartNode), r.start == r.edited);
        if (r.press)
            press_tool(CNodeProp::kStartNode);
        else
            click(CNodeProp::kFirstPlacement);  // some other change
        ASSERT_EQ(host_->apply(), S_OK);
        // Compares object identity, which is why both sides are controlling unknowns.
        EXPECT_EQ(layer->start_node.get(), r.expected ? r.expected->controlling_unknown() : nullptr);
        host_->close_page();
    }
}

TEST_F(NodePropTest, FixedReachesTheWholeSharedNodeGroup)
{
    // A node in the same column as the edited one but on another row. The group also takes in an
    // end of the activity, and the other end stays outside as the control.
    auto* other = layer->add_node(2, 2, 1, kDay0 + 2);
    auto group = schedra::CCommonNode::make();
    group->put_Document(static_cast<IPlanwork*>(doc.get()));
    group->AttachNode(free_node->controlling_unknown());
    group->AttachNode(other->controlling_unknown());
    group->AttachNode(to->controlling_unknown());
    show(free_node);
    EXPECT_FALSE(tool_checked(CNodeProp::kFixed));
    // Pressed for one node only; the other two must get the flag through the group.
    press_tool(CNodeProp::kFixed);
    ASSERT_EQ(host_->apply(), S_OK);
    for (CProjNode* node : {free_node, other, to}) {
        LONG fixed = 0;
        node->get_IsFix(&fixed);
        EXPECT_EQ(fixed, 1);
    }
    // Starts at 1, so the check passes only if the getter really writes a 0.
    LONG outside = 1;
    from->get_IsFix(&outside);
    EXPECT_EQ(outside, 0);
    // Takes the nodes out of the group while the test still holds it.
    for (CProjNode* node : {free_node, other, to})
        node->put_CommonNode(nullptr);
}

TEST_F(NodePropTest, TheToolbarHoldsTheFiveButtonsInOrder)
{
    show(free_node);
    HWND bar = item(CNodeProp::kToolbar);
    ASSERT_TRUE(bar);
    struct Expected {
        int command;
        BYTE style;
    };
    // Five buttons and two separators make the seven entries counted below. A separator reports
    // command 0.
    const Expected expected[] = {{CNodeProp::kVertical, BTNS_CHECK},
                                 {CNodeProp::kFixed, BTNS_CHECK},
                                 {CNodeProp::kStartNode, BTNS_CHECK},
                                 {CNodeProp::kEvent, BTNS_CHECK},
                                 {0, BTNS_SEP},
                                 {CNodeProp::kHeading, BTNS_DROPDOWN},
                                 {0, BTNS_SEP}};
    ASSERT_EQ(SendMessage(bar, TB_BUTTONCOUNT, 0, 0), 7);
    for (int i = 0; i < 7; ++i) {
        TBBUTTON tb{};
        SendMessage(bar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tb));
        EXPECT_EQ(tb.idCommand, expected[i].command) << i;
        EXPECT_EQ(tb.fsStyle, expected[i].style) << i;
    }
    const std::pair<int, const char16_t*> texts[] = {{CNodeProp::kVertical, u"縦書"},
                                                     {CNodeProp::kFixed, u"固定"},
                                                     {CNodeProp::kStartNode, u"開始点"},
                                                     {CNodeProp::kEvent, u"イベント"},
                                                     {CNodeProp::kHeading, u"補助項目"}};
    for (const auto& [command, label] : texts) {
        ASSERT_TRUE(tool(command)) << command;
        EXPECT_EQ(tool(command)->text().toStdU16String(), label);
        EXPECT_FALSE(tool(command)->icon().isNull()) << command;
    }
    // The template's hidden buttons with the same ids stay hidden.
    for (int id :
         {CNodeProp::kVertical, CNodeProp::kFixed, CNodeProp::kStartNode, CNodeProp::kEvent, CNodeProp::kHeading})
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(GetParent(item(CNodeProp::kNote)), id))) << id;
}

TEST_F(NodePropTest, TheHeadingMenuListsTheMastersAndAChoiceChangesTheDocumentAtOnce)
{
    show(free_node);
    // The current master's items fill the note box.
    EXPECT_EQ(note_names(), (std::vector<std::u16string>{u"掘削", u"基礎"}));
    type_note(QStringLiteral("手入力"));

    // Commands count up from the first master, so adding 1 picks the master at index 1, 工種B.
    open_heading_menu(schedra::kHeadingFirstMaster + 1);
    ASSERT_EQ(ui_->menus.size(), 1u);
    EXPECT_EQ(ui_->menus[0], (std::vector<std::u16string>{u"主項目", u"工種A", u"工種B"}));
    EXPECT_EQ(sub_master(), 1) << "changed before Apply";
    // The nested item is listed right after its parent, in one flat list.
    EXPECT_EQ(note_names(), (std::vector<std::u16string>{u"内装", u"床"}));
    EXPECT_EQ(text(CNodeProp::kNote), u"手入力") << "the typed text stays";

    // 主項目: no master, and the node's own row item (without children) is offered itself.
    open_heading_menu(schedra::kHeadingMain);
    EXPECT_EQ(sub_master(), -1);
    EXPECT_EQ(note_names(), (std::vector<std::u16string>{u"row 1"}));
    // Dismissing the menu changes nothing.
    open_heading_menu(0);
    EXPECT_EQ(sub_master(), -1);
    // The dismissed menu counts as well, since it was shown before it was answered.
    EXPECT_EQ(ui_->menus.size(), 3u);
}

// Built over the document directly: the check marks follow the source, a master the document
// cannot return changes nothing, and a document with more masters than commands offers the first 256.
TEST_F(NodePropTest, TheHeadingMenusChecksItsCommandsAndItsLimit)
{
    IUnknown* document = static_cast<IQSheetDC*>(doc.get());
    ComPtr<IUnknown> heading;
    // The item of the node's own row, which stands behind the menu's first entry.
    free_node->get_HeadingObject(heading.put());
    const auto checks = [](HMENU menu) {
        std::vector<bool> out;
        for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i)
            out.push_back((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0);
        return out;
    };
    const auto second = schedra::SubMasterRoot(document, 1);
    ASSERT_TRUE(second);
    struct Case {
        IUnknown* source;
        std::vector<bool> checked;
    };
    // The check mark goes to the entry whose root is the source: the row item marks position 0,
    // the second master position 2, and a null source marks nothing.
    for (const Case& c : {Case{heading.get(), {true, false, false}}, Case{second.get(), {false, false, true}},
                          Case{nullptr, {false, false, false}}}) {
        HMENU menu = schedra::CreateHeadingMenu(document, heading.get(), c.source);
        ASSERT_TRUE(menu);
        EXPECT_EQ(checks(menu), c.checked);
        EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(schedra::kHeadingMain));
        EXPECT_EQ(GetMenuItemID(menu, 2), static_cast<UINT>(schedra::kHeadingFirstMaster + 1));
        // The menu was never attached to a window, so whoever created it has to destroy it.
        DestroyMenu(menu);
    }
    EXPECT_EQ(schedra::CreateHeadingMenu(nullptr, heading.get(), heading.get()), nullptr);

    // Starts on the second master while the document's current index is still 0. The two differ,
    // so a change to either by the refused calls would show.
    ComPtr<IUnknown> source = second;
    // There are two masters, so a command for index 5 is in range but names none. The next call
    // goes one past the last command. Both must return false and touch nothing.
    EXPECT_FALSE(schedra::ChooseHeadingSource(schedra::kHeadingFirstMaster + 5, document, heading.get(), source));
    EXPECT_FALSE(schedra::ChooseHeadingSource(schedra::kHeadingLast + 1, document, heading.get(), source));
    EXPECT_EQ(source.get(), second.get());
    EXPECT_EQ(sub_master(), 0);

    // Together with the two from SetUp that makes 302 masters, more than the 256 commands. The
    // menu stops at 257 entries with the main item, and its last command picks index 255.
    for (int i = 0; i < 300; ++i)
        add_master(master("追加", {}));
    HMENU menu = schedra::CreateHeadingMenu(document, heading.get(), heading.get());
    EXPECT_EQ(GetMenuItemCount(menu), 257);
    EXPECT_EQ(GetMenuItemID(menu, 256), static_cast<UINT>(schedra::kHeadingLast));
    DestroyMenu(menu);
    EXPECT_TRUE(schedra::ChooseHeadingSource(schedra::kHeadingLast, document, heading.get(), source));
    EXPECT_EQ(sub_master(), 255);
}

TEST_F(NodePropTest, AMasterIndexThatNamesNoMasterBeepsAndFallsBackToTheNodesItems)
{
    // A sub-item list whose index names a master it does not hold.
    doc->sub_items = ComPtr<IUnknown>(static_cast<ISubItems*>(StaleSubItems::make().get()));
    auto page = show(free_node);
    // One beep for one bad index, even though the page goes on to fill its lists.
    EXPECT_EQ(ui_->beeps.size(), 1u);
    ComPtr<IUnknown> heading;
    free_node->get_HeadingObject(heading.put());
    EXPECT_EQ(page->heading_source(), heading.get());
    EXPECT_EQ(note_names(), (std::vector<std::u16string>{u"row 1"}));
    EXPECT_TRUE(item(CNodeProp::kToolbar)) << "the initialisation went on";
    EXPECT_FALSE(page->initialising());
    // Falling back is not an edit, so the page must not count as changed.
    EXPECT_EQ(host_->page()->IsPageDirty(), S_FALSE);
}

TEST_F(NodePropTest, ShapeSamplesAreTheHelpersNodesWithTheirNames)
{
    show(free_node);
    // Sends the owner-draw message that a combo box sends to its parent, with a recording device
    // in place of the screen, and returns the calls made on it. The text is fetched before the
    // device is deleted.
    const auto drawn = [&](int shape, bool selected) {
        HDC dc = platform::CreateRecordingDC(300, 40);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = CNodeProp::kShape;
        dis.itemID = static_cast<UINT>(shape);
        dis.itemData = static_cast<ULONG_PTR>(shape);
        dis.itemState = selected ? ODS_SELECTED : 0;
        dis.hwndItem = item(CNodeProp::kShape);
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, 200, 16};
        SendMessage(GetParent(item(CNodeProp::kShape)), WM_DRAWITEM, CNodeProp::kShape, reinterpret_cast<LPARAM>(&dis));
        std::string calls = platform::GetRecordedCalls(dc);
        DeleteDC(dc);
        return calls;
    };
    const std::pair<int, std::string> names[] = {{0, "標準"},       {1, "標準文字付"}, {2, "円文字付"},
                                                 {4, "三角文字付"}, {7, "三角文字付"}, {9, "四角文字付"},
                                                 {10, "文字のみ"}};
    // The search includes the quotation marks, so the name has to match in full: 標準 isn't found
    // inside 標準文字付.
    for (const auto& [shape, name] : names)
        EXPECT_NE(drawn(shape, false).find("\"" + name + "\""), std::string::npos) << shape;
    // Each shape draws its own sample, and triangles pointing down and up differ.
    EXPECT_NE(drawn(0, false), drawn(2, false));
    EXPECT_NE(drawn(4, false), drawn(6, false));
    EXPECT_NE(drawn(2, true), drawn(2, false)) << "a selected item is highlighted";
    // Painted for real: every shape but the text-only one leaves its sample inside the item, left
    // of its name.
    const auto sample_ink = [&](int shape) {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // Made from the screen's device and not from the memory one, whose default bitmap is
        // monochrome and would give a bitmap without colour.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 16);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = CNodeProp::kShape;
        dis.itemID = static_cast<UINT>(shape);
        dis.itemData = static_cast<ULONG_PTR>(shape);
        dis.hwndItem = item(CNodeProp::kShape);
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, 200, 16};
        SendMessage(GetParent(item(CNodeProp::kShape)), WM_DRAWITEM, CNodeProp::kShape, reinterpret_cast<LPARAM>(&dis));
        int dark = 0;  // inside the item's one-pixel margin, which the page leaves unpainted
        for (int y = 1; y < 15; ++y)
            for (int x = 1; x < 16; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                // The three channels add up to 765 for white. Below 300 counts as dark: black
                // gives 0, while a light grey of 192 gives 576 and is not counted.
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 300) ++dark;
            }
        // The old bitmap goes back first, because a bitmap can't be deleted while it is selected
        // into a device context.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return dark;
    };
    for (int shape = 0; shape < 10; ++shape)
        EXPECT_GT(sample_ink(shape), 3) << shape;
    // The text-only shape leaves the sample's place empty, which also shows that the dark pixels
    // counted above don't come from the name.
    EXPECT_EQ(sample_ink(10), 0);

    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_COMBOBOX;
    mis.CtlID = CNodeProp::kShape;
    SendMessage(GetParent(item(CNodeProp::kShape)), WM_MEASUREITEM, CNodeProp::kShape, reinterpret_cast<LPARAM>(&mis));
    // The height starts at zero, so the page has to answer the message for this to pass.
    EXPECT_GT(mis.itemHeight, 8u);
}

TEST_F(NodePropTest, CurrentTakesTheBrowsersAddressAndTheBoxesAskForTheirInput)
{
    show(free_node);
    // Without a browser on the node there is no address to take, so the button is disabled.
    EXPECT_FALSE(IsWindowEnabled(item(CNodeProp::kCurrent)));
    host_->close_page();

    auto browser = ScriptedBrowser::make();
    // Set before the page is opened again, because the button's state is checked on a fresh page.
    ASSERT_EQ(free_node->put_BrowserUnknown(browser->controlling_unknown()), S_OK);
    show(free_node);
    ASSERT_TRUE(IsWindowEnabled(item(CNodeProp::kCurrent)));
    click(CNodeProp::kCurrent);
    EXPECT_EQ(text(CNodeProp::kUrl), u"velta://start/");
    ASSERT_EQ(host_->apply(), S_OK);
    platform::Bstr url;
    free_node->get_URL(url.put());
    EXPECT_EQ(url.view(), u"velta://start/");

    // The note box asks for Japanese input, the URL box for Latin input.
    window_->activateWindow();
    // The note is an extended combo box, and the focus lands on its inner edit control, so the
    // input state is set and read there.
    HWND note_edit = reinterpret_cast<HWND>(SendMessage(item(CNodeProp::kNote), CBEM_GETEDITCONTROL, 0, 0));
    ASSERT_TRUE(note_edit);
    // Both boxes start in the opposite of the state they should ask for, so the checks pass only
    // if taking the focus changes it.
    ImmSetOpenStatus(ImmGetContext(note_edit), FALSE);
    ImmSetOpenStatus(ImmGetContext(item(CNodeProp::kUrl)), TRUE);
    SetFocus(note_edit);
    // Lets waiting focus events run before the state is read.
    QApplication::processEvents();
    EXPECT_TRUE(ImmGetOpenStatus(ImmGetContext(note_edit)));
    SetFocus(item(CNodeProp::kUrl));
    QApplication::processEvents();
    EXPECT_FALSE(ImmGetOpenStatus(ImmGetContext(item(CNodeProp::kUrl))));
    // The node was made in SetUp and outlives this test's browser, so the link is cut here.
    free_node->put_BrowserUnknown(nullptr);
}

TEST_F(NodePropTest, WithoutANodeThePageShowsItsDefaultsAndWritesNothing)
{
    // A text image of the node, compared at the end to show that no property was changed.
    const std::string before = json_text(free_node->controlling_unknown());
    // The page gets the layer itself, an object that isn't a node.
    show({layer_unknown()});
    EXPECT_EQ(shape(), 0);
    EXPECT_TRUE(checked(118));
    EXPECT_FALSE(checked(CNodeProp::kDateDisplay));
    EXPECT_EQ(text(CNodeProp::kNote), u"");
    EXPECT_EQ(text(CNodeProp::kUrl), u"");
    EXPECT_FALSE(IsWindowEnabled(item(CNodeProp::kCurrent)));
    // A click still reaches the page, but apply must succeed with nothing to write and leave the
    // page unchanged.
    click(113);
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(host_->page()->IsPageDirty(), S_FALSE);
    EXPECT_EQ(json_text(free_node->controlling_unknown()), before);
}

}  // namespace
}  // namespace schedra_test
