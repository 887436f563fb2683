// The row dialog, offscreen: presets per kind, samples, refused counting patterns, the OK
// button's state, the counting base and Cancel.
#include <platform/ui/ime.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cal_set_item_dlg.h"
#include "dialog_support.h"
#include "test_util.h"

using namespace presetta_test;
using presetta::CQCalSetItemDlg;
using presetta::RowFields;
using D = CQCalSetItemDlg;

namespace {

// Opens the row dialog offscreen and modally and checks it from inside and from outside. A test
// hands run() a step that works on the open widgets and has to end the dialog itself, since
// DoModal blocks until then; afterwards the test looks at the result and at dialog_.fields, which
// carry the row in and out. The dialog and the fixed clock are shared by the runs of one test, so
// fields left by one run are the start of the next unless the test assigns them again.
class RowDialogTest : public PresettaTest {
protected:
    // Runs the dialog over the fields with `step` inside it; answers the dialog's result.
    INT_PTR run(std::function<void(QDialog*)> step)
    {
        // If the dialog were never shown, the step and its expectations would be skipped without a
        // failure; this flag turns that into one.
        bool ran = false;
        when_shown([&](QDialog* d) {
            ran = true;
            step(d);
        });
        const INT_PTR result = dialog_.DoModal(nullptr);
        EXPECT_TRUE(ran);
        return result;
    }
    static RowFields row(SHORT kind, std::u16string pattern)
    {
        RowFields f;
        f.kind = kind;
        f.pattern = std::move(pattern);
        // The expected samples derive from this moment, 5 March 2024 at 09:07, so they do not
        // depend on the day the test runs.
        f.sample_date = kSampleNow;
        return f;
    }

