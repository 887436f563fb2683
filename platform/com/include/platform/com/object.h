#pragma once
// Object templates: reference counting, an interface table, QueryInterface delegation,
// aggregation and class factories.
//
//   class Thing : public platform::ComObject<Thing, IThing, platform::DispatchImpl<Thing, IQCmd>> {
//   public:
//       HRESULT query_extra_interface(REFIID riid, void** ppv) override   // optional
//       {
//           if (riid == IID_IQLine2) return platform::delegate_query(line_.get(), riid, ppv);
//           return E_NOINTERFACE;
//       }
//   };
//   Thing::create_instance(outer, riid, ppv);      // aggregation-aware creation
//   auto thing = Thing::make(args...);             // ComPtr<Thing>, not aggregated
//
// QueryInterface answers every listed interface and each interface it derives from (declared
// with PLATFORM_INTERFACE), then asks query_extra_interface. When an object is aggregated, its
// interfaces delegate IUnknown to the outer object and the outer holds the object's inner,
// non-delegating IUnknown (inner_unknown()).
//
// Every live object and class factory holds a lock on the library it was compiled into, so that
// DllCanUnloadNow answers S_OK only when nothing of the library is in use. The count is
// private to each library (hidden visibility), never shared through the platform library.
#include <platform/com/com_ptr.h>
#include <platform/com/hresult.h>
#include <platform/com/unknown.h>

#include <atomic>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#define PLATFORM_MODULE_LOCAL __attribute__((visibility("hidden")))

