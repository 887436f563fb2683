// The property dialogs of activities and nodes, offscreen through the stock frame: their pages,
// caption and alias texts; Cancel putting back the object, its nodes, the layer's start node, the
// sub-item choice and nodes moved by linked moves without an undo step; OK as one undo step with
// the leader and first box tidied; the early end without a dialog.
#include <common/testing/json_same.h>
#include <platform/gdi/devices.h>
#include <platform/testing/when_shown.h>
#include <platform/ui.h>
#include <platform/ui/propertypage.h>

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>
#include <QTabBar>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <rostelstore/rostelstore.h>

#include "act_bar_prop.h"
#include "act_prop.h"
#include "dialog_press.h"
#include "fake_network.h"
#include "leader_prop.h"
#include "node_prop.h"
#include "proj_leader.h"
#include "property_dialog.h"
#include "sub_items.h"
#include "test_dates.h"

using common::testing::same_json;

namespace schedra_test {
namespace {

using platform::testing::when_shown;
using schedra::CProjAct;
using schedra::CProjLeader;
using schedra::CProjNode;

constexpr int kApply = 6;

// A page of the frame that stands in for a page of the network objects: it applies a scripted
// change to its object when the test makes it dirty.
template <int N> class FakePage : public platform::ui::PropertyPageImpl<FakePage<N>> {
public:
    static inline std::u16string title;
    static inline std::function<void(IUnknown*)> change;
    static inline int made = 0;
    static inline FakePage* live = nullptr;

    static void reset(std::u16string name)
    {
        title = std::move(name);
        change = nullptr;
        made = 0;
        live = nullptr;
    }

    FakePage() : platform::ui::PropertyPageImpl<FakePage<N>>(page_template(), title)
    {
        ++made;
        live = this;
    }
    ~FakePage() override
    {
        if (live == this) live = nullptr;
    }

protected:
    HRESULT OnApply() override
    {
        if (change && !this->objects().empty()) change(this->objects().front().get());
        return S_OK;
    }

private:
    static platform::ui::DialogTemplate page_template()
    {
        platform::ui::DialogTemplate t;
        t.cx = 100;
        t.cy = 50;
        t.style = WS_CHILD;
        return t;
    }
};

using ActPage = FakePage<1>;
using BarPage = FakePage<2>;
using LeaderPage = FakePage<3>;
using NodePage = FakePage<4>;

std::vector<std::u16string> tab_titles(QDialog* d)
{
    std::vector<std::u16string> out;
    if (auto* tabs = d->findChild<QTabBar*>(QStringLiteral("221")))
        for (int i = 0; i < tabs->count(); ++i)
            out.push_back(tabs->tabText(i).toStdU16String());
    return out;
}

// The page at the tab takes its scripted change, as a user's edit and the Apply button would.
template <typename Page> void apply_page(QDialog* d, int tab)
{
    if (auto* tabs = d->findChild<QTabBar*>(QStringLiteral("221"))) tabs->setCurrentIndex(tab);
    ASSERT_TRUE(Page::live);
    Page::live->SetDirty(true);
    press(d, kApply);
}

// What the stock page at the tab lists: each property with the label it draws for it (the
// first of the known labels found in its drawing, or its name).
std::map<std::u16string, std::u16string> listed_labels(QDialog* d, int tab)
{
    static const std::u16string known[] = {u"作業名", u"作業線", u"バー塗潰", u"バー下地", u"バー影", u"注釈"};
    if (auto* tabs = d->findChild<QTabBar*>(QStringLiteral("221"))) tabs->setCurrentIndex(tab);
    HWND list = nullptr;
    for (QWidget* w : d->findChildren<QWidget*>(QStringLiteral("202")))
        if (w->isVisible()) list = platform::ui::window_from_widget(w);
    std::map<std::u16string, std::u16string> out;
    for (int i = 0, n = list ? static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)) : 0; i < n; ++i) {
        const std::u16string name = platform::ui::list_box_text(list, i);
        HDC dc = platform::CreateRecordingDC(300, 40);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTBOX;
        dis.CtlID = 202;
        dis.itemID = static_cast<UINT>(i);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hwndItem = list;
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, 300, 28};
        SendMessage(GetParent(list), WM_DRAWITEM, 202, reinterpret_cast<LPARAM>(&dis));
        const std::string calls = platform::GetRecordedCalls(dc);
        DeleteDC(dc);
        out[name] = name;
        for (const auto& label : known)
            if (calls.find("\"" + common::ToUtf8(label) + "\"") != std::string::npos) {
                out[name] = label;
                break;
            }
    }
    return out;
}

