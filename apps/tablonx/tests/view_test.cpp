// The form view host's command tables over the real form view control: tools and system kinds
// with their ticks, zoom and display enabling, editing enabling, format commands as one undo
// step each, the style gallery, the paper galleries' font question, printing and the clipboard
// on closing a window.
#include <platform/com/object.h>
#include <platform/gdi/api.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/clipboard.h>

#include <QDialog>

#include <presetta/ispooleryservice.h>

#include <common/testing/face_stubs.h>
#include "tablonx_fixture.h"
#include "tablonx_ids.h"
#include "tablonx_strings.h"

namespace {

using namespace tablonx;
using namespace tablonx_test;
using platform::frame::CommandUI;

// Sends command ids to a real view through OnCmdMsg and reads the outcome back from the control,
// the document or the recorded message boxes. state() asks how a command would look and run()
// carries it out. Tests that change objects start from selected_box(), whose cleared history lets
// can_undo() count steps.
class ViewCommands : public TablonXTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because view() and control() are what it provides; the
        // assertion stops a test before a helper dereferences a null one.
        TablonXTest::SetUp();
        ASSERT_TRUE(view() && control());
    }
    CommandUI state(UINT id)
    {
        // A fresh CommandUI for every query, so a tick or enabling left by an earlier one cannot
        // leak into the result.
        CommandUI ui(id);
        view()->OnCmdMsg(id, platform::frame::CommandCode::update, &ui);
        return ui;
    }
    void run(UINT id) { view()->OnCmdMsg(id, platform::frame::CommandCode::command, nullptr); }
    // A box on an otherwise empty form, selected, with no undo step before it.
    ComPtr<IQDrawObj> selected_box(SHORT kind = 4)
    {
        // What the control does not delete (the schedule's place) is taken off the form.
        control()->SelectAll();
        control()->OnDelete();
        // The second SelectAll finds what survived the delete, and its count bounds the loop
        // below.
        control()->SelectAll();
        SHORT left = 0;
        control()->get_SelCount(&left);
        // The leftovers are gathered before any is removed, so that a removal cannot shift the
        // indexes Selections is being asked for.
        std::vector<ComPtr<IUnknown>> rest;
        for (SHORT i = 0; i < left; ++i) {
            IUnknown* item = nullptr;
            if (control()->Selections(i, &item) == S_OK && item) rest.emplace_back(item);
        }
        take_off_form(rest);
        ComPtr<IQDrawObj> box = add_box(doc()->m_pForm.get(), {300, 300, 900, 700}, kind);
        // Building the form may have left undo steps. They are dropped here so that the first step
        // a test sees is its own.
        control()->ClearCommands();
        control()->SelectAll();
        return box;
    }
    // The object at the box's place now (an undo puts back copies).
    ComPtr<IQDrawObj> box_now()
    {
        // The centre of the rectangle used by selected_box(): (300 + 900) / 2 = 600 and (300 +
        // 700) / 2 = 500. Move both together. The result is null when nothing lies there.
        POINT at{600, 500};
        IUnknown* found = nullptr;
        SHORT handle = 0;
        ComPtr<IQDrawObj> object;
        if (doc()->m_pForm->FindObject(&at, &found, &handle) == S_OK && found) {
            found->QueryInterface(IID_IQDrawObj, object.put_void());
        }
        return object;
    }
    bool can_undo()
    {
        LONG can = 0;
        control()->get_CanUndo(&can);
        return can != 0;
    }
};

TEST_F(ViewCommands, ToolsSetTheControlsToolAndTickTheirOwnButton)
{
    // Each command id with the tool number the control must report after it.
    const std::pair<UINT, SHORT> tools[] = {{ID_TOOL_SELECT, 0}, {ID_TOOL_RECT, 4},     {ID_TOOL_ARC, 7},
                                            {ID_TOOL_TEXT, 8},   {ID_TOOL_PICTURE, 11}, {ID_TOOL_SYSDATE, 13}};
    for (const auto& [id, tool] : tools) {
        run(id);
        // Starts at -1, so a getter that writes nothing cannot pass for the select tool, which is
        // 0.
        SHORT now = -1;
        control()->get_Tool(&now);
        EXPECT_EQ(now, tool) << id;
        EXPECT_EQ(state(id).check(), 1) << id;
        // One other button must be unticked: the rectangle's while select is active, otherwise
        // select's.
        EXPECT_EQ(state(id == ID_TOOL_SELECT ? ID_TOOL_RECT : ID_TOOL_SELECT).check(), 0) << id;
    }
}

