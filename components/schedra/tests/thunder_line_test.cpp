// The progress line: a new line, Today and its column against the real time scale, the
// activities it passes in vertical order and their rescheduling, its record with the older pen
// form, and its JSON form with the "tline" requests (a refused read leaves the line as it was).
#include <common/stream_io.h>
#include <platform/testing/when_shown.h>
#include <platform/ui.h>
#include <platform/ui/propertypage.h>

#include <QDialog>
#include <QPushButton>
#include <QWidget>

#include <penline/ids.h>
#include <penline/iqline.h>
#include <vector>

#include "fake_network.h"
#include "thunder_line.h"
#include "test_dates.h"
#include "dialog_press.h"

namespace schedra_test {
namespace {

using schedra::CQThunderLine;

// Drives a CQThunderLine through its COM interfaces and checks the state each call leaves behind.
// The fixtures pair it with a fake layer and document and a real time scale, by which dates become
// columns and back, so the date and column setters fail until put_Layer has run. The fakes note
// switch-off calls and notices, and tests clear those notes before a step they want to judge
// alone. The dialog tests queue a callback first, because ShowProperty returns only once that
// callback has pressed a button. The constant is one second as a DATE, whose unit is a day.
constexpr DATE kOneSecond = 1.0 / 86400;

// TRUE asks Save to clear the dirty flag, so a dirty check has to come before a call to this
// helper.
Bytes saved(CQThunderLine& line)
{
    auto out = common::testing::stream_of();
    EXPECT_EQ(static_cast<IPersistStreamInit&>(line).Save(out.get(), TRUE), S_OK);
    return out->data();
}

// FALSE leaves the part's dirty flag alone. A part without IPersistStreamInit fails the
// expectation and yields empty bytes; a null part is not allowed.
Bytes saved_part(IUnknown* part)
{
    auto out = common::testing::stream_of();
    ComPtr<IPersistStreamInit> persist;
    part->QueryInterface(IID_IPersistStreamInit, persist.put_void());
    EXPECT_TRUE(persist);
    if (persist) persist->Save(out.get(), FALSE);
    return out->data();
}

// The result is returned and not checked here, because the tests also feed it records that must be
// refused.
HRESULT load(CQThunderLine& line, const Bytes& bytes)
{
    return static_cast<IPersistStreamInit&>(line).Load(common::testing::stream_of(bytes).get());
}

// Fields 2 to 4 of the record.
Bytes record_tail(int flags, int id, double today)
{
    // The tail is 2 + 2 + 8 = 12 bytes, little-endian. Behind the six-byte pen the flags take
    // bytes 6 and 7, so 0x2001 is stored as 01 20: the top four bits of byte 7 give revision 2,
    // and the lowest bit of byte 6 is the handle flag.
    Bytes bytes;
    common::testing::le16(bytes, flags);
    common::testing::le16(bytes, id);
    common::testing::le64f(bytes, today);
    return bytes;
}

// A line on a layer of a document with a time scale of 100 days.
class ThunderTest : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        doc->add_time_scale(100);
        scale = doc->time_scale;
        ASSERT_EQ(scale->CreateFromDays(kDay0, 100, nullptr, nullptr, 0, 1), S_OK);
        // The line starts without a layer, so each test decides when to attach it and can check
        // the calls that fail before that.
        line = CQThunderLine::make();
    }
    void TearDown() override
    {
        // The line drops its activities and its layer before the base fixture takes the network
        // down, so it holds no reference into it by then.
        line->ClearAct();
        line->put_Layer(nullptr);
        line = nullptr;
        scale = nullptr;
        NetworkTest::TearDown();
    }
    // The line itself answers for IQLine2, and what is set through this pointer is part of the
    // line: a width put here appears in the line's JSON.
    ComPtr<IQLine2> pen() const
    {
        ComPtr<IQLine2> p;
        line->QueryInterface(IID_IQLine2, p.put_void());
        return p;
    }
    // This asks the getter, which answers with the start of the scale when a line on a layer has
    // no date. Use values().today to see the stored date, which is 0.0 in that case.
    DATE today() const
    {
        DATE d = -1;
        line->get_Today(&d);
        return d;
    }
    LONG id() const
    {
        // The preset is -2 because -1 is a real answer, the column of a cleared line.
        LONG v = -2;
        line->get_ID(&v);
        return v;
    }
    // Expected dates come from the scale itself, so they stay right after a test has moved its
    // start, where kDay0 + column would not.
    DATE date_of_column(LONG column) const
    {
        DATE d = 0;
        scale->GetTime(column, 1, &d);
        return d;
    }

