// Resource and progress items over the elements of a list control's document: attribute reads
// with and without a node, cell texts, the answers every item gives, parents and children, the
// number format, and the progress operations of the control.
#include <array>
#include <vector>

#include "test_util.h"

using namespace glossar_test;

namespace {

// An S_OK here does not prove that an item was found: FindIndex also answers S_OK, with a null
// pointer, for an index past the end. Callers therefore stay within 0 to 2, the three items of the
// sample text.
ComPtr<IUnknown> item_at(IRDOMCtl* control, SHORT index)
{
    ComPtr<IUnknown> item;
    EXPECT_EQ(face<IRostel>(control)->FindIndex(index, item.put()), S_OK);
    return item;
}

// The expected result is checked inside the callback, so a call made only to see a column refused
// can ignore the returned text.
std::u16string cell(IUnknown* item, SHORT column, HRESULT expected = S_OK)
{
    return bstr_answer([&](BSTR* out) { EXPECT_EQ(face<IRostelColumn>(item)->get_ColName(column, out), expected); });
}

}  // namespace

// Compares three resource items: one with its attributes filled in, one lacking some of them, and
// one created directly and never given a node.
TEST(ResourceItems, ReadTheirElementOrAnswerTheirDefaultsWithoutOne)
{
    auto control = new_control();
    put_xml(control.get(), sample_xml());
    auto scaffold = face<IRDOMItem>(item_at(control.get(), 0).get());
    auto bare = face<IRDOMItem>(item_at(control.get(), 1).get());
    ComPtr<IRDOMItem> none;
    ASSERT_EQ(glossar::CRDOMItem::create_instance(nullptr, IID_IRDOMItem, none.put_void()), S_OK);

    struct Reads {
        SHORT id;
        std::u16string name;
        double price, volume, money;
        SHORT term;
        LONG flag;
    };
    // The getters' results are not checked here. Because the struct starts zeroed, a zero in it
    // may mean that a getter wrote 0 or that it wrote nothing; only the nonzero expectations prove
    // a write.
    auto read = [](IRDOMItem* item) {
        Reads r{};
        item->get_r_id(&r.id);
        r.name = bstr_answer([&](BSTR* out) { item->get_r_name(out); });
        item->get_r_price(&r.price);
        item->get_r_volume(&r.volume);
        item->get_r_money(&r.money);
        item->get_r_term(&r.term);
        item->get_r_flag(&r.flag);
        return r;
    };
    const Reads a = read(scaffold.get()), b = read(bare.get()), n = read(none.get());
    EXPECT_EQ(a.id, 1);
    EXPECT_EQ(a.name, u"足場");
    // Agrees with the price and volume cells below: 1500 times 2.5 is 3750.
    EXPECT_DOUBLE_EQ(a.money, 3750.0);
    EXPECT_EQ(a.term, 10);
    EXPECT_EQ(a.flag, 1);
    // No price attribute reads 0; only the exact text "true" is on.
    EXPECT_DOUBLE_EQ(b.price, 0.0);
    EXPECT_DOUBLE_EQ(b.volume, 3.0);
    EXPECT_EQ(b.flag, 0);
    // The id is the one field read here whose default is not zero or empty, so -1 marks an item
    // without an element.
    EXPECT_EQ(n.id, -1);
    EXPECT_EQ(n.name, u"");
    EXPECT_DOUBLE_EQ(n.price, 0.0);
    EXPECT_EQ(n.term, 0);
    EXPECT_EQ(n.flag, 0);

    // Puts change nothing.
    EXPECT_EQ(scaffold->put_r_name(platform::Bstr(u"x").get()), S_OK);
    EXPECT_EQ(scaffold->put_r_price(9.0), S_OK);
    // Reads through the getter again, since the S_OK from the puts says nothing about whether the
    // element changed.
    EXPECT_EQ(read(scaffold.get()).name, u"足場");

    // One text per column, in column order. The price and money are grouped without decimals, the
    // volume keeps two, and column 8 words the flag: 1 gives 日割 here, while the bare item's 0
    // gives 全日.
    const std::array<std::u16string, 10> expected = {u"1",  u"足場", u"1,500", u"2.50", u"㎡",
                                                     u"日", u"3,750", u"10",   u"日割", u"外部"};
    for (SHORT c = 0; c < 10; ++c)
        EXPECT_EQ(cell(scaffold.get(), c), expected[static_cast<std::size_t>(c)]) << c;
    // A missing price shows as the number 0, not as a blank cell.
    EXPECT_EQ(cell(bare.get(), 2), u"0");
    EXPECT_EQ(cell(bare.get(), 8), u"全日");
    // Columns run from 0 to 9, so 10 is the first index refused.
    cell(scaffold.get(), 10, E_INVALIDARG);

    // The progress entry is the third item: as a progress item it shows its three cells.
    auto entry_node = face<IRDOMItem>(item_at(control.get(), 2).get());
    // The element is taken from the resource item and handed to a progress item, so both classes
    // read the same node.
    ComPtr<IUnknown> node;
    entry_node->get_DOMNode(node.put());
    ComPtr<IProgressItem> progress;
    ASSERT_EQ(glossar::CProgressItem::create_instance(nullptr, IID_IProgressItem, progress.put_void()), S_OK);
    ASSERT_EQ(progress->put_DOMNode(node.get()), S_OK);
    EXPECT_EQ(cell(progress.get(), 0), u"1");
    EXPECT_EQ(cell(progress.get(), 1), u"4");
    EXPECT_EQ(cell(progress.get(), 2), u"30%");
    cell(progress.get(), 3, E_INVALIDARG);
    SHORT id = 0;
    LONG pos = 0;
    progress->get_p_id(&id);
    progress->get_x_id(&pos);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(pos, 4);
    // The variables still hold 1 and 4 from the reads above, so finding -1 proves that the getters
    // write their default when there is no node.
    ComPtr<IProgressItem> empty;
    glossar::CProgressItem::create_instance(nullptr, IID_IProgressItem, empty.put_void());
    empty->get_p_id(&id);
    empty->get_x_id(&pos);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(pos, -1);
}

