// The form view control's editing commands on real forms: what the Can… answers allow for each
// kind of selection, the order of the objects, grouping and ungrouping, deleting, alignment,
// fitting to the text, the property sheet, and each command as one action of the view's history
// or one whole-document commit of the host's engine.
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <tablonstore/ids.h>
#include <vector>

#include "counting_engine.h"
#include "draw_obj_sheet.h"
#include "draw_object.h"
#include "tablon_document.h"
#include "tablon_edit.h"
#include "tablon_view.h"

using platform::ComPtr;
using tablonpane::CTablonView;

namespace {

bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string text_of(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A new draw object: kind, rectangle, selectable. The caller owns the one reference.
ComPtr<IQDrawObj> make_obj(SHORT kind, RECT r = {0, 0, 100, 100})
{
    auto made = tablonstore::CQDrawObj::make();
    ComPtr<IQDrawObj> obj;
    EXPECT_EQ(made->QueryInterface(IID_IQDrawObj, obj.put_void()), S_OK);
    obj->put_Type(kind);
    obj->SetPosition(&r);
    obj->put_WithEdit(1);
    return obj;
}

ComPtr<IQDrawObj> draw(IUnknown* obj)
{
    ComPtr<IQDrawObj> d;
    EXPECT_EQ(obj->QueryInterface(IID_IQDrawObj, d.put_void()), S_OK);
    return d;
}

// An object's reference count, read without changing it.
ULONG refs(IUnknown* obj)
{
    obj->AddRef();
    return obj->Release();
}

class TablonEditTest : public testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        // Grouping makes its group object by class identifier: the draw-object class compiled
        // into the tests stands for the registered one.
        auto factory = platform::ClassFactory::make(&platform::create_class_instance<tablonstore::CQDrawObj>);
        ASSERT_EQ(CoRegisterClassObject(CLSID_QDrawObj, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &draw_class_),
                  S_OK);
        view_ = CTablonView::make();
        auto made = tablonstore::CTablonDocument::make();
        ASSERT_EQ(made->QueryInterface(IID_ITablonDocument, form_.put_void()), S_OK);
        form_->put_PaperWidth(2970);
        form_->put_PaperHeight(2100);
    }
    void TearDown() override
    {
        tablonstore::SetDrawSheetFrameForTests(nullptr);
        if (view_) view_->ViewInit(1);
        view_.reset();
        form_.reset();
        CoRevokeClassObject(draw_class_);
        CoUninitialize();
    }

