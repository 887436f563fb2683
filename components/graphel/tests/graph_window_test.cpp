// The graph control's window side: its registration, the page list it announces, the property
// frame it opens (with its backup put back on Cancel), its window messages, and the painting of
// the control with its caption on the recording context.
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/registry.h>
#include <platform/testing/when_shown.h>
#include <platform/ui.h>
#include <platform/ui/control_site.h>
#include <platform/ui/insert_object.h>

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QPushButton>
#include <QTabBar>
#include <QWidget>

#include <penline/ids.h>

#include "graph_format.h"
#include "test_util.h"

namespace graphel_test {
namespace {

// These ids go into two different page lists. The drawing page and the two stock pages are
// expected in the list the graph announces, and the two Std64 pages in the list ShowProperty hands
// the frame.
constexpr CLSID kDrawObjPropEx = make_guid("7598CB97-E00C-11D2-80C2-00104B115836");
constexpr CLSID kStd64ColorProp = make_guid("5D196C19-5CC5-465E-BD67-21247C98D5FD");
constexpr CLSID kStd64FontProp = make_guid("18667C73-B079-4F29-8328-BF900CD2FBB6");
constexpr CLSID kStockColorPage = make_guid("7EBDAAE1-8120-11CF-899F-00AA00688B10");
constexpr CLSID kStockFontPage = make_guid("7EBDAAE0-8120-11CF-899F-00AA00688B10");

// Copies the ids out and then frees the array, which GetPages and GetSysPages leave for the caller
// to free. The pElems of the caller's struct dangles afterwards, so each CAUUID may be passed here
// once.
std::vector<CLSID> pages_of(const CAUUID& pages)
{
    std::vector<CLSID> out(pages.pElems, pages.pElems + pages.cElems);
    CoTaskMemFree(pages.pElems);
    return out;
}

TEST_F(GraphTest, TheGraphItsCompanionAndThePagesAreRegisteredTheGraphAsInsertable)
{
    const std::pair<const CLSID*, const char16_t*> classes[] = {
        {&CLSID_QGraph, u"Graphel.QGraph"},
        {&CLSID_QMappedGraph, u"Graphel.QMappedGraph"},
        {&CLSID_QGraphDispProp, u"Graphel.QGraphDispProp"},
        {&CLSID_QGraphDataProp, u"Graphel.QGraphDataProp"},
        {&CLSID_QGraphGageProp, u"Graphel.QGraphGageProp"},
        {&CLSID_QGraphProp, u"Graphel.QGraphProp"},
    };
    // SCOPED_TRACE adds the class id to a failure message, since every class runs through the same
    // checks.
    for (auto [clsid, prog_id] : classes) {
        SCOPED_TRACE(platform::guid_to_string(*clsid));
        ComPtr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void()), S_OK);
        // Starts zeroed, so a failed lookup compares unequal below instead of reading garbage.
        CLSID found{};
        EXPECT_EQ(CLSIDFromProgID(prog_id, &found), S_OK);
        EXPECT_EQ(found, *clsid);
        // The graph and its companion are controls; the other four classes in the table must offer
        // IPropertyPage.
        if (*clsid != CLSID_QGraph && *clsid != CLSID_QMappedGraph) {
            EXPECT_TRUE(object.query<IPropertyPage>());
        }
    }
    EXPECT_TRUE(platform::ui::IsInsertableClass(CLSID_QGraph));
    // The insert chooser offers it: it embeds (an OLE object kept in storage).
    const auto offered = platform::ui::InsertableClasses();
    EXPECT_TRUE(std::any_of(offered.begin(), offered.end(),
                            [](const platform::ui::InsertableClass& c) { return c.clsid == CLSID_QGraph; }));
    EXPECT_FALSE(platform::ui::IsInsertableClass(CLSID_QMappedGraph));
}

