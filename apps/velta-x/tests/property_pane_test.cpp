// The property pane in the started program: its toolbar and commands, the project's change
// notices, the routing of an edit to the category editors (stand-ins for the categories other
// than the project's and the activities'), the dialog command, the remembered expand state, the project period test,
// and the project category on a small project and on a project that records what it is asked,
// with the real undo engine taking back what the pane wrote.
#include <common/json_face.h>
#include <common/text_convert.h>
#include <platform/com/datetime.h>
#include <platform/com/runtime.h>
#include <platform/testing/paths.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/window.h>

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QToolBar>
#include <gtest/gtest.h>

#include <chronoruler/ids.h>
#include <chronoruler/iqtimescale.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <spanset/iprojtemplate.h>
#include <string>
#include <vector>

#include "doc_commands_fake.h"
#include "property_grid_items.h"
#include "property_pane.h"
#include "property_pane_test_support.h"
#include "property_pane_values.h"
#include "view_fixture.h"

using namespace veltax_test;
using platform::ComPtr;
using platform::DateTime;
using platform::frame::CommandCode;
using platform::frame::CommandUI;
using platform::frame::PropertyGridProperty;

namespace {

constexpr DATE kDay0 = 46113.0;  // 2026-04-01

// A project that records what the pane asks of it: the dialogs, the period query, the writes and
// its undo engine's guard and commits.
class PaneProject final
    : public platform::ComObject<PaneProject,
                                 platform::DispatchImpl<PaneProject, schedra::PlanworkNotImpl<IPlanwork>>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }
    DcCalls calls;
    ComPtr<DcEngine> engine = DcEngine::make();
    ComPtr<IQTimeScale> scale;
    HRESULT range_result = S_FALSE;
    DATE first = 0, last = 0;
    double total_cost = 0, rated_cost = 0;
    SHORT view_mode = 1, screen_font = 12;

    PaneProject() { engine->log = &calls; }
    void note(std::string s) { calls.push_back(std::move(s)); }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQCmdProc) return engine->QueryInterface(riid, ppv);
        if (riid == IID_IQTimeScale && scale) return scale->QueryInterface(riid, ppv);
        return E_NOINTERFACE;
    }
    HRESULT ShowProperty(HWND, SHORT mode) override { return note("ShowProperty " + std::to_string(mode)), S_OK; }
    HRESULT RequestNotify(IUnknown* sender, LONG code) override
    {
        return note(std::string(sender ? "RequestNotify sender " : "RequestNotify ") + std::to_string(code)), S_OK;
    }
    HRESULT GetActualDateRange(DATE* a, DATE* b) override
    {
        *a = first;
        *b = last;
        return range_result;
    }
    HRESULT get_Name(BSTR* out) override { return *out = platform::Bstr(u"現場").detach(), S_OK; }
    HRESULT put_Name(BSTR) override { return note("put_Name"), S_OK; }
    HRESULT get_TotalCost(DOUBLE* p) override { return *p = total_cost, S_OK; }
    HRESULT get_RatedCost(DOUBLE* p) override { return *p = rated_cost, S_OK; }
    HRESULT get_ViewMode(SHORT* p) override { return *p = view_mode, S_OK; }
    HRESULT get_ScreenFontSize(SHORT* p) override { return *p = screen_font, S_OK; }
    HRESULT put_ScreenFontSize(SHORT v) override
    {
        return note("ScreenFontSize " + std::to_string(v)), screen_font = v, S_OK;
    }
    HRESULT _updateTimeFromPosition() override { return note("updateTime"), S_OK; }
    HRESULT put_IsCritical(LONG v) override { return note("IsCritical " + std::to_string(v)), S_OK; }
    HRESULT put_IsOptimizeCritical(LONG v) override { return note("IsOptimizeCritical " + std::to_string(v)), S_OK; }
    HRESULT OnEditOptimize(SHORT m) override { return note("OnEditOptimize " + std::to_string(m)), S_OK; }
    HRESULT ApplyHappyMonday() override { return note("ApplyHappyMonday"), S_OK; }
    HRESULT RemoveHappyMonday() override { return note("RemoveHappyMonday"), S_OK; }
};

// What the stand-in categories were asked: ("fill", category) and ("apply", data id).
struct CategoryLog {
    std::vector<std::pair<std::string, int>> calls;
    int fills(int category) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c.first == "fill" && c.second == category;
        return n;
    }
};

std::u16string text_of(const PropertyGridProperty* p)
{
    return p ? const_cast<PropertyGridProperty*>(p)->FormatProperty() : u"<missing>";
}