TEST(ResourceItems, EveryClassGivesTheSharedItemAnswers)
{
    auto control = new_control();
    put_xml(control.get(), sample_xml());
    ComPtr<IUnknown> resource = item_at(control.get(), 0);
    ComPtr<IProgressItem> progress;
    glossar::CProgressItem::create_instance(nullptr, IID_IProgressItem, progress.put_void());
    // The order matters to the checks after the loop: 0 is a resource with a node and a control, 1
    // a progress item with neither, 2 the control itself.
    const std::vector<ComPtr<IRostel>> items = {face<IRostel>(resource.get()), face<IRostel>(progress.get()),
                                                face<IRostel>(control.get())};
    for (std::size_t i = 0; i < items.size(); ++i) {
        IRostel* r = items[i].get();
        ComPtr<IUnknown> unk;
        ComPtr<IDispatch> disp;
        BSTR text = nullptr;
        // Starting at -9, a value none of the answers uses, exposes a getter that reports S_OK
        // without writing.
        SHORT s = -9, range = -9;
        LONG l = -9;
        EXPECT_EQ(r->get_URL(&text), S_OK) << i;
        EXPECT_EQ(platform::bstr_view(text), u"") << i;
        SysFreeString(text);
        EXPECT_EQ(r->get_ObjectEx(disp.put()), S_OK) << i;
        EXPECT_EQ(r->get_Next(unk.put()), E_NOTIMPL) << i;
        EXPECT_EQ(r->get_ChildNext(nullptr, unk.put()), E_INVALIDARG) << i;
        EXPECT_EQ(r->get_NextEx(unk.put()), S_FALSE) << i;
        EXPECT_EQ(r->GetSelfPosition(&s, &range), S_OK) << i;
        EXPECT_EQ(s, 0);
        EXPECT_EQ(range, 1);
        EXPECT_EQ(r->get_ShowChildren(&l), S_OK);
        EXPECT_EQ(l, 1);
        EXPECT_EQ(r->get_EditMode(&s), S_OK);
        EXPECT_EQ(s, 0);
        EXPECT_EQ(r->InsertHead(nullptr), S_FALSE) << i;
        EXPECT_EQ(r->DeleteSelf(1), S_FALSE) << i;
        EXPECT_EQ(r->Add(nullptr), E_NOTIMPL) << i;
        EXPECT_EQ(r->RemoveAll(), E_NOTIMPL) << i;
        EXPECT_EQ(r->put_Sysquote(nullptr), E_NOTIMPL) << i;
        void* self = nullptr;
        EXPECT_EQ(r->_GetInternalPointer(&self), S_OK);
        EXPECT_NE(self, nullptr);
    }
    // Names, and the parent chain: a resource right under the data root has the control's parent,
    // which is the control itself.
    EXPECT_EQ(bstr_answer([&](BSTR* out) { items[0]->get_Name(out); }), u"足場");
    EXPECT_EQ(bstr_answer([&](BSTR* out) { items[1]->get_Name(out); }), u"進捗率");
    EXPECT_EQ(bstr_answer([&](BSTR* out) { items[2]->get_Name(out); }), u"割付リソース");
    ComPtr<IUnknown> parent;
    ASSERT_EQ(items[0]->get_Parent(parent.put()), S_OK);
    // Both sides are IUnknown pointers, because COM promises one fixed pointer per object only for
    // that interface.
    EXPECT_EQ(parent.get(), face<IUnknown>(control.get()).get());
    // From here the classes differ, which keeps these calls out of the loop: the control answers
    // S_FALSE to a new name where the resource item answers S_OK.
    EXPECT_EQ(items[2]->put_Name(nullptr), S_FALSE);
    EXPECT_EQ(items[0]->put_Name(nullptr), S_OK);
    EXPECT_EQ(items[2]->put_Parent(nullptr), E_NOTIMPL);
    EXPECT_EQ(items[1]->put_Parent(nullptr), S_FALSE);  // no root
    EXPECT_EQ(items[1]->ShowProperty(nullptr), S_FALSE);
}

