/*
 * Reads a field's value from the host as text, checking the SysID against the host's field count
 * before asking for it.
 */
#include "host_values.h"

#include <platform/com/memory.h>
#include <platform/com/variant.h>

#include "sysquote_strings.h"

namespace sysquote {

SHORT host_field_count(IQSysObj* host)
{
    SHORT count = 0;
    // A failed count reads as 0, which puts every SysID out of range.
    if (!host || FAILED(host->GetSysCount(&count))) return 0;
    return count;
}

std::optional<std::u16string> host_supplied_value(IQSysObj* host, SHORT sys_id, SHORT* kind)
{
    if (!host || sys_id < 0 || sys_id >= host_field_count(host)) return std::nullopt;
    SHORT k = 0;
    LONG supplied = 0;
    platform::Bstr caption;
    if (FAILED(host->GetSysInfo(sys_id, &k, caption.put(), &supplied))) return std::nullopt;
    // Set before the next test, so the caller learns the kind even when the value stays in the
    // table.
    if (kind) *kind = k;
    if (!supplied) return std::nullopt;
    if (k == 8) {
        platform::Bstr text;
        // An empty text, unlike nullopt, still marks the field as host-supplied.
        if (FAILED(host->GetSysText(sys_id, text.put()))) return std::u16string();
        return text.str();
    }
    if (k == 9) {
        DATE date = 0;
        platform::Bstr text;
        if (FAILED(host->GetSysDate(sys_id, &date)) || FAILED(VarBstrFromDate(date, 0x0411, 0, text.put())))
            return std::u16string(strings::kInvalidDate);
        return text.str();
    }
    return std::u16string();
}

}  // namespace sysquote
