#pragma once
// IUnknown and the link between an interface type and its IID.
//
// Every interface is declared with PLATFORM_INTERFACE, which also defines IID_<Name>:
//
//   PLATFORM_INTERFACE(IQCmd, IDispatch, "....-....")
//   {
//       virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* out) = 0;
//   };
//
// and uuidof<T>() / IID_PPV_ARGS(pp) answer the IID of an interface type.
#include <platform/com/guid.h>
#include <platform/com/hresult.h>
#include <platform/com/types.h>

#include <type_traits>

#define STDMETHODCALLTYPE
#define STDMETHOD(name) virtual HRESULT name
#define STDMETHOD_(type, name) virtual type name
#define STDMETHODIMP HRESULT
#define STDMETHODIMP_(type) type

// PLATFORM_DECLARE_IID defines IID_<Name> and an overload of platform_iid_of beside the
// interface, found by argument-dependent lookup, so interfaces may live in any namespace.
#define PLATFORM_DECLARE_IID(Name, text)                                             \
    struct Name;                                                                     \
    inline constexpr IID IID_##Name = make_guid(text);                               \
    [[maybe_unused]] constexpr const IID& platform_iid_of(const Name*) { return IID_##Name; }

// PLATFORM_INTERFACE also records the base interface (platform_base_of, whose type alone is
// used), so that the object templates answer QueryInterface for every interface an object's
// interfaces derive from.
#define PLATFORM_INTERFACE(Name, Base, text)                                            \
    PLATFORM_DECLARE_IID(Name, text);                                                   \
    [[maybe_unused]] constexpr Base* platform_base_of(const Name*) { return nullptr; } \
    struct Name : public Base

template <typename T>
constexpr const IID& uuidof()
{
    using I = std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<T>>>;
    return platform_iid_of(static_cast<const I*>(nullptr));
}
#define IID_PPV_ARGS(pp) uuidof<decltype(**(pp))>(), reinterpret_cast<void**>(pp)

PLATFORM_DECLARE_IID(IUnknown, "00000000-0000-0000-C000-000000000046");
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    template <typename Q>
    HRESULT QueryInterface(Q** pp)
    {
        return QueryInterface(uuidof<Q>(), reinterpret_cast<void**>(pp));
    }

protected:
    ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;
