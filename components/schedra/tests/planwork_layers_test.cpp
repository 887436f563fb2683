// Adding, inserting, deleting and hiding layers, copying display settings, print ranges and the
// monthly and weekly print-range generator; each change is one undo step.
#include <chronoruler/ids.h>
#include <chronoruler/iqtimescale.h>
#include <schedra/iprintrange.h>
#include <schedra/iprintranges.h>

#include "planwork_fixture.h"
#include "rostel_stub.h"

namespace schedra_test {
namespace {

using PlanworkLayers = PlanworkFixture;

// The exact entries that one successful change leaves in steps. Whole-vector equality means a
// missing, extra or nested step fails too, so tests call steps.clear() just before the call they
// measure.
const std::vector<std::string> kOneStep = {"+", "-", "commit"};

// A layer that holds data and answers the few members the document asks of it.
class DataLayer final : public platform::ComObject<DataLayer, RostelStub<schedra::ProjLayerNotImpl<IProjLayer>>> {
public:
    // S_FALSE is the answer for a layer with contents; it is what makes DeleteLayer put its
    // question in the deletion test.
    HRESULT IsEmpty() override { return S_FALSE; }
    // The comma expression stores the value first and then yields S_OK as the return value; the
    // other accessors here use the same form.
    HRESULT get_IsShow(LONG* p) override { return *p = show, S_OK; }
    HRESULT put_IsShow(LONG v) override { return show = v, S_OK; }
    HRESULT get_Document(IUnknown** p) override { return *p = nullptr, S_OK; }
    HRESULT put_Document(IUnknown*) override { return S_OK; }
    HRESULT get_Nodes(IUnknown** p) override { return *p = nullptr, S_OK; }
    HRESULT Init(SHORT) override { return S_OK; }
    // Keeps the number the document assigns, so a test can read data->id directly after
    // InsertLayer.
    HRESULT put_LayerID(SHORT v) override { return id = v, S_OK; }
    HRESULT get_LayerID(SHORT* p) override { return *p = id, S_OK; }
    HRESULT put_Name(BSTR) override { return S_OK; }
    LONG show = 1;
    SHORT id = 1;
};

TEST_F(PlanworkLayers, AddedLayersGetFreshIdentifiersAndNamesInOneStepEach)
{
    auto doc = new_document();
    // Resets the dirty flag, so the later check on it reflects the two added layers and not the
    // making of the document.
    clean(doc.get());
    auto first = add_layer(doc.get());
    // Nothing clears steps before this, so the check also requires that steps was still empty when
    // the first layer was added.
    EXPECT_EQ(steps, kOneStep);
    auto second = add_layer(doc.get());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(layer_count(doc.get()), 2);
    SHORT id1 = 0, id2 = 0;
    first->get_LayerID(&id1);
    second->get_LayerID(&id2);
    EXPECT_NE(id1, id2);
    // The number in the name is the layer's own identifier padded to four digits: an identifier of
    // 2 gives レイヤ0002.
    EXPECT_EQ(name_of(second.get()), schedra::FormatNumbers(u"レイヤ%04d", {id2}));
    SHORT text_style = 0, date_format = 0;
    first->get_TextStyle(&text_style);
    first->get_DateFormat(&date_format);
    EXPECT_EQ(text_style, 2);
    EXPECT_EQ(date_format, 7);
    EXPECT_FALSE(dirty(doc.get()));  // adding a layer does not mark the document

    // An inserted layer with an identifier of its own gets a fresh one.
    auto data = DataLayer::make();
    steps.clear();
    EXPECT_EQ(doc->InsertLayer(static_cast<IProjLayer*>(data.get())), S_OK);
    EXPECT_EQ(steps, kOneStep);
    EXPECT_NE(data->id, id1);  // its own identifier was taken: it gets a fresh one
    EXPECT_NE(data->id, id2);
    EXPECT_TRUE(dirty(doc.get()));
    EXPECT_EQ(doc->InsertLayer(nullptr), E_NOINTERFACE);
}

// Stands in for a class's creation function. It nulls the out pointer, as COM expects on failure,
// and returns a distinctive code that the print range test can recognise when AddPrintRange passes
// it on.
HRESULT refuse_creation(IUnknown*, REFIID, void** ppv)
{
    *ppv = nullptr;
    return E_OUTOFMEMORY;
}

// Makes creation fail for layers and print ranges only. The document itself can still be built, so
// AddLayer and AddPrintRange get as far as opening their undo step before they fail.
class PlanworkNoLayerClass : public PlanworkFixture {
protected:
    void register_overrides() override
    {
        register_class(CLSID_ProjLayer, &refuse_creation);
        register_class(CLSID_PrintRange, &refuse_creation);
    }
};

TEST_F(PlanworkNoLayerClass, ALayerOrRangeThatCannotBeMadeRevokesItsStepAndSaysWhy)
{
    auto doc = new_document();
    IUnknown* out = nullptr;
    EXPECT_TRUE(FAILED(doc->AddLayer(0, 2, 7, 1, &out)));
    EXPECT_EQ(out, nullptr);
    // A failed creation still closes its step: "revoke" comes before "commit", and without that
    // pair a half-made change would stay open for the next command to join.
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "revoke", "commit"}));
    steps.clear();
    EXPECT_EQ(doc->AddPrintRange(0, 1, 0, 0, &out), E_OUTOFMEMORY);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "revoke", "commit"}));
    // The refused layer must not leave an empty entry in the list.
    EXPECT_EQ(layer_count(doc.get()), 0);
}

