#include <platform/com.h>

#include <gtest/gtest.h>

using platform::Bstr;
using platform::ComPtr;

namespace {

PLATFORM_INTERFACE(ITestThing, IUnknown, "6B29FC40-CA47-1067-B31D-00DD010662DA")
{
    virtual int value() = 0;
};

class Thing final : public ITestThing {
public:
    explicit Thing(int* alive) : alive_(alive) { ++*alive_; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITestThing) {
            *ppv = static_cast<ITestThing*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG r = --refs_;
        if (r == 0) delete this;
        return r;
    }
    int value() override { return 7; }

private:
    ~Thing() { --*alive_; }
    ULONG refs_ = 1;
    int* alive_;
};

TEST(Guid, ParsesAndFormatsTheRegistryForm)
{
    constexpr GUID g = make_guid("AAAAF608-C384-46EC-9A96-5DF89C8AC9B1");
    static_assert(g.Data1 == 0xAAAAF608u && g.Data2 == 0xC384 && g.Data3 == 0x46EC);
    EXPECT_EQ(platform::guid_to_string(g), "{AAAAF608-C384-46EC-9A96-5DF89C8AC9B1}");
    EXPECT_EQ(platform::guid_from_string("{aaaaf608-c384-46ec-9a96-5df89c8ac9b1}"), g);

    CLSID out{};
    EXPECT_EQ(CLSIDFromString(u"{AAAAF608-C384-46EC-9A96-5DF89C8AC9B1}", &out), S_OK);
    EXPECT_EQ(out, g);
    for (const char16_t* bad : {u"", u"AAAAF608-C384-46EC-9A96-5DF89C8AC9B1", u"{AAAAF608-C384-46EC-9A96-5DF89C8AC9BX}",
                                u"{AAAAF608C384-46EC-9A96-5DF89C8AC9B1-}", u"{AAAAF608-C384-46EC-9A96-5DF89C8AC9B1"})
        EXPECT_EQ(CLSIDFromString(bad, &out), CO_E_CLASSSTRING) << std::u16string(bad).size();

    OLECHAR buf[39];
    EXPECT_EQ(StringFromGUID2(g, buf, 38), 0);
    EXPECT_EQ(StringFromGUID2(g, buf, 39), 39);
}

TEST(Guid, NewGuidsDifferAndAreVersionFour)
{
    GUID a{}, b{};
    ASSERT_EQ(CoCreateGuid(&a), S_OK);
    ASSERT_EQ(CoCreateGuid(&b), S_OK);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.Data3 >> 12, 4);
}

TEST(Bstr, KeepsLengthAndEmbeddedNuls)
{
    const char16_t text[] = {u'a', 0, u'b'};
    BSTR b = SysAllocStringLen(text, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(SysStringByteLen(b), 6u);
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(platform::bstr_view(b), std::u16string_view(text, 3));
    SysFreeString(b);

    BSTR bytes = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(bytes), 3u);
    EXPECT_EQ(SysStringLen(bytes), 1u);
    SysFreeString(bytes);

    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);

    BSTR r = SysAllocString(u"x");
    ASSERT_TRUE(SysReAllocString(&r, u"日本語"));
    EXPECT_EQ(platform::bstr_view(r), u"日本語");
    SysFreeString(r);

    Bstr owned(u"工程表");
    Bstr copy = owned;
    EXPECT_EQ(copy.view(), u"工程表");
    EXPECT_NE(copy.get(), owned.get());
}

TEST(ComPtr, AdoptBorrowAndDetachKeepTheCountRight)
{
    int alive = 0;
    {
        auto p = ComPtr<ITestThing>::adopt(new Thing(&alive));
        EXPECT_EQ(alive, 1);
        {
            auto lent = ComPtr<ITestThing>::borrow(p.get());
            ComPtr<IUnknown> unk = p.query<IUnknown>();
            EXPECT_TRUE(platform::same_object(unk.get(), lent.get()));
        }
        ITestThing* out = nullptr;
        ASSERT_EQ(p.copy_to(&out), S_OK);
        auto again = ComPtr<ITestThing>::adopt(out);
        EXPECT_EQ(again->value(), 7);
        ComPtr<ITestThing> moved = std::move(again);
        EXPECT_FALSE(again);
        ITestThing* raw = moved.detach();
        raw->Release();
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

}  // namespace