    // Declared before the dialog, so the clock is already fixed when the dialog is constructed and
    // stays fixed until it is destroyed.
    presetta::ScopedSampleClock clock_{kSampleNow};
    CQCalSetItemDlg dialog_{row(1, u"%Y年")};
};

TEST_F(RowDialogTest, AYearRowOpensWithItsPresetsAndAnotherKindTakesItsFirstPreset)
{
    dialog_.fields.number = 3;
    run([&](QDialog* d) {
        EXPECT_EQ(text_in(d, D::kNumber), u"3");
        EXPECT_EQ(selection_of(d, D::kKind), 1);
        EXPECT_EQ(entries_of(d, D::kKind).size(), 14u);
        EXPECT_EQ(text_in(d, D::kPattern), u"%Y年");
        // The row's own pattern is the fourth preset, so opening must not swap it for the first
        // one.
        EXPECT_EQ(entries_of(d, D::kPattern),
                  (std::vector<std::u16string>{u"%ggge年", u"%gge年", u"%ge年", u"%Y年", u"%Y"}));
        EXPECT_EQ(text_in(d, D::kSample), u"2024年");
        EXPECT_FALSE(shown(d, D::kBaseMode)) << "only counting rows have a base";
        EXPECT_FALSE(shown(d, D::kLine));
        // Changing the kind discards the pattern and takes the new kind's first preset. The sample
        // follows: %mm gives the month without a leading zero, 3 for March.
        choose(d, D::kKind, 2);
        EXPECT_EQ(text_in(d, D::kPattern), u"%mm月");
        EXPECT_EQ(text_in(d, D::kSample), u"3月");
        click(d, IDOK);
    });
    EXPECT_EQ(dialog_.fields.kind, 2);
    EXPECT_EQ(dialog_.fields.pattern, u"%mm月");
}

TEST_F(RowDialogTest, EveryKindOffersItsPresetsAndSamplesTheFirst)
{
    struct Case {
        std::vector<std::u16string> presets;
        std::u16string sample;  // of the first preset
    };
    // Indexed by kind, 0 to 13. The first two differ by the fiscal year, which starts in April: 5
    // March 2024 still belongs to 令和5年度 but lies in the calendar year 令和6年. The counting kinds
    // sample the number 10 instead of a part of the date.
    const Case cases[14] = {
        {{u"%gggc", u"%ggc", u"%gc", u"%gy"}, u"令和5年度"},
        {{u"%ggge年", u"%gge年", u"%ge年", u"%Y年", u"%Y"}, u"令和6年"},
        {{u"%mm月", u"%m月", u"%Y年%mm月", u"%Y年%m月", u"%ggge年%mm月", u"%ggge年%m月"}, u"3月"},
        {{u"%dヶ月", u"%d"}, u"10ヶ月"},
        {{u"%ggd", u"%gd"}, u"上旬"},
        {{u"%d", u"%dd", u"%dd日", u"第%W週"}, u"05"},
        {{u"第%d週", u"%d週", u"%d"}, u"第10週"},
        {{u"%dd", u"%dd日", u"%d", u"%mm月%dd日", u"%m月%d日", u"%mm/%dd", u"%m/%d"}, u"5"},
        {{u"%dd", u"%dd日", u"%d", u"%mm月%dd日", u"%m月%d日", u"%mm/%dd", u"%m/%d"}, u"5"},
        {{u"%d", u"%d日"}, u"10"},
        {{u"%d", u"%d日"}, u"10"},
        {{u"%aa", u"%A", u"%a", u"%AA"}, u"火"},
        {{u"%H時", u"%H:00", u"%H"}, u"09時"},
        {{u"%M分", u"%M", u"%H:%M", u"%H時%M分"}, u"07分"},
    };
    run([&](QDialog* d) {
        // All kinds go through the same open dialog, so presets left over from the kind before
        // would show up as a mismatch.
        for (int kind = 0; kind < 14; ++kind) {
            choose(d, D::kKind, kind);
            EXPECT_EQ(entries_of(d, D::kPattern), cases[kind].presets) << kind;
            EXPECT_EQ(text_in(d, D::kPattern), cases[kind].presets.front()) << kind;
            EXPECT_EQ(text_in(d, D::kSample), cases[kind].sample) << kind;
            EXPECT_EQ(shown(d, D::kBaseMode), presetta::is_counting_kind(kind)) << kind;
        }
        click(d, IDCANCEL);
    });
}

TEST_F(RowDialogTest, CountingPatternsAreCheckedAndRefusedOnesGiveWayToThePreviousOne)
{
    struct Case {
        std::u16string typed;
        std::u16string kept;  // the pattern afterwards
        std::u16string sample;
    };
    // Accepted are one %d, with or without a width (10 through %03d gives 010), %% for a percent
    // sign, and text without any conversion. A second %d, other conversions, a * width and a lone
    // % at the end are refused.
    const Case cases[] = {
        {u"%d日目", u"%d日目", u"10日目"},  {u"%03d", u"%03d", u"010"},     {u"%d%%", u"%d%%", u"10%"},
        {u"期間", u"期間", u"期間"},        {u"%s", u"%dヶ月", u"10ヶ月"},  {u"%d-%d", u"%dヶ月", u"10ヶ月"},
        {u"%n", u"%dヶ月", u"10ヶ月"},      {u"%*d", u"%dヶ月", u"10ヶ月"}, {u"%f", u"%dヶ月", u"10ヶ月"},
        {u"%dヶ月%", u"%dヶ月", u"10ヶ月"},
    };
    dialog_.fields = row(3, u"%dヶ月");
    run([&](QDialog* d) {
        EXPECT_EQ(text_in(d, D::kSample), u"10ヶ月");
        for (const auto& c : cases) {
            // Entering a good pattern first gives each case the same one to fall back to. Without
            // it %s would return to 期間, the last accepted pattern of the case before.
            type_into(d, D::kPattern, u"%dヶ月");
            type_into(d, D::kPattern, c.typed);
            EXPECT_EQ(text_in(d, D::kPattern), c.kept) << common::ToUtf8(c.typed);
            EXPECT_EQ(text_in(d, D::kSample), c.sample) << common::ToUtf8(c.typed);
        }
        // OK directly after a refused entry must store the pattern that was kept, not the typed
        // one.
        type_into(d, D::kPattern, u"%s");
        click(d, IDOK);
    });
    EXPECT_EQ(dialog_.fields.pattern, u"%dヶ月");
}

TEST_F(RowDialogTest, OkNeedsAKindAndAPattern)
{
    run([&](QDialog* d) {
        EXPECT_TRUE(enabled(d, IDOK));
        // The button follows the text as it is edited, without a change of kind.
        type_into(d, D::kPattern, u"");
        EXPECT_FALSE(enabled(d, IDOK));
        type_into(d, D::kPattern, u"%Y");
        EXPECT_TRUE(enabled(d, IDOK));
        click(d, IDCANCEL);
    });
    // Kind -1 stands for no kind: nothing is selected in the list, and a filled pattern alone does
    // not enable OK.
    dialog_.fields = row(-1, u"%Y");
    run([&](QDialog* d) {
        EXPECT_EQ(selection_of(d, D::kKind), -1);
        EXPECT_FALSE(enabled(d, IDOK));
        // Return still asks for OK: it ends the dialog as a cancel.
        SendMessage(platform::ui::window_from_widget(d), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    // A kind the dialog does not know has no presets and no sample, but its pattern can be
    // edited.
    dialog_.fields = row(20, u"%Y");
    // Kind 20 lies beyond the known 0 to 13. OK is still possible and hands back the same kind
    // with the edited pattern.
    EXPECT_EQ(run([&](QDialog* d) {
                  EXPECT_TRUE(entries_of(d, D::kPattern).empty());
                  EXPECT_EQ(text_in(d, D::kSample), u"????");
                  type_into(d, D::kPattern, u"%m");
                  click(d, IDOK);
              }),
              IDOK);
    EXPECT_EQ(dialog_.fields.kind, 20);
    EXPECT_EQ(dialog_.fields.pattern, u"%m");
}

TEST_F(RowDialogTest, AnOwnStartDateShowsTheRowsDateOrTodayAndOkTakesThePickersDate)
{
    const DATE own = date_of(2023, 10, 1);
    struct Case {
        SHORT mode;
        presetta::Moment base;
        DATE shown;  // when 指定開始日 is chosen
    };
    // The second case shows that a valid date is offered even if the row's mode did not use it.
    // The third has no valid date, so the picker starts at the day of the sample clock.
    const Case cases[] = {
        {3, {own, true}, own},
        {0, {own, true}, own},
        {0, {0, false}, date_of(2024, 3, 5)},
    };
    for (const auto& c : cases) {
        // Kind 9 is a counting kind; for other kinds the base controls stay hidden.
        dialog_.fields = row(9, u"%d日");
        dialog_.fields.base_mode = c.mode;
        dialog_.fields.base_date = c.base;
        DATE seen = 0;
        ASSERT_EQ(run([&](QDialog* d) {
                      EXPECT_TRUE(shown(d, D::kBaseMode));
                      EXPECT_EQ(shown(d, D::kBaseDate), c.mode == 3);
                      choose(d, D::kBaseMode, 3);
                      EXPECT_TRUE(shown(d, D::kBaseDate));
                      EXPECT_TRUE(enabled(d, D::kBaseDate));
                      // Read before the picker is changed, as this is the date the dialog
                      // proposed.
                      seen = picker_day(d, D::kBaseDate);
                      set_picker(d, D::kBaseDate, date_of(2022, 4, 1));
                      click(d, IDOK);
                  }),
                  IDOK);
        EXPECT_EQ(seen, c.shown);
        EXPECT_EQ(dialog_.fields.base_mode, 3);
        // In the third case the base was not valid before, so OK has to set the flag along with
        // the date.
        EXPECT_TRUE(dialog_.fields.base_date.valid);
        // A DATE counts days in its whole part and the time in its fraction, so the casts compare
        // the day alone.
        EXPECT_EQ(static_cast<int>(dialog_.fields.base_date.value), static_cast<int>(date_of(2022, 4, 1)));
    }
}

TEST_F(RowDialogTest, ThePatternBoxTakesLatinInput)
{
    // Starts as true so that the test fails if the step never gets to read the status.
    bool open = true;
    run([&](QDialog* d) {
        HWND box = item_of(d, D::kPattern);
        EXPECT_FALSE(ImmGetOpenStatus(ImmGetContext(box)));
        // The input method is opened by hand, as a user could do, and the focus notification then
        // has to close it again.
        ImmSetOpenStatus(ImmGetContext(box), TRUE);
        command(box, CBN_SETFOCUS);
        open = ImmGetOpenStatus(ImmGetContext(box));
        click(d, IDCANCEL);
    });
    EXPECT_FALSE(open);
}

TEST_F(RowDialogTest, CancelEndsWithoutOk)
{
    EXPECT_EQ(run([&](QDialog* d) {
                  // A pending change must not alter the result of Cancel.
                  choose(d, D::kKind, 7);
                  click(d, IDCANCEL);
              }),
              IDCANCEL);
}

}  // namespace
