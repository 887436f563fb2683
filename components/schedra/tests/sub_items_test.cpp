// The sub-item master list over real item documents: its record, the current master kept on
// Remove, its JSON and its "subwbs" requests.
#include <rostelstore/rostelstore.h>

#include "sub_items.h"
#include "test_util.h"

namespace schedra_test {
namespace {

using common::testing::le16;
using common::testing::le32;
using schedra::CSubItems;

// Documents are passed to the lists as raw references, with no smart pointer behind them. The
// tests therefore end by calling RemoveAll(TRUE) on the lists that still hold documents, and a new
// test that adds documents should do the same.
class SubItemsTest : public SchedraTest {
protected:
    // A new item document whose root holds items with these names; its reference for the caller.
    static IUnknown* document(std::initializer_list<const char*> names = {})
    {
        ComPtr<IRostelDocument> doc;
        EXPECT_EQ(CoCreateInstance(CLSID_RostelDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelDocument,
                                   doc.put_void()),
                  S_OK);
        doc->Init(0);
        ComPtr<IUnknown> root;
        doc->get_Root(root.put());
        for (const char* n : names) {
            ComPtr<IRostel> item;
            CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void());
            item->put_Name(bstr(n).get());
            root.query<IRostel>()->Add(item.get());
        }
        IUnknown* unk = nullptr;
        // The reference QueryInterface adds here is held by no ComPtr, so it outlives doc, which
        // drops its own on return. Whoever calls document() has to pass it on or release it.
        doc->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk));
        return unk;
    }
    // The variant only borrows the pointer: there is no AddRef here and no VariantClear in the
    // tests, so wrapping a document leaves its reference count unchanged.
    static VARIANT doc_variant(IUnknown* doc)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_UNKNOWN;
        v.punkVal = doc;
        return v;
    }
    // Nothing here releases the reference each document() call returns; it is left with the list.
    // The documents are all empty, so tests tell them apart by position or pointer.
    ComPtr<CSubItems> list_with(int n)
    {
        auto list = CSubItems::make();
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(list->Add(doc_variant(document())), S_OK);
        return list;
    }
    static SHORT master(CSubItems* list)
    {
        // 99 is neither -1 nor an index these tests use, so a getter that writes nothing cannot
        // pass for a right answer.
        SHORT id = 99;
        list->get_SubMasterID(&id);
        return id;
    }
    static Bytes saved(CSubItems* list)
    {
        auto out = MemStream::make();
        EXPECT_EQ(static_cast<IPersistStreamInit*>(list)->Save(out.get(), TRUE), S_OK);
        return out->data();
    }
    // The item names of a member document.
    static std::string names_of(IUnknown* doc)
    {
        // Each name is followed by a semicolon, so items A and B give "A;B;" and an empty root
        // gives an empty string. Only the root's direct children are visited.
        std::string out;
        ComPtr<IUnknown> root;
        ComPtr<IRostelDocument> d = ComPtr<IUnknown>(doc).query<IRostelDocument>();
        d->get_Root(root.put());
        SHORT n = 0;
        root.query<IRostel>()->get_Count(&n);
        for (SHORT i = 0; i < n; ++i) {
            ComPtr<IUnknown> child;
            root.query<IRostel>()->FindIndex(i, child.put());
            platform::Bstr name;
            child.query<IRostel>()->get_Name(name.put());
            out += common::BstrToUtf8(name.get()) + ";";
        }
        return out;
    }
};

TEST_F(SubItemsTest, ANewListIsTwentyBytesAndLoadsBack)
{
    auto list = CSubItems::make();
    // The sizes add up to the twenty bytes: 2 here, then 4 + 2, 4 + 2 and 6 zero bytes.
    Bytes expected = {0xFF, 0xFF};
    le32(expected, 2), le16(expected, 0);
    le32(expected, 2), le16(expected, 0);
    expected.resize(expected.size() + 6, 0);
    EXPECT_EQ(saved(list.get()), expected);

    // The target starts with a member, a master and a name, so the checks below pass only if Load
    // replaces them; an untouched new list would match even if nothing had been read.
    auto back = list_with(1);
    back->put_SubMasterID(0);
    back->put_PrimaryName(bstr("x").get());
    auto in = MemStream::make(expected);
    ASSERT_EQ(static_cast<IPersistStreamInit*>(back.get())->Load(in.get()), S_OK);
    EXPECT_EQ(master(back.get()), -1);
    EXPECT_EQ(json_text(back->controlling_unknown()), R"({"datasource":"","id":-1,"list":[],"name":""})");
    EXPECT_EQ(static_cast<IPersistStreamInit*>(back.get())->IsDirty(), S_FALSE);
}

