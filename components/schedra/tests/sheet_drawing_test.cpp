// Drawing a project's sheet into a print form: the steps of the whole sheet and of its body in
// order, each in its clip; the right edge of the layer passes; the fonts of a 200 dpi form; the
// current layer drawn even when hidden; the item field's columns; and a small picture of a
// one-page sheet with two layers.
#include <platform/gdi/owner.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/text/number.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <presetta/iqcaldisplay.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <regex>
#include <sstream>

#include "render_util.h"
#include "sheet_draw_fixture.h"

namespace schedra_test {
namespace {

// The recorded lines that begin with the call's name, in order.
std::vector<std::string> calls_named(const std::string& calls, const std::string& name)
{
    std::vector<std::string> out;
    std::istringstream lines(calls);
    // The opening bracket is part of the comparison, so a longer call name with the same beginning
    // does not match.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + "(", 0) == 0) out.push_back(line);
    return out;
}

// Builds the recorder's own spelling of a clip call, so expected clips can be compared with
// recorded lines as plain text.
std::string clip_call(LONG l, LONG t, LONG r, LONG b)
{
    return "IntersectClipRect(" + std::to_string(l) + ", " + std::to_string(t) + ", " + std::to_string(r) + ", " +
           std::to_string(b) + ")";
}

using SheetDrawingTest = SheetDrawTest;

TEST_F(SheetDrawingTest, TheWholeSheetRunsItsStepsInOrderAndClampsOnlyTheLayerPasses)
{
    struct Case {
        SHORT page_set_mode, unit_per_page;
        bool clamped;
    };
    // Pages of 30 columns over a scale of 14 end the chart inside the page.
    for (const Case& c : {Case{2, 0, false}, Case{1, 30, true}}) {
        // The page state must be set before draw(), which lays the sheet out anew; the metrics are
        // read from the state after it for the same reason.
        impl()->set_page_state(c.page_set_mode, c.unit_per_page, -1, -1);
        const std::string calls = draw();
        // Both values are positions in the context and not mere sizes, so they serve directly as
        // the clip edges between the headers and the chart.
        const LONG W = state().rowHeaderWidth, H = state().columnHeaderHeight;
        const LONG right = W + 14 * state().columnUnitWidth;
        // Checks first that the page state gives the geometry the case is meant for; without that
        // the clamp would not be exercised.
        EXPECT_EQ(c.clamped, right < area.right) << right;
        const LONG layer_right = c.clamped ? right : area.right;
        const std::vector<std::string> want = {
            clip_call(area.left, area.top, W, H),          clip_call(W, area.top, area.right, area.bottom),
            clip_call(W, H, layer_right, area.bottom),     clip_call(area.left, H, area.right, area.bottom),
            clip_call(W, H, layer_right, area.bottom),     clip_call(area.left, area.top, area.right, area.bottom),
        };
        // Comparing whole vectors fixes the number of clips as well as their order. The third and
        // fifth are the layer passes, which stop at the chart's end; the others keep the area's
        // own edges.
        EXPECT_EQ(want, calls_named(calls, "IntersectClipRect")) << c.page_set_mode;
        // Saves and restores must balance, or the clip of one step would narrow the next.
        EXPECT_EQ(calls_named(calls, "SaveDC").size(), calls_named(calls, "RestoreDC").size());
        // The title header line, and the drawing helper lets the context go.
        EXPECT_NE(std::string::npos, calls.find("MoveToEx(20, " + std::to_string(H) + ")\nLineTo(620, "))
            << calls;
        EXPECT_NE(std::string::npos, calls.rfind("ExtSelectClipRgn(null, 5)")) << calls;
    }
}

TEST_F(SheetDrawingTest, TheBodyStartsItsRowsAtTheTopAndCutsTheHolidaysOfTheSameDrawing)
{
    // The holiday in column 5 falls inside the activity from 3 to 8, so the layer pass has
    // something to cut.
    doc.query<IQTimeScale>()->put_IsHoliday(5, 1);
    layer(0)->put_HolidayStyle(0);
    add_activity(layer(0).get(), 3, 8, 0, "across");
    const std::string whole = draw();
    // Taken from the drawing of the whole sheet, as the height to compare with after the body has
    // been drawn without its band.
    const LONG band = state().columnHeaderHeight;
    ASSERT_GT(band, area.top);
    const std::string calls = draw(false);
    const LONG W = state().rowHeaderWidth, R = area.right, B = area.bottom, T = area.top;
    // Compared with the whole sheet, the clip of the corner above the item field is gone, and the
    // rows start at the area's top instead of below the band.
    const std::vector<std::string> want = {
        clip_call(W, T, R, B), clip_call(W, T, R, B), clip_call(W, T, R, B),
        clip_call(area.left, T, R, B), clip_call(W, T, R, B),
    };
    EXPECT_EQ(want, calls_named(calls, "IntersectClipRect"));
    // The holiday pass keeps clear of this drawing's holiday column, on the first drawing too.
    const auto fill = calls.find("PatBlt(");
    // Both searches find the first occurrence, so the order shows that a fill came before the
    // earliest region cut of this drawing.
    const auto cut = calls.find("ExtSelectClipRgn(");
    ASSERT_NE(std::string::npos, fill) << calls;
    ASSERT_NE(std::string::npos, cut) << calls;
    EXPECT_LT(fill, cut);
    // The first row's name lies in the row at the top of the rectangle; the band's height is
    // the sheet's again afterwards.
    std::smatch m;
    // The second group is the y of the text, and the minus sign is allowed for in both
    // coordinates.
    ASSERT_TRUE(std::regex_search(calls, m, std::regex(R"(ExtTextOutW\((-?\d+), (-?\d+), \d+, \{[^}]*\}, "item 0")")))
        << calls;
    EXPECT_LT(std::stol(m[2]), T + state().rowUnitHeight);
    LONG height = 0;
    sheet_face->get_ColumnHeaderHeight(1, &height);
    EXPECT_EQ(band, height);
}

TEST_F(SheetDrawingTest, AFormOf200DpiRecreatesEveryFontAtItsScaledHeight)
{
    layer(0)->put_IsShow(1);
    add_activity(layer(0).get(), 1, 4, 1, "dig");
    form->put_Dpi(200);
    const std::string calls = draw();
    EXPECT_EQ(200, state().dpi);
    std::vector<LONG> native;
    // The heights of the fonts as the sheet was given them, against which the selected ones are
    // compared.
    for (IFontDisp* f : {item_font.get(), cal_font.get()}) {
        LOGFONTW lf{};
        GetObjectW(schedra::render::font_handle(f), sizeof lf, &lf);
        native.push_back(lf.lfHeight);
    }
    int scaled = 0;
    for (const std::string& line : calls_named(calls, "SelectObject")) {
        std::smatch m;
        // Brushes, pens and other objects are selected through the same call and are skipped here.
        if (!std::regex_search(line, m, std::regex(R"(font ".*" h=(-?\d+))"))) continue;
        const LONG h = std::stol(m[1]);
        // No selected font may keep either original height. The expected one is the original times
        // 96 / 200, rounded: a height of -20 would become -10.
        for (LONG n : native)
            EXPECT_NE(n, h) << line;
        scaled += h == MulDiv(native[0], 96, 200) || h == MulDiv(native[1], 96, 200);
    }
    // Without this check the loop would also pass on a drawing that selects no font at all.
    EXPECT_GT(scaled, 0) << calls;
    // The font recreated for the form must have been let go by the end of the drawing.
    EXPECT_EQ(nullptr, state().tempFont);
}

TEST_F(SheetDrawingTest, TheCurrentLayerIsDrawnEvenWhenHiddenAndHiddenOthersAreNot)
{
    ComPtr<IUnknown> current;
    doc->get_CurrentLayer(current.put());
    ASSERT_TRUE(current);
    // Which of the two layers is current is not assumed; the other one is found by comparing
    // object identity.
    auto other = schedra::render::same_object(current.get(), layer(0).get()) ? layer(1) : layer(0);
    add_activity(current.query<IProjLayer>().get(), 1, 4, 0, "mine");
    add_activity(other.get(), 6, 9, 1, "theirs");
    struct Case {
        LONG current_shown, other_shown;
        bool theirs_drawn;
    };
    // The current layer is hidden in both cases, so its activity can appear only because it is
    // current. The other layer's activity follows its own flag.
    for (const Case& c : {Case{0, 1, true}, Case{0, 0, false}}) {
        current.query<IProjLayer>()->put_IsShow(c.current_shown);
        other->put_IsShow(c.other_shown);
        const std::string calls = draw();
        EXPECT_NE(std::string::npos, calls.find("\"mine\"")) << c.other_shown;
        EXPECT_EQ(c.theirs_drawn, calls.find("\"theirs\"") != std::string::npos) << c.other_shown;
    }
}

TEST_F(SheetDrawingTest, OnlyInnerColumnsGetASeparatorAndEveryColumnItsTexts)
{
    struct Case {
        std::initializer_list<SHORT> widths;
        bool separator;
    };
    // Both sets are 10 units wide in total, so a character unit has the same width and the
    // separator would stand at the same x, 6 units in.
    for (const Case& c : {Case{{10}, false}, Case{{6, 4}, true}}) {
        set_fields(c.widths);
        sheet_face->put_ItemText(1, 1, bstr("second text").get());
        const std::string calls = draw();
        const LONG x = area.left + 6 * state().charWidth;
        // The searched text stops after the second x, which leaves the lower end of the line open.
        const std::string separator = "MoveToEx(" + std::to_string(x) + ", " +
                                      std::to_string(state().columnHeaderHeight) + ")\nLineTo(" + std::to_string(x);
        EXPECT_EQ(c.separator, calls.find(separator) != std::string::npos) << calls;
        EXPECT_NE(std::string::npos, calls.find("\"item 2\"")) << calls;
        // The text belongs to the second column, so it disappears together with the separator when
        // there is one column.
        EXPECT_EQ(c.separator, calls.find("\"second text\"") != std::string::npos);
    }
}

TEST_F(SheetDrawingTest, WithoutAFieldSetTheItemFieldIsPlainRowLines)
{
    impl()->set_field_set(nullptr);
    const std::string calls = draw();
    // The row line starts at area.left, 20, and ends at W - 1, just short of the chart. That end
    // tells it from the title header line, which runs on to 620.
    const LONG W = state().rowHeaderWidth, H = state().columnHeaderHeight;
    EXPECT_NE(std::string::npos,
              calls.find("MoveToEx(20, " + std::to_string(H) + ")\nLineTo(" + std::to_string(W - 1) + ", "))
        << calls;
}

TEST_F(SheetDrawingTest, HolidaysAreFilledWithTheDocumentsBrushOfTheHolidayColour)
{
    doc.query<IQTimeScale>()->put_IsHoliday(3, 1);
    EXPECT_NE(std::string::npos, draw().find("SelectObject(brush solid #C0C0FF)"));  // as created
    ComPtr<IVeltaSystem> system;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem,
                                     system.put_void()));
    impl()->set_system(system.get());
    doc.query<IVeltaDrawAttr>()->put_Holiday(RGB(0, 255, 0));
    EXPECT_NE(std::string::npos, draw().find("SelectObject(brush solid #00FF00)"));
    // With filling off the holidays are still painted, but with a white brush in place of the
    // holiday colour.
    system.query<IQCalDisplay>()->put_HolidayFill(0);
    const std::string unfilled = draw();
    EXPECT_EQ(std::string::npos, unfilled.find("SelectObject(brush solid #00FF00)"));
    EXPECT_NE(std::string::npos, unfilled.find("SelectObject(brush solid #FFFFFF)"));
    impl()->set_system(nullptr);
}

