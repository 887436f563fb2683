#pragma once
// Connection points: IConnectionPointContainer, IConnectionPoint, their enumerators,
// IPropertyNotifySink, and a connection point that fires to every advised sink.
//
// A ConnectionPoint is a member of its container object and shares its lifetime: its AddRef and
// Release go to the container. Firing walks a snapshot of the sinks (each held by a reference of
// its own for the duration), so a sink may advise or unadvise while it is being notified.
#include <platform/com/com_ptr.h>
#include <platform/com/hresult.h>
#include <platform/com/unknown.h>

#include <span>
#include <utility>
#include <vector>

struct IConnectionPoint;
struct IConnectionPointContainer;

struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};
using LPCONNECTDATA = CONNECTDATA*;

PLATFORM_INTERFACE(IEnumConnections, IUnknown, "B196B287-BAB4-101A-B69C-00AA00341D07")
{
    virtual HRESULT Next(ULONG cConnections, CONNECTDATA * rgcd, ULONG * pcFetched) = 0;
    virtual HRESULT Skip(ULONG cConnections) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections * *ppEnum) = 0;
};

PLATFORM_INTERFACE(IConnectionPoint, IUnknown, "B196B286-BAB4-101A-B69C-00AA00341D07")
{
    virtual HRESULT GetConnectionInterface(IID * pIID) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer * *ppCPC) = 0;
    virtual HRESULT Advise(IUnknown * pUnkSink, DWORD * pdwCookie) = 0;
    virtual HRESULT Unadvise(DWORD dwCookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections * *ppEnum) = 0;
};

PLATFORM_INTERFACE(IEnumConnectionPoints, IUnknown, "B196B285-BAB4-101A-B69C-00AA00341D07")
{
    virtual HRESULT Next(ULONG cConnections, IConnectionPoint * *ppCP, ULONG * pcFetched) = 0;
    virtual HRESULT Skip(ULONG cConnections) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints * *ppEnum) = 0;
};

PLATFORM_INTERFACE(IConnectionPointContainer, IUnknown, "B196B284-BAB4-101A-B69C-00AA00341D07")
{
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints * *ppEnum) = 0;
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint * *ppCP) = 0;
};

PLATFORM_INTERFACE(IPropertyNotifySink, IUnknown, "9BFBBC02-EFF1-101A-84ED-00AA00341D07")
{
    virtual HRESULT OnChanged(DISPID dispID) = 0;
    virtual HRESULT OnRequestEdit(DISPID dispID) = 0;
};

namespace platform {

// One outgoing interface of a container. Sinks are kept in the order they were advised and are
// notified in that order; cookies start at 1 and are never reused by one point.
class ConnectionPoint final : public IConnectionPoint {
public:
    // `container` is the object this point belongs to (not AddRef'd: the point lives inside it).
    ConnectionPoint(IConnectionPointContainer* container, REFIID iid) noexcept : container_(container), iid_(iid) {}
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;
    ~ConnectionPoint();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetConnectionInterface(IID* pIID) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    // Queries the sink for the outgoing interface (CONNECT_E_CANNOTCONNECT when it lacks it) and
    // holds that reference until Unadvise.
    HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    HRESULT Unadvise(DWORD dwCookie) override;
    HRESULT EnumConnections(IEnumConnections** ppEnum) override;

    REFIID iid() const noexcept { return iid_; }
    std::size_t size() const noexcept { return sinks_.size(); }
    // The advised sinks (as the outgoing interface, as IUnknown), in connection order.
    std::vector<ComPtr<IUnknown>> snapshot() const;
    // Calls f(Sink*) for each sink of the snapshot. Sink must be the outgoing interface type.
    template <typename Sink, typename F> void fire(F&& f) const
    {
        for (const ComPtr<IUnknown>& s : snapshot())
            f(static_cast<Sink*>(s.get()));
    }
    // Drops every connection (e.g. when the container closes).
    void clear() noexcept;

private:
    struct Connection {
        DWORD cookie;
        ComPtr<IUnknown> sink;
    };
    IConnectionPointContainer* container_;
    IID iid_;
    std::vector<Connection> sinks_;
    DWORD next_cookie_ = 1;
};

// IPropertyNotifySink firing over a point whose interface is IPropertyNotifySink.
void fire_on_changed(const ConnectionPoint& point, DISPID dispid);
// True unless a sink answers S_FALSE (or fails), which refuses the edit.
bool fire_on_request_edit(const ConnectionPoint& point, DISPID dispid);

// The container side over a list of points.
HRESULT find_connection_point(std::span<ConnectionPoint* const> points, REFIID riid, IConnectionPoint** out);
HRESULT enum_connection_points(std::span<ConnectionPoint* const> points, IEnumConnectionPoints** out);

// IConnectionPointContainer for Derived, which answers its points through
// `std::span<ConnectionPoint* const> connection_points()`. A container with no points answers
// CONNECT_E_NOCONNECTION to every FindConnectionPoint.
template <typename Derived> class ConnectionPointContainerImpl : public IConnectionPointContainer {
public:
    using interface_type = IConnectionPointContainer;
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override
    {
        return enum_connection_points(static_cast<Derived*>(this)->connection_points(), ppEnum);
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        return find_connection_point(static_cast<Derived*>(this)->connection_points(), riid, ppCP);
    }
};

}  // namespace platform