TEST_F(SubItemsTest, TheListSavesAndLoadsItemDocuments)
{
    auto list = CSubItems::make();
    list->Add(doc_variant(document({"基礎", "躯体"})));
    list->Add(doc_variant(document({"外構"})));
    // Index 1 is accepted only because two documents are already in the list, so the master has to
    // be set after the Add calls.
    list->put_SubMasterID(1);
    list->put_PrimaryName(bstr("副工種").get());
    list->put_ItemDataSource(bstr("src").get());
    const Bytes bytes = saved(list.get());

    auto back = CSubItems::make();
    auto in = MemStream::make(bytes);
    ASSERT_EQ(static_cast<IPersistStreamInit*>(back.get())->Load(in.get()), S_OK);
    // Load must stop exactly at the end of its own record, or whatever follows it in a larger
    // stream would be read from the wrong place.
    EXPECT_EQ(in->position(), bytes.size());
    ASSERT_EQ(back->members().size(), 2u);
    EXPECT_EQ(names_of(back->members()[0]), "基礎;躯体;");
    EXPECT_EQ(names_of(back->members()[1]), "外構;");
    EXPECT_EQ(master(back.get()), 1);
    platform::Bstr name;
    back->get_PrimaryName(name.put());
    EXPECT_EQ(common::BstrToUtf8(name.get()), "副工種");

    // A damaged member record leaves the list as it was.
    Bytes cut(bytes.begin(), bytes.end() - 8);
    auto damaged = MemStream::make(cut);
    // The target already holds two documents and master 1. Both survive the failure, so Load may
    // not give up the old state until the whole record has been read.
    EXPECT_TRUE(FAILED(static_cast<IPersistStreamInit*>(back.get())->Load(damaged.get())));
    EXPECT_EQ(back->members().size(), 2u);
    EXPECT_EQ(master(back.get()), 1);
    // Load built documents of its own, separate from those in the first list, so both lists have
    // to be emptied.
    back->RemoveAll(TRUE);
    list->RemoveAll(TRUE);
}

TEST_F(SubItemsTest, RemoveKeepsTheCurrentMaster)
{
    // Each case starts with three members and master 2. Removing member 0 or 1 shifts the master's
    // document down to index 1, while removing member 2 takes the master itself away and leaves
    // -1.
    struct Case {
        int removed;
        SHORT master;
    } cases[] = {{0, 1}, {2, -1}, {1, 1}};
    for (const Case& c : cases) {
        auto list = list_with(3);
        ASSERT_EQ(list->put_SubMasterID(2), S_OK);
        IUnknown* doomed = list->members()[static_cast<std::size_t>(c.removed)];
        EXPECT_EQ(list->Remove(doc_variant(doomed), TRUE), S_OK);
        EXPECT_EQ(master(list.get()), c.master) << c.removed;
        list->RemoveAll(TRUE);
        EXPECT_EQ(master(list.get()), -1);
    }
    auto list = list_with(1);
    auto stranger = document();
    EXPECT_EQ(list->Remove(doc_variant(stranger), TRUE), E_INVALIDARG);
    // A refused Remove does not take over the reference, even with the release flag set, so the
    // test gives it back itself.
    stranger->Release();
    list->RemoveAll(TRUE);
}

TEST_F(SubItemsTest, AddAndTheCurrentMasterCheckTheirArguments)
{
    auto list = CSubItems::make();
    // -1 stands for no master and is accepted even by an empty list. Otherwise the index must name
    // an existing member: 0 is refused here but accepted once one document is in, when 1 and -2
    // are still refused.
    EXPECT_EQ(list->put_SubMasterID(-1), S_OK);
    EXPECT_EQ(list->put_SubMasterID(0), E_INVALIDARG);
    EXPECT_EQ(list->Add(doc_variant(nullptr)), E_INVALIDARG);
    // A live object that is not an item document gets a different error from a null pointer. Its
    // ComPtr still owns it after the refused Add.
    auto plain = member(1);
    EXPECT_EQ(list->Add(doc_variant(plain->controlling_unknown())), E_NOINTERFACE);
    list->Add(doc_variant(document()));
    EXPECT_EQ(list->put_SubMasterID(0), S_OK);
    EXPECT_EQ(list->put_SubMasterID(1), E_INVALIDARG);
    EXPECT_EQ(list->put_SubMasterID(-2), E_INVALIDARG);
    list->RemoveAll(TRUE);
}

