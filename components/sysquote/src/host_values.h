#pragma once
// What the page and the item dialog read of a table's host (IQSysObj): the number of its fields,
// and the value it supplies itself for a field, shown as text.
#include <platform/com/com_ptr.h>

#include <optional>
#include <string>
#include <sysquote/iqsysobj.h>

namespace sysquote {

// The host's field count; 0 without a host.
SHORT host_field_count(IQSysObj* host);

// A host-supplied field as the page shows it: kind 8 the host's text, kind 9 its date as text
// ("Invalid DateTime" when it does not convert), other kinds nothing. Answers nullopt when the
// field is not the host's to supply (no host, SysID outside 0 .. count - 1, or the host keeps
// the value in the table); `kind` receives the field's kind when the host told it.
std::optional<std::u16string> host_supplied_value(IQSysObj* host, SHORT sys_id, SHORT* kind = nullptr);

}  // namespace sysquote
