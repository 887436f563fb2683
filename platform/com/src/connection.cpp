// Connection points and their enumerators.
#include <platform/com/connection.h>
#include <platform/com/object.h>

#include <memory>

namespace {

class ConnectionEnum final : public platform::ComObject<ConnectionEnum, IEnumConnections> {
public:
    struct Item {
        DWORD cookie;
        platform::ComPtr<IUnknown> sink;
    };
    ConnectionEnum(std::shared_ptr<const std::vector<Item>> items, std::size_t pos)
        : items_(std::move(items)), pos_(pos)
    {}
    HRESULT Next(ULONG celt, CONNECTDATA* rgcd, ULONG* fetched) override
    {
        if (fetched) *fetched = 0;
        if (celt == 0) return S_OK;
        if (!rgcd) return E_POINTER;
        if (celt > 1 && !fetched) return E_INVALIDARG;
        ULONG n = 0;
        for (; n < celt && pos_ < items_->size(); ++n, ++pos_) {
            const Item& it = (*items_)[pos_];
            rgcd[n].dwCookie = it.cookie;
            it.sink.copy_to(&rgcd[n].pUnk);
        }
        if (fetched) *fetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override
    {
        const std::size_t left = items_->size() - pos_;
        if (celt > left) {
            pos_ = items_->size();
            return S_FALSE;
        }
        pos_ += celt;
        return S_OK;
    }
    HRESULT Reset() override
    {
        pos_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumConnections** pp) override
    {
        if (!pp) return E_POINTER;
        return create_instance(nullptr, IID_IEnumConnections, reinterpret_cast<void**>(pp), items_, pos_);
    }

private:
    std::shared_ptr<const std::vector<Item>> items_;
    std::size_t pos_;
};

class PointEnum final : public platform::ComObject<PointEnum, IEnumConnectionPoints> {
public:
    PointEnum(std::shared_ptr<const std::vector<platform::ComPtr<IConnectionPoint>>> items, std::size_t pos)
        : items_(std::move(items)), pos_(pos)
    {}
    HRESULT Next(ULONG celt, IConnectionPoint** pp, ULONG* fetched) override
    {
        if (fetched) *fetched = 0;
        if (celt == 0) return S_OK;
        if (!pp) return E_POINTER;
        if (celt > 1 && !fetched) return E_INVALIDARG;
        ULONG n = 0;
        for (; n < celt && pos_ < items_->size(); ++n, ++pos_)
            (*items_)[pos_].copy_to(&pp[n]);
        if (fetched) *fetched = n;
        return n == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override
    {
        const std::size_t left = items_->size() - pos_;
        if (celt > left) {
            pos_ = items_->size();
            return S_FALSE;
        }
        pos_ += celt;
        return S_OK;
    }
    HRESULT Reset() override
    {
        pos_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumConnectionPoints** pp) override
    {
        if (!pp) return E_POINTER;
        return create_instance(nullptr, IID_IEnumConnectionPoints, reinterpret_cast<void**>(pp), items_, pos_);
    }

private:
    // Each point keeps its container alive while the enumerator holds it.
    std::shared_ptr<const std::vector<platform::ComPtr<IConnectionPoint>>> items_;
    std::size_t pos_;
};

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
        auto items = std::make_shared<std::vector<ConnectionEnum::Item>>();
        for (const auto& c : sinks_)
            items->push_back({c.cookie, c.sink});
        return ConnectionEnum::create_instance(nullptr, IID_IEnumConnections, reinterpret_cast<void**>(ppEnum),
                                               std::shared_ptr<const std::vector<ConnectionEnum::Item>>(items),
                                               std::size_t{0});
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
        auto items = std::make_shared<std::vector<ComPtr<IConnectionPoint>>>();
        for (ConnectionPoint* p : points)
            if (p) items->push_back(ComPtr<IConnectionPoint>(p));
        return PointEnum::create_instance(nullptr, IID_IEnumConnectionPoints, reinterpret_cast<void**>(out),
                                          std::shared_ptr<const std::vector<ComPtr<IConnectionPoint>>>(items),
                                          std::size_t{0});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform
