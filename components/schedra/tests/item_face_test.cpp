// The document as an item tree of layers and a column provider, passed on to its layer list,
// and the item columns kept in step with the texts of the item rows.
#include <presetta/ids.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <rostelstore/irostelcolumn.h>

#include <functional>

#include "item_rows_fixture.h"

namespace schedra_test {
namespace {

// Checks the document's item tree and column faces, and the edits that keep each row's texts in
// step with the item field set. The fixture builds a set of numbered fields, installs it in the
// document and hands it back, so a test sees the same set that the document edits. Row texts are
// read and written directly on the sheet. When columns are removed or inserted, the field at
// position n goes with text n - 1 and position 0 has no text, so four fields go with three texts.
class DocumentItemFaceTest : public ItemRowsFixture {
protected:
    // A column set of fields numbered as given, made the document's.
    ComPtr<IRostelFieldSet> use_fields(std::initializer_list<SHORT> indexes)
    {
        ComPtr<IRostelFieldSet> set;
        EXPECT_EQ(CoCreateInstance(CLSID_RostelFieldSet, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelFieldSet,
                                   set.put_void()),
                  S_OK);
        // Start from an empty set, so that a field's position is its place in the list passed in.
        set->RemoveAll();
        for (SHORT index : indexes) {
            ComPtr<IRostelField> field;
            CoCreateInstance(CLSID_RostelField, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelField, field.put_void());
            // The number is independent of the position: {1, 2, 5} puts number 5 at position 2.
            field->Renumber(index);
            // The ComPtr releases its own reference at the end of each pass; without this extra
            // one the set would keep a pointer to a freed field.
            field.get()->AddRef();  // the set takes a reference over
            set->Add(field.get());
        }
        EXPECT_EQ(doc->put_ItemFieldSetting(set.get()), S_OK);
        return set;
    }
    // The set lends its columns: the answer is borrowed.
    ComPtr<IUnknown> column(IRostelFieldSet* set, SHORT at)
    {
        // A raw pointer rather than put(), which would take over a reference that get_Item does
        // not give and release it once too often.
        IUnknown* c = nullptr;
        set->get_Item(at, &c);
        return ComPtr<IUnknown>(c);
    }
    // Returned by reference, so a test can overwrite a row's texts in place.
    std::vector<std::u16string>& texts(SHORT row) { return sheet().row(row)->texts; }
};

TEST_F(DocumentItemFaceTest, ItemAndColumnFacesPassOnToTheLayerList)
{
    auto bare = schedra::CPlanwork::make();  // never initialised: no layer list
    // The first result and text belong to the initialised document, the second to the bare one.
    // Seeds such as -7 show whether an answer was written: without a list Count leaves -7, while
    // Columns writes 0, though both return S_FALSE.
    struct Case {
        const char* what;
        std::function<HRESULT(IUnknown*, std::string&)> call;  // writes what it answered
        HRESULT with_list, without_list;
        std::string out_with, out_without;
    };
    const auto rostel = [](IUnknown* d) { return ComPtr<IUnknown>(d).query<IRostel>(); };
    const auto columns = [](IUnknown* d) { return ComPtr<IUnknown>(d).query<IRostelColumn>(); };
    const Case cases[] = {
        {"Count", [&](IUnknown* d, std::string& o) { SHORT n = -7; HRESULT hr = rostel(d)->get_Count(&n); o = std::to_string(n); return hr; },
         S_OK, S_FALSE, "2", "-7"},
        {"ChildCount", [&](IUnknown* d, std::string& o) { SHORT n = -7; HRESULT hr = rostel(d)->get_ChildCount(&n); o = std::to_string(n); return hr; },
         S_OK, S_FALSE, "2", "-7"},
        {"Columns", [&](IUnknown* d, std::string& o) { SHORT n = -7; HRESULT hr = columns(d)->get_Columns(&n); o = std::to_string(n); return hr; },
         S_OK, S_FALSE, "8", "0"},
        {"ColWidth", [&](IUnknown* d, std::string& o) { SHORT n = -7; HRESULT hr = columns(d)->get_ColWidth(99, &n); o = std::to_string(n); return hr; },
         E_INVALIDARG, S_FALSE, "50", "50"},
        {"ColName", [&](IUnknown* d, std::string& o) { platform::Bstr n; HRESULT hr = columns(d)->get_ColName(2, n.put()); o = text(n.get()); return hr; },
         S_OK, S_FALSE, "レイヤ名", ""},
        {"IsColVisible", [&](IUnknown* d, std::string& o) { LONG n = 0; HRESULT hr = columns(d)->get_IsColVisible(5, &n); o = std::to_string(n); return hr; },
         S_OK, S_OK, "1", "1"},
        {"ColID", [&](IUnknown* d, std::string& o) { SHORT n = 0; HRESULT hr = columns(d)->get_ColID(6, &n); o = std::to_string(n); return hr; },
         S_OK, S_OK, "6", "6"},
        {"SelfPosition", [&](IUnknown* d, std::string& o) { SHORT p = 5, r = 5; HRESULT hr = rostel(d)->GetSelfPosition(&p, &r); o = std::to_string(p) + "/" + std::to_string(r); return hr; },
         S_OK, S_OK, "0/1", "0/1"},
        {"Next", [&](IUnknown* d, std::string& o) { ComPtr<IUnknown> n; HRESULT hr = rostel(d)->get_Next(n.put()); o = n ? "some" : "none"; return hr; },
         S_FALSE, S_FALSE, "none", "none"},
        {"MoveChild", [&](IUnknown* d, std::string& o) { o = ""; return rostel(d)->MoveChild(); }, S_FALSE, S_FALSE, "", ""},
        {"Parent", [&](IUnknown* d, std::string& o) { ComPtr<IUnknown> p; HRESULT hr = rostel(d)->get_Parent(p.put()); o = p ? "some" : "none"; return hr; },
         S_FALSE, S_FALSE, "none", "none"},
        {"ItemDown", [&](IUnknown* d, std::string& o) { o = ""; return columns(d)->ItemDown(1); }, E_NOTIMPL, E_NOTIMPL, "", ""},
        {"URL", [&](IUnknown* d, std::string& o) { platform::Bstr u; HRESULT hr = rostel(d)->get_URL(u.put()); o = text(u.get()); return hr; },
         E_NOTIMPL, E_NOTIMPL, "", ""},
    };
    for (const auto& c : cases) {
        // Shared by both calls, so every lambda assigns it, even when there is nothing to report;
        // otherwise the bare document could pass on the first one's answer.
        std::string out;
        EXPECT_EQ(c.call(doc.get(), out), c.with_list) << c.what;
        EXPECT_EQ(out, c.out_with) << c.what;
        EXPECT_EQ(c.call(bare->controlling_unknown(), out), c.without_list) << c.what;
        EXPECT_EQ(out, c.out_without) << c.what;
    }
    // The index comes back unchanged even at 12, past the 8 columns counted above.
    EXPECT_EQ(doc.query<IRostelColumn>()->FindIndex(12), 12);
    void* inside = nullptr;
    ASSERT_EQ(doc.query<IRostel>()->_GetInternalPointer(&inside), S_OK);
    EXPECT_EQ(inside, plan());
    // The name is the document's own.
    ASSERT_EQ(doc.query<IRostel>()->put_Name(bstr("工程").get()), S_OK);
    platform::Bstr name;
    // Read back through the document's own face, to show that the name set through the item face
    // lands in the same place.
    doc->get_Name(name.put());
    EXPECT_EQ(text(name.get()), "工程");
}

TEST_F(DocumentItemFaceTest, AnItemSiteIsTheParentAndHearsTheNotices)
{
    ComPtr<IRostel> site;
    ASSERT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, site.put_void()), S_OK);
    EXPECT_EQ(doc.query<IRostel>()->NotifyChanged(1), S_FALSE);  // no site
    doc.query<IObjectWithSite>()->SetSite(site.get());
    ComPtr<IUnknown> parent;
    EXPECT_EQ(doc.query<IRostel>()->get_Parent(parent.put()), S_OK);
    EXPECT_TRUE(same(parent.get(), site.get()));
    const int refreshes = plan()->layout_refreshes();
    // The expected value is asked of the site itself, so the check holds whatever the site
    // answers. The document also lays its sheet out again, hence the count taken beforehand.
    EXPECT_EQ(doc.query<IRostel>()->NotifyChanged(1), site->NotifyChanged(1));  // the site's answer
    EXPECT_GT(plan()->layout_refreshes(), refreshes);
    doc.query<IObjectWithSite>()->SetSite(nullptr);
}