TEST(ResourceItems, TheNumberFormatRoundsAtItsDigitAndGroupsThousands)
{
    struct Case {
        double value;
        int decimals;
        const char16_t* text;
    };
    // Halves round away from zero: 1234.5 gives 1,235, where rounding to even would give 1,234.
    // 999.5 carries into a new group, and the minus sign stays outside the grouping. Four decimals
    // are accepted, while five give an empty text.
    const Case cases[] = {
        {1234.5, 0, u"1,235"}, {2.345, 2, u"2.35"},       {-1234567, 0, u"-1,234,567"}, {1500, 0, u"1,500"},
        {2.5, 2, u"2.50"},     {999.5, 0, u"1,000"},      {0, 0, u"0"},                 {12.3456, 4, u"12.3456"},
        {1.0, 5, u""},         {1234567.891, 1, u"1,234,567.9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(glossar::FormatAmount(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
}

// The position is the key: repeating 10 with ratio 50 adds nothing, and 10 with 80 rewrites the
// ratio of the same entry, which keeps progID 1.
TEST(ResourceItems, ProgressEntriesAreKeptOnePerPosition)
{
    auto control = new_control();
    EXPECT_EQ(control->AddProgressItem(10, 50), S_OK);
    EXPECT_EQ(control->AddProgressItem(10, 50), S_OK);
    EXPECT_EQ(control->AddProgressItem(10, 80), S_OK);
    EXPECT_NE(xml_of(control.get()).find(u"<pm:Progress progID=\"1\" pos=\"10\" ratio=\"80\"/>"), std::u16string::npos);
    EXPECT_EQ(xml_of(control.get()).find(u"progID=\"2\""), std::u16string::npos);

    // Each call below has just one argument out of range, so each refusal tests a single bound.
    // The text is compared afterwards to show that nothing was written first.
    const std::u16string before = xml_of(control.get());
    EXPECT_EQ(control->AddProgressItem(0, 101), E_INVALIDARG);
    EXPECT_EQ(control->AddProgressItem(32001, 0), E_INVALIDARG);
    EXPECT_EQ(control->AddProgressItem(-1, 0), E_INVALIDARG);
    EXPECT_EQ(control->AddProgressItem(0, -1), E_INVALIDARG);
    EXPECT_EQ(xml_of(control.get()), before);

    SHORT ratio = 0;
    EXPECT_EQ(control->GetProgressRatio(10, &ratio), S_OK);
    EXPECT_EQ(ratio, 80);
    EXPECT_EQ(control->GetProgressRatio(11, &ratio), S_OK);
    // A position without an entry is still S_OK; -1 lies outside the accepted ratios, so it cannot
    // be confused with a stored 0.
    EXPECT_EQ(ratio, -1);

    // Entries at 2, 5 and 7 over five bytes mark only byte 2.
    auto segments = new_control();
    for (LONG pos : {2, 5, 7})
        segments->AddProgressItem(pos, 10);
    // The array is longer than the length passed, so its last three bytes reveal a write past the
    // end. Position 5 equals the length and is the first one outside; 7 would still land in the
    // array.
    std::array<BYTE, 8> buffer{};
    EXPECT_EQ(segments->SetProgressSegment(buffer.data(), 5), S_OK);
    EXPECT_EQ(buffer, (std::array<BYTE, 8>{0, 0, 1, 0, 0, 0, 0, 0}));
    // The counter belongs to the control: a second entry gets the next number.
    EXPECT_NE(xml_of(segments.get()).find(u"progID=\"3\" pos=\"7\""), std::u16string::npos);
}
