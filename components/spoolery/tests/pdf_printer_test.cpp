// The built-in PDF printer through the service, with the print system unreachable: it is listed,
// current and the default, and a two-page job printed in the order the print panels use gives a
// file that pdfinfo and pdftoppm read.
#include <platform/gdi/api.h>
#include <platform/print/print.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/testing/process.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/service.h>

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "current_printer.h"
#include "spoolery_service.h"
#include "test_util.h"

using platform::ComPtr;
using platform::testing::run_process;
using spoolery::CSpooleryService;
using spoolery_test::take;

namespace spoolery_test {


// Prints two pages the way the print panels do, after the print dialog was answered with OK.
void print_two_pages(CSpooleryService* s, const QString& path, LONG cx, LONG cy)
{
    platform::testing::when_shown([](QDialog* d) { d->findChild<QAbstractButton*>(QString::number(IDOK))->click(); });
    s->put_MaxPage(2);
    ASSERT_TRUE(SUCCEEDED(s->DoPrepareDialog(nullptr, cx, cy, 0, 0x14000C)));
    SHORT from = 0, to = 0, copies = 0;
    s->get_FromPage(&from);
    s->get_ToPage(&to);
    s->get_Copies(&copies);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);
    EXPECT_EQ(copies, 1);
    ASSERT_EQ(s->SetAbortProc(), S_OK);
    BSTR device = nullptr, port = nullptr;
    s->get_DeviceName(&device);
    s->get_PortName(&port);
    const std::u16string device_name = take(device), port_name = take(port);
    DVTARGETDEVICE* td = nullptr;
    ASSERT_EQ(s->CreateTargetDevice(&td), S_OK);
    ASSERT_NE(td, nullptr);
    const auto* bytes = reinterpret_cast<const BYTE*>(td);
    DEVMODEW dm;
    std::memcpy(&dm, bytes + td->tdExtDevmodeOffset, sizeof dm);
    LONG col = 0, row = 0;
    SHORT ori = 0, paper = 0;
    SIZE phys{}, overlap{};
    ASSERT_EQ(s->DoPreparePrinting(cx, cy, 0, &td, &col, &row, &ori, &paper, &phys, &overlap), S_OK);
    std::memcpy(&dm, bytes + td->tdExtDevmodeOffset, sizeof dm);
    HDC dc = CreateDCW(reinterpret_cast<const char16_t*>(bytes + td->tdDriverNameOffset),
                       reinterpret_cast<const char16_t*>(bytes + td->tdDeviceNameOffset), port_name.c_str(), &dm);
    ASSERT_NE(dc, nullptr);
    const std::u16string out = path.toStdU16String();
    DOCINFOW di{sizeof(DOCINFOW), u"工程表", out.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    const int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
    for (int page = 0; page < 2; ++page) {
        StartPage(dc);
        HPEN pen = CreatePen(PS_SOLID, 20, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        Rectangle(dc, w / 10, h / 10, w * 9 / 10, h * 9 / 10);
        MoveToEx(dc, w / 10, h / 10, nullptr);
        LineTo(dc, w * 9 / 10, h * (page + 5) / 10);
        SelectObject(dc, old);
        DeleteObject(pen);
        EndPage(dc);
    }
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    s->DeleteTargetDevice(td);
    s->ResetAbortProc();
    EXPECT_EQ(device_name, platform::print::kPdfPrinterName);
}

class PdfPrinter : public ::testing::Test {
protected:
    std::shared_ptr<platform::ui::RecordingUiService> ui = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scope{ui};
    QTemporaryDir dir;
    PdfPrinter()
    {
        platform::print::set_driver(nullptr);
        spoolery::clear_current_printer();
    }
    ~PdfPrinter() override { spoolery::clear_current_printer(); }
};

}  // namespace spoolery_test

using spoolery_test::print_two_pages;
using spoolery_test::PdfPrinter;

TEST_F(PdfPrinter, IsListedCurrentAndDefaultWithoutAPrintServer)
{
    ASSERT_STREQ(std::getenv("CUPS_SERVER"), "/nonexistent/velta-cups.sock");
    const auto list = platform::print::printers();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].is_default);
    auto s = CSpooleryService::make();
    BSTR name = nullptr;
    s->get_DeviceName(&name);
    EXPECT_EQ(take(name), platform::print::kPdfPrinterName);
    LONG can = 0, phys = 0, logical = 0;
    s->get_CanPrint(&can);
    s->GetPhysPaperCount(&phys);
    s->GetLogPaperCount(&logical);
    EXPECT_EQ(can, 1);
    EXPECT_EQ(phys, 10);
    EXPECT_TRUE(ui->boxes.empty());
    // A3 prints on one sheet; A2, larger than the largest paper the tables count (A3), is
    // spread over A3 sheets turned.
    BSTR paper = nullptr;
    s->GetPhysPaperName(2970, 4200, &paper);
    EXPECT_EQ(take(paper), u"A3 縦");
    s->GetPhysPaperName(4200, 5940, &paper);
    EXPECT_EQ(take(paper), u"A3 横");
    LONG cx = 0, cy = 0;
    s->GetDefaultPaperSize(&cx, &cy);
    // A4 as the PDF writer lays it out (in whole points).
    EXPECT_NEAR(cx, 2100, 2);
    EXPECT_NEAR(cy, 2970, 2);
    LONG left = -1, top = -1, right = -1, bottom = -1;
    s->GetPrinterOffset(&left, &top, &right, &bottom);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
}

TEST_F(PdfPrinter, PrintsTwoPagesOnThePaperOfTheDrawing)
{
    auto s = CSpooleryService::make();
    const QString portrait = dir.filePath("portrait.pdf"), landscape = dir.filePath("landscape.pdf");
    print_two_pages(s.get(), portrait, 2100, 2970);
    std::string info = run_process({"pdfinfo", portrait.toStdString()}).output;
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;

    print_two_pages(s.get(), landscape, 2970, 2100);
    info = run_process({"pdfinfo", landscape.toStdString()}).output;
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("842 x 595 pts (A4)"), std::string::npos) << info;

    // Page 1 as a picture, against the checked-in one.
    const QString prefix = dir.filePath("page");
    ASSERT_EQ(run_process({"pdftoppm", "-png", "-r", "20", "-f", "1", "-l", "1", "-singlefile", portrait.toStdString(),
                           prefix.toStdString()})
                  .exit_code,
              0);
    QImage page(prefix + ".png");
    ASSERT_FALSE(page.isNull());
    const QString golden =
        QString::fromStdString(platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/pdf_page1.png"));
    if (platform::testing::updating_goldens()) {
        page.save(golden);
        return;
    }
    QImage expected(golden);
    ASSERT_EQ(page.size(), expected.size());
    page = page.convertToFormat(QImage::Format_RGB32);
    expected = expected.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            differing += std::abs(qGray(page.pixel(x, y)) - qGray(expected.pixel(x, y))) > 64;
    EXPECT_LT(differing, page.width() * page.height() / 100);
}
