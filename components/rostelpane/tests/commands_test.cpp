// The commands the item views share: the context menu's greying, the keys with the view's edit
// mode, activation and its host messages, hyperlinks and web searches.
#include "rostel_tree_view.h"
#include <algorithm>
#include <set>

#include "view_fixture.h"

using namespace view_test;
using rostelpane::CRostelTreeView;

namespace {

class CommandsTest : public ViewHost {
protected:
    void SetUp() override
    {
        ViewHost::SetUp();
        OleSetClipboard(nullptr);
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        view_ = host<IRostelTreeView>(CLSID_RostelTreeView, RECT{0, 0, 400, 400});
        ASSERT_TRUE(view_);
        ASSERT_EQ(view_->Init(), S_OK);
        ASSERT_EQ(view_->Attach(doc_.get()), S_OK);
        ComPtr<IOleWindow>(view_.query<IOleWindow>())->GetWindow(&window_);
    }
    CRostelTreeView* tree_view() const { return CRostelTreeView::internal(view_.get()); }
    // The greyed entries of the context menu among `ids`.
    std::vector<UINT> greyed(std::initializer_list<UINT> ids)
    {
        HMENU menu = tree_view()->core().build_menu();
        std::vector<UINT> out;
        for (UINT id : ids) {
            // An entry that became a popup (the searches) has no command state of its own.
            const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
            if (state != static_cast<UINT>(-1) && (state & MF_GRAYED)) out.push_back(id);
        }
        DestroyMenu(menu);
        return out;
    }
    void select(IUnknown* item) { tree_view()->tree()->setCurrentItem(tree_view()->node_of(item)); }

