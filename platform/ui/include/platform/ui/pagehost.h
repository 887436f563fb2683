#pragma once
// A widget that hosts one IPropertyPage, from any library, as its page site.
#include <platform/ui/propertypage.h>

#include <QWidget>

#include <functional>
#include <vector>

namespace platform::ui {

class PropertyPageHost : public QWidget {
public:
    explicit PropertyPageHost(QWidget* parent = nullptr);
    ~PropertyPageHost() override;

    // Gives the page this host as its site and the objects, activates and shows it.
    HRESULT set_page(IPropertyPage* page, IUnknown** objects = nullptr, ULONG count = 0);
    // Deactivates the page and takes the site back.
    void close_page();
    HRESULT apply();
    IPropertyPage* page() const noexcept { return page_.get(); }
    HWND hwnd();

    // What the page said last through OnStatusChange.
    bool dirty() const noexcept { return dirty_; }
    const std::vector<DWORD>& status_log() const noexcept { return log_; }
    std::function<void(DWORD)> on_status_change;

    // IPropertyPageSite::GetLocaleID answers this (Japanese by default).
    LCID locale = 0x0411;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    class Site;
    friend class Site;
    void status_changed(DWORD flags);

    ComPtr<IPropertyPageSite> site_;
    Site* site_impl_ = nullptr;
    ComPtr<IPropertyPage> page_;
    bool dirty_ = false;
    std::vector<DWORD> log_;
};

}  // namespace platform::ui
