// The paint of the network view on the recording device context: the order and clips of the
// panes, the holiday and main passes, the print range shading, the dimmed copy of a view-only
// document, the gradient and font rules, and the corner and item area.
#include <common/json_face.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/gdi/owner.h>
#include <platform/storage/font.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>

#include <QString>

#include <algorithm>
#include <fstream>
#include <penline/ids.h>
#include <penline/iqline2.h>
#include <penline/iqrect2.h>
#include <penline/iveltadrawhelper.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>
#include <schedra/iqsheetdc.h>
#include <sstream>

#include "paint_fakes.h"
#include "view_fixture.h"
#include "view_geometry.h"
#include "view_paint.h"

namespace arrowpane_test {
namespace {

using arrowpane::CProjView;

std::vector<std::string> paint_lines_with(const std::string& calls, const std::string& part)
{
    std::vector<std::string> out;
    std::istringstream in(calls);
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) out.push_back(line);
    return out;
}

int paint_index_of(const std::vector<std::string>& log, const std::string& entry, int from = 0)
{
    for (int i = from; i < static_cast<int>(log.size()); ++i)
        if (log[i].rfind(entry, 0) == 0) return i;
    return -1;
}

int paint_count_of(const std::vector<std::string>& log, const std::string& entry)
{
    return static_cast<int>(
        std::count_if(log.begin(), log.end(), [&](const std::string& s) { return s.rfind(entry, 0) == 0; }));
}

// The control's picture as text, one character a pixel: '.' paper, '#' ink, '+' the shades
// between.
std::string paint_picture(HDC dc, int w, int h)
{
    std::string s;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            const int light = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
            s += light > 230 ? '.' : light < 110 ? '#' : '+';
        }
        s += '\n';
    }
    return s;
}

// At most 3 % of the pixels may differ from the golden picture (text and antialiased edges).
void paint_check_golden(const std::string& name, const std::string& got)
{
    const std::string path = platform::testing::source_path(SUITE_TEST_SOURCE_DIR) + "/tests/data/" + name;
    if (platform::testing::updating_goldens()) {
        std::ofstream out(path, std::ios::binary);
        out << got;
        ASSERT_TRUE(out.good()) << path;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream want;
    want << in.rdbuf();
    ASSERT_EQ(got.size(), want.str().size()) << name;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        differing += got[i] != want.str()[i];
    EXPECT_LE(differing, got.size() * 3 / 100) << name << " as drawn:\n" << got;
}

// ---- the plain rules ----

TEST(PaintRules, GradientModesRunLightToDarkInTheirDirectionAndOtherModesDrawNothing)
{
    // Red 100: light 100 * 286 / 256 = 111, dark 100 * 228 / 256 = 89. Blue 240 is above 228:
    // its light shade is full.
    const COLORREF colour = RGB(100, 150, 240);
    struct Case {
        int mode;
        bool horizontal;
        const char* shades;  // at the first edge, the middle and the far edge: L light, D dark, - either
    };
    const Case cases[] = {{0, false, "L-D"}, {1, false, "D-L"}, {2, false, "LDL"}, {3, false, "DLD"},
                          {4, true, "L-D"},  {5, true, "D-L"},  {6, true, "LDL"},  {7, true, "DLD"}};
    for (const Case& c : cases) {
        platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(41, 41));
        // The rectangle comes reversed: it is normalised first.
        arrowpane::FillGradientRect(dc.get(), RECT{40, 40, 0, 0}, colour, c.mode);
        const POINT at[3] = {c.horizontal ? POINT{0, 20} : POINT{20, 0}, c.horizontal ? POINT{20, 20} : POINT{20, 20},
                             c.horizontal ? POINT{39, 20} : POINT{20, 39}};
        for (int i = 0; i < 3; ++i) {
            if (c.shades[i] == '-') continue;
            const COLORREF got = GetPixel(dc.get(), at[i].x, at[i].y);
            const bool light = c.shades[i] == 'L';
            EXPECT_NEAR(GetRValue(got), light ? 111 : 89, 4) << "mode " << c.mode << " point " << i;
            EXPECT_NEAR(GetBValue(got), light ? 255 : 213, 4) << "mode " << c.mode << " point " << i;
        }
    }
    platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(41, 41));
    const COLORREF before = GetPixel(dc.get(), 20, 20);
    arrowpane::FillGradientRect(dc.get(), RECT{0, 0, 40, 40}, colour, 8);
    EXPECT_EQ(GetPixel(dc.get(), 20, 20), before);
    EXPECT_TRUE(paint_lines_with(platform::GetRecordedCalls(dc.get()), "GradientFill").empty());
}

TEST(PaintRules, FontsFollowTheScreenSizeAndVerticalFontsTakeTheAtFace)
{
    LOGFONTW base{};
    base.lfHeight = -16;
    base.lfWidth = 7;
    std::copy_n(u"Gothic", 7, base.lfFaceName);
    struct Case {
        int dpi;
        bool screen;
        SHORT size;
        bool vertical;
        LONG height;
        LONG width;
    };
    const Case cases[] = {
        {96, true, 10, false, -10, 0},   // a fixed character height
        {96, true, -2, false, -8, 0},    // half the font's own height
        {96, true, -1, true, -16, 7},    // vertical texts keep -1 and 0
        {96, true, 0, true, -16, 7},     //
        {96, true, 10, true, -10, 0},    // but follow a fixed height
        {120, true, 0, false, -13, 0},   // another display resolution counts as 96 (rounded)
        {96, false, 10, false, -16, 7},  // printers ignore the screen size
    };
    for (const Case& c : cases) {
        const LOGFONTW got = arrowpane::ScaledLogFont(base, c.dpi, c.screen, c.size, c.vertical);
        EXPECT_EQ(got.lfHeight, c.height) << c.dpi << "/" << c.size << "/" << c.vertical;
        EXPECT_EQ(got.lfWidth, c.width) << c.dpi << "/" << c.size << "/" << c.vertical;
        EXPECT_EQ(std::u16string_view(got.lfFaceName), c.vertical ? u"@Gothic" : u"Gothic");
        EXPECT_EQ(got.lfEscapement, c.vertical ? 2700 : 0);
    }
    LOGFONTW at = base;
    std::copy_n(u"@Mincho", 8, at.lfFaceName);
    EXPECT_EQ(std::u16string_view(arrowpane::ScaledLogFont(at, 96, true, 0, true).lfFaceName), u"@Mincho")
        << "no second @";
}

// ---- the paint of a view ----

class ViewPaintTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The views take the real draw helper, with a log of what the painters ask of it.
        CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaDrawHelper,
                         real_helper_.put_void());
        if (real_helper_) {
            PaintRecordingHelper::real = real_helper_.get();
            PaintRecordingHelper::log = &helper_log_;
            register_class(CLSID_VeltaDrawHelper, &PaintRecordingHelper::create);
        }
    }
    void TearDown() override
    {
        PaintRecordingHelper::log = nullptr;
        PaintRecordingHelper::real = nullptr;
        ViewFixture::TearDown();
        real_helper_ = nullptr;
    }
    static arrowpane::SheetFigures paint_figures()
    {
        arrowpane::SheetFigures f;
        f.columns = 100;
        f.rows = 10;
        f.row_header_width = 200;
        f.column_header_height = 40;
        f.column_width = 20;
        f.row_height = 20;
        f.unit_per_page = 30;
        f.right_column = 99;
        f.bottom_row = 9;
        f.title_len = 30;
        return f;
    }
    // A view over a real document whose sheet is a logging fake with ten rows of one unit.
    CProjView* view_on_paint_sheet(ForwardingDocument*& shown)
    {
        doc_ = new_document();
        paint_sheet_ = PaintSheet::make();
        paint_sheet_->f = paint_figures();
        paint_sheet_->heights.assign(10, 1);
        shown = &attachable(doc_.get());
        shown->sheet = ComPtr<IUnknown>(static_cast<IQSheetDC*>(paint_sheet_.get()));
        view_ = host();
        EXPECT_EQ(view_->Attach(shown), S_OK);
        CProjView* v = impl(view_.get());
        v->UpdateLayout();
        return v;
    }
    static void draw(CProjView* v, HDC dc, const RECT& bounds)
    {
        const RECTL b{bounds.left, bounds.top, bounds.right, bounds.bottom};
        platform::ui::ATL_DRAWINFO di;
        di.hdcDraw = dc;
        di.prcBounds = &b;
        v->OnDraw(di);
    }

    ComPtr<IVeltaDrawHelper> real_helper_;
    std::vector<std::string> helper_log_;
    ComPtr<PaintSheet> paint_sheet_;
    ComPtr<IProjView> view_;
};

