// The printer list, the standard paper sizes, the printer blocks and the driver queries.
#include <platform/print/print.h>

#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace platform::print {
namespace {

// Guards the driver and the remembered list below. It is not recursive, so code that holds it must
// not call current_driver(), which locks it as well.
std::mutex g_mutex;
std::shared_ptr<Driver> g_driver;  // null: the print system's
// The last list of a driver that may be remembered, already completed by printers().
std::shared_ptr<Driver> g_listed_by;
std::optional<std::vector<Printer>> g_listed;
unsigned g_forgotten = 0;  // how often the list was forgotten: an answer asked before is stale

// Capacity counts the terminator and must be at least 1, since capacity - 1 would wrap at 0. A
// longer name is cut: 40 characters in a field of 32 leave 31 and a null. The rest of the field is
// zeroed.
void copy_name(WCHAR* out, std::size_t capacity, std::u16string_view name)
{
    const std::size_t n = std::min(name.size(), capacity - 1);
    std::copy_n(name.data(), n, out);
    std::fill(out + n, out + capacity, u'\0');
}

// Prefers A4 wherever it stands in the list, then the first paper. The pointer leads into
// printer.papers and lasts no longer than that vector; it is null when the printer has no papers.
const Paper* default_paper(const Printer& printer)
{
    for (const Paper& p : printer.papers)
        if (p.id == DMPAPER_A4) return &p;
    return printer.papers.empty() ? nullptr : &printer.papers.front();
}

}  // namespace

std::shared_ptr<Driver> current_driver()
{
    std::lock_guard lock(g_mutex);
    return g_driver ? g_driver : system_driver();
}

// A null driver brings back the print system's own. Raising the count keeps a printers() call that
// is still waiting for the old driver from storing its answer afterwards.
void set_driver(std::shared_ptr<Driver> driver)
{
    std::lock_guard lock(g_mutex);
    g_driver = std::move(driver);
    g_listed.reset();
    g_listed_by.reset();
    ++g_forgotten;
}

void forget_printers()
{
    std::lock_guard lock(g_mutex);
    g_listed.reset();
    g_listed_by.reset();
    ++g_forgotten;
}

Printer pdf_printer()
{
    Printer p;
    p.name = std::u16string(kPdfPrinterName);
    p.port = u"FILE:";
    p.pdf = true;
    // A file has no largest paper: the plotter sizes A0 and A1 too, which have no paper
    // identifier of their own and are numbered as a driver numbers its papers, from 256 on.
    p.papers.push_back({u"A0", DMPAPER_USER, 8410, 11890});
    p.papers.push_back({u"A1", DMPAPER_USER + 1, 5940, 8410});
    const SHORT ids[] = {DMPAPER_A2, DMPAPER_A3, DMPAPER_A4, DMPAPER_A5, DMPAPER_B4, DMPAPER_B5, DMPAPER_LETTER,
                         DMPAPER_LEGAL};
    const char16_t* names[] = {u"A2", u"A3", u"A4", u"A5", u"JIS B4", u"JIS B5", u"Letter", u"Legal"};
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        // Dereferenced unchecked, so an identifier added to ids must be one paper_size_for_id()
        // knows, with its name at the same index in names.
        const SIZE s = *paper_size_for_id(ids[i]);
        p.papers.push_back({names[i], ids[i], s.cx, s.cy});
    }
    // Set here because printers() adds this printer after its loop that fills in missing extents.
    // In 0.1 mm, the largest is A0, 841 x 1189 mm.
    p.min_extent = {1, 1};
    p.max_extent = {8410, 11890};
    return p;
}

std::vector<Printer> printers()
{
    const std::shared_ptr<Driver> driver = current_driver();
    const bool remember = driver->list_may_be_remembered();
    unsigned forgotten = 0;
    if (remember) {
        std::lock_guard lock(g_mutex);
        // The driver was fetched under an earlier lock and may have been replaced since, so the
        // list must also come from this very driver. Callers get a copy they may change.
        if (g_listed && g_listed_by == driver) return *g_listed;
        forgotten = g_forgotten;
    }
    // Asked without the lock, so a slow driver does not hold up other threads. Two threads may
    // both ask; the count read above decides whether an answer is kept.
    std::vector<Printer> list = driver->printers();
    // Printers are looked up by name, so one without a name or with the built-in printer's name is
    // dropped; the latter would hide the built-in one, which is added last.
    std::erase_if(list, [](const Printer& p) { return p.name.empty() || p.name == kPdfPrinterName; });
    bool has_default = false;
    for (Printer& p : list) {
        // The first default wins: flags yes, no, yes become yes, no, no.
        if (has_default) p.is_default = false;
        has_default = has_default || p.is_default;
        if (p.min_extent.cx <= 0 || p.max_extent.cx <= 0) {
            // Drivers that report no extents accept their own papers.
            for (const Paper& paper : p.papers) {
                // Short side first, so a paper listed in landscape counts like a portrait one. A
                // minimum of 0 or less means not set yet. A4 (2100 x 2970) and A5 (1480 x 2100)
                // give 1480 x 2100 to 2100 x 2970.
                const LONG w = std::min(paper.cx, paper.cy), h = std::max(paper.cx, paper.cy);
                if (p.min_extent.cx <= 0 || w < p.min_extent.cx) p.min_extent.cx = w;
                if (p.min_extent.cy <= 0 || h < p.min_extent.cy) p.min_extent.cy = h;
                p.max_extent.cx = std::max(p.max_extent.cx, w);
                p.max_extent.cy = std::max(p.max_extent.cy, h);
            }
        }
    }
    if (driver->offers_pdf_printer()) {
        Printer pdf = pdf_printer();
        pdf.is_default = !has_default;
        list.push_back(std::move(pdf));
    }
    if (remember) {
        std::lock_guard lock(g_mutex);
        // An answer asked before the list was forgotten or the driver replaced is not kept.
        if (forgotten == g_forgotten) {
            g_listed = list;
            g_listed_by = driver;
        }
    }
    return list;
}

