// The document's property display, offscreen through the stock frame with stand-in pages: the
// pages and caption of every mode, Cancel and a frame that cannot be shown putting the backup
// back (the print form only for the page set-up modes), OK applying the term record, and the
// holiday-master mode.
#include <common/json_face.h>

#include <calrest/ids.h>
#include <calrest/iwmaster.h>
#include <chronoruler/iqtimescale.h>
#include <penline/ids.h>
#include <penline/iqrect2.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprintrange.h>
#include <spanset/iprojtemplate.h>

#include <algorithm>

#include "host_form_fakes.h"
#include "layers_prop.h"
#include "print_ranges_prop.h"
#include "property_display_fakes.h"
#include "velta_page_setup_prop.h"

namespace schedra_test {
namespace {

using platform::testing::when_shown;

// A whole DATE is midnight of its day, so adding n gives the day n later: a term of 100 days runs
// from this value to this value plus 99.
constexpr DATE kDisplayStart = 46023.0;  // 2026-01-01

// Each test builds a project with document(), may put hooks into DisplayPageScript, and calls
// show() with a step that presses a button in the frame. It then compares the returned HRESULT,
// the pages and caption recorded while the frame was up, and the undo log in steps.
class DisplayTest : public HostFormFixture {
protected:
    void register_overrides() override
    {
        register_display_pages([this](REFCLSID clsid, platform::ClassCreator make) { register_class(clsid, make); });
    }
    void SetUp() override
    {
        HostFormFixture::SetUp();
        // The script is static and would carry a hook or a refused page from one test into the
        // next, so it is reset on both sides of a test.
        DisplayPageScript::reset();
    }
    void TearDown() override
    {
        // The hooks go before the base fixture takes its state down, so none of them is still set
        // during that teardown.
        DisplayPageScript::reset();
        HostFormFixture::TearDown();
    }
    // A document with a print form and a term of 100 days.
    ComPtr<IPlanwork> document()
    {
        auto doc = new_document();
        // The item document with its root, so that the project has a complete backup form.
        part(doc.get(), IID_IRostelDocument).query<IRostelDocument>()->Init(0);
        auto meta = bind_form(doc.get());
        add_word(meta->sysquote.get(), 1, 1, u"作成者", u"%s", u"担当", 1);
        // A term with holiday masters of its own, which the document takes over with the scale.
        auto scale = part(doc.get(), IID_IQTimeScale).query<IQTimeScale>();
        ComPtr<IUnknown> week, year;
        CoCreateInstance(CLSID_WMaster, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, week.put_void());
        CoCreateInstance(CLSID_YMaster, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, year.put_void());
        EXPECT_EQ(scale->CreateFromDays(kDisplayStart, 100, year.get(), week.get(), 0, 1), S_OK);
        EXPECT_EQ(doc->put_TimeScale(scale.get()), S_OK);
        doc->NotifyChanged();  // the sheet follows the new term
        doc->put_Name(bstr("工程A").get());
        // Building the document writes to the log as well. Clearing it last lets a test compare
        // the log from its first entry without counting the set-up.
        steps.clear();
        return doc;
    }
    // Shows mode `mode`, and in the frame runs `step`, which presses a button.
    HRESULT show(IPlanwork* doc, SHORT mode, const std::function<void(QDialog*)>& step)
    {
        shown_tabs.clear();
        shown_caption.clear();
        // The hook must be in place before ShowProperty, which returns only after the frame has
        // closed. Inside it the tabs and the caption are read before the step runs, because the
        // step presses the button that ends the frame. With both members cleared first, a frame
        // that never appears leaves them empty instead of holding the values of an earlier call.
        when_shown([&, step](QDialog* d) {
            shown_tabs = display_tabs(d);
            shown_caption = d->windowTitle().toStdU16String();
            step(d);
        });
        return doc->ShowProperty(nullptr, mode);
    }
    // The id is captured by value because the returned function runs later, from inside the frame,
    // when this call has long returned.
    static std::function<void(QDialog*)> pressing(int id)
    {
        return [id](QDialog* d) { display_press(d, id); };
    }
    static LONG left_column(IPlanwork* doc)
    {
        // No valid column is -1, so a call that fails to write its result shows up as a failed
        // comparison.
        LONG left = -1;
        part(doc, IID_IQSheetDC).query<IQSheetDC>()->get_LeftColumn(FALSE, &left);
        return left;
    }

