// The printer list, the printer blocks and the driver queries over a scripted print system.
#include <platform/print/testing/scripted_driver.h>

#include <platform/gdi/api.h>
#include <platform/print/print.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

using namespace platform::print;
using print_test::a4_printer;
using print_test::DriverGuard;

TEST(PrinterBlocks, DevmodeHasTheDocumentedLayout)
{
    EXPECT_EQ(offsetof(DEVMODEW, dmSpecVersion), 64u);
    EXPECT_EQ(offsetof(DEVMODEW, dmSize), 68u);
    EXPECT_EQ(offsetof(DEVMODEW, dmDriverExtra), 70u);
    EXPECT_EQ(offsetof(DEVMODEW, dmFields), 72u);
    EXPECT_EQ(offsetof(DEVMODEW, dmOrientation), 76u);
    EXPECT_EQ(offsetof(DEVMODEW, dmPaperSize), 78u);
    EXPECT_EQ(offsetof(DEVMODEW, dmPaperLength), 80u);
    EXPECT_EQ(offsetof(DEVMODEW, dmPaperWidth), 82u);
    EXPECT_EQ(offsetof(DEVMODEW, dmCopies), 86u);
    EXPECT_EQ(offsetof(DEVMODEW, dmCollate), 100u);
    EXPECT_EQ(offsetof(DEVMODEW, dmFormName), 102u);
    EXPECT_EQ(offsetof(DEVMODEW, dmLogPixels), 166u);
    EXPECT_EQ(offsetof(DEVMODEW, dmPelsWidth), 172u);
    EXPECT_EQ(offsetof(DEVMODEW, dmDisplayFlags), 180u);
    EXPECT_EQ(offsetof(DEVMODEW, dmPanningHeight), 216u);
}

TEST(PrinterBlocks, DevnamesBytesAndReadingBack)
{
    Printer p;
    p.name = u"P";
    p.port = u"Q";
    p.driver = u"w";
    HGLOBAL h = make_devnames(p, true);
    ASSERT_NE(h, nullptr);
    // Header of four words (offsets in characters: 4, 6, 8; the default flag), then the names.
    const unsigned char expected[] = {4, 0, 6, 0, 8, 0, 1, 0, 'w', 0, 0, 0, 'P', 0, 0, 0, 'Q', 0, 0, 0};
    ASSERT_EQ(GlobalSize(h), sizeof expected);
    EXPECT_EQ(std::memcmp(GlobalLock(h), expected, sizeof expected), 0);
    GlobalUnlock(h);
    const auto names = read_devnames(h);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->driver, u"w");
    EXPECT_EQ(names->device, u"P");
    EXPECT_EQ(names->port, u"Q");
    EXPECT_EQ(names->flags, DN_DEFAULTPRN);

    // An offset past the block, or a name without its NUL, is refused.
    auto* dn = static_cast<DEVNAMES*>(GlobalLock(h));
    dn->wOutputOffset = 40;
    GlobalUnlock(h);
    EXPECT_FALSE(read_devnames(h));
    dn = static_cast<DEVNAMES*>(GlobalLock(h));
    dn->wOutputOffset = 8;
    reinterpret_cast<char16_t*>(dn)[9] = u'x';
    GlobalUnlock(h);
    EXPECT_FALSE(read_devnames(h));
    GlobalFree(h);
}

