// The bundled sample as the editor reads it: its calendar holds the national holidays that its
// holiday setting names, and it has the activity font a new project gets, so that an activity can
// be given a font of its own (bold) from it.
#include <chronoruler/iqtimescale.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojobject.h>

#include "doc_fixture.h"
#include "property_pane.h"

namespace {

using platform::ComPtr;
using SampleProject = veltax_test::DocFixture;

constexpr DATE kApril1 = 46113.0;  // 2026-04-01, the sample's first day

// The first activity with a name on the sample's current layer, and another one.
std::pair<ComPtr<IProjObject>, ComPtr<IProjObject>> two_named_activities(IPlanwork* project)
{
    std::pair<ComPtr<IProjObject>, ComPtr<IProjObject>> found;
    ComPtr<IUnknown> layer_unknown, list;
    if (FAILED(project->get_CurrentLayer(layer_unknown.put())) || !layer_unknown) return found;
    auto layer = layer_unknown.query<IProjLayer>();
    if (!layer || FAILED(layer->get_Activities(list.put())) || !list) return found;
    auto acts = list.query<IProjActs>();
    SHORT count = 0;
    if (!acts || FAILED(acts->get_Count(&count))) return found;
    for (SHORT i = 0; i < count && !found.second; ++i) {
        ComPtr<IDispatch> item;
        acts->Item(i, item.put());
        auto act = item ? ComPtr<IUnknown>(item).query<IProjAct>() : ComPtr<IProjAct>();
        platform::Bstr name;
        if (!act || FAILED(act->get_Name(name.put())) || name.view().empty()) continue;
        (found.first ? found.second : found.first) = act.query<IProjObject>();
    }
    return found;
}

TEST_F(SampleProject, ItsCalendarHoldsTheNationalHolidaysOfItsSpan)
{
    auto* doc = open_sample();
    ASSERT_TRUE(doc && doc->m_pPlanwork);
    auto scale = doc->m_pPlanwork.query<IQTimeScale>();
    ASSERT_TRUE(scale);
    LONG happy = 0;
    doc->m_pPlanwork->get_IsHappy(&happy);
    EXPECT_NE(happy, 0);
    // 昭和の日, the five days of Golden Week (5/6 the substitute for 5/3, a Sunday) and 海の日;
    // the days around them are working days (no weekly holidays).
    const struct {
        int offset;
        bool holiday;
    } days[] = {{27, false}, {28, true}, {29, false}, {31, false}, {32, true},  {33, true},
                {34, true},  {35, true}, {36, false}, {110, true}, {111, false}};
    for (const auto& d : days) {
        LONG holiday = -1;
        ASSERT_EQ(scale->get_IsHolidayDateTime(kApril1 + d.offset, &holiday), S_OK);
        EXPECT_EQ(holiday != 0, d.holiday) << "day " << d.offset + 1 << " after March 31";
    }
    DATE end = 0;
    scale->get_EndTime(&end);
    LONG count = 0;
    ASSERT_EQ(scale->GetHolidays(kApril1, end, &count), S_OK);
    EXPECT_EQ(count, 6);
}

TEST_F(SampleProject, AnActivityTakesBoldOnACopyOfTheProjectsFontWhichModifiesTheProjectAndIsSaved)
{
    auto* doc = open_sample();
    ASSERT_TRUE(doc && doc->m_pPlanwork);
    ComPtr<IFontDisp> project_font;
    ASSERT_EQ(doc->m_pPlanwork->get_ActivityFont(project_font.put()), S_OK);
    ASSERT_TRUE(project_font);
    auto [bolded, other] = two_named_activities(doc->m_pPlanwork.get());
    ASSERT_TRUE(bolded && other);
    platform::Bstr face;
    EXPECT_EQ(bolded->get_FontName(face.put()), S_OK);
    EXPECT_FALSE(face.view().empty());
    ASSERT_FALSE(doc->IsModified());
    ASSERT_EQ(bolded->put_FontBold(1), S_OK);
    // The change is the font's alone, yet the project is modified: closing it asks to save.
    EXPECT_TRUE(doc->IsModified());
    LONG bold = 0;
    EXPECT_EQ(bolded->get_FontBold(&bold), S_OK);
    EXPECT_NE(bold, 0);
    EXPECT_EQ(other->get_FontBold(&bold), S_OK);
    EXPECT_EQ(bold, 0) << "the project's font itself was changed";

    ASSERT_TRUE(doc->DoSave(scratch_.file("bold").c_str()));
    EXPECT_FALSE(doc->IsModified());
    doc->OnCloseDocument();
    tmpl_->close_all();
    auto* reopened = static_cast<veltax::CVeltaXDoc*>(tmpl_->OpenDocumentFile(scratch_.file("bold.veltax").c_str()));
    ASSERT_TRUE(reopened && reopened->m_pPlanwork);
    EXPECT_FALSE(reopened->IsModified());
    auto [again, untouched] = two_named_activities(reopened->m_pPlanwork.get());
    ASSERT_TRUE(again && untouched);
    EXPECT_EQ(again->get_FontBold(&bold), S_OK);
    EXPECT_NE(bold, 0);
    EXPECT_EQ(untouched->get_FontBold(&bold), S_OK);
    EXPECT_EQ(bold, 0);
}

// The property pane's progress totals, taken in one walk, are the project's own six totals: the
// sample with progress, costs, workless dummies and activities across holidays spread over it.
TEST_F(SampleProject, TheProgressTotalsOfOneWalkAreTheProjectsOwn)
{
    auto* doc = open_sample();
    ASSERT_TRUE(doc && doc->m_pPlanwork);
    IPlanwork* project = doc->m_pPlanwork.get();
    ComPtr<IUnknown> layer_unknown, list;
    ASSERT_EQ(project->get_CurrentLayer(layer_unknown.put()), S_OK);
    auto layer = layer_unknown.query<IProjLayer>();
    ASSERT_TRUE(layer && SUCCEEDED(layer->get_Activities(list.put())) && list);
    auto acts = list.query<IProjActs>();
    SHORT count = 0;
    ASSERT_TRUE(acts && SUCCEEDED(acts->get_Count(&count)));
    ASSERT_GT(count, 10);
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IDispatch> item;
        acts->Item(i, item.put());
        auto act = item ? ComPtr<IUnknown>(item).query<IProjAct>() : ComPtr<IProjAct>();
        ASSERT_TRUE(act);
        act->put_Ratio(static_cast<SHORT>(i * 37 % 101));
        act->put_Cost(1234.57 * i + 0.1);
        if (i % 5 == 0) {
            act->put_LineStyle(1);
            act->put_Work(0);
        }
        if (i % 7 == 0) act->put_IsAccrossHoliday(1);
    }