TEST_F(GraphTest, TheAnnouncedPagesAreThePropertyMapsPagesInOrderAndEachPropertyFindsItsPage)
{
    auto g = graph();
    // Vector equality compares element by element, so the order counts as well as the content.
    // GetPages and GetSysPages must both give this same list.
    const std::vector<CLSID> expected = {kDrawObjPropEx,       CLSID_QGraphDispProp, CLSID_QLine2Prop,
                                         CLSID_QGraphDataProp, CLSID_QGraphGageProp, kStockColorPage,
                                         kStockFontPage};
    CAUUID pages{};
    ASSERT_EQ(g.query<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
    EXPECT_EQ(pages_of(pages), expected);
    CAUUID sys_pages{};
    // Starts at a value other than 0, so the 0 checked below can only have been written by the
    // call.
    SHORT reserved = 7;
    ASSERT_EQ(g.query<IQSysObj>()->GetSysPages(0, &sys_pages, &reserved), S_OK);
    EXPECT_EQ(pages_of(sys_pages), expected);
    EXPECT_EQ(reserved, 0);

    auto browsing = g.query<IPerPropertyBrowsing>();
    ASSERT_TRUE(browsing);
    // The mapping is many to one: 40, 4, 12 and 13 all lead to the data page. Each page named here
    // is also in the announced list above, so a property browser is not sent to a page the graph
    // does not offer.
    const std::pair<DISPID, const CLSID*> map[] = {
        {39, &CLSID_QGraphDispProp}, {40, &CLSID_QGraphDataProp}, {4, &CLSID_QGraphDataProp},
        {12, &CLSID_QGraphDataProp}, {13, &CLSID_QGraphDataProp}, {5, &CLSID_QGraphGageProp},
        {44, &CLSID_QGraphGageProp}, {8, &kStockColorPage},       {24, &kStockColorPage},
        {17, &kStockFontPage},       {18, &kStockFontPage},
    };
    for (auto [dispid, page] : map) {
        CLSID found{};
        // The dispid is streamed into the message because a failure would otherwise not tell which
        // entry of the map it came from.
        EXPECT_EQ(browsing->MapPropertyToPage(dispid, &found), S_OK) << dispid;
        EXPECT_EQ(found, *page) << dispid;
    }
    CLSID none{};
    EXPECT_EQ(browsing->MapPropertyToPage(2, &none), E_INVALIDARG);  // ResName has no page
}

// What the graph handed the frame, and what the frame answered.
struct FrameCall {
    HWND owner = nullptr;
    std::u16string caption;
    std::vector<CLSID> pages;
    ULONG objects = 0;
    // Set when the first object handed over, asked for IQGraph, is the very pointer the test
    // stored in shown_graph_. A test that leaves shown_graph_ null gets false here, and the same
    // goes for the context flag.
    bool graph_is_object = false;
    bool graph_is_context = false;
    // Holds the text (null) when the frame got a null pointer, so a missing list can be told from
    // an empty one.
    std::u16string colors;
    std::u16string fonts;
};

class GraphFrameTest : public ProjectTest {
protected:
    // The hook is set through a free function and its lambda holds this fixture's pointer. It has
    // to go before the fixture does, or a later ShowProperty would call into a dead object.
    void TearDown() override
    {
        graphel::SetGraphFrameForTests(nullptr);
        ProjectTest::TearDown();
    }
    // The frame replaced by one that records its call, runs `during` (a page's work) and answers
    // `answer`.
    void script_frame(HRESULT answer, std::function<void(IQGraph*)> during = {})
    {
        // The answer and the page's work are captured by value because the hook runs later, inside
        // ShowProperty, when the arguments of script_frame are gone. Calling script_frame again
        // replaces the earlier script, while calls_ keeps growing.
        graphel::SetGraphFrameForTests([this, answer, during](HWND owner, LPCOLESTR caption, IUnknown** objects,
                                                              ULONG count, const CLSID* pages, ULONG page_count,
                                                              IUnknown* context, LPCOLESTR colors, LPCOLESTR fonts) {
            FrameCall call;
            call.owner = owner;
            call.caption = caption;
            // The ids and strings are copied into the record, so tests can read them after
            // ShowProperty has returned and whatever the pointers referred to is gone.
            call.pages.assign(pages, pages + page_count);
            call.objects = count;
            // Both are asked for IQGraph before comparing, because an IUnknown pointer to the same
            // object may have a different address than its IQGraph pointer.
            ComPtr<IQGraph> object, held;
            // The count is looked at first, so an empty object list is recorded as such and not
            // read past its end.
            if (count) objects[0]->QueryInterface(IID_IQGraph, object.put_void());
            if (context) context->QueryInterface(IID_IQGraph, held.put_void());
            call.graph_is_object = object && object.get() == shown_graph_;
            call.graph_is_context = held && held.get() == shown_graph_;
            call.colors = colors ? colors : u"(null)";
            call.fonts = fonts ? fonts : u"(null)";
            // Recorded before the page's work runs, so the entry is already in place if that work
            // fails a check or pumps messages.
            calls_.push_back(call);
            // The work is done on the object the frame was given, not on the test's own pointer.
            // With no object it is skipped, and the checks on the graph's state then show it.
            if (during && object) during(object.get());
            return answer;
        });
    }
    // Gives the graph's state as JSON text. Comparing two such texts covers all that GetJson
    // writes, including properties a test does not read one by one.
    std::u16string json_of(IQGraph* g)
    {
        platform::Bstr text;
        ComPtr<IQGraph>(g).query<IQJson>()->GetJson(text.put());
        return text.str();
    }

    // Compared by address and never called through, so it holds no reference. The test or the
    // derived fixture keeps the graph alive.
    IQGraph* shown_graph_ = nullptr;
    std::vector<FrameCall> calls_;
};

TEST_F(GraphFrameTest, TheFrameGetsTheCaptionThePagesTheGraphAndBothAliasListsOkKeepsThePagesWork)
{
    auto g = attached_graph();
    shown_graph_ = g.get();
    script_frame(S_OK, [](IQGraph* graph) { graph->put_DisplayStyle(kGraphTable); });
    // Not a real window: the scripted frame merely records the handle, and the check is that it
    // arrives unchanged.
    HWND owner = reinterpret_cast<HWND>(0x1234);
    EXPECT_EQ(g->ShowProperty(owner), S_OK);
    ASSERT_EQ(calls_.size(), 1u);
    const FrameCall& call = calls_[0];
    EXPECT_EQ(call.owner, owner);
    EXPECT_EQ(call.caption, u"資源/累積線");
    // This list is not the announced one: it has six pages instead of seven, the line page comes
    // after the gauge page, and the Std64 color and font pages stand where the stock ones were.
    EXPECT_EQ(call.pages, (std::vector<CLSID>{CLSID_QGraphDispProp, CLSID_QGraphDataProp, CLSID_QGraphGageProp,
                                              CLSID_QLine2Prop, kStd64ColorProp, kStd64FontProp}));
    EXPECT_EQ(call.objects, 1u);
    EXPECT_TRUE(call.graph_is_object);
    EXPECT_TRUE(call.graph_is_context);
    // Compared as exact text, so the order of the entries, the order of key and alias and the lack
    // of spaces all count.
    EXPECT_EQ(call.colors, u"[{\"key\":\"Color\",\"alias\":\"グラフ\"},{\"key\":\"LowerLimit\",\"alias\":\"下限\"},"
                           u"{\"key\":\"UpperLimit\",\"alias\":\"上限\"},{\"key\":\"FrameColor\",\"alias\":\"枠線\"}]");
    EXPECT_EQ(call.fonts,
              u"[{\"key\":\"TitleFont\",\"alias\":\"タイトル\"},{\"key\":\"GageFont\",\"alias\":\"目盛\"}]");
    // Both lists are JSON arrays of key and alias.
    for (const std::u16string& list : {call.colors, call.fonts}) {
        // The parser takes UTF-8, hence the conversion, and throws on malformed text, which fails
        // the test.
        const auto parsed = nlohmann::json::parse(platform::utf16_to_utf8(list));
        ASSERT_TRUE(parsed.is_array());
        for (const auto& entry : parsed)
            EXPECT_TRUE(entry.contains("key") && entry.contains("alias"));
    }
    // After S_OK the style the page set must still be there: no backup is put back.
    SHORT style = 0;
    g->get_DisplayStyle(&style);
    EXPECT_EQ(style, kGraphTable);
}

TEST_F(GraphFrameTest, CancelPutsTheStyleBackThroughTheBackupAndRebuildsAFailedFrameChangesNothing)
{
    auto g = attached_graph();
    shown_graph_ = g.get();
    // Set before the snapshot, so the value expected after Cancel does not rest on the graph's
    // default.
    g->put_ContentType(kGraphAmount);
    const std::u16string before = json_of(g.get());
    // S_FALSE is the frame's answer for Cancel. The three changes are made while the frame is
    // open, so ShowProperty has to undo work that already reached the graph.
    script_frame(S_FALSE, [](IQGraph* graph) {
        graph->put_DisplayStyle(kGraphTable);
        graph->put_ContentType(kGraphQuantity);
        graph->put_IsLayerSep(1);
    });
    EXPECT_EQ(g->ShowProperty(nullptr), S_FALSE);
    // No check below expects -1, so a getter that writes nothing is noticed.
    SHORT style = -1, content = -1;
    LONG separate = -1;
    g->get_DisplayStyle(&style);
    g->get_ContentType(&content);
    g->get_IsLayerSep(&separate);
    EXPECT_EQ(style, kGraphHistogram);
    EXPECT_EQ(content, kGraphAmount);
    EXPECT_EQ(separate, 0);
    EXPECT_EQ(json_of(g.get()), before);

    // The frame could not be shown: the answer is its failure and the graph is as it was.
    script_frame(E_FAIL);
    EXPECT_EQ(g->ShowProperty(nullptr), E_FAIL);
    EXPECT_EQ(json_of(g.get()), before);
}

TEST_F(GraphFrameTest, TheRealFrameShowsThePagesUnderTheCaptionAndCancelPutsBackWhatAPageApplied)
{
    auto g = attached_graph();
    std::u16string title;
    std::vector<std::u16string> tabs;
    // No script is set here, so ShowProperty opens the real dialog and does not return until it is
    // closed. The callback that drives it must therefore be in place beforehand. Title and tabs
    // are copied out, to be checked once the dialog is gone.
    platform::testing::when_shown([&](QDialog* d) {
        title = d->windowTitle().toStdU16String();
        if (auto* bar = d->findChild<QTabBar*>(QStringLiteral("221")))
            for (int i = 0; i < bar->count(); ++i)
                tabs.push_back(bar->tabText(i).toStdU16String());
        // On the display page: 累積線, 適用, then キャンセル.
        if (auto* radio = d->findChild<QAbstractButton*>(QStringLiteral("209"))) radio->click();
        // Apply writes the page's choice into the graph while the dialog stays open, which the
        // check below confirms. Cancel then has a change to take back, where a choice that was
        // never applied would prove nothing.
        if (auto* apply = d->findChild<QPushButton*>(QStringLiteral("6"))) apply->click();
        SHORT applied = -1;
        g->get_DisplayStyle(&applied);
        EXPECT_EQ(applied, kGraphCumulative);
        if (auto* cancel = d->findChild<QPushButton*>(QString::number(IDCANCEL))) cancel->click();
    });
    EXPECT_EQ(g->ShowProperty(nullptr), S_FALSE);
    EXPECT_EQ(title, u"資源/累積線のプロパティ");
    // One tab for each of the six pages handed to the frame, in the same order: the line page,
    // fourth in that list, is the fourth tab.
    EXPECT_EQ(tabs, (std::vector<std::u16string>{u"表示", u"レイヤ", u"目盛", u"描画", u"色", u"フォント"}));
    SHORT style = -1;
    g->get_DisplayStyle(&style);
    EXPECT_EQ(style, kGraphHistogram);
}

// ---- the window ----

class GraphWindowTest : public GraphFrameTest {
protected:
    // The order matters: the class is registered before CreateControl looks it up by id, and the
    // host window exists before the control is made its child. An ASSERT that fails here ends the
    // set-up early, and TearDown runs all the same.
    void SetUp() override
    {
        GraphFrameTest::SetUp();
        // The control made by this program's own classes, so that the frame it opens is the
        // test's.
        auto factory = platform::ClassFactory::make(&platform::create_class_instance<graphel::CQGraph>);
        // The cookie is kept because TearDown needs it to revoke the registration.
        ASSERT_EQ(CoRegisterClassObject(CLSID_QGraph, factory.get(), CLSCTX_INPROC_SERVER, 1, &cookie_), S_OK);
        host_ =
            platform::ui::create_window(nullptr, RECT{40, 30, 440, 330}, WS_POPUP | WS_VISIBLE,
                                        [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
        ASSERT_TRUE(host_);
        ASSERT_EQ(
            site_.CreateControl(CLSID_QGraph, u"QGraph Control", WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, host_, 1),
            S_OK);
        control_ = site_.control<IQGraph>();
        ASSERT_TRUE(control_);
        shown_graph_ = control_.get();
        // Delivers the messages left over from creation, so they do not mix with those a test
        // counts or sends.
        platform::ui::pump_messages();
    }
    // Undone from the inside out: the interface pointer first, then the control's window, its
    // host, and the class registration last. The base class then clears the frame hook.
    void TearDown() override
    {
        control_.reset();
        site_.DestroyWindow();
        // The handle may be null, if the set-up stopped early, or already destroyed.
        if (IsWindow(host_)) DestroyWindow(host_);
        platform::ui::pump_messages();
        CoRevokeClassObject(cookie_);
        GraphFrameTest::TearDown();
    }
    // Asks the control itself for its window through IOleWindow. The result is null if the
    // interface is missing or the call gives no window, so tests assert it before sending
    // messages.
    HWND control_window()
    {
        HWND window = nullptr;
        if (auto face = control_.query<IOleWindow>()) face->GetWindow(&window);
        return window;
    }

    // Stands in for the user: menus records the items of each menu shown, and menu_choices queues
    // the answers. It is declared before scoped_ because members are built in that order and
    // scoped_ needs it.
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    DWORD cookie_ = 0;
    HWND host_ = nullptr;
    platform::ui::ControlWindow site_;
    ComPtr<IQGraph> control_;
};

TEST_F(GraphWindowTest, TheMenuDismissedOrChosenStillOpensTheFrameADoubleClickOpensItOwnedByTheWindow)
{
    HWND window = control_window();
    ASSERT_TRUE(window);
    script_frame(S_OK);
    // Dismissed (no choice queued), then chosen.
    EXPECT_EQ(SendMessage(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20)), 0);
    ui_->menu_choices.push_back(32768);
    EXPECT_EQ(SendMessage(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20)), 0);
    ASSERT_EQ(ui_->menus.size(), 2u);
    EXPECT_EQ(ui_->menus[0], (std::vector<std::u16string>{u"プロパティ(&P)"}));
    // One call for each of the two right clicks, so the dismissed menu led to the frame as well.
    EXPECT_EQ(calls_.size(), 2u);

    EXPECT_EQ(SendMessage(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 20)), 0);
    ASSERT_EQ(calls_.size(), 3u);
    // All three calls must name the control's own window as owner, not the host around it.
    for (const FrameCall& call : calls_) {
        EXPECT_EQ(call.owner, window);
        EXPECT_TRUE(call.graph_is_object);
    }
}