template <typename I> ComPtr<I> as(IUnknown* unk, REFIID iid)
{
    ComPtr<I> face;
    if (unk) unk->QueryInterface(iid, face.put_void());
    return face;
}

LONG packed(SHORT x, SHORT y)
{
    return static_cast<LONG>((static_cast<std::uint32_t>(static_cast<USHORT>(y)) << 16) | static_cast<USHORT>(x));
}

ComPtr<IProjLeader> leader_with(LONG offset)
{
    auto leader = CProjLeader::make();
    leader->put_Offset(offset);
    return ComPtr<IProjLeader>(static_cast<IProjLeader*>(leader.get()));
}

// The leader's Offset; -1 when the object has no leader.
template <typename Owner> LONG leader_offset(Owner* owner)
{
    ComPtr<IUnknown> leader;
    owner->get_Leader(leader.put());
    LONG offset = -1;
    if (auto face = as<IProjLeader>(leader.get(), IID_IProjLeader)) face->get_Offset(&offset);
    return offset;
}

std::u16string name_of(IProjAct* act)
{
    platform::Bstr name;
    act->get_Name(name.put());
    return std::u16string(name.view());
}

LONG column_of(IProjNode* node)
{
    LONG column = -1;
    node->get_HorzID(&column);
    return column;
}

DATE date_of(IProjNode* node)
{
    DATE date = 0;
    node->get_Date(&date);
    return date;
}

// A layer of three nodes at the columns 0, 10 and 15 with their dates, the activity A from the
// first to the second and B from the second to the third, over a document with a time scale of
// days, an undo engine and a sub-item list of three masters (the second chosen). The fake pages
// stand in for the pages under their class identifiers, and leader offsets are written at a
// screen unit size that does not divide them.
class DialogTest : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        saved_width_ = schedra::CurrentScreenUnitWidth;
        saved_height_ = schedra::CurrentScreenUnitHeight;
        schedra::CurrentScreenUnitWidth = 25;
        schedra::CurrentScreenUnitHeight = 40;
        ActPage::reset(u"act");
        BarPage::reset(u"bar");
        LeaderPage::reset(u"leader");
        NodePage::reset(u"node");
        if (real_act_pages) {
            register_class(CLSID_ActProp, &platform::create_class_instance<schedra::CActProp>);
            register_class(CLSID_ActBarProp, &platform::create_class_instance<schedra::CActBarProp>);
        } else {
            register_class(CLSID_ActProp, &platform::create_class_instance<ActPage>);
            register_class(CLSID_ActBarProp, &platform::create_class_instance<BarPage>);
        }
        if (real_node_pages) {
            register_class(CLSID_LeaderProp, &platform::create_class_instance<schedra::CLeaderProp>);
            register_class(CLSID_NodeProp, &platform::create_class_instance<schedra::CNodeProp>);
        } else {
            register_class(CLSID_LeaderProp, &platform::create_class_instance<LeaderPage>);
            register_class(CLSID_NodeProp, &platform::create_class_instance<NodePage>);
        }

        doc->add_time_scale(100);
        ASSERT_EQ(doc->time_scale->CreateFromDays(kDay0, 100, nullptr, nullptr, 0, 1), S_OK);
        doc->add_undo();
        subs = schedra::CSubItems::make();
        for (int i = 0; i < 3; ++i) {
            ComPtr<IUnknown> items;
            CoCreateInstance(CLSID_RostelDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, items.put_void());
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_UNKNOWN;
            v.punkVal = items.detach();
            ASSERT_EQ(subs->Add(v), S_OK);
        }
        subs->put_SubMasterID(1);
        doc->sub_items = ComPtr<IUnknown>(static_cast<ISubItems*>(subs.get()));

        n1 = layer->add_node(0, 0, 1, kDay0);
        n2 = layer->add_node(10, 0, 1, kDay0 + 10);
        n3 = layer->add_node(15, 0, 1, kDay0 + 15);
        a = layer->add_act(n1, n2);
        b = layer->add_act(n2, n3);
        a->put_Name(bstr("foundation").get());
        a->RecalcDays();
        b->RecalcDays();
        snapshots_ = doc->snapshots();
    }
    void TearDown() override
    {
        schedra::CurrentScreenUnitWidth = saved_width_;
        schedra::CurrentScreenUnitHeight = saved_height_;
        doc->sub_items = nullptr;
        subs = nullptr;
        NetworkTest::TearDown();
    }

    SHORT sub_master() const
    {
        SHORT id = -9;
        subs->get_SubMasterID(&id);
        return id;
    }
    LONG held() const
    {
        LONG on = -1;
        doc->undo->IsSemapho(&on);
        return on;
    }
    // The undo steps recorded since the set-up.
    int steps() const { return doc->snapshots() - snapshots_; }
    IUnknown* unknown(CProjNode* node) { return node->controlling_unknown(); }

    // The node's frame shows the real node and leader pages (what OK writes is theirs).
    bool real_node_pages = false;
    // The activity's frame shows the real activity and bar pages.
    bool real_act_pages = false;
    ComPtr<schedra::CSubItems> subs;
    CProjNode* n1 = nullptr;
    CProjNode* n2 = nullptr;
    CProjNode* n3 = nullptr;
    CProjAct* a = nullptr;
    CProjAct* b = nullptr;

