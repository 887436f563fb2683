// Error objects, the table-driven IDispatch and the type information over a table.
#include <platform/com/dispatch.h>
#include <platform/com/object.h>

#include <cstring>
#include <string>

namespace {

// Answers late-bound calls and questions about members from a table of DispMember entries, and
// keeps one error object per thread. dispatch_get_ids turns a name into an id, and dispatch_invoke
// finds the entry for that id, picks its accessor or method and runs it on the C++ object. A
// failing member can leave text through report_error, which dispatch_invoke takes from the
// thread's slot and copies into the EXCEPINFO. The detail functions write by-reference results in
// a fixed order: byref_check, then byref_stage, then byref_store. The last functions are the
// client side, working on an IDispatch from outside.
class ErrorInfo final : public platform::ComObject<ErrorInfo, IErrorInfo, ICreateErrorInfo> {
public:
    HRESULT GetGUID(GUID* p) override
    {
        if (!p) return E_INVALIDARG;
        *p = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* p) override { return give(source_, p); }
    HRESULT GetDescription(BSTR* p) override { return give(description_, p); }
    HRESULT GetHelpFile(BSTR* p) override { return give(help_file_, p); }
    HRESULT GetHelpContext(DWORD* p) override
    {
        if (!p) return E_INVALIDARG;
        *p = help_context_;
        return S_OK;
    }
    HRESULT SetGUID(REFGUID g) override
    {
        guid_ = g;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR s) override { return take(source_, s); }
    HRESULT SetDescription(LPOLESTR s) override { return take(description_, s); }
    HRESULT SetHelpFile(LPOLESTR s) override { return take(help_file_, s); }
    HRESULT SetHelpContext(DWORD c) override
    {
        help_context_ = c;
        return S_OK;
    }

private:
    // Hands out a fresh BSTR that the caller must free, so the stored string stays with this
    // object. A null result from the allocation is answered as E_OUTOFMEMORY.
    static HRESULT give(const std::u16string& s, BSTR* p)
    {
        if (!p) return E_INVALIDARG;
        *p = platform::bstr_from(s);
        return *p ? S_OK : E_OUTOFMEMORY;
    }
    // Copies the text up to its terminator, so the caller's buffer may go away afterwards. A null
    // pointer resets the field to empty.
    static HRESULT take(std::u16string& dst, LPOLESTR s)
    {
        dst = s ? std::u16string(s) : std::u16string();
        return S_OK;
    }
    GUID guid_ = GUID_NULL;
    std::u16string source_, description_, help_file_;
    DWORD help_context_ = 0;
};

// Each thread has its own slot, so an error set on one thread is not seen by a GetErrorInfo call
// on another.
thread_local platform::ComPtr<IErrorInfo> t_error_info;

// Simple one-to-one lower-casing for ASCII, Latin-1 and full-width capitals, independent of the
// locale. In these ranges the small letter lies 32 above the capital: 0xC4 becomes 0xE4. 0xD7 is
// left out because it is the multiplication sign, not a letter. Other alphabets, such as Greek or
// Cyrillic, compare case-sensitively.
char16_t fold(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
    if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 32);  // full-width Latin
    return c;
}

