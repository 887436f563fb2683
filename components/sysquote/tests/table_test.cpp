// The table: order and dirty flag, lookups, ranges, the host link and Clone.
#include "test_util.h"

using namespace sysquote_test;

namespace {

// Anything but S_OK counts as clean, so a failing IsDirty would also read as false.
bool dirty(IQSysquote* t)
{
    return ComPtr<IQSysquote>(t).query<IPersistStreamInit>()->IsDirty() == S_OK;
}

// Starts at -1 so that a getter that writes nothing cannot pass for an empty table.
SHORT count(IQSysquote* t)
{
    SHORT n = -1;
    EXPECT_EQ(t->get_Count(&n), S_OK);
    return n;
}

TEST(Table, AddAndRemoveKeepTheOrderAndMarkTheTable)
{
    auto table = new_table();
    EXPECT_EQ(count(table.get()), 0);
    EXPECT_FALSE(dirty(table.get()));
    auto a = new_item({1}), b = new_item({2}), c = new_item({3});
    for (auto* i : {&a, &b, &c})
        ASSERT_EQ(add(table.get(), *i), S_OK);
    EXPECT_TRUE(dirty(table.get()));

    // COM gives one IUnknown pointer per object, so this equals the pointer that add passed to the
    // table.
    ComPtr<IUnknown> b_unknown;
    b->QueryInterface(IID_IUnknown, b_unknown.put_void());
    // InitNew clears the changed flag but keeps the entries; two of the three are still listed
    // after the Remove.
    table.query<IPersistStreamInit>()->InitNew();
    ASSERT_EQ(table->Remove(b_unknown.get()), S_OK);
    // Remove does not release the reference that add transferred, so it is released by hand here.
    // b and b_unknown hold references of their own, which keep the pointer valid for the second
    // Remove; that one finds nothing and hands nothing back.
    b_unknown->Release();  // the reference the table handed back
    EXPECT_TRUE(dirty(table.get()));
    const auto left = entries_of(table.get());
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(read(left[0].get()).id, 1);
    EXPECT_EQ(read(left[1].get()).id, 3);

    // A pointer that is not listed: S_OK, nothing changes, the flag stays clean.
    table.query<IPersistStreamInit>()->InitNew();
    EXPECT_EQ(table->Remove(b_unknown.get()), S_OK);
    EXPECT_EQ(count(table.get()), 2);
    EXPECT_FALSE(dirty(table.get()));
}

TEST(Table, AddRefusesWhatIsNoEntry)
{
    auto table = new_table();
    EXPECT_EQ(table->Add(nullptr), E_POINTER);
    // A second table serves as a valid COM object that is no entry. A refused Add takes no
    // reference, so the smart pointer still owns its own.
    ComPtr<IUnknown> other;
    ASSERT_EQ(sysquote::CQSysquote::create_instance(nullptr, IID_IUnknown, other.put_void()), S_OK);
    EXPECT_EQ(table->Add(other.get()), E_INVALIDARG);
    EXPECT_EQ(count(table.get()), 0);
    EXPECT_FALSE(dirty(table.get()));
}

TEST(Table, LookupsAnswerTheFirstMatchInListOrder)
{
    // SysID 4 and ID 1 both occur twice, so each lookup has a later match it could wrongly return.
    // The Sys members search by SysID; FindName and the Ext members search by ID.
    auto table = new_table();
    add(table.get(), new_item({1, u"一", u"%s", 4, 1, u"first"}));
    add(table.get(), new_item({2, u"二", u"%s", 4, 0, u"second"}));
    add(table.get(), new_item({1, u"三", u"%s", -8, 1, u"ext"}));
    platform::Bstr s;
    EXPECT_EQ(text(table->get_SysText(4, s.put()), s), u"first");
    EXPECT_EQ(text(table->FindName(1, s.put()), s), u"一") << "the ID lookups find reserved entries too";
    EXPECT_EQ(text(table->get_SysText(-8, s.put()), s), u"ext");
    EXPECT_EQ(table->get_SysText(5, s.put()), E_INVALIDARG);
    EXPECT_EQ(table->put_ExtFormat(9, bstr("x").get()), E_INVALIDARG);

    table.query<IPersistStreamInit>()->InitNew();
    table->put_IsDefault(1);
    table->put_DataClassID(CLSID_QSysquote);
    EXPECT_FALSE(dirty(table.get())) << "IsDefault and DataClassID do not mark the table";
    // The second entry with SysID 4 is already 0, so reading 0 back through the first match shows
    // that the first entry was the one changed.
    EXPECT_EQ(table->put_SysVisible(4, 0), S_OK);
    EXPECT_TRUE(dirty(table.get()));
    LONG v = 1;
    EXPECT_EQ(table->get_SysVisible(4, &v), S_OK);
    EXPECT_EQ(v, 0);
}

TEST(Table, DefaultListRangesAndTexts)
{
    auto table = default_table();
    EXPECT_EQ(count(table.get()), 18);
    SHORT lo = -1, hi = -1;
    EXPECT_EQ(table->GetSystemRange(&lo, &hi), S_OK);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 18);
    EXPECT_EQ(table->GetExtRange(&lo, &hi), S_OK);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    // SysID -8 marks an extension entry. It is the only one in the list, so both ends of the range
    // are its ID, 19; before it was added the range was 0 to 0.
    add(table.get(), new_item({19, u"拡張", u"%s", -8, 1, u"x"}));
    EXPECT_EQ(table->GetExtRange(&lo, &hi), S_OK);
    EXPECT_EQ(lo, 19);
    EXPECT_EQ(hi, 19);