TEST_F(GraphWindowTest, DestroyingTheWindowDetachesTheGraph)
{
    ASSERT_EQ(control_->Attach(shown()), S_OK);
    ComPtr<IUnknown> document;
    // Shows that a document is held beforehand; without this the S_FALSE below could come from a
    // graph that was never attached.
    EXPECT_EQ(control_->get_Document(document.put()), S_OK);
    // Emptied so that the last check sees what the second call left there, not the pointer from
    // the first.
    document.reset();
    // Destroys the window alone. control_ still holds the graph object, which is why it can be
    // asked for its document afterwards.
    DestroyWindow(control_window());
    platform::ui::pump_messages();
    EXPECT_EQ(control_->get_Document(document.put()), S_FALSE);
    EXPECT_FALSE(document);
}

// ---- painting ----

class GraphCaptionTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        dc_ = platform::CreateRecordingDC(800, 300);
    }
    void TearDown() override
    {
        DeleteDC(dc_);
        ProjectTest::TearDown();
    }
    // Paints once into an 800 by 200 area and returns the drawing calls as text. Earlier calls are
    // cleared first, so each result belongs to a single paint.
    std::string paint(IQGraph* g)
    {
        platform::ClearRecordedCalls(dc_);
        const RECTL bounds{0, 0, 800, 200};
        platform::ui::ATL_DRAWINFO di;
        di.hdcDraw = dc_;
        di.prcBounds = &bounds;
        EXPECT_EQ(impl(g)->OnDraw(di), S_OK);
        return platform::GetRecordedCalls(dc_);
    }
    HDC dc_ = nullptr;
};