class PropertyPaneTest : public ViewHostTest {
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
        settle_modal_loops();
        start();
        pane_ = &frame_->m_wndProperties;
        ASSERT_TRUE(pane_->HasWindow());
        pane_->m_fnUpdateLayerTabs = [this] { log_calls_.push_back("tabs"); };
        pane_->m_fnReloadDefaults = [this] { log_calls_.push_back("defaults"); };
    }
    void TearDown() override
    {
        if (pane_) pane_->DetachDocument();
        pane_ = nullptr;
        ViewHostTest::TearDown();
    }

    // Stand-ins for the categories: each builds one group with a value of its range and logs.
    void stand_in_categories(std::initializer_list<int> categories)
    {
        static constexpr int kFirstIds[] = {30, 50, 83, 155, 221, 236};
        for (int c : categories)
            pane_->m_categories[static_cast<std::size_t>(c)] = {
                [this, c] {
                    categories_.calls.emplace_back("fill", c);
                    auto group = std::make_unique<PropertyGridProperty>(u"group", kFirstIds[c]);
                    group->AddSubItem(std::make_unique<PropertyGridProperty>(u"value", platform::Variant(u"x"), u"",
                                                                             static_cast<DWORD_PTR>(kFirstIds[c] + 1)));
                    pane_->AddGroup(std::move(group));
                },
                [this](PropertyGridProperty*, int id, platform::Variant&) {
                    categories_.calls.emplace_back("apply", id);
                }};
    }
    ComPtr<PaneProject> attach_fake()
    {
        auto project = PaneProject::make();
        ComPtr<IUnknown> unknown;
        project->QueryInterface(IID_IUnknown, unknown.put_void());
        pane_->Attach(nullptr, unknown.get());
        return project;
    }
    void give_time_scale(PaneProject* project, LONG days)
    {
        ASSERT_EQ(CoCreateInstance(CLSID_QTimeScale, nullptr, CLSCTX_INPROC_SERVER, IID_IQTimeScale,
                                   project->scale.put_void()),
                  S_OK);
        ASSERT_EQ(project->scale->CreateFromDays(kDay0, days, nullptr, nullptr, 0, 1), S_OK);
    }
    // The small project of the tests, made in code as the new-project dialog makes one (小さな現場,
    // 30 days from 2026-04-01), saved through the document and opened in the program, so that the
    // pane shows it. With SUITE_UPDATE_GOLDENS set it also becomes the end-to-end test's project.
    IPlanwork* open_fixture()
    {
        ComPtr<IProjTemplate> term;
        veltax::theSystem->QueryInterface(IID_IProjTemplate, term.put_void());
        EXPECT_TRUE(term);
        if (!term) return nullptr;
        term->Init();
        term->put_Name(platform::Bstr(u"小さな現場").get());
        term->put_StartDate(kDay0);
        term->put_EndDate(kDay0 + 29);
        term->put_IsDirty(1);
        const auto path = scratch_.path() / "pane.veltax";
        {
            veltax::CVeltaXDoc doc;
            ComPtr<IPlanwork> made = doc.CreatePlanwork();
            EXPECT_TRUE(made);
            if (!made) return nullptr;
            EXPECT_EQ(made->InitOption(nullptr), S_OK);
            doc.TakePlanwork(made);
            EXPECT_TRUE(doc.OnSaveDocument(path.u16string().c_str()));
        }
        if (std::getenv("SUITE_UPDATE_GOLDENS"))
            std::filesystem::copy_file(path,
                                       std::filesystem::path(platform::testing::source_path()) /
                                           "apps/velta-x/tests/data/pane_project.veltax",
                                       std::filesystem::copy_options::overwrite_existing);
        EXPECT_NE(app_->OpenDocumentFile(path.u16string()), nullptr);
        platform::ui::pump_messages();
        return project();
    }
    PropertyGridProperty* row(int id) const
    {
        return pane_->m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(id), TRUE);
    }
    CommandUI update(UINT id)
    {
        CommandUI ui(id);
        pane_->OnCmdMsg(id, CommandCode::update, &ui);
        return ui;
    }
    // Picks the date in the date item's calendar and confirms it, as a user does.
    void choose_date(int id, const DateTime& date)
    {
        SCOPED_TRACE(id);
        veltax_test::choose_date_in(row(id), date);
    }
    // Types the value into the property, as the grid's in-place edit does.
    void edit(int id, std::u16string_view text)
    {
        PropertyGridProperty* p = row(id);
        ASSERT_NE(p, nullptr) << id;
        pane_->m_wndPropList.EditItem(p, std::u16string(text));
    }
    std::u16string json_of(IPlanwork* p)
    {
        ComPtr<IQJson> face;
        p->QueryInterface(IID_IQJson, face.put_void());
        platform::Bstr json;
        if (face) face->GetJson(json.put());
        return json.str();
    }

    veltax::CPropertiesWnd* pane_ = nullptr;
    CategoryLog categories_;
    std::vector<std::string> log_calls_;
};