    // Appends an object to the form, which takes the reference; borrowed.
    IUnknown* add(SHORT kind, RECT r = {0, 0, 100, 100})
    {
        IUnknown* raw = make_obj(kind, r).detach();
        EXPECT_EQ(form_->Add(raw), S_OK);
        return raw;
    }
    // A group holding two new rectangles, appended to the form.
    IUnknown* add_group(IUnknown** first = nullptr, IUnknown** second = nullptr)
    {
        auto group = make_obj(15, RECT{0, 0, 300, 300});
        IUnknown* members[2] = {make_obj(4, RECT{0, 0, 100, 100}).detach(),
                                make_obj(4, RECT{200, 200, 300, 300}).detach()};
        for (IUnknown* m : members)
            group->AddGroupMember(m);
        group->put_RemoveDoc(1);  // the group holds its members' references
        if (first) *first = members[0];
        if (second) *second = members[1];
        IUnknown* raw = group.detach();
        EXPECT_EQ(form_->Add(raw), S_OK);
        return raw;
    }
    void select(std::initializer_list<IUnknown*> objects) { view_->command_selection().assign(objects); }
    std::vector<IUnknown*> order()
    {
        std::vector<IUnknown*> out;
        SHORT n = 0;
        form_->GetElemCount(&n);
        ComPtr<IEnumVARIANT> objects = form_.query<IEnumVARIANT>();
        objects->Reset();
        VARIANT v;
        ULONG got = 0;
        while (objects->Next(1, &v, &got) == S_OK && got == 1)
            out.push_back(v.punkVal);
        EXPECT_EQ(out.size(), static_cast<std::size_t>(n));
        return out;
    }
    static RECT position(IUnknown* obj)
    {
        RECT r{};
        draw(obj)->GetPosition(&r);
        return r;
    }
    LONG flag(HRESULT (STDMETHODCALLTYPE ITablonView::*getter)(LONG*))
    {
        LONG value = -1;
        EXPECT_EQ((view_.get()->*getter)(&value), S_OK);
        return value;
    }
    std::u16string undo_text()
    {
        BSTR text = nullptr;
        view_->GetUndoMenuText(&text);
        std::u16string out(text ? text : u"");
        SysFreeString(text);
        return out;
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService ui_{ui};
    DWORD draw_class_ = 0;
    ComPtr<CTablonView> view_;
    ComPtr<ITablonDocument> form_;
};

TEST_F(TablonEditTest, CanAnswersFollowTheSelection)
{
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    // The back-most object is the system area of the schedule, which cannot be deleted.
    IUnknown* area = add(10);
    draw(area)->put_System(1);
    draw(area)->put_SysID(0);
    IUnknown* box = add(4);
    IUnknown* text = add(8);
    BSTR words = SysAllocString(u"工程表");
    draw(text)->put_Text(words);
    SysFreeString(words);
    IUnknown* group = add_group();
    IUnknown* link = add(4);
    draw(link)->put_WithURL(1);

    struct Case {
        const char* what;
        std::vector<IUnknown*> selected;
        LONG can_edit;
        LONG back, front, group, property, remove, fit, navigate;
        const char16_t* group_text;  // null: none
    };
    const std::u16string grouping = u"グループ化(\x1e"
                                    u"G\x1fｸ)",
                         ungrouping = u"非グループ化(\x1e"
                                      u"G\x1fｸ)";
    const Case cases[] = {
        {"nothing", {}, 1, 0, 0, 0, 0, 0, 0, 0, nullptr},
        {"the back-most system area", {area}, 1, 0, 1, 1, 1, 0, 0, 0, nullptr},
        {"a rectangle", {box}, 1, 1, 1, 1, 1, 1, 0, 0, nullptr},
        {"a text", {text}, 1, 1, 1, 1, 1, 1, 1, 0, nullptr},
        {"a group", {group}, 1, 1, 1, 1, 1, 1, 0, 0, ungrouping.c_str()},
        {"the front-most link", {link}, 1, 1, 0, 1, 1, 1, 0, 1, nullptr},
        {"two", {box, text}, 1, 1, 1, 1, 0, 1, 1, 0, grouping.c_str()},
        {"the area and a rectangle", {area, box}, 1, 1, 1, 1, 0, 1, 0, 0, grouping.c_str()},
        {"everything", {area, box, text, group, link}, 1, 0, 0, 1, 0, 1, 1, 0, grouping.c_str()},
        {"two, view only", {box, text}, 0, 1, 1, 0, 0, 0, 0, 0, grouping.c_str()},
        {"a link, view only", {link}, 0, 1, 0, 0, 0, 0, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view_->put_CanEdit(c.can_edit);
        view_->command_selection() = c.selected;
        EXPECT_EQ(flag(&ITablonView::get_CanMoveBack), c.back);
        EXPECT_EQ(flag(&ITablonView::get_CanMoveToBack), c.back);
        EXPECT_EQ(flag(&ITablonView::get_CanMoveFront), c.front);
        EXPECT_EQ(flag(&ITablonView::get_CanMoveToFront), c.front);
        EXPECT_EQ(flag(&ITablonView::get_CanGroup), c.group);
        EXPECT_EQ(flag(&ITablonView::get_CanProperty), c.property);
        EXPECT_EQ(flag(&ITablonView::get_CanDelete), c.remove);
        EXPECT_EQ(flag(&ITablonView::get_CanCutCopy), c.remove);
        EXPECT_EQ(flag(&ITablonView::get_CanFitSize), c.fit);
        EXPECT_EQ(flag(&ITablonView::get_CanNavigate), c.navigate);
        BSTR shown = reinterpret_cast<BSTR>(1);
        EXPECT_EQ(view_->GetGroupText(&shown), S_OK);
        if (c.group_text)
            EXPECT_EQ(std::u16string(shown ? shown : u"(null)"), c.group_text);
        else
            EXPECT_EQ(shown, nullptr);
        SysFreeString(shown);
    }
    view_->command_selection().clear();
    view_->Detach();
    LONG can = 5;
    EXPECT_EQ(view_->get_CanNavigate(&can), E_FAIL) << "no form";
    EXPECT_EQ(view_->OnMoveBack(), E_FAIL);
    EXPECT_EQ(view_->OnObjectGroup(), E_FAIL);
    EXPECT_EQ(view_->SelectAll(), E_NOINTERFACE);
}

// Each z-order command on a selection whose one object is already at that end: that object
// stays and adds no step, the other moves and its move is undone and redone.
TEST_F(TablonEditTest, ZOrderRunsWithAnObjectAlreadyAtTheEnd)
{
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    IUnknown* a = add(4);
    IUnknown* b = add(4);
    IUnknown* c = add(4);
    IUnknown* d = add(4);
    const std::vector<IUnknown*> start{a, b, c, d};
    struct Case {
        const char* what;
        HRESULT (STDMETHODCALLTYPE ITablonView::*command)();
        std::vector<IUnknown*> selected;
        std::vector<IUnknown*> after;
        const char16_t* undo_text;
    };
    const Case cases[] = {
        {"back",
         &ITablonView::OnMoveBack,
         {a, c},
         {a, c, b, d},
         u"元に戻す(&U) 書式要素を背面へ移動する\n背面へ移動\tCtrl+Z"},
        {"to the back",
         &ITablonView::OnMoveToBack,
         {a, c},
         {c, a, b, d},
         u"元に戻す(&U) 書式要素を最背面へ移動する\n最背面へ移動\tCtrl+Z"},
        {"front",
         &ITablonView::OnMoveFront,
         {b, d},
         {a, c, b, d},
         u"元に戻す(&U) 書式要素を前面へ移動する\n前面へ移動\tCtrl+Z"},
        {"to the front",
         &ITablonView::OnMoveToFront,
         {d, b},
         {a, c, d, b},
         u"元に戻す(&U) 書式要素を最前面へ移動する\n最前面へ移動\tCtrl+Z"},
        {"to the back, two moving", &ITablonView::OnMoveToBack, {c, d}, {d, c, a, b}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view_->command_selection() = c.selected;
        ASSERT_EQ((view_.get()->*c.command)(), S_OK);
        EXPECT_EQ(order(), c.after);
        if (c.undo_text) {
            EXPECT_EQ(undo_text(), c.undo_text);
        }
        ASSERT_EQ(view_->Undo(), S_OK);
        EXPECT_EQ(order(), start);
        ASSERT_EQ(view_->Redo(), S_OK);
        EXPECT_EQ(order(), c.after);
        ASSERT_EQ(view_->Undo(), S_OK);
    }
    // Only the back-most object selected: nothing may move back.
    select({a});
    EXPECT_EQ(view_->OnMoveBack(), E_FAIL);
    EXPECT_EQ(view_->OnMoveToBack(), E_FAIL);
    // Everything selected: nothing may move at all.
    select({a, b, c, d});
    EXPECT_EQ(view_->OnMoveToFront(), E_FAIL);
    EXPECT_EQ(order(), start);
}

TEST_F(TablonEditTest, GroupingIsUndoneWithTheMembersBackAtTheEndAndSelected)
{
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    IUnknown* a = add(4, RECT{100, 50, 200, 150});
    IUnknown* b = add(4);
    IUnknown* line = add(3, RECT{400, 300, 250, 20});  // a line drawn right to left, bottom up
    IUnknown* d = add(4);
    select({a, line});
    ASSERT_EQ(view_->OnObjectGroup(), S_OK);
    ASSERT_EQ(view_->command_selection().size(), 1u);
    IUnknown* group = view_->command_selection().front();
    EXPECT_EQ(order(), (std::vector<IUnknown*>{b, d, group}));
    EXPECT_TRUE(position(group) == (RECT{100, 20, 400, 300})) << text_of(position(group));
    LONG out = 0;
    draw(group)->get_RemoveDoc(&out);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(undo_text(), u"元に戻す(&U) 書式要素のグループ化\tCtrl+Z");
    const ULONG in_group = refs(a);
    ULONG in_form = 0;  // once the first undo put the member back

    // Each way the member's reference passes between the form and the group: none is lost or
    // added, round after round (the steps keep theirs throughout).
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(view_->Undo(), S_OK);
        EXPECT_EQ(order(), (std::vector<IUnknown*>{b, d, a, line}));
        auto selected = view_->command_selection();
        std::sort(selected.begin(), selected.end());
        std::vector<IUnknown*> expected{a, line};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(selected, expected);
        if (round == 0) in_form = refs(a);
        EXPECT_EQ(refs(a), in_form);
        ASSERT_EQ(view_->Redo(), S_OK);
        EXPECT_EQ(order(), (std::vector<IUnknown*>{b, d, group}));
        EXPECT_EQ(view_->command_selection(), std::vector<IUnknown*>{group});
        EXPECT_EQ(refs(a), in_group);
    }
}

TEST_F(TablonEditTest, UngroupingPutsTheMembersAtTheGroupsPlaceAndUndoBringsTheGroupBack)
{
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    IUnknown* a = add(4);
    IUnknown *first = nullptr, *second = nullptr;
    IUnknown* group = add_group(&first, &second);
    IUnknown* b = add(4);
    select({group});
    ASSERT_EQ(view_->OnObjectGroup(), S_OK);
    EXPECT_EQ(order(), (std::vector<IUnknown*>{a, first, second, b}));
    EXPECT_EQ(view_->command_selection(), (std::vector<IUnknown*>{first, second}));
    EXPECT_EQ(undo_text(), u"元に戻す(&U) 書式要素の非グループ化\tCtrl+Z");
    const ULONG in_form = refs(first);
    ULONG in_group = 0;  // once the first undo put the group back

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(view_->Undo(), S_OK);
        EXPECT_EQ(order(), (std::vector<IUnknown*>{a, group, b}));
        EXPECT_EQ(view_->command_selection(), std::vector<IUnknown*>{group});
        LONG out = 0;
        draw(group)->get_RemoveDoc(&out);
        EXPECT_EQ(out, 1);
        if (round == 0) in_group = refs(first);
        EXPECT_EQ(refs(first), in_group);
        ASSERT_EQ(view_->Redo(), S_OK);
        EXPECT_EQ(order(), (std::vector<IUnknown*>{a, first, second, b}));
        EXPECT_EQ(refs(first), in_form);
    }
    // One object that is no group: grouping does nothing.
    select({a});
    EXPECT_EQ(view_->OnObjectGroup(), S_OK);
    EXPECT_EQ(order(), (std::vector<IUnknown*>{a, first, second, b}));
}

TEST_F(TablonEditTest, DeletingAMixedSelectionKeepsTheSystemAreaAndUndoPutsEachBackInPlace)
{
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    IUnknown* area = add(10);
    draw(area)->put_System(1);
    draw(area)->put_SysID(0);
    IUnknown* a = add(4);
    IUnknown* b = add(8);
    IUnknown* c = add(6);
    const std::vector<IUnknown*> start{area, a, b, c};
    select({c, area, a});
    ASSERT_EQ(view_->OnDelete(), S_OK);
    EXPECT_EQ(order(), (std::vector<IUnknown*>{area, b}));
    EXPECT_TRUE(view_->command_selection().empty());
    EXPECT_EQ(undo_text(), u"元に戻す(&U) 書式要素の削除\tCtrl+Z");
    ASSERT_EQ(view_->Undo(), S_OK);
    EXPECT_EQ(order(), start);
    const ULONG in_form = refs(a);
    auto selected = view_->command_selection();
    std::sort(selected.begin(), selected.end());
    std::vector<IUnknown*> expected{a, c};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected);
    ASSERT_EQ(view_->Redo(), S_OK);
    EXPECT_EQ(order(), (std::vector<IUnknown*>{area, b}));
    ASSERT_EQ(view_->Undo(), S_OK);
    EXPECT_EQ(order(), start);
    EXPECT_EQ(refs(a), in_form) << "the step gave its reference back to the form";
}

