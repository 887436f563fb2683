/*
 * Runs the property page of a progress line: a date picker and a spin that move the line, and
 * toolbar commands that calculate or reschedule its layer at the page's date. OnInitDialog takes
 * the line from the page's objects and fills date_ and valid_, which the other methods share. A
 * picked date or a spin step goes to the line at once as a column number through put_ID, and
 * OnApply sends the date again. The initialising state and correcting_ keep the page's own changes
 * to the picker from being taken for the user's.
 */
#include "thunder_prop.h"

#include <platform/com/datetime.h>
#include <platform/ui/controls.h>
#include <platform/ui/service.h>

#include <chronoruler/iqtimescale.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>

#include "schedra_strings.h"

namespace schedra {

namespace thunder_page {

using platform::ui::control;
using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using K = CThunderProp;
namespace s = strings;

constexpr int kLabel = -1;
constexpr int kToolbarHeight = 26;

platform::ui::DialogTemplate thunder_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    ControlSpec calculate = control(K::kCalculate, ControlKind::Button, 7, 150, 60, 14, std::u16string(s::kProgressCalculate));
    // Both buttons are created hidden; the toolbar offers the same commands under the same ids
    // through kTools.
    calculate.hidden = true;
    ControlSpec reschedule =
        control(K::kReschedule, ControlKind::Button, 70, 150, 60, 14, std::u16string(s::kProgressReschedule));
    reschedule.hidden = true;
    t.controls = {
        control(kLabel, ControlKind::Static, 7, 24, 271, 26, std::u16string(s::kProgressPageHelp), SS_LEFT),
        control(kLabel, ControlKind::Static, 7, 60, 30, 8, std::u16string(s::kProgressDateLabel), SS_LEFT),
        control(K::kDate, ControlKind::DateTimePicker, 40, 58, 170, 12, {}, DTS_LONGDATEFORMAT | WS_TABSTOP),
        control(K::kSpin, ControlKind::UpDown, 214, 58, 20, 12, {}, UDS_HORZ | UDS_ARROWKEYS),
        calculate,
        reschedule,
    };
    return t;
}

constexpr PageToolButton kTools[] = {
    {0, K::kCalculate, s::kProgressCalculate},
    {1, K::kReschedule, s::kProgressReschedule},
};

// The layer must not be null; run_on_layer checks this before it calls either action.
HRESULT calculate(IUnknown* layer, DATE date)
{
    platform::ComPtr<IProjLayer> face;
    if (FAILED(layer->QueryInterface(IID_IProjLayer, face.put_void())) || !face) return E_NOINTERFACE;
    return face->ActualSet(date, 1);
}

HRESULT reschedule(IUnknown* layer, DATE date)
{
    platform::ComPtr<IProjLayer> face;
    if (FAILED(layer->QueryInterface(IID_IProjLayer, face.put_void())) || !face) return E_NOINTERFACE;
    return face->Reschedule(date, 1);
}

}  // namespace thunder_page

CThunderProp::CThunderProp()
    : NetPropPage(thunder_page::thunder_template(), std::u16string(strings::kProgressLine),
                  std::u16string(strings::kProgressLine))
{}

bool CThunderProp::time_scale(platform::ComPtr<IQTimeScale>& scale, LONG& show_holiday) const
{
    scale.reset();
    show_holiday = 1;
    if (!line_) return false;
    platform::ComPtr<IUnknown> doc;
    line_->get_Document(doc.put());
    if (!doc) return false;
    platform::ComPtr<IPlanwork> plan;
    if (FAILED(doc->QueryInterface(IID_IPlanwork, plan.put_void())) || !plan) return false;
    plan->get_IsShowHoliday(&show_holiday);
    return SUCCEEDED(doc->QueryInterface(IID_IQTimeScale, scale.put_void())) && scale;
}