TEST_F(PropertyPaneTest, TheToolbarOffersTheSixCategoriesAndItsCommandsFollowTheProjectAndTheSortMode)
{
    QComboBox* combo = pane_->m_pCategoryCombo;
    ASSERT_NE(combo, nullptr);
    std::vector<std::u16string> items;
    for (int i = 0; i < combo->count(); ++i)
        items.push_back(combo->itemText(i).toStdU16String());
    EXPECT_EQ(items,
              (std::vector<std::u16string>{u"プロジェクト", u"書式", u"レイヤ", u"工程", u"項目", u"カレンダー"}));
    EXPECT_EQ(combo->currentIndex(), 0);
    // The combo, expand all, sort and the dialog (separators are no buttons).
    EXPECT_EQ(pane_->m_wndToolBar.GetCount(), 4);

    // Detached: no dialog and no category choice; expanding and sorting stay.
    EXPECT_FALSE(update(veltax::ID_PROPERTY_DIALOG).enabled());
    EXPECT_FALSE(update(veltax::ID_PROPERTY_CATEGORY).enabled());
    EXPECT_FALSE(update(veltax::ID_EXPAND_ALL_PROPERTIES).enable_set());
    EXPECT_EQ(update(veltax::ID_SORT_PROPERTIES).check(), 0);

    attach_fake();
    EXPECT_TRUE(update(veltax::ID_PROPERTY_DIALOG).enabled());
    EXPECT_TRUE(update(veltax::ID_PROPERTY_CATEGORY).enabled());
    pane_->OnCmdMsg(veltax::ID_SORT_PROPERTIES, CommandCode::command, nullptr);
    EXPECT_TRUE(pane_->m_wndPropList.IsAlphabeticMode());
    EXPECT_EQ(update(veltax::ID_SORT_PROPERTIES).check(), 1);

    // A choice in the combo switches the category and builds it.
    stand_in_categories({2});
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_EQ(pane_->m_nCategory, 2);
    EXPECT_EQ(categories_.fills(2), 1);
    EXPECT_TRUE(ui_->boxes.empty());

    // The layer-change message of the main window was registered once, at start-up.
    EXPECT_NE(veltax::QFX_WM_ON_DOCUMENT_UPDATE, 0u);
    EXPECT_EQ(RegisterWindowMessage(u"QFX_WM_ON_DOCUMENT_UPDATE"), veltax::QFX_WM_ON_DOCUMENT_UPDATE);
}

TEST_F(PropertyPaneTest, ChangeNoticesRebuildOnlyWhileTheProjectIsShownAndTheEndDetachesEvenWhenHidden)
{
    stand_in_categories({0});
    struct Case {
        DISPID id;
        HRESULT result;
        std::vector<std::string> before;  // what runs before the rebuild
        bool rebuilt;
    };
    const Case cases[] = {
        {-12, S_OK, {"tabs"}, true}, {-5, S_OK, {"tabs"}, true}, {-1, S_OK, {"tabs"}, true},
        {1, S_OK, {}, true},         {5, S_OK, {}, true},        {-10, S_OK, {"defaults"}, true},
        {0, S_FALSE, {}, false},     {-3, S_FALSE, {}, false},   {-4, S_FALSE, {}, false},
        {-11, S_FALSE, {}, false},   {-13, S_FALSE, {}, false},  {6, S_FALSE, {}, false},
    };
    attach_fake();
    for (bool visible : {true, false}) {
        pane_->ShowPane(visible);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.id) + (visible ? " shown" : " hidden"));
            log_calls_.clear();
            const int fills = categories_.fills(0);
            EXPECT_EQ(pane_->m_xPropertyNotifySink.OnChanged(c.id), c.result);
            EXPECT_EQ(log_calls_, visible ? c.before : std::vector<std::string>{});
            EXPECT_EQ(categories_.fills(0) - fills, visible && c.rebuilt ? 1 : 0);
        }
    }
    // The project's end lets go of it also while the pane is hidden; detached, nothing rebuilds.
    EXPECT_EQ(pane_->m_xPropertyNotifySink.OnChanged(-2), S_OK);
    EXPECT_FALSE(pane_->HoldsProject());
    pane_->ShowPane(true);
    const int fills = categories_.fills(0);
    pane_->m_xPropertyNotifySink.OnChanged(-1);
    EXPECT_EQ(categories_.fills(0), fills);
    EXPECT_EQ(pane_->m_xPropertyNotifySink.OnRequestEdit(1), S_FALSE);
}