// Objects selected in the order A, B, C are aligned with C, the most recently selected.
TEST_F(TablonEditTest, DoLayoutAlignsWithTheLastSelectedByEachCode)
{
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    const RECT ra{100, 100, 300, 200}, rb{400, 300, 500, 350}, rc{250, 500, 650, 700};
    IUnknown* a = add(4, ra);
    IUnknown* b = add(4, rb);
    IUnknown* c = add(4, rc);
    struct Case {
        SHORT code;
        RECT a, b;
    };
    const Case cases[] = {
        {0, {250, 100, 450, 200}, {250, 300, 350, 350}}, {1, {350, 100, 550, 200}, rb},
        {2, {450, 100, 650, 200}, {550, 300, 650, 350}}, {3, {100, 500, 300, 600}, {400, 500, 500, 550}},
        {4, {100, 550, 300, 650}, {400, 575, 500, 625}}, {5, {100, 600, 300, 700}, {400, 650, 500, 700}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        select({a, b, c});
        ASSERT_EQ(view_->DoLayout(k.code), S_OK);
        EXPECT_TRUE(position(a) == k.a) << text_of(position(a));
        EXPECT_TRUE(position(b) == k.b) << text_of(position(b));
        EXPECT_TRUE(position(c) == rc);
        EXPECT_EQ(undo_text(), u"元に戻す(&U) 書式要素の作成/追加\tCtrl+Z");
        // The alignment is one action that can be undone and redone.
        ASSERT_EQ(view_->Undo(), S_OK);
        EXPECT_TRUE(position(a) == ra) << text_of(position(a));
        EXPECT_TRUE(position(b) == rb) << text_of(position(b));
        ASSERT_EQ(view_->Redo(), S_OK);
        EXPECT_TRUE(position(a) == k.a);
        ASSERT_EQ(view_->Undo(), S_OK);
    }
    // Halves truncate towards zero, also left of the paper.
    EXPECT_EQ(tablonpane::layout_offset(1, RECT{-5, 0, 0, 10}, RECT{100, 0, 300, 10})->x, -202);

    const int top = view_->command_history().top();
    select({a, b});
    EXPECT_EQ(view_->DoLayout(6), E_INVALIDARG);
    EXPECT_EQ(view_->DoLayout(-1), E_INVALIDARG);
    select({a});
    EXPECT_EQ(view_->DoLayout(1), S_FALSE);
    // Already aligned: nothing moves and nothing is recorded.
    RECT same = ra;
    draw(b)->SetPosition(&same);
    select({a, b});
    EXPECT_EQ(view_->DoLayout(0), S_OK);
    EXPECT_EQ(view_->command_history().top(), top);
}

TEST_F(TablonEditTest, FittingToTheTextIsOneActionUndone)
{
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    const RECT start{100, 100, 1500, 900};
    IUnknown* text = add(8, start);
    BSTR words = SysAllocString(u"工程表");
    draw(text)->put_Text(words);
    SysFreeString(words);
    IUnknown* box = add(4);
    select({text, box});
    EXPECT_EQ(flag(&ITablonView::get_CanFitSize), 1);
    ASSERT_EQ(view_->OnTextFitSize(), S_OK);
    const RECT fitted = position(text);
    EXPECT_FALSE(fitted == start) << text_of(fitted);
    EXPECT_EQ(fitted.left, start.left);
    EXPECT_EQ(fitted.top, start.top);
    EXPECT_EQ(view_->command_history().top(), 0);
    ASSERT_EQ(view_->Undo(), S_OK);
    EXPECT_TRUE(position(text) == start) << text_of(position(text));
    ASSERT_EQ(view_->Redo(), S_OK);
    EXPECT_TRUE(position(text) == fitted);
}

TEST_F(TablonEditTest, ThePropertySheetIsOneActionAndTwoObjectsOnlyBeep)
{
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    const RECT start{10, 20, 30, 40}, edited{50, 60, 70, 80};
    IUnknown* a = add(4, start);
    IUnknown* b = add(4);
    int shown = 0;
    HRESULT answer = S_OK;
    // The sheet stands for the user, who moves the object on it.
    tablonstore::SetDrawSheetFrameForTests(
        [&](HWND, LPCOLESTR, IUnknown** objects, ULONG count, const CLSID*, ULONG, IUnknown*, LPCOLESTR, LPCOLESTR) {
            ++shown;
            if (FAILED(answer)) return answer;
            EXPECT_EQ(count, 1u);
            ComPtr<IQDrawObj> draw;
            objects[0]->QueryInterface(IID_IQDrawObj, draw.put_void());
            RECT r = edited;
            draw->SetPosition(&r);
            return S_OK;
        });
    select({a, b});
    EXPECT_EQ(view_->OnProperty(nullptr), S_OK);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(ui->beeps.size(), 1u);
    EXPECT_EQ(view_->command_history().top(), -1);

    select({a});
    ASSERT_EQ(view_->OnProperty(nullptr), S_OK);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(position(a) == edited);
    EXPECT_EQ(undo_text(), u"元に戻す(&U) 書式要素の移動/変更\tCtrl+Z");
    ASSERT_EQ(view_->Undo(), S_OK);
    EXPECT_TRUE(position(a) == start) << text_of(position(a));

    // A sheet that cannot be shown changes nothing and records nothing; later actions commit.
    answer = E_FAIL;
    const int top = view_->command_history().top();
    EXPECT_EQ(view_->OnProperty(nullptr), E_FAIL);
    EXPECT_EQ(view_->command_history().top(), top);
    EXPECT_FALSE(view_->command_history().IsNested());
}

// The host's bracket around its own change of an object: one action, the object's state before
// and after.
TEST_F(TablonEditTest, TheHostsBracketIsOneAction)
{
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    IUnknown* a = add(4, RECT{0, 0, 10, 10});
    ASSERT_EQ(view_->put_Semapho(1, a), S_OK);
    draw(a)->put_LineWidth(40);
    RECT r{5, 5, 50, 50};
    draw(a)->SetPosition(&r);
    ASSERT_EQ(view_->put_Semapho(0, a), S_OK);
    EXPECT_EQ(view_->command_history().top(), 0);
    ASSERT_EQ(view_->Undo(), S_OK);
    SHORT width = 0;
    draw(a)->get_LineWidth(&width);
    EXPECT_NE(width, 40);
    EXPECT_TRUE(position(a) == (RECT{0, 0, 10, 10}));
    ASSERT_EQ(view_->Redo(), S_OK);
    draw(a)->get_LineWidth(&width);
    EXPECT_EQ(width, 40);
}

TEST_F(TablonEditTest, SelectAllTakesEveryEditableObjectInOrder)
{
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    IUnknown* a = add(4);
    IUnknown* locked = add(4);
    draw(locked)->put_WithEdit(0);
    IUnknown* b = add(6);
    select({b});
    ASSERT_EQ(view_->SelectAll(), S_OK);
    EXPECT_EQ(view_->command_selection(), (std::vector<IUnknown*>{a, b}));
    EXPECT_EQ(view_->command_history().top(), -1) << "selecting records nothing";
}

// With the host's engine each command is one whole-document commit, and the view keeps nothing.
TEST_F(TablonEditTest, WithTheHostsEngineEachCommandIsOneFullCommit)
{
    auto host = tablonpane_test::Engine::make();
    host->form = form_.query<IUnknown>();
    ASSERT_EQ(view_->Attach(static_cast<IQCmdProc*>(host.get())), S_OK);
    IUnknown* a = add(4, RECT{0, 0, 100, 100});
    IUnknown* b = add(4, RECT{300, 300, 400, 400});
    IUnknown* c = add(4, RECT{500, 0, 600, 100});
    // Selecting everything takes the form's objects, not the host's.
    ASSERT_EQ(view_->SelectAll(), S_OK);
    EXPECT_EQ(view_->command_selection(), (std::vector<IUnknown*>{a, b, c}));
    EXPECT_EQ(host->full_commits, 0);
    struct Case {
        const char* what;
        std::vector<IUnknown*> selected;
        HRESULT (*run)(ITablonView*);
    };
    const Case cases[] = {
        {"back", {c}, [](ITablonView* v) { return v->OnMoveBack(); }},
        {"to the front", {a, b}, [](ITablonView* v) { return v->OnMoveToFront(); }},
        {"align", {a, b}, [](ITablonView* v) { return v->DoLayout(3); }},
        {"group", {a, b}, [](ITablonView* v) { return v->OnObjectGroup(); }},
        {"ungroup", {}, [](ITablonView* v) { return v->OnObjectGroup(); }},
        {"fit", {a}, [](ITablonView* v) { return v->OnTextFitSize(); }},
        {"bracket",
         {c},
         [](ITablonView* v) {
             IUnknown* obj = nullptr;
             v->Selections(0, &obj);
             v->put_Semapho(1, obj);
             return v->put_Semapho(0, obj);
         }},
        {"delete", {a, c}, [](ITablonView* v) { return v->OnDelete(); }},
    };
    int commits = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (!k.selected.empty()) view_->command_selection() = k.selected;
        ASSERT_EQ(k.run(view_.get()), S_OK);
        EXPECT_EQ(host->full_commits, ++commits);
        EXPECT_EQ(flag(&ITablonView::get_CanUndo), 0);
        EXPECT_FALSE(view_->command_history().IsNested());
    }
    EXPECT_EQ(order(), std::vector<IUnknown*>{b});
    view_->Detach();
}

