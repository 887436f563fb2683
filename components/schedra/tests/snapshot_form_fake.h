#pragma once
// A print form with a snapshot face for the tests of the project document's files and
// snapshots, registered under the form's real class identifier: its stream block and its
// snapshot are a tag and a 16-bit value ("FORM" and "SNAP"), and each can be told to fail. The
// fixture gives the sample projects of the stream's tests such a form.
#include <common/persistent_object.h>
#include <common/stream_io.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>

#include <revertix/revertix.h>

#include "planwork.h"
#include "project_stream_fixture.h"

namespace schedra_test {

PLATFORM_INTERFACE(ISnapshotFakeForm, IDispatch, "7E5A0F02-0000-4000-8000-0000000000F2")
{
    virtual HRESULT STDMETHODCALLTYPE SetQSysUnknown(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTablonViewSite(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MetaClass(IUnknown * *pVal) = 0;
};

class SnapshotFakeForm final
    : public common::PersistentObject<SnapshotFakeForm, platform::DispatchImpl<SnapshotFakeForm, ISnapshotFakeForm>,
                                      IBackupObject> {
public:
    static constexpr const CLSID& kClassId = schedra::kClsidTablonDocument;
    static constexpr std::uint32_t kStreamTag = 0x4D524F46;    // "FORM"
    static constexpr std::uint32_t kSnapshotTag = 0x50414E53;  // "SNAP"
    // What the next forms made refuse (a failure code), for the tests of failing forms.
    static inline HRESULT refuse_snapshot = S_OK;
    static inline HRESULT refuse_stream = S_OK;

    static std::span<const platform::DispMember> dispatch_table(const ISnapshotFakeForm*)
    {
        using C = SnapshotFakeForm;
        static const platform::DispMember table[] = {
            platform::disp_method<&C::SetQSysUnknown>(1, u"SetQSysUnknown"),
            platform::disp_method<&C::SetTablonViewSite>(2, u"SetTablonViewSite"),
            platform::disp_property_get<&C::get_MetaClass>(3, u"MetaClass", VT_UNKNOWN),
        };
        return table;
    }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == schedra::kIidTablonDocument) {
            *ppv = static_cast<ISnapshotFakeForm*>(this);
            AddRef();
            return S_OK;
        }
        return ComObject::query_extra_interface(riid, ppv);
    }
    HRESULT SetQSysUnknown(IUnknown* pUnk) override { return host = pUnk, S_OK; }
    HRESULT SetTablonViewSite(IUnknown*) override { return S_OK; }
    HRESULT get_MetaClass(IUnknown** pVal) override { return *pVal = nullptr, S_OK; }

    HRESULT get_bkoDocument(IUnknown** pVal) override { return *pVal = nullptr, E_FAIL; }
    HRESULT put_bkoDocument(IUnknown*) override { return E_NOTIMPL; }
    HRESULT bkoLoad(IStream* pstm) override { return read_tagged(pstm, kSnapshotTag, refuse_snapshot); }
    HRESULT bkoSave(IStream* pstm, LONG fClearDirty) override
    {
        return write_tagged(pstm, kSnapshotTag, refuse_snapshot, fClearDirty != 0);
    }
    HRESULT bkoSaveDocument(BSTR) override { return S_FALSE; }

    SHORT value = 7;
    IUnknown* host = nullptr;  // compared only

private:
    HRESULT load_stream(IStream* pStm) override { return read_tagged(pStm, kStreamTag, refuse_stream); }
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override
    {
        return write_tagged(pStm, kStreamTag, refuse_stream, fClearDirty != FALSE);
    }
    HRESULT read_tagged(IStream* pStm, std::uint32_t expected, HRESULT refuse)
    {
        if (FAILED(refuse)) return refuse;
        std::uint32_t tag = 0;
        std::int16_t v = 0;
        HRESULT hr = common::read_u32(pStm, tag);
        if (SUCCEEDED(hr) && tag != expected) hr = E_FAIL;
        if (SUCCEEDED(hr)) hr = common::read_i16(pStm, v);
        if (FAILED(hr)) return hr;
        value = v;
        dirty_ = false;
        return S_OK;
    }
    HRESULT write_tagged(IStream* pStm, std::uint32_t tag, HRESULT refuse, bool clear)
    {
        if (FAILED(refuse)) return refuse;
        HRESULT hr = common::write_u32(pStm, tag);
        if (SUCCEEDED(hr)) hr = common::write_i16(pStm, value);
        if (SUCCEEDED(hr) && clear) dirty_ = false;
        return hr;
    }
};

class SnapshotProjectTest : public ProjectStreamTest {
protected:
    void register_overrides() override
    {
        SnapshotFakeForm::refuse_snapshot = S_OK;
        SnapshotFakeForm::refuse_stream = S_OK;
        register_class(schedra::kClsidTablonDocument, &platform::create_class_instance<SnapshotFakeForm>);
        register_class(schedra::kClsidVeltaMetaForm, &platform::create_class_instance<StreamFakeMetaForm>);
    }
    ComPtr<IUnknown> sample_form() override
    {
        auto form = SnapshotFakeForm::make();
        return ComPtr<IUnknown>(static_cast<ISnapshotFakeForm*>(form.get()));
    }
    // A new project with a print form: a snapshot is restored into the form the project has.
    ComPtr<IPlanwork> document_with_form()
    {
        auto doc = new_document();
        EXPECT_EQ(doc->put_Form(sample_form().get()), S_OK);
        return doc;
    }
    static ComPtr<IBackupObject> backup(IPlanwork* doc) { return part(doc, IID_IBackupObject).query<IBackupObject>(); }
    static Bytes snapshot(IPlanwork* doc, LONG clear = 0)
    {
        auto out = MemStream::make();
        EXPECT_EQ(backup(doc)->bkoSave(out.get(), clear), S_OK);
        return out->data();
    }
    static HRESULT restore(IPlanwork* doc, const Bytes& bytes) { return backup(doc)->bkoLoad(MemStream::make(bytes).get()); }
    // Gives the document an extension JSON text, which only a project stream of its own (or a
    // request) brings: the document's stream with the text added is read back into it.
    void give_ext_json(IPlanwork* doc, std::u16string_view text)
    {
        auto fields = expected_fields(doc, 13);
        auto& flags = fields[offset_index(fields, "content flags")].bytes;
        flags[0] = static_cast<std::uint8_t>(flags[0] | 0x80);
        fields.insert(fields.begin() + static_cast<long>(offset_index(fields, "colours") + 1),
                      StreamField{"ext json", text_bytes(text)});
        ASSERT_EQ(load(doc, joined(fields)), S_OK);
        ASSERT_EQ(impl(doc)->ext_json(), text);
    }
};

}  // namespace schedra_test
