// The cell texts of the activity's item columns, with and without a time scale.
#include <platform/com/object.h>

#include <rostelstore/irostelcolumn.h>
#include <schedra/iprojcelltexts.h>

#include <span>
#include <vector>

#include "fake_network.h"

namespace schedra_test {
namespace {

// The layer's column face: widths and formats by index, recorded when put.
class FakeColumns final : public platform::ComObject<FakeColumns, IRostelColumn> {
public:
    // The last width put, whatever the column, so a test can see that the call reached this
    // object.
    SHORT last_width = 0;
    HRESULT get_Columns(SHORT* pVal) override { return *pVal = 14, S_OK; }
    HRESULT GetColumnInfo(SHORT, BSTR*, SHORT*, SHORT*) override { return E_NOTIMPL; }
    // The width is ten times the index, so the answer also proves that the index was passed on
    // unchanged: column 3 gives 30.
    HRESULT get_ColWidth(SHORT nIndex, SHORT* pVal) override { return *pVal = static_cast<SHORT>(nIndex * 10), S_OK; }
    HRESULT put_ColWidth(SHORT, SHORT newVal) override { return last_width = newVal, S_OK; }
    HRESULT get_ColFormat(SHORT, SHORT* pVal) override { return *pVal = 2, S_OK; }
    // A code that differs from the E_NOTIMPL of the other methods, so a test can tell that this
    // very refusal came back through the activity.
    HRESULT put_ColFormat(SHORT, SHORT) override { return E_ACCESSDENIED; }
    HRESULT get_ColName(SHORT, BSTR*) override { return E_NOTIMPL; }
    HRESULT put_ColName(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT get_IsColVisible(SHORT, LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsColVisible(SHORT, LONG) override { return E_NOTIMPL; }
    HRESULT get_IsColPrint(SHORT, LONG*) override { return E_NOTIMPL; }
    HRESULT put_IsColPrint(SHORT, LONG) override { return E_NOTIMPL; }
    HRESULT ItemDown(SHORT) override { return E_NOTIMPL; }
    HRESULT ItemUp(SHORT) override { return E_NOTIMPL; }
    HRESULT ColumnUpdate() override { return E_NOTIMPL; }
    HRESULT get_ColID(SHORT, SHORT*) override { return E_NOTIMPL; }
    HRESULT put_ColID(SHORT, SHORT) override { return E_NOTIMPL; }
    // Answers -1 for everything. The activity answers the index itself, so the two cannot be
    // confused.
    SHORT FindIndex(SHORT) override { return -1; }
};

constexpr DATE kApril1 = 45383.0;  // 2024-04-01 00:00

// One activity on row 1 of a three-item document, seen through its column interface. No time scale
// exists until a test adds one, and that state is part of what the tests vary, since several cell
// texts depend on it.
class ColumnsTest : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        // Rows count from 0, so three items give rows 0 to 2. Nodes on row 1 take the name \"row
        // 1\", and a node on row 9 lies below the last item.
        doc->add_items(3);
        start = layer->add_node(0, 1, 1, kApril1);
        end = layer->add_node(4, 1, 1, kApril1 + 4);
        act = layer->add_act(start, end);
        columns = ComPtr<IUnknown>(act->controlling_unknown()).query<IRostelColumn>();
        ASSERT_TRUE(columns);
    }