TEST_F(PlanworkLayers, DeletingAskForLayersWithDataAndMovesTheCurrentLayer)
{
    auto doc = new_document();
    auto only = add_layer(doc.get());
    EXPECT_EQ(doc->DeleteLayer(only.get(), 1), S_FALSE);  // the only layer stays, unasked
    EXPECT_TRUE(ui_->boxes.empty());

    auto data = DataLayer::make();
    // One pointer is kept for the insertion and both deletions, so the document is handed the same
    // interface pointer each time.
    IUnknown* data_unk = static_cast<IProjLayer*>(data.get());
    doc->InsertLayer(data_unk);
    auto last = add_layer(doc.get());
    steps.clear();
    // The answer has to be queued before the call, because the message box is answered while
    // DeleteLayer is still running.
    ui_->answers.push_back(IDNO);
    EXPECT_EQ(doc->DeleteLayer(data_unk, 1), S_FALSE);
    // One box in total also confirms that the earlier attempt on the only layer asked nothing.
    // ASSERT stops the test here if the list is empty, since the next lines index it.
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"このレイヤにはデータが存在します\n削除しますか");
    EXPECT_EQ(ui_->boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(layer_count(doc.get()), 3);
    EXPECT_TRUE(steps.empty());  // no undo step for a refusal
    ui_->answers.push_back(IDYES);
    EXPECT_EQ(doc->DeleteLayer(data_unk, 0), S_OK);
    EXPECT_EQ(layer_count(doc.get()), 2);
    EXPECT_EQ(steps, kOneStep);

    // The current last layer gives way to the one before it; the current first to the new first.
    doc->put_CurrentLayer(last.get());
    EXPECT_EQ(doc->DeleteLayer(last.get(), 0), S_OK);
    EXPECT_TRUE(same(current(doc.get()).get(), only.get()));
    // The list is now only, another. With the first one current and deleted there is no layer
    // before it, so the choice falls on the new first.
    auto another = add_layer(doc.get());
    doc->put_CurrentLayer(only.get());
    EXPECT_EQ(doc->DeleteLayer(only.get(), 0), S_OK);
    EXPECT_TRUE(same(current(doc.get()).get(), another.get()));
}

// The file names the current layer by its place in the list: a layer outside the list made
// current for a moment (the selection a copy puts on the clipboard) and the listed one made
// current again leave the project unchanged; another listed layer is a change.
TEST_F(PlanworkLayers, OnlyAnotherListedCurrentLayerChangesTheDocument)
{
    auto doc = new_document();
    auto a = add_layer(doc.get());
    auto b = add_layer(doc.get());
    doc->put_CurrentLayer(a.get());
    clean(doc.get());
    auto outside = DataLayer::make();
    // This layer is never inserted, yet the call succeeds and the getter hands it back: being
    // current does not require being in the list.
    ASSERT_EQ(doc->put_CurrentLayer(static_cast<IProjLayer*>(outside.get())), S_OK);
    EXPECT_TRUE(same(current(doc.get()).get(), static_cast<IProjLayer*>(outside.get())));
    ASSERT_EQ(doc->put_CurrentLayer(a.get()), S_OK);
    EXPECT_FALSE(dirty(doc.get()));

    ASSERT_EQ(doc->put_CurrentLayer(static_cast<IProjLayer*>(outside.get())), S_OK);
    // The comparison is with the last listed current layer, a, and not with the outside one set
    // just before. Passing through an outside layer therefore does not hide the change from a to
    // b.
    ASSERT_EQ(doc->put_CurrentLayer(b.get()), S_OK);
    EXPECT_TRUE(dirty(doc.get()));
    // The flag stays set once raised, so it is reset here to let the move back to a be judged
    // alone.
    clean(doc.get());
    ASSERT_EQ(doc->put_CurrentLayer(a.get()), S_OK);
    EXPECT_TRUE(dirty(doc.get()));
}