TEST_F(SheetDrawingTest, ThePrintBandOfTheSheetFaceLiesInTheFormAreaAndEndsWithTheChart)
{
    impl()->set_page_state(1, 30, -1, -1);
    draw();
    // The chart must end inside the area, or the check of the right edge below could not tell the
    // two apart.
    ASSERT_LT(state().chartRight, area.right);
    // No rectangle is passed, so the band has to take its bounds from the form area of the drawing
    // just made.
    ASSERT_EQ(S_OK, sheet_face->CalInit(-1, 0, nullptr, 1, 1));
    const schedra::CCalText* band = impl()->sheet_calendar().painter();
    ASSERT_TRUE(band);
    EXPECT_EQ(area.left, band->band.left);
    EXPECT_EQ(area.bottom, band->band.bottom);
    platform::ClearRecordedCalls(dc);
    int columns = 0;
    while (sheet_face->DrawCalText(dc, nullptr, 1) == S_OK)
        ASSERT_LT(++columns, 100);
    // Has to be read before CalRelease, which lets the painter go.
    EXPECT_EQ(state().chartRight, band->right_edge);
    sheet_face->CalRelease();
}

// The texts of a metafile's EMR_EXTTEXTOUTW records, with their reference points and the text
// alignment set before each.
struct MetaText {
    LONG x, y;
    UINT align;
    std::u16string text;
};
// Walks the metafile record by record and copies the texts out, so the result stays valid after
// the metafile is deleted.
std::vector<MetaText> metafile_texts(HENHMETAFILE emf)
{
    // The first call, without a buffer, answers the size needed; the second one copies the bits.
    std::vector<BYTE> bits(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, static_cast<UINT>(bits.size()), bits.data());
    // Reads past the end give 0, and copying the bytes avoids any demand on alignment.
    const auto u32 = [&](size_t at) {
        DWORD v = 0;
        if (at + 4 <= bits.size()) std::memcpy(&v, bits.data() + at, 4);
        return v;
    };
    std::vector<MetaText> out;
    UINT align = 0;
    for (size_t at = 0; at + 8 <= bits.size();) {
        const DWORD type = u32(at), size = u32(at + 4);
        // A record is at least its type and size, 8 bytes. Stopping here also keeps a size of 0
        // from looping for ever.
        if (size < 8) break;
        if (type == 22) align = u32(at + 8);  // EMR_SETTEXTALIGN
        if (type == 84) {                     // EMR_EXTTEXTOUTW: the EMRTEXT follows bounds and scales
            // The reference point lies at 8 (type and size) + 16 (bounds) + 4 (graphics mode) + 8
            // (two scales) = 36. The alignment is the last one set, since it holds until changed.
            MetaText t{static_cast<LONG>(u32(at + 36)), static_cast<LONG>(u32(at + 40)), align, {}};
            // The offset of the characters counts from the start of the record, not from the text
            // structure.
            const DWORD chars = u32(at + 44), offset = u32(at + 48);
            for (DWORD i = 0; i < chars && at + offset + 2 * i + 2 <= bits.size(); ++i)
                t.text += static_cast<char16_t>(bits[at + offset + 2 * i] | bits[at + offset + 2 * i + 1] << 8);
            out.push_back(t);
        }
        at += size;
    }
    return out;
}

