#pragma once
// The print-form side of a project for the tests of the document as its form's host: a real print
// form, a meta class whose system strings, calendar set and item field set are the real classes
// and whose own stream is a marker, and a document fixture that binds them.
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
#include "real_form.h"

namespace schedra_test {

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
    void TearDown() override
    {
        form = nullptr;  // before the form's library is let go
        PlanworkFixture::TearDown();
    }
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
        form = new_print_form();
        if (form) form->put_Dpi(96);
        auto meta = HostTestMeta::make();
        if (with_strings) {
            EXPECT_EQ(CoCreateInstance(CLSID_QSysquote, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                       meta->sysquote.put_void()),
                      S_OK);
        }
        EXPECT_EQ(CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, meta->cal_set.put_void()),
                  S_OK);
        impl(doc)->set_form(form.get(), static_cast<IHostTestMeta*>(meta.get()));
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
    ComPtr<ITablonDocument> form;
};

}  // namespace schedra_test
