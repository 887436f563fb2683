#include <platform/com.h>

#include <gtest/gtest.h>

using platform::ComObject;
using platform::ComPtr;

namespace {

PLATFORM_INTERFACE(IShape, IUnknown, "0B6F2E10-7A41-4B7C-8D0E-112233445501")
{
    virtual int sides() = 0;
};
PLATFORM_INTERFACE(ISquare, IShape, "0B6F2E11-7A41-4B7C-8D0E-112233445501")
{
    virtual int side_length() = 0;
};
PLATFORM_INTERFACE(IColour, IUnknown, "0B6F2E12-7A41-4B7C-8D0E-112233445501")
{
    virtual OLE_COLOR colour() = 0;
};
PLATFORM_INTERFACE(ILabel, IUnknown, "0B6F2E13-7A41-4B7C-8D0E-112233445501")
{
    virtual int label() = 0;
};

int g_alive = 0;

class Square final : public ComObject<Square, ISquare, IColour> {
public:
    explicit Square(int side = 3) : side_(side) { ++g_alive; }
    ~Square() override { --g_alive; }
    int sides() override { return 4; }
    int side_length() override { return side_; }
    OLE_COLOR colour() override { return 0x00FF00; }

private:
    int side_;
};

class Label final : public ComObject<Label, ILabel> {
public:
    int label() override { return 42; }
};

// Hands ILabel to a member object.
class Tagged final : public ComObject<Tagged, IShape> {
public:
    HRESULT final_construct() override
    {
        label_ = Label::make();
        return label_ ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_ILabel) return platform::delegate_query(label_.get(), riid, ppv);
        return ComObject::query_extra_interface(riid, ppv);
    }
    int sides() override { return 0; }

private:
    ComPtr<Label> label_;
};

class Fussy final : public ComObject<Fussy, IShape> {
public:
    static constexpr bool aggregatable = false;
    Fussy() { ++g_alive; }
    ~Fussy() override { --g_alive; }
    int sides() override { return 1; }
};

class Failing final : public ComObject<Failing, IShape> {
public:
    Failing() { ++g_alive; }
    ~Failing() override { --g_alive; }
    HRESULT final_construct() override { return E_ACCESSDENIED; }
    int sides() override { return 1; }
};

TEST(ComObject, AnswersListedInterfacesTheirBasesAndOneIdentity)
{
    {
        auto sq = Square::make(5);
        ASSERT_TRUE(sq);
        EXPECT_EQ(g_alive, 1);
        ComPtr<IShape> shape = sq.query<IShape>();
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->sides(), 4);
        auto colour = shape.query<IColour>();
        ASSERT_TRUE(colour);
        EXPECT_EQ(colour->colour(), 0x00FF00u);
        EXPECT_TRUE(platform::same_object(shape.get(), colour.get()));

        void* p = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(sq->QueryInterface(IID_ILabel, &p), E_NOINTERFACE);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(sq->QueryInterface(IID_IShape, nullptr), E_POINTER);
        EXPECT_EQ(sq->ref_count(), 3u);
    }
    EXPECT_EQ(g_alive, 0);
}

TEST(ComObject, DelegatesExtraInterfacesToMembers)
{
    auto t = Tagged::make();
    auto label = t.query<ILabel>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->label(), 42);
    EXPECT_FALSE(t.query<IColour>());
}

// An outer object aggregating a Square: IShape and ISquare come from the inner object.
class Outer final : public ComObject<Outer, ILabel> {
public:
    HRESULT final_construct() override
    {
        return Square::create_instance(controlling_unknown(), IID_IUnknown, inner_.put_void());
    }
    void final_release() override { inner_ = nullptr; }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IShape || riid == IID_ISquare) return inner_->QueryInterface(riid, ppv);
        return ComObject::query_extra_interface(riid, ppv);
    }
    int label() override { return 7; }
    IUnknown* inner() { return inner_.get(); }

private:
    ComPtr<IUnknown> inner_;
};

TEST(Aggregation, InnerInterfacesShareTheOuterIdentityAndCount)
{
    {
        auto outer = Outer::make();
        ASSERT_TRUE(outer);
        EXPECT_EQ(g_alive, 1);
        auto square = outer.query<ISquare>();
        ASSERT_TRUE(square);
        EXPECT_EQ(square->side_length(), 3);
        // The inner interface's IUnknown is the outer object's.
        auto back = square.query<ILabel>();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->label(), 7);
        ComPtr<IUnknown> id_outer = outer.query<IUnknown>(), id_square = square.query<IUnknown>();
        EXPECT_EQ(id_outer.get(), id_square.get());
        // Interfaces the outer does not hand on stay hidden, even though the inner has them.
        EXPECT_FALSE(square.query<IColour>());
        // References taken through the inner interface count on the outer object.
        const ULONG before = outer->ref_count();
        square->AddRef();
        EXPECT_EQ(outer->ref_count(), before + 1);
        square->Release();
        // The inner unknown answers for the inner object itself.
        ComPtr<IColour> direct;
        ASSERT_EQ(outer->inner()->QueryInterface(IID_IColour, direct.put_void()), S_OK);
        ComPtr<IUnknown> inner_id;
        ASSERT_EQ(outer->inner()->QueryInterface(IID_IUnknown, inner_id.put_void()), S_OK);
        EXPECT_EQ(inner_id.get(), outer->inner());
    }
    EXPECT_EQ(g_alive, 0);
}

TEST(Aggregation, RefusedWhenAnythingButIUnknownIsAskedOrTheClassDeclines)
{
    auto outer = Label::make();
    void* p = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(Square::create_instance(outer.get(), IID_ISquare, &p), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(Fussy::create_instance(outer.get(), IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(g_alive, 0);
    EXPECT_EQ(Fussy::create_instance(nullptr, IID_IShape, &p), S_OK);
    static_cast<IShape*>(p)->Release();
    EXPECT_EQ(g_alive, 0);
}

TEST(ComObject, FailedConstructionLeavesNothingBehind)
{
    void* p = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(Failing::create_instance(nullptr, IID_IShape, &p), E_ACCESSDENIED);
    EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(Failing::make());
    EXPECT_EQ(Square::create_instance(nullptr, IID_ILabel, &p), E_NOINTERFACE);
    EXPECT_EQ(g_alive, 0);
}

TEST(ClassFactory, CreatesHonouringAggregationAndCountsLocks)
{
    const long base = platform::module_lock_count();
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(platform::ClassFactory::create_instance(nullptr, IID_IClassFactory, factory.put_void(),
                                                      &platform::create_class_instance<Square>),
              S_OK);
    EXPECT_EQ(platform::module_lock_count(), base + 1);  // the factory itself
    ComPtr<ISquare> sq;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ISquare, sq.put_void()), S_OK);
    EXPECT_EQ(platform::module_lock_count(), base + 2);
    auto outer = Label::make();
    ComPtr<ISquare> agg;
    EXPECT_EQ(factory->CreateInstance(outer.get(), IID_ISquare, agg.put_void()), CLASS_E_NOAGGREGATION);
    ComPtr<IUnknown> inner;
    EXPECT_EQ(factory->CreateInstance(outer.get(), IID_IUnknown, inner.put_void()), S_OK);
    inner = nullptr;
    outer = nullptr;
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    sq = nullptr;
    factory = nullptr;
    EXPECT_EQ(platform::module_lock_count(), base + 1);
    EXPECT_EQ(platform::module_can_unload_now(), S_FALSE);
    platform::module_unlock();  // what LockServer(FALSE) does
    EXPECT_EQ(platform::module_lock_count(), base);
}

}  // namespace
