// The selection of several draw objects: the values they share, what a rebuild keeps, the
// members that pass a value on, the ones that answer without doing anything, and dispatch.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "multisel_fakes.h"
#include "tablon_view_multisel.h"

namespace {

using apps_common::CMultiSelDrawObj;
using multisel_fake::StandInDraw;
using multisel_fake::StandInView;
using platform::ComPtr;

// Copies a returned string and frees it, so the pointer must not be used afterwards. Null and
// zero-length strings both come back empty; a test that cares about the difference must check the
// pointer first.
std::u16string take(BSTR s)
{
    std::u16string out = s ? std::u16string(s, SysStringLen(s)) : std::u16string();
    SysFreeString(s);
    return out;
}

// Each test gets its own view, record and two objects, so fields and counters start from their
// defaults. Tests write fields on a_ and b_ directly to change an object behind the record's back,
// and go through face() to act as a caller of the selection.
class MultiSel : public ::testing::Test {
protected:
    void SetUp() override
    {
        view_ = StandInView::make();
        sel_ = CMultiSelDrawObj::make();
        sel_->SetView(view_.get());
        a_ = StandInDraw::make();
        b_ = StandInDraw::make();
    }
    // The view selects the objects and the record rebuilds from it.
    void select(std::initializer_list<StandInDraw*> objects)
    {
        view_->selection.clear();
        for (StandInDraw* o : objects)
            view_->selection.push_back(static_cast<IQDrawObj*>(o));
        // Ends with a rebuilt record that answers from kept values when several objects are
        // selected. Tests that want the objects read live call MarkDirty once more after this.
        sel_->MarkDirty();
        sel_->UpdateSelection();
    }
    IQDrawObj& face() { return *sel_; }

    // Members are destroyed in reverse order, so sel_ lets go of the record before view_ lets go
    // of the view it was given.
    ComPtr<StandInView> view_;
    ComPtr<CMultiSelDrawObj> sel_;
    ComPtr<StandInDraw> a_, b_;
};

TEST_F(MultiSel, ASharedValueIsKeptUntilTheRecordIsMarkedDirty)
{
    a_->frame = b_->frame = 0x123456;
    select({a_.get(), b_.get()});
    EXPECT_FALSE(sel_->dirty());
    EXPECT_EQ(sel_->count(), 2);
    OLE_COLOR color = 0;
    EXPECT_EQ(face().get_FrameColor(&color), S_OK);
    EXPECT_EQ(color, 0x123456u);

    // One object changes through its own face: the record still answers what it kept.
    a_->put_FrameColor(0x00FF00);
    EXPECT_EQ(face().get_FrameColor(&color), S_OK);
    EXPECT_EQ(color, 0x123456u);
    // Marked dirty it reads the objects, which now differ.
    sel_->MarkDirty();
    EXPECT_EQ(face().get_FrameColor(&color), S_FALSE);
    // The record is still dirty, because reading while dirty keeps nothing. This direct change
    // therefore shows in the next call without another MarkDirty.
    b_->frame = 0x00FF00;
    EXPECT_EQ(face().get_FrameColor(&color), S_OK);
    EXPECT_EQ(color, 0x00FF00u);
}

TEST_F(MultiSel, ValuesThatDifferAnswerSFalseAndTheRebuildKeepsNoName)
{
    a_->name = u"左";
    b_->name = u"右";
    a_->back = 0x111111;
    b_->back = 0x222222;
    select({a_.get(), b_.get()});
    sel_->MarkDirty();  // the objects read on every call
    BSTR name = nullptr;
    EXPECT_EQ(face().get_Name(&name), S_FALSE);  // dirty: read from the objects
    // The dirty path leaves the pointer null, so there is nothing to free before the variable is
    // used again.
    EXPECT_EQ(name, nullptr);
    sel_->UpdateSelection();
    EXPECT_EQ(face().get_Name(&name), S_FALSE);
    EXPECT_EQ(take(name), u"");
    OLE_COLOR back = 0;
    // The result code alone tells that the colours differ, since the output is filled in either
    // way.
    EXPECT_EQ(face().get_BackColor(&back), S_FALSE);
    EXPECT_EQ(back, 0x111111u);  // the first element's, which a toggle starts from

    // The same name is kept, as a copy of its own.
    b_->name = u"左";
    // A new rebuild is needed: the record is clean here and would go on answering with the missing
    // name it kept.
    select({a_.get(), b_.get()});
    EXPECT_EQ(face().get_Name(&name), S_OK);
    EXPECT_EQ(take(name), u"左");
}

TEST_F(MultiSel, ADateWithATextObjectSharesNoDateAndKeepsNoDateFormat)
{
    a_->type = 9;
    a_->date = 46000;
    b_->type = 8;
    b_->date = 46000;
    b_->with_text = 1;
    select({a_.get(), b_.get()});
    sel_->MarkDirty();  // the objects read on every call
    DATE date = 1;
    // Both objects hold 46000, so the refusal comes from the second object's kind and not from
    // comparing the numbers.
    EXPECT_EQ(face().get_Date(&date), S_FALSE);
    sel_->UpdateSelection();
    EXPECT_EQ(face().get_Date(&date), S_FALSE);
    BSTR format = nullptr;
    EXPECT_EQ(face().get_DateFormat(&format), S_FALSE);
    EXPECT_EQ(take(format), u"");

    // Two dates of one day share it and their format.
    b_->type = 9;
    // The second object still has with_text set to 1; changing its type to 9 is enough for the
    // date to be shared once the record is rebuilt.
    select({a_.get(), b_.get()});
    EXPECT_EQ(face().get_Date(&date), S_OK);
    EXPECT_EQ(date, 46000);
    EXPECT_EQ(face().get_DateFormat(&format), S_OK);
    EXPECT_EQ(take(format), u"%Y/%mm/%dd");
}

TEST_F(MultiSel, ThePositionIsTheUnionNotKeptWhileDirtyAndKeptAfterARebuild)
{
    a_->position = RECT{100, 200, 300, 260};
    b_->position = RECT{250, 50, 400, 220};
    select({a_.get(), b_.get()});
    sel_->MarkDirty();  // the objects read on every call
    RECT r{};
    // While dirty the union is still computed and written out, but it comes with S_FALSE.
    EXPECT_EQ(face().GetPosition(&r), S_FALSE);
    // Left is min(100, 250) = 100, top min(200, 50) = 50, right max(300, 400) = 400 and bottom
    // max(260, 220) = 260.
    EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), (std::array<LONG, 4>{100, 50, 400, 260}));
    sel_->UpdateSelection();
    // Cleared so that the second comparison cannot pass on the numbers left by the first call.
    r = {};
    EXPECT_EQ(face().GetPosition(&r), S_OK);
    EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), (std::array<LONG, 4>{100, 50, 400, 260}));
}

