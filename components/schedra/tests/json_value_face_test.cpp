// The value face of the JSON objects: a parent reading its members' JSON values in place of their
// texts gets exactly what the texts say, and a backup handed over as a value restores what the
// text restores.
#include <common/json_value_face.h>
#include <common/object_json.h>
#include <schedra/iprojcomments.h>
#include <schedra/iqthunderline.h>

#include <nlohmann/json.hpp>

#include "layer_fixture.h"
#include "proj_comment.h"
#include "proj_item.h"
#include "proj_layers.h"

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
    std::vector<ComPtr<CProjLayers>> lists_;
};

TEST_F(JsonValueFaceTest, EveryLevelOfALayerAnswersItsTextAsAValue)
{
    auto layer = full_layer(u"工区Ａ");
    ComPtr<IUnknown> nodes, acts, comments, node, act, comment;
    layer->get_Nodes(nodes.put());
    layer->get_Activities(acts.put());
    layer->get_Comments(comments.put());
    layer->GetNodePointer(0, node.put());
    acts.query<IProjActs>()->Item(0, reinterpret_cast<IDispatch**>(act.put()));
    comments.query<IProjComments>()->Item(0, reinterpret_cast<IDispatch**>(comment.put()));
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
    EXPECT_EQ(answered, value);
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

}  // namespace
}  // namespace schedra_test
