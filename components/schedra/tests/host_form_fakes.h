#pragma once
// The print-form side of a project for the tests of the document as its form's host: a print
// form that answers by name what the document asks of it (its host, resolution and paper), a
// meta class whose system strings, calendar set and item field set are the real classes and
// whose own stream is a marker, and a document fixture that binds them.
#include <platform/com/dispatch.h>
#include <platform/com/object.h>

#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <sysquote/ids.h>
#include <sysquote/iqsysquote.h>
#include <sysquote/isysquoteitem.h>

#include <common/json_face.h>
#include <common/stream_io.h>
#include <platform/text/format.h>
#include <string>

#include "planwork_fixture.h"

namespace schedra_test {

PLATFORM_INTERFACE(IHostTestForm, IDispatch, "7E5A00C1-0000-4000-8000-0000000000C1")
{
    virtual HRESULT STDMETHODCALLTYPE SetQSysUnknown(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Dpi(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PaperWidth(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PaperHeight(LONG * pVal) = 0;
};

// The form's JSON form is its paper width; it answers for the print form's interface.
class HostTestForm final
    : public platform::ComObject<HostTestForm, platform::DispatchImpl<HostTestForm, IHostTestForm>, IQJson> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IHostTestForm*)
    {
        using C = HostTestForm;
        static const platform::DispMember table[] = {
            platform::disp_method<&C::SetQSysUnknown>(1, u"SetQSysUnknown"),
            platform::disp_property_get<&C::get_Dpi>(2, u"Dpi", VT_I2),
            platform::disp_property_get<&C::get_PaperWidth>(3, u"PaperWidth", VT_I4),
            platform::disp_property_get<&C::get_PaperHeight>(4, u"PaperHeight", VT_I4)};
        return table;
    }
    HRESULT SetQSysUnknown(IUnknown* pUnk) override { return host = pUnk, S_OK; }
    HRESULT get_Dpi(SHORT* pVal) override { return *pVal = dpi, S_OK; }
    HRESULT get_PaperWidth(LONG* pVal) override { return *pVal = paper_width, S_OK; }
    HRESULT get_PaperHeight(LONG* pVal) override { return *pVal = paper_height, S_OK; }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid != schedra::kIidTablonDocument) return ComObject::query_extra_interface(riid, ppv);
        *ppv = static_cast<IHostTestForm*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT GetJson(BSTR* json) override
    {
        *json = platform::bstr_from(u"{\"paper\":" + platform::format_checked(u"%d", paper_width) + u"}");
        return S_OK;
    }
    HRESULT SetJson(BSTR json) override
    {
        const std::u16string_view text = platform::bstr_view(json);
        const auto colon = text.find(u':');
        if (colon == std::u16string_view::npos) return E_INVALIDARG;
        paper_width = 0;
        for (char16_t c : text.substr(colon + 1))
            if (c >= u'0' && c <= u'9') paper_width = paper_width * 10 + (c - u'0');
        return S_OK;
    }
    HRESULT Post(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT Get(BSTR, BSTR*, BSTR*) override { return E_NOTIMPL; }
    IUnknown* host = nullptr;  // compared only
    SHORT dpi = 96;
    LONG paper_width = 2970, paper_height = 2100;
};

// The meta class: its stream is the four bytes of `marker`, which it reads back into `loaded`.
PLATFORM_INTERFACE(IHostTestMeta, IUnknown, "7E5A00C2-0000-4000-8000-0000000000C2"){};
class HostTestMeta final : public platform::ComObject<HostTestMeta, IHostTestMeta, IPersistStreamInit> {
public:
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQSysquote) return platform::delegate_query(sysquote.get(), riid, ppv);
        if (riid == IID_IQCalSet) return platform::delegate_query(cal_set.get(), riid, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT GetClassID(CLSID* p) override { return *p = CLSID_NULL, S_OK; }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream* stm) override { return common::read_u32(stm, loaded); }
    HRESULT Save(IStream* stm, BOOL) override { return common::write_u32(stm, marker); }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT InitNew() override { return S_OK; }
    ComPtr<IUnknown> sysquote, cal_set;
    std::uint32_t marker = 0x4154454D, loaded = 0;
};

// A container that aggregates a project document: the faces it does not answer itself go to the
// document, which it empties before letting it go.
template <typename Derived, typename... Faces> class HostAggregator : public platform::ComObject<Derived, Faces...> {
public:
    HRESULT query_extra_interface(REFIID riid, void** ppv) override { return platform::delegate_query(inner.get(), riid, ppv); }
    void final_release() override
    {
        {
            ComPtr<IPlanwork> doc;
            if (inner && SUCCEEDED(inner->QueryInterface(IID_IPlanwork, doc.put_void())) && doc) doc->Init(1);
        }
        inner = nullptr;
    }
    ComPtr<IUnknown> inner;
};

class HostFormFixture : public PlanworkFixture {
protected:
    // A document made inside `outer` (set up without a system object).
    static ComPtr<IPlanwork> aggregate_document(IUnknown* outer, ComPtr<IUnknown>& inner)
    {
        EXPECT_EQ(CoCreateInstance(CLSID_Planwork, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, inner.put_void()), S_OK);
        ComPtr<IPlanwork> doc;
        outer->QueryInterface(IID_IPlanwork, doc.put_void());
        doc->put_ViewMode(1);
        EXPECT_EQ(doc->Init(0), S_OK);
        return doc;
    }
    // A form and meta class bound to the document; the meta class holds a calendar set and,
    // unless told otherwise, system strings.
    ComPtr<HostTestMeta> bind_form(IPlanwork* doc, bool with_strings = true)
    {
        form = HostTestForm::make();
        auto meta = HostTestMeta::make();
        if (with_strings)
            EXPECT_EQ(CoCreateInstance(CLSID_QSysquote, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                       meta->sysquote.put_void()),
                      S_OK);
        EXPECT_EQ(CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, meta->cal_set.put_void()),
                  S_OK);
        impl(doc)->set_form(static_cast<IHostTestForm*>(form.get()), static_cast<IHostTestMeta*>(meta.get()));
        impl(doc)->BindFormClassObjects();
        return meta;
    }
    // One entry of the system strings: a reserved word for a SysID of 0 or more, else an
    // extension word with the ID.
    static void add_word(IUnknown* strings, SHORT sys_id, SHORT id, std::u16string name, std::u16string format,
                         std::u16string data, LONG visible)
    {
        ComPtr<ISysquoteItem> item;
        ASSERT_EQ(CoCreateInstance(CLSID_SysquoteItem, nullptr, CLSCTX_INPROC_SERVER, IID_ISysquoteItem,
                                   item.put_void()),
                  S_OK);
        item->put_SysID(sys_id);
        item->put_ID(id);
        item->put_Name(platform::Bstr(name).get());
        item->put_Format(platform::Bstr(format).get());
        item->put_Data(platform::Bstr(data).get());
        item->put_Visible(visible);
        ComPtr<IQSysquote> table;
        strings->QueryInterface(IID_IQSysquote, table.put_void());
        ASSERT_EQ(table->Add(item.detach()), S_OK);
    }
    ComPtr<HostTestForm> form;
};

}  // namespace schedra_test