// Random walks of paper changes, select-all, deletions, undos and redos, each step checked against
// a model: the stack of the form's states that the actions so far should give (its JSON), with
// the position of the current one. An action that changes the form drops the states above the
// current one and pushes its own; an undo and a redo give back exactly the state below or above;
// select-all and a deletion of nothing change nothing and keep the redo list. Walks from seed 41
// on also group and ungroup; undoing a grouping appends the members to the form, so those walks
// compare the form's objects regardless of their order.
TEST_F(TablonEditTest, RandomPaperDeleteUndoRedoWalksGiveBackTheModelsStates)
{
    bool with_groups = false;
    const auto json = [this, &with_groups] {
        auto form = static_cast<tablonstore::CTablonDocument*>(form_.get())->json_value();
        if (with_groups) std::sort(form["objs"].begin(), form["objs"].end());
        return form.dump();
    };
    // The walk alternates between A3 and A4 landscape (width, height).
    constexpr LONG kA3[2] = {4200, 2970};
    constexpr LONG kA4[2] = {2970, 2100};
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        with_groups = seed > 40;
        TearDown();
        SetUp();
        ASSERT_EQ(view_->Attach(form_.get()), S_OK);
        for (int i = 0; i < 8; ++i) {
            IUnknown* text = add(i % 2 ? 8 : 4, RECT{100 * i, 50 * i, 100 * i + 400, 50 * i + 120});
            BSTR words = SysAllocString(u"見出し");
            draw(text)->put_Text(words);
            SysFreeString(words);
        }
        std::vector<std::string> states{json()};
        std::size_t at = 0;
        std::string steps;
        std::uint32_t state = seed * 2654435761u;
        const auto next = [&state](std::uint32_t n) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % n;
        };
        for (int step = 0; step < 60; ++step) {
            const auto action = next(with_groups ? 6 : 5);
            const std::string before = json();
            const SHORT count_before = [this] {
                SHORT n = 0;
                form_->GetElemCount(&n);
                return n;
            }();
            if (action == 0) {
                steps += " paper";
                LONG width = 0;
                form_->get_PaperWidth(&width);
                const LONG* to = width == kA3[0] ? kA4 : kA3;
                ASSERT_EQ(view_->SetAspect(to[0], to[1], static_cast<LONG>(next(2))), S_OK);
                EXPECT_EQ(order().size(), static_cast<std::size_t>(count_before)) << steps;
                states.resize(at + 1);
                states.push_back(json());
                ++at;
            } else if (action == 1) {
                steps += " all";
                ASSERT_EQ(view_->SelectAll(), S_OK);
                EXPECT_TRUE(json() == before) << steps;
            } else if (action == 2) {
                steps += " delete";
                const std::size_t selected = view_->command_selection().size();
                ASSERT_EQ(view_->OnDelete(), S_OK);
                EXPECT_EQ(order().size(), count_before - selected) << steps;
                if (selected > 0) {
                    states.resize(at + 1);
                    states.push_back(json());
                    ++at;
                } else {
                    EXPECT_TRUE(json() == before) << steps;
                }
            } else if (action == 5) {
                // Grouping the selection, or ungrouping a group selected alone.
                const std::size_t selected = view_->command_selection().size();
                SHORT kind = 0;
                if (selected == 1) draw(view_->command_selection().front())->get_Type(&kind);
                const bool group_alone = kind == 15;
                steps += selected > 1 ? " group" : group_alone ? " ungroup" : " group-nothing";
                if (selected == 0) continue;
                ASSERT_EQ(view_->OnObjectGroup(), S_OK);
                if (selected > 1 || group_alone) {
                    states.resize(at + 1);
                    states.push_back(json());
                    ++at;
                } else {
                    EXPECT_TRUE(json() == before) << steps;
                }
            } else if (action == 3) {
                steps += " undo";
                EXPECT_EQ(view_->Undo(), at > 0 ? S_OK : S_FALSE) << steps;
                if (at > 0) --at;
                EXPECT_TRUE(json() == states[at]) << steps << "\n"
                                                  << order().size() << " objects, expected:\n"
                                                  << states[at];
            } else {
                steps += " redo";
                EXPECT_EQ(view_->Redo(), at + 1 < states.size() ? S_OK : S_FALSE) << steps;
                if (at + 1 < states.size()) ++at;
                EXPECT_TRUE(json() == states[at]) << steps << "\n"
                                                  << order().size() << " objects, expected:\n"
                                                  << states[at];
            }
            EXPECT_EQ(flag(&ITablonView::get_CanUndo), at > 0 ? 1 : 0) << steps;
            EXPECT_EQ(flag(&ITablonView::get_CanRedo), at + 1 < states.size() ? 1 : 0) << steps;
            if (HasFailure()) return;
        }
    }
}

