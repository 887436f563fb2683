#pragma once
// Helpers shared by the form library's tests: draw objects made by kind and position, the list's
// order by name, a recording notice sink, a host whose fields can be hidden, and a meta class
// that answers the form's fonts and frame colour by name.
#include <common/testing/mem_stream.h>
#include <common/testing/face_stubs.h>
#include <common/testing/text.h>
#include <platform/com/com_ptr.h>
#include <platform/com/connection.h>
#include <platform/com/dispatch.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>
#include <platform/storage/font.h>
#include <platform/testing/embeddable.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sysquote/iqsysobj.h>
#include <vector>

#include "draw_object.h"
#include "tablon_document.h"

namespace tablon_test {

using common::testing::bstr;
using platform::ComPtr;
using tablonstore::CQDrawObj;
using tablonstore::CTablonDocument;

inline RECT rect(LONG l, LONG t, LONG r, LONG b)
{
    return RECT{l, t, r, b};
}

inline RECT position_of(IQDrawObj* draw)
{
    RECT r{};
    EXPECT_EQ(draw->GetPosition(&r), S_OK);
    return r;
}

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A draw object of a kind, at a position, with a name.
inline ComPtr<IQDrawObj> make_obj(SHORT kind, RECT at = {0, 0, 0, 0}, const char* name = "")
{
    auto obj = CQDrawObj::make();
    EXPECT_TRUE(obj);
    ComPtr<IQDrawObj> draw(static_cast<IQDrawObj*>(obj.get()));
    draw->put_Type(kind);
    draw->SetPosition(&at);
    draw->put_Name(bstr(name).get());
    return draw;
}

inline bool is_dirty(IUnknown* object)
{
    ComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(object->QueryInterface(IID_IPersistStreamInit, persist.put_void()), S_OK);
    return persist->IsDirty() == S_OK;
}

inline void clean(IUnknown* object)
{
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(object->QueryInterface(IID_IPersistStreamInit, persist.put_void()), S_OK);
    persist->InitNew();
}

inline std::string name_of(IUnknown* object)
{
    ComPtr<IQDrawObj> draw;
    if (!object || FAILED(object->QueryInterface(IID_IQDrawObj, draw.put_void()))) return "<none>";
    platform::Bstr name;
    draw->get_Name(name.put());
    return common::BstrToUtf8(name.get());
}

// The names of a form's objects, back to front, as its enumerator hands them out.
inline std::string order_of(ITablonDocument* doc)
{
    ComPtr<IEnumVARIANT> walk;
    EXPECT_EQ(doc->QueryInterface(IID_IEnumVARIANT, walk.put_void()), S_OK);
    walk->Reset();
    std::string out;
    VARIANT v;
    while (walk->Next(1, &v, nullptr) == S_OK)
        out += name_of(v.punkVal);
    return out;
}

inline LONG refs(IUnknown* object)
{
    object->AddRef();
    return static_cast<LONG>(object->Release());
}

inline ComPtr<IFontDisp> make_font(const char16_t* name, LONGLONG size_points)
{
    FONTDESC desc{40, const_cast<LPOLESTR>(name), {}, 400, 128, FALSE, FALSE, FALSE};
    desc.cySize.int64 = size_points * 10000;
    ComPtr<IFontDisp> font;
    EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()), S_OK);
    return font;
}

inline LONGLONG font_size_of(IFontDisp* font)
{
    ComPtr<IFont> face;
    EXPECT_EQ(font->QueryInterface(IID_IFont, face.put_void()), S_OK);
    CY size{};
    face->get_Size(&size);
    return size.int64;
}

// Records every change notice a form sends.
class RecordingSink final : public platform::ComObject<RecordingSink, IPropertyNotifySink> {
public:
    HRESULT STDMETHODCALLTYPE OnChanged(DISPID id) override
    {
        events->push_back("notice " + std::to_string(id));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID) override { return S_OK; }
    std::vector<std::string>* events = nullptr;
};

