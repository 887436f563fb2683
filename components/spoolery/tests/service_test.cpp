// The printer service over scripted printers: the tables it offers, the layout it answers, its
// notices, target devices, the page values and its dialogs driven by control number.
#include <platform/com/memory.h>
#include <platform/print/testing/scripted_driver.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/service.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cstring>

#include "current_printer.h"
#include "dialogs.h"
#include "spoolery_service.h"
#include "test_util.h"

using platform::ComPtr;
using platform::testing::when_shown;
using spoolery::CSpooleryService;
using spoolery_test::take;

namespace spoolery_test {

class CountingSink : public platform::ComObject<CountingSink, IPropertyNotifySink> {
public:
    std::vector<DISPID> changes;
    HRESULT OnChanged(DISPID id) override
    {
        changes.push_back(id);
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }
};

template <typename T> T* child(QDialog* d, int id)
{
    return d->findChild<T*>(QString::number(id));
}

class Service : public ::testing::Test {
protected:
    print_test::DriverGuard guard;
    std::shared_ptr<platform::ui::RecordingUiService> ui = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scope{ui};
    ComPtr<CountingSink> sink = CountingSink::make();

    Service() { spoolery::clear_current_printer(); }
    ~Service() override { spoolery::clear_current_printer(); }

    ComPtr<CSpooleryService> make(std::vector<platform::print::Printer> printers = {print_test::a4_printer()})
    {
        guard.driver->list = std::move(printers);
        auto s = CSpooleryService::make();
        DWORD cookie = 0;
        EXPECT_EQ(s->AdviseNotifySink(sink.get(), &cookie), S_OK);
        return s;
    }
    struct Layout {
        HRESULT hr;
        LONG col = 0, row = 0;
        SHORT ori = 0, paper = 0;
        SIZE phys{}, overlap{};
        DEVMODEW dm{};
    };
    static Layout prepare(CSpooleryService* s, LONG cx, LONG cy, LONG multi)
    {
        Layout l;
        DVTARGETDEVICE* td = nullptr;
        s->CreateTargetDevice(&td);
        l.hr = s->DoPreparePrinting(cx, cy, multi, &td, &l.col, &l.row, &l.ori, &l.paper, &l.phys, &l.overlap);
        if (td) std::memcpy(&l.dm, reinterpret_cast<BYTE*>(td) + td->tdExtDevmodeOffset, sizeof l.dm);
        s->DeleteTargetDevice(td);
        return l;
    }
};

}  // namespace spoolery_test

using spoolery_test::child;
using spoolery_test::Service;

TEST_F(Service, WithoutAnyPrinterTheStandardPapersRemain)
{
    guard.driver->with_pdf_printer = false;
    auto s = make({});
    LONG n = 0, can = 1;
    s->GetLogPaperCount(&n);
    EXPECT_EQ(n, 21);
    s->get_CanPrint(&can);
    EXPECT_EQ(can, 0);
    BSTR name = nullptr;
    ASSERT_EQ(s->GetLogPaperName(20, &name), S_OK);
    EXPECT_EQ(take(name), u"任意");
    EXPECT_EQ(s->GetLogPaperName(21, &name), E_FAIL);
    // An A4 drawing prints on one A4 sheet.
    const Layout l = prepare(s.get(), 2100, 2970, 1);
    EXPECT_EQ(l.hr, S_OK);
    EXPECT_EQ(l.paper, 9);
    EXPECT_EQ(l.phys.cx, 2100);
    EXPECT_EQ(l.phys.cy, 2970);
    EXPECT_EQ(l.col * l.row, 1);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].text, u"プリンタドライバが正しく設定されていません");
    EXPECT_EQ(take((s->get_DeviceName(&name), name)), u"不明な印刷装置");
    EXPECT_EQ(take((s->get_PortName(&name), name)), u"不明なポート");
}

