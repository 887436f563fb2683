// The graph's four property pages hosted offscreen over a graph that records every property
// read and write (and hands each on to a real graph attached to a project): what each page reads
// on opening and writes on Apply, in order; clean and dirty reporting; the display page's
// enabling rules and reactions; the unit lists by the time scale; the layer list and its
// buttons; the scale sliders and alignment radios; the combined page's curve mapping.
#include <platform/ui.h>
#include <platform/ui/ime.h>
#include <platform/ui/pagehost.h>

#include <chronoruler/iqtimescale.h>
#include <tablonstore/iqdrawobj.h>

#include "graph_pages.h"
#include "test_util.h"

namespace graphel_test {
namespace {

using graphel::QGraphDataProp;
using graphel::QGraphDispProp;
using graphel::QGraphGageProp;
using graphel::QGraphProp;

// IQGraph over a real graph, noting each read ("Name") and write ("Name=value") in order. It can
// answer as a graph without an XML parser, without a progress master, or placed in a print form.
class RecordingGraph final : public platform::ComObject<RecordingGraph, IQGraph> {
public:
    // The real graph behind the recorder. It has to be set before a page is opened, because the
    // forwarding methods use it without a null check.
    ComPtr<IQGraph> inner;
    // Both logs accumulate until a test clears them, and an entry is added before the call is
    // forwarded, so a write that the real graph refuses still shows up.
    std::vector<std::string> reads, writes;
    // While this is empty the real graph answers; once set, its value is returned instead. The
    // tests use 0 to stand for a missing XML parser.
    std::optional<SHORT> dom_version;
    // Works like dom_version: empty passes the question on, while 0 or 1 fixes the answer whatever
    // the project holds.
    std::optional<LONG> can_progress;
    // Must be set before the page is opened, since the page decides then whether to show the base
    // offset.
    bool in_form = false;

    // Answers for interfaces beyond IQGraph. The pointer given out for IID_IQDrawObj is really an
    // IQGraph pointer, so a caller may test it and release it but must not call drawing methods
    // through it.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        // A print form's draw object: the pages only ask whether there is one.
        if (riid == IID_IQDrawObj && in_form) {
            *ppv = static_cast<IQGraph*>(this);
            // The caller will release the pointer it was given, so COM requires a reference to be
            // added here.
            AddRef();
            return S_OK;
        }
        return platform::ComObject<RecordingGraph, IQGraph>::query_extra_interface(riid, ppv);
    }