TEST_F(PlanworkLayers, HidingTheCurrentLayerMovesOnToTheNextShownOneWrapping)
{
    auto doc = new_document();
    auto a = add_layer(doc.get());
    auto b = add_layer(doc.get());
    auto c = add_layer(doc.get());
    doc->put_CurrentLayer(b.get());
    steps.clear();
    EXPECT_EQ(doc->HideLayer(b.get(), 0), S_OK);
    EXPECT_EQ(steps, kOneStep);
    EXPECT_TRUE(same(current(doc.get()).get(), c.get()));
    EXPECT_EQ(doc->HideLayer(a.get(), 0), S_OK);
    EXPECT_TRUE(same(current(doc.get()).get(), c.get()));  // not the current one: it stays
    EXPECT_EQ(doc->HideLayer(c.get(), 0), S_FALSE);        // the last shown layer stays
    // Now b and c are shown and a is hidden. Hiding c searches on from the end of the list, wraps
    // to a, skips it and stops at b.
    b->put_IsShow(1);
    EXPECT_EQ(doc->HideLayer(c.get(), 0), S_OK);
    EXPECT_TRUE(same(current(doc.get()).get(), b.get()));  // wrapped round past the hidden first
    // Starts at 1 so that the expected 0 can only come from the getter.
    LONG shown = 1;
    c->get_IsShow(&shown);
    EXPECT_EQ(shown, 0);
}

TEST_F(PlanworkLayers, OneLayersDisplaySettingsReachEveryLayer)
{
    auto doc = new_document();
    auto a = add_layer(doc.get());
    auto b = add_layer(doc.get());
    // These values differ from the zeros the results start with, and 3 also differs from the text
    // style of 2 that a new layer has, so a match on b shows a real copy.
    a->put_TextStyle(3);
    a->put_BarHeight1(77);
    a->put_IsBarNet(1);
    steps.clear();
    EXPECT_EQ(doc->SetLayersProperty(a.get(), 0), S_OK);
    EXPECT_EQ(steps, kOneStep);
    SHORT text_style = 0, bar = 0;
    LONG net = 0;
    b->get_TextStyle(&text_style);
    b->get_BarHeight1(&bar);
    b->get_IsBarNet(&net);
    EXPECT_EQ(text_style, 3);
    EXPECT_EQ(bar, 77);
    EXPECT_EQ(net, 1);
    EXPECT_EQ(doc->SetLayersProperty(nullptr, 0), E_NOINTERFACE);
}

// Gives an empty pointer when the document has no collection. range_at and made call through the
// result directly, so they need a document that has one.
ComPtr<IPrintRanges> ranges_of(IPlanwork* doc)
{
    ComPtr<IUnknown> r;
    doc->get_PrintRanges(r.put());
    return r ? r.query<IPrintRanges>() : ComPtr<IPrintRanges>();
}
// The index counts from zero, as the loop in made uses it; an index without an item gives an empty
// pointer.
ComPtr<IPrintRange> range_at(IPlanwork* doc, SHORT index)
{
    ComPtr<IDispatch> item;
    ranges_of(doc)->Item(index, item.put());
    return item ? item.query<IPrintRange>() : ComPtr<IPrintRange>();
}
std::u16string range_name(IPrintRange* range)
{
    platform::Bstr name;
    range->get_Name(name.put());
    // A null BSTR conventionally means an empty string, and building a u16string from a null
    // pointer is undefined, hence the test first.
    return name.get() ? std::u16string(name.get()) : std::u16string();
}

// ---- generation ----

