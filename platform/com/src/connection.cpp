// Connection points and their enumerators.
#include <platform/com/connection.h>
#include <platform/com/object.h>

#include <memory>

#include "snapshot_enum.h"

namespace {

struct ConnectionTraits {
    struct Item {
        DWORD cookie;
        platform::ComPtr<IUnknown> sink;
    };
    using Interface = IEnumConnections;
    using Element = CONNECTDATA;
    static HRESULT copy(const Item& item, Element& e)
    {
        e.dwCookie = item.cookie;
        return item.sink.copy_to(&e.pUnk);
    }
    static void clear(Element& e)
    {
        if (e.pUnk) e.pUnk->Release();
        e.pUnk = nullptr;
    }
};

using ConnectionEnum = platform::com_detail::SnapshotEnum<ConnectionTraits>;
// Each point keeps its container alive while the enumerator holds it.
using PointEnum = platform::com_detail::SnapshotEnum<
    platform::com_detail::InterfaceEnumTraits<IEnumConnectionPoints, IConnectionPoint>>;

}  // namespace

namespace platform {

ConnectionPoint::~ConnectionPoint() = default;

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG ConnectionPoint::AddRef()
{
    return container_ ? container_->AddRef() : 1;
}
ULONG ConnectionPoint::Release()
{
    return container_ ? container_->Release() : 1;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* pIID)
{
    if (!pIID) return E_POINTER;
    *pIID = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC)
{
    if (!ppCPC) return E_POINTER;
    *ppCPC = container_;
    if (container_) container_->AddRef();
    return container_ ? S_OK : E_UNEXPECTED;
}

HRESULT ConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie)
{
    if (!pdwCookie) return E_POINTER;
    *pdwCookie = 0;
    if (!pUnkSink) return E_POINTER;
    ComPtr<IUnknown> sink;
    if (FAILED(pUnkSink->QueryInterface(iid_, sink.put_void())) || !sink) return CONNECT_E_CANNOTCONNECT;
    if (next_cookie_ == 0) return CONNECT_E_ADVISELIMIT;
    try {
        sinks_.push_back({next_cookie_, std::move(sink)});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *pdwCookie = next_cookie_++;
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD dwCookie)
{
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->cookie == dwCookie) {
            // Release after the list is updated: the sink's release may re-enter this point.
            ComPtr<IUnknown> gone = std::move(it->sink);
            sinks_.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** ppEnum)
{
    if (!ppEnum) return E_POINTER;
    *ppEnum = nullptr;
    try {
        std::vector<ConnectionTraits::Item> items;
        items.reserve(sinks_.size());
        for (const auto& c : sinks_)
            items.push_back({c.cookie, c.sink});
        return ConnectionEnum::create(std::move(items), ppEnum);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

std::vector<ComPtr<IUnknown>> ConnectionPoint::snapshot() const
{
    std::vector<ComPtr<IUnknown>> r;
    r.reserve(sinks_.size());
    for (const auto& c : sinks_)
        r.push_back(c.sink);
    return r;
}

void ConnectionPoint::clear() noexcept
{
    std::vector<Connection> gone;
    gone.swap(sinks_);
}

void fire_on_changed(const ConnectionPoint& point, DISPID dispid)
{
    point.fire<IPropertyNotifySink>([dispid](IPropertyNotifySink* s) { s->OnChanged(dispid); });
}

bool fire_on_request_edit(const ConnectionPoint& point, DISPID dispid)
{
    bool allowed = true;
    point.fire<IPropertyNotifySink>([&](IPropertyNotifySink* s) {
        if (allowed && s->OnRequestEdit(dispid) != S_OK) allowed = false;
    });
    return allowed;
}

HRESULT find_connection_point(std::span<ConnectionPoint* const> points, REFIID riid, IConnectionPoint** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    for (ConnectionPoint* p : points) {
        if (p && p->iid() == riid) {
            p->AddRef();
            *out = p;
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT enum_connection_points(std::span<ConnectionPoint* const> points, IEnumConnectionPoints** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        std::vector<ComPtr<IConnectionPoint>> items;
        for (ConnectionPoint* p : points)
            if (p) items.push_back(ComPtr<IConnectionPoint>(p));
        return PointEnum::create(std::move(items), out);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform
