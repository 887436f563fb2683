// The layer's JSON form and requests, and the layer list's JSON face.
#include <common/testing/json_same.h>

#include <nlohmann/json.hpp>

#include "layer_fixture.h"
#include "member_access.h"
#include "proj_layers.h"

using common::testing::same_json;

namespace schedra_test {
namespace {

using nlohmann::json;
using schedra::CProjLayer;
using schedra::CProjLayers;

// The four builders below spell out the status text expected after a request: the verb, the
// request's key in square brackets exactly as it was sent, then a fixed ending.
// post_ok(u"cur_layer") starts with "POST-[cur_layer]". A change of wording in the product has to
// be matched here, since the texts are compared whole.
std::u16string post_ok(const char16_t* key)
{
    return u"POST-[" + std::u16string(key) + u"]処理が正常に実行されました(Velta-X64)";
}
std::u16string post_err(const char16_t* key)
{
    return u"POST-[" + std::u16string(key) + u"]処理を実行中にエラーが発生しました(Velta-X64)";
}
std::u16string get_ok(const char16_t* key)
{
    return u"GET-[" + std::u16string(key) + u"]処理が正常に実行されました(Velta-X64)";
}
std::u16string get_err(const char16_t* key)
{
    return u"GET-[" + std::u16string(key) + u"]処理を実行中にエラーが発生しました(Velta-X64)";
}
// These two texts carry no key. They answer a key the receiver does not define for that verb,
// while post_err and get_err answer a key it knows but could not serve.
const std::u16string kPostUndefined = u"POST処理で定義されていないクラスが指定されました(Velta-X64)";
const std::u16string kGetUndefined = u"GET処理で定義されていないクラスが指定されました(Velta-X64)";

// No reference is added by the cast, so the caller's ComPtr must outlive the pointer returned.
IQJson* json_face(CProjLayer* layer)
{
    return static_cast<IQJson*>(layer);
}

// Fixture for the tests below. They compare raw json_text where the whole form must match, and go
// through json_of where single members are checked.
class LayerJsonTest : public LayerTest {
protected:
    // A layer with two nodes, an activity between them, a number, settings and current objects.
    ComPtr<CProjLayer> filled_layer()
    {
        auto layer = new_layer();
        // The order of adding fixes the indices the tests expect: n1 is node 0, n2 is node 1 and
        // the activity is activity 0. With n2 current and n1 as start node, "cur_node" is 1 and
        // "start_node" is 0. No current comment is set, which leaves "cur_cmt" at -1.
        auto* n1 = add_node(layer.get(), 3, 1, 2, 45000);
        auto* n2 = add_node(layer.get(), 9, 1, 2, 45006);
        auto* act = add_act(layer.get(), 7);
        act->put_StartNode(n1->controlling_unknown());
        act->put_EndNode(n2->controlling_unknown());
        layer->put_LayerID(4);
        layer->put_Name(platform::Bstr(u"工区Ａ").get());
        layer->put_Offset(-3);
        layer->put_Color(0x102030);
        layer->put_IsLock(1);
        layer->put_CurrentNode(n2->controlling_unknown());
        layer->put_CurrentActivity(act->controlling_unknown());
        layer->put_StartNode(n1->controlling_unknown());
        return layer;
    }
    // json::parse throws on malformed text, so a layer that writes broken JSON fails the test
    // here, before its members are looked at.
    static json json_of(CProjLayer* layer) { return json::parse(json_text(unk(layer))); }
    static HRESULT set_json(CProjLayer* layer, const std::string& text)
    {
        return json_face(layer)->SetJson(bstr(text).get());
    }
};

TEST_F(LayerJsonTest, LayerObjectHoldsItsSettingsMembersAndCurrentIndices)
{
    auto layer = filled_layer();
    const json j = json_of(layer.get());
    EXPECT_TRUE(same_json(j["id"], 4u));
    EXPECT_TRUE(same_json(j["name"], "工区Ａ"));
    EXPECT_TRUE(same_json(j["offset"], -3));
    // An OLE_COLOR keeps red in its lowest byte, so 0x102030 splits into r 0x30, g 0x20 and b
    // 0x10. Reading it as RGB would swap red and blue.
    EXPECT_TRUE(same_json(j["color"], (json{{"r", 0x30u}, {"g", 0x20u}, {"b", 0x10u}})));
    EXPECT_TRUE(same_json(j["is_lock"], true));
    EXPECT_EQ(j["nodes"].size(), 2u);
    EXPECT_EQ(j["acts"].size(), 1u);
    EXPECT_TRUE(same_json(j["cur_node"], 1u));
    EXPECT_TRUE(same_json(j["cur_act"], 0u));
    EXPECT_TRUE(same_json(j["cur_cmt"], -1));
    EXPECT_TRUE(same_json(j["start_node"], 0u));
    // Without bars the draw attributes carry no bar sizes.
    EXPECT_TRUE(same_json(j["renderdata"]["is_bar1"], false));
    EXPECT_FALSE(j["renderdata"].contains("barheight1"));
    EXPECT_FALSE(j.contains("revision"));

    // Read into another layer, the same text comes back, with the current objects found again.
    auto copy = new_layer();
    // Equal texts alone would not show which objects the copy points at, so the current and start
    // nodes are also compared with the copy's own nodes 1 and 0.
    ASSERT_EQ(set_json(copy.get(), json_text(unk(layer.get()))), S_OK);
    EXPECT_EQ(json_text(unk(copy.get())), json_text(unk(layer.get())));
    ComPtr<IUnknown> current, start;
    copy->get_CurrentNode(current.put());
    copy->get_StartNode(start.put());
    ComPtr<IUnknown> second, first;
    copy->GetNodePointer(1, second.put());
    copy->GetNodePointer(0, first.put());
    // COM promises one pointer per object just for IUnknown, so both sides are reduced to that
    // before they are compared.
    EXPECT_EQ(schedra::unknown_of(current.get()), schedra::unknown_of(second.get()));
    EXPECT_EQ(schedra::unknown_of(start.get()), schedra::unknown_of(first.get()));
    // Fails in one case: the copy is dirty although the layer it was read from is not.
    EXPECT_FALSE(dirty(copy.get()) && !dirty(layer.get()));
}

TEST_F(LayerJsonTest, EmptyLayerWritesNoNumberAndNoCurrentObjects)
{
    auto layer = new_layer();
    const json j = json_of(layer.get());
    for (const char* key : {"id", "cur_node", "cur_act", "cur_cmt", "start_node"})
        EXPECT_TRUE(same_json(j[key], -1)) << key;
    // Missing members read as their defaults; a progress line without a day is not shown.
    auto other = filled_layer();
    // Reading into a filled layer tells a default from a value left over: the id goes from 4 to
    // -1, the colour from 0x102030 to 0xC0C0C0 and the nodes from 2 to none. The arrow type 1.9
    // must come out as 1, so the fraction is cut off; rounding would give 2.
    ASSERT_EQ(set_json(other.get(), R"({"tline": {"id": -1}, "is_actualline": true, "arrowtype": 1.9})"), S_OK);
    // Each start value differs from the one expected below, so a getter that writes nothing is
    // noticed.
    SHORT id = 0, arrow = 0, nodes = -1;
    OLE_COLOR color = 0;
    LONG show = 1, actual = 1;
    other->get_LayerID(&id);
    other->get_Color(&color);
    other->get_IsShow(&show);
    other->get_IsActualLine(&actual);
    other->get_ArrowType(&arrow);
    ComPtr<IUnknown> list;
    other->get_Nodes(list.put());
    list.query<IProjNodes>()->get_Count(&nodes);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(color, 0xC0C0C0u);
    EXPECT_EQ(show, 0);
    EXPECT_EQ(actual, 0);
    EXPECT_EQ(arrow, 1);
    EXPECT_EQ(nodes, 0);
    // The progress line refuses a missing form, and the layer stays as it was.
    const std::string before = json_text(unk(other.get()));
    EXPECT_EQ(set_json(other.get(), "{}"), E_FAIL);
    EXPECT_EQ(json_text(unk(other.get())), before);
}

TEST_F(LayerJsonTest, RefusedTextsLeaveTheLayerAsItWas)
{
    auto layer = filled_layer();
    const std::string before = json_text(unk(layer.get()));
    json bad = json::parse(before);
    bad["name"] = "changed";
    // The new name and the first activity are valid, and the fault comes in the second one. A
    // reader that stored members as it went would already have changed the layer by then, which
    // the comparison with the earlier text would show.
    bad["acts"] = json::array({json{{"n1", 0}, {"n2", 1}}, 5});  // the second activity is no object
    // The three texts fail at different depths: "{" does not parse, "[1,2]" parses but is no
    // object, and the last is an object with one bad element.
    for (const std::string& text : {std::string("{"), std::string("[1,2]"), bad.dump()}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(set_json(layer.get(), text), E_FAIL);
        EXPECT_EQ(json_text(unk(layer.get())), before);
    }
}

// The progress line is shown only when the line read has a day, as the stream form rules: a
// text whose line lacks its "id" reads back the same after a write.
TEST_F(LayerJsonTest, TheProgressLineShowsOnlyWithADay)
{
    auto layer = new_layer();
    const json written_new = json_of(layer.get());
    struct Case {
        const char* name;
        // Since 0 marks the missing member, a line whose id is really 0 cannot be put in this
        // table.
        int id;  // 0: no "id" in the line's text
        bool shown;
    };
    const Case cases[] = {{"a day", 3, true}, {"no day", -1, false}, {"no id", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json text = written_new;
        text["is_actualline"] = true;
        if (c.id)
            text["tline"]["id"] = c.id;
        else
            text["tline"].erase("id");
        ASSERT_EQ(set_json(layer.get(), text.dump()), S_OK);
        // The text asks for the line in every case, so a false here comes from the day alone: id 3
        // keeps it true, while -1 or no id turns it off.
        EXPECT_TRUE(same_json(json_of(layer.get())["is_actualline"], c.shown));
        const std::string written = json_text(unk(layer.get()));
        auto again = new_layer();
        ASSERT_EQ(set_json(again.get(), written), S_OK);
        EXPECT_EQ(json_text(unk(again.get())), written);
    }
}

TEST_F(LayerJsonTest, RequestsAnswerTheirStatusTexts)
{
    auto layer = filled_layer();
    const std::string text = json_text(unk(layer.get()));
    // A row holds the key, true for POST or false for GET, the result and the status text. Keys
    // are case-sensitive, as "Cur_layer" is undefined, and the verbs differ in what they define:
    // "selected" can be read but not posted.
    expect_requests(json_face(layer.get()), text,
                    {
                        {"cur_layer", true, S_OK, post_ok(u"cur_layer")},
                        {"jsonbackup", true, S_OK, post_ok(u"jsonbackup")},
                        {"layer", true, E_FAIL, post_err(u"layer")},
                        {"act", true, E_FAIL, post_err(u"act")},
                        {"node", true, E_FAIL, post_err(u"node")},
                        {"cmt", true, E_FAIL, post_err(u"cmt")},
                        {"Cur_layer", true, E_FAIL, kPostUndefined},
                        {"selected", true, E_FAIL, kPostUndefined},
                        {"cur_layer", false, S_OK, get_ok(u"cur_layer")},
                        {"jsonbackup", false, S_OK, get_ok(u"jsonbackup")},
                        {"selected", false, S_OK, get_ok(u"selected")},
                        {"cur_act", false, E_FAIL, get_err(u"cur_act")},
                        {"cmts", false, E_FAIL, get_err(u"cmts")},
                        {"layer", false, E_FAIL, get_err(u"layer")},
                        {"all", false, E_FAIL, kGetUndefined},
                    });
    // The current node takes its own form; a layer without one refuses the request.
    const std::string node = json(json::parse(text)["nodes"][1]).dump();
    // The text is that of node 1, which filled_layer made current, so the node is given its own
    // form.
    expect_requests(json_face(layer.get()), node, {{"cur_node", true, S_OK, post_ok(u"cur_node")}});
    auto bare = new_layer();
    expect_requests(json_face(bare.get()), node,
                    {{"cur_node", true, E_FAIL, post_err(u"cur_node")}, {"cur_cmt", true, E_FAIL, post_err(u"cur_cmt")}});
    // The comment list takes "cmts" itself: a text it refuses is the layer's failure.
    expect_requests(json_face(layer.get()), "5", {{"cmts", true, E_FAIL, post_err(u"cmts")}});
    // An empty array is a valid list, whereas the 5 above is valid JSON but no list.
    expect_requests(json_face(layer.get()), "[]", {{"cmts", true, S_OK, post_ok(u"cmts")}});
    // The selection holds the lists and the start node only.
    platform::Bstr out, status;
    ASSERT_EQ(json_face(layer.get())->Get(bstr("selected").get(), out.put(), status.put()), S_OK);
    const json selected = json::parse(common::ToUtf8(out.view()));
    // The exact size catches extra members, such as the current indices, slipping into the
    // selection.
    EXPECT_EQ(selected.size(), 4u);
    EXPECT_TRUE(same_json(selected["start_node"], 0u));
}

TEST_F(LayerJsonTest, LayerListGivesItsLayersInOrderAndTakesThemBack)
{
    auto list = CProjLayers::make();
    for (const char16_t* name : {u"甲", u"乙", u"丙"}) {
        auto layer = filled_layer();
        layer->put_Name(platform::Bstr(name).get());
        IUnknown* u = unk(layer.get());
        // This reference goes with the pointer handed over in the variant; the ComPtr drops its
        // own at the end of the pass.
        u->AddRef();
        ASSERT_EQ(list->Add(pointer_variant(u)), S_OK);
    }
    IQJson* face = list.get();
    platform::Bstr text, status;
    ASSERT_EQ(face->Get(bstr("layers").get(), text.put(), status.put()), S_OK);
    EXPECT_EQ(status.view(), get_ok(u"layers"));
    const json layers = json::parse(common::ToUtf8(text.view()));
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_TRUE(same_json(layers[2]["name"], "丙"));

    // The text got under "layers" is accepted under both keys. A new list per key keeps the first
    // post from hiding a failure of the second.
    for (const char* key : {"layers", "jsonbackup"}) {
        SCOPED_TRACE(key);
        auto other = CProjLayers::make();
        platform::Bstr post_status;
        ASSERT_EQ(static_cast<IQJson*>(other.get())->Post(bstr(key).get(), text.get(), post_status.put()), S_OK);
        EXPECT_EQ(post_status.view(), post_ok(common::Utf8ToU16(key).c_str()));
        EXPECT_EQ(json_text(static_cast<IProjLayers*>(other.get())), common::ToUtf8(text.view()));
        other->Init(1);  // the item positions that "jsonbackup" set up hold the list itself
        other->RemoveAll(1);
    }
    // The cut-off text is posted to the original list, whose count is checked afterwards: a
    // refused post must leave its three layers in place. "layer" is undefined here, although a
    // single layer knows that key.
    expect_requests(face, "[",
                    {
                        {"layers", true, E_FAIL, post_err(u"layers")},
                        {"jsonbackup", true, E_FAIL, post_err(u"jsonbackup")},
                        {"layer", true, E_FAIL, kPostUndefined},
                        {"jsonbackup", false, S_OK, get_ok(u"jsonbackup")},
                        {"Layers", false, E_FAIL, kGetUndefined},
                    });
    SHORT count = 0;
    list->get_Count(&count);
    EXPECT_EQ(count, 3);
    list->RemoveAll(1);
}

}  // namespace
}  // namespace schedra_test
