// The texts of an opened project (its JSON, which the undo engine's first snapshot takes, and its
// backup) are written straight as text by the parts; checked on the checked-in sample, a
// generated project.
#include <common/json_helpers.h>
#include <common/object_json.h>
#include <platform/com/memory.h>

#include "doc_fixture.h"

namespace {

using namespace veltax_test;
using common::Json;
using platform::ComPtr;

class ProjectText : public DocFixture {
protected:
    static std::string text_under(IQJson* face, const char16_t* key)
    {
        platform::Bstr text, status;
        EXPECT_EQ(face->Get(platform::Bstr(key).get(), text.put(), status.put()), S_OK) << utf8(status.view());
        return utf8(text.view());
    }
};

// Each text is the library's text of its own value: members in the library's order, each once,
// numbers and escapes in its forms. The layers' part is what the layers' value says.
TEST_F(ProjectText, TheSamplesTextsAreTheLibrarysTextOfTheirValues)
{
    auto* d = open_sample();
    ASSERT_TRUE(d && d->m_pPlanwork) << (ui_->boxes.empty() ? "" : utf8(ui_->boxes[0].text));
    ComPtr<IQJson> face;
    ASSERT_EQ(d->m_pPlanwork->QueryInterface(IID_IQJson, face.put_void()), S_OK);

    const std::string all = text_under(face.get(), u"all");
    const Json parsed = Json::parse(all);
    EXPECT_EQ(parsed.dump(), all);
    ASSERT_EQ(parsed["layers"].size(), 4u);
    EXPECT_GT(parsed["layers"][0]["acts"].size(), 10u);
    EXPECT_GT(parsed["layers"][0]["nodes"].size(), 10u);
    ComPtr<IUnknown> layers;
    ASSERT_EQ(d->m_pPlanwork->get_Layers(layers.put()), S_OK);
    EXPECT_EQ(common::GetObjectJson(layers.get()).dump(), parsed["layers"].dump());

    const std::string backup = text_under(face.get(), u"jsonbackup");
    EXPECT_EQ(Json::parse(backup).dump(), backup);
    EXPECT_EQ(Json::parse(backup)["layers"].dump(), parsed["layers"].dump());
}

}  // namespace
