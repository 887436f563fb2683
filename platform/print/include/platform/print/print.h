#pragma once
// Printers: the printer blocks (DEVMODEW, DEVNAMES) in their documented layouts, the driver
// queries (DeviceCapabilitiesW), printer device contexts (CreateDCW) and the abort procedure.
//
// Printers come from a driver: by default the print system (CUPS, through libcups; CUPS_SERVER
// names another server), and in tests a scripted one. A built-in PDF printer is always listed;
// it is the default printer when the driver names none.
#include <platform/com/global.h>
#include <platform/com/types.h>
#include <platform/gdi/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int CCHDEVICENAME = 32;
inline constexpr int CCHFORMNAME = 32;

// The printer settings block. Sizes are in 0.1 mm; the driver's private bytes (dmDriverExtra of
// them) follow the public part.
struct DEVMODEW {
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    SHORT dmOrientation;
    SHORT dmPaperSize;
    SHORT dmPaperLength;
    SHORT dmPaperWidth;
    SHORT dmScale;
    SHORT dmCopies;
    SHORT dmDefaultSource;
    SHORT dmPrintQuality;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    WCHAR dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
static_assert(sizeof(DEVMODEW) == 220);
using DEVMODE = DEVMODEW;
using LPDEVMODEW = DEVMODEW*;

// Driver, device and output port names: offsets in characters from the start of the block to
// NUL-terminated UTF-16 strings that follow it.
struct DEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};
inline constexpr WORD DN_DEFAULTPRN = 0x0001;

inline constexpr DWORD DM_ORIENTATION = 0x00000001, DM_PAPERSIZE = 0x00000002, DM_PAPERLENGTH = 0x00000004,
                       DM_PAPERWIDTH = 0x00000008, DM_COPIES = 0x00000100, DM_FORMNAME = 0x00010000;
inline constexpr SHORT DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2;
inline constexpr SHORT DMPAPER_LETTER = 1, DMPAPER_LEGAL = 5, DMPAPER_A3 = 8, DMPAPER_A4 = 9, DMPAPER_A5 = 11,
                       DMPAPER_B4 = 12, DMPAPER_B5 = 13, DMPAPER_A2 = 66, DMPAPER_USER = 256;
inline constexpr WORD DMSPEC_VERSION = 0x0401;

// DeviceCapabilitiesW queries.
inline constexpr WORD DC_PAPERS = 2, DC_PAPERSIZE = 3, DC_MINEXTENT = 4, DC_MAXEXTENT = 5, DC_PAPERNAMES = 16;
inline constexpr int kPaperNameChars = 64;  // each DC_PAPERNAMES entry

// Answers the capability for the named printer (the port is not needed to find it): a count,
// with `output` filled when given (papers: 64-character names, 16-bit identifiers, POINT sizes
// in 0.1 mm), or for the extents the size packed as width in the low and height in the high
// word. -1 for an unknown printer or query.
int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output, const DEVMODEW* devmode);

// A device context: "DISPLAY" gives a screen-compatible context; any other driver name (the
// suite passes "WINSPOOL") a printer context for `device` laid out by `devmode` (paper,
// orientation; the printer's defaults without one). Its document goes to the printer when
// EndDoc closes it, and AbortDoc drops it. The built-in PDF printer writes DOCINFOW's
// lpszOutput, or asks the user for a file (Cancel fails StartDoc). Null for an unknown printer.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devmode);

// The abort procedure of a printer context: asked before a finished document is handed to the
// printer, which it drops when the procedure answers FALSE. Nonzero when it was installed.
using ABORTPROC = BOOL (*)(HDC hdc, int error);
int SetAbortProc(HDC hdc, ABORTPROC proc);

namespace platform::print {

// One paper of a printer, its size in 0.1 mm as the driver reports it (usually portrait).
struct Paper {
    std::u16string name;
    SHORT id = 0;  // paper identifier (DMPAPER_...)
    LONG cx = 0, cy = 0;
};

struct Printer {
    std::u16string name;
    std::u16string port;
    std::u16string driver = u"winspool";
    bool is_default = false;
    bool pdf = false;            // the built-in PDF printer
    std::vector<Paper> papers;   // in the driver's order
    SIZE min_extent{0, 0};       // 0.1 mm; from the papers when the driver reports none
    SIZE max_extent{0, 0};
    SIZE offset{0, 0};           // unprintable left and top margins, 0.1 mm
    int dpi = 600;
};

// What the suite asks of a print system. Tests put in a scripted driver.
class Driver {
public:
    virtual ~Driver() = default;
    virtual std::vector<Printer> printers() = 0;
    // Whether the built-in PDF printer is offered beside this driver's printers.
    virtual bool offers_pdf_printer() const { return true; }
    // Whether the list may be remembered between questions: asking a print system goes over a
    // connection each time, and nothing tells the suite when its printers change.
    virtual bool list_may_be_remembered() const { return false; }
    // Hands a finished PDF document to the printer, to be printed on the named paper (one of
    // the printer's papers, or "Custom.<w>x<h>mm"). False (and the reason in `error`) on failure.
    virtual bool submit(const Printer& printer, const std::u16string& pdf_path, const std::u16string& title,
                        const std::u16string& media, int copies, std::u16string& error) = 0;
};

// The print system's driver (CUPS).
std::shared_ptr<Driver> system_driver();
// Replaces the driver for the process; null brings back the print system's.
void set_driver(std::shared_ptr<Driver> driver);
std::shared_ptr<Driver> current_driver();

// The name of the built-in PDF printer and its papers (A2 to A5, JIS B4 and B5, Letter, Legal,
// without margins).
inline constexpr std::u16string_view kPdfPrinterName = u"PDF 出力";
Printer pdf_printer();

// Every printer: the driver's, then the PDF printer. Exactly one is the default. A driver that
// allows it is asked once, and later questions (the lookups below, the driver queries, printer
// contexts) are answered from what it said until forget_printers(), which the print and
// page-setup dialogs call so that they show the print system as it is now.
std::vector<Printer> printers();
void forget_printers();
std::optional<Printer> find_printer(std::u16string_view name);
std::optional<Printer> default_printer();

// The paper identifier of a size (0.1 mm, either orientation) when it is a standard paper
// size, else 0; and the size of a standard identifier.
SHORT paper_id_for_size(LONG cx, LONG cy);
std::optional<SIZE> paper_size_for_id(SHORT id);

// The printer blocks of a printer in movable global memory: DEVNAMES (with DN_DEFAULTPRN when
// `as_default`) and a DEVMODE on its default paper (A4 when it has one), portrait, one copy.
HGLOBAL make_devnames(const Printer& printer, bool as_default);
HGLOBAL make_devmode(const Printer& printer);
// The system's default printer as the print dialog's return-default mode answers it: false when
// there is no printer at all.
bool default_printer_blocks(HGLOBAL* devnames, HGLOBAL* devmode);

// The three names of a DEVNAMES block (empty when the block is malformed).
struct Names {
    std::u16string driver, device, port;
    WORD flags = 0;
};
std::optional<Names> read_devnames(HGLOBAL devnames);

}  // namespace platform::print