TEST_F(ViewCommands, SystemKindsSetToolAndFieldAndTickTheLastOfTheirGroup)
{
    // Before any choice, both the text group and the date group tick their "none" entry.
    EXPECT_EQ(state(ID_SYSTEXT_NONE).check(), 1);
    EXPECT_EQ(state(ID_SYSDATE_NONE).check(), 1);
    run(32852);  // 表題
    SHORT tool = 0, field = 0;
    control()->get_Tool(&tool);
    control()->get__sysTool(&field);
    EXPECT_EQ(tool, 12);
    EXPECT_EQ(field, 2);
    EXPECT_EQ(state(32852).check(), 1);
    EXPECT_EQ(state(ID_SYSTEXT_NONE).check(), 0);
    // Choosing a text kind must leave the date group's tick where it was.
    EXPECT_EQ(state(ID_SYSDATE_NONE).check(), 1);

    run(32833);  // 印刷終了日
    control()->get_Tool(&tool);
    control()->get__sysTool(&field);
    EXPECT_EQ(tool, 13);
    EXPECT_EQ(field, 18);

    // The plain system-text tool leaves the field and the ticked kind alone.
    run(ID_TOOL_SYSTEXT);
    // The tool goes back to 12 while the field stays at 18 from the date command. The text group
    // still ticks 32852, so its tick follows the last choice made in that group, not the control's
    // present field.
    control()->get_Tool(&tool);
    control()->get__sysTool(&field);
    EXPECT_EQ(tool, 12);
    EXPECT_EQ(field, 18);
    EXPECT_EQ(state(32852).check(), 1);
}

TEST_F(ViewCommands, ZoomIsEnabledBetweenItsLimitsAndNeverInWholePageView)
{
    // Whole page view disables both zoom commands, so it is switched off before the limits are
    // tried.
    control()->put_Full(0);
    struct Case {
        SHORT scale;
        bool in, out;
    };
    // The scale runs from 10 to 200: at 200 only zooming out is left, at 10 only zooming in, and
    // at 190 and 20 both work.
    for (const Case c : {Case{200, false, true}, Case{190, true, true}, Case{10, true, false}, Case{20, true, true}}) {
        control()->put_Scale(c.scale);
        EXPECT_EQ(state(ID_VIEW_ZOOMIN).enabled(), c.in) << c.scale;
        EXPECT_EQ(state(ID_VIEW_ZOOMOUT).enabled(), c.out) << c.scale;
    }
    control()->put_Scale(190);
    run(ID_VIEW_ZOOMIN);
    SHORT scale = 0;
    control()->get_Scale(&scale);
    EXPECT_EQ(scale, 200);
    // Run again at the limit without asking for the enabled state, so the command itself must hold
    // the scale at 200.
    run(ID_VIEW_ZOOMIN);
    control()->get_Scale(&scale);
    EXPECT_EQ(scale, 200);

    run(ID_VIEW_FULL);
    EXPECT_EQ(state(ID_VIEW_FULL).check(), 1);
    EXPECT_FALSE(state(ID_VIEW_ZOOMIN).enabled());
    EXPECT_FALSE(state(ID_VIEW_ZOOMOUT).enabled());
}

TEST_F(ViewCommands, GuidesToggleAndTheEditLockIsTickedWhileEditingIsOff)
{
    for (UINT id : {ID_VIEW_GRID, ID_VIEW_CENTER, ID_VIEW_MARGIN, ID_VIEW_CURSORPOS}) {
        // The starting tick is read rather than assumed, so the test does not depend on which
        // guides are on by default; 1 - before is the opposite tick.
        const int before = state(id).check();
        run(id);
        EXPECT_EQ(state(id).check(), 1 - before) << id;
    }
    EXPECT_EQ(state(ID_VIEW_EDITLOCK).check(), 0);
    run(ID_VIEW_EDITLOCK);
    EXPECT_EQ(state(ID_VIEW_EDITLOCK).check(), 1);
    // Starts at 1, so the check passes only if the control really answers 0.
    LONG can_edit = 1;
    control()->get_CanEdit(&can_edit);
    EXPECT_EQ(can_edit, 0);
}

