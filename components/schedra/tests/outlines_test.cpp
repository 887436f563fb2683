// The outline list: a new list and its setter ranges, entries with their ids and their outline
// references on the nodes, the bar boxes falling back to the document's defaults, the record
// (golden bytes, an entry whose node left its layer, a write that fails) and the JSON form with
// its "outlines" requests.
#include <common/testing/json_same.h>

#include <penline/ids.h>
#include <penline/iqrect2.h>
#include <presetta/ids.h>
#include <presetta/iveltadrawattr.h>

#include "fake_network.h"
#include "proj_outlines.h"

using common::testing::same_json;

namespace schedra_test {
namespace {

using common::Json;
using common::testing::le16;
using common::testing::le32;
using schedra::CProjOutlines;

// A stream that takes `room` bytes and then refuses every write.
class FullStream final : public platform::ComObject<FullStream, IStream> {
public:
    explicit FullStream(std::size_t room) : room_(room) {}
    HRESULT Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT Write(const void*, ULONG cb, ULONG* pcbWritten) override
    {
        // The count is cleared before the size check, so a refused write reports zero bytes taken.
        if (pcbWritten) *pcbWritten = 0;
        // A write that does not fit is refused whole and leaves room_ as it is: with 12 bytes of
        // room, a write of 16 fails, and a write of 4 after it would still be taken.
        if (cb > room_) return STG_E_MEDIUMFULL;
        room_ -= cb;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    std::size_t room_;
};

// Two layers under one document, with the nodes numbered across both: 0 to 2 are the nodes of
// `layer`, 3 is the single node of `other`. Tests address nodes by these numbers, so the order in
// which SetUp adds them matters.
class OutlinesTest : public NetworkTest {
protected:
    void SetUp() override
    {
        // The base goes first because `layer` and `doc`, used right below, come from it.
        NetworkTest::SetUp();
        other = FakeLayer::make();
        other->document = layer->document;
        layers = FakeLayers::make();
        // The position in this vector is the layer index the record and the JSON form write:
        // `layer` is 0 and `other` is 1.
        layers->layers = {layer, other};
        doc->layers = ComPtr<IUnknown>(static_cast<IProjLayers*>(layers.get()));
        for (int i = 0; i < 3; ++i)
            nodes.push_back(layer->add_node(i, 0, 1));
        nodes.push_back(other->add_node(0, 1, 1));
    }
    void TearDown() override
    {
        // The lists are emptied while the nodes and layers still stand, since each entry holds its
        // nodes and has marked them as referred to.
        for (auto& l : lists)
            l->RemoveAll(0);
        lists.clear();
        doc->layers = nullptr;
        doc->draw_attr = nullptr;
        other->clear();
        NetworkTest::TearDown();
    }
    IUnknown* document() { return static_cast<IPlanwork*>(doc.get()); }
    // Borrowed: no reference is added for the caller, so the pointer is good only while something
    // else holds the node.
    IUnknown* n(int i) { return nodes[static_cast<std::size_t>(i)]->controlling_unknown(); }
    // Each list is also kept in `lists`, so that TearDown can empty it even when a test ends
    // early. With `attached` false the list has no document, and layer and node indexes cannot be
    // resolved.
    ComPtr<CProjOutlines> outlines(bool attached = true)
    {
        auto l = CProjOutlines::make();
        if (attached) {
            EXPECT_EQ(l->put_Document(document()), S_OK);
        }
        lists.push_back(l);
        return l;
    }
    LONG referred(int i)
    {
        // Starts at -1, which is neither answer the tests expect, so a call that writes nothing
        // does not pass for 0.
        LONG r = -1;
        nodes[static_cast<std::size_t>(i)]->get_IsOutlineRef(&r);
        return r;
    }
    static std::vector<int> ids(CProjOutlines* l)
    {
        std::vector<int> out;
        for (const auto& e : l->entries())
            out.push_back(e.id);
        return out;
    }
    // The bytes of the list's record, written to a fresh memory stream; a failing Save is reported
    // here as well as through the bytes.
    static Bytes saved(CProjOutlines* l)
    {
        auto s = MemStream::make();
        EXPECT_EQ(static_cast<IPersistStreamInit*>(l)->Save(s.get(), TRUE), S_OK);
        return s->data();
    }
    static IQJson* json_face(CProjOutlines* l) { return l; }

