#pragma once
// IDispatch and the error-information interfaces, with a table-driven IDispatch.
//
// A dual interface lists its members once, in a table of DispMember entries made with the
// disp_* helpers below:
//
//   static std::span<const platform::DispMember> dispatch_table(const IQCalSet*)
//   {
//       static const platform::DispMember table[] = {
//           platform::disp_property<&CalSet::get_BackColor, &CalSet::put_BackColor>(
//               3, u"BackColor", VT_UI4, platform::disp_color),
//           platform::disp_property_ref<&CalSet::get_Font, &CalSet::put_Font, &CalSet::putref_Font>(
//               4, u"Font", VT_DISPATCH, platform::disp_font),
//           platform::disp_method<&CalSet::Refresh>(5, u"Refresh"),
//       };
//       return table;
//   }
//
// and the class derives from platform::DispatchImpl<CalSet, IQCalSet> (listed in its ComObject
// interface list in place of IQCalSet). Invoke then converts the arguments with
// VariantChangeType, calls the member and converts its out-value back. A member with several
// out-values is listed with disp_method_byref: its pointer parameters are filled through
// by-reference arguments.
#include <platform/com/com_ptr.h>
#include <platform/com/hresult.h>
#include <platform/com/memory.h>
#include <platform/com/unknown.h>
#include <platform/com/variant.h>

#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;
constexpr DISPID DISPID_EVALUATE = -5;
constexpr DISPID DISPID_CONSTRUCTOR = -6;
constexpr DISPID DISPID_DESTRUCTOR = -7;
constexpr DISPID DISPID_COLLECT = -8;
constexpr DISPID DISPID_AUTOSIZE = -500;
constexpr DISPID DISPID_BACKCOLOR = -501;
constexpr DISPID DISPID_BACKSTYLE = -502;
constexpr DISPID DISPID_BORDERCOLOR = -503;
constexpr DISPID DISPID_BORDERSTYLE = -504;
constexpr DISPID DISPID_BORDERWIDTH = -505;
constexpr DISPID DISPID_DRAWMODE = -507;
constexpr DISPID DISPID_DRAWSTYLE = -508;
constexpr DISPID DISPID_DRAWWIDTH = -509;
constexpr DISPID DISPID_FILLCOLOR = -510;
constexpr DISPID DISPID_FILLSTYLE = -511;
constexpr DISPID DISPID_FONT = -512;
constexpr DISPID DISPID_FORECOLOR = -513;
constexpr DISPID DISPID_ENABLED = -514;
constexpr DISPID DISPID_HWND = -515;
constexpr DISPID DISPID_TABSTOP = -516;
constexpr DISPID DISPID_TEXT = -517;
constexpr DISPID DISPID_CAPTION = -518;
constexpr DISPID DISPID_BORDERVISIBLE = -519;
constexpr DISPID DISPID_APPEARANCE = -520;
constexpr DISPID DISPID_MOUSEPOINTER = -521;
constexpr DISPID DISPID_MOUSEICON = -522;
constexpr DISPID DISPID_PICTURE = -523;
constexpr DISPID DISPID_VALID = -524;
constexpr DISPID DISPID_READYSTATE = -525;
constexpr DISPID DISPID_REFRESH = -550;
constexpr DISPID DISPID_AMBIENT_BACKCOLOR = -701;
constexpr DISPID DISPID_AMBIENT_FONT = -703;
constexpr DISPID DISPID_AMBIENT_FORECOLOR = -704;
constexpr DISPID DISPID_AMBIENT_USERMODE = -709;

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

struct DISPPARAMS {
    VARIANTARG* rgvarg;  // arguments in reverse order
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

struct IDispatch;

// Type information, reduced to what the suite asks of it: member names and ids, and a walk over
// the members with their types (which stands in for the type attribute and function
// descriptions).
PLATFORM_INTERFACE(ITypeInfo, IUnknown, "00020401-0000-0000-C000-000000000046")
{
    virtual HRESULT GetNames(MEMBERID memid, BSTR * rgBstrNames, UINT cMaxNames, UINT * pcNames) = 0;
    virtual HRESULT GetIDsOfNames(LPOLESTR * rgszNames, UINT cNames, MEMBERID * pMemId) = 0;
    virtual HRESULT GetDocumentation(MEMBERID memid, BSTR * pBstrName, BSTR * pBstrDocString, DWORD * pdwHelpContext,
                                     BSTR * pBstrHelpFile) = 0;
    // The interface or class this type information describes.
    virtual HRESULT GetGuid(GUID * pguid) = 0;
    virtual HRESULT GetMemberCount(UINT * pcMembers) = 0;
    // One member: its id, name, value type (VT_EMPTY for a method) and DispMemberFlags.
    virtual HRESULT GetMember(UINT index, MEMBERID * pMemId, BSTR * pBstrName, VARTYPE * pvt, DWORD * pdwFlags) = 0;
};
using LPTYPEINFO = ITypeInfo*;

PLATFORM_INTERFACE(IDispatch, IUnknown, "00020400-0000-0000-C000-000000000046")
{
    virtual HRESULT GetTypeInfoCount(UINT * pctinfo) = 0;
    virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo * *ppTInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR * rgszNames, UINT cNames, LCID lcid, DISPID * rgDispId) = 0;
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS * pDispParams,
                           VARIANT * pVarResult, EXCEPINFO * pExcepInfo, UINT * puArgErr) = 0;
};
using LPDISPATCH = IDispatch*;

constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

PLATFORM_INTERFACE(IProvideClassInfo, IUnknown, "B196B283-BAB4-101A-B69C-00AA00341D07")
{
    virtual HRESULT GetClassInfo(ITypeInfo * *ppTI) = 0;
};

PLATFORM_INTERFACE(IProvideClassInfo2, IProvideClassInfo, "A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851")
{
    virtual HRESULT GetGUID(DWORD dwGuidKind, GUID * pGUID) = 0;
};

PLATFORM_INTERFACE(IErrorInfo, IUnknown, "1CF2B120-547D-101B-8E65-08002B2BD119")
{
    virtual HRESULT GetGUID(GUID * pGUID) = 0;
    virtual HRESULT GetSource(BSTR * pBstrSource) = 0;
    virtual HRESULT GetDescription(BSTR * pBstrDescription) = 0;
    virtual HRESULT GetHelpFile(BSTR * pBstrHelpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD * pdwHelpContext) = 0;
};

PLATFORM_INTERFACE(ICreateErrorInfo, IUnknown, "22F03340-547D-101B-8E65-08002B2BD119")
{
    virtual HRESULT SetGUID(REFGUID rguid) = 0;
    virtual HRESULT SetSource(LPOLESTR szSource) = 0;
    virtual HRESULT SetDescription(LPOLESTR szDescription) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR szHelpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD dwHelpContext) = 0;
};

PLATFORM_INTERFACE(ISupportErrorInfo, IUnknown, "DF0B3D60-548F-101B-8E65-08002B2BD119")
{
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;
};

// The error object of the calling thread. SetErrorInfo(0, nullptr) clears it; GetErrorInfo
// hands it over and clears it, answering S_FALSE when there is none.
HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);
HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);

