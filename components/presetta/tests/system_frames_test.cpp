// The system object's frames over the stock frame library, offscreen: the defaults frame (its
// pages, the colour labels, Cancel undoing the changes and the calendar sets in the registry, OK
// leaving the defaults file alone), the new-project frame, and a new project made from the
// defaults with a stand-in project document.
#include <common/first_start.h>
#include <common/testing/stock_frame_driving.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/testing/process.h>

#include <optional>
#include <spanset/ids.h>

#include "dialog_support.h"
#include "new_project_fakes.h"
#include "registry_values.h"
#include "system_frames.h"
#include "velta_sys_new.h"
#include "velta_system_util.h"

using namespace presetta_test;
using presetta::CVeltaSysNew;
using common::testing::frame_select_tab;
using common::testing::frame_tab_titles;

namespace {

// Button id passed to click to apply edits while the frame stays open, so a test can look at the
// system object before pressing IDOK or IDCANCEL.
constexpr int kFrameApply = 6;
// The fixture registers FakePlanwork under this class identifier, which is how CreateNewProject
// comes to produce the fake document.
constexpr CLSID kPlanworkDocument = make_guid("85867894-2870-11D3-A535-00104B115836");

// The titles of the pages, each made by its class identifier.
std::vector<std::u16string> page_titles(std::initializer_list<CLSID> pages)
{
    std::vector<std::u16string> out;
    for (const CLSID& clsid : pages) {
        ComPtr<IPropertyPage> page;
        // A failed creation is recorded without stopping. The page stays null and an empty title
        // is added below, so later titles keep their positions and the caller's comparison shows
        // which page is missing.
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.put_void()), S_OK);
        PROPPAGEINFO info{};
        info.cb = sizeof info;
        std::u16string title;
        if (page && SUCCEEDED(page->GetPageInfo(&info))) {
            if (info.pszTitle) title = info.pszTitle;
            // The strings belong to the caller once GetPageInfo succeeds. CoTaskMemFree accepts
            // null, so a page without a doc string or help file needs no check.
            CoTaskMemFree(info.pszTitle);
            CoTaskMemFree(info.pszDocString);
            CoTaskMemFree(info.pszHelpFile);
        }
        out.push_back(title);
    }
    return out;
}

class FramesTest : public SystemTest {
protected:
    void SetUp() override
    {
        SystemTest::SetUp();
        defaults_ = dir_ / "defaults.xml";
        // Work on a copy, so the shipped file is never the one named to the system object. The
        // copy must exist and be named before LoadDefault.
        std::filesystem::copy_file(common::ShippedDefaultsFile(), defaults_);
        name_defaults(defaults_);
        system_ = make_system();
        ASSERT_EQ(system_->LoadDefault(bstr(utf8(kProgramKey)).get()), S_OK);
        ui_->boxes.clear();
        // Pages built elsewhere stand in as empty pages until their library offers them.
        if (!creatable(CLSID_VeltaSysLayer2))
            layer_page_.emplace(CLSID_VeltaSysLayer2, &platform::create_class_instance<TrivialPage<1>>);
        if (!creatable(CLSID_RostelFieldSetProp))
            field_page_.emplace(CLSID_RostelFieldSetProp, &platform::create_class_instance<TrivialPage<2>>);
        // The fake keeps its answer and its call list in static members, which outlive a test, so
        // both are put back before each one.
        FakePlanwork::answer = S_OK;
        FakePlanwork::init_option_calls.clear();
    }

    IVeltaSystem* face() const { return system_.get(); }
    SHORT blank_lines() const
    {
        SHORT n = 0;
        system_->get_BlankLines(&n);
        return n;
    }
    SHORT display_mode() const
    {
        SHORT n = 0;
        system_->get_DisplayMode(&n);
        return n;
    }
    void store_rows(int id, std::initializer_list<std::pair<SHORT, const char*>> rows)
    {
        auto set = set_with(rows);
        ASSERT_EQ(set->RegSave(bstr(utf8(presetta::reg::calendar_key(id))).get()), S_OK);
    }
    std::vector<std::string> stored_rows(int id)
    {
        // Loads into a fresh set, so the rows come from the registry and not from an object the
        // test already holds. A row such as {7, "%d"} reads back as "7:%d:0".
        auto stored = make_set();
        stored->RegLoad(bstr(utf8(presetta::reg::calendar_key(id))).get());
        return rows_of(*stored);
    }
    // The output also contains the file's path, which is harmless because digests are only
    // compared with others of the same file.
    std::string digest() const { return platform::testing::run_process({"sha512sum", defaults_.string()}).output; }

