#pragma once
// Automation values: VARIANT with the types the suite uses, CY (currency), SAFEARRAY,
// conversions between them, and DATE <-> SYSTEMTIME.
//
// VARIANT has the documented 64-bit layout: a 16-bit type, three reserved words, then a 16-byte
// union. Ownership follows the automation rules: VariantClear frees a BSTR, releases an
// interface pointer and destroys a SAFEARRAY; a VT_BYREF value is never freed.
#include <platform/com/hresult.h>
#include <platform/com/memory.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>

#include <string>
#include <string_view>
#include <utility>

using VARTYPE = std::uint16_t;

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_NULL = 1;
constexpr VARTYPE VT_I2 = 2;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R4 = 4;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_CY = 6;
constexpr VARTYPE VT_DATE = 7;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_DISPATCH = 9;
constexpr VARTYPE VT_ERROR = 10;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_VARIANT = 12;
constexpr VARTYPE VT_UNKNOWN = 13;
constexpr VARTYPE VT_DECIMAL = 14;
constexpr VARTYPE VT_I1 = 16;
constexpr VARTYPE VT_UI1 = 17;
constexpr VARTYPE VT_UI2 = 18;
constexpr VARTYPE VT_UI4 = 19;
constexpr VARTYPE VT_I8 = 20;
constexpr VARTYPE VT_UI8 = 21;
constexpr VARTYPE VT_INT = 22;
constexpr VARTYPE VT_UINT = 23;
constexpr VARTYPE VT_VOID = 24;
constexpr VARTYPE VT_HRESULT = 25;
constexpr VARTYPE VT_PTR = 26;
constexpr VARTYPE VT_SAFEARRAY = 27;
constexpr VARTYPE VT_USERDEFINED = 29;
constexpr VARTYPE VT_LPSTR = 30;
constexpr VARTYPE VT_LPWSTR = 31;
constexpr VARTYPE VT_RECORD = 36;
constexpr VARTYPE VT_ARRAY = 0x2000;
constexpr VARTYPE VT_BYREF = 0x4000;
constexpr VARTYPE VT_TYPEMASK = 0x0FFF;

// VariantChangeType(Ex) flags.
constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
constexpr USHORT VARIANT_ALPHABOOL = 0x02;
constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
constexpr USHORT VARIANT_CALENDAR_HIJRI = 0x08;
constexpr USHORT VARIANT_LOCALBOOL = 0x10;

// Var*From* flags.
constexpr ULONG VAR_TIMEVALUEONLY = 0x01;
constexpr ULONG VAR_DATEVALUEONLY = 0x02;
constexpr ULONG VAR_VALIDDATE = 0x04;
constexpr ULONG VAR_CALENDAR_HIJRI = 0x08;
constexpr ULONG VAR_LOCALBOOL = 0x10;
constexpr ULONG VAR_FORMAT_NOSUBSTITUTE = 0x20;
constexpr ULONG VAR_FOURDIGITYEARS = 0x40;

// Currency: a 64-bit integer scaled by 10,000.
union CY {
    struct {
        ULONG Lo;
        LONG Hi;
    };
    LONGLONG int64;
};
using CURRENCY = CY;

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

// fFeatures bits.
constexpr USHORT FADF_AUTO = 0x0001;
constexpr USHORT FADF_STATIC = 0x0002;
constexpr USHORT FADF_EMBEDDED = 0x0004;
constexpr USHORT FADF_FIXEDSIZE = 0x0010;
constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_UNKNOWN = 0x0200;
constexpr USHORT FADF_DISPATCH = 0x0400;
constexpr USHORT FADF_VARIANT = 0x0800;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;

// A SAFEARRAY as allocated by SafeArrayCreate: rgsabound holds cDims entries, the first
// dimension last as in the documented layout.
struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    PVOID pvData;
    SAFEARRAYBOUND rgsabound[1];
};
using LPSAFEARRAY = SAFEARRAY*;

struct IDispatch;
struct IRecordInfo;
struct VARIANT;
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;
using LPVARIANTARG = VARIANT*;

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        CY* pcyVal;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        PVOID byref;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        CHAR* pcVal;
        USHORT* puiVal;
        ULONG* pulVal;
        ULONGLONG* pullVal;
        INT* pintVal;
        UINT* puintVal;
        struct {
            PVOID pvRecord;
            IRecordInfo* pRecInfo;
        } brecVal;
    };
};
static_assert(sizeof(VARIANT) == 24, "VARIANT keeps its documented 64-bit size");