TEST_F(DocumentItemFaceTest, CheckingTheFieldSetPadsTheRowTexts)
{
    EXPECT_EQ(doc->CheckFieldSet(), E_FAIL);  // no field set yet
    auto set = use_fields({1, 2, 5});
    // One row longer and one shorter than the highest field number, 5: the first keeps its seven
    // texts, the second is filled up with empty ones to five. The width follows the highest
    // number, not the count of three fields.
    texts(0) = {u"a", u"b", u"c", u"d", u"e", u"f", u"g"};
    texts(1) = {u"x"};
    ASSERT_EQ(doc->CheckFieldSet(), S_OK);
    EXPECT_EQ(texts(0).size(), 7u);
    EXPECT_EQ(texts(1), (std::vector<std::u16string>{u"x", u"", u"", u"", u""}));
    EXPECT_EQ(texts(7).size(), 5u);
    SHORT index = -1;
    // This field came in as number 5 and now carries its position, yet the rows were widened to 5,
    // the number it had before.
    column(set.get(), 2).query<IRostelField>()->get_Index(&index);
    EXPECT_EQ(index, 2);  // renumbered

    // No row can carry more than 255 texts: nothing changes.
    use_fields({1, 300});
    EXPECT_EQ(doc->CheckFieldSet(), E_FAIL);
    EXPECT_EQ(texts(1).size(), 5u);
}