TEST_F(MultiSel, TheTypeIsZeroAndTheSystemFlagFollowsAnySystemObject)
{
    a_->type = 8;
    b_->type = 9;
    select({a_.get(), b_.get()});
    // Starts at a value other than 0 to prove that the call writes it. Types 8 and 9 differ, yet
    // the answer is S_OK with 0 and not S_FALSE as for other mixed values.
    SHORT type = 5;
    EXPECT_EQ(face().get_Type(&type), S_OK);
    EXPECT_EQ(type, 0);
    LONG system = 1;
    EXPECT_EQ(face().get_System(&system), S_FALSE);

    b_->system = 1;
    b_->name = u"表題";
    select({a_.get(), b_.get()});
    // One system object out of two is enough, so this flag is not compared for equality like the
    // other values.
    EXPECT_EQ(face().get_System(&system), S_OK);
    EXPECT_EQ(system, 1);
    // With a system object among them no texts are kept, not even a shared name.
    a_->name = b_->name;
    select({a_.get(), b_.get()});
    BSTR name = nullptr;
    EXPECT_EQ(face().get_Name(&name), S_FALSE);
    // Accepts null as well, so it is right whichever form the missing name takes.
    SysFreeString(name);
}

TEST_F(MultiSel, OneSelectedObjectIsEditedItselfAndTheRecordStaysDirty)
{
    // The rebuild inside select does not clear the dirty state for a single object, as
    // QueryDrawObj hands out that object itself and not the record.
    select({a_.get()});
    EXPECT_TRUE(sel_->dirty());
    ComPtr<IQDrawObj> edited;
    ASSERT_EQ(sel_->QueryDrawObj(edited.put()), S_OK);
    EXPECT_EQ(edited.get(), static_cast<IQDrawObj*>(a_.get()));

    select({a_.get(), b_.get()});
    ASSERT_EQ(sel_->QueryDrawObj(edited.put()), S_OK);
    EXPECT_EQ(edited.get(), static_cast<IQDrawObj*>(sel_.get()));

    select({});
    // The output is nulled on failure, so the record returned by the previous query does not
    // linger in the pointer.
    EXPECT_EQ(sel_->QueryDrawObj(edited.put()), E_NOINTERFACE);
    EXPECT_EQ(edited.get(), nullptr);
}

