// The activity's drawing pages, offscreen in a page host over an activity of the fake layer
// with a box of its own: the values behind the lists both ways (a list left alone writes back
// what it read), the fill radios and their lists, the shadow and its offsets, an activity
// without a box and no activity at all, the owner-drawn items on the recording DC, and the line
// page over an activity without a line of its own.
#include <platform/gdi/devices.h>

#include <penline/ids.h>
#include <penline/iqrect2.h>
#include <string>

#include "act_bar_prop.h"
#include "page_host_fixture.h"

namespace schedra_test {
namespace {

using schedra::CActBarProp;
using schedra::CActNetProp;
using schedra::CProjAct;

// State of an activity's box, used both to build one and to read one back. Tests name just the
// fields they vary; the rest stay at a plain start: pattern 0, which the page shows as solid, ext
// -1 for no gradient or hatch chosen, no shadow, and a line of width 1.
struct BoxState {
    SHORT pattern = 0, ext = -1, x = 0, y = 0;
    VARIANT_BOOL shadow = VARIANT_FALSE;
    SHORT style = 0, width = 1;
};

// Opens a property page over one activity, drives its controls through window messages as a user
// would, and compares what Apply leaves on the activity and its box. No box is made in SetUp, so a
// test that needs one must call give_box before show, because the page takes its values when it
// opens.
class ActBarPropTest : public PageTestBase {
protected:
    void SetUp() override
    {
        PageTestBase::SetUp();
        act = layer->add_act(layer->add_node(2, 1, 1, kDay0 + 2), layer->add_node(9, 1, 1, kDay0 + 9));
    }
    // Gives the activity a box of its own with the fill, shadow and frame line.
    void give_box(const BoxState& s, OLE_COLOR fore = RGB(0, 0, 255))
    {
        // The helper returns void since the ASSERT macros end in a plain return; a failure here
        // leaves this function but does not by itself stop the calling test.
        ComPtr<IQRect2> made;
        CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IQRect2, made.put_void());
        ASSERT_TRUE(made);
        made->put_FillPattern(s.pattern);
        made->put_PatternExt(s.ext);
        made->put_IsShadow(s.shadow);
        made->put_ShadowOffsetX(s.x);
        made->put_ShadowOffsetY(s.y);
        made->put_LineStyle(s.style);
        made->put_LineWidth(s.width);
        made->put_ForeColor(fore);
        ASSERT_EQ(act->put_DrawAttribute(0, made.get()), S_OK);
    }
    ComPtr<IQRect2> box() const
    {
        // The box is reached by asking the activity itself for IQRect2, so the result is what the
        // activity answers now and not the object give_box once made. Without a box the pointer
        // stays null.
        ComPtr<IQRect2> b;
        act->controlling_unknown()->QueryInterface(IID_IQRect2, b.put_void());
        return b;
    }
    BoxState box_state() const
    {
        // Reads each field afresh from the box. It dereferences the box without a check, so it may
        // be called only on an activity that has one.
        BoxState s;
        auto b = box();
        b->get_FillPattern(&s.pattern);
        b->get_PatternExt(&s.ext);
        b->get_IsShadow(&s.shadow);
        b->get_ShadowOffsetX(&s.x);
        b->get_ShadowOffsetY(&s.y);
        b->get_LineStyle(&s.style);
        b->get_LineWidth(&s.width);
        return s;
    }
    template <typename Page = CActBarProp> ComPtr<Page> show(std::vector<IUnknown*> objects)
    {
        // The page class is a template parameter so that the line page can be opened through the
        // same path; without one given, the bar page is used. An empty object list opens the page
        // over no activity at all.
        auto page = Page::make();
        open(page.get(), std::move(objects));
        return page;
    }
    ComPtr<CActBarProp> show() { return show({act->controlling_unknown()}); }
    int selection(int id) const { return static_cast<int>(SendMessage(item(id), CB_GETCURSEL, 0, 0)); }
    void choose(int id, int entry)
    {
        // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's choice would
        // raise is sent by hand. Without it the page would not learn of the new entry.
        SendMessage(item(id), CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        command(id, CBN_SELCHANGE);
    }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }
    // The page answers S_OK for changed and S_FALSE for unchanged, both success codes, so the
    // result is compared with S_OK and not tested with SUCCEEDED.
    bool dirty() const { return host_->page()->IsPageDirty() == S_OK; }
    HRESULT apply() const { return host_->page()->Apply(); }
    SHORT act_value(HRESULT (IProjAct::*get)(SHORT*)) const
    {
        // Starts at -1, so a getter that writes nothing shows up as a wrong value in the
        // comparison and not as a plausible 0.
        SHORT v = -1;
        (act->*get)(&v);
        return v;
    }
    // The calls drawing the list's item make on a recording DC.
    std::string drawn(int id, int index, bool selected = false)
    {
        // Stands in for the system's owner-draw request. The drawing is aimed at a recording DC,
        // and the returned text holds the calls made on it, so tests look for single calls by
        // substring.
        HDC dc = platform::CreateRecordingDC(200, 30);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = static_cast<UINT>(id);
        // An index of -1 becomes the largest UINT here, which is how Windows asks for the empty
        // edit part of a combo box with no selection.
        dis.itemID = static_cast<UINT>(index);
        dis.itemState = selected ? ODS_SELECTED : 0;
        dis.hwndItem = item(id);
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, 200, 24};
        // Owner-draw messages go to the parent of the control, not to the control, so the page's
        // window is found through GetParent.
        SendMessage(GetParent(item(id)), WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&dis));
        std::string calls = platform::GetRecordedCalls(dc);
        DeleteDC(dc);
        return calls;
    }
    UINT measured(int id)
    {
        // The structure starts zeroed, so a message the page leaves unanswered yields a height of
        // 0.
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ODT_COMBOBOX;
        mis.CtlID = static_cast<UINT>(id);
        SendMessage(GetParent(item(id)), WM_MEASUREITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&mis));
        return mis.itemHeight;
    }

    // Plain pointer that holds no reference; SetUp fills it with the activity that add_act puts
    // into the layer.
    CProjAct* act = nullptr;
};

