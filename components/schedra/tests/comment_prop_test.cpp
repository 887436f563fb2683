// The property pages of the network objects, offscreen in a page host over comments of the fake
// layer: what their shared base does (one object, the initialising flag, the dirty protocol,
// keyboard navigation, the toolbar, the browser's address) and the comment page itself.
#include <platform/com/memory.h>
#include <platform/ui.h>
#include <platform/ui/ime.h>
#include <platform/ui/pagehost.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QToolBar>

#include <memory>

#include "browser_fake.h"
#include "comment_prop.h"
#include "comment_support.h"
#include "net_prop_page.h"
#include "page_host_fixture.h"

namespace schedra_test {
namespace {

using schedra::CCommentProp;
using schedra::CProjComment;

// A page on the shared base with an edit box and a toolbar of two buttons: it records what it
// was asked and applied; its own filling changes the edit box, as a page filling its controls does.
class ToolPage final : public schedra::NetPropPage<ToolPage> {
public:
    static constexpr int kEdit = 300, kNew = 2002, kDelete = 2003;
    // The middle entry, with -1, id 0 and no text, is not a button; it only separates the two real
    // ones.
    static inline constexpr schedra::PageToolButton kTools[] = {{0, kNew, u"新規"}, {-1, 0, {}}, {1, kDelete, u"削除"}};

    ToolPage() : NetPropPage(page_template(), u"試験") {}