TEST_F(DocumentItemFaceTest, ColumnsRemovedAndInsertedTakeTheirTextsAlong)
{
    auto set = use_fields({0, 1, 2, 3});
    for (SHORT r = 0; r < kRows; ++r)
        texts(r) = {u"one", u"two", u"three"};
    // Position 0 has no text to take along, so its removal is refused and the rows stay as they
    // are.
    EXPECT_EQ(doc->RemoveItemField(column(set.get(), 0).get()), E_INVALIDARG);
    EXPECT_EQ(texts(3).size(), 3u);
    ComPtr<IRostelField> stranger;
    CoCreateInstance(CLSID_RostelField, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelField, stranger.put_void());
    // A field that is not in the set is no error, just S_FALSE.
    EXPECT_EQ(doc->RemoveItemField(stranger.get()), S_FALSE);

    // Held across the removal, because the same column is inserted again below.
    auto third = column(set.get(), 2);
    // Position 2 goes with text 1, so "two" disappears from each row.
    ASSERT_EQ(doc->RemoveItemField(third.get()), S_OK);
    SHORT count = 0;
    set->get_Count(&count);
    EXPECT_EQ(count, 3);
    for (SHORT r = 0; r < kRows; ++r)
        EXPECT_EQ(texts(r), (std::vector<std::u16string>{u"one", u"three"}));

    // Inserting after position 0 puts the column at position 1 and an empty text at the front of
    // each row; the removed "two" does not come back with its column.
    ASSERT_EQ(doc->InsertAfterItemFieldString(0, third.get()), S_OK);
    set->get_Count(&count);
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(same(column(set.get(), 1).get(), third.get()));
    for (SHORT r = 0; r < kRows; ++r)
        EXPECT_EQ(texts(r), (std::vector<std::u16string>{u"", u"one", u"three"}));
    EXPECT_EQ(doc->InsertAfterItemFieldString(-1, third.get()), E_INVALIDARG);

    // One full row is enough to refuse the insertion, as it would need 256 texts. Row 0 comes
    // before row 4 and still has three texts afterwards, so a refusal must not leave earlier rows
    // widened or the set grown.
    texts(4).assign(255, u"t");
    ComPtr<IRostelField> more;
    CoCreateInstance(CLSID_RostelField, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelField, more.put_void());
    EXPECT_EQ(doc->InsertAfterItemFieldString(1, more.get()), E_FAIL);
    set->get_Count(&count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(texts(0).size(), 3u);
}

}  // namespace
}  // namespace schedra_test
