// The form renderer: the mapping of the paper onto screens, sheets and metafiles; each kind of
// draw object on the recording context; the guide lines; and pictures of a whole form.
#include <common/date_format.h>
#include <common/testing/face_stubs.h>
#include <common/testing/text.h>
#include <common/text_convert.h>
#include <platform/com/runtime.h>
#include <platform/gdi.h>
#include <platform/gdi/devices.h>
#include <platform/gdi/qt.h>
#include <platform/storage/font.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>

#include <QDate>
#include <QImage>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <sysquote/iqsysobj.h>
#include <vector>

#include "draw_object.h"
#include "tablon_document.h"
#include "tablon_mapping.h"
#include "tablon_render.h"

using common::testing::bstr;
using platform::ComPtr;
using namespace tablonpane;

namespace {

// A host with one text field (1), one date field (2) and one hidden field (3); a field whose
// pattern is not listed answers a failure for it.
class Host final : public platform::ComObject<Host, face_stubs::TablonSysObjStub> {
public:
    // A number missing from `texts` fails. Field 2 has a pattern but no text, because it is only
    // ever read as a date.
    HRESULT STDMETHODCALLTYPE GetSysText(SHORT n, BSTR* p) override { return give(texts, n, p); }
    // Succeeds with the same date for every field number, even an unlisted one. In the tests a
    // date field therefore fails only through its pattern.
    HRESULT STDMETHODCALLTYPE GetSysDate(SHORT, DATE* p) override
    {
        *p = 45000.0;  // 2023-03-15
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawSystem(SHORT, HDC, RECT*, SHORT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UpdateSystem(SHORT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetGraphelUnknown(IUnknown*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetSysFormat(SHORT n, BSTR* p) override { return give(formats, n, p); }
    // Only field 3 is hidden. An unlisted field such as 7 still counts as visible, so a test can
    // tell a missing pattern from a hidden field.
    HRESULT STDMETHODCALLTYPE GetSysVisible(SHORT n, LONG* p) override
    {
        *p = n == 3 ? 0 : 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NotifyChanged() override { return S_OK; }

    std::map<SHORT, std::u16string> texts{{1, u"工程表A"}, {3, u"hidden"}};
    // Field 3 has an empty pattern rather than none, so GetSysFormat succeeds for it and
    // visibility alone decides that it is not drawn.
    std::map<SHORT, std::u16string> formats{{1, u"件名：%s"}, {2, u"%Y年%m月%d日"}, {3, u""}};

private:
    // Looks a field up and hands the caller a newly allocated string. The out pointer is cleared
    // before the lookup, so a failed call leaves null there instead of an old value.
    static HRESULT give(const std::map<SHORT, std::u16string>& m, SHORT n, BSTR* p)
    {
        *p = nullptr;
        const auto it = m.find(n);
        if (it == m.end()) return E_FAIL;
        *p = platform::bstr_from(it->second);
        return S_OK;
    }
};

// Builds a regular-weight font (400) with character set 128, the Japanese one, which the labels
// and texts in these tests need.
ComPtr<IFontDisp> make_font(const char16_t* name, LONGLONG points)
{
    FONTDESC desc{40, const_cast<LPOLESTR>(name), {}, 400, 128, FALSE, FALSE, FALSE};
    // A currency value counts ten-thousandths, so 36 points is stored as 360000.
    desc.cySize.int64 = points * 10000;
    ComPtr<IFontDisp> font;
    EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()), S_OK);
    return font;
}

// Gives each test a fresh form, A4 landscape in tenths of a millimetre, and one renderer that
// lives for the whole test. Objects are added through `add` or `add_text`, then drawn one by one
// with `calls_of` or together through the form.
class RenderTest : public testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        auto made = tablonstore::CTablonDocument::make();
        ASSERT_EQ(made->QueryInterface(IID_ITablonDocument, form_.put_void()), S_OK);
        form_->put_PaperWidth(2970);
        form_->put_PaperHeight(2100);
        form_->put_Dpi(96);
    }
    void TearDown() override
    {
        // The form is released while COM is still initialised, so this has to stay ahead of
        // CoUninitialize.
        form_.reset();
        CoUninitialize();
    }
    // An object of a kind at a position, added to the form (which takes it over).
    IQDrawObj* add(SHORT kind, RECT at)
    {
        auto made = tablonstore::CQDrawObj::make();
        ComPtr<IQDrawObj> obj;
        EXPECT_EQ(made->QueryInterface(IID_IQDrawObj, obj.put_void()), S_OK);
        obj->put_Type(kind);
        obj->SetPosition(&at);
        obj->put_WithEdit(1);
        // The reference is detached, not copied, because the form takes it over. The returned
        // pointer owns nothing: tests may use it while the form, or a group it is moved to, holds
        // the object, and must not release it.
        IQDrawObj* raw = obj.detach();
        form_->Add(raw);
        return raw;
    }
    // Text is optional: null leaves the object's text unset. The font, text and alignment are set
    // before UpdateCache, and a test that changes such properties afterwards calls it again.
    IQDrawObj* add_text(SHORT kind, RECT at, const char* text, SHORT align = 0)
    {
        IQDrawObj* o = add(kind, at);
        o->put_WithText(1);
        o->put_TextFont(make_font(u"Suite Sans", 36).get());
        if (text) o->put_Text(bstr(text).get());
        o->put_TextAlign(align);
        o->UpdateCache();
        return o;
    }
    void attach_host()
    {
        // The host is held in `host_` as well as given to the form, so it stays alive for the rest
        // of the test. Objects drawn before this call see no host.
        host_ = Host::make();
        form_->SetQSysUnknown(static_cast<IQSysObj*>(host_.get()));
    }
    // The calls one object makes on a fresh recording context.
    std::string calls_of(IQDrawObj* obj, HDC dc = nullptr)
    {
        // Owns a context only when the caller passed none. A caller's context is used as it is and
        // is not deleted here.
        platform::GdiOwner<HDC> own(dc ? nullptr : platform::CreateRecordingDC(400, 300));
        HDC use = dc ? dc : own.get();
        // Clearing first limits the result to this one object. Choosing the target must record
        // nothing itself, since a hidden field is expected to give an empty string.
        platform::ClearRecordedCalls(use);
        renderer_.set_target(use);
        renderer_.draw_object(use, obj);
        return platform::GetRecordedCalls(use);
    }

    ComPtr<ITablonDocument> form_;
    ComPtr<Host> host_;
    // Kept across draws on purpose: what the renderer learnt about one target must not leak into
    // the next, which the test with two kinds of metafile checks.
    FormRenderer renderer_;
};

bool has(const std::string& calls, const std::string& what)
{
    return calls.find(what) != std::string::npos;
}

// ---- mapping ---------------------------------------------------------------------------------

Mapping mapping_of(HDC dc)
{
    // Reads the mapping back from the context rather than from the mapping code, so the tests
    // check what GDI was really told.
    Mapping m;
    GetWindowOrgEx(dc, &m.window_org);
    GetWindowExtEx(dc, &m.window_ext);
    GetViewportOrgEx(dc, &m.viewport_org);
    GetViewportExtEx(dc, &m.viewport_ext);
    return m;
}

// The expected numbers follow this arithmetic. In 1000 x 500 the paper at full height is 500 *
// 2970 / 2100 = 707 wide, leaving 293; half of that is 146, plus the inset of 10 gives 156, and
// 1000 - 2 * 156 = 688. In 600 x 800 the full-width height is 424, so the top is 188 + 10 = 198
// and the height 800 - 396 = 404.
TEST(MappingTest, WholePageFillsTheShortSideLessTheInsetAndWritesTheZoomBack)
{
    struct Case {
        RECT client;
        Mapping expected;
        SHORT scale;
    } cases[] = {
        // Wider than the paper: centred across, the height filled less 10 on each side.
        {{0, 0, 1000, 500}, {{0, 0}, {2970, 2100}, {156, 10}, {688, 480}}, 61},
        // Taller than the paper: centred down, the width filled.
        {{0, 0, 600, 800}, {{0, 0}, {2970, 2100}, {10, 198}, {580, 404}}, 52},
    };
    for (const Case& c : cases) {
        platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(c.client.right, c.client.bottom));
        PaperView view;
        // Starts at a zoom that neither case expects, so the check below shows that the value was
        // written back.
        view.scale = 100;
        ASSERT_TRUE(map_form(dc.get(), view, nullptr, c.client));
        EXPECT_EQ(GetMapMode(dc.get()), MM_ANISOTROPIC);
        const Mapping m = mapping_of(dc.get());
        EXPECT_EQ(m, c.expected) << c.client.right << "x" << c.client.bottom << ": viewport " << m.viewport_org.x << ","
                                 << m.viewport_org.y << " " << m.viewport_ext.cx << "x" << m.viewport_ext.cy;
        // The zoom follows the width. At 96 dpi the paper is about 1122.5 pixels wide, so 688
        // gives 61.3, rounded to 61, and 580 gives 51.7, rounded to 52. Going by the height of the
        // second case, 404 of 794, would give 51.
        EXPECT_EQ(view.scale, c.scale);
        // The paper's corners land inside the target.
        POINT corners[2] = {{0, 0}, {2970, 2100}};
        // Sends the paper's corners through the mapping. In the second case the right corner lands
        // on 10 + 580 = 590, exactly the limit of 600 - 10, so the bound has no slack there.
        LPtoDP(dc.get(), corners, 2);
        EXPECT_GE(corners[0].x, 10);
        EXPECT_LE(corners[1].x, c.client.right - 10);
    }
}

// Covers the mode with a fixed zoom, where the paper's size comes from its dimensions, the
// resolution and the zoom and not from the window.
TEST(MappingTest, ZoomCentresASmallPaperAndScrollsALargeOne)
{
    platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(1000, 800));
    const RECT client{0, 0, 1000, 800};
    // 1000 × 500 at 100 % is 378 × 189 pixels at 96 dpi: centred, the scroll positions unused.
    PaperView small;
    small.full = false;
    small.paper_width = 1000;
    small.paper_height = 500;
    // These positions would move the origin if they were used. The expected origin of 311, 305
    // shows that an axis on which the paper fits ignores them.
    small.scroll = {300, 200};
    map_form(dc.get(), small, nullptr, client);
    Mapping m = mapping_of(dc.get());
    EXPECT_EQ(m.viewport_ext.cx, 378);
    EXPECT_EQ(m.viewport_ext.cy, 189);
    EXPECT_EQ(m.viewport_org.x, (1000 - 378) / 2);
    EXPECT_EQ(m.viewport_org.y, (800 - 189) / 2);
    // With a fixed zoom the scale is input only and must come back unchanged, unlike in whole-page
    // mode.
    EXPECT_EQ(small.scale, 100);