    ComPtr<IQTimeScale> scale;
    ComPtr<CQThunderLine> line;
};

TEST_F(ThunderTest, ANewLineIsARedSolidPenOfWidthTwoAtTheStartOfTheScale)
{
    EXPECT_EQ(line->values().today, 0.0);
    EXPECT_EQ(id(), 0);
    EXPECT_EQ(line->values().revision, 2);
    EXPECT_EQ(line->IsDirty(), S_OK);
    SHORT style = -1, width = -1;
    OLE_COLOR color = 0;
    ASSERT_TRUE(pen());
    pen()->GetProperty(&style, &width, &color);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(color, 255u);
    line->get_LineColor(&color);
    EXPECT_EQ(color, 255u);
    EXPECT_EQ(today(), 0.0);  // no layer: no time scale to start from

    // Given its layer, a line without a date switches the layer's line off and stands on column 0.
    ASSERT_EQ(line->put_Layer(layer_unknown()), S_OK);
    EXPECT_EQ(layer->actual_line, std::vector<LONG>{0});
    EXPECT_EQ(id(), 0);
    // Attaching the layer stores the start date in the line, which held 0.0 until now.
    EXPECT_EQ(line->values().today, kDay0);
    ComPtr<IUnknown> document;
    line->get_Document(document.put());
    EXPECT_EQ(document.get(), layer->document.get());
    // The argument is judged by its interfaces: an object that is no layer is refused.
    EXPECT_EQ(line->put_Layer(member(1)->controlling_unknown()), E_NOINTERFACE);
}

TEST_F(ThunderTest, TodayIsTakenUpToTheEndTimeOfTheScale)
{
    EXPECT_EQ(line->put_Today(kDay0 + 3), E_FAIL);  // no layer, no time scale
    ASSERT_EQ(line->put_Layer(layer_unknown()), S_OK);
    DATE end = 0;
    scale->get_EndTime(&end);
    // InitNew serves here to clear the dirty flag, since a new line is already dirty and the check
    // after put_Today would otherwise prove nothing. It keeps the date and the column, as the
    // second call below shows.
    line->InitNew();
    EXPECT_EQ(line->put_Today(end), S_OK);
    EXPECT_EQ(today(), end);
    LONG expected = -1;
    scale->GetID(end, 1, &expected);
    EXPECT_EQ(id(), expected);
    EXPECT_EQ(line->IsDirty(), S_OK);

    line->InitNew();
    // The range includes both ends of the scale: end itself was accepted above, while one second
    // past it or one second before the start is refused. A refusal must leave the date, the column
    // and the clean flag untouched.
    for (DATE refused : {end + kOneSecond, kDay0 - kOneSecond}) {
        EXPECT_EQ(line->put_Today(refused), E_INVALIDARG);
        EXPECT_EQ(today(), end);
        EXPECT_EQ(id(), expected);
    }
    EXPECT_EQ(line->IsDirty(), S_FALSE);
}

TEST_F(ThunderTest, TheColumnIsTakenUpToTheCountAndMovesToday)
{
    // Without a scale the failure is E_FAIL; E_INVALIDARG is kept for a column outside an existing
    // scale.
    EXPECT_EQ(line->put_ID(3), E_FAIL);
    ASSERT_EQ(line->put_Layer(layer_unknown()), S_OK);
    LONG count = 0;
    scale->GetTimeCount(1, &count);
    // Valid columns run from 0 to count inclusive, so count + 1 is the first one refused and count
    // itself is taken below.
    EXPECT_EQ(line->put_ID(count + 1), E_INVALIDARG);
    EXPECT_EQ(line->put_ID(-1), E_INVALIDARG);
    EXPECT_EQ(line->put_ID(5), S_OK);
    EXPECT_EQ(id(), 5);
    EXPECT_EQ(today(), date_of_column(5));
    EXPECT_EQ(line->put_ID(count), S_OK);
    EXPECT_EQ(id(), count);
}

