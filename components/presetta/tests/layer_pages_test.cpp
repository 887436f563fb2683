// The layer drawing pages hosted offscreen over a defaults object that logs what is put into
// it: what they open on, what Apply writes and in which order, the box dialog behind the
// sample, and what their cells draw through the draw helper.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>

#include <QPushButton>

#include <penline/iqrect2.h>

#include "dialog_support.h"
#include "logging_system.h"
#include "velta_sys_layer.h"
#include "velta_sys_layer2.h"
#include "velta_system_util.h"

using namespace presetta_test;
using presetta::CVeltaSysLayer;
using presetta::CVeltaSysLayer2;
using presetta::LayerControls;
using LC = LayerControls;
using P2 = CVeltaSysLayer2;

namespace {

// Keeps two defaults objects: real_ holds the values, and system_ stands in front of it and logs
// what a page puts. Tests set starting values through real_, so that the log holds only the page's
// own writes.
class LayerPagesTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        real_ = make_system();
        // Fills the defaults before the logging object exists, so this setup leaves no entries in
        // the log.
        owned<IVeltaDrawAttr>(static_cast<IVeltaSystem*>(real_.get()))->SetFromSystem(nullptr);
        system_ = LoggingSystem::make();
        system_->inner = real_.query<IVeltaSystem>();
    }
    void TearDown() override
    {
        // The wrapper goes before the object it wraps, and both go before the base class takes its
        // part down.
        system_.reset();
        real_.reset();
        PageTest::TearDown();
    }
    template <typename Page> ComPtr<Page> show()
    {
        auto page = Page::make();
        IUnknown* objects[] = {static_cast<IVeltaSystem*>(system_.get())};
        EXPECT_EQ(host_->set_page(page.get(), objects, 1), S_OK);
        return page;
    }
    // Gives -1 when no cell is selected.
    int cell_of(int id) const { return static_cast<int>(SendMessage(item_of(host_, id), LB_GETCURSEL, 0, 0)); }
    // Picks a cell of a list as the user would.
    void pick_cell(int id, int cell) const
    {
        HWND list = item_of(host_, id);
        // LB_SETCURSEL changes the selection without notifying the parent, so the page would not
        // hear of it. The LBN_SELCHANGE below is what a click would add.
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(cell), 0);
        command(list, LBN_SELCHANGE);
    }
    // What the page draws for one cell (or the sample) on the recording context.
    static std::string draw(platform::ui::Dialog& page, int id, int cell, ULONG_PTR data, UINT state = 0)
    {
        HDC dc = platform::CreateRecordingDC(300, 100);
        DRAWITEMSTRUCT dis{};
        // The sample is an owner-drawn button and the others are list boxes, so the control type
        // has to follow the id.
        dis.CtlType = id == LC::kSample ? ODT_BUTTON : ODT_LISTBOX;
        dis.CtlID = static_cast<UINT>(id);
        dis.itemID = static_cast<UINT>(cell);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hwndItem = page.GetDlgItem(id);
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, 80, 40};
        dis.itemData = data;
        SendMessage(page.hwnd(), WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&dis));
        std::string calls = platform::GetRecordedCalls(dc);
        DeleteDC(dc);
        return calls;
    }
    static int occurrences(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    // Clicks the sample and answers its box dialog with OK or Cancel; false when none showed.
    bool answer_box_dialog(int button)
    {
        bool shown = false;
        // Registered before the click, because the dialog opens and has to be answered while the
        // click is still running. The local shown is set in there and read once the click returns.
        when_shown([&](QDialog* d) {
            shown = true;
            // The dialog's buttons are found by object name, which is the button's id written as a
            // number: IDOK is 1, so "1".
            if (auto* b = d->findChild<QPushButton*>(QString::number(button))) b->click();
        });
        click(host_, LC::kSample);
        return shown;
    }

    ComPtr<presetta::CVeltaSystem> real_;
    ComPtr<LoggingSystem> system_;
};

// The order in which the layer page writes at Apply. The older page writes just the first seven,
// up to LeaderAlign=, so a change to the start of this list affects both tests.
const std::vector<std::string> kAppliedInOrder = {
    "DisplayMode=", "TextMode=",   "TextFormat=", "HolidayStyle=", "LeaderType=", "LeaderStyle=", "LeaderAlign=",
    "ArrowType=",   "BarHeight1=", "BarLeft=",    "BarRight=",     "NodeRadius=", "IsSlant=",
};

std::vector<std::string> names_of(const std::vector<std::string>& log)
{
    std::vector<std::string> out;
    // Keeps the text up to and including the equals sign, so "BarLeft=1" becomes "BarLeft=". An
    // entry without the sign would become empty, as npos + 1 wraps to 0.
    for (const auto& entry : log)
        out.push_back(entry.substr(0, entry.find('=') + 1));
    return out;
}

std::string value_of(const std::vector<std::string>& log, const std::string& name)
{
    // Gives the first entry that starts with the name and the equals sign. With the sign included,
    // BarHeight would not match "BarHeight1=50".
    for (const auto& entry : log)
        if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
    return "(not written)";
}

// ---- the layer drawing page ------------------------------------------------------------------

TEST_F(LayerPagesTest, TheDisplayModeOpensOnItsKindAndIsWrittenAsIt)
{
    struct Case {
        SHORT mode;
        int cell;
        const char* written;
    };
    // The four modes fall into two kinds: 0 and 1 open on cell 0 and are written as 0, 2 and 3
    // open on cell 1 and are written as 2. So mode 1 becomes 0 at Apply even though nobody touched
    // the list.
    const Case cases[] = {{0, 0, "0"}, {1, 0, "0"}, {2, 1, "2"}, {3, 1, "2"}};
    for (const auto& c : cases) {
        real_->put_DisplayMode(c.mode);
        system_->log.clear();
        // The host's status log keeps growing over the cases, so its length is noted first and
        // only what this opening adds is counted below.
        const auto heard = static_cast<std::ptrdiff_t>(host_->status_log().size());
        show<P2>();
        EXPECT_EQ(cell_of(LC::kDisplayList), c.cell) << c.mode;
        EXPECT_FALSE(host_->dirty()) << "opening changes nothing";
        EXPECT_EQ(std::count(host_->status_log().begin() + heard, host_->status_log().end(), PROPPAGESTATUS_DIRTY), 0);
        // Any change will do: a clean page writes nothing at Apply, and the display mode is only
        // seen in the log once the page is dirty.
        choose(host_, LC::kHoliday, 1);
        EXPECT_TRUE(host_->dirty());
        EXPECT_EQ(host_->apply(), S_OK);
        EXPECT_EQ(value_of(system_->log, "DisplayMode"), c.written) << c.mode;
        host_->close_page();
    }
}

TEST_F(LayerPagesTest, BarHeightsOpenOnTheirEntryAndAreWrittenFromIt)
{
    // The first five heights are those of the entries. 60 belongs to none and opens on entry 2,
    // like 50.
    const std::pair<SHORT, int> opening[] = {{100, 0}, {75, 1}, {50, 2}, {30, 3}, {25, 4}, {60, 2}};
    for (auto [height, entry] : opening) {
        real_->put_BarHeight1(height);
        show<P2>();
        EXPECT_EQ(selection_of(host_, P2::kBarHeight), entry) << height;
        EXPECT_EQ(entries_of(host_, P2::kBarHeight),
                  (std::vector<std::u16string>{u"極太", u"太い", u"標準", u"細い", u"極細"}));
        host_->close_page();
    }
    const std::pair<int, const char*> chosen[] = {{0, "100"}, {1, "75"}, {2, "50"}, {3, "30"}, {4, "25"}};
    for (auto [entry, written] : chosen) {
        // Each case starts from 50, so entry 2 chooses the height that is already set and must
        // still be written.
        real_->put_BarHeight1(50);
        system_->log.clear();
        auto page = show<P2>();
        choose(host_, P2::kBarHeight, entry);
        SHORT given = 0;
        // Read before Apply: the choice reaches the draw helper at once and the defaults object
        // only later.
        page->helper()->get_BarHeight1(&given);
        EXPECT_EQ(std::to_string(given), written) << "the helper draws with it at once";
        EXPECT_EQ(host_->apply(), S_OK);
        EXPECT_EQ(value_of(system_->log, "BarHeight1"), written) << entry;
        host_->close_page();
    }
}

TEST_F(LayerPagesTest, ApplyWritesEveryValueInOrderAndNothingWhenClean)
{
    // Starts from something other than 0, so that the 0 found in the log further down must have
    // come from the page.
    real_->put_NodeRadius(5);
    real_->put_IsSlant(0);
    show<P2>();
    // Without a change Apply still answers S_OK, but leaves the defaults alone.
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_TRUE(system_->log.empty());

    // Only five controls are changed, yet Apply writes all thirteen values, the untouched ones
    // included.
    choose(host_, LC::kHoliday, 2);
    choose(host_, LC::kFormat, 4);
    pick_cell(LC::kLeaderTypeList, 3);
    click(host_, LC::kAlignRight);
    choose(host_, P2::kBarLeft, 1);
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(names_of(system_->log), kAppliedInOrder);
    EXPECT_EQ(value_of(system_->log, "HolidayStyle"), "2");
    EXPECT_EQ(value_of(system_->log, "TextFormat"), "4");
    EXPECT_EQ(value_of(system_->log, "LeaderType"), "3");
    EXPECT_EQ(value_of(system_->log, "LeaderAlign"), "2");
    EXPECT_EQ(value_of(system_->log, "BarLeft"), "1");
    EXPECT_EQ(value_of(system_->log, "NodeRadius"), "0") << "the node radius stays hidden and off";
    EXPECT_EQ(value_of(system_->log, "IsSlant"), "0");
    EXPECT_FALSE(host_->dirty());
}

TEST_F(LayerPagesTest, TheBoxDialogMarksThePageOnlyWhenItEndsWithOk)
{
    struct Case {
        bool change_first;
        int button;
        bool dirty;
        const char* holiday_written;
    };
    // OK marks the page even though nothing was changed in the box dialog, so the holiday style is
    // written with its old 0. Cancel alone leaves the page unmarked and nothing is written.
    const Case cases[] = {
        {false, IDOK, true, "0"},
        {false, IDCANCEL, false, "(not written)"},
        // A cancelled box dialog keeps the choice made before it.
        {true, IDCANCEL, true, "3"},
    };
    for (const auto& c : cases) {
        // An earlier case may have written another style, so each one starts from 0 again.
        real_->put_HolidayStyle(0);
        system_->log.clear();
        show<P2>();
        if (c.change_first) choose(host_, LC::kHoliday, 3);
        EXPECT_TRUE(answer_box_dialog(c.button));
        EXPECT_EQ(host_->dirty(), c.dirty) << c.button;
        EXPECT_EQ(host_->apply(), S_OK);
        EXPECT_EQ(value_of(system_->log, "HolidayStyle"), c.holiday_written);
        host_->close_page();
    }
}

TEST_F(LayerPagesTest, LeaderCellsDrawTheirFramesAndLines)
{
    auto page = show<P2>();
    // What a cell adds to the frame every cell has (the frame itself is one Rectangle and four
    // LineTo calls).
    const std::string no_frame = draw(*page, LC::kLeaderTypeList, 0, 0);
    EXPECT_NE(no_frame.find("文字"), std::string::npos) << no_frame;
    // The cell of type 0 has the frame but no leader, so its counts serve as the zero point.
    // Subtracting them leaves only what the leader type adds.
    const int base_rects = occurrences(no_frame, "Rectangle("), base_lines = occurrences(no_frame, "LineTo(");
    struct Case {
        ULONG_PTR type;
        int rects, lines;
    };
    // Types 1 and 2 add one and two lines, types 3 and 4 one and two rectangles.
    const Case types[] = {{1, 0, 1}, {2, 0, 2}, {3, 1, 0}, {4, 2, 0}};
    for (const auto& c : types) {
        const std::string calls = draw(*page, LC::kLeaderTypeList, static_cast<int>(c.type), c.type);
        EXPECT_EQ(occurrences(calls, "Rectangle(") - base_rects, c.rects) << c.type;
        EXPECT_EQ(occurrences(calls, "LineTo(") - base_lines, c.lines) << c.type;
    }

    // Style 3 draws no leader line, so it is the zero point for the other styles.
    const std::string none = draw(*page, LC::kLeaderStyleList, 3, 3);
    const std::string plain = draw(*page, LC::kLeaderStyleList, 1, 1);
    const std::string dotted = draw(*page, LC::kLeaderStyleList, 2, 2);
    const std::string arrow = draw(*page, LC::kLeaderStyleList, 0, 0);
    EXPECT_EQ(occurrences(plain, "LineTo(") - occurrences(none, "LineTo("), 1);
    EXPECT_EQ(occurrences(dotted, "LineTo(") - occurrences(none, "LineTo("), 1);
    // The blank after 0x2 belongs to the search, so that a longer number such as 0x20 does not
    // match. Pen style 2 is the dotted one.
    EXPECT_NE(dotted.find("style=0x2 "), std::string::npos) << dotted;
    EXPECT_GT(arrow.size(), none.size()) << "the helper draws the arrow";

    for (const int id : {LC::kLeaderTypeList, LC::kLeaderStyleList, LC::kDisplayList, LC::kTextList}) {
        // Cell 1 of the display list stands for mode 2, so it is drawn with data 2 while the other
        // lists use 1. The same cell is drawn unselected and selected, and only the selected one
        // may contain an ellipse.
        EXPECT_EQ(occurrences(draw(*page, id, 1, id == LC::kDisplayList ? 2 : 1), "Ellipse("), 0) << id;
        EXPECT_EQ(occurrences(draw(*page, id, 1, id == LC::kDisplayList ? 2 : 1, ODS_SELECTED), "Ellipse("), 1)
            << id << ": a selected cell gets its circle";
    }
}