TEST_F(GraphCaptionTest, ADetachedGraphDrawsNothingNotEvenItsBackground)
{
    auto g = graph();
    // The background is switched on so that a fill, if one were drawn without a document, would
    // show up in the record.
    g->put_Background(1);
    EXPECT_EQ(paint(g.get()), "");
}

TEST_F(GraphCaptionTest, TheCaptionNamesTheResourceAndItsTotalByContentType)
{
    auto a = add_act(layer_.get(), 0, 3, 3, 1234567);
    // Gives the activity 5 of resource R. Over its 3 days that makes the 15 expected in the last
    // case, against a plain total of 3 days when no resource is chosen.
    set_extension(a.get(), {{"resources", {{{"name", "R"}, {"volume", 5}}}}});
    auto g = attached_graph();
    struct Case {
        LONG progress;
        SHORT content;
        const char16_t* res_name;
        std::u16string caption;
    };
    // The first case shows that the progress setting wins over the content type: its caption has
    // neither target nor total. The amount is grouped by thousands and carries a yen sign, the day
    // totals are plain numbers.
    const Case cases[] = {
        {1, kGraphAmount, u"<未設定>", u"進捗グラフ"},
        {0, kGraphAmount, u"<未設定>", u"対象：<全作業線>\r\n総費用： ¥1,234,567"},
        {0, kGraphQuantity, u"<未設定>", u"対象：<全作業線>\r\n総日数： 3"},
        {0, kGraphQuantity, u"R", u"対象：R\r\n総日数： 15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::utf16_to_utf8(c.caption));
        // Written straight into the settings of the implementation, while the other values go
        // through the interface.
        impl(g.get())->settings().IsProgress = c.progress;
        g->put_ContentType(c.content);
        // 0 goes with a named resource and 1 with the cases that total over all activities.
        g->put_IsReferenceProj(c.res_name == std::u16string(u"R") ? 0 : 1);
        g->put_ResName(bstr(c.res_name).get());
        EXPECT_EQ(impl(g.get())->CaptionText(), c.caption);
    }
    impl(g.get())->settings().IsProgress = 0;
    // Painted word-wrapped into the strip left of the chart, inset by 2.
    const std::string calls = paint(g.get());
    // The painted bounds are 800 by 200, so an inset of 2 gives a bottom of 198, and the right
    // edge is the row header width less 2. The width is asked from the graph, so the test does not
    // depend on its value.
    const std::string strip = "{2,2," + std::to_string(impl(g.get())->row_header_width() - 2) + ",198}";
    // Searches for the start of the text only, as the caption goes on with a line break and the
    // total. The last case of the loop left R chosen, so R is what gets painted.
    const auto at = calls.find("DrawTextW(\"対象：R");
    ASSERT_NE(at, std::string::npos) << calls;
    // DT_WORDBREAK | DT_NOPREFIX, left and top.
    EXPECT_NE(calls.find(strip + ", 2064)", at), std::string::npos) << calls.substr(at);
}

TEST_F(GraphCaptionTest, ACumulativeLineWithSeparateLayersTotalsTheLayersThatShowThemselves)
{
    add_act(layer_.get(), 0, 3, 3, 1000);
    auto second = add_layer();
    ASSERT_TRUE(second);
    add_act(second.get(), 0, 2, 2, 500);
    auto third = add_layer();
    ASSERT_TRUE(third);
    add_act(third.get(), 1, 2, 1, 20);
    auto g = attached_graph();
    // The third layer takes part in the graph, though the project does not show it.
    third->put_IsShow(0);
    // Index 2 is the third layer, counted from 0. It is on for the graph while its own show flag
    // is off, and the two must be told apart.
    g->put_IsShowLayer(2, 1);
    g->put_ContentType(kGraphAmount);
    g->put_IsLayerSep(1);
    g->put_DisplayStyle(kGraphCumulative);
    // Called after the settings are changed and before layers and caption are read, here and again
    // after the style changes below.
    g->UpdateResourceList();
    ASSERT_EQ(impl(g.get())->layers().size(), 3u);
    // 1000 and 500 make 1,500. The 20 of the third layer is left out although the check above
    // finds a record for it.
    EXPECT_EQ(impl(g.get())->CaptionText(), u"対象：<全作業線>\r\n総費用： ¥1,500");
    // Any other style totals the last layer record alone.
    g->put_DisplayStyle(kGraphHistogram);
    g->UpdateResourceList();
    // Read from the record rather than written as a number, then put through the graph's own
    // formatter, so the check is about which total is used.
    const double last = impl(g.get())->layers().back()->AmountTotal;
    EXPECT_EQ(impl(g.get())->CaptionText(),
              u"対象：<全作業線>\r\n総費用： ¥" + graphel::FormatNumber(last, 0, 0, 0, u"-", u",", u"", u"").text);
}

TEST_F(GraphCaptionTest, TheBackgroundIsFilledFirstWhenAsked)
{
    auto g = attached_graph();
    // rfind with position 0 can match only at the very start of the text, so it works as a
    // starts-with test. Here it says the record does not begin with the fill, and below that it
    // does.
    EXPECT_EQ(paint(g.get()).rfind("FillRect({0,0,800,200}", 0), std::string::npos);
    g->put_Background(1);
    EXPECT_EQ(paint(g.get()).rfind("FillRect({0,0,800,200}", 0), 0u);
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returns false so that the event goes on to the widget, which still paints; the filter just
    // counts.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST(MappedGraphWindow, DataAndViewChangesRepaintTheWindowOtherNoticesDoNot)
{
    // There is no fixture here, so COM is started by hand. The inner block ends the life of the
    // site and the interface pointers before CoUninitialize.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    {
        HWND host =
            platform::ui::create_window(nullptr, RECT{0, 0, 200, 100}, WS_POPUP | WS_VISIBLE,
                                        [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
        platform::ui::ControlWindow site;
        ASSERT_EQ(site.CreateControl(CLSID_QMappedGraph, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, host, 1),
                  S_OK);
        auto sink = site.control<IAdviseSink>();
        ASSERT_TRUE(sink);
        HWND window = nullptr;
        site.control<IOleWindow>()->GetWindow(&window);
        ASSERT_TRUE(window);
        // The window's first paints are delivered before the counter is installed, otherwise they
        // would spoil the count of 0 below.
        platform::ui::pump_messages();
        PaintCounter counter;
        window->widget()->installEventFilter(&counter);
        // Repaints arrive through the message queue, so the count is read after pumping. Read
        // right after the calls, 0 would prove nothing.
        sink->OnSave();
        sink->OnClose();
        platform::ui::pump_messages();
        EXPECT_EQ(counter.paints, 0);
        // Null arguments are enough: the notice itself has to cause the repaint. At least one
        // paint is asked for, not exactly one, because the number delivered is up to the window
        // system.
        sink->OnDataChange(nullptr, nullptr);
        platform::ui::pump_messages();
        EXPECT_GE(counter.paints, 1);
        const int after_data = counter.paints;
        // Compared with the count taken after the data change, so this notice must bring a paint
        // of its own.
        sink->OnViewChange(DVASPECT_CONTENT, -1);
        platform::ui::pump_messages();
        EXPECT_GT(counter.paints, after_data);
        window->widget()->removeEventFilter(&counter);
        // The interface pointer is let go before the control's window is destroyed, as in the
        // fixture above.
        sink.reset();
        site.DestroyWindow();
        DestroyWindow(host);
        platform::ui::pump_messages();
    }
    CoUninitialize();
}

TEST_F(GraphWindowTest, CancelRepaintsTheShownWindowWithTheStyleItHadBefore)
{
    HWND window = control_window();
    ASSERT_TRUE(window);
    ASSERT_EQ(control_->Attach(shown()), S_OK);
    platform::ui::pump_messages();
    PaintCounter counter;
    window->widget()->installEventFilter(&counter);
    // The page's change is painted while the frame is open; Cancel paints once more.
    script_frame(S_FALSE, [](IQGraph* graph) {
        graph->put_DisplayStyle(kGraphTable);
        // Pumping inside the frame delivers the paint for the table style now. Left in the queue,
        // it could be taken for the repaint that Cancel has to cause.
        platform::ui::pump_messages();
    });
    // SendMessage returns after the message is handled, so by then the frame has answered and the
    // style is already back.
    SendMessage(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 20));
    // Taken before pumping, so the check below needs a paint that was still waiting when the frame
    // closed.
    const int during = counter.paints;
    platform::ui::pump_messages();
    EXPECT_GT(counter.paints, during);
    SHORT style = -1;
    control_->get_DisplayStyle(&style);
    EXPECT_EQ(style, kGraphHistogram);
    window->widget()->removeEventFilter(&counter);
}

}  // namespace
}  // namespace graphel_test