    platform::Bstr s;
    // The same number finds different entries: get_SysText takes 7 as a SysID, get_ExtText takes
    // it as an ID.
    EXPECT_EQ(text(table->get_SysText(7, s.put()), s), u"＆Term");
    EXPECT_EQ(text(table->get_ExtText(7, s.put()), s), u"上記のとおり提出いたします");
    EXPECT_EQ(text(table->get_SysFormat(13, s.put()), s), u"住\u3000所 %s");

    BSTR untouched = reinterpret_cast<BSTR>(0x1);
    // An unknown ID gives FindName's S_FALSE with the output unwritten, whereas get_SysText
    // answers E_INVALIDARG for an unknown SysID.
    EXPECT_EQ(table->FindName(99, &untouched), S_FALSE);
    EXPECT_EQ(untouched, reinterpret_cast<BSTR>(0x1));
}

TEST(Table, EmptyTableRangesAreZero)
{
    auto table = new_table();
    SHORT lo = -1, hi = -1;
    EXPECT_EQ(table->GetSystemRange(&lo, &hi), S_OK);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
}

TEST(Table, HostLinkIsKeptAndLetGo)
{
    auto table = new_table();
    auto host = FakeHost::make();
    EXPECT_EQ(table->SetQSysUnknown(static_cast<IQSysObj*>(host.get())), S_OK);
    ComPtr<IUnknown> got;
    EXPECT_EQ(table->GetQSysUnknown(got.put()), S_OK);
    // Compares object identity, because the pointer handed back may belong to another interface of
    // the host.
    EXPECT_TRUE(platform::same_object(got.get(), static_cast<IQSysObj*>(host.get())));
    EXPECT_EQ(table->SetQSysUnknown(nullptr), S_OK);
    EXPECT_EQ(table->GetQSysUnknown(got.put()), S_OK);
    EXPECT_FALSE(got);
    // An entry lacks the host's interface, so it is refused.
    EXPECT_EQ(table->SetQSysUnknown(new_item({}).get()), E_NOINTERFACE);
}

TEST(Table, CloneOfTheDefaultListHasEqualEntries)
{
    auto table = default_table();
    // Both values differ from those of a new table, which shows what Clone carries over: the class
    // identifier is copied, while IsDefault goes back to 0. The changed flag left by the adds is
    // not copied either.
    table->put_DataClassID(CLSID_SysquoteItem);
    table->put_IsDefault(1);
    ComPtr<IUnknown> copy_unknown;
    ASSERT_EQ(table->Clone(copy_unknown.put()), S_OK);
    auto copy = copy_unknown.query<IQSysquote>();
    ASSERT_TRUE(copy);
    const auto a = entries_of(table.get()), b = entries_of(copy.get());
    ASSERT_EQ(b.size(), 18u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(read(a[i].get()), read(b[i].get()));
        EXPECT_NE(a[i].get(), b[i].get()) << "the clone has entries of its own";
    }
    GUID g{};
    copy->get_DataClassID(&g);
    EXPECT_EQ(g, CLSID_SysquoteItem);
    LONG is_default = -1;
    copy->get_IsDefault(&is_default);
    EXPECT_EQ(is_default, 0);
    EXPECT_FALSE(dirty(copy.get()));
}

TEST(Table, AnswersItsPageAndNotItsFindMembers)
{
    auto table = new_table();
    CAUUID pages{};
    ASSERT_EQ(table.query<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 1u);
    EXPECT_EQ(pages.pElems[0], CLSID_QSysquoteProp);
    // The caller owns the array that GetPages allocates.
    CoTaskMemFree(pages.pElems);
    BSTR untouched = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(table->FindText(bstr("表題").get(), &untouched, &untouched), S_OK);
    EXPECT_EQ(untouched, reinterpret_cast<BSTR>(0x1));
}

}  // namespace
