// The resource document: what a new one holds, its JSON form, its stream and storage forms, a
// put of something that is no document, and an object made when no document class can be.
#include <common/json_face.h>
#include <platform/storage/storage.h>

#include "test_util.h"

using namespace glossar_test;

namespace {

const std::u16string kNewDocument = u"<!--ＶＥＬＴＡ用のリソースデータをＸＭＬで表現しています。-->\n"
                                    u"<pm:dataRoot xmlns:pm=\"urn:velta-x:resources\"/>\n";

}  // namespace

TEST(ResourceDocument, ANewDocumentIsTheCommentThenAnEmptyDataRoot)
{
    auto object = new_rdom();
    EXPECT_EQ(xml_of(object.get()), kNewDocument);
    EXPECT_EQ(face<IPersistStreamInit>(object.get())->IsDirty(), S_OK);
    // The document handed out is the one the object holds, and XMLDOMUnknown answers it too.
    ComPtr<IUnknown> held;
    ASSERT_EQ(object->get_XMLDOMUnknown(held.put()), S_OK);
    EXPECT_EQ(face<IUnknown>(document_of(object.get()).get()).get(), held.get());

    // The JSON form is the XML text under one key; the other JSON members take nothing.
    auto json = face<IQJson>(object.get());
    const std::u16string text = bstr_answer([&](BSTR* out) { EXPECT_EQ(json->GetJson(out), S_OK); });
    EXPECT_EQ(text, u"{\"xmlDOM\":\"<!--ＶＥＬＴＡ用のリソースデータをＸＭＬで表現しています。-->\\n"
                    u"<pm:dataRoot xmlns:pm=\\\"urn:velta-x:resources\\\"/>\\n\"}");
    EXPECT_EQ(json->SetJson(platform::Bstr(u"{\"xmlDOM\":\"<a/>\"}").get()), S_OK);
    EXPECT_EQ(xml_of(object.get()), kNewDocument);

    EXPECT_EQ(object->AddProgressItem(10, 50), S_OK);
    EXPECT_EQ(xml_of(object.get()), kNewDocument);
    // There is no scripting-page host here.
    EXPECT_EQ(object->OnStartPage(object.get()), E_NOINTERFACE);
    EXPECT_EQ(object->OnEndPage(), S_OK);
}

TEST(ResourceDocument, TheStreamFormReadsBackTheSameTextAndCleansBoth)
{
    auto first = new_rdom();
    auto control = new_control();
    put_xml(control.get(), sample_xml());
    ASSERT_EQ(first->put_XMLDOMUnknown(document_of(control.get()).get()), S_OK);

    auto stream = MemStream::make();
    auto persist = face<IPersistStreamInit>(first.get());
    ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    const std::string bytes(stream->data().begin(), stream->data().end());
    EXPECT_TRUE(bytes.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<pm:dataRoot")) << bytes;

    auto second = new_rdom();
    stream->rewind();
    auto second_persist = face<IPersistStreamInit>(second.get());
    ASSERT_EQ(second_persist->Load(stream.get()), S_OK);
    EXPECT_EQ(second_persist->IsDirty(), S_FALSE);
    EXPECT_EQ(xml_of(second.get()), xml_of(first.get()));

    // In a storage the text is the "Contents" stream.
    ComPtr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE,
                               0, storage.put()),
              S_OK);
    ASSERT_EQ(face<IPersistStorage>(first.get())->Save(storage.get(), FALSE), S_OK);
    auto third = new_rdom();
    ASSERT_EQ(face<IPersistStorage>(third.get())->Load(storage.get()), S_OK);
    EXPECT_EQ(xml_of(third.get()), xml_of(first.get()));
}

TEST(ResourceDocument, RefusedInputLeavesTheDocumentAsItWas)
{
    auto object = new_rdom();
    auto document = document_of(object.get());
    // Not a document.
    auto stream = MemStream::make();
    EXPECT_EQ(object->put_XMLDOMUnknown(stream.get()), E_NOINTERFACE);
    EXPECT_EQ(object->put_XMLDOMUnknown(nullptr), E_POINTER);
    EXPECT_EQ(document_of(object.get()).get(), document.get());

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"not well-formed", "<pm:dataRoot><unclosed>"},
        {"empty", ""},
        {"over the size limit", std::string(glossar::kMaxStreamBytes + 1, ' ')},
    };
    for (const Case& c : cases) {
        auto input = MemStream::make(common::testing::Bytes(c.bytes.begin(), c.bytes.end()));
        EXPECT_TRUE(FAILED(face<IPersistStreamInit>(object.get())->Load(input.get()))) << c.name;
        EXPECT_EQ(xml_of(object.get()), kNewDocument) << c.name;
        EXPECT_EQ(face<IPersistStreamInit>(object.get())->IsDirty(), S_OK) << c.name;
    }

    // Shift_JIS and UTF-16 texts are read as well.
    const std::string sjis = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><pm:dataRoot xmlns:pm=\"u\" a=\"\x91\xab\"/>";
    auto input = MemStream::make(common::testing::Bytes(sjis.begin(), sjis.end()));
    ASSERT_EQ(face<IPersistStreamInit>(object.get())->Load(input.get()), S_OK);
    EXPECT_NE(xml_of(object.get()).find(u"a=\"足\""), std::u16string::npos);
}

TEST(ResourceDocument, WithoutADocumentClassTheObjectAnswersItsFailures)
{
    int asked = 0;
    glossar::SetDomMakerForTests([&](const CLSID&, IXMLDOMDocument** out) {
        *out = nullptr;
        ++asked;
        return REGDB_E_CLASSNOTREG;
    });
    auto object = new_rdom();
    ComPtr<IRDOMCtl> control;
    const HRESULT made = glossar::CRDOMCtl::create_instance(nullptr, IID_IRDOMCtl, control.put_void());
    glossar::SetDomMakerForTests({});
    // The document tries its four classes, the control only the first, and is not made.
    EXPECT_EQ(asked, 5);
    EXPECT_TRUE(FAILED(made));
    EXPECT_FALSE(control);

    ComPtr<IUnknown> held;
    EXPECT_EQ(object->get_XMLDOMUnknown(held.put()), S_OK);
    EXPECT_FALSE(held);
    EXPECT_FALSE(document_of(object.get()));
    BSTR json = nullptr;
    EXPECT_EQ(face<IQJson>(object.get())->GetJson(&json), E_FAIL);
    auto stream = MemStream::make();
    EXPECT_EQ(face<IPersistStreamInit>(object.get())->Save(stream.get(), TRUE), E_NOINTERFACE);
    EXPECT_EQ(face<IPersistStreamInit>(object.get())->Load(stream.get()), E_NOINTERFACE);
}
