#pragma once
// What the library's tests share: COM up with message boxes recorded, a small member class and a
// collection of it (both registered with the COM runtime for the test program, so that the
// collection creates its members and its copies by class identifier), texts and streams.
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/testing/mem_stream.h>
#include <common/testing/text.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "proj_collection.h"
#include "proj_leader.h"

namespace schedra_test {

using common::testing::bstr;
using common::testing::Bytes;
using common::testing::MemStream;
using platform::ComPtr;

inline constexpr CLSID CLSID_TestMember = make_guid("7E5A0001-0000-4000-8000-0000000000A1");
inline constexpr CLSID CLSID_TestList = make_guid("7E5A0002-0000-4000-8000-0000000000A2");

PLATFORM_INTERFACE(ITestMember, IDispatch, "7E5A0003-0000-4000-8000-0000000000A3")
{
    virtual HRESULT STDMETHODCALLTYPE get_Value(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Value(SHORT newVal) = 0;
};

// A member whose record is its 16-bit value; a negative value in JSON or a value of 0x7777 in a
// record is refused, and it counts the members alive.
class TestMember final
    : public common::PersistentObject<TestMember, platform::DispatchImpl<TestMember, ITestMember>,
                                      common::IQJsonImpl<TestMember>> {
public:
    static constexpr const CLSID& kClassId = CLSID_TestMember;
    static inline int alive = 0;
    TestMember() { ++alive; }
    ~TestMember() override { --alive; }

    static std::span<const platform::DispMember> dispatch_table(const ITestMember*)
    {
        static const platform::DispMember table[] = {
            platform::disp_property<&TestMember::get_Value, &TestMember::put_Value>(1, u"Value", VT_I2)};
        return table;
    }
    HRESULT get_Value(SHORT* pVal) override
    {
        *pVal = value;
        return S_OK;
    }
    HRESULT put_Value(SHORT newVal) override
    {
        value = newVal;
        dirty_ = true;
        return S_OK;
    }
    common::Json json_value() const { return common::Json{{"v", value}}; }
    bool read_json(common::Json& j)
    {
        const int v = common::JsonGetInt(j, "v", 0);
        if (v < 0) return false;
        value = static_cast<SHORT>(v);
        return true;
    }

    SHORT value = 0;

private:
    HRESULT load_stream(IStream* pStm) override
    {
        std::uint16_t v = 0;
        HRESULT hr = common::read_u16(pStm, v);
        if (FAILED(hr)) return hr;
        if (v == 0x7777) return E_FAIL;
        value = static_cast<SHORT>(v);
        dirty_ = false;
        return S_OK;
    }
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override
    {
        HRESULT hr = common::write_u16(pStm, static_cast<std::uint16_t>(value));
        if (SUCCEEDED(hr) && fClearDirty) dirty_ = false;
        return hr;
    }
};

PLATFORM_INTERFACE(ITestList, IDispatch, "7E5A0004-0000-4000-8000-0000000000A4")
{
    virtual HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Count(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE Add(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE Item(SHORT nIndex, IDispatch * *ppItem) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindIndex(IUnknown * pUnk, SHORT * pIndex) = 0;
    virtual HRESULT STDMETHODCALLTYPE Remove(VARIANT varItem, LONG bRelease) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveAll(LONG bRelease) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocVersion(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ObjVersion(SHORT * pVal) = 0;
};

// A collection of test members over the template, its JSON the plain list.
class TestList final : public schedra::CProjCollection<TestList, ITestList, IID_ITestList, CLSID_TestMember> {
public:
    static constexpr const CLSID& kClassId = CLSID_TestList;
    static std::span<const platform::DispMember> dispatch_table(const ITestList*)
    {
        using C = TestList;
        static const platform::DispMember table[] = {
            platform::disp_property_get<&C::get__NewEnum>(DISPID_NEWENUM, u"_NewEnum", VT_UNKNOWN),
            platform::disp_property_get<&C::get_Count>(1, u"Count", VT_I2)};
        return table;
    }
    HRESULT get__NewEnum(IUnknown** pVal) override { return new_enum(pVal); }
    HRESULT get_Count(SHORT* pVal) override { return count(pVal); }
    HRESULT Add(IUnknown* pUnk) override { return add_member(pUnk); }
    HRESULT Item(SHORT nIndex, IDispatch** ppItem) override { return item(nIndex, ppItem); }
    HRESULT FindIndex(IUnknown* pUnk, SHORT* pIndex) override { return find_index(pUnk, pIndex); }
    HRESULT Remove(VARIANT varItem, LONG bRelease) override { return remove(varItem, bRelease); }
    HRESULT RemoveAll(LONG bRelease) override { return remove_all(bRelease); }
    HRESULT get_DocVersion(SHORT* pVal) override { return doc_version(pVal); }
    HRESULT get_ObjVersion(SHORT* pVal) override { return obj_version(pVal); }

    common::Json json_value() const { return json_list(); }
    bool read_json(common::Json& j) { return set_items_from_json(j, CLSID_TestMember); }

    // Whether a copy was given to the hook.
    static inline int hooked = 0;
    // Sorted enumeration over keys the members' values give: (value / 10, value % 10, 0, 0, 0).
    void set_sort_mode(SHORT mode) { sort_mode_ = mode; }

private:
    HRESULT load_stream(IStream* pStm) override { return collection_load(pStm); }
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override { return collection_save(pStm, fClearDirty); }
    void clone_hook(IUnknown*) override { ++hooked; }
    schedra::ActSortKey sort_key_of(IUnknown* member) override
    {
        ComPtr<ITestMember> m;
        SHORT v = 0;
        if (SUCCEEDED(member->QueryInterface(IID_ITestMember, m.put_void()))) m->get_Value(&v);
        return {{static_cast<SHORT>(v / 10), static_cast<SHORT>(v % 10), 0, 0, 0}, member};
    }
};

// COM up, the test classes registered, message boxes recorded.
class SchedraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        // A sheet block read by an earlier test sets the process-wide screen unit: every test
        // starts from the default one.
        schedra::CurrentScreenUnitWidth = 100;
        schedra::CurrentScreenUnitHeight = 100;
        register_class(CLSID_TestMember, &platform::create_class_instance<TestMember>);
        register_class(CLSID_TestList, &platform::create_class_instance<TestList>);
    }
    void TearDown() override
    {
        for (DWORD cookie : cookies_)
            CoRevokeClassObject(cookie);
        CoUninitialize();
    }

    void register_class(REFCLSID clsid, platform::ClassCreator create)
    {
        auto factory = platform::ClassFactory::make(create);
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
        cookies_.push_back(cookie);
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_ui_{ui_};

private:
    std::vector<DWORD> cookies_;
};

inline ComPtr<TestMember> member(SHORT value)
{
    auto m = TestMember::make();
    m->value = value;
    return m;
}
// A new member with its value, its reference for the caller (a collection's Add takes it over).
inline IUnknown* new_member(SHORT value)
{
    auto m = member(value);
    IUnknown* unk = m->controlling_unknown();
    unk->AddRef();
    return unk;
}

// The collection's members' values, in order.
inline std::vector<int> values_of(const TestList& list)
{
    std::vector<int> out;
    for (IUnknown* m : list.members()) {
        ComPtr<ITestMember> t;
        SHORT v = -1;
        if (m && SUCCEEDED(m->QueryInterface(IID_ITestMember, t.put_void()))) t->get_Value(&v);
        out.push_back(v);
    }
    return out;
}

inline std::string json_text(IUnknown* object)
{
    ComPtr<IQJson> face;
    object->QueryInterface(IID_IQJson, face.put_void());
    return common::testing::json_of(face.get());
}

inline VARIANT pointer_variant(IUnknown* p)
{
    VARIANT v;
    VariantInit(&v);
    v.punkVal = p;  // the tag is not looked at
    return v;
}

// One request of the object's JSON face and what it should answer.
struct RequestCase {
    const char* cls;
    bool post;  // Post with `text`, else Get
    HRESULT result;
    std::u16string status;
};
inline void expect_requests(IQJson* face, const std::string& text, std::initializer_list<RequestCase> cases)
{
    for (const RequestCase& c : cases) {
        platform::Bstr status, out;
        const HRESULT hr = c.post ? face->Post(bstr(c.cls).get(), bstr(text).get(), status.put())
                                  : face->Get(bstr(c.cls).get(), out.put(), status.put());
        EXPECT_EQ(hr, c.result) << c.cls;
        EXPECT_EQ(status.view(), c.status) << c.cls;
    }
}

}  // namespace schedra_test
