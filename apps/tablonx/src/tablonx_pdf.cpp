// The PDF picture of a form (see tablonx_pdf.h).
#include "tablonx_pdf.h"

#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/gdi/pdf_memory.h>

#include <cstdlib>
#include <filesystem>
#include <tablonpane/itablonview.h>
#include <unistd.h>
#include <vector>

#include <platform/storage/safe_save.h>

#include "program_lock.h"
#include "tablonx_doc.h"

namespace tablonx {

namespace {

// One dot per 0.1 mm: the form's own units are the device's.
constexpr int kPdfDpi = 254;

// A new empty file in the temporary folder, marked as ours (".~pdf.<maker>.tmp"): the file of an
// export that was killed is removed by the next export once its program has ended.
bool make_temp_pdf(std::string& path)
{
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) return false;
    platform::storage::UniqueFd fd;
    return SUCCEEDED(platform::storage::create_owned_temp(folder.string(), "pdf", fd, path));
}

// Draws the control's form as one page on `dc` (a PDF device of the paper's size) and ends the
// document; the control's drawing mode is restored. False when the page or document failed.
bool draw_form_page(ITablonView* control, HDC dc, LONG width, LONG height)
{
    LONG was_drawing = 0;
    control->get_IsDraw(&was_drawing);
    control->put_IsDraw(1);
    bool drawn = false;
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = u"PDF TempFile";
    if (StartDocW(dc, &info) > 0) {
        if (StartPage(dc) > 0) {
            control->Draw(dc, 0, 0, width, height);
            drawn = EndPage(dc) > 0;
        }
        if (EndDoc(dc) <= 0) drawn = false;
    }
    control->put_IsDraw(was_drawing);
    return drawn;
}

bool paper_of(ITablonView* control, LONG& width, LONG& height)
{
    width = height = 0;
    control->get_PaperWidth(&width);
    control->get_PaperHeight(&height);
    return width > 0 && height > 0;
}

}  // namespace

std::u16string PrintFormToPdf(ITablonView* control)
{
    LONG width = 0, height = 0;
    if (!control || !paper_of(control, width, height)) return kPdfExportError;
    std::string path;
    if (!make_temp_pdf(path)) return kPdfCreationError;
    const std::u16string wide = std::filesystem::path(path).u16string();
    // The page has the paper's sides: wider than high is landscape, a square paper portrait.
    bool drawn = false;
    if (HDC dc = platform::CreatePdfDC(wide, width, height, kPdfDpi)) {
        drawn = draw_form_page(control, dc, width, height);
        DeleteDC(dc);
    }
    if (!drawn) {
        ::unlink(path.c_str());
        return kPdfExportError;
    }
    return wide;
}

std::vector<std::uint8_t> PrintFormToPdfBytes(ITablonView* control)
{
    LONG width = 0, height = 0;
    if (!control || !paper_of(control, width, height)) return {};
    std::vector<std::uint8_t> bytes;
    if (HDC dc = platform::CreatePdfMemoryDC(width, height, kPdfDpi)) {
        if (draw_form_page(control, dc, width, height)) bytes = platform::TakePdfBytes(dc);
        DeleteDC(dc);
    }
    return bytes;
}

std::u16string PrintFormToPdf(CTablonXDoc* doc)
{
    if (!doc || !doc->m_pForm) return kPdfExportError;
    return PrintFormToPdf(doc->FirstControl());
}

std::vector<std::uint8_t> BuildViewPdf(CTablonXDoc* doc)
{
    if (!doc || !doc->m_pForm) return {};
    apps_common::GlobalOperation operation;
    if (!operation.entered()) return {};
    return PrintFormToPdfBytes(doc->FirstControl());
}

}  // namespace tablonx