private:
    LONG saved_width_ = 100, saved_height_ = 100;
    int snapshots_ = 0;
};

TEST(DialogAliases, TheColourAndFontListsOfActivitiesAndNodesAsCompactJson)
{
    const struct {
        platform::Bstr text;
        std::u16string expected;
    } cases[] = {
        {schedra::MakeActColorAliasText(),
         u"[{\"alias\":\"作業名\",\"key\":\"TextColor\"},{\"alias\":\"作業線\",\"key\":\"LineColor\"},"
         u"{\"alias\":\"バー塗潰\",\"key\":\"BarFore\"},{\"alias\":\"バー下地\",\"key\":\"BarBack\"},"
         u"{\"alias\":\"バー影\",\"key\":\"BarShadow\"}]"},
        {schedra::MakeActFontAliasText(), u"[{\"alias\":\"作業名\",\"key\":\"TextFont\"}]"},
        {schedra::MakeNodeColorAliasText(), u"[{\"alias\":\"注釈\",\"key\":\"TextColor\"}]"},
        {schedra::MakeNodeFontAliasText(), u"[{\"alias\":\"注釈\",\"key\":\"TextFont\"}]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text.view(), c.expected);
}

// The frame shows the pages in order (the leader page only for an object with a leader) under
// the object's caption, and the stock colour and font pages list the object's colours and font
// under the labels of the alias texts.
TEST_F(DialogTest, PagesCaptionsAndAliasesOfBothDialogs)
{
    CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IQRect2, layer->box.put_void());
    using Labels = std::map<std::u16string, std::u16string>;
    const Labels act_colours = {{u"TextColor", u"作業名"},
                                {u"LineColor", u"作業線"},
                                {u"BarFore", u"バー塗潰"},
                                {u"BarBack", u"バー下地"},
                                {u"BarShadow", u"バー影"}};
    struct Case {
        bool node;
        bool leader;
        std::vector<std::u16string> tabs;
        Labels colours, fonts;
    };
    const Case cases[] = {
        {false, false, {u"act", u"bar", u"色", u"フォント"}, act_colours, {{u"TextFont", u"作業名"}}},
        {false, true, {u"act", u"bar", u"leader", u"色", u"フォント"}, act_colours, {{u"TextFont", u"作業名"}}},
        {true, false, {u"node", u"色", u"フォント"}, {{u"TextColor", u"注釈"}}, {{u"TextFont", u"注釈"}}},
        {true, true, {u"node", u"leader", u"色", u"フォント"}, {{u"TextColor", u"注釈"}}, {{u"TextFont", u"注釈"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabs.size() + (c.node ? 10 : 0));
        if (c.node)
            n2->put_Leader(c.leader ? leader_with(packed(150, 120)).get() : nullptr);
        else
            a->put_Leader(c.leader ? leader_with(packed(150, 120)).get() : nullptr);
        std::vector<std::u16string> tabs;
        std::u16string caption;
        Labels colours, fonts;
        when_shown([&](QDialog* d) {
            tabs = tab_titles(d);
            caption = d->windowTitle().toStdU16String();
            const int last = static_cast<int>(tabs.size()) - 1;
            colours = listed_labels(d, last - 1);
            fonts = listed_labels(d, last);
            press(d, IDCANCEL);
        });
        EXPECT_EQ(c.node ? n2->ShowProperty(0) : a->ShowProperty(0), S_FALSE);
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(caption, c.node ? u"結合点のプロパティ" : u"作業線のプロパティ");
        EXPECT_EQ(colours, c.colours);
        EXPECT_EQ(fonts, c.fonts);
    }
}

// What the pages applied before Cancel is taken back: the name, the nodes' dates, the sub-item
// choice, the leader's offsets and the font's size (both exactly, though the JSON form rounds
// them to pixels and whole points); no undo step is recorded, the hold is let go and every view
// is told.
TEST_F(DialogTest, CancelInTheActivityDialogPutsTheActivityAndItsNodesBack)
{
    a->put_Leader(leader_with(packed(150, 120)).get());
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.lpstrName = const_cast<LPOLESTR>(u"ＭＳ 明朝");
    desc.cySize.int64 = 105000;  // 10.5 points
    desc.sWeight = 400;
    ComPtr<IFontDisp> font;
    ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()), S_OK);
    a->put_TextFont(font.get());
    const auto font_size = [&] {
        ComPtr<IFontDisp> held_font;
        a->get_TextFont(held_font.put());
        CY size{};
        if (auto f = as<IFont>(held_font.get(), IID_IFont)) f->get_Size(&size);
        return size.int64;
    };
    ActPage::change = [&](IUnknown* object) {
        auto act = as<IProjAct>(object, IID_IProjAct);
        ASSERT_TRUE(act);
        act->put_Name(bstr("renamed").get());
        n1->put_Date(kDay0 + 1);
        n2->put_Date(kDay0 + 12);
        subs->put_SubMasterID(2);
        act->put_TextFont(nullptr);
    };
    LeaderPage::change = [&](IUnknown*) {
        ComPtr<IUnknown> leader;
        a->get_Leader(leader.put());
        as<IProjLeader>(leader.get(), IID_IProjLeader)->put_Offset(packed(-70, 30));
    };
    LONG held_while_open = -1;
    when_shown([&](QDialog* d) {
        held_while_open = held();
        apply_page<ActPage>(d, 0);
        apply_page<LeaderPage>(d, 2);
        EXPECT_EQ(name_of(a), u"renamed");
        press(d, IDCANCEL);
    });
    EXPECT_EQ(a->ShowProperty(0), S_FALSE);
    EXPECT_EQ(held_while_open, 1);
    EXPECT_EQ(name_of(a), u"foundation");
    EXPECT_EQ(date_of(n1), kDay0);
    EXPECT_EQ(date_of(n2), kDay0 + 10);
    EXPECT_EQ(sub_master(), 1);
    EXPECT_EQ(leader_offset(a), packed(150, 120));
    EXPECT_EQ(font_size(), 105000);
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(held(), 0);
    LONG can_undo = -1;
    doc->undo->CanUndo(&can_undo);
    EXPECT_EQ(can_undo, 0);
    EXPECT_EQ(doc->notices, (std::vector<std::pair<IUnknown*, LONG>>{{nullptr, -1}}));
}

// A page that lengthens A moves A's end node, and the fixed-duration B carries its own end node
// along: Cancel puts both back, with their dates, and B's term with them.
TEST_F(DialogTest, CancelPutsBackNodesALinkedMoveShifted)
{
    b->put_IsFix(1);
    ActPage::change = [](IUnknown* object) { as<IProjAct>(object, IID_IProjAct)->put_Term(13); };
    LONG moved_to = -1;
    when_shown([&](QDialog* d) {
        apply_page<ActPage>(d, 0);
        moved_to = column_of(n3);
        press(d, IDCANCEL);
    });
    EXPECT_EQ(a->ShowProperty(0), S_FALSE);
    EXPECT_EQ(moved_to, 18) << "the page's change moved the linked node";
    EXPECT_EQ(column_of(n2), 10);
    EXPECT_EQ(date_of(n2), kDay0 + 10);
    EXPECT_EQ(column_of(n3), 15);
    EXPECT_EQ(date_of(n3), kDay0 + 15);
    EXPECT_EQ(a->values().days, 10);
    EXPECT_EQ(b->values().days, 5);
    EXPECT_EQ(steps(), 0);
}

// OK records the dialog as one undo step, lets the hold go and tells every view; a leader left
// at offset 0 goes.
TEST_F(DialogTest, OkInTheActivityDialogIsOneUndoStep)
{
    for (const LONG offset : {packed(150, 120), LONG{0}}) {
        a->put_Leader(leader_with(offset).get());
        doc->notices.clear();
        const int before = steps();
        ActPage::change = [](IUnknown* object) {
            auto act = as<IProjAct>(object, IID_IProjAct);
            act->put_Name(bstr("renamed").get());
            act->put_Term(12);
        };
        when_shown([&](QDialog* d) {
            EXPECT_EQ(held(), 1);
            ActPage::live->SetDirty(true);
            press(d, IDOK);
        });
        EXPECT_EQ(a->ShowProperty(0), S_OK);
        EXPECT_EQ(name_of(a), u"renamed");
        EXPECT_EQ(column_of(n2), 12);
        EXPECT_EQ(steps() - before, 1);
        EXPECT_EQ(held(), 0);
        EXPECT_EQ(doc->notices, (std::vector<std::pair<IUnknown*, LONG>>{{nullptr, -1}}));
        EXPECT_EQ(leader_offset(a), offset == 0 ? -1 : offset);
    }
    LONG can_undo = 0;
    doc->undo->CanUndo(&can_undo);
    EXPECT_EQ(can_undo, 1);
}

// The dialog gives an activity that follows its layer a copy of the layer's box to edit; when
// it is still like the layer's after OK it goes again, and a changed one stays.
TEST_F(DialogTest, AnUnchangedCopyOfTheLayersBoxIsDroppedAgain)
{
    CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IQRect2, layer->box.put_void());
    ASSERT_TRUE(layer->box);
    for (const bool recolour : {false, true}) {
        BarPage::change = [&](IUnknown* object) {
            if (recolour) as<IProjAct>(object, IID_IProjAct)->put_BarFore(0x00FF00);
        };
        bool had_copy = false;
        when_shown([&](QDialog* d) {
            had_copy = a->draw_attributes().box1 != nullptr;
            apply_page<BarPage>(d, 1);
            press(d, IDOK);
        });
        EXPECT_EQ(a->ShowProperty(0), S_OK);
        EXPECT_TRUE(had_copy);
        EXPECT_EQ(a->draw_attributes().box1 != nullptr, recolour);
    }
}

