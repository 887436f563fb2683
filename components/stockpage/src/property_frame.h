#pragma once
// The modal tabbed property frame: one tab per page, the frame is the site of every page, and
// OK, Cancel and Apply drive the pages' Apply. It lives for one call of the exported frame
// function.
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>
#include <platform/ui/dialog.h>

#include <memory>
#include <string>
#include <vector>

namespace stockpage {

// Creates a page class of this library in process; E_NOINTERFACE-style failure (CLASS_E_
// CLASSNOTAVAILABLE) for a class that is not one of its pages.
HRESULT create_own_page(REFCLSID clsid, IPropertyPage** page);

// The body of the exported frame function: shows the pages over the objects and answers S_OK
// after OK, S_FALSE after Cancel, E_FAIL otherwise (also when a page cannot be set up).
HRESULT show_property_frame(HWND owner, LPCOLESTR caption, ULONG object_count, IUnknown** objects, ULONG page_count,
                            const CLSID* pages, IUnknown* context, LPCOLESTR color_aliases, LPCOLESTR font_aliases);

class PropertySheet : public platform::ui::Dialog {
public:
    static constexpr int kTab = 221;
    static constexpr int kApply = 6;

    PropertySheet(std::u16string caption, ULONG object_count, IUnknown** objects, IUnknown* context);
    ~PropertySheet() override;

    // Creates each page, gives it this frame as its site and the objects; the colour and font
    // pages receive their alias lists. Fails, releasing what was made, when any page cannot be
    // created or refuses its site or objects.
    HRESULT setup(ULONG page_count, const CLSID* pages, LPCOLESTR color_aliases, LPCOLESTR font_aliases);
    // Runs the frame over the owner: S_OK after OK, S_FALSE after Cancel, E_FAIL otherwise.
    HRESULT run(HWND owner);

    // IPropertyPageSite::OnStatusChange.
    void status_changed(DWORD flags);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    void OnDestroy() override;

private:
    class Site;

    RECT page_area() const;
    void activate(std::size_t index);
    void deactivate_current();
    // Applies the current page when it is dirty: S_OK when there was nothing to do or the
    // page applied (the objects are then refreshed), the page's failure otherwise.
    HRESULT apply_current();
    void refresh_objects();
    void set_apply_enabled(bool enabled);
    void release_pages();

    std::u16string caption_;
    ULONG object_count_;
    IUnknown** objects_;
    platform::ComPtr<IUnknown> context_;
    platform::ComPtr<IUnknown> first_object_;
    std::vector<platform::ComPtr<IPropertyPage>> pages_;
    std::size_t current_ = 0;
    bool active_ = false;
    bool apply_enabled_ = false;
    bool apply_shown_ = true;
    std::unique_ptr<Site> site_;
};

}  // namespace stockpage
