#pragma once
// Test support for registration tests: a built library's classes are created by class
// identifier and found by both forms of their ProgIDs from the registry store.
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>
#include <platform/com/runtime.h>

#include <gtest/gtest.h>

namespace common::testing {

struct RegisteredClass {
    const CLSID* clsid;
    const char16_t* prog_id;     // versioned
    const char16_t* vi_prog_id;  // version-independent
    const IID* iid;              // an interface the class answers
};

// Creates the class by identifier asking for its interface, checks that both ProgIDs name the
// class and that the object reports it as its own; the object is handed back through made.
inline void expect_registered(const RegisteredClass& c, platform::ComPtr<IUnknown>* made = nullptr)
{
    SCOPED_TRACE(::testing::Message() << platform::guid_to_string(*c.clsid));
    platform::ComPtr<IUnknown> object;
    ASSERT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, *c.iid, object.put_void()), S_OK);
    for (const char16_t* name : {c.prog_id, c.vi_prog_id}) {
        CLSID found{};
        EXPECT_EQ(CLSIDFromProgID(name, &found), S_OK);
        EXPECT_EQ(found, *c.clsid);
    }
    platform::ComPtr<IPersist> persist;
    ASSERT_EQ(object->QueryInterface(persist.put()), S_OK);
    CLSID own{};
    EXPECT_EQ(persist->GetClassID(&own), S_OK);
    EXPECT_EQ(own, *c.clsid);
    if (made) *made = object;
}

// An outer object for aggregation tests: it answers no interface of its own and is never freed.
struct NullOuter : IUnknown {
    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

}  // namespace common::testing
