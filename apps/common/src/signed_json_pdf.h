#pragma once
// The printable rendering of a project that travels in the signed JSON file: every page of the
// project's print form drawn into a PDF file, read back as Base64 text.
#include <platform/com/unknown.h>
#include <platform/gdi/types.h>

#include <functional>
#include <memory>
#include <string>

namespace apps_common {

// The pages of a project as its print form draws them.
class ProjectPages {
public:
    virtual ~ProjectPages() = default;
    // The number of pages (at least 1 is printed).
    virtual int PageCount() = 0;
    // The paper's width and height in 0.1 mm; the longer side decides the orientation.
    virtual SIZE PaperSize() = 0;
    // Draws page `page` (from 1) into the device context over `area` (device pixels).
    virtual void DrawPage(HDC dc, int page, const RECT& area) = 0;
};

// What hands out the pages of a project; it answers null when nothing can draw them (no print
// form, no form view control). The first source is FormControlPages (form_pages.h).
using ProjectPagesSource = std::function<std::unique_ptr<ProjectPages>(IUnknown* project)>;
// Installs the source (an empty one: nothing draws pages) and answers the one it replaced.
ProjectPagesSource SetProjectPagesSource(ProjectPagesSource source);

// The error texts of a rendering that made no file.
inline constexpr char16_t kPdfCreationError[] = u"PDF creation error";  // no temporary file
inline constexpr char16_t kPdfExportError[] = u"PDF export error";      // nothing to draw, no PDF device

struct PdfRendering {
    HRESULT status = E_FAIL;
    std::u16string path;  // the rendered file when status succeeded (the caller deletes it)
    std::u16string error; // one of the texts above otherwise
};

// Renders every page of the project into a new temporary file of ours (".~pdf.*.tmp") in the temporary
// folder. A failed rendering leaves no file behind.
PdfRendering PrintProjectToPdf(IUnknown* project);

// The Base64 text of the project's PDF rendering, empty when it failed. The temporary file is
// deleted. It runs as one whole operation of g_csGlobal: asked for while another runs (entered
// again from a nested message loop), or before start-up made the section usable, it answers
// empty text.
std::string BuildViewPdfBase64(IUnknown* project);

}  // namespace apps_common

#include "apps_common.h"
