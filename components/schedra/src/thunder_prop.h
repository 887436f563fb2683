#pragma once
// CThunderProp (coclass ThunderProp): the page of a layer's progress line. It sets the line's
// date (the line moves at once as the date or the spin changes) and offers progress calculation
// and rescheduling of the line's layer from that date, both applied at once. Apply writes the
// date's slot to the line; the line's own frame takes care of the undo step and of Cancel.
#include <platform/com/com_ptr.h>
#include <platform/com/types.h>

#include <schedra/ids.h>
#include <schedra/iqthunderline.h>

#include "net_prop_page.h"

struct IQTimeScale;

namespace schedra {

class CThunderProp final : public NetPropPage<CThunderProp> {
public:
    static constexpr const CLSID& kClassId = CLSID_ThunderProp;

    // Control ids of the page's template.
    static constexpr int kDate = 1206;
    static constexpr int kSpin = 203;
    static constexpr int kCalculate = 1208;
    static constexpr int kReschedule = 1205;

    CThunderProp();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    HRESULT OnApply() override;

private:
    // The line's document's time scale and its holiday flag; false without either.
    bool time_scale(platform::ComPtr<IQTimeScale>& scale, LONG& show_holiday) const;
    void show_date();
    void date_changed();
    void step(int delta);
    void run_on_layer(HRESULT (*action)(IUnknown* layer, DATE date));

    platform::ComPtr<IQThunderLine> line_;
    DATE date_ = 0;
    bool valid_ = false;
    bool correcting_ = false;
};

}  // namespace schedra