    // Runs the private machine registry: no library is registered in it.
    template <typename Body> void without_registered_libraries(Body body)
    {
        const char* machine = std::getenv("VELTA_REGISTRY_MACHINE");
        // Copied at once, because setenv may invalidate the pointer getenv returned. The pointer
        // itself is later used only to tell an unset variable from an empty one.
        const std::string saved = machine ? machine : "";
        setenv("VELTA_REGISTRY_MACHINE", (dir_ / "machine.db").c_str(), 1);
        // The registry is reset after each change of the variable, here and after the restore, so
        // that neither body nor a later test works with state from the other database.
        platform::registry_reset_for_tests();
        // A failed ASSERT inside body returns only from body, so the restore below still runs.
        body();
        if (machine)
            setenv("VELTA_REGISTRY_MACHINE", saved.c_str(), 1);
        else
            unsetenv("VELTA_REGISTRY_MACHINE");
        platform::registry_reset_for_tests();
    }

    std::filesystem::path defaults_;
    ComPtr<CVeltaSystem> system_;
    std::optional<ScopedClass> layer_page_;
    std::optional<ScopedClass> field_page_;
    ScopedClass document_{kPlanworkDocument, &platform::create_class_instance<FakePlanwork>};
};

// The whole string is compared, so the order of the entries, "alias" before "key" within each, and
// the absence of spaces all count.
TEST(ColourAliases, TheNineColourLabelsInOrderAsCompactJson)
{
    EXPECT_EQ(
        presetta::colour_alias_list(),
        std::u16string(u"[{\"alias\":\"休日\",\"key\":\"Holiday\"},{\"alias\":\"日付線１\",\"key\":\"DateLine1\"},"
                       u"{\"alias\":\"日付線２\",\"key\":\"DateLine2\"},{\"alias\":\"項目域\",\"key\":\"ItemArea\"},"
                       u"{\"alias\":\"カレンダー域\",\"key\":\"CalendarArea\"},"
                       u"{\"alias\":\"作業線\",\"key\":\"LineColor\"},{\"alias\":\"バー塗潰\",\"key\":\"BarFore\"},"
                       u"{\"alias\":\"バー下地\",\"key\":\"BarBack\"},{\"alias\":\"バー影\",\"key\":\"BarShadow\"}]"));
}

TEST_F(FramesTest, TheDefaultsFrameShowsItsEightPagesOverTheSystemObject)
{
    system_->put_BlankLines(5);
    std::vector<std::u16string> titles;
    std::u16string shown_count, caption;
    std::vector<std::u16string> colour_names;
    std::vector<std::string> colour_drawings;
    // The handler is set up before ShowProperty, which returns only once a button closes the
    // frame. Results are therefore collected in locals by reference and checked afterwards.
    when_shown([&](QDialog* d) {
        titles = frame_tab_titles(d);
        caption = d->windowTitle().toStdU16String();
        shown_count = text_in(d, CVeltaSysNew::kRowCount);
        // The colour page lists the object's colours and draws each under its label.
        frame_select_tab(d, 6);
        for (const auto& entry : common::testing::colour_page_entries(d)) {
            colour_names.push_back(entry.name);
            colour_drawings.push_back(entry.drawing);
        }
        click(d, IDCANCEL);
    });
    EXPECT_EQ(system_->ShowProperty(nullptr), S_FALSE);
    EXPECT_EQ(colour_names,
              (std::vector<std::u16string>{u"Holiday", u"DateLine1", u"DateLine2", u"ItemArea", u"CalendarArea",
                                           u"LineColor", u"BarFore", u"BarBack", u"BarShadow"}));
    const char* labels[] = {"休日",   "日付線１", "日付線２", "項目域", "カレンダー域",
                            "作業線", "バー塗潰", "バー下地", "バー影"};
    // Must stop the test on a mismatch, since the loop below indexes the drawings by label.
    ASSERT_EQ(colour_drawings.size(), std::size(labels));
    for (std::size_t i = 0; i < std::size(labels); ++i)
        EXPECT_NE(colour_drawings[i].find(labels[i]), std::string::npos) << labels[i] << " in\n" << colour_drawings[i];
    EXPECT_EQ(titles, page_titles({CLSID_VeltaSysNew, CLSID_TablonNew, CLSID_VeltaSysLayer2, CLSID_QCalDispProp,
                                   CLSID_RostelFieldSetProp, make_guid("4490429A-A2ED-11D3-A822-00104B115836"),
                                   make_guid("5D196C19-5CC5-465E-BD67-21247C98D5FD"),
                                   make_guid("18667C73-B079-4F29-8328-BF900CD2FBB6")}));
    EXPECT_EQ(titles.size(), 8u);
    // rfind with position 0 matches only at the start, so this is a prefix test and the caption
    // may carry further text.
    EXPECT_EQ(caption.rfind(u"ＶＥＬＴＡシステム", 0), 0u) << utf8(caption);
    EXPECT_EQ(shown_count, u"5") << "the first page reads the system object";
}

