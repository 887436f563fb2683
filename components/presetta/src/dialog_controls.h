#pragma once
// Small control helpers the calendar dialogs and pages share: lists of fixed texts, date
// pickers and the input method of a pattern box.
#include <platform/com/types.h>
#include <platform/ui/dialog.h>

#include <optional>
#include <span>
#include <string_view>

namespace presetta::controls {

// Empties the drop-down list, adds the texts in order and selects `selected` (no selection when
// it is out of range). The owner's own changes are not reported back to it as selections.
void fill_list(const platform::ui::Dialog& dialog, int id, std::span<const std::u16string_view> texts, int selected);
// The selected index of a drop-down list, -1 for none.
int selection(const platform::ui::Dialog& dialog, int id);

// The picker's date; nullopt when it holds none.
std::optional<DATE> picker_date(const platform::ui::Dialog& dialog, int id);
// Shows the date in the picker; a date that does not convert leaves the picker as it was.
void set_picker_date(const platform::ui::Dialog& dialog, int id, DATE date);

// Patterns are typed in Latin letters: their box switches the input method off.
void close_input_method(HWND control);

}  // namespace presetta::controls
