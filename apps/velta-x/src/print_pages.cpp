#include "print_pages.h"

#include <platform/frame/app.h>
#include <platform/frame/print_preview.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/gdi/owner.h>
#include <platform/gdi/pdf_memory.h>
#include <platform/text/number.h>

#include <memory>

#include "form_pages.h"
#include "main_frame.h"

namespace veltax {

namespace {

constexpr char16_t kPreviewTitle[] = u"印刷プレビュー";

CMainFrame* running_main_frame()
{
    platform::frame::Application* app = platform::frame::Application::current();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

// The print-form pane's control, null when the frame has none.
platform::ComPtr<ITablonView> form_pane_control()
{
    platform::ComPtr<ITablonView> view;
    CMainFrame* frame = running_main_frame();
    if (!frame || !frame->m_paneLinks.form) return view;
    if (platform::ComPtr<IUnknown> control = frame->m_paneLinks.form->Control())
        control->QueryInterface(IID_ITablonView, view.put_void());
    return view;
}

}  // namespace

void InstallProjectPagesSource()
{
    SetProjectPagesSource([](IUnknown* project) {
        const platform::ComPtr<ITablonView> pane = form_pane_control();
        return FormControlPages(project, pane.get());
    });
}

bool RunPrintPreview(IUnknown* project, HWND owner)
{
    std::unique_ptr<ProjectPages> pages = FormControlPages(project, form_pane_control().get());
    if (!pages) return false;
    platform::frame::PreviewPages shown;
    shown.count = pages->PageCount();
    shown.paper = pages->PaperSize();
    ProjectPages* drawer = pages.get();
    // Each page is recorded against a printer-like context of the form's paper, so that the form
    // draws it as the print job does, and the recording is played over the page's area.
    constexpr int kRecordingDpi = 300;
    // The context keeps its document in memory: no document starts on it, and no file is named.
    auto reference = std::make_shared<platform::GdiOwner<HDC>>(
        platform::CreatePdfMemoryDC(shown.paper.cx, shown.paper.cy, kRecordingDpi));
    if (!*reference) return false;
    shown.draw = [drawer, reference, paper = shown.paper](HDC dc, int page, const RECT& area) {
        const RECT bounds{0, 0, paper.cx * 10, paper.cy * 10};  // 0.01 mm
        HDC recording = CreateEnhMetaFileW(reference->get(), nullptr, &bounds, nullptr);
        if (!recording) return;
        const RECT sheet{0, 0, MulDiv(paper.cx, kRecordingDpi, 254), MulDiv(paper.cy, kRecordingDpi, 254)};
        drawer->DrawPage(recording, page, sheet);
        platform::GdiOwner<HENHMETAFILE> picture(CloseEnhMetaFile(recording));
        if (picture) PlayEnhMetaFile(dc, picture.get(), &area);
    };
    platform::frame::PrintPreview preview(kPreviewTitle, std::move(shown));
    return preview.DoModal(owner) == platform::frame::kPreviewPrint;
}

}  // namespace veltax