std::optional<Printer> find_printer(std::u16string_view name)
{
    // Moving out is harmless to the remembered list, because the loop runs over this call's own
    // copy.
    for (Printer& p : printers())
        if (p.name == name) return std::move(p);
    return std::nullopt;
}

// Empty only when the driver marks no default and offers no PDF printer, which otherwise steps in.
std::optional<Printer> default_printer()
{
    for (Printer& p : printers())
        if (p.is_default) return std::move(p);
    return std::nullopt;
}

SHORT paper_id_for_size(LONG cx, LONG cy)
{
    if (cx <= 0 || cy <= 0) return 0;
    // The sides are sorted, so 2970 x 2100 is A4 as well. The fuzzy match accepts small
    // deviations, such as sizes rounded through points. A result of 0 tells read_media() to number
    // the paper itself.
    const QPageSize size(QSizeF(std::min(cx, cy) / 10.0, std::max(cx, cy) / 10.0), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    if (size.id() == QPageSize::Custom) return 0;
    return static_cast<SHORT>(size.windowsId());
}

std::optional<SIZE> paper_size_for_id(SHORT id)
{
    // From DMPAPER_USER on, numbers are given per printer, so they have no size of their own; look
    // those up in the printer's papers.
    if (id <= 0 || id >= DMPAPER_USER) return std::nullopt;
    const QPageSize::PageSizeId qt = QPageSize::id(id);
    if (qt == QPageSize::Custom) return std::nullopt;
    const QSizeF mm = QPageSize::size(qt, QPageSize::Millimeter);
    return SIZE{static_cast<LONG>(std::lround(mm.width() * 10)), static_cast<LONG>(std::lround(mm.height() * 10))};
}

// Offsets count UTF-16 units from the start of the block, not bytes. Texts of 8, 6 and 5
// characters after the 4-unit header start at 4, 13 and 20, and the block takes 26 units. The
// caller frees the block.
HGLOBAL make_devnames(const Printer& printer, bool as_default)
{
    const std::u16string* parts[] = {&printer.driver, &printer.name, &printer.port};
    std::size_t chars = sizeof(DEVNAMES) / 2;
    for (const auto* s : parts)
        chars += s->size() + 1;
    // The offsets are WORDs, so a longer block could not be addressed.
    if (chars > 0xFFFF) return nullptr;
    HGLOBAL h = GlobalAlloc(GHND, chars * 2);
    if (!h) return nullptr;
    auto* dn = static_cast<DEVNAMES*>(GlobalLock(h));
    auto* text = reinterpret_cast<char16_t*>(dn);
    WORD at = sizeof(DEVNAMES) / 2;
    WORD* offsets[] = {&dn->wDriverOffset, &dn->wDeviceOffset, &dn->wOutputOffset};
    for (int i = 0; i < 3; ++i) {
        *offsets[i] = at;
        std::copy(parts[i]->begin(), parts[i]->end(), text + at);
        text[at + parts[i]->size()] = u'\0';
        at = static_cast<WORD>(at + parts[i]->size() + 1);
    }
    dn->wDefault = as_default ? DN_DEFAULTPRN : 0;
    GlobalUnlock(h);
    return h;
}

HGLOBAL make_devmode(const Printer& printer)
{
    HGLOBAL h = GlobalAlloc(GHND, sizeof(DEVMODEW));
    if (!h) return nullptr;
    auto* dm = static_cast<DEVMODEW*>(GlobalLock(h));
    copy_name(dm->dmDeviceName, CCHDEVICENAME, printer.name);
    dm->dmSpecVersion = DMSPEC_VERSION;
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_FORMNAME;
    dm->dmOrientation = DMORIENT_PORTRAIT;
    dm->dmCopies = 1;
    const Paper* paper = default_paper(printer);
    // Declared outside the condition because paper may point to it until the end of the function.
    const Paper a4{u"A4", DMPAPER_A4, 2100, 2970};
    if (!paper) paper = &a4;
    dm->dmPaperSize = paper->id;
    // The field is a SHORT in 0.1 mm, so sides beyond 3276.7 mm are held at that limit.
    dm->dmPaperWidth = static_cast<SHORT>(std::clamp<LONG>(paper->cx, 0, 0x7FFF));
    dm->dmPaperLength = static_cast<SHORT>(std::clamp<LONG>(paper->cy, 0, 0x7FFF));
    copy_name(dm->dmFormName, CCHFORMNAME, paper->name);
    dm->dmPrintQuality = static_cast<SHORT>(printer.dpi);
    GlobalUnlock(h);
    return h;
}

bool default_printer_blocks(HGLOBAL* devnames, HGLOBAL* devmode)
{
    const std::optional<Printer> p = default_printer();
    if (!p) return false;
    // Both blocks must exist before either is handed over; on failure the caller's handles stay
    // untouched.
    GlobalMemory names(make_devnames(*p, true));
    GlobalMemory mode(make_devmode(*p));
    if (!names || !mode) return false;
    *devnames = names.release();
    *devmode = mode.release();
    return true;
}

std::optional<Names> read_devnames(HGLOBAL devnames)
{
    if (!devnames) return std::nullopt;
    const SIZE_T bytes = GlobalSize(devnames);
    if (bytes < sizeof(DEVNAMES)) return std::nullopt;
    const auto* dn = static_cast<const DEVNAMES*>(GlobalLock(devnames));
    const auto* text = reinterpret_cast<const char16_t*>(dn);
    const std::size_t chars = bytes / 2;
    // The offsets come from the block itself, so each must lie behind the header and inside the
    // block, and its text must end before the block does. The text is copied, so it outlives the
    // unlock below.
    auto at = [&](WORD offset, std::u16string& out) {
        if (offset < sizeof(DEVNAMES) / 2 || offset >= chars) return false;
        const char16_t* end = std::find(text + offset, text + chars, u'\0');
        if (end == text + chars) return false;
        out.assign(text + offset, end);
        return true;
    };
    Names names;
    names.flags = dn->wDefault;
    const bool ok =
        at(dn->wDriverOffset, names.driver) && at(dn->wDeviceOffset, names.device) && at(dn->wOutputOffset, names.port);
    GlobalUnlock(devnames);
    if (!ok) return std::nullopt;
    return names;
}

}  // namespace platform::print

