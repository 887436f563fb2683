// The look of the selected objects: which objects take part in each family, what a disagreeing
// selection answers, what each change writes, and the undo step and notice around it.
#include <platform/com/object.h>

#include <arrowpane/iactcolor.h>

#include "selection_fixture.h"

namespace arrowpane_test {
namespace {

// The colour chooser as a test scripts it: the answer of ShowProperty and the colour chosen.
class ScriptedColor final : public platform::ComObject<ScriptedColor, IActColor> {
public:
    // The view creates the chooser through its class id, so a test never holds the instance; it
    // scripts and inspects it through these statics instead.
    static inline HRESULT shown = S_OK;
    // SetUp does not reset this one. A test that lets the chooser succeed sets it first, or it
    // gets the colour left by an earlier test.
    static inline OLE_COLOR chosen = 0;
    // The colours the chooser held each time it was shown, which are those put in beforehand. An
    // empty list means the chooser was never shown.
    static inline std::vector<OLE_COLOR> offered;
    HRESULT get_SelectedColor(OLE_COLOR* p) override { return *p = value_, S_OK; }
    HRESULT put_SelectedColor(OLE_COLOR c) override { return value_ = c, S_OK; }
    HRESULT ShowProperty(HWND) override
    {
        offered.push_back(value_);
        // The chosen colour is taken on S_OK alone. With S_FALSE for a cancel, or a failure code,
        // a later read gives back the colour that was offered, as a dialog closed without a choice
        // would.
        if (shown == S_OK) value_ = chosen;
        return shown;
    }
    // IDispatch is not asked for by the view.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

private:
    OLE_COLOR value_ = 0;
};

// Adds the scripted chooser and short ways to an object's attributes to the base fixture. The
// tests follow one pattern: select objects, call a member of the view, then compare the undo
// record in steps and the notices in others_->codes as whole lists, so that an extra step or
// notice fails as well as a missing one.
class SelectionAttributesTest : public SelectionFixture {
protected:
    void SetUp() override
    {
        SelectionFixture::SetUp();
        // From here on a chooser created by its class id is the scripted one, and no dialog can
        // block the test.
        register_class(CLSID_ActColor, &platform::create_class_instance<ScriptedColor>);
        // Statics outlive a test, so the script and the record of the previous one are cleared
        // here.
        ScriptedColor::shown = S_OK;
        ScriptedColor::offered.clear();
    }
    // Sets text and style together because the tests depend on their combination: style 1 draws
    // the node with a text box, style 0 as a plain symbol, and the font members treat the two
    // differently.
    static void name(IProjNode* node, std::u16string_view text, SHORT style)
    {
        node->put_Name(platform::Bstr(text));
        node->put_Style(style);
    }
    // The attribute that the activity itself holds now, fetched anew on each call. After a change
    // that swaps in a copy, an attribute fetched earlier may no longer be the activity's.
    static ComPtr<IQRect2> box(IProjAct* act)
    {
        ComPtr<IUnknown> b;
        act->get_DrawAttribute(0, b.put());
        return b.query<IQRect2>();
    }
    // An activity's line hangs on its box attribute, so the way there is activity, box, line.
    static ComPtr<IQLine2> line(IProjAct* act)
    {
        ComPtr<IUnknown> l;
        box(act)->get_Line(l.put());
        return l.query<IQLine2>();
    }
    static ComPtr<IProjObject> object(IUnknown* o) { return ComPtr<IUnknown>(o).query<IProjObject>(); }
    // The undo engine's record of one completed step, and of a revoked one.
    const std::vector<std::string> kStep{"+", "-", "commit"};
    // A revoked step still ends with a commit but lacks the "-" of a completed one. Comparing with
    // this list shows that the step was opened and then taken back, not that it was never opened.
    const std::vector<std::string> kRevoked{"+", "revoke", "commit"};

};

// A disagreement is no failure: the result is S_OK, the colour 0 and enabled 1, since both
// activities could still take a new colour. A caller has to read enabled, and not the colour, to
// know whether the font can be changed.
TEST_F(SelectionAttributesTest, ActivitiesThatDisagreeOnTheirColourAnswerNoneButTakePart)
{
    ab_->put_TextColor(RGB(255, 0, 0));
    bc_->put_TextColor(RGB(0, 0, 255));
    select({ab_.get(), bc_.get()});
    // Starts at 1 so that the 0 expected below proves the output was written. Many tests here seed
    // their outputs with a value that differs from the expected one for this reason.
    OLE_COLOR colour = 1;
    LONG enabled = 0;
    EXPECT_EQ(view_->GetSelectedFontColor(&colour, &enabled), S_OK);
    EXPECT_EQ(colour, 0u);
    EXPECT_EQ(enabled, 1);

    // One colour for both, with the notice; without bUpdate the views are not told.
    ASSERT_EQ(view_->_changeSelectedFontColor(RGB(0, 128, 0), 1), S_OK);
    EXPECT_EQ(steps, kStep);
    EXPECT_EQ(others_->codes, std::vector<DISPID>{1});
    EXPECT_EQ(view_->GetSelectedFontColor(&colour, &enabled), S_OK);
    EXPECT_EQ(colour, static_cast<OLE_COLOR>(RGB(0, 128, 0)));
    reset();
    // The undo step does not depend on the last argument; just the notice to the other views does.
    ASSERT_EQ(view_->_changeSelectedFontColor(RGB(1, 2, 3), 0), S_OK);
    EXPECT_EQ(steps, kStep);
    EXPECT_TRUE(others_->codes.empty());
}

// One node has a text box and the other does not, and both are left out, so here the style makes
// no difference. The reads answer S_FALSE with cleared outputs, and the writes must leave nothing
// to undo.
TEST_F(SelectionAttributesTest, NodesWithoutANameTakeNoPartInTheFontMembers)
{
    name(a_.get(), u"", 1);
    name(b_.get(), u"", 0);
    select({a_.get(), b_.get()});
    LONG flag = -1, enabled = -1;
    OLE_COLOR colour = 1;
    EXPECT_EQ(view_->get_IsSelectedFontBold(&flag), S_FALSE);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(view_->GetSelectedFontColor(&colour, &enabled), S_FALSE);
    EXPECT_EQ(enabled, 0);

    // One entry for each kind of font write. They share a selection, and since each is refused,
    // none changes what the next one finds.
    const std::pair<const char*, std::function<HRESULT()>> puts[] = {
        {"bold", [&] { return view_->put_IsSelectedFontBold(1); }},
        {"strike", [&] { return view_->put_IsSelectedFontStrikethrough(1); }},
        {"colour", [&] { return view_->_changeSelectedFontColor(RGB(9, 9, 9), 1); }},
        {"face", [&] { return view_->ChangeSelectedFontFace(platform::Bstr(u"Gothic"), 1); }},
        {"size", [&] { return view_->ChangeSelectedFontSize(20, 1); }},
        {"font", [&] { return view_->ChangeSelectedFont(); }},
    };
    for (const auto& [what, put] : puts) {
        SCOPED_TRACE(what);
        // The undo record and the notices pile up over calls, so each case starts with empty ones.
        reset();
        EXPECT_EQ(put(), S_FALSE);
        EXPECT_EQ(steps, kRevoked) << "no step is left";
        EXPECT_TRUE(others_->codes.empty());
    }

    // The colour chooser is not even offered.
    EXPECT_EQ(view_->ChangeSelectedFontColor(1), S_FALSE);
    // An ASSERT, because the next line reads the first box and must not run when there is none.
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"色を設定できるフォントが選択されていません");
    EXPECT_TRUE(ScriptedColor::offered.empty());

