// Printer device contexts: documents on the PDF printer and on a driver's printer, aborted
// documents, the output file asked of the user, and the abort procedure.
#include <platform/print/testing/scripted_driver.h>

#include <platform/gdi/api.h>
#include <platform/print/print.h>
#include <platform/testing/process.h>
#include <platform/testing/shared_file.h>
#include <platform/ui/service.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform::print;
using platform::testing::run_process;
using print_test::a4_printer;
using print_test::DriverGuard;

namespace {

std::string pdfinfo(const QString& path)
{
    return run_process({SUITE_PDFINFO, path.toStdString()}).output;
}

struct DevMode {
    HGLOBAL h;
    explicit DevMode(const Printer& p) : h(make_devmode(p)) {}
    ~DevMode() { GlobalFree(h); }
    DEVMODEW* operator->() { return static_cast<DEVMODEW*>(GlobalLock(h)); }  // left locked: tests only
    const DEVMODEW* get() { return operator->(); }
};

// Draws `pages` pages with a line on each; answers EndDoc's result (or AbortDoc's when asked).
int print_pages(HDC dc, const char16_t* output, int pages, bool abort = false)
{
    DOCINFOW di{sizeof(DOCINFOW), u"工程表", output, nullptr, 0};
    if (StartDocW(dc, &di) <= 0) return -100;
    for (int i = 0; i < pages; ++i) {
        StartPage(dc);
        MoveToEx(dc, 100, 100, nullptr);
        LineTo(dc, 1000, 1000 + 200 * i);
        EndPage(dc);
    }
    return abort ? AbortDoc(dc) : EndDoc(dc);
}

class PrintJob : public ::testing::Test {
protected:
    QTemporaryDir dir;
    DriverGuard guard;
    QString path(const char* name) const { return dir.filePath(name); }
    std::u16string u(const QString& s) const { return s.toStdU16String(); }
};

}  // namespace

