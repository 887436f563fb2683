#include <platform/com/memory.h>
#include <platform/ui/capture.h>
#include <platform/ui/pagehost.h>

#include <QFont>
#include <QResizeEvent>

#include <cstring>

#include "internal.h"

namespace platform::ui {

namespace {

LPOLESTR task_copy(const std::u16string& s)
{
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(OLECHAR)));
    if (!p) return nullptr;
    std::memcpy(p, s.c_str(), (s.size() + 1) * sizeof(OLECHAR));
    return p;
}

}  // namespace

PropertyPageBase::PropertyPageBase(DialogTemplate tmpl, std::u16string title, std::u16string doc_string)
    : Dialog(std::move(tmpl)), title_(std::move(title)), doc_(std::move(doc_string))
{}

PropertyPageBase::~PropertyPageBase() = default;

void PropertyPageBase::SetDirty(bool dirty)
{
    if (dirty == dirty_) return;
    dirty_ = dirty;
    if (site_) site_->OnStatusChange(dirty ? PROPPAGESTATUS_DIRTY : PROPPAGESTATUS_CLEAN);
}

HRESULT PropertyPageBase::OnApply()
{
    return S_OK;
}
HRESULT PropertyPageBase::OnHelp(LPCOLESTR)
{
    return E_NOTIMPL;
}
HRESULT PropertyPageBase::OnTranslateAccelerator(MSG*)
{
    return S_FALSE;
}
void PropertyPageBase::OnObjectsChanged() {}

bool PropertyPageBase::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT&)
{
    if (msg == WM_STYLECHANGING && static_cast<int>(wp) == GWL_EXSTYLE && lp)
        reinterpret_cast<STYLESTRUCT*>(lp)->styleNew |= WS_EX_CONTROLPARENT;
    return false;
}

HRESULT PropertyPageBase::page_set_site(IPropertyPageSite* site)
{
    if (site && site_) return E_UNEXPECTED;
    site_ = ComPtr<IPropertyPageSite>::borrow(site);
    return S_OK;
}

