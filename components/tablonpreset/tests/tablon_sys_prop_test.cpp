// The defaults page offscreen over a form-editor defaults object and a scripted printer: the
// service's papers, the user-defined paper's size edits, Apply with its limits, the guide lines'
// dialogs and their samples on the recording context; and the page as the first tab of the
// defaults object's own property frame.
#include <common/testing/stock_frame_driving.h>
#include <common/testing/text.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/print/testing/scripted_driver.h>
#include <platform/testing/paths.h>
#include <platform/testing/when_shown.h>
#include <platform/ui.h>
#include <platform/ui/pagehost.h>
#include <platform/ui/service.h>
#include <platform/xml/dom.h>

#include <QAbstractButton>
#include <QDialog>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <penline/ids.h>
#include <penline/iqline.h>
#include <penline/iveltadrawhelper.h>
#include <string>
#include <vector>

#include "tablon_sys_prop.h"
#include "tablon_system.h"

using common::testing::bstr;
using common::testing::frame_item;
using platform::ComPtr;
using tablonpreset::CTablonSysProp;

namespace {

HTREEITEM next(HWND tree, UINT code, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

std::u16string label(HWND tree, HTREEITEM item)
{
    char16_t buf[100] = {};
    TVITEMW tv{};
    tv.mask = TVIF_HANDLE | TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = buf;
    tv.cchTextMax = 100;
    SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
    return buf;
}

std::vector<std::u16string> paper_names(const QWidget* page)
{
    std::vector<std::u16string> out;
    HWND tree = frame_item(page, CTablonSysProp::kPapers);
    for (auto item = next(tree, TVGN_ROOT, nullptr); item; item = next(tree, TVGN_NEXT, item))
        out.push_back(label(tree, item));
    return out;
}

std::u16string selected_paper(const QWidget* page)
{
    HWND tree = frame_item(page, CTablonSysProp::kPapers);
    auto item = next(tree, TVGN_CARET, nullptr);
    return item ? label(tree, item) : u"(none)";
}

// Moves the paper tree's caret as the keyboard would: Home for the first paper, End for the
// last, Down for the next.
void press_in_papers(const QWidget* page, Qt::Key key)
{
    HWND tree = frame_item(page, CTablonSysProp::kPapers);
    auto* view = tree->widget()->findChild<QTreeWidget*>();
    QWidget* target = view ? static_cast<QWidget*>(view) : tree->widget();
    target->setFocus();
    QTest::keyClick(target, key);
}

std::u16string text_in(const QWidget* page, int id)
{
    return platform::ui::window_text(frame_item(page, id));
}

bool enabled(const QWidget* page, int id)
{
    return IsWindowEnabled(frame_item(page, id));
}

bool checked(const QWidget* page, int id)
{
    return SendMessage(frame_item(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void click(const QWidget* page, int id)
{
    if (auto* b = page->findChild<QAbstractButton*>(QString::number(id))) b->click();
}

// A class object registered for the scope.
class ScopedClass {
public:
    ScopedClass(REFCLSID clsid, platform::ClassCreator create)
    {
        auto factory = platform::ClassFactory::make(create);
        EXPECT_EQ(CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
                  S_OK);
    }
    ~ScopedClass() { CoRevokeClassObject(cookie_); }
    ScopedClass(const ScopedClass&) = delete;
    ScopedClass& operator=(const ScopedClass&) = delete;

private:
    DWORD cookie_ = 0;
};

class SysPropTest : public testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        printers_.driver->list = {print_test::a4_printer()};
        ASSERT_EQ(tablonpreset::CTablonSystem::create_instance(nullptr, IID_ITablonSystem, sys_.put_void()), S_OK);
        // The defaults file gives the system its four guide lines (the centre line a plain one).
        ComPtr<IXMLDOMDocument> doc;
        ASSERT_EQ(platform::CreateXmlDocument(doc.put()), S_OK);
        VARIANT_BOOL ok = VARIANT_FALSE;
        const auto path =
            std::filesystem::path(platform::testing::source_path(TABLONPRESET_TEST_DATA)) / "full_defaults.xml";
        ASSERT_EQ(doc->load(platform::Variant(path.u16string()).get(), &ok), S_OK);
        ASSERT_EQ(sys_->LoadDefaultFromXml(doc.get()), S_OK);
        window_ = std::make_unique<QWidget>();
        window_->resize(700, 500);
        host_ = new platform::ui::PropertyPageHost(window_.get());
        host_->resize(700, 500);
        window_->show();
    }
    void TearDown() override
    {
        host_->close_page();
        window_.reset();
        sys_.reset();
        CoUninitialize();
    }
    void open()
    {
        auto page = CTablonSysProp::make();
        ASSERT_TRUE(page);
        page_ = page.get();
        IUnknown* objects[] = {sys_.get()};
        ASSERT_EQ(host_->set_page(page.get(), objects, 1), S_OK);
    }
    void set_size(LONG width, LONG height)
    {
        ASSERT_EQ(sys_->put_PaperWidth(width), S_OK);
        ASSERT_EQ(sys_->put_PaperHeight(height), S_OK);
    }
    std::pair<LONG, LONG> size() const
    {
        std::pair<LONG, LONG> s;
        sys_->get_PaperWidth(&s.first);
        sys_->get_PaperHeight(&s.second);
        return s;
    }
    void type(int id, const char16_t* text) const { SetWindowText(frame_item(host_, id), text); }

    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_ui_{ui_};
    // An office printer with A4, JIS B5 and A5: the service offers its logical papers, the
    // user-defined size "任意" last.
    print_test::DriverGuard printers_;
    ComPtr<ITablonSystem> sys_;
    std::unique_ptr<QWidget> window_;
    platform::ui::PropertyPageHost* host_ = nullptr;
    CTablonSysProp* page_ = nullptr;
};

TEST_F(SysPropTest, OpensOnTheSystemsPaperAndSwitches)
{
    set_size(2970, 4200);
    open();
    const auto names = paper_names(host_);
    ASSERT_EQ(names.size(), 23u);
    EXPECT_EQ(names.front(), u"A0 縦");
    EXPECT_EQ(names.back(), u"任意");
    EXPECT_EQ(selected_paper(host_), u"A3 縦");
    EXPECT_EQ(page_->custom_paper(), 22);
    EXPECT_EQ(text_in(host_, CTablonSysProp::kWidth), u"297");
    EXPECT_EQ(text_in(host_, CTablonSysProp::kHeight), u"420");
    EXPECT_FALSE(enabled(host_, CTablonSysProp::kWidth));
    EXPECT_FALSE(enabled(host_, CTablonSysProp::kHeight));
    // Full 1, Grid 0, PrinterOffset 0, CenterLine 1, CursorPosition 0, MultiPaper 1.
    const std::pair<int, bool> boxes[] = {{CTablonSysProp::kWhole, true},    {CTablonSysProp::kGrid, false},
                                          {CTablonSysProp::kMargins, false}, {CTablonSysProp::kCentre, true},
                                          {CTablonSysProp::kMouse, false},   {CTablonSysProp::kSplit, true}};
    for (auto [id, on] : boxes)
        EXPECT_EQ(checked(host_, id), on) << id;
    EXPECT_EQ(SendMessage(frame_item(host_, CTablonSysProp::kLines), LB_GETCOUNT, 0, 0), 4);
    EXPECT_FALSE(host_->dirty());
}

// The user-defined paper opens the edits with the numbers they had; any other paper locks them
// and shows its own size.
TEST_F(SysPropTest, ChoosingPapersShowsSizesAndOpensTheCustomEdits)
{
    set_size(2970, 4200);
    open();
    press_in_papers(host_, Qt::Key_End);
    EXPECT_EQ(selected_paper(host_), u"任意");
    EXPECT_EQ(page_->current_paper(), 22);
    EXPECT_EQ(text_in(host_, CTablonSysProp::kWidth), u"297");
    EXPECT_EQ(text_in(host_, CTablonSysProp::kHeight), u"420");
    EXPECT_TRUE(enabled(host_, CTablonSysProp::kWidth));
    EXPECT_TRUE(enabled(host_, CTablonSysProp::kHeight));
    EXPECT_TRUE(host_->dirty());

    press_in_papers(host_, Qt::Key_Home);
    EXPECT_EQ(selected_paper(host_), u"A0 縦");
    EXPECT_EQ(text_in(host_, CTablonSysProp::kWidth), u"840");
    EXPECT_EQ(text_in(host_, CTablonSysProp::kHeight), u"1188");
    EXPECT_FALSE(enabled(host_, CTablonSysProp::kWidth));
    EXPECT_TRUE(ui_->boxes.empty());

    // The chosen paper reaches the system through the numbers in the edits.
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(size(), (std::pair<LONG, LONG>{8400, 11880}));
}

TEST_F(SysPropTest, ApplyKeepsSizesWithinTheirLimits)
{
    struct Case {
        const char16_t* width;
        const char16_t* height;
        std::pair<LONG, LONG> stored;
        std::vector<std::pair<std::u16string, std::u16string>> boxes;  // text, caption
        const char16_t* width_after;
        const char16_t* height_after;
    };
    const Case cases[] = {
        {u"5",
         u"4000",
         {100, 32000},
         {{u"サイズが下限以下です\n10mmに設定します", u"印刷書式の幅"},
          {u"サイズが上限以上です\n3,200mmに設定します", u"印刷書式の高さ"}},
         u"10",
         u"3200"},
        {u"10", u"3200", {100, 32000}, {}, u"10", u"3200"},
        {u"500", u"200", {5000, 2000}, {}, u"500", u"200"},
    };
    for (const auto& c : cases) {
        ui_->boxes.clear();
        set_size(1000, 2000);  // no logical paper of that size: the user-defined one
        sys_->put_Grid(0);
        open();
        EXPECT_EQ(selected_paper(host_), u"任意");
        EXPECT_TRUE(enabled(host_, CTablonSysProp::kWidth));
        type(CTablonSysProp::kWidth, c.width);
        type(CTablonSysProp::kHeight, c.height);
        click(host_, CTablonSysProp::kGrid);
        EXPECT_EQ(host_->apply(), S_OK);
        EXPECT_EQ(size(), c.stored) << c.stored.first;
        ASSERT_EQ(ui_->boxes.size(), c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(ui_->boxes[i].text, c.boxes[i].first);
            EXPECT_EQ(ui_->boxes[i].caption, c.boxes[i].second);
            EXPECT_EQ(ui_->boxes[i].type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
        }
        EXPECT_EQ(text_in(host_, CTablonSysProp::kWidth), c.width_after);
        EXPECT_EQ(text_in(host_, CTablonSysProp::kHeight), c.height_after);
        LONG grid = -1;
        sys_->get_Grid(&grid);
        EXPECT_EQ(grid, 1) << "the switches are written too";
        EXPECT_FALSE(host_->dirty());
        host_->close_page();
    }
}

// A size typed for the user-defined paper with nothing else changed is applied as well: left
// out, OK would drop what the user typed.
TEST_F(SysPropTest, ATypedSizeAloneIsApplied)
{
    set_size(1000, 2000);
    open();
    type(CTablonSysProp::kWidth, u"120");
    EXPECT_TRUE(host_->dirty());
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(size(), (std::pair<LONG, LONG>{1200, 2000}));
}

TEST_F(SysPropTest, AnUnchangedPageAppliesNothing)
{
    set_size(2970, 4200);
    open();
    // The system changes behind the page's back: an Apply of the untouched page leaves it.
    sys_->put_Grid(1);
    set_size(2100, 2970);
    EXPECT_FALSE(host_->dirty());
    EXPECT_EQ(host_->apply(), S_OK);
    LONG grid = 0;
    sys_->get_Grid(&grid);
    EXPECT_EQ(grid, 1);
    EXPECT_EQ(size(), (std::pair<LONG, LONG>{2100, 2970}));
    EXPECT_TRUE(ui_->boxes.empty());
}

// Choosing the margin line opens its dialog titled "余白線"; the samples are drawn with the
// line's pen as it is then, not as it was when the page opened.
TEST_F(SysPropTest, TheMarginLineOpensItsDialogAndItsSampleFollows)
{
    open();
    HWND list = frame_item(host_, CTablonSysProp::kLines);
    QString caption;
    bool shown = false;
    // The line's dialog is modal: change the line from inside it, as its OK would.
    IUnknown* lent = nullptr;
    ASSERT_EQ(sys_->get_QLines(1, &lent), S_OK);
    ComPtr<IQLine> margin;
    ASSERT_EQ(lent->QueryInterface(IID_IQLine, margin.put_void()), S_OK);
    platform::testing::when_shown([&](QDialog* d) {
        shown = true;
        caption = d->windowTitle();
        if (auto* cancel = d->findChild<QAbstractButton*>(QString::number(IDCANCEL))) cancel->click();
    });
    SendMessage(list, LB_SETCURSEL, 1, 0);
    SendMessage(GetParent(list), WM_COMMAND, MAKEWPARAM(CTablonSysProp::kLines, LBN_SELCHANGE),
                reinterpret_cast<LPARAM>(list));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(caption.startsWith(QStringLiteral("余白線"))) << caption.toStdString();
    EXPECT_EQ(page_->chosen_line(), 1);
    EXPECT_TRUE(host_->dirty());

    // The line as its dialog's OK would leave it.
    margin->SetProperty(PS_SOLID, 3, 0x00FF00);
    HDC dc = platform::CreateRecordingDC(300, 100);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = CTablonSysProp::kLines;
    dis.itemID = 1;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = list;
    dis.hDC = dc;
    dis.rcItem = RECT{0, 0, 200, 60};
    SendMessage(GetParent(list), WM_DRAWITEM, CTablonSysProp::kLines, reinterpret_cast<LPARAM>(&dis));
    const std::string calls = platform::GetRecordedCalls(dc);
    DeleteDC(dc);
    EXPECT_NE(calls.find("color=#00FF00"), std::string::npos) << calls;
}

// Each row draws the frame and the empty sheet through the draw helper, then its own lines in the
// sheet with the line's pen; the division row adds dotted lines three pixels before its own.
TEST_F(SysPropTest, GuideLineRowsDrawTheirSamples)
{
    open();
    ComPtr<IVeltaDrawHelper> helper;
    ASSERT_EQ(
        CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaDrawHelper, helper.put_void()),
        S_OK);
    HDC scratch = platform::CreateRecordingDC(300, 100);
    RECT sheet{2, 2, 198, 58};
    helper->DrawFrame(scratch, &sheet);
    sheet = {sheet.left + 5, sheet.top + 5, sheet.right - 5, sheet.bottom - 5};
    helper->DrawNullFormSample(scratch, &sheet);
    DeleteDC(scratch);
    const int l = sheet.left + 1, t = sheet.top + 1, r = sheet.right - 1, b = sheet.bottom - 1;
    auto segment = [](int x0, int y0, int x1, int y1) {
        return "MoveToEx(" + std::to_string(x0) + ", " + std::to_string(y0) + ")\nLineTo(" + std::to_string(x1) + ", " +
               std::to_string(y1) + ")\n";
    };
    struct Case {
        int row;
        std::vector<std::string> segments;
        bool dotted;
    };
    const int dx = (r - l) / 4, dy = (b - t) / 4, x3 = (l + 2 * r) / 3, y3 = (t + 2 * b) / 3;
    const Case cases[] = {
        {0,
         {segment(l + dx, t, l + dx, b), segment(l, t + 2 * dy, r, t + 2 * dy), segment(l + 3 * dx, t, l + 3 * dx, b)},
         false},
        {1,
         {segment(l + 3, t, l + 3, b), segment(r - 4, t, r - 4, b), segment(l, t + 3, r, t + 3),
          segment(l, b - 4, r, b - 4)},
         false},
        {2, {segment((l + r) / 2, t, (l + r) / 2, b), segment(l, (t + b) / 2, r, (t + b) / 2)}, false},
        {3,
         {segment(x3, t, x3, b), segment(l, y3, r, y3), segment(x3 - 3, t, x3 - 3, b), segment(l, y3 - 3, r, y3 - 3)},
         true},
    };
    HWND list = frame_item(host_, CTablonSysProp::kLines);
    for (const auto& c : cases) {
        HDC dc = platform::CreateRecordingDC(300, 100);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTBOX;
        dis.CtlID = CTablonSysProp::kLines;
        dis.itemID = static_cast<UINT>(c.row);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hwndItem = list;
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, 200, 60};
        SendMessage(GetParent(list), WM_DRAWITEM, CTablonSysProp::kLines, reinterpret_cast<LPARAM>(&dis));
        const std::string calls = platform::GetRecordedCalls(dc);
        DeleteDC(dc);
        for (const auto& s : c.segments)
            EXPECT_NE(calls.find(s), std::string::npos) << "row " << c.row << " lacks\n" << s << "in\n" << calls;
        EXPECT_EQ(calls.find("style=0x2 ") != std::string::npos, c.dotted || c.row == 0) << calls;
        EXPECT_NE(calls.find("SetBkMode(1)"), std::string::npos) << calls;
    }
}

// The defaults object's frame opens on this page, before the font page; OK writes the page.
TEST_F(SysPropTest, TheSystemsFrameOpensOnThePage)
{
    set_size(2970, 4200);
    std::vector<std::u16string> tabs;
    std::vector<std::u16string> papers;
    platform::testing::when_shown([&](QDialog* d) {
        tabs = common::testing::frame_tab_titles(d);
        papers = paper_names(d);
        click(d, CTablonSysProp::kMouse);
        if (auto* ok = d->findChild<QAbstractButton*>(QString::number(IDOK))) ok->click();
    });
    EXPECT_EQ(sys_->ShowProperty(nullptr, bstr("オプション").get()), S_OK);
    EXPECT_EQ(tabs, (std::vector<std::u16string>{u"印刷書式", u"フォント"}));
    EXPECT_EQ(papers.size(), 23u);
    LONG mouse = 0;
    sys_->get_CursorPosition(&mouse);
    EXPECT_EQ(mouse, 1);
    EXPECT_EQ(size(), (std::pair<LONG, LONG>{2970, 4200}));
}

// Without a printer service the page lists no papers and loads nothing; an Apply of a changed
// switch writes the switches but not the size edits it never filled.
TEST_F(SysPropTest, WithoutAPrinterServiceThePageShowsNoPapers)
{
    const ScopedClass none{presetta::kSpooleryServiceClass, [](IUnknown*, REFIID, void** ppv) -> HRESULT {
                               *ppv = nullptr;
                               return CLASS_E_CLASSNOTAVAILABLE;
                           }};
    set_size(2970, 4200);
    open();
    EXPECT_TRUE(paper_names(host_).empty());
    EXPECT_EQ(text_in(host_, CTablonSysProp::kWidth), u"");
    EXPECT_FALSE(enabled(host_, CTablonSysProp::kWidth));
    click(host_, CTablonSysProp::kGrid);
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_EQ(size(), (std::pair<LONG, LONG>{2970, 4200}));
    LONG grid = 0;
    sys_->get_Grid(&grid);
    EXPECT_EQ(grid, 1);
}

}  // namespace