TEST(PrinterBlocks, DevmodeStartsOnA4OrTheFirstPaper)
{
    Printer p = a4_printer();
    HGLOBAL h = make_devmode(p);
    auto* dm = static_cast<DEVMODEW*>(GlobalLock(h));
    EXPECT_EQ(dm->dmSize, sizeof(DEVMODEW));
    EXPECT_EQ(dm->dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(dm->dmPaperWidth, 2100);
    EXPECT_EQ(dm->dmPaperLength, 2970);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(std::u16string(dm->dmFormName), u"A4");
    EXPECT_EQ(std::u16string(dm->dmDeviceName), u"Office");
    GlobalUnlock(h);
    GlobalFree(h);

    p.papers.erase(p.papers.begin());
    h = make_devmode(p);
    dm = static_cast<DEVMODEW*>(GlobalLock(h));
    EXPECT_EQ(dm->dmPaperSize, DMPAPER_B5);
    EXPECT_EQ(std::u16string(dm->dmFormName), u"JIS B5");
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST(PrinterList, ThePdfPrinterIsAlwaysListedAndDefaultWhenNoOtherIs)
{
    DriverGuard guard;
    auto list = printers();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, kPdfPrinterName);
    EXPECT_TRUE(list[0].is_default);
    ASSERT_TRUE(default_printer());
    EXPECT_EQ(default_printer()->name, kPdfPrinterName);

    guard.driver->list = {a4_printer(u"One", false), a4_printer(u"Two", true), a4_printer(u"Three", true)};
    list = printers();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[3].name, kPdfPrinterName);
    int defaults = 0;
    for (const auto& p : list)
        defaults += p.is_default;
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(default_printer()->name, u"Two");

    HGLOBAL names = nullptr, mode = nullptr;
    ASSERT_TRUE(default_printer_blocks(&names, &mode));
    EXPECT_EQ(read_devnames(names)->device, u"Two");
    EXPECT_EQ(read_devnames(names)->flags, DN_DEFAULTPRN);
    GlobalFree(names);
    GlobalFree(mode);
}

TEST(PrinterList, APrintSystemIsAskedOnceUntilTheListIsForgotten)
{
    DriverGuard guard;
    guard.driver->rememberable = true;
    guard.driver->list = {a4_printer(u"Office", true)};
    const auto first = printers();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].min_extent.cx, 900);

    // The lookups, the driver queries and printer contexts answer from what was learnt, the same.
    guard.driver->list = {a4_printer(u"Plotter", true)};
    EXPECT_TRUE(find_printer(u"Office"));
    EXPECT_EQ(default_printer()->name, u"Office");
    EXPECT_EQ(DeviceCapabilitiesW(u"Office", nullptr, DC_PAPERS, nullptr, nullptr), 3);
    HDC dc = CreateDCW(u"WINSPOOL", u"Office", nullptr, nullptr);
    EXPECT_NE(dc, nullptr);
    if (dc) DeleteDC(dc);
    EXPECT_EQ(printers().size(), first.size());
    EXPECT_EQ(guard.driver->asked, 1);

    // A dialog forgets it and sees the print system as it is now.
    forget_printers();
    EXPECT_FALSE(find_printer(u"Office"));
    EXPECT_EQ(default_printer()->name, u"Plotter");
    EXPECT_EQ(guard.driver->asked, 2);

    // Another driver is never answered from the first one's list.
    DriverGuard other;
    other.driver->rememberable = true;
    EXPECT_EQ(default_printer()->name, kPdfPrinterName);
    EXPECT_EQ(other.driver->asked, 1);

    // A driver that does not allow it is asked every time.
    other.driver->rememberable = false;
    forget_printers();
    printers();
    printers();
    EXPECT_EQ(other.driver->asked, 3);
}

TEST(PrinterList, ThePdfPrintersPapersHaveNoMargins)
{
    const Printer pdf = pdf_printer();
    std::vector<std::u16string> names;
    for (const auto& p : pdf.papers)
        names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A0", u"A1", u"A2", u"A3", u"A4", u"A5", u"JIS B4", u"JIS B5",
                                                  u"Letter", u"Legal"}));
    EXPECT_EQ(pdf.offset.cx, 0);
    EXPECT_EQ(pdf.offset.cy, 0);
    EXPECT_EQ(pdf.papers[6].cx, 2570);
    EXPECT_EQ(pdf.papers[6].cy, 3640);
    // A file takes the plotter sizes too.
    EXPECT_EQ(pdf.papers[1].cx, 5940);
    EXPECT_EQ(pdf.papers[1].cy, 8410);
}