bool equal_ignore_case(std::u16string_view a, std::u16string_view b)
{
    // Folding maps one code unit to one code unit, so strings of different length can't match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// Linear search; with duplicate ids the first entry wins. The returned pointer points into the
// table itself.
const platform::DispMember* find_member(std::span<const platform::DispMember> table, DISPID id)
{
    for (const auto& m : table)
        if (m.dispid == id) return &m;
    return nullptr;
}

// Type information read straight from the member table. It holds a view and not a copy, so the
// table must outlive every reference to this object; the GUID is copied.
class TableTypeInfo final : public platform::ComObject<TableTypeInfo, ITypeInfo> {
public:
    TableTypeInfo(std::span<const platform::DispMember> table, const GUID& guid) : table_(table), guid_(guid) {}

    HRESULT GetNames(MEMBERID memid, BSTR* names, UINT max, UINT* count) override
    {
        if (!names || !count) return E_INVALIDARG;
        *count = 0;
        const auto* m = find_member(table_, memid);
        if (!m) return TYPE_E_ELEMENTNOTFOUND;
        // Room for no names is not an error: an existing member gives S_OK with a count of 0,
        // while an unknown id has already failed above.
        if (max == 0) return S_OK;
        names[0] = SysAllocString(m->name);
        if (!names[0]) return E_OUTOFMEMORY;
        *count = 1;
        return S_OK;
    }
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT n, MEMBERID* ids) override
    {
        return platform::dispatch_get_ids(table_, names, n, ids);
    }
    HRESULT GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* ctx, BSTR* file) override
    {
        // All outputs are cleared before the lookup, so a caller that frees them after a failure
        // finds nulls. Only the name is ever filled in; the table gives no help text here.
        if (doc) *doc = nullptr;
        if (ctx) *ctx = 0;
        if (file) *file = nullptr;
        if (name) *name = nullptr;
        const auto* m = find_member(table_, memid);
        if (!m) return TYPE_E_ELEMENTNOTFOUND;
        if (name) {
            *name = SysAllocString(m->name);
            if (!*name) return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    HRESULT GetGuid(GUID* g) override
    {
        if (!g) return E_POINTER;
        *g = guid_;
        return S_OK;
    }
    HRESULT GetMemberCount(UINT* n) override
    {
        if (!n) return E_POINTER;
        *n = static_cast<UINT>(table_.size());
        return S_OK;
    }
    // Enumerates by table position, not by id. Each output is optional.
    HRESULT GetMember(UINT index, MEMBERID* id, BSTR* name, VARTYPE* vt, DWORD* flags) override
    {
        if (index >= table_.size()) return TYPE_E_ELEMENTNOTFOUND;
        const auto& m = table_[index];
        // Any accessor makes the entry a property. A pure method reports VT_EMPTY as its type,
        // which list_dispatch_properties relies on to skip methods.
        const bool property = m.get || m.put || m.putref;
        if (id) *id = m.dispid;
        if (vt) *vt = property ? m.vt : VT_EMPTY;
        if (flags) *flags = m.flags;
        if (name) {
            *name = SysAllocString(m.name);
            if (!*name) return E_OUTOFMEMORY;
        }
        return S_OK;
    }

private:
    std::span<const platform::DispMember> table_;
    GUID guid_;
};

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo)
{
    if (!pperrinfo) return E_INVALIDARG;
    return ErrorInfo::create_instance(nullptr, IID_ICreateErrorInfo, reinterpret_cast<void**>(pperrinfo));
}

// Replaces whatever the thread's slot held; a null pointer empties it.
HRESULT SetErrorInfo(ULONG, IErrorInfo* perrinfo)
{
    t_error_info = platform::ComPtr<IErrorInfo>(perrinfo);
    return S_OK;
}

// Takes the object out of the slot and passes its reference to the caller, so an error is
// delivered once. A second call without a new SetErrorInfo gives null and S_FALSE.
HRESULT GetErrorInfo(ULONG, IErrorInfo** pperrinfo)
{
    if (!pperrinfo) return E_INVALIDARG;
    *pperrinfo = t_error_info.detach();
    return *pperrinfo ? S_OK : S_FALSE;
}