    // The paper width of the document's print form.
    static LONG form_paper(IPlanwork* doc)
    {
        // The form is asked of the document again on each call, so the width read belongs to the
        // form the document holds now and not to one that a caller fetched before the frame was
        // shown.
        ComPtr<IUnknown> form;
        impl(doc)->get_Form(form.put());
        return form_paper_width(form.get());
    }
    static std::u16string name_of(IPlanwork* doc)
    {
        platform::Bstr name;
        doc->get_Name(name.put());
        return name.str();
    }
    // The project's own steps: restoring a backup also gives the item document (whose undo engine
    // records into the same log) its content back, which it records after them.
    std::vector<std::string> first_steps(std::size_t n) const
    {
        // The min keeps the end iterator inside the log. With two entries and n = 3 the result has
        // two elements, so the comparison with three expected entries fails cleanly instead of
        // reading past the end.
        return std::vector<std::string>(steps.begin(),
                                        steps.begin() + static_cast<std::ptrdiff_t>(std::min(n, steps.size())));
    }
    std::vector<std::u16string> shown_tabs;
    std::u16string shown_caption;
};

// One document serves all the modes in turn. As each frame is cancelled, a mode whose Cancel left
// something behind could disturb the ones after it.
TEST_F(DisplayTest, EveryModeShowsItsPagesUnderItsCaption)
{
    auto doc = document();
    using V = std::vector<std::u16string>;
    const std::u16string project = u"プロジェクト";
    const struct {
        SHORT mode;
        std::u16string caption;
        V tabs;
    } cases[] = {
        {0, project, {u"ProjNewProp", u"SubItemsProp", u"QSysquoteProp"}},
        {1, project, {u"PrintRangesProp", u"QSysquoteProp", u"色", u"フォント"}},
        {2, project, {u"QDrawObjPropEx", u"QCalSetProp", u"RostelFieldSetProp", u"QSysquoteProp", u"色", u"フォント"}},
        {3,
         project,
         {u"ProjNewProp", u"SubItemsProp", u"QCalSetProp", u"RostelFieldSetProp", u"ProjLayersProp2",
          u"PrintRangesProp", u"QSysquoteProp", u"色", u"フォント"}},
        {4, project, {u"ProjLayersProp2"}},
        {5, project, {u"PrintRangesProp"}},
        {6, project, {u"QCalSetProp", u"RostelFieldSetProp", u"QSysquoteProp", u"PrintRangesProp"}},
        {7, u"印刷ページ", {u"VeltaPageSetupProp"}},
        {8, project, {u"WMasterProp", u"YMasterProp"}},
        {9, project, {u"ProjNewProp", u"VeltaSysNew", u"QSysquoteProp"}},
        {10, u"プロジェクトカテゴリ", {u"ProjNewProp"}},
        {11, u"書式カテゴリ", {u"VeltaPageSetupProp", u"QSysquoteProp", u"PrintRangesProp"}},
        {12, u"レイヤカテゴリ", {u"ProjLayersProp2"}},
        {13, u"項目カテゴリ", {u"RostelFieldSetProp"}},
        {14, u"カレンダーカテゴリ", {u"QCalSetProp"}},
        {15, u"タイトル", {u"HeadingSubProp", u"HeadingDataProp", u"RostelFieldSetProp", u"色", u"フォント"}},
        {16, u"項目域", {u"HeadingSubProp", u"HeadingDataProp", u"QLine2Prop", u"色", u"フォント"}},
        {20, project, {u"ProjNewProp", u"VeltaSysNew", u"QSysquoteProp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The log is emptied for each mode, because first_steps reads from its front and would
        // otherwise keep finding the entries of mode 0.
        steps.clear();
        EXPECT_EQ(show(doc.get(), c.mode, pressing(IDCANCEL)), S_FALSE);
        // The table holds the part of the caption that differs and the suffix is added here: mode
        // 7 expects 印刷ページのプロパティ.
        EXPECT_EQ(shown_caption, c.caption + u"のプロパティ");  // the frame names what it shows
        EXPECT_EQ(shown_tabs, c.tabs);
        EXPECT_EQ(first_steps(3), (std::vector<std::string>{"+", "revoke", "commit"}));
    }
}

// Name and paper are both changed behind the frame. The name must come back in all four modes, but
// the paper returns to 2970 only in 7 and 11, the two whose frames contain VeltaPageSetupProp. In
// 5 and 13 the width of 1000 written by the page stays.
TEST_F(DisplayTest, CancelPutsTheBackupBackAndTheFormOnlyForThePageSetUp)
{
    auto doc = document();
    // The pages rename the project and change the print form's paper before the user cancels.
    DisplayPageScript::on_show = [](const std::u16string&, IUnknown* object) {
        ComPtr<IPlanwork> plan;
        object->QueryInterface(IID_IPlanwork, plan.put_void());
        plan->put_Name(platform::Bstr(u"変更").get());
        ComPtr<IUnknown> form;
        plan->get_Form(form.put());
        form_face(form.get())->put_PaperWidth(1000);
    };
    const struct {
        SHORT mode;
        LONG paper_after;
    } cases[] = {{7, 2970}, {11, 2970}, {5, 1000}, {13, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ComPtr<IUnknown> form;
        impl(doc.get())->get_Form(form.put());
        // The width is set again in each round because mode 5 leaves 1000 behind. Without this,
        // mode 13 would find its expected 1000 already there, whether or not its page had written
        // anything.
        form_face(form.get())->put_PaperWidth(2970);
        EXPECT_EQ(show(doc.get(), c.mode, pressing(IDCANCEL)), S_FALSE);
        EXPECT_EQ(name_of(doc.get()), u"工程A");
        EXPECT_EQ(form_paper(doc.get()), c.paper_after);
    }
    EXPECT_TRUE(ui_->boxes.empty());
}

// Mode 9 normally has three pages. Refusing the middle one must drop that page alone: the other
// two keep their order and the frame still opens and can be cancelled.
TEST_F(DisplayTest, APageThatRefusesTheDocumentIsLeftOut)
{
    auto doc = document();
    DisplayPageScript::refuse = u"VeltaSysNew";
    EXPECT_EQ(show(doc.get(), 9, pressing(IDCANCEL)), S_FALSE);
    EXPECT_EQ(shown_tabs, (std::vector<std::u16string>{u"ProjNewProp", u"QSysquoteProp"}));
}

// Mode 4 has a single page, so refusing it leaves nothing to show. The caller gets E_FAIL, which
// tells this apart from the S_FALSE of a pressed Cancel, yet the log and the project's name end up
// just as they do after a cancel.
TEST_F(DisplayTest, AFrameWithoutAnyPageCountsAsCancel)
{
    auto doc = document();
    DisplayPageScript::refuse = u"ProjLayersProp2";
    DisplayPageScript::on_show = [](const std::u16string&, IUnknown* object) {
        ComPtr<IPlanwork> plan;
        object->QueryInterface(IID_IPlanwork, plan.put_void());
        plan->put_Name(platform::Bstr(u"変更").get());
    };
    EXPECT_EQ(doc->ShowProperty(nullptr, 4), E_FAIL);  // its only page refuses the document
    EXPECT_EQ(first_steps(3), (std::vector<std::string>{"+", "revoke", "commit"}));
    EXPECT_EQ(name_of(doc.get()), u"工程A");
}

// The stock colour and font pages list the project's text colours and fonts.
TEST_F(DisplayTest, TheStockPagesListTheProjectsTextColoursAndFonts)
{
    auto doc = document();
    std::vector<std::u16string> colours, fonts;
    // Reads the list box of the page in front. The object name is the control id, which more than
    // one page can use, so hidden widgets are skipped and the caller has to switch to the wanted
    // tab first.
    const auto rows = [](QDialog* d) {
        std::vector<std::u16string> out;
        for (QWidget* w : d->findChildren<QWidget*>(QStringLiteral("202"))) {
            if (!w->isVisible()) continue;
            HWND list = platform::ui::window_from_widget(w);
            // The count stays signed: if the control answered LB_ERR, which is -1, the loop would
            // not run at all.
            const auto n = SendMessage(list, LB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < n; ++i) {
                const auto len = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
                // LB_GETTEXTLEN leaves out the terminator but LB_GETTEXT writes it, so the buffer
                // is one unit longer and is cut back afterwards. CalFont has 7 units, is read into
                // 8 and is stored as 7.
                std::u16string text(static_cast<std::size_t>(len) + 1, u'\0');
                SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
                text.resize(static_cast<std::size_t>(len));
                out.push_back(text);
            }
        }
        return out;
    };
    EXPECT_EQ(show(doc.get(), 1,
                   [&](QDialog* d) {
                       auto* tabs = d->findChild<QTabBar*>(QStringLiteral("221"));
                       // Mode 1 shows PrintRangesProp, QSysquoteProp, 色 and フォント, so the colour
                       // page has index 2 and the font page index 3. Both lists are read before
                       // the button is pressed, while their windows still exist.
                       tabs->setCurrentIndex(2);
                       colours = rows(d);
                       tabs->setCurrentIndex(3);
                       fonts = rows(d);
                       display_press(d, IDCANCEL);
                   }),
              S_FALSE);
    EXPECT_EQ(colours, (std::vector<std::u16string>{u"ActivityFontColor", u"CalFontColor", u"ItemFontColor"}));
    EXPECT_EQ(fonts, (std::vector<std::u16string>{u"ActivityFont", u"CalFont", u"ItemFont"}));
}

// A term shortened from 100 to 50 days must pull in whatever pointed past its new end. The print
// range 10 to 95 ends at 49, the index of the last remaining day, whereas the left column goes
// from 90 to 50, the number of units.
TEST_F(DisplayTest, OkAppliesTheTermRecordAndKeepsTheNetworkInside)
{
    auto doc = document();
    ComPtr<IUnknown> range;
    ASSERT_EQ(doc->AddPrintRange(10, 95, 0, 0, range.put()), S_OK);
    // The sheet is given 100 columns before it is scrolled to 90. The assertion after it makes
    // sure the scroll took effect, since otherwise the later check for 50 would not show that the
    // column had been moved back.
    part(doc.get(), IID_IQSheetDC).query<IQSheetDC>()->put_Columns(FALSE, 100);
    part(doc.get(), IID_IQSheetDC).query<IQSheetDC>()->put_LeftColumn(FALSE, 90);
    ASSERT_EQ(left_column(doc.get()), 90);
    steps.clear();
    // The term page shortens the term to 50 days and names the project anew.
    DisplayPageScript::apply = [](const std::u16string& page, IUnknown* object) {
        if (page != u"ProjNewProp") return;
        ComPtr<IProjTemplate> term;
        object->QueryInterface(IID_IProjTemplate, term.put_void());
        // The end date is the last day of the term and counts as part of it: start plus 49 gives
        // 50 units.
        term->put_EndDate(kDisplayStart + 49);
        term->put_Name(platform::Bstr(u"工程B").get());
        term->put_IsDirty(TRUE);
    };
    ASSERT_EQ(show(doc.get(), 10, pressing(IDOK)), S_OK);
    LONG units = 0;
    part(doc.get(), IID_IQTimeScale).query<IQTimeScale>()->get_Units(&units);
    EXPECT_EQ(units, 50);
    EXPECT_EQ(left_column(doc.get()), 50);
    LONG end = 0;
    range.query<IPrintRange>()->get_EndID(&end);
    EXPECT_EQ(end, 49);
    platform::Bstr name;
    doc->get_Name(name.put());
    EXPECT_EQ(name.view(), u"工程B");
    // OK closes its step without a revoke. Changing the term ends the log with "full", as the page
    // set-up does in mode 7, while the layer and holiday-master frames end with "commit".
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "full"}));

    // The page set-up keeps the project's name, whatever the term record holds.
    DisplayPageScript::apply = [](const std::u16string&, IUnknown* object) {
        ComPtr<IProjTemplate> term;
        object->QueryInterface(IID_IProjTemplate, term.put_void());
        term->put_Name(platform::Bstr(u"工程C").get());
    };
    ASSERT_EQ(show(doc.get(), 7, pressing(IDOK)), S_OK);
    doc->get_Name(name.put());
    EXPECT_EQ(name.view(), u"工程B");
}

TEST_F(DisplayTest, LayerPagesCopyTheCurrentLayersLineStyle)
{
    auto doc = document();
    ComPtr<IUnknown> layer, box;
    ASSERT_EQ(doc->AddLayer(0, 2, 7, 1, layer.put()), S_OK);
    doc->put_CurrentLayer(layer.get());
    ASSERT_EQ(CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, box.put_void()), S_OK);
    layer.query<IProjLayer>()->put_DrawAttribute(0, box.get());
    // The box is dropped and fetched again so that the style is set on the object the layer hands
    // out. The test then holds whether the layer keeps the box it was given or one of its own.
    box = nullptr;
    layer.query<IProjLayer>()->get_DrawAttribute(0, box.put());
    ASSERT_TRUE(box);
    box.query<IQRect2>()->put_LineStyle(3);
    steps.clear();
    ASSERT_EQ(show(doc.get(), 12, pressing(IDOK)), S_OK);
    SHORT style = -1;
    doc->get_DefLineStyle(&style);
    EXPECT_EQ(style, 3);
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "commit"}));
}