TEST_F(ThunderTest, ACalendarChangeKeepsTheColumnOrCutsItToTheScale)
{
    ASSERT_EQ(line->put_Layer(layer_unknown()), S_OK);
    ASSERT_EQ(line->put_Today(kDay0 + 50), S_OK);
    // Attaching the layer has already noted a switch-off; clearing it lets the checks below see
    // only what RecalcDays does.
    layer->actual_line.clear();
    // A later start moves the date onto the line's column.
    scale->put_StartDate(kDay0 + 10);
    // RecalcDays goes from column to date: column 50 stays and the date is read anew from the
    // moved scale.
    EXPECT_EQ(line->RecalcDays(), S_OK);
    EXPECT_EQ(id(), 50);
    EXPECT_EQ(today(), date_of_column(50));
    EXPECT_TRUE(layer->actual_line.empty());
    // A scale that ends before the line's date: the line goes to the last column and off.
    ASSERT_EQ(scale->CreateFromDays(kDay0 + 10, 20, nullptr, nullptr, 0, 1), S_OK);
    EXPECT_EQ(line->RecalcDays(), S_OK);
    // Column 50 does not exist on a scale of 20 days, so it is cut to 20, the last valid column.
    EXPECT_EQ(id(), 20);
    EXPECT_EQ(today(), date_of_column(20));
    EXPECT_EQ(layer->actual_line, std::vector<LONG>{0});

    // Without a project document the line cannot follow.
    layer->document = nullptr;
    // A missing document is reported as S_FALSE, not as an error, by both recalculations.
    EXPECT_EQ(line->RecalcDays(), S_FALSE);
    EXPECT_EQ(line->OnUpdatePositionFromTime(), S_FALSE);
}

TEST_F(ThunderTest, APositionFromTheDateOutsideTheSheetSwitchesTheLineOff)
{
    ASSERT_EQ(line->put_Layer(layer_unknown()), S_OK);
    ASSERT_EQ(line->put_Today(kDay0 + 10), S_OK);
    layer->actual_line.clear();
    // This goes the other way from RecalcDays: the date is kept and the column is found from it,
    // here day 10 giving column 10.
    EXPECT_EQ(line->OnUpdatePositionFromTime(), S_OK);
    EXPECT_EQ(id(), 10);
    EXPECT_TRUE(layer->actual_line.empty());
    doc->columns = 10;  // column 10 is past the sheet's last column
    // The dirty flag is cleared first so that the last check can show that falling back to column
    // 0 does not mark the line as changed.
    line->InitNew();
    EXPECT_EQ(line->OnUpdatePositionFromTime(), S_OK);
    EXPECT_EQ(id(), 0);
    EXPECT_EQ(layer->actual_line, std::vector<LONG>{0});
    EXPECT_EQ(line->IsDirty(), S_FALSE);
}

TEST_F(ThunderTest, ActivitiesAreKeptInTheVerticalOrderOfTheirAnchors)
{
    // Anchors on the sheet at y = sub-line * 10: 40, 20, 40.
    auto* a = layer->add_act(layer->add_node(0, 0, 4), layer->add_node(5, 0, 4));
    auto* b = layer->add_act(layer->add_node(1, 0, 2), layer->add_node(6, 0, 2));
    auto* c = layer->add_act(layer->add_node(2, 0, 4), layer->add_node(7, 0, 4));
    for (auto* act : {a, b, c})
        ASSERT_EQ(line->InsertAct(act->controlling_unknown()), S_OK);
    // Node heights 40, 20 and 40 put b first. The activities a and c are level, and a tie keeps
    // the order of insertion, so a stays ahead of c.
    const std::vector<IUnknown*> order = {b->controlling_unknown(), a->controlling_unknown(), c->controlling_unknown()};
    EXPECT_EQ(line->acts(), order);
    EXPECT_EQ(line->InsertAct(member(1)->controlling_unknown()), E_NOINTERFACE);
    EXPECT_EQ(line->InsertAct(nullptr), E_NOINTERFACE);

    // The enumerator lends them in that order.
    ComPtr<IEnumVARIANT> walk;
    ASSERT_EQ(line->QueryInterface(IID_IEnumVARIANT, walk.put_void()), S_OK);
    // Reset puts the walk at the first activity before reading; the line is its own enumerator and
    // keeps the position.
    walk->Reset();
    std::vector<IUnknown*> seen;
    // The VARIANT is not cleared between steps, because the pointers are only lent and clearing
    // would release a reference the loop does not own.
    VARIANT v;
    while (walk->Next(1, &v, nullptr) == S_OK)
        seen.push_back(v.punkVal);
    EXPECT_EQ(seen, order);
    // The list is emptied so that the second round can insert the same activities again.
    EXPECT_EQ(line->ClearAct(), S_OK);
    EXPECT_TRUE(line->acts().empty());

    // An activity without an anchor goes in at height 0 and is passed over by later insertions.
    auto* loose = layer->add_act(nullptr, nullptr);
    // Step by step: a gives [a]; loose goes to height 0, giving [loose, a]; b at 20 skips loose
    // and stops before a at 40, giving [loose, b, a]; c at 40 goes behind its equal a.
    for (auto* act : {a, loose, b, c})
        ASSERT_EQ(line->InsertAct(act->controlling_unknown()), S_OK);
    const std::vector<IUnknown*> mixed = {loose->controlling_unknown(), b->controlling_unknown(),
                                          a->controlling_unknown(), c->controlling_unknown()};
    EXPECT_EQ(line->acts(), mixed);
}