TEST_F(LayerPagesTest, TheCellListsPaintOnLightGrey)
{
    auto page = show<P2>();
    // A stock brush is shared, so its handle can be compared with the page's answer and is not
    // deleted here.
    const auto grey = reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
    HDC dc = platform::CreateRecordingDC(10, 10);
    for (const int id : {LC::kDisplayList, LC::kTextList, LC::kLeaderTypeList, LC::kLeaderStyleList})
        EXPECT_EQ(SendMessage(page->hwnd(), WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                              reinterpret_cast<LPARAM>(item_of(host_, id))),
                  grey)
            << id;
    // The holiday list sends the same message but must get another answer, so the page has to tell
    // its cell lists from the rest.
    EXPECT_NE(SendMessage(page->hwnd(), WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                          reinterpret_cast<LPARAM>(item_of(host_, LC::kHoliday))),
              grey);
    DeleteDC(dc);
}

TEST_F(LayerPagesTest, WithoutASystemNothingIsSelectedDrawnOrWritten)
{
    auto page = CVeltaSysLayer2::make();
    ASSERT_EQ(host_->set_page(page.get(), nullptr, 0), S_OK);
    EXPECT_EQ(cell_of(LC::kDisplayList), -1);
    EXPECT_EQ(selection_of(host_, LC::kHoliday), -1);
    // Without a system the draw request for the sample leaves no recorded call at all.
    EXPECT_EQ(draw(*page, LC::kSample, -1, 0), "");
    choose(host_, LC::kHoliday, 1);
    // A change followed by Apply must still succeed when there is no object to write to.
    EXPECT_EQ(host_->apply(), S_OK);
}

// ---- the older layer page --------------------------------------------------------------------

TEST_F(LayerPagesTest, TheOlderPageWritesTheSevenValuesAndDrawsTheNetworkLine)
{
    auto page = show<CVeltaSysLayer>();
    // On this page the sample cannot be clicked, so it does not lead to a box dialog.
    EXPECT_FALSE(IsWindowEnabled(item_of(host_, LC::kSample)));
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_TRUE(system_->log.empty()) << "no change writes nothing";

    pick_cell(LC::kDisplayList, 1);
    choose(host_, LC::kHoliday, 2);
    EXPECT_EQ(entries_of(host_, LC::kHoliday)[2], u"破線");
    // The returned calls are not needed. Drawing the sample makes the helper select its line, and
    // that selection is read back below.
    draw(*page, LC::kSample, -1, 0);
    IUnknown* net2 = nullptr;
    ASSERT_EQ(real_->get_QLines(4, &net2), S_OK);
    ComPtr<IUnknown> selected;
    ASSERT_EQ(page->helper()->get_SelectedQLine2(selected.put()), S_OK);
    ASSERT_TRUE(selected);
    ComPtr<IUnknown> net2_identity;
    // COM only promises equal pointers for one object when both sides were asked for IUnknown, so
    // the line is queried before it is compared.
    net2->QueryInterface(IID_IUnknown, net2_identity.put_void());
    EXPECT_EQ(selected.get(), net2_identity.get()) << "the sample draws with Net2_Normal";

    EXPECT_EQ(host_->apply(), S_OK);
    // The list ends before the arrow, bar, node and slant values, which this page does not write.
    EXPECT_EQ(names_of(system_->log), (std::vector<std::string>(kAppliedInOrder.begin(), kAppliedInOrder.begin() + 7)));
    // Here cell 1 is written as 1, whereas the newer page writes 2 for its cell 1.
    EXPECT_EQ(value_of(system_->log, "DisplayMode"), "1");
    EXPECT_EQ(value_of(system_->log, "HolidayStyle"), "2");
}

}  // namespace