// Cancel takes back what the pages applied, the system object's values and the calendar sets
// in the registry alike; OK keeps them and writes nothing to the defaults file.
TEST_F(FramesTest, CancelRestoresTheDefaultsAndTheCalendarSetsAndOkKeepsThem)
{
    struct Case {
        int button;
        HRESULT answer;
        bool kept;
    };
    for (const Case c : {Case{IDCANCEL, S_FALSE, false}, Case{IDOK, S_OK, true}}) {
        // Each round sets its own starting values, because the other round may have left changed
        // ones behind.
        system_->put_BlankLines(5);
        system_->put_DisplayMode(1);
        store_rows(10, {{7, "%d"}, {11, "%aa"}});
        store_rows(20, {{5, "第%W週"}});
        const auto file_before = digest();
        // Proves the handler ran; otherwise its inner checks would be skipped unnoticed.
        bool stepped = false;
        when_shown([&](QDialog* d) {
            stepped = true;
            // The first page applies a new row count; a page changes the display mode and the
            // calendar page rewrites the standard set of the day mode.
            SetWindowText(item_of(d, CVeltaSysNew::kRowCount), u"7");
            click(d, kFrameApply);
            EXPECT_EQ(blank_lines(), 7);
            // This change and the next bypass the pages' controls, so Cancel has to restore the
            // object and the registry as a whole, not just undo edits made through the first page.
            system_->put_DisplayMode(2);
            store_rows(10, {{2, "%mm月"}});
            click(d, c.button);
        });
        EXPECT_EQ(system_->ShowProperty(nullptr), c.answer);
        EXPECT_TRUE(stepped);
        // The count goes 5, then 7 on Apply, and back to 5 on Cancel; with OK it stays 7.
        EXPECT_EQ(blank_lines(), c.kept ? 7 : 5);
        EXPECT_EQ(display_mode(), c.kept ? 2 : 1);
        // After Cancel the row at 2 must be gone as well as 7 and 11 being back, so the stored set
        // is replaced and not merged.
        EXPECT_EQ(stored_rows(10),
                  c.kept ? (std::vector<std::string>{"2:%mm月:0"}) : (std::vector<std::string>{"7:%d:0", "11:%aa:0"}));
        // Set 20 is not touched while the frame is open and must come through both buttons
        // unchanged.
        EXPECT_EQ(stored_rows(20), (std::vector<std::string>{"5:第%W週:0"}));
        EXPECT_EQ(digest(), file_before) << "the frames never save the defaults file";
    }
}

TEST_F(FramesTest, TheNewProjectFrameResetsTheTermAndShowsItsThreePages)
{
    // Another interface of the same system object, so what is put here is what the frame works on.
    auto term = owned<IProjTemplate>(face());
    for (const auto& [pressed, answer] : {std::pair{IDOK, S_OK}, std::pair{IDCANCEL, S_FALSE}}) {
        const int button = pressed;  // a lambda cannot capture a structured binding everywhere
        // An old name and a cleared flag make the reset visible. The row count of 9 is the
        // opposite check: it must survive the reset and appear on the page.
        term->put_Name(bstr("旧").get());
        term->put_IsNew(0);
        system_->put_BlankLines(9);
        std::vector<std::u16string> titles;
        std::u16string shown_count;
        LONG is_new_while_shown = 0;
        when_shown([&](QDialog* d) {
            titles = frame_tab_titles(d);
            // Read while the frame is up, which tells a reset made beforehand from one made on
            // closing.
            term->get_IsNew(&is_new_while_shown);
            // Tabs count from 0, and here the page with the row count comes second, after
            // CLSID_ProjNewProp.
            frame_select_tab(d, 1);
            shown_count = text_in(d, CVeltaSysNew::kRowCount);
            click(d, button);
        });
        EXPECT_EQ(system_->ShowNewProjectDialog(nullptr), answer);
        EXPECT_EQ(titles, page_titles({CLSID_ProjNewProp, CLSID_VeltaSysNew, CLSID_TablonNew}));
        EXPECT_EQ(is_new_while_shown, 1) << "the term was reset before the frame";
        EXPECT_EQ(shown_count, u"9");
        platform::Bstr name;
        term->get_Name(name.put());
        // Checked for both buttons: Cancel does not bring the old name back.
        EXPECT_NE(name.str(), u"旧");
    }
}

