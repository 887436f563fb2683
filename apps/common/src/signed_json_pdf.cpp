// The PDF rendering of a project through the GDI layer's PDF device context.
#include "signed_json_pdf.h"

#include "form_pages.h"
#include "program_lock.h"

#include <common/base64.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/storage/safe_save.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <utility>

namespace apps_common {

namespace {

constexpr int kPdfDpi = 600;
// A print form never has this many pages; a larger count is a broken answer, not a print job.
constexpr int kMaxPdfPages = 9999;

// Until a program installs its own, a project's pages come from a form view control made for
// the rendering.
ProjectPagesSource& pages_source()
{
    static ProjectPagesSource source = [](IUnknown* project) { return FormControlPages(project); };
    return source;
}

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

}  // namespace

ProjectPagesSource SetProjectPagesSource(ProjectPagesSource source)
{
    return std::exchange(pages_source(), std::move(source));
}

PdfRendering PrintProjectToPdf(IUnknown* project)
{
    PdfRendering out;
    std::unique_ptr<ProjectPages> pages;
    if (project && pages_source()) pages = pages_source()(project);
    if (!pages) {
        out.error = kPdfExportError;
        return out;
    }
    std::string path;
    if (!make_temp_pdf(path)) {
        out.error = kPdfCreationError;
        return out;
    }
    const std::u16string wide = std::filesystem::path(path).u16string();
    auto fail = [&](HRESULT hr) {
        ::unlink(path.c_str());
        out.status = hr;
        out.error = kPdfExportError;
        return out;
    };
    const SIZE paper = pages->PaperSize();
    if (paper.cx <= 0 || paper.cy <= 0) return fail(E_FAIL);
    HDC dc = platform::CreatePdfDC(wide, paper.cx, paper.cy, kPdfDpi);
    if (!dc) return fail(E_FAIL);
    const RECT area{0, 0, static_cast<LONG>(static_cast<long long>(paper.cx) * kPdfDpi / 254),
                    static_cast<LONG>(static_cast<long long>(paper.cy) * kPdfDpi / 254)};
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = u"PDF TempFile";
    info.lpszOutput = wide.c_str();
    bool drawn = false;
    if (StartDocW(dc, &info) > 0) {
        const int count = std::clamp(pages->PageCount(), 1, kMaxPdfPages);
        drawn = true;
        for (int page = 1; page <= count && drawn; ++page) {
            if (StartPage(dc) <= 0) {
                drawn = false;
                break;
            }
            pages->DrawPage(dc, page, area);
            drawn = EndPage(dc) > 0;
        }
        if (EndDoc(dc) <= 0) drawn = false;
    }
    DeleteDC(dc);
    if (!drawn) return fail(E_FAIL);
    out.status = S_OK;
    out.path = wide;
    return out;
}

std::string BuildViewPdfBase64(IUnknown* project)
{
    // A page drawer may pump messages: whatever whole operation arrives meanwhile (another
    // rendering, a web request, an undo) waits its turn instead of running inside this one, and
    // this rendering does not start inside another.
    if (!project) return {};
    GlobalOperation operation;
    if (!operation.entered()) return {};
    const PdfRendering pdf = PrintProjectToPdf(project);
    if (FAILED(pdf.status)) return {};
    const std::filesystem::path file(pdf.path);
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.bad()) text = common::Base64Encode(bytes);
        }
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return text;
}

}  // namespace apps_common
