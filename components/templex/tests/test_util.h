#pragma once
// Helpers of the meta-form tests: meta forms made from the library's own code, the real system
// strings, item columns, calendar rows and print forms of the other libraries made by class
// identifier, and a system object that offers chosen parts.
#include <common/json_face.h>
#include <common/testing/mem_stream.h>
#include <platform/com.h>
#include <platform/com/memory.h>
#include <platform/com/variant.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>

#include <gtest/gtest.h>

#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <string>
#include <sysquote/ids.h>
#include <sysquote/iqsysquote.h>
#include <sysquote/isysquoteitem.h>
#include <tablonstore/ids.h>
#include <templex/templex.h>
#include <vector>

#include "meta_form.h"
#include "tablon_document.h"

namespace templex_test {

using platform::ComPtr;

inline platform::Bstr bstr(std::u16string_view text)
{
    return platform::Bstr(text);
}

template <typename I> ComPtr<I> create(const CLSID& clsid)
{
    ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<I>(), object.put_void()), S_OK);
    return object;
}

inline ComPtr<IVeltaMetaForm> new_meta()
{
    ComPtr<IVeltaMetaForm> meta;
    EXPECT_EQ(templex::CVeltaMetaForm::create_instance(nullptr, IID_IVeltaMetaForm, meta.put_void()), S_OK);
    return meta;
}

template <typename I> ComPtr<I> face(IUnknown* object)
{
    ComPtr<I> out;
    if (object) object->QueryInterface(out.put());
    return out;
}

// A system strings entry; a negative sys_id makes an extension word.
inline void add_item(IQSysquote* table, SHORT id, std::u16string_view name, std::u16string_view format, SHORT sys_id,
                     std::u16string_view data, LONG visible = 1)
{
    auto item = create<ISysquoteItem>(CLSID_SysquoteItem);
    ASSERT_TRUE(item);
    item->put_ID(id);
    item->put_Name(bstr(name).get());
    item->put_Format(bstr(format).get());
    item->put_SysID(sys_id);
    item->put_Visible(visible);
    item->put_Data(bstr(data).get());
    ASSERT_EQ(table->Add(item.detach()), S_OK);
}

inline std::u16string text_of(BSTR b)
{
    return std::u16string(platform::bstr_view(b));
}

// A system defaults object offering only the parts it is given (each answers its own
// interfaces); a stand-in for the real one where a test needs chosen parts.
class PartsSystem final : public platform::ComObject<PartsSystem, IUnknown> {
public:
    std::vector<ComPtr<IUnknown>> parts;
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        for (auto& p : parts)
            if (SUCCEEDED(p->QueryInterface(riid, ppv))) return S_OK;
        return E_NOINTERFACE;
    }
};

// The calls a step makes on a new recording context.
template <typename Step> std::string recorded(Step step)
{
    HDC dc = platform::CreateRecordingDC(800, 600);
    platform::ClearRecordedCalls(dc);
    step(dc);
    std::string calls = platform::GetRecordedCalls(dc);
    DeleteDC(dc);
    return calls;
}

// Every test runs in its own apartment; the print-form document comes from the build's store.
class MetaTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }
};

// The object's JSON text; "<none>", with the test failed, when it has no JSON face or gives none.
inline std::u16string json_of(IUnknown* object)
{
    platform::Bstr text;
    auto json = face<IQJson>(object);
    EXPECT_TRUE(json) << "no JSON face";
    if (!json) return u"<none>";
    const HRESULT hr = json->GetJson(text.put());
    EXPECT_EQ(hr, S_OK);
    if (hr != S_OK) return u"<none>";
    return text.str();
}

}  // namespace templex_test