// With a null output the list queries only return the count, from which the caller sizes its
// buffer. They all follow the order of papers, so index i means the same paper in each. Failures,
// exceptions included, give -1.
int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR /*port*/, WORD capability, LPWSTR output, const DEVMODEW* /*devmode*/)
try {
    using namespace platform::print;
    if (!device) return -1;
    const std::optional<Printer> printer = find_printer(std::u16string_view(device));
    if (!printer) return -1;
    const auto& papers = printer->papers;
    const int n = static_cast<int>(papers.size());
    switch (capability) {
    case DC_PAPERNAMES:
        if (output)
            for (int i = 0; i < n; ++i) {
                WCHAR* slot = output + static_cast<std::size_t>(i) * kPaperNameChars;
                const std::u16string& name = papers[static_cast<std::size_t>(i)].name;
                // A name that fills its slot has no terminator, so readers must stop at
                // kPaperNameChars.
                const std::size_t len = std::min<std::size_t>(name.size(), kPaperNameChars);
                std::fill_n(slot, kPaperNameChars, u'\0');
                std::copy_n(name.data(), len, slot);
            }
        return n;
    case DC_PAPERS:
        if (output)
            for (int i = 0; i < n; ++i) {
                const WORD id = static_cast<WORD>(papers[static_cast<std::size_t>(i)].id);
                std::memcpy(reinterpret_cast<char*>(output) + 2 * i, &id, 2);
            }
        return n;
    case DC_PAPERSIZE:
        if (output)
            for (int i = 0; i < n; ++i) {
                const POINT pt{papers[static_cast<std::size_t>(i)].cx, papers[static_cast<std::size_t>(i)].cy};
                std::memcpy(reinterpret_cast<char*>(output) + sizeof(POINT) * static_cast<std::size_t>(i), &pt,
                            sizeof pt);
            }
        return n;
    case DC_MINEXTENT:
    case DC_MAXEXTENT: {
        const SIZE s = capability == DC_MINEXTENT ? printer->min_extent : printer->max_extent;
        // Height goes in the high word, width in the low one: 2100 x 2970 becomes 0x0B9A0834.
        const DWORD packed = (static_cast<DWORD>(std::clamp<LONG>(s.cy, 0, 0xFFFF)) << 16) |
                             static_cast<DWORD>(std::clamp<LONG>(s.cx, 0, 0xFFFF));
        return static_cast<int>(packed);
    }
    default:
        return -1;
    }
} catch (...) {
    return -1;
}