TEST_F(ActBarPropTest, ListsShowTheReadValuesAndALeftAloneListWritesThemBack)
{
    // Shape 4 and form entry 3 show that entry numbers and stored values differ: choosing entry 3
    // by hand would write 3. Leaving the list alone must keep the 4, so the page may not simply
    // write back the value of the selected entry. Width 4 at entry 2 is the same kind of pair.
    give_box({.style = 2, .width = 4});
    act->put_Shape(4);
    act->put_BarHeight1(60);
    act->put_BarLeft(1);
    act->put_BarRight(3);
    show();
    EXPECT_EQ(selection(CActBarProp::kFormList), 3) << "両固定";
    EXPECT_EQ(selection(CActBarProp::kThickness), 2) << "標準";
    EXPECT_EQ(selection(CActBarProp::kWidthList), 2) << "0.3mm";
    EXPECT_EQ(selection(CActBarProp::kKindList), 2);
    EXPECT_EQ(selection(CActBarProp::kLeftEnd), 1);
    EXPECT_EQ(selection(CActBarProp::kRightEnd), 3);
    EXPECT_FALSE(dirty());
    // Apply needs a changed page to have something to write. The fill is picked since it shares no
    // value with the lists checked below; it turns pattern 0 into 5, which the last check confirms
    // was written.
    click(CActBarProp::kNone);  // a change elsewhere
    EXPECT_EQ(apply(), S_OK);
    EXPECT_EQ(act_value(&IProjAct::get_Shape), 4);
    EXPECT_EQ(act_value(&IProjAct::get_BarHeight1), 60);
    EXPECT_EQ(box_state().width, 4);
    EXPECT_EQ(box_state().style, 2);
    EXPECT_EQ(box_state().pattern, 5);
}