TEST_F(ViewCommands, TheWheelGoesToTheControlAndMarksTheView)
{
    view()->m_bWheel = false;
    // The high word of the first parameter is the wheel delta, 120 for one notch, and the low word
    // says no key is held. A result of 0 means the message was handled.
    EXPECT_EQ(SendMessage(view()->hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(400, 300)), 0);
    EXPECT_TRUE(view()->m_bWheel);
}

TEST_F(ViewCommands, EditingCommandsFollowTheControl)
{
    // Nothing is selected or changed yet, so copy, delete and undo are off, while select all needs
    // no selection.
    EXPECT_FALSE(state(ID_EDIT_COPY).enabled());
    EXPECT_FALSE(state(ID_EDIT_DELETE).enabled());
    EXPECT_FALSE(state(ID_EDIT_UNDO).enabled());
    EXPECT_TRUE(state(ID_EDIT_SELECT_ALL).enabled());
    selected_box();
    EXPECT_TRUE(state(ID_EDIT_COPY).enabled());
    EXPECT_TRUE(state(ID_EDIT_CUT).enabled());
    EXPECT_TRUE(state(ID_EDIT_DELETE).enabled());
    // Copied form objects can be pasted.
    run(ID_EDIT_COPY);
    EXPECT_TRUE(state(ID_EDIT_PASTE).enabled());
    SHORT before = 0, after = 0;
    // Counts are compared with each other, not with a fixed number: the delete must take away
    // exactly one element and the undo must bring it back.
    doc()->m_pForm->GetElemCount(&before);
    run(ID_EDIT_DELETE);
    doc()->m_pForm->GetElemCount(&after);
    EXPECT_EQ(after, before - 1);
    EXPECT_TRUE(state(ID_EDIT_UNDO).enabled());
    run(ID_EDIT_UNDO);
    doc()->m_pForm->GetElemCount(&after);
    EXPECT_EQ(after, before);
}

TEST_F(ViewCommands, TextOnlyGivesABoxWithoutTextTheFormFont)
{
    ComPtr<IQDrawObj> box = selected_box();
    run(ID_FORMAT_TEXTONLY);
    LONG with_text = 0, has_font = 0;
    box->get_WithText(&with_text);
    box->get_HasFont(&has_font);
    EXPECT_EQ(with_text, 1);
    EXPECT_NE(has_font, 0);
    ComPtr<IFontDisp> font;
    // The flag alone would not show that a font object exists, so the font is fetched as well.
    EXPECT_EQ(box->get_TextFont(font.put()), S_OK);
    EXPECT_TRUE(font);
}

TEST_F(ViewCommands, EachFormatCommandIsOneUndoStep)
{
    ComPtr<IQDrawObj> box = selected_box();
    EXPECT_TRUE(state(ID_FORMAT_FRAMECOLOR).enabled());
    OLE_COLOR before = 0;
    box->get_FrameColor(&before);
    // Replaces the colour choice with a fixed answer, so no dialog has to be worked. The value is
    // red, as the low byte of a COLORREF holds red.
    view()->m_choices.color = [](UINT) { return 0x0000FFL; };
    ASSERT_FALSE(can_undo());
    run(ID_FORMAT_FRAMECOLOR);
    OLE_COLOR now = 0;
    box->get_FrameColor(&now);
    EXPECT_EQ(now, 0x0000FFu);
    EXPECT_TRUE(can_undo());
    run(ID_EDIT_UNDO);
    ASSERT_TRUE(box_now());
    box_now()->get_FrameColor(&now);
    EXPECT_EQ(now, before);
    // The history was empty before the command and is empty again after one undo, so the command
    // recorded exactly one step.
    EXPECT_FALSE(can_undo());

    // No colour chosen: no step at all.
    view()->m_choices.color = [](UINT) { return -1L; };
    run(ID_FORMAT_FRAMECOLOR);
    EXPECT_FALSE(can_undo());

    // The gallery answers with an index, not a width: entry 3 must give line width 5.
    view()->m_choices.gallery = [](UINT) { return 3; };
    run(ID_FORMAT_LINEWIDTH);
    SHORT width = 0;
    box_now()->get_LineWidth(&width);
    EXPECT_EQ(width, 5);
    run(ID_EDIT_UNDO);
    EXPECT_FALSE(can_undo());
}