TEST_F(PropertyPaneTest, AnEditReachesTheEditorOfItsDataIdsRangeAndIsSelectedAgainAfterTheRebuild)
{
    // The activity category is the real one (its own tests drive it): its ids reach no stand-in.
    stand_in_categories({0, 1, 2, 4, 5});
    const std::pair<int, int> cases[] = {
        {30, 0},  {49, 0},  {50, 1},  {82, 1},    {83, 2},    {154, 2}, {155, 3},  {220, 3},    {221, 4},
        {235, 4}, {236, 5}, {264, 5}, {33000, 1}, {36000, 1}, {29, -1}, {265, -1}, {32999, -1}, {36001, -1},
    };
    for (const auto& [id, category] : cases) {
        SCOPED_TRACE(id);
        categories_.calls.clear();
        PropertyGridProperty value(u"v", platform::Variant(u"x"), u"", static_cast<DWORD_PTR>(id));
        pane_->OnPropertyChanged(&value);
        EXPECT_EQ(pane_->m_nLastDataID, id);
        if (category < 0 || category == 3) {
            EXPECT_TRUE(categories_.calls.empty());
        } else {
            ASSERT_EQ(categories_.calls.size(), 1u);
            EXPECT_EQ(categories_.calls[0], (std::pair<std::string, int>{"apply", id}));
        }
    }
    // Groups send no change: the item-column groups inside the calendar range reach no editor.
    for (int id = 256; id <= 264; ++id) {
        categories_.calls.clear();
        PropertyGridProperty group(u"column", static_cast<DWORD_PTR>(id));
        pane_->OnPropertyChanged(&group);
        EXPECT_TRUE(categories_.calls.empty()) << id;
    }
    // The edited value is found again by its data id after the grid was rebuilt.
    pane_->RebuildPropertyList();
    pane_->OnPropertyChanged(row(31));
    pane_->RebuildPropertyList();
    ASSERT_NE(pane_->m_wndPropList.GetCurSel(), nullptr);
    EXPECT_EQ(pane_->m_wndPropList.GetCurSel()->GetData(), 31u);
}

TEST_F(PropertyPaneTest, TheDialogCommandOpensTheSheetOfTheCategoryAndTheLayerSheetAsksForARefresh)
{
    auto project = attach_fake();
    const struct {
        short category;
        DcCalls calls;
        bool refresh;
        bool box;
    } cases[] = {
        {0, {"ShowProperty 10"}, false, false},
        {1, {"ShowProperty 11"}, false, false},
        {2, {"ShowProperty 12"}, true, false},
        {3, {}, false, false},
        {4, {"ShowProperty 13"}, false, false},
        {5, {"ShowProperty 14"}, false, false},
        {7, {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        project->calls.clear();
        ui_->boxes.clear();
        veltax::RefreshPending = FALSE;
        pane_->m_nCategory = c.category;
        pane_->OnCmdMsg(veltax::ID_PROPERTY_DIALOG, CommandCode::command, nullptr);
        EXPECT_EQ(project->calls, c.calls);
        EXPECT_EQ(veltax::RefreshPending != FALSE, c.refresh);
        ASSERT_EQ(ui_->boxes.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(ui_->boxes[0].text, u"選択されたカテゴリーに異常があります");
        }
        // The main frame takes the refresh request and clears the flag.
        platform::ui::pump_messages();
        EXPECT_FALSE(veltax::RefreshPending);
    }
    pane_->m_nCategory = 0;
}

TEST_F(PropertyPaneTest, ACategoryChoiceFromElsewhereAndAPaneWithoutItsComboAreRefused)
{
    stand_in_categories({0});
    pane_->m_nCategory = 3;
    pane_->OnCategoryChanged(frame_->hwnd());
    EXPECT_EQ(pane_->m_nCategory, 3);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"初期化に失敗しました\n設定を確認してください");

    // A pane whose window was never made changes only its category number.
    veltax::CPropertiesWnd bare;
    bare.m_nLastDataID = 40;
    bare.ShowCategory(2, -1);
    EXPECT_EQ(bare.m_nCategory, 2);
    EXPECT_EQ(bare.m_nLastDataID, -1);
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[1].text, u"カテゴリ選択リストが認識できません");
}

