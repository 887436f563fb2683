// The project print panel hosted offscreen over stand-ins for the project, its form and the
// print-form view: what it shows of the page division, what it writes back and in which undo
// steps, the pages it refuses, what it prints with, and how it follows the project.
#include "panel_fixture.h"

using namespace pressdesk_test;

namespace {

using Log = std::vector<std::string>;

TEST_F(PanelTest, UnitCountForEachPageModeAndTimeUnit)
{
    // 1000 of width for the units; the current print range holds 25 units, 10 per page.
    auto range = FakeRange::make();
    range->name = u"全体";
    range->start = 6;
    range->end = 30;
    project->ranges->list = {range};
    project->current_range = range.query<IUnknown>();
    struct Case {
        SHORT page_set_mode, time_unit, time_scale;
        const char* count;
        const char* width;
        const char* per_page;
        int radio;
    };
    const Case cases[] = {
        {1, 0, 1, "10 / 25 (単位=日)", "100", "10", kByCountRadio},
        {0, 0, 1, "10 / 25 (単位=日)", "100", "10", kByWidthRadio},
        {2, 1, 2, "25 / 25 (単位=2時間)", "40", "25", kByFontSizeRadio},
        {3, 2, 30, "25 / 25 (単位=30分)", "40", "25", kOnePageRadio},
        {4, 0, 1, "25 / 25 (単位=日)", "40", "25", kOnePageRadio},
    };
    for (const Case& c : cases) {
        project->page_set_mode = c.page_set_mode;
        project->time_unit = c.time_unit;
        project->time_scale = c.time_scale;
        project->unit_per_page = 10;
        attach();
        SCOPED_TRACE(c.page_set_mode);
        EXPECT_EQ(text(kUnitCountText), c.count);
        EXPECT_EQ(text(kUnitWidthEdit), c.width);
        EXPECT_EQ(text(kUnitsPerPageEdit), c.per_page);
        EXPECT_TRUE(checked(c.radio));
        EXPECT_EQ(enabled(kUnitWidthEdit), c.radio == kByWidthRadio);
        EXPECT_EQ(enabled(kUnitsPerPageEdit), c.radio == kByCountRadio);
        EXPECT_EQ(enabled(kAdaptPaperButton), c.page_set_mode == 4);
        // Filling the panel writes nothing to the project.
        EXPECT_EQ(g_log, Log{});
    }
}

TEST_F(PanelTest, WithoutUnitsOnePageShowsNoneAndWritesNothing)
{
    project->page_set_mode = 3;
    project->print_columns = 0;
    attach();
    EXPECT_EQ(text(kUnitCountText), "0 / 0 (単位=日)");
    EXPECT_EQ(impl()->units_per_page(), 0);
    click(kAdaptPaperButton);
    EXPECT_EQ(g_log, Log{});
}

TEST_F(PanelTest, CountsTypedOutOfRangeAreCorrectedAndNotApplied)
{
    attach();
    type(kUnitsPerPageEdit, u"0");
    EXPECT_EQ(impl()->units_per_page(), 1);
    type(kUnitsPerPageEdit, u"26");
    EXPECT_EQ(impl()->units_per_page(), 25);
    // The edit keeps what was typed.
    EXPECT_EQ(text(kUnitsPerPageEdit), "26");
    EXPECT_EQ(g_log, Log{});
    EXPECT_EQ(project->unit_per_page, 10);

    project->page_set_mode = 0;
    attach();
    type(kUnitWidthEdit, u"10");  // below the smallest width, 30
    EXPECT_EQ(impl()->unit_width(), 30);
    type(kUnitWidthEdit, u"1001");  // above the width for the units
    EXPECT_EQ(impl()->unit_width(), 1000);
    EXPECT_EQ(g_log, Log{});
}

TEST_F(PanelTest, ACountTypedIsOneUndoStepInTheEditingViewOnly)
{
    attach();
    type(kUnitsPerPageEdit, u"5");
    EXPECT_EQ(g_log, (Log{"SetSemapho 1", "UnitPerPage 5", "SetSemapho 0", "Commit", "RequestNotify panel -1"}));
    EXPECT_EQ(text(kUnitWidthEdit), "200");
    EXPECT_EQ(text(kUnitCountText), "5 / 25 (単位=日)");

    project->view_mode = 1;
    attach();
    type(kUnitsPerPageEdit, u"4");
    EXPECT_EQ(g_log, (Log{"UnitPerPage 4", "RequestNotify panel -1"}));

    // A width typed in gives the count it leaves room for.
    project->view_mode = 0;
    project->page_set_mode = 0;
    attach();
    EXPECT_EQ(text(kUnitWidthEdit), "250");
    type(kUnitWidthEdit, u"125");
    EXPECT_EQ(g_log, (Log{"SetSemapho 1", "UnitPerPage 8", "SetSemapho 0", "Commit", "RequestNotify panel -1"}));
    EXPECT_EQ(text(kUnitsPerPageEdit), "8");
}

TEST_F(PanelTest, PageModeRadiosWriteTheProjectsMode)
{
    attach();
    click(kByWidthRadio);
    click(kByFontSizeRadio);
    EXPECT_EQ(g_log, (Log{"PageSetMode 0", "UnitPerPage 10", "RequestNotify null -1", "PageSetMode 2",
                          "RequestNotify null -1"}));
    project->page_set_mode = 4;
    attach();
    click(kOnePageRadio);
    EXPECT_EQ(g_log, (Log{"PageSetMode 3", "RequestNotify null -1", "PageSetMode 4", "RequestNotify null -1"}));
}

TEST_F(PanelTest, PrintsThroughTheViewWithThePanelsSettings)
{
    attach();
    EXPECT_EQ(combo_texts(kPrinterCombo), (std::vector<std::string>{"Office", "Plotter"}));
    EXPECT_EQ(text(kPrinterCombo), "Office");
    type(kCopiesEdit, u"2");
    view->is_draw = 0;
    EXPECT_EQ(panel_->DoPrint(), S_OK);
    EXPECT_EQ(g_log, Log{"DoPrintEx Velta文書を印刷中...|駅前ビル新築工事|Office|ipp://127.0.0.1/printers/office|1-3x2 "
                         "drawing 1"});
    EXPECT_EQ(view->is_draw, 0);

    // The current page, then a range of pages, on the other printer.
    g_log.clear();
    choose(kPrinterCombo, 1);
    click(kCurrentPageRadio);
    click(kPrintButton);
    click(kPageRangeRadio);
    EXPECT_TRUE(enabled(kFromPageEdit));
    type(kFromPageEdit, u"2");
    type(kToPageEdit, u"3");
    EXPECT_EQ(panel_->DoPrint(), S_OK);
    EXPECT_EQ(g_log,
              (Log{"SelectPrinter winspool|Plotter|ipp://127.0.0.1/printers/plotter", "view OnChanged -5",
                   "DoPrintEx Velta文書を印刷中...|駅前ビル新築工事|Plotter|ipp://127.0.0.1/printers/plotter|2-2x2 "
                   "drawing 1",
                   "DoPrintEx Velta文書を印刷中...|駅前ビル新築工事|Plotter|ipp://127.0.0.1/printers/plotter|2-3x2 "
                   "drawing 1"}));
    // Choosing a printer leaves the system's default as it was.
    EXPECT_TRUE(platform::print::find_printer(u"Office")->is_default);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(PanelTest, AFailedPrintIsPassedOn)
{
    attach();
    view->print_answer = E_ABORT;
    EXPECT_EQ(panel_->DoPrint(), E_ABORT);
}

TEST_F(PanelTest, WrongPagesAreRefusedWithTheirMessage)
{
    attach();
    click(kPageRangeRadio);
    struct Case {
        const char16_t* from;
        const char16_t* to;
    };
    for (const Case& c : {Case{u"3", u"2"}, Case{u"1", u"4"}, Case{u"4", u"4"}}) {
        type(kFromPageEdit, c.from);
        type(kToPageEdit, c.to);
        EXPECT_EQ(panel_->DoPrint(), S_FALSE);
    }
    EXPECT_EQ(boxes(), (std::vector<std::string>(3, "ページ設定に誤りがあります")));

    // The current page unknown: the sheet tells none.
    ui_->boxes.clear();
    project->sheet_page = false;
    attach();
    click(kCurrentPageRadio);
    EXPECT_EQ(text(kCurrentPageText), "##");
    EXPECT_EQ(panel_->DoPrint(), S_FALSE);
    EXPECT_EQ(boxes(), std::vector<std::string>{"現在のページが見つかりません"});
    EXPECT_EQ(g_log, Log{});
}

TEST_F(PanelTest, CurrentPageArrowsStepWithinThePages)
{
    attach();
    EXPECT_EQ(text(kCurrentPageText), "2");
    EXPECT_FALSE(enabled(kNextPageButton));  // only for the current page
    click(kCurrentPageRadio);
    EXPECT_TRUE(enabled(kPrevPageButton));
    EXPECT_TRUE(enabled(kNextPageButton));
    click(kNextPageButton);
    EXPECT_EQ(g_log, (Log{"CurrentPage 3", "RequestNotify null -1"}));
    // The project's notice brings the panel up to date: the last page has no next.
    project->notify(-1);
    EXPECT_EQ(text(kCurrentPageText), "3");
    click(kCurrentPageRadio);
    EXPECT_FALSE(enabled(kNextPageButton));
    g_log.clear();
    click(kNextPageButton);
    EXPECT_EQ(g_log, (Log{"CurrentPage 3", "RequestNotify null -1"}));
}

TEST_F(PanelTest, PrintRangesAreListedAndChosen)
{
    auto all = FakeRange::make();
    all->name = u"全体";
    auto first = FakeRange::make();
    first->name = u"1階";
    project->ranges->list = {all, first};
    project->current_range = first.query<IUnknown>();
    attach();
    EXPECT_EQ(combo_texts(kRangeCombo), (std::vector<std::string>{"全体", "1階"}));
    EXPECT_EQ(dialog().SendDlgItemMessage(kRangeCombo, CB_GETCURSEL), 1);
    choose(kRangeCombo, 0);
    EXPECT_EQ(g_log, (Log{"CurrentRange", "RequestNotify null -1"}));
    EXPECT_TRUE(platform::same_object(project->current_range.get(), all.query<IUnknown>().get()));
    click(kRangeSettings);
    EXPECT_EQ(g_log.back(), "ShowProperty 5");

    project->ranges->list.clear();
    project->notify(-1);
    EXPECT_FALSE(enabled(kRangeCombo));
    EXPECT_EQ(combo_texts(kRangeCombo), std::vector<std::string>{});
}

TEST_F(PanelTest, AttachRefusesWhatIsNoProjectAndTheClosingNoticeDetaches)
{
    auto not_a_project = FakeRange::make();
    EXPECT_EQ(panel_->Attach(not_a_project.query<IUnknown>().get()), E_NOINTERFACE);
    EXPECT_FALSE(enabled(kPrintButton));
    EXPECT_EQ(text(kCurrentPageText), "##");
    EXPECT_EQ(panel_->DoPrint(), S_FALSE);
    EXPECT_EQ(panel_->Reflesh(), S_FALSE);
    EXPECT_EQ(panel_->Attach(nullptr), S_FALSE);

    attach();
    EXPECT_TRUE(enabled(kPrintButton));
    EXPECT_EQ(project->point.size(), 1u);
    EXPECT_EQ(panel_->Reflesh(), S_OK);
    project->notify(-2);
    EXPECT_EQ(project->point.size(), 0u);
    EXPECT_EQ(panel_->DoPrint(), S_FALSE);
    EXPECT_EQ(g_log, Log{});
}

TEST_F(PanelTest, MultiPaperFollowsTheView)
{
    view->multi = 1;
    attach();
    EXPECT_TRUE(checked(kMultiPaperCheck));
    EXPECT_FALSE(enabled(kPrinterProperties));
    project->notify(-1);
    EXPECT_EQ(g_log, Log{"DoPreparePrintingSimple 2970,2100,1"});
    g_log.clear();
    dialog().CheckDlgButton(kMultiPaperCheck, BST_UNCHECKED);
    click(kMultiPaperCheck);
    EXPECT_EQ(g_log, (Log{"MultiPaper 0", "RequestNotify null -1"}));
    project->notify(-1);
    EXPECT_TRUE(enabled(kPrinterProperties));
    g_log.clear();
    click(kPrinterProperties);
    EXPECT_EQ(g_log, Log{"DoAdvancedPrintSetup 0,2970,2100"});

    // Without a view the properties cannot be asked for.
    panel_->SetTablonView(nullptr);
    click(kPrinterProperties);
    EXPECT_EQ(boxes(), std::vector<std::string>{"印刷するドキュメントが正しく表示されていません"});
}

TEST_F(PanelTest, AdaptedPaperIsCutToTheLargestAndWrittenToTheForm)
{
    project->page_set_mode = 4;
    project->form->width = 40000;
    project->form->height = 20000;
    attach();
    ui_->answers = {IDOK, IDNO};
    click(kAdaptPaperButton);
    EXPECT_EQ(boxes(), (std::vector<std::string>{"用紙の最大サイズを超えたため\n用紙サイズが自動的に修正されました",
                                                 "文字のサイズも変更しますか"}));
    EXPECT_EQ(ui_->boxes[0].type & 0xF0, MB_ICONINFORMATION);
    // The schedule's place scales with the paper's width.
    EXPECT_EQ(g_log, (Log{"SetAspect 32000,20000,0", "SetPosition 80,1040"}));
    EXPECT_EQ(impl()->paper_width(), 32000);
}

}  // namespace
