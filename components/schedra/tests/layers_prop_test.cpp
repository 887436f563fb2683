// The layer list page, offscreen in a page host over a real project document: the toolbar's
// states and commands (new, copy, copy and switch, delete), renaming while typing, a selection
// writing the pending values into the shown layer before making the picked one current, what
// Apply writes, the colour labels, and the list items on the recording DC.
#include <common/text_convert.h>
#include <platform/gdi/devices.h>
#include <platform/testing/when_shown.h>
#include <platform/ui.h>
#include <platform/ui/pagehost.h>

#include <QDialog>
#include <QTabBar>

#include <memory>
#include <presetta/ids.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>

#include "dialog_press.h"
#include "layers_prop.h"
#include "planwork_fixture.h"
#include "property_dialog.h"

namespace schedra_test {
namespace {

using schedra::CProjLayersProp;

// Each test starts with a project document that holds one layer, already current, and with a host
// widget inside a shown window. The tests work a page from outside: a control is looked up by its
// id, its state is set by a window message, and the notification that a real user action would
// cause is sent by hand. The results are then read back from the document and its layers, not from
// the page alone.
class LayersPropTest : public PlanworkFixture {
protected:
    void SetUp() override
    {
        PlanworkFixture::SetUp();
        window_ = std::make_unique<QWidget>();
        window_->resize(640, 420);
        host_ = new platform::ui::PropertyPageHost(window_.get());
        host_->resize(640, 420);
        window_->show();
        doc = new_document();
        clean(doc.get());
        const auto first = add_layer(doc.get());
        ASSERT_TRUE(first);
        // A layer must be current before a page opens, since the tests expect the page to start on
        // layer index 0. A fatal failure here also keeps the test body from running.
        ASSERT_EQ(doc->put_CurrentLayer(first.get()), S_OK);
        steps.clear();
    }
    void TearDown() override
    {
        // The order matters: the page leaves the host while the host still lives. host_ is a child
        // widget of window_, so resetting the window deletes it and the raw pointer must not be
        // used afterwards. The document is released before the base fixture is torn down.
        host_->close_page();
        window_.reset();
        doc = nullptr;
        PlanworkFixture::TearDown();
    }
    ComPtr<CProjLayersProp> show()
    {
        auto page = CProjLayersProp::make();
        IUnknown* objects[] = {doc.get()};
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns the page.
        EXPECT_EQ(host_->set_page(page.get(), objects, 1), S_OK);
        return page;
    }
    HWND item(int id) const
    {
        // A control's Qt object name is its decimal dialog id, so the lookup goes by that text. A
        // control that isn't there gives a null window instead of a failure.
        QWidget* w = host_->findChild<QWidget*>(QString::number(id));
        return w ? platform::ui::window_from_widget(w) : nullptr;
    }
    // The page is found as the parent of its name box. The tests of the second page class below
    // use this too, so both pages need a control with the id kName.
    HWND page_window() const { return GetParent(item(CProjLayersProp::kName)); }
    // Builds the message a control sends its parent: the id in the low word, the notification code
    // in the high word and the sender's window in lParam. Without an explicit sender the control
    // of that id is taken as the sender.
    void command(int id, WORD code, HWND from = nullptr)
    {
        SendMessage(page_window(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                    reinterpret_cast<LPARAM>(from ? from : item(id)));
    }
    // A toolbar button has no window of its own, so the command names the toolbar as the sender.
    // Nothing here looks at whether the button is enabled, which lets a test send a command whose
    // button is grey.
    void tool(int command_id) { command(command_id, BN_CLICKED, item(CProjLayersProp::kToolbar)); }
    bool tool_enabled(int command_id) const { return schedra::IsPageToolEnabled(page_window(), command_id); }
    void pick(int id, int at, bool list_box = false)
    {
        // Setting the selection by message raises no change notification in Win32, so the matching
        // one has to follow by hand or the page would not learn of the pick.
        SendMessage(item(id), list_box ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        command(id, list_box ? LBN_SELCHANGE : CBN_SELCHANGE);
    }
    // IsPageDirty answers S_OK for dirty and S_FALSE for clean. Both are success codes, so the
    // comparison must be with S_OK itself and not a SUCCEEDED test.
    bool dirty() const { return host_->page()->IsPageDirty() == S_OK; }
    ComPtr<IUnknown> current_unknown() const { return current(doc.get()); }
    bool is_current(IProjLayer* layer) const { return platform::same_object(current_unknown().get(), layer); }
    static std::u16string name_of(IProjLayer* layer)
    {
        platform::Bstr name;
        layer->get_Name(name.put());
        return name.str();
    }
    int list_count() const { return static_cast<int>(SendMessage(item(CProjLayersProp::kLayers), LB_GETCOUNT, 0, 0)); }

    ComPtr<IPlanwork> doc;
    std::unique_ptr<QWidget> window_;
    platform::ui::PropertyPageHost* host_ = nullptr;
};

TEST_F(LayersPropTest, DeleteAndAlignWaitForASecondLayerWhichNewAddsWithoutChangingTheCurrentOne)
{
    ASSERT_EQ(layer_count(doc.get()), 1);
    const auto first = layer_at(doc.get(), 0);
    auto page = show();
    EXPECT_EQ(SendMessage(item(CProjLayersProp::kNumber), WM_GETTEXTLENGTH, 0, 0), 4);  // "No.1"
    EXPECT_FALSE(tool_enabled(CProjLayersProp::kDelete));
    EXPECT_FALSE(tool_enabled(CProjLayersProp::kAlign));
    EXPECT_TRUE(tool_enabled(CProjLayersProp::kNew));
    tool(CProjLayersProp::kNew);
    EXPECT_EQ(layer_count(doc.get()), 2);
    EXPECT_EQ(list_count(), 2);
    EXPECT_TRUE(tool_enabled(CProjLayersProp::kDelete));
    EXPECT_TRUE(tool_enabled(CProjLayersProp::kAlign));
    // New appends a layer but leaves both the document's current layer and the page's index where
    // they were. The page stays clean too, as the layer is already in the document and nothing
    // waits for Apply.
    EXPECT_TRUE(is_current(first.get()));
    EXPECT_EQ(page->layer_index(), 0);
    EXPECT_FALSE(dirty());
    // Without system defaults a new layer is a slanted network with the standard texts.
    SHORT style = -1, text = -1, date = -1, holiday = -1;
    const auto added = layer_at(doc.get(), 1);
    added->get_ActivityStyle(&style);
    added->get_TextStyle(&text);
    added->get_DateFormat(&date);
    added->get_HolidayStyle(&holiday);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(text, 2);
    EXPECT_EQ(date, 7);
    EXPECT_EQ(holiday, 1);
}

TEST_F(LayersPropTest, ANewLayerTakesItsStyleFromTheDefaultsDisplayModeAndSlant)
{
    // The slant flag decides only in mode 1: slanted gives style 0, not slanted gives 1. Mode 0
    // without slant gives 1 and mode 3 gives 3, each tried with the flag off.
    const struct {
        SHORT mode;
        LONG slant;
        SHORT style;
    } cases[] = {{1, 1, 0}, {1, 0, 1}, {0, 0, 1}, {3, 0, 3}};
    for (const auto& c : cases) {
        ComPtr<IVeltaSystem> system;
        ASSERT_EQ(
            CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem, system.put_void()),
            S_OK);
        system->put_DisplayMode(c.mode);
        system->put_IsSlant(c.slant);
        ComPtr<IPlanwork> project;
        ASSERT_EQ(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, project.put_void()),
                  S_OK);
        // The defaults must be in the system object before the project takes it, and the project
        // must have it before New is pressed.
        ASSERT_EQ(project->InitOption(system.get()), S_OK);
        const SHORT before = layer_count(project.get());
        auto page = CProjLayersProp::make();
        IUnknown* objects[] = {project.get()};
        ASSERT_EQ(host_->set_page(page.get(), objects, 1), S_OK);
        tool(CProjLayersProp::kNew);
        ASSERT_EQ(layer_count(project.get()), before + 1);
        SHORT style = -1;
        // New appends, so the count taken before it is also the zero-based index of the added
        // layer.
        layer_at(project.get(), before)->get_ActivityStyle(&style);
        EXPECT_EQ(style, c.style) << c.mode << " " << c.slant;
        // The page lets go of the project before Init resets it, and the host is free for the next
        // case's page.
        host_->close_page();
        project->Init(1);
    }
}

TEST_F(LayersPropTest, TypingRenamesTheLayerAtOnce)
{
    const auto first = layer_at(doc.get(), 0);
    show();
    // The new text alone is enough: no notification is sent by hand and Apply is not called, yet
    // the layer already has the name. The page still reports itself dirty.
    SetWindowText(item(CProjLayersProp::kName), u"基礎");
    EXPECT_EQ(name_of(first.get()), u"基礎");
    EXPECT_TRUE(dirty());
}

TEST_F(LayersPropTest, ASelectionWritesThePendingValuesIntoTheShownLayerThenMakesThePickedOneCurrent)
{
    add_layer(doc.get());
    const auto first = layer_at(doc.get(), 0), second = layer_at(doc.get(), 1);
    // The two layers start with different holiday styles, 1 and 0, and the pending value is 3.
    // Whichever number turns up later therefore tells which layer it came from.
    first->put_HolidayStyle(1);
    second->put_HolidayStyle(0);
    ASSERT_EQ(doc->put_CurrentLayer(first.get()), S_OK);
    auto page = show();
    pick(CProjLayersProp::kHolidays, 3);
    EXPECT_TRUE(dirty());
    // The pick must first store the pending 3 in the first layer and only then change the current
    // one. In the reverse order the 3 would land in the second layer.
    pick(CProjLayersProp::kLayers, 1, true);
    SHORT holiday = -1;
    first->get_HolidayStyle(&holiday);
    EXPECT_EQ(holiday, 3) << "the pending value went to the layer shown before";
    EXPECT_TRUE(is_current(second.get()));
    EXPECT_EQ(page->layer_index(), 1);
    // The box now shows the second layer's own 0, not the 3 carried over. With the pending value
    // stored, the page is clean again.
    EXPECT_EQ(SendMessage(item(CProjLayersProp::kHolidays), CB_GETCURSEL, 0, 0), 0);
    EXPECT_FALSE(dirty());
}

TEST_F(LayersPropTest, CopyKeepsTheCurrentLayerAndCopyAndSwitchMovesToTheCopy)
{
    const struct {
        int command;
        bool switches;
    } cases[] = {{CProjLayersProp::kCopy, false}, {CProjLayersProp::kCopySwitch, true}};
    for (const auto& c : cases) {
        const auto before = current_unknown();
        const SHORT count = layer_count(doc.get());
        auto page = show();
        tool(c.command);
        EXPECT_EQ(layer_count(doc.get()), count + 1) << c.command;
        EXPECT_EQ(list_count(), count + 1);
        EXPECT_EQ(platform::same_object(current_unknown().get(), before.get()), !c.switches) << c.command;
        // The document keeps the copies between passes. The first pass goes from one layer to two
        // and stays at index 0; the second starts with two layers, so its copy gets index 2 and
        // becomes the shown one.
        EXPECT_EQ(page->layer_index(), c.switches ? count : 0);
        EXPECT_EQ(SendMessage(item(CProjLayersProp::kLayers), LB_GETCURSEL, 0, 0), page->layer_index());
        host_->close_page();
        // The switching case leaves the copy current, so the layer that was current at the start
        // is put back.
        doc->put_CurrentLayer(before.get());
    }
}

// The delete button is disabled with a single layer, but the command is sent all the same, so the
// page itself has to refuse it. Afterwards a delete with two layers goes through.
TEST_F(LayersPropTest, ARefusedDeleteKeepsThePage)
{
    auto page = show();
    const auto before = current_unknown();
    tool(CProjLayersProp::kDelete);  // the last layer stays
    EXPECT_EQ(layer_count(doc.get()), 1);
    EXPECT_TRUE(platform::same_object(page->current_layer(), before.get()));
    tool(CProjLayersProp::kNew);
    tool(CProjLayersProp::kDelete);
    EXPECT_EQ(layer_count(doc.get()), 1);
    EXPECT_EQ(list_count(), 1);
    // The check is that page and document agree on the current layer after the delete. It does not
    // say which of the two layers was removed.
    EXPECT_TRUE(platform::same_object(page->current_layer(), current_unknown().get()));
}

TEST_F(LayersPropTest, ApplyWritesTheDisplaySettings)
{
    const auto first = layer_at(doc.get(), 0);
    show();
    command(CProjLayersProp::kShown, BN_CLICKED);
    // BM_SETCHECK sends no click and the click message does not change the box, so the two are
    // separate steps. Apply has to store the state the box ends up in.
    SendMessage(item(CProjLayersProp::kShown), BM_SETCHECK, BST_UNCHECKED, 0);
    pick(CProjLayersProp::kStyles, 2, true);
    pick(CProjLayersProp::kDateFormats, 4);
    SetWindowText(item(CProjLayersProp::kOffset), u"-3");
    ASSERT_TRUE(dirty());
    EXPECT_EQ(host_->page()->Apply(), S_OK);
    // The variables start at values other than the expected ones, so a getter that wrote nothing
    // could not pass unnoticed.
    LONG shown = -1;
    SHORT style = -1, date = -1, offset = 0;
    first->get_IsShow(&shown);
    first->get_ActivityStyle(&style);
    first->get_DateFormat(&date);
    first->get_Offset(&offset);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(style, 2);
    EXPECT_EQ(date, 4);
    EXPECT_EQ(offset, -3);
    EXPECT_FALSE(dirty());
}

TEST_F(LayersPropTest, TheColourLabelsAreTheIdentificationAndProgressLineColours)
{
    // The text is compared as a whole, so the order of the two entries, the keys and the absence
    // of spaces count as well as the labels.
    EXPECT_EQ(schedra::MakeLayerColorAliasText().str(),
              u"[{\"alias\":\"識別\",\"key\":\"Color\"},{\"alias\":\"進捗線\",\"key\":\"ActualLineColor\"}]");
}

TEST_F(LayersPropTest, TheColourCommandOpensTheStockFrameOverTheCurrentLayer)
{
    show();
    std::u16string caption;
    int tabs = -1;
    // The handler is set up before the command, since it has to close the frame that the command
    // opens. A tab bar that isn't found leaves the count at -1 and fails the check below.
    platform::testing::when_shown([&](QDialog* d) {
        caption = d->windowTitle().toStdU16String();
        if (auto* bar = d->findChild<QTabBar*>(QStringLiteral("221"))) tabs = bar->count();
        press(d, IDCANCEL);
    });
    tool(CProjLayersProp::kColors);
    EXPECT_TRUE(caption.starts_with(u"レイヤ色")) << common::ToUtf8(caption);
    EXPECT_EQ(tabs, 1);
    // The page is dirty although the frame was left with Cancel. The work line command further
    // down differs here: it needs OK.
    EXPECT_TRUE(dirty());
}

TEST_F(LayersPropTest, LayerItemsShowTheLockImageTheNameAndTheColourSquare)
{
    const auto first = layer_at(doc.get(), 0);
    first->put_Color(RGB(0, 128, 0));
    first->put_Name(platform::Bstr(u"地上").get());
    show();
    // Sends the page the owner-draw message a list box would send for row 0 and returns the
    // drawing calls as text. The lock flag is set on the layer itself, so the page has to read it
    // while drawing. The text is fetched before the DC is deleted.
    const auto drawn = [&](LONG locked) {
        first->put_IsLock(locked);
        HDC dc = platform::CreateRecordingDC(200, 30);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTBOX;
        dis.CtlID = CProjLayersProp::kLayers;
        dis.itemID = 0;
        dis.hwndItem = item(CProjLayersProp::kLayers);
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, 200, 18};
        SendMessage(page_window(), WM_DRAWITEM, CProjLayersProp::kLayers, reinterpret_cast<LPARAM>(&dis));
        std::string calls = platform::GetRecordedCalls(dc);
        DeleteDC(dc);
        return calls;
    };
    const std::string unlocked = drawn(0), locked = drawn(1);
    // The lock image is 16 by 15 pixels at (2, 1). The two states differ in the source offset of
    // the copy: x 16 for unlocked, x 0 for locked.
    EXPECT_NE(unlocked.find("BitBlt(2, 1, 16, 15"), std::string::npos) << unlocked;
    EXPECT_NE(unlocked.find(", 16, 0,"), std::string::npos) << unlocked;
    EXPECT_NE(locked.find(", 0, 0,"), std::string::npos) << locked;
    EXPECT_NE(unlocked.find("地上"), std::string::npos) << unlocked;
    EXPECT_NE(unlocked.find("#008000"), std::string::npos) << unlocked;
    // The colour square is 14 pixels wide and high, which leaves 2 pixels above and below in a row
    // 18 high.
    EXPECT_NE(unlocked.find("Rectangle(20, 2, 34, 16)"), std::string::npos) << unlocked;
}

// The document's layer page: the network or bar choice, the bar's width, the joint size and its
// corrections, the work line through the box's own frame and the reset of the layer's drawing.
class LayerPageTest : public LayersPropTest {
protected:
    using Page = schedra::CProjLayersProp2;
    void SetUp() override
    {
        // The base part creates the document whose drawing attributes are fetched next, so it has
        // to run first.
        LayersPropTest::SetUp();
        attr = part(doc.get(), IID_IVeltaDrawAttr).query<IVeltaDrawAttr>();
        ASSERT_TRUE(attr);
    }
    ComPtr<Page> show_page()
    {
        auto page = Page::make();
        IUnknown* objects[] = {doc.get()};
        EXPECT_EQ(host_->set_page(page.get(), objects, 1), S_OK);
        return page;
    }
    // The joint size is read from the document's drawing attributes, not from a layer. The start
    // value -1 shows up if the getter writes nothing.
    SHORT joint() const
    {
        SHORT r = -1;
        attr->get_NodeRadius(&r);
        return r;
    }
    void check(int id, bool on)
    {
        // The state is set before the click is announced, so the page finds the new state when it
        // handles the message.
        SendMessage(item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        command(id, BN_CLICKED);
    }
    HRESULT apply() const { return host_->page()->Apply(); }
    ComPtr<IVeltaDrawAttr> attr;
};

TEST_F(LayerPageTest, AStoredNetworkStyleIsWrittenBackAsTheOneShownWhenTheLayerIsSelected)
{
    const auto second = add_layer(doc.get());
    // This page's style list has entry 0 for stored style 0 and entry 1 for stored style 2. A
    // stored 1 is shown as entry 0, and selecting the layer writes that entry back, which turns
    // the 1 into 0.
    second->put_ActivityStyle(1);
    show_page();
    pick(Page::kLayers, 1, true);
    SHORT style = -1;
    second->get_ActivityStyle(&style);
    EXPECT_EQ(style, 0);
    EXPECT_TRUE(is_current(second.get()));
    EXPECT_EQ(SendMessage(item(Page::kStyles), LB_GETCURSEL, 0, 0), 0);
    EXPECT_FALSE(dirty());
}

TEST_F(LayerPageTest, BarWidthAndTogetherFlagAreWrittenAndAnUntouchedWidthIsKept)
{
    const auto first = layer_at(doc.get(), 0);
    first->put_BarHeight1(40);
    show_page();
    EXPECT_EQ(SendMessage(item(Page::kWidth), CB_GETCURSEL, 0, 0), 2) << "標準";
    // Only the flag changes before the first Apply, so the width has to come through as the 40 it
    // was. The later pick of entry 3 stores 30.
    check(Page::kBarNet, true);
    ASSERT_EQ(apply(), S_OK);
    SHORT height = 0;
    LONG together = 0;
    first->get_BarHeight1(&height);
    first->get_IsBarNet(&together);
    EXPECT_EQ(height, 40);
    EXPECT_EQ(together, 1);
    pick(Page::kWidth, 3);  // 細い
    pick(Page::kStyles, 1, true);
    ASSERT_EQ(apply(), S_OK);
    first->get_BarHeight1(&height);
    SHORT style = -1;
    first->get_ActivityStyle(&style);
    EXPECT_EQ(height, 30);
    EXPECT_EQ(style, 2);
}

TEST_F(LayerPageTest, JointSizesAreHeldWithinTheirLimitsWithMessages)
{
    const struct {
        const char16_t* typed;
        bool on;
        SHORT stored;
        std::size_t messages;
    } cases[] = {{u"60", true, 50, 1}, {u"2", true, 0, 1}, {u"3", true, 3, 0}, {u"20", false, 0, 0}};
    for (const auto& c : cases) {
        ui_->boxes.clear();
        show_page();
        check(Page::kJointOn, true);
        SetWindowText(item(Page::kJoint), c.typed);
        if (!c.on) check(Page::kJointOn, false);
        ASSERT_EQ(apply(), S_OK);
        EXPECT_EQ(joint(), c.stored) << common::ToUtf8(c.typed);
        EXPECT_EQ(ui_->boxes.size(), c.messages) << common::ToUtf8(c.typed);
        host_->close_page();
    }
}

TEST_F(LayerPageTest, TheSpinsDownArrowAtOneTurnsTheJointOff)
{
    attr->put_NodeRadius(1);
    show_page();
    ASSERT_EQ(SendMessage(item(Page::kJointOn), BM_GETCHECK, 0, 0), BST_CHECKED);
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = item(Page::kJointSpin);
    nm.hdr.idFrom = Page::kJointSpin;
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = 1;
    // The arrow would take the value from 1 to 0. The page answers by clearing the check box,
    // disabling the edit box and showing 0 in it.
    nm.iDelta = -1;
    SendMessage(page_window(), WM_NOTIFY, Page::kJointSpin, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(SendMessage(item(Page::kJointOn), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(item(Page::kJoint)));
    EXPECT_EQ(platform::ui::window_text(item(Page::kJoint)), u"0");
}

TEST_F(LayerPageTest, AnOffsetOutOfRangeLeavesTheLayersOffset)
{
    const auto first = layer_at(doc.get(), 0);
    first->put_Offset(2);
    show_page();
    SetWindowText(item(Page::kOffset), u"20");
    // Apply still succeeds with 20 in the box; the value is passed over and the stored 2 remains.
    ASSERT_EQ(apply(), S_OK);
    SHORT offset = 0;
    first->get_Offset(&offset);
    EXPECT_EQ(offset, 2);
}

TEST_F(LayerPageTest, TheWorkLineMarksThePageDirtyOnlyAfterItsFrameSaysOk)
{
    const auto first = layer_at(doc.get(), 0);
    ComPtr<IUnknown> box;
    ASSERT_EQ(CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, box.put_void()), S_OK);
    first->put_DrawAttribute(0, box.get());
    for (int button : {IDCANCEL, IDOK}) {
        // A new page is opened for each button, so the dirty state left by one pass cannot reach
        // the next.
        show_page();
        platform::testing::when_shown([button](QDialog* d) { press(d, button); });
        tool(Page::kWorkLine);
        EXPECT_EQ(dirty(), button == IDOK);
        host_->close_page();
    }
}

TEST_F(LayerPageTest, DefaultsApplyThePendingValuesFirst)
{
    const auto first = layer_at(doc.get(), 0);
    show_page();
    pick(Page::kHolidays, 3);
    // No Apply is called. The command itself stores the pending 3, the value survives the reset,
    // and the page is still dirty afterwards.
    tool(Page::kDefaults);
    SHORT holiday = -1;
    first->get_HolidayStyle(&holiday);
    EXPECT_EQ(holiday, 3);
    EXPECT_TRUE(dirty());
}

TEST_F(LayerPageTest, WithoutADocumentTheJointSizeIsHidden)
{
    auto page = Page::make();
    // No objects at all is a valid call: the page opens, but hides the joint switch and disables
    // the layer list.
    EXPECT_EQ(host_->set_page(page.get(), nullptr, 0), S_OK);
    EXPECT_FALSE(IsWindowVisible(item(Page::kJointOn)));
    EXPECT_FALSE(IsWindowEnabled(item(Page::kLayers)));
}

}  // namespace
}  // namespace schedra_test