    // A4 landscape at 150 % is 1685 × 1191: both axes scroll.
    PaperView large;
    large.full = false;
    large.scale = 150;
    large.scroll = {120, 40};
    map_form(dc.get(), large, nullptr, client);
    m = mapping_of(dc.get());
    EXPECT_EQ(m.window_ext.cx, 2970);
    // 1685 comes from rounding to whole pixels before zooming: 2970 * 96 / 254 is 1122.5, rounded
    // to 1123, and 1123 * 1.5 = 1684.5 rounds up. Zooming the unrounded value would give 1684.
    EXPECT_EQ(m.viewport_ext.cx, 1685);
    EXPECT_EQ(m.viewport_ext.cy, 1191);
    // Scrolling moves the origin the other way, so position 120 puts the paper's left edge 120
    // pixels outside the window.
    EXPECT_EQ(m.viewport_org.x, -120);
    EXPECT_EQ(m.viewport_org.y, -40);
    // The extent reported on its own must equal the one the mapping uses, or a scroll range taken
    // from it would not fit the picture.
    const SIZE extent = zoomed_extent(dc.get(), large);
    EXPECT_EQ(extent.cx, 1685);
    EXPECT_EQ(extent.cy, 1191);
}

// The second sheet starts one sheet width less the overlap further on: 2100 - 100 = 2000 upright,
// and 2970 - 100 = 2870 on its side, where width and height change places.
TEST(MappingTest, PrintedSheetsOfATwoByOneLayoutShowTheirPartOfTheForm)
{
    // An A3 landscape form over two A4 sheets with 100 of overlap, the sheets upright or on their side.
    struct Case {
        SHORT orientation;
        int sheet;
        SheetWindow expected;
    } cases[] = {
        {1, 0, {{2100, 2970}, {0, 0}}}, {1, 1, {{2100, 2970}, {2000, 0}}},
        {1, 2, {{2100, 2970}, {0, 0}}},  // the layout starts again on the next page
        {2, 0, {{2970, 2100}, {0, 0}}}, {2, 1, {{2970, 2100}, {2870, 0}}},
    };
    // The facts are the technology, whether the target is a metafile, the physical page size and
    // the offset of the printable area.
    const DeviceFacts printer{DT_RASPRINTER, false, {4960, 7015}, {100, 120}};
    for (const Case& c : cases) {
        PaperView view;
        view.printing = true;
        view.multi_paper = true;
        view.paper_width = 4200;
        view.paper_height = 2970;
        // The values are columns, rows, sheet width, sheet height, orientation, and the overlap
        // across and down.
        view.layout = {2, 1, 2100, 2970, c.orientation, 100, 0};
        view.sheet = c.sheet;
        const SheetWindow w = sheet_window(view);
        EXPECT_EQ(w.size.cx, c.expected.size.cx) << c.orientation << "/" << c.sheet;
        EXPECT_EQ(w.size.cy, c.expected.size.cy) << c.orientation << "/" << c.sheet;
        EXPECT_EQ(w.offset.x, c.expected.offset.x) << c.orientation << "/" << c.sheet;
        EXPECT_EQ(w.offset.y, c.expected.offset.y) << c.orientation << "/" << c.sheet;
        const Mapping m = sheet_mapping(view, printer);
        // The offset goes in negated. A printer's device origin is the corner of its printable
        // area, so moving back by 100, 120 puts the form's origin on the corner of the physical
        // sheet.
        EXPECT_EQ(m, (Mapping{c.expected.offset, c.expected.size, {-100, -120}, {4960, 7015}}));
    }
    // Without the sheet layout the whole paper is one sheet.
    PaperView single;
    single.printing = true;
    const SheetWindow whole = sheet_window(single);
    EXPECT_EQ(whole.size.cx, 2970);
    EXPECT_EQ(whole.offset.x, 0);
}