    // The font attribute reads a node drawn with a text box, named or not.
    platform::Bstr face;
    SHORT size = -1;
    // The variable enabled still holds the 0 from the colour query above, so the 1 proves that
    // this member judges the same two nodes differently.
    EXPECT_EQ(view_->GetSelectedFontAttr(face.put(), &size, &enabled), S_OK);
    EXPECT_EQ(enabled, 1);
    EXPECT_GT(size, 0);
}

// A project without an activity font gives its activities no font to copy: the style flags change
// nothing, and the step is revoked rather than taken, so that the project is not marked modified
// for an edit that did nothing.
class FontlessSelectionTest : public SelectionAttributesTest {
protected:
    bool gives_activity_font() const override { return false; }
};

// The selection itself is valid and the activities do take part; there is just no font to set a
// flag on. Each write must therefore end like one with nothing to change: S_FALSE, a revoked step
// and no notice.
TEST_F(FontlessSelectionTest, TheStyleFlagsChangeNothingAndLeaveNoStep)
{
    select({ab_.get(), bc_.get()});
    const std::pair<const char*, std::function<HRESULT()>> puts[] = {
        {"bold", [&] { return view_->put_IsSelectedFontBold(1); }},
        {"italic", [&] { return view_->put_IsSelectedFontItalic(1); }},
        {"underline", [&] { return view_->put_IsSelectedFontUnderline(1); }},
        {"strike", [&] { return view_->put_IsSelectedFontStrikethrough(1); }},
    };
    for (const auto& [what, put] : puts) {
        SCOPED_TRACE(what);
        reset();
        EXPECT_EQ(put(), S_FALSE);
        EXPECT_EQ(steps, kRevoked);
        EXPECT_TRUE(others_->codes.empty());
    }
    LONG bold = -1;
    EXPECT_EQ(object(ab_.get())->get_FontBold(&bold), S_FALSE);
    EXPECT_EQ(bold, 0);
}

// Size and face apply different conditions to the same node: the size needs a text box, the face
// does not. The first half pins the refusal, the second gives the node its text box and repeats
// the call.
TEST_F(SelectionAttributesTest, TheFontSizeSkipsANamedNodeWithoutATextBoxThatTheFaceChanges)
{
    name(a_.get(), u"A", 0);
    select({a_.get()});
    EXPECT_EQ(view_->ChangeSelectedFontSize(20, 1), S_FALSE);
    EXPECT_EQ(steps, kRevoked);

    reset();
    ASSERT_EQ(view_->ChangeSelectedFontFace(platform::Bstr(u"Gothic"), 1), S_OK);
    EXPECT_EQ(steps, kStep);
    EXPECT_EQ(others_->codes, std::vector<DISPID>{1});
    platform::Bstr face;
    object(a_.get())->get_FontName(face.put());
    EXPECT_EQ(face.view(), u"Gothic");

    // With a text box the size applies too; the bold flag reads back.
    a_->put_Style(1);
    ASSERT_EQ(view_->ChangeSelectedFontSize(20, 0), S_OK);
    SHORT size = 0;
    object(a_.get())->get_FontSize(&size);
    EXPECT_EQ(size, 20);
    ASSERT_EQ(view_->put_IsSelectedFontBold(1), S_OK);
    LONG bold = 0;
    EXPECT_EQ(view_->get_IsSelectedFontBold(&bold), S_OK);
    // Compared with 0 and not with 1, so any nonzero flag counts as bold.
    EXPECT_NE(bold, 0);
}

// When there is no common value the answer is S_FALSE together with -99999. The same pair stands
// for "they differ" and for "no activity selected", so a caller cannot tell the two apart.
TEST_F(SelectionAttributesTest, RequiredDaysAnswerOnlyWhenTheActivitiesAgree)
{
    struct Case {
        const char* what;
        std::vector<LONG> works;  // of a1 and a2, selected in that order; none selects a node only
        LONG need;
        HRESULT hr;
    } cases[] = {
        {"differing", {3, 5}, -99999, S_FALSE},
        {"no activity", {}, -99999, S_FALSE},
        {"agreeing", {4, 4}, 4, S_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Selecting adds to what is already selected, so without this each case would also hold
        // the objects of the one before.
        v_->ClearSelectionState();
        if (c.works.empty()) {
            select({a_.get()});
        } else {
            ab_->put_Work(c.works[0]);
            bc_->put_Work(c.works[1]);
            select({ab_.get(), bc_.get()});
        }
        LONG need = 0;
        EXPECT_EQ(view_->GetSelectedActNeed(&need), c.hr);
        EXPECT_EQ(need, c.need);
    }
    // The last case left both activities selected, so the change to 7 days applies to both and
    // still makes one step and one notice.
    select({ab_.get()});
    reset();
    ASSERT_EQ(view_->ChangeSelectedActNeed(7, 1), S_OK);
    EXPECT_EQ(steps, kStep);
    EXPECT_EQ(others_->codes, std::vector<DISPID>{1});

    // Nothing selected still opens a step, which is revoked.
    v_->ClearSelectionState();
    reset();
    EXPECT_EQ(view_->ChangeSelectedActNeed(7, 1), S_FALSE);
    EXPECT_EQ(steps, kRevoked);
}

// Shapes 3 and 4 count as the same kind, so the pair is not reported as mixed. The answer then
// follows the order of selection.
TEST_F(SelectionAttributesTest, LineShapesThreeAndFourAgreeAndTheFirstIsAnswered)
{
    ab_->put_Shape(3);
    bc_->put_Shape(4);
    // The activity with shape 4 is selected first, so 4 is answered; the other order would give 3.
    select({bc_.get(), ab_.get()});
    SHORT shape = 0, style = 0, width = 0;
    OLE_COLOR colour = 1;
    LONG enabled = 0;
    ASSERT_EQ(view_->GetSelectedNetAttr(&shape, &style, &width, &colour, &enabled), S_OK);
    EXPECT_EQ(shape, 4);
    EXPECT_EQ(enabled, 1);
    EXPECT_GE(width, 0) << "equal lines are answered";

    ab_->put_Shape(2);
    ASSERT_EQ(view_->GetSelectedNetAttr(&shape, &style, &width, &colour, &enabled), S_OK);
    // Shape 2 against shape 4 is a real disagreement, which gives -1 while the call itself still
    // succeeds.
    EXPECT_EQ(shape, -1);

    // The line of both changes on copies; the layer's default line stays.
    SHORT layer_width = 0;
    OLE_COLOR layer_colour = 0;
    SHORT s = 0;
    view_->GetDefaultNetAttr(&s, &s, &layer_width, &layer_colour);
    reset();
    // Each -1 leaves a value alone, here the shape and the style. The width 4 is written, and the
    // 1 before the colour says that the colour is to be written too.
    ASSERT_EQ(view_->ChangeSelectedNetAttr(-1, -1, 4, 1, RGB(200, 0, 0), 1), S_OK);
    EXPECT_EQ(steps, kStep);
    ASSERT_EQ(view_->GetSelectedNetAttr(&shape, &style, &width, &colour, &enabled), S_OK);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(colour, static_cast<OLE_COLOR>(RGB(200, 0, 0)));
    SHORT now_width = 0;
    OLE_COLOR now_colour = 0;
    view_->GetDefaultNetAttr(&s, &s, &now_width, &now_colour);
    // An activity may share its line with the layer's default. If the change were made on the
    // shared object, the default would now be 4 wide and red; equal values before and after show
    // that it was not.
    EXPECT_EQ(std::tie(now_width, now_colour), std::tie(layer_width, layer_colour));
}

// S_FALSE does not mean here that nothing happened, as it does with the revoked steps elsewhere:
// the defaults are changed, the step is completed and the other views are told. A caller must not
// take the result as a sign that there is nothing to undo.
TEST_F(SelectionAttributesTest, WithNothingSelectedTheLayerDefaultsChangeAndTheAnswerIsStillFalse)
{
    SHORT shape = 0, style = 0, width = 0;
    OLE_COLOR colour = 0;
    view_->GetDefaultNetAttr(&shape, &style, &width, &colour);
    ASSERT_EQ(view_->ChangeSelectedNetAttr(-1, -1, 2, 1, RGB(255, 0, 0), 0), S_FALSE);
    EXPECT_EQ(steps, kStep);
    EXPECT_EQ(others_->codes, std::vector<DISPID>{1}) << "whatever bUpdate says";
    // Kept to show that the red passed above had no effect. This works as long as the layer's
    // default colour is not already RGB(255, 0, 0).
    OLE_COLOR before = colour;
    ASSERT_EQ(view_->GetDefaultNetAttr(&shape, &style, &width, &colour), S_OK);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(colour, before) << "with a width the colour is not written";

    reset();
    // With nothing selected, the bar style goes to the defaults in the same way, and here the
    // three values are written together.
    ASSERT_EQ(view_->ChangeSelectedBarStyle(1, 2, 50, 1), S_FALSE);
    EXPECT_EQ(steps, kStep);
    SHORT left = 0, right = 0, height = 0;
    ASSERT_EQ(view_->GetDefaultBarStyle(&left, &right, &height), S_OK);
    EXPECT_EQ(std::tie(left, right, height), std::make_tuple(SHORT{1}, SHORT{2}, SHORT{50}));
}

// Each value is judged by itself. Left 5 and height 120 are out of range and dropped, while right
// 2 is valid and goes to the activity that still has 0.
TEST_F(SelectionAttributesTest, BarStyleDropsValuesOutOfRangeAndWritesOnlyWhatDiffers)
{
    ab_->put_BarRight(2);
    bc_->put_BarRight(0);
    // Read before the change, as the two activities need not start with the same values; each is
    // later compared with its own.
    SHORT left1 = 0, height1 = 0, left2 = 0, height2 = 0;
    ab_->get_BarLeft(&left1);
    ab_->get_BarHeight1(&height1);
    bc_->get_BarLeft(&left2);
    bc_->get_BarHeight1(&height2);
    select({ab_.get(), bc_.get()});
    // One activity already has 2 on the right and the other has 0. A single difference is enough
    // for S_OK and a completed step.
    ASSERT_EQ(view_->ChangeSelectedBarStyle(5, 2, 120, 1), S_OK);
    SHORT right = 0, left = 0, height = 0;
    bc_->get_BarRight(&right);
    EXPECT_EQ(right, 2);
    ab_->get_BarLeft(&left);
    ab_->get_BarHeight1(&height);
    EXPECT_EQ(std::tie(left, height), std::tie(left1, height1));
    bc_->get_BarLeft(&left);
    bc_->get_BarHeight1(&height);
    EXPECT_EQ(std::tie(left, height), std::tie(left2, height2));

    LONG enabled = 0;
    ASSERT_EQ(view_->GetSelectedBarStyle(&left, &right, &height, &enabled), S_OK);
    EXPECT_EQ(right, 2);
    EXPECT_EQ(enabled, 1);

    reset();
    EXPECT_EQ(view_->ChangeSelectedBarStyle(5, 2, 120, 1), S_FALSE) << "nothing differs any more";
    EXPECT_EQ(steps, kRevoked);
}

TEST_F(SelectionAttributesTest, BarFillColoursAndShadowTravelAsACopyOfTheAttribute)
{
    select({ab_.get(), bc_.get()});
    // The numbers are fill 2 and pattern 4, then a flag and a colour each for fore and back, then
    // the update flag. A colour counts only when the flag before it is set.
    ASSERT_EQ(view_->ChangeSelectedBarAttr(2, 4, 1, RGB(10, 20, 30), 1, RGB(40, 50, 60), 1), S_OK);
    SHORT fill = 0, pattern = 0;
    OLE_COLOR fore = 0, back = 0;
    LONG fore_known = 0, back_known = 0;
    ASSERT_EQ(view_->GetSelectedBarAttr(&fill, &pattern, &fore, &fore_known, &back, &back_known), S_OK);
    EXPECT_EQ(std::tie(fill, pattern), std::make_tuple(SHORT{2}, SHORT{4}));
    EXPECT_EQ(std::tie(fore, fore_known, back, back_known),
              std::make_tuple(OLE_COLOR{RGB(10, 20, 30)}, 1, OLE_COLOR{RGB(40, 50, 60)}, 1));
    SHORT box_pattern = 0;
    box(ab_.get())->get_FillPattern(&box_pattern);
    // The fill and pattern numbers of the view are not those stored in the box: the pair (2, 4) is
    // kept there as pattern 3 and translated back on reading.
    EXPECT_EQ(box_pattern, 3) << "the second fill is the box's third pattern";
    // The back colour outputs may be left out.
    EXPECT_EQ(view_->GetSelectedBarAttr(&fill, &pattern, &fore, &fore_known, nullptr, nullptr), S_OK);

    // After the on/off value come pairs of flag and value: 3 for x, 4 for y and the shadow's
    // colour. The read below returns the same pairs.
    ASSERT_EQ(view_->ChangeSelectedBarShadow(1, 1, 3, 1, 4, 1, RGB(1, 1, 1), 1), S_OK);
    SHORT shadow = 0, x = 0, y = 0;
    LONG bx = 0, by = 0, bc = 0;
    OLE_COLOR c = 0;
    ASSERT_EQ(view_->GetSelectedBarShadow(&shadow, &bx, &x, &by, &y, &bc, &c), S_OK);
    EXPECT_EQ(std::tie(shadow, bx, x, by, y, bc), std::make_tuple(SHORT{1}, 1, SHORT{3}, 1, SHORT{4}, 1));

    // One bar without its shadow: the state is mixed and nothing of it is known.
    v_->ClearSelectionState();
    select({ab_.get()});
    ASSERT_EQ(view_->ChangeSelectedBarShadow(0, 0, 0, 0, 0, 0, 0, 1), S_OK);
    // Added to the selection, which now holds one bar without a shadow and one with it.
    select({bc_.get()});
    ASSERT_EQ(view_->GetSelectedBarShadow(&shadow, &bx, &x, &by, &y, &bc, &c), S_OK);
    EXPECT_EQ(std::tie(shadow, bx, by, bc), std::make_tuple(SHORT{-1}, 0, 0, 0));
}

// The first activity has the vertical flag 0 and the second 1, which reads as -1; both have the
// holiday flag, which reads as 1. The same -1 passed to the change means "leave as it is", so an
// answer that was read can be handed straight back without flattening a mixed selection.
TEST_F(SelectionAttributesTest, ActivityFlagsAndTheViewsBarAttribute)
{
    ab_->put_IsVert(0);
    bc_->put_IsVert(1);
    ab_->put_IsAccrossHoliday(1);
    bc_->put_IsAccrossHoliday(1);
    select({ab_.get(), bc_.get()});
    SHORT vert = 0, fix = 0, holiday = 0, sync = 0;
    ASSERT_EQ(view_->GetSelectedActStyle(&vert, &fix, &holiday, &sync), S_OK);
    EXPECT_EQ(std::tie(vert, holiday), std::make_tuple(SHORT{-1}, SHORT{1}));

    // -1 leaves a flag alone; any other value is written, equal or not.
    ASSERT_EQ(view_->ChangeSelectedActStyle(1, -1, 1, -1, 1), S_OK);
    EXPECT_EQ(steps, kStep);
    ASSERT_EQ(view_->GetSelectedActStyle(&vert, &fix, &holiday, &sync), S_OK);
    EXPECT_EQ(std::tie(vert, holiday), std::make_tuple(SHORT{1}, SHORT{1}));
    reset();
    EXPECT_EQ(view_->ChangeSelectedActStyle(-1, -1, -1, -1, 1), S_FALSE);
    EXPECT_EQ(steps, kRevoked);

    // The activities take a copy of the view's bar attribute: a later change of the view's
    // attribute is not theirs.
    ComPtr<IUnknown> bar;
    ASSERT_EQ(view_->get_BarDrawAttribute(bar.put()), S_OK);
    ASSERT_TRUE(bar);
    // The attribute handed out is the view's own and not a copy, so writing to it sets what the
    // next change will give the activities.
    bar.query<IQRect2>()->put_ForeColor(RGB(3, 4, 5));
    ASSERT_EQ(view_->ChangeSelectedActivityStyle(), S_OK);
    bar.query<IQRect2>()->put_ForeColor(RGB(9, 9, 9));
    OLE_COLOR fore = 0;
    box(bc_.get())->get_ForeColor(&fore);
    // The view's attribute says RGB(9, 9, 9) by now; the older colour shows that the activities do
    // not share the object.
    EXPECT_EQ(fore, static_cast<OLE_COLOR>(RGB(3, 4, 5)));
}

TEST_F(SelectionAttributesTest, NodeStyleWritesDateNamesAndKeepsTheTextBoxInStep)
{
    name(a_.get(), u"", 0);
    select({a_.get()});
    // Shape 11 is out of range and is dropped without failing the call, so the date and its format
    // are still applied. The four -1 values leave alignment, vertical, event and fix as they are.
    ASSERT_EQ(view_->ChangeSelectedNodeStyle(11, -1, -1, -1, -1, 1, platform::Bstr(u"yyyy/MM/dd"), 1), S_OK);
    LONG is_date = 0;
    platform::Bstr text;
    a_->get_IsDate(&is_date);
    a_->get_DateFormat(text.put());
    EXPECT_EQ(is_date, 1) << "the name is the date marker and the format";
    EXPECT_EQ(text.view(), u"yyyy/MM/dd");
    SHORT style = -1;
    a_->get_Style(&style);
    EXPECT_EQ(style, 1) << "shape 11 is dropped; a date needs a text box";
    SHORT shape = 0, align = 0, vert = 0, event = 0, fix = 0, date = 0;
    platform::Bstr format;
    ASSERT_EQ(view_->GetSelectedNodeStyle(&shape, &align, &vert, &event, &fix, &date, format.put()), S_OK);
    EXPECT_EQ(date, 1);
    EXPECT_EQ(format.view(), u"yyyy/MM/dd");

    ASSERT_EQ(view_->ChangeSelectedNodeStyle(-1, -1, -1, -1, -1, 0, platform::Bstr(u""), 1), S_OK);
    a_->get_Style(&style);
    EXPECT_EQ(style, 0) << "without a text the node falls back to the plain symbol";

    reset();
    EXPECT_EQ(view_->ChangeSelectedNodeStyle(0, -1, 2, -1, -1, -1, nullptr, 1), S_FALSE)
        << "the style is already 0 and 2 is no flag";
    EXPECT_EQ(steps, kRevoked);
}

// The same request treats two nodes differently by what they show now. The first shows a date, and
// since no replacement text is given it loses its name; the second shows a text already and is
// left alone.
TEST_F(SelectionAttributesTest, ShowingTextsWithoutATextClearsOnlyTheDateNodes)
{
    // Writing the name by hand is enough to make a date node: the name starts with the marker
    // &DATE and the format follows it.
    name(a_.get(), u"&DATE%Y/%mm/%dd", 1);
    name(b_.get(), u"着工", 1);
    select({a_.get(), b_.get()});
    ASSERT_EQ(view_->ChangeSelectedNodeStyle(-1, -1, -1, -1, -1, 0, nullptr, 1), S_OK);
    LONG is_date = 1;
    platform::Bstr text;
    a_->get_IsDate(&is_date);
    EXPECT_EQ(is_date, 0);
    a_->get_Name(text.put());
    EXPECT_EQ(text.view(), u"");
    b_->get_Name(text.put());
    EXPECT_EQ(text.view(), u"着工") << "a node that already showed a text keeps it";
}

TEST_F(SelectionAttributesTest, CommentStyleAndFrame)
{
    // A node is selected along with the comment. It must neither disturb the comment's answers nor
    // keep the changes from going through.
    select({note_.get(), a_.get()});
    ASSERT_EQ(view_->ChangeSelectedCmtStyle(2, 4, -1, 1, 1, RGB(7, 7, 7), 1), S_OK);
    SHORT left = 0, right = 0, align = 0, trans = 0;
    LONG colour_known = 0;
    OLE_COLOR fill = 0;
    ASSERT_EQ(view_->GetSelectedCmtStyle(&left, &right, &align, &trans, &colour_known, &fill), S_OK);
    EXPECT_EQ(left, 2);
    // The comment's starting limit is not fixed by this test, so the check just rules out the
    // refused value.
    EXPECT_NE(right, 4) << "a limit above 3 is dropped";
    EXPECT_EQ(trans, 1);
    EXPECT_EQ(std::tie(colour_known, fill), std::make_tuple(1, OLE_COLOR{RGB(7, 7, 7)}));

    // Style 5 hides a shown frame; another style shows it again.
    note_->put_IsFrame(1);
    // The width -1 is left alone. Style 5 is no line style of its own here: it switches the frame
    // off, and a hidden frame reads back as style 5 below.
    ASSERT_EQ(view_->ChangeSelectedCmtFrame(-1, 5, 0, 0, 1), S_OK);
    LONG shown = 1;
    note_->get_IsFrame(&shown);
    EXPECT_EQ(shown, 0);
    SHORT width = 0, style = 0;
    LONG known = 0;
    OLE_COLOR frame = 0;
    ASSERT_EQ(view_->GetSelectedCmtFrame(&width, &style, &known, &frame), S_OK);
    EXPECT_EQ(style, 5);
    // A visible style brings the frame back and sets width, style and colour in the same call, so
    // no separate switch is needed.
    ASSERT_EQ(view_->ChangeSelectedCmtFrame(2, 1, 1, RGB(0, 0, 200), 1), S_OK);
    note_->get_IsFrame(&shown);
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(view_->GetSelectedCmtFrame(&width, &style, &known, &frame), S_OK);
    EXPECT_EQ(std::tie(width, style, known, frame), std::make_tuple(SHORT{2}, SHORT{1}, 1, OLE_COLOR{RGB(0, 0, 200)}));
}

TEST_F(SelectionAttributesTest, TypedSelectionAndAddresses)
{
    // Filled with its own address so that it is not null; the null expected below then proves the
    // method clears it when nothing is found. This value is no object and must not be released.
    IUnknown* found = reinterpret_cast<IUnknown*>(&found);
    EXPECT_EQ(view_->GetTypedSelection(3, &found), E_INVALIDARG);
    EXPECT_EQ(view_->GetTypedSelection(-1, &found), E_INVALIDARG);
    EXPECT_EQ(view_->GetTypedSelection(0, nullptr), E_INVALIDARG);
    // The node b_ is selected before a_, so it is the one expected for kind 0: the first in order
    // of selection. No comment is selected, so kind 2 finds nothing.
    select({ab_.get(), b_.get(), a_.get()});
    EXPECT_EQ(view_->GetTypedSelection(2, &found), S_FALSE);
    EXPECT_EQ(found, nullptr);
    ASSERT_EQ(view_->GetTypedSelection(0, &found), S_OK);
    EXPECT_EQ(found, id(b_.get()));
    // The object comes with a reference that belongs to the caller.
    found->Release();

    // Addresses change in one step that tells no view; they compare without case.
    select({note_.get()});
    reset();
    ASSERT_EQ(view_->ChangeSelectedURL(platform::Bstr(u"https://Example.test/a")), S_OK);
    EXPECT_EQ(steps, kStep);
    EXPECT_TRUE(others_->codes.empty());
    a_->put_URL(platform::Bstr(u"HTTPS://example.TEST/A"));
    platform::Bstr url;
    ASSERT_EQ(view_->GetSelectedURL(url.put()), S_OK);
    // The addresses differ in case alone and count as equal. The spelling answered is not that of
    // the node changed directly above.
    EXPECT_EQ(url.view(), u"https://Example.test/a");
    note_->put_URL(platform::Bstr(u"https://other.test/"));
    ASSERT_EQ(view_->GetSelectedURL(url.put()), S_OK);
    // Addresses that disagree give S_OK with a null string, so success alone does not mean that
    // there is a common address.
    EXPECT_EQ(url.get(), nullptr);
}

TEST_F(SelectionAttributesTest, NullOutputsAreRefused)
{
    // One object of each family is selected, so the refusals below come from the null pointer and
    // not from a selection that has nothing to answer.
    select({ab_.get(), a_.get(), note_.get()});
    SHORT s = 0;
    LONG l = 0;
    OLE_COLOR c = 0;
    BSTR b = nullptr;
    // Each entry leaves out one output that its member insists on. For the bar attribute that is
    // the fore colour; the back colour outputs may be null, as the fill test shows.
    const std::pair<const char*, std::function<HRESULT()>> reads[] = {
        {"bold", [&] { return view_->get_IsSelectedFontBold(nullptr); }},
        {"colour", [&] { return view_->GetSelectedFontColor(&c, nullptr); }},
        {"font", [&] { return view_->GetSelectedFontAttr(&b, nullptr, &l); }},
        {"net", [&] { return view_->GetSelectedNetAttr(&s, &s, &s, &c, nullptr); }},
        {"bar", [&] { return view_->GetSelectedBarAttr(&s, &s, nullptr, &l, &c, &l); }},
        {"bar style", [&] { return view_->GetSelectedBarStyle(&s, &s, nullptr, &l); }},
        {"shadow", [&] { return view_->GetSelectedBarShadow(&s, &l, &s, &l, &s, &l, nullptr); }},
        {"act style", [&] { return view_->GetSelectedActStyle(&s, &s, &s, nullptr); }},
        {"need", [&] { return view_->GetSelectedActNeed(nullptr); }},
        {"node", [&] { return view_->GetSelectedNodeStyle(&s, &s, &s, &s, &s, &s, nullptr); }},
        {"comment", [&] { return view_->GetSelectedCmtStyle(&s, &s, &s, &s, &l, nullptr); }},
        {"frame", [&] { return view_->GetSelectedCmtFrame(&s, nullptr, &l, &c); }},
        {"url", [&] { return view_->GetSelectedURL(nullptr); }},
        {"counts", [&] { return view_->GetSelectionCountEx(&s, nullptr, &s); }},
        {"select colour", [&] { return view_->SelectColor(nullptr, &l); }},
    };
    for (const auto& [what, read] : reads) {
        SCOPED_TRACE(what);
        EXPECT_EQ(read(), E_INVALIDARG);
    }
    // The default shadow checks nothing and fills what it is given.
    EXPECT_EQ(view_->GetDefaultBarShadow(nullptr, &s, nullptr, &c), S_OK);
}

TEST_F(SelectionAttributesTest, TheColourChooserDecidesAndAChooserThatFailsIsReported)
{
    ab_->put_TextColor(RGB(5, 5, 5));
    select({ab_.get()});
    ScriptedColor::shown = S_FALSE;
    EXPECT_EQ(view_->ChangeSelectedFontColor(1), S_FALSE) << "cancelled";
    // The chooser opens on the colour of the selection, so a cancel leaves the user with what was
    // there.
    EXPECT_EQ(ScriptedColor::offered, std::vector<OLE_COLOR>{RGB(5, 5, 5)});
    ScriptedColor::shown = S_OK;
    ScriptedColor::chosen = RGB(0, 99, 0);
    ASSERT_EQ(view_->ChangeSelectedFontColor(1), S_OK);
    OLE_COLOR colour = 0;
    ab_->get_TextColor(&colour);
    EXPECT_EQ(colour, static_cast<OLE_COLOR>(RGB(0, 99, 0)));

    // The line colour of the selected activities.
    OLE_COLOR answered = 1;
    LONG enabled = 0;
    ScriptedColor::chosen = RGB(0, 0, 77);
    ASSERT_EQ(view_->SelectColor(&answered, &enabled), S_OK);
    // The outputs do not carry the colour just chosen; it has to be read from the activity's line,
    // as the next lines do.
    EXPECT_EQ(std::tie(answered, enabled), std::make_tuple(OLE_COLOR{0}, 1));
    line(ab_.get())->get_Color(&colour);
    EXPECT_EQ(colour, static_cast<OLE_COLOR>(RGB(0, 0, 77)));
    ScriptedColor::shown = S_FALSE;
    // Cancelling answers differently in the two members: S_FALSE from ChangeSelectedFontColor,
    // S_OK from SelectColor. A real failure of the chooser comes through as it is, and in both
    // cases the line keeps its colour.
    EXPECT_EQ(view_->SelectColor(&answered, &enabled), S_OK) << "a cancel is no failure";
    ScriptedColor::shown = E_FAIL;
    EXPECT_EQ(view_->SelectColor(&answered, &enabled), E_FAIL);
    line(ab_.get())->get_Color(&colour);
    EXPECT_EQ(colour, static_cast<OLE_COLOR>(RGB(0, 0, 77)));
}

// Guards the numbers and argument types that callers without the interface's header depend on.
// Renumbering a member would pass the tests above and fail here.
TEST_F(SelectionAttributesTest, TheMembersAreReachedByDispatchNumber)
{
    auto dispatch = view_.query<IDispatch>();
    ASSERT_TRUE(dispatch);
    // Arguments go in last first, as DISPPARAMS demands, so callers of this lambda list them in
    // reverse.
    const auto invoke = [&](DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result) {
        DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
        DISPID put = DISPID_PROPERTYPUT;
        // COM requires the value of a property put to be named DISPID_PROPERTYPUT. The id is a
        // local of the lambda, which is long enough because Invoke returns before it does.
        if (flags == DISPATCH_PROPERTYPUT) params.rgdispidNamedArgs = &put, params.cNamedArgs = 1;
        return dispatch->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
    };
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(invoke(40, DISPATCH_METHOD, {}, &result), S_OK);  // DoSelectAll
    SHORT acts = 0, nodes = 0, comments = 0;
    VARIANT out[3];
    for (int i = 0; i < 3; ++i)
        VariantInit(&out[i]);
    // In reverse order again: the last slot is the first parameter, the activities, and slot 0 is
    // the last one, the comments. Swapped slots would show up below, as the three expected counts
    // differ.
    out[2].vt = VT_BYREF | VT_I2, out[2].piVal = &acts;
    out[1].vt = VT_BYREF | VT_I2, out[1].piVal = &nodes;
    out[0].vt = VT_BYREF | VT_I2, out[0].piVal = &comments;
    ASSERT_EQ(invoke(64, DISPATCH_METHOD, {out[0], out[1], out[2]}, nullptr), S_OK);  // GetSelectionCountEx
    EXPECT_EQ(std::tie(acts, nodes, comments), std::make_tuple(SHORT{2}, SHORT{3}, SHORT{1}));

    VARIANT flag;
    VariantInit(&flag);
    flag.vt = VT_I4, flag.lVal = 1;
    ASSERT_EQ(invoke(47, DISPATCH_PROPERTYPUT, {flag}, nullptr), S_OK);  // IsSelectedFontBold
    ASSERT_EQ(invoke(47, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_NE(result.lVal, 0);
    VARIANT kind;
    VariantInit(&kind);
    kind.vt = VT_I2, kind.iVal = 2;
    ASSERT_EQ(invoke(65, DISPATCH_METHOD, {kind}, &result), S_OK);  // GetTypedSelection
    EXPECT_EQ(result.vt, VT_UNKNOWN);
    EXPECT_EQ(result.punkVal, id(note_.get()));
    // Releases the reference to the comment held in the result and empties it before it is used
    // again; overwriting it would leak the object.
    VariantClear(&result);
    ASSERT_EQ(invoke(19, DISPATCH_METHOD, {}, &result), S_OK);  // ResetSelection
    EXPECT_TRUE(v_->selection().empty());
}

}  // namespace
}  // namespace arrowpane_test