TEST_F(MultiSel, SettersPassOnAndMarkDirtyFontSettersRedrawEachAndKeepWhatWasKept)
{
    a_->font_size = 9;
    b_->font_size = 9;
    select({a_.get(), b_.get()});
    EXPECT_EQ(face().put_LineWidth(15), S_OK);
    EXPECT_EQ(a_->line_width, 15);
    EXPECT_EQ(b_->line_width, 15);
    EXPECT_TRUE(sel_->dirty());

    // Clears the dirty state left by the width and keeps font size 9, so the checks below show the
    // effect of the font setter alone.
    sel_->UpdateSelection();
    EXPECT_EQ(face().put__fontSize(12), S_OK);
    EXPECT_EQ(a_->font_size, 12);
    EXPECT_EQ(b_->cache_updates, 1);
    EXPECT_FALSE(sel_->dirty());
    SHORT size = 0;
    EXPECT_EQ(face().get__fontSize(&size), S_OK);
    EXPECT_EQ(size, 9);  // kept until marked dirty
}

// The two programs' records differ in the font members only; both start with the design tab to
// be opened.
TEST_F(MultiSel, EachProgramChoosesHowTheFontMembersReachTheObjects)
{
    using apps_common::MultiSelProgram;
    // Expected counts are for each object, not totals over the three. The dirty state is read
    // once, after both font calls.
    const struct {
        MultiSelProgram program;
        int cache_updates;  // after _fontBold on three objects
        int font_puts;      // after put_TextFont
        bool dirty_after_font;
    } rows[] = {
        {MultiSelProgram::schedule_editor, 1, 0, false},
        {MultiSelProgram::form_editor, 0, 1, true},
    };
    for (const auto& row : rows) {
        // The enum is turned into a number so that a failure message can print which program was
        // running.
        const int program = static_cast<int>(row.program);
        // A record takes its program when it is made, so each row needs its own instead of the
        // fixture's.
        auto sel = CMultiSelDrawObj::make(row.program);
        EXPECT_TRUE(sel->design_tab_pending()) << program;
        sel->SetView(view_.get());
        ComPtr<StandInDraw> c = StandInDraw::make();
        view_->selection = {static_cast<IQDrawObj*>(a_.get()), static_cast<IQDrawObj*>(b_.get()),
                            static_cast<IQDrawObj*>(c.get())};
        sel->MarkDirty();
        sel->UpdateSelection();
        // These two objects live through both rows and would carry counts over; the third is made
        // anew in each row and starts at zero.
        a_->cache_updates = b_->cache_updates = 0;
        a_->font_puts = b_->font_puts = 0;
        IQDrawObj& f = *sel;
        EXPECT_EQ(f.put__fontBold(1), S_OK) << program;
        for (StandInDraw* o : {a_.get(), b_.get(), c.get()}) {
            EXPECT_EQ(o->bold, 1) << program;
            EXPECT_EQ(o->cache_updates, row.cache_updates) << program;
        }
        EXPECT_EQ(f.put_TextFont(nullptr), S_OK) << program;
        EXPECT_EQ(c->font_puts, row.font_puts) << program;
        EXPECT_EQ(sel->dirty(), row.dirty_after_font) << program;
        // Objects that answer no font have no common one.
        IFontDisp* font = nullptr;
        EXPECT_EQ(f.get_TextFont(&font), S_FALSE) << program;
        EXPECT_EQ(font, nullptr);
    }
}