TEST_F(ViewCommands, AFormatChangeOnSeveralObjectsIsUndoneOnEach)
{
    ComPtr<IQDrawObj> a = selected_box();
    // Added after selected_box() cleared the history. The last check relies on this leaving no
    // undo step of its own.
    ComPtr<IQDrawObj> b = add_box(doc()->m_pForm.get(), {1000, 1000, 1200, 1200});
    control()->SelectAll();
    SHORT selected = 0;
    control()->get_SelCount(&selected);
    ASSERT_EQ(selected, 2);
    OLE_COLOR before_a = 0, before_b = 0, now_a = 0, now_b = 0;
    a->get_FrameColor(&before_a);
    b->get_FrameColor(&before_b);
    view()->m_choices.color = [](UINT) { return 0x0000FFL; };
    run(ID_FORMAT_FRAMECOLOR);
    a->get_FrameColor(&now_a);
    b->get_FrameColor(&now_b);
    EXPECT_EQ(now_a, 0x0000FFu);
    EXPECT_EQ(now_b, 0x0000FFu);
    // A single undo must restore both objects. A step per object would leave one of them red and
    // can_undo() true.
    run(ID_EDIT_UNDO);
    a->get_FrameColor(&now_a);
    b->get_FrameColor(&now_b);
    EXPECT_EQ(now_a, before_a);
    EXPECT_EQ(now_b, before_b);
    EXPECT_FALSE(can_undo());
}

TEST_F(ViewCommands, AFillColourOnAnObjectWithoutFillIsKeptWithTheFillOff)
{
    ComPtr<IQDrawObj> box = selected_box();
    box->put_WithFill(0);
    view()->m_choices.color = [](UINT) { return 0x00FF00L; };
    run(ID_FORMAT_FILLCOLOR);
    OLE_COLOR fill = 0;
    // Starts at 1, so the check fails unless the getter reports the fill as off.
    LONG with_fill = 1;
    box->get_WithFill(&with_fill);
    EXPECT_EQ(with_fill, 0);
    // The colour shows once the fill is switched on.
    box->put_WithFill(1);
    box->get_BackColor(&fill);
    EXPECT_EQ(fill, 0x00FF00u);
}

TEST_F(ViewCommands, StyleRowsWithoutFrameOrFillUseTheInvisibleLineAndNoFill)
{
    struct Case {
        int row;
        SHORT line;
        LONG with_fill;
        OLE_COLOR fill, text;
    };
    ComPtr<IQDrawObj> box = selected_box(8);  // a text
    // Row 7 expects line type 5 and a black fill under white text; row 14 expects line type 0, no
    // fill and black text. The frame flag is 1 for both, so the line type carries the difference.
    for (const Case c : {Case{7, 5, 1, 0x000000, 0xFFFFFF}, Case{14, 0, 0, 0x000000, 0x000000}}) {
        SCOPED_TRACE(c.row);
        // The row is captured by value because the callback stays in m_choices after this pass of
        // the loop, when c is gone.
        view()->m_choices.gallery = [row = c.row](UINT) { return row; };
        run(ID_FORMAT_STYLE);
        LONG with_frame = 0, with_fill = -1;
        SHORT line = -1;
        OLE_COLOR fill = 1, text = 1;
        box->get_WithFrame(&with_frame);
        box->get_WithFill(&with_fill);
        box->get_LineType(&line);
        box->get_TextColor(&text);
        EXPECT_EQ(with_frame, 1);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(with_fill, c.with_fill);
        EXPECT_EQ(text, c.text);
        // The fill colour is compared only where the row has a fill; the value in the other case
        // is a filler.
        if (c.with_fill) {
            box->get_BackColor(&fill);
            EXPECT_EQ(fill, c.fill);
        }
    }
    // Two styles, two steps.
    run(ID_EDIT_UNDO);
    EXPECT_TRUE(can_undo());
}

