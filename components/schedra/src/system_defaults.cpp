/*
 * Reads leader settings from a document's system object by property name and applies them to
 * leader labels. InitLeaderIn creates a label and passes it through ApplyLeaderDefaults, while
 * PutLeaderIn takes over an existing one.
 */
#include "system_defaults.h"

#include "proj_leader.h"

#include <platform/com/com_ptr.h>
#include <platform/com/variant.h>

namespace schedra {

namespace {

// The system object's dispatch interface. Its values are read by name, so that the network
// objects depend on nothing but the names of the system's properties.
constexpr IID kIidVeltaSystem = make_guid("44904292-A2ED-11D3-A822-00104B115836");

// Leaves value untouched on failure. The conversion accepts other variant types: a 32-bit 3
// arrives as 3, whereas 40000 does not fit a SHORT and fails.
bool read_short(IDispatch* system, const char16_t* name, SHORT& value)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    if (FAILED(system->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) return false;
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    if (FAILED(system->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr))) return false;
    VARIANT as_short;
    VariantInit(&as_short);
    const bool ok = SUCCEEDED(VariantChangeType(&as_short, &result, 0, VT_I2));
    if (ok) value = as_short.iVal;
    // The property may have returned a string or an object, which has to be freed. as_short holds
    // a plain number at most.
    VariantClear(&result);
    return ok;
}

}  // namespace

bool ApplyLeaderDefaults(IUnknown* document, IProjLeader* leader)
{
    platform::ComPtr<IDispatch> system;
    if (!document || !leader || FAILED(document->QueryInterface(kIidVeltaSystem, system.put_void())) || !system)
        return false;
    SHORT value = 0;
    // Each property is optional: one that cannot be read leaves the leader's own value, and the
    // result is still true.
    if (read_short(system.get(), u"LeaderAlign", value)) leader->put_Align(value);
    if (read_short(system.get(), u"LeaderType", value)) leader->put_FrameStyle(value);
    if (read_short(system.get(), u"LeaderStyle", value)) leader->put_Style(value);
    return true;
}

HRESULT InitLeaderIn(platform::ComPtr<IProjLeader>& slot, IUnknown* document, bool& dirty)
{
    slot = nullptr;
    auto made = CProjLeader::make();
    if (!made) return E_OUTOFMEMORY;
    slot = platform::ComPtr<IProjLeader>(static_cast<IProjLeader*>(made.get()));
    // On S_FALSE the new leader stays in the slot.
    if (!ApplyLeaderDefaults(document, slot.get())) return S_FALSE;
    dirty = true;
    return S_OK;
}

HRESULT PutLeaderIn(platform::ComPtr<IProjLeader>& slot, IUnknown* value, bool& dirty)
{
    // Emptied first, so a refused object leaves no leader in the slot.
    slot = nullptr;
    if (!value) return S_OK;
    if (FAILED(value->QueryInterface(IID_IProjLeader, slot.put_void())) || !slot) return E_NOINTERFACE;
    dirty = true;
    return S_OK;
}

}  // namespace schedra