TEST_F(Service, PhysPaperOnlyAnnouncesOnlyAChange)
{
    auto s = make();
    EXPECT_EQ(s->put_PhysPaperOnly(0), S_FALSE);
    EXPECT_TRUE(sink->changes.empty());
    EXPECT_EQ(s->put_PhysPaperOnly(1), S_OK);
    EXPECT_EQ(sink->changes, std::vector<DISPID>{DISPID_UNKNOWN});
    LONG n = 0;
    s->GetLogPaperCount(&n);
    EXPECT_EQ(n, 6);  // A4, JIS B5, A5 both ways
    // A size no driver paper has stays outside the list.
    LONG index = 0;
    s->GetLogPaperID(1234, 1500, &index);
    EXPECT_EQ(index, -1);
    s->GetLogPaperID(2100, 2970, &index);
    EXPECT_EQ(index, 0);
    LONG custom = 1;
    s->get_IsCustomSizePaper(5, &custom);
    EXPECT_EQ(custom, 0);
}

TEST_F(Service, A0OnAnA4PrinterAsOnePageAndAsSheets)
{
    auto s = make();
    // One page: the target device's own paper, turned to A0's upright shape.
    Layout one = prepare(s.get(), 8400, 11880, 0);
    ASSERT_EQ(one.hr, S_OK);
    EXPECT_EQ(one.col, 1);
    EXPECT_EQ(one.row, 1);
    EXPECT_EQ(one.ori, 1);
    EXPECT_EQ(one.paper, 9);
    EXPECT_EQ(one.dm.dmFields, 0x0Bu);
    // Sheets: A4 turned, 3 across and 6 down.
    Layout sheets = prepare(s.get(), 8400, 11880, 1);
    ASSERT_EQ(sheets.hr, S_OK);
    EXPECT_EQ(sheets.ori, 2);
    EXPECT_EQ(sheets.col, 3);
    EXPECT_EQ(sheets.row, 6);
    EXPECT_EQ(sheets.paper, 9);
    EXPECT_EQ(sheets.dm.dmFields, 0x0Fu);
    EXPECT_EQ(sheets.dm.dmPaperSize, 9);
    EXPECT_EQ(sheets.dm.dmPaperWidth, 2100);
    EXPECT_EQ(sheets.dm.dmPaperLength, 2970);
    EXPECT_EQ(sheets.dm.dmOrientation, 2);
    // Nothing to lay out.
    EXPECT_EQ(prepare(s.get(), 0, 0, 1).hr, E_FAIL);
    SHORT paper = 0, ori = 0;
    EXPECT_EQ(s->GetPhysPaperInfo(2970, 2100, &paper, &ori), S_OK);
    EXPECT_EQ(paper, 9);
    EXPECT_EQ(ori, 2);
    EXPECT_EQ(s->GetPhysPaperInfo(2970, 4200, &paper, &ori), E_FAIL);
    EXPECT_EQ(s->GetPhysPaperInfo(0, 0, &paper, &ori), E_FAIL);
}

TEST_F(Service, PhysicalPaperNames)
{
    auto s = make();
    struct Case {
        LONG cx, cy;
        const char16_t* name;
    } cases[] = {{2100, 2970, u"A4 縦"},
                 {2970, 2100, u"A4 横"},
                 {2970, 4200, u"A4 横"},
                 {1800, 2500, u"JIS B5 縦"},
                 {0, 0, u"  "}};
    for (const Case& c : cases) {
        BSTR name = nullptr;
        ASSERT_EQ(s->GetPhysPaperName(c.cx, c.cy, &name), S_OK);
        EXPECT_EQ(take(name), c.name) << c.cx << " x " << c.cy;
    }
}

TEST_F(Service, TargetDeviceBytes)
{
    platform::print::Printer p = print_test::a4_printer(u"P");
    p.port = u"Q";
    auto s = make({p});
    DVTARGETDEVICE* td = nullptr;
    ASSERT_EQ(s->CreateTargetDevice(&td), S_OK);
    ASSERT_NE(td, nullptr);
    // Header, "winspool", "P", "Q" (UTF-16, each with its NUL), then the DEVMODE.
    const unsigned char header[] = {6, 1, 0, 0, 16, 0, 34, 0, 38, 0, 42, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(td, header, sizeof header), 0);
    const char16_t names[] = u"winspool\0P\0Q";
    EXPECT_EQ(std::memcmp(reinterpret_cast<BYTE*>(td) + 16, names, sizeof names), 0);
    DEVMODEW dm;
    std::memcpy(&dm, reinterpret_cast<BYTE*>(td) + 42, sizeof dm);
    EXPECT_EQ(dm.dmSize, sizeof(DEVMODEW));
    EXPECT_EQ(dm.dmPaperSize, 9);
    EXPECT_EQ(std::u16string(dm.dmDeviceName), u"P");
    EXPECT_EQ(s->DeleteTargetDevice(td), S_OK);
    EXPECT_EQ(s->DeleteTargetDevice(nullptr), S_OK);
}

