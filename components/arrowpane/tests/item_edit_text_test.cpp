// Texts edited where they stand: the keys and presses that confirm or cancel the editor, the
// comment text, the corner title and the item cells written in one undo step each (shown by
// undoing with the real undo engine and comparing the project's JSON).
#include <platform/ui/input_player.h>
#include <platform/ui/window.h>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTimer>
#include <QWidget>

#include <common/edit_tracker.h>
#include <functional>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprojcomment.h>
#include <schedra/iqsheetdc.h>

#include "item_edit_text.h"
#include "item_sheet_fake.h"

namespace arrowpane_test {
namespace {

std::u16string edit_text_of(BSTR b)
{
    return b ? std::u16string(b, SysStringLen(b)) : std::u16string();
}

class ItemEditTextTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        doc_ = new_document();
        layer_ = current_layer(doc_.get());
        ASSERT_TRUE(layer_);
        match_document_sheet(doc_.get(), 40);
        // Four item rows of two units with texts, right of which the network starts at x 200.
        sheet_ = ItemSheetFake::make();
        sheet_->set_rows(4, 2, network_sheet(40, 20));
        ForwardingDocument& shown = attachable(doc_.get());
        shown.sheet = ComPtr<IUnknown>(static_cast<IQSheetDC*>(sheet_.get()));
        ComPtr<IUnknown> made;
        ASSERT_EQ(layer_->AddComment(3, 8, 1, made.put()), S_OK);
        comment_ = made.query<IProjComment>();
        ASSERT_TRUE(comment_);
        comment_->put_Text(platform::Bstr(u"old").get());
        // The item document's title row.
        auto items = doc_.query<IRostelDocument>();
        ComPtr<IUnknown> root;
        items->get_Root(root.put());
        if (!root) items->Init(0);
        view_ = host();
        ASSERT_EQ(view_->Attach(&shown), S_OK);
        v_ = impl(view_.get());
        v_->UpdateLayout();
        steps.clear();
    }
    void TearDown() override
    {
        comment_ = nullptr;
        view_->Detach();
        ViewFixture::TearDown();
    }
    // The undo steps the edits made, as the engine was told them.
    static constexpr const char* kOneStep = "+ - commit ";
    std::string step_log()
    {
        std::string log;
        for (const auto& s : steps)
            log += s + " ";
        steps.clear();
        return log;
    }
    // Runs `start`, which opens one editor after another; each editor gets the next script,
    // played while its loop runs. `during` sees each editor's window first. Answers what
    // `start` answered.
    bool while_editing(std::vector<std::string> scripts, const std::function<bool()>& start,
                       const std::function<void(HWND edit)>& during = {})
    {
        std::size_t next = 0;
        HWND last = nullptr;
        shown_ = false;
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            HWND edit = GetDlgItem(v_->control_window(), common::CEditTracker::kEditId);
            if (!IsWindow(edit) || edit == last || next >= scripts.size()) return;
            last = edit;
            shown_ = true;
            style_ = static_cast<DWORD>(GetWindowLong(edit, GWL_STYLE));
            GetWindowRect(edit, &rect_);
            if (during) during(edit);
            platform::ui::InputPlayer player(v_->control_window());
            EXPECT_TRUE(player.play(scripts[next++], 5000)) << player.error();
        });
        watch.start();
        const bool result = start();
        watch.stop();
        platform::ui::pump_messages();
        EXPECT_EQ(next, scripts.size());
        return result;
    }
    bool while_editing(const std::string& script, const std::function<bool()>& start,
                       const std::function<void(HWND edit)>& during = {})
    {
        return while_editing(std::vector<std::string>{script}, start, during);
    }
    std::u16string comment_text()
    {
        platform::Bstr text;
        comment_->get_Text(text.put());
        return edit_text_of(text.get());
    }
    std::u16string item_text(SHORT i) { return sheet_->texts[static_cast<std::size_t>(i)]; }
    RECT client_rect_of_edit()
    {
        RECT r = rect_;
        POINT tl{r.left, r.top}, br{r.right, r.bottom};
        ScreenToClient(v_->control_window(), &tl);
        ScreenToClient(v_->control_window(), &br);
        return RECT{tl.x, tl.y, br.x, br.y};
    }

    ComPtr<IProjView> view_;
    arrowpane::CProjView* v_ = nullptr;
    ComPtr<IProjLayer> layer_;
    ComPtr<IProjComment> comment_;
    ComPtr<ItemSheetFake> sheet_;
    bool shown_ = false;
    DWORD style_ = 0;
    RECT rect_{};
};