    // The activity with these members of its JSON form changed (the stored counts among them).
    void set(const common::Json& changes)
    {
        // Reads the whole JSON form, replaces the given members and loads it back, so members that
        // are not named keep their values. This is how the tests reach stored counts such as days
        // and need directly.
        platform::Bstr text;
        ComPtr<IQJson> face(static_cast<IQJson*>(act));
        ASSERT_EQ(face->GetJson(text.put()), S_OK);
        common::Json j = common::Json::parse(common::BstrToUtf8(text.get()));
        for (auto& [key, value] : changes.items())
            j[key] = value;
        ASSERT_EQ(face->SetJson(bstr(j.dump()).get()), S_OK);
    }
    std::string cell(SHORT index)
    {
        // EXPECT and not ASSERT, because the function returns a value and ASSERT can only be used
        // where a plain return is possible. The index is printed on failure, since many cells are
        // read from one test.
        platform::Bstr text;
        const HRESULT hr = columns->get_ColName(index, text.put());
        EXPECT_EQ(hr, S_OK) << index;
        return common::BstrToUtf8(text.get());
    }
    void use_time_scale(SHORT unit, SHORT scale)
    {
        // In these tests unit 0 shows days and unit 1 shows hours, with the scale as the length of
        // one slot. Unit 1 with scale 8 means slots of eight hours.
        doc->add_time_scale();
        ASSERT_EQ(doc->time_scale->put_TimeUnit(unit), S_OK);
        ASSERT_EQ(doc->time_scale->put_TimeScale(scale), S_OK);
    }

