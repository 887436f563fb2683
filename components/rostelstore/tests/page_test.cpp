// The item page, offscreen: what it enables by edit mode and root, Apply with its change notice,
// the toolbar and the scroll bar walking the document, and the browser pane's address.
#include <platform/com/memory.h>
#include <platform/ui.h>
#include <platform/ui/pagehost.h>
#include <platform/ui/service.h>

#include <QApplication>

#include <memory>

#include "prop_images.h"
#include "rostel_prop.h"
#include "test_util.h"

using namespace rostel_test;
using rostelstore::CRostelProp;

namespace {

// Plays the browser pane: a test sets the address it reports and reads back where it was sent.
class FakeBrowser final : public platform::ComObject<FakeBrowser, IRostelWebView> {
public:
    std::u16string source;
    std::vector<std::u16string> visited;
    // The string is allocated with CoTaskMemAlloc and passes to the caller, who frees it. The size
    // leaves room for the terminator: 11 characters take 24 bytes.
    HRESULT get_Source(LPOLESTR* uri) override
    {
        *uri = static_cast<LPOLESTR>(CoTaskMemAlloc((source.size() + 1) * 2));
        // One element more than size() is copied, which brings the terminator along.
        std::copy(source.c_str(), source.c_str() + source.size() + 1, *uri);
        return S_OK;
    }
    HRESULT Navigate(LPCOLESTR uri) override
    {
        // Stores a copy, so the caller's string need not outlive the call.
        visited.emplace_back(uri);
        return S_OK;
    }
};

// A document with A {A1}, B, C under the root, and the page shown in a host.
class PageTest : public DocumentTest {
protected:
    void SetUp() override
    {
        // The base setup comes first because root() belongs to the document it prepares.
        DocumentTest::SetUp();
        top_ = add_children(root().get(), {"A", "B", "C"});
        add_children(top_[0].get(), {"A1"});
        window_ = std::make_unique<QWidget>();
        window_->resize(640, 300);
        // The window is the host's Qt parent and deletes it, so host_ is a plain pointer that must
        // not be deleted here.
        host_ = new platform::ui::PropertyPageHost(window_.get());
        host_->resize(640, 300);
        window_->show();
    }
    void TearDown() override
    {
        // The page is closed while its host still exists, then the window takes the host with it,
        // and the document goes last because the page works on it.
        host_->close_page();
        window_.reset();
        DocumentTest::TearDown();
    }
    // Makes the item the document's edit item, then gives the page its objects: the item first and
    // the browser, if there is one, second. The count leaves a null browser out. A failed ASSERT
    // ends only this helper, not the calling test.
    void open(IRostel* item, IUnknown* browser = nullptr)
    {
        ASSERT_EQ(doc_->put_Edit(item), S_OK);
        ComPtr<IPropertyPage> page;
        ASSERT_EQ(CRostelProp::create_instance(nullptr, IID_IPropertyPage, page.put_void()), S_OK);
        IUnknown* objects[] = {item, browser};
        ASSERT_EQ(host_->set_page(page.get(), objects, browser ? 2 : 1), S_OK);
    }
    // The page's controls carry their decimal id as Qt object name. An id without a widget gives
    // null.
    HWND item(int id) const
    {
        auto* w = host_->findChild<QWidget*>(QString::number(id));
        return w ? platform::ui::window_from_widget(w) : nullptr;
    }
    // The page window is found as the parent of one of its controls, which works only while a page
    // is open.
    HWND page() const { return GetParent(item(CRostelProp::kName)); }
    bool enabled(int id) const { return IsWindowEnabled(item(id)); }
    // A toolbar button counts as usable only when it is enabled and not in the indeterminate
    // state, so both are asked.
    bool tool(int command) const
    {
        return SendMessage(item(CRostelProp::kToolbar), TB_ISBUTTONENABLED, static_cast<WPARAM>(command), 0) &&
               !SendMessage(item(CRostelProp::kToolbar), TB_ISBUTTONINDETERMINATE, static_cast<WPARAM>(command), 0);
    }
    // Sends the page the message a control would send its parent: id and notification code packed
    // in one parameter, the control's handle in the other.
    void command(int id, WORD code = BN_CLICKED)
    {
        SendMessage(page(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code), reinterpret_cast<LPARAM>(item(id)));
    }
    std::u16string text(int id) const { return platform::ui::window_text(item(id)); }