TEST_F(ViewCommands, ThePaperGalleryAsksAboutFontsEvenForTheSameSizeTheOrientationGalleryNever)
{
    LONG width = 0, height = 0;
    control()->get_PaperWidth(&width);
    control()->get_PaperHeight(&height);
    // The form must start wider than high, or handing the sides over swapped would not give an
    // upright paper.
    ASSERT_GT(width, height);
    view()->m_choices.gallery = [](UINT) { return 0; };
    view()->m_choices.paper = [&](int) { return SIZE{height, width}; };  // the same paper, given upright
    // Queues the answer "no" for the font question, before the command that asks it.
    ui_->answers.push_back(IDNO);
    run(ID_PAPER_SIZE);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{strings::kResizeFonts});
    LONG now_w = 0, now_h = 0;
    control()->get_PaperWidth(&now_w);
    // The upright size is turned to fit the landscape form: a 297 × 210 form is offered 210 × 297
    // and stays 297 wide.
    EXPECT_EQ(now_w, width);  // in the current orientation

    // A paper of 0 × 0: nothing, no question.
    view()->m_choices.paper = [](int) { return SIZE{0, 0}; };
    run(ID_PAPER_SIZE);
    // The one box is still the question from the first choice.
    EXPECT_EQ(ui_->boxes.size(), 1u);

    // Portrait (index 1) swaps the sides without a question; choosing it again changes nothing.
    view()->m_choices.gallery = [](UINT) { return 1; };
    run(ID_PAPER_ORIENTATION);
    control()->get_PaperWidth(&now_w);
    control()->get_PaperHeight(&now_h);
    EXPECT_EQ(now_w, height);
    EXPECT_EQ(now_h, width);
    run(ID_PAPER_ORIENTATION);
    control()->get_PaperWidth(&now_w);
    EXPECT_EQ(now_w, height);
    EXPECT_EQ(ui_->boxes.size(), 1u);
}

TEST_F(ViewCommands, PrintSetsOnePageOneCopyAndReportsAFailedPrint)
{
    ISpooleryService* service = view()->m_pPrinterService.get();
    ASSERT_TRUE(service);
    // Leftover values that OnPrint must overwrite: 3 copies and a last page of 4 both have to come
    // back as 1.
    service->put_Copies(3);
    service->put_ToPage(4);
    // The printer service's print dialog is cancelled.
    platform::testing::when_shown([](QDialog* d) { d->reject(); });
    view()->OnPrint();
    SHORT copies = 0, min = 0, max = 0, from = 0, to = 0;
    service->get_Copies(&copies);
    service->get_MinPage(&min);
    service->get_MaxPage(&max);
    service->get_FromPage(&from);
    service->get_ToPage(&to);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 1);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 1);
    // Whatever the control's print answers, a failure is shown and nothing else happens.
    for (const auto& b : ui_->boxes)
        EXPECT_EQ(b.text, strings::kPrintFailed);
}

