#include "cal_rows.h"

#include <platform/com/datetime.h>

#include "presetta_strings.h"

namespace presetta {

Moment Moment::now()
{
    return {platform::DateTime::now().value(), true};
}

std::u16string_view row_kind_name(int kind)
{
    return is_row_kind(kind) ? strings::kRowKindNames[static_cast<std::size_t>(kind)] : std::u16string_view();
}

std::u16string_view display_mode_label(int number)
{
    if (number < 1 || number > kDisplayModeCount) return {};
    return strings::kDisplayModeLabels[static_cast<std::size_t>(number - 1)];
}

CalItem CalItem::make(SHORT kind, std::u16string format, LONG line)
{
    CalItem item;
    item.set_kind(kind);
    item.format = std::move(format);
    item.line = line;
    item.base_date = Moment::now();
    return item;
}

void CalItem::set_kind(SHORT k)
{
    kind = k;
    if (is_row_kind(k)) name = row_kind_name(k);
}

const StandardRows* standard_rows(int number)
{
    // Month modes show the year above the month; day and week modes the month above the day;
    // hour and minute modes the day above the time. The week mode keeps its first date line on
    // the day kind.
    static const StandardRows table[kDisplayModeCount] = {
        {2, u"%mm月", 7, u"%dd", 7, 2},          {2, u"%mm月", 5, u"%dd", 7, 2},
        {2, u"%mm月", 4, u"%ggd", 4, 2},         {1, u"%ggge年", 2, u"%mm月", 2, 1},
        {1, u"%ggge年", 2, u"%mm月", 2, 1},      {7, u"%mm月%dd日", 12, u"%H:%M", 12, 7},
        {7, u"%mm月%dd日", 13, u"%H:%M", 13, 7},
    };
    if (number < 1 || number > kDisplayModeCount) return nullptr;
    return &table[number - 1];
}

}  // namespace presetta
