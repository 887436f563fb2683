#include "print_pages.h"

#include <platform/frame/print_preview.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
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
    // The form draws a page as a printed sheet: into a picture of the page, played over the area.
    shown.draw = [drawer, paper = shown.paper](HDC dc, int page, const RECT& area) {
        const RECT bounds{0, 0, paper.cx * 10, paper.cy * 10};  // 0.01 mm
        HDC recording = CreateEnhMetaFileW(dc, nullptr, &bounds, nullptr);
        if (!recording) return;
        // The page fills the picture's frame, in the pixels of the window's resolution.
        const RECT frame{0, 0, MulDiv(paper.cx, GetDeviceCaps(dc, LOGPIXELSX), 254),
                         MulDiv(paper.cy, GetDeviceCaps(dc, LOGPIXELSY), 254)};
        drawer->DrawPage(recording, page, frame);
        platform::GdiOwner<HENHMETAFILE> picture(CloseEnhMetaFile(recording));
        if (picture) PlayEnhMetaFile(dc, picture.get(), &area);
    };
    platform::frame::PrintPreview preview(kPreviewTitle, std::move(shown));
    return preview.DoModal(owner) == platform::frame::kPreviewPrint;
}

}  // namespace veltax