TEST_F(Service, PageValuesTakeOnlyPositiveNumbers)
{
    auto s = make();
    EXPECT_EQ(s->put_MaxPage(5), S_OK);
    EXPECT_EQ(s->put_FromPage(0), E_INVALIDARG);
    EXPECT_EQ(s->put_Copies(-1), E_INVALIDARG);
    SHORT v = 0;
    s->get_MaxPage(&v);
    EXPECT_EQ(v, 5);
    s->get_FromPage(&v);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(s->put_DeviceName(nullptr), S_OK);
    BSTR name = nullptr;
    s->get_DeviceName(&name);
    EXPECT_EQ(take(name), u"Office");
    EXPECT_EQ(s->DoPreparePrintingSimple(99, 2000, 1), E_INVALIDARG);
}

TEST_F(Service, SelectingAPrinterChangesItForThisProcessOnly)
{
    platform::print::Printer other = print_test::a4_printer(u"Other", false);
    other.papers = {{u"A3", 8, 2970, 4200}, {u"A4", 9, 2100, 2970}};
    other.max_extent = {2970, 4200};
    auto s = make({print_test::a4_printer(), other});
    ComPtr<CSpooleryService> second = CSpooleryService::make();
    EXPECT_EQ(s->SelectPrinter(nullptr, platform::Bstr(u"Other").get(), nullptr), S_OK);
    BSTR name = nullptr;
    second->get_DeviceName(&name);
    EXPECT_EQ(take(name), u"Other");
    EXPECT_TRUE(platform::print::default_printer()->name == u"Office");
    // A3 now fits on one sheet.
    const Layout l = prepare(s.get(), 2970, 4200, 1);
    EXPECT_EQ(l.paper, 8);
    EXPECT_EQ(l.col * l.row, 1);
    EXPECT_TRUE(sink->changes.empty());
}

// ---- dialogs ----

TEST_F(Service, PrintDialogWithOnePageDisablesPageNumbers)
{
    auto s = make();
    bool ran = false;
    when_shown([&](QDialog* d) {
        ran = true;
        EXPECT_EQ(d->windowTitle(), QString::fromUtf16(u"印刷"));
        EXPECT_FALSE(child<QAbstractButton>(d, spoolery::ids::kPages)->isEnabled());
        EXPECT_FALSE(child<QWidget>(d, spoolery::ids::kProperties)->isEnabled());
        child<QAbstractButton>(d, IDOK)->click();
    });
    EXPECT_EQ(s->DoPrepareDialog(nullptr, 2100, 2970, 1, 0x14000C), S_OK);
    EXPECT_TRUE(ran);
    SHORT from = 0, to = 0;
    s->get_FromPage(&from);
    s->get_ToPage(&to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 1);
    EXPECT_EQ(sink->changes.size(), 1u);
}

TEST_F(Service, PrintDialogPageRanges)
{
    auto s = make();
    s->put_MaxPage(5);
    struct Case {
        bool pages;
        const char* from;
        const char* to;
        SHORT want_from, want_to;
    } cases[] = {{true, "2", "3", 2, 3}, {false, "2", "3", 1, 5}};
    for (const Case& c : cases) {
        when_shown([&](QDialog* d) {
            child<QAbstractButton>(d, c.pages ? spoolery::ids::kPages : spoolery::ids::kAll)->click();
            child<QLineEdit>(d, spoolery::ids::kFrom)->setText(c.from);
            child<QLineEdit>(d, spoolery::ids::kTo)->setText(c.to);
            child<QLineEdit>(d, spoolery::ids::kCopies)->setText("2");
            child<QAbstractButton>(d, spoolery::ids::kMulti)->click();  // off
            child<QAbstractButton>(d, IDOK)->click();
        });
        EXPECT_EQ(s->DoPrepareDialog(nullptr, 2100, 2970, 1, 0), S_FALSE);
        SHORT from = 0, to = 0, copies = 0;
        s->get_FromPage(&from);
        s->get_ToPage(&to);
        s->get_Copies(&copies);
        EXPECT_EQ(from, c.want_from);
        EXPECT_EQ(to, c.want_to);
        EXPECT_EQ(copies, 2);
    }
    // A range outside the document is refused with a message and the dialog stays.
    when_shown([&](QDialog* d) {
        child<QAbstractButton>(d, spoolery::ids::kPages)->click();
        child<QLineEdit>(d, spoolery::ids::kFrom)->setText("4");
        child<QLineEdit>(d, spoolery::ids::kTo)->setText("9");
        child<QAbstractButton>(d, IDOK)->click();
        EXPECT_TRUE(d->isVisible());
        child<QAbstractButton>(d, IDCANCEL)->click();
    });
    EXPECT_EQ(s->DoPrepareDialog(nullptr, 2100, 2970, 1, 0), E_NOTIMPL);
    ASSERT_FALSE(ui->boxes.empty());
    EXPECT_EQ(ui->boxes.back().text, u"ページ範囲が正しくありません");
}