TEST_F(ViewCommands, ThePreviewShowsTheFormsPagesOnItsPaperAndLeavesTheWindowsControlOnTheForm)
{
    // The button is disabled; the command still shows the preview.
    EXPECT_FALSE(state(ID_FILE_PRINT_PREVIEW).enabled());
    selected_box();
    LONG width = 0, height = 0;
    control()->get_PaperWidth(&width);
    control()->get_PaperHeight(&height);
    {
        // The pages live only in this block, so that the check after it runs once they are
        // released.
        std::optional<platform::frame::PreviewPages> pages = view()->FormPreviewPages();
        ASSERT_TRUE(pages);
        EXPECT_EQ(pages->count, 1);  // a form on its own is one page
        EXPECT_EQ(pages->paper.cx, width);
        EXPECT_EQ(pages->paper.cy, height);
        // The page is drawn: the box leaves ink on a white sheet.
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP sheet = CreateCompatibleBitmap(dc, 297, 210);
        HGDIOBJ old = SelectObject(dc, sheet);
        const RECT area{0, 0, 297, 210};
        FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        pages->draw(dc, 1, area);
        int ink = 0;
        // Every second pixel each way is enough to find the box's outline, and saves three
        // quarters of the reads.
        for (int y = 0; y < 210; y += 2)
            for (int x = 0; x < 297; x += 2)
                if (GetPixel(dc, x, y) != RGB(255, 255, 255)) ++ink;
        // The old bitmap goes back first, since GDI does not delete a bitmap that is still
        // selected into a device context.
        SelectObject(dc, old);
        DeleteObject(sheet);
        DeleteDC(dc);
        EXPECT_GT(ink, 0);
    }
    // With the preview's pages gone the window's own control still shows the form.
    ComPtr<IUnknown> held;
    EXPECT_TRUE(SUCCEEDED(control()->get_TablonDocument(held.put())) && held);
    // The command opens the modal preview; closing it prints nothing.
    bool shown = false;
    // Set up before the command runs, because the modal preview keeps run() from returning until
    // it is closed. That also keeps the captured flag alive.
    platform::testing::when_shown([&shown](QDialog* d) {
        shown = d->windowTitle() == QStringLiteral("印刷プレビュー");
        d->reject();
    });
    run(ID_FILE_PRINT_PREVIEW);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(ui_->boxes.empty());
}

// A control that records what it is asked to print.
class PrintRecorder final : public platform::ComObject<PrintRecorder, face_stubs::TablonViewStub> {
public:
    std::u16string app, doc;
    // What DoPrint returns; a test sets a failure code here to follow the error path.
    HRESULT answer = S_OK;
    HRESULT DoPrint(BSTR a, BSTR d) override
    {
        // The text is copied because the strings belong to the caller and may be freed after the
        // call.
        app = platform::bstr_view(a);
        doc = platform::bstr_view(d);
        return answer;
    }
};

TEST_F(ViewCommands, PrintHandsTheControlTheProgramNameAndTheDocumentsPath)
{
    const std::u16string file = path("print.lytx");
    // Saving gives the document the path that printing must pass on.
    ASSERT_TRUE(doc()->DoSave(file.c_str()));
    auto recorder = PrintRecorder::make();
    // The view's pointer is swapped for the recorder and put back before the test ends, so that
    // tear-down does not meet a recorder that is already gone.
    ITablonView* real = view()->m_pTablonView;
    view()->m_pTablonView = recorder.get();
    view()->OnPrint();
    EXPECT_EQ(recorder->app, u"TablonX");
    EXPECT_EQ(recorder->doc, file);
    EXPECT_TRUE(ui_->boxes.empty());
    // Any failure code would do. The first print showed no box, so the single message expected
    // below comes from this second one.
    recorder->answer = E_NOTIMPL;
    view()->OnPrint();
    view()->m_pTablonView = real;
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{strings::kPrintFailed});
}

TEST_F(ViewCommands, ClosingAFormWindowEmptiesOurClipboardData)
{
    selected_box();
    run(ID_EDIT_COPY);
    // Messages are pumped after the copy and again after the close, so that pending clipboard work
    // is done before the format is looked up.
    platform::ui::pump_messages();
    ASSERT_TRUE(IsClipboardFormatAvailable(TablonClipboardFormat()));
    doc()->OnCloseDocument();
    platform::ui::pump_messages();
    EXPECT_FALSE(IsClipboardFormatAvailable(TablonClipboardFormat()));
}

TEST_F(ViewCommands, TheAlignmentTableRoundTrips)
{
    // Getting every index from 0 to 8 back also proves that the nine codes differ from one
    // another.
    for (int index = 0; index < 9; ++index)
        EXPECT_EQ(AlignIndexOfCode(AlignCodeOfIndex(index)), index);
    EXPECT_EQ(AlignCodeOfIndex(9), 0);
    EXPECT_EQ(AlignCodeOfIndex(-1), 0);
    // No index yields the code 3, so looking it up gives -1.
    EXPECT_EQ(AlignIndexOfCode(3), -1);
}

}  // namespace