BOOL CThunderProp::OnInitDialog()
{
    begin_initialising();
    line_ = first_object<IQThunderLine>();
    valid_ = false;
    // For a line without a date, CQThunderLine::get_Today answers the start of the time scale when
    // it can find one, so the picker opens there.
    if (line_ && SUCCEEDED(line_->get_Today(&date_))) valid_ = true;
    create_toolbar(thunder_page::kToolbarHeight, nullptr, thunder_page::kTools);

    platform::ComPtr<IQTimeScale> scale;
    LONG show = 1;
    if (time_scale(scale, show)) {
        SHORT unit = -1;
        scale->get_TimeUnit(&unit);
        // Unit 0 picks by day, 1 and 2 by time. Other units, and the -1 left when there is no
        // answer, keep the long date format set in the template.
        const std::u16string_view format = unit == 0                ? strings::kDayPickerFormat
                                           : unit == 1 || unit == 2 ? strings::kTimePickerFormat
                                                                    : std::u16string_view();
        if (!format.empty()) {
            // DTM_SETFORMAT needs a terminated string, which a view does not promise, hence the
            // copy.
            const std::u16string text(format);
            SendDlgItemMessage(kDate, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
    }
    show_date();
    // Without a progress line the page's controls do nothing.
    EnableDlgItem(kDate, line_ != nullptr);
    EnableDlgItem(kSpin, line_ != nullptr);
    enable_tool(kCalculate, line_ != nullptr);
    enable_tool(kReschedule, line_ != nullptr);
    end_initialising();
    return TRUE;
}

void CThunderProp::show_date()
{
    SYSTEMTIME st{};
    // Setting the picker may raise its change notice. While this flag is set OnNotify swallows the
    // notice; otherwise date_changed would take the page's own value for the user's choice.
    correcting_ = true;
    if (valid_ && VariantTimeToSystemTime(date_, &st))
        SendDlgItemMessage(kDate, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    else
        SendDlgItemMessage(kDate, DTM_SETSYSTEMTIME, GDT_NONE, 0);
    correcting_ = false;
}

void CThunderProp::date_changed()
{
    SYSTEMTIME st{};
    const auto got = SendDlgItemMessage(kDate, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
    DATE picked = 0;
    valid_ = got == GDT_VALID && SystemTimeToVariantTime(&st, &picked);
    if (valid_) date_ = picked;
    platform::ComPtr<IQTimeScale> scale;
    LONG show = 1;
    if (valid_ && time_scale(scale, show)) {
        LONG slot = 0;
        scale->GetID(date_, show, &slot);
        // put_ID refuses a column outside the scale and leaves the line as it was. The page then
        // shows an end of the scale instead: slot -1 leads to the start date, a slot past the end
        // to the end date.
        if (FAILED(line_->put_ID(slot))) {
            MessageBeep(0);
            DATE corrected = 0;
            if (slot < 0 ? SUCCEEDED(scale->get_StartDate(&corrected)) : SUCCEEDED(scale->get_EndTime(&corrected))) {
                date_ = corrected;
                valid_ = true;
            }
            show_date();
        }
    }
    mark_dirty();
}

void CThunderProp::step(int delta)
{
    if (!line_) return;
    LONG slot = 0;
    line_->get_ID(&slot);
    // The spin's right arrow reports a negative change: the line moves later; the left arrow
    // moves it earlier, never before the first slot.
    slot = delta < 0 ? slot + 1 : std::max<LONG>(0, slot - 1);
    // At slot 0 the left arrow asks for 0 again. Beyond the last slot put_ID refuses, and reading
    // Today back shows the date the line still has.
    line_->put_ID(slot);
    valid_ = SUCCEEDED(line_->get_Today(&date_));
    show_date();
    mark_dirty();
}

void CThunderProp::run_on_layer(HRESULT (*action)(IUnknown*, DATE))
{
    if (!line_) return;
    platform::ComPtr<IUnknown> layer;
    line_->get_Layer(layer.put());
    // The action gets the page's date, which can differ from the line's Today because put_ID moves
    // Today onto a column.
    if (layer) action(layer.get(), date_);
    mark_dirty();
}

bool CThunderProp::OnCommand(WORD id, WORD code, HWND control)
{
    // A toolbar click arrives with notification code 0, which is also the value of BN_CLICKED, so
    // buttons and tools share these branches.
    if (code == BN_CLICKED && id == kCalculate) {
        run_on_layer(&thunder_page::calculate);
        return true;
    }
    if (code == BN_CLICKED && id == kReschedule) {
        run_on_layer(&thunder_page::reschedule);
        return true;
    }
    return NetPropPage::OnCommand(id, code, control);
}

bool CThunderProp::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (!nm || initialising()) return NetPropPage::OnNotify(id, nm, result);
    if (id == kDate && nm->code == DTN_DATETIMECHANGE) {
        if (!correcting_) date_changed();
        return true;
    }
    if (id == kSpin && nm->code == UDN_DELTAPOS) {
        step(reinterpret_cast<const NMUPDOWN*>(nm)->iDelta);
        result = 0;  // the control's change is allowed
        return true;
    }
    return NetPropPage::OnNotify(id, nm, result);
}

HRESULT CThunderProp::OnApply()
{
    if (!line_) return S_OK;
    platform::ComPtr<IUnknown> doc;
    line_->get_Document(doc.put());
    platform::ComPtr<IPlanwork> plan;
    if (!doc || FAILED(doc->QueryInterface(IID_IPlanwork, plan.put_void())) || !plan) return S_OK;
    LONG show = 1;
    plan->get_IsShowHoliday(&show);
    platform::ComPtr<IQTimeScale> scale;
    if (SUCCEEDED(doc->QueryInterface(IID_IQTimeScale, scale.put_void())) && scale) {
        LONG slot = 0;
        // The date is sent as a column, so a time inside that column is not carried along.
        scale->GetID(date_, show, &slot);
        if (FAILED(line_->put_ID(slot))) return E_FAIL;  // the page stays dirty
    } else {
        line_->put_Today(date_);
    }
    return S_OK;
}

}  // namespace schedra