DATE date(int y, int m, int d, double hours = 0)
{
    // Zero filling leaves the time fields at midnight; the hours are added separately below.
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    DATE v = 0;
    SystemTimeToVariantTime(&st, &v);
    // A DATE counts days, with the time of day as the fraction, so 10 hours adds 10/24, about
    // 0.417.
    return v + hours / 24;
}

class PlanworkRanges : public PlanworkFixture {
protected:
    // A document whose time scale runs from 1 December 2023 for a year.
    ComPtr<IPlanwork> project()
    {
        auto doc = new_document();
        auto scale = part(doc.get(), IID_IQTimeScale).query<IQTimeScale>();
        // The scale covers every date the generator tests use, from January to June 2024, so
        // column can look each of them up.
        scale->put_StartDate(date(2023, 12, 1));
        scale->put_EndDate(date(2024, 12, 1));
        return doc;
    }
    // Asks the document's own time scale for the column at a moment, so expected values follow the
    // scale instead of being fixed numbers.
    static LONG column(IPlanwork* doc, DATE d)
    {
        LONG id = 0;
        part(doc, IID_IQTimeScale).query<IQTimeScale>()->GetID(d, 1, &id);
        return id;
    }
    // A copy of one range's values. first and last are the columns printed, while the managed
    // dates bound the period the range is named after; the two differ once neighbouring weeks or
    // months are included.
    struct Made {
        std::u16string name;
        LONG first, last;
        DATE managed_start, managed_end;
    };
    // Reads the ranges in list order, so got[0] in the tests is the first one in the collection.
    static std::vector<Made> made(IPlanwork* doc)
    {
        std::vector<Made> out;
        SHORT n = 0;
        ranges_of(doc)->get_Count(&n);
        for (SHORT i = 0; i < n; ++i) {
            auto r = range_at(doc, i);
            Made m{range_name(r.get()), 0, 0, 0, 0};
            r->get_StartID(&m.first);
            r->get_EndID(&m.last);
            r->get_ManagedStartDate(&m.managed_start);
            r->get_ManagedEndDate(&m.managed_end);
            out.push_back(m);
        }
        return out;
    }
};

TEST_F(PlanworkRanges, PrintRangesAreNumberedAddedAndDeleted)
{
    auto doc = project();
    // Four ranges come first so that the measured one is the fifth and is named with 0005. They
    // also show that the out pointer may be null.
    for (int i = 0; i < 4; ++i)
        doc->AddPrintRange(0, 10, 0, 0, nullptr);
    steps.clear();
    ComPtr<IUnknown> made;
    ASSERT_EQ(doc->AddPrintRange(3, 9, 1, 2, made.put()), S_OK);
    EXPECT_EQ(steps, kOneStep);
    auto range = made.query<IPrintRange>();
    EXPECT_EQ(range_name(range.get()), u"印刷範囲0005");
    LONG start = 0, end = 0;
    range->get_StartID(&start);
    range->get_EndID(&end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 9);

    // Made current first, because the point is what remains after deleting the current range:
    // nothing, whereas deleting the current layer selects a neighbour.
    doc->put_CurrentRange(made.get());
    steps.clear();
    EXPECT_EQ(doc->DeletePrintRange(made.get(), 0), S_OK);
    EXPECT_EQ(steps, kOneStep);
    SHORT count = 0;
    ranges_of(doc.get())->get_Count(&count);
    EXPECT_EQ(count, 4);
    ComPtr<IUnknown> now;
    doc->get_CurrentRange(now.put());
    EXPECT_FALSE(now);
}

