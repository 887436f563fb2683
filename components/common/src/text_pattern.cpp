#include <common/date_format.h>
#include <common/text_pattern.h>

namespace common {

bool FormatTextWithPattern(std::u16string_view text, std::u16string& pattern)
{
    std::u16string result = pattern;
    // The scanner answers the first code of its order that occurs anywhere. A code other than
    // "%s" is kept: its "%" is hidden from the next scan (in a copy that keeps every position),
    // so each turn hides one "%" and the walk ends.
    std::u16string scanned = result;
    while (const auto m = FindDateCode(scanned)) {
        if (m->code == DateCode::Unsupported) {
            result.replace(m->position, m->length, text);
            break;
        }
        scanned[m->position] = u'\0';
    }
    if (!result.empty() && result.back() == u'%') result.pop_back();
    pattern = std::move(result);
    return true;
}

}  // namespace common