// The view is compared by date and not by column number, because a column stands for a different
// day once holiday columns are shown or hidden. The date of column 20 is therefore read after the
// holidays are hidden, and again through the left column as it is after OK.
TEST_F(DisplayTest, HiddenHolidayColumnsStayHiddenWithTheFirstVisibleDate)
{
    auto doc = document();
    auto sheet = part(doc.get(), IID_IQSheetDC).query<IQSheetDC>();
    auto scale = part(doc.get(), IID_IQTimeScale).query<IQTimeScale>();
    doc->put_IsShowHoliday(0);
    sheet->put_Columns(FALSE, 80);
    sheet->put_LeftColumn(FALSE, 20);
    DATE first = 0;
    scale->GetTime(20, FALSE, &first);
    ASSERT_EQ(show(doc.get(), 5, pressing(IDOK)), S_OK);
    LONG shown = -1;
    doc->get_IsShowHoliday(&shown);
    EXPECT_EQ(shown, 0);
    DATE after = 0;
    scale->GetTime(left_column(doc.get()), FALSE, &after);
    EXPECT_EQ(after, first);
}

TEST_F(DisplayTest, HolidayMastersAreGivenTheirTextBackOnCancel)
{
    auto doc = document();
    auto week = part(part(doc.get(), IID_IWMaster).get(), IID_IQJson).query<IQJson>();
    ASSERT_TRUE(week);
    platform::Bstr before;
    // The master is compared through its JSON text, taken before the frame opens and again after
    // Cancel, so a change to any value that the text carries would be noticed.
    week->GetJson(before.put());
    // The weekly page makes Sunday a working day.
    DisplayPageScript::on_show = [](const std::u16string& page, IUnknown* object) {
        if (page != u"WMasterProp") return;
        ComPtr<IUnknown> unk;
        object->QueryInterface(IID_IWMaster, unk.put_void());
        ComPtr<IQJson> master = part(unk.get(), IID_IQJson).query<IQJson>();
        platform::Bstr text;
        master->GetJson(text.put());
        std::u16string changed(text.view());
        // The first 1 in the text is turned into 0, which keeps the length and the JSON form
        // intact. The check for npos prevents a write outside the string.
        const auto at = changed.find(u"1");
        if (at != std::u16string::npos) changed[at] = u'0';
        master->SetJson(platform::Bstr(changed).get());
    };
    EXPECT_EQ(show(doc.get(), 8, pressing(IDCANCEL)), S_FALSE);
    platform::Bstr after;
    week->GetJson(after.put());
    EXPECT_EQ(after.view(), before.view());
    EXPECT_EQ(first_steps(3), (std::vector<std::string>{"+", "revoke", "commit"}));

    // Two empty texts would also compare equal, so this makes sure there was content to restore.
    ASSERT_NE(before.view(), u"");
    steps.clear();
    // With the hook gone the second frame changes no master, yet OK still has to record its step,
    // and to record it as a "commit".
    DisplayPageScript::on_show = nullptr;
    EXPECT_EQ(show(doc.get(), 8, pressing(IDOK)), S_OK);
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "commit"}));
}