// Without a node to follow there is nothing to edit: no frame, and the hold is let go again.
TEST_F(DialogTest, AnActivityWithoutItsMovableNodeEndsEarly)
{
    auto loose = CProjAct::make();
    loose->put_Layer(layer_unknown());
    loose->put_StartNode(unknown(n1));
    loose->put_Shape(0);
    doc->undo->SetSemapho(1);  // a hold of someone else's
    EXPECT_EQ(loose->ShowProperty(0), E_NOINTERFACE);
    EXPECT_EQ(ActPage::made, 0);
    EXPECT_EQ(held(), 1);
    doc->undo->SetSemapho(0);
    EXPECT_EQ(held(), 0);
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(doc->notices.empty());
}

// Cancel in the node dialog puts back the node, its leader's offsets (also of a leader its JSON
// form leaves out, as for a node without a name), the layer's start node, whether it had one or
// not, and the sub-item choice; no undo step is recorded.
TEST_F(DialogTest, CancelInTheNodeDialogPutsTheNodeAndTheStartNodeBack)
{
    struct Case {
        const char* name;
        CProjNode* start;
    };
    for (const Case c : {Case{"gate", n1}, Case{"", nullptr}}) {
        SCOPED_TRACE(c.name);
        n2->put_Name(bstr(c.name).get());
        n2->put_Leader(leader_with(packed(150, 120)).get());
        layer->start_node = c.start ? ComPtr<IUnknown>(unknown(c.start)) : nullptr;
        doc->notices.clear();
        NodePage::change = [&](IUnknown* object) {
            auto node = as<IProjNode>(object, IID_IProjNode);
            node->put_Name(bstr("renamed").get());
            node->put_Date(kDay0 + 11);
            layer->put_StartNode(unknown(n3));
            subs->put_SubMasterID(0);
        };
        LeaderPage::change = [&](IUnknown*) {
            ComPtr<IUnknown> leader;
            n2->get_Leader(leader.put());
            as<IProjLeader>(leader.get(), IID_IProjLeader)->put_Offset(packed(-70, 30));
        };
        when_shown([&](QDialog* d) {
            apply_page<NodePage>(d, 0);
            apply_page<LeaderPage>(d, 1);
            press(d, IDCANCEL);
        });
        EXPECT_EQ(n2->ShowProperty(0), S_FALSE);
        platform::Bstr name;
        n2->get_Name(name.put());
        EXPECT_EQ(name.view(), common::Utf8ToU16(c.name));
        EXPECT_EQ(date_of(n2), kDay0 + 10);
        EXPECT_EQ(layer->start_node.get(), c.start ? unknown(c.start) : nullptr);
        EXPECT_EQ(sub_master(), 1);
        EXPECT_EQ(leader_offset(n2), packed(150, 120));
        EXPECT_EQ(steps(), 0);
        EXPECT_EQ(held(), 0);
        EXPECT_EQ(doc->notices, (std::vector<std::pair<IUnknown*, LONG>>{{nullptr, -1}}));
    }
}

