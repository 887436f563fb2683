// The calendar operations of the sheet face over a small fake sheet: the column protocol of the
// band texts and the holiday shading, the date-line questions, and the saved holiday regions.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>

#include <chronoruler/ids.h>
#include <chronoruler/iqtimescale.h>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <schedra/iqsheetdc.h>
#include <schedra/not_implemented_faces.h>

#include "planwork.h"
#include "proj_layer.h"
#include "sheet_calendar.h"
#include "test_util.h"
#include "test_dates.h"

namespace schedra_test {
namespace {

using schedra::SheetCalendar;
using schedra::SheetCalendarSource;


// The print form of a sheet: columns of 10 from x 100, calendar rows of 20, header 40.
class FakeSheet final : public platform::ComObject<FakeSheet, schedra::QSheetDCNotImpl<IQSheetDC>> {
public:
    HRESULT get_RowHeaderWidth(LONG, LONG* p) override { return *p = 100, S_OK; }
    HRESULT get_ColumnHeaderHeight(LONG, LONG* p) override { return *p = 40, S_OK; }
    HRESULT get_ColumnUnitWidth(LONG, LONG* p) override { return *p = 10, S_OK; }
    HRESULT get_CalUnitHeight(LONG, LONG* p) override { return *p = 20, S_OK; }
    HRESULT get_Columns(LONG, LONG* p) override { return *p = columns, S_OK; }
    HRESULT get_LeftColumn(LONG, LONG* p) override { return *p = 0, S_OK; }
    // Left column 0 and right column 10 put the chart's right edge at 100 + 10 * 10 = 200, which
    // is also the right side of the band rectangles the tests pass in.
    HRESULT get_RightColumn(LONG, LONG* p) override { return *p = columns, S_OK; }
    LONG columns = 10;
};

// The next search starts one character after a hit, so overlapping occurrences count as well.
std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Fixture with a 40-day scale whose column 0 is 1 January; the fake sheet shows its first ten
// columns. The recording context is made with the fixture object and deleted in TearDown, so a
// test never sees the calls of another one.
class SheetCalendarTest : public SchedraTest {
protected:
    void SetUp() override
    {
        SchedraTest::SetUp();
        CoCreateInstance(CLSID_QTimeScale, nullptr, CLSCTX_INPROC_SERVER, IID_IQTimeScale, scale.put_void());
        ASSERT_TRUE(scale);
        ASSERT_EQ(S_OK, scale->CreateFromDays(kJan1, 40, nullptr, nullptr, 0, 1));
        // Two neighbouring holidays and a single one, which leaves columns 4 and 5 as a gap
        // between the shaded parts.
        for (LONG s : {2, 3, 6})
            scale->put_IsHoliday(s, 1);
        CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IQCalSet, set.put_void());
        ASSERT_TRUE(set);
        // Clearing first makes sure that the band holds just the one row added next.
        set->RemoveAll();
        set->Add(7, bstr("%dd").get(), 0);
        set->put_DateLine1(5);  // weeks
        set->put_DateLine2(-1);
        sheet = FakeSheet::make();
        src.document = sheet.get();
        src.scale = scale.get();
        src.cal_set = set.get();
        // A COLORREF keeps red in its low byte, so this is red 255, green 192, blue 192. The
        // recorder writes the same number, which is why the tests look for #C0C0FF.
        src.holiday_color = 0x00C0C0FF;
    }
    void TearDown() override
    {
        DeleteDC(dc);
        SchedraTest::TearDown();
    }

    // Shades the holidays of a 10-column band and saves the regions.
    void shade_and_save()
    {
        RECT band{0, 0, 200, 300};
        ASSERT_EQ(S_OK, cal.CalInit(src, -1, 0, &band, 1, 1));
        int steps = 0;
        // The limit turns a step that never finishes into a failure. A failing ASSERT leaves only
        // this helper and not the test that called it, so a caller must check the saved regions
        // before using them.
        while (cal.DrawHoliday(src, dc, 1) == S_OK)
            ASSERT_LT(++steps, 100);
        // The backup has to come before CalRelease, which drops the painter that built the
        // regions. The saved ones stay with `cal` for later calls.
        ASSERT_EQ(S_OK, cal.BackupHolidayClip());
        cal.CalRelease();
    }

    std::string calls() const { return platform::GetRecordedCalls(dc); }