HRESULT PropertyPageBase::page_activate(HWND parent, LPCRECT rect, BOOL)
{
    if (IsWindow(hwnd())) return E_UNEXPECTED;
    if (!IsWindow(parent)) return E_INVALIDARG;
    HWND h = Create(parent, true);
    if (!h) return E_FAIL;
    SetWindowLongPtr(h, GWL_EXSTYLE, GetWindowLongPtr(h, GWL_EXSTYLE));
    if (rect) MoveWindow(h, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

HRESULT PropertyPageBase::page_deactivate()
{
    if (!IsWindow(hwnd())) return E_UNEXPECTED;
    DestroyWindow();
    return S_OK;
}

HRESULT PropertyPageBase::page_info(PROPPAGEINFO* info)
{
    if (!info) return E_POINTER;
    std::memset(info, 0, sizeof *info);
    info->cb = sizeof(PROPPAGEINFO);
    info->pszTitle = task_copy(title_);
    info->pszDocString = doc_.empty() ? nullptr : task_copy(doc_);
    const SIZE s = pixel_size();
    info->size = s;
    if (!info->pszTitle) return E_OUTOFMEMORY;
    return S_OK;
}

HRESULT PropertyPageBase::page_set_objects(ULONG count, IUnknown** objects)
{
    if (count > 0 && !objects) return E_POINTER;
    std::vector<ComPtr<IUnknown>> list;
    list.reserve(count);
    for (ULONG i = 0; i < count; ++i)
        if (objects[i]) list.push_back(ComPtr<IUnknown>::borrow(objects[i]));
    objects_.swap(list);
    OnObjectsChanged();
    return S_OK;
}

HRESULT PropertyPageBase::page_show(UINT cmd)
{
    if (!IsWindow(hwnd())) return E_UNEXPECTED;
    ShowWindow(hwnd(), static_cast<int>(cmd));
    return S_OK;
}

HRESULT PropertyPageBase::page_move(LPCRECT rect)
{
    if (!rect) return E_POINTER;
    if (!IsWindow(hwnd())) return E_UNEXPECTED;
    MoveWindow(hwnd(), rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

HRESULT PropertyPageBase::page_is_dirty()
{
    return dirty_ ? S_OK : S_FALSE;
}

HRESULT PropertyPageBase::page_apply()
{
    if (!dirty_) return S_OK;
    const HRESULT hr = OnApply();
    if (hr == S_OK) SetDirty(false);
    return hr;
}

// ---- host ----

class PropertyPageHost::Site : public ComObject<PropertyPageHost::Site, IPropertyPageSite> {
public:
    PropertyPageHost* host = nullptr;
    HRESULT OnStatusChange(DWORD flags) override
    {
        if (host) host->status_changed(flags);
        return S_OK;
    }
    HRESULT GetLocaleID(LCID* id) override
    {
        if (!id) return E_POINTER;
        *id = host ? host->locale : 0x0411;
        return S_OK;
    }
    HRESULT GetPageContainer(IUnknown** unk) override
    {
        if (unk) *unk = nullptr;
        return E_NOTIMPL;
    }
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }
};

PropertyPageHost::PropertyPageHost(QWidget* parent) : QWidget(parent)
{
    auto site = Site::make();
    site->host = this;
    site_impl_ = site.get();
    site_ = ComPtr<IPropertyPageSite>(site.get());
    attach_window(this);
}

PropertyPageHost::~PropertyPageHost()
{
    close_page();
    if (site_impl_) site_impl_->host = nullptr;
}

HWND PropertyPageHost::hwnd()
{
    return attach_window(this);
}

void PropertyPageHost::status_changed(DWORD flags)
{
    log_.push_back(flags);
    if (flags & PROPPAGESTATUS_DIRTY)
        dirty_ = true;
    else if (flags & PROPPAGESTATUS_CLEAN)
        dirty_ = false;
    if (on_status_change) on_status_change(flags);
}

HRESULT PropertyPageHost::set_page(IPropertyPage* page, IUnknown** objects, ULONG count)
{
    if (!page) return E_POINTER;
    close_page();
    page_ = ComPtr<IPropertyPage>::borrow(page);
    HRESULT hr = page_->SetPageSite(site_.get());
    if (SUCCEEDED(hr) && count > 0) hr = page_->SetObjects(count, objects);
    if (SUCCEEDED(hr)) {
        const RECT r{0, 0, width(), height()};
        hr = page_->Activate(hwnd(), &r, TRUE);
    }
    if (SUCCEEDED(hr)) hr = page_->Show(SW_SHOW);
    if (FAILED(hr)) {
        page_->SetPageSite(nullptr);
        page_ = nullptr;
    }
    return hr;
}

void PropertyPageHost::close_page()
{
    if (!page_) return;
    ComPtr<IPropertyPage> page = std::move(page_);
    page->Deactivate();
    page->SetObjects(0, nullptr);
    page->SetPageSite(nullptr);
}

HRESULT PropertyPageHost::apply()
{
    return page_ ? page_->Apply() : E_UNEXPECTED;
}

void PropertyPageHost::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (page_) {
        const RECT r{0, 0, width(), height()};
        page_->Move(&r);
    }
}

}  // namespace platform::ui

// ---- frame ----

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "qt_text.h"
#include "strings.h"

namespace platform::ui {

INT_PTR show_property_frame(HWND owner, std::u16string_view caption, const std::vector<ComPtr<IPropertyPage>>& pages,
                            IUnknown** objects, ULONG count, LCID locale)
{
    cancel_capture_for_modal();
    QWidget* parent = IsWindow(owner) ? owner->widget()->window() : QApplication::activeWindow();
    QDialog frame(parent);
    frame.setWindowTitle(qstr(caption));
    auto* layout = new QVBoxLayout(&frame);
    auto* tabs = new QTabWidget(&frame);
    layout->addWidget(tabs);
    auto* buttons = new QDialogButtonBox(&frame);
    QPushButton* ok = buttons->addButton(qstr(strings::kOk), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(qstr(strings::kCancel), QDialogButtonBox::RejectRole);
    QPushButton* apply = buttons->addButton(qstr(strings::kApply), QDialogButtonBox::ApplyRole);
    ok->setObjectName(QString::number(IDOK));
    cancel->setObjectName(QString::number(IDCANCEL));
    apply->setObjectName("apply");
    ok->setDefault(true);
    apply->setEnabled(false);
    layout->addWidget(buttons);

    std::vector<PropertyPageHost*> hosts;
    auto refresh = [&] {
        bool dirty = false;
        for (auto* h : hosts)
            dirty = dirty || h->dirty();
        apply->setEnabled(dirty);
    };
    QSize biggest(0, 0);
    for (const auto& page : pages) {
        if (!page) continue;
        PROPPAGEINFO info{};
        info.cb = sizeof info;
        QString title;
        if (SUCCEEDED(page->GetPageInfo(&info))) {
            title = qstr(info.pszTitle);
            biggest = biggest.expandedTo(QSize(info.size.cx, info.size.cy));
            CoTaskMemFree(info.pszTitle);
            CoTaskMemFree(info.pszDocString);
            CoTaskMemFree(info.pszHelpFile);
        }
        auto* host = new PropertyPageHost(tabs);
        host->locale = locale;
        host->resize(std::max(info.size.cx, 1), std::max(info.size.cy, 1));
        if (FAILED(host->set_page(page.get(), objects, count))) {
            delete host;
            continue;
        }
        host->on_status_change = [&refresh](DWORD) { refresh(); };
        tabs->addTab(host, title);
        hosts.push_back(host);
    }
    if (hosts.empty()) return -1;
    for (auto* h : hosts)
        h->setMinimumSize(biggest);

    // Applies every dirty page; false (on that page's tab) when one refuses.
    auto apply_all = [&]() -> bool {
        for (auto* h : hosts) {
            if (!h->dirty()) continue;
            if (h->apply() != S_OK) {
                tabs->setCurrentWidget(h);
                return false;
            }
        }
        refresh();
        return true;
    };
    QObject::connect(apply, &QPushButton::clicked, [&] { apply_all(); });
    QObject::connect(ok, &QPushButton::clicked, [&] {
        if (apply_all()) frame.done(IDOK);
    });
    QObject::connect(cancel, &QPushButton::clicked, [&] { frame.done(IDCANCEL); });
    QObject::connect(&frame, &QDialog::rejected, [&] { frame.setResult(IDCANCEL); });

    const int result = frame.exec();
    for (auto* h : hosts)
        h->close_page();
    return result == IDOK ? IDOK : IDCANCEL;
}

}  // namespace platform::ui