// The document's layer frames over the real layer page: what the page changes at once (a new
// layer) is kept by OK as one undo step and taken back by Cancel.
class RealLayerPageTest : public DisplayTest {
protected:
    void register_overrides() override
    {
        register_class(CLSID_ProjLayersProp2, &platform::create_class_instance<schedra::CProjLayersProp2>);
        DisplayTest::register_overrides();
    }
    // Presses the page's New button without a click. The name field serves to find the page: its
    // parent window receives the WM_COMMAND that the button would send. SendMessage returns after
    // the page has handled it, so the layer exists before the caller goes on to OK or Cancel.
    static void new_layer_in(QDialog* d)
    {
        for (QWidget* w : d->findChildren<QWidget*>(QString::number(schedra::CProjLayersProp2::kName))) {
            HWND name = platform::ui::window_from_widget(w);
            SendMessage(GetParent(name), WM_COMMAND, MAKEWPARAM(schedra::CProjLayersProp2::kNew, BN_CLICKED), 0);
            return;
        }
        ADD_FAILURE() << "no layer page";
    }
};

TEST_F(RealLayerPageTest, OkKeepsANewLayerAsOneStepAndCancelTakesItBack)
{
    auto doc = document();
    ComPtr<IUnknown> layer;
    ASSERT_EQ(doc->AddLayer(0, 2, 7, 1, layer.put()), S_OK);
    doc->put_CurrentLayer(layer.get());
    // The layer collection is fetched from the document on each call, so the count is right even
    // if a restore has given the document another collection.
    const auto count = [&] {
        SHORT n = 0;
        part(doc.get(), IID_IProjLayers).query<IProjLayers>()->get_Count(&n);
        return n;
    };
    const SHORT before = count();
    // Both modes show the layer page alone, under different captions, and must undo its immediate
    // change in the same way.
    for (SHORT mode : {4, 12}) {
        SCOPED_TRACE(mode);
        steps.clear();
        EXPECT_EQ(show(doc.get(), mode, [](QDialog* d) {
                      new_layer_in(d);
                      display_press(d, IDCANCEL);
                  }),
                  S_FALSE);
        EXPECT_EQ(count(), before);
        // The frame's step is revoked: what the page did at once goes with it.
        EXPECT_NE(std::find(steps.begin(), steps.end(), "revoke"), steps.end()) << ::testing::PrintToString(steps);
    }
    steps.clear();
    EXPECT_EQ(show(doc.get(), 4, [](QDialog* d) {
                  new_layer_in(d);
                  display_press(d, IDOK);
              }),
              S_OK);
    EXPECT_EQ(count(), before + 1);
    // The log is searched and its last entry checked, not compared as a whole, so that entries
    // made by the real page in between do not matter. A revoke anywhere would mean the new layer
    // had been taken back.
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "revoke"), steps.end()) << ::testing::PrintToString(steps);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), "commit");
}

}  // namespace
}  // namespace schedra_test