TEST_F(ThunderTest, RescheduleReplansTheActivitiesItPasses)
{
    // This activity runs from day 0 to day 10, so Today on day 4 falls inside it; the next one
    // ends on day 3, before Today.
    auto* across = layer->add_act(layer->add_node(0, 0, 1, kDay0), layer->add_node(10, 0, 1, kDay0 + 10));
    auto* before = layer->add_act(layer->add_node(0, 1, 1, kDay0), layer->add_node(3, 1, 1, kDay0 + 3));
    for (auto* act : {across, before}) {
        act->put_Work(10);
        // A ratio of 30 on 10 days of work means 3 days done and 7 left, the 7 used in the check
        // below.
        act->put_Ratio(30);
        line->InsertAct(act->controlling_unknown());
    }
    ASSERT_EQ(line->put_Layer(layer_unknown()), S_OK);
    ASSERT_EQ(line->put_Today(kDay0 + 4), S_OK);
    // InitNew clears the dirty flag but keeps the activities, so the final check shows that
    // Reschedule itself marks the line as changed.
    line->InitNew();
    EXPECT_EQ(line->Reschedule(), S_OK);
    EXPECT_EQ(across->values().work, 11);  // 7 left + 4 elapsed
    EXPECT_EQ(before->values().work, 10);  // already done by Today
    EXPECT_EQ(line->IsDirty(), S_OK);
}

TEST_F(ThunderTest, ARevisionOneRecordIsReadThroughTheOlderPenAndWrittenBackAsRevisionTwo)
{
    ComPtr<IQLine> older;
    CoCreateInstance(CLSID_QLine, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine, older.put_void());
    ASSERT_TRUE(older);
    older->put_Style(3);
    older->put_Color(0x00FF00);
    Bytes record = saved_part(older.get());
    ASSERT_EQ(record.size(), 6u);
    // Flags 0x1001 mean revision 1 with the handle shown. The record ends after this tail at 6 +
    // 12 = 18 bytes, with no pen record of its own.
    const auto tail = record_tail(0x1001, 7, kDay0 + 7);
    record.insert(record.end(), tail.begin(), tail.end());

    ASSERT_EQ(load(*line, record), S_OK);
    EXPECT_EQ(line->IsDirty(), S_FALSE);
    // Loading raises the revision to 2, so the next save uses the newer form although the input
    // was the older one.
    EXPECT_EQ(line->values().revision, 2);
    EXPECT_EQ(line->values().is_show_handle, 1);
    EXPECT_EQ(id(), 7);
    EXPECT_EQ(line->values().today, kDay0 + 7);
    // The pen took the older pen's attributes as an extended line.
    ComPtr<IQLine2> expected;
    CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine2, expected.put_void());
    // The reference pen is marked as extended before it takes over the older pen's attributes; the
    // two pens are then compared by their saved bytes.
    expected->put_IsExType(1);
    expected->ConvertFrom1(older.get());
    EXPECT_EQ(saved_part(pen().get()), saved_part(expected.get()));

    // Written back: the older form first, the flags of revision 2, and the pen's own record.
    const auto written = saved(*line);
    // The 24 bytes are 6 for the older pen form, 12 for flags, column and date, and 6 for the
    // pen's own record.
    ASSERT_EQ(written.size(), 24u);
    ComPtr<IUnknown> converted;
    pen()->ConvertTo1(converted.put());
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 6), saved_part(converted.get()));
    EXPECT_EQ(Bytes(written.begin() + 6, written.begin() + 18), record_tail(0x2001, 7, kDay0 + 7));
    EXPECT_EQ(Bytes(written.begin() + 18, written.end()), saved_part(pen().get()));

    // Revision 1 again leaves the pen's own record out.
    EXPECT_EQ(line->SetFormatID(3), E_INVALIDARG);
    // Only the written form changes: the same line now saves as 6 + 12 = 18 bytes, and the top
    // four bits of byte 7 read 1.
    EXPECT_EQ(line->SetFormatID(1), S_OK);
    const auto older_form = saved(*line);
    ASSERT_EQ(older_form.size(), 18u);
    EXPECT_EQ(older_form[7] >> 4, 1);
}

