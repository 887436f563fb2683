#pragma once
// Property pages and their host.
//
// A page is a child dialog behind IPropertyPage. Derive a page class from
//   PropertyPageImpl<MyPage>            (add further interfaces as template arguments)
// give it its template, tab title and document string, and override OnInitDialog, the control
// handlers and OnApply. The page marks itself with SetDirty(true/false); the site hears of
// each change of state once (PROPPAGESTATUS_DIRTY, PROPPAGESTATUS_CLEAN). Apply does nothing
// while the page is clean; when OnApply answers S_OK the page becomes clean.
//
// PropertyPageHost (<platform/ui/pagehost.h>) is a widget that hosts any IPropertyPage as its
// site; show_property_frame runs a frame of such hosts.
#include <platform/com/com_ptr.h>
#include <platform/com/object.h>
#include <platform/com/ole.h>
#include <platform/ui/dialog.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

class PropertyPageBase : public Dialog {
public:
    PropertyPageBase(DialogTemplate tmpl, std::u16string title, std::u16string doc_string = {});
    ~PropertyPageBase() override;

    // Marks the page dirty or clean, telling the site about a change of state.
    void SetDirty(bool dirty);
    bool IsDirty() const noexcept { return dirty_; }
    const std::vector<ComPtr<IUnknown>>& objects() const noexcept { return objects_; }
    IPropertyPageSite* site() const noexcept { return site_.get(); }
    const std::u16string& title() const noexcept { return title_; }

protected:
    // Writes the controls into the objects; S_OK makes the page clean, S_FALSE refuses.
    virtual HRESULT OnApply();
    virtual HRESULT OnHelp(LPCOLESTR help_dir);
    virtual HRESULT OnTranslateAccelerator(MSG* msg);
    // After SetObjects handed a new object list.
    virtual void OnObjectsChanged();
    // A page lets the frame's keyboard navigation enter it (adds WS_EX_CONTROLPARENT).
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

    // The bodies of the IPropertyPage methods.
    HRESULT page_set_site(IPropertyPageSite* site);
    HRESULT page_activate(HWND parent, LPCRECT rect, BOOL modal);
    HRESULT page_deactivate();
    HRESULT page_info(PROPPAGEINFO* info);
    HRESULT page_set_objects(ULONG count, IUnknown** objects);
    HRESULT page_show(UINT cmd);
    HRESULT page_move(LPCRECT rect);
    HRESULT page_is_dirty();
    HRESULT page_apply();
    HRESULT page_help(LPCOLESTR dir) { return OnHelp(dir); }
    HRESULT page_translate(MSG* msg) { return OnTranslateAccelerator(msg); }

private:
    std::u16string title_;
    std::u16string doc_;
    ComPtr<IPropertyPageSite> site_;
    std::vector<ComPtr<IUnknown>> objects_;
    bool dirty_ = false;
};

template <typename Derived, typename... Extra>
class PropertyPageImpl : public ComObject<Derived, IPropertyPage, Extra...>, public PropertyPageBase {
public:
    using PropertyPageBase::PropertyPageBase;

    HRESULT SetPageSite(IPropertyPageSite* site) override { return page_set_site(site); }
    HRESULT Activate(HWND parent, LPCRECT rect, BOOL modal) override { return page_activate(parent, rect, modal); }
    HRESULT Deactivate() override { return page_deactivate(); }
    HRESULT GetPageInfo(PROPPAGEINFO* info) override { return page_info(info); }
    HRESULT SetObjects(ULONG count, IUnknown** objects) override { return page_set_objects(count, objects); }
    HRESULT Show(UINT cmd) override { return page_show(cmd); }
    HRESULT Move(LPCRECT rect) override { return page_move(rect); }
    HRESULT IsPageDirty() override { return page_is_dirty(); }
    HRESULT Apply() override { return page_apply(); }
    HRESULT Help(LPCOLESTR dir) override { return page_help(dir); }
    HRESULT TranslateAccelerator(MSG* msg) override { return page_translate(msg); }
};

// A modal frame with one tab per page and the buttons OK, キャンセル and 適用: Apply (enabled
// while a page is dirty) applies the dirty pages and stays; OK applies them and closes. A page
// that refuses to apply keeps the frame open on its tab. Answers IDOK or IDCANCEL; -1 when no
// page could be shown.
INT_PTR show_property_frame(HWND owner, std::u16string_view caption, const std::vector<ComPtr<IPropertyPage>>& pages,
                            IUnknown** objects, ULONG count, LCID locale = 0x0411);

}  // namespace platform::ui