    ComPtr<IRostelTreeView> view_;
    HWND window_ = nullptr;
};

constexpr UINT kAll[] = {32777, 32776, 32771, 32778, 32779, 57635, 57634, 57637, 32768, 32773, 32781};

TEST_F(CommandsTest, TheMenuGreysByEditItemClipboardAndEditMode)
{
    using V = std::vector<UINT>;
    const auto all = std::initializer_list<UINT>{32777, 32776, 32771, 32778, 32779, 57635,
                                                 57634, 57637, 32768, 32773, 32781};
    // The root: no delete, cut or sibling, no clipboard item; the searches come from the
    // registered shell helper when the host offers none.
    EXPECT_EQ(greyed(all), (V{32771, 32778, 57635, 57637, 32768, 32781}));
    shell_ = FakeShell::make();
    top_[2]->put_URL(platform::Bstr(u"https://example.org/").get());
    doc_->put_Edit(top_[2].get());
    EXPECT_EQ(greyed(all), (V{32779, 57637, 32768}));  // a leaf with an address
    ASSERT_EQ(doc_->DoCopy(), S_OK);
    EXPECT_EQ(greyed(all), (V{32779}));
    top_[2]->put_EditMode(1);
    EXPECT_EQ(greyed(all), (V{32777, 32776, 32771, 32778, 32779, 57635, 57634, 57637, 32768}));
    top_[2]->put_EditMode(2);
    view_->put_EditMode(0);
    EXPECT_EQ(greyed(all), V(std::begin(kAll), std::end(kAll)));
    // The toggle entry names what it will do.
    view_->put_EditMode(2);
    doc_->put_Edit(top_[0].get());
    HMENU menu = tree_view()->core().build_menu();
    char16_t text[64] = {};
    GetMenuString(menu, 32779, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(utf8(text), "折たたみ(&B)\tF4");
    // The paste that replaces says so, and no two entries share a letter.
    GetMenuString(menu, 57637, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(utf8(text), "上書き貼り付け(&P)\tCtrl+V");
    std::set<char16_t> letters;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        char16_t entry[64] = {};
        GetMenuString(menu, static_cast<UINT>(i), entry, 64, MF_BYPOSITION);
        const std::u16string_view t(entry);
        if (const auto amp = t.find(u'&'); amp != std::u16string_view::npos && amp + 1 < t.size()) {
            EXPECT_TRUE(letters.insert(t[amp + 1]).second) << utf8(std::u16string(t));
        }
    }
    EXPECT_TRUE(letters.count(u'F'));  // 検索
    DestroyMenu(menu);
}

TEST_F(CommandsTest, KeysRunCommandsAndInEditMode0GoToTheHost)
{
    std::vector<WPARAM> host_keys;
    platform::ui::set_pre_translate(pane_, [&](MSG* m) {
        if (m->message == WM_KEYDOWN) host_keys.push_back(m->wParam);
        return true;
    });
    select(top_[2].get());
    tree_view()->tree()->setFocus();
    play("key delete");
    EXPECT_EQ(tree_view()->node_of(top_[2].get()), nullptr);
    EXPECT_TRUE(host_keys.empty());

    view_->put_EditMode(0);
    select(top_[1].get());
    tree_view()->tree()->setFocus();
    play("key delete");
    EXPECT_NE(tree_view()->node_of(top_[1].get()), nullptr);
    EXPECT_EQ(host_keys, std::vector<WPARAM>{VK_DELETE});
    MSG msg{window_, WM_KEYDOWN, VK_DELETE, 0, 0, {}};
    EXPECT_EQ(view_.query<IOleInPlaceActiveObject>()->TranslateAccelerator(&msg), S_FALSE);
    // The host learns of the view's keys and that it eats Return and Escape.
    CONTROLINFO info{};
    info.cb = sizeof info;
    ASSERT_EQ(view_.query<IOleControl>()->GetControlInfo(&info), S_OK);
    EXPECT_EQ(info.cAccel, 17);
    EXPECT_EQ(info.dwFlags, CTRLINFO_EATS_RETURN | CTRLINFO_EATS_ESCAPE);
    platform::ui::set_pre_translate(pane_, {});
}

TEST_F(CommandsTest, CtrlVOverwritesTheSelectionAndTheMenuEntryAddsAsAChild)
{
    doc_->put_Edit(a_kids_[0].get());
    ASSERT_EQ(doc_->DoCopy(), S_OK);  // A1
    select(top_[2].get());
    tree_view()->tree()->setFocus();
    commands_.clear();
    play("key ctrl+v");
    EXPECT_EQ(name_of(top_[2].get()), "A1");
    // The host hears that the item was replaced, to say so.
    EXPECT_EQ(std::count(commands_.begin(), commands_.end(), "pane 39010"), 1);

    QTreeWidget* tree = tree_view()->tree();
    const QRect r = tree->visualItemRect(tree_view()->node_of(top_[1].get()));
    const QPoint p = tree->viewport()->mapTo(pane_->widget(), QPoint(r.left() + 30, r.center().y()));
    platform::ui::InputPlayer player(pane_);
    ASSERT_TRUE(player.play("click right " + std::to_string(p.x()) + "," + std::to_string(p.y()) + "\nchoose 32768",
                            5000))
        << player.error();
    platform::ui::pump_messages();
    EXPECT_EQ(edit_name(), "B");
    ComPtr<IUnknown> pasted;
    ASSERT_EQ(top_[1]->FindIndex(0, pasted.put()), S_OK);
    EXPECT_EQ(name_of(pasted.get()), "A1");
    EXPECT_EQ(std::count(commands_.begin(), commands_.end(), "pane 39010"), 1);  // an added one replaced nothing
    // The host hears of the adding paste, to say so in place of an earlier replacement's text.
    EXPECT_EQ(std::count(commands_.begin(), commands_.end(), "pane 39011"), 1);
}

TEST_F(CommandsTest, ActivationByTheItemsModeSendsItsHostMessage)
{
    browser_ = FakeBrowser::make();
    top_[0]->put_AutoActivate(0);
    top_[1]->put_AutoActivate(1);
    top_[1]->put_URL(platform::Bstr(u"https://example.org/b").get());
    top_[2]->put_AutoActivate(2);
    a_kids_[0]->put_AutoActivate(1);  // no address: goes nowhere
    for (IRostel* item : {top_[0].get(), top_[1].get(), top_[2].get(), a_kids_[0].get()})
        select(item);
    platform::ui::pump_messages();
    EXPECT_EQ(commands_, (std::vector<std::string>{"main 33068", "pane 57872"}));
    EXPECT_EQ(browser_->visited, std::vector<std::string>{"https://example.org/b"});
    // The properties command goes to every window above the view's site.
    commands_.clear();
    SendMessage(window_, WM_COMMAND, 32777, 0);
    platform::ui::pump_messages();
    EXPECT_EQ(commands_, (std::vector<std::string>{"pane 236", "main 236"}));
    // Without AutoActivate on the view, selecting only selects.
    commands_.clear();
    view_->put_AutoActivate(0);
    select(top_[0].get());
    platform::ui::pump_messages();
    EXPECT_TRUE(commands_.empty());
    EXPECT_EQ(edit_name(), "A");
}

TEST_F(CommandsTest, HyperlinksOpenOnlyWebAddressesAndRefuseOthersShowingThem)
{
    std::vector<std::string> opened;
    rostelpane::set_url_opener([&](const std::u16string& a) {
        opened.push_back(utf8(a));
        return true;
    });
    doc_->put_Edit(top_[2].get());
    for (const char16_t* address : {u"https://example.org/x", u"file:///tmp/x.itm", u"ssh://host/y"}) {
        top_[2]->put_URL(platform::Bstr(address).get());
        SendMessage(window_, WM_COMMAND, rostelpane::kCmdGo, 0);
    }
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/x"});
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_NE(utf8(ui_->boxes[0].text).find("file:///tmp/x.itm"), std::string::npos);
    EXPECT_NE(utf8(ui_->boxes[1].text).find("ssh://host/y"), std::string::npos);
    // The browser pane does not get such an address either.
    browser_ = FakeBrowser::make();
    SendMessage(window_, WM_COMMAND, rostelpane::kCmdGo, 0);
    EXPECT_TRUE(browser_->visited.empty());
    EXPECT_EQ(ui_->boxes.size(), 3u);
}

struct SearchCase {
    const char* what;
    std::u16string_view templ;
    std::vector<std::u16string> typed;
    const char* expanded;
};

TEST(SearchTemplate, ExpandsTheFirstPlaceholdersAndEveryInputEncoded)
{
    const SearchCase cases[] = {
        {"only the first %NAME%", u"%NAME%+%NAME%", {}, "%E5%B7%A5%E7%A8%8B+%NAME%"},
        {"two inputs ask twice", u"a=%INP%&b=%INP%", {u"x y", u"z"}, "a=x%20y&b=z"},
        {"a cancelled input inserts nothing", u"a=%INP%&b=%INP%", {u"1"}, "a=1&b="},
        {"address and object name", u"%URL%|%OBJNAME%", {}, "http%3A%2F%2Fh%2F%3Fq%3D1%26r|Obj"},
        {"inserted text is not expanded again", u"%INP%%INP%", {u"%INP%", u"k"}, "%25INP%25k"},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t next = 0;
        int asked = 0;
        const std::u16string out =
            rostelpane::expand_search(c.templ, u"工程", u"http://h/?q=1&r", u"Obj", [&]() {
                ++asked;
                return next < c.typed.size() ? c.typed[next++] : std::u16string();
            });
        EXPECT_EQ(utf8(out), c.expanded);
    }
    const std::u16string long_value(300, u'x');
    EXPECT_EQ(rostelpane::expand_search(u"%NAME%", long_value, u"", u"", {}).size(), 300u);  // no length cap
}

TEST_F(CommandsTest, AWebSearchAsksForItsInputsAndNavigatesTheBrowser)
{
    browser_ = FakeBrowser::make();
    shell_ = FakeShell::make();
    shell_->templ = u"%NAME%&p=%INP%";
    shell_->typed = {u"日程"};
    doc_->put_Edit(top_[1].get());
    SendMessage(window_, WM_COMMAND, 3840, 0);
    EXPECT_EQ(shell_->asked, 1);
    EXPECT_EQ(browser_->visited, std::vector<std::string>{"https://search.example/?q=B&p=%E6%97%A5%E7%A8%8B"});
}

}  // namespace