TEST_F(ViewPaintTest, WithoutADocumentOnlyTheButtonFaceGradientIsPainted)
{
    auto view = host();
    platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(300, 200));
    draw(impl(view.get()), dc.get(), RECT{0, 0, 300, 200});
    const std::string calls = platform::GetRecordedCalls(dc.get());
    EXPECT_EQ(paint_lines_with(calls, "(").size(), 1u) << calls;
    EXPECT_EQ(paint_lines_with(calls, "GradientFill").size(), 1u) << calls;
}

TEST_F(ViewPaintTest, PanesArePaintedInOrderWithTheirClipsAndTheHolidayRegionsAreReleased)
{
    ForwardingDocument* shown = nullptr;
    CProjView* v = view_on_paint_sheet(shown);
    v->set_marked_column(-1);
    const arrowpane::ViewLayout& l = v->layout();
    platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(800, 400));
    const RECT bounds{0, 0, 800, 400};
    helper_log_.clear();
    v->DrawPanes(dc.get(), bounds);
    const std::string calls = platform::GetRecordedCalls(dc.get());

    // The calendar strip, the network (holiday pass), the item area with the network, the network.
    const auto clips = paint_lines_with(calls, "IntersectClipRect");
    auto clip = [](LONG a, LONG b, LONG c, LONG d) {
        return "IntersectClipRect(" + std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(c) + ", " +
               std::to_string(d) + ")";
    };
    ASSERT_EQ(clips.size(), 4u) << calls;
    EXPECT_EQ(clips[0], clip(l.item_area_width, 0, l.draw_right, l.draw_bottom));
    EXPECT_EQ(clips[1], clip(l.item_area_width, l.header_height, l.draw_right, l.draw_bottom));
    EXPECT_EQ(clips[2], clip(0, l.header_height, l.draw_right, l.draw_bottom));
    EXPECT_EQ(clips[3], clip(l.item_area_width, l.header_height, l.draw_right, l.draw_bottom));

    // Holiday areas until the sheet says no more, kept for the passes; then the header texts;
    // the regions are dropped after the holiday pass.
    const std::string cal_rect = "CalInit(0," + std::to_string(l.item_area_width) +
                                 ":0:" + std::to_string(l.draw_right) + ":" + std::to_string(l.draw_bottom) + ")";
    const std::vector<std::string> expected = {
        cal_rect,      "DrawHoliday", "DrawHoliday", "DrawHoliday", "backup",     "CalRelease", cal_rect,
        "DrawCalText", "DrawCalText", "DrawCalText", "DrawCalText", "CalRelease", "release"};
    EXPECT_EQ(paint_sheet_->calls, expected);
    EXPECT_EQ(helper_log_.front(), "SetHDC(dc)");
    EXPECT_EQ(helper_log_.back(), "SetHDC(none)");
}

TEST_F(ViewPaintTest, SelectedRowsAreInvertedWhileTheSheetStillFindsThem)
{
    ForwardingDocument* shown = nullptr;
    CProjView* v = view_on_paint_sheet(shown);
    v->set_marked_column(-1);
    auto row = RecordingSink::make();
    v->selected_rows().push_back(static_cast<IPropertyNotifySink*>(row.get()));
    const arrowpane::ViewLayout& l = v->layout();
    // Row 2 spans 80 to 100; its mark leaves a pixel at either edge.
    const std::string mark = "PatBlt(0, 81, " + std::to_string(l.item_area_width) + ", 18, 5898313)";
    for (SHORT found : {SHORT(2), SHORT(-1)}) {
        paint_sheet_->found_index = found;
        platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(800, 400));
        v->DrawPanes(dc.get(), RECT{0, 0, 800, 400});
        EXPECT_EQ(paint_lines_with(platform::GetRecordedCalls(dc.get()), mark).size(), found >= 0 ? 1u : 0u) << found;
    }
    v->selected_rows().clear();
}

TEST_F(ViewPaintTest, ThePrintRangeLeavesTheNetworkOutsideItTintedAndHeaderAndFooterRowsClear)
{
    ForwardingDocument* shown = nullptr;
    CProjView* v = view_on_paint_sheet(shown);
    v->set_marked_column(-1);
    auto plan = PaintPlan::make();
    auto range = PaintRange::make();
    auto form = PaintForm::make();
    plan->range = ComPtr<IUnknown>(static_cast<IPrintRange*>(range.get()));
    plan->form = ComPtr<IUnknown>(static_cast<IDispatch*>(form.get()));
    shown->plan = ComPtr<IUnknown>(static_cast<IPlanwork*>(plan.get()));
    const arrowpane::ViewLayout& l = v->layout();
    const RECT n{l.item_area_width, l.header_height, l.draw_right, l.draw_bottom};
    auto blt = [](const RECT& r) {
        return "PatBlt(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
               std::to_string(r.right - r.left) + ", " + std::to_string(r.bottom - r.top) + ", 5898313)";
    };
    const RECT inside{300, 60, 500, 160};
    struct Case {
        const char* what;
        RECT range;
        SHORT header, footer;
        std::vector<RECT> inverted;
    };
    // Rows are 20 high from y 40: the header row 1 ends at 80, the footer row 5 starts at 140.
    const Case cases[] = {
        {"a range right of the visible columns", {l.draw_right + 100, 40, l.draw_right + 300, 100}, -1, -1, {n}},
        {"a range inside", inside, -1, -1, {n, inside}},
        {"header and footer rows", inside, 1, 5, {n, inside, {300, 40, 500, 60}, {300, 160, 500, l.draw_bottom}}},
        {"positions at the row count", inside, 10, 10, {n, inside}},
    };
    for (const Case& c : cases) {
        range->rect = c.range;
        plan->header = c.header;
        plan->footer = c.footer;
        platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(800, 400));
        v->DrawPanes(dc.get(), RECT{0, 0, 800, 400});
        std::vector<std::string> want;
        for (const RECT& r : c.inverted)
            want.push_back(blt(r));
        EXPECT_EQ(paint_lines_with(platform::GetRecordedCalls(dc.get()), "5898313)"), want) << c.what;
    }
    // The print form learns the display's resolution.
    platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(800, 400));
    draw(v, dc.get(), RECT{0, 0, 800, 400});
    EXPECT_EQ(form->dpi, 96);
    view_->Detach();
}

TEST_F(ViewPaintTest, AViewOnlyDocumentIsShownDarkened)
{
    // The same pixel of the network with the view modes 0, 1 and 2.
    std::vector<COLORREF> seen;
    for (SHORT mode : {0, 1, 2}) {
        auto doc = new_document(mode);
        paint_real_sheet(ComPtr<IUnknown>(doc.get()).get());
        auto view = host();
        ASSERT_EQ(view->Attach(&attachable(doc.get())), S_OK);
        platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(800, 400));
        draw(impl(view.get()), dc.get(), RECT{0, 0, 800, 400});
        seen.push_back(GetPixel(dc.get(), 400, 200));
        view->Detach();
    }
    ASSERT_EQ(seen.size(), 3u);
    for (int i : {1, 2})
        for (auto channel : {GetRValue, GetGValue, GetBValue})
            EXPECT_NEAR(channel(seen[i]), channel(seen[0]) * 236 / 255, 2) << "mode " << i;
    EXPECT_NE(seen[0], CLR_INVALID);
    EXPECT_GT(GetRValue(seen[0]) + GetGValue(seen[0]) + GetBValue(seen[0]), 0) << "a lit pixel";
}