    ComPtr<IQTimeScale> scale;
    ComPtr<IQCalSet> set;
    platform::ComPtr<FakeSheet> sheet;
    SheetCalendarSource src;
    SheetCalendar cal;
    HDC dc = platform::CreateRecordingDC(400, 400);
};

TEST_F(SheetCalendarTest, WithoutAPainterTheStepsFailAndTheQuestionsAnswerNo)
{
    EXPECT_EQ(E_FAIL, cal.DrawCalText(src, dc, 1));
    EXPECT_EQ(E_FAIL, cal.DrawHoliday(src, dc, 1));
    // Starting from 7, a value that is neither answer, shows that the calls really write their
    // results.
    LONG line = 7, holiday = 7;
    EXPECT_EQ(S_OK, cal.IsDrawLine(3, &line));
    EXPECT_EQ(0, line);
    EXPECT_EQ(S_OK, cal.GetDateStatus(src, 2, &line, &holiday));
    EXPECT_EQ(0, line);
    // The holiday answer needs no painter: column 2 is marked in the scale that `src` carries.
    EXPECT_EQ(1, holiday);
    EXPECT_EQ("", calls());
}

TEST_F(SheetCalendarTest, BandTextsRunUntilFinishedWithTheHolidayBrushAroundEachStep)
{
    RECT band{0, 0, 200, 300};
    ASSERT_EQ(S_OK, cal.CalInit(src, -1, 0, &band, 1, 1));
    // Drops whatever CalInit recorded, so that the counts below cover the drawing steps alone.
    platform::ClearRecordedCalls(dc);
    HRESULT hr = S_OK;
    int steps = 0;
    while ((hr = cal.DrawCalText(src, dc, 1)) == S_OK)
        ASSERT_LT(++steps, 100);
    EXPECT_EQ(S_FALSE, hr);
    EXPECT_EQ(11, steps);  // columns 0..10, finished when x reaches one column past the right edge
    // Positions expected below: the strip starts at x 100 + 10 * 10 = 200 and runs from y 42 for
    // 258 units to the band's bottom at 300; the date line stands at 100 + 6 * 10 = 160 and runs
    // from the header's 40 down to 300.
    const std::string text = calls();
    EXPECT_EQ(11u, count_of(text, "SelectObject(brush solid #C0C0FF)"));
    EXPECT_EQ(11u, count_of(text, "SelectObject(WHITE_BRUSH)"));
    // The final strip at the finishing x, and the last day cell.
    EXPECT_NE(std::string::npos, text.find("PatBlt(200, 42, 10, 258, 15728673)"));
    EXPECT_NE(std::string::npos, text.find("DrawTextW(\"10\""));
    // The week date line through the chart on Sunday 7 January (column 6).
    EXPECT_NE(std::string::npos, text.find("MoveToEx(160, 40)\nLineTo(160, 300)"));
    cal.CalRelease();
    EXPECT_EQ(nullptr, cal.painter());
}

TEST_F(SheetCalendarTest, ALineOnlyBandDrawsNoTexts)
{
    RECT band{0, 0, 200, 300};
    ASSERT_EQ(S_OK, cal.CalInit(src, 5, 0, &band, 0, 1));
    platform::ClearRecordedCalls(dc);
    for (int steps = 0; cal.DrawCalText(src, dc, 1) == S_OK;)
        ASSERT_LT(++steps, 100);
    const std::string text = calls();
    // Text can reach the context through either of two GDI calls, so both must be absent.
    EXPECT_EQ(std::string::npos, text.find("DrawTextW"));
    EXPECT_EQ(std::string::npos, text.find("ExtTextOutW"));
}

TEST_F(SheetCalendarTest, IsDrawLineReportsEachNewCellOnce)
{
    RECT band{0, 0, 200, 300};
    ASSERT_EQ(S_OK, cal.CalInit(src, -1, 0, &band, 1, 1));
    std::vector<LONG> lines;
    // The columns are asked in rising order because the answer depends on the cell reached by the
    // call before.
    for (SHORT c = 0; c < 10; ++c) {
        LONG v = -1;
        ASSERT_EQ(S_OK, cal.IsDrawLine(c, &v));
        lines.push_back(v);
    }
    // The single 1 is column 6, the same Sunday at which the band draws its week line.
    EXPECT_EQ((std::vector<LONG>{0, 0, 0, 0, 0, 0, 1, 0, 0, 0}), lines);
    LONG again = -1;
    cal.IsDrawLine(9, &again);  // the same column again opens nothing new
    EXPECT_EQ(0, again);
}

TEST_F(SheetCalendarTest, SavedRegionsAreKeptByASecondBackupAndDroppedByRelease)
{
    shade_and_save();
    // These handles still belong to `cal`; the test compares them and must not delete them.
    HRGN a = cal.saved_a(), b = cal.saved_b();
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    // The bounding box runs from 100 + 2 * 10 = 120 to the end of column 6 at 100 + 7 * 10 = 170,
    // and one unit below the header (41) to one below the band (301). It does not show the gap
    // between the holidays.
    RECT box{};
    GetRgnBox(b, &box);
    // Columns 2, 3 and 6.
    EXPECT_EQ((std::vector<LONG>{120, 41, 170, 301}), (std::vector<LONG>{box.left, box.top, box.right, box.bottom}));
    GetRgnBox(a, &box);
    EXPECT_EQ(115, box.left);  // print: 5 units to the left

    // A second band and a second backup: S_FALSE, the first regions stay.
    RECT band{0, 0, 200, 300};
    cal.CalInit(src, -1, 0, &band, 1, 1);
    while (cal.DrawHoliday(src, dc, 1) == S_OK) {
    }
    EXPECT_EQ(S_FALSE, cal.BackupHolidayClip());
    EXPECT_EQ(a, cal.saved_a());
    EXPECT_EQ(b, cal.saved_b());
    ASSERT_TRUE(cal.painter()->region_a);

    // S_FALSE comes back here although regions were saved, and also when none were, so the result
    // cannot tell the two cases apart. With saved regions the call clears the painter's region as
    // well.
    EXPECT_EQ(S_FALSE, cal.ReleaseHolidayClip());
    EXPECT_EQ(nullptr, cal.saved_a());
    EXPECT_EQ(nullptr, cal.saved_b());
    EXPECT_EQ(nullptr, cal.painter()->region_a);
}

// The counterpart of the test above: the painter has shaded its holidays but nothing was backed
// up, so the release must not touch the regions the painter still holds.
TEST_F(SheetCalendarTest, ReleaseWithNothingSavedLeavesThePaintersRegions)
{
    RECT band{0, 0, 200, 300};
    cal.CalInit(src, -1, 0, &band, 1, 1);
    while (cal.DrawHoliday(src, dc, 1) == S_OK) {
    }
    ASSERT_TRUE(cal.painter()->region_a);
    EXPECT_EQ(S_FALSE, cal.ReleaseHolidayClip());
    EXPECT_TRUE(cal.painter()->region_a);
    EXPECT_TRUE(cal.painter()->region_b);
}

TEST_F(SheetCalendarTest, SelectHolidayClipByMode)
{
    EXPECT_EQ(E_FAIL, cal.SelectHolidayClip(dc, 1));  // nothing saved yet
    shade_and_save();
    struct Case {
        SHORT mode;
        HRESULT result;
        bool point_in_a_clipped;  // (117, 100) lies in region A only
        bool point_in_b_clipped;  // (168, 100) lies in region B only
    };
    const Case cases[] = {
        {1, S_OK, true, false},  {17, S_OK, true, false},   {2, S_OK, false, true},
        {18, S_OK, false, true}, {3, E_FAIL, false, false},
    };
    for (const Case& c : cases) {
        // Each selection cuts a region out of the clip already set, so the clip is reset first.
        // Otherwise the cut of mode 17 would still hide (117, 100) when mode 2 is tried.
        SelectClipRgn(dc, nullptr);
        EXPECT_EQ(c.result, cal.SelectHolidayClip(dc, c.mode)) << c.mode;
        // Region A begins at 115 and region B at 120, so x 117 tells them apart on the left; x 168
        // lies in column 6 of region B, which spans 160 to 170. Mode 3 fails and leaves both
        // points visible.
        EXPECT_EQ(c.point_in_a_clipped, !PtVisible(dc, 117, 100)) << c.mode;
        EXPECT_EQ(c.point_in_b_clipped, !PtVisible(dc, 168, 100)) << c.mode;
    }
    // A clip region that lies wholly in the holiday area leaves nothing.
    HRGN inside = CreateRectRgn(121, 50, 129, 60);
    // The context takes a copy of the region, so the handle can be deleted straight away. The
    // rectangle lies within column 2, from 120 to 130.
    SelectClipRgn(dc, inside);
    DeleteObject(inside);
    EXPECT_EQ(S_FALSE, cal.SelectHolidayClip(dc, 2));
}

// The document answers the calendar members of its sheet face through the same operations.
TEST_F(SchedraTest, TheDocumentsSheetFaceRunsTheBand)
{
    register_class(CLSID_Planwork, &platform::create_class_instance<schedra::CPlanwork>);
    register_class(CLSID_ProjLayer, &platform::create_class_instance<schedra::CProjLayer>);
    ComPtr<IPlanwork> doc;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, doc.put_void()));
    doc->put_ViewMode(1);
    ASSERT_EQ(S_OK, doc->Init(0));
    ComPtr<IQSheetDC> sheet;
    ASSERT_EQ(S_OK, doc->QueryInterface(IID_IQSheetDC, sheet.put_void()));
    HDC dc = platform::CreateRecordingDC(200, 200);
    EXPECT_EQ(E_FAIL, sheet->DrawCalText(dc, nullptr, 1));
    EXPECT_EQ(S_FALSE, sheet->_releaseHolidayClip());
    RECT band{0, 0, 200, 200};
    ASSERT_EQ(S_OK, sheet->CalInit(-1, 0, &band, 1, 1));
    // The limit is far higher than in the other tests because the document brings its own scale
    // here, not the ten columns of the fake sheet.
    int steps = 0;
    while (sheet->DrawHoliday(dc, nullptr, 1) == S_OK) ASSERT_LT(++steps, 10000);
    EXPECT_EQ(S_OK, sheet->_backupHolidayClip());
    EXPECT_EQ(S_OK, sheet->CalRelease());
    EXPECT_EQ(E_FAIL, sheet->SelectHolidayClip(dc, 3));
    DeleteDC(dc);
    doc->Init(1);
}

}  // namespace
}  // namespace schedra_test
