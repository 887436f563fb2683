// The page setup page, offscreen in a page host over a small project document: a real print
// form (A4 landscape, a schedule frame as its system object 0), a sheet with an item field of
// 200, and a printer service of four logical papers, the last one the custom size. The paper
// choice and its frame, the corrected custom size, the frame edits, the unit layout of every
// mode, the fitting paper, the mode written at Apply and a page without a printer service.
#include <platform/com/memory.h>
#include <platform/ui.h>
#include <platform/ui/pagehost.h>

#include <QApplication>
#include <QWidget>

#include <array>
#include <memory>
#include <presetta/ispooleryservice.h>
#include <schedra/iprintrange.h>
#include <string>
#include <vector>

#include "draw_object.h"
#include "fake_network.h"
#include "planwork_stub.h"
#include "print_range.h"
#include "tablon_document.h"
#include "velta_page_setup_prop.h"

namespace schedra_test {
namespace {

using schedra::CVeltaPageSetupProp;
using K = CVeltaPageSetupProp;

// Sizes are in tenths of a millimetre: 2970 is shown as 297 in the page's paper edits and stored
// as 2970 in the form.
struct Paper {
    const char16_t* name;
    LONG width, height;
};
// The last one is the custom size.
const Paper kPapers[] = {{u"A4 横", 2970, 2100}, {u"A2 横", 5940, 4200}, {u"A4 縦", 2100, 2970}, {u"任意", 0, 0}};
// The index of the custom entry in kPapers. It serves as the id GetLogPaperID falls back to, the
// bound below which a paper has a fixed size, and the selection index in the paper combo, so it
// has to move along when kPapers grows.
constexpr LONG kCustom = 3;

// Answers the paper lookups from kPapers and keeps the physical-paper flag. The remaining methods
// fail with E_NOTIMPL and leave their out-parameters untouched, so a page that came to depend on
// one of them would meet a failure here.
class FakePrinter final : public platform::ComObject<FakePrinter, ISpooleryService> {
public:
    HRESULT GetLogPaperCount(LONG* n) override { return *n = std::size(kPapers), S_OK; }
    // Accepts the custom id too, since that entry has a name, while GetLogPaperSize rejects it.
    // The string is a fresh BSTR that the caller has to free.
    HRESULT GetLogPaperName(SHORT id, BSTR* name) override
    {
        if (id < 0 || id >= static_cast<SHORT>(std::size(kPapers))) return E_INVALIDARG;
        *name = SysAllocString(reinterpret_cast<const OLECHAR*>(kPapers[id].name));
        return S_OK;
    }
    HRESULT GetLogPaperSize(SHORT id, LONG* cx, LONG* cy) override
    {
        // The bound is kCustom, not the table size: the custom paper has no size of its own, and
        // its 0 × 0 placeholder must not be handed out as one.
        if (id < 0 || id >= kCustom) return E_INVALIDARG;
        *cx = kPapers[id].width;
        *cy = kPapers[id].height;
        return S_OK;
    }
    // Starts from the custom id and replaces it on an exact match of both sides, so orientation
    // counts: 2970 × 2100 gives 0, 2100 × 2970 gives 2, and 100 × 32000 stays 3. An unlisted size
    // is therefore an answer, not an error.
    HRESULT GetLogPaperID(LONG cx, LONG cy, LONG* id) override
    {
        *id = kCustom;
        for (LONG i = 0; i < kCustom; ++i)
            if (kPapers[i].width == cx && kPapers[i].height == cy) *id = i;
        return S_OK;
    }
    // Names A4 landscape alone; other sizes succeed with an empty string.
    HRESULT GetPhysPaperName(LONG cx, LONG cy, BSTR* name) override
    {
        *name = SysAllocString(reinterpret_cast<const OLECHAR*>(cx == 2970 && cy == 2100 ? u"A4 (横)" : u""));
        return S_OK;
    }
    // The comma expression assigns first and then yields S_OK as the return value; the other
    // one-line accessors here work the same way.
    HRESULT put_PhysPaperOnly(LONG v) override { return phys_only = v, S_OK; }
    HRESULT get_PhysPaperOnly(LONG* v) override { return *v = phys_only, S_OK; }

    HRESULT GetDefaultPaperSize(LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT GetPrinterOffset(LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT GetPhysPaperCount(LONG*) override { return E_NOTIMPL; }
    HRESULT DoPreparePrinting(LONG, LONG, LONG, DVTARGETDEVICE**, LONG*, LONG*, SHORT*, SHORT*, SIZE*, SIZE*) override
    {
        return E_NOTIMPL;
    }
    HRESULT PaperSizeDialog(HWND, LONG*, LONG*, SHORT*) override { return E_NOTIMPL; }
    HRESULT get_CanPrint(LONG*) override { return E_NOTIMPL; }
    HRESULT GetPhysPaperInfo(LONG, LONG, SHORT*, SHORT*) override { return E_NOTIMPL; }
    HRESULT get_IsCustomSizePaper(SHORT, LONG*) override { return E_NOTIMPL; }
    HRESULT DoPrintSetup(LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT AdviseNotifySink(IUnknown*, DWORD*) override { return E_NOTIMPL; }
    HRESULT UnadviseNotifySink(DWORD) override { return E_NOTIMPL; }
    HRESULT CreateTargetDevice(DVTARGETDEVICE**) override { return E_NOTIMPL; }
    HRESULT DeleteTargetDevice(DVTARGETDEVICE*) override { return E_NOTIMPL; }
    HRESULT DoPrepareDialog(HWND, LONG, LONG, LONG, DWORD) override { return E_NOTIMPL; }
    HRESULT get_FromPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_FromPage(SHORT) override { return E_NOTIMPL; }
    HRESULT get_ToPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_ToPage(SHORT) override { return E_NOTIMPL; }
    HRESULT get_Copies(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_Copies(SHORT) override { return E_NOTIMPL; }
    HRESULT get_MaxPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_MaxPage(SHORT) override { return E_NOTIMPL; }
    HRESULT get_MinPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_MinPage(SHORT) override { return E_NOTIMPL; }
    HRESULT SetAbortProc() override { return E_NOTIMPL; }
    HRESULT ResetAbortProc() override { return E_NOTIMPL; }
    HRESULT get_DeviceName(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_DeviceName(BSTR) override { return E_NOTIMPL; }
    HRESULT get_PortName(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_PortName(BSTR) override { return E_NOTIMPL; }
    HRESULT DoAdvancedPrintSetup(HWND, LONG, SIZE) override { return E_NOTIMPL; }
    HRESULT SelectPrinter(BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT DoPreparePrintingSimple(LONG, LONG, LONG) override { return E_NOTIMPL; }

    LONG phys_only = -1;
};

// The project document as the page reads it: its print form, page-set mode and current print
// range, its sheet and its time scale.
class SetupDocument final
    : public platform::ComObject<SetupDocument, PlanworkStub<SetupDocument>, schedra::QSheetDCNotImpl<IQSheetDC>> {
public:
    HRESULT get_Form(IUnknown** v) override { return form.copy_to(v); }
    HRESULT get_PageSetMode(SHORT* v) override { return *v = mode, S_OK; }
    HRESULT put_PageSetMode(SHORT v) override { return mode = v, S_OK; }
    HRESULT get_CurrentRange(IUnknown** v) override { return range.copy_to(v); }

    HRESULT get_UnitPerPage(LONG* v) override { return *v = units_per_page, S_OK; }
    HRESULT put_UnitPerPage(LONG v) override { return units_per_page = v, S_OK; }
    HRESULT get_rawItemFieldWidth(LONG* v) override { return *v = item_field, S_OK; }
    // The print flag selects the figure: asking for the screen's value gives -1, here and in
    // get_Columns, so a page that passed the wrong flag would show up in the expected numbers.
    HRESULT get_MinColumnUnitWidth(LONG print, LONG* v) override { return *v = print ? min_width : -1, S_OK; }
    HRESULT get_Columns(LONG print, LONG* v) override { return *v = print ? columns : -1, S_OK; }

    // The time scale is a separate object, reached by querying the document. Without a scale set
    // by the test the query fails with E_NOINTERFACE and a null pointer, as COM requires.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQTimeScale && scale) return scale->QueryInterface(riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    ComPtr<IUnknown> form, range, scale;
    SHORT mode = 0;
    // The defaults the expected numbers are built on. With the frame's available width of 2500
    // they give 2500 / 31 = 80 per unit, 2500 / 60 = 41 when all columns share it, and 2500 / 30 =
    // 83 units at the smallest width, each rounded down.
    LONG units_per_page = 31, item_field = 200, min_width = 30, columns = 60;
};

// Holds the document, form, schedule frame and page host. A test adjusts the document first, then
// calls open(), drives the controls by message, and compares two states: what the edits show, and
// what the form and document hold after Apply.
class PageSetupTest : public SchedraTest {
protected:
    void SetUp() override
    {
        SchedraTest::SetUp();
        doc = SetupDocument::make();
        form = tablonstore::CTablonDocument::make();
        form->put_PaperWidth(2970);
        form->put_PaperHeight(2100);
        frame = tablonstore::CQDrawObj::make();
        frame->put_Type(tablonstore::kKindObject);
        frame->put_System(1);
        frame->put_SysID(0);
        set_frame({100, 200, 2800, 1900});  // an available width of 2800 - 200 - 100 = 2500
        frame->AddRef();                    // the form's reference
        form->Add(static_cast<IQDrawObj*>(frame.get()));
        doc->form = ComPtr<IUnknown>(static_cast<ITablonDocument*>(form.get()));
        window = std::make_unique<QWidget>();
        window->resize(640, 460);
        // A plain pointer, created with the window as its parent and never deleted by the fixture.
        // TearDown must be done with it before it resets the window.
        host = new platform::ui::PropertyPageHost(window.get());
        host->resize(640, 460);
        window->show();
    }
    // The page is closed first, while the document and form it works on are still alive. The
    // window goes next, then the references, with the document's hold on the form dropped before
    // the fixture's own.
    void TearDown() override
    {
        host->close_page();
        window.reset();
        doc->form = nullptr;
        frame = nullptr;
        form = nullptr;
        doc = nullptr;
        SchedraTest::TearDown();
    }
    // Registers the printer class on the first call and not in SetUp, so a test can still set
    // `printer` beforehand; changing it after that call has no effect. May be called again after
    // close_page(). An ASSERT failing in here leaves only this helper, and the test goes on.
    void open()
    {
        if (!printer_registered) {
            register_class(presetta::kSpooleryServiceClass,
                           printer ? &platform::create_class_instance<FakePrinter> : &no_printer);
            printer_registered = true;
        }
        ComPtr<IPropertyPage> page;
        ASSERT_EQ(K::create_instance(nullptr, IID_IPropertyPage, page.put_void()), S_OK);
        IUnknown* objects[] = {static_cast<IPlanwork*>(doc.get())};
        ASSERT_EQ(host->set_page(page.get(), objects, 1), S_OK);
    }
    void set_frame(RECT rc) { frame->SetPosition(&rc); }
    // Reads the frame the form holds, not the one in the page's edits. It is returned as an array
    // because RECT has no comparison for EXPECT_EQ.
    std::array<LONG, 4> form_frame() const
    {
        RECT rc{};
        frame->GetPosition(&rc);
        return {rc.left, rc.top, rc.right, rc.bottom};
    }
    // Replaces any earlier scale of the document. The unit numbers appear in the units line as 0
    // for days, 1 for hours and 2 for minutes; the step is how many of them one column covers.
    void add_time_scale(SHORT unit, SHORT step)
    {
        ComPtr<IQTimeScale> scale;
        ASSERT_EQ(CoCreateInstance(CLSID_QTimeScale, nullptr, CLSCTX_INPROC_SERVER, IID_IQTimeScale, scale.put_void()),
                  S_OK);
        scale->put_TimeUnit(unit);
        scale->put_TimeScale(step);
        doc->scale = ComPtr<IUnknown>(static_cast<IUnknown*>(scale.get()));
    }
    // Controls are found by their Qt object name, which is the control id in decimal. Null when
    // the page has no such control.
    HWND item(int id) const
    {
        auto* w = host->findChild<QWidget*>(QString::number(id));
        return w ? platform::ui::window_from_widget(w) : nullptr;
    }
    // The window that receives the controls' notifications, found as the parent of the paper
    // combo.
    HWND page() const { return GetParent(item(K::kPaper)); }
    std::u16string text(int id) const { return platform::ui::window_text(item(id)); }
    // Expects the text to start with a number: std::stoi throws on an empty or non-numeric edit,
    // which fails the test. The character-wise narrowing is enough for digits and a sign.
    int number(int id) const
    {
        const std::u16string shown = text(id);
        return std::stoi(std::string(shown.begin(), shown.end()));
    }
    // The user's typing: the edit's text changes and it tells the page.
    void type(int id, const std::u16string& value) const
    {
        SetWindowText(item(id), reinterpret_cast<LPCWSTR>(value.c_str()));
    }
    void type(int id, int value) const
    {
        const std::string s = std::to_string(value);
        type(id, std::u16string(s.begin(), s.end()));
    }
    // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE a
    // user's choice would cause is sent separately. Without it the page would not learn of the new
    // paper.
    void choose_paper(int index) const
    {
        SendMessage(item(K::kPaper), CB_SETCURSEL, index, 0);
        SendMessage(page(), WM_COMMAND, MAKEWPARAM(K::kPaper, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(item(K::kPaper)));
    }
    // Sends only the notification and does not touch the button's own check state, so checked()
    // afterwards shows what the page itself has set. The message arrives even when the button is
    // disabled; a test that cares has to ask IsWindowEnabled first.
    void click(int id) const
    {
        SendMessage(page(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item(id)));
    }
    bool checked(int id) const { return SendMessage(item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    LONG paper_width() const
    {
        LONG v = 0;
        form->get_PaperWidth(&v);
        return v;
    }
    LONG paper_height() const
    {
        LONG v = 0;
        form->get_PaperHeight(&v);
        return v;
    }

    // Registered in place of the printer's creator when `printer` is false, so creating the
    // service fails as it does where the class is unavailable.
    static HRESULT no_printer(IUnknown*, REFIID, void** ppv)
    {
        *ppv = nullptr;
        return CLASS_E_CLASSNOTAVAILABLE;
    }

    // `printer` must be set before the first open(), which is when the class is registered.
    bool printer = true, printer_registered = false;
    std::shared_ptr<platform::ui::RecordingUiService> ui = std::make_shared<platform::ui::RecordingUiService>();
    // Declared after `ui` because members are initialised in declaration order and this one is
    // built from it. Message boxes are then recorded in ui->boxes and take their replies from
    // ui->answers.
    platform::ui::ScopedUiService scoped{ui};
    ComPtr<SetupDocument> doc;
    ComPtr<tablonstore::CTablonDocument> form;
    ComPtr<tablonstore::CQDrawObj> frame;
    std::unique_ptr<QWidget> window;
    platform::ui::PropertyPageHost* host = nullptr;
};

// From 2970 × 2100 to 5940 × 4200 both sides double, so the frame 100, 200, 2800, 1900 becomes
// 200, 400, 5600, 3800. The edits follow the choice at once, while the form keeps its old size
// until Apply.
TEST_F(PageSetupTest, TheFormsPaperIsChosenAndATwiceAsLargePaperDoublesTheFrameAtOnce)
{
    open();
    EXPECT_EQ(SendMessage(item(K::kPaper), CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessage(item(K::kPaper), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(text(K::kPaperWidth), u"297");
    EXPECT_EQ(text(K::kPaperHeight), u"210");
    EXPECT_EQ(text(K::kPrinterPaper), u"A4 (横)");
    // The size edits are open for the custom paper only; a listed paper fixes both values.
    EXPECT_FALSE(IsWindowEnabled(item(K::kPaperWidth)));
    EXPECT_EQ(number(K::kFrameRight), 2800);
    EXPECT_FALSE(host->dirty());

    choose_paper(1);
    EXPECT_TRUE(host->dirty());
    EXPECT_EQ(text(K::kPaperWidth), u"594");
    EXPECT_EQ(number(K::kFrameLeft), 200);
    EXPECT_EQ(number(K::kFrameTop), 400);
    EXPECT_EQ(number(K::kFrameRight), 5600);
    EXPECT_EQ(number(K::kFrameBottom), 3800);
    EXPECT_EQ(paper_width(), 2970);  // the form changes at Apply only

    // The reply has to be queued before apply(), which asks the question. Answering No concerns
    // the text size alone: the paper and frame are written all the same.
    ui->answers.push_back(IDNO);
    EXPECT_EQ(host->apply(), S_OK);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].text, u"文字のサイズも変更しますか");
    EXPECT_EQ(paper_width(), 5940);
    EXPECT_EQ(paper_height(), 4200);
    EXPECT_EQ(form_frame(), (std::array<LONG, 4>{200, 400, 5600, 3800}));
    EXPECT_FALSE(host->dirty());
}

TEST_F(PageSetupTest, ACustomPaperOutsideTenMillimetresTo3200IsCorrectedAtApply)
{
    open();
    choose_paper(kCustom);
    EXPECT_TRUE(IsWindowEnabled(item(K::kPaperWidth)));
    EXPECT_TRUE(IsWindowEnabled(item(K::kPaperHeight)));
    // Typed in millimetres: 5 is raised to 10 and stored as 100, and 5000 is lowered to 3200 and
    // stored as 32000.
    type(K::kPaperWidth, 5);
    type(K::kPaperHeight, 5000);
    // One reply per box in the order they appear: the notice about the corrected size, then the
    // question about the text size.
    ui->answers = {IDOK, IDYES};
    EXPECT_EQ(host->apply(), S_OK);
    ASSERT_EQ(ui->boxes.size(), 2u);
    EXPECT_EQ(ui->boxes[0].text, u"指定された用紙サイズは、\n許容範囲を超えているため、\n自動的に修正されました。");
    EXPECT_EQ(ui->boxes[0].caption, u"ＶＥＬＴＡ－Ｘ");
    EXPECT_EQ(ui->boxes[0].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(ui->boxes[1].text, u"文字のサイズも変更しますか");
    EXPECT_EQ(text(K::kPaperWidth), u"10");
    EXPECT_EQ(text(K::kPaperHeight), u"3200");
    EXPECT_EQ(paper_width(), 100);
    EXPECT_EQ(paper_height(), 32000);
}

// Unlike the custom paper size, frame edits are corrected as they are typed, before Apply. They
// are in tenths of a millimetre, so the limits are the paper's 2970 and 2100, and 0 at the low
// end.
TEST_F(PageSetupTest, FrameEditsAreHeldWithinThePaper)
{
    open();
    type(K::kFrameRight, 3500);
    EXPECT_EQ(number(K::kFrameRight), 2970);
    type(K::kFrameLeft, -40);
    EXPECT_EQ(number(K::kFrameLeft), 0);
    type(K::kFrameBottom, 2500);
    EXPECT_EQ(number(K::kFrameBottom), 2100);
    EXPECT_TRUE(host->dirty());
    EXPECT_EQ(host->apply(), S_OK);
    EXPECT_TRUE(ui->boxes.empty());  // the paper stayed: no question
    EXPECT_EQ(form_frame(), (std::array<LONG, 4>{0, 200, 2970, 2100}));
}

// An available width of 2500 in each mode: the inputs the mode takes and what it shows.
TEST_F(PageSetupTest, EachModeLaysTheUnitsOutOverTheAvailableWidth)
{
    struct Case {
        SHORT mode;
        int button;
        int edit;  // the edit typed into, 0 for none
        int typed;
        int width, count;
    };
    // By width, 2500 / 80 = 31.25 gives 31 units; by count, 2500 / 31 = 80.6 gives a width of 80.
    // The other two modes need no typing: they put all 60 columns on the page, and 2500 / 60 =
    // 41.7 gives 41.
    const Case cases[] = {
        {0, K::kByWidth, K::kUnitWidth, 80, 80, 31},
        {1, K::kByCount, K::kUnitCount, 31, 80, 31},
        {2, K::kByFont, 0, 0, 41, 60},
        {3, K::kOnePage, 0, 0, 41, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        doc->mode = c.mode == 0 ? 1 : 0;  // each mode is chosen by its button
        // A count that no case expects, so a value left over from the document cannot pass for a
        // computed one.
        doc->units_per_page = 10;
        open();
        click(c.button);
        EXPECT_TRUE(checked(c.button));
        if (c.edit) type(c.edit, c.typed);
        EXPECT_EQ(number(K::kUnitWidth), c.width);
        EXPECT_EQ(number(K::kUnitCount), c.count);
        // IsWindowEnabled answers a BOOL; comparing it with FALSE makes it a bool that can be
        // matched against the mode test. Only the edit that drives the current mode is open.
        EXPECT_EQ(IsWindowEnabled(item(K::kUnitWidth)) != FALSE, c.mode == 0);
        EXPECT_EQ(IsWindowEnabled(item(K::kUnitCount)) != FALSE, c.mode == 1);
        EXPECT_EQ(host->apply(), S_OK);
        EXPECT_EQ(doc->mode, c.mode);
        EXPECT_EQ(doc->units_per_page, c.count);
        host->close_page();
    }
}

TEST_F(PageSetupTest, UnitEditsAreHeldWithinTheirRanges)
{
    doc->mode = 0;
    open();
    type(K::kUnitWidth, 5);
    EXPECT_EQ(number(K::kUnitWidth), 30);  // the smallest unit width
    // 2500 / 30 = 83.3, rounded down. The count exceeds the 60 columns there are to print: in this
    // mode it tells how many would fit and is not capped.
    EXPECT_EQ(number(K::kUnitCount), 83);
    type(K::kUnitWidth, 9000);
    EXPECT_EQ(number(K::kUnitWidth), 2500);  // the available width
    click(K::kByCount);
    type(K::kUnitCount, 0);
    EXPECT_EQ(number(K::kUnitCount), 1);
    // The count's upper limit is the 60 columns of the document, not what the smallest unit width
    // would allow.
    type(K::kUnitCount, 99);
    EXPECT_EQ(number(K::kUnitCount), 60);  // every unit to print
}

// Modes 3 and 4 share the one-page button. Switching to another mode and back must give the mode
// the page was opened with, so a document in mode 4 does not turn into mode 3, and one in mode 3
// stays there.
TEST_F(PageSetupTest, TheFitVariantIsKeptAndTheOnePageButtonWritesThree)
{
    doc->mode = 4;
    open();
    EXPECT_TRUE(checked(K::kOnePage));
    // Leaves the one-page mode first, so that the next click is a real change of mode and not a
    // repeat of the current one.
    click(K::kByFont);
    click(K::kOnePage);
    EXPECT_EQ(host->apply(), S_OK);
    EXPECT_EQ(doc->mode, 4);
    host->close_page();

    doc->mode = 3;
    open();
    click(K::kByFont);
    click(K::kOnePage);
    EXPECT_EQ(host->apply(), S_OK);
    EXPECT_EQ(doc->mode, 3);
}

// The units of a page out of every unit to print: the sheet's columns, or the current print
// range's slots when there is one.
TEST_F(PageSetupTest, TheUnitsLineNamesTheTimeUnit)
{
    struct Case {
        SHORT unit, step;
        LONG per_page, columns;
        std::u16string shown;
    };
    // A step of 1 shows the bare unit, a larger one is put before it. In the last case 80 units
    // per page exceed the 60 columns, so the line shows 60 / 60.
    const Case cases[] = {
        {0, 1, 31, 365, u"31 / 365 (単位=日)"},
        {1, 2, 24, 30, u"24 / 30 (単位=2時間)"},
        {2, 15, 80, 60, u"60 / 60 (単位=15分)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        add_time_scale(c.unit, c.step);
        doc->columns = c.columns;
        doc->mode = 1;
        doc->units_per_page = c.per_page;
        open();
        EXPECT_EQ(text(K::kUnitsText), c.shown);
        host->close_page();
    }

    // The second part, with a print range. Slots 10 to 39 inclusive make 30, while the document
    // still has 60 columns from the last case, so the 30 in the text can only come from the range.
    add_time_scale(0, 1);
    ComPtr<IQTimeScale> scale;
    doc->scale->QueryInterface(IID_IQTimeScale, scale.put_void());
    ASSERT_EQ(scale->CreateFromDays(45383.0, 400, nullptr, nullptr, 0, 1), S_OK);
    auto range = schedra::CPrintRange::make();
    ASSERT_EQ(range->put_Document(static_cast<IPlanwork*>(doc.get())), S_OK);
    ASSERT_EQ(range->put_StartID(10), S_OK);
    ASSERT_EQ(range->put_EndID(39), S_OK);
    doc->range = ComPtr<IUnknown>(static_cast<IPrintRange*>(range.get()));
    doc->units_per_page = 24;
    open();
    EXPECT_EQ(text(K::kUnitsText), u"24 / 30 (単位=日)");
    // The document and the range were set to refer to each other; both directions are undone
    // before the fixture lets go of the document.
    doc->range = nullptr;
    range->put_Document(nullptr);
}

// One page in mode 3: 2500 / 1300 = 1.9 gives a unit width of 1, so the smallest unit width of 30
// does not hold here. The fitting paper raises the unit to 2 and enlarges the paper to make room.
TEST_F(PageSetupTest, TheFittingPaperGrowsTheUnitsAndTheFrameAndIsHeldAt32000)
{
    // 1300 units on 2500: one each leaves most of the width empty.
    doc->columns = 1300;
    doc->mode = 3;
    // Wide enough that the growth passes the limit: 30000 × 2940 / 2700 is about 32667, which is
    // held at 32000. The size matches no listed paper, so the custom entry is selected.
    form->put_PaperWidth(30000);
    open();
    EXPECT_EQ(number(K::kUnitWidth), 1);
    // An ASSERT, because click() would reach the page even if the button were disabled.
    ASSERT_TRUE(IsWindowEnabled(item(K::kFitPaper)));
    click(K::kFitPaper);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].text, u"用紙の最大サイズを超えたため\n用紙サイズが自動的に修正されました");
    EXPECT_EQ(number(K::kUnitWidth), 2);
    // (2 × 1300 + 200) × 1.05 = 2940 over 2700: the height grows in proportion, the width is held.
    EXPECT_EQ(SendMessage(item(K::kPaper), CB_GETCURSEL, 0, 0), kCustom);
    EXPECT_EQ(text(K::kPaperWidth), u"3200");
    // 2100 × 2940 / 2700 = 2286.7 tenths of a millimetre, shown rounded as 229.
    EXPECT_EQ(text(K::kPaperHeight), u"229");
    EXPECT_EQ(number(K::kFrameRight), 2987);  // 2800 × 32000 / 30000
    EXPECT_TRUE(host->dirty());
}

// The layout needs only the frame and the document, so typing 31 still gives 2500 / 31 = 80 and
// Apply writes the count. The failure is reported once, at opening; the paper keeps its size, and
// Apply adds no further box.
TEST_F(PageSetupTest, WithoutAPrinterServiceTheUnitLayoutStillWorks)
{
    printer = false;
    doc->mode = 1;
    open();
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].text, u"論理プリントサービスが起動できませんでした");
    EXPECT_EQ(SendMessage(item(K::kPaper), CB_GETCOUNT, 0, 0), 0);
    type(K::kUnitCount, 31);
    EXPECT_EQ(number(K::kUnitWidth), 80);
    EXPECT_EQ(host->apply(), S_OK);
    EXPECT_EQ(doc->units_per_page, 31);
    EXPECT_EQ(paper_width(), 2970);
    EXPECT_EQ(ui->boxes.size(), 1u);
}

}  // namespace
}  // namespace schedra_test
