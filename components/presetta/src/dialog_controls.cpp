/*
 * Turns the control messages for combo boxes and date pickers into plain values, with -1 or
 * nullopt for "nothing chosen", and closes the input method of a window.
 */
#include "dialog_controls.h"

#include <platform/com/variant.h>
#include <platform/ui/ime.h>

#include <string>

namespace presetta::controls {

void fill_list(const platform::ui::Dialog& dialog, int id, std::span<const std::u16string_view> texts, int selected)
{
    dialog.SendDlgItemMessage(id, CB_RESETCONTENT);
    for (const auto text : texts) {
        // The message needs zero-terminated text, which a string_view does not promise, hence the
        // copy.
        const std::u16string item(text);
        dialog.SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    dialog.SendDlgItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(selected));
}

int selection(const platform::ui::Dialog& dialog, int id)
{
    const auto index = dialog.SendDlgItemMessage(id, CB_GETCURSEL);
    // CB_GETCURSEL answers CB_ERR, a negative value, when nothing is selected.
    return index < 0 ? -1 : static_cast<int>(index);
}

std::optional<DATE> picker_date(const platform::ui::Dialog& dialog, int id)
{
    SYSTEMTIME st{};
    // A picker whose check box is cleared answers GDT_NONE.
    if (dialog.SendDlgItemMessage(id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID)
        return std::nullopt;
    DATE date = 0;
    if (!SystemTimeToVariantTime(&st, &date)) return std::nullopt;
    return date;
}

void set_picker_date(const platform::ui::Dialog& dialog, int id, DATE date)
{
    SYSTEMTIME st{};
    if (VariantTimeToSystemTime(date, &st))
        dialog.SendDlgItemMessage(id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

void close_input_method(HWND control)
{
    if (HIMC context = ImmGetContext(control)) {
        ImmSetOpenStatus(context, FALSE);
        // A context obtained from ImmGetContext has to be released for the same window.
        ImmReleaseContext(control, context);
    }
}

}  // namespace presetta::controls
