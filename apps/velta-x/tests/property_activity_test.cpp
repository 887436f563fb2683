// The property pane's activity category in the started program: a small project made in code
// (activities, nodes and a comment on its layer) opened in the program, and a network view
// control that reports a chosen selection of those real objects and records what the pane asks
// of it. The real undo engine takes back what the pane writes to the objects themselves.
#include <platform/com/datetime.h>
#include <platform/testing/paths.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/window.h>

#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>

#include <chronoruler/iqtimescale.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <presetta/iveltasystem.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojnode.h>
#include <spanset/iprojtemplate.h>
#include <string>
#include <vector>

#include "doc_commands_fake.h"
#include "proj_view_fake.h"
#include "property_grid_items.h"
#include "property_pane.h"
#include "property_pane_test_support.h"
#include "small_dialogs.h"
#include "view_fixture.h"

using namespace veltax_test;
using platform::ComPtr;
using platform::DateTime;
using platform::frame::PropertyGridProperty;

namespace {

// An OLE date counts days from 1899-12-30, so adding whole numbers moves by calendar days: kDay0 +
// 29 is 2026-04-30, the last day of the small project.
constexpr DATE kDay0 = 46113.0;  // 2026-04-01

// Makes recorded calls comparable with plain string literals. It works per UTF-16 unit, so a
// character outside ASCII becomes one '?' (two for a surrogate pair); texts that a test compares
// through the record should be ASCII.
std::string narrow(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// A network view control with a chosen selection: the counts, the single objects it hands out,
// the common values of several objects; every change is recorded as text.
class PickedView final
    : public platform::ComObject<PickedView, platform::DispatchImpl<PickedView, ProjViewNotImpl<IProjView>>> {
public:
    // The table is empty because the members are called through the IProjView vtable, not by name
    // through IDispatch.
    static std::span<const platform::DispMember> dispatch_table(const IProjView*) { return {}; }
    // One entry for each recorded change, in call order. Tests clear it before an edit and compare
    // the whole vector, so an extra call fails as surely as a missing one.
    std::vector<std::string> calls;
    // The counts are set apart from the objects below; the fixture's select() keeps them in step,
    // with an object present only where its count is one.
    SHORT acts = 0, nodes = 0, comments = 0;
    ComPtr<IUnknown> act, node, comment;
    // Common values of several selected objects.
    SHORT vert = 0, fix = 1, holiday = 1, sync = 0;
    // Returned next to a need that is filled in regardless. S_FALSE makes the pane show the common
    // work as empty although 4 was written.
    HRESULT need_result = S_OK;
    LONG need = 4;
    // Line widths are in tenths of a millimetre: 15 is shown as "1.5 mm" and choosing "2.0 mm"
    // comes back as 20.
    SHORT shape = 0, line_type = 0, width = 15;
    // The pattern counts from zero while the row's label counts from one, so fill 2 with pattern 2
    // reads ハッチング(3).
    SHORT fill = 2, pattern = 2;
    SHORT shadow = 0, shadow_x = 3, shadow_y = 2;
    // -1 stands for values that differ between the selected nodes; the row for text or date then
    // shows "*****".
    SHORT node_shape = 1, node_align = 3, node_vert = 0, node_event = 0, node_fix = 0, node_date = -1;
    SHORT cmt_align = 0, cmt_line = 0, cmt_width = 25;
    HRESULT font_result = S_OK;

    void note(std::string s) { calls.push_back(std::move(s)); }
    HRESULT GetSelectionCountEx(SHORT* a, SHORT* n, SHORT* c) override
    {
        *a = acts;
        *n = nodes;
        *c = comments;
        return S_OK;
    }
    // Kind 1 asks for the activity, 0 for the node, and the remaining values fall to the comment.
    // With no object set, the out-pointer is cleared and S_FALSE returned, which still passes
    // SUCCEEDED(), so a caller has to look at the pointer.
    HRESULT GetTypedSelection(SHORT kind, IUnknown** out) override
    {
        // Binds by reference, so the field keeps its own hold on the object. The copy made on the
        // way out is detached, which gives the caller a reference of its own to release.
        const ComPtr<IUnknown>& object = kind == 1 ? act : kind == 0 ? node : comment;
        *out = object ? ComPtr<IUnknown>(object).detach() : nullptr;
        return object ? S_OK : S_FALSE;
    }
    // Fills its outputs even when font_result is a failure, so the tests notice if the pane goes
    // by the values instead of the result. The face name is detached and belongs to the caller.
    HRESULT GetSelectedFontAttr(BSTR* face, SHORT* size, LONG* enable) override
    {
        *face = platform::Bstr(u"Sans").detach();
        *size = 9;
        *enable = 1;
        return font_result;
    }
    // The comma expression stores the value first and then yields S_OK as the result.
    HRESULT get_IsSelectedFontBold(LONG* p) override { return *p = 1, S_OK; }
    HRESULT get_IsSelectedFontItalic(LONG* p) override { return *p = 0, S_OK; }
    HRESULT get_IsSelectedFontUnderline(LONG* p) override { return *p = 0, S_OK; }
    HRESULT get_IsSelectedFontStrikethrough(LONG* p) override { return *p = 0, S_OK; }
    // An OLE_COLOR keeps red in its lowest byte, so 0xFF is pure red.
    HRESULT GetSelectedFontColor(OLE_COLOR* c, LONG* same) override { return *c = 0xFF, *same = 1, S_OK; }
    HRESULT GetSelectedURL(BSTR* url) override { return *url = platform::Bstr(u"http://x").detach(), S_OK; }
    HRESULT GetSelectedActStyle(SHORT* v, SHORT* f, SHORT* h, SHORT* s) override
    {
        *v = vert, *f = fix, *h = holiday, *s = sync;
        return S_OK;
    }
    HRESULT GetSelectedActNeed(LONG* n) override { return *n = need, need_result; }
    HRESULT GetSelectedNetAttr(SHORT* s, SHORT* t, SHORT* w, OLE_COLOR* c, LONG* e) override
    {
        *s = shape, *t = line_type, *w = width, *c = 0, *e = 1;
        return S_OK;
    }
    HRESULT GetSelectedBarAttr(SHORT* f, SHORT* p, OLE_COLOR* c, LONG* e, OLE_COLOR* b, LONG* be) override
    {
        *f = fill, *p = pattern, *c = 0, *e = 1, *b = 0xFFFFFF, *be = 1;
        return S_OK;
    }
    // The end style 1 appears in row 184 as 矢形 and the thickness 75 in row 186 as 太い.
    HRESULT GetSelectedBarStyle(SHORT* l, SHORT* r, SHORT* h, LONG* e) override
    {
        *l = 1, *r = 0, *h = 75, *e = 1;
        return S_OK;
    }
    // Only the y offset has its flag at 0, meaning that the value differs. The pane must then show
    // 0 and not the 2 written beside it, while the x offset 3 is shown as it is.
    HRESULT GetSelectedBarShadow(SHORT* s, LONG* bx, SHORT* x, LONG* by, SHORT* y, LONG* bc,
                                 OLE_COLOR* c) override
    {
        *s = shadow, *bx = 1, *x = shadow_x, *by = 0, *y = shadow_y, *bc = 1, *c = 0x404040;
        return S_OK;
    }
    // The format is a freshly made string on each call and passes to the caller.
    HRESULT GetSelectedNodeStyle(SHORT* s, SHORT* a, SHORT* v, SHORT* e, SHORT* f, SHORT* d, BSTR* fmt) override
    {
        *s = node_shape, *a = node_align, *v = node_vert, *e = node_event, *f = node_fix, *d = node_date;
        *fmt = platform::Bstr(u"%Y-%mm-%dd").detach();
        return S_OK;
    }
    // Width comes before the line style here, the same order ChangeSelectedCmtFrame takes them in:
    // "0.7 mm" is recorded as "CmtFrame 7 -1 ...".
    HRESULT GetSelectedCmtFrame(SHORT* w, SHORT* s, LONG* b, OLE_COLOR* c) override
    {
        *w = cmt_width, *s = cmt_line, *b = 1, *c = 0;
        return S_OK;
    }
    HRESULT GetSelectedCmtStyle(SHORT* l, SHORT* r, SHORT* a, SHORT* t, LONG* b, OLE_COLOR* c) override
    {
        *l = 0, *r = 2, *a = cmt_align, *t = 0, *b = 1, *c = 0xFFFFFF;
        return S_OK;
    }

    // ---- the changes ----
    HRESULT ChangeSelectedFontFace(BSTR f, LONG u) override { return rec("FontFace", narrow(platform::bstr_view(f)), u); }
    // Like the other changes, this records its arguments and alters none of the fields, so the
    // getters keep answering with the old values and a rebuilt pane shows those again.
    HRESULT ChangeSelectedFontSize(SHORT s, LONG u) override { return rec("FontSize", s, u); }
    HRESULT put_IsSelectedFontBold(LONG v) override { return rec("Bold", v); }
    HRESULT put_IsSelectedFontStrikethrough(LONG v) override { return rec("Strike", v); }
    HRESULT _changeSelectedFontColor(OLE_COLOR c, LONG u) override { return rec("FontColor", c, u); }
    HRESULT ChangeSelectedURL(BSTR url) override { return rec("URL", narrow(platform::bstr_view(url))); }
    HRESULT ChangeSelectedActNeed(LONG n, LONG u) override { return rec("ActNeed", n, u); }
    HRESULT ChangeSelectedActStyle(SHORT a, SHORT b, SHORT c, SHORT d, LONG u) override
    {
        return rec("ActStyle", a, b, c, d, u);
    }
    HRESULT ChangeSelectedNetAttr(SHORT a, SHORT b, SHORT c, LONG d, OLE_COLOR e, LONG u) override
    {
        return rec("NetAttr", a, b, c, d, e, u);
    }
    HRESULT ChangeSelectedBarStyle(SHORT a, SHORT b, SHORT c, LONG u) override { return rec("BarStyle", a, b, c, u); }
    HRESULT ChangeSelectedBarAttr(SHORT a, SHORT b, LONG c, OLE_COLOR d, LONG e, OLE_COLOR f, LONG u) override
    {
        return rec("BarAttr", a, b, c, d, e, f, u);
    }
    HRESULT ChangeSelectedBarShadow(SHORT a, LONG b, SHORT c, LONG d, SHORT e, LONG f, OLE_COLOR g, LONG u) override
    {
        return rec("BarShadow", a, b, c, d, e, f, g, u);
    }
    HRESULT ChangeSelectedNodeStyle(SHORT a, SHORT b, SHORT c, SHORT d, SHORT e, SHORT f, BSTR t, LONG u) override
    {
        // Quotes a text that was passed and writes none for a null pointer, so that an empty
        // format ("") and no format at all stay apart in the record.
        return rec("NodeStyle", a, b, c, d, e, f, t ? "\"" + narrow(platform::bstr_view(t)) + "\"" : "none", u);
    }
    HRESULT ChangeSelectedCmtStyle(SHORT a, SHORT b, SHORT c, SHORT d, LONG e, OLE_COLOR f, LONG u) override
    {
        return rec("CmtStyle", a, b, c, d, e, f, u);
    }
    HRESULT ChangeSelectedCmtFrame(SHORT a, SHORT b, LONG c, OLE_COLOR d, LONG u) override
    {
        return rec("CmtFrame", a, b, c, d, u);
    }

private:
    // std::to_string has no form for strings. This plain overload is preferred over the template
    // for a std::string, which lets rec() mix texts and numbers.
    static std::string str(const std::string& s) { return s; }
    template <typename T> static std::string str(T v) { return std::to_string(v); }
    // The fold over the comma operator appends the arguments from left to right, each after a
    // blank: rec("FontSize", 12, 0) leaves "FontSize 12 0". Colours are unsigned numbers and come
    // out in decimal, so red reads 255.
    template <typename... A> HRESULT rec(const char* name, A... args)
    {
        std::string s = name;
        ((s += " " + str(args)), ...);
        note(s);
        return S_OK;
    }
};

// A missing row turns into a readable text, so that a comparison fails with a message instead of
// ending the run on a null pointer.
std::u16string text_of(PropertyGridProperty* p)
{
    return p ? p->FormatProperty() : u"<missing>";
}

}  // namespace

// Runs the pane of the real main frame against two sources: the small project's real objects, and
// PickedView in place of the network control. Data of one selected object are written to that
// object and can be undone; choices for several objects end as recorded calls of the fake. A test
// calls open_project() first, then select(), then edits rows.
class PropertyActivityTest : public ViewHostTest {
protected:
    // The frame has to be started before its pane can be taken, and the fake must exist before the
    // hook that returns it is set. A failed assertion here skips the test body, but TearDown still
    // runs.
    void SetUp() override
    {
        ViewHostTest::SetUp();
        settle_modal_loops();
        start();
        pane_ = &frame_->m_wndProperties;
        ASSERT_TRUE(pane_->HasWindow());
        view_fake_ = PickedView::make();
        // Returns a bare pointer without a reference of its own; view_fake_ keeps the object alive
        // for as long as the hook may be called.
        pane_->m_fnActiveControl = [this]() -> IProjView* { return view_fake_.get(); };
        pane_->m_fnUpdateLayerTabs = [] {};
    }
    void TearDown() override
    {
        // The pane lets go of the document while the fake and the frame still exist; the base
        // class takes the program down last. The check covers a SetUp that ended before pane_ was
        // set.
        if (pane_) pane_->DetachDocument();
        pane_ = nullptr;
        view_fake_ = nullptr;
        ViewHostTest::TearDown();
    }