TEST_F(PropertyPaneTest, ShowingACategoryPresetsTheItemRowsAndCalendarRowsItWasAskedFor)
{
    IPlanwork* project = open_fixture();
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(pane_->HoldsProject());
    stand_in_categories({0, 4, 5});
    auto& state = pane_->m_expand;

    pane_->ShowCategory(4, 2);
    EXPECT_EQ(pane_->m_nCategory, 4);
    EXPECT_EQ(pane_->m_pCategoryCombo->currentIndex(), 4);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(state.rows[i], i == 2 ? 1 : 0) << i;
        EXPECT_EQ(state.row_lines[i], i == 2 ? 1 : 0) << i;
        EXPECT_EQ(state.column_lines[i], 0) << i;
    }
    EXPECT_EQ(state.get(223), 1);
    // A click outside the rows opens every column's line group and no row.
    pane_->ShowCategory(4, -1);
    EXPECT_EQ(state.rows[2], 0);
    EXPECT_EQ(state.column_lines[0], 1);
    EXPECT_EQ(categories_.fills(4), 2);

    // The calendar category rebuilds also when it is shown already, with that row alone open.
    pane_->ShowCategory(5, 1);
    pane_->ShowCategory(5, 0);
    EXPECT_EQ(categories_.fills(5), 2);
    EXPECT_EQ(state.calendar_rows[0], 1);
    EXPECT_EQ(state.calendar_rows[1], 0);
    for (int group : {236, 245, 260})
        EXPECT_EQ(state.get(group), 1) << group;

    // Positions beyond the store are ignored.
    pane_->PresetItemBandExpandState(static_cast<short>(veltax::PropertyExpandState::kRows));
    pane_->ShowCategory(5, veltax::PropertyExpandState::kCalendarRows);
    EXPECT_EQ(state.calendar_rows[0], 0);
}

TEST_F(PropertyPaneTest, TheSameCategoryOnlySavesTheStateAndExpandAllSurvivesCategorySwitches)
{
    attach_fake();
    stand_in_categories({1});
    pane_->RebuildPropertyList();
    ASSERT_NE(row(36), nullptr);
    // Collapsed groups stay collapsed through a rebuild; asking for the shown category saves that.
    row(36)->Expand(FALSE);
    row(40)->Expand(FALSE);
    pane_->ShowCategory(0, -1);
    EXPECT_EQ(pane_->m_expand.get(36), 0);
    EXPECT_EQ(pane_->m_expand.get(30), 1);
    pane_->RebuildPropertyList();
    EXPECT_FALSE(row(36)->IsExpanded());

    pane_->OnCmdMsg(veltax::ID_EXPAND_ALL_PROPERTIES, CommandCode::command, nullptr);
    pane_->ShowCategory(1, -1);
    pane_->ShowCategory(0, -1);
    pane_->ShowCategory(1, -1);
    pane_->ShowCategory(0, -1);
    for (int group : {30, 36, 40})
        EXPECT_TRUE(row(group) && row(group)->IsExpanded()) << group;
}

TEST(PropertyPanePeriod, TheNewPeriodMustStillHoldTheDataMovedByTheWholeDaysTheStartMoves)
{
    auto project = PaneProject::make();
    ASSERT_EQ(
        CoCreateInstance(CLSID_QTimeScale, nullptr, CLSCTX_INPROC_SERVER, IID_IQTimeScale, project->scale.put_void()),
        S_OK);
    ASSERT_EQ(project->scale->CreateFromDays(kDay0, 60, nullptr, nullptr, 0, 1), S_OK);
    constexpr double kSecond = 1.0 / 86400;
    const auto day = [](double d) { return DateTime(kDay0 + d); };
    struct Case {
        const char* what;
        HRESULT range;
        DateTime start, end;
        BOOL expected;
    };
    const Case cases[] = {
        {"equal dates", S_OK, day(5), day(5) + platform::DateTimeSpan(0.3 * kSecond), FALSE},
        {"no data", S_FALSE, day(5), day(6), TRUE},
        {"no data, the end before the start", S_FALSE, day(5), day(2), FALSE},
        {"failing query", E_FAIL, day(0), day(60), FALSE},
        {"start kept, data ends before the end", S_OK, day(0), day(20), TRUE},
        {"start 10 days later, data moved onto the end", S_OK, day(10), day(20), TRUE},
        {"start 11 days later", S_OK, day(11), day(20), FALSE},
        {"just under 11 days counts as 11", S_OK, day(11 - 0.3 * kSecond), day(20), FALSE},
        {"just over 10 days counts as 10", S_OK, day(10 + 0.3 * kSecond), day(20), TRUE},
        {"start 3 days earlier", S_OK, day(-3 + 0.3 * kSecond), day(7), TRUE},
        {"start 3 days earlier, end an hour short", S_OK, day(-3), day(7 - 1.0 / 24), FALSE},
        {"invalid end", S_OK, day(30), DateTime::invalid(), TRUE},
    };
    project->first = kDay0 + 2;
    project->last = kDay0 + 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project->range_result = c.range;
        EXPECT_EQ(veltax::CPropertiesWnd::CheckProjectDateRange(project.get(), c.start, c.end), c.expected);
    }
    EXPECT_FALSE(veltax::CPropertiesWnd::CheckProjectDateRange(nullptr, day(0), day(1)));
    project->range_result = S_OK;
    project->scale.reset();
    EXPECT_FALSE(veltax::CPropertiesWnd::CheckProjectDateRange(project.get(), day(0), day(30)));
}

