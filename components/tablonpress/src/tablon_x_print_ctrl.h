#pragma once
// CTablonXPrintCtrl (TablonXPrintCtrl): the form print panel. A composite control whose window
// holds a child dialog: the 印刷 button with the copy count, and the printer list with the
// printer's properties. It prints the attached form through the form view control the host
// hands it, as page 1 to 1, on the printer chosen in the list.
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/ui/control.h>
#include <platform/ui/dialog.h>

#include <memory>
#include <span>
#include <string>
#include <tablonpane/itablonview.h>
#include <tablonpress/tablonpress.h>
#include <vector>

namespace tablonpress {

class CTablonXPrintCtrl;

// The panel's child dialog; it hands what its controls report to the panel.
class PrintPanelDialog final : public platform::ui::Dialog {
public:
    static constexpr int kPrint = 201, kCopies = 202, kCopiesSpin = 203, kPrinters = 204, kProperties = 205;

    PrintPanelDialog(CTablonXPrintCtrl& owner);

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;

private:
    CTablonXPrintCtrl& owner_;
};

class CTablonXPrintCtrl final
    : public platform::ui::ControlObject<CTablonXPrintCtrl,
                                         platform::DispatchImpl<CTablonXPrintCtrl, ITablonXPrintCtrl>> {
public:
    CTablonXPrintCtrl();
    ~CTablonXPrintCtrl() override;

    static std::span<const platform::DispMember> dispatch_table(const ITablonXPrintCtrl*);
    static CLSID control_class_id() { return CLSID_TablonXPrintCtrl; }

    HRESULT STDMETHODCALLTYPE Attach(IUnknown* pUnk) override;
    HRESULT STDMETHODCALLTYPE Detach() override;
    HRESULT STDMETHODCALLTYPE SetTablonView(IUnknown* pUnk) override;
    HRESULT STDMETHODCALLTYPE Refresh() override;

    // The dialog is made once the control has its window.
    HRESULT DoVerb(LONG verb, MSG* msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT pos) override;
    HRESULT OnDraw(platform::ui::ATL_DRAWINFO& di);
    bool on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

    // What the dialog reports.
    void dialog_ready();
    void command(WORD id, WORD code);
    // The copies' up-down asks to change by `delta`: true refuses the change.
    bool copies_change(int delta);

    // The dialog (null before the control is in place).
    PrintPanelDialog* dialog() const { return dialog_.get(); }

private:
    bool has_dialog() const;
    void UpdateControls();
    void FillPrinterList();
    void OnPrinterSelected();
    void OnPrinterProperties();
    void OnPrint();
    void set_copies(int copies);
    // Places the dialog in the control's window: at least its own size, shifted by the scroll
    // positions, with a bar along each side the window is too small for.
    void place_dialog();
    void scroll(int bar, WORD code, int track);

    std::unique_ptr<PrintPanelDialog> dialog_;
    SIZE dialog_size_{};  // the dialog's own size, from its template
    POINT scrolled_{};
    platform::ComPtr<IUnknown> document_;
    platform::ComPtr<ITablonView> view_;
    bool refreshing_ = true;
    bool loading_ = false;
    bool list_pending_ = true;
    std::u16string printer_name_;
    std::vector<std::u16string> ports_, device_ids_;
    int last_printer_ = -1;
};

}  // namespace tablonpress
