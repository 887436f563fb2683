#pragma once
// EventSourceImpl<Events...>: IConnectionPointContainer for an object whose outgoing interfaces
// have no members. Each listed interface gets a connection point that sinks may advise and
// unadvise, so that scripting hosts which bind to an object's events find what they look for;
// nothing is ever fired through them. With no interface listed the container offers no points
// and FindConnectionPoint answers CONNECT_E_NOCONNECTION.
//
// A face of the object template (it names its interface_type); the points live inside the
// object and count their references on it.
#include <platform/com/connection.h>

#include <array>
#include <span>

namespace common {

template <const IID&... Events>
class EventSourceImpl : public platform::ConnectionPointContainerImpl<EventSourceImpl<Events...>> {
public:
    EventSourceImpl() = default;
    EventSourceImpl(const EventSourceImpl&) = delete;
    EventSourceImpl& operator=(const EventSourceImpl&) = delete;

    std::span<platform::ConnectionPoint* const> connection_points() { return pointers_; }

private:
    IConnectionPointContainer* container() { return this; }

    std::array<platform::ConnectionPoint, sizeof...(Events)> points_{
        platform::ConnectionPoint(container(), Events)...};
    std::array<platform::ConnectionPoint*, sizeof...(Events)> pointers_ = make_pointers();

    std::array<platform::ConnectionPoint*, sizeof...(Events)> make_pointers()
    {
        std::array<platform::ConnectionPoint*, sizeof...(Events)> out{};
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = &points_[i];
        return out;
    }
};

}  // namespace common