// OK in the node dialog is one undo step; a leader at offset 0 and the leader of an event node
// go, any other stays.
TEST_F(DialogTest, OkInTheNodeDialogDropsLeadersAtOffsetZeroAndOfEvents)
{
    struct Case {
        LONG offset;
        LONG is_event;
        bool kept;
    };
    for (const Case c : {Case{packed(150, 120), 0, true}, Case{0, 0, false}, Case{packed(150, 120), 1, false}}) {
        n2->put_Leader(leader_with(c.offset).get());
        n2->put_IsEvent(c.is_event);
        const int before = steps();
        when_shown([&](QDialog* d) { press(d, IDOK); });
        EXPECT_EQ(n2->ShowProperty(0), S_OK);
        EXPECT_EQ(leader_offset(n2), c.kept ? c.offset : -1);
        EXPECT_EQ(steps() - before, 1);
        EXPECT_EQ(held(), 0);
    }
}

// A node outside any layer has no document and no undo engine: its dialog still shows and its
// Cancel still puts it back.
TEST_F(DialogTest, ANodeWithoutALayerIsEditedAndPutBackAlone)
{
    auto loose = CProjNode::make();
    loose->put_Name(bstr("alone").get());
    NodePage::change = [](IUnknown* object) { as<IProjNode>(object, IID_IProjNode)->put_Name(bstr("renamed").get()); };
    for (const int button : {IDCANCEL, IDOK}) {
        when_shown([&](QDialog* d) {
            apply_page<NodePage>(d, 0);
            press(d, button);
        });
        EXPECT_EQ(loose->ShowProperty(0), button == IDOK ? S_OK : S_FALSE);
        platform::Bstr name;
        loose->get_Name(name.put());
        EXPECT_EQ(name.view(), button == IDOK ? u"renamed" : u"alone");
    }
    EXPECT_EQ(steps(), 0);
}

