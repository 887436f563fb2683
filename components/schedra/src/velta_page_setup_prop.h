#pragma once
// CVeltaPageSetupProp (coclass VeltaPageSetupProp): the page on which the printed page of a
// project is set up: the paper of the print form (a logical paper of the printer service or a
// custom size), the schedule frame on it (the rectangle of the form's system draw object 0) and
// how many time-scale units a page shows, by unit width, by unit count, from the font size or
// all on one page. It can also compute a larger paper on which the whole range fits.
//
// Lengths are 0.1 mm, the form's unit. Nothing reaches the document, the form or the sheet
// before Apply; the document's frame takes care of the undo step and of Cancel.
#include <platform/com/com_ptr.h>
#include <platform/com/types.h>

#include <presetta/ispooleryservice.h>
#include <schedra/ids.h>
#include <schedra/iplanwork.h>

#include "net_prop_page.h"

namespace schedra {

class CVeltaPageSetupProp final : public NetPropPage<CVeltaPageSetupProp> {
public:
    static constexpr const CLSID& kClassId = CLSID_VeltaPageSetupProp;

    // Control ids of the page's template.
    static constexpr int kPaper = 1154;
    static constexpr int kPaperHeight = 214;
    static constexpr int kPaperWidth = 215;
    static constexpr int kPrinterPaper = 216;
    static constexpr int kFrameLeft = 208;
    static constexpr int kFrameTop = 209;
    static constexpr int kFrameRight = 210;
    static constexpr int kFrameBottom = 211;
    static constexpr int kUnitsText = 220;
    static constexpr int kByWidth = 217;
    static constexpr int kUnitWidth = 221;
    static constexpr int kUnitWidthSpin = 224;
    static constexpr int kByCount = 218;
    static constexpr int kUnitCount = 222;
    static constexpr int kUnitCountSpin = 223;
    static constexpr int kByFont = 219;
    static constexpr int kOnePage = 225;
    static constexpr int kFitPaper = 227;

    CVeltaPageSetupProp();
    ~CVeltaPageSetupProp() override;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    HRESULT OnApply() override;

private:
    // Raises the initialising flag for the page's own writes and puts back what was there.
    class Quiet;

    void read_document();
    void fill_papers();
    void take_paper_selection();
    void scale_frame(LONG from_width, LONG from_height);
    void show_frame();
    void frame_edited(int id);
    void unit_width_edited();
    void unit_count_edited();
    void set_mode_controls();
    void recalculate_units();
    void fit_paper();
    bool has_slack() const;
    void update_available_width();

    platform::ComPtr<IPlanwork> document_;
    LONG unit_width_ = 0;
    LONG units_per_page_ = 0;
    LONG total_units_ = 0;
    LONG item_field_width_ = 0;
    LONG available_width_ = 0;
    LONG min_unit_width_ = 0;
    SHORT mode_ = 2;
    RECT frame_{};
    RECT frame_written_{};
    LONG paper_width_ = 2970, paper_height_ = 2100;
    LONG paper_width_written_ = 2970, paper_height_written_ = 2100;
    HIMAGELIST paper_icon_ = nullptr;
    platform::ComPtr<ISpooleryService> printer_;
    SHORT selected_paper_ = 0;
    SHORT custom_paper_ = -1;
    bool custom_ = false;
    bool fit_variant_ = false;
};

}  // namespace schedra