// Printers and plotters use the physical page shifted back by the unprintable offset, raster
// displays use the page without the shift, and a metafile reference uses the target rectangle.
// Other technologies give no mapping at all, which the empty optional stands for.
TEST(MappingTest, AMetafileTargetTakesTheWholePaperByDeviceTechnology)
{
    const RECT target{0, 0, 800, 600};
    PaperView view;
    view.printing = true;
    struct Case {
        int technology;
        SIZE physical;
        std::optional<Mapping> expected;
    } cases[] = {
        {DT_PLOTTER, {5000, 3500}, Mapping{{0, 0}, {2970, 2100}, {-30, -40}, {5000, 3500}}},
        {DT_RASPRINTER, {5000, 3500}, Mapping{{0, 0}, {2970, 2100}, {-30, -40}, {5000, 3500}}},
        {DT_RASDISPLAY, {5000, 3500}, Mapping{{0, 0}, {2970, 2100}, {0, 0}, {5000, 3500}}},
        // A display reports no physical page: the target rectangle stands in for it.
        {DT_RASDISPLAY, {0, 0}, Mapping{{0, 0}, {2970, 2100}, {0, 0}, {800, 600}}},
        {DT_METAFILE, {5000, 3500}, Mapping{{0, 0}, {2970, 2100}, {0, 0}, {800, 600}}},
        {DT_RASCAMERA, {5000, 3500}, std::nullopt},
        {DT_CHARSTREAM, {5000, 3500}, std::nullopt},
    };
    for (const Case& c : cases) {
        const DeviceFacts device{c.technology, true, c.physical, {30, 40}};
        EXPECT_EQ(metafile_target_mapping(view, device, target), c.expected) << c.technology;
    }

    // On a real enhanced metafile the whole paper lands in the target rectangle.
    platform::GdiOwner<HDC> reference(platform::CreateRecordingDC(800, 600));
    HDC meta = CreateEnhMetaFileW(reference.get(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(meta);
    // The target rectangle is passed by pointer here, where the window tests pass null.
    ASSERT_TRUE(map_form(meta, view, &target, target));
    // The mapping has to be read before the metafile is closed, because closing ends the life of
    // its context.
    const Mapping m = mapping_of(meta);
    EXPECT_EQ(m, (Mapping{{0, 0}, {2970, 2100}, {0, 0}, {800, 600}}));
    // Closing gives back a handle that the test owns, so it is deleted at once.
    DeleteEnhMetaFile(CloseEnhMetaFile(meta));
}

// ---- objects ---------------------------------------------------------------------------------

TEST_F(RenderTest, AnEllipseIsAClosedPathOfThirteenPoints)
{
    // The box has its centre at 300, 300 and radii of 200 and 100. Each control point lies half a
    // radius from its end point: 100,250 is 50 above the left end and 200,200 is 100 left of the
    // top. One start point and four curves of three points make thirteen.
    IQDrawObj* e = add(6, {100, 200, 500, 400});
    e->put_WithFrame(1);
    e->UpdateCache();
    const std::string calls = calls_of(e);
    EXPECT_TRUE(has(calls, "BeginPath()")) << calls;
    EXPECT_TRUE(has(calls, "PolyDraw([100,300 100,250 200,200 300,200 400,200 500,250 500,300 500,350 400,400 "
                           "300,400 200,400 100,350 100,300]"))
        << calls;
    EXPECT_TRUE(has(calls, "StrokeAndFillPath()")) << calls;
    EXPECT_FALSE(has(calls, "Ellipse(")) << calls;
}

// The box is one quarter of an ellipse centred on its lower left corner, 100, 300. The pie adds
// that centre as a fifth point, the chord closes the four curve points directly, and the open
// curve needs no path, so it is not filled.
TEST_F(RenderTest, ArcTypesDrawOpenCurvePieChordOrOnlyTheirText)
{
    struct Case {
        SHORT type;
        const char* expect;
        bool path;
    } cases[] = {
        {0, "PolyBezier([100,100 200,100 300,200 300,300])", false},
        {1, "PolyDraw([100,100 200,100 300,200 300,300 100,300]", true},
        {2, "PolyDraw([100,100 200,100 300,200 300,300]", true},
        {3, nullptr, false},
    };
    for (const Case& c : cases) {
        IQDrawObj* a = add(7, {100, 100, 300, 300});
        a->put_ArcType(c.type);
        a->put_WithFrame(1);
        // Each type carries text, including type 3, which has no outline, so the last check shows
        // that the text does not depend on the shape.
        a->put_WithText(1);
        a->put_TextFont(make_font(u"Suite Sans", 10).get());
        a->put_Text(bstr("弧").get());
        a->UpdateCache();
        const std::string calls = calls_of(a);
        // Type 3 has no expected call. The string is null and must not reach the search.
        if (c.expect) {
            EXPECT_TRUE(has(calls, c.expect)) << c.type << calls;
        }
        EXPECT_EQ(has(calls, "StrokeAndFillPath"), c.path) << c.type << calls;
        if (c.type == 3) {
            EXPECT_FALSE(has(calls, "PolyBezier") || has(calls, "PolyDraw")) << calls;
        }
        EXPECT_TRUE(has(calls, "ExtTextOutW(")) << c.type << calls;
    }
}

// CornerX and CornerY are whole corner sizes, as for RoundRect, so 40 x 20 curves over 20 across
// and 10 down, with control points halfway. With the limit of 200 each curve spans 100, so the top
// edge shrinks to nothing and 200,100 appears twice.
TEST_F(RenderTest, RoundedCornersArePathsLimitedToTheSizeOrThePlainRectangle)
{
    struct Case {
        SHORT cx, cy;
        const char* expect;
    } cases[] = {
        // 40 × 20 corners: a 16-point path.
        {40, 20,
         "PolyDraw([100,110 100,105 110,100 120,100 280,100 290,100 300,105 300,110 300,190 300,195 290,200 "
         "280,200 120,200 110,200 100,195 100,190]"},
        // CornerX 0: the plain rectangle.
        {0, 20, "Polygon([100,100 300,100 300,200 100,200])"},
        // CornerX beyond the width: limited to the width (200).
        {900, 20, "PolyDraw([100,110 100,105 150,100 200,100 200,100 250,100 300,105"},
    };
    for (const Case& c : cases) {
        IQDrawObj* r = add(5, {100, 100, 300, 200});
        r->put_WithFrame(1);
        r->put_WithCorner(1);
        r->put_CornerX(c.cx);
        r->put_CornerY(c.cy);
        r->UpdateCache();
        const std::string calls = calls_of(r);
        EXPECT_TRUE(has(calls, c.expect)) << c.cx << "\n" << calls;
    }
    // Without WithCorner a rectangle is the polygon of its corners.
    IQDrawObj* plain = add(4, {10, 20, 30, 40});
    EXPECT_TRUE(has(calls_of(plain), "Polygon([10,20 30,20 30,40 10,40])"));
}

// Both metafiles are drawn by the same renderer, enhanced first, so the kind of target has to be
// worked out again for each drawing. If it stuck, the second metafile would still receive
// PolyDraw.
TEST_F(RenderTest, AnOldStyleMetafileAfterAnEnhancedOneGetsThePlainShapeCalls)
{
    IQDrawObj* e = add(6, {100, 100, 300, 200});
    IQDrawObj* a = add(7, {100, 100, 300, 300});
    a->put_ArcType(0);
    IQDrawObj* r = add(5, {10, 10, 90, 90});
    r->put_WithCorner(1);
    r->put_CornerX(20);
    r->put_CornerY(10);
    // The shapes are set up completely before their caches are updated, and they stay in the form,
    // so each draw_document call draws all three.
    for (IQDrawObj* o : {e, a, r}) {
        o->put_WithFrame(1);
        o->UpdateCache();
    }

    platform::GdiOwner<HDC> reference(platform::CreateRecordingDC(400, 300));
    HDC enhanced = CreateEnhMetaFileW(reference.get(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(enhanced);
    renderer_.draw_document(enhanced, form_.get());
    EXPECT_TRUE(renderer_.enhanced());
    // The calls are read while the context still exists; closing the metafile on the next line
    // ends it.
    const std::string first = platform::GetRecordedCalls(enhanced);
    DeleteEnhMetaFile(CloseEnhMetaFile(enhanced));
    EXPECT_TRUE(has(first, "PolyDraw(")) << first;
    EXPECT_FALSE(has(first, "Ellipse(") || has(first, "RoundRect(")) << first;

    HDC old = CreateMetaFileW(nullptr);
    ASSERT_TRUE(old);
    renderer_.draw_document(old, form_.get());
    EXPECT_TRUE(renderer_.old_metafile());
    const std::string second = platform::GetRecordedCalls(old);
    DeleteMetaFile(CloseMetaFile(old));
    EXPECT_TRUE(has(second, "Ellipse(100, 100, 300, 200)")) << second;
    // The arc is the upper right quarter of the ellipse centred on (100, 300).
    EXPECT_TRUE(has(second, "Arc(-100, 100, 300, 500, 100, 100, 300, 300)")) << second;
    EXPECT_TRUE(has(second, "RoundRect(10, 10, 90, 90, 20, 10)")) << second;
    EXPECT_FALSE(has(second, "PolyDraw(")) << second;
}

TEST_F(RenderTest, SystemTextsAndDatesComeFromTheHostOrShowTheirLabel)
{
    // Makes a new object bound to a host field, kind 8 for text and 9 for a date. Every call adds
    // another object to the form, which does no harm because calls_of draws just the one it is
    // given.
    auto system_text = [&](SHORT field, SHORT kind) {
        // The text object has its own text, "own", which the host's text or the label has to
        // replace.
        IQDrawObj* o = kind == 8 ? add_text(8, {0, 0, 800, 100}, "own") : add(9, {0, 0, 800, 100});
        if (kind == 9) {
            o->put_TextFont(make_font(u"Suite Sans", 12).get());
            o->UpdateCache();
        }
        o->put_System(1);
        o->put_SysID(field);
        return o;
    };
    // Without a host: the labels.
    EXPECT_TRUE(has(calls_of(system_text(1, 8)), "システム文字")) << calls_of(system_text(1, 8));
    EXPECT_TRUE(has(calls_of(system_text(2, 9)), "システム日付"));

    // The host is attached only now. The checks above need a form without one to see the labels.
    attach_host();
    EXPECT_TRUE(has(calls_of(system_text(1, 8)), "件名：工程表A"));
    EXPECT_TRUE(has(calls_of(system_text(2, 9)), "2023年03月15日"));
    // A field the host cannot pattern shows the label; a hidden field draws nothing at all.
    EXPECT_TRUE(has(calls_of(system_text(7, 8)), "システム文字"));
    // The host answers a date for field 7 and calls it visible, so the failing pattern alone leads
    // to the label.
    EXPECT_TRUE(has(calls_of(system_text(7, 9)), "システム日付"));
    // Field 3 has a text and a pattern, so an empty record shows that its visibility is asked for.
    // Not even a pen or font selection may be recorded.
    EXPECT_EQ(calls_of(system_text(3, 8)), "");
}

// The expected text is made by the same formatter, so the test fixes which pattern is used and not
// how it is written out. The quotes around it make the whole recorded string match, not just a
// part.
TEST_F(RenderTest, ADateWithAnEmptyFormatUsesTheDefaultPattern)
{
    IQDrawObj* d = add(9, {0, 0, 800, 100});
    d->put_TextFont(make_font(u"Suite Sans", 12).get());
    d->put_Date(45000.0);
    d->put_DateFormat(bstr("").get());
    d->UpdateCache();
    EXPECT_TRUE(has(calls_of(d), "\"" + common::ToUtf8(common::FormatDate(45000.0, u"%Y/%mm/%dd")) + "\""))
        << calls_of(d);
    // The format is changed without another UpdateCache, and the next draw must already show it.
    d->put_DateFormat(bstr("%Y年").get());
    EXPECT_TRUE(has(calls_of(d), "2023年"));
}

TEST_F(RenderTest, APrintDateShowsTodayInsteadOfTheStoredDate)
{
    IQDrawObj* d = add(9, {0, 0, 800, 100});
    d->put_TextFont(make_font(u"Suite Sans", 12).get());
    d->put_Date(1000.0);  // 1902
    d->put_DateFormat(bstr("%Y").get());
    d->put_WithPrintDate(1);
    d->UpdateCache();
    // The stored date lies in 1902, so its year cannot be mistaken for the current one. The
    // renderer is not told that it prints, so the flag on the object is enough.
    const std::string year = std::to_string(QDate::currentDate().year());
    EXPECT_TRUE(has(calls_of(d), "\"" + year + "\"")) << calls_of(d);
}

TEST_F(RenderTest, PicturesDrawThemselvesThenTheirFrameAndGroupsDrawTheirMembers)
{
    IQDrawObj* picture = add(11, {100, 100, 300, 200});
    picture->put_WithFrame(1);
    // Half of 20 is 10, so the box 100,100 to 300,200 grows to 90,90 to 310,210.
    picture->put_LineWidth(20);
    picture->UpdateCache();
    const std::string calls = calls_of(picture);
    // Its own drawing (the label of an empty picture) comes first, then the frame grown by half
    // the line width with a hollow brush.
    const auto frame = calls.find("Polygon([90,90 310,90 310,210 90,210])");
    EXPECT_NE(frame, std::string::npos) << calls;
    EXPECT_NE(calls.rfind("NULL_BRUSH", frame), std::string::npos) << calls;
    // A label that was not drawn gives npos, the largest value, so this comparison also fails when
    // the label is missing.
    EXPECT_LT(calls.find("DrawTextW(\"ピクチャー\""), frame) << calls;

    IQDrawObj* group = add(15, {0, 0, 500, 500});
    // As the editor's grouping does: the group holds the members the form gives back.
    group->put_RemoveDoc(1);
    IQDrawObj* a = add(4, {10, 10, 20, 20});
    IQDrawObj* b = add(6, {30, 30, 70, 50});
    // The members leave the form before the group takes them, so that each has one holder.
    form_->Remove(a);
    form_->Remove(b);
    group->AddGroupMember(a);
    group->AddGroupMember(b);
    const std::string members = calls_of(group);
    EXPECT_TRUE(has(members, "Polygon([10,10 20,10 20,20 10,20])")) << members;
    // The ellipse in 30,30 to 70,50 starts at the middle of its left side, 30,40.
    EXPECT_TRUE(has(members, "PolyDraw([30,40")) << members;
}

// The valid values are 16 plus the alignment: the low two bits choose left, centre or right and
// the next two top, middle or bottom, so 10 gives 26. The fourth value of each row (3, 7, 11) and
// anything outside the table fall back to 16 alone.
TEST(TextTest, AlignmentFlagsOfEachTextAlignValue)
{
    const std::pair<SHORT, UINT> table[] = {{0, 16}, {1, 17}, {2, 18}, {3, 16},  {4, 20},  {5, 21},  {6, 22},
                                            {7, 16}, {8, 24}, {9, 25}, {10, 26}, {11, 16}, {12, 16}, {-1, 16}};
    for (const auto& [align, flags] : table)
        EXPECT_EQ(text_flags(align), flags) << align;
}

// Lines are 20 high. Aligned to the bottom, the positions are the lines' lower edges, 110 - 20 =
// 90 and 110, while x is the right edge, 210. The option 4 is ETO_CLIPPED, with the text rectangle
// as the clip.
TEST(TextTest, TwoCrLfLinesBottomAlignedStandOneLineApartWithoutTheReturn)
{
    platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(400, 300));
    const RECT r{10, 10, 210, 110};
    draw_form_text(dc.get(), u"上\r\n下", &r, 16 | kTextBottom | kTextRight, 20);
    const std::string calls = platform::GetRecordedCalls(dc.get());
    const auto first = calls.find("ExtTextOutW(210, 90, 4, {10,10,210,110}, \"上\")");
    const auto second = calls.find("ExtTextOutW(210, 110, 4, {10,10,210,110}, \"下\")");
    EXPECT_NE(first, std::string::npos) << calls;
    EXPECT_NE(second, std::string::npos) << calls;
    EXPECT_LT(first, second);
    EXPECT_TRUE(has(calls, "SetTextAlign(0)")) << calls;  // back to left afterwards

    // Empty pieces are skipped; centred text starts half the spare height down.
    platform::ClearRecordedCalls(dc.get());
    draw_form_text(dc.get(), u"a\n\nb", &r, 16 | kTextMiddle | kTextCentre, 20);
    const std::string middle = platform::GetRecordedCalls(dc.get());
    // Two lines take 40 of the 100 available, half the remaining 60 is 30, and 10 + 30 = 40. Had
    // the empty piece counted as a line, the text would start at 30.
    EXPECT_TRUE(has(middle, "ExtTextOutW(110, 40, 4")) << middle;
    EXPECT_TRUE(has(middle, "ExtTextOutW(110, 60, 4")) << middle;

    // Nothing without text or with an empty rectangle.
    platform::ClearRecordedCalls(dc.get());
    // Left and right are equal, so the rectangle has a height but no width.
    const RECT empty{10, 10, 10, 50};
    draw_form_text(dc.get(), u"x", &empty, 16, 20);
    draw_form_text(dc.get(), u"", &r, 16, 20);
    EXPECT_EQ(platform::GetRecordedCalls(dc.get()), "");
}

// ---- guide lines -----------------------------------------------------------------------------

// The filled grid sets the very pixels its lines do, at whole-page and zoomed mappings of
// several window sizes (scrolled, so lines also start off the raster).
TEST(GuideTest, AFilledGridMatchesItsLinesPixelForPixel)
{
    GuidePens pens;
    const GuideGeometry g;
    for (const bool full : {true, false})
        for (const int width : {333, 760, 1291})
            for (const SHORT scale : {33, 100, 175}) {
                // The zoom does not affect whole-page mode, so one scale is enough there. That
                // leaves three whole-page runs and nine zoomed ones.
                if (full && scale != 100) continue;
                QImage filled(width, width * 9 / 16, QImage::Format_RGB32), drawn(filled.size(), filled.format());
                filled.fill(Qt::white);
                drawn.fill(Qt::white);
                platform::GdiOwner<HDC> a(platform::CreateDCForPaintDevice(&filled));
                platform::GdiOwner<HDC> b(platform::CreateDCForPaintDevice(&drawn));
                const RECT client{0, 0, filled.width(), filled.height()};
                for (HDC dc : {a.get(), b.get()}) {
                    // Each context gets its own view, because mapping may write the zoom back into
                    // it.
                    PaperView view;
                    view.full = full;
                    view.scale = scale;
                    view.scroll = {width / 3, width / 5};
                    ASSERT_TRUE(map_form(dc, view, nullptr, client));
                }
                FormRenderer().draw_grid(a.get(), g, pens.pen(0));
                HGDIOBJ old = SelectObject(b.get(), reinterpret_cast<HGDIOBJ>(pens.pen(0)));
                // Lines start one step in and stop before the paper's edge, so none is drawn on
                // the edges themselves. The filled version must leave out the same ones.
                for (LONG x = g.grid_width; x < g.paper_width; x += g.grid_width) {
                    MoveToEx(b.get(), x, 0, nullptr);
                    LineTo(b.get(), x, g.paper_height);
                }
                for (LONG y = g.grid_height; y < g.paper_height; y += g.grid_height) {
                    MoveToEx(b.get(), 0, y, nullptr);
                    LineTo(b.get(), g.paper_width, y);
                }
                // The pen belongs to `pens` and must not stay selected when the context goes away.
                SelectObject(b.get(), old);
                // Both contexts are released before the images are compared, so that painting on
                // them has ended.
                a.reset();
                b.reset();
                QImage blank(drawn.size(), drawn.format());
                blank.fill(Qt::white);
                // Two empty images would also be equal, so this first makes sure that lines were
                // drawn at all.
                EXPECT_NE(drawn, blank) << width;
                EXPECT_TRUE(filled == drawn) << "full " << full << " width " << width << " scale " << scale;
            }
}

// No mapping is set, so form units are device units and the recorded positions can be worked out
// by hand.
TEST(GuideTest, GridMarginCentreAndSheetDivisionPositions)
{
    platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(400, 300));
    FormRenderer renderer;
    GuidePens pens;
    GuideGeometry g;
    g.paper_width = 250;
    g.paper_height = 120;
    g.grid_width = 100;
    g.grid_height = 50;
    // Left, top, right and bottom. The last two count from the far edges, so the lines fall at 250
    // - 30 = 220 and 120 - 40 = 80.
    g.margins = {10, 20, 30, 40};
    // Three by two upright sheets of 100 x 60 that overlap by 10 across and 5 down.
    g.layout = {3, 2, 100, 60, 1, 10, 5};

    // A thin solid grid: one-pixel bands in device units, each from a line's first end up to its
    // second. A dotted grid pen draws its lines.
    renderer.draw_grid(dc.get(), g, pens.pen(0));
    const std::string grid = platform::GetRecordedCalls(dc.get());
    EXPECT_EQ(grid.substr(grid.find("FillRect")), "FillRect({100,0,101,120}, brush solid #F0F0F0)\nFillRect({200,0,201,120}, brush solid #F0F0F0)\n"
              "FillRect({0,50,250,51}, brush solid #F0F0F0)\nFillRect({0,100,250,101}, brush solid #F0F0F0)\n"
              "RestoreDC(1)\n");
    platform::ClearRecordedCalls(dc.get());
    platform::GdiOwner<HPEN> dotted(CreatePen(PS_DOT, 0, RGB(0, 0, 0)));
    renderer.draw_grid(dc.get(), g, dotted.get());
    const std::string lines = platform::GetRecordedCalls(dc.get());
    // Comparing to the end of the record also shows that the context's former pen is put back and
    // nothing follows.
    EXPECT_EQ(lines.substr(lines.find("MoveToEx")),
              "MoveToEx(100, 0)\nLineTo(100, 120)\nMoveToEx(200, 0)\nLineTo(200, 120)\n"
              "MoveToEx(0, 50)\nLineTo(250, 50)\nMoveToEx(0, 100)\nLineTo(250, 100)\n"
              "SelectObject(BLACK_PEN)\n");
    platform::ClearRecordedCalls(dc.get());
    renderer.draw_margins(dc.get(), g, pens.pen(1));
    const std::string margins = platform::GetRecordedCalls(dc.get());
    for (const char* line : {"MoveToEx(0, 20)\nLineTo(250, 20)", "MoveToEx(0, 80)\nLineTo(250, 80)",
                             "MoveToEx(10, 0)\nLineTo(10, 120)", "MoveToEx(220, 0)\nLineTo(220, 120)"})
        EXPECT_TRUE(has(margins, line)) << line << "\n" << margins;
    platform::ClearRecordedCalls(dc.get());
    renderer.draw_centre(dc.get(), g, pens.pen(2));
    const std::string centre = platform::GetRecordedCalls(dc.get());
    EXPECT_TRUE(has(centre, "MoveToEx(125, 0)\nLineTo(125, 120)\nMoveToEx(0, 60)\nLineTo(250, 60)")) << centre;

    platform::ClearRecordedCalls(dc.get());
    renderer.draw_sheet_division(dc.get(), g, pens.pen(3), RGB(0, 128, 0));
    const std::string division = platform::GetRecordedCalls(dc.get());
    // Far edges at W + i × (W − overlap): 100, 190; 60. Near edges of the next sheets: 90, 180; 55.
    for (const char* line : {"MoveToEx(100, 0)\nLineTo(100, 120)", "MoveToEx(190, 0)\nLineTo(190, 120)",
                             "MoveToEx(0, 60)\nLineTo(250, 60)", "MoveToEx(90, 0)\nLineTo(90, 120)",
                             "MoveToEx(180, 0)\nLineTo(180, 120)", "MoveToEx(0, 55)\nLineTo(250, 55)"})
        EXPECT_TRUE(has(division, line)) << line << "\n" << division;
    // Style 2 is PS_DOT. The colour passed to the call, not the pen, gives this one its green.
    EXPECT_TRUE(has(division, "pen style=0x2 width=1 color=#008000")) << division;

    // One sheet: no division; sheets on their side swap the sheet size.
    platform::ClearRecordedCalls(dc.get());
    g.layout.columns = g.layout.rows = 1;
    renderer.draw_sheet_division(dc.get(), g, pens.pen(3), 0);
    EXPECT_EQ(platform::GetRecordedCalls(dc.get()), "");
    // Orientation 2 makes the sheets 60 wide. Without overlap the far edge of one sheet and the
    // near edge of the next meet at 60.
    g.layout = {2, 1, 100, 60, 2, 0, 0};
    renderer.draw_sheet_division(dc.get(), g, pens.pen(3), 0);
    EXPECT_TRUE(has(platform::GetRecordedCalls(dc.get()), "MoveToEx(60, 0)\nLineTo(60, 120)"));
}

// The request is the same in each run except for its three flags, so any difference in the record
// comes from them.
TEST_F(RenderTest, GuideLinesAreDrawnOnlyWhileEditingAndNotWhilePrinting)
{
    add(4, {100, 100, 200, 200});
    GuidePens pens;
    auto paint = [&](bool can_edit, bool printing, bool outside) {
        platform::GdiOwner<HDC> dc(platform::CreateRecordingDC(1000, 500));
        PaintRequest request;
        request.document = form_.get();
        request.pens = &pens;
        request.can_edit = can_edit;
        request.view.printing = printing;
        request.outside = outside;
        request.guides.margins = {50, 50, 50, 50};
        // Two upright sheets without overlap, which puts the one division line at 2100. The
        // recorded positions are form units, so they may exceed the 1000-pixel client.
        request.guides.layout = {2, 1, 2100, 2970, 1, 0, 0};
        const RECT client{0, 0, 1000, 500};
        paint_form(renderer_, dc.get(), client, request);
        return platform::GetRecordedCalls(dc.get());
    };
    const std::string editing = paint(true, false, false);
    EXPECT_TRUE(has(editing, "MoveToEx(50, 0)")) << editing;    // grid and margin
    EXPECT_TRUE(has(editing, "MoveToEx(1485, 0)")) << editing;  // centre
    EXPECT_TRUE(has(editing, "MoveToEx(2100, 0)")) << editing;  // sheet division
    EXPECT_TRUE(has(editing, "Polygon([100,100 200,100 200,200 100,200])")) << editing;
    // View-only, and printing or drawing for a host (which set the printing flag): the objects
    // without a guide.
    for (const auto& [can_edit, printing, outside] : {std::tuple{false, false, false}, std::tuple{true, true, true}}) {
        const std::string calls = paint(can_edit, printing, outside);
        EXPECT_TRUE(has(calls, "Polygon([100,100 200,100 200,200 100,200])")) << calls;
        // The rectangle is drawn with Polygon, so a MoveToEx here would belong to a guide.
        EXPECT_FALSE(has(calls, "MoveToEx(")) << can_edit << printing << calls;
    }
}

// ---- pictures --------------------------------------------------------------------------------

// A form holding one object of every kind, with texts and a date.
class PictureTest : public RenderTest {
protected:
    void fill()
    {
        // Sets the outline and, if asked, the fill, and updates the cache last. Corners, arc types
        // and date formats are therefore set before an object is passed in.
        auto frame = [](IQDrawObj* o, COLORREF frame_colour, LONG fill, COLORREF back = RGB(255, 255, 255)) {
            o->put_WithFrame(1);
            o->put_LineWidth(5);
            o->put_FrameColor(frame_colour);
            if (fill) {
                o->put_WithFill(1);
                o->put_BackColor(back);
            }
            o->UpdateCache();
        };
        frame(add(1, {150, 130, 900, 130}), RGB(0, 0, 0), 0);
        frame(add(2, {130, 150, 130, 600}), RGB(0, 0, 255), 0);
        frame(add(3, {150, 150, 900, 600}), RGB(255, 0, 0), 0);
        frame(add(4, {1000, 100, 1400, 400}), RGB(0, 0, 0), 1, RGB(255, 255, 192));
        IQDrawObj* rr = add(5, {1500, 100, 1900, 400});
        rr->put_WithCorner(1);
        rr->put_CornerX(120);
        rr->put_CornerY(120);
        frame(rr, RGB(0, 128, 0), 1, RGB(192, 255, 192));
        frame(add(6, {2000, 100, 2500, 400}), RGB(128, 0, 128), 1, RGB(255, 192, 255));
        // Type 3 is left out because it draws no outline. The boxes start at 100, 600 and 1100,
        // each 400 wide.
        for (SHORT type = 0; type < 3; ++type) {
            IQDrawObj* arc = add(7, {100 + type * 500, 800, 500 + type * 500, 1200});
            arc->put_ArcType(type);
            frame(arc, RGB(0, 0, 128), 1, RGB(192, 192, 255));
        }
        IQDrawObj* text = add_text(8, {1600, 800, 2800, 1200}, "左上の文字\r\n二行目", 0);
        frame(text, RGB(0, 0, 0), 0);
        // Alignment 10 is right and bottom; the date below uses 5, centred both ways.
        IQDrawObj* right = add_text(8, {1600, 1300, 2800, 1700}, "右下", 10);
        frame(right, RGB(0, 0, 0), 0);
        IQDrawObj* date = add(9, {100, 1400, 1400, 1700});
        date->put_TextFont(make_font(u"Suite Sans", 48).get());
        date->put_Date(45000.0);
        date->put_DateFormat(bstr("%Y年%m月%d日").get());
        date->put_TextAlign(5);
        frame(date, RGB(255, 0, 0), 0);
        IQDrawObj* group = add(15, {100, 1750, 1400, 2050});
        group->put_RemoveDoc(1);  // the group holds the member the form gives back
        IQDrawObj* member = add(4, {150, 1800, 600, 2000});
        frame(member, RGB(0, 0, 0), 1, RGB(255, 220, 180));
        // The member has to leave the form before the group takes it, as in the group test above.
        form_->Remove(member);
        group->AddGroupMember(member);
        // It is given no image, so what shows inside the frame is the label of an empty picture.
        IQDrawObj* picture = add(11, {1600, 1750, 2800, 2050});
        frame(picture, RGB(0, 0, 0), 0);
    }
    // Takes the view by value, so a zoom written back while mapping does not reach the caller. The
    // image starts out white, so any grey in it was painted.
    QImage paint(int w, int h, PaperView view)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        platform::GdiOwner<HDC> dc(platform::CreateDCForPaintDevice(&image, DT_RASDISPLAY));
        GuidePens pens;
        PaintRequest request;
        request.document = form_.get();
        request.pens = &pens;
        request.view = view;
        request.guides.margins = {100, 100, 100, 100};
        // The grid and the sheet division are turned off, so the goldens do not depend on them.
        request.grid = false;
        request.multi_paper = false;
        paint_form(renderer_, dc.get(), RECT{0, 0, w, h}, request);
        // The context paints on `image`, so it has to be gone before the image is handed out.
        dc.reset();
        return image;
    }
};

// A failed ASSERT leaves only this function; the calling test goes on with its remaining checks.
void expect_picture(const QImage& image, const std::string& name)
{
    const std::string path = platform::testing::source_path(SUITE_TEST_SOURCE_DIR) + "/tests/data/" + name;
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
        return;
    }
    QImage golden(QString::fromStdString(path));
    ASSERT_FALSE(golden.isNull()) << "missing golden " << path << " (run with SUITE_UPDATE_GOLDENS=1)";
    golden = golden.convertToFormat(QImage::Format_RGB32);
    const QImage a = image.convertToFormat(QImage::Format_RGB32);
    // A different size has to stop here, because the loop below reads both images at the same
    // positions.
    ASSERT_EQ(a.size(), golden.size());
    long long bad = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = golden.pixel(x, y);
            // A pixel counts as different when any one channel is more than 40 off, so a change of
            // colour at equal brightness is noticed too.
            if (std::abs(qRed(p) - qRed(q)) > 40 || std::abs(qGreen(p) - qGreen(q)) > 40 ||
                std::abs(qBlue(p) - qBlue(q)) > 40)
                ++bad;
        }
    const double fraction = static_cast<double>(bad) / (static_cast<double>(a.width()) * a.height());
    // For 800 x 600 the limit is 1440 pixels, for 320 x 200 it is 192.
    EXPECT_LE(fraction, 0.003) << name << ": " << bad << " pixels differ";
    // On a mismatch the picture is written beside the golden so the two can be compared by eye.
    if (fraction > 0.003) a.save(QString::fromStdString(path + ".actual.png"), "PNG");
}