TEST_F(SubItemsTest, JsonFieldsAndList)
{
    auto list = list_with(1);
    ASSERT_EQ(list->SetJson(bstr(R"({"id":0,"name":"n","datasource":"d"})").get()), S_OK);
    EXPECT_EQ(list->members().size(), 1u) << "no list: the members stay";
    EXPECT_EQ(master(list.get()), 0);

    // A list rebuilds the members from the item documents' own JSON.
    auto source = list_with(0);
    source->Add(doc_variant(document({"A", "B"})));
    const std::string text = json_text(source->controlling_unknown());
    ASSERT_EQ(list->SetJson(bstr(text).get()), S_OK);
    ASSERT_EQ(list->members().size(), 1u);
    EXPECT_EQ(names_of(list->members()[0]), "A;B;");
    // The source is a fresh list with id -1 and empty texts, so equal JSON also shows that the
    // earlier id 0, name and data source were overwritten.
    EXPECT_EQ(json_text(list->controlling_unknown()), text);

    // Values out of range are stored as they come; a refused element changes nothing.
    ASSERT_EQ(list->SetJson(bstr(R"({"id":7})").get()), S_OK);
    // SetJson skips the range check of put_SubMasterID: 7 is stored although the list has one
    // member.
    EXPECT_EQ(master(list.get()), 7);
    // The first text pairs a usable id 3 with a bad list. The master staying 7 shows that no field
    // may be stored before the whole list is accepted; the second text is not complete JSON.
    for (const char* bad : {R"({"id":3,"list":[{"Root":5},"x"]})", "{"}) {
        EXPECT_EQ(list->SetJson(bstr(bad).get()), E_FAIL) << bad;
        EXPECT_EQ(master(list.get()), 7) << bad;
        EXPECT_EQ(names_of(list->members()[0]), "A;B;") << bad;
    }
    list->RemoveAll(TRUE);
    source->RemoveAll(TRUE);
}

TEST_F(SubItemsTest, RequestsGoUnderSubwbs)
{
    auto list = CSubItems::make();
    // The cases share one list and run in order: the name "p" set by the first must survive the
    // three failures, because the Get below expects it. Class names match by exact case, and
    // failures also fill in the status text.
    struct Case {
        const char* key;
        const char* json;
        HRESULT hr;
        const char* post_status;
    } cases[] = {
        {"subwbs", R"({"name":"p"})", S_OK, "POST-[subwbs]処理が正常に実行されました(Velta-X64)"},
        {"subwbs", "{", E_FAIL, "POST-[subwbs]処理を実行中にエラーが発生しました(Velta-X64)"},
        {"cmt", "{}", E_FAIL, "POST処理で定義されていないクラスが指定されました(Velta-X64)"},
        {"SUBWBS", "{}", E_FAIL, "POST処理で定義されていないクラスが指定されました(Velta-X64)"},
    };
    for (const Case& c : cases) {
        platform::Bstr status;
        EXPECT_EQ(list->Post(bstr(c.key).get(), bstr(c.json).get(), status.put()), c.hr) << c.key;
        EXPECT_EQ(common::BstrToUtf8(status.get()), c.post_status) << c.key;
    }
    platform::Bstr json, status;
    EXPECT_EQ(list->Get(bstr("subwbs").get(), json.put(), status.put()), S_OK);
    EXPECT_EQ(common::BstrToUtf8(json.get()), R"({"datasource":"","id":-1,"list":[],"name":"p"})");
    EXPECT_EQ(common::BstrToUtf8(status.get()), "GET-[subwbs]処理が正常に実行されました(Velta-X64)");
    platform::Bstr json2, status2;
    EXPECT_EQ(list->Get(bstr("wbs").get(), json2.put(), status2.put()), E_FAIL);
    EXPECT_EQ(common::BstrToUtf8(status2.get()), "GET処理で定義されていないクラスが指定されました(Velta-X64)");
}

}  // namespace
}  // namespace schedra_test
