#pragma once
// The project print panel VeltaXPrintCtrl: a composite control whose window holds the panel's
// dialog (printer, page division, pages, copies, print range). It follows the attached project
// through its change notices and writes every change back through the project, which then tells
// all views, the panel included. It prints through the print-form view control it is given.
#include <platform/com/connection.h>
#include <platform/com/dispatch.h>
#include <platform/ui/control.h>
#include <platform/ui/dialog.h>

#include <memory>
#include <pressdesk/pressdesk.h>
#include <schedra/iplanwork.h>
#include <string>
#include <tablonpane/itablonview.h>
#include <vector>

namespace pressdesk {

// The panel's control ids.
enum PanelItem : int {
    kPrintButton = 201,
    kCopiesEdit = 202,
    kCopiesSpin = 203,
    kPrinterCombo = 204,
    kPrinterProperties = 205,
    kAllPagesRadio = 206,
    kCurrentPageRadio = 207,
    kPageRangeRadio = 208,
    kFromPageEdit = 209,
    kToPageEdit = 210,
    kByWidthRadio = 211,
    kByCountRadio = 212,
    kByFontSizeRadio = 213,
    kOnePageRadio = 214,
    kUnitWidthEdit = 215,
    kUnitWidthSpin = 216,
    kUnitsPerPageEdit = 217,
    kUnitsPerPageSpin = 218,
    kRangeCombo = 219,
    kRangeSettings = 220,
    kFormCombo = 221,
    kFormLibrary = 222,
    kFormGroup = 223,
    kPrevPageButton = 224,
    kNextPageButton = 225,
    kCurrentPageText = 226,
    kAdaptPaperButton = 227,
    kUnitCountText = 228,
    kMultiPaperCheck = 229,
};

// The panel's dialog: it hands its controls' reports to the panel.
class PanelDialog final : public platform::ui::Dialog {
public:
    class Owner {
    public:
        virtual void panel_ready() = 0;
        virtual void panel_command(WORD id, WORD code) = 0;

    protected:
        ~Owner() = default;
    };
    PanelDialog(Owner& owner);

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;

private:
    Owner& owner_;
};

class CVeltaXPrintCtrl;
using PrintCtrlFaces =
    platform::ui::ControlObject<CVeltaXPrintCtrl, platform::DispatchImpl<CVeltaXPrintCtrl, IVeltaXPrintCtrl>,
                                platform::SupportErrorInfoImpl<uuidof<IVeltaXPrintCtrl>()>, IPropertyNotifySink>;

class CVeltaXPrintCtrl final : public PrintCtrlFaces, private PanelDialog::Owner {
public:
    static CLSID control_class_id() { return CLSID_VeltaXPrintCtrl; }
    static std::span<const platform::DispMember> dispatch_table(const IVeltaXPrintCtrl*);
    static platform::ui::DialogTemplate panel_template();

    CVeltaXPrintCtrl();
    ~CVeltaXPrintCtrl() override;

    // IVeltaXPrintCtrl
    HRESULT Attach(IUnknown* pUnk) override;
    HRESULT Detach() override;
    HRESULT SetTablonView(IUnknown* pUnk) override;
    HRESULT DoPrint() override;
    HRESULT Reflesh() override;

    // IPropertyNotifySink
    HRESULT OnChanged(DISPID dispID) override;
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }

    // The panel is made once the control has its window.
    HRESULT DoVerb(LONG verb, MSG* msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT pos) override;
    HRESULT OnDraw(platform::ui::ATL_DRAWINFO& di);
    bool on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

    // The panel's dialog (null before the control is in place).
    PanelDialog* panel() const { return panel_.get(); }

    // What the panel works out (for its host's tests).
    int unit_width() const { return unit_width_; }
    int units_per_page() const { return units_per_page_; }
    int total_units() const { return total_units_; }
    int available_width() const { return available_width_; }
    int page_mode() const { return page_mode_; }
    int paper_width() const { return paper_width_; }
    int paper_height() const { return paper_height_; }

private:
    void panel_ready() override;
    void panel_command(WORD id, WORD code) override;

    void refresh_panel();
    void update_controls();
    void load_page_settings();
    void update_unit_count();
    void fill_print_ranges();
    void fill_printer_list();
    void update_multi_paper();
    void apply_units_per_page(int n);
    void adapt_paper_to_fit();
    void set_page_mode(int radio);
    void step_page(int delta);
    void choose_range();
    void choose_printer();
    void multi_paper_clicked();
    void printer_properties();
    void unit_width_changed();
    void units_per_page_changed();
    // 1 when it printed or had nothing to print, 0 when the pages were refused; the print's own
    // failure in `printed`.
    int print_now(HRESULT& printed);
    void repaint();

    platform::ComPtr<IPlanwork> plan() const;
    void request_notify(IUnknown* sender);
    int page_count() const;
    // Sets an edit's number with the refreshing flag up.
    void write_number(int id, int value);

    platform::ComPtr<IUnknown> document_;
    DWORD cookie_ = 0;
    int unit_width_ = 0;
    int units_per_page_ = 0;
    int total_units_ = 0;
    int total_columns_ = 0;
    int item_field_width_ = 0;
    int available_width_ = 0;
    int min_unit_width_ = 0;
    RECT schedule_area_{};
    RECT applied_area_{};
    int paper_width_ = 2970, paper_height_ = 2100;
    int applied_paper_width_ = 2970, applied_paper_height_ = 2100;
    int page_count_ = 1;
    int page_mode_ = 3;
    int last_printer_ = 0;
    bool refreshing_ = true;
    bool loading_ = false;
    bool adapt_paper_ = false;
    LONG multi_paper_ = 0;
    int range_mode_ = 0;
    std::u16string printer_name_;
    std::vector<std::u16string> printer_ports_;
    std::vector<std::u16string> printer_ids_;
    platform::ComPtr<ITablonView> view_;

    std::unique_ptr<PanelDialog> panel_;
};

}  // namespace pressdesk