TEST_F(ViewPaintTest, TheCollapsedItemAreaShowsCentredNumbersAndTheCollapsedCornerPicture)
{
    ForwardingDocument* shown = nullptr;
    CProjView* v = view_on_paint_sheet(shown);
    paint_sheet_->heights = {1, 2, 1};
    paint_sheet_->visible = {1, 1, 0};
    const arrowpane::ViewLayout& l = v->layout();
    const LONG left = v->clip_rect().left;
    for (LONG expand : {1, 0}) {
        view_->put_IsItemExpand(expand);
        v->UpdateLayout();
        platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(800, 400));
        helper_log_.clear();
        v->DrawItemArea(dc.get(), RECT{0, l.header_height, l.draw_right, l.draw_bottom});
        const std::string calls = platform::GetRecordedCalls(dc.get());
        // Row 2 spans two units: 60 to 100.
        const LONG numbers_right = expand ? left + 5 * l.item_unit : l.item_area_width;
        const std::string row2 =
            "DrawTextW(\"2\", {" + std::to_string(left) + ",60," + std::to_string(numbers_right) + ",100}, 37)";
        EXPECT_FALSE(paint_lines_with(calls, row2).empty()) << calls;
        // The hidden third row is shaded across the network (no print range) and darkened in
        // the item area.
        EXPECT_EQ(paint_lines_with(calls, "PatBlt(" + std::to_string(l.item_area_width) + ", 100, ").size(), 1u);
        EXPECT_EQ(paint_lines_with(calls, "BitBlt(0, 100, " + std::to_string(l.item_area_width - 1) + ", 20, ").size(),
                  1u);

        platform::GdiOwner<HDC> corner(platform::CreateRecordingDC(800, 400));
        v->DrawCorner(corner.get(), RECT{0, 0, l.item_area_width, l.header_height});
        const COLORREF picture = GetPixel(corner.get(), 1, 1);
        EXPECT_EQ(picture, expand ? RGB(232, 224, 224) : RGB(224, 224, 232)) << "picture 217 or 216";
    }
}

TEST_F(ViewPaintTest, TheRowSeparatorRunsAcrossTheNetworkAtTheRowsBottom)
{
    ForwardingDocument* shown = nullptr;
    CProjView* v = view_on_paint_sheet(shown);
    ASSERT_TRUE(v->draw_helper());
    paint_sheet_->heights = {2, 1};
    ASSERT_EQ(
        CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, paint_sheet_->line.put_void()),
        S_OK);
    const arrowpane::ViewLayout& l = v->layout();
    platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(800, 400));
    helper_log_.clear();
    v->DrawItemArea(dc.get(), RECT{0, l.header_height, l.draw_right, l.draw_bottom});
    // Rows of 20 pixels: the first, two units high, ends at 40 + 40; the second at 100.
    auto across = [&](LONG bottom) {
        return "DrawQLine2(" + std::to_string(l.item_area_width) + ":" + std::to_string(bottom - 1) + "," +
               std::to_string(l.draw_right) + ":" + std::to_string(bottom - 1) + ")";
    };
    EXPECT_EQ(paint_count_of(helper_log_, "DrawQLine2"), 2);
    EXPECT_NE(paint_index_of(helper_log_, across(80)), -1);
    EXPECT_NE(paint_index_of(helper_log_, across(100)), -1);
    LONG extended = 0;
    paint_sheet_->line.query<IQLine2>()->get_IsExType(&extended);
    EXPECT_EQ(extended, 1);
}

TEST_F(ViewPaintTest, TheMarkedColumnIsInvertedOnlyInsideTheVisibleColumns)
{
    ForwardingDocument* shown = nullptr;
    CProjView* v = view_on_paint_sheet(shown);
    paint_sheet_->f.left_column = 3;
    v->UpdateLayout();
    const arrowpane::ViewLayout& l = v->layout();
    platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(800, 400));
    const COLORREF before = GetPixel(dc.get(), l.item_area_width + 2 * l.column_width + 2, 5);
    v->HighlightHeaderColumn(dc.get(), 2);
    EXPECT_TRUE(paint_lines_with(platform::GetRecordedCalls(dc.get()), "PatBlt").empty()) << "left of the first";
    v->HighlightHeaderColumn(dc.get(), 5);
    const auto marks = paint_lines_with(platform::GetRecordedCalls(dc.get()), "PatBlt");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0], "PatBlt(" + std::to_string(l.item_area_width + 2 * l.column_width) + ", 0, " +
                            std::to_string(l.column_width) + ", " + std::to_string(l.header_height - 1) + ", 5898313)");
    EXPECT_NE(GetPixel(dc.get(), l.item_area_width + 2 * l.column_width + 2, 5), before);
    v->HighlightHeaderColumn(dc.get(), 5);
    EXPECT_EQ(GetPixel(dc.get(), l.item_area_width + 2 * l.column_width + 2, 5), before) << "marked twice";
}

TEST_F(ViewPaintTest, TheControlShowsItsPanesAtTwoZoomSteps)
{
    ForwardingDocument* shown = nullptr;
    CProjView* v = view_on_paint_sheet(shown);
    v->set_marked_column(-1);
    paint_sheet_->visible = {1, 1, 0, 1, 1};
    paint_sheet_->heights = {1, 2, 1, 1, 1, 1, 1, 1};
    // The zoom steps change the sheet's units: 20 and 30 pixels.
    for (LONG unit : {20, 30}) {
        paint_sheet_->f.column_width = unit;
        paint_sheet_->f.row_height = unit;
        platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(420, 240));
        draw(v, dc.get(), RECT{0, 0, 420, 240});
        paint_check_golden("view_zoom" + std::to_string(unit) + ".txt", paint_picture(dc.get(), 420, 240));
    }
    view_->Detach();
}

// A small real project read through the document's own JSON face: a term of 40 days, five item
// rows, one layer of 14 activities with names, a progress line and a comment. The document's
// sheet takes its columns from the term, its rows from the item rows and its header from the
// calendar rows (of which a document without a print form has none), so figures written to it
// would not hold: a bare document shows a network of no size.
class ViewRealProjectPaintTest : public ViewPaintTest {
protected:
    static constexpr LONG kWidth = 600, kHeight = 280;

