#pragma once
// CActProp (coclass ActProp, "標準"): the first page of an activity's property frame. It edits the
// work name (typed, or picked from the item names of a heading source chosen with "補"), the
// start and end dates, the required duration with its link to the dates ("実働"), the holiday
// flag, the cost, the progress ratio, vertical text, the fixed flag and the URL, and shows the
// activity's identifier, the item of its row and the calendar and working days of its term.
// On a day scale the dates are held within the time scale; a document without a time scale
// cannot be applied (Apply answers S_FALSE and writes nothing).
#include <platform/com/com_ptr.h>
#include <platform/ui/imagelist.h>

#include <schedra/ids.h>
#include <schedra/iprojact.h>
#include <string>

#include "net_prop_page.h"

namespace schedra {

class CActProp final : public NetPropPage<CActProp> {
public:
    static constexpr const CLSID& kClassId = CLSID_ActProp;

    // Control ids of the page's template.
    static constexpr int kItemName = 172, kId = 1189, kName = 1036, kHeading = 1166;
    static constexpr int kStart = 164, kEnd = 166, kCalendarTerm = 130, kWorkingTerm = 131;
    static constexpr int kVertical = 1037, kFixed = 156, kHoliday = 1182;
    static constexpr int kDuration = 132, kSpin = 170, kUnit = 1129, kLinked = 235;
    static constexpr int kCost = 1162, kRatioBar = 1190, kRatio = 1050, kUrl = 1049, kCurrent = 1191;
    static constexpr int kTextLimit = 4096;
    static constexpr LONG kMaxDuration = 32000;

    CActProp();
    ~CActProp() override;

    IUnknown* heading_source() const noexcept { return heading_source_.get(); }
    SHORT spin_step() const noexcept { return spin_step_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    void OnScroll(UINT msg, WORD code, int pos, HWND control) override;
    void OnDestroy() override;
    HRESULT OnApply() override;

private:
    struct PageDate {
        DATE value = 0;
        bool valid = true;
    };

    void read_act();
    void read_time_scale();
    void choose_heading_source();
    void show_date(int id, const PageDate& date);
    void show_terms();
    void update_terms();
    bool check_dates();
    void set_ratio_text(int ratio);
    void ratio_typed();
    void holiday_clicked();
    void linked_clicked();
    void show_heading_menu();
    void heading_chosen(int command);
    std::u16string term_text(LONG days) const;

    platform::ComPtr<IUnknown> browser_;
    platform::ComPtr<IProjAct> act_;
    platform::ComPtr<IUnknown> heading_source_;
    PageDate start_, end_;
    LONG id_ = -1;
    LONG across_holidays_ = 1;
    LONG fixed_ = 1;
    double cost_ = 0;
    std::u16string name_;
    SHORT ratio_ = 0;
    LONG duration_ = 0;
    SHORT spin_step_ = 1;
    SHORT time_unit_ = 0;
    LONG calendar_term_ = 0;
    LONG working_term_ = 0;
    LONG vertical_ = 0;
    std::u16string url_;
    LONG linked_ = 0;
    HIMAGELIST item_images_ = nullptr;
};

}  // namespace schedra