    // The small project: 30 days from 2026-04-01, on its layer two activities (the first named
    // 基礎), their three nodes and a comment.
    IPlanwork* open_project()
    {
        // The new project takes its name and period from the system's template, so these must be
        // put there before CreatePlanwork() is called below.
        ComPtr<IProjTemplate> term;
        veltax::theSystem->QueryInterface(IID_IProjTemplate, term.put_void());
        if (!term) return nullptr;
        term->Init();
        term->put_Name(platform::Bstr(u"小さな現場").get());
        term->put_StartDate(kDay0);
        // Both ends count: day 0 to day 29 makes the 30 days.
        term->put_EndDate(kDay0 + 29);
        term->put_IsDirty(1);
        const auto path = scratch_.path() / "acts.veltax";
        {
            // This document serves only to write the file. The block ends its life before the
            // program opens the same path.
            veltax::CVeltaXDoc doc;
            ComPtr<IPlanwork> made = doc.CreatePlanwork();
            if (!made) return nullptr;
            made->InitOption(nullptr);
            doc.TakePlanwork(made);
            EXPECT_TRUE(doc.OnSaveDocument(path.u16string().c_str()));
        }
        EXPECT_NE(app_->OpenDocumentFile(path.u16string()), nullptr);
        // Lets the messages posted by the opening run before the project and its layer are read.
        platform::ui::pump_messages();
        IPlanwork* p = project();
        if (!p) return nullptr;
        ComPtr<IUnknown> layer_unknown;
        p->get_CurrentLayer(layer_unknown.put());
        auto layer = layer_unknown.query<IProjLayer>();
        if (!layer) return nullptr;
        // x serves twice: as a position of 20 units a column when the node is added, and as the
        // column itself when InitFromID() places it.
        const auto add_node = [&](LONG x) {
            ComPtr<IUnknown> made;
            EXPECT_EQ(layer->AddNode(x * 20, 100, 0, made.put()), S_OK);
            auto node = made.query<IProjNode>();
            // Placed on the day of its column.
            if (node) node->InitFromID(layer.get(), x, 2, 0);
            return node;
        };
        // Five columns lie between neighbours, which leaves room to move the first node three days
        // without reaching the second.
        nodes_ = {add_node(2), add_node(7), add_node(12)};
        // Chains the nodes: the first activity runs from node 0 to node 1, the second from node 1
        // to node 2, so the two share the middle node.
        for (int i = 0; i < 2; ++i) {
            ComPtr<IUnknown> made;
            EXPECT_EQ(layer->AddAct(nodes_[i].get(), nodes_[i + 1].get(), made.put()), S_OK);
            acts_.push_back(made.query<IProjAct>());
        }
        if (acts_[0]) acts_[0]->put_Name(platform::Bstr(u"基礎").get());
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer->AddComment(5, 12, 0, made.put()), S_OK);
        comment_ = made.query<IProjComment>();
        // With SUITE_UPDATE_GOLDENS set the project also becomes the end-to-end test's project.
        if (std::getenv("SUITE_UPDATE_GOLDENS") && view_->document()) {
            EXPECT_TRUE(view_->document()->OnSaveDocument(
                (std::filesystem::path(platform::testing::source_path()) / "apps/velta-x/tests/data/pane_acts.veltax")
                    .u16string()
                    .c_str()));
        }
        // The objects were made without undo steps: the history starts here.
        if (auto undo = engine()) {
            // Clearing and then committing makes the finished project the starting state. The
            // tests rely on it: can_undo() is false until the pane writes something, and undoing
            // that write leads back to false.
            undo->ClearCommands();
            undo->Commit();
        }
        return p;
    }
    // The first activity of the layer as it is now (an undo makes the objects anew).
    ComPtr<IProjAct> first_act() const
    {
        // Goes from the current layer through its list to item 0 and gives null as soon as a step
        // fails. Use this after an undo, because the pointers in acts_ still refer to the objects
        // from before it.
        ComPtr<IUnknown> layer_unknown, list_unknown;
        project()->get_CurrentLayer(layer_unknown.put());
        auto layer = layer_unknown.query<IProjLayer>();
        if (!layer || FAILED(layer->get_Activities(list_unknown.put()))) return nullptr;
        auto list = list_unknown.query<IProjActs>();
        ComPtr<IDispatch> item;
        if (!list || FAILED(list->Item(0, item.put())) || !item) return nullptr;
        return ComPtr<IUnknown>(item.get()).query<IProjAct>();
    }
    // Sets the counts and hands out an object only for a count of exactly one: the first activity,
    // the middle node or the comment. The pane reads the selection while it rebuilds, so the
    // fields are filled before that. After an undo, put first_act() into acts_[0] before calling
    // this for an activity.
    void select(SHORT acts, SHORT nodes, SHORT comments)
    {
        view_fake_->acts = acts;
        view_fake_->nodes = nodes;
        view_fake_->comments = comments;
        view_fake_->act = acts == 1 ? ComPtr<IUnknown>(acts_[0].get()) : nullptr;
        view_fake_->node = nodes == 1 ? ComPtr<IUnknown>(nodes_[1].get()) : nullptr;
        view_fake_->comment = comments == 1 ? ComPtr<IUnknown>(comment_.get()) : nullptr;
        pane_->ShowCategory(3, -1);
        pane_->RebuildPropertyList();
    }
    // Finds a row by the id stored as its data and gives null when the pane has not made it, which
    // is how the tests check that a row is absent. Fetch it again after a rebuild.
    PropertyGridProperty* row(int id) const
    {
        return pane_->m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(id), TRUE);
    }
    void edit(int id, std::u16string_view text)
    {
        PropertyGridProperty* p = row(id);
        // Leaves only this helper when the row is missing; the calling test is marked as failed
        // but goes on.
        ASSERT_NE(p, nullptr) << id;
        pane_->m_wndPropList.EditItem(p, std::u16string(text));
    }
    // Picks the date in the date item's calendar and confirms it, as a user does.
    void choose_date(int id, const DateTime& date)
    {
        SCOPED_TRACE(id);
        veltax_test::choose_date_in(row(id), date);
    }
    // Lists the direct children in the pane's order, not the rows nested further down. A missing
    // group gives the same empty list as a group without rows, so the tests first check that the
    // group itself is there.
    std::vector<int> ids_under(int group) const
    {
        std::vector<int> ids;
        PropertyGridProperty* g = row(group);
        for (int i = 0; g && i < g->GetSubItemsCount(); ++i)
            ids.push_back(static_cast<int>(g->GetSubItem(i)->GetData()));
        return ids;
    }
    // Undo as the user does it, once the main frame has taken the pane's refresh request.
    void undo()
    {
        // The pane's refresh request waits in the message queue; pumping delivers it, and the
        // assertion then proves that the frame took it. The second pump lets what the undo itself
        // posted run before the test reads anything.
        platform::ui::pump_messages();
        ASSERT_FALSE(veltax::RefreshPending);
        view_->OnEditUndo();
        platform::ui::pump_messages();
    }
    // Without an engine the value stays 0, which counts as nothing to undo.
    bool can_undo() const
    {
        LONG can = 0;
        if (auto undo = engine()) undo->CanUndo(&can);
        return can != 0;
    }

    // Points into the main frame and is not owned here.
    veltax::CPropertiesWnd* pane_ = nullptr;
    ComPtr<PickedView> view_fake_;
    // The objects as open_project() made them. An undo replaces the layer's objects, so these go
    // stale until a test refreshes them.
    std::vector<ComPtr<IProjNode>> nodes_;
    std::vector<ComPtr<IProjAct>> acts_;
    ComPtr<IProjComment> comment_;
};