TEST_F(ActBarPropTest, AChosenEntryWritesItsValue)
{
    give_box({});
    // Each row pairs a list entry with the value it must store. The form list skips 4, so entry 4
    // stores 5 and entry 5 stores 6, and the thickness list runs downwards, from 100 at entry 0 to
    // 25 at entry 4.
    const struct {
        int list, entry;
        HRESULT (IProjAct::*get)(SHORT*);
        SHORT value;
    } cases[] = {
        {CActBarProp::kFormList, 3, &IProjAct::get_Shape, 3},
        {CActBarProp::kFormList, 4, &IProjAct::get_Shape, 5},
        {CActBarProp::kFormList, 5, &IProjAct::get_Shape, 6},
        {CActBarProp::kFormList, 1, &IProjAct::get_Shape, 1},
        {CActBarProp::kThickness, 0, &IProjAct::get_BarHeight1, 100},
        {CActBarProp::kThickness, 4, &IProjAct::get_BarHeight1, 25},
        {CActBarProp::kLeftEnd, 2, &IProjAct::get_BarLeft, 2},
        {CActBarProp::kRightEnd, 1, &IProjAct::get_BarRight, 1},
    };
    // The page is opened and closed for each case, so every round starts from the values the round
    // before left on the activity, with the page not yet dirty.
    for (const auto& c : cases) {
        show();
        choose(c.list, c.entry);
        EXPECT_TRUE(dirty());
        EXPECT_EQ(apply(), S_OK);
        EXPECT_EQ(act_value(c.get), c.value) << c.list << " " << c.entry;
        host_->close_page();
    }
    // The line width lives on the box and not on the activity, so it does not fit the table of
    // IProjAct getters. Entry 8 stores 20.
    show();
    choose(CActBarProp::kWidthList, 8);
    EXPECT_EQ(apply(), S_OK);
    EXPECT_EQ(box_state().width, 20);
}

TEST_F(ActBarPropTest, FillRadiosFollowThePatternAndWriteIt)
{
    // A pattern chooses the radio, and ext is then the entry of the list that belongs to it.
    // Pattern 1 with ext 5 selects gradient 5 and leaves the hatch list at -1; pattern 3 with ext
    // 2 does the reverse. Solid and none have no list, so both stay without a selection.
    const struct {
        SHORT pattern, ext;
        int radio, gradient, hatch;
    } cases[] = {
        {1, 5, CActBarProp::kGradient, 5, -1},
        {3, 2, CActBarProp::kHatch, -1, 2},
        {5, -1, CActBarProp::kNone, -1, -1},
        {0, -1, CActBarProp::kSolid, -1, -1},
    };
    for (const auto& c : cases) {
        give_box({.pattern = c.pattern, .ext = c.ext});
        show();
        EXPECT_TRUE(checked(c.radio)) << c.pattern;
        EXPECT_EQ(selection(CActBarProp::kGradientList), c.gradient);
        EXPECT_EQ(selection(CActBarProp::kHatchList), c.hatch);
        // A fill list can be used just while its own radio is checked.
        EXPECT_EQ(enabled(CActBarProp::kGradientList), c.radio == CActBarProp::kGradient);
        EXPECT_EQ(enabled(CActBarProp::kHatchList), c.radio == CActBarProp::kHatch);
        // A change outside the fill group makes the page dirty, so that Apply runs while radios
        // and lists are untouched. Pattern and ext must then come back exactly as they were read.
        choose(CActBarProp::kThickness, 1);
        EXPECT_EQ(apply(), S_OK);
        EXPECT_EQ(box_state().pattern, c.pattern);
        EXPECT_EQ(box_state().ext, c.ext);
        host_->close_page();
    }
}