    const ProjTotals totals = veltax::ProjectTotalsOf(project);
    LONG term = 0, rated_term = 0, work = 0, rated_work = 0;
    DOUBLE cost = 0, rated_cost = 0;
    project->get_TotalTerm(&term);
    project->get_RatedTerm(&rated_term);
    project->get_TotalWork(&work);
    project->get_RatedWork(&rated_work);
    project->get_TotalCost(&cost);
    project->get_RatedCost(&rated_cost);
    EXPECT_EQ(totals.TotalTerm, term);
    EXPECT_EQ(totals.RatedTerm, rated_term);
    EXPECT_EQ(totals.TotalWork, work);
    EXPECT_EQ(totals.RatedWork, rated_work);
    EXPECT_EQ(totals.TotalCost, cost);
    EXPECT_EQ(totals.RatedCost, rated_cost);
    // The spread reached every total: none of them is a trivial 0.
    EXPECT_GT(rated_term, 0);
    EXPECT_LT(rated_term, term);
    EXPECT_GT(rated_work, 0);
    EXPECT_GT(rated_cost, 0);
    // Without a project (or layers) everything is 0.
    const ProjTotals none = veltax::ProjectTotalsOf(nullptr);
    EXPECT_EQ(none.TotalTerm, 0);
    EXPECT_EQ(none.TotalCost, 0);
}

}  // namespace