namespace schedra_test {
namespace {

// The page set-up with its real page: the project's print form has no schedule frame, so only
// the setting itself is written.
class PageSetupDisplayTest : public DisplayTest {
protected:
    void register_overrides() override
    {
        // Registered first, the real page is found before the stand-in of the same class.
        register_class(CLSID_VeltaPageSetupProp, &platform::create_class_instance<schedra::CVeltaPageSetupProp>);
        DisplayTest::register_overrides();
    }
    // The page's notice of its control, as the control sends it.
    static void notify(QDialog* frame, int id, WORD code)
    {
        HWND control = platform::ui::window_from_widget(frame->findChild<QWidget*>(QString::number(id)));
        // A failed ASSERT leaves this helper only, not the test. The calling lambda still goes on
        // to press its button, so the frame closes and the test does not hang in it.
        ASSERT_TRUE(control) << id;
        SendMessage(GetParent(control), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
    }
};

TEST_F(PageSetupDisplayTest, OkWritesTheSettingAsOneFullStepAndCancelKeepsTheProjects)
{
    auto doc = document();
    // The project starts at 2 and the page's choice writes 1, so a kept setting and a written one
    // cannot be confused.
    ASSERT_EQ(doc->put_PageSetMode(2), S_OK);
    steps.clear();
    // The choice is made in the page's control first and the frame's button follows, so the same
    // input ends once in Cancel and once in OK.
    auto choose_by_count = [](QDialog* d, int button) {
        notify(d, schedra::CVeltaPageSetupProp::kByCount, BN_CLICKED);
        display_press(d, button);
    };
    ASSERT_EQ(show(doc.get(), 7, [&](QDialog* d) { choose_by_count(d, IDCANCEL); }), S_FALSE);
    SHORT mode = -1;
    doc->get_PageSetMode(&mode);
    EXPECT_EQ(mode, 2);
    steps.clear();

    ASSERT_EQ(show(doc.get(), 7, [&](QDialog* d) { choose_by_count(d, IDOK); }), S_OK);
    EXPECT_EQ(shown_tabs, (std::vector<std::u16string>{u"ページ設定"}));
    doc->get_PageSetMode(&mode);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "full"}));
}

}  // namespace
}  // namespace schedra_test