TEST_F(SheetDrawingTest, OnAMetafileTheTitleIsWrittenCentredAtAPoint)
{
    impl()->RecalcSheetLayout();
    HDC meta = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    impl()->DrawWholeSheet(meta, area, 1);
    // Closing ends the context and hands over the metafile, which the test must delete itself.
    HENHMETAFILE emf = CloseEnhMetaFile(meta);
    ASSERT_TRUE(emf);
    const auto texts = metafile_texts(emf);
    DeleteEnhMetaFile(emf);
    ComPtr<IUnknown> root;
    doc->get_Root(root.put());
    platform::Bstr title;
    root.query<IRostel>()->get_Name(title.put());
    const auto written = std::find_if(texts.begin(), texts.end(),
                                      [&](const MetaText& t) { return t.text == std::u16string(title.get()); });
    ASSERT_NE(texts.end(), written) << texts.size();
    // The middle of the corner between the area's left edge and the chart: with the chart starting
    // at 220, (20 + 220) / 2 = 120.
    EXPECT_EQ(static_cast<LONG>(area.left + state().rowHeaderWidth) / 2, written->x);
    // TA_CENTER consists of two bits, one of which is TA_RIGHT, so the masked value is compared
    // with the whole constant.
    EXPECT_EQ(static_cast<UINT>(TA_CENTER), written->align & TA_CENTER);
}

// A one-page sheet of two layers as pixels ('#' ink, '.' paper), compared with its golden
// picture allowing 3 % of the pixels to differ (text edges).
TEST_F(SheetDrawingTest, AOnePageSheetWithTwoLayersLooksAsBefore)
{
    // The rectangle drawn into and the form's own area must be changed together. The context is
    // created at the first draw(), so it takes its size from the new area.
    area = RECT{0, 0, 240, 140};
    form_area_object(form.get())->SetPosition(&area);
    add_activity(layer(0).get(), 1, 5, 0, "a");
    add_activity(layer(1).get(), 6, 12, 2, "b");
    doc.query<IQTimeScale>()->put_IsHoliday(6, 1);
    draw();
    std::string picture;
    for (LONG y = 0; y < area.bottom; ++y) {
        // Any pixel that is not pure white counts as ink, smoothed text edges and the holiday
        // colour included.
        for (LONG x = 0; x < area.right; ++x)
            picture += GetPixel(dc, x, y) == RGB(255, 255, 255) ? '.' : '#';
        picture += '\n';
    }
    const std::string path = platform::testing::source_path(SUITE_TEST_SOURCE_DIR) + "/tests/data/sheet_two_layers.txt";
    // In update mode the picture is written as the new golden and nothing is compared. Binary mode
    // keeps each line end one byte long, so the sizes agree on every platform.
    if (platform::testing::updating_goldens()) {
        std::ofstream(path, std::ios::binary) << picture;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream want;
    want << in.rdbuf();
    // The loop below indexes both strings by the length of the picture, so a difference in size
    // must end the test first.
    ASSERT_EQ(want.str().size(), picture.size());
    size_t differing = 0;
    for (size_t i = 0; i < picture.size(); ++i)
        differing += picture[i] != want.str()[i];
    // The picture has 140 lines of 241 characters, 33740 in all, so up to 1012 may differ.
    EXPECT_LE(differing, picture.size() * 3 / 100) << picture;
}

}  // namespace
}  // namespace schedra_test