TEST_F(FramesTest, ANewProjectIsMadeFromTheDefaultsEvenWhenTheDialogIsCancelled)
{
    bool shown_dialog = false;
    when_shown([&](QDialog* d) {
        shown_dialog = true;
        click(d, IDCANCEL);
    });
    ComPtr<IUnknown> document;
    ASSERT_EQ(system_->CreateNewProject(nullptr, document.put()), S_OK);
    EXPECT_TRUE(shown_dialog);
    ASSERT_TRUE(document);
    ComPtr<IPlanworkStandIn> planwork;
    EXPECT_EQ(document->QueryInterface(planwork.put()), S_OK);
    // COM identity is compared through IUnknown, as other interface pointers of one object may
    // differ. The vector comparison also demands exactly one set-up call.
    ComPtr<IUnknown> identity;
    system_->QueryInterface(IID_IUnknown, identity.put_void());
    EXPECT_EQ(FakePlanwork::init_option_calls, std::vector<IUnknown*>{identity.get()});
}

TEST_F(FramesTest, ANewProjectAnswersTheFirstFailingStep)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        HRESULT answer;
        bool dialog;
        std::size_t init_calls;
    };
    // Works out to 0x80040231, a failure distinct from E_FAIL, so the test can see that the
    // document's own code is passed on unchanged.
    const HRESULT refused = MAKE_HRESULT(1, 4, 0x231);
    // The order matters: deleting the registry key is not undone within the test, so that case
    // comes last. The fake still refuses then, but E_FAIL and zero set-up calls show that the
    // earlier step stopped the work.
    const Case cases[] = {
        {"the document refuses its set-up", [&] { FakePlanwork::answer = refused; }, refused, true, 1},
        {"no defaults file", [] { RegDeleteTree(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\Default"); },
         E_FAIL, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        FakePlanwork::init_option_calls.clear();
        bool shown_dialog = false;
        when_shown([&](QDialog* d) {
            shown_dialog = true;
            click(d, IDCANCEL);
        });
        // Starts as a non-null dummy, so the null check below proves that a failing call clears
        // the out parameter. A raw pointer is used because a ComPtr would try to release the
        // dummy.
        IUnknown* document = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(system_->CreateNewProject(nullptr, &document), c.answer);
        EXPECT_EQ(document, nullptr);
        EXPECT_EQ(shown_dialog, c.dialog);
        EXPECT_EQ(FakePlanwork::init_option_calls.size(), c.init_calls);
        EXPECT_EQ(FakePlanwork::alive, 0) << "the refused document is released";
    }
}

// Without the stock page library the defaults frame fails, the new-project frame answers Cancel,
// and a new project is still made.
TEST_F(FramesTest, WithoutTheStockPageLibraryTheFramesAreNotShown)
{
    // The system object was created and loaded in SetUp, before the registry is swapped, so only
    // what the calls below create is affected. The fake document is still found through its own
    // registration.
    without_registered_libraries([&] {
        EXPECT_EQ(system_->ShowProperty(nullptr), E_FAIL);
        // The same answer as a pressed Cancel, which CreateNewProject does not treat as a failure,
        // so the document below is still made.
        EXPECT_EQ(system_->ShowNewProjectDialog(nullptr), S_FALSE);
        ComPtr<IUnknown> document;
        EXPECT_EQ(system_->CreateNewProject(nullptr, document.put()), S_OK);
        EXPECT_TRUE(document);
    });
}

}  // namespace