TEST_F(ThunderTest, ARecordWithoutAColumnLoadsAClearedLine)
{
    ASSERT_EQ(line->put_Layer(layer_unknown()), S_OK);
    // The pen's own record fills the place of the older form here. Both are six bytes long, so the
    // fields behind it keep their offsets.
    auto record = saved_part(pen().get());
    const auto tail = record_tail(0x2001, -3, kDay0 + 7);
    record.insert(record.end(), tail.begin(), tail.end());
    const auto own = saved_part(pen().get());
    record.insert(record.end(), own.begin(), own.end());
    ASSERT_EQ(load(*line, record), S_OK);
    // Any negative column read from the record counts as none: -3 becomes -1, and the handle flag
    // and the date that came with it are dropped.
    EXPECT_EQ(id(), -1);
    EXPECT_EQ(line->values().is_show_handle, 0);
    EXPECT_EQ(line->values().today, 0.0);
    EXPECT_EQ(today(), kDay0);  // asked with a layer, a line without a date is at the start
    EXPECT_EQ(line->IsDirty(), S_FALSE);
}

TEST_F(ThunderTest, RefusedRecordsLeaveTheLineAsItWas)
{
    ASSERT_EQ(line->put_Layer(layer_unknown()), S_OK);
    ASSERT_EQ(line->put_Today(kDay0 + 9), S_OK);
    const auto good = saved(*line);
    const auto before = saved(*line);
    // Boxes from earlier steps are dropped so that the count below belongs to the refused revision
    // alone.
    ui_->boxes.clear();
    auto newer = good;
    newer[7] = 0x30;  // revision 3
    EXPECT_EQ(load(*line, newer), E_FAIL);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(saved(*line), before);
    // Every cut from 0 to 23 bytes is tried, so the stream ends inside each field in turn. Load
    // may therefore change nothing in the line until the last field has been read.
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_TRUE(FAILED(load(*line, Bytes(good.begin(), good.begin() + n)))) << n;
        EXPECT_EQ(saved(*line), before) << n;
    }
}

TEST_F(ThunderTest, TheJsonFormListsItsKeysAndReadsThemBack)
{
    ASSERT_EQ(line->put_Layer(layer_unknown()), S_OK);
    ASSERT_EQ(line->put_Today(kDay0 + 5), S_OK);
    line->put_IsShowHandle(1);
    pen()->put_Width(4);
    const std::string text = json_text(line->controlling_unknown());
    // The keys come out in alphabetical order. Column 5 goes with 6 April because kDay0 is 1 April
    // 2024.
    EXPECT_EQ(text, R"({"id":5,"is_handle":true,"line":{"color":{"b":0,"g":0,"r":255},"style":0,"width":4},)"
                    R"("today":{"day":6,"hour":0,"min":0,"month":4,"sec":0,"year":2024}})");

    // The copy never gets a layer, so reading JSON must work without a time scale and take the
    // column and the date from the text.
    auto copy = CQThunderLine::make();
    ASSERT_EQ(copy->SetJson(bstr(text).get()), S_OK);
    EXPECT_EQ(json_text(copy->controlling_unknown()), text);
    // A new line starts dirty, so S_FALSE here shows that a successful read clears the flag.
    EXPECT_EQ(copy->IsDirty(), S_FALSE);

    // Without "line" the pen goes back to the new line's.
    ASSERT_EQ(copy->SetJson(bstr(R"({"id":2,"today":{"year":2024,"month":4,"day":3}})").get()), S_OK);
    SHORT width = 0;
    ComPtr<IQLine2> copy_pen;
    copy->QueryInterface(IID_IQLine2, copy_pen.put_void());
    copy_pen->get_Width(&width);
    EXPECT_EQ(width, 2);
}

