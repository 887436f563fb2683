// The JSON and XML forms of items and documents, and the document's requests.
#include <common/json_text.h>
#include <common/json_value_face.h>
#include <platform/testing/temp_folder.h>
#include <platform/xml/dom.h>

#include <filesystem>
#include <fstream>

#include "test_util.h"

namespace rostel_test {
namespace {

// The object has to answer IQJson. The result is passed through, so that callers can check both
// good and bad texts.
HRESULT set_json(IUnknown* object, const std::string& text)
{
    ComPtr<IQJson> face;
    object->QueryInterface(IID_IQJson, face.put_void());
    return face->SetJson(bstr(text).get());
}

// Adds nothing to the fixture; it gives these tests a suite name of their own and XmlTest a base.
class FormsTest : public DocumentTest {};

TEST_F(FormsTest, AnItemsJsonListsItsKeysInOrderWithoutWhitespace)
{
    ComPtr<IRostel> a = make_item("A");
    // The keys come in alphabetical order. extjson is absent here, as the item has none; it
    // appears once it is set.
    EXPECT_EQ(json_of(a.get()),
              R"({"auto":0,"children":[],"edit":2,"is_extjson":false,"is_show":true,"name":"A","url":""})");
    add_children(a.get(), {"日本"});
    EXPECT_EQ(json_of(a.get()),
              R"({"auto":0,"children":[{"auto":0,"children":[],"edit":2,"is_extjson":false,"is_show":true,)"
              R"("name":"日本","url":""}],"edit":2,"is_extjson":false,"is_show":true,"name":"A","url":""})");
    a->put_Parent(nullptr);
}

TEST_F(FormsTest, TextsAreEscapedAsTheJsonLayerEscapesThem)
{
    ComPtr<IRostel> item = make_item();
    // Mixes what JSON must escape (quote, backslash, control characters) with what it may leave
    // alone (DEL, Japanese text) and a lone high surrogate, which has no valid UTF-8 form.
    const std::u16string tricky = u"q\"b\\n\nt\tc\x01\x1f del\x7f 日本 \xD800 end";
    item->put_Name(platform::Bstr(tricky).get());
    item->put_URL(platform::Bstr(u"u/\r").get());
    const std::string text = json_of(item.get());
    // Parsing and dumping with the common layer has to give back the same text, so the item's
    // writer and that layer must escape alike.
    EXPECT_EQ(common::Json::parse(text).dump(), text);
    ComPtr<IRostel> back = make_item();
    ASSERT_EQ(set_json(back.get(), text), S_OK);
    // The round trip is judged by the JSON text and not by the name itself, because the lone
    // surrogate need not come back as the same unit.
    EXPECT_EQ(json_of(back.get()), text);
}

TEST_F(FormsTest, MissingOrMistypedKeysReadAsTheirDefaults)
{
    ComPtr<IRostel> item = make_item("Old");
    add_children(item.get(), {"gone"});
    ComPtr<IUnknown> gone_unknown;
    ASSERT_EQ(item->FindIndex(0, gone_unknown.put()), S_OK);
    const ComPtr<IRostel> gone = gone_unknown.query<IRostel>();
    ASSERT_TRUE(gone);
    // Reading replaces the whole state, not just the keys given: the child goes, and is_show
    // becomes false although a new item starts with true.
    ASSERT_EQ(set_json(item.get(), R"({"name":"B"})"), S_OK);
    // The replaced child is let go of whole: holding the item as its parent, it would keep the
    // item (and itself) alive.
    ComPtr<IUnknown> gone_parent;
    gone->get_Parent(gone_parent.put());
    EXPECT_FALSE(gone_parent);
    EXPECT_EQ(json_of(item.get()),
              R"({"auto":0,"children":[],"edit":2,"is_extjson":false,"is_show":false,"name":"B","url":""})");
    // A value of the wrong type counts as missing: the number 7 gives an empty name, "x" gives
    // edit 2, and is_show 1 gives false because a number is not a boolean. The well-typed auto and
    // extjson are taken over.
    ASSERT_EQ(set_json(item.get(), R"({"name":7,"edit":"x","auto":1,"is_show":1,"is_extjson":true,"extjson":"{}"})"),
              S_OK);
    EXPECT_EQ(json_of(item.get()),
              R"({"auto":1,"children":[],"edit":2,"extjson":"{}","is_extjson":true,"is_show":false,"name":"",)"
              R"("url":""})");
    // Text that does not parse leaves the item alone; the empty name is the one set by the call
    // before.
    EXPECT_EQ(set_json(item.get(), "{broken"), E_FAIL);
    EXPECT_EQ(name_of(item.get()), "");
}

TEST_F(FormsTest, ChildrenGivenAsAnObjectComeFromItsMembersInKeyOrder)
{
    ComPtr<IRostel> item = make_item();
    // The members are taken by sorted key, "a" before "z", although the text has "z" first. The
    // keys themselves are dropped: the names come from the values.
    ASSERT_EQ(set_json(item.get(), R"({"name":"P","children":{"z":{"name":"Z"},"a":{"name":"A"}}})"), S_OK);
    EXPECT_EQ(child_names(item.get()), (std::vector<std::string>{"A", "Z"}));
    ComPtr<IUnknown> child, parent;
    item->FindIndex(0, child.put());
    child.query<IRostel>()->get_Parent(parent.put());
    // The reader sets the parent of the children it makes, as an add would.
    EXPECT_TRUE(same(parent.get(), item.get()));
    item->put_Parent(nullptr);
}

TEST_F(FormsTest, TheDocumentsJsonIsItsRootsAndItsSetJsonStartsAFreshHistory)
{
    add_children(root().get(), {"A"});
    // The document adds no keys of its own, so its JSON and that of its root are interchangeable.
    EXPECT_EQ(json_of(doc_.get()), json_of(root().get()));
    ASSERT_EQ(set_json(doc_.get(), R"({"name":"M","children":[{"name":"X"},{"name":"Y"}]})"), S_OK);
    EXPECT_EQ(name_of(root().get()), "M");
    EXPECT_EQ(child_names(root().get()), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(current_name(), "M");
    // The new content counts as the saved state: the document is clean, and the earlier add of A
    // can no longer be undone.
    EXPECT_EQ(doc_.query<IPersistStreamInit>()->IsDirty(), S_FALSE);
    EXPECT_EQ(engine()->Undo(), S_FALSE);
}

TEST_F(FormsTest, RequestsAnswerTheirStatusTexts)
{
    ComPtr<IQJson> face = doc_.query<IQJson>();
    ComPtr<IRostel> item = make_item("E");
    ASSERT_EQ(doc_->Add(item.get(), FALSE), S_OK);
    ASSERT_EQ(doc_->put_Edit(item.get()), S_OK);
    // mark is what stands between "Velta-X64" and the closing parenthesis; for "wbs" nothing does,
    // for "all" it is ":wbs".
    struct Case {
        const char* key;
        const char* mark;
    } cases[] = {{"wbs", ""}, {"DOC", ""}, {"all", ":wbs"}, {"jsonbackup", ":wbs"}, {"CUR", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        platform::Bstr json, status;
        ASSERT_EQ(face->Get(bstr(c.key).get(), json.put(), status.put()), S_OK);
        EXPECT_EQ(utf8(status.get()),
                  std::string("GET-[") + c.key + "]処理が正常に実行されました(Velta-X64" + c.mark + ")");
        platform::Bstr post_status;
        // Sends back the text that Get has just answered, so what a key gives out has to be
        // accepted under the same key. The Post of DOC moves the Edit item to the root, so CUR no
        // longer means E by its turn; this test judges the statuses.
        ASSERT_EQ(face->Post(bstr(c.key).get(), json.get(), post_status.put()), S_OK);
        EXPECT_EQ(utf8(post_status.get()),
                  std::string("POST-[") + c.key + "]処理が正常に実行されました(Velta-X64" + c.mark + ")");
    }
    // Keys are matched whole and by case: "doc" and "Wbs" differ in case, "DOCX" and "DO" are one
    // letter too long or short, and the empty key is unknown too. The status then names the method
    // but not the key.
    for (const char* key : {"doc", "DOCX", "DO", "Wbs", ""}) {
        SCOPED_TRACE(key);
        platform::Bstr json, status;
        EXPECT_EQ(face->Get(bstr(key).get(), json.put(), status.put()), E_FAIL);
        EXPECT_EQ(utf8(status.get()), "GET処理で定義されていないクラスが指定されました(Velta-X64)");
        EXPECT_EQ(face->Post(bstr(key).get(), json.get(), status.put()), E_FAIL);
        EXPECT_EQ(utf8(status.get()), "POST処理で定義されていないクラスが指定されました(Velta-X64)");
    }
    platform::Bstr status;
    const std::string before = json_of(doc_.get());
    // A known key with an unreadable body gets the failure text, not the one for an undefined
    // class, and the tree stays as it was.
    EXPECT_EQ(face->Post(bstr("wbs").get(), bstr("{oops").get(), status.put()), E_FAIL);
    EXPECT_EQ(utf8(status.get()), "POST-[wbs]処理を実行中にエラーが発生しました(Velta-X64)");
    EXPECT_EQ(json_of(doc_.get()), before);
}

// The whole master written onto a caller's writer, after what it already holds: Get's text and
// status exactly. The current item is left to Get, as are the classes Get does not know.
TEST_F(FormsTest, TheWholeMasterIsWrittenOntoTheCallersWriterAsGetAnswersIt)
{
    // The second name holds quotes and Japanese text, so that both ways of writing have to escape
    // alike.
    add_children(root().get(), {"A", "工程\"B\""});
    ComPtr<IRostel> item = make_item("E");
    ASSERT_EQ(doc_->Add(item.get(), FALSE), S_OK);
    ASSERT_EQ(doc_->put_Edit(item.get()), S_OK);
    ComPtr<IQJson> face = doc_.query<IQJson>();
    ComPtr<IQJsonRequestText> writes = doc_.query<IQJsonRequestText>();
    ASSERT_TRUE(writes);
    for (const char* key : {"all", "wbs", "DOC", "jsonbackup"}) {
        SCOPED_TRACE(key);
        platform::Bstr json, status;
        ASSERT_EQ(face->Get(bstr(key).get(), json.put(), status.put()), S_OK);
        // The buffer starts with an unfinished object, so the comparison below fails if GetOnto
        // clears it or writes anything but the value itself.
        std::u16string out = u"{\"data\":";
        common::JsonText16Writer writer(out);
        platform::Bstr written_status;
        ASSERT_EQ(writes->GetOnto(bstr(key).get(), &writer, written_status.put()), S_OK);
        EXPECT_EQ(out, u"{\"data\":" + std::u16string(json.view()));
        EXPECT_EQ(written_status.view(), status.view());
    }
    // Get does know CUR, yet GetOnto answers E_NOTIMPL for it as for unknown keys. The buffer has
    // to be untouched then, so that a caller can still turn to Get.
    for (const char* key : {"CUR", "doc", ""}) {
        SCOPED_TRACE(key);
        std::u16string out;
        common::JsonText16Writer writer(out);
        platform::Bstr status;
        EXPECT_EQ(writes->GetOnto(bstr(key).get(), &writer, status.put()), E_NOTIMPL);
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(FormsTest, CurAndDocReachTheEditItemAndTheRoot)
{
    ComPtr<IQJson> face = doc_.query<IQJson>();
    ComPtr<IRostel> item = make_item("E");
    ASSERT_EQ(doc_->Add(item.get(), FALSE), S_OK);
    ASSERT_EQ(doc_->put_Edit(item.get()), S_OK);
    platform::Bstr json, status;
    ASSERT_EQ(face->Get(bstr("CUR").get(), json.put(), status.put()), S_OK);
    EXPECT_EQ(utf8(json.get()), json_of(item.get()));
    // The item is changed in place: the pointer held since before the Post sees the new name.
    ASSERT_EQ(face->Post(bstr("CUR").get(), bstr(R"({"name":"E2"})").get(), status.put()), S_OK);
    EXPECT_EQ(name_of(item.get()), "E2");
    // The text has no children, so E goes, and both the Edit item and the current item fall back
    // to the root.
    ASSERT_EQ(face->Post(bstr("DOC").get(), bstr(R"({"name":"R2"})").get(), status.put()), S_OK);
    EXPECT_EQ(name_of(root().get()), "R2");
    EXPECT_EQ(edit_name(), "R2");
    EXPECT_EQ(current_name(), "R2");
}

class XmlTest : public FormsTest {
protected:
    void SetUp() override
    {
        // The base has to run first, since it prepares doc_; xml_ is the empty DOM document that a
        // test writes to or loads.
        FormsTest::SetUp();
        ASSERT_EQ(platform::CreateXmlDocument(xml_.put()), S_OK);
    }
    ComPtr<IXMLDOMDocument> xml_;
};

TEST_F(XmlTest, NamesSurviveTheDoubleEscapingAndXmllintAcceptsTheText)
{
    // The names cover the five escaped characters, a name that already looks like an entity, and
    // text outside ASCII.
    const std::vector<std::string> names = {R"(a&b<c>'d"e)", "&lt;", "日本"};
    for (const std::string& n : names)
        add_children(root().get(), {n.c_str()});
    ComPtr<IUnknown> node;
    ASSERT_EQ(doc_->ConvertToXml(xml_.get(), node.put()), S_OK);
    ComPtr<IXMLDOMElement> element = node.query<IXMLDOMElement>();
    // ConvertToXml makes the element but does not attach it; get_xml shows it once it is the
    // document element.
    ASSERT_EQ(xml_->putref_documentElement(element.get()), S_OK);
    platform::Bstr text;
    ASSERT_EQ(xml_->get_xml(text.put()), S_OK);
    const std::string xml = utf8(text.get());
    // Two layers of escaping: & becomes &amp; in the writer and &amp;amp; in the DOM. The name
    // &lt; in the next check becomes &amp;lt; and then &amp;amp;lt;.
    EXPECT_NE(xml.find(R"(name="a&amp;amp;b&amp;lt;c&amp;gt;&amp;apos;d&amp;quot;e")"), std::string::npos) << xml;
    EXPECT_NE(xml.find(R"(name="&amp;amp;lt;")"), std::string::npos) << xml;

    const platform::testing::TempFolder folder("rostel-xml");
    const std::filesystem::path file = folder.path("forms.xml");
    std::ofstream(file) << xml;
    // The output holds xmllint's messages followed by its exit code, so "0\n" means success
    // without a single message.
    EXPECT_EQ(run("xmllint --noout '" + file.string() + "' 2>&1; echo $?"), "0\n");
    std::filesystem::remove(file);

    ComPtr<IXMLDOMDocument> reread;
    ASSERT_EQ(platform::CreateXmlDocument(reread.put()), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Parsing undoes the DOM's layer and turns the second name into &amp;lt;. The reader then
    // undoes &amp; last and stops at &lt;; undoing it first would go on to a bare < and lose the
    // name.
    ASSERT_EQ(reread->loadXML(text.get(), &ok), S_OK);
    ComPtr<IXMLDOMElement> top;
    ASSERT_EQ(reread->get_documentElement(top.put()), S_OK);
    ASSERT_EQ(doc_->ConvertFromXml(top.get()), S_OK);
    EXPECT_EQ(child_names(root().get()), names);
    EXPECT_EQ(name_of(root().get()), "項目マスター");
}

TEST_F(XmlTest, ReadingAnElementReplacesTheRootsChildren)
{
    add_children(root().get(), {"old"});
    ComPtr<IUnknown> old_unknown;
    ASSERT_EQ(root()->FindIndex(0, old_unknown.put()), S_OK);
    const ComPtr<IRostel> old = old_unknown.query<IRostel>();
    ASSERT_TRUE(old);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The outer element stands for the root itself, so R becomes the root's name and A and B its
    // children.
    ASSERT_EQ(
        xml_->loadXML(
            bstr(R"(<Rostel name="R"><Rostel name="A"/><Rostel name="B"><Rostel name="B1"/></Rostel></Rostel>)").get(),
            &ok),
        S_OK);
    ComPtr<IXMLDOMElement> top;
    ASSERT_EQ(xml_->get_documentElement(top.put()), S_OK);
    ASSERT_EQ(doc_->ConvertFromXml(top.get()), S_OK);
    EXPECT_EQ(name_of(root().get()), "R");
    EXPECT_EQ(child_names(root().get()), (std::vector<std::string>{"A", "B"}));
    // The Edit item falls back to the root, as the old children are gone.
    EXPECT_EQ(edit_name(), "R");
    // The replaced child is let go of whole: it no longer holds the root as its parent (the two
    // would otherwise keep each other, and the tree, alive).
    ComPtr<IUnknown> old_parent;
    old->get_Parent(old_parent.put());
    EXPECT_FALSE(old_parent);
    // With no element to read, or a target that is not an XML document, the conversions answer
    // S_FALSE and not an error.
    EXPECT_EQ(doc_->ConvertFromXml(nullptr), S_FALSE);
    ComPtr<IUnknown> none;
    ComPtr<IUnknown> not_xml = RecordingSink::make();
    EXPECT_EQ(doc_->ConvertToXml(not_xml.get(), none.put()), S_FALSE);
}

}  // namespace
}  // namespace rostel_test