namespace platform {

// Records an error object for the calling thread (what AtlReportError does) and answers hr.
HRESULT report_error(REFGUID iid, std::u16string_view source, std::u16string_view description, HRESULT hr);

// ---------------------------------------------------------------------------------------------
// Table-driven dispatch.

// DispMember flags: what the stock property pages look for.
constexpr DWORD disp_color = 0x1;     // an OLE_COLOR property
constexpr DWORD disp_font = 0x2;      // a font (IFontDisp) property
constexpr DWORD disp_picture = 0x4;   // a picture (IPictureDisp) property
constexpr DWORD disp_hidden = 0x100;  // not listed by GetMember

// Calls one member of `self` (the object the table belongs to).
using DispInvoker = HRESULT (*)(void* self, DISPPARAMS* params, VARIANT* result, UINT* arg_err);

struct DispMember {
    DISPID dispid;
    const char16_t* name;
    VARTYPE vt;  // the property's (or method result's) type; VT_EMPTY if none
    DWORD flags;
    DispInvoker get;     // DISPATCH_PROPERTYGET
    DispInvoker put;     // DISPATCH_PROPERTYPUT
    DispInvoker putref;  // DISPATCH_PROPERTYPUTREF (falls back to put when absent)
    DispInvoker method;  // DISPATCH_METHOD (a property get answers a method call too)
};

// The generic parts, shared by every table.
HRESULT dispatch_get_ids(std::span<const DispMember> table, LPOLESTR* names, UINT count, DISPID* ids);
HRESULT dispatch_invoke(std::span<const DispMember> table, void* self, DISPID id, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* excep, UINT* arg_err);
// Type information over a table (the table must outlive it: a static table does).
HRESULT create_table_type_info(std::span<const DispMember> table, REFGUID guid, ITypeInfo** out);

// A property found on an object through its type information.
struct DispPropertyInfo {
    DISPID dispid;
    std::u16string name;
    VARTYPE vt;
    DWORD flags;
};
// The properties of an object whose flags include any of `flags` (disp_color, disp_font), in
// table order; empty when the object has no type information.
std::vector<DispPropertyInfo> list_dispatch_properties(IDispatch* object, DWORD flags);

// Reads and writes a property through IDispatch::Invoke. The put form tries PROPERTYPUTREF
// first for object values and falls back to PROPERTYPUT.
HRESULT dispatch_get_property(IDispatch* object, DISPID id, VARIANT* out);
HRESULT dispatch_put_property(IDispatch* object, DISPID id, const VARIANT& value);
HRESULT dispatch_get_id(IDispatch* object, std::u16string_view name, DISPID* id);

namespace detail {

// Conversion of one argument type to and from VARIANT.
template <typename T> struct DispArg;

template <typename T, VARTYPE VT, T VARIANT::*Member> struct DispScalar {
    static constexpr VARTYPE vt = VT;
    using holder = T;
    static HRESULT in(const VARIANT& v, holder& h)
    {
        VARIANT tmp;
        VariantInit(&tmp);
        const HRESULT hr = VariantChangeType(&tmp, &v, 0, VT);
        if (FAILED(hr)) return hr;
        h = tmp.*Member;
        return S_OK;
    }
    static T pass(holder& h) { return h; }
    static HRESULT out(const T& value, VARIANT* r)
    {
        VARIANT tmp;
        VariantInit(&tmp);
        tmp.vt = VT;
        tmp.*Member = value;
        *r = tmp;
        return S_OK;
    }
};

template <> struct DispArg<SHORT> : DispScalar<SHORT, VT_I2, &VARIANT::iVal> {};
template <> struct DispArg<USHORT> : DispScalar<USHORT, VT_UI2, &VARIANT::uiVal> {};
template <> struct DispArg<LONG> : DispScalar<LONG, VT_I4, &VARIANT::lVal> {};
template <> struct DispArg<ULONG> : DispScalar<ULONG, VT_UI4, &VARIANT::ulVal> {};
template <> struct DispArg<LONGLONG> : DispScalar<LONGLONG, VT_I8, &VARIANT::llVal> {};
template <> struct DispArg<BYTE> : DispScalar<BYTE, VT_UI1, &VARIANT::bVal> {};
template <> struct DispArg<FLOAT> : DispScalar<FLOAT, VT_R4, &VARIANT::fltVal> {};
template <> struct DispArg<DOUBLE> : DispScalar<DOUBLE, VT_R8, &VARIANT::dblVal> {};
template <> struct DispArg<CY> : DispScalar<CY, VT_CY, &VARIANT::cyVal> {};

template <> struct DispArg<BSTR> {
    static constexpr VARTYPE vt = VT_BSTR;
    struct holder {
        VARIANT v;
        holder() { VariantInit(&v); }
        ~holder() { VariantClear(&v); }
        holder(const holder&) = delete;
        holder& operator=(const holder&) = delete;
    };
    static HRESULT in(const VARIANT& v, holder& h) { return VariantChangeType(&h.v, &v, 0, VT_BSTR); }
    static BSTR pass(holder& h) { return h.v.bstrVal; }
    // Takes over the BSTR the member handed out.
    static HRESULT out(BSTR value, VARIANT* r)
    {
        r->vt = VT_BSTR;
        r->bstrVal = value;
        return S_OK;
    }
};

template <> struct DispArg<VARIANT> {
    static constexpr VARTYPE vt = VT_VARIANT;
    struct holder {
        VARIANT v;
        holder() { VariantInit(&v); }
        ~holder() { VariantClear(&v); }
        holder(const holder&) = delete;
        holder& operator=(const holder&) = delete;
    };
    static HRESULT in(const VARIANT& v, holder& h) { return VariantCopyInd(&h.v, &v); }
    static VARIANT pass(holder& h) { return h.v; }
    static HRESULT out(const VARIANT& value, VARIANT* r)
    {
        *r = value;  // ownership moves to the result
        return S_OK;
    }
};

template <> struct DispArg<const VARIANT&> : DispArg<VARIANT> {
    static const VARIANT& pass(holder& h) { return h.v; }
};

// Interface pointers: in-values are queried for the parameter's interface and lent for the call;
// out-values are handed over with their reference.
template <typename I> struct DispArg<I*> {
    static_assert(std::is_base_of_v<IUnknown, I>, "only interface pointers pass through IDispatch");
    static constexpr VARTYPE vt = std::is_base_of_v<IDispatch, I> ? VT_DISPATCH : VT_UNKNOWN;
    using holder = ComPtr<I>;
    static HRESULT in(const VARIANT& v, holder& h)
    {
        const VARIANT* p = &v;
        if (p->vt == (VT_BYREF | VT_VARIANT) && p->pvarVal) p = p->pvarVal;
        IUnknown* unk = nullptr;
        switch (p->vt) {
        case VT_EMPTY:
        case VT_NULL:
            return S_OK;
        case VT_UNKNOWN:
            unk = p->punkVal;
            break;
        case VT_DISPATCH:
            unk = reinterpret_cast<IUnknown*>(p->pdispVal);
            break;
        case VT_UNKNOWN | VT_BYREF:
            unk = p->ppunkVal ? *p->ppunkVal : nullptr;
            break;
        case VT_DISPATCH | VT_BYREF:
            unk = p->ppdispVal ? reinterpret_cast<IUnknown*>(*p->ppdispVal) : nullptr;
            break;
        default:
            return DISP_E_TYPEMISMATCH;
        }
        if (!unk) return S_OK;
        if constexpr (std::is_same_v<I, IUnknown>) {
            h = ComPtr<IUnknown>(unk);
            return S_OK;
        } else {
            return SUCCEEDED(unk->QueryInterface(uuidof<I>(), h.put_void())) ? S_OK : DISP_E_TYPEMISMATCH;
        }
    }
    static I* pass(holder& h) { return h.get(); }
    static HRESULT out(I* value, VARIANT* r)
    {
        r->vt = vt;
        r->punkVal = static_cast<IUnknown*>(value);
        if constexpr (vt == VT_DISPATCH) r->pdispVal = value;
        return S_OK;
    }
};

// A pointer parameter is an out-value when it points at one of the automation value types
// (a BSTR in-parameter is a char16_t*, which is not).
template <typename T> struct is_out_param : std::false_type {};
template <typename T>
struct is_out_param<T*>
    : std::bool_constant<std::is_same_v<T, SHORT> || std::is_same_v<T, USHORT> || std::is_same_v<T, LONG> ||
                         std::is_same_v<T, ULONG> || std::is_same_v<T, LONGLONG> || std::is_same_v<T, BYTE> ||
                         std::is_same_v<T, FLOAT> || std::is_same_v<T, DOUBLE> || std::is_same_v<T, CY> ||
                         std::is_same_v<T, VARIANT> || std::is_same_v<T, BSTR> ||
                         (std::is_pointer_v<T> && std::is_class_v<std::remove_pointer_t<T>>)> {};

template <typename F> struct MemberTraits;
template <typename C, typename... A> struct MemberTraits<HRESULT (C::*)(A...)> {
    using cls = C;
    using args = std::tuple<A...>;
    static constexpr std::size_t arity = sizeof...(A);
};

template <typename T> using arg_t = std::remove_cv_t<std::remove_reference_t<T>>;

template <typename T> struct DispArgFor : DispArg<arg_t<T>> {};
template <> struct DispArgFor<const VARIANT&> : DispArg<const VARIANT&> {};

// An argument the caller left out: automation passes VT_ERROR with DISP_E_PARAMNOTFOUND.
inline bool is_missing_arg(const VARIANT& v)
{
    return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND;
}

// Converts one in-argument for parameter type P. Only a VARIANT parameter can take a left-out
// argument (as the VT_ERROR value); every other parameter is required.
template <typename P, typename Holder> HRESULT convert_in(const VARIANT& v, Holder& h)
{
    if (!std::is_same_v<arg_t<P>, VARIANT> && is_missing_arg(v)) return DISP_E_PARAMNOTOPTIONAL;
    return DispArgFor<P>::in(v, h);
}

// What a failed in-conversion answers: overflow and a missing argument keep their codes, every
// other failure is a type mismatch.
inline HRESULT in_failure(HRESULT hr)
{
    return hr == DISP_E_OVERFLOW || hr == DISP_E_PARAMNOTOPTIONAL ? hr : DISP_E_TYPEMISMATCH;
}

// Converts the in-arguments (the first N of the member's parameters), calls the member and, when
// HasOut, converts the out-value into *result.
template <auto Fn, bool HasOut> struct DispCall {
    using traits = MemberTraits<decltype(Fn)>;
    using C = typename traits::cls;
    static constexpr std::size_t n_in = traits::arity - (HasOut ? 1 : 0);

    static HRESULT call(void* self, DISPPARAMS* dp, VARIANT* result, UINT* arg_err)
    {
        const UINT given = dp ? dp->cArgs : 0;
        if (given != n_in) return DISP_E_BADPARAMCOUNT;
        return call_impl(static_cast<C*>(self), dp, result, arg_err, std::make_index_sequence<n_in>{});
    }

private:
    template <std::size_t I, typename Holders>
    static HRESULT convert_one(DISPPARAMS* dp, Holders& holders, UINT* arg_err)
    {
        using Args = typename traits::args;
        // Arguments arrive in reverse order: parameter I is rgvarg[n_in - 1 - I].
        const HRESULT hr = convert_in<std::tuple_element_t<I, Args>>(dp->rgvarg[n_in - 1 - I], std::get<I>(holders));
        if (FAILED(hr) && arg_err) *arg_err = static_cast<UINT>(n_in - 1 - I);
        return hr;
    }

    template <std::size_t... I>
    static HRESULT call_impl(C* obj, [[maybe_unused]] DISPPARAMS* dp, VARIANT* result, [[maybe_unused]] UINT* arg_err,
                             std::index_sequence<I...>)
    {
        using Args = typename traits::args;
        std::tuple<typename DispArgFor<std::tuple_element_t<I, Args>>::holder...> holders;
        HRESULT hr = S_OK;
        ((hr = SUCCEEDED(hr) ? convert_one<I>(dp, holders, arg_err) : hr), ...);
        if (FAILED(hr)) return in_failure(hr);
        if constexpr (HasOut) {
            using OutPtr = std::tuple_element_t<traits::arity - 1, Args>;
            using OutT = std::remove_pointer_t<OutPtr>;
            OutT out{};
            if constexpr (std::is_same_v<OutT, VARIANT>) VariantInit(&out);
            hr = (obj->*Fn)(DispArgFor<std::tuple_element_t<I, Args>>::pass(std::get<I>(holders))..., &out);
            if (FAILED(hr)) return hr;
            if (!result) {
                // Nobody wants the value: give back what the member handed out.
                VARIANT tmp;
                VariantInit(&tmp);
                DispArg<OutT>::out(out, &tmp);
                VariantClear(&tmp);
                return hr;
            }
            VariantInit(result);
            const HRESULT hc = DispArg<OutT>::out(out, result);
            return FAILED(hc) ? hc : hr;
        } else {
            hr = (obj->*Fn)(DispArgFor<std::tuple_element_t<I, Args>>::pass(std::get<I>(holders))...);
            if (result) VariantInit(result);
            return hr;
        }
    }
};

template <auto Fn> constexpr bool last_is_out()
{
    using traits = MemberTraits<decltype(Fn)>;
    if constexpr (traits::arity == 0)
        return false;
    else
        return is_out_param<std::tuple_element_t<traits::arity - 1, typename traits::args>>::value;
}

template <auto Fn> HRESULT invoke_getter(void* self, DISPPARAMS* dp, VARIANT* result, UINT* arg_err)
{
    return DispCall<Fn, true>::call(self, dp, result, arg_err);
}
template <auto Fn> HRESULT invoke_setter(void* self, DISPPARAMS* dp, VARIANT*, UINT* arg_err)
{
    return DispCall<Fn, false>::call(self, dp, nullptr, arg_err);
}
template <auto Fn> HRESULT invoke_method(void* self, DISPPARAMS* dp, VARIANT* result, UINT* arg_err)
{
    return DispCall<Fn, last_is_out<Fn>()>::call(self, dp, result, arg_err);
}

// ---- by-reference out-values ----------------------------------------------------------------

// Whether a by-reference argument can receive a value of type value_vt: S_OK, or
// DISP_E_PARAMNOTOPTIONAL for a left-out argument and DISP_E_TYPEMISMATCH for one that is not
// a by-reference argument of a type that can take the value.
HRESULT byref_check(const VARIANT& arg, VARTYPE value_vt);
// Converts value (any type; consumed) to value_vt and then to the type arg refers to, into
// staged. Nothing is written through arg. DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when the value
// does not fit (same-width signed and unsigned integers keep their bit pattern, as colours
// passed through a signed variable must).
HRESULT byref_stage(VARIANT& value, VARTYPE value_vt, const VARIANT& arg, VARIANT& staged);
// Writes staged (consumed) through arg, freeing the BSTR, releasing the object or clearing the
// VARIANT that was there before.
void byref_store(const VARIANT& arg, VARIANT& staged);

// A member's out-value while the call runs: it starts empty (an [out] parameter does not read
// what the caller's variable holds) and frees what it still owns when it goes.
template <typename P> struct OutSlot {
    using T = std::remove_pointer_t<P>;
    T value{};
    OutSlot()
    {
        if constexpr (std::is_same_v<T, VARIANT>) VariantInit(&value);
    }
    ~OutSlot()
    {
        VARIANT v = take();
        VariantClear(&v);
    }
    OutSlot(const OutSlot&) = delete;
    OutSlot& operator=(const OutSlot&) = delete;
    // Moves the value into a VARIANT of its own type; the slot is empty afterwards.
    VARIANT take()
    {
        VARIANT v;
        VariantInit(&v);
        DispArg<T>::out(value, &v);
        if constexpr (std::is_same_v<T, VARIANT>)
            VariantInit(&value);
        else
            value = T{};
        return v;
    }
};

template <typename P, bool Out> struct SlotFor {
    using type = typename DispArgFor<P>::holder;
};
template <typename P> struct SlotFor<P, true> {
    using type = OutSlot<P>;
};

// Calls a member whose pointer parameters (all of them, or all but the last when Retval) are
// filled through by-reference arguments. The caller passes one argument per parameter except the
// [out, retval] one, which goes to *result. OutVts, when given, name the automation type of each
// by-reference out-value in order (VT_BOOL for a VARIANT_BOOL, VT_DATE for a DATE: the C++ types
// alone cannot tell them from SHORT and DOUBLE).
template <auto Fn, bool Retval, VARTYPE... OutVts> struct DispByRefCall {
    using traits = MemberTraits<decltype(Fn)>;
    using C = typename traits::cls;
    using Args = typename traits::args;
    static constexpr std::size_t arity = traits::arity;
    static_assert(!Retval || (arity > 0 && is_out_param<std::tuple_element_t<arity - 1, Args>>::value),
                  "the [out, retval] value is the member's last, pointer parameter");
    static constexpr std::size_t n_args = arity - (Retval ? 1 : 0);  // what the caller passes

    template <std::size_t I> static constexpr bool is_byref()
    {
        if constexpr (I >= n_args)
            return false;
        else
            return is_out_param<std::tuple_element_t<I, Args>>::value;
    }
    template <std::size_t I> static constexpr bool is_slot_out() { return is_byref<I>() || I >= n_args; }
    template <std::size_t... I> static constexpr std::size_t count_byref(std::index_sequence<I...>)
    {
        return (std::size_t{0} + ... + (is_byref<I>() ? 1 : 0));
    }
    static constexpr std::size_t n_byref = count_byref(std::make_index_sequence<arity>{});
    static_assert(sizeof...(OutVts) == 0 || sizeof...(OutVts) == n_byref,
                  "name the type of every by-reference out-value, or of none");

    // The automation type of parameter I's value.
    template <std::size_t I> static constexpr VARTYPE value_vt()
    {
        if constexpr (sizeof...(OutVts) == 0) {
            return DispArg<std::remove_pointer_t<std::tuple_element_t<I, Args>>>::vt;
        } else {
            constexpr VARTYPE declared[] = {OutVts...};
            return declared[count_byref(std::make_index_sequence<I>{})];
        }
    }

    static HRESULT call(void* self, DISPPARAMS* dp, VARIANT* result, UINT* arg_err)
    {
        const UINT given = dp ? dp->cArgs : 0;
        if (given != n_args) return DISP_E_BADPARAMCOUNT;
        return call_impl(static_cast<C*>(self), dp, result, arg_err, std::make_index_sequence<arity>{});
    }

private:
    template <std::size_t I> using Slot = typename SlotFor<std::tuple_element_t<I, Args>, is_slot_out<I>()>::type;

    // Parameter I is rgvarg[n_args - 1 - I] (arguments arrive in reverse order).
    template <std::size_t I> static UINT arg_index() { return static_cast<UINT>(n_args - 1 - I); }

    template <std::size_t I, typename Held> static HRESULT prepare(DISPPARAMS* dp, Held& held, UINT* arg_err)
    {
        HRESULT hr = S_OK;
        if constexpr (I >= n_args) {
            return S_OK;  // the retval slot
        } else if constexpr (is_byref<I>()) {
            hr = byref_check(dp->rgvarg[arg_index<I>()], value_vt<I>());
        } else {
            hr = convert_in<std::tuple_element_t<I, Args>>(dp->rgvarg[arg_index<I>()], std::get<I>(held));
            if (FAILED(hr)) hr = in_failure(hr);
        }
        if (FAILED(hr) && arg_err) *arg_err = arg_index<I>();
        return hr;
    }

    template <std::size_t I, typename Held> static decltype(auto) pass(Held& held)
    {
        if constexpr (is_slot_out<I>())
            return &std::get<I>(held).value;
        else
            return DispArgFor<std::tuple_element_t<I, Args>>::pass(std::get<I>(held));
    }

    template <std::size_t I, typename Held>
    static HRESULT stage(DISPPARAMS* dp, Held& held, VARIANT* staged, UINT* arg_err)
    {
        if constexpr (is_byref<I>()) {
            VARIANT value = std::get<I>(held).take();
            const HRESULT hr = byref_stage(value, value_vt<I>(), dp->rgvarg[arg_index<I>()], staged[I]);
            if (FAILED(hr) && arg_err) *arg_err = arg_index<I>();
            return hr;
        } else {
            return S_OK;
        }
    }

    template <std::size_t I> static void store(DISPPARAMS* dp, VARIANT* staged)
    {
        if constexpr (is_byref<I>()) byref_store(dp->rgvarg[arg_index<I>()], staged[I]);
    }

    template <std::size_t... I>
    static HRESULT call_impl(C* obj, [[maybe_unused]] DISPPARAMS* dp, VARIANT* result, [[maybe_unused]] UINT* arg_err,
                             std::index_sequence<I...>)
    {
        std::tuple<Slot<I>...> held;
        HRESULT hr = S_OK;
        ((hr = SUCCEEDED(hr) ? prepare<I>(dp, held, arg_err) : hr), ...);
        if (FAILED(hr)) return hr;
        hr = (obj->*Fn)(pass<I>(held)...);
        if (FAILED(hr)) return hr;  // the caller's variables stay as they were

        // Every value is converted before any is written, so that one the caller's variable cannot
        // take leaves all of them as they were.
        struct Staged {
            VARIANT v[arity + 1];
            Staged()
            {
                for (auto& x : v)
                    VariantInit(&x);
            }
            ~Staged()
            {
                for (auto& x : v)
                    VariantClear(&x);
            }
        } staged;
        HRESULT hs = S_OK;
        ((hs = SUCCEEDED(hs) ? stage<I>(dp, held, staged.v, arg_err) : hs), ...);
        if (FAILED(hs)) return hs;
        (store<I>(dp, staged.v), ...);

        if constexpr (Retval) {
            VARIANT out = std::get<arity - 1>(held).take();
            if (result) {
                VariantInit(result);
                *result = out;
            } else {
                VariantClear(&out);  // nobody wants the value
            }
        } else if (result) {
            VariantInit(result);
        }
        return hr;
    }
};

template <auto Fn, bool Retval, VARTYPE... OutVts>
HRESULT invoke_byref(void* self, DISPPARAMS* dp, VARIANT* result, UINT* arg_err)
{
    return DispByRefCall<Fn, Retval, OutVts...>::call(self, dp, result, arg_err);
}

// ---- values that travel as another automation type ------------------------------------------

// Converts v in place to vt: same-width integers keep their bits, anything else goes through
// VariantChangeType (DISP_E_OVERFLOW, or DISP_E_TYPEMISMATCH for any other failure).
HRESULT retype_value(VARIANT& v, VARTYPE vt);

template <auto Get, VARTYPE VT> HRESULT invoke_getter_as(void* self, DISPPARAMS* dp, VARIANT* result, UINT* arg_err)
{
    const HRESULT hr = DispCall<Get, true>::call(self, dp, result, arg_err);
    if (FAILED(hr) || !result) return hr;
    if (const HRESULT hc = retype_value(*result, VT); FAILED(hc)) {
        VariantClear(result);
        return hc;
    }
    return hr;
}

template <auto Put, VARTYPE VT> HRESULT invoke_setter_as(void* self, DISPPARAMS* dp, VARIANT*, UINT* arg_err)
{
    if (!dp || dp->cArgs == 0) return DISP_E_BADPARAMCOUNT;
    if (is_missing_arg(dp->rgvarg[0])) return DispCall<Put, false>::call(self, dp, nullptr, arg_err);
    // The value (the first argument) becomes VT before the parameter's own conversion.
    DispArg<VARIANT>::holder value;
    HRESULT hr = VariantCopyInd(&value.v, &dp->rgvarg[0]);
    if (SUCCEEDED(hr)) hr = retype_value(value.v, VT);
    if (FAILED(hr)) {
        if (arg_err) *arg_err = 0;
        return in_failure(hr);
    }
    std::vector<VARIANT> args(dp->rgvarg, dp->rgvarg + dp->cArgs);
    args[0] = value.v;
    DISPPARAMS retyped = *dp;
    retyped.rgvarg = args.data();
    return DispCall<Put, false>::call(self, &retyped, nullptr, arg_err);
}

}  // namespace detail

// A read-only property: HRESULT C::get_X([index args...,] T* out).
template <auto Get> constexpr DispMember disp_property_get(DISPID id, const char16_t* name, VARTYPE vt, DWORD flags = 0)
{
    return {id, name, vt, flags, &detail::invoke_getter<Get>, nullptr, nullptr, nullptr};
}
// A read-write property: get as above, HRESULT C::put_X([index args...,] T value).
template <auto Get, auto Put>
constexpr DispMember disp_property(DISPID id, const char16_t* name, VARTYPE vt, DWORD flags = 0)
{
    return {id, name, vt, flags, &detail::invoke_getter<Get>, &detail::invoke_setter<Put>, nullptr, nullptr};
}
// A write-only property.
template <auto Put> constexpr DispMember disp_property_put(DISPID id, const char16_t* name, VARTYPE vt, DWORD flags = 0)
{
    return {id, name, vt, flags, nullptr, &detail::invoke_setter<Put>, nullptr, nullptr};
}
// An object property with put and putref.
template <auto Get, auto Put, auto PutRef>
constexpr DispMember disp_property_ref(DISPID id, const char16_t* name, VARTYPE vt, DWORD flags = 0)
{
    return {id,
            name,
            vt,
            flags,
            &detail::invoke_getter<Get>,
            &detail::invoke_setter<Put>,
            &detail::invoke_setter<PutRef>,
            nullptr};
}
// Properties whose value travels as `VT` rather than as the C++ type's own automation type: a
// BOOL member that automation sees as VT_BOOL, or an unsigned handle seen as VT_I4. The getter's
// value is converted to VT (same-width integers keep their bits); the setter's value is converted
// to VT first, then to the parameter's type.
template <auto Get, VARTYPE VT>
constexpr DispMember disp_property_get_as(DISPID id, const char16_t* name, DWORD flags = 0)
{
    return {id, name, VT, flags, &detail::invoke_getter_as<Get, VT>, nullptr, nullptr, nullptr};
}
template <auto Get, auto Put, VARTYPE VT>
constexpr DispMember disp_property_as(DISPID id, const char16_t* name, DWORD flags = 0)
{
    return {id,      name,   VT, flags, &detail::invoke_getter_as<Get, VT>, &detail::invoke_setter_as<Put, VT>,
            nullptr, nullptr};
}
// A method; a last parameter of a pointer-to-value type is its result.
template <auto Fn> constexpr DispMember disp_method(DISPID id, const char16_t* name, VARTYPE result_vt = VT_EMPTY)
{
    return {id, name, result_vt, 0, nullptr, nullptr, nullptr, &detail::invoke_method<Fn>};
}

// A method with several out-values: each pointer parameter is filled through a by-reference
// argument (VT_BYREF | the variable's type, or VT_BYREF | VT_VARIANT), converted to the type the
// caller's variable has. The caller passes one argument per parameter; the member's incoming
// out-values are empty and the caller's variables change only when the member succeeds.
// OutVts optionally name the automation types of the out-values, in order:
//   disp_method_byref<&C::GetProperty, VT_I2, VT_I2, VT_BOOL>(5, u"GetProperty")
template <auto Fn, VARTYPE... OutVts> constexpr DispMember disp_method_byref(DISPID id, const char16_t* name)
{
    return {id, name, VT_EMPTY, 0, nullptr, nullptr, nullptr, &detail::invoke_byref<Fn, false, OutVts...>};
}
// As disp_method_byref, but the last parameter is the [out, retval] value: it goes to the
// result, and the caller passes no argument for it.
template <auto Fn, VARTYPE... OutVts>
constexpr DispMember disp_method_byref_retval(DISPID id, const char16_t* name, VARTYPE result_vt)
{
    return {id, name, result_vt, 0, nullptr, nullptr, nullptr, &detail::invoke_byref<Fn, true, OutVts...>};
}

// IDispatch over the table answered by Derived::dispatch_table(static_cast<const I*>(nullptr)).
// List it in the ComObject interface list in place of I.
template <typename Derived, typename I> class DispatchImpl : public I {
public:
    using interface_type = I;

    HRESULT GetTypeInfoCount(UINT* pctinfo) override
    {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override
    {
        if (!ppTInfo) return E_POINTER;
        *ppTInfo = nullptr;
        if (iTInfo != 0) return DISP_E_BADINDEX;
        return create_table_type_info(table(), uuidof<I>(), ppTInfo);
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override
    {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        return dispatch_get_ids(table(), rgszNames, cNames, rgDispId);
    }
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override
    {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        return dispatch_invoke(table(), static_cast<Derived*>(this), dispIdMember, wFlags, pDispParams, pVarResult,
                               pExcepInfo, puArgErr);
    }

protected:
    static std::span<const DispMember> table() { return Derived::dispatch_table(static_cast<const I*>(nullptr)); }
};

// ISupportErrorInfo answering S_OK for the listed interfaces only.
template <const IID&... Iids> class SupportErrorInfoImpl : public ISupportErrorInfo {
public:
    using interface_type = ISupportErrorInfo;
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return ((riid == Iids) || ...) ? S_OK : S_FALSE; }
};

// IProvideClassInfo2: class information over the default interface's table, and the default
// source interface.
template <typename Derived, const CLSID& Clsid, typename DefaultI, const IID& SourceIid = GUID_NULL>
class ProvideClassInfo2Impl : public IProvideClassInfo2 {
public:
    using interface_type = IProvideClassInfo2;
    HRESULT GetClassInfo(ITypeInfo** ppTI) override
    {
        if (!ppTI) return E_POINTER;
        *ppTI = nullptr;
        return create_table_type_info(Derived::dispatch_table(static_cast<const DefaultI*>(nullptr)), Clsid, ppTI);
    }
    HRESULT GetGUID(DWORD kind, GUID* pGUID) override
    {
        if (!pGUID) return E_POINTER;
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
            *pGUID = GUID_NULL;
            return E_INVALIDARG;
        }
        *pGUID = SourceIid;
        return S_OK;
    }
};

}  // namespace platform