TEST_F(ThunderTest, AShownLineNeedsItsDateAndARefusedReadChangesNothing)
{
    // With column -1 no "today" is needed, and the handle stays off even though the text asks for
    // it.
    ASSERT_EQ(line->SetJson(bstr(R"({"id":-1,"is_handle":true})").get()), S_OK);
    EXPECT_EQ(id(), -1);
    EXPECT_EQ(line->values().is_show_handle, 0);
    EXPECT_EQ(line->values().today, 0.0);

    ASSERT_EQ(line->SetJson(bstr(R"({"id":3,"is_handle":true,"today":{"year":2024,"month":4,"day":4}})").get()), S_OK);
    const std::string before = json_text(line->controlling_unknown());
    // Several of these texts carry a usable "id" of 5 beside a bad or missing part, so the column
    // must not be applied before the whole text has been accepted.
    for (const char* refused : {R"({"id":5,"is_handle":false})", R"({"id":5,"today":null})", R"([1,2])",
                                R"({"id":5,"today":{"year":2024},"line":{"style":-1,"width":2}})", "not json"}) {
        EXPECT_EQ(line->SetJson(bstr(refused).get()), E_FAIL) << refused;
        EXPECT_EQ(json_text(line->controlling_unknown()), before) << refused;
    }
}

TEST_F(ThunderTest, TlineRequestsReadAndWriteTheLine)
{
    const std::string form = R"({"id":4,"today":{"year":2024,"month":4,"day":5}})";
    ComPtr<IQJson> face;
    line->QueryInterface(IID_IQJson, face.put_void());
    // In each row the flag is true for POST and false for GET. The class name is matched with its
    // case, so "TLINE" is as unknown as "act".
    expect_requests(face.get(), form,
                    {{"tline", true, S_OK, u"POST-[tline]処理が正常に実行されました(Velta-X64)"},
                     {"tline", false, S_OK, u"GET-[tline]処理が正常に実行されました(Velta-X64)"},
                     {"TLINE", true, E_FAIL, u"POST処理で定義されていないクラスが指定されました(Velta-X64)"},
                     {"act", false, E_FAIL, u"GET処理で定義されていないクラスが指定されました(Velta-X64)"}});
    EXPECT_EQ(id(), 4);
    // A known name with a form that cannot be read gets another message than an unknown name; here
    // the date is missing.
    expect_requests(face.get(), R"({"id":4})",
                    {{"tline", true, E_FAIL, u"POST-[tline]処理を実行中にエラーが発生しました(Velta-X64)"}});
    EXPECT_EQ(id(), 4);
}

TEST_F(ThunderTest, ACopyKeepsTheRecordAndTheLayer)
{
    ASSERT_EQ(line->put_Layer(layer_unknown()), S_OK);
    ASSERT_EQ(line->put_Today(kDay0 + 12), S_OK);
    ComPtr<IEnumVARIANT> walk, copy;
    ASSERT_EQ(line->QueryInterface(IID_IEnumVARIANT, walk.put_void()), S_OK);
    // Cloning the enumerator copies the whole line, so the clone answers for IQThunderLine with
    // its own column and layer.
    ASSERT_EQ(walk->Clone(copy.put()), S_OK);
    auto other = copy.query<IQThunderLine>();
    ASSERT_TRUE(other);
    LONG column = 0;
    other->get_ID(&column);
    EXPECT_EQ(column, 12);
    ComPtr<IUnknown> other_layer;
    other->get_Layer(other_layer.put());
    EXPECT_EQ(other_layer.get(), layer_unknown());
    // The copy holds the layer by itself, and TearDown detaches only the fixture's line, so it has
    // to be let go here.
    other->put_Layer(nullptr);
}

