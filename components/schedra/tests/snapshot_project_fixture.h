#pragma once
// The sample projects of the stream's tests, whose real print form has a snapshot face, and the
// snapshot face's own calls.
#include <nlohmann/json.hpp>

#include "project_stream_fixture.h"

namespace schedra_test {

class SnapshotProjectTest : public ProjectStreamTest {
protected:
    // A new project with a print form: a snapshot is restored into the form the project has.
    ComPtr<IPlanwork> document_with_form()
    {
        auto doc = new_document();
        EXPECT_EQ(doc->put_Form(sample_form().get()), S_OK);
        return doc;
    }
    // The project's JSON form less what reading a project tells the project template (its name
    // and term) and the holiday masters it binds afresh from the time scale.
    static nlohmann::json project_json(IPlanwork* doc)
    {
        auto j = nlohmann::json::parse(json_text(doc));
        j.erase("proj_temp");
        if (j.contains("timescale")) {
            j["timescale"].erase("wmaster");
            j["timescale"].erase("ymaster");
        }
        return j;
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
};

}  // namespace schedra_test
