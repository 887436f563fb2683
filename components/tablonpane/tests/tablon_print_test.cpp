// Printing the form through the control: DoPrintEx and IPrint on the built-in PDF printer (the
// print system is out of reach, so it is the current printer), whose output files the recording
// UI service names; pdfinfo reads what was printed. A host object records the pages the job
// tells it and what the progress dialog showed at each.
#include <common/testing/face_stubs.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/testing/process.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/monitor.h>

#include <QAbstractButton>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <regex>
#include <vector>

#include "tablon_print.h"
#include "tablonpane_strings.h"
#include "view_fixture.h"

namespace tablon_test {
namespace {

using platform::testing::run_process;

// The form's host: records each page it is told and, through `on_page`, lets a test act then.
class PageHost final : public platform::ComObject<PageHost, face_stubs::TablonSysObjStub> {
public:
    std::vector<SHORT> pages;
    SHORT page = 7;
    std::function<void(SHORT)> on_page;

    HRESULT STDMETHODCALLTYPE GetPage(SHORT* p) override
    {
        *p = page;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPage(SHORT p) override
    {
        pages.push_back(p);
        page = p;
        if (on_page) on_page(p);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawSystem(SHORT, HDC, RECT*, SHORT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UpdateSystem(SHORT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetGraphelUnknown(IUnknown*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetSysVisible(SHORT, LONG* v) override
    {
        *v = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NotifyChanged() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SavePropertyStream(IStream*, BOOL) override { return E_NOTIMPL; }
};

// Compares a picture with the golden of that name in tests/data (within a small tolerance for
// font rasterising); SUITE_UPDATE_GOLDENS=1 writes it instead.
void expect_picture(const QImage& image, const std::string& name)
{
    const QString path = QString::fromStdString(platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/")) +
                         QString::fromStdString(name);
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
        return;
    }
    QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << "missing golden " << path.toStdString() << " (run with SUITE_UPDATE_GOLDENS=1)";
    golden = golden.convertToFormat(QImage::Format_RGB32);
    const QImage a = image.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(a.size(), golden.size());
    long long bad = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            bad += std::abs(qGray(a.pixel(x, y)) - qGray(golden.pixel(x, y))) > 40;
    EXPECT_LE(bad, a.width() * a.height() / 200) << name << ": " << bad << " pixels differ";
}

class PrintTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        host_ = PageHost::make();
        form_->SetQSysUnknown(static_cast<IQSysObj*>(host_.get()));
        add_object(4, RECT{200, 200, 1200, 800});  // a rectangle
    }
    void TearDown() override
    {
        tablonpane::set_printer_dc_factory(nullptr);
        form_->SetQSysUnknown(nullptr);
        ViewFixture::TearDown();
    }
    // The form's paper, through the view so that the layout follows.
    void paper(LONG cx, LONG cy, LONG multi)
    {
        view_->put_MultiPaper(multi);
        ASSERT_EQ(view_->SetAspect(cx, cy, FALSE), S_OK);
    }
    // The next PDF file the printer asks for.
    std::string answer_file(const char* name)
    {
        const std::string path = dir_.filePath(name).toStdString();
        ui_->file_answers.push_back({std::u16string(path.begin(), path.end())});
        return path;
    }
    HRESULT print(SHORT from, SHORT to, SHORT copies)
    {
        return view_->DoPrintEx(platform::Bstr(u"書式"), platform::Bstr(u"見積"), platform::Bstr(u"PDF 出力"),
                                platform::Bstr(u"PDF"), from, to, copies);
    }
    static std::string pdfinfo(const std::string& path) { return run_process({"pdfinfo", path}).output; }
    static int page_count(const std::string& info)
    {
        std::smatch m;
        return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
    }
    std::vector<std::u16string> box_texts() const
    {
        std::vector<std::u16string> texts;
        for (const auto& b : ui_->boxes)
            texts.push_back(b.text);
        return texts;
    }
    // Calls IPrint::Print on the view with one range.
    HRESULT print_range(DVTARGETDEVICE** td, LONG from, LONG to)
    {
        ComPtr<IPrint> printer;
        EXPECT_EQ(view_->QueryInterface(IID_IPrint, printer.put_void()), S_OK);
        PAGESET pages{sizeof(PAGESET), TRUE, TRUE, 1, {{from, to}}};
        PAGESET* set = &pages;
        LONG printed = 0, last = 0;
        return printer->Print(PRINTFLAG_RECOMPOSETODEVICE, td, &set, nullptr, nullptr, 1, &printed, &last);
    }

    QTemporaryDir dir_;
    ComPtr<PageHost> host_;
};

TEST_F(PrintTest, MultiPaperPrintsEverySheetOfEveryPageWithItsProgress)
{
    // Two A3 landscape sheets side by side.
    paper(5940, 2100, 1);
    std::vector<std::u16string> progress;
    host_->on_page = [&](SHORT page) {
        if (page == 7) return;  // the host's own page given back
        if (auto* dlg = impl_->printing_dialog())
            progress.push_back(dlg->GetDlgItemText(tablonpane::CTablonPrintingDlg::kPage));
    };
    const std::string out = answer_file("multi.pdf");
    ASSERT_EQ(print(1, 3, 1), S_OK);
    EXPECT_EQ(impl_->sheet_layout().columns, 2);
    EXPECT_EQ(impl_->sheet_layout().rows, 1);
    EXPECT_EQ(impl_->sheet_layout().orientation, 2);
    EXPECT_EQ(impl_->sheet_layout().sheet_width, 2970);
    EXPECT_EQ(impl_->sheet_layout().sheet_height, 4200);
    const std::string info = pdfinfo(out);
    EXPECT_EQ(page_count(info), 6) << info;
    EXPECT_NE(info.find("1191 x 842 pts (A3)"), std::string::npos) << info;
    // Pages 1, 1, 2, 2, 3, 3, then the host's own page back.
    EXPECT_EQ(host_->pages, (std::vector<SHORT>{1, 1, 2, 2, 3, 3, 7}));
    EXPECT_EQ(progress, (std::vector<std::u16string>{u"ページ 【1/6】", u"ページ 【2/6】", u"ページ 【3/6】",
                                                     u"ページ 【4/6】", u"ページ 【5/6】", u"ページ 【6/6】"}));
    // The job's title names the application, the document and the pages.
    ASSERT_EQ(ui_->file_dialogs.size(), 1u);
    EXPECT_EQ(ui_->file_dialogs[0].initial, u"書式文書見積の印刷【ページ：1-3】.pdf");
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_EQ(impl_->printing_dialog(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(window()));
}

TEST_F(PrintTest, TheProgressDialogNamesTheJob)
{
    paper(2970, 2100, 0);
    std::vector<std::u16string> shown;
    bool visible = false;
    QImage picture;
    RECT placed{};
    host_->on_page = [&](SHORT page) {
        if (page == 7) return;
        auto* dlg = impl_->printing_dialog();
        ASSERT_TRUE(dlg);
        visible = IsWindowVisible(dlg->hwnd());
        picture = dlg->widget()->window()->grab().toImage();
        GetWindowRect(dlg->hwnd(), &placed);
        std::u16string caption(64, u'\0');
        caption.resize(static_cast<std::size_t>(GetWindowText(dlg->hwnd(), caption.data(), 64)));
        shown = {caption, dlg->GetDlgItemText(201), dlg->GetDlgItemText(202), dlg->GetDlgItemText(203),
                 dlg->GetDlgItemText(204)};
    };
    answer_file("named.pdf");
    ASSERT_EQ(print(1, 1, 1), S_OK);
    EXPECT_TRUE(visible);
    EXPECT_EQ(shown,
              (std::vector<std::u16string>{u"書式の印刷", u"見積", u"PDF 出力", u"PDF へ出力中", u"ページ 【1/1】"}));
    expect_picture(picture, "printing_dialog.png");
    // Centred on the work area of the monitor under the mouse.
    POINT cursor{};
    GetCursorPos(&cursor);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &info));
    EXPECT_NEAR((placed.left + placed.right) / 2, (info.rcWork.left + info.rcWork.right) / 2, 1);
    EXPECT_NEAR((placed.top + placed.bottom) / 2, (info.rcWork.top + info.rcWork.bottom) / 2, 1);
}

TEST_F(PrintTest, APrintAskedForDuringAJobIsRefused)
{
    paper(2970, 2100, 0);
    HRESULT nested = S_OK;
    host_->on_page = [&](SHORT page) {
        if (page == 1) nested = print(1, 1, 1);
    };
    const std::string out = answer_file("outer.pdf");
    EXPECT_EQ(print(1, 2, 1), S_OK);
    EXPECT_EQ(nested, E_FAIL);
    EXPECT_EQ(page_count(pdfinfo(out)), 2);
    EXPECT_EQ(ui_->file_dialogs.size(), 1u);
}

TEST_F(PrintTest, DoPrintAsksThePrintDialogFirst)
{
    // Without a printer service neither print starts.
    auto bare = tablonpane::CTablonView::make();
    EXPECT_EQ(bare->DoPrint(platform::Bstr(u"書式"), platform::Bstr(u"見積")), E_FAIL);
    EXPECT_EQ(bare->DoPrintEx(platform::Bstr(u"書式"), platform::Bstr(u"見積"), nullptr, nullptr, 1, 1, 1), E_FAIL);

    paper(2970, 2100, 0);
    // Cancelled: nothing printed.
    platform::testing::when_shown([](QDialog* d) { d->reject(); });
    EXPECT_EQ(view_->DoPrint(platform::Bstr(u"書式"), platform::Bstr(u"見積")), S_FALSE);
    EXPECT_TRUE(ui_->file_dialogs.empty());

    // Answered: the pages the dialog gives, on its printer; the dialog's multi-sheet choice
    // (turned off) becomes the view's.
    paper(2970, 2100, 1);
    bool answered = false;
    platform::testing::when_shown([&](QDialog* d) {
        auto* multi = d->findChild<QAbstractButton*>(QStringLiteral("201"));  // multi-sheet printing
        ASSERT_TRUE(multi);
        ASSERT_TRUE(multi->isChecked());
        multi->click();
        answered = true;
        d->findChild<QAbstractButton*>(QString::number(IDOK))->click();
    });
    const std::string out = answer_file("dialog.pdf");
    EXPECT_EQ(view_->DoPrint(platform::Bstr(u"書式"), platform::Bstr(u"見積")), S_OK);
    EXPECT_TRUE(answered);
    EXPECT_EQ(page_count(pdfinfo(out)), 1);
    LONG multi = -1;
    view_->get_MultiPaper(&multi);
    EXPECT_EQ(multi, 0);
}

TEST_F(PrintTest, PageRangesGiveOneSheetPerPageWithoutMultiPaper)
{
    struct Case {
        SHORT from, to;
        int sheets;
        std::vector<SHORT> pages;
    };
    // A to page of 0 prints from the first page to page 1.
    const Case cases[] = {{1, 2, 2, {1, 2, 7}}, {1, 0, 1, {1, 7}}, {2, 2, 1, {2, 7}}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        paper(5940, 2100, 0);
        host_->pages.clear();
        const std::string out = answer_file(("range" + std::to_string(n++) + ".pdf").c_str());
        ASSERT_EQ(print(c.from, c.to, 1), S_OK);
        EXPECT_EQ(impl_->sheet_layout().columns * impl_->sheet_layout().rows, 1);
        EXPECT_EQ(page_count(pdfinfo(out)), c.sheets);
        EXPECT_EQ(host_->pages, c.pages);
    }
}

// On the PDF printer, which writes a file, the copies of one print are one document: one file,
// asked for once, holding each copy's sheets in turn (a job per copy asked for a file per copy).
TEST_F(PrintTest, TheCopiesOnThePdfPrinterAreOneFile)
{
    paper(2970, 2100, 0);
    const std::string a = answer_file("a.pdf");
    ASSERT_EQ(print(1, 1, 3), S_OK);
    EXPECT_EQ(page_count(pdfinfo(a)), 3) << a;
    EXPECT_EQ(ui_->file_dialogs.size(), 1u);
    // Two pages, two copies: the sheets run 1, 2, 1, 2.
    host_->pages.clear();
    const std::string b = answer_file("b.pdf");
    ASSERT_EQ(print(1, 2, 2), S_OK);
    EXPECT_EQ(page_count(pdfinfo(b)), 4) << b;
    EXPECT_EQ(host_->pages, (std::vector<SHORT>{1, 2, 1, 2, 7}));
    EXPECT_EQ(ui_->file_dialogs.size(), 2u);
    // No copies: nothing printed.
    ASSERT_EQ(print(1, 1, 0), S_OK);
    EXPECT_EQ(ui_->file_dialogs.size(), 2u);
}

TEST_F(PrintTest, AFailingStartIsShownAndNothingIsPrinted)
{
    paper(2970, 2100, 0);
    ui_->file_answers.push_back({});  // the file question is cancelled
    EXPECT_EQ(print(1, 1, 2), E_FAIL);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{u"文書の印刷を開始できませんでした"});
    EXPECT_EQ(ui_->file_dialogs.size(), 1u);
    EXPECT_TRUE(IsWindowEnabled(window()));
}

TEST_F(PrintTest, CancelEndsTheJobAndStartsNoFurtherCopy)
{
    paper(2970, 2100, 0);
    host_->on_page = [&](SHORT page) {
        if (page != 2) return;
        auto* dlg = impl_->printing_dialog();
        ASSERT_TRUE(dlg);
        auto* cancel = dlg->widget()->findChild<QAbstractButton*>(QString::number(IDCANCEL));
        ASSERT_TRUE(cancel);
        EXPECT_EQ(cancel->text(), QStringLiteral("キャンセル"));
        cancel->click();
    };
    const std::string out = answer_file("cancelled.pdf");
    EXPECT_EQ(print(1, 3, 2), E_ABORT);
    EXPECT_EQ(host_->pages, (std::vector<SHORT>{1, 2, 7}));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    EXPECT_EQ(ui_->file_dialogs.size(), 1u);
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(PrintTest, AFailingPageAbortsEachCopyAndIsShownOnce)
{
    paper(2970, 2100, 0);
    // A PDF context whose folder does not exist: the document starts, its first page cannot.
    const std::u16string nowhere = dir_.filePath("missing/out.pdf").toStdU16String();
    int made = 0;
    tablonpane::set_printer_dc_factory([&](LPCWSTR, LPCWSTR, LPCWSTR, const DEVMODEW*) {
        ++made;
        return platform::CreatePdfDC(nowhere, 2970, 2100);
    });
    EXPECT_EQ(print(1, 2, 2), E_FAIL);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{u"印刷に失敗しました"});
    EXPECT_TRUE(IsWindowEnabled(window()));
}

TEST_F(PrintTest, PrintWithoutAPageSetOrTargetDevice)
{
    ComPtr<IPrint> printer;
    ASSERT_EQ(view_->QueryInterface(IID_IPrint, printer.put_void()), S_OK);
    LONG printed = -1, last = 0;
    PAGESET* none = nullptr;
    EXPECT_EQ(printer->Print(0, nullptr, nullptr, nullptr, nullptr, 1, &printed, &last), E_POINTER);
    EXPECT_EQ(printer->Print(0, nullptr, &none, nullptr, nullptr, 1, &printed, &last), E_POINTER);
    // A range that ends before it starts prints nothing and asks for no file.
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(view_->get_PrintService(unknown.put()), S_OK);
    ComPtr<ISpooleryService> service;
    ASSERT_EQ(unknown->QueryInterface(IID_ISpooleryService, service.put_void()), S_OK);
    DVTARGETDEVICE* device = nullptr;
    ASSERT_EQ(service->CreateTargetDevice(&device), S_OK);
    EXPECT_EQ(print_range(&device, 3, 2), E_INVALIDARG);
    service->DeleteTargetDevice(device);
    EXPECT_TRUE(ui_->file_dialogs.empty());

    // A null target device prints through the screen's driver, which starts no document.
    std::vector<std::u16string> drivers;
    tablonpane::set_printer_dc_factory([&](LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* mode) {
        drivers.emplace_back(driver ? driver : u"");
        return CreateDCW(driver, device, port, mode);
    });
    DVTARGETDEVICE* td = nullptr;
    EXPECT_EQ(print_range(&td, 1, 1), E_FAIL);
    EXPECT_EQ(drivers, std::vector<std::u16string>{u"DISPLAY"});
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{u"文書の印刷を開始できませんでした"});
    EXPECT_TRUE(host_->pages.empty());
}

TEST_F(PrintTest, PageInfoCountsTheSheetsOfTheRange)
{
    // A sheet layout of 2 x 2 (A3 portrait sheets).
    paper(5000, 5000, 1);
    DVTARGETDEVICE* td = nullptr;
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(view_->get_PrintService(unknown.put()), S_OK);
    ComPtr<ISpooleryService> service;
    ASSERT_EQ(unknown->QueryInterface(IID_ISpooleryService, service.put_void()), S_OK);
    ASSERT_EQ(service->CreateTargetDevice(&td), S_OK);
    const std::string out = answer_file("info.pdf");
    ASSERT_EQ(print_range(&td, 2, 2), S_OK);
    service->DeleteTargetDevice(td);
    ASSERT_EQ(impl_->sheet_layout().columns, 2);
    ASSERT_EQ(impl_->sheet_layout().rows, 2);
    EXPECT_EQ(page_count(pdfinfo(out)), 4);

    ComPtr<IPrint> printer;
    ASSERT_EQ(view_->QueryInterface(IID_IPrint, printer.put_void()), S_OK);
    LONG first = 0, pages = 0;
    ASSERT_EQ(printer->GetPageInfo(&first, &pages), S_OK);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(pages, 4);
    // The last page became 5: the range now counts 4 pages of 4 sheets.
    ASSERT_EQ(printer->GetPageInfo(&first, &pages), S_OK);
    EXPECT_EQ(pages, 16);
    ASSERT_EQ(printer->SetInitialPageNum(3), S_OK);
    ASSERT_EQ(printer->GetPageInfo(&first, nullptr), S_OK);
    EXPECT_EQ(first, 3);
}

TEST_F(PrintTest, DrawIntoAMetafileHoldsThePaperAndTheObjectsOnly)
{
    paper(2970, 2100, 1);
    view_->SelectAll();
    ASSERT_GT(selected(), 0);
    const RECT frame{0, 0, 2970, 2100};
    HDC meta = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    ASSERT_TRUE(meta);
    ASSERT_EQ(view_->Draw(meta, 0, 0, 1485, 1050), S_OK);
    HENHMETAFILE emf = CloseEnhMetaFile(meta);
    ASSERT_TRUE(emf);
    // The metafile's records as written: the rectangles' boxes and the kinds of the others.
    std::vector<BYTE> bytes(GetEnhMetaFileBits(emf, 0, nullptr));
    ASSERT_EQ(GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), bytes.data()), bytes.size());
    DeleteEnhMetaFile(emf);
    constexpr DWORD kRectangle = 43, kPolygon = 3, kPolygon16 = 86;
    // Lines, polylines and pixel copies: what guides and selection marks would add.
    const std::vector<DWORD> marks{4, 6, 7, 54, 76, 77, 81, 87, 88, 90};
    std::vector<std::string> boxes, paths;
    std::string kinds;
    int other_marks = 0;
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        DWORD type = 0, size = 0;
        std::memcpy(&type, &bytes[at], 4);
        std::memcpy(&size, &bytes[at + 4], 4);
        if (size < 8 || at + size > bytes.size()) break;
        if (type == kRectangle && size >= 24) {
            RECT box{};
            std::memcpy(&box, &bytes[at + 8], sizeof box);
            boxes.push_back(rect_text(box));
        }
        if ((type == kPolygon || type == kPolygon16) && size >= 28) {
            // Two opposite corners of the outline: its first and third point.
            DWORD count = 0;
            std::memcpy(&count, &bytes[at + 24], 4);
            auto point = [&](DWORD i) {
                if (type == kPolygon16) {
                    SHORT xy[2];
                    std::memcpy(xy, &bytes[at + 28 + 4 * i], 4);
                    return std::to_string(xy[0]) + "," + std::to_string(xy[1]);
                }
                LONG xy[2];
                std::memcpy(xy, &bytes[at + 28 + 8 * i], 8);
                return std::to_string(xy[0]) + "," + std::to_string(xy[1]);
            };
            if (count >= 3) paths.push_back(point(0) + " " + point(2));
        }
        other_marks += std::count(marks.begin(), marks.end(), type) > 0;
        kinds += std::to_string(type) + " ";
        at += size;
    }
    // The paper's frame and the rectangle object's outline, and nothing else drawn.
    EXPECT_EQ(boxes, std::vector<std::string>{"1,1,2970,2100"});
    EXPECT_EQ(paths, std::vector<std::string>{"200,200 1200,800"}) << kinds;
    EXPECT_EQ(other_marks, 0);

    // With drawing off nothing is drawn.
    view_->put_IsDraw(0);
    HDC off = platform::CreateRecordingDC();
    EXPECT_EQ(view_->Draw(off, 0, 0, 100, 100), S_FALSE);
    EXPECT_EQ(platform::GetRecordedCalls(off), "");
    DeleteDC(off);
}

}  // namespace
}  // namespace tablon_test
