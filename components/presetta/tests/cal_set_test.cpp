// The calendar set's members: rows, kinds, date lines, bases, dirty flag, Clone and the
// standard rows of every display mode.
#include <functional>
#include <penline/iqline2.h>

#include "test_util.h"

namespace presetta_test {
namespace {

using SetTest = PresettaTest;

// Reduces a set to the kinds of its rows in order, so that the tests of Insert and MoveCalSetItem
// can compare positions at a glance.
std::vector<SHORT> kinds_of(const CQCalSet& set)
{
    std::vector<SHORT> out;
    for (const auto& r : set.state().rows)
        out.push_back(r.kind);
    return out;
}

TEST_F(SetTest, ANewSetHasNoRowsAndTwoExtendedLines)
{
    auto set = make_set();
    ASSERT_TRUE(set);
    SHORT count = -1, line1 = 0, version = 0;
    LONG mode = -1;
    EXPECT_EQ(set->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(set->get_DateLine1(&line1), S_OK);
    EXPECT_EQ(line1, -1);
    EXPECT_EQ(set->get_DisplayMode(&mode), S_OK);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(set->get_DocVersion(&version), S_OK);
    EXPECT_EQ(version, 3);
    EXPECT_EQ(set->IsDirty(), S_FALSE);
    const SHORT widths[2] = {2, 5};
    for (int i = 0; i < 2; ++i) {
        // The set hands out its lines as plain IUnknown, so a caller has to ask for IQLine2 before
        // it can read their attributes.
        ComPtr<IUnknown> unk;
        ASSERT_EQ(i == 0 ? set->get_Line1(unk.put()) : set->get_Line2(unk.put()), S_OK);
        ComPtr<IQLine2> line;
        ASSERT_EQ(unk->QueryInterface(line.put()), S_OK);
        SHORT style = -1, width = 0;
        // The starting values differ from the expected ones, so a getter that leaves its argument
        // alone is noticed.
        OLE_COLOR color = 1;
        LONG ex = 0;
        line->GetProperty(&style, &width, &color);
        line->get_IsExType(&ex);
        EXPECT_EQ(style, 0);
        EXPECT_EQ(width, widths[i]);
        EXPECT_EQ(color, 0u);
        EXPECT_EQ(ex, 1);
    }
    EXPECT_EQ(set->get_Line1(nullptr), E_INVALIDARG);
}

// One call of Insert on the rows A and B. The new row goes in front of row index when after is 0
// and behind it when after is 1; kinds is the order expected afterwards.
struct InsertCase {
    SHORT index;
    LONG after;
    HRESULT hr;
    std::vector<SHORT> kinds;  // A = 1, B = 2, the new row 7
};

// The index must name an existing row. With two rows, index 2 is refused even for placing before
// it, so adding at the end takes index 1 with after 1.
TEST_F(SetTest, InsertPlacesTheNewRowBeforeOrAfterItsRow)
{
    const InsertCase cases[] = {
        {0, 1, S_OK, {1, 7, 2}},      {0, 0, S_OK, {7, 1, 2}},       {1, 1, S_OK, {1, 2, 7}},
        {5, 0, E_INVALIDARG, {1, 2}}, {-1, 1, E_INVALIDARG, {1, 2}}, {2, 0, E_INVALIDARG, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << "/" << c.after);
        auto set = set_with({{1, "A"}, {2, "B"}});
        EXPECT_EQ(set->Insert(c.index, c.after, 7, bstr("%dd").get(), 1), c.hr);
        EXPECT_EQ(kinds_of(*set), c.kinds);
        // set_with hands out a clean set, so the flag shows the effect of this one call.
        EXPECT_EQ(set->IsDirty(), SUCCEEDED(c.hr) ? S_OK : S_FALSE);
    }
    auto set = set_with({{1, "A"}});
    ASSERT_EQ(set->Insert(0, 1, 7, bstr("%dd").get(), 1), S_OK);
    platform::Bstr name, format;
    LONG line = 0;
    set->get_Name(1, name.put());
    set->get_Format(1, format.put());
    set->get_IsLine(1, &line);
    // The caller passes no name; the row takes it from kind 7.
    EXPECT_EQ(text_of(name.get()), "日");
    EXPECT_EQ(text_of(format.get()), "%dd");
    EXPECT_EQ(line, 1);
}

// The target is the index the row has after the move, when it has already left its old place.
// Moving 0 to 2 takes A out, leaving B and C, and puts it behind them: 2, 3, 1.
TEST_F(SetTest, MoveCalSetItemEndsTheRowAtItsNewIndex)
{
    const struct {
        SHORT from, to;
        HRESULT hr;
        std::vector<SHORT> kinds;
    } cases[] = {
        {0, 2, S_OK, {2, 3, 1}},    {2, 0, S_OK, {3, 1, 2}},         {0, 1, S_OK, {2, 1, 3}},
        {1, 1, S_FALSE, {1, 2, 3}}, {0, 3, E_INVALIDARG, {1, 2, 3}}, {-1, 0, E_INVALIDARG, {1, 2, 3}},
        {3, 3, S_FALSE, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.to);
        auto set = set_with({{1, "A"}, {2, "B"}, {3, "C"}});
        // Equal indexes answer S_FALSE before the range is checked, which is why 3 to 3 is not an
        // error in a set of three rows, while 0 to 3 is.
        EXPECT_EQ(set->MoveCalSetItem(c.from, c.to), c.hr);
        EXPECT_EQ(kinds_of(*set), c.kinds);
        EXPECT_EQ(set->IsDirty(), c.hr == S_OK ? S_OK : S_FALSE);
    }
}

TEST_F(SetTest, KindsNameTheirRowsOnlyWithinRange)
{
    auto set = set_with({{11, "%a"}});
    platform::Bstr name;
    ASSERT_EQ(set->get_Name(0, name.put()), S_OK);
    EXPECT_EQ(text_of(name.get()), "曜日");

    // put_ID takes the kinds 0 to 13 and refuses 14 and -1.
    EXPECT_EQ(set->put_ID(0, 14), E_INVALIDARG);
    EXPECT_EQ(set->put_ID(0, -1), E_INVALIDARG);
    EXPECT_EQ(set->put_ID(1, 2), E_INVALIDARG);
    EXPECT_EQ(set->IsDirty(), S_FALSE);
    EXPECT_EQ(set->put_ID(0, 10), S_OK);
    // Changing the kind renames the row as well, so name and kind stay in step.
    set->get_Name(0, name.put());
    EXPECT_EQ(text_of(name.get()), "稼動累積日");

    // Add takes any kind; an unknown one keeps the name a new row starts with.
    ASSERT_EQ(set->Add(14, bstr("x").get(), 0), S_OK);
    SHORT kind = 0;
    set->get_ID(1, &kind);
    set->get_Name(1, name.put());
    EXPECT_EQ(kind, 14);
    EXPECT_EQ(text_of(name.get()), "年度");

    EXPECT_EQ(set->get_Name(2, name.put()), E_INVALIDARG);
    // Names follow from the kinds and the count from the rows, so neither can be set directly.
    EXPECT_EQ(set->put_Name(0, bstr("x").get()), E_NOTIMPL);
    EXPECT_EQ(set->put_Count(3), E_NOTIMPL);
}

// The cases sit on the edges of the ranges: date lines take 0 to 13, display modes 0 to 6,
// versions 0 to 3 and base modes -1 to 3. A new set's date line is -1, but the setter does not
// accept that value, so a line once set cannot be put back through it.
TEST_F(SetTest, SettersRefuseValuesOutsideTheirRanges)
{
    using Put = std::function<HRESULT(CQCalSet&)>;
    const struct {
        const char* what;
        Put put;
        HRESULT hr;
    } cases[] = {
        {"DateLine1 -1", [](CQCalSet& s) { return s.put_DateLine1(-1); }, E_INVALIDARG},
        {"DateLine1 13", [](CQCalSet& s) { return s.put_DateLine1(13); }, S_OK},
        {"DateLine2 14", [](CQCalSet& s) { return s.put_DateLine2(14); }, E_INVALIDARG},
        {"DateLine2 0", [](CQCalSet& s) { return s.put_DateLine2(0); }, S_OK},
        {"DisplayMode 7", [](CQCalSet& s) { return s.put_DisplayMode(7); }, E_INVALIDARG},
        {"DisplayMode -1", [](CQCalSet& s) { return s.put_DisplayMode(-1); }, E_INVALIDARG},
        {"DisplayMode 6", [](CQCalSet& s) { return s.put_DisplayMode(6); }, S_OK},
        {"DocVersion 4", [](CQCalSet& s) { return s.put_DocVersion(4); }, E_INVALIDARG},
        {"DocVersion -1", [](CQCalSet& s) { return s.put_DocVersion(-1); }, E_INVALIDARG},
        {"DocVersion 0", [](CQCalSet& s) { return s.put_DocVersion(0); }, S_OK},
        {"BaseMode 4", [](CQCalSet& s) { return s.put_BaseMode(0, 4); }, E_INVALIDARG},
        {"BaseMode -2", [](CQCalSet& s) { return s.put_BaseMode(0, -2); }, E_INVALIDARG},
        {"BaseMode -1", [](CQCalSet& s) { return s.put_BaseMode(0, -1); }, S_OK},
        {"BaseMode line 2", [](CQCalSet& s) { return s.put_BaseMode(-2, 3); }, S_OK},
        {"BaseMode no row", [](CQCalSet& s) { return s.put_BaseMode(1, 1); }, E_INVALIDARG},
        {"BaseMode index -3", [](CQCalSet& s) { return s.put_BaseMode(-3, 1); }, E_INVALIDARG},
        {"Format no row", [](CQCalSet& s) { return s.put_Format(1, nullptr); }, E_INVALIDARG},
        {"IsLine no row", [](CQCalSet& s) { return s.put_IsLine(-1, 1); }, E_INVALIDARG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh, clean set for each case, so that neither rows nor dirty flag carry over from
        // the case before.
        auto set = set_with({{7, "%dd"}});
        const auto before = rows_of(*set);
        EXPECT_EQ(c.put(*set), c.hr);
        // A refused value changes nothing, not even the dirty flag.
        EXPECT_EQ(set->IsDirty(), c.hr == S_OK ? S_OK : S_FALSE);
        if (FAILED(c.hr)) {
            EXPECT_EQ(rows_of(*set), before);
        }
    }
    auto set = set_with({{7, "%dd"}});
    set->put_BaseMode(0, -1);
    SHORT mode = 0;
    EXPECT_EQ(set->get_BaseMode(0, &mode), S_OK);
    // The mode -1 is kept as given and not turned into 0.
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(set->get_BaseMode(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(set->get_DocVersion(nullptr), E_INVALIDARG);
}

TEST_F(SetTest, BaseDatesAnswerOnlyForTheirOwnBaseMode)
{
    auto set = set_with({{9, "%d"}});
    const DATE when = 45000.25;
    DATE got = 1;
    // Line 1 counts from the project range: no date of its own.
    EXPECT_EQ(set->get_BaseDate(QCALSET_LINE1, &got), E_INVALIDARG);
    // The output is set to 0.0 even though the call fails; got started at 1 to make that visible.
    EXPECT_EQ(got, 0.0);
    // Setting a date the base mode has no use for is no error: S_FALSE says that nothing was kept.
    EXPECT_EQ(set->put_BaseDate(QCALSET_LINE1, when), S_FALSE);
    // A row with base mode 0 answers 0.0 without failing.
    got = 1;
    // Rows and lines differ here: a row in mode 0 answers S_OK, while a line without a date of its
    // own answers E_INVALIDARG.
    EXPECT_EQ(set->get_BaseDate(0, &got), S_OK);
    EXPECT_EQ(got, 0.0);
    EXPECT_EQ(set->put_BaseDate(0, when), S_FALSE);
    EXPECT_EQ(set->IsDirty(), S_FALSE);
    EXPECT_EQ(set->get_BaseDate(1, &got), E_INVALIDARG);
    EXPECT_EQ(set->put_BaseDate(1, when), E_INVALIDARG);
    EXPECT_EQ(set->get_BaseDate(0, nullptr), E_INVALIDARG);

    // Mode 3 is the one that uses a date, so from here on the same calls succeed.
    set->put_BaseMode(0, 3);
    set->put_BaseMode(QCALSET_LINE2, 3);
    EXPECT_EQ(set->put_BaseDate(0, when), S_OK);
    // One day later than the row's date, so that a date kept in the wrong place would be read back
    // wrong.
    EXPECT_EQ(set->put_BaseDate(QCALSET_LINE2, when + 1), S_OK);
    EXPECT_EQ(set->get_BaseDate(0, &got), S_OK);
    EXPECT_EQ(got, when);
    EXPECT_EQ(set->get_BaseDate(QCALSET_LINE2, &got), S_OK);
    EXPECT_EQ(got, when + 1);
}

// Some results are easy to guess wrong. Setting the title, RemoveAll and SetJson change the set
// but leave it clean, while UpdateCache makes it dirty. Code that relies on IsDirty to decide
// about saving misses the first three.
TEST_F(SetTest, DirtyFlagFollowsTheMembersThatChangeTheSet)
{
    using Act = std::function<void(CQCalSet&)>;
    const struct {
        const char* what;
        Act act;
        bool dirty;
    } cases[] = {
        {"Title", [](CQCalSet& s) { s.put_Title(bstr("名前").get()); }, false},
        {"RemoveAll", [](CQCalSet& s) { s.RemoveAll(); }, false},
        {"IsLine", [](CQCalSet& s) { s.put_IsLine(0, 1); }, true},
        {"Format", [](CQCalSet& s) { s.put_Format(0, nullptr); }, true},
        {"Add", [](CQCalSet& s) { s.Add(1, nullptr, 0); }, true},
        {"Remove", [](CQCalSet& s) { s.Remove(0); }, true},
        {"colour", [](CQCalSet& s) { s.put_DateLine2_Color(0x123456); }, true},
        {"UpdateCache", [](CQCalSet& s) { s.UpdateCache(); }, true},
        {"standard rows",
         [](CQCalSet& s) {
             // Add makes the set dirty first, so the clean result shows that CreateSystemDefault
             // clears the flag and does not merely leave it alone.
             s.Add(1, nullptr, 0);
             s.CreateSystemDefault(4);
         },
         false},
        {"JSON", [](CQCalSet& s) { s.SetJson(bstr(R"({"list":[]})").get()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto set = set_with({{7, "%dd"}});
        c.act(*set);
        EXPECT_EQ(set->IsDirty(), c.dirty ? S_OK : S_FALSE);
    }
}

TEST_F(SetTest, DateLineColoursGoToTheLines)
{
    auto set = make_set();
    ASSERT_EQ(set->put_DateLine1_Color(0x0000FF), S_OK);
    ComPtr<IUnknown> unk;
    // Get_Line1 gives access to the set's own line object, not to a copy, so a change made through
    // it reaches the set.
    set->get_Line1(unk.put());
    ComPtr<IQLine2> line;
    ASSERT_EQ(unk->QueryInterface(line.put()), S_OK);
    OLE_COLOR color = 0;
    line->get_Color(&color);
    EXPECT_EQ(color, 0x0000FFu);
    // The set answers the line's own colour.
    line->put_Color(0x00FF00);
    // The set asks the line again instead of answering the 0x0000FF it was given earlier.
    set->get_DateLine1_Color(&color);
    EXPECT_EQ(color, 0x00FF00u);
}

TEST_F(SetTest, CloneIsAnIndependentCopy)
{
    auto set = set_with({{2, "%mm月"}, {9, "%d日目"}});
    set->put_BaseMode(1, 3);
    set->put_BaseDate(1, 44000.0);
    set->put_DateLine1(9);
    set->put_BaseMode(QCALSET_LINE1, 3);
    set->put_BaseDate(QCALSET_LINE1, 44001.0);
    set->put_DateLine2_Color(0x00AA00);
    set->put_DisplayMode(4);
    set->put_Title(bstr("工程").get());
    // Switched on to show what the clone loses; the flag is checked on the copy further down.
    set->put_IsLine(0, 1);

    ComPtr<IUnknown> unk;
    ASSERT_EQ(set->Clone(unk.put()), S_OK);
    EXPECT_EQ(set->IsDirty(), S_OK);  // cloning does not clean the original
    ComPtr<IQCalSet> copy;
    ASSERT_EQ(unk->QueryInterface(copy.put()), S_OK);
    // Compares both sets through their JSON text, which covers many members in one step. The two
    // agree although the line flag of row 0 differs, so JSON does not carry that flag.
    EXPECT_EQ(json_of(static_cast<IQJson*>(set.get())), [&] {
        ComPtr<IQJson> j;
        copy->QueryInterface(j.put());
        return json_of(j.get());
    }());
    platform::Bstr title;
    copy->get_Title(title.put());
    // The stream layout has no field for a title, so Clone has to copy it separately.
    EXPECT_EQ(text_of(title.get()), "工程");
    // The stream form keeps no line flags.
    LONG line = 1;
    // The variable starts at 1, so the 0 really comes from the copy.
    copy->get_IsLine(0, &line);
    EXPECT_EQ(line, 0);

    // Changes to the copy, its rows or its lines leave the original alone.
    copy->put_Format(0, bstr("changed").get());
    ComPtr<IUnknown> copy_line;
    copy->get_Line2(copy_line.put());
    ComPtr<IUnknown> own_line;
    set->get_Line2(own_line.put());
    // Two sets sharing one line object would recolour each other's lines.
    EXPECT_NE(copy_line.get(), own_line.get());
    // The original keeps its format and its line flag after the copy's row was changed.
    EXPECT_EQ(rows_of(*set)[0], "2:%mm月:1");
    EXPECT_EQ(set->Clone(nullptr), E_INVALIDARG);
}

// number counts the modes from 1, while the set stores them from 0. Rows are written as kind,
// format and line flag; line1 and line2 are the kinds of the two date lines.
struct StandardCase {
    SHORT number;
    std::vector<std::string> rows;
    SHORT line1, line2;
};

TEST_F(SetTest, SystemDefaultGivesEachModeItsStandardRows)
{
    const StandardCase cases[] = {
        {1, {"2:%mm月:1", "7:%dd:1"}, 7, 2},          {2, {"2:%mm月:1", "5:%dd:1"}, 7, 2},
        {3, {"2:%mm月:1", "4:%ggd:1"}, 4, 2},         {4, {"1:%ggge年:1", "2:%mm月:1"}, 2, 1},
        {5, {"1:%ggge年:1", "2:%mm月:1"}, 2, 1},      {6, {"7:%mm月%dd日:1", "12:%H:%M:1"}, 12, 7},
        {7, {"7:%mm月%dd日:1", "13:%H:%M:1"}, 13, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // Five rows go in and two are expected back, so rows left over from before would be
        // noticed.
        auto set = set_with({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}});
        set->put_Title(bstr("keep").get());
        // Makes the set dirty, so that the clean flag expected below has to come from
        // CreateSystemDefault.
        set->put_IsLine(0, 1);
        ASSERT_EQ(set->CreateSystemDefault(c.number), S_OK);
        EXPECT_EQ(rows_of(*set), c.rows);
        SHORT l1 = 0, l2 = 0;
        LONG mode = 0;
        set->get_DateLine1(&l1);
        set->get_DateLine2(&l2);
        set->get_DisplayMode(&mode);
        EXPECT_EQ(l1, c.line1);
        EXPECT_EQ(l2, c.line2);
        // Number 1 is stored as mode 0 and number 7 as mode 6, the highest put_DisplayMode takes.
        EXPECT_EQ(mode, c.number - 1);
        EXPECT_EQ(set->IsDirty(), S_FALSE);
        for (const auto& r : set->state().rows) {
            EXPECT_EQ(r.base_mode, 0);
            // The names must be those that belong to the kinds, not the ones of the replaced rows.
            EXPECT_EQ(utf8(r.name), utf8(presetta::row_kind_name(r.kind)));
        }
        platform::Bstr title;
        set->get_Title(title.put());
        EXPECT_EQ(text_of(title.get()), "keep");
    }
    // 0 and 8 lie just outside the numbers 1 to 7. The call fails, but not without effect: the
    // rows are gone and the mode becomes number minus 1, so -1 or 7, while the date line keeps its
    // 3. A caller cannot go on with the old set after this error.
    for (SHORT bad : {SHORT{0}, SHORT{8}}) {
        auto set = set_with({{1, "a"}});
        set->put_DateLine1(3);
        EXPECT_EQ(set->CreateSystemDefault(bad), E_INVALIDARG);
        EXPECT_TRUE(set->state().rows.empty());
        LONG mode = 0;
        SHORT l1 = 0;
        set->get_DisplayMode(&mode);
        set->get_DateLine1(&l1);
        EXPECT_EQ(mode, bad - 1);
        EXPECT_EQ(l1, 3);
    }
}

}  // namespace
}  // namespace presetta_test