TEST_F(PropertyPaneTest, TheProjectCategoryShowsTheSmallProjectsRows)
{
    IPlanwork* project = open_fixture();
    ASSERT_NE(project, nullptr);
    pane_->ShowPane(true);
    pane_->RebuildPropertyList();
    std::vector<std::u16string> groups;
    for (int i = 0; i < pane_->m_wndPropList.GetPropertyCount(); ++i)
        groups.push_back(pane_->m_wndPropList.GetProperty(i)->GetName());
    EXPECT_EQ(groups, (std::vector<std::u16string>{u"基本事項", u"休日設定", u"その他"}));
    const std::map<int, std::u16string> expected = {
        {31, u"小さな現場"}, {32, u"2026年04月01日"}, {33, u"2026年04月30日"}, {34, u"30日間"},  {39, u"除外"},
        {42, u"オン"},       {45, u" 0.00 %"},        {46, u" 0.00 %"},        {47, u" 0.00 %"}, {48, u"サイズ固定"},
    };
    for (const auto& [id, text] : expected)
        EXPECT_EQ(text_of(row(id)), text) << id;
    // The holiday masters offer the template's libraries, the chosen one shown.
    ASSERT_NE(row(37), nullptr);
    ASSERT_NE(row(38), nullptr);
    EXPECT_GT(row(37)->GetOptionCount(), 0);
    EXPECT_GT(row(38)->GetOptionCount(), 0);
    EXPECT_FALSE(text_of(row(37)).empty());
    EXPECT_EQ(row(49)->GetName(), u"画面フォントサイズ(pt)");
    EXPECT_EQ(row(31)->IsAllowEdit(), TRUE);
    EXPECT_EQ(row(34)->IsAllowEdit(), FALSE);
}

TEST_F(PropertyPaneTest, EveryAcceptedEditIsOneUndoStepThatUndoTakesBackAndARefusalRecordsNothing)
{
    IPlanwork* project = open_fixture();
    ASSERT_NE(project, nullptr);
    pane_->RebuildPropertyList();
    ComPtr<IQCmdProc> undo = engine();
    ASSERT_TRUE(undo);
    auto can_undo = [&] {
        LONG can = 0;
        undo->CanUndo(&can);
        return can != 0;
    };
    ASSERT_FALSE(can_undo());

    edit(31, u"新しい現場");
    platform::Bstr name;
    project->get_Name(name.put());
    EXPECT_EQ(name.str(), u"新しい現場");
    ASSERT_TRUE(can_undo());
    // The main frame takes the refresh request, and the pane is built again.
    platform::ui::pump_messages();
    EXPECT_EQ(text_of(row(31)), u"新しい現場");

    // A later end: the term grows by the days added.
    choose_date(33, DateTime(2026, 5, 10, 0, 0, 0));
    platform::ui::pump_messages();
    ComPtr<IQTimeScale> scale;
    project->QueryInterface(IID_IQTimeScale, scale.put_void());
    LONG days = 0;
    scale->get_Days(&days);
    EXPECT_EQ(days, 40);

    // The end before the start is refused with its message, and nothing is recorded.
    const std::u16string before = json_of(project);
    choose_date(33, DateTime(2026, 3, 1, 0, 0, 0));
    ASSERT_FALSE(ui_->boxes.empty());
    EXPECT_EQ(ui_->boxes.back().text, u"設定された日付に異常があるか\nデータが存在するため変更できません");
    EXPECT_EQ(ui_->boxes.back().caption, u"Velta-X");
    EXPECT_EQ(json_of(project), before);
    EXPECT_EQ(text_of(row(33)), u"2026年05月10日");

    // Two undos of the view bring back the end and then the name.
    platform::ui::pump_messages();
    ASSERT_FALSE(veltax::RefreshPending);
    view_->OnEditUndo();
    scale->get_Days(&days);
    EXPECT_EQ(days, 30);
    project->get_Name(name.put());
    EXPECT_EQ(name.str(), u"新しい現場");
    view_->OnEditUndo();
    project->get_Name(name.put());
    EXPECT_EQ(name.str(), u"小さな現場");
    EXPECT_FALSE(can_undo());
}