TEST_F(Service, CancellingThePrintDialogChangesNothing)
{
    auto s = make();
    s->put_MaxPage(5);
    s->put_ToPage(4);
    when_shown([&](QDialog* d) {
        child<QAbstractButton>(d, spoolery::ids::kPages)->click();
        child<QLineEdit>(d, spoolery::ids::kFrom)->setText("2");
        child<QAbstractButton>(d, IDCANCEL)->click();
    });
    EXPECT_EQ(s->DoPrepareDialog(nullptr, 2100, 2970, 1, 0), E_NOTIMPL);
    SHORT from = 0, to = 0;
    s->get_FromPage(&from);
    s->get_ToPage(&to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 4);
    EXPECT_TRUE(sink->changes.empty());
}

TEST_F(Service, ThePaperLineFollowsTheMultiSheetSwitch)
{
    auto s = make();
    QString off, on;
    when_shown([&](QDialog* d) {
        off = child<QLabel>(d, spoolery::ids::kPaperText)->text();
        EXPECT_TRUE(child<QWidget>(d, spoolery::ids::kProperties)->isEnabled());
        child<QAbstractButton>(d, spoolery::ids::kMulti)->click();
        on = child<QLabel>(d, spoolery::ids::kPaperText)->text();
        child<QAbstractButton>(d, IDCANCEL)->click();
    });
    s->DoPrepareDialog(nullptr, 2100, 2970, 0, 0);
    EXPECT_EQ(off, QString::fromUtf16(u"A4 (210×297mm) 縦"));
    EXPECT_EQ(on, QString::fromUtf16(u"A4 縦"));

    // An A3 drawing on sheets of an A4 printer goes on A4 turned.
    when_shown([&](QDialog* d) {
        on = child<QLabel>(d, spoolery::ids::kPaperText)->text();
        child<QAbstractButton>(d, IDCANCEL)->click();
    });
    s->DoPrepareDialog(nullptr, 2970, 4200, 1, 0);
    EXPECT_EQ(on, QString::fromUtf16(u"A4 横"));
}

TEST_F(Service, ThePaperSizeDialogRoundsAndRefusesMoreThan3200)
{
    auto s = make();
    LONG w = 2104, h = 2975;
    SHORT ret = 0;
    when_shown([&](QDialog* d) {
        EXPECT_EQ(child<QLineEdit>(d, spoolery::ids::kPaperWidth)->text(), "210");
        EXPECT_EQ(child<QLineEdit>(d, spoolery::ids::kPaperHeight)->text(), "298");
        child<QLineEdit>(d, spoolery::ids::kPaperWidth)->setText("3201");
        child<QAbstractButton>(d, IDOK)->click();
        EXPECT_TRUE(d->isVisible());
        child<QLineEdit>(d, spoolery::ids::kPaperWidth)->setText("3200");
        child<QAbstractButton>(d, IDOK)->click();
    });
    ASSERT_EQ(s->PaperSizeDialog(nullptr, &w, &h, &ret), S_OK);
    EXPECT_EQ(ret, IDOK);
    EXPECT_EQ(w, 32000);
    EXPECT_EQ(h, 2980);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].text, u"3200以下の数値を入力してください");
    EXPECT_EQ(ui->boxes[0].caption, u"任意の用紙サイズ");

    // Cancel leaves the values; the custom entry's size is asked the same way.
    when_shown([&](QDialog* d) { child<QAbstractButton>(d, IDCANCEL)->click(); });
    LONG n = 0;
    s->GetLogPaperCount(&n);
    EXPECT_EQ(s->GetLogPaperSize(static_cast<SHORT>(n - 1), &w, &h), S_OK);
    EXPECT_EQ(w, 32000);
}