    schedra::CProjNode *start = nullptr, *end = nullptr;
    schedra::CProjAct* act = nullptr;
    platform::ComPtr<IRostelColumn> columns;
};

TEST_F(ColumnsTest, TheTextsOfTheActivitysOwnFields)
{
    set({{"id", 0x1A2B}, {"name", "Foundation"}, {"url", "https://example.org/a"}, {"ratio", 40}});
    // The id is shown as eight upper-case hex digits filled up with zeros, so 0x1A2B reads
    // 00001A2B and 0 reads 00000000.
    EXPECT_EQ(cell(0), "00001A2B");
    EXPECT_EQ(cell(1), "Layer");
    EXPECT_EQ(cell(2), "row 1");
    EXPECT_EQ(cell(3), "Foundation");
    EXPECT_EQ(cell(6), "40%");
    EXPECT_EQ(cell(12), "https://example.org/a");
    EXPECT_EQ(cell(13), "なし");
    set({{"id", 0}, {"ratio", 0}});
    EXPECT_EQ(cell(0), "00000000");
    EXPECT_EQ(cell(6), "0%");
}

TEST_F(ColumnsTest, CostsAreCutToWholeNumbersInGroupsOfThree)
{
    // The fraction is dropped towards zero and not rounded: 1234567.89 gives 1,234,567. The sign
    // is kept even when nothing else is left, so -0.5 reads -0, and it does not count towards a
    // group of three.
    const std::pair<double, const char*> cases[] = {
        {1234567.89, "1,234,567"}, {999, "999"}, {-1500, "-1,500"}, {-0.5, "-0"}, {0, "0"}, {1000, "1,000"},
    };
    for (const auto& [cost, text] : cases) {
        act->put_Cost(cost);
        EXPECT_EQ(cell(11), text) << cost;
    }
}

TEST_F(ColumnsTest, TermsAreTheStoredCountsTimesTheScale)
{
    // The four texts are the expected cells 7 to 10 for stored counts of 10 days, 8 workdays and a
    // need of 12.
    struct Case {
        const char* what;
        SHORT unit, scale;  // unit -1: no time scale
        bool across;
        const char* days;
        const char* workdays;
        const char* work;
        const char* float_text;
    };
    // Each count is multiplied by the scale, so 10 slots of 8 hours read 80. The float is days
    // minus need, 10 - 12 = -2, but workdays minus need across holidays, 8 - 12 = -4. With 8-hour
    // slots these become -16 and -32. Without a time scale the counts stand as they are.
    static const Case cases[] = {
        {"no time scale", -1, 1, false, "10", "8", "12", "-2"},
        {"no time scale, across holidays", -1, 1, true, "10", "8", "12", "-4"},
        {"days", 0, 1, false, "10", "8", "12", "-2"},
        {"8-hour slots", 1, 8, false, "80", "64", "96", "-16"},
        {"8-hour slots, across holidays", 1, 8, true, "80", "64", "96", "-32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the scale of the case before, so that a case with unit -1 really runs without one.
        doc->time_scale = nullptr;
        if (c.unit >= 0) use_time_scale(c.unit, c.scale);
        set({{"days", 10}, {"workdays", 8}, {"need", 12}, {"is_acholiday", c.across}});
        EXPECT_EQ(cell(7), c.days);
        EXPECT_EQ(cell(8), c.workdays);
        EXPECT_EQ(cell(9), c.work);
        EXPECT_EQ(cell(10), c.float_text);
    }
    // A stored count of 3 with 8-hour slots shows 24, as the activity's Term does.
    use_time_scale(1, 8);
    set({{"days", 3}});
    EXPECT_EQ(cell(7), "24");
    LONG term = 0;
    act->get_Term(&term);
    EXPECT_EQ(term, 24);
}

TEST_F(ColumnsTest, DatesShowTheEndDayWhenOnlyDaysAreShown)
{
    struct Case {
        const char* what;
        SHORT unit;  // -1: no time scale
        DATE from, to;
        const char* start_text;
        const char* end_text;
    };
    // When days are shown, an end later than its start is moved back one day: the point 04-05
    // 00:00 reads 04/04, and 12:00 on 04-01 reads 03/31. Equal dates, and an end before its start,
    // stay. Later and earlier mean real time here, not the size of the DATE number. The value 1e7
    // lies beyond the last OLE date, so its parts are all -1; padded to four and two places they
    // read -001/-1/-1.
    static const Case cases[] = {
        {"days: the end is the day before the end point", 0, kApril1, kApril1 + 4, "2024/04/01", "2024/04/04"},
        {"hours: the end point itself", 1, kApril1, kApril1 + 4, "2024/04/01 00:00", "2024/04/05 00:00"},
        {"no time scale: the end point's day", -1, kApril1, kApril1 + 4, "2024/04/01", "2024/04/05"},
        {"equal dates", 0, kApril1 + 2, kApril1 + 2, "2024/04/03", "2024/04/03"},
        {"an end within the start's day", 0, kApril1, kApril1 + 0.5, "2024/04/01", "2024/03/31"},
        // Before 1899-12-30 days count backwards but hours forwards: -2.5 is 12:00 on 12-28.
        {"negative dates", 0, -2.5, -1.0, "1899/12/28", "1899/12/28"},
        // 06:00 on 12-29 lies before 18:00 on 12-29, though -1.25 > -1.75.
        {"a negative end before its start", 0, -1.75, -1.25, "1899/12/29", "1899/12/29"},
        {"negative dates with hours", 1, -2.5, -1.25, "1899/12/28 12:00", "1899/12/29 06:00"},
        {"dates that cannot be split", 0, 1e7, 1e7, "-001/-1/-1", "-001/-1/-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->time_scale = nullptr;
        if (c.unit >= 0) use_time_scale(c.unit, 1);
        // The dates are put on the two nodes, not on the activity, whose start and end cells
        // follow its nodes.
        start->put_Date(c.from);
        end->put_Date(c.to);
        EXPECT_EQ(cell(4), c.start_text);
        EXPECT_EQ(cell(5), c.end_text);
    }
}

TEST_F(ColumnsTest, TheRestOfTheColumnFace)
{
    platform::Bstr text(u"untouched");
    // Valid columns run from 0 to 13, so 14 is the first index past the end.
    EXPECT_EQ(columns->get_ColName(14, text.put()), E_INVALIDARG);
    EXPECT_EQ(columns->get_ColName(-1, text.put()), E_INVALIDARG);
    EXPECT_EQ(columns->put_ColName(0, text.get()), E_NOTIMPL);

    // Widths and formats are the layer's.
    auto layer_columns = FakeColumns::make();
    // From here the layer has a column interface, and the width and format calls on the activity
    // are passed on to it.
    layer->columns = ComPtr<IUnknown>(layer_columns->controlling_unknown());
    SHORT value = 0;
    EXPECT_EQ(columns->get_ColWidth(3, &value), S_OK);
    EXPECT_EQ(value, 30);
    EXPECT_EQ(columns->put_ColWidth(3, 77), S_OK);
    EXPECT_EQ(layer_columns->last_width, 77);
    EXPECT_EQ(columns->get_ColFormat(3, &value), S_OK);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(columns->put_ColFormat(3, 1), E_ACCESSDENIED);

    LONG flag = 0;
    EXPECT_EQ(columns->get_IsColVisible(5, &flag), S_OK);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(columns->get_IsColPrint(5, &flag), S_OK);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(columns->get_ColID(9, &value), S_OK);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(columns->FindIndex(12), 12);

    // Without item data the activity has no columns of its own.
    value = 5;
    EXPECT_EQ(columns->get_Columns(&value), S_OK);
    EXPECT_EQ(value, 0);
}

// A row asked at once answers every cell as get_ColName answers it alone, the time scale's
// columns too; a column outside the fourteen has no text.
TEST_F(ColumnsTest, ARowAnswersEachCellAsTheCellAlone)
{
    const auto row = ComPtr<IUnknown>(act->controlling_unknown()).query<IProjCellTexts>();
    ASSERT_TRUE(row);
    set({{"days", 10}, {"workdays", 8}, {"need", 12}, {"name", "基礎工事"}});
    act->put_Cost(1234567.0);
    // Beyond the fourteen columns in order, the row asks for two indexes without a text, 14 and
    // -1, and repeats 5 and 0, since an answer belongs to its place in the request and not to the
    // column.
    const SHORT indexes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1, 5, 0};
    constexpr LONG n = std::size(indexes);
    for (const SHORT unit : {SHORT{-1}, SHORT{0}, SHORT{1}}) {
        SCOPED_TRACE(unit);
        doc->time_scale = nullptr;
        // Hours are tested with 8-hour slots, so a forgotten multiplication would show; days use a
        // scale of 1.
        if (unit >= 0) use_time_scale(unit, unit == 1 ? 8 : 1);
        std::u16string texts[n];
        BOOL answered[n];
        // Place 14 asks for column 14, which has no text. The old content must be cleared there,
        // not just marked as unanswered.
        texts[14] = u"left over";
        ASSERT_EQ(row->GetCellTexts(indexes, n, texts, answered), S_OK);
        for (LONG i = 0; i < n; ++i) {
            platform::Bstr alone;
            const bool has = columns->get_ColName(indexes[i], alone.put()) == S_OK;
            EXPECT_EQ(answered[i] != FALSE, has) << indexes[i];
            EXPECT_EQ(texts[i], has ? std::u16string(alone.view()) : std::u16string()) << indexes[i];
        }
    }
    // The count is checked before the pointers: a negative count gives E_INVALIDARG even with null
    // arrays. One cell with null arrays gives E_POINTER, and zero cells need no arrays at all.
    EXPECT_EQ(row->GetCellTexts(indexes, -1, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(row->GetCellTexts(indexes, 1, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(row->GetCellTexts(nullptr, 0, nullptr, nullptr), S_OK);
}


// A pass over many rows shares its look-ups between them, yet each row still answers every cell
// as get_ColName answers it alone: rows on different item rows, own-row shapes (with and without
// an item at their row), a node below the last item, an activity of another layer, and a row
// that asks other columns than the one before.
TEST_F(ColumnsTest, APassAnswersEachRowAsItsCellsAlone)
{
    use_time_scale(1, 8);
    auto other = FakeLayer::make();
    // The second layer shares the document, so its rows use the same items and time scale and
    // differ from the others in the layer.
    other->document = layer->document;
    other->name = u"Other";
    struct Row {
        const char* what;
        schedra::CProjAct* act;
    };
    // Makes an activity whose heading comes from its own position and not from its nodes. The
    // nodes lie on row 2, so a heading of \"row 2\" would show that the position was ignored.
    auto own_row = [&](SHORT row) {
        schedra::CProjAct* a = layer->add_act(layer->add_node(1, 2, 1, kApril1), layer->add_node(3, 2, 1, kApril1 + 2));
        a->put_Shape(3);
        a->put_HeadingPosition(row);
        return a;
    };
    // The order matters, because the pass carries its look-ups from row to row. Neighbours differ
    // in item row or layer, and the first activity returns at the end, so a value kept too long
    // from another row or layer would give a wrong text.
    const Row rows[] = {
        {"on row 1", act},
        {"on row 2", layer->add_act(layer->add_node(1, 2, 1, kApril1), layer->add_node(2, 2, 1, kApril1 + 1))},
        {"own row 0", own_row(0)},
        {"own row without an item", own_row(7)},
        {"a node below the last item", layer->add_act(layer->add_node(1, 9, 1), layer->add_node(2, 9, 1))},
        {"another layer", other->add_act(other->add_node(1, 0, 1, kApril1), other->add_node(5, 0, 1, kApril1 + 3))},
        {"back on the first layer", act},
    };
    const SHORT all[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    // Fewer columns, and not in ascending order, so answers must follow the request and cannot
    // lean on the columns of the row before.
    const SHORT some[] = {2, 1, 7};
    // The headings as the network names them.
    const auto heading = [](schedra::CProjAct* a) {
        platform::Bstr text;
        a->get_Heading(text.put());
        return std::u16string(text.view());
    };
    ComPtr<IUnknown> pass;
    int at = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Even rows ask for all columns and odd rows for the short list, so the set of columns
        // changes at each step.
        const std::span<const SHORT> indexes = at++ % 2 ? std::span<const SHORT>(some) : std::span<const SHORT>(all);
        const auto n = static_cast<LONG>(indexes.size());
        const auto face = ComPtr<IUnknown>(r.act->controlling_unknown());
        std::vector<std::u16string> texts(indexes.size());
        std::vector<BOOL> answered(indexes.size());
        // Null on the first row, which asks the call to create the pass; later rows hand in the
        // one already made.
        IUnknown* shared = pass.get();
        ASSERT_EQ(face.query<IProjCellTexts>()->GetPassCellTexts(indexes.data(), n, texts.data(), answered.data(), &shared),
                  S_OK);
        // The first call returns a reference that now belongs to the test, so it is adopted
        // without adding another. Later calls must give back the same pointer, which the next
        // check confirms.
        if (!pass) pass = ComPtr<IUnknown>::adopt(shared);
        ASSERT_EQ(shared, pass.get());
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            platform::Bstr alone;
            const bool has = face.query<IRostelColumn>()->get_ColName(indexes[i], alone.put()) == S_OK;
            EXPECT_EQ(answered[i] != FALSE, has) << indexes[i];
            EXPECT_EQ(texts[i], has ? std::u16string(alone.view()) : std::u16string()) << indexes[i];
            // The comparison above sets two ways of reading a cell against each other, and both
            // could share a mistake, so the heading is also compared with what the activity
            // reports through get_Heading.
            if (indexes[i] == 2) {
                EXPECT_EQ(texts[i], heading(r.act));
            }
        }
    }
    // Fixed texts prove that the headings really differ between rows. Position 7 has no item and
    // gives an empty heading, while a node on row 9 gives the text for a name that cannot be
    // found.
    EXPECT_EQ(heading(rows[1].act), u"row 2");
    EXPECT_EQ(heading(rows[2].act), u"row 0");
    EXPECT_EQ(heading(rows[3].act), u"");
    EXPECT_EQ(heading(rows[4].act), u"<項目名取得不能>");

    // A pass is only what an earlier row made.
    const auto row = ComPtr<IUnknown>(act->controlling_unknown()).query<IProjCellTexts>();
    std::u16string text;
    BOOL answered = FALSE;
    // An ordinary COM object that is no pass. It must be refused, and the caller's pointer must be
    // left as it was.
    IUnknown* foreign = layer_unknown();
    EXPECT_EQ(row->GetPassCellTexts(all, 1, &text, &answered, &foreign), E_INVALIDARG);
    EXPECT_EQ(foreign, layer_unknown());
    EXPECT_EQ(row->GetPassCellTexts(all, 1, &text, &answered, nullptr), E_POINTER);
    // This layer was made in the test itself, so the test also clears it.
    other->clear();
}

}  // namespace
}  // namespace schedra_test
