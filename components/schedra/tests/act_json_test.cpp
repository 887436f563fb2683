// The activity's JSON form: its text, the round trip through a layer, the reads that are refused
// (leaving the activity as it was), the defaults of each member, and the "cur_act" requests.
#include <common/json_forms.h>
#include <common/testing/json_same.h>

#include "fake_network.h"
#include "proj_leader.h"

using common::testing::same_json;

namespace schedra_test {
namespace {

using common::Json;
using schedra::CProjAct;
using schedra::CProjNode;

// Runs on the node layer of the base fixture. A case that feeds form() to SetJson must add two
// nodes first, because the text names them by the indexes 0 and 1 and a read with an index outside
// the layer is refused.
class ActJsonTest : public NetworkTest {
protected:
    static Json json_of(CProjAct* act) { return Json::parse(json_text(act->controlling_unknown())); }
    // The form a fresh activity between the layer's first two nodes writes, with `change` applied.
    template <typename Change> std::string form(Change change)
    {
        // This activity stands in no layer, so it writes -1 for both nodes, which SetJson refuses;
        // the indexes are put in by hand. `change` runs last and can overwrite or erase anything
        // set here, the indexes included.
        auto act = CProjAct::make();
        Json j = json_of(act.get());
        j["n1"] = 0;
        j["n2"] = 1;
        change(j);
        return j.dump();
    }
};

// Compares the raw text, not parsed JSON, so key order, the absence of blanks and the 0.0 of the
// cost are part of the check. Leader, font, extjson and bar sizes are absent while their flags are
// false. A member added to the form must be added here at its sorted place.
TEST_F(ActJsonTest, ANewActivityWritesSortedCompactTextWithMinusOneForMissingNodes)
{
    auto act = CProjAct::make();
    EXPECT_EQ(json_text(act->controlling_unknown()),
              R"({"cost":0.0,"days":0,"id":0,"is_acholiday":false,"is_critical":false,"is_ext":false,)"
              R"("is_extjson":false,"is_fix":false,"is_font":false,"is_leader":false,"is_obj":false,)"
              R"("is_object":false,"is_sysquote":false,"is_vert":false,"n1":-1,"n2":-1,"name":"","need":0,)"
              R"("ratio":0,"renderdata":{"is_bar1":false,"is_bar2":false,"is_barnet":false,"is_net1":false,)"
              R"("is_net2":false,"is_slant":false,"is_workdays":false},"shape":0,"std_kid":0,"std_y":1,)"
              R"("style":0,"textcolor":{"b":0,"g":0,"r":0},"url":"","workdays":0})");
}

TEST_F(ActJsonTest, RoundTripThroughALayerLinksTheNodesAndLeavesTheActivityClean)
{
    CProjNode* a = layer->add_node(0, 1, 1);
    CProjNode* b = layer->add_node(4, 1, 1);
    CProjAct* act = layer->add_act(a, b);
    act->put_Name(bstr("作業").get());
    act->put_Shape(3);
    act->put_Cost(12.5);
    act->put_TextColor(0x00123456);
    auto leader = schedra::CProjLeader::make();
    ASSERT_EQ(act->put_Leader(leader->controlling_unknown()), S_OK);
    Json j = json_of(act);
    EXPECT_TRUE(same_json(j["n1"], 0u));
    EXPECT_TRUE(same_json(j["n2"], 1u));
    EXPECT_TRUE(same_json(j["is_leader"], true));
    EXPECT_TRUE(j["leader"].is_object());
    // Every drawing attribute, the font and the extension text travel too.
    j["renderdata"] = Json::parse(R"({"is_net1":true,"is_net2":true,"is_bar1":true,"is_bar2":true,"barheight1":7,)"
                                  R"("barleft":2,"barright":3,"barheight2":9,"is_slant":true})");
    // extjson counts only while is_extjson is true, so the flag is set along with it. The font
    // names just three members, and the reader fills in the rest.
    j["is_font"] = true;
    j["font"] = Json::parse(R"({"face":"ＭＳ ゴシック","height":11,"weight":700})");
    j["is_extjson"] = true;
    j["extjson"] = Json::parse(R"({"a":1})");
    // The edited form goes through the activity once before anything is compared: `text` is then
    // the writer's own output, with the defaulted font members filled in, and can be matched
    // character for character after the second read.
    ASSERT_EQ(act->SetJson(bstr(j.dump()).get()), S_OK);
    const std::string text = json_text(act->controlling_unknown());

    // Made without nodes, so the start and end found below can only have come from n1 and n2
    // looked up in the layer.
    CProjAct* back = layer->add_act(nullptr, nullptr);
    ASSERT_EQ(back->SetJson(bstr(text).get()), S_OK);
    EXPECT_EQ(json_text(back->controlling_unknown()), text);
    EXPECT_EQ(back->IsDirty(), S_FALSE);
    ComPtr<IUnknown> start, end;
    back->get_StartNode(start.put());
    back->get_EndNode(end.put());
    EXPECT_EQ(start.get(), a->controlling_unknown());
    EXPECT_EQ(end.get(), b->controlling_unknown());
    const auto& attrs = back->draw_attributes();
    EXPECT_TRUE(attrs.line1 && attrs.line2 && attrs.box1 && attrs.box2);
    EXPECT_EQ(attrs.bar_height1, 7);
    EXPECT_EQ(attrs.bar_height2, 9);
    EXPECT_EQ(back->values().ext_json, std::u16string(u"{\"a\":1}"));
    Json again = json_of(back);
    EXPECT_TRUE(same_json(again["font"]["height"], 11u));
    EXPECT_TRUE(same_json(again["font"]["weight"], 700u));
}

TEST_F(ActJsonTest, RefusedReadsLeaveTheActivityAsItWas)
{
    layer->add_node(0, 1, 1);
    layer->add_node(4, 1, 1);
    CProjAct* act = layer->add_act(nullptr, nullptr);
    ASSERT_EQ(act->SetJson(bstr(form([](Json& j) { j["name"] = "kept"; j["shape"] = 2; })).get()), S_OK);
    const std::string before = json_text(act->controlling_unknown());
    // Gives the texts built here a new name and id as well. A reader that stored members as it met
    // them, before reaching the bad one, would then show up as a difference from `before`.
    const auto changed = [&](auto change) {
        return form([&](Json& j) {
            j["name"] = "changed";
            j["id"] = 9;
            change(j);
        });
    };
    // The first two fail as a whole: one is no JSON, the other an array instead of an object. The
    // layer has nodes 0 and 1, so 2 is the first index past the end, and 65536 is 0x10000, whose
    // low 16 bits are 0. The -1 that the writer puts for a missing node is refused on reading, as
    // is a leader flag without a leader object.
    const std::string bad[] = {
        "{not json",
        "[1]",
        changed([](Json& j) { j.erase("shape"); }),
        changed([](Json& j) { j.erase("style"); }),
        changed([](Json& j) { j.erase("id"); }),
        changed([](Json& j) { j.erase("n1"); }),
        changed([](Json& j) { j["n2"] = -1; }),
        // Indexes that name no node of the layer, also one that would wrap round onto node 0.
        changed([](Json& j) { j["n1"] = 2; }),
        changed([](Json& j) { j["n2"] = -2; }),
        changed([](Json& j) { j["n2"] = 65536; }),
        changed([](Json& j) { j["is_leader"] = true; }),
        changed([](Json& j) { j["is_leader"] = true, j["leader"] = nullptr; }),
    };
    for (const std::string& text : bad) {
        EXPECT_EQ(act->SetJson(bstr(text).get()), E_FAIL) << text;
        EXPECT_EQ(json_text(act->controlling_unknown()), before) << text;
        EXPECT_EQ(act->values().shape, 2) << text;
    }
}

TEST_F(ActJsonTest, MembersReadWithTheirDefaults)
{
    layer->add_node(0, 1, 1);
    layer->add_node(4, 1, 1);
    struct Case {
        const char* what;
        void (*change)(Json&);
        void (*check)(CProjAct*);
    } cases[] = {
        {"textcolor missing gives 0", [](Json& j) { j.erase("textcolor"); },
         [](CProjAct* a) { EXPECT_EQ(a->values().text_color, 0u); }},
        {"red 300 is cut to 44",
         [](Json& j) {
             // 300 is 0x12C and its low byte 0x2C is 44. Red is the lowest byte of the colour and
             // the others are 0, so the whole value is 44.
             j["textcolor"] = {{"r", 300}, {"g", 0}, {"b", 0}};
         },
         [](CProjAct* a) { EXPECT_EQ(a->values().text_color, 44u); }},
        {"a red that is no number gives 0",
         [](Json& j) {
             // Green and blue are valid here, yet the result is 0 and not 0x010100: one unusable
             // part drops the whole colour.
             j["textcolor"] = {{"r", "x"}, {"g", 1}, {"b", 1}};
         },
         [](CProjAct* a) { EXPECT_EQ(a->values().text_color, 0u); }},
        {"is_font with a null font", [](Json& j) { j["is_font"] = true, j["font"] = nullptr; },
         [](CProjAct* a) {
             // A null font is accepted and leaves the activity without one of its own, unlike a
             // null leader, which makes the read fail.
             ComPtr<IFontDisp> f;
             a->get_TextFont(f.put());
             EXPECT_FALSE(f);
         }},
        {"font members default", [](Json& j) { j["is_font"] = true, j["font"] = Json::object(); },
         [](CProjAct* a) {
             EXPECT_TRUE(same_json(json_of(a)["font"], Json::parse(R"({"bold":false,"chset":931,"face":"ＭＳ Ｐ明朝",)"
                                                                   R"("height":18,"italic":false,"strike":false,)"
                                                                   R"("under":false,"weight":400})")));
         }},
        {"extjson is kept as its compact text",
         [](Json& j) {
             j["is_extjson"] = true, j["extjson"] = {{"a", 1}};
         },
         [](CProjAct* a) { EXPECT_EQ(a->values().ext_json, std::u16string(u"{\"a\":1}")); }},
        {"is_extjson false frees the text",
         [](Json& j) {
             j["extjson"] = {{"a", 1}};
         },
         [](CProjAct* a) { EXPECT_TRUE(same_json(json_of(a)["is_extjson"], false)); }},
        {"bar1 without sizes",
         [](Json& j) {
             j["renderdata"] = {{"is_bar1", true}};
         },
         [](CProjAct* a) {
             EXPECT_EQ(a->draw_attributes().bar_height1, 50);
             EXPECT_TRUE(a->draw_attributes().box1);
             EXPECT_FALSE(a->draw_attributes().box2);
         }},
        {"net1 with a null member",
         [](Json& j) {
             j["renderdata"] = {{"is_net1", true}, {"net1", nullptr}};
         },
         [](CProjAct* a) { EXPECT_TRUE(a->draw_attributes().line1); }},
        {"missing members",
         [](Json& j) {
             // old_line_style takes its 2 from style. The other values checked are defaults, and
             // the vertical heading position starts at 1, not 0.
             j = {{"shape", 1}, {"style", 2}, {"id", 3}, {"n1", 0}, {"n2", 1}};
         },
         [](CProjAct* a) {
             const auto& v = a->values();
             EXPECT_EQ(v.heading_position_y, 1);
             EXPECT_EQ(v.work, 0);
             EXPECT_EQ(v.cost, 0.0);
             EXPECT_EQ(v.old_line_style, 2);
             EXPECT_EQ(a->draw_attributes().is_slant, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new activity for each case, so nothing left by an earlier read can pass for a default.
        CProjAct* act = layer->add_act(nullptr, nullptr);
        ASSERT_EQ(act->SetJson(bstr(form(c.change)).get()), S_OK);
        c.check(act);
    }
    // The second argument is returned when the colour can't be read; 7 tells that fallback from a
    // plain black 0.
    EXPECT_EQ(common::JsonToColor(Json::parse(R"({"r":"x"})"), 7u), 7u);
}

TEST_F(ActJsonTest, ABoxKeptWhenTheFormDoesNotNameIt)
{
    layer->add_node(0, 1, 1);
    layer->add_node(4, 1, 1);
    CProjAct* act = layer->add_act(nullptr, nullptr);
    ASSERT_EQ(act->SetJson(bstr(form([](Json& j) { j["renderdata"] = {{"is_bar1", true}}; })).get()), S_OK);
    const IQRect2* box = act->draw_attributes().box1.get();
    // is_bar1 is missing here, not false, and a missing flag leaves the existing box in place.
    ASSERT_EQ(act->SetJson(bstr(form([](Json& j) { j["renderdata"] = {{"is_slant", true}}; })).get()), S_OK);
    EXPECT_EQ(act->draw_attributes().box1.get(), box);
    EXPECT_EQ(act->draw_attributes().is_slant, 1);
    // Naming the bar again reuses the box already there, while the new barleft is taken over.
    ASSERT_EQ(act->SetJson(bstr(form([](Json& j) { j["renderdata"] = {{"is_bar1", true}, {"barleft", 5}}; })).get()),
              S_OK);
    EXPECT_EQ(act->draw_attributes().box1.get(), box);
    EXPECT_EQ(act->draw_attributes().bar_left, 5);
}

TEST_F(ActJsonTest, CurActRequests)
{
    layer->add_node(0, 1, 1);
    layer->add_node(4, 1, 1);
    CProjAct* act = layer->add_act(nullptr, nullptr);
    ComPtr<IQJson> face;
    ASSERT_EQ(act->QueryInterface(IID_IQJson, face.put_void()), S_OK);
    const std::string text = form([](Json&) {});
    // In each row true stands for POST and false for GET. "act" is a known name that fails here,
    // so its status reports a processing error; "cur_node" and "CUR_ACT" are reported as
    // undefined, the latter because names are compared with their case.
    expect_requests(face.get(), text, {
        {"cur_act", true, S_OK, u"POST-[cur_act]処理が正常に実行されました(Velta-X64)"},
        {"cur_act", false, S_OK, u"GET-[cur_act]処理が正常に実行されました(Velta-X64)"},
        {"act", true, E_FAIL, u"POST-[act]処理を実行中にエラーが発生しました(Velta-X64)"},
        {"act", false, E_FAIL, u"GET-[act]処理を実行中にエラーが発生しました(Velta-X64)"},
        {"cur_node", true, E_FAIL, u"POST処理で定義されていないクラスが指定されました(Velta-X64)"},
        {"cur_node", false, E_FAIL, u"GET処理で定義されていないクラスが指定されました(Velta-X64)"},
        {"CUR_ACT", true, E_FAIL, u"POST処理で定義されていないクラスが指定されました(Velta-X64)"},
    });
    platform::Bstr out, status;
    ASSERT_EQ(face->Get(bstr("cur_act").get(), out.put(), status.put()), S_OK);
    EXPECT_TRUE(same_json(Json::parse(common::ToUtf8(out.str()))["n2"], 1u));
    // An empty object is valid JSON but lacks required members such as shape, and the failed read
    // surfaces as a processing error of "cur_act".
    EXPECT_EQ(face->Post(bstr("cur_act").get(), bstr("{}").get(), status.put()), E_FAIL);
    EXPECT_EQ(status.view(), u"POST-[cur_act]処理を実行中にエラーが発生しました(Velta-X64)");
}

}  // namespace
}  // namespace schedra_test