// A host that hides the fields listed in `hidden` and records NotifyChanged.
class FakeHost final : public platform::ComObject<FakeHost, face_stubs::TablonSysObjStub> {
public:
    HRESULT STDMETHODCALLTYPE DrawSystem(SHORT, HDC, RECT*, SHORT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UpdateSystem(SHORT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetGraphelUnknown(IUnknown* pDocUnk) override
    {
        if (events) events->push_back(pDocUnk ? "host set" : "host cleared");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSysVisible(SHORT nField, LONG* pVisible) override
    {
        *pVisible = hidden.count(nField) ? 0 : 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NotifyChanged() override
    {
        if (events) events->push_back("host NotifyChanged");
        return S_OK;
    }
    // Its state in the property streams: the four bytes of `state`.
    HRESULT STDMETHODCALLTYPE LoadPropertyStream(IStream* pStm) override
    {
        ULONG got = 0;
        LONG read = 0;
        const HRESULT hr = pStm->Read(&read, sizeof read, &got);
        if (FAILED(hr) || got != sizeof read) return E_FAIL;
        state = read;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SavePropertyStream(IStream* pStm, BOOL) override
    {
        return pStm->Write(&state, sizeof state, nullptr);
    }

    LONG state = 0;
    std::map<SHORT, bool> hidden;
    std::vector<std::string>* events = nullptr;
};

// A meta class with the form's four fonts and frame colour as automation properties; its stream
// is the four bytes of `marker`, read back into `loaded`.
PLATFORM_INTERFACE(ITestMeta, IDispatch, "7E5A00D1-0000-4000-8000-0000000000D1")
{
    virtual HRESULT STDMETHODCALLTYPE get_ActivityFont(IFontDisp * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ActivityFont(IFontDisp * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FrameColor(OLE_COLOR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FrameColor(OLE_COLOR newVal) = 0;
};

class TestMeta final
    : public platform::ComObject<TestMeta, platform::DispatchImpl<TestMeta, ITestMeta>, IPersistStreamInit> {
public:
    static std::span<const platform::DispMember> dispatch_table(const ITestMeta*)
    {
        using C = TestMeta;
        static const platform::DispMember table[] = {
            platform::disp_property<&C::get_ActivityFont, &C::put_ActivityFont>(1, u"ActivityFont", VT_DISPATCH,
                                                                                platform::disp_font),
            platform::disp_property<&C::get_FrameColor, &C::put_FrameColor>(2, u"FrameColor", VT_UI4,
                                                                            platform::disp_color),
        };
        return table;
    }
    HRESULT STDMETHODCALLTYPE get_ActivityFont(IFontDisp** pVal) override
    {
        *pVal = font.get();
        if (*pVal) (*pVal)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_ActivityFont(IFontDisp* newVal) override
    {
        font = ComPtr<IFontDisp>(newVal);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_FrameColor(OLE_COLOR* pVal) override
    {
        *pVal = frame;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_FrameColor(OLE_COLOR newVal) override
    {
        frame = newVal;
        return S_OK;
    }
    // It stands in for the suite's meta form, under that class's identifier.
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override
    {
        *id = tablonstore::kFormMetaClassId;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(IStream* pStm) override
    {
        ULONG got = 0;
        const HRESULT hr = pStm->Read(&loaded, sizeof loaded, &got);
        return FAILED(hr) ? hr : got == sizeof loaded ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE Save(IStream* pStm, BOOL fClearDirty) override
    {
        saved_clear_dirty = fClearDirty;
        return pStm->Write(&marker, sizeof marker, nullptr);
    }
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitNew() override { return S_OK; }

    ComPtr<IFontDisp> font;
    OLE_COLOR frame = 0x123456;
    LONG marker = 0x0A0B0C0D;
    LONG loaded = 0;
    BOOL saved_clear_dirty = -1;
};

// A form document started as its creators start it.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc_obj = CTablonDocument::make();
        ASSERT_TRUE(doc_obj);
        doc = ComPtr<ITablonDocument>(static_cast<ITablonDocument*>(doc_obj.get()));
    }
    // Adds objects named by one letter each, back to front; answers them in that order.
    std::vector<ComPtr<IQDrawObj>> add_named(const char* names, SHORT kind = tablonstore::kKindRect)
    {
        std::vector<ComPtr<IQDrawObj>> out;
        for (const char* p = names; *p; ++p) {
            auto obj = make_obj(kind, rect(0, 0, 10, 10), std::string(1, *p).c_str());
            obj->AddRef();  // the form's reference
            EXPECT_EQ(doc->Add(obj.get()), S_OK);
            out.push_back(obj);
        }
        return out;
    }
    ComPtr<CTablonDocument> doc_obj;
    ComPtr<ITablonDocument> doc;
};

// The library's own object behind a draw object's interface.
inline CQDrawObj* impl(IQDrawObj* obj)
{
    return static_cast<CQDrawObj*>(obj);
}

// The test's embeddable object held by a draw object (null when it holds none).
inline platform::testing::TestEmbeddable* embedded_of(IQDrawObj* obj)
{
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(obj->get_Object(unknown.put()), S_OK);
    ComPtr<IOleObject> ole;
    if (unknown) unknown->QueryInterface(IID_IOleObject, ole.put_void());
    return static_cast<platform::testing::TestEmbeddable*>(ole.get());
}

}  // namespace tablon_test