// Walks the selection from nothing to one and then several activities, and checks which rows exist
// before it checks what they say. Each change to the fake needs a rebuild, done by select() or
// directly, because the pane does not watch the fake.
TEST_F(PropertyActivityTest, TheGroupsFollowTheSelectionAndAWindowWithoutNetworkShowsThemEmpty)
{
    ASSERT_NE(open_project(), nullptr);
    // Nothing selected: the root alone.
    select(0, 0, 0);
    ASSERT_NE(row(0), nullptr);
    EXPECT_EQ(row(0)->GetName(), u"工程データ");
    EXPECT_TRUE(ids_under(0).empty());

    // No network view: the four groups, empty.
    pane_->m_fnActiveControl = [] { return static_cast<IProjView*>(nullptr); };
    pane_->RebuildPropertyList();
    // These are the groups for the common data, the activities, the nodes and the comments, in
    // that order.
    EXPECT_EQ(ids_under(0), (std::vector<int>{155, 165, 194, 206}));
    EXPECT_TRUE(ids_under(155).empty());
    pane_->m_fnActiveControl = [this]() -> IProjView* { return view_fake_.get(); };

    // One activity: its data rows, the four flags and the style group; the common group with
    // the font rows and the link.
    select(1, 0, 0);
    // With only an activity selected, the groups for nodes and comments are left out, not shown
    // empty as above.
    EXPECT_EQ(ids_under(0), (std::vector<int>{155, 165}));
    EXPECT_EQ(ids_under(155), (std::vector<int>{157, 158, 159, 160, 161, 162, 163, 164}));
    EXPECT_EQ(ids_under(165), (std::vector<int>{166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178}));
    EXPECT_EQ(text_of(row(166)), u"基礎");
    EXPECT_EQ(row(169)->GetName(), u"暦 (日数)");
    EXPECT_EQ(row(170)->GetName(), u"稼働 (日数)");
    EXPECT_EQ(row(171)->GetName(), u"所要 (日数)");
    EXPECT_EQ(text_of(row(159)), u"はい");
    EXPECT_EQ(text_of(row(160)), u"いいえ");
    EXPECT_EQ(text_of(row(164)), u"http://x");
    // The font names come from the command bar's combo.
    EXPECT_GT(row(157)->GetOptionCount(), 0);
    EXPECT_EQ(text_of(row(157)), u"Sans");

    // Two activities: the common work and the flags; differing flags show "*****".
    view_fake_->vert = -1;
    select(2, 0, 0);
    // Name, dates, calendar and working days, cost and progress belong to one activity and drop
    // out; the common work 171 and the flags stay.
    EXPECT_EQ(ids_under(165), (std::vector<int>{171, 174, 175, 176, 177, 178}));
    EXPECT_EQ(row(171)->GetValue().as_long(), 4);
    EXPECT_EQ(text_of(row(174)), u"*****");
    EXPECT_EQ(text_of(row(175)), u"固定");
    // Stored hatching pattern 2 is the third hatching; a width of 15 is 1.5 mm; no shadow rows.
    EXPECT_EQ(text_of(row(187)), u"ハッチング(3)");
    EXPECT_EQ(text_of(row(181)), u"1.5 mm");
    EXPECT_EQ(text_of(row(186)), u"太い");
    EXPECT_EQ(text_of(row(184)), u"矢形");
    // The shadow's detail rows exist only while the shadow is on; the fake starts with it at 0.
    EXPECT_EQ(row(191), nullptr);

    // A width of 25 is shown although no option names it; the shadow brings its rows, the
    // differing y offset shown as 0; an unknown common work shows empty.
    view_fake_->width = 25;
    view_fake_->shadow = 1;
    view_fake_->need_result = S_FALSE;
    select(2, 0, 0);
    EXPECT_EQ(text_of(row(181)), u"2.5 mm");
    EXPECT_EQ(row(191)->GetValue().as_long(), 3);
    // The fake still reports 2 for this offset, but with its flag at 0.
    EXPECT_EQ(row(192)->GetValue().as_long(), 0);
    ASSERT_NE(row(193), nullptr);
    EXPECT_EQ(text_of(row(171)), u"");

    // A font the view cannot read leaves the link alone in the common group.
    view_fake_->font_result = E_FAIL;
    select(2, 0, 0);
    EXPECT_EQ(ids_under(155), (std::vector<int>{164}));
}

