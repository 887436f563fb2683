#pragma once
// Whether a system object shows: its host (the IQSysObj behind the object's system unknown)
// can hide the field the object stands for. Painting and band selection both ask here, so an
// object the paper does not show is never selected by a band either.
#include <platform/com/com_ptr.h>
#include <sysquote/iqsysobj.h>
#include <tablonstore/iqdrawobj.h>

namespace tablonpane {

struct SystemField {
    platform::ComPtr<IQSysObj> host;  // null when the object has no host
    SHORT id = -1;                    // the SysID; -1 when it cannot be read
    bool hidden = false;              // the host says the field is not shown
};

// The host and field of a system object (the caller knows it is one).
inline SystemField system_field(IQDrawObj* object)
{
    SystemField field;
    if (!object) return field;
    if (FAILED(object->get_SysID(&field.id))) field.id = -1;
    IUnknown* unknown = nullptr;  // borrowed from the form
    if (SUCCEEDED(object->GetQSysUnknown(&unknown)) && unknown)
        unknown->QueryInterface(IID_IQSysObj, field.host.put_void());
    LONG visible = 1;
    field.hidden = field.host && SUCCEEDED(field.host->GetSysVisible(field.id, &visible)) && !visible;
    return field;
}

}  // namespace tablonpane