TEST_F(PropertyPaneTest, TheProjectCategoryRefusesWhatWouldLoseDataAndSwitchesTheScreenFontMode)
{
    auto project = attach_fake();
    give_time_scale(project.get(), 30);
    project->range_result = S_OK;
    project->first = kDay0 + 1;
    project->last = kDay0 + 25;
    project->screen_font = -4;
    pane_->RebuildPropertyList();

    // The scaled screen font: the divisor with its spin.
    ASSERT_NE(row(49), nullptr);
    EXPECT_EQ(text_of(row(48)), u"縮尺倍率");
    EXPECT_EQ(row(49)->GetName(), u"画面フォントサイズ(1/n)");
    EXPECT_EQ(row(49)->GetValue().as_long(), 4);
    EXPECT_EQ(row(49)->GetSpinMin(), 1);
    EXPECT_EQ(row(49)->GetSpinMax(), 10);
    // No critical flag in view mode 1; a total cost of 0 gives 0.
    EXPECT_EQ(row(43), nullptr);
    EXPECT_EQ(text_of(row(45)), u" 0.00 %");

    // A start 6 days later would push the data's last day past the end: refused, nothing written.
    project->calls.clear();
    choose_date(32, DateTime(kDay0 + 6));
    EXPECT_TRUE(project->calls.empty());
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"設定された日付に異常があるか\nデータが存在するため変更できません");
    EXPECT_EQ(text_of(row(32)), DateTime(kDay0).Format(u"%Y年%m月%d日"));
    // 4 days later still fits: one step, then the refresh request.
    choose_date(32, DateTime(kDay0 + 4));
    EXPECT_EQ(project->calls, (DcCalls{"+", "updateTime", "-", "commit"}));
    EXPECT_TRUE(veltax::RefreshPending);
    DATE start = 0;
    project->scale->get_StartDate(&start);
    EXPECT_EQ(start, kDay0 + 4);

    // サイズ固定 sets 12 and renames the size row; the pane's own sink is the sender.
    project->calls.clear();
    edit(48, u"サイズ固定");
    EXPECT_EQ(project->calls, (DcCalls{"+", "ScreenFontSize 12", "-", "commit", "RequestNotify sender -1"}));
    EXPECT_EQ(row(49)->GetName(), u"画面フォントサイズ(pt)");
    EXPECT_EQ(row(49)->GetValue().as_long(), 12);
    EXPECT_EQ(row(49)->GetSpinMax(), 200);

    // A size of 0 is refused and the former size comes back.
    project->calls.clear();
    row(49)->SetValue(platform::Variant(static_cast<SHORT>(0)));
    pane_->OnPropertyChanged(row(49));
    EXPECT_TRUE(project->calls.empty());
    EXPECT_EQ(ui_->boxes.back().text, u"指定範囲外の値を検出しました");
    EXPECT_EQ(row(49)->GetValue().as_long(), 12);
    edit(49, u"20");
    EXPECT_EQ(project->calls, (DcCalls{"+", "ScreenFontSize 20", "-", "commit", "RequestNotify sender -1"}));
}

TEST_F(PropertyPaneTest, TheCriticalFlagAsksAboutOptimisingAndHappyMondayIsAnUndoStep)
{
    auto project = attach_fake();
    give_time_scale(project.get(), 30);
    project->view_mode = 0;
    pane_->RebuildPropertyList();
    // The stand-in has no current layer with a start node: no critical flag to click; its editor
    // still takes the value it is handed.
    EXPECT_EQ(row(43), nullptr);
    const struct {
        const char16_t* text;
        int answer;
        DcCalls calls;
    } cases[] = {
        {u"オン", IDYES, {"+", "IsCritical 1", "IsOptimizeCritical 1", "OnEditOptimize 0", "-", "commit"}},
        {u"オン", IDNO, {"+", "IsCritical 1", "IsOptimizeCritical 0", "OnEditOptimize 0", "-", "commit"}},
        {u"オフ", IDYES, {"+", "IsCritical 0", "OnEditOptimize 0", "-", "commit"}},
    };
    for (const auto& c : cases) {
        project->calls.clear();
        ui_->boxes.clear();
        ui_->answers.push_back(c.answer);
        platform::Variant value(c.text);
        PropertyGridProperty flag(u"クリティカルフラグ", value, u"", 43);
        pane_->OnPropertyChanged(&flag);
        ui_->answers.clear();
        EXPECT_EQ(project->calls, c.calls);
        const bool asked = std::u16string_view(c.text) == u"オン";
        ASSERT_EQ(ui_->boxes.size(), asked ? 1u : 0u);
        if (asked) {
            EXPECT_EQ(ui_->boxes[0].text, u"最初に最短工程を計算しますか？");
        }
    }
    project->calls.clear();
    edit(39, u"適用");
    EXPECT_EQ(project->calls, (DcCalls{"+", "ApplyHappyMonday", "-", "commit"}));
}