TEST_F(PropertyActivityTest, DurationLabelsNameTheTimeUnitAndAFrameWithoutTheFontComboOffersNoNames)
{
    ASSERT_NE(open_project(), nullptr);
    ComPtr<IQTimeScale> scale;
    project()->QueryInterface(IID_IQTimeScale, scale.put_void());
    ASSERT_TRUE(scale);
    SHORT unit = 0;
    scale->get_TimeUnit(&unit);
    // Time unit 0 is the one that the ending (日数) in the duration labels goes with.
    EXPECT_EQ(unit, 0);
    select(1, 0, 0);
    EXPECT_EQ(row(170)->GetName(), u"稼働 (日数)");
    // With the hook unset, the font row itself must remain, only without names to choose from.
    pane_->m_fnFontNameOptions = nullptr;
    pane_->RebuildPropertyList();
    EXPECT_EQ(row(157)->GetOptionCount(), 0);
}

// Edits one row at a time and compares the exact call. In these calls -1 means that a value stays
// as it is; a colour has no such value, so it goes with a flag, where 0 leaves it alone and 1 sets
// it.
TEST_F(PropertyActivityTest, EachChoiceIsOneCallOfTheViewWithMinusOneForWhatStaysAndNoNotice)
{
    ASSERT_NE(open_project(), nullptr);
    // Several of each kind bring up the rows of all three groups at once and send the edits to the
    // view instead of to a single object.
    select(2, 2, 2);
    // The numbers follow from the labels: 2.0 mm becomes 20, グラデーション(8) becomes fill 1 with
    // pattern 7, and a comment's position packs two parts into one number, so that 中央中 is 257
    // (0x101) and 右端下 is 514 (0x202).
    const struct {
        int id;
        std::u16string text;
        std::string call;
        // True where the refresh message carries the pane's own window, so that the pane is left
        // out of the refresh; false where it carries 0.
        bool pane_left_out;
    } cases[] = {
        {157, u"Serif", "FontFace Serif 0", true},
        {158, u"12", "FontSize 12 0", true},
        {164, u"http://y", "URL http://y", false},
        {171, u"0", "ActNeed 0 0", true},
        {174, u"縦書き", "ActStyle 1 -1 -1 -1 0", true},
        {175, u"非固定", "ActStyle -1 0 -1 -1 0", true},
        {176, u"休日無視", "ActStyle -1 -1 0 -1 0", true},
        {177, u"連動", "ActStyle -1 -1 -1 1 0", false},
        {179, u"円弧下", "NetAttr 2 -1 -1 0 0 0", true},
        {180, u"波線", "NetAttr -1 4 -1 0 0 0", true},
        {181, u"2.0 mm", "NetAttr -1 -1 20 0 0 0", true},
        {184, u"セリフ", "BarStyle 3 -1 -1 0", true},
        {185, u"矢形", "BarStyle -1 1 -1 0", true},
        {186, u"極細", "BarStyle -1 -1 25 0", true},
        {187, u"単一色", "BarAttr 0 -1 0 0 0 0 0", true},
        {187, u"グラデーション(8)", "BarAttr 1 7 0 0 0 0 0", true},
        {187, u"ハッチング(1)", "BarAttr 2 0 0 0 0 0 0", true},
        {187, u"透明", "BarAttr 3 0 0 0 0 0 0", true},
        {190, u"影つき", "BarShadow 1 0 0 0 0 0 0 0", false},
        {199, u"縦書き", "NodeStyle -1 -1 1 -1 -1 -1 none 0", true},
        {200, u"固定", "NodeStyle -1 -1 -1 -1 1 -1 none 0", true},
        {201, u"イベント", "NodeStyle -1 -1 -1 1 -1 -1 none 0", true},
        {197, u"日付", "NodeStyle -1 -1 -1 -1 -1 1 \"%Y/%mm/%dd\" 0", true},
        // Only the nodes that show their date lose it: no text is passed.
        {197, u"注釈", "NodeStyle -1 -1 -1 -1 -1 0 none 0", true},
        {204, u"四角", "NodeStyle 8 -1 -1 -1 -1 -1 none 0", true},
        {205, u"中央上", "NodeStyle -1 8 -1 -1 -1 -1 none 0", true},
        {205, u"左端上", "NodeStyle -1 0 -1 -1 -1 -1 none 0", true},
        {205, u"右端下", "NodeStyle -1 7 -1 -1 -1 -1 none 0", true},
        {211, u"右端下", "CmtStyle -1 -1 514 -1 0 0 0", true},
        {211, u"中央中", "CmtStyle -1 -1 257 -1 0 0 0", true},
        {213, u"なし", "CmtFrame -1 5 0 0 0", true},
        {214, u"0.7 mm", "CmtFrame 7 -1 0 0 0", true},
        {216, u"透明", "CmtStyle -1 -1 -1 1 0 0 0", true},
        {219, u"ラウンド", "CmtStyle 2 -1 -1 -1 0 0 0", true},
        {220, u"矢形", "CmtStyle -1 1 -1 -1 0 0 0", true},
    };
    // Each case starts afresh: no recorded calls, no pending refresh, and rows rebuilt from the
    // fake's unchanged answers. Without the reset of the flag, a request left from one case could
    // hide that the next one made none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        view_fake_->calls.clear();
        veltax::RefreshPending = FALSE;
        pane_->RebuildPropertyList();
        // Rows of several nodes: 197 is there; the date format only after "日付".
        PropertyGridProperty* p = row(c.id);
        ASSERT_NE(p, nullptr);
        edit(c.id, c.text);
        EXPECT_EQ(view_fake_->calls, (std::vector<std::string>{c.call}));
        // The link, 164, is the one choice in the table that asks for no refresh.
        EXPECT_EQ(veltax::RefreshPending != FALSE, c.id != 164);
        MSG msg{};
        bool found = false;
        // Takes the posted requests off the frame's queue without dispatching them, so that wParam
        // can be read and nothing is left over for the next case.
        while (PeekMessage(&msg, frame_->hwnd(), WM_USER, WM_USER, PM_REMOVE)) {
            found = true;
            EXPECT_EQ(msg.wParam, c.pane_left_out ? reinterpret_cast<WPARAM>(pane_->hwnd()) : 0u);
        }
        EXPECT_EQ(found, c.id != 164);
    }
    // A colour chosen in a colour row goes to the view with its flag.
    const std::pair<int, std::string> colours[] = {
        {163, "FontColor 255 0"},
        {182, "NetAttr -1 -1 -1 1 255 0"},
        {188, "BarAttr -1 -1 1 255 0 0 0"},
        {189, "BarAttr -1 -1 0 0 1 255 0"},
        {215, "CmtFrame -1 -1 1 255 0"},
        {217, "CmtStyle -1 -1 -1 -1 1 255 0"},
    };
    for (const auto& [id, call] : colours) {
        SCOPED_TRACE(id);
        view_fake_->calls.clear();
        pane_->RebuildPropertyList();
        auto* item = dynamic_cast<platform::frame::PropertyGridColorProperty*>(row(id));
        ASSERT_NE(item, nullptr);
        // Setting the colour does not tell the pane, so the change is reported by hand in the next
        // line. RGB(255, 0, 0) is 255 as a number, the value in the expected calls.
        item->SetColor(RGB(255, 0, 0));
        pane_->OnPropertyChanged(item);
        EXPECT_EQ(view_fake_->calls, (std::vector<std::string>{call}));
    }
    // Rows without an edit of their own, and an empty font name, ask nothing.
    view_fake_->calls.clear();
    // The handler is given a loose property that carries nothing but the id, so these ids can be
    // tried without a row of theirs being in the pane.
    for (int id : {155, 156, 165, 178, 183, 194, 202, 203, 206, 210, 212, 218}) {
        PropertyGridProperty value(u"v", platform::Variant(u"x"), u"", static_cast<DWORD_PTR>(id));
        pane_->OnPropertyChanged(&value);
    }
    // This goes through the real font row: the id does have an edit, and only the empty text keeps
    // it from reaching the view.
    edit(157, u"");
    EXPECT_TRUE(view_fake_->calls.empty());
}