// A group dissolved and then a paper change undone: the form's members are reloaded ones, and
// undoing the ungrouping takes those out again into the group, leaving no copies behind.
TEST_F(TablonEditTest, UndoingAnUngroupingAfterAPaperUndoLeavesNoCopies)
{
    ASSERT_EQ(view_->Attach(form_.get()), S_OK);
    for (LONG left : {0, 300, 600})
        add(4, RECT{left, 0, left + 200, 100});
    const auto json = [this] { return static_cast<tablonstore::CTablonDocument*>(form_.get())->json_value().dump(); };
    ASSERT_EQ(view_->SelectAll(), S_OK);
    ASSERT_EQ(view_->OnObjectGroup(), S_OK);
    ASSERT_EQ(order().size(), 1u);
    const std::string grouped = json();
    ASSERT_EQ(view_->OnObjectGroup(), S_OK);  // the group is selected alone: ungrouped
    ASSERT_EQ(order().size(), 3u);
    ASSERT_EQ(view_->SetAspect(4200, 2970, 1), S_OK);
    ASSERT_EQ(view_->Undo(), S_OK);  // the paper: the form reloaded
    ASSERT_EQ(view_->Undo(), S_OK);  // the ungrouping
    EXPECT_EQ(order().size(), 1u);
    EXPECT_TRUE(json() == grouped) << json();
    ASSERT_EQ(view_->Redo(), S_OK);
    ASSERT_EQ(view_->Redo(), S_OK);
    ASSERT_EQ(view_->Undo(), S_OK);
    ASSERT_EQ(view_->Undo(), S_OK);
    EXPECT_TRUE(json() == grouped) << json();
}

}  // namespace
