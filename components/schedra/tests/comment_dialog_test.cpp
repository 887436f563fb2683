// The comment's property dialog in the stock frame, offscreen: its pages and labels, one undo
// step around it, Cancel putting the comment back, and its property map. The first page is the
// library's own comment page.
#include <common/testing/face_stubs.h>
#include <common/testing/stock_frame_driving.h>
#include <platform/registry.h>
#include <platform/testing/temp_folder.h>
#include <platform/testing/when_shown.h>
#include <platform/ui.h>
#include <platform/ui/propertypage.h>

#include <QAbstractButton>
#include <QDialog>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "comment_prop.h"
#include "comment_support.h"

namespace schedra_test {
namespace {

using common::testing::colour_page_entries;
using common::testing::frame_select_tab;
using common::testing::frame_tab_titles;
using platform::testing::when_shown;
using schedra::CProjComment;

// Finds the button by its control id, which the frame and the pages use as the Qt object name. An
// id that matches no button clicks nothing and reports nothing, so a dialog that should close on
// it would stay open.
void click(const QWidget* parent, int id)
{
    if (auto* b = parent->findChild<QAbstractButton*>(QString::number(id))) b->click();
}

// The undo engine, as far as a dialog uses it: the calls, in order.
class FakeUndo final : public platform::ComObject<FakeUndo, face_stubs::QCmdProcStub> {
public:
    std::vector<std::string> calls;

    HRESULT Commit() override { return log("Commit"); }
    HRESULT Revoke() override { return log("Revoke"); }
    // The argument goes into the log with the name, so that opening a step (1) and closing it (0)
    // can be told apart.
    HRESULT SetSemapho(LONG bRef) override { return log("SetSemapho " + std::to_string(bRef)); }

private:
    // Answers S_OK to each call, so these tests cover only a working undo engine; what counts is
    // the order in which the calls arrive.
    HRESULT log(std::string call)
    {
        calls.push_back(std::move(call));
        return S_OK;
    }
};

// Joins the comment's own page class and a recording undo engine to the document of CommentTest,
// so that a test can run ShowProperty and then compare the whole log.
class CommentDialogTest : public CommentTest {
protected:
    void SetUp() override
    {
        CommentTest::SetUp();
        // The property map names the first page by this class id, so the class has to be
        // registered before a test opens the frame.
        register_class(CLSID_CommentProp, &platform::create_class_instance<schedra::CCommentProp>);
        undo = FakeUndo::make();
        // The document and the fixture hold the same engine: the dialog reaches it through the
        // document, and the tests read its log through undo.
        doc->undo = ComPtr<IQCmdProc>(static_cast<IQCmdProc*>(undo.get()));
    }
    // A comment of the layer with its text, colours and frame line set, clean.
    ComPtr<CProjComment> edited()
    {
        auto comment = placed(2, 6, 1);
        comment->put_Text(bstr("元の文").get());
        comment->put_BackColor(0x00FFFF);
        comment->put_TextColor(0x000080);
        frame_of(*comment)->SetProperty(1, 3, 0x0000FF);
        // InitNew comes after the setters to leave the comment clean. The values survive it: the
        // Cancel test still reads the frame line as {1, 3, 0x0000FF}.
        comment->InitNew();
        return comment;
    }
    // The changes the pages would make while the frame is open.
    static void change(CProjComment& comment)
    {
        // Writes straight to the comment, past the pages. Each value differs from the one edited()
        // set, so a restore that missed one of them would be noticed.
        comment.put_Text(bstr("新しい文").get());
        comment.put_BackColor(0xFF0000);
        frame_of(comment)->SetProperty(4, 9, 0x00FF00);
    }