    // Counts the calls of OnApply, so that a test can tell an Apply that was skipped from one that
    // ran.
    int applied = 0;
    // Saved during OnInitDialog, because end_initialising() clears the flag before a test can look
    // at it.
    bool initialising_in_init = false;
    std::vector<int> clicks;
    platform::ComPtr<IProjComment> first, last;

protected:
    // Setting the text raises EN_CHANGE just as typing does. end_initialising() therefore has to
    // come last: called before the filling, it would let the page open dirty.
    BOOL OnInitDialog() override
    {
        initialising_in_init = initialising();
        first = first_object<IProjComment>();
        last = last_object<IProjComment>();
        create_toolbar(24, nullptr, kTools);
        SetDlgItemText(kEdit, u"初期値");
        end_initialising();
        return TRUE;
    }
    // Returns true for what it has dealt with and passes everything else to the base. EN_CHANGE
    // counts as handled even while initialising, when it is deliberately not marked as a change.
    bool OnCommand(WORD id, WORD code, HWND control) override
    {
        if (id == kEdit && code == EN_CHANGE) {
            if (!initialising()) mark_dirty();
            return true;
        }
        if ((id == kNew || id == kDelete) && code == BN_CLICKED) {
            clicks.push_back(id);
            return true;
        }
        return NetPropPage::OnCommand(id, code, control);
    }
    HRESULT OnApply() override
    {
        ++applied;
        return S_OK;
    }

private:
    // Static, because the constructor passes the result to the base class before the page object
    // itself exists.
    static platform::ui::DialogTemplate page_template()
    {
        platform::ui::DialogTemplate t;
        t.cx = 200;
        t.cy = 100;
        t.style = WS_CHILD;
        t.controls = {platform::ui::control(kEdit, platform::ui::ControlKind::Edit, 10, 40, 100, 12, {}, WS_TABSTOP)};
        t.controls[0].ex_style = WS_EX_CLIENTEDGE;
        return t;
    }
};

// ---- the shared base ----

using NetPropPageTest = PageTestBase;

// Follows the dirty protocol from opening to the second Apply: the site is told only when the
// state turns, not at every change or every Apply.
TEST_F(NetPropPageTest, InitialisationEndsCleanAndTheSiteHearsEachChangeOnce)
{
    auto page = ToolPage::make();
    open(page.get(), {});
    // Filling the edit box while initialising changed nothing.
    EXPECT_TRUE(page->initialising_in_init);
    EXPECT_FALSE(page->initialising());
    EXPECT_EQ(host_->page()->IsPageDirty(), S_FALSE);
    EXPECT_TRUE(host_->status_log().empty());

    // Applying a clean page writes nothing.
    EXPECT_EQ(host_->apply(), S_OK);
    // The base answers S_OK for a clean page without calling OnApply, so the counter stays at 0.
    EXPECT_EQ(page->applied, 0);

    for (const char16_t* typed : {u"一", u"二"})
        SetWindowText(item(ToolPage::kEdit), typed);
    // Two changes, one notice: the second finds the page already dirty.
    EXPECT_EQ(host_->status_log(), (std::vector<DWORD>{PROPPAGESTATUS_DIRTY}));
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(host_->apply(), S_OK);
    // The first Apply cleaned the page, so the second had nothing to do. That is why there is one
    // OnApply and one CLEAN in the log.
    EXPECT_EQ(page->applied, 1);
    EXPECT_EQ(host_->status_log(), (std::vector<DWORD>{PROPPAGESTATUS_DIRTY, PROPPAGESTATUS_CLEAN}));
}

TEST_F(NetPropPageTest, ThePageLetsTheFrameKeyboardEnterIt)
{
    auto page = ToolPage::make();
    open(page.get(), {});
    // With this style keyboard navigation goes into the page's child controls; without it, Tab
    // would treat the page as a single control and pass over them.
    EXPECT_TRUE(GetWindowLongPtr(page->hwnd(), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
}

TEST_F(NetPropPageTest, TheToolbarStandsAtTheTopAndADisabledButtonIsIndeterminate)
{
    auto page = ToolPage::make();
    open(page.get(), {});
    HWND bar = GetDlgItem(page->hwnd(), ToolPage::kToolbar);
    ASSERT_TRUE(bar);
    RECT r{};
    GetWindowRect(bar, &r);
    RECT p{};
    GetWindowRect(page->hwnd(), &p);
    // GetWindowRect gives screen coordinates for both windows, so equal tops mean that the bar
    // touches the upper edge of the page.
    EXPECT_EQ(r.top, p.top);

    EXPECT_TRUE(schedra::IsPageToolEnabled(page->hwnd(), ToolPage::kDelete));
    schedra::EnablePageTool(page->hwnd(), ToolPage::kDelete, false);
    // A disabled button is kept in the indeterminate state, and that is the state a reader of the
    // toolbar has to ask for. Enabling the button must clear it again.
    EXPECT_TRUE(SendMessage(bar, TB_ISBUTTONINDETERMINATE, ToolPage::kDelete, 0));
    EXPECT_FALSE(schedra::IsPageToolEnabled(page->hwnd(), ToolPage::kDelete));
    schedra::EnablePageTool(page->hwnd(), ToolPage::kDelete, true);
    EXPECT_FALSE(SendMessage(bar, TB_ISBUTTONINDETERMINATE, ToolPage::kDelete, 0));

    // A click on a button arrives as the click of the page's button with its id.
    auto* toolbar = qobject_cast<QToolBar*>(widget(ToolPage::kToolbar));
    ASSERT_TRUE(toolbar);
    // Each action carries its command id as data. Triggering the one for kNew must reach OnCommand
    // as BN_CLICKED, which adds the id to clicks.
    for (QAction* action : toolbar->actions())
        if (action->data().toInt() == ToolPage::kNew) action->trigger();
    EXPECT_EQ(page->clicks, (std::vector<int>{ToolPage::kNew}));
}

TEST_F(NetPropPageTest, APageEditsTheFirstOrTheLastObjectThatAnswers)
{
    auto a = placed(1, 3, 0), b = placed(4, 6, 1);
    auto page = ToolPage::make();
    // The layer stands first, between and last, and it answers no comment interface. The search
    // must therefore skip it from both ends: the first match is at index 1, the last at index 3.
    open(page.get(),
         {layer_unknown(), a->controlling_unknown(), layer_unknown(), b->controlling_unknown(), layer_unknown()});
    EXPECT_TRUE(platform::same_object(page->first.get(), a->controlling_unknown()));
    EXPECT_TRUE(platform::same_object(page->last.get(), b->controlling_unknown()));
    // The host is reused, so the first page is closed before the second is opened.
    host_->close_page();

    auto none = ToolPage::make();
    open(none.get(), {layer_unknown()});
    EXPECT_FALSE(none->first);
    EXPECT_FALSE(none->last);
}

TEST(NetPropPageAddress, TheBrowserAddressReadsTheBlankPageAsTheStartPage)
{
    struct Case {
        std::u16string shown;
        HRESULT answer;
        std::u16string expected;
    };
    // The blank address is matched as a whole and without regard to case: "About:BLANK" becomes
    // the start page, while "about:blank#x" stays as it is. A browser that fails gives an empty
    // address, even though it has one to show.
    const Case cases[] = {
        {u"about:blank", S_OK, u"velta://start/"},  {u"About:BLANK", S_OK, u"velta://start/"},
        {u"about:blank#x", S_OK, u"about:blank#x"}, {u"https://example.org/a", S_OK, u"https://example.org/a"},
        {u"https://example.org/a", E_FAIL, u""},
    };
    for (const Case& c : cases) {
        auto browser = ScriptedBrowser::make();
        browser->source = c.shown;
        browser->answer = c.answer;
        EXPECT_EQ(schedra::CurrentBrowserAddress(browser->controlling_unknown()), c.expected)
            << std::string(c.shown.begin(), c.shown.end());
    }
    // Without a browser the address is empty as well, so callers need no null check of their own.
    EXPECT_EQ(schedra::CurrentBrowserAddress(nullptr), u"");
}

// ---- the comment page ----

class CommentPropTest : public PageTestBase {
protected:
    // The page over the comment (or over the given objects), activated in the host.
    ComPtr<CCommentProp> show(std::vector<IUnknown*> objects)
    {
        // The tests below discard the returned pointer and reach the page through the host and its
        // control ids.
        auto page = CCommentProp::make();
        open(page.get(), std::move(objects));
        return page;
    }
    ComPtr<CCommentProp> show(CProjComment& comment) { return show({comment.controlling_unknown()}); }
};

TEST_F(CommentPropTest, TheAlignmentOpensInItsButtonsAndTheChosenRowIsWritten)
{
    auto comment = placed(2, 6, 1);
    // Row and column share the value: the low byte 01 is the centre, the high byte 02 the bottom.
    comment->put_Align(0x0201);
    show(*comment);
    EXPECT_TRUE(checked(CCommentProp::kRowCentre));
    EXPECT_TRUE(checked(CCommentProp::kColumnBottom));
    for (int other :
         {CCommentProp::kRowLeft, CCommentProp::kRowRight, CCommentProp::kColumnTop, CCommentProp::kColumnMiddle})
        EXPECT_FALSE(checked(other)) << other;
    // ES_LEFT is 0 and cannot be tested as a bit. The mask takes both alignment bits, so a result
    // of 0 means left and two bits at once would be noticed.
    EXPECT_EQ(style(CCommentProp::kText) & (ES_CENTER | ES_RIGHT), ES_CENTER);
    EXPECT_EQ(host_->page()->IsPageDirty(), S_FALSE);

    // Changes only the row. The buttons and the edit box follow at once, the stored value only at
    // Apply, when 0x0201 becomes 0x0202 and the bottom is kept.
    click(CCommentProp::kRowRight);
    EXPECT_EQ(style(CCommentProp::kText) & (ES_CENTER | ES_RIGHT), ES_RIGHT);
    EXPECT_TRUE(checked(CCommentProp::kRowRight));
    EXPECT_FALSE(checked(CCommentProp::kRowCentre));
    EXPECT_EQ(comment->values().align, 0x0201) << "nothing is written before Apply";
    ASSERT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(comment->values().align, 0x0202);

    // Back to the left: the box loses its alignment, and the column part follows its buttons.
    click(CCommentProp::kRowLeft);
    click(CCommentProp::kColumnTop);
    EXPECT_EQ(style(CCommentProp::kText) & (ES_CENTER | ES_RIGHT), 0u);
    ASSERT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(comment->values().align, 0x0000);
}

TEST_F(CommentPropTest, EachStoredAlignmentChecksItsButtonsOrNone)
{
    struct Case {
        SHORT align;
        int row, column;  // 0: no button of the group checked
        DWORD box;
    };
    using P = CCommentProp;
    // 0x0102 is right and middle. 0x0303 is even both ways, for which the edit box has no style
    // and stays left. In 0x0504 neither byte belongs to a button, so none is checked.
    const Case cases[] = {
        {0x0000, P::kRowLeft, P::kColumnTop, 0},
        {0x0102, P::kRowRight, P::kColumnMiddle, ES_RIGHT},
        {0x0303, P::kRowEven, P::kColumnEven, 0},
        {0x0504, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto comment = placed(2, 6, 1);
        comment->put_Align(c.align);
        show(*comment);
        // Relies on the ids running without a gap from kRowLeft to kColumnEven. The 0 of a case
        // matches no id in that range.
        for (int id = P::kRowLeft; id <= P::kColumnEven; ++id)
            EXPECT_EQ(checked(id), id == c.row || id == c.column) << c.align << " " << id;
        EXPECT_EQ(style(P::kText) & (ES_CENTER | ES_RIGHT), c.box) << c.align;
        host_->close_page();
    }
}

TEST_F(CommentPropTest, TheFrameIsWrittenAsSetAndTheDatesAsTheyWere)
{
    auto comment = placed(2, 6, 1);
    comment->put_IsFrame(0);
    comment->put_IsTransparent(1);
    // A copy, so that Apply cannot change what the results are compared with.
    const schedra::CommentValues before = comment->values();
    show(*comment);
    // The stored flag is 0, yet the box opens checked, and Apply then writes 1.
    EXPECT_TRUE(checked(CCommentProp::kFramed));
    EXPECT_FALSE(checked(CCommentProp::kFilled)) << "a transparent comment is not filled";
    EXPECT_FALSE(IsWindowEnabled(item(CCommentProp::kStart)));
    EXPECT_FALSE(IsWindowEnabled(item(CCommentProp::kEnd)));

    // The box is the reverse of the stored flag: checking "filled" turns is_transparent from 1 to
    // 0.
    click(CCommentProp::kFilled);
    ASSERT_EQ(host_->apply(), S_OK);
    const auto& after = comment->values();
    EXPECT_EQ(after.is_frame, 1);
    EXPECT_EQ(after.is_transparent, 0);
    // The date controls are disabled, so Apply must leave both dates and both ids exactly as they
    // were.
    EXPECT_EQ(after.start_date, before.start_date);
    EXPECT_EQ(after.end_date, before.end_date);
    EXPECT_EQ(after.start_id, before.start_id);
    EXPECT_EQ(after.end_id, before.end_id);
}

TEST_F(CommentPropTest, TypingMakesThePageDirtyAndTheTextIsTakenAtApply)
{
    auto comment = placed(2, 6, 1);
    comment->put_Text(bstr("元の文").get());
    show(*comment);
    EXPECT_EQ(text(CCommentProp::kText), u"元の文");
    // Both pieces go to the end of the text. The second finds the page already dirty, so the site
    // hears of one change only.
    type(CCommentProp::kText, QStringLiteral("に追加"));
    type(CCommentProp::kText, QStringLiteral("。"));
    EXPECT_EQ(host_->status_log(), (std::vector<DWORD>{PROPPAGESTATUS_DIRTY}));
    EXPECT_EQ(comment->values().text, u"元の文");
    ASSERT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(comment->values().text, u"元の文に追加。");
    EXPECT_EQ(host_->status_log(), (std::vector<DWORD>{PROPPAGESTATUS_DIRTY, PROPPAGESTATUS_CLEAN}));
}

TEST_F(CommentPropTest, TheEndShapesAndTheUrlAreWritten)
{
    auto comment = placed(2, 6, 1);
    comment->put_LeftLimit(2);
    show(*comment);
    // The index in the list is the stored value itself: 2 selects the last of the three shapes.
    EXPECT_EQ(SendMessage(item(CCommentProp::kLeftEnd), LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessage(item(CCommentProp::kRightEnd), LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessage(item(CCommentProp::kLeftEnd), LB_GETCOUNT, 0, 0), 3);

    SendMessage(item(CCommentProp::kRightEnd), LB_SETCURSEL, 1, 0);
    // LB_SETCURSEL sends no notification to the parent, so the selection change is reported by
    // hand, as a user's click would do it.
    command(CCommentProp::kRightEnd, LBN_SELCHANGE);
    SetWindowText(item(CCommentProp::kUrl), u"https://example.org/注釈");
    ASSERT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(comment->values().left_limit, 2);
    EXPECT_EQ(comment->values().right_limit, 1);
    EXPECT_EQ(comment->values().url, u"https://example.org/注釈");
}

TEST_F(CommentPropTest, CurrentTakesTheBrowsersAddressOnlyWhenOneIsAttached)
{
    auto comment = placed(2, 6, 1);
    show(*comment);
    // The button's state is settled when the page opens; hence the page is closed and opened again
    // once a browser is attached.
    EXPECT_FALSE(IsWindowEnabled(item(CCommentProp::kCurrent)));
    host_->close_page();

    auto browser = ScriptedBrowser::make();
    ASSERT_EQ(comment->put_BrowserUnknown(browser->controlling_unknown()), S_OK);
    show(*comment);
    ASSERT_TRUE(IsWindowEnabled(item(CCommentProp::kCurrent)));
    // Fills only the URL box and marks the page dirty; the comment gets the address at Apply.
    click(CCommentProp::kCurrent);
    EXPECT_EQ(text(CCommentProp::kUrl), u"velta://start/");
    EXPECT_EQ(host_->page()->IsPageDirty(), S_OK);
    ASSERT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(comment->values().url, u"velta://start/");
}

TEST_F(CommentPropTest, TheTextBoxAsksForJapaneseInputAndTheUrlBoxForLatin)
{
    auto comment = placed(2, 6, 1);
    show(*comment);
    // The boxes switch the input method when they gain focus, which Qt delivers only inside an
    // active window. The focus helper also runs the event loop, so that the switch has happened
    // before it is checked.
    window_->activateWindow();
    const auto context = [&](int id) { return ImmGetContext(item(id)); };
    const auto focus = [&](int id) {
        SetFocus(item(id));
        QApplication::processEvents();
    };
    // Each box starts the other way round, so that both switches show.
    ImmSetOpenStatus(context(CCommentProp::kText), FALSE);
    ImmSetOpenStatus(context(CCommentProp::kUrl), TRUE);
    focus(CCommentProp::kText);
    EXPECT_TRUE(ImmGetOpenStatus(context(CCommentProp::kText)));
    focus(CCommentProp::kUrl);
    EXPECT_FALSE(ImmGetOpenStatus(context(CCommentProp::kUrl)));
}

TEST_F(CommentPropTest, WithoutACommentThePageShowsItsDefaultsAndWritesNothing)
{
    // This comment is on the layer, but the page is given the layer alone. Its JSON shows that the
    // page did not go looking for a comment to write to.
    auto comment = placed(2, 6, 1);
    const std::string before = json_text(comment->controlling_unknown());
    // The layer answers no comment face.
    show({layer_unknown()});
    for (int id : {CCommentProp::kRowLeft, CCommentProp::kColumnTop, CCommentProp::kFilled, CCommentProp::kFramed})
        EXPECT_TRUE(checked(id)) << id;
    EXPECT_EQ(SendMessage(item(CCommentProp::kLeftEnd), LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessage(item(CCommentProp::kRightEnd), LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(text(CCommentProp::kText), u"");
    EXPECT_EQ(text(CCommentProp::kUrl), u"");
    SYSTEMTIME shown{};
    ASSERT_EQ(SendMessage(item(CCommentProp::kStart), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)),
              GDT_VALID);
    // 30 December 1899 is day zero of an OLE date, so the control shows a date value of 0.
    EXPECT_EQ(std::tuple(shown.wYear, shown.wMonth, shown.wDay), std::tuple(WORD{1899}, WORD{12}, WORD{30}));

    type(CCommentProp::kText, QStringLiteral("誰にも書かれない"));
    click(CCommentProp::kRowRight);
    // With nothing to write to, Apply still succeeds and cleans the page, so the frame is not held
    // up by it.
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(host_->page()->IsPageDirty(), S_FALSE);
    EXPECT_EQ(json_text(comment->controlling_unknown()), before);
}

}  // namespace
}  // namespace schedra_test