// An item whose button tells the grid of a change and then looks at itself again, as the date
// item does after its dialog.
class SelfCheckingItem : public PropertyGridProperty {
public:
    using PropertyGridProperty::PropertyGridProperty;
    bool still_in_grid = false;
    bool* report = nullptr;
    void OnClickButton(POINT) override
    {
        SetButtonPressed(true);
        platform::frame::PropertyGrid* grid = GetGrid();
        grid->OnPropertyChanged(this);
        // The editor's change notice must not have deleted this item.
        *report = grid->FindItemByData(GetData(), TRUE) == this;
        SetButtonPressed(false);
    }
};

TEST_F(PropertyPaneTest, ANoticeWhileAnItemsHandlerRunsRebuildsOnlyAfterIt)
{
    attach_fake();
    bool kept = false;
    int fills = 0;
    pane_->m_categories[0] = {
        [&] {
            ++fills;
            auto group = std::make_unique<PropertyGridProperty>(u"group", 30);
            auto item = std::make_unique<SelfCheckingItem>(u"item", platform::Variant(u"x"), u"", 31);
            item->report = &kept;
            group->AddSubItem(std::move(item));
            pane_->AddGroup(std::move(group));
        },
        // The editor's write makes the project tell its views at once, as a term change does.
        [&](PropertyGridProperty*, int, platform::Variant&) { pane_->m_xPropertyNotifySink.OnChanged(1); }};
    pane_->RebuildPropertyList();
    const int before = fills;
    row(31)->OnClickButton(POINT{0, 0});
    EXPECT_TRUE(kept);
    EXPECT_EQ(fills, before);
    platform::ui::pump_messages();
    EXPECT_EQ(fills, before + 1);
}

TEST_F(PropertyPaneTest, AWeeklyMasterChosenByTitleWritesTheTemplateIndexAndCopiesTheMaster)
{
    IPlanwork* project = open_fixture();
    ASSERT_NE(project, nullptr);
    pane_->RebuildPropertyList();
    ASSERT_EQ(text_of(row(35)), u"29日間");
    edit(37, u"日曜休み");
    platform::ui::pump_messages();
    ComPtr<IProjTemplate> term;
    project->QueryInterface(IID_IProjTemplate, term.put_void());
    ASSERT_TRUE(term);
    SHORT week = -1;
    term->get_WeekMasterID(&week);
    EXPECT_EQ(week, 1);
    EXPECT_EQ(text_of(row(37)), u"日曜休み");
    // The project's own master took the library's Sundays: four fewer working days in April.
    EXPECT_EQ(text_of(row(35)), u"25日間");

    // A title the library does not hold changes nothing.
    const std::u16string before = json_of(project);
    PropertyGridProperty stray(u"週間休日", platform::Variant(u"隔週休み"), u"", 37);
    pane_->OnPropertyChanged(&stray);
    EXPECT_EQ(json_of(project), before);
}

}  // namespace

// A typed line width: tenths of a millimetre cut toward zero, text that is no number reads 0, and
// a width past a line's 16-bit count reads as the largest of its sign (it was converted out of
// range and then cut to 16 bits, as a random width).
TEST(PaneValues, AWidthTypedIntoThePaneReadsAsTenthsWithinALinesRange)
{
    const struct {
        const char16_t* text;
        int tenths;
    } cases[] = {
        {u"0.5 mm", 5},  {u"1.25", 12},        {u"mm", 0},       {u"", 0},
        {u"-0.3 mm", -3}, {u"3276.7 mm", 32767}, {u"-1e12", -32768}, {u"inf", 32767},
        {u"nan", 0},     {u"999999991.5 mm", 32767},
    };
    for (const auto& c : cases)
        EXPECT_EQ(veltax::pane_values::width_from_text(c.text), c.tenths)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
}