    ComPtr<FakeUndo> undo;
};

TEST_F(CommentDialogTest, CancelTakesTheStepBackAndPutsTheCommentAsItWas)
{
    auto comment = edited();
    const std::string before = json_text(comment->controlling_unknown());
    bool stepped = false;
    LONG ex_type = 0;
    std::vector<std::string> undo_while_shown;
    // The callback is handed over before ShowProperty, because that call returns only once the
    // dialog is closed. The callback must therefore end in a click that closes the dialog.
    when_shown([&](QDialog* d) {
        stepped = true;
        // A copy taken while the frame is open. It shows that the step was opened before the frame
        // appeared and that nothing else had been called by then.
        undo_while_shown = undo->calls;
        // Read while the frame is open. The variable starts at 0, so the 1 expected below can only
        // come from this call.
        frame_of(*comment)->get_IsExType(&ex_type);
        change(*comment);
        click(d, IDCANCEL);
    });
    EXPECT_EQ(comment->ShowProperty(0), S_FALSE);
    EXPECT_TRUE(stepped);
    EXPECT_EQ(undo_while_shown, (std::vector<std::string>{"SetSemapho 1"}));
    EXPECT_EQ(ex_type, 1) << "the frame line's page speaks in the extended styles";
    // Cancel ends the step with Revoke in place of "SetSemapho 0", and Commit follows in both
    // cases.
    EXPECT_EQ(undo->calls, (std::vector<std::string>{"SetSemapho 1", "Revoke", "Commit"}));
    EXPECT_EQ(json_text(comment->controlling_unknown()), before);
    EXPECT_EQ(line_values(frame_of(*comment).get()), (LineValues{1, 3, 0x0000FF}));
    // The document is told exactly once, even though Cancel left the comment as it was; the notice
    // carries no object and -1.
    ASSERT_EQ(doc->notices.size(), 1u);
    EXPECT_EQ(doc->notices[0], (std::pair<IUnknown*, LONG>{nullptr, -1}));
}

TEST_F(CommentDialogTest, OkKeepsTheChangesAsOneStep)
{
    auto comment = edited();
    when_shown([&](QDialog* d) {
        change(*comment);
        click(d, IDOK);
    });
    EXPECT_EQ(comment->ShowProperty(0), S_OK);
    EXPECT_EQ(comment->values().text, u"新しい文");
    EXPECT_EQ(line_values(frame_of(*comment).get()), (LineValues{4, 9, 0x00FF00}));
    // OK closes the step with 0 and never revokes. The single opening and closing pair is what
    // makes all changes one undo step.
    EXPECT_EQ(undo->calls, (std::vector<std::string>{"SetSemapho 1", "SetSemapho 0", "Commit"}));
    EXPECT_EQ(doc->notices.size(), 1u);
}

// The stock frame's 適用 button.
constexpr int kFrameApply = 6;

// What the user does on the comment page: a new text, typed, and the text pushed to the right.
void edit_on_the_page(QDialog* d)
{
    // A failing ASSERT_TRUE leaves only this helper, so the caller's callback still goes on to its
    // own click and the dialog closes.
    auto* box = d->findChild<QPlainTextEdit*>(QString::number(schedra::CCommentProp::kText));
    ASSERT_TRUE(box);
    // With everything selected, the insertion replaces the old text; otherwise the new words would
    // be added to 元の文.
    box->selectAll();
    box->insertPlainText(QStringLiteral("右の文"));
    click(d, schedra::CCommentProp::kRowRight);
}

TEST_F(CommentDialogTest, WhatThePageTakesIsKeptByOkAsOneStep)
{
    auto comment = edited();
    // Apply is not clicked here, so the values found afterwards were written by OK itself.
    when_shown([&](QDialog* d) {
        edit_on_the_page(d);
        click(d, IDOK);
    });
    EXPECT_EQ(comment->ShowProperty(0), S_OK);
    EXPECT_EQ(comment->values().text, u"右の文");
    // The low byte of Align holds the row and the high byte the column. The click on right sets
    // the row to 2, and the column stays 0, the top.
    EXPECT_EQ(comment->values().align, 0x0002);
    EXPECT_EQ(undo->calls, (std::vector<std::string>{"SetSemapho 1", "SetSemapho 0", "Commit"}));
}

TEST_F(CommentDialogTest, WhatThePageAppliedIsTakenBackByCancel)
{
    auto comment = edited();
    const std::string before = json_text(comment->controlling_unknown());
    std::u16string applied_text;
    when_shown([&](QDialog* d) {
        edit_on_the_page(d);
        click(d, kFrameApply);
        // Has to be read between Apply and Cancel. Without proof that the text had reached the
        // comment, the comparison with the old JSON would also pass if Apply did nothing.
        applied_text = comment->values().text;
        click(d, IDCANCEL);
    });
    EXPECT_EQ(comment->ShowProperty(0), S_FALSE);
    EXPECT_EQ(applied_text, u"右の文") << "the frame's Apply wrote the page";
    EXPECT_EQ(json_text(comment->controlling_unknown()), before);
    // Apply leaves no call of its own in the log, so Cancel can still take back everything since
    // the frame was opened.
    EXPECT_EQ(undo->calls, (std::vector<std::string>{"SetSemapho 1", "Revoke", "Commit"}));
}

TEST_F(CommentDialogTest, TheFrameShowsFourPagesAndLabelsTheColours)
{
    auto comment = edited();
    std::vector<std::u16string> titles;
    std::u16string caption;
    std::vector<common::testing::ColourEntry> colours;
    when_shown([&](QDialog* d) {
        titles = frame_tab_titles(d);
        caption = d->windowTitle().toStdU16String();
        // Counted from zero: tab 2 is the third page of the property map, the colour page.
        frame_select_tab(d, 2);
        colours = colour_page_entries(d);
        click(d, IDCANCEL);
    });
    EXPECT_EQ(comment->ShowProperty(0), S_FALSE);
    ASSERT_EQ(titles.size(), 4u);
    EXPECT_EQ(titles[0], u"標準");
    // rfind from position 0 finds the word only at the very start, so this is a prefix test and
    // the caption may go on after it.
    EXPECT_EQ(caption.rfind(u"注釈", 0), 0u);
    // The colour page lists the comment's three colours, each drawn under its label.
    ASSERT_EQ(colours.size(), 3u);
    std::vector<std::u16string> names;
    std::string all;
    for (const auto& entry : colours) {
        names.push_back(entry.name);
        all += entry.drawing;
    }
    // Sorted so that the test does not depend on the order in which the page lists the colours.
    // The labels are likewise searched in all drawings joined together.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"BackColor", u"FrameColor", u"TextColor"}));
    for (const char* label : {"注釈", "枠線", "塗潰"})
        EXPECT_NE(all.find(label), std::string::npos) << label;
}

TEST_F(CommentDialogTest, WithoutADocumentTheFrameIsShownAndNothingIsRecorded)
{
    // Made directly and not through placed(), so it belongs to no layer and has no document. The
    // fixture's undo log and notices must therefore stay empty.
    auto comment = CProjComment::make();
    bool stepped = false;
    when_shown([&](QDialog* d) {
        stepped = true;
        click(d, IDOK);
    });
    EXPECT_EQ(comment->ShowProperty(0), S_OK);
    EXPECT_TRUE(stepped);
    EXPECT_TRUE(undo->calls.empty());
    EXPECT_TRUE(doc->notices.empty());
}

TEST_F(CommentDialogTest, WithoutTheFrameLibraryTheStepIsClosedAndTheViewsAreTold)
{
    auto comment = edited();
    // A machine registry in which no library is registered.
    const char* machine = std::getenv("VELTA_REGISTRY_MACHINE");
    // Copied, because setenv may invalidate the string getenv returned. Later the old pointer is
    // only tested for null, which tells a variable that was unset from one that was empty.
    const std::string saved = machine ? machine : "";
    const platform::testing::TempFolder folder("schedra-no-libraries");
    const std::filesystem::path empty = folder.path("machine.db");
    setenv("VELTA_REGISTRY_MACHINE", empty.c_str(), 1);
    // Makes the registry forget what it has read, so that the changed path takes effect. The same
    // reset is needed again after the old path is restored.
    platform::registry_reset_for_tests();
    // No callback is registered, since no frame can appear. The result is checked only after the
    // environment is back in place, so that later tests find their libraries.
    const HRESULT hr = comment->ShowProperty(0);
    if (machine)
        setenv("VELTA_REGISTRY_MACHINE", saved.c_str(), 1);
    else
        unsetenv("VELTA_REGISTRY_MACHINE");
    platform::registry_reset_for_tests();
    std::filesystem::remove(empty);
    EXPECT_EQ(hr, E_FAIL);
    // The failure closes the step as OK does, without Revoke: had it stayed open, later edits
    // would have fallen into it.
    EXPECT_EQ(undo->calls, (std::vector<std::string>{"SetSemapho 1", "SetSemapho 0", "Commit"}));
    EXPECT_EQ(doc->notices.size(), 1u);
}

TEST_F(CommentDialogTest, TheFrameStandsOverTheGivenWindowElseTheActiveOne)
{
    HWND given = platform::ui::create_window(nullptr, RECT{0, 0, 200, 100}, WS_POPUP, {});
    HWND active = platform::ui::create_window(nullptr, RECT{0, 0, 200, 100}, WS_POPUP, {});
    ASSERT_TRUE(IsWindow(given) && IsWindow(active));
    ui_->active = active;
    auto comment = edited();
    // The first round passes a window. The second passes a null handle, which arrives as 0 and
    // makes the dialog fall back to the active window.
    for (HWND owner : {given, HWND{}}) {
        QWidget* parent = nullptr;
        when_shown([&](QDialog* d) {
            // Taken while the dialog exists; only the parent's address is kept and compared after
            // the dialog has closed.
            parent = d->parentWidget();
            click(d, IDCANCEL);
        });
        EXPECT_EQ(comment->ShowProperty(reinterpret_cast<LONG_PTR>(owner)), S_FALSE);
        EXPECT_EQ(parent, (owner ? given : active)->widget());
    }
    DestroyWindow(given);
    DestroyWindow(active);
}

TEST_F(CommentDialogTest, PropertyMap)
{
    auto comment = CProjComment::make();
    ComPtr<ISpecifyPropertyPages> pages;
    ASSERT_EQ(comment->QueryInterface(IID_ISpecifyPropertyPages, pages.put_void()), S_OK);
    CAUUID got{};
    ASSERT_EQ(pages->GetPages(&got), S_OK);
    // GetPages hands the array over to the caller, so the ids are copied out before the memory is
    // freed.
    const std::vector<GUID> listed(got.pElems, got.pElems + got.cElems);
    CoTaskMemFree(got.pElems);
    const CLSID colour_page = CLSID_StockColorPage;
    const CLSID font_page = make_guid("7EBDAAE0-8120-11CF-899F-00AA00688B10");
    // The order is compared too, because it is the order of the tabs in the frame.
    EXPECT_EQ(listed, (std::vector<GUID>{CLSID_CommentProp, CLSID_QLine2Prop, colour_page, font_page}));

    ComPtr<IPerPropertyBrowsing> browsing;
    ASSERT_EQ(comment->QueryInterface(IID_IPerPropertyBrowsing, browsing.put_void()), S_OK);
    // The three ids mapped to the colour page match the three colours that page lists; 15 alone
    // leads to the font page.
    const std::pair<DISPID, CLSID> mapped[] = {{2, colour_page}, {4, colour_page}, {15, font_page}, {26, colour_page}};
    for (const auto& [id, page] : mapped) {
        CLSID clsid{};
        EXPECT_EQ(browsing->MapPropertyToPage(id, &clsid), S_OK) << id;
        EXPECT_EQ(clsid, page) << id;
    }
    CLSID none{};
    // A property without a page of its own gets E_INVALIDARG, and so does the id that stands for
    // no property at all.
    EXPECT_EQ(browsing->MapPropertyToPage(1, &none), E_INVALIDARG);
    EXPECT_EQ(browsing->MapPropertyToPage(DISPID_UNKNOWN, &none), E_INVALIDARG);
}

}  // namespace
}  // namespace schedra_test