TEST_F(Service, ThePrinterSetupDialogChoosesAnotherPrinter)
{
    auto s = make({print_test::a4_printer(), print_test::a4_printer(u"Second", false)});
    when_shown([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QString::fromUtf16(u"プリンタの設定"));
        auto* combo = child<QComboBox>(d, spoolery::ids::kSetupPrinterCombo);
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(1);
        child<QAbstractButton>(d, IDOK)->click();
    });
    EXPECT_EQ(s->DoPrintSetup(2100, 2970, 1), S_OK);
    BSTR name = nullptr;
    s->get_DeviceName(&name);
    EXPECT_EQ(take(name), u"Second");
    EXPECT_EQ(sink->changes.size(), 1u);
    when_shown([&](QDialog* d) { child<QAbstractButton>(d, IDCANCEL)->click(); });
    EXPECT_EQ(s->DoPrintSetup(2100, 2970, 1), S_FALSE);
    EXPECT_EQ(sink->changes.size(), 1u);
}

TEST_F(Service, AdvancedSetupEditsTheCurrentPrintersPaper)
{
    auto s = make();
    bool shown = false;
    // Our own dialog of the printer's papers and the orientation, whatever the printer.
    when_shown([&](QDialog* d) {
        shown = true;
        auto* paper = child<QComboBox>(d, spoolery::ids::kPropertiesPaper);
        auto* landscape = child<QAbstractButton>(d, spoolery::ids::kPropertiesLandscape);
        EXPECT_EQ(paper ? paper->currentText() : QString(), QStringLiteral("A4"));
        EXPECT_TRUE(landscape && landscape->isChecked());
        if (auto* ok = child<QAbstractButton>(d, IDOK))
            ok->click();
        else
            d->reject();
    });
    // An A3 drawing as one page goes on the printer's own A4, turned to the drawing's shape.
    EXPECT_EQ(s->DoAdvancedPrintSetup(nullptr, 0, SIZE{4200, 2970}), S_OK);
    EXPECT_TRUE(shown);
    HGLOBAL mode = spoolery::current_printer().devmode;
    DEVMODEW dm;
    std::memcpy(&dm, GlobalLock(mode), sizeof dm);
    GlobalUnlock(mode);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);
    EXPECT_TRUE(sink->changes.empty());

    when_shown([](QDialog* d) { d->reject(); });
    EXPECT_EQ(s->DoAdvancedPrintSetup(nullptr, 1, SIZE{2100, 2970}), S_FALSE);

    // A printer that has gone cannot be asked.
    guard.driver->list.clear();
    EXPECT_EQ(s->DoAdvancedPrintSetup(nullptr, 1, SIZE{2100, 2970}), S_FALSE);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].text, u"プリンタ情報にアクセスできませんでした");

    // The PDF printer too: A1 and portrait chosen are written into the printer's block.
    ASSERT_EQ(
        s->SelectPrinter(nullptr, platform::Bstr(std::u16string(platform::print::kPdfPrinterName)).get(), nullptr),
        S_OK);
    when_shown([&](QDialog* d) {
        auto* paper = child<QComboBox>(d, spoolery::ids::kPropertiesPaper);
        auto* portrait = child<QAbstractButton>(d, spoolery::ids::kPropertiesPortrait);
        auto* ok = child<QAbstractButton>(d, IDOK);
        if (!paper || !portrait || !ok) {
            ADD_FAILURE() << "not the paper properties";
            d->reject();
            return;
        }
        paper->setCurrentIndex(paper->findText(QStringLiteral("A1")));
        portrait->click();
        ok->click();
    });
    EXPECT_EQ(s->DoAdvancedPrintSetup(nullptr, 0, SIZE{8400, 5940}), S_OK);
    mode = spoolery::current_printer().devmode;
    std::memcpy(&dm, GlobalLock(mode), sizeof dm);
    GlobalUnlock(mode);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(dm.dmPaperWidth, 5940);
    EXPECT_EQ(dm.dmPaperLength, 8410);
    EXPECT_EQ(std::u16string(dm.dmFormName), u"A1");
}