TEST_F(PictureTest, EveryKindInWholePageMode)
{
    fill();
    PaperView view;
    const QImage image = paint(800, 600, view);
    expect_picture(image, "form_every_kind_whole_page.png");
    // The paper is white inside and grey outside.
    EXPECT_EQ(image.pixel(2, 300), QColor(192, 192, 192).rgb());
}

TEST_F(PictureTest, EveryKindAtOneHundredAndFiftyPercent)
{
    fill();
    PaperView view;
    view.full = false;
    view.scale = 150;
    // At 150 % the paper is 1685 x 1191 pixels, so both axes scroll. The window then shows about
    // 353 to 1763 across and 264 to 1322 down in form units, which cuts through several objects
    // and leaves out the group and the picture below.
    view.scroll = {200, 150};
    expect_picture(paint(800, 600, view), "form_every_kind_150.png");
}

TEST_F(PictureTest, WithoutAFormTheClientIsGrey)
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the context's life before the image is compared.
        platform::GdiOwner<HDC> dc(platform::CreateDCForPaintDevice(&image, DT_RASDISPLAY));
        // The request keeps its defaults: no document and no pens are set, and painting has to
        // cope with that.
        PaintRequest request;
        paint_form(renderer_, dc.get(), RECT{0, 0, 320, 200}, request);
    }
    expect_picture(image, "form_no_document.png");
    // Opposite corners are checked exactly, because the golden comparison tolerates small
    // differences.
    EXPECT_EQ(image.pixel(0, 0), QColor(192, 192, 192).rgb());
    EXPECT_EQ(image.pixel(319, 199), QColor(192, 192, 192).rgb());
}

}  // namespace