    ComPtr<FakeLayer> other;
    ComPtr<FakeLayers> layers;
    // Borrowed pointers; the layers' node lists hold the references, so a node taken out of its
    // list must be kept alive by the test.
    std::vector<schedra::CProjNode*> nodes;
    std::vector<ComPtr<CProjOutlines>> lists;
};

TEST_F(OutlinesTest, NewListAndSetterRanges)
{
    auto l = outlines(false);
    SHORT v = -1;
    // Getter and setter are held as member pointers, so one loop puts every property through the
    // same checks. The range is inclusive at both ends.
    struct Field {
        const char* what;
        HRESULT (CProjOutlines::*get)(SHORT*);
        HRESULT (CProjOutlines::*put)(SHORT);
        SHORT initial, low, high;
    };
    const Field fields[] = {
        {"BarHeight1", &CProjOutlines::get_BarHeight1, &CProjOutlines::put_BarHeight1, 50, 1, 150},
        {"BarHeight2", &CProjOutlines::get_BarHeight2, &CProjOutlines::put_BarHeight2, 50, 1, 150},
        {"BarLeft", &CProjOutlines::get_BarLeft, &CProjOutlines::put_BarLeft, 0, 0, 3},
        {"BarRight", &CProjOutlines::get_BarRight, &CProjOutlines::put_BarRight, 0, 0, 3},
        {"DateFormat", &CProjOutlines::get_DateFormat, &CProjOutlines::put_DateFormat, 0, 0, 7},
        {"TextStyle", &CProjOutlines::get_TextStyle, &CProjOutlines::put_TextStyle, 0, 0, 3},
    };
    for (const Field& f : fields) {
        EXPECT_EQ((l.get()->*f.get)(&v), S_OK);
        EXPECT_EQ(v, f.initial) << f.what;
        // Just outside the range on either side: for BarHeight1 these are 0 and 151, for BarLeft
        // -1 and 4. Both are refused, and the read after them shows that the initial value still
        // stands.
        EXPECT_EQ((l.get()->*f.put)(static_cast<SHORT>(f.low - 1)), E_INVALIDARG) << f.what;
        EXPECT_EQ((l.get()->*f.put)(static_cast<SHORT>(f.high + 1)), E_INVALIDARG) << f.what;
        (l.get()->*f.get)(&v);
        EXPECT_EQ(v, f.initial) << f.what;
        EXPECT_EQ((l.get()->*f.put)(f.low), S_OK) << f.what;
        EXPECT_EQ((l.get()->*f.put)(f.high), S_OK) << f.what;
        (l.get()->*f.get)(&v);
        // The last accepted value wins: BarHeight1 took 1 and then 150, so it reads 150.
        EXPECT_EQ(v, f.high) << f.what;
        EXPECT_EQ((l.get()->*f.get)(nullptr), E_INVALIDARG) << f.what;
    }

    // A second list is needed because the loop left the first one at its upper limits, such as
    // date format 7 and text style 3.
    auto fresh = outlines(false);
    EXPECT_EQ(json_text(json_face(fresh.get())), R"({"dateformat":0,"outlines":null,"textstyle":0})");
    EXPECT_EQ(fresh->get_Count(&v), S_OK);
    EXPECT_EQ(v, 0);
    // S_OK from IsDirty means there is something to save: a new list counts as changed before
    // anything is put in it.
    EXPECT_EQ(static_cast<IPersistStreamInit*>(fresh.get())->IsDirty(), S_OK);
    ComPtr<IUnknown> owner;
    // Having no document is no error. The getter and the notice answer S_FALSE, and so does
    // setting a null document; only an object that is not a document is refused with an error.
    EXPECT_EQ(fresh->get_Document(owner.put()), S_FALSE);
    EXPECT_EQ(fresh->NotifyChanged(), S_FALSE);
    EXPECT_EQ(fresh->put_Document(layer_unknown()), E_NOINTERFACE);
    EXPECT_EQ(fresh->put_Document(nullptr), S_FALSE);
}

TEST_F(OutlinesTest, EntriesKeepTheirIdsAndHoldTheirNodes)
{
    auto l = outlines();
    // A layer is not a node, so nothing is added. The ids checked further down confirm it, since
    // the next two entries get 0 and 1.
    EXPECT_EQ(l->Add(n(0), layer_unknown(), bstr("x").get()), E_INVALIDARG);
    EXPECT_EQ(l->Add(n(0), n(1), bstr("第1工区").get()), S_OK);
    EXPECT_EQ(doc->view_mode, 2);
    EXPECT_EQ(l->Add(n(1), n(1), bstr("第2工区").get()), S_OK);
    // Three references to node 1 stand now, the end of the first entry and both ends of the
    // second, yet the answer is 1: it says whether there are references, not how many.
    EXPECT_EQ(referred(1), 1);
    EXPECT_EQ(l->DeleteByIndex(0), S_OK);
    EXPECT_EQ(ids(l.get()), (std::vector<int>{1}));
    EXPECT_EQ(referred(0), 0);
    EXPECT_EQ(referred(1), 1) << "the second entry names the node twice";
    EXPECT_EQ(l->Add(n(2), n(3), nullptr), S_OK);
    // Each id here equals the number of entries held when the entry was added: 0, then 1, and 1
    // again after the deletion left one entry. Ids are not renumbered and can repeat, so they do
    // not identify an entry.
    EXPECT_EQ(ids(l.get()), (std::vector<int>{1, 1}));
    // An index outside the list deletes nothing and still answers S_OK, while the item getters
    // below answer E_INVALIDARG for one.
    EXPECT_EQ(l->DeleteByIndex(5), S_OK);
    EXPECT_EQ(l->DeleteByIndex(-1), S_OK);

    platform::Bstr name;
    EXPECT_EQ(l->get_ItemName(0, name.put()), S_OK);
    EXPECT_EQ(name.view(), u"第2工区");
    EXPECT_EQ(l->get_ItemName(2, name.put()), E_INVALIDARG);
    EXPECT_EQ(l->put_ItemName(1, bstr("A").get()), S_OK);
    ComPtr<IUnknown> node;
    EXPECT_EQ(l->get_ItemEnd(1, node.put()), S_OK);
    EXPECT_EQ(node.get(), n(3));
    EXPECT_EQ(l->get_ItemStart(2, node.put()), E_INVALIDARG);
    // The nodes of an entry are given to Add and cannot be replaced through this setter.
    EXPECT_EQ(l->put_ItemStart(0, n(0)), E_NOTIMPL);

    // Names compare exactly; an empty name is a null one.
    EXPECT_EQ(l->DeleteByName(bstr("第2工区").get()), S_OK);
    EXPECT_EQ(referred(1), 0);
    EXPECT_EQ(l->DeleteByName(bstr("a").get()), S_FALSE);
    EXPECT_EQ(l->DeleteByName(bstr("A").get()), S_OK);
    EXPECT_EQ(l->Add(n(2), n(3), nullptr), S_OK);
    EXPECT_EQ(l->DeleteByName(bstr("").get()), S_OK);
    EXPECT_EQ(referred(2), 0);

    EXPECT_EQ(l->Add(n(0), n(2), nullptr), S_OK);
    // Init(0) keeps the entries, and node 0 stays referred to; Init(1) drops them and gives the
    // references back.
    EXPECT_EQ(l->Init(0), S_OK);
    EXPECT_EQ(referred(0), 1);
    EXPECT_EQ(l->Init(1), S_OK);
    EXPECT_EQ(referred(0), 0);
    // None of the additions, deletions and renames above notified the views; that takes an
    // explicit NotifyChanged.
    EXPECT_EQ(doc->views_notified, 0);
    EXPECT_EQ(l->NotifyChanged(), S_OK);
    EXPECT_EQ(doc->views_notified, 1);
}

TEST_F(OutlinesTest, BarBoxesFallBackToTheDocumentsDefaults)
{
    auto l = outlines();
    // A value other than 0, so that the failing getter can be seen to clear it.
    OLE_COLOR c = 7;
    EXPECT_EQ(l->put_LineColor(0x123456), S_FALSE);
    EXPECT_EQ(l->get_LineColor(&c), E_FAIL);
    EXPECT_EQ(c, 0u);
    ComPtr<IUnknown> box;
    EXPECT_EQ(l->get_DrawAttribute(1, box.put()), S_OK);
    EXPECT_FALSE(box) << "no own box and no defaults";
    // There are two bars, so 0 and 1 are the only valid indexes.
    EXPECT_EQ(l->get_DrawAttribute(2, box.put()), E_INVALIDARG);

    ComPtr<IVeltaDrawAttr> attrs;
    ASSERT_EQ(
        CoCreateInstance(CLSID_VeltaDrawAttr, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaDrawAttr, attrs.put_void()),
        S_OK);
    ASSERT_EQ(attrs->SetFromSystem(nullptr), S_OK);  // the built-in boxes
    doc->draw_attr = ComPtr<IUnknown>(attrs.get());
    // The first bar falls back to box 0 of the document's defaults and the second to box 4. The
    // same object is handed out, not a copy, which is why the pointers are compared.
    for (SHORT n : {0, 1}) {
        IUnknown* lent = nullptr;
        attrs->get_QRects(n == 0 ? 0 : 4, &lent);
        ASSERT_TRUE(lent);
        EXPECT_EQ(l->get_DrawAttribute(n, box.put()), S_OK);
        EXPECT_EQ(box.get(), lent) << n;
    }

    // An own box is a copy of the one given.
    ComPtr<IQRect2> given;
    ASSERT_EQ(CoCreateInstance(CLSID_QRect2, nullptr, CLSCTX_INPROC_SERVER, IID_IQRect2, given.put_void()), S_OK);
    given->put_ForeColor(0x00FF00);
    EXPECT_EQ(l->put_DrawAttribute(0, given.get()), S_OK);
    EXPECT_EQ(l->get_BarFore(&c), S_OK);
    EXPECT_EQ(c, 0x00FF00u);
    // The colour setter works on the list's own copy; the shadow of the box that was passed in
    // must not follow it.
    EXPECT_EQ(l->put_BarShadow(0x0000FF), S_OK);
    OLE_COLOR original = 0;
    given->get_ShadowColor(&original);
    EXPECT_NE(original, 0x0000FFu);
    EXPECT_EQ(l->get_DrawAttribute(0, box.put()), S_OK);
    EXPECT_NE(box.get(), ComPtr<IUnknown>(given.get()).get());
    // An object that is not a box takes the own box away and is no error. The colour getter fails
    // afterwards although the document has default boxes: only DrawAttribute falls back to them.
    EXPECT_EQ(l->put_DrawAttribute(0, layer_unknown()), S_OK);
    EXPECT_EQ(l->get_BarFore(&c), E_FAIL);
}

TEST_F(OutlinesTest, BarColoursAreEditedOnTheStockColourPage)
{
    auto l = outlines(false);
    ComPtr<ISpecifyPropertyPages> pages;
    ASSERT_EQ(l->QueryInterface(IID_ISpecifyPropertyPages, pages.put_void()), S_OK);
    CAUUID got{};
    ASSERT_EQ(pages->GetPages(&got), S_OK);
    ASSERT_EQ(got.cElems, 1u);
    EXPECT_EQ(got.pElems[0], CLSID_StockColorPage);
    // GetPages hands the array over to its caller, who has to free it with CoTaskMemFree.
    CoTaskMemFree(got.pElems);
    ComPtr<IPerPropertyBrowsing> browsing;
    ASSERT_EQ(l->QueryInterface(IID_IPerPropertyBrowsing, browsing.put_void()), S_OK);
    for (DISPID id : {13, 14, 15, 16}) {
        CLSID page{};
        EXPECT_EQ(browsing->MapPropertyToPage(id, &page), S_OK) << id;
        EXPECT_EQ(page, CLSID_StockColorPage);
    }
    CLSID page{};
    // A property other than the four above has no page of its own.
    EXPECT_EQ(browsing->MapPropertyToPage(8, &page), E_INVALIDARG);
}

TEST_F(OutlinesTest, RecordGoldenBytesAndNodesThatLeftTheirLayer)
{
    auto l = outlines();
    l->put_DateFormat(3);
    l->put_TextStyle(2);
    l->Add(n(0), n(3), bstr("工区").get());
    l->Add(n(2), n(1), nullptr);
    // The head takes 12 bytes: a 32-bit 1, the date format 3, the text style 2 and the 32-bit
    // number of entries. Each entry has five 16-bit values, then the length of its name and the
    // name.
    Bytes golden;
    le32(golden, 1);
    le16(golden, 3);
    le16(golden, 2);
    le32(golden, 2);
    for (std::uint16_t v : {0, 0, 0, 1, 0})
        le16(golden, v);  // id 0, layer 0 node 0, layer 1 node 0
    // The name's length is in bytes and includes the closing zero: two characters and the zero, 3
    // x 2 = 6. A null name is a length of 0 with nothing after it.
    le32(golden, 6);
    for (char16_t c : std::u16string(u"工区"))
        le16(golden, c);
    le16(golden, 0);
    for (std::uint16_t v : {1, 0, 2, 0, 1})
        le16(golden, v);  // id 1, layer 0 node 2, layer 0 node 1
    le32(golden, 0);
    EXPECT_EQ(saved(l.get()), golden);

    auto back = outlines();
    auto in = MemStream::make(golden);
    ASSERT_EQ(static_cast<IPersistStreamInit*>(back.get())->Load(in.get()), S_OK);
    EXPECT_EQ(json_text(json_face(back.get())), json_text(json_face(l.get())));
    // The indexes resolve through the document both lists share, so the entry that was read back
    // holds the very same node object.
    EXPECT_EQ(back->entries()[0].end.get(), static_cast<IProjNode*>(nodes[3]));
    EXPECT_EQ(static_cast<IPersistStreamInit*>(back.get())->IsDirty(), S_OK);

    // The end node leaves its layer's list: it is written as no node of that layer and reads
    // back as none; its JSON form does not read back, so a JSON read drops the entry.
    VARIANT v;
    // Only the pointer is filled in and the type stays VT_EMPTY; the node is found by the pointer
    // alone.
    VariantInit(&v);
    v.punkVal = n(1);
    ASSERT_EQ(layer->nodes->Remove(v, 0), S_OK);  // the list's reference passes to the test
    Bytes bytes = saved(l.get());
    // The last entry has no name, so the record ends with its end layer, its end node and a zero
    // length: 2 + 2 + 4 = 8 bytes. Here they are layer 0, node 65535, length 0.
    const Bytes tail(bytes.end() - 8, bytes.end());
    EXPECT_EQ(tail, (Bytes{0, 0, 0xFF, 0xFF, 0, 0, 0, 0}));
    auto reread = outlines();
    in = MemStream::make(bytes);
    ASSERT_EQ(static_cast<IPersistStreamInit*>(reread.get())->Load(in.get()), S_OK);
    ComPtr<IUnknown> end;
    EXPECT_EQ(reread->get_ItemEnd(1, end.put()), S_FALSE);
    EXPECT_FALSE(end);
    const std::string text = json_text(json_face(l.get()));
    EXPECT_EQ(json_face(reread.get())->SetJson(bstr(text).get()), S_OK);
    // The list held two entries before this read. Entry 1 is dropped because its end node does not
    // resolve, and entry 0 stays.
    EXPECT_EQ(ids(reread.get()), (std::vector<int>{0}));

    // Without a layer both indexes are 65535.
    nodes[1]->put_Layer(nullptr);
    bytes = saved(l.get());
    EXPECT_EQ(Bytes(bytes.end() - 8, bytes.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    // The entry still holds node 1, so the list is emptied before the test gives up the reference
    // it got from Remove.
    l->RemoveAll(0);
    n(1)->Release();
}

TEST_F(OutlinesTest, ShortRecordsAndFailingWrites)
{
    auto l = outlines();
    l->Add(n(0), n(3), bstr("工区").get());
    l->Add(n(2), n(1), nullptr);
    const Bytes bytes = saved(l.get());

    // The whole record is 12 + 20 + 14 = 46 bytes. The rooms stop the writing at its first byte,
    // right after the head, inside the first entry's indexes and one byte short of the end.
    for (std::size_t room : {std::size_t{0}, std::size_t{12}, std::size_t{20}, bytes.size() - 1}) {
        auto full = FullStream::make(room);
        EXPECT_EQ(static_cast<IPersistStreamInit*>(l.get())->Save(full.get(), TRUE), STG_E_MEDIUMFULL) << room;
    }
    auto room = FullStream::make(bytes.size());
    // Room for exactly the record is enough, so the failures above come from the missing bytes
    // alone.
    EXPECT_EQ(static_cast<IPersistStreamInit*>(l.get())->Save(room.get(), TRUE), S_OK);
    l->RemoveAll(0);

    // A head that does not read leaves the list as it was; entries that do not read end it.
    auto cut = outlines();
    cut->Add(n(1), n(2), nullptr);
    // Ten bytes end inside the head's 32-bit entry count.
    auto in = MemStream::make(Bytes(bytes.begin(), bytes.begin() + 10));
    EXPECT_TRUE(FAILED(static_cast<IPersistStreamInit*>(cut.get())->Load(in.get())));
    EXPECT_EQ(ids(cut.get()), (std::vector<int>{0}));
    in = MemStream::make(Bytes(bytes.begin(), bytes.end() - 2));
    // The last two bytes are missing, so the second entry breaks off inside its name length. Load
    // still succeeds and keeps the first entry, which replaces the one added above.
    EXPECT_EQ(static_cast<IPersistStreamInit*>(cut.get())->Load(in.get()), S_OK);
    // The old entry and the one read both have id 0, so the ids cannot tell them apart; the
    // references below can.
    EXPECT_EQ(ids(cut.get()), (std::vector<int>{0}));
    EXPECT_EQ(referred(1), 0) << "the entry that was replaced gave its references back";
    EXPECT_EQ(referred(2), 0);
    EXPECT_EQ(referred(3), 1);
}

TEST_F(OutlinesTest, JsonFormAndRequests)
{
    auto l = outlines();
    l->put_DateFormat(5);
    l->Add(n(0), n(3), bstr("工区").get());
    const Json form = Json::parse(json_text(json_face(l.get())));
    EXPECT_TRUE(same_json(form, (Json{{"dateformat", 5u},
                                      {"textstyle", 0u},
                                      {"outlines", Json::array({Json{{"id", 0u},
                                                                     {"name", "工区"},
                                                                     {"start", {{"layer", 0u}, {"node", 0u}}},
                                                                     {"end", {{"layer", 1u}, {"node", 0u}}}}})}})));

    auto back = outlines();
    // `true` posts the form and `false` asks for it. Names must match exactly, case included: both
    // \"outline\" and \"Outlines\" are refused, and only the second request changes the list.
    expect_requests(json_face(back.get()), form.dump(),
                    {
                        {"outline", true, E_FAIL, u"POST処理で定義されていないクラスが指定されました(Velta-X64)"},
                        {"outlines", true, S_OK, u"POST-[outlines]処理が正常に実行されました(Velta-X64)"},
                        {"outlines", false, S_OK, u"GET-[outlines]処理が正常に実行されました(Velta-X64)"},
                        {"Outlines", false, E_FAIL, u"GET処理で定義されていないクラスが指定されました(Velta-X64)"},
                    });
    EXPECT_TRUE(same_json(Json::parse(json_text(json_face(back.get()))), form));
    EXPECT_EQ(referred(3), 1);
    expect_requests(json_face(back.get()), "{\"outlines\": [",
                    {{"outlines", true, E_FAIL, u"POST-[outlines]処理を実行中にエラーが発生しました(Velta-X64)"}});
    // Text that does not parse fails the request before the entries are touched, so the one read
    // earlier is still there.
    EXPECT_EQ(back->entries().size(), 1u);

    // Values are taken as they stand; entries that do not resolve are dropped.
    Json odd = form;
    // The setter refuses anything above 3, but the JSON read does not check the range and stores
    // the 9.
    odd["textstyle"] = 9;
    odd["outlines"].push_back(Json{{"id", 3}, {"name", "x"}, {"start", nullptr}, {"end", nullptr}});
    EXPECT_EQ(json_face(back.get())->SetJson(bstr(odd.dump()).get()), S_OK);
    SHORT style = 0;
    back->get_TextStyle(&style);
    EXPECT_EQ(style, 9);
    EXPECT_EQ(ids(back.get()), (std::vector<int>{0}));
    EXPECT_EQ(referred(0), 1) << "the entry read again replaced the old one";

    // Without a document nothing resolves.
    auto loose = outlines(false);
    // Dropping every entry is still a success, so a caller cannot tell from the result that
    // entries were lost.
    EXPECT_EQ(json_face(loose.get())->SetJson(bstr(form.dump()).get()), S_OK);
    EXPECT_TRUE(loose->entries().empty());
}

}  // namespace
}  // namespace schedra_test