// A refused value must leave four things as they were: the row's text, the view, the refresh flag
// and the undo history. Progress accepts 0 to 100, so 101 and -1 lie just outside it on either
// side.
TEST_F(PropertyActivityTest, RefusedValuesComeBackWithTheirMessageOrBeepAndNothingIsWritten)
{
    ASSERT_NE(open_project(), nullptr);
    select(1, 0, 0);
    LONG term = 0, work = 0;
    acts_[0]->get_Term(&term);
    acts_[0]->get_Work(&work);
    const struct {
        int id;
        std::u16string text;
        std::u16string box;  // empty: the error beep
    } cases[] = {
        {158, u"0", u"指定できる大きさの範囲を超えています"},
        {173, u"101", u"設定できる数値(0-100)の範囲外です"},
        {173, u"-1", u"設定できる数値(0-100)の範囲外です"},
        {169, u"0", u""},
        {170, u"-3", u""},
        {171, u"-1", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ui_->boxes.clear();
        ui_->beeps.clear();
        view_fake_->calls.clear();
        veltax::RefreshPending = FALSE;
        // Read after the clearing and before the typed value goes in, as this is the text that has
        // to come back.
        const std::u16string before = text_of(row(c.id));
        // Set as typed, past the spin's own limits.
        ASSERT_NE(row(c.id), nullptr);
        row(c.id)->SetValue(platform::Variant(c.text));
        pane_->OnPropertyChanged(row(c.id));
        EXPECT_EQ(text_of(row(c.id)), before);
        if (c.box.empty()) {
            // Comparing the whole list also checks that the beep sounds once.
            EXPECT_EQ(ui_->beeps, (std::vector<UINT>{MB_ICONERROR}));
        } else {
            ASSERT_EQ(ui_->boxes.size(), 1u);
            EXPECT_EQ(ui_->boxes[0].text, c.box);
        }
        EXPECT_TRUE(view_fake_->calls.empty());
        EXPECT_FALSE(veltax::RefreshPending);
    }
    LONG after = 0;
    acts_[0]->get_Term(&after);
    EXPECT_EQ(after, term);
    // Checked once after the loop, which covers the cases together: a single stray write would
    // have left a step behind.
    EXPECT_FALSE(can_undo());
}

// Follows name, work, cost and progress from the row into the real activity and back. After each
// undo the activity is fetched again, because the undo makes new objects and the old pointer would
// still show the edited value.
TEST_F(PropertyActivityTest, DataOfTheOneActivityAreWrittenAsOneUndoStepEach)
{
    ASSERT_NE(open_project(), nullptr);
    select(1, 0, 0);
    ASSERT_FALSE(can_undo());
    platform::Bstr name;

    edit(166, u"型枠");
    // Read from the activity itself, which shows that the pane wrote to the object and not through
    // the recording view.
    acts_[0]->get_Name(name.put());
    EXPECT_EQ(name.str(), u"型枠");
    ASSERT_TRUE(can_undo());
    undo();
    first_act()->get_Name(name.put());
    EXPECT_EQ(name.str(), u"基礎");
    EXPECT_FALSE(can_undo());

    // Linked and holiday-aware: 12 in the work sets the work and the working term, and the end
    // date row follows at once.
    acts_[0] = first_act();
    // A borrowed pointer that stays valid while acts_[0] holds the activity, so that entry must
    // not be replaced before the last use of act.
    IProjAct* act = acts_[0].get();
    // The flags are set on the object directly and before select(), so that the rebuilt pane
    // already works with a linked, holiday-aware activity when the 12 is entered.
    act->put_IsWorkDays(1);
    act->put_IsAccrossHoliday(1);
    select(1, 0, 0);
    DATE end_before = 0;
    act->get_EndDate(&end_before);
    edit(171, u"12");
    LONG work = 0, free_term = 0;
    act->get_Work(&work);
    act->get_TermWithoutHoliday(&free_term);
    EXPECT_EQ(work, 12);
    EXPECT_EQ(free_term, 12);
    DATE end_after = 0;
    act->get_EndDate(&end_after);
    EXPECT_GT(end_after, end_before);
    auto* end_row = dynamic_cast<veltax::CQPropertyGridDateProperty*>(row(168));
    ASSERT_NE(end_row, nullptr);
    // The tolerance is in days: 1e-5 is a little under a second, enough for rounding between the
    // two forms of the date.
    EXPECT_NEAR(end_row->GetDate().linear(), platform::date_to_linear(end_after), 1e-5);
    EXPECT_EQ(row(170)->GetValue().as_long(), 12);
    undo();
    first_act()->get_Work(&work);
    // The work before the edit was not noted, so the check is only that the 12 is gone.
    EXPECT_NE(work, 12);

    // Cost and progress: a step each.
    acts_[0] = first_act();
    // Selecting again hands the remade activity to the pane; otherwise the edits below would go to
    // the object from before the undo.
    select(1, 0, 0);
    edit(172, u"1500.5");
    double cost = 0;
    acts_[0]->get_Cost(&cost);
    EXPECT_EQ(cost, 1500.5);
    edit(173, u"40");
    SHORT ratio = 0;
    acts_[0]->get_Ratio(&ratio);
    EXPECT_EQ(ratio, 40);
    // Takes back the later edit only: the progress goes while the cost of 1500.5 stays, which
    // shows that the two were separate steps.
    undo();
    first_act()->get_Ratio(&ratio);
    first_act()->get_Cost(&cost);
    EXPECT_NE(ratio, 40);
    EXPECT_EQ(cost, 1500.5);
    undo();
    first_act()->get_Cost(&cost);
    EXPECT_EQ(cost, 0);
}

// The row belongs to the activity, but the date is held by the node it starts from, so the test
// reads the first node after the edit and the activity after the undo.
TEST_F(PropertyActivityTest, AStartDateMovedThreeDaysMovesItsNodeAsOneStep)
{
    ASSERT_NE(open_project(), nullptr);
    select(1, 0, 0);
    DATE start = 0;
    acts_[0]->get_StartDate(&start);
    choose_date(167, DateTime(start + 3));
    DATE moved = 0;
    nodes_[0]->get_Date(&moved);
    EXPECT_NEAR(moved, start + 3, 1e-5);
    EXPECT_TRUE(can_undo());
    undo();
    first_act()->get_StartDate(&moved);
    EXPECT_NEAR(moved, start, 1e-5);
    // One undo was enough, so the moves of node and activity were not recorded as two steps.
    EXPECT_FALSE(can_undo());
}

// Goes through one node, several nodes, several comments and one comment. The single ones are read
// from the real objects, the several from the fake's common values.
TEST_F(PropertyActivityTest, NodesShowTheirTextOrDateAndCommentsRefuseDatesOutOfOrderOrOutsideThePeriod)
{
    ASSERT_NE(open_project(), nullptr);
    // One node showing its date: no text row, its date, "日付" and its format.
    nodes_[1]->put_Name(platform::Bstr(u"&DATE%Y-%mm-%dd").get());
    nodes_[1]->put_TextAlign(8);
    select(0, 1, 0);
    // The prefix &DATE in the name marks a node that shows its date; what follows it is the format
    // shown in row 198. Such a node has no text row 195.
    EXPECT_EQ(ids_under(194), (std::vector<int>{196, 197, 198, 199, 200, 201, 203}));
    EXPECT_EQ(text_of(row(197)), u"日付");
    EXPECT_EQ(text_of(row(198)), u"%Y-%mm-%dd");
    EXPECT_EQ(text_of(row(205)), u"中央上");
    // The same node showing a text: the text row, no format.
    nodes_[1]->put_Name(platform::Bstr(u"着工").get());
    select(0, 1, 0);
    // Without the prefix the name is an ordinary text: row 195 appears and the format row 198
    // goes.
    EXPECT_EQ(ids_under(194), (std::vector<int>{195, 196, 197, 199, 200, 201, 203}));
    EXPECT_EQ(text_of(row(195)), u"着工");
    EXPECT_EQ(text_of(row(197)), u"注釈");
    // Two nodes of different kinds.
    view_fake_->node_date = -1;
    // With two nodes selected the names of the real nodes no longer count; the -1 from the fake
    // decides.
    select(0, 2, 0);
    EXPECT_EQ(text_of(row(197)), u"*****");
    EXPECT_EQ(row(198), nullptr);
    EXPECT_EQ(row(195), nullptr);

    // Several comments: the centre position and the frame line "なし".
    view_fake_->cmt_align = 0x101;
    view_fake_->cmt_line = 5;
    select(0, 0, 2);
    EXPECT_EQ(text_of(row(211)), u"中央中");
    EXPECT_EQ(text_of(row(213)), u"なし");
    // The width comes from the fake's default of 25, in tenths of a millimetre.
    EXPECT_EQ(text_of(row(214)), u"2.5 mm");
    EXPECT_EQ(row(207), nullptr);

    // One comment: its text and dates; a start not before the end, or outside the project's
    // period, is refused with its message and the date comes back.
    select(0, 0, 1);
    DATE start = 0, end = 0;
    comment_->get_StartDate(&start);
    comment_->get_EndDate(&end);
    // Kept to prove after the refusals that the row shows the old date again.
    const std::u16string shown = text_of(row(208));
    // The first two cases set start and end to the same day, the nearest order that is still
    // refused. The other two lie outside April: kDay0 - 2 is 30 March and kDay0 + 40 is 11 May.
    const struct {
        int id;
        DATE date;
        std::u16string message;
    } refusals[] = {
        {208, end, u"異常な日付が設定されたため変更できません"},
        {209, start, u"異常な日付が設定されたため変更できません"},
        {208, kDay0 - 2, u"プロジェクトの期間外となるため変更できません"},
        {209, kDay0 + 40, u"プロジェクトの期間外となるため変更できません"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.id);
        // Emptied for each case, so that the single box checked below is the one this date caused.
        ui_->boxes.clear();
        choose_date(r.id, DateTime(r.date));
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, r.message);
        EXPECT_EQ(ui_->boxes[0].caption, u"Velta-X");
    }
    EXPECT_EQ(text_of(row(208)), shown);
    // Four refusals must not have left a step; the count of undos below depends on it.
    EXPECT_FALSE(can_undo());

    // An earlier start is one step; the text is another.
    choose_date(208, DateTime(start - 2));
    DATE now = 0;
    comment_->get_StartDate(&now);
    EXPECT_NEAR(now, start - 2, 1e-5);
    // A second write after the moved date, so the history now holds two steps.
    edit(207, u"コンクリート打設");
    platform::Bstr text;
    comment_->get_Text(text.put());
    EXPECT_EQ(text.str(), u"コンクリート打設");
    // The steps come back in reverse order, the text first and then the start date. Nothing may
    // remain after the two.
    undo();
    undo();
    EXPECT_FALSE(can_undo());
}