    void SetUp() override
    {
        ViewPaintTest::SetUp();
        // Read in view mode 1, as the fixture's documents are set up: without a system object.
        doc_ = new_document(1);
        std::ifstream in(platform::testing::source_path(SUITE_TEST_SOURCE_DIR) + "/tests/data/view_project.json",
                         std::ios::binary);
        ASSERT_TRUE(in);
        std::stringstream text;
        text << in.rdbuf();
        const QString json = QString::fromUtf8(text.str());
        auto face = ComPtr<IUnknown>(doc_.get()).query<IQJson>();
        ASSERT_TRUE(face);
        const std::u16string utf16(reinterpret_cast<const char16_t*>(json.utf16()), json.size());
        ASSERT_EQ(face->SetJson(platform::Bstr(utf16).get()), S_OK);
        doc_->put_ViewMode(0);
        view_ = host(RECT{0, 0, kWidth, kHeight});
        ASSERT_EQ(view_->Attach(&attachable(doc_.get())), S_OK);
        v_ = impl(view_.get());
    }
    void TearDown() override
    {
        if (view_) view_->Detach();
        ViewPaintTest::TearDown();
    }
    // The control painted into a fresh picture; with `clip` or `region`, only that part of the
    // target.
    platform::GdiOwner<HDC> painted(const RECT* clip = nullptr, HRGN region = nullptr)
    {
        platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(kWidth, kHeight));
        PatBlt(dc.get(), 0, 0, kWidth, kHeight, BLACKNESS);
        if (clip) IntersectClipRect(dc.get(), clip->left, clip->top, clip->right, clip->bottom);
        if (region) SelectClipRgn(dc.get(), region);
        draw(v_, dc.get(), RECT{0, 0, kWidth, kHeight});
        SelectClipRgn(dc.get(), nullptr);
        return dc;
    }
    // Every pixel of a picture of the control's size, row by row, to compare pictures whole.
    static std::vector<COLORREF> pixels_of(HDC dc)
    {
        std::vector<COLORREF> out;
        for (LONG y = 0; y < kHeight; ++y)
            for (LONG x = 0; x < kWidth; ++x)
                out.push_back(GetPixel(dc, x, y));
        return out;
    }
    // The picture a new view of the document draws: it keeps nothing from an earlier paint.
    std::vector<COLORREF> fresh_pixels()
    {
        auto fresh_view = host(RECT{0, 0, kWidth, kHeight});
        EXPECT_EQ(fresh_view->Attach(&attachable(doc_.get())), S_OK);
        platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(kWidth, kHeight));
        PatBlt(dc.get(), 0, 0, kWidth, kHeight, BLACKNESS);
        draw(impl(fresh_view.get()), dc.get(), RECT{0, 0, kWidth, kHeight});
        fresh_view->Detach();
        return pixels_of(dc.get());
    }
    // The picture of a paint that uses the layer's index, or of one walking everything.
    std::vector<COLORREF> pixels(bool indexed)
    {
        v_->paint_state().use_layer_index = indexed;
        return pixels_of(painted().get());
    }
    // The current layer's activities, in their stored order.
    std::vector<ComPtr<IProjAct>> layer_acts()
    {
        std::vector<ComPtr<IProjAct>> acts;
        auto layer = v_->CurrentLayer();
        EXPECT_TRUE(layer);
        if (!layer) return acts;
        arrowpane::ForEachMember<IProjActs>(layer.get(), [&](IUnknown* member) {
            acts.push_back(ComPtr<IUnknown>(member).query<IProjAct>());
            return true;
        });
        return acts;
    }
    // A font of the desktop's sans face; `size` in points times 10,000, as fonts store it.
    static ComPtr<IFontDisp> sans(LONGLONG size, SHORT weight)
    {
        FONTDESC desc{};
        desc.cbSizeofstruct = sizeof desc;
        desc.lpstrName = const_cast<LPOLESTR>(u"Sans");
        desc.cySize.int64 = size;
        desc.sWeight = weight;
        ComPtr<IFontDisp> font;
        EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()), S_OK);
        return font;
    }

    CProjView* v_ = nullptr;
};

TEST_F(ViewRealProjectPaintTest, TheNetworkFillsTheControlAndMatchesItsGoldenPicture)
{
    auto dc = painted();
    const arrowpane::ViewLayout& l = v_->layout();
    EXPECT_EQ(l.columns, 40);
    EXPECT_EQ(l.draw_right, kWidth) << "the term reaches past the control's right edge";
    EXPECT_EQ(l.draw_bottom, kHeight) << "the item rows reach past its bottom";
    EXPECT_GT(l.draw_right - l.item_area_width, 0);
    paint_check_golden("view_project.txt", paint_picture(dc.get(), kWidth, kHeight));
}

TEST_F(ViewRealProjectPaintTest, APaintLimitedToAClipShowsThereWhatAFullPaintShows)
{
    // Objects whose drawing cannot reach the clip are passed over: what is inside it must not
    // change, whether the clip lies over lines, names, the comment, the progress line or empty
    // network, or just beside them.
    const auto full = painted();
    const RECT clips[] = {{0, 0, kWidth, kHeight}, {40, 0, 200, 60},     {200, 0, 260, 280},   {300, 100, 320, 120},
                          {250, 10, 330, 30},      {0, 100, 600, 110},   {500, 200, 600, 280}, {230, 190, 420, 215},
                          {420, 0, 460, 280},      {100, 250, 600, 254}, {400, 105, 470, 120}, {195, 228, 260, 245}};
    for (const RECT& clip : clips) {
        const auto part = painted(&clip);
        int differing = 0;
        for (LONG y = clip.top; y < clip.bottom; ++y)
            for (LONG x = clip.left; x < clip.right; ++x)
                differing += GetPixel(part.get(), x, y) != GetPixel(full.get(), x, y);
        EXPECT_EQ(differing, 0) << clip.left << "," << clip.top << " - " << clip.right << "," << clip.bottom;
    }
    // A repaint of what a window uncovered: a region of several pieces, across lines and names.
    platform::GdiOwner<HRGN> region(CreateRectRgn(0, 0, 0, 0));
    for (const RECT& r :
         {RECT{40, 0, 90, 280}, RECT{150, 95, 600, 130}, RECT{300, 200, 305, 280}, RECT{420, 20, 520, 60}}) {
        platform::GdiOwner<HRGN> piece(CreateRectRgnIndirect(&r));
        CombineRgn(region.get(), region.get(), piece.get(), RGN_OR);
    }
    const auto part = painted(nullptr, region.get());
    int differing = 0, inside = 0;
    for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x) {
            if (!PtInRegion(region.get(), x, y)) continue;
            ++inside;
            differing += GetPixel(part.get(), x, y) != GetPixel(full.get(), x, y);
        }
    EXPECT_GT(inside, 20000);
    EXPECT_EQ(differing, 0) << "a clip of several pieces";
}

TEST_F(ViewRealProjectPaintTest, AfterScrollingThePictureIsAFreshViewsAndNoNodeKeepsAPointItLeft)
{
    // A paint places only what can show; what an earlier paint placed is moved out with it. After
    // each scroll the picture must be the one a new view (whose first paint places every node)
    // draws, and a node's kept point inside the network must be its point now: hit tests and
    // marks read the kept points.
    painted();
    const RECT net = v_->NetworkPaneRect();
    // Across by columns and down by rows, a step at a time as the wheel scrolls, and back.
    const std::pair<LONG, LONG> places[] = {{12, 0}, {25, 0}, {3, 0}, {3, 1}, {4, 2}, {0, 1}, {0, 0}};
    for (const auto& place : places) {
        // Named copies: clang 14 lets no lambda capture a structured binding.
        const LONG left = place.first, top = place.second;
        ASSERT_EQ(v_->sheet()->put_LeftColumn(0, left), S_OK);
        ASSERT_EQ(v_->sheet()->put_TopRow(0, top), S_OK);
        const auto scrolled = painted();
        auto layer = v_->CurrentLayer();
        ASSERT_TRUE(layer);
        int inside = 0;
        arrowpane::ForEachMember<IProjNodes>(layer.get(), [&](IUnknown* member) {
            auto node = ComPtr<IUnknown>(member).query<IProjNode>();
            const POINT kept = arrowpane::NodePoint(node.get(), false);
            const POINT now = arrowpane::NodePoint(node.get(), true);
            if (kept.x >= net.left && kept.x < net.right && kept.y >= net.top && kept.y < net.bottom) {
                ++inside;
                EXPECT_EQ(kept.x, now.x) << "column " << left << " row " << top;
                EXPECT_EQ(kept.y, now.y) << "column " << left << " row " << top;
            }
            return true;
        });
        EXPECT_GT(inside, 0) << "column " << left << " row " << top;

        auto fresh_view = host(RECT{0, 0, kWidth, kHeight});
        ASSERT_EQ(fresh_view->Attach(&attachable(doc_.get())), S_OK);
        CProjView* fresh = impl(fresh_view.get());
        platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(kWidth, kHeight));
        PatBlt(dc.get(), 0, 0, kWidth, kHeight, BLACKNESS);
        draw(fresh, dc.get(), RECT{0, 0, kWidth, kHeight});
        int differing = 0;
        for (LONG y = 0; y < kHeight; ++y)
            for (LONG x = 0; x < kWidth; ++x)
                differing += GetPixel(dc.get(), x, y) != GetPixel(scrolled.get(), x, y);
        EXPECT_EQ(differing, 0) << "column " << left << " row " << top;
        fresh_view->Detach();
        // The network as the first view left it for the next round.
        painted();
    }
}

