// The new-project pages offscreen, over a system object: the blank-row page and the print-form
// page over the printer service with a scripted printer (papers, typed sizes and their limits,
// custom forms, the guide lines' dialogs and samples).
#include <common/first_start.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/print/testing/scripted_driver.h>

#include <penline/ids.h>
#include <penline/iveltadrawhelper.h>

#include "dialog_support.h"
#include "new_project_fakes.h"
#include "tablon_new.h"
#include "velta_sys_new.h"
#include "velta_system_util.h"

using namespace presetta_test;
using presetta::CTablonNew;
using presetta::CVeltaSysNew;

namespace {

// Builds what the tests below share: a shown window with a page host in it, and one system object
// loaded from a copy of the shipped defaults. A test sets values on system_ or tablon_, opens a
// page with open, works its controls by id, calls host_->apply() and reads the values back from
// the same objects. Message boxes are collected in ui_->boxes, so a test can check their text as
// well as their absence.
class NewPagesTest : public SystemTest {
protected:
    void SetUp() override
    {
        SystemTest::SetUp();
        window_ = std::make_unique<QWidget>();
        window_->resize(700, 500);
        // The host is a child of window_, so Qt deletes it together with the window. host_ is a
        // plain pointer and must not be used after window_.reset().
        host_ = new platform::ui::PropertyPageHost(window_.get());
        host_->resize(700, 500);
        window_->show();
        // The shipped defaults: the form defaults get their four guide lines from them.
        const auto defaults = dir_ / "defaults.xml";
        // The tests work on a copy, so the shipped file stays as it is. The copy has to exist and
        // be named before the system object loads its defaults below.
        std::filesystem::copy_file(common::ShippedDefaultsFile(), defaults);
        name_defaults(defaults);
        system_ = make_system();
        ASSERT_EQ(system_->LoadDefault(bstr(utf8(kProgramKey)).get()), S_OK);
        tablon_ = owned<ITablonSystem>(static_cast<IVeltaSystem*>(system_.get()));
        ui_->boxes.clear();  // the registry values a first load misses
    }
    void TearDown() override
    {
        // The page has to be closed while the host still exists, as the next line deletes both
        // window and host.
        host_->close_page();
        window_.reset();
        SystemTest::TearDown();
    }
    // Makes a new page and gives it the one system object. A failed assertion in here leaves this
    // helper only, so the calling test runs on.
    template <typename Page> void open()
    {
        auto page = Page::make();
        ASSERT_TRUE(page);
        IUnknown* objects[] = {static_cast<IVeltaSystem*>(system_.get())};
        ASSERT_EQ(host_->set_page(page.get(), objects, 1), S_OK);
    }
    // Replaces the whole text, which SetWindowText does in a disabled field as well; the
    // custom-form test types into a locked width.
    void type(int id, const char16_t* text) const { SetWindowText(item_of(host_, id), text); }
    bool checked(int id) const { return SendMessage(item_of(host_, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

    std::unique_ptr<QWidget> window_;
    platform::ui::PropertyPageHost* host_ = nullptr;
    ComPtr<CVeltaSystem> system_;
    ComPtr<ITablonSystem> tablon_;
};

// ---- the blank-row page ------------------------------------------------------------------------

TEST_F(NewPagesTest, TheBlankRowPageShowsTheSystemValues)
{
    struct Case {
        SHORT master_type;
        LONG combo;
        bool count_enabled;
    };
    // Master type 0 leaves the count open for editing and 1 locks it, while the count reads 5 and
    // the blank-rows button is checked in both rounds.
    for (const Case c : {Case{0, 0, true}, Case{1, 1, false}}) {
        system_->put_MasterType(c.master_type);
        system_->put_BlankLines(5);
        system_->put_IsItemCombo(c.combo);
        open<CVeltaSysNew>();
        EXPECT_EQ(text_in(host_, CVeltaSysNew::kRowCount), u"5");
        EXPECT_EQ(checked(CVeltaSysNew::kActivityName), c.combo != 0);
        EXPECT_TRUE(checked(CVeltaSysNew::kBlankRows));
        EXPECT_EQ(enabled(host_, CVeltaSysNew::kRowCount), c.count_enabled) << c.master_type;
        // Filling the controls on opening must not count as a change made by the user.
        EXPECT_FALSE(host_->dirty());
        host_->close_page();
    }
}

TEST_F(NewPagesTest, TheBlankRowPageAppliesUpTo16000Rows)
{
    struct Case {
        const char16_t* typed;
        HRESULT answer;
        SHORT stored;
        bool message;
        const char16_t* field_after;
    };
    // 16000 is the highest count taken. 16001 makes Apply answer S_FALSE, leaves the stored 5
    // alone and puts 16000 into the field. 0 gets as far as the system object, which keeps its 5,
    // while Apply still answers S_OK and the field goes on showing 0.
    const Case cases[] = {
        {u"16000", S_OK, 16000, false, u"16000"},
        {u"16001", S_FALSE, 5, true, u"16000"},
        {u"0", S_OK, 5, false, u"0"},  // refused by the system object, without a message
        {u"12", S_OK, 12, false, u"12"},
    };
    for (const auto& c : cases) {
        ui_->boxes.clear();
        // The start values differ from those a successful Apply leaves, so the checks below can
        // tell written from untouched: master type 1 turns into 0, template 3 and sub-master id 2
        // turn into -1, and the click on the activity-name box turns the combo flag from 0 into 1.
        system_->put_BlankLines(5);
        system_->put_MasterType(1);
        system_->put_ActivityTemplate(3);
        system_->put_SubMasterID(2);
        system_->put_IsItemCombo(0);
        open<CVeltaSysNew>();
        type(CVeltaSysNew::kRowCount, c.typed);
        click(host_, CVeltaSysNew::kActivityName);
        EXPECT_TRUE(host_->dirty());
        EXPECT_EQ(host_->apply(), c.answer) << utf8(c.typed);
        EXPECT_EQ(text_in(host_, CVeltaSysNew::kRowCount), c.field_after);
        // subs starts at 9 so that the 0 expected below has to come from the getter.
        SHORT lines = 0, master = 0, act = 0, sub_id = 0, subs = 9;
        LONG combo = 0;
        system_->get_BlankLines(&lines);
        system_->get_MasterType(&master);
        system_->get_ActivityTemplate(&act);
        system_->get_SubMasterID(&sub_id);
        system_->get_SubMasterCount(&subs);
        system_->get_IsItemCombo(&combo);
        EXPECT_EQ(lines, c.stored) << utf8(c.typed);
        if (c.message) {
            ASSERT_EQ(ui_->boxes.size(), 1u);
            EXPECT_EQ(ui_->boxes[0].text, u"項目数が16000を超えています");
            EXPECT_EQ(ui_->boxes[0].caption, u"Velta-X");
            // The low four bits of a message box type hold its buttons; the mask drops the icon
            // and the other flags.
            EXPECT_EQ(ui_->boxes[0].type & 0xF, static_cast<UINT>(MB_OK));
            // Nothing was written: the page stays dirty for the next Apply.
            EXPECT_EQ(master, 1);
            EXPECT_EQ(combo, 0);
            EXPECT_TRUE(host_->dirty());
        } else {
            // The refused count of 0 comes through here too: the other values are written although
            // the count is not.
            EXPECT_TRUE(ui_->boxes.empty());
            EXPECT_EQ(master, 0);
            EXPECT_EQ(act, -1);
            EXPECT_EQ(sub_id, -1);
            EXPECT_EQ(subs, 0);
            EXPECT_EQ(combo, 1);
            EXPECT_FALSE(host_->dirty());
        }
        host_->close_page();
    }
}

// ---- the print-form page -----------------------------------------------------------------------

class FormPageTest : public NewPagesTest {
public:
    // Static and public because a test on the plain NewPagesTest fixture uses this helper and
    // label as well. A null result means that there is no such item, which ends a walk through the
    // list.
    static HTREEITEM next(HWND tree, UINT code, HTREEITEM item)
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    static std::u16string label(HWND tree, HTREEITEM item)
    {
        // Zero-filled, so an item that cannot be read gives an empty string. A label is cut at 99
        // characters plus the terminator.
        char16_t buf[100] = {};
        TVITEMW tv{};
        tv.mask = TVIF_HANDLE | TVIF_TEXT;
        tv.hItem = item;
        tv.pszText = buf;
        tv.cchTextMax = 100;
        SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
        return buf;
    }

protected:
    std::vector<std::u16string> paper_names() const
    {
        std::vector<std::u16string> out;
        HWND tree = item_of(host_, CTablonNew::kPapers);
        for (auto item = next(tree, TVGN_ROOT, nullptr); item; item = next(tree, TVGN_NEXT, item))
            out.push_back(label(tree, item));
        return out;
    }
    std::u16string selected_paper() const
    {
        HWND tree = item_of(host_, CTablonNew::kPapers);
        auto item = next(tree, TVGN_CARET, nullptr);
        return item ? label(tree, item) : u"(none)";
    }
    // Selects the paper at that place as the user would.
    void choose_paper(int place) const
    {
        HWND tree = item_of(host_, CTablonNew::kPapers);
        auto item = next(tree, TVGN_ROOT, nullptr);
        // place counts from 0, so 22 is the last of 23 papers. Past the end item is null, and
        // selecting null clears the selection instead of stopping at the last paper.
        for (int i = 0; i < place && item; ++i)
            item = next(tree, TVGN_NEXT, item);
        SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    }
    // Takes tenths of a millimetre, while the page shows whole millimetres: 2970 by 4200 appears
    // as 297 by 420.
    void set_size(LONG width, LONG height) const
    {
        ASSERT_EQ(tablon_->put_PaperWidth(width), S_OK);
        ASSERT_EQ(tablon_->put_PaperHeight(height), S_OK);
    }
    LONG width() const
    {
        LONG v = 0;
        tablon_->get_PaperWidth(&v);
        return v;
    }
    LONG height() const
    {
        LONG v = 0;
        tablon_->get_PaperHeight(&v);
        return v;
    }

    // An office printer with A4, JIS B5 and A5: the service offers the standard papers, A5 and
    // the custom size "任意" last.
    print_test::DriverGuard printers_;
    // Exists for its initializer, which fills the printer list while the fixture is built, before
    // SetUp and so before a page opens. It has to stay below printers_: members are initialized in
    // the order they are declared, and the lambda uses the driver.
    bool listed_ = [this] {
        printers_.driver->list = {print_test::a4_printer()};
        return true;
    }();
};

TEST_F(FormPageTest, AKnownPaperIsSelectedWithItsSizeShownAndLocked)
{
    set_size(2970, 4200);
    system_->put_CustomForm(0);
    tablon_->put_Grid(1);
    tablon_->put_CenterLine(1);
    tablon_->put_Full(0);
    tablon_->put_PrinterOffset(0);
    tablon_->put_CursorPosition(1);
    tablon_->put_MultiPaper(0);
    open<CTablonNew>();
    // The logical papers are listed, not the printer's three.
    const std::vector<std::u16string> names = paper_names();
    ASSERT_EQ(names.size(), 23u);
    EXPECT_EQ(names.front(), u"A0 縦");
    EXPECT_EQ(names[8], u"A4 縦");
    EXPECT_EQ(names.back(), u"任意");
    EXPECT_EQ(selected_paper(), u"A3 縦");
    EXPECT_EQ(text_in(host_, CTablonNew::kWidth), u"297");
    EXPECT_EQ(text_in(host_, CTablonNew::kHeight), u"420");
    EXPECT_FALSE(enabled(host_, CTablonNew::kWidth));
    EXPECT_FALSE(enabled(host_, CTablonNew::kHeight));
    EXPECT_TRUE(checked(CTablonNew::kSystemForms));
    EXPECT_FALSE(shown(host_, CTablonNew::kCustomForms));
    // Each box is held against the value set for it above: whole against Full, margins against
    // PrinterOffset, mouse against CursorPosition, split against MultiPaper. Ones and zeros are
    // mixed, so a page that checked all boxes or none would fail.
    const std::pair<int, bool> boxes[] = {{CTablonNew::kWhole, false},   {CTablonNew::kGrid, true},
                                          {CTablonNew::kMargins, false}, {CTablonNew::kCentre, true},
                                          {CTablonNew::kMouse, true},    {CTablonNew::kSplit, false}};
    for (auto [id, on] : boxes)
        EXPECT_EQ(checked(id), on) << id;
    EXPECT_FALSE(host_->dirty());

    // Another paper shows its size; the last, user-defined one keeps it and opens the edits.
    choose_paper(9);
    EXPECT_EQ(text_in(host_, CTablonNew::kWidth), u"297");
    EXPECT_EQ(text_in(host_, CTablonNew::kHeight), u"210");
    EXPECT_FALSE(enabled(host_, CTablonNew::kWidth));
    EXPECT_TRUE(host_->dirty());
    choose_paper(22);
    EXPECT_EQ(text_in(host_, CTablonNew::kWidth), u"297");
    EXPECT_TRUE(enabled(host_, CTablonNew::kWidth));
    EXPECT_TRUE(enabled(host_, CTablonNew::kHeight));
    EXPECT_TRUE(ui_->boxes.empty()) << "no size dialog and no message";
    // The size kept from the paper at place 9 is what gets stored: 297 and 210 mm go back as 2970
    // and 2100 tenths.
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(width(), 2970);
    EXPECT_EQ(height(), 2100);
}

// A size typed for the user-defined paper is applied, corrected into 10 to 3,200 mm with a
// message per bound; a size typed with no other change is applied as well.
TEST_F(FormPageTest, TypedSizesAreKeptWithinTheirLimits)
{
    struct Case {
        const char16_t* width;
        const char16_t* height;
        LONG stored_width, stored_height;
        const char16_t* message;
        const char16_t* caption;
    };
    // No row breaks more than one bound, so one box at most appears. A width of 5 mm is raised to
    // 10 mm and stored as 100; a height of 5000 mm is cut to 3200 mm and stored as 32000; 500 by
    // 200 is stored as 5000 by 2000. Apply answers S_OK even after a correction, unlike the
    // blank-row page with its S_FALSE.
    const Case cases[] = {
        {u"5", u"200", 100, 2000, u"サイズが下限以下です\n10mmに設定します", u"印刷書式の幅"},
        {u"100", u"5000", 1000, 32000, u"サイズが上限以上です\n3,200mmに設定します", u"印刷書式の高さ"},
        {u"500", u"200", 5000, 2000, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        ui_->boxes.clear();
        set_size(1000, 2000);  // no logical paper of that size: the user-defined one
        open<CTablonNew>();
        EXPECT_EQ(selected_paper(), u"任意");
        EXPECT_TRUE(enabled(host_, CTablonNew::kWidth));
        EXPECT_FALSE(host_->dirty());
        type(CTablonNew::kWidth, c.width);
        type(CTablonNew::kHeight, c.height);
        EXPECT_TRUE(host_->dirty()) << "typing alone is a change";
        EXPECT_EQ(host_->apply(), S_OK);
        EXPECT_EQ(width(), c.stored_width) << utf8(c.width);
        EXPECT_EQ(height(), c.stored_height) << utf8(c.height);
        if (c.message) {
            ASSERT_EQ(ui_->boxes.size(), 1u);
            EXPECT_EQ(ui_->boxes[0].text, c.message);
            EXPECT_EQ(ui_->boxes[0].caption, c.caption);
            EXPECT_EQ(ui_->boxes[0].type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
        } else {
            EXPECT_TRUE(ui_->boxes.empty());
        }
        host_->close_page();
    }
    // The last round has closed its page, so there is no field left to read and the text comes
    // back empty.
    EXPECT_EQ(text_in(host_, CTablonNew::kWidth), u"");
}

// The custom forms' choice is hidden, and the system object always reports a system form; the
// choice is still there for forms of the user's own.
TEST_F(FormPageTest, ACustomFormNeitherReadsNorWritesTheSize)
{
    set_size(1000, 2000);
    tablon_->put_Full(0);
    open<CTablonNew>();
    click(host_, CTablonNew::kCustomForms);
    EXPECT_TRUE(paper_names().empty());
    EXPECT_TRUE(checked(CTablonNew::kCustomForms));
    EXPECT_FALSE(enabled(host_, CTablonNew::kWidth));
    EXPECT_TRUE(enabled(host_, CTablonNew::kCustomButton));
    // 5 mm lies below the lower limit, so an Apply that read this field would raise a box and
    // store 100. The width stays 1000, while the new value of Full shows that Apply did write the
    // rest.
    type(CTablonNew::kWidth, u"5");
    click(host_, CTablonNew::kWhole);
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_EQ(width(), 1000);
    LONG full = 0;
    tablon_->get_Full(&full);
    EXPECT_EQ(full, 1);

    // Back to the system forms: the papers return with the current one selected.
    click(host_, CTablonNew::kSystemForms);
    // The stored size is still 100 by 200 mm, which fits no listed paper, so the user-defined one
    // is selected and its fields open again.
    EXPECT_EQ(selected_paper(), u"任意");
    EXPECT_TRUE(enabled(host_, CTablonNew::kWidth));
    EXPECT_FALSE(enabled(host_, CTablonNew::kCustomButton));
}

TEST_F(FormPageTest, TheCentreLineRowOpensTheThirdGuideLinesDialog)
{
    open<CTablonNew>();
    QString caption;
    bool shown_dialog = false;
    // Set up before the row is chosen, because the dialog opens while command() below is running.
    // The callback notes the caption and cancels the dialog.
    when_shown([&](QDialog* d) {
        shown_dialog = true;
        caption = d->windowTitle();
        click(d, IDCANCEL);
    });
    HWND list = item_of(host_, CTablonNew::kLineKinds);
    // LB_SETCURSEL moves the selection without telling the parent, so LBN_SELCHANGE is sent by
    // hand after it. Rows count from 0, which makes 2 the third.
    SendMessage(list, LB_SETCURSEL, 2, 0);
    command(list, LBN_SELCHANGE);
    EXPECT_TRUE(shown_dialog);
    EXPECT_TRUE(caption.startsWith(QStringLiteral("中央線"))) << caption.toStdString();
    // The page counts as changed although the dialog was cancelled.
    EXPECT_TRUE(host_->dirty());
}

// Each guide-line row draws the frame and the empty form through the draw helper, then its own
// lines inside the form with the line's pen; the division row adds dotted lines.
TEST_F(FormPageTest, GuideLineRowsDrawTheirSamples)
{
    open<CTablonNew>();
    ComPtr<IVeltaDrawHelper> helper;
    ASSERT_EQ(
        CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaDrawHelper, helper.put_void()),
        S_OK);
    // The sample's form rectangle, as the helper lays it out in a 200 x 60 row.
    HDC scratch = platform::CreateRecordingDC(300, 100);
    // The 200 x 60 row, drawn in by 2 on each side. Both helper calls get the rectangle by
    // address, so its values afterwards are the ones to use. These steps, with the 5 pixels
    // between them, have to follow the page's own drawing, or the coordinates expected below no
    // longer fit.
    RECT form{2, 2, 198, 58};
    helper->DrawFrame(scratch, &form);
    form = {form.left + 5, form.top + 5, form.right - 5, form.bottom - 5};
    helper->DrawNullFormSample(scratch, &form);
    DeleteDC(scratch);
    const int l = form.left + 1, t = form.top + 1, r = form.right - 1, b = form.bottom - 1;
    // Both calls stand in one string, so the LineTo has to follow its MoveToEx directly:
    // segment(10, 8, 10, 52) looks for "MoveToEx(10, 8)" and on the next line "LineTo(10, 52)".
    auto segment = [](int x0, int y0, int x1, int y1) {
        return "MoveToEx(" + std::to_string(x0) + ", " + std::to_string(y0) + ")\nLineTo(" + std::to_string(x1) + ", " +
               std::to_string(y1) + ")\n";
    };
    struct Case {
        int row;
        std::vector<std::string> segments;
        bool dotted;
    };
    // The point two thirds of the way along, rounded down: with l = 8 and r = 192, (8 + 384) / 3
    // gives 130, and the second vertical line of row 3 stands at 127.
    const int x3 = (l + 2 * r) / 3, y3 = (t + 2 * b) / 3;
    // Integer rounding is part of what is expected, so the formulas must keep their order of
    // steps. With l = 8 and r = 192, row 0 has its upright lines at 8 + 184 / 4 = 54 and 8 + 552 /
    // 4 = 146.
    const Case cases[] = {
        {0,
         {segment(l + (r - l) / 4, t, l + (r - l) / 4, b), segment(l, t + (b - t) / 2, r, t + (b - t) / 2),
          segment(l + (r - l) * 3 / 4, t, l + (r - l) * 3 / 4, b)},
         false},
        {1, {segment(l + 3, t, l + 3, b), segment(r - 4, t, r - 4, b), segment(l, b - 4, r, b - 4)}, false},
        {2, {segment((l + r) / 2, t, (l + r) / 2, b), segment(l, (t + b) / 2, r, (t + b) / 2)}, false},
        {3, {segment(x3, t, x3, b), segment(x3 - 3, t, x3 - 3, b), segment(l, y3 - 3, r, y3 - 3)}, true},
    };
    for (const auto& c : cases) {
        HDC dc = platform::CreateRecordingDC(300, 100);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTBOX;
        dis.CtlID = CTablonNew::kLineKinds;
        dis.itemID = static_cast<UINT>(c.row);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hwndItem = item_of(host_, CTablonNew::kLineKinds);
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, 200, 60};
        // An owner-drawn list box has its parent draw the rows, so the message goes to GetParent
        // with the list's id. The drawing lands in the recording context, whose calls are fetched
        // before DeleteDC ends it.
        SendMessage(GetParent(dis.hwndItem), WM_DRAWITEM, CTablonNew::kLineKinds, reinterpret_cast<LPARAM>(&dis));
        const std::string calls = platform::GetRecordedCalls(dc);
        DeleteDC(dc);
        for (const auto& s : c.segments)
            EXPECT_NE(calls.find(s), std::string::npos) << "row " << c.row << " lacks\n" << s << "in\n" << calls;
        // Pen style 2 is the dotted one. The space at the end keeps the search from also matching
        // a longer number such as 0x20. Row 3 must have such a pen and the other rows must not.
        EXPECT_EQ(calls.find("style=0x2 ") != std::string::npos, c.dotted) << calls;
        EXPECT_NE(calls.find("SetBkMode(1)"), std::string::npos) << calls;
    }
}

// Without a printer service the page offers no paper and no size, and leaves the size alone.
TEST_F(NewPagesTest, WithoutAPrinterServiceThePaperListStaysEmpty)
{
    // The service's library is registered by the build: this process answers that it has none.
    ScopedClass none{presetta::kSpooleryServiceClass,
                     [](IUnknown*, REFIID, void** ppv) -> HRESULT {
                         *ppv = nullptr;
                         // The page's attempt to create the service fails with this code; the out
                         // pointer is cleared first, as COM asks of a failing creator.
                         return CLASS_E_CLASSNOTAVAILABLE;
                     }};
    ASSERT_EQ(tablon_->put_PaperWidth(2970), S_OK);
    open<CTablonNew>();
    HWND tree = item_of(host_, CTablonNew::kPapers);
    EXPECT_EQ(SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0), 0);
    EXPECT_FALSE(enabled(host_, CTablonNew::kWidth));
    EXPECT_FALSE(enabled(host_, CTablonNew::kHeight));
    // Gives Apply a change to write. The width must still be 2970 afterwards, which shows that
    // nothing was taken from the locked size fields.
    click(host_, CTablonNew::kGrid);
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_TRUE(ui_->boxes.empty());
    LONG width = 0;
    tablon_->get_PaperWidth(&width);
    EXPECT_EQ(width, 2970);
}

// The page over the printer service itself, its printer scripted: the service's papers are
// listed and the drawing's paper is chosen.
TEST_F(NewPagesTest, ThePaperListShowsThePrinterServicesPapers)
{
    // The printer has to be scripted before the page opens; the guard then stays in place until
    // the test ends.
    print_test::DriverGuard guard;
    guard.driver->list = {print_test::a4_printer()};
    ASSERT_EQ(tablon_->put_PaperWidth(2100), S_OK);
    ASSERT_EQ(tablon_->put_PaperHeight(2970), S_OK);
    open<CTablonNew>();
    HWND tree = item_of(host_, CTablonNew::kPapers);
    std::vector<std::u16string> names;
    // This fixture has no paper_names, so the test walks the top-level items itself with the
    // static helpers of FormPageTest.
    for (auto item = FormPageTest::next(tree, TVGN_ROOT, nullptr); item;
         item = FormPageTest::next(tree, TVGN_NEXT, item))
        names.push_back(FormPageTest::label(tree, item));
    ASSERT_EQ(names.size(), 23u);
    EXPECT_EQ(names[0], u"A0 縦");
    EXPECT_EQ(names[8], u"A4 縦");
    EXPECT_EQ(names[20], u"A5 縦");
    // 2100 by 2970 tenths is upright A4, so the item at place 8 must be the selected one, with 210
    // and 297 in the fields.
    auto caret = FormPageTest::next(tree, TVGN_CARET, nullptr);
    ASSERT_TRUE(caret);
    EXPECT_EQ(FormPageTest::label(tree, caret), u"A4 縦");
    EXPECT_EQ(text_in(host_, CTablonNew::kWidth), u"210");
    EXPECT_EQ(text_in(host_, CTablonNew::kHeight), u"297");
    EXPECT_TRUE(ui_->boxes.empty());
}

}  // namespace
