#pragma once
// ComPtr<T>: an owning interface pointer. The suite's interfaces lend some pointers without a
// reference and take over the caller's reference in others; the helpers below make each case
// explicit at the call site:
//   ComPtr<T>::adopt(p)   take over a reference the caller already owns (no AddRef)
//   ComPtr<T>::borrow(p)  keep a lent pointer alive by adding a reference of our own
//   ptr.detach()          give our reference away (e.g. to an out-parameter)
//   ptr.put()             receive a new reference through a T** out-parameter
#include <platform/com/unknown.h>

#include <utility>

namespace platform {

template <typename T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Adds a reference: the pointer passed in is only borrowed.
    explicit ComPtr(T* p) noexcept : p_(p)
    {
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr& o) noexcept : p_(o.p_)
    {
        if (p_) p_->AddRef();
    }
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(const ComPtr<U>& o) noexcept : p_(o.get())
    {
        if (p_) p_->AddRef();
    }
    ~ComPtr() { reset(); }

    ComPtr& operator=(const ComPtr& o) noexcept
    {
        ComPtr(o).swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& o) noexcept
    {
        ComPtr(std::move(o)).swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) noexcept
    {
        reset();
        return *this;
    }

    static ComPtr adopt(T* p) noexcept
    {
        ComPtr r;
        r.p_ = p;
        return r;
    }
    static ComPtr borrow(T* p) noexcept { return ComPtr(p); }

    void reset() noexcept
    {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    [[nodiscard]] T* detach() noexcept { return std::exchange(p_, nullptr); }
    void attach(T* p) noexcept
    {
        reset();
        p_ = p;
    }
    // Releases what is held and answers the address for an out-parameter.
    T** put() noexcept
    {
        reset();
        return &p_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }
    // Hands out a new reference through an out-parameter, as interface methods must.
    HRESULT copy_to(T** out) const noexcept
    {
        if (!out) return E_POINTER;
        *out = p_;
        if (p_) p_->AddRef();
        return S_OK;
    }

    template <typename Q>
    HRESULT As(ComPtr<Q>* out) const noexcept
    {
        if (!p_) return E_POINTER;
        return p_->QueryInterface(uuidof<Q>(), out->put_void());
    }
    template <typename Q>
    ComPtr<Q> query() const noexcept
    {
        ComPtr<Q> r;
        if (p_) p_->QueryInterface(uuidof<Q>(), r.put_void());
        return r;
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    void swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }

    friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

// The identity of an object: its IUnknown, compared as the object model defines.
inline bool same_object(IUnknown* a, IUnknown* b)
{
    if (a == b) return true;
    if (!a || !b) return false;
    ComPtr<IUnknown> ua, ub;
    a->QueryInterface(IID_IUnknown, ua.put_void());
    b->QueryInterface(IID_IUnknown, ub.put_void());
    return ua.get() == ub.get();
}

}  // namespace platform
