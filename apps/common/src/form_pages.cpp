/*
 * Draws a project's pages through a view control created just for this and attached to the
 * project. FormControlPages sets it up in order: ViewInit(0), AttachAttr, then Attach. It hands
 * the control to a FormPages object, whose destructor undoes those steps. The host is the same
 * project seen through another interface, and it is optional: without it there is one page and no
 * turning.
 */
#include "form_pages.h"

#include <platform/com/runtime.h>

#include <algorithm>
#include <sysquote/iqsysobj.h>

namespace apps_common {

namespace {

using platform::ComPtr;

class FormPages final : public ProjectPages {
public:
    FormPages(ComPtr<ITablonView> view, ComPtr<IQSysObj> host, ComPtr<ITablonDocument> form,
              ComPtr<ITablonView> showing)
        : view_(std::move(view)), host_(std::move(host)), form_(std::move(form)), showing_(std::move(showing))
    {
        // A failed GetPage leaves 0, which the destructor reads as no page to put back.
        if (host_ && FAILED(host_->GetPage(&saved_page_))) saved_page_ = 0;
        shown_page_ = saved_page_;
    }
    ~FormPages() override
    {
        // Skipped when the host already stands on its first page: saved 2 and last drawn 3 calls
        // SetPage(2), saved 2 and last drawn 2 calls nothing.
        if (host_ && saved_page_ > 0 && shown_page_ != saved_page_) host_->SetPage(saved_page_);
        view_->Detach();
        view_->DetachAttr();
        view_->ViewInit(1);
        // Comes after Detach, so that the pane's view takes the role once this one has let go of
        // the form.
        if (showing_) form_->SetTablonViewSite(showing_.get());
    }

    int PageCount() override
    {
        SHORT count = 1;
        if (!host_ || FAILED(host_->GetPageCount(&count))) count = 1;
        // No host, a failed call and a count of 0 all give one page.
        return std::max<int>(count, 1);
    }
    SIZE PaperSize() override
    {
        LONG w = 0, h = 0;
        view_->get_PaperWidth(&w);
        view_->get_PaperHeight(&h);
        return SIZE{w, h};
    }
    void DrawPage(HDC dc, int page, const RECT& area) override
    {
        // The host is turned to the page drawn (which leaves the project unchanged); the page it
        // showed is put back when the pages go.
        if (host_ && page != shown_page_ && SUCCEEDED(host_->SetPage(static_cast<SHORT>(page))))
            shown_page_ = static_cast<SHORT>(page);
        view_->Draw(dc, area.left, area.top, area.right, area.bottom);
    }

private:
    ComPtr<ITablonView> view_;
    ComPtr<IQSysObj> host_;
    ComPtr<ITablonDocument> form_;
    ComPtr<ITablonView> showing_;
    SHORT saved_page_ = 0;
    // Follows only successful SetPage calls, so DrawPage tries a failed turn again next time.
    SHORT shown_page_ = 0;
};

bool shows(ITablonView* view, IUnknown* project)
{
    ComPtr<IUnknown> held;
    ComPtr<IUnknown> identity;
    // The project may come in as any of its interfaces; its IUnknown is what identifies the
    // object.
    project->QueryInterface(IID_IUnknown, identity.put_void());
    return view && SUCCEEDED(view->get_TablonDocument(held.put())) && held && held.get() == identity.get();
}

}  // namespace

std::unique_ptr<ProjectPages> FormControlPages(IUnknown* project, ITablonView* showing)
{
    if (!project) return nullptr;
    ComPtr<ITablonDocument> form;
    if (FAILED(project->QueryInterface(IID_ITablonDocument, form.put_void())) || !form) return nullptr;
    ComPtr<IQSysObj> host;
    project->QueryInterface(IID_IQSysObj, host.put_void());
    ComPtr<ITablonView> view;
    if (FAILED(CoCreateInstance(kTablonViewClass, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonView, view.put_void())) ||
        !view)
        return nullptr;
    view->ViewInit(0);
    ComPtr<ITablonImpl> settings;
    ComPtr<IUnknown> settings_unknown;
    if (SUCCEEDED(view->QueryInterface(IID_ITablonImpl, settings.put_void())) && settings &&
        SUCCEEDED(settings->QueryInterface(IID_IUnknown, settings_unknown.put_void())))
        view->AttachAttr(settings_unknown.get());
    view->put_CanEdit(0);
    // No FormPages exists yet to undo the set-up, so it is undone here.
    if (FAILED(view->Attach(project))) {
        view->DetachAttr();
        view->ViewInit(1);
        return nullptr;
    }
    ComPtr<ITablonView> site;
    if (showing && shows(showing, project)) site = ComPtr<ITablonView>(showing);
    return std::make_unique<FormPages>(std::move(view), std::move(host), std::move(form), std::move(site));
}

}  // namespace apps_common
