// The commands of the calendar header: the working state of the marked column, the calendar
// rows of a display unit, the column width and the calendar properties.
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <chronoruler/iqtimescale.h>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <presetta/iveltasystem.h>
#include <schedra/iplanwork.h>
#include <schedra/iqsheetdc.h>
#include <stockpage/stockpage.h>
#include <string>

#include "arrowpane_strings.h"
#include "commands_step.h"
#include "commands_support.h"
#include "dialogs_view.h"
#include "proj_view.h"
#include "property_frame.h"

namespace arrowpane {

using platform::ComPtr;

// Flips the marked column between working day and holiday. With holidays shown, the column number
// goes straight to the time scale; with holidays hidden, it is first turned into a date and then
// into an ID.
bool CProjView::OnWorkDay()
{
    auto plan = document_.query<IPlanwork>();
    if (!plan || !time_scale_) return true;
    CommandStep step(document_.get());
    LONG shown = 0;
    plan->get_IsShowHoliday(&shown);
    const LONG column = paint_.marked_column;
    bool changed = false;
    if (shown) {
        // Every day has a column: its flag flips either way.
        LONG holiday = 0;
        if (SUCCEEDED(time_scale_->get_IsHoliday(column, &holiday)))
            changed = SUCCEEDED(time_scale_->put_IsHoliday(column, holiday ? 0 : 1));
    } else {
        // Only working days have columns: the day of this one becomes a holiday.
        DATE day = 0;
        LONG id = 0;
        // The column number cannot serve as the ID here, because hidden holidays take up no
        // column. Both conversions must succeed before the flag is set.
        if (SUCCEEDED(time_scale_->GetTime(column, 0, &day)) && SUCCEEDED(time_scale_->GetID(day, 1, &id)))
            changed = SUCCEEDED(time_scale_->put_IsHoliday(id, 1));
    }
    // Leaving without complete() makes the step revoke.
    if (!changed) return true;
    plan->_updateTimeFromPosition();
    plan->NotifyChanged();
    step.complete();
    return true;
}

// Command IDs 33110 to 33179 carry the unit as their offset from 33100: 33125 gives 25 and loads
// the key ending in \QCalSet25. An ID outside that range returns false, while a missing calendar
// set or a failed load still returns true.
bool CProjView::OnCalDisplayUnit(UINT id)
{
    const int unit = static_cast<int>(id) - 33100;
    if (unit < 10 || unit / 10 > 7) return false;
    if (!cal_set_) return true;
    CommandStep step(document_.get());
    const std::string digits = std::to_string(unit);
    const std::u16string key =
        std::u16string(strings::kRegistryRoot) + u"\\QCalSet" + std::u16string(digits.begin(), digits.end());
    platform::Bstr key_text(key);
    if (FAILED(cal_set_->RegLoad(key_text.get()))) return true;
    request_notify(2, false);
    step.complete();
    return true;
}

bool CProjView::OnCalWidth()
{
    auto plan = document_.query<IPlanwork>();
    if (!plan) return true;
    LONG mode = 0, min_width = 0;
    // Without a calendar set the mode stays 0, and the minimum width is asked for that mode.
    if (cal_set_) cal_set_->get_DisplayMode(&mode);
    plan->GetMinUnitWidth(static_cast<SHORT>(mode), &min_width);
    CommandStep step(document_.get());
    // When this callback is set it replaces the dialog, and only IDOK from it counts as
    // acceptance, as with the dialog below.
    if (command_state.column_width_dialog) {
        step.close(command_state.column_width_dialog(*this, min_width) == IDOK);
        return true;
    }
    CFieldLenDlg dialog;
    dialog.width = static_cast<SHORT>(layout_.column_width);
    dialog.minimum = min_width;
    dialog.document = plan;
    dialog.sheet = sheet_;
    step.close(dialog.DoModal(GetActiveWindow()) == IDOK);
    return true;
}

// The pages work on the live document, so its JSON is taken before the frame opens and put back on
// any result other than S_OK, including other success codes.
bool CProjView::OnCalProperties()
{
    if (!document_) return true;
    auto calendar = document_.query<IQCalSet>();
    CommandStep step(document_.get());
    const std::u16string snapshot = GetDocumentJsonBackup(document_.get());
    const CLSID pages[] = {CLSID_QCalSetProp, CLSID_QStd64ColorProp, CLSID_QStd64FontProp};
    // Both strings stay in locals because the frame receives only pointers into them.
    const std::u16string colors = FrameAliases(1, false), fonts = FrameAliases(1, true);
    const HRESULT hr = ShowPropertyFrame(CommandOwner(*this), strings::kCalendarCaption, document_.get(), 3, pages,
                                         document_.get(), colors.c_str(), fonts.c_str());
    // Runs after an accepted and a cancelled frame alike, before either branch goes on.
    if (calendar) calendar->UpdateCache();
    if (hr == S_OK) {
        if (auto system = document_.query<IVeltaSystem>()) {
            platform::Bstr key(strings::kRegistryRoot);
            system->LoadDefault(key.get());
        }
        step.complete();
        request_notify(-10, false);
    } else {
        // Cancelled, or the frame never showed: the document goes back to the snapshot.
        step.revoke();
        SetDocumentJsonBackup(document_.get(), snapshot);
        request_notify(-1, false);
    }
    return true;
}

}  // namespace arrowpane