PLATFORM_INTERFACE(IClassFactory, IUnknown, "00000001-0000-0000-C000-000000000046")
{
    virtual HRESULT CreateInstance(IUnknown * pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;
};
using LPCLASSFACTORY = IClassFactory*;

namespace platform {

// The lock count of the library (or program) this header is compiled into.
PLATFORM_MODULE_LOCAL inline std::atomic<long>& module_lock_counter() noexcept
{
    static std::atomic<long> count{0};
    return count;
}
PLATFORM_MODULE_LOCAL inline void module_lock() noexcept
{
    ++module_lock_counter();
}
PLATFORM_MODULE_LOCAL inline void module_unlock() noexcept
{
    --module_lock_counter();
}
PLATFORM_MODULE_LOCAL inline long module_lock_count() noexcept
{
    return module_lock_counter().load();
}

namespace detail {
// Runs run(job) on a detached thread and then takes one from `lock_count`. The thread lets go of
// the lock here, in the platform library, which stays loaded: from then on it runs none of the
// caller's code, whose library may be unloaded the moment the count reaches zero. False, with
// nothing started, when no thread can be had.
bool start_thread_then_unlock(std::atomic<long>& lock_count, void (*run)(void*), void* job) noexcept;
}  // namespace detail

// Runs `work` on a thread of its own while the library it is compiled into stays loaded, as a
// live object keeps it: the lock is let go only once `work` has returned and been destroyed
// (what it holds with it). A thread that unlocked the library itself would still have to return
// through the library's code, which CoFreeUnusedLibraries may have unmapped by then. False, with
// `work` neither run nor kept, when no thread can be had. `work` must not throw.
template <typename Work> PLATFORM_MODULE_LOCAL bool start_module_thread(Work&& work) noexcept
{
    using Job = std::decay_t<Work>;
    std::unique_ptr<Job> job;
    try {
        job = std::make_unique<Job>(std::forward<Work>(work));
    } catch (...) {
        return false;
    }
    const auto run = [](void* p) noexcept {
        const std::unique_ptr<Job> owned(static_cast<Job*>(p));
        (*owned)();
    };
    module_lock();
    if (detail::start_thread_then_unlock(module_lock_counter(), run, job.get())) {
        (void)job.release();  // the thread's now
        return true;
    }
    module_unlock();
    return false;
}

// QueryInterface on a member object the outer object hands some interfaces to.
inline HRESULT delegate_query(IUnknown* member, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!member) return E_NOINTERFACE;
    return member->QueryInterface(riid, ppv);
}

namespace detail {

template <typename T>
concept HasInterfaceType = requires
{
    typename T::interface_type;
};
template <typename T> struct interface_of {
    using type = T;
};
template <HasInterfaceType T> struct interface_of<T> {
    using type = typename T::interface_type;
};

template <typename I>
concept HasDeclaredBase = requires(const I* p)
{
    platform_base_of(p);
};

// p as the interface riid names, looking at I and the interfaces it derives from.
template <typename I> void* find_in_chain(I* p, REFIID riid)
{
    if (riid == uuidof<I>()) return p;
    if constexpr (HasDeclaredBase<I>) {
        using B = std::remove_pointer_t<decltype(platform_base_of(static_cast<const I*>(nullptr)))>;
        if constexpr (!std::is_same_v<B, IUnknown>) return find_in_chain<B>(static_cast<B*>(p), riid);
    }
    return nullptr;
}

template <typename T>
concept DeclaresAggregatable = requires
{
    T::aggregatable;
};

}  // namespace detail

template <typename Derived, typename... Bases> class ComObject : public Bases... {
    static_assert(sizeof...(Bases) >= 1, "an object implements at least one interface");

public:
    ComObject() noexcept { module_lock(); }
    virtual ~ComObject() { module_unlock(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    // IUnknown on every interface: delegated to the outer object when aggregated.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        return outer_ ? outer_->QueryInterface(riid, ppv) : InternalQueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return outer_ ? outer_->AddRef() : InternalAddRef(); }
    ULONG Release() override { return outer_ ? outer_->Release() : InternalRelease(); }
    template <typename Q> HRESULT QueryInterface(Q** pp)
    {
        return QueryInterface(uuidof<Q>(), reinterpret_cast<void**>(pp));
    }

    // The object's own IUnknown behaviour, whatever the aggregation.
    HRESULT InternalQueryInterface(REFIID riid, void** ppv)
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown) {
            IUnknown* unk = outer_ ? static_cast<IUnknown*>(&inner_) : identity();
            unk->AddRef();
            *ppv = unk;
            return S_OK;
        }
        void* found = nullptr;
        ((found = found ? found : find_base<Bases>(riid)), ...);
        if (found) {
            static_cast<IUnknown*>(found)->AddRef();
            *ppv = found;
            return S_OK;
        }
        return static_cast<Derived*>(this)->query_extra_interface(riid, ppv);
    }
    ULONG InternalAddRef() noexcept { return ++refs_; }
    ULONG InternalRelease()
    {
        const ULONG r = --refs_;
        if (r == 0) {
            refs_ = 1;  // keeps a stray AddRef/Release pair in final_release from deleting twice
            final_release();
            delete this;
        }
        return r;
    }

    // The controlling unknown: the outer object when aggregated, else this object's identity.
    IUnknown* controlling_unknown() noexcept { return outer_ ? outer_ : identity(); }
    // The non-delegating unknown handed to an outer object.
    IUnknown* inner_unknown() noexcept { return &inner_; }
    bool aggregated() const noexcept { return outer_ != nullptr; }
    ULONG ref_count() const noexcept { return refs_.load(); }

    // Hooks for Derived.
    virtual HRESULT final_construct() { return S_OK; }
    virtual void final_release() {}
    // Further interfaces, e.g. delegated to member objects. Must AddRef what it answers.
    virtual HRESULT query_extra_interface(REFIID, void** ppv)
    {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;
    }

    // Creates an object and answers riid through ppv. With an outer object only IID_IUnknown may
    // be asked for (the inner unknown is answered), and only if Derived is aggregatable (the
    // default; declare `static constexpr bool aggregatable = false;` to refuse).
    template <typename... Args> static HRESULT create_instance(IUnknown* outer, REFIID riid, void** ppv, Args&&... args)
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer && (riid != IID_IUnknown || !is_aggregatable())) return CLASS_E_NOAGGREGATION;
        Derived* obj = nullptr;
        try {
            obj = new Derived(std::forward<Args>(args)...);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
        obj->outer_ = outer;
        obj->refs_ = 1;
        HRESULT hr = obj->final_construct();
        if (SUCCEEDED(hr)) hr = obj->InternalQueryInterface(riid, ppv);
        obj->InternalRelease();
        return hr;
    }

    // Creates an object held by a ComPtr of its own class (null when construction fails).
    template <typename... Args> static ComPtr<Derived> make(Args&&... args)
    {
        Derived* obj = nullptr;
        try {
            obj = new Derived(std::forward<Args>(args)...);
        } catch (...) {
            return {};
        }
        obj->refs_ = 1;
        if (FAILED(obj->final_construct())) {
            obj->InternalRelease();
            return {};
        }
        return ComPtr<Derived>::adopt(obj);
    }

protected:
    // This object's IUnknown identity (the first listed interface).
    IUnknown* identity() noexcept
    {
        using First = std::tuple_element_t<0, std::tuple<Bases...>>;
        using I = typename detail::interface_of<First>::type;
        return static_cast<IUnknown*>(static_cast<I*>(static_cast<First*>(static_cast<Derived*>(this))));
    }

private:
    static constexpr bool is_aggregatable()
    {
        if constexpr (detail::DeclaresAggregatable<Derived>)
            return Derived::aggregatable;
        else
            return true;
    }

    template <typename B> void* find_base(REFIID riid)
    {
        using I = typename detail::interface_of<B>::type;
        return detail::find_in_chain<I>(static_cast<I*>(static_cast<B*>(static_cast<Derived*>(this))), riid);
    }

    struct InnerUnknown final : IUnknown {
        explicit InnerUnknown(ComObject* s) : self(s) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override { return self->InternalQueryInterface(riid, ppv); }
        ULONG AddRef() override { return self->InternalAddRef(); }
        ULONG Release() override { return self->InternalRelease(); }
        ComObject* self;
    };

    InnerUnknown inner_{this};
    IUnknown* outer_ = nullptr;
    std::atomic<ULONG> refs_{0};
};

// Creates one class: the signature of a class table's creator (see module.h).
using ClassCreator = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

template <typename T> HRESULT create_class_instance(IUnknown* outer, REFIID riid, void** ppv)
{
    return T::create_instance(outer, riid, ppv);
}

// IClassFactory over a creator. With an outer object only IID_IUnknown may be asked for
// (CLASS_E_NOAGGREGATION otherwise).
class PLATFORM_MODULE_LOCAL ClassFactory final : public ComObject<ClassFactory, IClassFactory> {
public:
    explicit ClassFactory(ClassCreator create) noexcept : create_(create) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        if (!create_) return E_UNEXPECTED;
        return create_(outer, riid, ppv);
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            module_lock();
        else
            module_unlock();
        return S_OK;
    }

private:
    ClassCreator create_;
};

}  // namespace platform