TEST(PaperIds, StandardSizesMapToTheirIdentifiers)
{
    struct Case {
        LONG cx, cy;
        SHORT id;
    } cases[] = {{2100, 2970, 9},  {2970, 2100, 9},   {2970, 4200, 8},  {4200, 5940, 66}, {1480, 2100, 11},
                 {2570, 3640, 12}, {1820, 2570, 13},  {2159, 2794, 1},  {2159, 3556, 5},  {1000, 1000, 0},
                 {0, 2970, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(paper_id_for_size(c.cx, c.cy), c.id) << c.cx << " x " << c.cy;
    EXPECT_EQ(paper_size_for_id(9)->cx, 2100);
    EXPECT_EQ(paper_size_for_id(9)->cy, 2970);
    EXPECT_FALSE(paper_size_for_id(256));
    EXPECT_FALSE(paper_size_for_id(0));
}

TEST(DeviceCapabilities, AnswersTheDriversPapersAndExtents)
{
    DriverGuard guard;
    guard.driver->list = {a4_printer()};
    EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"", DC_PAPERNAMES, nullptr, nullptr), 3);
    std::vector<WCHAR> names(3 * kPaperNameChars);
    ASSERT_EQ(DeviceCapabilitiesW(u"Office", u"", DC_PAPERNAMES, names.data(), nullptr), 3);
    EXPECT_EQ(std::u16string(names.data() + kPaperNameChars), u"JIS B5");
    WORD ids[3] = {};
    ASSERT_EQ(DeviceCapabilitiesW(u"Office", u"", DC_PAPERS, reinterpret_cast<LPWSTR>(ids), nullptr), 3);
    EXPECT_EQ(ids[2], 11);
    POINT sizes[3] = {};
    ASSERT_EQ(DeviceCapabilitiesW(u"Office", u"", DC_PAPERSIZE, reinterpret_cast<LPWSTR>(sizes), nullptr), 3);
    EXPECT_EQ(sizes[1].x, 1820);
    EXPECT_EQ(sizes[1].y, 2570);
    const DWORD max = static_cast<DWORD>(DeviceCapabilitiesW(u"Office", u"", DC_MAXEXTENT, nullptr, nullptr));
    EXPECT_EQ(max & 0xFFFF, 2100u);
    EXPECT_EQ(max >> 16, 2970u);
    const DWORD min = static_cast<DWORD>(DeviceCapabilitiesW(u"Office", u"", DC_MINEXTENT, nullptr, nullptr));
    EXPECT_EQ(min & 0xFFFF, 900u);

    EXPECT_EQ(DeviceCapabilitiesW(u"Nowhere", u"", DC_PAPERS, nullptr, nullptr), -1);
    EXPECT_EQ(DeviceCapabilitiesW(u"Office", u"", 99, nullptr, nullptr), -1);
    EXPECT_EQ(DeviceCapabilitiesW(nullptr, u"", DC_PAPERS, nullptr, nullptr), -1);
}

TEST(DeviceCapabilities, ExtentsComeFromThePapersWhenTheDriverGivesNone)
{
    DriverGuard guard;
    auto p = a4_printer();
    p.min_extent = p.max_extent = {0, 0};
    guard.driver->list = {p};
    const DWORD max = static_cast<DWORD>(DeviceCapabilitiesW(u"Office", u"", DC_MAXEXTENT, nullptr, nullptr));
    EXPECT_EQ(max & 0xFFFF, 2100u);
    EXPECT_EQ(max >> 16, 2970u);
    const DWORD min = static_cast<DWORD>(DeviceCapabilitiesW(u"Office", u"", DC_MINEXTENT, nullptr, nullptr));
    EXPECT_EQ(min & 0xFFFF, 1480u);
    EXPECT_EQ(min >> 16, 2100u);
}
