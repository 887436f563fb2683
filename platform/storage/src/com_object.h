#pragma once
// The reference-counting base of the module's COM objects. Each object is created by
// make_com<T>() and deletes itself when its last reference goes.
#include <platform/com/com_ptr.h>
#include <platform/com/unknown.h>

#include <atomic>
#include <utility>

namespace platform::storage_detail {

template <typename Derived, typename... Itfs> class ComBase : public Itfs... {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG r = --refs_;
        if (r == 0) delete static_cast<Derived*>(this);
        return r;
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        void* p = static_cast<Derived*>(this)->find_interface(riid);
        if (!p) return E_NOINTERFACE;
        AddRef();
        *ppv = p;
        return S_OK;
    }

protected:
    ComBase() = default;
    virtual ~ComBase() = default;
    ComBase(const ComBase&) = delete;
    ComBase& operator=(const ComBase&) = delete;

private:
    std::atomic<ULONG> refs_{1};
};

template <typename T, typename... A> ComPtr<T> make_com(A&&... args)
{
    return ComPtr<T>::adopt(new T(std::forward<A>(args)...));
}

}  // namespace platform::storage_detail
