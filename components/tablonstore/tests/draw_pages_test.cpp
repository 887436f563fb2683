// The draw-object pages hosted offscreen against a draw object that records its setters: each
// page's Apply order, the dirty mark, the defaults without an element, the list mapping and
// drawing, and the live rules of the line, box, date, arc, object and group pages.
#include <common/date_format.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/registry.h>
#include <platform/testing/temp_folder.h>
#include <platform/ui.h>
#include <platform/ui/ime.h>
#include <platform/ui/pagehost.h>

#include <QAbstractButton>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

#include "draw_prop_pages.h"
#include "field_host.h"
#include "recording_draw_obj.h"
#include "test_util.h"

using namespace tablon_test;
using namespace tablonstore;
namespace ids = tablonstore::page_ids;

namespace {

// Status values from the page site are bit flags that may be combined, so the tests mask an entry
// with these before comparing instead of comparing the whole value.
constexpr DWORD kDirtyStatus = PROPPAGESTATUS_DIRTY, kCleanStatus = PROPPAGESTATUS_CLEAN;

// The text of one list entry, or an empty string when the index has no entry, since the length
// message then gives a negative result.
std::u16string combo_text(const platform::ui::Dialog& page, int id, int index)
{
    const auto len = page.SendDlgItemMessage(id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
    if (len < 0) return {};
    // CB_GETLBTEXTLEN leaves out the terminator that CB_GETLBTEXT writes, so the buffer is one
    // unit longer and is cut back afterwards. "3.0mm" needs 6 units and ends up with 5.
    std::u16string text(static_cast<size_t>(len) + 1, u'\0');
    page.SendDlgItemMessage(id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(len));
    return text;
}

// Gives the zero-based entry, or -1 (CB_ERR) when nothing is selected. The frame test relies on
// the -1 for its emptied list.
int selection(const platform::ui::Dialog& page, int id)
{
    return static_cast<int>(page.SendDlgItemMessage(id, CB_GETCURSEL));
}

bool enabled(const platform::ui::Dialog& page, int id)
{
    return IsWindowEnabled(page.GetDlgItem(id));
}

bool checked(const platform::ui::Dialog& page, int id)
{
    return page.IsDlgButtonChecked(id) == BST_CHECKED;
}

// A click as the user makes it: the button toggles (or checks) itself and tells the page.
void click(const platform::ui::Dialog& page, int id)
{
    // A control's Qt object name is its id in decimal, which is how the widget behind a dialog id
    // is found. A failed ASSERT leaves only this helper, so the calling test still runs on.
    auto* button = page.widget()->findChild<QAbstractButton*>(QString::number(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Text typed into a field: a multi-line field tells its page only when the user types.
void type(const platform::ui::Dialog& page, int id, std::u16string_view text)
{
    // For the other fields this call alone reaches the page, as the order test shows: it sets two
    // fields this way and the page turns dirty. Only the multi-line text needs the hand-sent
    // EN_CHANGE.
    page.SetDlgItemText(id, text);
    if (id == ids::kText)
        SendMessage(page.hwnd(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), EN_CHANGE),
                    reinterpret_cast<LPARAM>(page.GetDlgItem(id)));
}

// Picks a list entry as a user would. CB_SETCURSEL moves the selection without notifying the
// parent, so CBN_SELCHANGE is sent by hand; without it the page would not learn of the choice.
void choose(const platform::ui::Dialog& page, int id, int index)
{
    page.SendDlgItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(index));
    SendMessage(page.hwnd(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(page.GetDlgItem(id)));
}

// Presses the "up" button inside the spin control once. Going through the button exercises the
// page's own step and range rules, which setting the buddy field's text would bypass.
void spin_up(const platform::ui::Dialog& page, int id)
{
    auto* spin = page.widget()->findChild<QWidget*>(QString::number(id));
    ASSERT_NE(spin, nullptr);
    auto* up = spin->findChild<QToolButton*>("up");
    ASSERT_NE(up, nullptr);
    up->click();
}

// Has the page paint one owner-drawn list row into a recording device context and returns the GDI
// calls as text. The tests then search that text for pens, coordinates and labels, so no pixels
// are compared.
std::string draw_item(const platform::ui::Dialog& page, int id, int item, UINT state, LONG width = 150)
{
    HDC dc = platform::CreateRecordingDC(400, 100);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = static_cast<UINT>(id);
    // An item of -1 turns into the largest UINT, the itemID that Windows uses for an empty combo
    // box field.
    dis.itemID = static_cast<UINT>(item);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    dis.hwndItem = page.GetDlgItem(id);
    dis.hDC = dc;
    // The row is 18 high, so a sample line through its middle lies at y = 9. With the default
    // width of 150, the horizontal positions expected by the drawing test follow from this
    // rectangle.
    dis.rcItem = RECT{0, 0, width, 18};
    SendMessage(page.hwnd(), WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&dis));
    // The calls are copied out before DeleteDC, because the record belongs to the device context.
    std::string calls = platform::GetRecordedCalls(dc);
    DeleteDC(dc);
    return calls;
}

// The names of the logged calls, in order.
std::vector<std::string> names(const std::vector<std::string>& log)
{
    std::vector<std::string> out;
    // Cuts each entry at its first parenthesis: "SetPosition(100,120,300,120)" becomes
    // "SetPosition". An entry without one is kept whole, since find then gives npos.
    for (const auto& entry : log)
        out.push_back(entry.substr(0, entry.find('(')));
    return out;
}

// Matches a whole entry, arguments included. To show that a setter was not called with whatever
// value, pass the result of names() and the bare name instead.
bool logged(const std::vector<std::string>& log, const std::string& entry)
{
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// Common ground of the page tests. element() wraps a real draw object in a recorder, open() shows
// a page on it in the offscreen host, the test then edits controls, and host_.apply() makes the
// page write its setters, which end up in the recorder's log. Tests prepare the element through
// rec->real and clear the log, so that it holds only what the page did.
class DrawPagesTest : public testing::Test {
public:
    void SetUp() override { host_.resize(640, 480); }
    // Some tests have closed their page already, so this also runs with no page open.
    void TearDown() override { host_.close_page(); }

    // A recording element over a real one of the kind, at 100,200 - 300,400.
    ComPtr<RecordingDrawObj> element(SHORT kind)
    {
        auto recorder = RecordingDrawObj::make();
        // The recorder passes calls on to this object, so a test can set the starting state on it
        // directly and read back the result after Apply.
        recorder->real = make_obj(kind, rect(100, 200, 300, 400));
        return recorder;
    }

    // Makes a page of type P and shows it in the host for one object, or for none when object is
    // null. The host is shared, so opening another page takes the place of the one before it.
    template <typename P> ComPtr<P> open(IUnknown* object)
    {
        auto page = P::make();
        IUnknown* objects[] = {object};
        // With no object, both the array pointer and the count are zero, so the page never sees an
        // array holding a null. EXPECT is used because ASSERT cannot appear in a function that
        // returns a value.
        EXPECT_EQ(host_.set_page(page.get(), object ? objects : nullptr, object ? 1 : 0), S_OK);
        return page;
    }

    // The order of these three members matters: they are destroyed in reverse, so the host goes
    // first while the recording UI service is still in place, then the scope, then the service
    // itself.
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    platform::ui::PropertyPageHost host_;
};

// ---- Apply orders -------------------------------------------------------------------------------------

struct OrderCase {
    // One row of the Apply order test. The name becomes part of the test's name, so it must be
    // unique and made of letters, digits and underscores.
    const char* name;
    SHORT kind;
    // A plain function pointer, so that pages of different C++ types fit into one table; opener<P>
    // below supplies it.
    ComPtr<IPropertyPage> (*open)(DrawPagesTest&, IUnknown*);
    // The setter names in the exact order expected, without arguments. An extra, missing or
    // swapped call fails the comparison.
    std::vector<std::string> order;
};

class ApplyOrder : public DrawPagesTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(ApplyOrder, PagesWriteTheirSettersInTheirOrderOnceDirty)
{
    const OrderCase& c = GetParam();
    auto rec = element(c.kind);
    // With the frame off, a page leaves out the line type and width setters, so it is turned on
    // here to get the full sequence. The log is cleared next to drop the preparation.
    rec->real->put_WithFrame(1);
    rec->log.clear();
    auto page = c.open(*this, rec.get());
    // The table hands back only the COM interface; the cast reaches the dialog side, through which
    // the controls are edited.
    auto* dialog = dynamic_cast<platform::ui::Dialog*>(page.get());
    ASSERT_NE(dialog, nullptr);

    // Clean on opening, though filling the controls raised change notices.
    EXPECT_FALSE(host_.dirty());
    EXPECT_EQ(host_.page()->IsPageDirty(), S_FALSE);
    // Two changes: the site hears "dirty" once.
    const auto before = host_.status_log().size();
    dialog->SetDlgItemText(ids::kLeft, u"110");
    dialog->SetDlgItemText(ids::kTop, u"210");
    ASSERT_EQ(host_.status_log().size(), before + 1);
    EXPECT_EQ(host_.status_log().back() & kDirtyStatus, kDirtyStatus);
    // Edits stay in the page until Apply. The streamed front() is evaluated only when the check
    // fails, and the log then has at least one entry.
    EXPECT_TRUE(rec->log.empty()) << rec->log.front();

    ASSERT_EQ(host_.apply(), S_OK);
    EXPECT_EQ(names(rec->log), c.order);
    EXPECT_FALSE(host_.dirty());
    EXPECT_EQ(host_.status_log().back() & kCleanStatus, kCleanStatus);
    // A clean page applies nothing.
    rec->log.clear();
    // Apply on a clean page still succeeds; it just makes no calls on the element.
    ASSERT_EQ(host_.apply(), S_OK);
    EXPECT_TRUE(rec->log.empty());
}

// Turns the page type into a function of one fixed signature, so that its address can stand in the
// table of cases.
template <typename P> ComPtr<IPropertyPage> opener(DrawPagesTest& t, IUnknown* object)
{
    return ComPtr<IPropertyPage>(t.open<P>(object).get());
}

// Each row pairs a page with an element kind. The same page class can give different sequences:
// both rectangle rows use QDrawRectProp, but only the round rectangle also writes put_CornerX and
// put_CornerY. The custom page writes put_SysID first and otherwise matches the object page, while
// the group page calls ResizeTo instead of SetPosition.
INSTANTIATE_TEST_SUITE_P(
    Pages, ApplyOrder,
    testing::Values(
        OrderCase{"line",
                  kKindLine,
                  &opener<QDrawLineProp>,
                  {"put_WithEdit", "SetPosition", "put_LineType", "put_LineWidth"}},
        OrderCase{"rect",
                  kKindRect,
                  &opener<QDrawRectProp>,
                  {"SetPosition", "put_WithFill", "put_WithFrame", "put_WithText", "put_WithCorner", "put_Text",
                   "put_TextAlign", "put_WithEdit", "put_WithURL", "put_URL", "put_LineType", "put_LineWidth"}},
        OrderCase{"round_rect",
                  kKindRoundRect,
                  &opener<QDrawRectProp>,
                  {"SetPosition", "put_WithFill", "put_WithFrame", "put_WithText", "put_WithCorner", "put_Text",
                   "put_TextAlign", "put_WithEdit", "put_WithURL", "put_URL", "put_CornerX", "put_CornerY",
                   "put_LineType", "put_LineWidth"}},
        OrderCase{"date",
                  kKindDate,
                  &opener<QDrawDateProp>,
                  {"SetPosition", "put_WithFill", "put_WithFrame", "put_WithCorner", "put_WithPrintDate", "put_Date",
                   "put_DateFormat", "put_TextAlign", "put_WithEdit", "put_WithURL", "put_URL", "put_LineType",
                   "put_LineWidth"}},
        OrderCase{"arc",
                  kKindSector,
                  &opener<QDrawArcProp>,
                  {"SetPosition", "put_WithFill", "put_WithFrame", "put_WithText", "put_Text", "put_TextAlign",
                   "put_WithEdit", "put_WithURL", "put_URL", "put_LineType", "put_LineWidth", "put_ArcType"}},
        OrderCase{"object",
                  kKindObject,
                  &opener<QDrawObjProp>,
                  {"put_WithEdit", "put_WithURL", "put_URL", "SetPosition", "put_WithFrame", "put_LineType",
                   "put_LineWidth"}},
        OrderCase{"custom",
                  kKindObject,
                  &opener<QDrawObjPropEx>,
                  {"put_SysID", "put_WithEdit", "put_WithURL", "put_URL", "SetPosition", "put_WithFrame",
                   "put_LineType", "put_LineWidth"}},
        OrderCase{"group", kKindGroup, &opener<QDrawGroupProp>, {"ResizeTo", "put_WithEdit"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- no element ----------------------------------------------------------------------------------------

TEST_F(DrawPagesTest, WithoutAnElementPagesShowTheirDefaultsAndWriteNothing)
{
    // The pages are opened one after another in the same host without closing in between. Each
    // starts from the work values that its own class sets for the no-element case.
    auto rect_page = open<QDrawRectProp>(nullptr);
    EXPECT_EQ(rect_page->work().kind, 4);
    EXPECT_EQ(rect_page->GetDlgItemText(ids::kText), u"＆Text");
    EXPECT_TRUE(checked(*rect_page, ids::kFrame));
    // The check box is the inverse of WithEdit: unchecked means that editing is allowed. The group
    // page below starts with WithEdit 0 and so shows it checked.
    EXPECT_FALSE(checked(*rect_page, ids::kEditGuard));
    EXPECT_EQ(selection(*rect_page, ids::kLineKind), 0);
    EXPECT_EQ(selection(*rect_page, ids::kLineWidth), 0);
    // Editing marks the page dirty even with nothing to write to, and Apply succeeds and clears
    // the mark.
    rect_page->SetDlgItemText(ids::kLeft, u"5");
    EXPECT_TRUE(host_.dirty());
    EXPECT_EQ(host_.apply(), S_OK);
    EXPECT_FALSE(host_.dirty());

    auto arc_page = open<QDrawArcProp>(nullptr);
    EXPECT_EQ(arc_page->work().kind, 7);
    EXPECT_TRUE(checked(*arc_page, ids::kSector));
    auto date_page = open<QDrawDateProp>(nullptr);
    EXPECT_EQ(date_page->GetDlgItemText(ids::kDateFormat), u"%Y/%mm/%dd");
    auto group_page = open<QDrawGroupProp>(nullptr);
    EXPECT_EQ(group_page->work().kind, 15);
    EXPECT_TRUE(checked(*group_page, ids::kEditGuard));  // WithEdit 0
    auto line_page = open<QDrawLineProp>(nullptr);
    EXPECT_EQ(line_page->work().kind, 3);
    auto object_page = open<QDrawObjProp>(nullptr);
    EXPECT_FALSE(checked(*object_page, ids::kFrame));
    // The line list follows the frame check: the object page starts without a frame, so its list
    // starts disabled.
    EXPECT_FALSE(enabled(*object_page, ids::kLineKind));
}

// ---- the lists -----------------------------------------------------------------------------------------

struct WidthCase {
    // The width as the element holds it, in tenths of a millimetre: 5 is shown as "0.5mm" and 30
    // as "3.0mm".
    SHORT stored;
    const char16_t* shown;
    const char* written;
};

TEST_F(DrawPagesTest, StoredWidthsShowTheirNearestEntryAndAreWrittenAsIt)
{
    // Only some widths have an entry. A stored 8 lies closer to 7 than to 10, so it shows as
    // "0.7mm" and Apply writes 7. A stored 26 goes to "3.0mm", although 25 still belongs to the
    // entry before it.
    const WidthCase cases[] = {{4, u"0.5mm", "put_LineWidth(5)"},
                               {26, u"3.0mm", "put_LineWidth(30)"},
                               {8, u"0.7mm", "put_LineWidth(7)"},
                               {1, u"0.1mm", "put_LineWidth(1)"}};
    for (const auto& c : cases) {
        auto rec = element(kKindLine);
        rec->real->put_LineWidth(c.stored);
        rec->log.clear();
        auto page = open<QDrawLineProp>(rec.get());
        // Checked first because the next line uses the selection as an index, and -1 has no text.
        ASSERT_GE(selection(*page, ids::kLineWidth), 0) << c.stored;
        EXPECT_EQ(combo_text(*page, ids::kLineWidth, selection(*page, ids::kLineWidth)), c.shown);
        // The left edge is changed only to make the page dirty, as a clean page would write
        // nothing. The width is then written as the listed value although nobody touched its list.
        page->SetDlgItemText(ids::kLeft, u"101");
        ASSERT_EQ(host_.apply(), S_OK);
        EXPECT_TRUE(logged(rec->log, c.written)) << c.stored;
        host_.close_page();
    }
    // Pairs of width and entry index, chosen around the points where the entry changes: 13 gives 6
    // but 14 gives 7, and 17 gives 7 but 18 gives 8. Zero and negative widths have no entry (-1),
    // and widths beyond the list take the last one, 9.
    const std::pair<int, int> mapping[] = {{0, -1}, {-3, -1}, {2, 1},  {3, 2},  {5, 3},  {6, 4},  {9, 5},
                                           {11, 6}, {13, 6},  {14, 7}, {17, 7}, {18, 8}, {25, 8}, {99, 9}};
    for (auto [width, entry] : mapping)
        EXPECT_EQ(line_width_entry(width), entry) << width;
}

TEST_F(DrawPagesTest, ListEntriesAreDrawnWithTheirLabelsAndSamplePens)
{
    auto rec = element(kKindLine);
    // A COLORREF keeps blue in its high byte, and the recorder prints the raw value in hex. This
    // blue therefore appears as "#FF0000" in the calls below, not as "#0000FF".
    rec->real->put_FrameColor(RGB(0, 0, 255));
    auto page = open<QDrawLineProp>(rec.get());
    EXPECT_EQ(combo_text(*page, ids::kLineKind, 3), u"一点鎖線");

    // Line kind "破線": a one-pixel dashed pen in the frame colour from the middle plus 3 to the edge minus 3.
    const std::string dashed = draw_item(*page, ids::kLineKind, 2, 0);
    EXPECT_NE(dashed.find("破線"), std::string::npos) << dashed;
    EXPECT_NE(dashed.find("pen style=0x1 width=1 color=#FF0000"), std::string::npos) << dashed;
    EXPECT_NE(dashed.find("MoveToEx(78, 9)"), std::string::npos) << dashed;
    EXPECT_NE(dashed.find("LineTo(147, 9)"), std::string::npos) << dashed;
    EXPECT_EQ(dashed.find("DrawFocusRect"), std::string::npos) << dashed;

    // Width "0.1mm": light grey; "3.0mm": nine pixels, black, from a third, or from the end of
    // its label (3 + its width + 3) where that is further, plus 4 + 3.
    HDC measure = platform::CreateRecordingDC(400, 100);
    SIZE label{};
    // The label is measured on the same kind of device context that the page draws to, so the
    // expected start does not depend on which font is installed.
    GetTextExtentPoint32W(measure, u"3.0mm", 5, &label);
    DeleteDC(measure);
    ASSERT_GT(label.cx, 0);
    const std::string thin = draw_item(*page, ids::kLineWidth, 0, 0);
    EXPECT_NE(thin.find("0.1mm"), std::string::npos) << thin;
    EXPECT_NE(thin.find("pen style=0x0 width=1 color=#C0C0C0"), std::string::npos) << thin;
    const std::string thick = draw_item(*page, ids::kLineWidth, 9, 0);
    EXPECT_NE(thick.find("pen style=0x0 width=9 color=#000000"), std::string::npos) << thick;
    // A third of 150 is 50. With a label 30 wide, its end is 3 + 30 + 3 = 36, so 50 wins and the
    // line starts at 57. With a label 60 wide, 66 wins and the start is 73. The right end keeps
    // the same margin of 7: 150 - 7 = 143.
    const std::string thick_from = "MoveToEx(" + std::to_string(std::max<LONG>(50, 3 + label.cx + 3) + 7) + ", 9)";
    EXPECT_NE(thick.find(thick_from), std::string::npos) << thick;
    EXPECT_NE(thick.find("LineTo(143, 9)"), std::string::npos) << thick;

    // Selected and focused: the highlight fill, the sample in the highlight-text colour, a focus rectangle.
    const std::string chosen = draw_item(*page, ids::kLineWidth, 9, ODS_SELECTED | ODS_FOCUS);
    char highlight_text[32];
    const COLORREF ht = GetSysColor(COLOR_HIGHLIGHTTEXT);
    // Printed in the recorder's format, six hex digits of the raw COLORREF, so that the two
    // strings can be compared whatever the system colours are.
    std::snprintf(highlight_text, sizeof highlight_text, "color=#%06X", static_cast<unsigned>(ht));
    EXPECT_NE(chosen.find(std::string("pen style=0x0 width=9 ") + highlight_text), std::string::npos) << chosen;
    EXPECT_NE(chosen.find("DrawFocusRect"), std::string::npos) << chosen;
    // Nothing is drawn for an empty field.
    EXPECT_EQ(draw_item(*page, ids::kLineWidth, -1, 0).find("LineTo"), std::string::npos);

    // In a narrow list too the thick sample starts after its label, not over the "mm".
    const std::string narrow = draw_item(*page, ids::kLineWidth, 9, 0, 90);
    const auto move = narrow.find("MoveToEx(");
    ASSERT_NE(move, std::string::npos) << narrow;
    // "MoveToEx(" is 9 characters long, so atoi starts at the x coordinate and stops at the comma.
    const int from = std::atoi(narrow.c_str() + move + 9);
    // The pen's round end reaches half its width (4) back from the start.
    EXPECT_GT(from - 4, 4 + label.cx) << narrow;
}

// ---- the line page ------------------------------------------------------------------------------------

TEST_F(DrawPagesTest, AHorizontalLineCarriesItsTopIntoTheDisabledBottom)
{
    // The element starts at 100,200 - 300,400. A horizontal line has a single y, so the page keeps
    // the bottom field disabled and copies the top into it at once: 120 as the top gives 100,120 -
    // 300,120 on Apply.
    auto rec = element(kKindHorzLine);
    rec->log.clear();
    auto page = open<QDrawLineProp>(rec.get());
    EXPECT_FALSE(enabled(*page, ids::kBottom));
    EXPECT_TRUE(enabled(*page, ids::kRight));
    page->SetDlgItemText(ids::kTop, u"120");
    EXPECT_EQ(page->GetDlgItemText(ids::kBottom), u"120");
    ASSERT_EQ(host_.apply(), S_OK);
    EXPECT_TRUE(logged(rec->log, "SetPosition(100,120,300,120)")) << testing::PrintToString(rec->log);

    // The vertical line is the mirror case: the right field is disabled and follows the left one.
    auto vertical = element(kKindVertLine);
    auto vpage = open<QDrawLineProp>(vertical.get());
    EXPECT_FALSE(enabled(*vpage, ids::kRight));
    vpage->SetDlgItemText(ids::kLeft, u"77");
    EXPECT_EQ(vpage->GetDlgItemText(ids::kRight), u"77");
}

// ---- the rectangle page -------------------------------------------------------------------------------

TEST_F(DrawPagesTest, CornerFieldsAreClampedAndASpinPastTheRangeIsDropped)
{
    auto rec = element(kKindRect);
    // The corner fields are enabled only while the corner check is set, which the ASSERT below
    // makes sure of before anything is typed.
    rec->real->put_WithCorner(1);
    auto page = open<QDrawRectProp>(rec.get());
    ASSERT_TRUE(enabled(*page, ids::kCornerX));
    // Typed values are limited to 0 through 300 as soon as they change, not at Apply: 350 becomes
    // 300 and -5 becomes 0.
    page->SetDlgItemText(ids::kCornerX, u"350");
    EXPECT_EQ(page->GetDlgItemText(ids::kCornerX), u"300");
    page->SetDlgItemText(ids::kCornerY, u"-5");
    EXPECT_EQ(page->GetDlgItemText(ids::kCornerY), u"0");
    // The spin steps by 10. From 295 it would reach 305, past the limit, so the step is dropped
    // and the field stays at 295 instead of going to 300. From 100 it reaches 110 as usual.
    page->SetDlgItemText(ids::kCornerX, u"295");
    spin_up(*page, ids::kSpin1);
    EXPECT_EQ(page->GetDlgItemText(ids::kCornerX), u"295");
    page->SetDlgItemText(ids::kCornerX, u"100");
    spin_up(*page, ids::kSpin1);
    EXPECT_EQ(page->GetDlgItemText(ids::kCornerX), u"110");
}

TEST_F(DrawPagesTest, AnAlignmentOutsideTheNineSelectsTheMiddleAfterTheOffsetAndIsWrittenBack)
{
    auto rec = element(kKindText);
    // The value 41 matches none of the nine alignment buttons. The page falls back to the middle
    // one, 235, and the next Apply writes that button's value, 5, even though the user changed
    // only the left edge.
    rec->real->put_TextAlign(41);
    rec->log.clear();
    auto page = open<QDrawRectProp>(rec.get());
    EXPECT_TRUE(checked(*page, 235));
    EXPECT_TRUE(enabled(*page, 235));
    page->SetDlgItemText(ids::kLeft, u"1");
    ASSERT_EQ(host_.apply(), S_OK);
    EXPECT_TRUE(logged(rec->log, "put_TextAlign(5)"));

    // A click on another button is the new alignment.
    rec->log.clear();
    // The page is clean again after the Apply above, so the dirty mark checked next comes from
    // this click alone.
    click(*page, 239);
    EXPECT_TRUE(host_.dirty());
    ASSERT_EQ(host_.apply(), S_OK);
    EXPECT_TRUE(logged(rec->log, "put_TextAlign(10)"));
}

TEST_F(DrawPagesTest, UncheckingTheFrameClearsFillAndCornerAndLeavesTheLinesAlone)
{
    auto rec = element(kKindRect);
    // Every setting that the frame check controls gets a value that can be seen to change: corner
    // on, line type 2 and line width 10.
    rec->real->put_WithCorner(1);
    rec->real->put_LineType(2);
    rec->real->put_LineWidth(10);
    rec->log.clear();
    auto page = open<QDrawRectProp>(rec.get());
    ASSERT_TRUE(checked(*page, ids::kFill));
    click(*page, ids::kFrame);
    EXPECT_FALSE(checked(*page, ids::kFill));
    EXPECT_FALSE(enabled(*page, ids::kFill));
    EXPECT_FALSE(checked(*page, ids::kCorner));
    EXPECT_FALSE(enabled(*page, ids::kCorner));
    EXPECT_FALSE(enabled(*page, ids::kCornerX));
    // The line lists show no selection while the frame is off. Apply then leaves out their
    // setters, so the element keeps the line type and width it had.
    EXPECT_EQ(selection(*page, ids::kLineKind), -1);
    EXPECT_FALSE(enabled(*page, ids::kLineWidth));
    ASSERT_EQ(host_.apply(), S_OK);
    EXPECT_TRUE(logged(rec->log, "put_WithFill(0)"));
    EXPECT_TRUE(logged(rec->log, "put_WithFrame(0)"));
    EXPECT_TRUE(logged(rec->log, "put_WithCorner(0)"));
    // Compared by name alone, so a call with whatever argument would be counted.
    const auto n = names(rec->log);
    EXPECT_EQ(std::count(n.begin(), n.end(), "put_LineType"), 0);
    EXPECT_EQ(std::count(n.begin(), n.end(), "put_LineWidth"), 0);

    // Checked again, the lists get their selections back.
    click(*page, ids::kFrame);
    // The page remembered the values while the lists were blank: line type 2 is entry 2, and width
    // 10 is entry 5.
    EXPECT_EQ(selection(*page, ids::kLineKind), 2);
    EXPECT_EQ(selection(*page, ids::kLineWidth), 5);
}

// The user's defaults file names the form font; the test points the user's defaults at its own.
class DefaultFormFont : public DrawPagesTest {
protected:
    void SetUp() override
    {
        DrawPagesTest::SetUp();
        file_ = folder_.emplace("draw-pages-defaults").path("defaults.xml");
        // The stream is a temporary that ends with this statement, so the file is flushed and
        // closed before any page can read it.
        std::ofstream(file_) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dataRoot><Fonts>"
                                "<Font categ=\"Form\" Size=\"14\" Weight=\"400\" Charset=\"1\">FormFace</Font>"
                                "</Fonts></dataRoot>\n";
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\Default", 0, nullptr, 0,
                                 KEY_READ | KEY_WRITE, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
        const std::u16string value = file_.u16string();
        // The size is in bytes and includes the terminator: a path of n characters takes (n + 1) *
        // 2 bytes.
        RegSetValueEx(key_, u"XmlFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>((value.size() + 1) * 2));
    }
    void TearDown() override
    {
        // The value has to go while the key is still open. Left behind, it would point later tests
        // in this process at a file that no longer exists.
        RegDeleteValue(key_, u"XmlFile");
        RegCloseKey(key_);
        std::filesystem::remove(file_);
        DrawPagesTest::TearDown();
    }
    // Reads the face name of an element's text font. An element without a font, or with one that
    // has no IFont interface, gives an empty string, which matches neither of the expected names.
    static std::u16string face_of(IQDrawObj* element)
    {
        ComPtr<IFontDisp> disp;
        element->get_TextFont(disp.put());
        ComPtr<IFont> font;
        if (!disp || FAILED(disp->QueryInterface(IID_IFont, font.put_void()))) return {};
        platform::Bstr name;
        font->get_Name(name.put());
        return name.get() ? std::u16string(name.get()) : std::u16string();
    }
    std::filesystem::path file_;
    std::optional<platform::testing::TempFolder> folder_;  // the folder of file_, removed with the fixture
    HKEY key_ = nullptr;
};

TEST_F(DefaultFormFont, TheFirstTextGetsTheDefaultFormFontAndAnExistingTextKeepsItsFont)
{
    // A null out pointer is refused with an error code. The call after it shows that a font can be
    // made at all, so a failure further down points to the page rather than to the defaults file.
    EXPECT_EQ(GetDefaultFormFont(nullptr), E_INVALIDARG);
    ComPtr<IFontDisp> expected;
    ASSERT_EQ(GetDefaultFormFont(expected.put()), S_OK);
    ASSERT_TRUE(expected);

    auto rec = element(kKindRect);
    // Starting without text, the click on the text check makes this the element's first text,
    // which is the case where Apply also writes a font.
    rec->real->put_WithText(0);
    rec->log.clear();
    auto page = open<QDrawRectProp>(rec.get());
    EXPECT_FALSE(enabled(*page, ids::kText));
    click(*page, ids::kWithText);
    EXPECT_TRUE(enabled(*page, ids::kText));
    ASSERT_EQ(host_.apply(), S_OK);
    EXPECT_TRUE(logged(rec->log, "put_TextFont(object)")) << testing::PrintToString(rec->log);
    // The log shows only that some object was passed, so the face is read back from the real
    // element to tell which font it was.
    EXPECT_EQ(face_of(rec->real.get()), u"FormFace");

    auto had = element(kKindText);
    had->real->put_WithText(1);
    // The counterpart: this element has a font of its own before the page opens, so changing its
    // text must write the text and leave the font alone.
    auto own = make_font(u"OwnFace", 12);
    had->real->put_TextFont(own.get());
    had->log.clear();
    auto again = open<QDrawRectProp>(had.get());
    type(*again, ids::kText, u"x");
    ASSERT_EQ(host_.apply(), S_OK);
    EXPECT_FALSE(logged(had->log, "put_TextFont(object)"));
    EXPECT_TRUE(logged(had->log, "put_Text(\"x\")"));
    EXPECT_EQ(face_of(had->real.get()), u"OwnFace");
}

TEST_F(DrawPagesTest, ASystemTextIsReadFromAndWrittenToItsHost)
{
    auto host = FieldHost::make();
    // The fields stand in the host in this order and an element refers to one by its zero-based
    // position: SysID 1 is the second, with the text 工程表 and the format [%s].
    host->fields = {{8, u"会社名", u"ACME", u"%s"}, {8, u"タイトル", u"工程表", u"[%s]"}};
    auto doc = CTablonDocument::make();
    ComPtr<ITablonDocument> form(static_cast<ITablonDocument*>(doc.get()));
    // The element finds its host through the document it sits in, so the host is set on the form
    // and the element is then added to it.
    form->SetQSysUnknown(static_cast<IQSysObj*>(host.get()));
    auto rec = element(kKindText);
    rec->real->put_System(1);
    rec->real->put_SysID(1);
    rec->real->AddRef();
    ASSERT_EQ(form->Add(rec->real.get()), S_OK);
    rec->log.clear();

    auto page = open<QDrawRectProp>(rec.get());
    EXPECT_EQ(page->GetDlgItemText(ids::kText), u"工程表");
    EXPECT_EQ(page->GetDlgItemText(ids::kFormat), u"[%s]");
    EXPECT_FALSE(page->widget()->findChild<QWidget*>(QString::number(ids::kFormat))->isHidden());
    type(*page, ids::kText, u"新工程表");
    EXPECT_TRUE(host_.dirty());
    ASSERT_EQ(host_.apply(), S_OK);
    // Apply writes the format before the text, both with the field's index 1, and sends the format
    // although only the text was changed. The element's own put_Text is left out.
    EXPECT_EQ(host->log, (std::vector<std::string>{"SetSysFormat(1, [%s])", "SetSysText(1, 新工程表)"}));
    EXPECT_FALSE(logged(names(rec->log), "put_Text"));
    // The page is closed while the host is still set on the form; only then is the host detached.
    host_.close_page();
    form->SetQSysUnknown(nullptr);
}

// ---- the date page -------------------------------------------------------------------------------------

TEST_F(DrawPagesTest, AChosenDateFormatShowsItsEraSampleBeforeApply)
{
    auto rec = element(kKindDate);
    rec->real->put_Date(45000);  // 2023-03-15
    rec->log.clear();
    auto page = open<QDrawDateProp>(rec.get());
    EXPECT_EQ(page->SendDlgItemMessage(ids::kDateFormat, CB_GETCOUNT), 20);
    EXPECT_FALSE(host_.dirty());
    // Choosing an entry refreshes the sample at once from the date in the page's work data, while
    // the element's log stays empty until Apply.
    choose(*page, ids::kDateFormat, 6);  // "%ggge 年 %m 月 %d 日"
    const std::u16string era = page->GetDlgItemText(ids::kSample);
    EXPECT_EQ(era, common::FormatDate(45000, u"%ggge 年 %m 月 %d 日"));
    // This check does not depend on FormatDate being right, unlike the one above, which would also
    // pass if page and formatter shared a mistake: the year 2023 belongs to the era 令和.
    EXPECT_EQ(era.substr(0, 2), u"令和");
    EXPECT_TRUE(host_.dirty());
    EXPECT_TRUE(rec->log.empty());
    // A typed pattern is the format too.
    page->SetDlgItemText(ids::kDateFormat, u"%Y-%mm");
    // Setting the text by message does not count as typing, so the edit notice that makes the page
    // read the pattern is sent by hand.
    SendMessage(page->hwnd(), WM_COMMAND, MAKEWPARAM(ids::kDateFormat, CBN_EDITCHANGE),
                reinterpret_cast<LPARAM>(page->GetDlgItem(ids::kDateFormat)));
    EXPECT_EQ(page->GetDlgItemText(ids::kSample), common::FormatDate(45000, u"%Y-%mm"));
    ASSERT_EQ(host_.apply(), S_OK);
    EXPECT_TRUE(logged(rec->log, "put_DateFormat(\"%Y-%mm\")"));
}

TEST_F(DrawPagesTest, ASystemDateShowsItsHostsDateAndStoresOnlyItsFormatThere)
{
    auto host = FieldHost::make();
    host->fields = {{9, u"作成日", u"", u"%Y"}};
    auto doc = CTablonDocument::make();
    ComPtr<ITablonDocument> form(static_cast<ITablonDocument*>(doc.get()));
    form->SetQSysUnknown(static_cast<IQSysObj*>(host.get()));
    auto rec = element(kKindDate);
    rec->real->put_System(1);
    rec->real->put_SysID(0);
    // A date that differs from the host's 45000, so the checks can tell which of the two the page
    // shows and whether the element's own date survives Apply.
    rec->real->put_Date(100);
    rec->real->AddRef();
    ASSERT_EQ(form->Add(rec->real.get()), S_OK);
    rec->log.clear();

    auto page = open<QDrawDateProp>(rec.get());
    EXPECT_EQ(page->work().date, 45000);  // the host's date
    EXPECT_EQ(page->GetDlgItemText(ids::kDateFormat), u"%Y");
    EXPECT_EQ(page->GetDlgItemText(ids::kSample), u"2023");
    // The date belongs to the host, so it cannot be edited here; only the format stays open to
    // change.
    EXPECT_FALSE(enabled(*page, ids::kDate));
    EXPECT_FALSE(enabled(*page, ids::kPrintDate));
    choose(*page, ids::kDateFormat, 15);  // "%Y/%mm/%dd"
    ASSERT_EQ(host_.apply(), S_OK);
    // Both calls go to the host, the date before the format. The element itself gets neither
    // put_Date nor put_DateFormat.
    EXPECT_EQ(host->log, (std::vector<std::string>{"SetSysDate(0)", "SetSysFormat(0, %Y/%mm/%dd)"}));
    EXPECT_FALSE(logged(names(rec->log), "put_Date"));
    EXPECT_FALSE(logged(names(rec->log), "put_DateFormat"));
    // Starts at 0 so that a failed read cannot pass for the expected 100.
    DATE kept = 0;
    rec->real->get_Date(&kept);
    EXPECT_EQ(kept, 100);
    host_.close_page();
    form->SetQSysUnknown(nullptr);
}

// ---- the arc page ---------------------------------------------------------------------------------------

TEST_F(DrawPagesTest, UncheckingTextOnTheArcPageEmptiesIt)
{
    auto rec = element(kKindSector);
    rec->real->put_WithText(1);
    const platform::Bstr text(u"扇");
    rec->real->put_Text(text.get());
    // Type 0 selects the arc button; the chord button, clicked further down, is written as 2.
    rec->real->put_ArcType(0);
    rec->log.clear();
    auto page = open<QDrawArcProp>(rec.get());
    EXPECT_EQ(page->GetDlgItemText(ids::kText), u"扇");
    EXPECT_TRUE(checked(*page, ids::kArc));
    click(*page, ids::kWithText);
    // The field is emptied by the click itself, not by Apply, so Apply writes an empty text
    // together with WithText 0 and the old 扇 is lost.
    EXPECT_EQ(page->GetDlgItemText(ids::kText), u"");
    click(*page, ids::kChord);
    ASSERT_EQ(host_.apply(), S_OK);
    EXPECT_TRUE(logged(rec->log, "put_Text(\"\")"));
    EXPECT_TRUE(logged(rec->log, "put_ArcType(2)"));
    EXPECT_TRUE(logged(rec->log, "put_WithText(0)"));
}

// ---- the object, custom-element and group pages ---------------------------------------------------------

TEST_F(DrawPagesTest, TheObjectPagesOpenInTheStateTheirChecksCallFor)
{
    auto rec = element(kKindObject);
    // Frame and URL both start off, so the dependent fields must be disabled on opening, before
    // any click. Each click then enables only the fields under its own check.
    rec->real->put_WithFrame(0);
    rec->real->put_WithURL(0);
    auto page = open<QDrawObjProp>(rec.get());
    EXPECT_FALSE(enabled(*page, ids::kLineKind));
    EXPECT_FALSE(enabled(*page, ids::kLineWidth));
    EXPECT_FALSE(enabled(*page, ids::kUrl));
    click(*page, ids::kFrame);
    EXPECT_TRUE(enabled(*page, ids::kLineKind));
    click(*page, ids::kUrlCheck);
    EXPECT_TRUE(enabled(*page, ids::kUrl));
}

TEST_F(DrawPagesTest, TheCustomElementPageFindsTheCustomFieldByAWrappedSearch)
{
    auto host = FieldHost::make();
    // The rows are chosen for the search: field 1 has the same first value, 10, as the match but a
    // caption that does not begin with カスタム要素. Fields 0 and 3 both would match, and the search
    // order decides between them.
    host->fields = {{10, u"", u"", u""},
                    {10, u"ＶＥＬＴＡの工程表", u"", u""},
                    {8, u"タイトル", u"", u""},
                    {10, u"カスタム要素B", u"", u""}};
    auto doc = CTablonDocument::make();
    ComPtr<ITablonDocument> form(static_cast<ITablonDocument*>(doc.get()));
    form->SetQSysUnknown(static_cast<IQSysObj*>(host.get()));
    auto rec = element(kKindObject);
    rec->real->put_System(1);
    // An index of -1 means the element is not bound to a field yet, which is what starts the
    // search.
    rec->real->put_SysID(-1);
    rec->real->AddRef();
    ASSERT_EQ(form->Add(rec->real.get()), S_OK);
    rec->log.clear();

    auto page = open<QDrawObjPropEx>(rec.get());
    // Every field is listed; the empty caption shows as "カスタム要素".
    EXPECT_EQ(page->SendDlgItemMessage(ids::kSysList, CB_GETCOUNT), 4);
    EXPECT_EQ(combo_text(*page, ids::kSysList, 0), u"カスタム要素");
    // The search starts at the second entry and wraps: field 3 comes before field 0.
    EXPECT_EQ(selection(*page, ids::kSysList), 3);
    EXPECT_FALSE(enabled(*page, ids::kSysList));
    page->SetDlgItemText(ids::kLeft, u"1");
    ASSERT_EQ(host_.apply(), S_OK);
    // The field found on opening is stored by Apply as the element's SysID, ahead of all other
    // setters, though the user changed only the left edge.
    EXPECT_EQ(rec->log.front(), "put_SysID(3)");
    host_.close_page();

    // A bound element shows its own field.
    rec->real->put_SysID(1);
    auto bound = open<QDrawObjPropEx>(rec.get());
    EXPECT_EQ(combo_text(*bound, ids::kSysList, selection(*bound, ids::kSysList)), u"ＶＥＬＴＡの工程表");
    host_.close_page();
    form->SetQSysUnknown(nullptr);
}

TEST_F(DrawPagesTest, TheGroupPageScalesItsMembersWithoutTheirFonts)
{
    auto group = make_obj(kKindGroup, rect(0, 0, 100, 100));
    // The member fills the group's width and the upper half of its height, so horizontal and
    // vertical scaling can be told apart in the result.
    auto member = make_obj(kKindText, rect(0, 0, 100, 50));
    member->put_WithText(1);
    auto font = make_font(u"ＭＳ ゴシック", 12);
    member->put_TextFont(font.get());
    ASSERT_EQ(group->AddGroupMember(member.get()), S_OK);
    // Measured inside a lambda so that the font reference is released at once and is not held
    // while the page resizes the group.
    const LONGLONG size_before = [&] {
        ComPtr<IFontDisp> f;
        member->get_TextFont(f.put());
        return font_size_of(f.get());
    }();

    auto page = open<QDrawGroupProp>(group.get());
    page->SetDlgItemText(ids::kRight, u"200");
    page->SetDlgItemText(ids::kBottom, u"200");
    ASSERT_EQ(host_.apply(), S_OK);
    // The group grows from 100 by 100 to 200 by 200, a factor of 2 each way, so the member's 0,0 -
    // 100,50 becomes 0,0 - 200,100. Its font keeps its size.
    EXPECT_TRUE(position_of(member.get()) == rect(0, 0, 200, 100));
    ComPtr<IFontDisp> after;
    member->get_TextFont(after.put());
    EXPECT_EQ(font_size_of(after.get()), size_before);
    host_.close_page();
    group->RemoveAllGroupMember();
}

}  // namespace

namespace {

// What one page class must report when it is made through COM: its class id, its ProgID without a
// version, and the title and description strings of its page info.
struct PageClass {
    const CLSID* clsid;
    const char16_t* prog_id;
    const char16_t* title;
    const char16_t* doc;
};

TEST(DrawPageRegistration, PagesAreMadeByClassAndProgIdAndGiveTheirTitles)
{
    const PageClass pages[] = {
        {&CLSID_QDrawLineProp, u"Tablonstore.QDrawLineProp", u"標準", u"プロパティ"},
        {&CLSID_QDrawRectProp, u"Tablonstore.QDrawRectProp", u"標準", u"プロパティ"},
        {&CLSID_QDrawDateProp, u"Tablonstore.QDrawDateProp", u"標準", u"プロパティ"},
        {&CLSID_QDrawArcProp, u"Tablonstore.QDrawArcProp", u"標準", u"プロパティ"},
        {&CLSID_QDrawObjProp, u"Tablonstore.QDrawObjProp", u"標準", u"プロパティ"},
        {&CLSID_QDrawObjPropEx, u"Tablonstore.QDrawObjPropEx", u"標準", u"プロパティ"},
        {&CLSID_QDrawGroupProp, u"Tablonstore.QDrawGroupProp", u"グループ", u"グループヘルプ"},
    };
    for (const auto& c : pages) {
        // Names the page in the failure message, since all classes run through the same lines.
        SCOPED_TRACE(common::ToUtf8(std::u16string_view(c.prog_id)));
        ComPtr<IPropertyPage> page;
        ASSERT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.put_void()), S_OK);
        // Both the plain ProgID and the one ending in ".1" must lead to the same class id.
        for (const std::u16string& name : {std::u16string(c.prog_id), std::u16string(c.prog_id) + u".1"}) {
            CLSID found{};
            EXPECT_EQ(CLSIDFromProgID(name.c_str(), &found), S_OK);
            EXPECT_EQ(found, *c.clsid);
        }
        PROPPAGEINFO info{};
        info.cb = sizeof info;
        ASSERT_EQ(page->GetPageInfo(&info), S_OK);
        EXPECT_EQ(std::u16string(info.pszTitle), c.title);
        EXPECT_EQ(std::u16string(info.pszDocString), c.doc);
        EXPECT_GT(info.size.cx, 0);
        EXPECT_GT(info.size.cy, 0);
        // GetPageInfo hands its strings over to the caller, who frees them with the COM allocator.
        // CoTaskMemFree accepts null, so a page without a help file needs no special case.
        CoTaskMemFree(info.pszTitle);
        CoTaskMemFree(info.pszDocString);
        CoTaskMemFree(info.pszHelpFile);
    }
}

// The input method: off for the number, URL and format fields, on for the text.
TEST_F(DrawPagesTest, FieldsSwitchTheInputMethodAsTheyGetTheFocus)
{
    // Sends the focus notice by hand, without moving the real focus, and returns whether the
    // field's input method is open afterwards.
    auto focus = [](const platform::ui::Dialog& page, int id) {
        SendMessage(page.hwnd(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), EN_SETFOCUS),
                    reinterpret_cast<LPARAM>(page.GetDlgItem(id)));
        HWND field = page.GetDlgItem(id);
        HIMC context = ImmGetContext(field);
        const BOOL open = ImmGetOpenStatus(context);
        ImmReleaseContext(field, context);
        return open != FALSE;
    };
    auto set_open = [](const platform::ui::Dialog& page, int id, bool open) {
        HWND field = page.GetDlgItem(id);
        HIMC context = ImmGetContext(field);
        ImmSetOpenStatus(context, open ? TRUE : FALSE);
        ImmReleaseContext(field, context);
    };
    auto rec = element(kKindRect);
    auto page = open<QDrawRectProp>(rec.get());
    for (int id : {ids::kLeft, ids::kBottom, ids::kCornerX, ids::kRectUrl, ids::kFormat}) {
        // The input method is first put in the opposite state, so a page that does nothing on
        // focus would fail. The text field below is tested the other way round.
        set_open(*page, id, true);
        EXPECT_FALSE(focus(*page, id)) << id;
    }
    set_open(*page, ids::kText, false);
    EXPECT_TRUE(focus(*page, ids::kText));

    // The custom-element page leaves its URL field's input method as it is.
    auto custom = open<QDrawObjPropEx>(element(kKindObject).get());
    set_open(*custom, ids::kUrl, true);
    EXPECT_TRUE(focus(*custom, ids::kUrl));
    EXPECT_FALSE(focus(*custom, ids::kTop));
}

}  // namespace
