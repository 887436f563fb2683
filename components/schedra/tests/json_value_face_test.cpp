// The value face of the JSON objects: a parent reading its members' JSON values in place of their
// texts gets exactly what the texts say, and a backup handed over as a value restores what the
// text restores.
#include <common/json_value_face.h>
#include <common/object_json.h>
#include <common/testing/json_same.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <schedra/iprojcomments.h>
#include <schedra/iqthunderline.h>

#include "layer_fixture.h"
#include "proj_comment.h"
#include "proj_item.h"
#include "proj_layers.h"

using common::testing::same_json;

namespace schedra_test {
namespace {

using nlohmann::json;
using schedra::CProjLayer;
using schedra::CProjLayers;

class JsonValueFaceTest : public LayerTest {
protected:
    // A layer with nodes (one on a fractional day), an activity between them half done, a
    // comment in non-ASCII text, a progress line through the activity, and current objects.
    ComPtr<CProjLayer> full_layer(const char16_t* name)
    {
        auto layer = new_layer();
        auto* n1 = add_node(layer.get(), 3, 1, 2, 45000.5);
        auto* n2 = add_node(layer.get(), 9, 1, 2, 45006);
        auto* act = add_act(layer.get(), 7);
        act->put_StartNode(n1->controlling_unknown());
        act->put_EndNode(n2->controlling_unknown());
        act->put_Ratio(50);
        act->put_Name(platform::Bstr(u"掘削 ①").get());
        auto comment = schedra::CProjComment::make();
        comment->put_Text(platform::Bstr(u"注記 \"引用\"\n改行").get());
        IUnknown* c = comment->controlling_unknown();
        c->AddRef();
        ComPtr<IUnknown> comments;
        layer->get_Comments(comments.put());
        comments.query<IProjComments>()->Add(pointer_variant(c));
        ComPtr<IQThunderLine> thunder;
        EXPECT_EQ(layer->QueryInterface(IID_IQThunderLine, thunder.put_void()), S_OK);
        if (thunder) {
            thunder->put_ID(2);
            EXPECT_EQ(thunder->InsertAct(act->controlling_unknown()), S_OK);
        }
        layer->put_Name(platform::Bstr(name).get());
        layer->put_Offset(-3);
        layer->put_CurrentNode(n2->controlling_unknown());
        layer->put_CurrentActivity(act->controlling_unknown());
        layer->put_StartNode(n1->controlling_unknown());
        return layer;
    }
    static ComPtr<IQJsonValue> values_of(IUnknown* object)
    {
        ComPtr<IQJsonValue> values;
        object->QueryInterface(IID_IQJsonValue, values.put_void());
        return values;
    }
    // The value answered without text, written, is the text GetJson answers.
    static void expect_same_as_text(IUnknown* object)
    {
        const auto values = values_of(object);
        ASSERT_TRUE(values);
        json value;
        ASSERT_EQ(values->GetJsonValue(&value), S_OK);
        EXPECT_EQ(value.dump(), json_text(object));
    }
    static std::string backup_text(IUnknown* object)
    {
        ComPtr<IQJson> face;
        object->QueryInterface(IID_IQJson, face.put_void());
        platform::Bstr text, status;
        EXPECT_EQ(face->Get(bstr("jsonbackup").get(), text.put(), status.put()), S_OK);
        return common::ToUtf8(text.view());
    }
    ComPtr<CProjLayers> layer_list(int count)
    {
        auto list = CProjLayers::make();
        lists_.push_back(list);
        for (int i = 0; i < count; ++i) {
            auto layer = full_layer(i == 0 ? u"工区Ａ" : u"second");
            IUnknown* u = unk(layer.get());
            u->AddRef();
            EXPECT_EQ(list->Add(pointer_variant(u)), S_OK);
        }
        return list;
    }
    void TearDown() override
    {
        for (auto& list : lists_) {
            list->Init(1);
            list->RemoveAll(1);
        }
        lists_.clear();
        LayerTest::TearDown();
    }
    // The layer's three lists and the first member of each.
    struct LayerParts {
        ComPtr<IUnknown> nodes, acts, comments, node, act, comment;
    };
    static LayerParts parts_of(CProjLayer* layer)
    {
        LayerParts p;
        layer->get_Nodes(p.nodes.put());
        layer->get_Activities(p.acts.put());
        layer->get_Comments(p.comments.put());
        layer->GetNodePointer(0, p.node.put());
        p.acts.query<IProjActs>()->Item(0, reinterpret_cast<IDispatch**>(p.act.put()));
        p.comments.query<IProjComments>()->Item(0, reinterpret_cast<IDispatch**>(p.comment.put()));
        return p;
    }
    std::vector<ComPtr<CProjLayers>> lists_;
};

TEST_F(JsonValueFaceTest, EveryLevelOfALayerAnswersItsTextAsAValue)
{
    auto layer = full_layer(u"工区Ａ");
    const auto [nodes, acts, comments, node, act, comment] = parts_of(layer.get());
    ComPtr<IQThunderLine> thunder;
    layer->QueryInterface(IID_IQThunderLine, thunder.put_void());
    for (IUnknown* object : {unk(layer.get()), nodes.get(), acts.get(), comments.get(), node.get(), act.get(),
                             comment.get(), static_cast<IUnknown*>(thunder.get())}) {
        ASSERT_TRUE(object);
        expect_same_as_text(object);
    }
    const json whole = common::GetObjectJson(unk(layer.get()));
    EXPECT_EQ(whole.dump(), json_text(unk(layer.get())));
    EXPECT_TRUE(whole["tline"]["line"].is_object());

    // Taken as a value, a layer reads back to the same text as one that took the text.
    auto by_text = new_layer();
    auto by_value = new_layer();
    ASSERT_EQ(static_cast<IQJson*>(by_text.get())->SetJson(bstr(json_text(unk(layer.get()))).get()), S_OK);
    ASSERT_TRUE(common::SetObjectJson(unk(by_value.get()), whole));
    EXPECT_EQ(json_text(unk(by_value.get())), json_text(unk(by_text.get())));
    EXPECT_EQ(json_text(unk(by_value.get())), json_text(unk(layer.get())));
    // A value the layer refuses fails as the text does.
    EXPECT_FALSE(common::SetObjectJson(unk(by_value.get()), json::array()));
    EXPECT_EQ(static_cast<IQJson*>(by_value.get())->SetJson(bstr("[]").get()), E_FAIL);
}

TEST_F(JsonValueFaceTest, ALayerListBackupRoundTripsAlikeThroughValueAndText)
{
    auto list = layer_list(2);
    IUnknown* list_unk = static_cast<IProjLayers*>(list.get());
    const std::string text = backup_text(list_unk);
    json answered;
    ASSERT_EQ(values_of(list_unk)->GetBackupValue(&answered), S_OK);  // no fall back to the text
    const json value = common::GetJsonBackup(list_unk);
    EXPECT_TRUE(same_json(answered, value));
    EXPECT_EQ(value.dump(), text);
    ASSERT_EQ(value.size(), 2u);

    auto by_text = layer_list(0);
    auto by_value = layer_list(0);
    IUnknown* text_unk = static_cast<IProjLayers*>(by_text.get());
    IUnknown* value_unk = static_cast<IProjLayers*>(by_value.get());
    platform::Bstr status;
    ASSERT_EQ(static_cast<IQJson*>(by_text.get())->Post(bstr("jsonbackup").get(), bstr(text).get(), status.put()),
              S_OK);
    ASSERT_TRUE(common::SetJsonBackup(value_unk, value));
    EXPECT_EQ(backup_text(value_unk), backup_text(text_unk));
    EXPECT_EQ(backup_text(value_unk), text);
}

// A class that writes its text members itself keeps them: its value face sends callers to them.
TEST_F(JsonValueFaceTest, AClassWithItsOwnTextMembersIsReadThroughThem)
{
    auto item = schedra::CProjItem::make();
    const auto values = values_of(static_cast<IQJson*>(item.get()));
    ASSERT_TRUE(values);
    json value;
    EXPECT_EQ(values->GetJsonValue(&value), E_NOTIMPL);
    EXPECT_EQ(values->SetJsonValue(json::object()), E_NOTIMPL);
    EXPECT_EQ(values->GetBackupValue(&value), E_NOTIMPL);
    EXPECT_EQ(values->SetBackupValue(json::object()), E_NOTIMPL);
}

// Each object's text is written straight onto the text writer, its value through the value
// face: the two agree byte for byte, with every optional member present as well (fonts, leaders,
// extension data, the lines and boxes of the drawing attributes, a repaired row) and texts that
// need escapes.
TEST_F(JsonValueFaceTest, EveryObjectsTextIsItsValueWritten)
{
    auto layer = full_layer(u"工区\t\"Ａ\"\x01");
    const auto [nodes, acts, comments, node, act, comment] = parts_of(layer.get());
    const json font = {{"face", "ＭＳ ゴシック"}, {"height", 11}, {"weight", 700}, {"italic", true}};
    const auto set = [](IUnknown* object, const std::function<void(json&)>& change) {
        json j = json::parse(json_text(object));
        change(j);
        ASSERT_EQ(ComPtr<IUnknown>(object).query<IQJson>()->SetJson(bstr(j.dump()).get()), S_OK) << j.dump();
    };
    set(act.get(), [&](json& j) {
        j["is_font"] = true;
        j["font"] = font;
        j["is_leader"] = true;
        j["leader"] = json::object();
        j["is_extjson"] = true;
        j["extjson"] = {{"list", {1, -0.0, 1e300, 2.5e-7, "\u3042\u001f"}}, {"empty", json::object()}};
        j["cost"] = 1234567.891;
        j["name"] = "掘削\n\"①\"\\";
        j["renderdata"] = {{"is_net1", true},  {"is_net2", true}, {"is_bar1", true}, {"is_bar2", true},
                           {"barheight1", 30}, {"barleft", 2},    {"barright", 3},   {"barheight2", 40}};
    });
    set(node.get(), [&](json& j) {
        j["is_font"] = true;
        j["font"] = font;
        j["is_extjson"] = true;
        j["extjson"] = "{\"x\":1}";
        j["url"] = "https://example.invalid/?a=1&b=\"2\"";
    });
    set(comment.get(), [&](json& j) {
        j["font"] = font;
        j["is_extjson"] = true;
        j["extjson"] = "自由\ttext";
    });
    const std::string act_text = json_text(act.get());
    EXPECT_NE(act_text.find(R"("bar2":{)"), std::string::npos) << act_text;
    EXPECT_NE(act_text.find(R"("net1":{)"), std::string::npos) << act_text;
    for (IUnknown* object :
         {unk(layer.get()), nodes.get(), acts.get(), comments.get(), node.get(), act.get(), comment.get()}) {
        expect_same_as_text(object);
        // Members in the library's order, each once, numbers and escapes in its forms.
        const std::string text = json_text(object);
        EXPECT_EQ(json::parse(text).dump(), text);
    }

    // A node whose row is repaired as it is written: two nodes in that state, one written as
    // text, the other as a value, say the same.
    auto broken = json::parse(json_text(node.get()));
    broken["kid"] = 65535;  // read as a 16-bit row: -1
    std::string texts[2];
    for (std::string& text : texts) {
        auto* repaired = add_node(layer.get(), 4, 1, 1, 45001);
        ASSERT_EQ(ComPtr<IUnknown>(repaired->controlling_unknown()).query<IQJson>()->SetJson(bstr(broken.dump()).get()),
                  S_OK);
        if (&text == &texts[0]) {
            text = json_text(repaired->controlling_unknown());
        } else {
            json value;
            ASSERT_EQ(values_of(repaired->controlling_unknown())->GetJsonValue(&value), S_OK);
            text = value.dump();
        }
    }
    EXPECT_NE(texts[0].find(R"("kid_error":"illegal kid position")"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[0], texts[1]);
}

}  // namespace
}  // namespace schedra_test