// The node dialog's snapshot names the start node by its index and carries the sub-item
// choice; restoring an index outside the node list leaves the layer without a start node.
TEST_F(DialogTest, NodeSnapshotNamesTheStartNodeAndTheSubItemChoice)
{
    layer->start_node = ComPtr<IUnknown>(unknown(n3));
    common::Json snapshot;
    schedra::TakeNodeDialogSnapshot(n1, snapshot);
    EXPECT_TRUE(same_json(snapshot["start_node"], 2));
    EXPECT_TRUE(same_json(snapshot["subid"], 1));
    EXPECT_TRUE(same_json(snapshot["x"], 0));

    doc->sub_items = nullptr;
    layer->start_node = nullptr;
    schedra::TakeNodeDialogSnapshot(n1, snapshot);
    EXPECT_TRUE(same_json(snapshot["start_node"], -1));
    EXPECT_TRUE(same_json(snapshot["subid"], -1)) << "a project document without a sub-item list";

    snapshot["start_node"] = 7;
    layer->start_node = ComPtr<IUnknown>(unknown(n2));
    schedra::RestoreNodeDialogSnapshot(n1, snapshot);
    EXPECT_EQ(layer->start_node.get(), nullptr);
}

// The node's frame over its real pages: OK keeps what they wrote as one undo step; Cancel also
// puts back the sub-item master that the "補助項目" menu changed at once, and the leader the leader
// page reset.
class RealNodePagesTest : public DialogTest {
protected:
    RealNodePagesTest() { real_node_pages = true; }