TEST_F(ThunderTest, OnlyTheLineColourIsOfferedToTheColourPage)
{
    ComPtr<IPerPropertyBrowsing> browsing;
    ASSERT_EQ(line->QueryInterface(IID_IPerPropertyBrowsing, browsing.put_void()), S_OK);
    CLSID page{};
    for (DISPID id = 1; id <= 14; ++id)
        EXPECT_EQ(browsing->MapPropertyToPage(id, &page), id == 8 ? S_OK : E_INVALIDARG) << id;
    // The loop ended on a refused id, so the page is asked for once more before its value is
    // compared.
    browsing->MapPropertyToPage(8, &page);
    EXPECT_EQ(page, CLSID_StockColorPage);
}

// ---- the property dialog ----

// The progress-line page as the frame meets it: it notes whether it was handed the line and, when
// the user has changed it, puts its date on the line.
class FakeThunderPage final : public platform::ui::PropertyPageImpl<FakeThunderPage> {
public:
    // These are static because the frame creates the page through its class id, which leaves the
    // test no instance to ask.
    static inline FakeThunderPage* shown = nullptr;
    static inline bool given_the_line = false;
    static inline DATE date = 0;

    FakeThunderPage() : PropertyPageImpl(page_template(), u"fake progress line") {}
    ~FakeThunderPage() override
    {
        // The pointer is cleared only if it still names this page, so a late destruction cannot
        // wipe out a newer page's entry.
        if (shown == this) shown = nullptr;
    }
    void edit(DATE d)
    {
        // The date is stored before the page is marked as changed, since OnApply reads it from
        // here.
        date = d;
        SetDirty(true);
    }

protected:
    BOOL OnInitDialog() override
    {
        shown = this;
        // The count is checked first, so objects()[0] is read only when exactly one object was
        // handed over.
        given_the_line = objects().size() == 1 && objects()[0].query<IQThunderLine>();
        return TRUE;
    }
    // The page must have been given a line by now; put_Today's result is passed on, so a date
    // outside the scale fails the apply.
    HRESULT OnApply() override { return objects()[0].query<IQThunderLine>()->put_Today(date); }

private:
    static platform::ui::DialogTemplate page_template()
    {
        platform::ui::DialogTemplate t;
        t.cx = 100;
        t.cy = 50;
        t.style = WS_CHILD;
        return t;
    }
};

// Widgets are found by their object name, which is the control id in decimal; an id not found
// gives a null window.
HWND control(const QWidget* parent, int id)
{
    auto* w = parent->findChild<QWidget*>(QString::number(id));
    return w ? platform::ui::window_from_widget(w) : nullptr;
}

constexpr int kFrameTab = 221, kWidthList = 204, kColourList = 202;