TEST_F(ViewRealProjectPaintTest, AnEditOfProgressOrADateAfterAPaintMovesTheNextPaintsProgressLine)
{
    // The layer keeps what its walk gave the progress line from one paint to the next: after each
    // edit the indexed paint (which uses what was kept) shows what a paint asking each activity
    // afresh shows, and the edits move the line.
    std::vector<ComPtr<IProjAct>> acts = layer_acts();
    ASSERT_GE(acts.size(), 4u);
    pixels(true);
    auto before = pixels(true);
    int moved = 0;
    auto check = [&](const char* what) {
        const auto after = pixels(true);
        EXPECT_EQ(after, pixels(false)) << what;
        moved += after != before;
        pixels(true);  // kept again for the next edit
        before = after;
    };
    for (std::size_t i = 0; i < acts.size(); i += 3) {
        SHORT ratio = 0;
        acts[i]->get_Ratio(&ratio);
        ASSERT_EQ(acts[i]->put_Ratio(static_cast<SHORT>(ratio == 100 ? 0 : ratio == 0 ? 100 : 100 - ratio)), S_OK);
        check("progress");
    }
    for (std::size_t i = 1; i < acts.size(); i += 4) {
        ComPtr<IUnknown> end;
        acts[i]->get_EndNode(end.put());
        DATE d = 0;
        ASSERT_EQ(end.query<IProjNode>()->get_Date(&d), S_OK);
        ASSERT_EQ(end.query<IProjNode>()->put_Date(d - 10), S_OK);
        check("date");
    }
    EXPECT_GT(moved, 0) << "no edit moved the progress line";
}

TEST_F(ViewRealProjectPaintTest, WhatAPaintKeepsForTheNextGivesAfterEachEditTheFreshViewsPicture)
{
    // The view keeps the progress line's points, each layer's visibility answer and the sizes of
    // the activities' texts from one paint to the next: after each change the picture must be the one a new view draws.
    // Each change is made after a paint that used what was kept.
    auto layer = v_->CurrentLayer();
    ASSERT_TRUE(layer);
    std::vector<ComPtr<IProjNode>> nodes;
    arrowpane::ForEachMember<IProjNodes>(layer.get(), [&](IUnknown* member) {
        nodes.push_back(ComPtr<IUnknown>(member).query<IProjNode>());
        return true;
    });
    ASSERT_GE(nodes.size(), 4u);
    painted();
    painted();
    ASSERT_FALSE(v_->paint_state().progress_lines.empty()) << "the view keeps no progress line";
    ASSERT_FALSE(v_->paint_state().visibilities.empty()) << "the view keeps no visibility answer";
    const std::vector<COLORREF> first = pixels_of(painted().get());
    int moved = 0;
    auto check = [&](const char* what) {
        const auto after = pixels_of(painted().get());
        // The view's picture first: the fresh view places every node again.
        const auto fresh = fresh_pixels();
        ASSERT_EQ(after.size(), fresh.size());
        int differing = 0;
        for (std::size_t i = 0; i < after.size(); ++i)
            differing += after[i] != fresh[i];
        EXPECT_EQ(differing, 0) << what;
        moved += after != first;
        painted();
    };
    std::vector<ComPtr<IProjAct>> acts = layer_acts();
    ASSERT_GE(acts.size(), 2u);
    SHORT ratio = 0;
    ASSERT_EQ(acts[1]->get_Ratio(&ratio), S_OK);
    ASSERT_EQ(acts[1]->put_Ratio(static_cast<SHORT>(ratio >= 50 ? 10 : 90)), S_OK);
    check("a progress ratio");
    LONG critical = 0;
    ASSERT_EQ(doc_->get_IsCritical(&critical), S_OK);
    ASSERT_EQ(doc_->put_IsCritical(critical ? 0 : 1), S_OK);
    check("the critical path toggled");
    ASSERT_EQ(doc_->put_IsCritical(critical), S_OK);
    check("the critical path toggled back");
    ASSERT_EQ(acts[0]->put_Name(platform::Bstr(std::u16string(12, u'長')).get()), S_OK);
    check("a longer name");
    // What a walk read of each activity: whether it runs across holidays, its route's shape and
    // its ends.
    ASSERT_EQ(doc_->put_IsShowHoliday(1), S_OK);
    check("holidays shown");
    for (std::size_t i = 0; i < std::min<std::size_t>(acts.size(), 4); ++i) {
        LONG across = 0;
        ASSERT_EQ(acts[i]->get_IsAccrossHoliday(&across), S_OK);
        ASSERT_EQ(acts[i]->put_IsAccrossHoliday(across ? 0 : 1), S_OK);
        check("an activity across holidays or no longer");
    }
    // A line style set on an activity's own attribute, which moves no generation of the network:
    // across holidays, a dummy (which only the main pass draws) and a plain line again.
    ASSERT_EQ(acts[0]->put_IsAccrossHoliday(1), S_OK);
    ASSERT_EQ(layer->put_HolidayStyle(0), S_OK);
    check("the first activity across holidays, in the layer's holiday pen");
    ComPtr<IUnknown> attribute;
    ASSERT_EQ(acts[0]->get_DrawAttribute(0, attribute.put()), S_OK);
    const auto box = attribute.query<IQRect2>();
    ASSERT_TRUE(box);
    for (const SHORT style : {1, 0}) {
        ASSERT_EQ(box->put_LineStyle(style), S_OK);
        box->UpdateCache();
        check("a line style set on the attribute");
    }
    SHORT shape = 0;
    ASSERT_EQ(acts[1]->get_Shape(&shape), S_OK);
    ASSERT_EQ(acts[1]->put_Shape(static_cast<SHORT>(shape == 5 ? 0 : 5)), S_OK);
    check("a route of another shape");
    for (const auto& node : {nodes[0], nodes[1], nodes[3]}) {
        ASSERT_EQ(node->put_Style(10), S_OK);
        check("a half node at an activity's end");
    }
    ASSERT_EQ(doc_->put_ActivityFont(sans(160000, 700).get()), S_OK);
    check("a larger bold activity font");
    LONG column = 0, row = 0;
    ASSERT_EQ(nodes[1]->get_HorzID(&column), S_OK);
    ASSERT_EQ(nodes[1]->put_HorzID(column + 2), S_OK);
    check("a node two columns on");
    ASSERT_EQ(nodes[2]->get_VertID(&row), S_OK);
    ASSERT_EQ(nodes[2]->put_VertID(row + 1), S_OK);
    check("a node a row down");
    SHORT height = 1;
    ASSERT_EQ(v_->sheet()->get_ItemHeight(0, &height), S_OK);
    ASSERT_EQ(v_->sheet()->put_ItemHeight(0, static_cast<SHORT>(height + 2)), S_OK);
    check("the first item row higher");
    for (const LONG left : {5, 0}) {
        ASSERT_EQ(v_->sheet()->put_LeftColumn(0, left), S_OK);
        check("scrolled across");
    }
    ASSERT_EQ(v_->sheet()->put_TopRow(0, 1), S_OK);
    check("scrolled down");
    ASSERT_EQ(v_->sheet()->put_TopRow(0, 0), S_OK);
    check("scrolled back up");
    EXPECT_GT(moved, 0) << "no change moved the picture";
}

