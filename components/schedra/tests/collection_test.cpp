// The collection template over a small member class: the collection stream, the enumerator and
// its shared position, membership and the modified flag, and the JSON list.
#include <random>
#include <vector>

#include "act_sort_key.h"
#include "test_util.h"

namespace schedra_test {
namespace {

// The helpers cast to IPersistStreamInit to choose the stream form of persistence, and go through
// memory streams so that tests can compare exact bytes.
class CollectionTest : public SchedraTest {
protected:
    // A list of members with these values.
    ComPtr<TestList> list_of(std::initializer_list<SHORT> values)
    {
        auto list = TestList::make();
        // Add takes over the reference that new_member returns, so nothing is released here.
        for (SHORT v : values)
            EXPECT_EQ(list->Add(new_member(v)), S_OK);
        return list;
    }
    // With clear left at TRUE, saving also resets the modified flag, which the round trip test
    // relies on.
    static Bytes saved(TestList* list, BOOL clear = TRUE)
    {
        auto out = MemStream::make();
        EXPECT_EQ(static_cast<IPersistStreamInit*>(list)->Save(out.get(), clear), S_OK);
        return out->data();
    }
    // Hands back the result unchecked, because some tests feed it streams that must be refused.
    static HRESULT load(TestList* list, const Bytes& bytes)
    {
        auto in = MemStream::make(bytes);
        return static_cast<IPersistStreamInit*>(list)->Load(in.get());
    }
};

TEST_F(CollectionTest, AnEmptyCollectionIsSixZeroBytes)
{
    auto list = TestList::make();
    // The six bytes are two 16-bit versions and a 16-bit member count, all little-endian; the
    // member records follow them.
    EXPECT_EQ(saved(list.get()), Bytes(6, 0));
    EXPECT_EQ(load(list.get(), Bytes(6, 0)), S_OK);
    EXPECT_TRUE(list->members().empty());
    EXPECT_EQ(json_text(list->controlling_unknown()), "[]");
    EXPECT_EQ(static_cast<IPersistStreamInit*>(list.get())->IsDirty(), S_FALSE);
    VARIANT v;
    ULONG fetched = 9;
    EXPECT_EQ(list->Next(1, &v, &fetched), S_FALSE);
    // Neither the starting position nor the one after Reset has anything to give in an empty list.
    list->Reset();
    EXPECT_EQ(list->Next(1, &v, &fetched), S_FALSE);
}

TEST_F(CollectionTest, StreamRoundTripResetsTheVersionsAndLeavesItClean)
{
    auto list = list_of({3, 0x1234});
    EXPECT_EQ(static_cast<IPersistStreamInit*>(list.get())->IsDirty(), S_OK);
    // Two zero versions, the count 2, then one 16-bit value per member: 3 as 03 00 and 0x1234 as
    // 34 12.
    EXPECT_EQ(saved(list.get()), (Bytes{0, 0, 0, 0, 2, 0, 3, 0, 0x34, 0x12}));
    EXPECT_EQ(static_cast<IPersistStreamInit*>(list.get())->IsDirty(), S_FALSE);

    // Begins with a member of its own so that the load has something to replace. The stream
    // carries versions 7 and 8, which must not survive loading.
    auto back = list_of({9});
    ASSERT_EQ(load(back.get(), Bytes{7, 0, 8, 0, 2, 0, 3, 0, 0x34, 0x12}), S_OK);
    EXPECT_EQ(values_of(*back), (std::vector<int>{3, 0x1234}));
    SHORT doc = -1, obj = -1;
    back->get_DocVersion(&doc);
    back->get_ObjVersion(&obj);
    EXPECT_EQ(doc, 0);
    EXPECT_EQ(obj, 0);
    EXPECT_EQ(static_cast<IPersistStreamInit*>(back.get())->IsDirty(), S_FALSE);
    // Two members belong to list and two to back; a fifth would be the 9 that was replaced.
    EXPECT_EQ(TestMember::alive, 4) << "the member the load replaced was let go";

    // A member's own change makes the collection dirty; InitNew cleans every member.
    ComPtr<ITestMember> first;
    back->members()[0]->QueryInterface(IID_ITestMember, first.put_void());
    // The change goes straight to the member, so the collection can only learn of it by asking its
    // members when IsDirty is called.
    first->put_Value(4);
    EXPECT_EQ(static_cast<IPersistStreamInit*>(back.get())->IsDirty(), S_OK);
    static_cast<IPersistStreamInit*>(back.get())->InitNew();
    EXPECT_EQ(static_cast<IPersistStreamInit*>(back.get())->IsDirty(), S_FALSE);
    EXPECT_EQ(first.query<IPersistStreamInit>()->IsDirty(), S_FALSE);
}

TEST_F(CollectionTest, RefusedStreamsLeaveTheCollectionAsItWas)
{
    // 0x8000 and 0xFFFF do not fit a positive signed 16-bit count. In the third and fourth cases
    // the record for 5 is sound and the trouble comes after it, so members already made must be
    // let go again. The last header has five of its six bytes.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"a count of 32768", {0, 0, 0, 0, 0x00, 0x80}},
        {"a count of 65535", {0, 0, 0, 0, 0xFF, 0xFF, 1, 0}},
        {"a member refuses its record", {0, 0, 0, 0, 2, 0, 5, 0, 0x77, 0x77}},
        {"the records end early", {0, 0, 0, 0, 3, 0, 5, 0, 6, 0}},
        {"the header ends early", {0, 0, 0, 0, 1}},
    };
    auto list = list_of({1, 2});
    // Counted once the list is filled, so any member left over from a refused load shows up as a
    // higher number.
    const int alive = TestMember::alive;
    for (const Case& c : cases) {
        EXPECT_TRUE(FAILED(load(list.get(), c.bytes))) << c.what;
        EXPECT_EQ(values_of(*list), (std::vector<int>{1, 2})) << c.what;
        EXPECT_EQ(TestMember::alive, alive) << c.what << ": the members made for it were let go";
    }
}

TEST_F(CollectionTest, AddStopsAtTheLargestSignedCount)
{
    auto list = TestList::make();
    // Null entries count towards the limit as well, which lets the test reach 32767 without making
    // that many objects.
    for (std::size_t i = 0; i < schedra::kMaxMembers; ++i)
        ASSERT_EQ(list->Add(nullptr), S_OK);
    EXPECT_EQ(list->Add(nullptr), E_OUTOFMEMORY);
    SHORT count = 0;
    list->get_Count(&count);
    EXPECT_EQ(count, 32767);
    // Null entries are kept, answered as null and write nothing.
    ComPtr<IDispatch> item;
    EXPECT_EQ(list->Item(5, item.put()), S_OK);
    EXPECT_FALSE(item);
    // FF 7F is 32767 in little-endian order: the count includes the null entries although no
    // record follows for them.
    EXPECT_EQ(saved(list.get()), (Bytes{0, 0, 0, 0, 0xFF, 0x7F}));
}

TEST_F(CollectionTest, EnumeratorHandsOutBorrowedPointersFromOneSharedPosition)
{
    auto list = list_of({1, 2});
    list->Add(nullptr);  // skipped by Next
    list->Add(new_member(3));
    ComPtr<IUnknown> a, b;
    ASSERT_EQ(list->get__NewEnum(a.put()), S_OK);
    ASSERT_EQ(list->get__NewEnum(b.put()), S_OK);
    auto ea = a.query<IEnumVARIANT>();
    auto eb = b.query<IEnumVARIANT>();
    ASSERT_TRUE(platform::same_object(ea.get(), eb.get())) << "one enumerator per collection";

    VARIANT got[3];
    for (auto& v : got) {
        VariantInit(&v);
        // Next stores the bare pointer without setting the type or adding a reference. The caller
        // must therefore not release what it gets; the untouched VT_I4 shows that the type was
        // left alone.
        v.vt = VT_I4;  // left as the caller set it
    }
    ULONG fetched = 0;
    EXPECT_EQ(ea->Next(2, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(got[0].punkVal, list->members()[0]);
    EXPECT_EQ(got[0].vt, VT_I4);
    // The second user continues where the first stopped, past the null entry.
    EXPECT_EQ(eb->Next(3, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(got[0].punkVal, list->members()[3]);
    EXPECT_EQ(ea->Next(1, got, nullptr), S_FALSE);

    EXPECT_EQ(ea->Reset(), S_OK);
    EXPECT_EQ(ea->Next(1, nullptr, nullptr), E_POINTER);
    // The count pointer may be left out when one member is asked for, but not for two, since the
    // caller could not tell how many arrived.
    EXPECT_EQ(ea->Next(2, got, nullptr), E_POINTER);
    EXPECT_EQ(ea->Skip(0), S_OK);
    // The refused calls did not move the position, so skipping one from the start leads to the
    // member at index 1.
    EXPECT_EQ(ea->Skip(1), S_OK);
    EXPECT_EQ(ea->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(got[0].punkVal, list->members()[1]);
    // Two entries remain after that member, so skipping five stops at the end and the next call
    // finds nothing.
    EXPECT_EQ(ea->Skip(5), S_FALSE) << "past the end stops there";
    EXPECT_EQ(ea->Next(1, got, &fetched), S_FALSE);
}

TEST_F(CollectionTest, MembershipAndTheModifiedFlag)
{
    auto list = list_of({1, 2, 3});
    auto* persist = static_cast<IPersistStreamInit*>(list.get());
    // InitNew serves here to clear the modified flag; the members stay in the list, as the lookups
    // below need.
    persist->InitNew();
    auto stranger = member(9);
    // A refused removal must not mark the list as modified.
    EXPECT_EQ(list->Remove(pointer_variant(stranger->controlling_unknown()), TRUE), E_INVALIDARG);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    SHORT index = 0;
    EXPECT_EQ(list->FindIndex(stranger->controlling_unknown(), &index), E_INVALIDARG);
    // The index is overwritten with -1 on failure and does not keep the 0 it came in with.
    EXPECT_EQ(index, -1);

    IUnknown* second = list->members()[1];
    EXPECT_EQ(list->FindIndex(second, &index), S_OK);
    EXPECT_EQ(index, 1);
    ComPtr<IDispatch> item;
    EXPECT_EQ(list->Item(3, item.put()), E_INVALIDARG);
    EXPECT_EQ(list->Item(-1, item.put()), E_INVALIDARG);
    EXPECT_EQ(list->Item(1, item.put()), S_OK);
    EXPECT_TRUE(platform::same_object(item.get(), second));
    // This reference would keep the member alive after its removal, and the count below would not
    // drop.
    item.reset();

    const int alive = TestMember::alive;
    EXPECT_EQ(list->Remove(pointer_variant(second), TRUE), S_OK);
    EXPECT_EQ(TestMember::alive, alive - 1) << "released";
    EXPECT_EQ(persist->IsDirty(), S_OK);
    persist->InitNew();

    // Without release the caller takes the member over.
    IUnknown* first = list->members()[0];
    // The list forgets the entry but keeps its hands off the reference, so the count of living
    // members stays put until the Release below.
    EXPECT_EQ(list->Remove(pointer_variant(first), FALSE), S_OK);
    EXPECT_EQ(TestMember::alive, alive - 1);
    first->Release();
    // The removal set the flag again; it has to be clear before RemoveAll for the check on it to
    // mean anything.
    persist->InitNew();

    EXPECT_EQ(list->RemoveAll(TRUE), S_OK);
    EXPECT_TRUE(list->members().empty());
    EXPECT_EQ(persist->IsDirty(), S_FALSE) << "RemoveAll leaves the flag as it was";
    // One member went with the releasing Remove, one with the caller's Release and the last with
    // RemoveAll.
    EXPECT_EQ(TestMember::alive, alive - 3);
}

TEST_F(CollectionTest, PositionsInLongListsFollowAddsAndRemoves)
{
    std::vector<SHORT> values(100);
    for (SHORT i = 0; i < 100; ++i)
        values[static_cast<std::size_t>(i)] = i;
    auto list = TestList::make();
    for (SHORT v : values)
        list->Add(new_member(v));
    // Turns a failed lookup into -1, so that found and missing members can be checked in the same
    // way.
    const auto index_of = [&](IUnknown* m) {
        SHORT at = 0;
        return SUCCEEDED(list->FindIndex(m, &at)) ? at : SHORT{-1};
    };
    IUnknown* seventy = list->members()[70];
    EXPECT_EQ(index_of(seventy), 70);
    IUnknown* tenth = list->members()[10];
    // Taking out index 10 moves everything behind it down by one, so the member at 70 must now be
    // found at 69.
    list->Remove(pointer_variant(tenth), TRUE);
    EXPECT_EQ(index_of(seventy), 69);
    // A pointer listed twice is found at its first place; a new one at the end.
    seventy->AddRef();
    list->Add(seventy);
    EXPECT_EQ(index_of(seventy), 69);
    IUnknown* added = new_member(500);
    list->Add(added);
    // 99 members were left after the removal, the repeated pointer took index 99, and this one
    // follows at 100.
    EXPECT_EQ(index_of(added), 100);
    // Removal takes the first of the two entries, at 69. The second slides from 99 to 98 and
    // becomes the place where the pointer is found.
    list->Remove(pointer_variant(seventy), TRUE);
    EXPECT_EQ(index_of(seventy), 98);  // its second entry, moved up by one
    list->RemoveAll(TRUE);
    EXPECT_EQ(index_of(added), -1);
}

TEST_F(CollectionTest, JsonListsFromArraysObjectsAndNull)
{
    struct Case {
        const char* json;
        std::vector<int> values;
    } cases[] = {
        {R"([{"v":1},{"v":2}])", {1, 2}},
        {R"({"a":{"v":5},"b":{"v":6}})", {5, 6}},
        {"7", {0}},  // a single value makes one member
        {"null", {}},
        {"[]", {}},
    };
    for (const Case& c : cases) {
        // The 8 must be gone in every case, including null and the empty array: SetJson replaces
        // the members and does not append.
        auto list = list_of({8});
        EXPECT_EQ(list->SetJson(bstr(c.json).get()), S_OK) << c.json;
        EXPECT_EQ(values_of(*list), c.values) << c.json;
    }
    auto list = list_of({1, 2});
    EXPECT_EQ(json_text(list->controlling_unknown()), R"([{"v":1},{"v":2}])");
    list->Add(nullptr);
    // A null entry appears in the JSON text, whereas the stream form writes no record for it.
    EXPECT_EQ(json_text(list->controlling_unknown()), R"([{"v":1},{"v":2},null])");
}

TEST_F(CollectionTest, RefusedJsonLeavesTheCollectionAsItWas)
{
    auto list = list_of({1, 2});
    const int alive = TestMember::alive;
    // In the first text the member for 3 can be made before -1 is refused. The steady count of
    // living members shows that it is released, and the old list stays whole.
    for (const char* json : {R"([{"v":3},{"v":-1}])", "[{", ""}) {
        EXPECT_EQ(list->SetJson(bstr(json).get()), E_FAIL) << json;
        EXPECT_EQ(values_of(*list), (std::vector<int>{1, 2})) << json;
        EXPECT_EQ(TestMember::alive, alive) << json;
    }
}

TEST_F(CollectionTest, CloneIsADeepCopyThroughTheStorageForm)
{
    auto list = list_of({4, 5});
    // The counter is static and shared by all lists, so it is cleared before the one clone that is
    // counted.
    TestList::hooked = 0;
    ComPtr<IEnumVARIANT> copy;
    ASSERT_EQ(list->Clone(copy.put()), S_OK);
    EXPECT_EQ(TestList::hooked, 1);
    VARIANT v;
    EXPECT_EQ(copy->Next(1, &v, nullptr), S_FALSE) << "a copy starts at the end";
    // Whoever receives a clone has to call Reset before reading it from the start.
    copy->Reset();
    ASSERT_EQ(copy->Next(1, &v, nullptr), S_OK);
    EXPECT_NE(v.punkVal, list->members()[0]);
    EXPECT_EQ(json_text(copy.get()), R"([{"v":4},{"v":5}])");
}

TEST_F(CollectionTest, SortedEnumerationWalksTheSnapshotTakenAtReset)
{
    // The sort keys start with the tens and units of these values: 21 gives (2,1), 12 gives (1,2)
    // and 5 gives (0,5).
    auto list = list_of({21, 5, 12, 5, 3});
    list->Add(nullptr);
    // The mode must be set before the enumerator is fetched, because that is when the sorted
    // snapshot is taken.
    list->set_sort_mode(1);
    const auto& m = list->members();
    ComPtr<IUnknown> unk;
    ASSERT_EQ(list->get__NewEnum(unk.put()), S_OK);  // resets, and so sorts
    std::vector<IUnknown*> order;
    VARIANT v;
    while (list->Next(1, &v, nullptr) == S_OK)
        order.push_back(v.punkVal);
    // Keys (0,3) (0,5) (0,5) (1,2) (2,1); of the equal pair the later member comes first; the
    // null entry sorts first and is passed over.
    EXPECT_EQ(order, (std::vector<IUnknown*>{m[4], m[3], m[1], m[2], m[0]}));

    // A member added later joins at the next Reset; Skip moves in the sorted order.
    list->Add(new_member(1));
    list->Reset();
    // Skip counts the null entry as a place, although Next would pass over it without returning
    // it.
    EXPECT_EQ(list->Skip(1), S_OK);  // past the null entry
    ASSERT_EQ(list->Next(1, &v, nullptr), S_OK);
    EXPECT_EQ(v.punkVal, list->members()[6]);
    // Removing a member takes it out of the snapshot too.
    EXPECT_EQ(list->Remove(pointer_variant(m[4]), TRUE), S_OK);
    ASSERT_EQ(list->Next(1, &v, nullptr), S_OK);
    EXPECT_EQ(v.punkVal, list->members()[3]);
}

TEST(ActSortKey, LaterRecordsGoBeforeEqualOnes)
{
    std::vector<schedra::ActSortKey> sorted;
    // Small numbers used as identities; the pointers are compared and never followed.
    IUnknown* const ids[] = {reinterpret_cast<IUnknown*>(1), reinterpret_cast<IUnknown*>(2),
                             reinterpret_cast<IUnknown*>(3), reinterpret_cast<IUnknown*>(4),
                             reinterpret_cast<IUnknown*>(5)};
    // The order grows as 1, then 2 1, then 3 2 1, then 3 2 1 4, and at last 5 3 2 1 4. The fourth
    // record differs from the first two in its last key alone, which is enough to place it behind
    // them.
    schedra::InsertActSortKey(sorted, {{1, 1, 5, 9, 0}, ids[0]});
    schedra::InsertActSortKey(sorted, {{1, 1, 5, 9, 0}, ids[1]});  // equal: goes first
    schedra::InsertActSortKey(sorted, {{0, 3, 0, 0, 0}, ids[2]});  // a lower row first
    schedra::InsertActSortKey(sorted, {{1, 1, 5, 9, 1}, ids[3]});  // the last key decides
    schedra::InsertActSortKey(sorted, {{-1, -1, -1, -1, -1}, ids[4]});  // a null entry sorts first
    std::vector<IUnknown*> order;
    for (const auto& k : sorted)
        order.push_back(k.activity);
    EXPECT_EQ(order, (std::vector<IUnknown*>{ids[4], ids[2], ids[1], ids[0], ids[3]}));
}

// Sorting records listed in the collection's order gives the order of inserting them one by
// one: random keys from a few values each, so that equal and partly equal keys abound.
TEST(ActSortKey, SortingAllAtOnceGivesTheOrderOfInsertingOneByOne)
{
    // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 random(20261216);
    for (int round = 0; round < 300; ++round) {
        // Lengths run from 0 to 39, so empty and single-record lists are covered too.
        std::vector<schedra::ActSortKey> records(random() % 40);
        for (std::size_t i = 0; i < records.size(); ++i) {
            for (SHORT& k : records[i].keys)
                k = static_cast<SHORT>(static_cast<int>(random() % 3) - 1);
            // Distinct identities make the order among equal keys visible in the comparison.
            records[i].activity = reinterpret_cast<IUnknown*>(i + 1);
        }
        std::vector<schedra::ActSortKey> inserted;
        for (const auto& r : records)
            schedra::InsertActSortKey(inserted, r);
        // Sorts in place, so the insertions above have to read the records first, while they are
        // still in the collection's order. That order decides ties: the later of two equal records
        // goes first, the reverse of what a plain stable sort gives.
        schedra::SortActKeys(records);
        ASSERT_EQ(records.size(), inserted.size());
        for (std::size_t i = 0; i < records.size(); ++i)
            ASSERT_EQ(records[i].activity, inserted[i].activity) << round << " at " << i;
    }
}

}  // namespace
}  // namespace schedra_test