    // Members are built in this order and destroyed in reverse: the service exists before it is
    // put in place, and the window is gone before the service is taken away.
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    std::unique_ptr<QWidget> window_;
    platform::ui::PropertyPageHost* host_ = nullptr;
    std::vector<ComPtr<IRostel>> top_;
};

// The link column also stands for the activation box and the New button, which the test expects to
// follow the link edit.
struct EnableCase {
    const char* what;
    int item;  // -1 root, else index into A, B, C
    SHORT edit_mode;
    bool name, link, remove, up, children;
};

TEST_F(PageTest, EnablingFollowsTheEditModeAndTheRoot)
{
    // The mode and the item's place act together. A and B both sit directly under the root, yet Up
    // works for A in mode 2 and not for B in mode 1, and the root has neither Up nor Delete even
    // in mode 2.
    const EnableCase cases[] = {
        {"root, full editing", -1, 2, true, true, false, false, true},
        {"item with children, full editing", 0, 2, true, true, true, true, true},
        {"leaf, names only", 1, 1, true, false, false, false, false},
        {"leaf, read only", 2, 0, false, false, false, false, false},
    };
    for (const EnableCase& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<IRostel> it = c.item < 0 ? root() : top_[static_cast<std::size_t>(c.item)];
        // The mode is set before the page opens, so the checks see the state the page takes up on
        // opening.
        it->put_EditMode(c.edit_mode);
        open(it.get());
        EXPECT_EQ(enabled(CRostelProp::kName), c.name);
        EXPECT_EQ(enabled(CRostelProp::kLink), c.link);
        EXPECT_EQ(enabled(CRostelProp::kActivate), c.link);
        EXPECT_EQ(tool(CRostelProp::kNew), c.link);
        EXPECT_EQ(tool(CRostelProp::kDelete), c.remove);
        EXPECT_EQ(tool(CRostelProp::kUp), c.up);
        EXPECT_EQ(tool(CRostelProp::kChildren), c.children);
        EXPECT_FALSE(enabled(CRostelProp::kCurrent));  // no browser pane
        host_->close_page();
    }
}

TEST_F(PageTest, TypingMakesThePageDirtyAndApplyWritesAndBroadcastsAChange)
{
    open(top_[1].get());
    EXPECT_EQ(text(CRostelProp::kName), u"B");
    EXPECT_FALSE(host_->dirty());
    SetWindowText(item(CRostelProp::kName), u"Beta");
    command(CRostelProp::kName, EN_CHANGE);
    SetWindowText(item(CRostelProp::kLink), u"https://example.org/");
    command(CRostelProp::kLink, EN_CHANGE);
    // CB_SETCURSEL sends no notification of its own, so CBN_SELCHANGE follows by hand; without it
    // the page would not hear of the choice.
    SendMessage(item(CRostelProp::kActivate), CB_SETCURSEL, 1, 0);
    command(CRostelProp::kActivate, CBN_SELCHANGE);
    EXPECT_TRUE(host_->dirty());
    // Drops notices from earlier steps, so the count below covers Apply alone.
    sink_->notices.clear();
    ASSERT_EQ(host_->apply(), S_OK);
    EXPECT_FALSE(host_->dirty());
    EXPECT_EQ(name_of(top_[1].get()), "Beta");
    platform::Bstr url;
    top_[1]->get_URL(url.put());
    EXPECT_EQ(url.str(), u"https://example.org/");
    SHORT activate = 0;
    top_[1]->get_AutoActivate(&activate);
    EXPECT_EQ(activate, 1);
    // Three fields changed, but Apply reports them in a single notice.
    ASSERT_EQ(sink_->notices.size(), 1u);
    EXPECT_EQ(sink_->notices[0].id, 3);
    // The notice already shows the new name, so the item is written before the change is
    // announced.
    EXPECT_EQ(sink_->notices[0].name, "Beta");
}

// A name typed away to nothing (or to spaces alone) is refused with a message; the rest of the
// page still applies and the name edit shows the name the item keeps.
TEST_F(PageTest, ABlankNameIsRefusedAndTheRestOfThePageApplies)
{
    // The second text mixes ordinary spaces with the ideographic space U+3000, so a check for
    // ASCII blanks alone would let it through.
    for (const char16_t* blank : {u"", u" \u3000 "}) {
        open(top_[1].get());
        ui_->boxes.clear();
        SetWindowText(item(CRostelProp::kName), blank);
        command(CRostelProp::kName, EN_CHANGE);
        SetWindowText(item(CRostelProp::kLink), u"https://example.org/b");
        command(CRostelProp::kLink, EN_CHANGE);
        // Refusing the name does not fail Apply: the link is still written and the user gets one
        // message.
        ASSERT_EQ(host_->apply(), S_OK);
        EXPECT_EQ(name_of(top_[1].get()), "B");
        EXPECT_EQ(text(CRostelProp::kName), u"B");
        platform::Bstr url;
        top_[1]->get_URL(url.put());
        EXPECT_EQ(url.str(), u"https://example.org/b");
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, u"名称が入力されていないため、変更されません");
        // The edit is back to the name the item keeps, so nothing is left waiting to be applied.
        EXPECT_FALSE(host_->dirty());
        host_->close_page();
    }
}