#define V_VT(v) ((v)->vt)
#define V_ISBYREF(v) (((v)->vt & VT_BYREF) != 0)
#define V_ISARRAY(v) (((v)->vt & VT_ARRAY) != 0)
#define V_I2(v) ((v)->iVal)
#define V_I4(v) ((v)->lVal)
#define V_UI4(v) ((v)->ulVal)
#define V_R4(v) ((v)->fltVal)
#define V_R8(v) ((v)->dblVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_CY(v) ((v)->cyVal)
#define V_DATE(v) ((v)->date)
#define V_BSTR(v) ((v)->bstrVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_ARRAY(v) ((v)->parray)
#define V_VARIANTREF(v) ((v)->pvarVal)
#define V_BYREF(v) ((v)->byref)

void VariantInit(VARIANTARG* v);
HRESULT VariantClear(VARIANTARG* v);
// Copies src into dest (dest is cleared first; BSTRs and arrays are duplicated, interface
// pointers gain a reference). Copying a variant onto itself is a no-op.
HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);
// As VariantCopy, but a VT_BYREF source is copied as the value it refers to.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src);
// Converts src to vt into dest (dest may be src). Text uses the invariant form ("1.5",
// "True"/"False" with VARIANT_ALPHABOOL); objects give up their value property unless
// VARIANT_NOVALUEPROP is set. DISP_E_TYPEMISMATCH when no conversion exists,
// DISP_E_OVERFLOW when the value does not fit. dest is left untouched on failure.
HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID lcid, USHORT flags, VARTYPE vt);

// SAFEARRAY, enough for one- and more-dimensional arrays of the automation types.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);
UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
// Element access copies in and out as VariantCopy does (BSTR duplicated, interfaces AddRef'd).
HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);

// DATE <-> SYSTEMTIME. A DATE counts days from 1899-12-30 00:00; the fraction is the time of
// day and, for negative values, counts away from day zero (-1.25 is 1899-12-29 06:00).
// VariantTimeToSystemTime rounds to the nearest second; both answer FALSE out of the range
// 0100-01-01 .. 9999-12-31.
INT VariantTimeToSystemTime(DOUBLE vtime, SYSTEMTIME* st);
INT SystemTimeToVariantTime(SYSTEMTIME* st, DOUBLE* vtime);

// Currency conversions; the integer forms round half to even.
HRESULT VarCyFromI2(SHORT in, CY* out);
HRESULT VarCyFromI4(LONG in, CY* out);
HRESULT VarCyFromR8(DOUBLE in, CY* out);
HRESULT VarCyFromR4(FLOAT in, CY* out);
HRESULT VarI2FromCy(CY in, SHORT* out);
HRESULT VarI4FromCy(CY in, LONG* out);
HRESULT VarUI4FromCy(CY in, ULONG* out);
HRESULT VarR8FromCy(CY in, DOUBLE* out);
HRESULT VarR4FromCy(CY in, FLOAT* out);