TEST_F(ViewRealProjectPaintTest, ActivitiesWhosePensAreSharedByValueEachDrawInTheirOwnAttributesLook)
{
    // A pass lends the pens and brush an activity's attribute made to the later activities whose
    // attributes hold the same value. The activities here differ in one value or several (line
    // style, width and colour; fill pattern, hatch and colour), in network and bar modes, with
    // the holidays' lines drawn, hidden or dotted: the picture must be the one each activity's
    // own pens give.
    auto layer = v_->CurrentLayer();
    ASSERT_TRUE(layer);
    const std::vector<ComPtr<IProjAct>> acts = layer_acts();
    ASSERT_GE(acts.size(), 8u);
    const OLE_COLOR lines[] = {RGB(200, 0, 0), RGB(0, 0, 200), RGB(0, 120, 0)};
    const SHORT styles[] = {0, 5}, widths[] = {1, 9};
    const OLE_COLOR fills[] = {RGB(250, 200, 0), RGB(0, 200, 250)};
    const SHORT patterns[][2] = {{0, 0}, {3, 1}, {3, 4}, {5, 0}};
    // Every other activity runs across holidays, which its holiday style draws in another pen.
    ASSERT_EQ(doc_->put_IsShowHoliday(1), S_OK);
    for (std::size_t i = 0; i < acts.size(); ++i)
        ASSERT_EQ(acts[i]->put_IsAccrossHoliday(static_cast<LONG>(i % 2)), S_OK);
    // Every attribute of one value (the most lending), then values changing from one activity
    // to the next, each on its own period.
    for (const bool one_value : {true, false}) {
        for (std::size_t i = 0; i < acts.size(); ++i) {
            const std::size_t k = one_value ? 0 : i;
            ComPtr<IUnknown> attribute;
            ASSERT_EQ(acts[i]->get_DrawAttribute(0, attribute.put()), S_OK);
            auto box = attribute.query<IQRect2>();
            ASSERT_TRUE(box);
            ASSERT_EQ(box->SetProperty(styles[k / 2 % 2], widths[k / 3 % 2], lines[k % 3], fills[k / 4 % 2],
                                       RGB(255, 255, 255), patterns[k / 5 % 4][0], patterns[k / 5 % 4][1],
                                       VARIANT_FALSE, 0, 0, 0),
                      S_OK);
        }
        std::vector<COLORREF> network;
        for (const SHORT mode : {0, 2})
            for (const SHORT holidays : {3, 0, 1, 2}) {
                ASSERT_EQ(layer->put_ActivityStyle(mode), S_OK);
                ASSERT_EQ(layer->put_HolidayStyle(holidays), S_OK);
                v_->paint_state().share_pens = false;
                const std::vector<COLORREF> own = pixels_of(painted().get());
                v_->paint_state().share_pens = true;
                const std::vector<COLORREF> shared = pixels_of(painted().get());
                int differing = 0;
                for (std::size_t i = 0; i < own.size(); ++i)
                    differing += own[i] != shared[i];
                EXPECT_EQ(differing, 0) << (one_value ? "one value" : "changing values") << ", mode " << mode
                                        << ", holiday style " << holidays;
                if (mode == 0 && holidays == 3) network = own;
            }
        // The attributes were drawn: the colours of the table show.
        int coloured = 0;
        for (const COLORREF c : network)
            coloured += c == RGB(200, 0, 0) || c == RGB(0, 0, 200) || c == RGB(0, 120, 0);
        EXPECT_GT(coloured, 200);
    }
}

TEST_F(ViewRealProjectPaintTest, ArrowheadsLeftToTheMainPassLookAsWhenBothPassesDrawThem)
{
    // The holiday pass draws the routes of the activities across holidays and leaves their
    // arrowheads to the main pass: in every holiday style, with open and filled heads, thin and
    // thick, on every route shape, the picture must be the one both passes drawing them give.
    auto layer = v_->CurrentLayer();
    ASSERT_TRUE(layer);
    const std::vector<ComPtr<IProjAct>> acts = layer_acts();
    ASSERT_GE(acts.size(), 4u);
    ASSERT_EQ(doc_->put_IsShowHoliday(1), S_OK);
    for (std::size_t i = 0; i < acts.size(); ++i) {
        ASSERT_EQ(acts[i]->put_IsAccrossHoliday(1), S_OK);
        ASSERT_EQ(acts[i]->put_Shape(static_cast<SHORT>(i % 7)), S_OK);
        ComPtr<IUnknown> attribute;
        ASSERT_EQ(acts[i]->get_DrawAttribute(0, attribute.put()), S_OK);
        auto box = attribute.query<IQRect2>();
        ASSERT_TRUE(box);
        ASSERT_EQ(box->SetProperty(0, static_cast<SHORT>(i % 2 ? 9 : 1), i % 3 ? RGB(200, 0, 0) : RGB(0, 0, 200),
                                   RGB(250, 200, 0), RGB(255, 255, 255), 0, 0, VARIANT_FALSE, 0, 0, 0),
                  S_OK);
    }
    int drawn = 0;
    for (const SHORT heads : {0, 1})
        for (const SHORT holidays : {0, 1, 2}) {
            ASSERT_EQ(layer->put_ArrowType(heads), S_OK);
            ASSERT_EQ(layer->put_HolidayStyle(holidays), S_OK);
            v_->paint_state().heads_in_main_pass_only = false;
            const std::vector<COLORREF> both = pixels_of(painted().get());
            v_->paint_state().heads_in_main_pass_only = true;
            const std::vector<COLORREF> main_only = pixels_of(painted().get());
            int differing = 0;
            for (std::size_t i = 0; i < both.size(); ++i)
                differing += both[i] != main_only[i];
            EXPECT_EQ(differing, 0) << "arrow type " << heads << ", holiday style " << holidays;
            for (const COLORREF c : both)
                drawn += c == RGB(200, 0, 0) || c == RGB(0, 0, 200);
        }
    EXPECT_GT(drawn, 200) << "the activities were not drawn";
}

TEST_F(ViewRealProjectPaintTest, ActivitiesAcrossHolidaysAreDrawnInTheLayersHolidayStyle)
{
    // The holiday pass asks each activity whether it runs across holidays and the main pass
    // takes its answer: an activity across holidays is drawn in the holiday style's pen, one
    // that is not in its own, whichever pass asked.
    auto layer = v_->CurrentLayer();
    ASSERT_TRUE(layer);
    const std::vector<ComPtr<IProjAct>> acts = layer_acts();
    ASSERT_FALSE(acts.empty());
    ASSERT_EQ(doc_->put_IsShowHoliday(1), S_OK);
    auto picture = [&](LONG across, SHORT holidays) {
        for (const auto& act : acts)
            EXPECT_EQ(act->put_IsAccrossHoliday(across), S_OK);
        EXPECT_EQ(layer->put_HolidayStyle(holidays), S_OK);
        return pixels_of(painted().get());
    };
    auto differing = [](const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
        int n = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i];
        return n;
    };
    const std::vector<COLORREF> plain = picture(0, 3);
    // Not across holidays: no holiday style changes the picture.
    EXPECT_EQ(differing(picture(0, 0), plain), 0);
    // Across holidays and hidden there, or drawn dotted there: the lines change.
    EXPECT_GT(differing(picture(1, 0), plain), 20);
    EXPECT_GT(differing(picture(1, 1), plain), 20);
    // And back: the kept answers are the activities' own.
    EXPECT_EQ(differing(picture(0, 1), plain), 0);
}

TEST_F(ViewRealProjectPaintTest, ASecondViewOfTheDocumentPaintedBetweenTwoPaintsLeavesTheFirstsPicture)
{
    // The nodes keep the visible marks of the view that placed them last. A smaller second view
    // of the same document, painted between two paints of the first, marks the nodes beyond its
    // own pane hidden: the first view's next paint must be the picture and marks a new view gives.
    auto layer = v_->CurrentLayer();
    ASSERT_TRUE(layer);
    auto marks = [&] {
        std::vector<LONG> out;
        arrowpane::ForEachMember<IProjNodes>(layer.get(), [&](IUnknown* member) {
            LONG visible = -1;
            ComPtr<IUnknown>(member).query<IProjNode>()->get_IsVisible(0, &visible);
            out.push_back(visible);
            return true;
        });
        return out;
    };
    painted();
    const std::vector<COLORREF> alone = pixels_of(painted().get());
    const std::vector<LONG> marks_alone = marks();
    ASSERT_FALSE(v_->paint_state().visibilities.empty()) << "the view keeps no visibility answer";
    const RECT small{0, 0, kWidth / 4, kHeight / 4};
    auto second = host(small);
    ASSERT_EQ(second->Attach(&attachable(doc_.get())), S_OK);
    {
        platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(small.right, small.bottom));
        draw(impl(second.get()), dc.get(), small);
    }
    ASSERT_NE(marks(), marks_alone) << "the second view hid no node the first shows";
    const std::vector<COLORREF> after = pixels_of(painted().get());
    EXPECT_EQ(marks(), marks_alone);
    EXPECT_TRUE(after == alone) << "the first view's picture changed";
    second->Detach();
}