namespace platform {

// Returns hr unchanged, so a member can end with "return report_error(...)". If the error object
// can't be created, the text is lost but the code still reaches the caller.
HRESULT report_error(REFGUID iid, std::u16string_view source, std::u16string_view description, HRESULT hr)
{
    ComPtr<ICreateErrorInfo> create;
    if (SUCCEEDED(CreateErrorInfo(create.put()))) {
        create->SetGUID(iid);
        // The setters want writable, terminated strings, which a string_view does not promise,
        // hence the copies.
        std::u16string s(source), d(description);
        create->SetSource(s.data());
        create->SetDescription(d.data());
        if (auto info = create.query<IErrorInfo>()) SetErrorInfo(0, info.get());
    }
    return hr;
}

// Resolves names[0] as the member, ignoring case; the first matching entry wins. Further names
// would be parameters, so asking for them fails the call, yet ids[0] still holds the member's id.
// For {"Caption", "x"} with Caption at id 5, the ids are {5, DISPID_UNKNOWN} and the result is
// DISP_E_UNKNOWNNAME.
HRESULT dispatch_get_ids(std::span<const DispMember> table, LPOLESTR* names, UINT count, DISPID* ids)
{
    if (!names || !ids) return E_INVALIDARG;
    if (count == 0) return S_OK;
    HRESULT hr = S_OK;
    ids[0] = DISPID_UNKNOWN;
    if (names[0]) {
        const std::u16string_view wanted(names[0]);
        for (const auto& m : table) {
            if (m.name && equal_ignore_case(wanted, m.name)) {
                ids[0] = m.dispid;
                break;
            }
        }
    }
    if (ids[0] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    // Parameter names are not known by name.
    for (UINT i = 1; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// Checks the argument block, selects the accessor by flags, calls it, then turns a failure into
// exception data or adjusts the result type. The selected function receives a local copy of
// params, so the caller's block is not changed by the steps here.
HRESULT dispatch_invoke(std::span<const DispMember> table, void* self, DISPID id, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* excep, UINT* arg_err)
{
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params) params = &none;
    if (params->cArgs && !params->rgvarg) return E_INVALIDARG;
    // Named arguments are counted within cArgs, so there can't be more of them than arguments. The
    // checks here make the later reads of element 0 valid.
    if (params->cNamedArgs > params->cArgs || (params->cNamedArgs && !params->rgdispidNamedArgs)) return E_INVALIDARG;
    const DispMember* m = find_member(table, id);
    if (!m) return DISP_E_MEMBERNOTFOUND;

    DispInvoker call = nullptr;
    DISPPARAMS dp = *params;
    VARIANT value_copy;
    VariantInit(&value_copy);
    std::vector<VARIANT> args;
    const bool is_put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    if (is_put) {
        if (params->cArgs == 0) return DISP_E_BADPARAMCOUNT;
        // A put may name just one argument, the new value, as DISPID_PROPERTYPUT. Leaving it
        // unnamed is accepted too.
        if (params->cNamedArgs > 1 || (params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
            return DISP_E_PARAMNOTFOUND;
        // A by-reference put prefers putref and falls back to put. The reverse does not hold: a
        // plain put on a member that has only putref ends as DISP_E_MEMBERNOTFOUND.
        if ((flags & DISPATCH_PROPERTYPUTREF) && m->putref)
            call = m->putref;
        else if (m->put)
            call = m->put;  // PROPERTYPUTREF falls back to PROPERTYPUT
        else if ((flags & DISPATCH_PROPERTYPUT) && m->putref)
            call = nullptr;
        if (!call) return DISP_E_MEMBERNOTFOUND;
        // The value's name has done its work, so the accessor sees a purely positional list.
        dp.cNamedArgs = 0;
        dp.rgdispidNamedArgs = nullptr;
        // A colour written as a signed 32-bit value (system colours are negative then) keeps its
        // bit pattern.
        const VARIANT& value = params->rgvarg[0];
        if ((m->flags & disp_color) && (value.vt == VT_I4 || value.vt == VT_INT)) {
            // Arguments are stored last to first, so element 0 is the value. The copy is shallow
            // and is never cleared: strings and objects still belong to the caller. Only the type
            // tag changes, so -2147483633 arrives as 0x8000000F.
            args.assign(params->rgvarg, params->rgvarg + params->cArgs);
            args[0].vt = VT_UI4;
            dp.rgvarg = args.data();
        }
        // A put yields no value; dropping the pointer also skips the result conversion at the end.
        result = nullptr;
    } else {
        if (params->cNamedArgs) return DISP_E_NONAMEDARGS;
        // A real method comes first. A call with DISPATCH_METHOD alone may still reach a getter,
        // since some callers can't tell a property read from a call; a request for PROPERTYGET
        // alone never runs a method.
        if ((flags & DISPATCH_METHOD) && m->method)
            call = m->method;
        else if ((flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) && m->get)
            call = m->get;
        if (!call) return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT hr = E_FAIL;
    // C++ exceptions must not cross the COM boundary, so they become HRESULTs here and then follow
    // the same failure path as returned codes.
    try {
        hr = call(self, &dp, result, arg_err);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    // The codes excluded here describe a bad call rather than a failing member, so they go back as
    // they are. Without an excep the original code is returned too, and the thread's error object
    // stays in its slot.
    if (FAILED(hr) && excep && hr != DISP_E_BADPARAMCOUNT && hr != DISP_E_TYPEMISMATCH && hr != DISP_E_OVERFLOW &&
        hr != DISP_E_MEMBERNOTFOUND && hr != DISP_E_PARAMNOTOPTIONAL) {
        // The member failed: report it as an exception, with the thread's error object if any.
        std::memset(excep, 0, sizeof *excep);
        excep->scode = hr;
        ComPtr<IErrorInfo> info;
        if (GetErrorInfo(0, info.put()) == S_OK && info) {
            info->GetSource(&excep->bstrSource);
            info->GetDescription(&excep->bstrDescription);
            info->GetHelpFile(&excep->bstrHelpFile);
            info->GetHelpContext(&excep->dwHelpContext);
        }
        return DISP_E_EXCEPTION;
    }
    // The member's out-value takes the type the table declares (a VARIANT_BOOL getter answers
    // VT_BOOL, not VT_I2).
    if (SUCCEEDED(hr) && result && m->vt != VT_EMPTY && m->vt != VT_VARIANT && result->vt != VT_EMPTY &&
        result->vt != m->vt) {
        // Converting into a separate variant keeps the original if the conversion fails; the call
        // then still succeeds with the type the member produced. On success the old value is
        // cleared and ownership of the new one moves to result by plain assignment.
        VARIANT converted;
        VariantInit(&converted);
        if (SUCCEEDED(VariantChangeType(&converted, result, 0, m->vt))) {
            VariantClear(result);
            *result = converted;
        }
    }
    return hr;
}

namespace detail {

namespace {

bool is_object_type(VARTYPE vt)
{
    return vt == VT_UNKNOWN || vt == VT_DISPATCH;
}

// The types a by-reference argument may have for us to write through it.
bool is_writable_type(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BOOL:
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
    case VT_VARIANT:
        return true;
    default:
        return false;
    }
}

// Width in bytes of an integer type, 0 for anything else.
int integer_width(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        return 4;
    case VT_I8:
    case VT_UI8:
        return 8;
    default:
        return 0;
    }
}

}  // namespace

// Tests whether a value of type value_vt could be written through arg, without touching the
// target. VT_BYREF|VT_I4 (0x4003) passes for a number; VT_BYREF|VT_ARRAY|VT_I4 (0x6003) fails
// because the array bit lies outside the allowed mask.
HRESULT byref_check(const VARIANT& arg, VARTYPE value_vt)
{
    if (is_missing_arg(arg)) return DISP_E_PARAMNOTOPTIONAL;
    if (!(arg.vt & VT_BYREF) || (arg.vt & ~(VT_BYREF | VT_TYPEMASK)) || !arg.byref) return DISP_E_TYPEMISMATCH;
    const VARTYPE target = arg.vt & VT_TYPEMASK;
    if (!is_writable_type(target)) return DISP_E_TYPEMISMATCH;
    // A variant target takes any value, and with a variant source the real type is known only at
    // run time, so byref_stage decides.
    if (target == VT_VARIANT || value_vt == VT_VARIANT) return S_OK;
    // Objects go only to object variables, and values only to value variables.
    return is_object_type(target) == is_object_type(value_vt) ? S_OK : DISP_E_TYPEMISMATCH;
}

// Converts value to the type arg points to and parks it in staged. Everything that can fail
// happens here, before the caller's variable is touched. It consumes value on success and on
// failure; after success staged owns the result and should go to byref_store.
HRESULT byref_stage(VARIANT& value, VARTYPE value_vt, const VARIANT& arg, VARIANT& staged)
{
    VariantInit(&staged);
    HRESULT hr = S_OK;
    if (value_vt != VT_VARIANT && value.vt != value_vt) hr = VariantChangeType(&value, &value, 0, value_vt);
    const VARTYPE target = arg.vt & VT_TYPEMASK;
    if (FAILED(hr)) {
        // Nothing to do: the failure is answered below.
    } else if (target == VT_VARIANT || value.vt == target) {
        staged = value;
        // The content now belongs to staged. Marking value empty keeps the VariantClear below from
        // freeing it a second time.
        VariantInit(&value);
    } else if (integer_width(value.vt) != 0 && integer_width(value.vt) == integer_width(target)) {
        // Same width, other signedness: the bits travel unchanged (an OLE_COLOR system colour in a
        // signed 32-bit variable reads back as the same colour).
        staged = value;
        staged.vt = target;
        VariantInit(&value);
    } else {
        hr = VariantChangeType(&staged, &value, 0, target);
    }
    VariantClear(&value);
    if (FAILED(hr)) {
        VariantClear(&staged);
        // Overflow is kept apart because the caller can act on it; other conversion failures
        // become a type mismatch.
        return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

// Moves staged into the caller's variable and can't report failure, so arg must have passed
// byref_check and staged must come from byref_stage for the same arg. The variable's old string,
// object or variant content is released.
void byref_store(const VARIANT& arg, VARIANT& staged)
{
    switch (arg.vt & VT_TYPEMASK) {
    case VT_VARIANT:
        VariantClear(arg.pvarVal);
        *arg.pvarVal = staged;
        break;
    case VT_BSTR: {
        const BSTR old = *arg.pbstrVal;
        *arg.pbstrVal = staged.bstrVal;
        if (old != staged.bstrVal) SysFreeString(old);
        break;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* old = *arg.ppunkVal;
        *arg.ppunkVal = staged.punkVal;
        // Released after the new pointer is in place, because the last Release can run code that
        // reads the variable again.
        if (old) old->Release();
        break;
    }
    case VT_I1:
    case VT_UI1:
        *arg.pbVal = staged.bVal;
        break;
    case VT_I2:
    case VT_UI2:
    // VT_BOOL shares this case because VARIANT_BOOL is a 16-bit integer.
    case VT_BOOL:
        *arg.piVal = staged.iVal;
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        *arg.plVal = staged.lVal;
        break;
    case VT_R4:
        *arg.pfltVal = staged.fltVal;
        break;
    case VT_I8:
    case VT_UI8:
        *arg.pllVal = staged.llVal;
        break;
    case VT_R8:
        *arg.pdblVal = staged.dblVal;
        break;
    case VT_DATE:
        *arg.pdate = staged.date;
        break;
    case VT_CY:
        *arg.pcyVal = staged.cyVal;
        break;
    default:
        VariantClear(&staged);  // byref_check lets no other type through
        break;
    }
    // Ownership has moved to the target, so staged is only marked empty; clearing it would free
    // what the caller now holds.
    VariantInit(&staged);
}

// Changes v in place to type vt. Integers of equal width just get a new tag: VT_I4 holding -1
// becomes VT_UI4 0xFFFFFFFF, where a conversion by value would report overflow.
HRESULT retype_value(VARIANT& v, VARTYPE vt)
{
    if (v.vt == vt) return S_OK;
    if (integer_width(v.vt) != 0 && integer_width(v.vt) == integer_width(vt)) {
        v.vt = vt;  // same width, other signedness: the bits stay
        return S_OK;
    }
    const HRESULT hr = VariantChangeType(&v, &v, 0, vt);
    if (FAILED(hr)) return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
    return S_OK;
}

}  // namespace detail

// The table is not copied, so it has to stay alive as long as the returned object.
HRESULT create_table_type_info(std::span<const DispMember> table, REFGUID guid, ITypeInfo** out)
{
    if (!out) return E_POINTER;
    return TableTypeInfo::create_instance(nullptr, IID_ITypeInfo, reinterpret_cast<void**>(out), table, guid);
}

// Lists the visible properties that have at least one of the bits in flags, so flags of 0 gives an
// empty list. An object without type information also gives an empty list, and a member that can't
// be read is skipped without ending the loop.
std::vector<DispPropertyInfo> list_dispatch_properties(IDispatch* object, DWORD flags)
{
    std::vector<DispPropertyInfo> out;
    if (!object) return out;
    UINT count = 0;
    if (FAILED(object->GetTypeInfoCount(&count)) || count == 0) return out;
    ComPtr<ITypeInfo> info;
    if (FAILED(object->GetTypeInfo(0, 0x0400, info.put())) || !info) return out;
    UINT members = 0;
    if (FAILED(info->GetMemberCount(&members))) return out;
    for (UINT i = 0; i < members; ++i) {
        MEMBERID id = 0;
        Bstr name;
        VARTYPE vt = VT_EMPTY;
        DWORD f = 0;
        if (FAILED(info->GetMember(i, &id, name.put(), &vt, &f))) continue;
        if (vt == VT_EMPTY || (f & disp_hidden) || !(f & flags)) continue;
        out.push_back({id, name.str(), vt, f});
    }
    return out;
}

HRESULT dispatch_get_property(IDispatch* object, DISPID id, VARIANT* out)
{
    if (!object || !out) return E_POINTER;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Initialised, not cleared: out must not own anything on entry, or that content leaks. The
    // caller clears it afterwards.
    VariantInit(out);
    return object->Invoke(id, IID_NULL, 0x0400, DISPATCH_PROPERTYGET, &none, out, nullptr, nullptr);
}

// Objects, arrays and by-reference values are first offered as PROPERTYPUTREF, then as PROPERTYPUT
// if that fails, since the target may support only one of them. Plain values go straight to
// PROPERTYPUT.
HRESULT dispatch_put_property(IDispatch* object, DISPID id, const VARIANT& value)
{
    if (!object) return E_POINTER;
    // A shallow copy that is never cleared, so the caller still owns the content.
    VARIANT arg = value;  // lent for the call
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp{&arg, &named, 1, 1};
    const VARTYPE base = value.vt & VT_TYPEMASK;
    const bool by_ref = base == VT_DISPATCH || base == VT_UNKNOWN || (value.vt & VT_ARRAY) || (value.vt & VT_BYREF);
    if (by_ref) {
        const HRESULT hr =
            object->Invoke(id, IID_NULL, 0x0400, DISPATCH_PROPERTYPUTREF, &dp, nullptr, nullptr, nullptr);
        if (SUCCEEDED(hr)) return hr;
    }
    return object->Invoke(id, IID_NULL, 0x0400, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr);
}

HRESULT dispatch_get_id(IDispatch* object, std::u16string_view name, DISPID* id)
{
    if (!object || !id) return E_POINTER;
    // GetIDsOfNames takes writable, terminated strings, so the view is copied; the copy lives
    // until the call returns.
    std::u16string n(name);
    LPOLESTR names[] = {n.data()};
    return object->GetIDsOfNames(IID_NULL, names, 1, 0x0400, id);
}

}  // namespace platform
