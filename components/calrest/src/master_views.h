#pragma once
// The editor controls YMstView and WMstView, which show the flags of one holiday master as a
// grid of cells and toggle a flag when its cell is clicked, and DMstView, which has no function.
//
// Each is a composite control: its window holds a child dialog laid out from a template of
// the library (the grid and its labels), whose controls report to the control. The attached
// master is edited directly, every click at once; the control keeps no copy.
#include <platform/com/color.h>
#include <platform/com/dispatch.h>
#include <platform/gdi/owner.h>
#include <platform/ui/control.h>
#include <platform/ui/dialog.h>

#include <calrest/ids.h>
#include <calrest/imstview.h>
#include <calrest/iwmaster.h>
#include <calrest/iymaster.h>
#include <memory>
#include <span>

#include "control_host.h"

namespace calrest {

// The child dialog of a composite control; it hands what its controls report to the control.
class ViewLayout final : public platform::ui::Dialog {
public:
    class Owner {
    public:
        virtual void layout_ready(ViewLayout& layout) = 0;
        virtual bool layout_draw(int id, DRAWITEMSTRUCT* dis) = 0;
        virtual bool layout_measure(int id, MEASUREITEMSTRUCT* mis) = 0;
        virtual void layout_command(WORD id, WORD code) = 0;
        // The brush behind the labels: the control's background.
        virtual HBRUSH layout_brush() = 0;

    protected:
        ~Owner() = default;
    };

    ViewLayout(platform::ui::DialogTemplate tmpl, Owner& owner) : Dialog(std::move(tmpl)), owner_(owner) {}

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    Owner& owner_;
};

// What the three controls share: the layout in the control's window, the ambient background
// colour and the painting of the window behind the layout. Derived offers
//   static platform::ui::DialogTemplate layout_template();
//   static CLSID control_class_id();
template <typename Derived, typename... Faces>
class ViewControl : public platform::ui::ControlObject<Derived, Faces..., IAmbientBackColor>,
                    protected ViewLayout::Owner {
public:
    ViewControl();
    ~ViewControl() override;

    // The layout is made once the control has its window.
    HRESULT DoVerb(LONG verb, MSG* msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT pos) override;
    HRESULT OnDraw(platform::ui::ATL_DRAWINFO& di);
    bool on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    HRESULT OnAmbientBackColor(OLE_COLOR color) override;

    // The layout dialog (null before the control is in place).
    ViewLayout* layout() const { return layout_.get(); }
    COLORREF back_color() const { return back_; }

protected:
    // Repaints the whole control: update now, erase, invalidate.
    void repaint();

    void layout_ready(ViewLayout&) override {}
    bool layout_draw(int, DRAWITEMSTRUCT*) override { return false; }
    bool layout_measure(int, MEASUREITEMSTRUCT*) override { return false; }
    void layout_command(WORD, WORD) override {}
    HBRUSH layout_brush() override { return brush_.get(); }

private:
    void set_brush(COLORREF color);

    std::unique_ptr<ViewLayout> layout_;
    COLORREF back_;
    platform::GdiOwner<HBRUSH> brush_;
};

// The editor controls of the two master kinds.
struct YearViewKind {
    using Interface = IYMstView;
    using MasterFace = IYMaster;
};
struct WeekViewKind {
    using Interface = IWMstView;
    using MasterFace = IWMaster;
};

template <typename Derived, typename K>
class MasterView : public ViewControl<Derived, platform::DispatchImpl<Derived, typename K::Interface>,
                                      platform::SupportErrorInfoImpl<uuidof<typename K::Interface>()>> {
public:
    using Interface = typename K::Interface;
    using MasterFace = typename K::MasterFace;

    static std::span<const platform::DispMember> dispatch_table(const Interface*);

    HRESULT Attach(IUnknown* pUnk) override;
    HRESULT Detach() override;
    HRESULT SetNotify(HWND hWnd) override;

    MasterFace* master() const { return master_.get(); }

protected:
    // WM_NOTIFY to the notify window, when it is one, for cell `id`.
    void send_notify(int id);

    platform::ComPtr<MasterFace> master_;

private:
    HRESULT disp_SetNotify(LONGLONG hWnd);

    HWND notify_ = nullptr;
};

// The yearly grid: a multi-column owner-drawn list box of 372 cells, one column per day and one
// row per month. Item data: month * 65536 + day, or month * 65536 + 99 for the days no year has.
class CYMstView final : public MasterView<CYMstView, YearViewKind> {
public:
    static constexpr int kGrid = 1013;
    static constexpr int kCells = 372;
    static constexpr int kBlankDay = 99;
    static CLSID control_class_id() { return CLSID_YMstView; }
    static platform::ui::DialogTemplate layout_template();
    // The item data of cell `index` ((day - 1) * 12 + month - 1).
    static DWORD cell_data(int index);

private:
    void layout_ready(ViewLayout& layout) override;
    bool layout_draw(int id, DRAWITEMSTRUCT* dis) override;
    bool layout_measure(int id, MEASUREITEMSTRUCT* mis) override;
    void layout_command(WORD id, WORD code) override;
    int cell_size() const;
};

// The weekly grid: 35 owner-drawn buttons 1000 + week * 7 + weekday.
class CWMstView final : public MasterView<CWMstView, WeekViewKind> {
public:
    static constexpr int kFirstCell = 1000;
    static constexpr int kLastCell = 1034;
    static CLSID control_class_id() { return CLSID_WMstView; }
    static platform::ui::DialogTemplate layout_template();

private:
    bool layout_draw(int id, DRAWITEMSTRUCT* dis) override;
    void layout_command(WORD id, WORD code) override;
};

// A layout with a progress bar that nothing drives.
class CDMstView final : public ViewControl<CDMstView, platform::DispatchImpl<CDMstView, IDMstView>> {
public:
    static CLSID control_class_id() { return CLSID_DMstView; }
    static platform::ui::DialogTemplate layout_template();
    static std::span<const platform::DispMember> dispatch_table(const IDMstView*) { return {}; }
};

}  // namespace calrest
