#include <platform/com.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using platform::ComObject;
using platform::ComPtr;
using platform::ConnectionPoint;

namespace {

PLATFORM_INTERFACE(INoteSink, IUnknown, "7D3A1B20-6C4E-4F8A-9D2B-000000000A01")
{
    virtual HRESULT OnNote(LONG id) = 0;
};

class Source final : public ComObject<Source, platform::ConnectionPointContainerImpl<Source>> {
public:
    std::span<ConnectionPoint* const> connection_points() { return points_; }
    ConnectionPoint& props() { return props_; }
    ConnectionPoint& notes() { return notes_; }

private:
    ConnectionPoint props_{this, IID_IPropertyNotifySink};
    ConnectionPoint notes_{this, IID_INoteSink};
    ConnectionPoint* points_[2] = {&props_, &notes_};
};

class Sink final : public ComObject<Sink, IPropertyNotifySink> {
public:
    Sink(std::vector<int>* log, int name) : log_(log), name_(name) {}
    HRESULT OnChanged(DISPID id) override
    {
        log_->push_back(name_ * 100 + id);
        if (on_changed) on_changed();
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID) override { return allow_edit ? S_OK : S_FALSE; }
    std::function<void()> on_changed;
    bool allow_edit = true;

private:
    std::vector<int>* log_;
    int name_;
};

TEST(ConnectionPoints, AdviseNotifyInOrderAndUnadvise)
{
    auto source = Source::make();
    std::vector<int> log;
    auto a = Sink::make(&log, 1), b = Sink::make(&log, 2);
    ComPtr<IConnectionPoint> cp;
    ASSERT_EQ(source->FindConnectionPoint(IID_IPropertyNotifySink, cp.put()), S_OK);
    DWORD ca = 0, cb = 0;
    ASSERT_EQ(cp->Advise(a->controlling_unknown(), &ca), S_OK);
    ASSERT_EQ(cp->Advise(b->controlling_unknown(), &cb), S_OK);
    EXPECT_NE(ca, cb);
    platform::fire_on_changed(source->props(), 5);
    EXPECT_EQ(log, (std::vector<int>{105, 205}));

    ASSERT_EQ(cp->Unadvise(ca), S_OK);
    EXPECT_EQ(cp->Unadvise(ca), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(cp->Unadvise(12345), CONNECT_E_NOCONNECTION);
    log.clear();
    platform::fire_on_changed(source->props(), -1);
    EXPECT_EQ(log, (std::vector<int>{199}));  // 2 * 100 - 1

    // A sink without the outgoing interface cannot connect.
    ComPtr<IConnectionPoint> notes;
    ASSERT_EQ(source->FindConnectionPoint(IID_INoteSink, notes.put()), S_OK);
    DWORD c = 77;
    EXPECT_EQ(notes->Advise(a->controlling_unknown(), &c), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(notes->Advise(nullptr, &c), E_POINTER);

    ComPtr<IConnectionPoint> none;
    EXPECT_EQ(source->FindConnectionPoint(IID_IDispatch, none.put()), CONNECT_E_NOCONNECTION);
    EXPECT_FALSE(none);
}

TEST(ConnectionPoints, SinkUnadvisingWhileNotifiedDoesNotBreakTheLoop)
{
    auto source = Source::make();
    std::vector<int> log;
    ConnectionPoint& point = source->props();
    DWORD cookies[3] = {};
    {
        ComPtr<Sink> sinks[3] = {Sink::make(&log, 1), Sink::make(&log, 2), Sink::make(&log, 3)};
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(point.Advise(sinks[i]->controlling_unknown(), &cookies[i]), S_OK);
        // The first sink drops its own connection and the third's; both were ours only through the
        // point, so they would be destroyed if the loop did not hold them.
        sinks[0]->on_changed = [&] {
            point.Unadvise(cookies[0]);
            point.Unadvise(cookies[2]);
        };
    }
    platform::fire_on_changed(point, 7);
    EXPECT_EQ(log, (std::vector<int>{107, 207, 307}));
    EXPECT_EQ(point.size(), 1u);
    log.clear();
    platform::fire_on_changed(point, 8);
    EXPECT_EQ(log, (std::vector<int>{208}));
}

TEST(ConnectionPoints, EnumeratesConnectionsAndPoints)
{
    auto source = Source::make();
    std::vector<int> log;
    auto a = Sink::make(&log, 1), b = Sink::make(&log, 2);
    DWORD ca = 0, cb = 0;
    source->props().Advise(a->controlling_unknown(), &ca);
    source->props().Advise(b->controlling_unknown(), &cb);

    ComPtr<IEnumConnections> e;
    ASSERT_EQ(source->props().EnumConnections(e.put()), S_OK);
    CONNECTDATA cd[3] = {};
    ULONG got = 0;
    EXPECT_EQ(e->Next(3, cd, &got), S_FALSE);
    ASSERT_EQ(got, 2u);
    EXPECT_EQ(cd[0].dwCookie, ca);
    EXPECT_EQ(cd[1].dwCookie, cb);
    EXPECT_TRUE(platform::same_object(cd[0].pUnk, a->controlling_unknown()));
    EXPECT_TRUE(platform::same_object(cd[1].pUnk, b->controlling_unknown()));
    for (ULONG i = 0; i < got; ++i)
        cd[i].pUnk->Release();
    ASSERT_EQ(e->Reset(), S_OK);
    ComPtr<IEnumConnections> clone;
    ASSERT_EQ(e->Skip(1), S_OK);
    ASSERT_EQ(e->Clone(clone.put()), S_OK);
    ASSERT_EQ(clone->Next(1, cd, nullptr), S_OK);
    EXPECT_EQ(cd[0].dwCookie, cb);
    cd[0].pUnk->Release();

    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(source->EnumConnectionPoints(points.put()), S_OK);
    IConnectionPoint* p[2] = {};
    ASSERT_EQ(points->Next(2, p, &got), S_OK);
    IID iid{};
    p[1]->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, IID_INoteSink);
    ComPtr<IConnectionPointContainer> back;
    ASSERT_EQ(p[0]->GetConnectionPointContainer(back.put()), S_OK);
    EXPECT_TRUE(platform::same_object(back.get(), source->controlling_unknown()));
    p[0]->Release();
    p[1]->Release();
}

TEST(ConnectionPoints, PointsKeepTheirContainerAlive)
{
    ComPtr<IConnectionPoint> cp;
    {
        auto source = Source::make();
        ASSERT_EQ(source->FindConnectionPoint(IID_INoteSink, cp.put()), S_OK);
    }
    ComPtr<IConnectionPointContainer> c;
    ASSERT_EQ(cp->GetConnectionPointContainer(c.put()), S_OK);
    EXPECT_TRUE(c);
}

TEST(ConnectionPoints, RequestEditIsRefusedByAnySink)
{
    auto source = Source::make();
    std::vector<int> log;
    auto a = Sink::make(&log, 1), b = Sink::make(&log, 2);
    DWORD ca = 0, cb = 0;
    source->props().Advise(a->controlling_unknown(), &ca);
    source->props().Advise(b->controlling_unknown(), &cb);
    EXPECT_TRUE(platform::fire_on_request_edit(source->props(), 3));
    b->allow_edit = false;
    EXPECT_FALSE(platform::fire_on_request_edit(source->props(), 3));
}

}  // namespace
