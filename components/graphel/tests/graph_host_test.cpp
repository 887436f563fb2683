// The faces a print form uses on a graph: class information, drawing into a form area
// (placeholder detached, the chart attached, scaled or lifted), attachment through the form and
// the property stream.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/testing/temp_folder.h>
#include <platform/text/number.h>

#include <common/testing/mem_stream.h>
#include <sysquote/iqsysclass.h>
#include <sysquote/iqsysobj.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "test_util.h"

namespace graphel_test {
namespace {

using common::testing::MemStream;

// Gives the tests a project plus a recording device context of 800 by 300, so that a test attaches
// a graph or leaves it detached, calls the form's drawing face and then searches the text log of
// GDI calls. Fills are matched by their printed rectangles, so expected coordinates are worked out
// from the sheet's own geometry. The stream test leaves the device context aside and moves
// settings between graphs through memory streams.
class GraphHostTest : public ProjectTest {
protected:
    void SetUp() override
    {
        // The project comes up before the device context and goes down after it, so the context is
        // released while the project still exists.
        ProjectTest::SetUp();
        dc_ = platform::CreateRecordingDC(800, 300);
    }
    void TearDown() override
    {
        DeleteDC(dc_);
        ProjectTest::TearDown();
    }
    static ComPtr<IQSysObj> sys(IQGraph* g) { return ComPtr<IQGraph>(g).query<IQSysObj>(); }
    // The log keeps growing over successive draws, so a test that draws twice has to call
    // ClearRecordedCalls in between.
    std::string calls() { return platform::GetRecordedCalls(dc_); }
    HDC dc_ = nullptr;
};

TEST_F(GraphHostTest, ClassInformationAndTheFieldsAnswers)
{
    auto g = graph();
    auto face = sys(g.get());
    ASSERT_TRUE(face);
    platform::Bstr type, ext, display, caption;
    ASSERT_EQ(face->GetClassInfo(type.put(), ext.put(), display.put()), S_OK);
    EXPECT_EQ(type.str(), u"VeltaX.Histgram");
    EXPECT_EQ(ext.str(), u".veltax");
    SHORT kind = 0;
    LONG host = 0;
    // The caption answered here has an ASCII slash, while the placeholder drawn by a detached
    // graph has a full-width one; the two strings are not interchangeable.
    ASSERT_EQ(face->GetSysInfo(3, &kind, caption.put(), &host), S_OK);
    EXPECT_EQ(kind, 10);
    EXPECT_EQ(host, 1);
    EXPECT_EQ(caption.str(), u"資源/累積線");
    // The null out pointer is deliberate: the call has to answer E_NOTIMPL without needing
    // anywhere to store a result.
    EXPECT_EQ(face->GetSysText(0, nullptr), E_NOTIMPL);
    LONG visible = 0;
    EXPECT_EQ(face->GetSysVisible(0, &visible), S_OK);
    EXPECT_EQ(visible, 1);
    auto klass = g.query<IQSysClass>();
    ASSERT_TRUE(klass);
    EXPECT_EQ(klass->SetDrawObject(nullptr), S_OK);
    EXPECT_EQ(klass->GetName(nullptr), E_NOTIMPL);
}

TEST_F(GraphHostTest, ADetachedGraphDrawsThePlaceholderCentredAfterTheBackground)
{
    auto g = graph();
    g->put_Background(1);
    RECT area{10, 20, 210, 120};
    ASSERT_EQ(sys(g.get())->DrawSystem(0, dc_, &area, 1), S_OK);
    const std::string c = calls();
    const auto fill = c.find("FillRect({10,20,210,120}");
    // 37 is DT_CENTER (1) + DT_VCENTER (4) + DT_SINGLELINE (32), so GDI itself centres the text in
    // the whole area.
    const auto text = c.find("DrawTextW(\"資源／累積線\", {10,20,210,120}, 37)");
    // Both searches must succeed before the order is compared: npos is the largest value, so a
    // missing text would otherwise pass as coming after the fill.
    ASSERT_NE(fill, std::string::npos) << c;
    ASSERT_NE(text, std::string::npos) << c;
    EXPECT_LT(fill, text);
}

TEST_F(GraphHostTest, OnAMetafileThePlaceholderIsWrittenAtTheComputedPoint)
{
    auto g = graph();
    // Without a file name the metafile is kept in memory. CloseEnhMetaFile ends the recording
    // device context and hands over the picture, which is then deleted separately.
    HDC meta = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(meta);
    RECT area{0, 0, 200, 100};
    ASSERT_EQ(sys(g.get())->DrawSystem(0, meta, &area, 1), S_OK);
    HENHMETAFILE emf = CloseEnhMetaFile(meta);
    ASSERT_TRUE(emf);
    const platform::testing::TempFolder folder("graph-placeholder");
    const std::string path = folder.path("graph_placeholder.svg");
    ASSERT_TRUE(platform::SaveMetaFileAsSvg(emf, platform::utf8_to_utf16(path)));
    DeleteEnhMetaFile(emf);
    std::ifstream in(path);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The title font is 24 points: left-aligned at the middle (100) and (100 - 24) / 2 = 38,
    // which the picture shows at its scale of 0.75.
    EXPECT_NE(svg.find("matrix(0.75,0,0,0.75,75,28.5)"), std::string::npos) << svg;
    // The pattern wants an element holding this one character alone, so it relies on the text
    // being written out character by character.
    EXPECT_NE(svg.find(">資<"), std::string::npos);
}

TEST_F(GraphHostTest, AttachedDrawingFollowsTheAreaScaledOrLifted)
{
    // The activity covers slots 0 to 2 and gives the chart bars; the searches below look for their
    // fills.
    auto act = add_act(layer_.get(), 0, 3, 3);
    auto g = graph();
    auto face = sys(g.get());
    ASSERT_EQ(face->SetGraphelUnknown(shown()), S_OK);
    LONG printing = 0;
    g->get_IsPrinting(&printing);
    EXPECT_EQ(printing, 1);  // the form's graph stays in print mode
    ComPtr<IUnknown> host;
    EXPECT_EQ(face->GetHostUnknown(host.put()), S_OK);
    EXPECT_TRUE(host);

    // The print geometry of the sheet: columns 30 wide after its item field.
    auto sheet = doc_.query<IQSheetDC>();
    ASSERT_TRUE(sheet);
    sheet->put_ColumnUnitWidth(1, 30);
    LONG per_page = 0, field = 0;
    sheet->get_UnitPerPage(&per_page);
    sheet->get_ItemFieldWidth(1, &field);

    // Mapped: the bars stand on the area's bottom (no rows to leave out).
    RECT area{0, 0, 600, 200};
    ASSERT_EQ(face->DrawSystem(0, dc_, &area, 1), S_OK);
    EXPECT_NE(calls().find(",200}, brush solid"), std::string::npos) << calls();

    // Unmapped: the sheet's page (item field and its columns) is squeezed into the area.
    g->put_IsMapped(0);
    // Without this the regular expression would find the mapped draw's fill, whose bottom is 200
    // as well.
    platform::ClearRecordedCalls(dc_);
    RECT narrow{0, 0, 100, 200};
    ASSERT_EQ(face->DrawSystem(0, dc_, &narrow, 1), S_OK);
    // Captures the left and right edges of the first fill that stands on the area's bottom, which
    // is the bar of the first column.
    const std::regex fill(R"(FillRect\(\{(\d+),\d+,(\d+),200\})");
    std::smatch m;
    const std::string c = calls();
    ASSERT_TRUE(std::regex_search(c, m, fill)) << c;
    // The page's full width is mapped to the area's 100. If the field were 90 wide with 17
    // columns, source would be 600 and the first column, from 90 to 120, would land on 15 to 20.
    const int source = static_cast<int>(per_page * 30 + field);
    EXPECT_EQ(std::stoi(m[1]), MulDiv(field, 100, source)) << c;
    EXPECT_EQ(std::stoi(m[2]), MulDiv(field + 30, 100, source)) << c;

    ASSERT_EQ(face->SetGraphelUnknown(nullptr), S_OK);
    // Attaching null detaches, and a detached graph reports its missing host with S_FALSE rather
    // than an error.
    EXPECT_EQ(face->GetHostUnknown(host.put()), S_FALSE);
}

TEST_F(GraphHostTest, AMappedChartsBaseRisesOverTheRowsItLeavesOut)
{
    add_act(layer_.get(), 0, 3, 3);
    auto g = graph();
    auto face = sys(g.get());
    ASSERT_EQ(face->SetGraphelUnknown(shown()), S_OK);
    auto sheet = doc_.query<IQSheetDC>();
    sheet->put_ColumnUnitWidth(1, 30);
    sheet->put_RowUnitHeight(1, 20);
    SHORT count = 0;
    sheet->get_ItemCount(&count);
    LONG top = 0, bottom = 0, unit = 0;
    sheet->get_TopRow(1, &top);
    sheet->get_BottomRow(1, &bottom);
    sheet->get_RowUnitHeight(1, &unit);
    // The lowest shown row of the page is the one left out.
    LONG expected = 0;
    // Walks up from the bottom row past hidden ones and stops at the first visible row, since a
    // BaseOffset of 1 leaves out one row. A height of 2 at 20 a unit would give 40, and so a chart
    // base at 400 - 40 = 360.
    for (LONG row = bottom; row >= top; --row) {
        LONG visible = 0;
        sheet->get_ItemVisibility(static_cast<SHORT>(row), &visible);
        if (!visible) continue;
        SHORT height = 0;
        sheet->get_ItemHeight(static_cast<SHORT>(row), &height);
        expected = height * unit;
        break;
    }
    // An offset of 0 would put the base at 400, just where it stands with no row left out, and the
    // check below would prove nothing.
    ASSERT_GT(expected, 0) << "rows " << top << ".." << bottom << " of " << count;
    g->put_BaseOffset(1);
    RECT area{0, 0, 600, 400};
    ASSERT_EQ(face->DrawSystem(0, dc_, &area, 1), S_OK);
    const std::string c = calls();
    EXPECT_NE(c.find("," + std::to_string(400 - expected) + "}, brush solid"), std::string::npos) << c;
}

TEST_F(GraphHostTest, PropertyStreamKeepsTheChangedFlagAndReloadsAttachedOrDetached)
{
    auto g = graph();
    auto face = sys(g.get());
    g->put_DisplayStyle(2);
    auto stream = MemStream::make();
    ASSERT_EQ(face->SavePropertyStream(stream.get(), TRUE), S_OK);
    // IsDirty answers S_OK for changed and S_FALSE for unchanged, so the save must not have
    // cleared the flag.
    EXPECT_EQ(ComPtr<IQGraph>(g).query<IPersistStreamInit>()->IsDirty(), S_OK);

    // Detached: the settings are read and the graph stays detached.
    auto other = graph();
    // A new stream over the same bytes gives this load a read position of its own.
    auto reread = MemStream::make(stream->data());
    ASSERT_EQ(sys(other.get())->LoadPropertyStream(reread.get()), S_OK);
    SHORT style = 0;
    other->get_DisplayStyle(&style);
    EXPECT_EQ(style, 2);
    ComPtr<IUnknown> document;
    EXPECT_EQ(other->get_Document(document.put()), S_FALSE);

    // Attached: detached around the load and attached again to the same document.
    auto attached = attached_graph();
    auto again = MemStream::make(stream->data());
    ASSERT_EQ(sys(attached.get())->LoadPropertyStream(again.get()), S_OK);
    attached->get_DisplayStyle(&style);
    EXPECT_EQ(style, 2);
    EXPECT_EQ(attached->get_Document(document.put()), S_OK);
    EXPECT_TRUE(document);
}

}  // namespace
}  // namespace graphel_test