    template <typename W = QWidget> static W* control(QDialog* d, int id)
    {
        for (W* w : d->findChildren<W*>(QString::number(id)))
            return w;
        return nullptr;
    }
    static void click_in(QDialog* d, int id)
    {
        auto* button = control<QAbstractButton>(d, id);
        ASSERT_TRUE(button) << id;
        button->click();
    }
    // The drop-down arrow of the node page's "補助項目" button.
    static void drop_heading_menu(QDialog* d)
    {
        HWND bar = platform::ui::window_from_widget(control(d, schedra::CNodeProp::kToolbar));
        ASSERT_TRUE(bar);
        NMTOOLBAR nm{};
        nm.hdr.hwndFrom = bar;
        nm.hdr.idFrom = schedra::CNodeProp::kToolbar;
        nm.hdr.code = TBN_DROPDOWN;
        nm.iItem = schedra::CNodeProp::kHeading;
        SendMessage(GetParent(bar), WM_NOTIFY, schedra::CNodeProp::kToolbar, reinterpret_cast<LPARAM>(&nm));
    }
    LONG is_date(CProjNode* node) const
    {
        LONG on = -1;
        node->get_IsDate(&on);
        return on;
    }
};

TEST_F(RealNodePagesTest, OkKeepsTheDateDisplayAsOneUndoStep)
{
    when_shown([&](QDialog* d) {
        click_in(d, schedra::CNodeProp::kDateDisplay);
        press(d, IDOK);
    });
    EXPECT_EQ(n2->ShowProperty(0), S_OK);
    EXPECT_EQ(is_date(n2), 1);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(held(), 0);
}