TEST_F(ItemEditTextTest, KeysAndPressesConfirmOrCancelTheCommentEdit)
{
    struct Case {
        const char* what;
        std::string script;
        std::u16string expected;  // the comment's text afterwards
        bool confirmed;
        size_t beeps;
    };
    const Case cases[] = {
        {"return", "type \"new\"\nkey return", u"new", true, 0},
        {"ctrl+return breaks the line", "type \"a\"\nkey ctrl+return\ntype \"b\"\nkey return", u"a\nb", true, 0},
        {"escape", "type \"gone\"\nkey escape", u"old", false, 0},
        {"left press outside", "type \"kept\"\nclick left 780,380", u"kept", true, 0},
        {"right press outside", "type \"dropped\"\nclick right 780,380", u"old", false, 0},
    };
    for (const Case& c : cases) {
        ui_->beeps.clear();
        const bool confirmed =
            while_editing(c.script, [&] { return arrowpane::EditCommentText(*v_, comment_.get()); });
        EXPECT_TRUE(shown_) << c.what;
        EXPECT_EQ(confirmed, c.confirmed) << c.what;
        EXPECT_EQ(comment_text(), c.expected) << c.what;
        EXPECT_EQ(ui_->beeps.size(), c.beeps) << c.what;
        EXPECT_FALSE(IsWindow(GetDlgItem(v_->control_window(), common::CEditTracker::kEditId))) << c.what;
        // A confirmed edit is one step; a cancelled one opens none.
        EXPECT_EQ(step_log(), c.confirmed ? kOneStep : "") << c.what;
        comment_->put_Text(platform::Bstr(u"old").get());
    }
}

TEST_F(ItemEditTextTest, TheCommentEditorCoversItsFrameWithItsAlignment)
{
    RECT frame{};
    comment_->GetFrameRect(0, &frame.left, &frame.top, &frame.right, &frame.bottom);
    for (const SHORT align : {1, 2, 3}) {
        comment_->put_Align(align);
        while_editing("key escape", [&] { return arrowpane::EditCommentText(*v_, comment_.get()); });
        ASSERT_TRUE(shown_);
        const DWORD expected = align == 1 ? ES_CENTER : align == 2 ? ES_RIGHT : 0;  // 3: left
        EXPECT_EQ(style_ & (ES_CENTER | ES_RIGHT), expected) << align;
        const RECT r = client_rect_of_edit();
        EXPECT_EQ(r.left, frame.left);
        EXPECT_EQ(r.top, frame.top);
        EXPECT_EQ(r.right, frame.right);
    }
}

TEST_F(ItemEditTextTest, ACompositionIsFinishedOnConfirmAndDroppedOnCancel)
{
    const auto compose = [](HWND edit) {
        // The whole text is selected: the composition replaces it once it is finished.
        QInputMethodEvent composing(QStringLiteral("かな"), {});
        QCoreApplication::sendEvent(edit->widget(), &composing);
    };
    EXPECT_FALSE(while_editing("key escape", [&] { return arrowpane::EditCommentText(*v_, comment_.get()); },
                               compose));
    EXPECT_EQ(comment_text(), u"old");
    EXPECT_TRUE(while_editing("key return", [&] { return arrowpane::EditCommentText(*v_, comment_.get()); },
                              compose));
    EXPECT_EQ(comment_text(), u"かな");
}

// Text from an input method, as the platform hands it to the focused editor: committed text
// goes in beside typed letters, and text still composed when Return confirms is kept.
TEST_F(ItemEditTextTest, InputMethodTextIsTypedIntoTheCommentEditor)
{
    struct Case {
        const char* script;
        std::u16string text;
    };
    const Case cases[] = {
        {"ime \"基礎工事\"\nkey return", u"基礎工事"},
        {"type \"a\"\npreedit \"きそ\"\nime \"基礎\"\ntype \"b\"\nkey return", u"a基礎b"},
        {"ime \"躯体\"\npreedit \"こうじ\"\nkey return", u"躯体こうじ"},
    };
    for (const Case& c : cases) {
        comment_->put_Text(platform::Bstr(u"old").get());
        EXPECT_TRUE(while_editing(c.script, [&] { return arrowpane::EditCommentText(*v_, comment_.get()); }))
            << c.script;
        EXPECT_EQ(comment_text(), c.text) << c.script;
    }
    // Escape drops committed text with the rest of the edit.
    comment_->put_Text(platform::Bstr(u"old").get());
    EXPECT_FALSE(while_editing("ime \"基礎工事\"\nkey escape",
                               [&] { return arrowpane::EditCommentText(*v_, comment_.get()); }));
    EXPECT_EQ(comment_text(), u"old");
}