TEST_F(PlanworkRanges, MonthsWithEachPairOfFlags)
{
    {
        // Each block builds its own project, so ranges from one pair of flags are not counted in
        // the next.
        auto doc = project();
        doc->put_IsPrevMonth(0);
        doc->put_IsNextMonth(0);
        // 10 January is past the start of its month, so the first window opens on 1 February. The
        // third, April, ends exactly at 1 May.
        ASSERT_EQ(doc->GenerateMonthlyRange(date(2024, 1, 10), date(2024, 5, 1), 0), S_OK);
        auto got = made(doc.get());
        ASSERT_EQ(got.size(), 3u);  // February, March, April: the window ending on the limit is made
        EXPECT_EQ(got[0].name, u"月間(2024年02月)");
        EXPECT_EQ(got[0].first, column(doc.get(), date(2024, 2, 1)));
        // The end column is inclusive: the last one printed is the one just before 1 March begins.
        EXPECT_EQ(got[0].last, column(doc.get(), date(2024, 3, 1)) - 1);
        EXPECT_DOUBLE_EQ(got[0].managed_start, date(2024, 2, 1));
        EXPECT_DOUBLE_EQ(got[0].managed_end, date(2024, 2, 29));
        EXPECT_EQ(got[2].name, u"月間(2024年04月)");
    }
    {
        auto doc = project();
        doc->put_IsPrevMonth(1);
        // With the previous month included, windows run from 1 February to 1 April and from 1
        // March to 1 May. A third would reach 1 June, past the limit, so two are made, named March
        // and April.
        ASSERT_EQ(doc->GenerateMonthlyRange(date(2024, 1, 10), date(2024, 5, 1), 0), S_OK);
        auto got = made(doc.get());
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].name, u"月間(2024年03月)");
        EXPECT_EQ(got[0].first, column(doc.get(), date(2024, 2, 1)));
        EXPECT_DOUBLE_EQ(got[0].managed_start, date(2024, 3, 1));
        EXPECT_DOUBLE_EQ(got[0].managed_end, date(2024, 3, 31));
    }
    {
        auto doc = project();
        doc->put_IsPrevMonth(2);
        doc->put_IsNextMonth(2);
        // The value 2 adds half a month on each side. February's window would have to open on 15
        // January, before the given start, so March is the first month made.
        ASSERT_EQ(doc->GenerateMonthlyRange(date(2024, 2, 1), date(2024, 6, 1), 0), S_OK);
        auto got = made(doc.get());
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0].name, u"月間(2024年03月)");
        EXPECT_EQ(got[0].first, column(doc.get(), date(2024, 2, 15)));
        EXPECT_EQ(got[0].last, column(doc.get(), date(2024, 4, 15)));  // the 15th is included
    }
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(PlanworkRanges, MonthsFromTheFirstAtTenUseThatMoment)
{
    auto doc = project();
    // A start on the first of a month keeps that month instead of moving to the next. The printed
    // columns begin at 10:00, while the managed date drops the time and stays at midnight.
    ASSERT_EQ(doc->GenerateMonthlyRange(date(2024, 3, 1, 10), date(2024, 6, 1), 0), S_OK);
    auto got = made(doc.get());
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].name, u"月間(2024年03月)");
    EXPECT_EQ(got[0].first, column(doc.get(), date(2024, 3, 1, 10)));
    EXPECT_DOUBLE_EQ(got[0].managed_start, date(2024, 3, 1));
}

TEST_F(PlanworkRanges, WeeksWithTheDefaultsSpanThreeWeeksFromSunday)
{
    auto doc = project();
    // Wednesday 3 January 2024 at 10:00: windows start on Sundays at 10:00.
    ASSERT_EQ(doc->GenerateWeeklyRange(date(2024, 1, 3, 10), date(2024, 2, 20), 0), S_OK);
    auto got = made(doc.get());
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].first, column(doc.get(), date(2024, 1, 7, 10)));
    // Three weeks from Sunday 7 January at 10:00 end on 28 January at 10:00; the column before
    // that moment is the last one printed.
    EXPECT_EQ(got[0].last, column(doc.get(), date(2024, 1, 28, 10)) - 1);
    EXPECT_EQ(got[0].name, u"週間(2024年01月14日)");  // the middle week's Sunday
    EXPECT_DOUBLE_EQ(got[0].managed_start, date(2024, 1, 14));
    EXPECT_DOUBLE_EQ(got[0].managed_end, date(2024, 1, 20));
    // Windows advance by one week, not three, so neighbours overlap by two weeks and each middle
    // week gets its own range.
    EXPECT_EQ(got[1].name, u"週間(2024年01月21日)");
}

TEST_F(PlanworkRanges, TooShortAPeriodSaysSoOnceAndSucceeds)
{
    auto doc = project();
    // The first whole month is February, whose window ends on 1 March, after the limit of 20
    // February. No range fits, which is reported in a message and not as a failure code.
    EXPECT_EQ(doc->GenerateMonthlyRange(date(2024, 1, 10), date(2024, 2, 20), 0), S_OK);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"プロジェクトの期間が短いため、\n必要な印刷範囲を設定できませんでした");
    EXPECT_EQ(ui_->boxes[0].type, static_cast<UINT>(MB_OK));
    EXPECT_TRUE(made(doc.get()).empty());
}

}  // namespace
}  // namespace schedra_test
