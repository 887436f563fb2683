// The PDF picture of a form (see tablonx_pdf.h).
#include "tablonx_pdf.h"

#include <common/base64.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tablonpane/itablonview.h>
#include <unistd.h>
#include <vector>

#include "program_lock.h"
#include "tablonx_doc.h"

namespace tablonx {

namespace {

// One dot per 0.1 mm: the form's own units are the device's.
constexpr int kPdfDpi = 254;

bool make_temp_pdf(std::string& path)
{
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) return false;
    std::string pattern = (folder / "pdfXXXXXX.tmp").string();
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0) return false;
    ::close(fd);
    path = std::move(pattern);
    return true;
}

bool is_error(const std::u16string& answer)
{
    return answer == kPdfCreationError || answer == kPdfExportError;
}

}  // namespace

std::u16string PrintFormToPdf(ITablonView* control)
{
    if (!control) return kPdfExportError;
    LONG width = 0, height = 0;
    control->get_PaperWidth(&width);
    control->get_PaperHeight(&height);
    if (width <= 0 || height <= 0) return kPdfExportError;
    std::string path;
    if (!make_temp_pdf(path)) return kPdfCreationError;
    const std::u16string wide = std::filesystem::path(path).u16string();

    LONG was_drawing = 0;
    control->get_IsDraw(&was_drawing);
    control->put_IsDraw(1);
    // The page has the paper's sides: wider than high is landscape, a square paper portrait.
    bool drawn = false;
    if (HDC dc = platform::CreatePdfDC(wide, width, height, kPdfDpi)) {
        DOCINFOW info{};
        info.cbSize = sizeof info;
        info.lpszDocName = u"PDF TempFile";
        info.lpszOutput = wide.c_str();
        if (StartDocW(dc, &info) > 0) {
            if (StartPage(dc) > 0) {
                control->Draw(dc, 0, 0, width, height);
                drawn = EndPage(dc) > 0;
            }
            if (EndDoc(dc) <= 0) drawn = false;
        }
        DeleteDC(dc);
    }
    control->put_IsDraw(was_drawing);
    if (!drawn) {
        ::unlink(path.c_str());
        return kPdfExportError;
    }
    return wide;
}

std::u16string PrintFormToPdf(CTablonXDoc* doc)
{
    if (!doc || !doc->m_pForm) return kPdfExportError;
    return PrintFormToPdf(doc->FirstControl());
}

std::string BuildViewPdfBase64(CTablonXDoc* doc)
{
    if (!doc || !doc->m_pForm) return {};
    apps_common::GlobalOperation operation;
    if (!operation.entered()) return {};
    const std::u16string answer = PrintFormToPdf(doc);
    if (is_error(answer)) return {};
    const std::filesystem::path file(answer);
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                                  std::istreambuf_iterator<char>());
            if (!in.bad()) text = common::Base64Encode(bytes);
        }
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return text;
}

}  // namespace tablonx