    // The IDispatch part is a stub: it reports no type information and refuses late binding, so
    // properties can be reached through the interface's direct methods but not by name.
    HRESULT GetTypeInfoCount(UINT* n) override { return n ? (*n = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

// Generates a logging getter and setter for one property. Values go through long long, so 16-bit,
// 32-bit and colour types all print as plain numbers; a SHORT made from 65535 is logged as -1.
#define RECORDED(T, Name)                                                                                              \
    HRESULT get_##Name(T* v) override                                                                                  \
    {                                                                                                                  \
        reads.push_back(#Name);                                                                                        \
        return inner->get_##Name(v);                                                                                   \
    }                                                                                                                  \
    HRESULT put_##Name(T v) override                                                                                   \
    {                                                                                                                  \
        writes.push_back(std::string(#Name "=") + std::to_string(static_cast<long long>(v)));                          \
        return inner->put_##Name(v);                                                                                   \
    }
    // The order of this list has no effect, because the generated methods override virtual
    // functions whose places IQGraph has already fixed.
    RECORDED(LONG, IsReferenceProj)
    RECORDED(SHORT, CurveGage)
    RECORDED(SHORT, CurveGageAlign)
    RECORDED(SHORT, CurveID)
    RECORDED(OLE_COLOR, Color)
    RECORDED(OLE_COLOR, LowerLimit)
    RECORDED(OLE_COLOR, UpperLimit)
    RECORDED(LONG, LowerLimitValue)
    RECORDED(LONG, UpperLimitValue)
    RECORDED(LONG, IsPrinting)
    RECORDED(OLE_COLOR, LineColor)
    RECORDED(LONG, IsMapped)
    RECORDED(LONG, Background)
    RECORDED(SHORT, DateLine)
    RECORDED(SHORT, SumUnit)
    RECORDED(OLE_COLOR, FrameColor)
    RECORDED(LONG, IsLinkVelta)
    RECORDED(LONG, IsLinkDateLine)
    RECORDED(SHORT, DocVersion)
    RECORDED(LONG, IsCalOffset)
    RECORDED(LONG, IsLayerSep)
    RECORDED(LONG, IsSumLate)
    RECORDED(LONG, IsShowValue)
    RECORDED(LONG, IsShowDateLine)
    RECORDED(LONG, IsShowUpperLimit)
    RECORDED(LONG, IsShowLowerLimit)
    RECORDED(SHORT, DisplayStyle)
    RECORDED(SHORT, ContentType)
    RECORDED(LONG, IsShowCurveGage)
    RECORDED(LONG, IsShowDataGage)
    RECORDED(SHORT, DataGage)
    RECORDED(SHORT, DataGageAlign)
    RECORDED(SHORT, VeltaDateLine)
    RECORDED(LONG, IsProgress)
    RECORDED(SHORT, BaseOffset)
    RECORDED(LONG, Semapho)
#undef RECORDED

    HRESULT Init() override
    {
        // Passed on without a log entry, like the other plain forwards below, so the expected
        // lists in the tests say nothing about such calls.
        return inner->Init();
    }
    HRESULT get_ResName(BSTR* v) override
    {
        reads.push_back("ResName");
        return inner->get_ResName(v);
    }
    HRESULT put_ResName(BSTR v) override
    {
        // A null BSTR counts as an empty string and is logged as "ResName=" with nothing after it.
        writes.push_back("ResName=" + platform::utf16_to_utf8(v ? platform::bstr_view(v) : std::u16string_view()));
        return inner->put_ResName(v);
    }
    HRESULT SetExtent(SHORT w, SHORT h) override
    {
        return inner->SetExtent(w, h);
    }
    HRESULT ShowProperty(HWND h) override
    {
        return inner->ShowProperty(h);
    }
    HRESULT get_ResCount(SHORT* v) override
    {
        return inner->get_ResCount(v);
    }
    HRESULT get_ResNames(SHORT i, BSTR* v) override
    {
        return inner->get_ResNames(i, v);
    }
    HRESULT get_TitleFont(IFontDisp** v) override
    {
        return inner->get_TitleFont(v);
    }
    HRESULT put_TitleFont(IFontDisp* v) override
    {
        return inner->put_TitleFont(v);
    }
    HRESULT get_GageFont(IFontDisp** v) override
    {
        return inner->get_GageFont(v);
    }
    HRESULT put_GageFont(IFontDisp* v) override
    {
        return inner->put_GageFont(v);
    }
    HRESULT Attach(IUnknown* d) override
    {
        return inner->Attach(d);
    }
    HRESULT Detach() override
    {
        return inner->Detach();
    }
    HRESULT get_DOMVersion(SHORT* v) override
    {
        reads.push_back("DOMVersion");
        // The comma expression stores the fixed answer and then returns S_OK, leaving the real
        // graph unasked. The read has been logged by then, so the expected order is the same
        // either way.
        if (dom_version) return *v = *dom_version, S_OK;
        return inner->get_DOMVersion(v);
    }
    HRESULT UpdateResourceList() override
    {
        return inner->UpdateResourceList();
    }
    HRESULT get_Document(IUnknown** v) override
    {
        return inner->get_Document(v);
    }
    HRESULT get_MaxLayer(SHORT* v) override
    {
        return inner->get_MaxLayer(v);
    }
    HRESULT GetLayerInfo(SHORT i, BSTR* n, LONG* s) override
    {
        return inner->GetLayerInfo(i, n, s);
    }
    HRESULT get_IsShowLayer(SHORT i, LONG* v) override
    {
        // Reading a layer's visibility is not logged, although writing it is. That is why the
        // layer page can have an empty list of expected reads.
        return inner->get_IsShowLayer(i, v);
    }
    HRESULT put_IsShowLayer(SHORT i, LONG v) override
    {
        // The layer index becomes part of the name, so showing the second layer is logged as
        // "IsShowLayer(1)=1".
        writes.push_back("IsShowLayer(" + std::to_string(i) + ")=" + std::to_string(v));
        return inner->put_IsShowLayer(i, v);
    }
    HRESULT get_CanVisualizeProgress(LONG* v) override
    {
        reads.push_back("CanVisualizeProgress");
        if (can_progress) return *v = *can_progress, S_OK;
        return inner->get_CanVisualizeProgress(v);
    }
};

using Names = std::vector<std::string>;

// The property names of a log, without values.
Names names(const std::vector<std::string>& log)
{
    Names out;
    // Cuts at the first equals sign, so "Background=1" becomes "Background"; an entry without one
    // is kept whole, because find then gives npos.
    for (const std::string& entry : log)
        out.push_back(entry.substr(0, entry.find('=')));
    return out;
}

// Imitates a control's notification: identifier in the low word, code in the high word, control
// handle in lParam. SendMessage returns after the page has handled it, so a test can check the
// result at once.
void command(platform::ui::Dialog& page, int id, WORD code)
{
    SendMessage(page.hwnd(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                reinterpret_cast<LPARAM>(page.GetDlgItem(id)));
}

// Flips the box before notifying, because setting a check in code sends no BN_CLICKED and the
// page's handler has to find the new state. Push buttons have no check to flip, so tests send them
// a bare command.
void click(platform::ui::Dialog& page, int id)
{
    page.CheckDlgButton(id, page.IsDlgButtonChecked(id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    command(page, id, BN_CLICKED);
}

// Clears the other buttons from first to last, checks the chosen one and then notifies the page.
// The two bounds must span the whole group, or an old choice would stay checked.
void click_radio(platform::ui::Dialog& page, int first, int last, int id)
{
    page.CheckRadioButton(first, last, id);
    command(page, id, BN_CLICKED);
}

// CB_SETCURSEL changes the selection silently, so the notification that a user's choice would
// cause is sent by hand. The index counts from 0.
void choose(platform::ui::Dialog& page, int id, int index)
{
    page.SendDlgItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(index));
    command(page, id, CBN_SELCHANGE);
}

bool enabled(const platform::ui::Dialog& page, int id)
{
    return IsWindowEnabled(page.GetDlgItem(id));
}

bool checked(const platform::ui::Dialog& page, int id)
{
    return page.IsDlgButtonChecked(id) == BST_CHECKED;
}

// Puts a recorder between the pages and an attached graph. Pages are handed the recorder alone,
// while tests prepare and inspect state through graph_, which leaves no trace in the logs.
class GraphPagesTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        graph_ = attached_graph();
        recorder_ = RecordingGraph::make();
        recorder_->inner = graph_;
    }
    void TearDown() override
    {
        // The page is closed while its host, the recorder and the project still exist; the host
        // and the recorder then go before the project is torn down.
        if (host_) host_->close_page();
        host_.reset();
        recorder_.reset();
        ProjectTest::TearDown();
    }
    // Opens a page of the given type on the recorder and returns it for access to its controls.
    // Settings are read while opening, so a test must prepare the graph beforehand. A page left
    // open by an earlier call is closed first.
    template <typename P> ComPtr<P> open()
    {
        // A new host for each page, so that its status log is the page's own.
        if (host_) host_->close_page();
        host_ = std::make_unique<platform::ui::PropertyPageHost>();
        host_->resize(640, 480);
        // IsWindowVisible is true for a control when its parents are visible too, so the
        // visibility checks depend on the host being shown.
        host_->show();
        auto page = P::make();
        IUnknown* objects[] = {static_cast<IQGraph*>(recorder_.get())};
        EXPECT_EQ(host_->set_page(page.get(), objects, 1), S_OK);
        return page;
    }
    // Returns a copy of what this one Apply wrote. The log is emptied first, so earlier writes
    // cannot mix in, and a clean page gives an empty list while still answering S_OK.
    std::vector<std::string> apply()
    {
        recorder_->writes.clear();
        EXPECT_EQ(host_->apply(), S_OK);
        return recorder_->writes;
    }

    // Declared ahead of scoped_, which is built from it; members are initialised in order of
    // declaration and destroyed in reverse.
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    std::unique_ptr<platform::ui::PropertyPageHost> host_;
    ComPtr<IQGraph> graph_;
    ComPtr<RecordingGraph> recorder_;
};

TEST_F(GraphPagesTest, EachPageReadsItsPropertiesOnOpeningAndReportsClean)
{
    struct Case {
        const char* page;
        Names reads;
    };
    const Case cases[] = {
        {"disp", {"IsReferenceProj",      "IsSumLate",        "ResName",     "LowerLimitValue", "UpperLimitValue",
                  "IsShowLowerLimit",     "IsShowUpperLimit", "IsMapped",    "IsCalOffset",     "IsLayerSep",
                  "Background",           "DisplayStyle",     "ContentType", "IsShowValue",     "IsShowDateLine",
                  "IsLinkVelta",          "IsLinkDateLine",   "DateLine",    "SumUnit",         "IsProgress",
                  "CanVisualizeProgress", "BaseOffset",       "DOMVersion"}},
        {"gage", {"CurveGage", "CurveGageAlign", "DataGage", "DataGageAlign", "IsShowCurveGage", "IsShowDataGage"}},
        {"prop",
         {"DOMVersion", "IsReferenceProj", "IsMapped", "IsCalOffset", "IsLayerSep", "IsSumLate", "Background",
          "IsLinkVelta", "IsLinkDateLine", "ResName", "LowerLimitValue", "UpperLimitValue", "CurveID", "CurveGage",
          "CurveGageAlign", "DateLine", "SumUnit"}},
        {"data", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // The cases share one recorder, so the reads of the page before have to be dropped. The
        // writes are left to build up, which means a write by an earlier page would show in later
        // cases too.
        recorder_->reads.clear();
        const std::string page = c.page;
        // The page is a template argument and cannot be picked from the table at run time, so its
        // name selects the matching call.
        if (page == "disp") open<QGraphDispProp>();
        if (page == "gage") open<QGraphGageProp>();
        if (page == "prop") open<QGraphProp>();
        if (page == "data") open<QGraphDataProp>();
        EXPECT_EQ(recorder_->reads, c.reads);
        // Filling the controls while opening must not count as an edit: a single clean report is
        // expected and no dirty one.
        EXPECT_EQ(host_->status_log(), (std::vector<DWORD>{PROPPAGESTATUS_CLEAN}));
        EXPECT_TRUE(recorder_->writes.empty());
        host_->close_page();
    }
}

TEST_F(GraphPagesTest, TheDisplayPageTurnsDirtyOnceAndAppliesInItsOrderThenReportsClean)
{
    auto page = open<QGraphDispProp>();
    click_radio(*page, QGraphDispProp::kCumulative, QGraphDispProp::kTable, QGraphDispProp::kHistogram);
    click(*page, QGraphDispProp::kBackground);
    // There were two edits but one dirty report, so a page that is already dirty does not report
    // it again.
    EXPECT_EQ(host_->status_log(), (std::vector<DWORD>{PROPPAGESTATUS_CLEAN, PROPPAGESTATUS_DIRTY}));
    const auto writes = apply();
    // Apply writes the page's settings whether or not their controls were touched, and the
    // sequence is compared exactly. IsProgress is read on opening but is absent from this list.
    EXPECT_EQ(names(writes),
              (Names{"IsMapped",    "IsCalOffset",     "IsLayerSep",      "Background",       "DisplayStyle",
                     "ContentType", "IsShowValue",     "IsShowDateLine",  "IsLinkVelta",      "IsLinkDateLine",
                     "DateLine",    "SumUnit",         "IsReferenceProj", "IsSumLate",        "BaseOffset",
                     "ResName",     "LowerLimitValue", "UpperLimitValue", "IsShowLowerLimit", "IsShowUpperLimit"}));
    // The positions below come from the order checked above: Background is entry 3, DisplayStyle 4
    // and ResName 15. A change in that order moves them.
    EXPECT_EQ(writes[3], "Background=1");
    EXPECT_EQ(writes[4], "DisplayStyle=1");
    EXPECT_EQ(writes[15], "ResName=<未設定>");
    EXPECT_EQ(host_->status_log().back(), static_cast<DWORD>(PROPPAGESTATUS_CLEAN));
    // Clean again: a second Apply writes nothing.
    EXPECT_TRUE(apply().empty());
    SHORT style = 0;
    // Asks the real graph rather than the recorder, to show that the logged write got through.
    graph_->get_DisplayStyle(&style);
    EXPECT_EQ(style, kGraphHistogram);
}

TEST_F(GraphPagesTest, TheDisplayPageEnablesItsControlsByStyleContentAndProgress)
{
    using P = QGraphDispProp;
    recorder_->can_progress = 1;
    // Both links are switched off because a linked unit list is locked, which would hide the
    // effect of style and content.
    graph_->put_IsLinkVelta(0);
    graph_->put_IsLinkDateLine(0);
    graph_->put_IsReferenceProj(0);
    auto page = open<P>();
    // The two lists name the controls that must be enabled and disabled in a state. A control in
    // neither list goes unchecked for that state.
    struct Case {
        int style;
        int content;
        bool progress;
        std::vector<int> on, off;
    };
    // Taken together: limits belong to a quantity histogram, the value display to the cumulative
    // line, and the cumulative unit to the line and the table. Layer separation goes with both
    // charts but not the table. Progress locks nearly everything except the value display.
    const Case cases[] = {
        {P::kCumulative,
         P::kQuantity,
         false,
         {P::kSumUnit, P::kLinkDateLine, P::kShowValue, P::kLayerSep, P::kSumLate, P::kDateLine},
         {P::kShowUpper, P::kUpperEdit, P::kShowLower, P::kLowerSpin}},
        {P::kHistogram,
         P::kQuantity,
         false,
         {P::kShowUpper, P::kShowLower, P::kLayerSep, P::kSumLate},
         {P::kSumUnit, P::kLinkDateLine, P::kShowValue, P::kUpperEdit, P::kLowerEdit}},
        {P::kHistogram, P::kAmount, false, {P::kLayerSep}, {P::kShowUpper, P::kShowLower, P::kSumLate}},
        {P::kTable,
         P::kQuantity,
         false,
         {P::kSumUnit, P::kLinkDateLine},
         {P::kShowValue, P::kLayerSep, P::kShowUpper, P::kLowerEdit}},
        {P::kCumulative,
         P::kQuantity,
         true,
         {P::kShowValue, P::kProgress},
         {P::kCumulative, P::kHistogram, P::kTable, P::kResourceCheck, P::kShowDateLine, P::kDateLine, P::kSumUnit,
          P::kResource, P::kSumLate, P::kLinkDateLine, P::kLinkVelta, P::kLayerSep, P::kShowUpper, P::kLowerEdit}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + "/" + std::to_string(c.content) + "/" + std::to_string(c.progress));
        // The cases run on one page, one after another, so style and content are set anew in each.
        // They come before the progress box, which disables the style buttons once it is checked.
        click_radio(*page, P::kCumulative, P::kTable, c.style);
        click_radio(*page, P::kQuantity, P::kAmount, c.content);
        // click toggles, so the box is touched just when its state differs from the wanted one.
        if (checked(*page, P::kProgress) != c.progress) click(*page, P::kProgress);
        for (int id : c.on)
            EXPECT_TRUE(enabled(*page, id)) << id;
        for (int id : c.off)
            EXPECT_FALSE(enabled(*page, id)) << id;
    }
    // The limit boxes follow their check boxes on a quantity histogram.
    click(*page, P::kProgress);
    // The last case left the cumulative style selected, so the histogram has to be chosen again
    // before the limit boxes become available.
    click_radio(*page, P::kCumulative, P::kTable, P::kHistogram);
    click_radio(*page, P::kQuantity, P::kAmount, P::kQuantity);
    click(*page, P::kShowUpper);
    EXPECT_TRUE(enabled(*page, P::kUpperEdit));
    EXPECT_TRUE(enabled(*page, P::kUpperSpin));
    // The lower limit's own box is still unchecked, so its edit field stays disabled: the two
    // limits are independent.
    EXPECT_FALSE(enabled(*page, P::kLowerEdit));
    host_->close_page();

    // Without a progress master "実績" is neither shown nor enabled.
    recorder_->can_progress = 0;
    page = open<P>();
    EXPECT_FALSE(enabled(*page, P::kProgress));
    EXPECT_FALSE(IsWindowVisible(page->GetDlgItem(P::kProgress)));
    // This test neither applies nor clears the log, so the check covers both openings: hiding the
    // box must not switch progress off in the graph.
    EXPECT_EQ(std::count(recorder_->writes.begin(), recorder_->writes.end(), "IsProgress=0"), 0);
}

TEST_F(GraphPagesTest, TheUnitListsFollowTheTimeScaleOnTheDisplayPageAndHoldAllKindsOnTheCombinedPage)
{
    auto scale = doc_.query<IQTimeScale>();
    ASSERT_TRUE(scale);
    // Pairs a time unit with the length of the display page's lists. With unit 1 they hold 13
    // kinds, while the combined page still offers all 14.
    for (auto [unit, kinds] : {std::pair<SHORT, int>{0, 12}, {1, 13}, {2, 14}}) {
        SCOPED_TRACE(unit);
        // The unit is changed before the pages are opened, so that their lists are filled for the
        // new scale.
        scale->put_TimeUnit(unit);
        auto disp = open<QGraphDispProp>();
        EXPECT_EQ(disp->SendDlgItemMessage(QGraphDispProp::kDateLine, CB_GETCOUNT), kinds);
        EXPECT_EQ(disp->SendDlgItemMessage(QGraphDispProp::kSumUnit, CB_GETCOUNT), kinds);
        host_->close_page();
        auto prop = open<QGraphProp>();
        EXPECT_EQ(prop->SendDlgItemMessage(QGraphProp::kDateLine, CB_GETCOUNT), 14);
        host_->close_page();
    }
    scale->put_TimeUnit(0);
    EXPECT_EQ(graphel::UnitKindCount(0), 12);
}

TEST_F(GraphPagesTest, TheLinkBoxesCopyTheirUnits)
{
    using P = QGraphDispProp;
    graph_->put_IsLinkVelta(0);
    graph_->put_IsLinkDateLine(0);
    graph_->put_VeltaDateLine(9);  // the project's date line 1: 累積日
    auto page = open<P>();
    choose(*page, P::kDateLine, 2);  // 月
    choose(*page, P::kSumUnit, 7);   // 日
    click(*page, P::kLinkDateLine);  // 区切線と連動: the cumulative unit becomes the separator's
    // The cumulative unit was 7 and takes over the separator's 2. It is disabled from then on,
    // because the separator decides it.
    EXPECT_EQ(page->SendDlgItemMessage(P::kSumUnit, CB_GETCURSEL), 2);
    EXPECT_FALSE(enabled(*page, P::kSumUnit));
    // A table normally leaves the cumulative unit selectable, as the enabling test shows, so this
    // proves that the link outranks the style.
    click_radio(*page, P::kCumulative, P::kTable, P::kTable);
    EXPECT_FALSE(enabled(*page, P::kSumUnit));
    choose(*page, P::kDateLine, 5);  // the cumulative unit follows the separator
    EXPECT_EQ(page->SendDlgItemMessage(P::kSumUnit, CB_GETCURSEL), 5);

    // 日付線１と連動: the separator becomes the project's date line 1, and the cumulative unit with it.
    SHORT velta = 0;
    graph_->get_VeltaDateLine(&velta);
    // Makes sure that the project kept the 9 written earlier; the checks that follow would mean
    // little with some other value.
    ASSERT_EQ(velta, 9);
    click(*page, P::kLinkVelta);
    // The copy passes down a chain: the project's 9 goes to the separator and, as that link is
    // still checked, on to the cumulative unit. List positions equal the stored values, so Apply
    // writes "DateLine=9" and "SumUnit=9".
    EXPECT_EQ(page->SendDlgItemMessage(P::kDateLine, CB_GETCURSEL), velta);
    EXPECT_EQ(page->SendDlgItemMessage(P::kSumUnit, CB_GETCURSEL), velta);
    EXPECT_FALSE(enabled(*page, P::kDateLine));
    const auto writes = apply();
    EXPECT_NE(std::find(writes.begin(), writes.end(), "DateLine=" + std::to_string(velta)), writes.end());
    EXPECT_NE(std::find(writes.begin(), writes.end(), "SumUnit=" + std::to_string(velta)), writes.end());
    EXPECT_NE(std::find(writes.begin(), writes.end(), "IsLinkVelta=1"), writes.end());
}

TEST_F(GraphPagesTest, WithoutAnXmlParserTheResourceBoxIsUncheckedAndApplyingWritesReferenceProject)
{
    recorder_->dom_version = 0;
    // With 0 the graph draws on a named resource, so an unchecked resource box below can come from
    // nothing but the missing parser.
    graph_->put_IsReferenceProj(0);
    auto page = open<QGraphDispProp>();
    EXPECT_FALSE(checked(*page, QGraphDispProp::kResourceCheck));
    EXPECT_FALSE(enabled(*page, QGraphDispProp::kResource));
    // An unrelated edit is needed because a clean page writes nothing on Apply.
    click(*page, QGraphDispProp::kBackground);
    const auto writes = apply();
    // The stored flag is the opposite of the resource box: unchecked box, value 1.
    EXPECT_NE(std::find(writes.begin(), writes.end(), "IsReferenceProj=1"), writes.end());
    host_->close_page();

    // The combined page cannot offer ＶＥＬＴＡ参照 either.
    auto combined = open<QGraphProp>();
    // The recorder still reports no parser, and the Apply above has written 1 to the real graph,
    // so this page starts from the project reference and keeps it locked.
    EXPECT_TRUE(checked(*combined, QGraphProp::kReference));
    EXPECT_FALSE(enabled(*combined, QGraphProp::kReference));
}

TEST_F(GraphPagesTest, TheBaseOffsetIsOfferedOnlyInAPrintForm)
{
    using P = QGraphDispProp;
    auto page = open<P>();
    EXPECT_FALSE(IsWindowVisible(page->GetDlgItem(P::kBaseOffset)));
    EXPECT_FALSE(IsWindowVisible(page->GetDlgItem(P::kBaseOffsetLabel)));
    host_->close_page();

    // From here on the recorder answers the query for IQDrawObj, which is how the page tells that
    // it is in a print form.
    recorder_->in_form = true;
    page = open<P>();
    EXPECT_TRUE(IsWindowVisible(page->GetDlgItem(P::kBaseOffset)));
    ASSERT_EQ(page->SendDlgItemMessage(P::kBaseOffset, CB_GETCOUNT), 8);
    // The list position is the value itself, so entry 3 of the positions 0 to 7 is written as
    // "BaseOffset=3".
    choose(*page, P::kBaseOffset, 3);
    const auto writes = apply();
    EXPECT_NE(std::find(writes.begin(), writes.end(), "BaseOffset=3"), writes.end());
}

TEST_F(GraphPagesTest, TheLayerListShowsAnAddedLayerAndItsButtonsSetTheChecks)
{
    using P = QGraphDataProp;
    auto second = add_layer();
    ASSERT_TRUE(second);
    // Hiding the second layer in the project makes the two rows differ, so the checks can tell the
    // project's state from all shown or all hidden.
    second->put_IsShow(0);
    // The layer was added after the graph had been attached, so the graph is told to refresh
    // before the page reads its layers.
    graph_->UpdateResourceList();
    auto page = open<P>();
    ASSERT_EQ(page->SendDlgItemMessage(P::kList, LVM_GETITEMCOUNT), 2);
    // The list view keeps a row's check box as a state image number in bits 12 to 15, where 1 is
    // unchecked and 2 checked. A state of 0x2000 shifted right by 12 gives 2.
    const auto checks = [&] {
        std::vector<bool> out;
        for (int i = 0; i < 2; ++i) {
            const auto state =
                page->SendDlgItemMessage(P::kList, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK);
            out.push_back(((static_cast<UINT>(state) & LVIS_STATEIMAGEMASK) >> 12) == 2);
        }
        return out;
    };
    EXPECT_EQ(checks(), (std::vector<bool>{true, false}));
    EXPECT_EQ(host_->status_log(), (std::vector<DWORD>{PROPPAGESTATUS_CLEAN}));

    // Push buttons have no check state, so the bare command is sent instead of click.
    command(*page, P::kShowAll, BN_CLICKED);
    EXPECT_EQ(checks(), (std::vector<bool>{true, true}));
    EXPECT_EQ(host_->status_log().back(), static_cast<DWORD>(PROPPAGESTATUS_DIRTY));
    command(*page, P::kHideAll, BN_CLICKED);
    EXPECT_EQ(checks(), (std::vector<bool>{false, false}));
    // Goes back to the project's own visibility, in which the first layer is shown and the second
    // hidden.
    command(*page, P::kProjectShow, BN_CLICKED);
    EXPECT_EQ(checks(), (std::vector<bool>{true, false}));
    command(*page, P::kShowAll, BN_CLICKED);
    // The layers are written in index order, including the first, which was visible from the
    // start.
    EXPECT_EQ(apply(), (std::vector<std::string>{"IsShowLayer(0)=1", "IsShowLayer(1)=1"}));
    LONG shown = 0;
    graph_->get_IsShowLayer(1, &shown);
    EXPECT_EQ(shown, 1);
}

TEST_F(GraphPagesTest, AnActivatedLayerRowTogglesItsCheckAndTheResourceBoxOpensTheInputMethod)
{
    auto page = open<QGraphDataProp>();
    const auto first_checked = [&] {
        const auto state = page->SendDlgItemMessage(QGraphDataProp::kList, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK);
        return ((static_cast<UINT>(state) & LVIS_STATEIMAGEMASK) >> 12) == 2;
    };
    // The starting state is remembered rather than assumed, so the test holds whichever way the
    // row begins.
    const bool before = first_checked();
    NMITEMACTIVATE activate{};
    activate.hdr.hwndFrom = page->GetDlgItem(QGraphDataProp::kList);
    activate.hdr.idFrom = QGraphDataProp::kList;
    activate.hdr.code = static_cast<UINT>(-114);  // an item activated
    activate.iItem = 0;
    activate.uNewState = 0x3;  // selected and focused, but not the activation's full state: ignored
    SendMessage(page->hwnd(), WM_NOTIFY, QGraphDataProp::kList, reinterpret_cast<LPARAM>(&activate));
    EXPECT_EQ(first_checked(), before);
    // The same two bits as before plus 0x404; with this state the row toggles.
    activate.uNewState = 0x407;
    SendMessage(page->hwnd(), WM_NOTIFY, QGraphDataProp::kList, reinterpret_cast<LPARAM>(&activate));
    EXPECT_EQ(first_checked(), !before);
    EXPECT_EQ(host_->status_log().back(), static_cast<DWORD>(PROPPAGESTATUS_DIRTY));

    // The resource name is typed in Japanese, the limits in digits.
    auto display = open<QGraphDispProp>();
    // Tells whether the input method is open for a control. A context obtained from a window has
    // to be released to that window, and a control without one counts as closed.
    const auto open_status = [&](int id) {
        HWND box = display->GetDlgItem(id);
        HIMC context = ImmGetContext(box);
        const bool on = context && ImmGetOpenStatus(context);
        if (context) ImmReleaseContext(box, context);
        return on;
    };
    command(*display, QGraphDispProp::kResource, CBN_SETFOCUS);
    EXPECT_TRUE(open_status(QGraphDispProp::kResource));
    command(*display, QGraphDispProp::kUpperEdit, EN_SETFOCUS);
    EXPECT_FALSE(open_status(QGraphDispProp::kUpperEdit));
    // Focus alone changes nothing.
    EXPECT_EQ(host_->status_log(), (std::vector<DWORD>{PROPPAGESTATUS_CLEAN}));
}

TEST_F(GraphPagesTest, TheScalePageMapsSlidersAndRadiosAndWritesNoAlignmentWhenNoneIsChecked)
{
    using P = QGraphGageProp;
    graph_->put_IsShowCurveGage(1);
    graph_->put_IsShowDataGage(0);
    // The five values are set before opening: curve scale shown at 2 with alignment 0, data scale
    // hidden with alignment 5.
    graph_->put_CurveGage(2);
    graph_->put_CurveGageAlign(0);
    graph_->put_DataGageAlign(5);
    auto page = open<P>();
    // The slider runs in the opposite direction to the setting: a scale of 2 stands at -2, and the
    // -5 set further down is written as 5.
    EXPECT_EQ(page->SendDlgItemMessage(P::kCurveSlider, TBM_GETPOS), -2);
    // The curve group starts at 214 and the data group at 226, with the same layout. Alignment 0
    // is the fourth button, 214 + 3 = 217, and alignment 5 is the third, 226 + 2 = 228.
    EXPECT_TRUE(checked(*page, 217));  // 枠外上
    EXPECT_TRUE(checked(*page, 228));  // 枠内下
    EXPECT_TRUE(enabled(*page, P::kCurveSlider));
    EXPECT_FALSE(enabled(*page, P::kDataSlider));
    EXPECT_FALSE(enabled(*page, 226));

    click(*page, P::kShowData);
    EXPECT_TRUE(enabled(*page, P::kDataSlider));
    // Moving the slider by message sends no notification; the page is already dirty from the click
    // above, so Apply still picks up the new position.
    page->SendDlgItemMessage(P::kDataSlider, TBM_SETPOS, TRUE, -5);
    for (int id = P::kCurveFirst; id <= P::kCurveLast; ++id)
        page->CheckDlgButton(id, BST_UNCHECKED);
    EXPECT_EQ(apply(), (std::vector<std::string>{"CurveGage=2", "CurveGageAlign=-1", "DataGage=5", "DataGageAlign=5",
                                                 "IsShowCurveGage=1", "IsShowDataGage=1"}));
    // 65535 as a 16-bit value, refused by the graph, which keeps its alignment.
    SHORT align = -1;
    // align starts at -1, so a read that stored nothing could not pass for the expected 0.
    graph_->get_CurveGageAlign(&align);
    EXPECT_EQ(align, 0);

    // Values 0 to 2 map to the second three buttons and 3 to 5 to the first three. The
    // out-of-range 9 falls back to 215, the button of value 4.
    const std::pair<SHORT, int> radios[] = {{0, 217}, {1, 218}, {2, 219}, {3, 214}, {4, 215}, {5, 216}, {9, 215}};
    for (auto [value, radio] : radios) {
        EXPECT_EQ(graphel::AlignRadio(214, value), radio) << value;
        // The way back is checked for 0 to 5 alone, because 9 shares its button with 4 and cannot
        // be recovered.
        if (value <= 5) {
            EXPECT_EQ(graphel::AlignOfRadio(214, radio), value);
        }
    }
    // With no button checked the identifier is 0, and the result is 65535, which as a SHORT is the
    // -1 seen in the log above.
    EXPECT_EQ(graphel::AlignOfRadio(226, 0), static_cast<SHORT>(65535));
}

TEST_F(GraphPagesTest, TheCombinedPageMapsTheCurveIdentifierBothWaysAndAppliesInItsOrder)
{
    using P = QGraphProp;
    // Two identifiers lead to each pair of buttons, for example 4 and 10 both to an amount
    // histogram.
    const std::pair<SHORT, std::pair<int, int>> reads[] = {
        {1, {P::kCumulative, P::kQuantity}}, {5, {P::kCumulative, P::kQuantity}}, {2, {P::kCumulative, P::kAmount}},
        {6, {P::kCumulative, P::kAmount}},   {4, {P::kHistogram, P::kAmount}},    {10, {P::kHistogram, P::kAmount}},
        {9, {P::kHistogram, P::kQuantity}},  {14, {P::kHistogram, P::kQuantity}},
    };
    for (auto [curve, radios] : reads) {
        SCOPED_TRACE(curve);
        // Identifiers that the graph refuses, or stores as something else, are skipped, so the
        // page is tested just with those the graph really keeps.
        if (FAILED(graph_->put_CurveID(curve))) continue;
        SHORT stored = 0;
        graph_->get_CurveID(&stored);
        if (stored != curve) continue;
        auto page = open<P>();
        EXPECT_TRUE(checked(*page, radios.first));
        EXPECT_TRUE(checked(*page, radios.second));
        host_->close_page();
    }
    // Writing is narrower than reading: a pair of buttons gives one identifier, so choosing the
    // amount histogram writes 10 and not 4.
    const std::tuple<int, int, std::string> writes[] = {{P::kCumulative, P::kQuantity, "CurveID=1"},
                                                        {P::kCumulative, P::kAmount, "CurveID=2"},
                                                        {P::kHistogram, P::kQuantity, "CurveID=9"},
                                                        {P::kHistogram, P::kAmount, "CurveID=10"}};
    for (const auto& [style, content, expected] : writes) {
        SCOPED_TRACE(expected);
        auto page = open<P>();
        // The style group ends at the histogram here, as the combined page is driven without a
        // table style.
        click_radio(*page, P::kCumulative, P::kHistogram, style);
        click_radio(*page, P::kQuantity, P::kAmount, content);
        const auto written = apply();
        // The order differs from the display page's: the project reference comes first, and the
        // links and units come last, after the curve settings.
        EXPECT_EQ(names(written),
                  (Names{"IsReferenceProj", "IsMapped", "IsCalOffset", "IsLayerSep", "IsSumLate", "Background",
                         "ResName", "LowerLimitValue", "UpperLimitValue", "CurveID", "CurveGage", "CurveGageAlign",
                         "IsLinkVelta", "IsLinkDateLine", "DateLine", "SumUnit"}));
        EXPECT_NE(std::find(written.begin(), written.end(), expected), written.end());
        host_->close_page();
    }
    // A choice in a unit list alone leaves the page clean.
    auto page = open<P>();
    // On the display page a choice in the base offset list is enough for Apply to write; here a
    // unit choice gives no dirty report.
    choose(*page, P::kDateLine, 3);
    EXPECT_EQ(host_->status_log(), (std::vector<DWORD>{PROPPAGESTATUS_CLEAN}));
}

}  // namespace
}  // namespace graphel_test