namespace schedra_test {
namespace {

// The document's print-range frame over the real page: a range the page adds at once is kept by
// OK as one undo step and taken back, with the document's current range, by Cancel.
class RealPrintRangesPageTest : public DisplayTest {
protected:
    void register_overrides() override
    {
        register_class(CLSID_PrintRangesProp, &platform::create_class_instance<schedra::CPrintRangesProp>);
        DisplayTest::register_overrides();
    }
    // Works as new_layer_in does: the name field leads to the page window, which gets the notice
    // of its Add button. The loop returns at the first match, so the failure after it is reached
    // only when no such field exists.
    static void add_in(QDialog* d)
    {
        for (QWidget* w : d->findChildren<QWidget*>(QString::number(schedra::CPrintRangesProp::kName))) {
            HWND name = platform::ui::window_from_widget(w);
            SendMessage(GetParent(name), WM_COMMAND, MAKEWPARAM(schedra::CPrintRangesProp::kAdd, BN_CLICKED), 0);
            return;
        }
        ADD_FAILURE() << "no print ranges page";
    }
};

TEST_F(RealPrintRangesPageTest, OkKeepsAnAddedRangeAsOneStepAndCancelPutsTheRangesBack)
{
    auto doc = document();
    // The range collection is asked for anew each time, so the count after a restore does not
    // depend on an object fetched before it.
    const auto count = [&] {
        ComPtr<IUnknown> ranges;
        doc->get_PrintRanges(ranges.put());
        SHORT n = 0;
        ranges.query<IPrintRanges>()->get_Count(&n);
        return n;
    };
    const SHORT before = count();
    EXPECT_EQ(show(doc.get(), 5, [](QDialog* d) {
                  add_in(d);
                  display_press(d, IDCANCEL);
              }),
              S_FALSE);
    EXPECT_EQ(count(), before);
    ComPtr<IUnknown> current;
    doc->get_CurrentRange(current.put());
    // document() adds no print range, so there was no current one before the frame. Cancel must
    // bring back that empty state as well as the count, and not leave the document pointing at the
    // range it has just removed.
    EXPECT_FALSE(current);
    EXPECT_NE(std::find(steps.begin(), steps.end(), "revoke"), steps.end()) << ::testing::PrintToString(steps);

    steps.clear();
    EXPECT_EQ(show(doc.get(), 5, [](QDialog* d) {
                  add_in(d);
                  display_press(d, IDOK);
              }),
              S_OK);
    EXPECT_EQ(count(), before + 1);
    doc->get_CurrentRange(current.put());
    // After OK the added range is also the document's current one, the counterpart of the empty
    // result after Cancel.
    EXPECT_TRUE(current);
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "revoke"), steps.end()) << ::testing::PrintToString(steps);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), "commit");
}

}  // namespace
}  // namespace schedra_test