TEST_F(ViewRealProjectPaintTest, TheIndexedPaintAndHitTestsAnswerAsAWalkOverEverything)
{
    // Bent activities show by a column or a row wherever the rest of them lies; only those whose
    // drawing can reach the network are walked, yet the picture, the drawing helper's settings
    // that marks and hit tests read, and the hit tests' answers are a full walk's. The names are
    // long enough to reach far beside their routes; the last activity, whose settings the
    // helper keeps, has a line style of its own and no name.
    auto layer = v_->CurrentLayer();
    ASSERT_TRUE(layer);
    std::vector<ComPtr<IProjAct>> acts = layer_acts();
    ASSERT_GE(acts.size(), 4u);
    for (std::size_t i = 0; i < acts.size(); ++i)
        acts[i]->put_Shape(static_cast<SHORT>(i % 3 == 2 ? 0 : 5 + i % 2));
    for (std::size_t i = 0; i + 1 < acts.size(); ++i)
        acts[i]->put_Name(platform::Bstr(std::u16string(60, u'長')).get());
    acts.back()->put_Name(platform::Bstr(u"").get());
    acts.back()->put_Shape(5);
    acts.back()->put_LineStyle(4);
    // It lies at the term's start: scrolled on, it shows by its end's row alone.
    for (auto [get, column] : {std::pair{&IProjAct::get_StartNode, 0L}, std::pair{&IProjAct::get_EndNode, 2L}}) {
        ComPtr<IUnknown> end;
        (acts.back().get()->*get)(end.put());
        ASSERT_EQ(end.query<IProjNode>()->put_HorzID(column), S_OK);
    }
    layer->put_CurrentActivity(acts[2].get());
    struct Answers {
        std::vector<COLORREF> pixels;
        std::vector<SHORT> helper;
        std::vector<IUnknown*> hits;
    };
    auto answers = [&](bool indexed) {
        v_->paint_state().use_layer_index = indexed;
        Answers a;
        const auto dc = painted();
        for (LONG y = 0; y < kHeight; ++y)
            for (LONG x = 0; x < kWidth; ++x)
                a.pixels.push_back(GetPixel(dc.get(), x, y));
        IVeltaDrawHelper* h = v_->draw_helper();
        SHORT shape = 0, style = 0, mode = 0, weight = 0, hide = 0;
        h->get_LineShape(&shape);
        h->get_LineStyle(&style);
        h->get_DispMode(&mode);
        h->get_ArrowWeight(&weight);
        h->get_HideType(&hide);
        a.helper = {shape, style, mode, weight, hide};
        const RECT pane = v_->NetworkPaneRect();
        for (LONG y = pane.top; y < pane.bottom; y += 7)
            for (LONG x = pane.left; x < pane.right; x += 5) {
                ComPtr<IUnknown> node, act;
                v_->HitNode(dc.get(), pane, POINT{x, y}, &node);
                v_->HitAct(dc.get(), pane, POINT{x, y}, &act);
                a.hits.push_back(node ? node.query<IUnknown>().get() : nullptr);
                a.hits.push_back(act ? act.query<IUnknown>().get() : nullptr);
            }
        return a;
    };
    int hits = 0;
    for (const LONG left : {0, 9, 20, 31, 38})
        for (const LONG top : {0, 2}) {
            ASSERT_EQ(v_->sheet()->put_LeftColumn(0, left), S_OK);
            ASSERT_EQ(v_->sheet()->put_TopRow(0, top), S_OK);
            const Answers walked = answers(false);
            const Answers indexed = answers(true);
            EXPECT_TRUE(walked.pixels == indexed.pixels) << "column " << left << ", row " << top;
            EXPECT_EQ(walked.helper, indexed.helper) << "column " << left << ", row " << top;
            EXPECT_TRUE(walked.hits == indexed.hits) << "column " << left << ", row " << top;
            hits += static_cast<int>(
                std::count_if(indexed.hits.begin(), indexed.hits.end(), [](IUnknown* hit) { return hit != nullptr; }));
        }
    EXPECT_GT(hits, 0);
    v_->paint_state().use_layer_index = true;
}

TEST_F(ViewRealProjectPaintTest, TextsMadeToStandAnywhereAfterAPaintShowInTheNextIndexedPaint)
{
    // The layer's index keeps which activities' texts can stand anywhere (upright text, a font
    // of their own), and the indexed paint walks those of them that only their shapes' rules
    // show. Each such change made after a paint must show in the next indexed paint as in a
    // paint walking everything, and so must its undoing.
    std::vector<ComPtr<IProjAct>> acts = layer_acts();
    ASSERT_GE(acts.size(), 4u);
    // Bent routes and long names: upright, a name reaches rows far from the one it stands on.
    for (std::size_t i = 0; i < acts.size(); ++i) {
        acts[i]->put_Shape(static_cast<SHORT>(i % 3 == 2 ? 0 : 5 + i % 2));
        acts[i]->put_Name(platform::Bstr(std::u16string(40, u'長')).get());
    }
    ASSERT_EQ(v_->sheet()->put_LeftColumn(0, 30), S_OK);
    const ComPtr<IFontDisp> font = sans(200000, 700);
    ASSERT_TRUE(font);
    pixels(true);
    int changed = 0;
    for (std::size_t i = 0; i < acts.size(); ++i) {
        const auto before = pixels(true);
        ASSERT_EQ(acts[i]->put_IsVert(1), S_OK);
        auto after = pixels(true);
        EXPECT_EQ(after, pixels(false)) << "upright, activity " << i;
        changed += after != before;
        ASSERT_EQ(acts[i]->put_IsVert(0), S_OK);
        EXPECT_EQ(pixels(true), before) << "upright undone, activity " << i;
        ASSERT_EQ(acts[i]->put_TextFont(font.get()), S_OK);
        after = pixels(true);
        EXPECT_EQ(after, pixels(false)) << "own font, activity " << i;
        changed += after != before;
        ASSERT_EQ(acts[i]->put_TextFont(nullptr), S_OK);
        EXPECT_EQ(pixels(true), before) << "own font undone, activity " << i;
    }
    EXPECT_GT(changed, 0) << "no change showed";
    v_->paint_state().use_layer_index = true;
}