// Text forms, in the suite's Japanese user locale: numbers with "." as the decimal point;
// dates as "yyyy/MM/dd H:mm:ss" (the time left out at midnight unless VAR_TIMEVALUEONLY, the date
// left out for day zero or with VAR_TIMEVALUEONLY; VAR_DATEVALUEONLY drops the time).
// VarDateFromStr reads that form, "yyyy-MM-dd", ISO "yyyy-MM-ddTHH:mm:ss", "yyyy年M月d日" and
// a time alone; DISP_E_TYPEMISMATCH for anything else.
HRESULT VarBstrFromDate(DATE in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarDateFromStr(LPCOLESTR in, LCID lcid, ULONG flags, DATE* out);
HRESULT VarBstrFromR8(DOUBLE in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromI4(LONG in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromBool(VARIANT_BOOL in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarR8FromStr(LPCOLESTR in, LCID lcid, ULONG flags, DOUBLE* out);
HRESULT VarI4FromStr(LPCOLESTR in, LCID lcid, ULONG flags, LONG* out);
HRESULT VarBoolFromStr(LPCOLESTR in, LCID lcid, ULONG flags, VARIANT_BOOL* out);

namespace platform {

// The day number of a DATE on a continuous scale (negative DATEs fold their fraction the other
// way), so that DATEs can be compared and subtracted; and back.
double date_to_linear(DATE d);
DATE linear_to_date(double linear);

// Owns one VARIANT.
class Variant {
public:
    Variant() noexcept { VariantInit(&v_); }
    Variant(const Variant& o) : Variant() { VariantCopy(&v_, &o.v_); }
    Variant(Variant&& o) noexcept : v_(o.v_) { VariantInit(&o.v_); }
    explicit Variant(const VARIANT& v) : Variant() { VariantCopy(&v_, &v); }
    Variant(SHORT v) noexcept : Variant() { set_scalar(VT_I2, &VARIANT::iVal, v); }
    Variant(LONG v) noexcept : Variant() { set_scalar(VT_I4, &VARIANT::lVal, v); }
    Variant(ULONG v) noexcept : Variant() { set_scalar(VT_UI4, &VARIANT::ulVal, v); }
    Variant(LONGLONG v) noexcept : Variant() { set_scalar(VT_I8, &VARIANT::llVal, v); }
    Variant(BYTE v) noexcept : Variant() { set_scalar(VT_UI1, &VARIANT::bVal, v); }
    Variant(USHORT v) noexcept : Variant() { set_scalar(VT_UI2, &VARIANT::uiVal, v); }
    Variant(FLOAT v) noexcept : Variant() { set_scalar(VT_R4, &VARIANT::fltVal, v); }
    Variant(DOUBLE v) noexcept : Variant() { set_scalar(VT_R8, &VARIANT::dblVal, v); }
    Variant(bool v) noexcept : Variant() { set_scalar(VT_BOOL, &VARIANT::boolVal, v ? VARIANT_TRUE : VARIANT_FALSE); }
    Variant(CY v) noexcept : Variant() { set_scalar(VT_CY, &VARIANT::cyVal, v); }
    Variant(std::u16string_view s) : Variant()
    {
        v_.vt = VT_BSTR;
        v_.bstrVal = bstr_from(s);
    }
    Variant(const char16_t* s) : Variant(std::u16string_view(s ? s : u"")) {}
    Variant(const std::u16string& s) : Variant(std::u16string_view(s)) {}
    // Interface pointers gain a reference of their own.
    Variant(IUnknown* p) noexcept : Variant()
    {
        v_.vt = VT_UNKNOWN;
        v_.punkVal = p;
        if (p) p->AddRef();
    }
    Variant(IDispatch* p) noexcept;

    static Variant from_date(DATE d) noexcept
    {
        Variant r;
        r.v_.vt = VT_DATE;
        r.v_.date = d;
        return r;
    }
    static Variant from_bool(VARIANT_BOOL b) noexcept
    {
        Variant r;
        r.v_.vt = VT_BOOL;
        r.v_.boolVal = b;
        return r;
    }
    static Variant from_error(SCODE sc) noexcept
    {
        Variant r;
        r.v_.vt = VT_ERROR;
        r.v_.scode = sc;
        return r;
    }
    static Variant null() noexcept
    {
        Variant r;
        r.v_.vt = VT_NULL;
        return r;
    }
    // Takes over a VARIANT (the source is left VT_EMPTY).
    static Variant adopt(VARIANT& v) noexcept
    {
        Variant r;
        r.v_ = v;
        VariantInit(&v);
        return r;
    }

    ~Variant() { VariantClear(&v_); }
    Variant& operator=(Variant o) noexcept
    {
        std::swap(v_, o.v_);
        return *this;
    }

    VARTYPE vt() const noexcept { return v_.vt; }
    bool empty() const noexcept { return v_.vt == VT_EMPTY; }
    const VARIANT& get() const noexcept { return v_; }
    VARIANT* ptr() noexcept { return &v_; }
    const VARIANT* ptr() const noexcept { return &v_; }
    operator const VARIANT&() const noexcept { return v_; }
    const VARIANT* operator&() const noexcept { return &v_; }
    VARIANT* operator&() noexcept { return &v_; }
    // Clears what is held and answers the address for a VARIANT* out-parameter.
    VARIANT* put() noexcept
    {
        VariantClear(&v_);
        return &v_;
    }
    void clear() noexcept { VariantClear(&v_); }
    // Copies the held value into an out-parameter.
    HRESULT copy_to(VARIANT* out) const noexcept
    {
        if (!out) return E_POINTER;
        VariantInit(out);
        return VariantCopy(out, &v_);
    }
    // Gives the held value away (this becomes VT_EMPTY).
    VARIANT detach() noexcept
    {
        VARIANT r = v_;
        VariantInit(&v_);
        return r;
    }
    HRESULT change_type(VARTYPE vt, USHORT flags = 0) noexcept { return VariantChangeType(&v_, &v_, flags, vt); }

    // Converted reads: fall back to the given value when no conversion exists.
    LONG as_long(LONG fallback = 0) const noexcept;
    double as_double(double fallback = 0) const noexcept;
    bool as_bool(bool fallback = false) const noexcept;
    std::u16string as_string() const;  // empty when no conversion exists

private:
    template <typename T, typename U> void set_scalar(VARTYPE vt, T VARIANT::*member, U value) noexcept
    {
        v_.vt = vt;
        v_.*member = static_cast<T>(value);
    }
    VARIANT v_;
};

}  // namespace platform