// Every kind of member, with the view and without it.
TEST_F(MultiSel, TheStubsAnswerByKindWithAndWithoutAView)
{
    select({a_.get(), b_.get()});
    IQDrawObj& f = face();
    RECT r{};
    IUnknown* unk = nullptr;
    IFontDisp* font = nullptr;
    // Calls are stored as functions so that the same rows run twice, first with the view and then
    // without it. They share r, unk and font by reference and run in table order, so a row may see
    // what an earlier one did to the record or the objects.
    const struct {
        const char* name;
        std::function<HRESULT()> call;
        HRESULT with_view, without;
    } rows[] = {
        {"ShowProperty", [&] { return f.ShowProperty(nullptr); }, S_OK, S_FALSE},
        {"MoveTo", [&] { return f.MoveTo(&r); }, S_OK, S_FALSE},
        {"RemoveAllGroupMember", [&] { return f.RemoveAllGroupMember(); }, S_OK, S_FALSE},
        {"put_TextFont", [&] { return f.put_TextFont(nullptr); }, S_OK, S_FALSE},
        {"SetPosition", [&] { return f.SetPosition(&r); }, E_NOTIMPL, S_FALSE},
        {"Clone", [&] { return f.Clone(&unk); }, E_NOTIMPL, S_FALSE},
        {"put_Type", [&] { return f.put_Type(4); }, E_NOTIMPL, S_FALSE},
        {"SelectFont", [&] { return f.SelectFont(nullptr, 0, nullptr, nullptr); }, E_NOTIMPL, S_FALSE},
        {"get_TextFont", [&] { return f.get_TextFont(&font); }, S_FALSE, S_FALSE},
        {"get_Object", [&] { return f.get_Object(&unk); }, S_FALSE, S_FALSE},
        {"put_Object", [&] { return f.put_Object(nullptr); }, E_NOTIMPL, E_NOTIMPL},
        {"put_FrameColor", [&] { return f.put_FrameColor(0); }, S_OK, S_FALSE},
        {"put__fontBold", [&] { return f.put__fontBold(1); }, S_OK, S_FALSE},
        {"UpdateCache", [&] { return f.UpdateCache(); }, S_OK, S_FALSE},
        {"get_Type",
         [&] {
             // Left unset because only the result code is compared; the value must not be read
             // after a call that answers S_FALSE.
             SHORT t;
             return f.get_Type(&t);
         },
         S_OK, S_FALSE},
        {"GetPosition", [&] { return f.GetPosition(&r); }, S_FALSE, S_FALSE},
        {"get_FrameColor",
         [&] {
             OLE_COLOR c;
             return f.get_FrameColor(&c);
         },
         S_OK, S_FALSE},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.call(), row.with_view) << row.name;
    // Taken after the first pass, so the last check proves that put_FrameColor without a view no
    // longer reaches the object, whatever it answers.
    const int frame_puts = a_->frame_puts;
    sel_->SetView(nullptr);
    for (const auto& row : rows)
        EXPECT_EQ(row.call(), row.without) << row.name << " without a view";
    EXPECT_EQ(a_->frame_puts, frame_puts);
}

TEST_F(MultiSel, InvokeByDispatchIdReadsAndWritesTheSelection)
{
    a_->frame = b_->frame = 0x0000FF;
    select({a_.get(), b_.get()});
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(face().Invoke(9, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    VARIANT as_long;
    VariantInit(&as_long);
    // Converted first so that the check depends on the colour and not on which integer type the
    // record chose for the variant.
    ASSERT_EQ(VariantChangeType(&as_long, &result, 0, VT_I4), S_OK);
    EXPECT_EQ(as_long.lVal, 0x0000FF);

    // LineWidth (71) put by id reaches both objects.
    VARIANT width;
    VariantInit(&width);
    width.vt = VT_I2;
    width.iVal = 20;
    // Automation passes the new value of a property as an argument named DISPID_PROPERTYPUT, hence
    // one argument and one name in the structure below.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&width, &named, 1, 1};
    EXPECT_EQ(face().Invoke(71, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(a_->line_width, 20);
    EXPECT_EQ(b_->line_width, 20);

    // A mixed value is S_OK by dispatch; an unknown id fails.
    a_->back = 1;
    sel_->MarkDirty();
    VariantClear(&result);
    // The second object still has 0xFFFFFF against 1 here. Called directly, the getter would
    // answer S_FALSE; through Invoke a caller cannot learn from the result code that the values
    // differ.
    EXPECT_EQ(face().Invoke(10, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_TRUE(FAILED(face().Invoke(999, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr)));
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"LineWidth")};
    EXPECT_EQ(face().GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    // The name leads to the same id that the put above used, so both routes reach one property.
    EXPECT_EQ(id, 71);
    VariantClear(&result);
}

}  // namespace