TEST_F(PageTest, ToolbarAndScrollBarMovesRetargetThePage)
{
    open(top_[0].get());
    command(CRostelProp::kNext);  // into A's child
    EXPECT_EQ(text(CRostelProp::kName), u"A1");
    // The document's edit item moves along with the page, so the two do not drift apart.
    EXPECT_EQ(edit_name(), "A1");
    command(CRostelProp::kUp);
    EXPECT_EQ(text(CRostelProp::kName), u"A");
    HWND bar = item(CRostelProp::kPosition);
    // The scroll bar moves among siblings: from A it goes to B, whereas the Next button above went
    // down into A1.
    SendMessage(page(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(text(CRostelProp::kName), u"B");
    // The thumb position is a zero-based index among the siblings, so 2 is C.
    SendMessage(page(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(text(CRostelProp::kName), u"C");
    EXPECT_TRUE(ui_->beeps.empty());
    SendMessage(page(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(ui_->beeps.size(), 1u);  // already the last one
    // A child is made where there is none, except under the root.
    command(CRostelProp::kDown);
    EXPECT_EQ(child_names(top_[2].get()).size(), 1u);
    // Down made the missing child and then went to it, so the new child is now the edit item.
    EXPECT_EQ(edit_name(), child_names(top_[2].get())[0]);
    host_->close_page();
    ComPtr<IRostel> empty_root = make_item("R");
    ASSERT_EQ(doc_->put_Root(empty_root.get()), S_OK);
    open(empty_root.get());
    command(CRostelProp::kDown);
    // One beep came from the scroll bar and this second one from the refused Down. The beeps add
    // up over the test.
    EXPECT_EQ(ui_->beeps.size(), 2u);
    EXPECT_TRUE(child_names(empty_root.get()).empty());
}

TEST_F(PageTest, TheBrowserPaneGivesItsAddressAndGoesToTheLink)
{
    auto browser = FakeBrowser::make();
    // Both spellings must count as the blank page, so the comparison ignores case. A blank page
    // gives the start address in place of its own.
    for (const char16_t* blank : {u"about:blank", u"About:Blank"}) {
        browser->source = blank;
        open(top_[1].get(), static_cast<IRostelWebView*>(browser.get()));
        EXPECT_TRUE(enabled(CRostelProp::kCurrent));
        EXPECT_FALSE(enabled(CRostelProp::kGo));  // no link yet
        command(CRostelProp::kCurrent);
        EXPECT_EQ(text(CRostelProp::kLink), u"rostel://start/");
        EXPECT_TRUE(host_->dirty());
        // Closed without Apply, so the item gets no link and the second round again finds Go
        // disabled.
        host_->close_page();
    }
    browser->source = u"https://example.org/a";
    open(top_[1].get(), static_cast<IRostelWebView*>(browser.get()));
    command(CRostelProp::kCurrent);
    EXPECT_EQ(text(CRostelProp::kLink), u"https://example.org/a");
    // Go follows the text in the link edit: nothing has been applied yet, but the address just
    // taken over is enough to enable it.
    EXPECT_TRUE(enabled(CRostelProp::kGo));
    command(CRostelProp::kGo);
    // Taking over the address only reads from the browser, so the one visit recorded is the one
    // from Go.
    ASSERT_EQ(browser->visited.size(), 1u);
    EXPECT_EQ(browser->visited[0], u"https://example.org/a");
}

TEST_F(PageTest, TheToolbarButtonsShowTheirOwnImages)
{
    open(top_[0].get());
    HWND bar = item(CRostelProp::kToolbar);
    auto images = reinterpret_cast<HIMAGELIST>(SendMessage(bar, TB_GETIMAGELIST, 0, 0));
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(images), rostelstore::kPageImageCount);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(images, &cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
    // Each command with the index of its image in the list. Indexes 2 to 8 are used, the same
    // range that the strip check below treats as shown.
    const std::pair<int, int> buttons[] = {{CRostelProp::kNew, 2},  {CRostelProp::kDelete, 3}, {CRostelProp::kChildren, 4},
                                           {CRostelProp::kUp, 5},   {CRostelProp::kDown, 6},   {CRostelProp::kPrev, 7},
                                           {CRostelProp::kNext, 8}};
    for (const auto& [command, image] : buttons) {
        // TB_GETBUTTON takes a position, not a command id, so the id is translated first.
        const auto index = SendMessage(bar, TB_COMMANDTOINDEX, static_cast<WPARAM>(command), 0);
        TBBUTTON tb{};
        ASSERT_TRUE(SendMessage(bar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tb)));
        EXPECT_EQ(tb.iBitmap, image) << command;
    }

    // Every button's image is drawn and tells itself apart from the others; the places no
    // button shows stay transparent.
    const QImage strip = rostelstore::page_image_strip();
    // The images lie side by side, 16 pixels each, so image 3 starts at x = 48.
    auto tile = [&](int i) { return strip.copy(i * 16, 0, 16, 16); };
    // Counts the pixels that differ from the key colour, which marks the transparent places; an
    // empty place gives 0.
    auto drawn_pixels = [&](const QImage& one) {
        int n = 0;
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x)
                n += one.pixel(x, y) != rostelstore::kPageImageKey;
        return n;
    };
    for (int i = 0; i < rostelstore::kPageImageCount; ++i) {
        const bool shown = i >= 2 && i <= 8;
        if (shown)
            EXPECT_GT(drawn_pixels(tile(i)), 12) << i;
        else
            EXPECT_EQ(drawn_pixels(tile(i)), 0) << i;
        // Compares each shown image with the shown ones before it, so each pair is tested once:
        // image 4 against 2 and 3. Places without a button skip the loop, as they are all equally
        // empty.
        for (int j = 2; shown && j < i; ++j)
            EXPECT_NE(tile(i), tile(j)) << i << " " << j;
    }
}

}  // namespace