TEST_F(RealNodePagesTest, CancelPutsBackTheNodeTheLeaderAndTheSubItemMaster)
{
    n2->put_Leader(leader_with(packed(150, 120)).get());
    const std::string before = json_text(n2->controlling_unknown());
    SHORT chosen_while_open = -9;
    ui_->menu_choices.push_back(schedra::kHeadingFirstMaster + 2);
    when_shown([&](QDialog* d) {
        drop_heading_menu(d);
        chosen_while_open = sub_master();
        click_in(d, schedra::CNodeProp::kDateDisplay);
        if (auto* tabs = d->findChild<QTabBar*>(QStringLiteral("221"))) tabs->setCurrentIndex(1);
        click_in(d, schedra::CLeaderProp::kReset);
        press(d, kApply);
        press(d, IDCANCEL);
    });
    EXPECT_EQ(n2->ShowProperty(0), S_FALSE);
    EXPECT_EQ(chosen_while_open, 2) << "the menu changes the document at once";
    EXPECT_EQ(sub_master(), 1);
    EXPECT_EQ(is_date(n2), 0);
    EXPECT_EQ(leader_offset(n2), packed(150, 120));
    EXPECT_EQ(json_text(n2->controlling_unknown()), before);
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(held(), 0);
}

// The activity's frame over its real activity and bar pages: OK keeps what they wrote as one undo
// step; Cancel puts back the activity, its nodes and the sub-item master the "補" menu changed.
class RealActPagesTest : public RealNodePagesTest {
protected:
    RealActPagesTest() { real_act_pages = true; }
    static void set_text(QDialog* d, int id, const char16_t* text)
    {
        HWND box = platform::ui::window_from_widget(control(d, id));
        ASSERT_TRUE(box) << id;
        SetWindowText(box, text);
    }
    static void select_tab(QDialog* d, int tab)
    {
        if (auto* tabs = d->findChild<QTabBar*>(QStringLiteral("221"))) tabs->setCurrentIndex(tab);
    }
    SHORT shape_of(CProjAct* act) const
    {
        SHORT shape = -1;
        act->get_Shape(&shape);
        return shape;
    }
};

TEST_F(RealActPagesTest, OkWritesBothPagesAsOneUndoStep)
{
    when_shown([&](QDialog* d) {
        EXPECT_EQ(tab_titles(d), (std::vector<std::u16string>{u"標準", u"描画", u"色", u"フォント"}));
        set_text(d, schedra::CActProp::kName, u"renamed");
        select_tab(d, 1);
        auto* form = control(d, schedra::CActBarProp::kFormList);
        HWND list = platform::ui::window_from_widget(form);
        SendMessage(list, CB_SETCURSEL, 2, 0);
        SendMessage(GetParent(list), WM_COMMAND, MAKEWPARAM(schedra::CActBarProp::kFormList, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(list));
        press(d, IDOK);
    });
    EXPECT_EQ(a->ShowProperty(0), S_OK);
    EXPECT_EQ(name_of(a), u"renamed");
    EXPECT_EQ(shape_of(a), 2);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(held(), 0);
}

TEST_F(RealActPagesTest, CancelPutsBackTheActivityItsNodesAndTheSubItemMaster)
{
    const std::string before = json_text(a->controlling_unknown());
    const DATE end_before = date_of(n2);
    ui_->menu_choices.push_back(schedra::kHeadingFirstMaster + 2);
    SHORT chosen_while_open = -9;
    when_shown([&](QDialog* d) {
        click_in(d, schedra::CActProp::kHeading);
        chosen_while_open = sub_master();
        set_text(d, schedra::CActProp::kName, u"renamed");
        set_text(d, schedra::CActProp::kRatio, u"40");
        press(d, kApply);
        press(d, IDCANCEL);
    });
    EXPECT_EQ(a->ShowProperty(0), S_FALSE);
    EXPECT_EQ(chosen_while_open, 2) << "the menu changes the document at once";
    EXPECT_EQ(sub_master(), 1);
    EXPECT_EQ(name_of(a), u"foundation");
    EXPECT_EQ(json_text(a->controlling_unknown()), before);
    EXPECT_DOUBLE_EQ(date_of(n2), end_before);
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(held(), 0);
}

}  // namespace
}  // namespace schedra_test