TEST_F(ViewRealProjectPaintTest, ARenameOrANewActivityFontAfterAPaintShowsInTheNextIndexedPaint)
{
    // The indexed paint walks an activity that only its shape's rule shows on a row of the
    // network when its texts can reach the network: by its date texts alone when it is near, else
    // by its name's length as the index reads it at each search and the activity font's size as
    // the paint measures it. A longer name, or another font, given after a paint must show in
    // the next indexed paint as in a paint walking everything, and so must their undoing.
    std::vector<ComPtr<IProjAct>> acts = layer_acts();
    ASSERT_GE(acts.size(), 4u);
    for (std::size_t i = 0; i < acts.size(); ++i) {
        acts[i]->put_Shape(static_cast<SHORT>(i % 3 == 2 ? 0 : 5 + i % 2));
        acts[i]->put_Name(platform::Bstr(u"短").get());
    }
    ASSERT_EQ(v_->sheet()->put_LeftColumn(0, 30), S_OK);
    pixels(true);
    int changed = 0;
    for (std::size_t i = 0; i < acts.size(); ++i) {
        const auto before = pixels(true);
        ASSERT_EQ(acts[i]->put_Name(platform::Bstr(std::u16string(60, u'長')).get()), S_OK);
        const auto after = pixels(true);
        EXPECT_EQ(after, pixels(false)) << "long name, activity " << i;
        changed += after != before;
        ASSERT_EQ(acts[i]->put_Name(platform::Bstr(u"短").get()), S_OK);
        EXPECT_EQ(pixels(true), before) << "short name again, activity " << i;
    }
    EXPECT_GT(changed, 0) << "no longer name showed";
    for (std::size_t i = 0; i < acts.size(); ++i)
        acts[i]->put_Name(platform::Bstr(std::u16string(60, u'長')).get());
    // The fixture's document has no activity font, and a null font given to the document
    // changes nothing: the font given back is the one it holds after a font of its own.
    ASSERT_EQ(doc_->put_ActivityFont(sans(90000, 400).get()), S_OK);
    const auto before = pixels(true);
    ComPtr<IFontDisp> old_font;
    ASSERT_EQ(doc_->get_ActivityFont(old_font.put()), S_OK);
    ASSERT_TRUE(old_font);
    ASSERT_EQ(doc_->put_ActivityFont(sans(400000, 700).get()), S_OK);
    const auto after = pixels(true);
    EXPECT_EQ(after, pixels(false)) << "larger bold font";
    EXPECT_NE(after, before) << "the larger bold font did not show";
    ASSERT_EQ(doc_->put_ActivityFont(old_font.get()), S_OK);
    // Nothing measured with the larger font stays behind, in the view or in the document's copy.
    const auto back = pixels(true);
    EXPECT_EQ(back, pixels(false)) << "font given back";
    EXPECT_EQ(back, before) << "font given back";
    v_->paint_state().use_layer_index = true;
}

TEST_F(ViewRealProjectPaintTest, MarksOfRegionsKeptFromTheLastPaintFollowEveryChangeOfTheirActivities)
{
    // A paint keeps the region of each activity's status mark for the next: after each change
    // made after a paint that used them, the picture must be the one regions made afresh give.
    auto layer = v_->CurrentLayer();
    ASSERT_TRUE(layer);
    const std::vector<ComPtr<IProjAct>> acts = layer_acts();
    ASSERT_GE(acts.size(), 6u);
    for (const auto& act : acts)
        ASSERT_EQ(act->put_IsCritical(1), S_OK);
    std::vector<ComPtr<IProjNode>> nodes;
    arrowpane::ForEachMember<IProjNodes>(layer.get(), [&](IUnknown* member) {
        nodes.push_back(ComPtr<IUnknown>(member).query<IProjNode>());
        return true;
    });
    ASSERT_GE(nodes.size(), 3u);
    arrowpane::ViewPaintState& state = v_->paint_state();
    painted();
    ASSERT_FALSE(state.mark_regions.empty()) << "no mark's region was kept";
    const std::size_t marked = state.mark_regions.size();
    const std::vector<COLORREF> first = pixels_of(painted().get());
    int moved = 0;
    auto check = [&](const std::string& what) {
        const std::vector<COLORREF> kept = pixels_of(painted().get());
        state.keep_mark_regions = false;
        const std::vector<COLORREF> afresh = pixels_of(painted().get());
        state.keep_mark_regions = true;
        int differing = 0;
        for (std::size_t i = 0; i < kept.size(); ++i)
            differing += kept[i] != afresh[i];
        EXPECT_EQ(differing, 0) << what;
        moved += kept != first;
        painted();  // keeps the regions again for the next change
    };
    for (SHORT shape = 0; shape <= 6; ++shape) {
        ASSERT_EQ(acts[1]->put_Shape(shape), S_OK);
        check("route shape " + std::to_string(shape));
    }
    for (const SHORT style : {1, 5, 0}) {
        ASSERT_EQ(acts[2]->put_LineStyle(style), S_OK);
        check("line style " + std::to_string(style));
    }
    ComPtr<IUnknown> attribute;
    ASSERT_EQ(acts[3]->get_DrawAttribute(0, attribute.put()), S_OK);
    auto box = attribute.query<IQRect2>();
    ASSERT_TRUE(box);
    ASSERT_EQ(
        box->SetProperty(0, 9, RGB(0, 0, 200), RGB(250, 200, 0), RGB(255, 255, 255), 0, 0, VARIANT_FALSE, 0, 0, 0),
        S_OK);
    check("a thick line");
    LONG column = 0, row = 0;
    ASSERT_EQ(nodes[1]->get_HorzID(&column), S_OK);
    ASSERT_EQ(nodes[1]->get_VertID(&row), S_OK);
    ASSERT_EQ(nodes[1]->put_HorzID(column + 2), S_OK);
    ASSERT_EQ(nodes[1]->put_VertID(row + 1), S_OK);
    check("a node two columns on and a row down");
    ASSERT_EQ(layer->put_IsSlant(1), S_OK);
    check("slanted routes");
    for (const SHORT mode : {2, 0}) {
        ASSERT_EQ(layer->put_ActivityStyle(mode), S_OK);
        check("activity style " + std::to_string(mode));
        ASSERT_EQ(layer->put_ActivityStyle(2), S_OK);
        ASSERT_EQ(layer->put_BarHeight1(100), S_OK);
        check("bars twice as high");
    }
    LONG width = 0, height = 0;
    ASSERT_EQ(v_->sheet()->get_ColumnUnitWidth(0, &width), S_OK);
    ASSERT_EQ(v_->sheet()->get_RowUnitHeight(0, &height), S_OK);
    ASSERT_EQ(v_->sheet()->put_ColumnUnitWidth(0, width + 6), S_OK);
    ASSERT_EQ(v_->sheet()->put_RowUnitHeight(0, height + 6), S_OK);
    check("zoomed in");
    ASSERT_EQ(v_->sheet()->put_LeftColumn(0, 3), S_OK);
    ASSERT_EQ(v_->sheet()->put_TopRow(0, 1), S_OK);
    check("scrolled");
    for (const auto& act : acts)
        ASSERT_EQ(act->put_IsCritical(0), S_OK);
    check("no critical mark");
    // Only the activities running late keep their marks.
    EXPECT_LT(state.mark_regions.size(), marked) << "regions of marks no longer drawn were kept";
    EXPECT_GT(moved, 0) << "no change moved the picture";
}

TEST_F(ViewRealProjectPaintTest, FontsKeptFromOnePaintToTheNextAreTheViewsAloneAndFollowTheDocumentsFont)
{
    // Paints keep the fonts they select, so that the context keeps what it learnt of each; a
    // font selected outside a paint is still the caller's, and a new document font shows.
    arrowpane::ViewPaintState& state = v_->paint_state();
    painted();
    std::vector<HFONT> kept;
    for (const auto& k : state.kept_fonts.fonts)
        kept.push_back(k.font.get());
    ASSERT_FALSE(kept.empty()) << "no font was kept";
    painted();
    std::vector<HFONT> again;
    for (const auto& k : state.kept_fonts.fonts)
        again.push_back(k.font.get());
    EXPECT_EQ(again, kept) << "a paint made fonts again";
    for (const HFONT font : kept)
        EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT)) << "a kept font was deleted";

    platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(8, 8));
    SelectObject(dc.get(), GetStockObject(SYSTEM_FONT));
    const ComPtr<IFontDisp> font = sans(100000, 400);
    ASSERT_TRUE(font);
    const HGDIOBJ before = v_->SelectScaledFont(dc.get(), font.get());
    ASSERT_TRUE(before);
    const HGDIOBJ made = GetCurrentObject(dc.get(), OBJ_FONT);
    EXPECT_FALSE(state.kept_fonts.holds(made)) << "a font selected outside a paint was one kept";
    v_->RestoreFont(dc.get(), before);
    EXPECT_EQ(GetObjectType(made), 0u) << "the font selected outside a paint was not deleted";

    ASSERT_EQ(doc_->put_ActivityFont(sans(160000, 700).get()), S_OK);
    EXPECT_TRUE(pixels_of(painted().get()) == fresh_pixels())
        << "the new activity font did not show as a new view shows it";
}

}  // namespace
}  // namespace arrowpane_test
