#pragma once
// The sample projects of the stream's tests with a print form that has a snapshot face, and the
// snapshot face's own calls.
#include "project_stream_fixture.h"
#include "snapshot_form_fake.h"

namespace schedra_test {

class SnapshotProjectTest : public ProjectStreamTest {
protected:
    void register_overrides() override
    {
        register_class(schedra::kClsidTablonDocument, &platform::create_class_instance<SnapshotFakeForm>);
        register_class(schedra::kClsidVeltaMetaForm, &platform::create_class_instance<StreamFakeMetaForm>);
    }
    ComPtr<IUnknown> sample_form() override
    {
        auto form = SnapshotFakeForm::make();
        return ComPtr<IUnknown>(static_cast<IStreamFakeForm*>(form.get()));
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
    static HRESULT restore(IPlanwork* doc, const Bytes& bytes)
    {
        return backup(doc)->bkoLoad(MemStream::make(bytes).get());
    }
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