TEST_F(ActBarPropTest, TheGradientListDropsOpenOnlyWhileItHasNoChoice)
{
    // The default box has ext -1, so the gradient list starts without a choice and the first click
    // on its radio opens it.
    give_box({});
    show();
    click(CActBarProp::kGradient);
    EXPECT_TRUE(SendMessage(item(CActBarProp::kGradientList), CB_GETDROPPEDSTATE, 0, 0));
    // The list is closed by hand; otherwise the later check would still see it open from the first
    // click and could not tell whether the second click opened it.
    SendMessage(item(CActBarProp::kGradientList), CB_SHOWDROPDOWN, FALSE, 0);
    choose(CActBarProp::kGradientList, 6);
    click(CActBarProp::kGradient);
    EXPECT_FALSE(SendMessage(item(CActBarProp::kGradientList), CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(selection(CActBarProp::kGradientList), 6);
    EXPECT_EQ(apply(), S_OK);
    EXPECT_EQ(box_state().pattern, 1);
    EXPECT_EQ(box_state().ext, 6);
    // Moving to the hatch radio discards the gradient choice, so entry 6 is gone from the list
    // even though it was applied just before.
    click(CActBarProp::kHatch);
    EXPECT_EQ(selection(CActBarProp::kGradientList), -1);
    EXPECT_FALSE(enabled(CActBarProp::kGradientList));
}

TEST_F(ActBarPropTest, ShadowFillsInThreeOnlyWhenBothOffsetsAreZero)
{
    // With 0 and 0 the shadow would lie exactly under the bar, and both offsets become 3. With 2
    // and 0 it already shows on one side, so the 0 is kept.
    const struct {
        SHORT x, y;
        const char16_t* shown_x;
        const char16_t* shown_y;
    } cases[] = {{0, 0, u"3", u"3"}, {2, 0, u"2", u"0"}};
    for (const auto& c : cases) {
        give_box({});
        show();
        EXPECT_FALSE(enabled(CActBarProp::kOffsetX));
        // The numbers are plain ASCII digits, so copying them character by character into a UTF-16
        // string is enough. The text is set while the edits are still disabled, which
        // SetWindowText allows.
        const std::string x = std::to_string(c.x), y = std::to_string(c.y);
        SetWindowText(item(CActBarProp::kOffsetX), std::u16string(x.begin(), x.end()).c_str());
        SetWindowText(item(CActBarProp::kOffsetY), std::u16string(y.begin(), y.end()).c_str());
        click(CActBarProp::kShadow);
        EXPECT_TRUE(enabled(CActBarProp::kOffsetX));
        EXPECT_TRUE(enabled(CActBarProp::kSpinY));
        EXPECT_EQ(text(CActBarProp::kOffsetX), c.shown_x);
        EXPECT_EQ(text(CActBarProp::kOffsetY), c.shown_y);
        EXPECT_EQ(apply(), S_OK);
        EXPECT_EQ(box_state().shadow, VARIANT_TRUE);
        host_->close_page();
    }
}

TEST_F(ActBarPropTest, OffsetsOutOfRangeAreCorrectedWithTheirMessagesHorizontalFirst)
{
    give_box({.x = 1, .y = 1, .shadow = VARIANT_TRUE});
    show();
    EXPECT_TRUE(checked(CActBarProp::kShadow));
    // The vertical offset is typed first, yet the horizontal message must come first, so the order
    // comes from the page's checks and not from the typing. The value -12 is brought to -10 and 25
    // to 10.
    SetWindowText(item(CActBarProp::kOffsetY), u"-12");
    SetWindowText(item(CActBarProp::kOffsetX), u"25");
    EXPECT_TRUE(dirty()) << "a typed offset is a change";
    EXPECT_EQ(apply(), S_OK);
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[0].text, u"影の<横> オフセット値が範囲を超えたため\n自動的に修正されます(-10～10)");
    EXPECT_EQ(ui_->boxes[1].text, u"影の<縦> オフセット値が範囲を超えたため\n自動的に修正されます(-10～10)");
    EXPECT_EQ(ui_->boxes[0].caption, u"Velta-X");
    EXPECT_EQ(text(CActBarProp::kOffsetX), u"10");
    EXPECT_EQ(text(CActBarProp::kOffsetY), u"-10");
    EXPECT_EQ(box_state().x, 10);
    EXPECT_EQ(box_state().y, -10);
    // Apply also puts the corrected numbers into the edits; that change of text must not leave the
    // page marked as changed.
    EXPECT_FALSE(dirty());
    // Turning the shadow off clears the offset on the box too: x goes from 10 to 0.
    click(CActBarProp::kShadow);
    EXPECT_EQ(apply(), S_OK);
    EXPECT_EQ(box_state().shadow, VARIANT_FALSE);
    EXPECT_EQ(box_state().x, 0);
}

TEST_F(ActBarPropTest, WithoutABoxOnlyTheActivitysOwnValuesAreEdited)
{
    // SetUp gives no box, so fill, shadow and line controls have nothing to edit and are disabled,
    // while the form list still reads and writes the activity's shape.
    act->put_Shape(1);
    show();
    for (int id : {CActBarProp::kSolid, CActBarProp::kGradient, CActBarProp::kHatchList, CActBarProp::kShadow,
                   CActBarProp::kOffsetX, CActBarProp::kSpinY, CActBarProp::kKindList, CActBarProp::kWidthList})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_EQ(selection(CActBarProp::kFormList), 1);
    choose(CActBarProp::kFormList, 2);
    EXPECT_EQ(apply(), S_OK);
    EXPECT_EQ(act_value(&IProjAct::get_Shape), 2);
}

TEST_F(ActBarPropTest, WithoutAnActivityThePageShowsTheStandardsAndWritesNothing)
{
    show({});
    EXPECT_EQ(selection(CActBarProp::kFormList), 0);
    EXPECT_EQ(selection(CActBarProp::kThickness), 2);
    EXPECT_EQ(selection(CActBarProp::kLeftEnd), 0);
    EXPECT_EQ(selection(CActBarProp::kRightEnd), 0);
    EXPECT_FALSE(enabled(CActBarProp::kKindList));
    EXPECT_FALSE(enabled(CActBarProp::kSolid));
    // The lists can still be used without an object. Apply then succeeds with nothing to write to
    // and clears the dirty state as usual.
    choose(CActBarProp::kThickness, 0);
    EXPECT_EQ(apply(), S_OK);
    EXPECT_FALSE(dirty());
}

// Class factory that refuses to make the draw helper. It sets the result to null before failing,
// as COM asks of a failed creation.
HRESULT no_helper(IUnknown*, REFIID, void** ppv)
{
    *ppv = nullptr;
    return E_FAIL;
}

TEST_F(ActBarPropTest, WithoutADrawHelperTheListsStayEmptyAndNothingIsWritten)
{
    // Registered before the page opens, so the page finds no helper when it fills its lists. The
    // form list then has no entries at all.
    register_class(CLSID_VeltaDrawHelper, &no_helper);
    give_box({});
    act->put_Shape(1);
    show();
    EXPECT_EQ(SendMessage(item(CActBarProp::kFormList), CB_GETCOUNT, 0, 0), 0);
    // With a helper this click followed by Apply would turn the pattern into 5. Here Apply still
    // answers S_OK, but the box keeps pattern 0 and the activity its shape 1.
    click(CActBarProp::kNone);
    EXPECT_EQ(apply(), S_OK);
    EXPECT_EQ(act_value(&IProjAct::get_Shape), 1);
    EXPECT_EQ(box_state().pattern, 0);
}

TEST_F(ActBarPropTest, ItemsAreDrawnAsTheirSamples)
{
    give_box({.style = 0, .width = 1}, RGB(0, 128, 0));
    show();
    EXPECT_EQ(measured(CActBarProp::kWidthList), 16u);
    EXPECT_EQ(measured(CActBarProp::kFormList), 16u);
    EXPECT_EQ(measured(CActBarProp::kGradientList), 24u);
    EXPECT_EQ(measured(CActBarProp::kHatchList), 24u);
    // Each width entry's line, as wide as the entry.
    for (int entry = 0; entry < 10; ++entry) {
        const std::string calls = drawn(CActBarProp::kWidthList, entry);
        // The trailing blank belongs to the search: without it, a width of 1 would also be found
        // in a call with width 10.
        const std::string width = "width=" + std::to_string(CActBarProp::WidthSamplePixels(entry)) + " ";
        EXPECT_NE(calls.find(width), std::string::npos) << entry << "\n" << calls;
    }
    EXPECT_EQ(CActBarProp::WidthSamplePixels(9), 10);
    // An item index of -1 stands for no entry, and nothing may be drawn for it.
    EXPECT_EQ(drawn(CActBarProp::kWidthList, -1), "");
    // A kind sample is drawn by the helper; a form merges its glyph at right - 20 (item shrunk by 1).
    EXPECT_NE(drawn(CActBarProp::kKindList, 1).find("点線"), std::string::npos);
    // The item is 200 wide; shrunk by 1 its right edge is 199, and 199 - 20 gives the 179 expected
    // below, with the top at 0 + 1.
    const std::string form = drawn(CActBarProp::kFormList, 3);
    EXPECT_NE(form.find("BitBlt(179, 1, 16, 15"), std::string::npos) << form;
    // Both spellings are the raster operation MERGECOPY, 0x00C000CA, once in decimal and once in
    // hex, so the check does not depend on how the recorder prints it.
    EXPECT_TRUE(form.find("12583114") != std::string::npos || form.find("C000CA") != std::string::npos) << form;
    EXPECT_NE(form.find("両固定"), std::string::npos) << form;
    // Gradients in the box's colour, hatches in the six styles.
    for (int kind = 0; kind < 8; ++kind)
        EXPECT_NE(drawn(CActBarProp::kGradientList, kind).find("GradientFill("), std::string::npos) << kind;
    // The box was given RGB(0, 128, 0), which the recorder writes as #008000; the entry index is
    // the hatch style itself.
    for (int kind = 0; kind < 6; ++kind) {
        const std::string hatch = drawn(CActBarProp::kHatchList, kind);
        EXPECT_NE(hatch.find("hatch=" + std::to_string(kind) + " #008000"), std::string::npos) << kind << "\n" << hatch;
    }
}

TEST_F(ActBarPropTest, WithoutABoxTheSwatchesAreBlack)
{
    // With no box there is no colour to take, so the swatch is drawn in black.
    show();
    EXPECT_NE(drawn(CActBarProp::kHatchList, 4).find("hatch=4 #000000"), std::string::npos);
}

TEST_F(ActBarPropTest, TheLinePageOverAProjectActivityEditsOnlyTheLineForm)
{
    // The activity carries no line of its own, so kind and width are disabled and just the form
    // can be edited. The form entries map as on the bar page: shape 4 shows as entry 3, and entry
    // 5 stores 6.
    act->put_Shape(4);
    auto page = show<CActNetProp>({act->controlling_unknown()});
    EXPECT_FALSE(enabled(CActNetProp::kKindList));
    EXPECT_FALSE(enabled(CActNetProp::kWidthList));
    EXPECT_EQ(selection(CActNetProp::kFormList), 3);
    EXPECT_EQ(measured(CActNetProp::kFormList), 14u);
    choose(CActNetProp::kFormList, 5);
    EXPECT_EQ(apply(), S_OK);
    EXPECT_EQ(act_value(&IProjAct::get_Shape), 6);
}

}  // namespace
}  // namespace schedra_test