TEST_F(PrintJob, ThePdfPrinterWritesTwoA4PagesAndLandscapeFromTheDevmode)
{
    const std::u16string pdf_name(kPdfPrinterName);
    DevMode dm(pdf_printer());
    HDC dc = CreateDCW(u"WINSPOOL", pdf_name.c_str(), u"FILE:", dm.get());
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_GT(print_pages(dc, u(path("a.pdf")).c_str(), 2), 0);
    DeleteDC(dc);
    std::string info = pdfinfo(path("a.pdf"));
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;

    dm->dmOrientation = DMORIENT_LANDSCAPE;
    dm->dmPaperSize = DMPAPER_A3;
    dm->dmPaperWidth = 2970;
    dm->dmPaperLength = 4200;
    dc = CreateDCW(u"WINSPOOL", pdf_name.c_str(), u"FILE:", dm.get());
    EXPECT_GT(print_pages(dc, u(path("b.pdf")).c_str(), 1), 0);
    DeleteDC(dc);
    info = pdfinfo(path("b.pdf"));
    EXPECT_NE(info.find("1191 x 842 pts (A3)"), std::string::npos) << info;
    // Only the finished files are left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(PrintJob, AnAbortedDocumentLeavesNoFile)
{
    const std::u16string pdf_name(kPdfPrinterName);
    HDC dc = CreateDCW(u"WINSPOOL", pdf_name.c_str(), nullptr, nullptr);
    EXPECT_GT(print_pages(dc, u(path("a.pdf")).c_str(), 2, true), 0);
    DeleteDC(dc);
    // Deleting the context in the middle of a document drops it too.
    dc = CreateDCW(u"WINSPOOL", pdf_name.c_str(), nullptr, nullptr);
    DOCINFOW di{sizeof(DOCINFOW), u"x", nullptr, nullptr, 0};
    const std::u16string out = u(path("b.pdf"));
    di.lpszOutput = out.c_str();
    ASSERT_GT(StartDocW(dc, &di), 0);
    StartPage(dc);
    DeleteDC(dc);
    // An abort procedure that answers FALSE drops the finished document.
    dc = CreateDCW(u"WINSPOOL", pdf_name.c_str(), nullptr, nullptr);
    ASSERT_GT(SetAbortProc(dc, [](HDC, int) -> BOOL { return FALSE; }), 0);
    EXPECT_GT(print_pages(dc, u(path("c.pdf")).c_str(), 1), 0);
    DeleteDC(dc);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// The PDF printer's file is saved as every document is: an existing file shared under a second
// name (another user's, as the superuser) stays the one file under both names, owner and
// permissions kept; a named pipe or a folder given as the file is refused when the document
// starts (the pipe would wait for a reader for ever) and stays what it was.
TEST_F(PrintJob, ThePdfPrintersFileIsSavedAsEveryDocumentIs)
{
    const std::u16string pdf_name(kPdfPrinterName);
    platform::testing::SharedFile shared(QFile::encodeName(path("shared.pdf")).toStdString(), "an older file");
    HDC dc = CreateDCW(u"WINSPOOL", pdf_name.c_str(), nullptr, nullptr);
    EXPECT_GT(print_pages(dc, u(path("shared.pdf")).c_str(), 1), 0);
    DeleteDC(dc);
    EXPECT_EQ(shared.expect_kept().substr(0, 5), "%PDF-");

    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.pdf")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(path("folder.pdf")));
    for (const char* name : {"pipe.pdf", "folder.pdf"}) {
        SCOPED_TRACE(name);
        dc = CreateDCW(u"WINSPOOL", pdf_name.c_str(), nullptr, nullptr);
        EXPECT_EQ(print_pages(dc, u(path(name)).c_str(), 1), -100);
        DeleteDC(dc);
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path("pipe.pdf")).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(QFileInfo(path("folder.pdf")).isDir());
}

TEST_F(PrintJob, WithoutAnOutputFileThePdfPrinterAsksForOne)
{
    auto ui = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scope(ui);
    const std::u16string pdf_name(kPdfPrinterName);
    ui->file_answers.push_back({u(path("chosen.pdf"))});
    HDC dc = CreateDCW(u"WINSPOOL", pdf_name.c_str(), nullptr, nullptr);
    EXPECT_GT(print_pages(dc, nullptr, 1), 0);
    DeleteDC(dc);
    ASSERT_EQ(ui->file_dialogs.size(), 1u);
    EXPECT_EQ(ui->file_dialogs[0].kind, platform::ui::FileDialogRequest::Kind::save);
    EXPECT_TRUE(QFile::exists(path("chosen.pdf")));

    // Cancel fails StartDoc.
    ui->file_answers.push_back({});
    dc = CreateDCW(u"WINSPOOL", pdf_name.c_str(), nullptr, nullptr);
    EXPECT_EQ(print_pages(dc, nullptr, 1), -100);
    DeleteDC(dc);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(PrintJob, ADriversPrinterGetsTheFinishedDocument)
{
    guard.driver->list = {a4_printer()};
    DevMode dm(guard.driver->list[0]);
    dm->dmCopies = 3;
    HDC dc = CreateDCW(u"WINSPOOL", u"Office", nullptr, dm.get());
    ASSERT_NE(dc, nullptr);
    // The printer's unprintable margins (5 mm) surround the drawing surface.
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALOFFSETX), 118, 1);
    EXPECT_GT(print_pages(dc, nullptr, 2), 0);
    DeleteDC(dc);
    ASSERT_EQ(guard.driver->jobs.size(), 1u);
    EXPECT_EQ(guard.driver->jobs[0].printer, u"Office");
    EXPECT_EQ(guard.driver->jobs[0].title, u"工程表");
    EXPECT_EQ(guard.driver->jobs[0].copies, 3);
    EXPECT_EQ(guard.driver->jobs[0].media, u"A4");
    EXPECT_TRUE(guard.driver->jobs[0].pdf.startsWith("%PDF"));

    // A print system that refuses the job fails EndDoc.
    guard.driver->refuse = true;
    dc = CreateDCW(u"WINSPOOL", u"Office", nullptr, nullptr);
    EXPECT_LE(print_pages(dc, nullptr, 1), 0);
    DeleteDC(dc);
    EXPECT_EQ(guard.driver->jobs.size(), 1u);
}

TEST_F(PrintJob, UnknownPrintersGiveNoContextAndDisplayGivesAScreenOne)
{
    EXPECT_EQ(CreateDCW(u"WINSPOOL", u"Nowhere", nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateDCW(u"WINSPOOL", nullptr, nullptr, nullptr), nullptr);
    HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
    DeleteDC(dc);
    EXPECT_EQ(SetAbortProc(dc, nullptr), SP_ERROR);
}