void select_tab(QDialog* frame, int index)
{
    HWND tab = control(frame, kFrameTab);
    // TCM_SETCURSEL sends no notification, so the selection change a user's click would cause is
    // sent to the tab's parent by hand.
    SendMessage(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    NMHDR nm{tab, static_cast<UINT_PTR>(kFrameTab), TCN_SELCHANGE};
    SendMessage(GetParent(tab), WM_NOTIFY, kFrameTab, reinterpret_cast<LPARAM>(&nm));
}

// A line on its layer, the document with an undo engine that holds the document as it was
// opened, and the progress-line page registered for this program.
class ThunderDialogTest : public ThunderTest {
protected:
    void SetUp() override
    {
        ThunderTest::SetUp();
        // The registration has to come before ShowProperty, so that the frame gets the fake page
        // when it creates CLSID_ThunderProp.
        register_class(CLSID_ThunderProp, &platform::create_class_instance<FakeThunderPage>);
        doc->add_undo();
        ASSERT_EQ(line->put_Layer(layer_unknown()), S_OK);
        // The flag is static and outlives a test, so it is reset before each one.
        FakeThunderPage::given_the_line = false;
    }
    void TearDown() override
    {
        doc->undo = nullptr;
        ThunderTest::TearDown();
    }
    LONG can_undo() const
    {
        LONG can = -1;
        doc->undo->CanUndo(&can);
        return can;
    }
    // The undo engine reads 1 here while the dialog is open and 0 once it has closed, whichever
    // button was pressed.
    LONG held() const
    {
        LONG on = -1;
        doc->undo->IsSemapho(&on);
        return on;
    }
};

TEST_F(ThunderDialogTest, CancelPutsTheDocumentBackFromItsBackupAndNotifiesMinusTwelve)
{
    std::u16string caption;
    std::vector<std::u16string> tabs;
    LONG held_while_shown = 0;
    // The callback must be set up before ShowProperty. It fills the locals by reference, and they
    // are checked after the dialog has closed.
    platform::testing::when_shown([&](QDialog* d) {
        caption = d->windowTitle().toStdU16String();
        HWND tab = control(d, kFrameTab);
        for (int i = 0, n = static_cast<int>(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0)); i < n; ++i) {
            char16_t buf[100] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = buf;
            item.cchTextMax = 100;
            SendMessage(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            tabs.emplace_back(buf);
        }
        // This is read inside the callback because the hold is already gone when ShowProperty
        // returns.
        held_while_shown = held();
        // The pages changed the document before the user thought better of it.
        doc->backup = R"({"doc":2})";
        press(d, IDCANCEL);
    });
    EXPECT_EQ(line->ShowProperty(nullptr), S_FALSE);
    EXPECT_EQ(caption, u"進捗線のプロパティ");
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0], u"fake progress line");
    EXPECT_EQ(tabs[1], u"描画");
    EXPECT_TRUE(FakeThunderPage::given_the_line);
    EXPECT_EQ(held_while_shown, 1);

    // The text changed to {"doc":2} while the dialog was open is back to the one held at opening.
    EXPECT_EQ(doc->backup, R"({"doc":1})");
    const std::vector<std::pair<IUnknown*, LONG>> notices = {{nullptr, -12}};
    EXPECT_EQ(doc->notices, notices);
    EXPECT_EQ(can_undo(), 0);  // no step was recorded
    EXPECT_EQ(held(), 0);
}

TEST_F(ThunderDialogTest, OkRecordsOneUndoStepAndNotifiesMinusOne)
{
    std::vector<std::u16string> colours;
    platform::testing::when_shown([&](QDialog* d) {
        ASSERT_TRUE(FakeThunderPage::shown);
        FakeThunderPage::shown->edit(kDay0 + 6);
        select_tab(d, 1);  // the page left is applied
        HWND widths = control(d, kWidthList);
        // CB_SETCURSEL does not tell the parent either, so the page learns of the new width from
        // the WM_COMMAND that follows.
        SendMessage(widths, CB_SETCURSEL, 5, 0);
        SendMessage(GetParent(widths), WM_COMMAND, MAKEWPARAM(kWidthList, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(widths));
        select_tab(d, 2);
        HWND list = control(d, kColourList);
        for (int i = 0, n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); i < n; ++i)
            colours.push_back(platform::ui::list_box_text(list, i));
        // The document has to differ from its state at opening, so that the recorded step has
        // something to take back.
        doc->backup = R"({"doc":2})";
        press(d, IDOK);
    });
    EXPECT_EQ(line->ShowProperty(nullptr), S_OK);
    EXPECT_EQ(today(), kDay0 + 6);
    SHORT width = 0;
    pen()->get_Width(&width);
    EXPECT_EQ(width, 10);  // the sixth entry of the line page
    EXPECT_EQ(colours, std::vector<std::u16string>{u"LineColor"});

    const std::vector<std::pair<IUnknown*, LONG>> notices = {{nullptr, -1}};
    EXPECT_EQ(doc->notices, notices);
    EXPECT_EQ(held(), 0);
    EXPECT_EQ(doc->backup, R"({"doc":2})");
    ASSERT_EQ(can_undo(), 1);
    // One Undo leads from {"doc":2} straight to {"doc":1}, so the date and the width set on two
    // pages share a single step.
    ASSERT_EQ(doc->undo->Undo(), S_OK);
    EXPECT_EQ(doc->backup, R"({"doc":1})");
    EXPECT_EQ(can_undo(), 0);  // exactly one step
}

}  // namespace
}  // namespace schedra_test