TEST_F(ItemEditTextTest, APressOnAnotherWindowConfirmsWithABeep)
{
    // The editor lost the mouse: the next press goes to the view itself.
    const bool confirmed = while_editing("type \"x\"\nclick left 780,380", [&] {
        QTimer::singleShot(0, [] { ReleaseCapture(); });
        return arrowpane::EditCommentText(*v_, comment_.get());
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(comment_text(), u"x");
    ASSERT_FALSE(ui_->beeps.empty());
    EXPECT_EQ(ui_->beeps.front(), UINT(MB_OK));
}

TEST_F(ItemEditTextTest, ALongTextIsReadBackWhole)
{
    const std::u16string long_text(5000, u'長');
    comment_->put_Text(platform::Bstr(long_text).get());
    EXPECT_TRUE(while_editing("key return", [&] { return arrowpane::EditCommentText(*v_, comment_.get()); }));
    EXPECT_EQ(comment_text(), long_text);
}

TEST_F(ItemEditTextTest, ConfirmedCellsGoOnDownTheColumnUntilACancel)
{
    int item = -1, column = -1;
    RECT cell{};
    // The first column's cell of the second row.
    const auto& l = v_->layout();
    POINT pt{5 * l.item_unit + 6, l.header_height + l.row_height + l.row_height / 2};
    pt.y = l.header_height + 2 * l.row_height + 6;
    ASSERT_TRUE(v_->HitItemCell(pt, &item, &column, &cell));
    EXPECT_EQ(item, 1);
    EXPECT_EQ(column, 0);
    const std::vector<std::string> scripts{"type \"B\"\nkey return", "type \"C\"\nkey return", "type \"D\"\nkey escape"};
    while_editing(scripts, [&] {
        v_->RunEdit(arrowpane::ViewEdit::ItemEdit, {pt, 0});
        return true;
    });
    EXPECT_EQ(item_text(0), u"row0");
    EXPECT_EQ(item_text(1), u"B");
    EXPECT_EQ(item_text(2), u"C");
    EXPECT_EQ(item_text(3), u"row3");  // cancelled
    // Two cells, two steps.
    EXPECT_EQ(step_log(), std::string(kOneStep) + kOneStep);
}

TEST_F(ItemEditTextTest, TheLastItemEndsTheColumnWalk)
{
    const SHORT items = 4;
    // The last row's cell: confirming it opens no further editor.
    const auto& l = v_->layout();
    const POINT pt{5 * l.item_unit + 6, l.header_height + (items - 1) * 2 * l.row_height + 6};
    steps.clear();
    while_editing("type \"Z\"\nkey return", [&] {
        v_->RunEdit(arrowpane::ViewEdit::ItemEdit, {pt, 0});
        return true;
    });
    EXPECT_EQ(item_text(static_cast<SHORT>(items - 1)), u"Z");
    EXPECT_EQ(step_log(), kOneStep);
}

TEST_F(ItemEditTextTest, TheCornerTitleIsEditedOnlyWhileTheItemAreaShows)
{
    const auto title = [&] {
        ComPtr<IUnknown> root;
        doc_.query<IRostelDocument>()->get_Root(root.put());
        platform::Bstr name;
        root.query<IRostel>()->get_Name(name.put());
        return edit_text_of(name.get());
    };
    EXPECT_TRUE(while_editing("type \"工程\"\nkey return", [&] { return v_->RunEdit(arrowpane::ViewEdit::CornerEdit); }));
    EXPECT_EQ(title(), u"工程");
    EXPECT_EQ(step_log(), kOneStep);
    view_->put_IsItemExpand(0);
    // Nothing opens: the call comes back at once without an editor.
    EXPECT_FALSE(arrowpane::EditProjectTitle(*v_));
    EXPECT_FALSE(IsWindow(GetDlgItem(v_->control_window(), common::CEditTracker::kEditId)));
}

}  // namespace
}  // namespace arrowpane_test
