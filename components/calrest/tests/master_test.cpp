// The yearly and weekly holiday masters: flag addressing, stream, JSON, XML text and DOM forms.
#include <calrest/calrest.h>

#include "test_util.h"
#include "week_master.h"
#include "year_master.h"

using calrest::CWMaster;
using calrest::CYMaster;
using platform::ComPtr;
using namespace calrest_test;

namespace {

template <typename C, typename I> ComPtr<I> make()
{
    ComPtr<I> p;
    EXPECT_EQ(C::create_instance(nullptr, uuidof<I>(), p.put_void()), S_OK);
    return p;
}

// A yearly master without moved holidays.
ComPtr<IYMaster> empty_year()
{
    // A new yearly master starts with a copy of the process-wide list of moved holidays. Clear
    // drops those entries, so the expected bytes and JSON do not depend on a list another test
    // registered.
    auto m = make<CYMaster, IYMaster>();
    m->Clear();
    return m;
}

// Four 'A' characters decode to three zero bytes, so 124 groups stand for the 372 flag bytes of a
// yearly master. 372 divides by three, hence no '=' padding.
std::string base64_zeros(std::size_t groups)
{
    std::string s;
    for (std::size_t i = 0; i < groups; ++i)
        s += "AAAA";
    return s;
}

using YearMasterTest = CalrestTest;
using WeekMasterTest = CalrestTest;

// ---- yearly master --------------------------------------------------------------------------

TEST_F(YearMasterTest, DayAndMonthAreAddressedAsThe372SlotTable)
{
    auto m = empty_year();
    struct Case {
        SHORT day, month;
        HRESULT hr;
    };
    // The slot is (month - 1) * 31 + day - 1. 31 December gives 371, the last one, and day 0 of
    // March gives 61. Day 0 of January gives -1 and month 13 gives 372, both outside the table.
    // Day 32 of January would give 31, a valid slot, yet it is refused: the day has an upper limit
    // of its own.
    const Case cases[] = {
        {1, 1, S_OK},          {31, 12, S_OK},        {30, 2, S_OK},         {0, 3, S_OK},  // 2-31, index 61
        {0, 1, E_INVALIDARG},  {32, 1, E_INVALIDARG}, {1, 13, E_INVALIDARG}, {-1, 1, E_INVALIDARG},
        {1, -5, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "/" << c.month);
        LONG v = -1;
        // Reading and writing must refuse the same pairs, so both are held to one expected code.
        // The value is checked after the write.
        EXPECT_EQ(m->get_IsHoliday(c.day, c.month, &v), c.hr);
        EXPECT_EQ(m->put_IsHoliday(c.day, c.month, 7), c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(m->get_IsHoliday(c.day, c.month, &v), S_OK);
            EXPECT_EQ(v, 1);  // any non-zero value is stored as 1
        }
    }
    LONG v = 0;
    EXPECT_EQ(m->get_IsHoliday(31, 2, &v), S_OK);
    EXPECT_EQ(v, 1) << "day 0 of March is the slot of 2-31";
    EXPECT_EQ(m->put_IsHoliday(1, 1, 0), S_OK);
    EXPECT_EQ(m->get_IsHoliday(1, 1, &v), S_OK);
    EXPECT_EQ(v, 0);
}

TEST_F(YearMasterTest, StreamFormIsFlagsThenCountedEntries)
{
    // 1-1 and the non-existent 2-30 flagged; two moved holidays.
    Bytes golden(372, 0);
    // Slot 0 is 1-1, and 31 + 29 = 60 is day 30 of the second month.
    golden[0] = 1;
    golden[31 + 29] = 1;
    le16(golden, 2);
    // An entry is three 16-bit values in the order year, month, day. The whole stream is 372 + 2 +
    // 2 * 6 = 386 bytes.
    for (int v : {2024, 7, 15, 2021, 7, 23})
        le16(golden, v);

    auto m = make<CYMaster, IYMaster>();
    // This flag is not in golden. It reads 0 after Load, which shows that loading replaces the
    // flags and does not merge them.
    m->put_IsHoliday(5, 5, 1);
    auto persist = m.query<IPersistStreamInit>();
    EXPECT_EQ(persist->IsDirty(), S_OK);
    auto in = stream_of(golden);
    ASSERT_EQ(persist->Load(in.get()), S_OK);
    // Load must stop right after the last entry, so that a caller can keep other data behind the
    // master in the same stream.
    EXPECT_EQ(in->position(), golden.size());
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    EXPECT_EQ(saved(m.get()), golden);

    LONG v = 0;
    m->get_IsHoliday(5, 5, &v);
    EXPECT_EQ(v, 0);
    SHORT y = 0, mo = 0, d = 0;
    ASSERT_EQ(m->GetHappyMonday(1, &y, &mo, &d), S_OK);
    EXPECT_EQ(y, 2021);
    EXPECT_EQ(mo, 7);
    EXPECT_EQ(d, 23);
    // The index is zero-based, so with two entries 2 is already out of range. The next call has a
    // valid index but is refused for its null pointer.
    EXPECT_EQ(m->GetHappyMonday(2, &y, &mo, &d), E_INVALIDARG);
    EXPECT_EQ(m->GetHappyMonday(0, nullptr, &mo, &d), E_INVALIDARG);

    ULARGE_INTEGER size{};
    EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
    // The size is exact for the present entries, not an upper estimate, so it changes with the
    // number of moved holidays.
    EXPECT_EQ(size.QuadPart, golden.size());

    // A negative count reads as no entries.
    Bytes negative(372, 0);
    le16(negative, -3);
    auto s = stream_of(negative);
    // The load succeeds and still replaces the list: the two entries from golden are gone
    // afterwards.
    EXPECT_EQ(persist->Load(s.get()), S_OK);
    EXPECT_EQ(m->GetHappyMonday(0, &y, &mo, &d), E_INVALIDARG);
}

TEST_F(YearMasterTest, ShortOrFailingStreamLeavesTheMasterAsItWas)
{
    auto m = empty_year();
    m->put_IsHoliday(3, 3, 1);
    const Bytes before = saved(m.get());
    auto persist = m.query<IPersistStreamInit>();

    // Every flag is 1 while the master has a single one set, so a load that wrote into the master
    // while still reading would show up in the comparison with before.
    Bytes full(372, 1);
    // The count promises two entries but one follows, so even the uncut 380 bytes are too short.
    le16(full, 2);
    le16(full, 2024), le16(full, 1), le16(full, 8);
    // The cuts fall before the flags, inside them, before the count, in the middle of the count,
    // after the first of two promised entries (374 + 6 = 380) and one byte short of that entry's
    // end.
    const std::size_t cuts[] = {0, 100, 372, 373, 374 + 6, full.size() - 1};
    for (std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        auto s = stream_of(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_EQ(persist->Load(s.get()), STG_E_READFAULT);
        EXPECT_EQ(saved(m.get()), before);
    }
    auto failing = stream_of(full);
    // The stream's own error code has to come through unchanged. STG_E_READFAULT is for a stream
    // that merely ends too early.
    failing->fail_with = STG_E_ACCESSDENIED;
    EXPECT_EQ(persist->Load(failing.get()), STG_E_ACCESSDENIED);
    EXPECT_EQ(persist->Save(failing.get(), TRUE), STG_E_ACCESSDENIED) << "a failing save is reported";
    EXPECT_EQ(saved(m.get()), before);
}

TEST_F(YearMasterTest, JsonFormCarriesFlagsAsBase64AndEntriesUnderTheirOddKeys)
{
    auto m = empty_year();
    auto json = m.query<IQJson>();
    m->put_IsHoliday(1, 1, 1);
    // "AQAA" decodes to the bytes 1, 0, 0, which sets slot 0, and the 123 groups after it complete
    // the 372 bytes. An empty list is written as null, not as an empty array.
    EXPECT_EQ(json_of(json.get()), R"({"data":"AQAA)" + base64_zeros(123) + R"(","happymondays":null})");

    // The keys do not say what they hold: "month" carries the year, "week" the month and "org" the
    // day, as the GetHappyMonday call below shows. Existing texts depend on these names.
    const std::string text = R"({"data":"AAAA)" + base64_zeros(123) +
                             R"(","happymondays":[{"month":2024,"week":7,"org":15},{"month":2025,"week":1}]})";
    ASSERT_EQ(json->SetJson(bstr(text)), S_OK);
    // The second entry has no "org" and is dropped without failing the call. The keys come out as
    // month, org, week whatever their order in the input.
    EXPECT_EQ(json_of(json.get()),
              R"({"data":")" + base64_zeros(124) + R"(","happymondays":[{"month":2024,"org":15,"week":7}]})");
    SHORT y = 0, mo = 0, d = 0;
    ASSERT_EQ(m->GetHappyMonday(0, &y, &mo, &d), S_OK);
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(mo, 7);
    EXPECT_EQ(d, 15);

    // Refused texts change nothing.
    const std::string refused[] = {
        "{",
        R"({"happymondays":null})",
        R"({"data":""})",
        R"({"data":"AQAA"})",  // fewer than 372 flag bytes
        R"({"data":"AQAA)" + base64_zeros(123) + R"(","happymondays":{"month":1}})",
    };
    for (const std::string& r : refused) {
        SCOPED_TRACE(r);
        EXPECT_EQ(json->SetJson(bstr(r)), E_FAIL);
        // The last refused text has a complete flag table with 1-1 set, and only its list is of
        // the wrong kind. The flags must therefore not be stored before the list has been
        // accepted.
        EXPECT_EQ(json_of(json.get()),
                  R"({"data":")" + base64_zeros(124) + R"(","happymondays":[{"month":2024,"org":15,"week":7}]})");
    }
    BSTR status = nullptr;
    EXPECT_EQ(json->Post(bstr("x"), bstr("{}"), &status), S_OK);
    EXPECT_EQ(json->Get(bstr("x"), nullptr, &status), S_OK);
}

TEST_F(YearMasterTest, XmlTextListsSetFlagsWithUnquotedAttributes)
{
    auto m = empty_year();
    m->put_IsHoliday(30, 2, 1);
    m->put_IsHoliday(1, 1, 1);
    auto xml = m.query<IQXml>();
    platform::Bstr text;
    ASSERT_EQ(xml->GetXml(text.put()), S_OK);
    // The lines follow the table, by month and then day, not the order in which the flags were
    // set. Unquoted attribute values are not well-formed XML, so an XML parser would reject this
    // text.
    EXPECT_EQ(utf8(text.view()),
              "<YearHolidays>\n<YearHoliday month=1 day=1 />\n<YearHoliday month=2 day=30 />\n</YearHolidays>");
    // The call succeeds, and the flag on 2-30 is still listed afterwards.
    EXPECT_EQ(xml->SetXml(bstr("<x/>")), S_OK);
    ASSERT_EQ(xml->GetXml(text.put()), S_OK);
    EXPECT_NE(utf8(text.view()).find("month=2 day=30"), std::string::npos);
}

TEST_F(YearMasterTest, DomFormRoundTripsAndAddsToFlagsAlreadySet)
{
    auto doc = xml_document(u"<r><m/></r>");
    ComPtr<IXMLDOMNode> node;
    ASSERT_EQ(doc->selectSingleNode(platform::Bstr(u"/r/m").get(), node.put()), S_OK);

    auto source = empty_year();
    source->put_IsHoliday(23, 11, 1);
    source->put_IsHoliday(30, 2, 1);
    ASSERT_EQ(source->SetToXml(node.get()), S_OK);
    platform::Bstr written;
    node->get_xml(written.put());
    EXPECT_EQ(utf8(written.view()), R"(<m><Holiday Month="2" Day="30"/><Holiday Month="11" Day="23"/></m>)");

    auto target = empty_year();
    // 1-1 is not in the node. It has to survive InitFromXml, which adds to the flags here, whereas
    // the weekly master clears its pattern first.
    target->put_IsHoliday(1, 1, 1);
    EXPECT_EQ(target->InitFromXml(node.get()), S_OK);
    // Reading from XML leaves the master not dirty, although a flag was set by hand just before.
    EXPECT_EQ(target.query<IPersistStreamInit>()->IsDirty(), S_FALSE);
    for (auto [day, month] : {std::pair{1, 1}, {30, 2}, {23, 11}}) {
        LONG v = 0;
        target->get_IsHoliday(static_cast<SHORT>(day), static_cast<SHORT>(month), &v);
        EXPECT_EQ(v, 1) << month << "-" << day;
    }

    // Invalid pairs and unreadable attributes are skipped.
    auto odd = xml_document(uR"(<m><Holiday Month="13" Day="1"/><Holiday Month="x" Day="2"/><Holiday Day="3"/>
                                   <Holiday Month="4" Day="4"/></m>)");
    auto fresh = empty_year();
    EXPECT_EQ(fresh->InitFromXml(ComPtr<IXMLDOMElement>(nullptr).get()), S_FALSE);
    ComPtr<IXMLDOMElement> root;
    odd->get_documentElement(root.put());
    // Month 13 is out of range, "x" is no number and the third element has no Month. The call
    // still returns S_OK, and 4-4 is the one flag taken.
    EXPECT_EQ(fresh->InitFromXml(root.get()), S_OK);
    Bytes only_4_4(372, 0);
    // (4 - 1) * 31 + (4 - 1) = 96, the slot of 4-4.
    only_4_4[3 * 31 + 3] = 1;
    le16(only_4_4, 0);
    EXPECT_EQ(saved(fresh.get()), only_4_4);
    EXPECT_EQ(fresh->SetToXml(nullptr), S_FALSE);
}

TEST_F(YearMasterTest, CloneAndCopyTakeFlagsOnly)
{
    // The named file is never written, so the process-wide list is empty and a clone's moved
    // holidays are known to be none.
    register_list(path16("missing.xml"));  // a present but empty process-wide list
    auto m = empty_year();
    m->put_IsHoliday(5, 5, 1);
    Bytes stream(372, 0);
    stream[4 * 31 + 4] = 1;
    // One moved holiday is loaded along with the flag, so a clone or copy that carried the list
    // over would save a count of 1 instead of 0.
    le16(stream, 1);
    le16(stream, 2024), le16(stream, 5), le16(stream, 6);
    auto s = stream_of(stream);
    ASSERT_EQ(m.query<IPersistStreamInit>()->Load(s.get()), S_OK);

    ComPtr<IUnknown> clone_unk;
    ASSERT_EQ(m->Clone(clone_unk.put()), S_OK);
    auto clone = clone_unk.query<IYMaster>();
    ASSERT_TRUE(clone);
    Bytes expected_clone(372, 0);
    expected_clone[4 * 31 + 4] = 1;
    le16(expected_clone, 0);  // a new master's moved holidays, not a copy of these
    EXPECT_EQ(saved(clone.get()), expected_clone);
    clone->put_IsHoliday(1, 1, 1);
    LONG v = 0;
    m->get_IsHoliday(1, 1, &v);
    EXPECT_EQ(v, 0) << "the clone is independent";

    auto target = empty_year();
    EXPECT_EQ(target->Copy(nullptr), S_FALSE);
    auto week = make<CWMaster, IWMaster>();
    // The source must offer IYMaster. A weekly master does not, and neither refused copy makes the
    // target dirty.
    EXPECT_EQ(target->Copy(week.get()), E_NOINTERFACE);
    EXPECT_EQ(target.query<IPersistStreamInit>()->IsDirty(), S_FALSE);
    ASSERT_EQ(target->Copy(m.get()), S_OK);
    // A successful copy does not mark the target dirty either, although its flags have changed.
    EXPECT_EQ(target.query<IPersistStreamInit>()->IsDirty(), S_FALSE);
    Bytes expected_copy(372, 0);
    expected_copy[4 * 31 + 4] = 1;
    le16(expected_copy, 0);
    EXPECT_EQ(saved(target.get()), expected_copy);
}

TEST_F(YearMasterTest, MovedHolidayMembersFollowTheirOwnListAndTheProcessList)
{
    const std::string list = R"(<l><YearHoliday date="2024-07-15"/><x><YearHoliday date="2021-07-23T00:00:00"/></x>
                                   <YearHoliday/><YearHoliday date="someday"/></l>)";
    write_file(dir_ / "list.xml", list);
    // The list has to be registered before the master is made, because a master takes its entries
    // when it is created.
    register_list(path16("list.xml"));

    auto m = make<CYMaster, IYMaster>();
    SHORT count = 0;
    // HappyCount counts elements of the process-wide list, not this master's entries, so it is no
    // bound for GetHappyMonday. It is 4 here while the master holds three entries and refuses
    // index 3.
    EXPECT_EQ(m->get_HappyCount(&count), S_OK);
    EXPECT_EQ(count, 4) << "every YearHoliday element counts, at any depth";
    struct Entry {
        SHORT y, m, d;
    };
    // An unreadable date keeps its place as an entry of -1, -1, -1, unlike an element without a
    // date, so later indexes would shift in one case and not in the other.
    const Entry expected[] = {{2024, 7, 15}, {2021, 7, 23}, {-1, -1, -1}};  // the dateless element is skipped
    for (SHORT i = 0; i < 3; ++i) {
        SHORT y = 0, mo = 0, d = 0;
        ASSERT_EQ(m->GetHappyMonday(i, &y, &mo, &d), S_OK);
        EXPECT_EQ(y, expected[i].y);
        EXPECT_EQ(mo, expected[i].m);
        EXPECT_EQ(d, expected[i].d);
    }
    SHORT y = 0, mo = 0, d = 0;
    EXPECT_EQ(m->GetHappyMonday(3, &y, &mo, &d), E_INVALIDARG);

    // RemoveHappyMonday empties the whole list whatever the index; AddHappyMonday fills an
    // empty list again and leaves a filled one alone.
    EXPECT_EQ(m->RemoveHappyMonday(5), S_OK);
    EXPECT_EQ(m->GetHappyMonday(0, &y, &mo, &d), E_INVALIDARG);
    EXPECT_EQ(m->get_HappyCount(&count), S_OK);
    EXPECT_EQ(count, 4);
    // The arguments are not stored: the empty list is filled from the process-wide one again. The
    // second call finds three entries and adds nothing, so index 3 stays invalid.
    EXPECT_EQ(m->AddHappyMonday(0, 0, 0), S_OK);
    EXPECT_EQ(m->AddHappyMonday(0, 0, 0), S_OK);
    EXPECT_EQ(m->GetHappyMonday(2, &y, &mo, &d), S_OK);
    EXPECT_EQ(m->GetHappyMonday(3, &y, &mo, &d), E_INVALIDARG);

    // A reload replaces the process list; masters keep the entries they copied.
    auto earlier = make<CYMaster, IYMaster>();
    write_file(dir_ / "list.xml", R"(<l><YearHoliday date="2030-01-14"/></l>)");
    // The call reads the file again and also replaces the entries of the master it is called on,
    // which now has just the one from 2030.
    ASSERT_EQ(m->ReloadHappyMonday(), S_OK);
    EXPECT_EQ(m->GetHappyMonday(0, &y, &mo, &d), S_OK);
    EXPECT_EQ(y, 2030);
    EXPECT_EQ(m->GetHappyMonday(1, &y, &mo, &d), E_INVALIDARG);
    EXPECT_EQ(earlier->GetHappyMonday(1, &y, &mo, &d), S_OK);
    EXPECT_EQ(y, 2021);
    EXPECT_EQ(earlier->get_HappyCount(&count), S_OK);
    EXPECT_EQ(count, 1);

    // Clear empties the master's own list and does not refill it, even though the process-wide
    // list has an entry.
    EXPECT_EQ(m->Clear(), S_OK);
    EXPECT_EQ(m->GetHappyMonday(0, &y, &mo, &d), E_INVALIDARG);
}

TEST_F(YearMasterTest, AutomationReachesTheIndexedFlagProperty)
{
    auto m = empty_year();
    auto disp = m.query<IDispatch>();
    DISPID id = 0;
    ASSERT_EQ(platform::dispatch_get_id(disp.get(), u"IsHoliday", &id), S_OK);
    // put IsHoliday(5, 5) = 1: the arguments arrive in reverse order, the value first.
    VARIANT args[3];
    args[2].vt = VT_I2, args[2].iVal = 5;  // day
    args[1].vt = VT_I2, args[1].iVal = 5;  // month
    args[0].vt = VT_I4, args[0].lVal = 1;
    DISPID named = DISPID_PROPERTYPUT;
    // Three arguments, one of them named: a property put must label the new value, args[0], with
    // DISPID_PROPERTYPUT.
    DISPPARAMS put{args, &named, 3, 1};
    ASSERT_EQ(disp->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    LONG v = 0;
    m->get_IsHoliday(5, 5, &v);
    EXPECT_EQ(v, 1);
    // A read takes no value, so the array starts one element later, with the month and then the
    // day, and nothing is named.
    DISPPARAMS get{args + 1, nullptr, 2, 0};
    platform::Variant result;
    ASSERT_EQ(disp->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &get, result.put(), nullptr, nullptr), S_OK);
    EXPECT_EQ(result.as_long(), 1);
    args[2].iVal = 32;
    // Invoke returns the member's own error code directly, not wrapped as DISP_E_EXCEPTION.
    EXPECT_EQ(disp->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(YearMasterTest, AutomationReadsMovedHolidaysThroughReferences)
{
    write_file(dir_ / "list.xml", R"(<l><YearHoliday date="2024-07-15"/></l>)");
    register_list(path16("list.xml"));
    auto m = make<CYMaster, IYMaster>();
    auto disp = m.query<IDispatch>();
    DISPID id = 0;
    ASSERT_EQ(platform::dispatch_get_id(disp.get(), u"GetHappyMonday", &id), S_OK);
    // The number is part of the contract: a client may have stored the DISPID and call with it
    // without asking for the name again.
    EXPECT_EQ(id, 6);

    // GetHappyMonday(index, year, month, day): the arguments arrive in reverse order. The year
    // goes to a 32-bit variable, the day to a VARIANT.
    SHORT month = 0;
    LONG year = 0;
    platform::Variant day;
    VARIANT args[4];
    for (auto& a : args)
        VariantInit(&a);
    args[3].vt = VT_I4, args[3].lVal = 0;  // index
    // The member delivers a SHORT, so Invoke must convert it to the type of the caller's variable
    // and not write two bytes into a four-byte LONG.
    args[2].vt = VT_BYREF | VT_I4, args[2].plVal = &year;
    args[1].vt = VT_BYREF | VT_I2, args[1].piVal = &month;
    args[0].vt = VT_BYREF | VT_VARIANT, args[0].pvarVal = day.ptr();
    DISPPARAMS dp{args, nullptr, 4, 0};
    ASSERT_EQ(disp->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 7);
    // A VARIANT reference sets no type of its own, so it receives the member's type, VT_I2.
    EXPECT_EQ(day.vt(), VT_I2);
    EXPECT_EQ(day.as_long(), 15);

    // No entry 1: the member's error, and the variables keep what they hold.
    args[3].lVal = 1;
    EXPECT_EQ(disp->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(year, 2024);
    args[2].vt = VT_I4;  // a value where a variable belongs
    UINT arg_err = 99;
    // Index 1 is still in place and would give E_INVALIDARG. The type error comes instead, so the
    // arguments are checked before the member runs.
    EXPECT_EQ(disp->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, &arg_err), DISP_E_TYPEMISMATCH);
    // The position counts in the reversed array, so 2 is the year, which is the second argument in
    // the declaration. The 99 set before shows that the value was written.
    EXPECT_EQ(arg_err, 2u);
}

// ---- weekly master --------------------------------------------------------------------------

TEST_F(WeekMasterTest, WeekdayAndWeekAreAddressedAsThe35SlotTable)
{
    auto m = make<CWMaster, IWMaster>();
    struct Case {
        SHORT weekday, week;
        HRESULT hr;
    };
    // The slot is week * 7 + weekday: (6, 4) gives 34, the last one, (-1, 1) gives 6 and (0, 5)
    // gives 35, which is outside. (7, 0) would give 7, a valid slot, but a weekday above 6 is
    // refused.
    const Case cases[] = {{0, 0, S_OK},         {6, 4, S_OK},         {-1, 1, S_OK},  // index 6
                          {7, 0, E_INVALIDARG}, {0, 5, E_INVALIDARG}, {-1, 0, E_INVALIDARG}, {0, -2, E_INVALIDARG}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weekday << "/" << c.week);
        LONG v = 0;
        EXPECT_EQ(m->get_IsHoliday(c.weekday, c.week, &v), c.hr);
        EXPECT_EQ(m->put_IsHoliday(c.weekday, c.week, 1), c.hr);
    }
    LONG v = 0;
    m->get_IsHoliday(6, 0, &v);
    EXPECT_EQ(v, 1) << "(-1, 1) is the Saturday of week 0";

    auto sundays = make<CWMaster, IWMaster>();
    // Week -1 means all five weeks, so one call sets the slots 0, 7, 14, 21 and 28. No other
    // negative week has a meaning here, as (0, -2) above shows.
    EXPECT_EQ(sundays->put_IsHoliday(0, -1, 1), S_OK);
    EXPECT_EQ(sundays->put_IsHoliday(7, -1, 1), E_INVALIDARG);
    // With week -1 the weekday has to be 0 to 6. The -1 that is accepted together with week 1 does
    // not pass here.
    EXPECT_EQ(sundays->put_IsHoliday(-1, -1, 1), E_INVALIDARG);
    Bytes expected(35, 0);
    for (int i : {0, 7, 14, 21, 28})
        expected[static_cast<std::size_t>(i)] = 1;
    EXPECT_EQ(saved(sundays.get()), expected);
}

TEST_F(WeekMasterTest, StreamIsExactly35FlagBytes)
{
    Bytes golden(35, 0);
    golden[6] = 1;
    golden[6 + 7 * 3] = 1;
    golden[34] = 5;  // bytes from a stream are kept as they are and read as 1
    auto m = make<CWMaster, IWMaster>();
    auto persist = m.query<IPersistStreamInit>();
    auto s = stream_of(golden);
    ASSERT_EQ(persist->Load(s.get()), S_OK);
    // The 5 in the last slot is saved as 5. Turning it into 1 happens in get_IsHoliday, not while
    // loading.
    EXPECT_EQ(saved(m.get()), golden);
    LONG v = 0;
    m->get_IsHoliday(6, 4, &v);
    EXPECT_EQ(v, 1);

    auto short_stream = stream_of(Bytes(34, 1));
    EXPECT_EQ(persist->Load(short_stream.get()), STG_E_READFAULT);
    EXPECT_EQ(saved(m.get()), golden);
}

TEST_F(WeekMasterTest, JsonAndTextForms)
{
    auto m = make<CWMaster, IWMaster>();
    m->put_IsHoliday(0, -1, 1);
    auto json = m.query<IQJson>();
    // 35 bytes are eleven groups of three and a rest of two, hence the single '=' at the end.
    const std::string sundays = "AQAAAAAAAAEAAAAAAAABAAAAAAAAAQAAAAAAAAEAAAAAAAA=";
    EXPECT_EQ(json_of(json.get()), R"({"data":")" + sundays + R"("})");

    auto other = make<CWMaster, IWMaster>();
    auto other_json = other.query<IQJson>();
    ASSERT_EQ(other_json->SetJson(bstr(R"({"data":")" + sundays + R"("})")), S_OK);
    EXPECT_EQ(saved(other.get()), saved(m.get()));
    // Three decoded bytes are fewer than the 35 required. This text and the array after it are
    // refused with the flags left as they were.
    EXPECT_EQ(other_json->SetJson(bstr(R"({"data":"AQAA"})")), E_FAIL);
    EXPECT_EQ(other_json->SetJson(bstr("[]")), E_FAIL);
    EXPECT_EQ(saved(other.get()), saved(m.get()));

    m->put_IsHoliday(6, 1, 1);
    platform::Bstr text;
    ASSERT_EQ(m.query<IQXml>()->GetXml(text.put()), S_OK);
    // The text goes by weekday and then week, unlike the stream. Saturday of week 1 is slot 13 but
    // comes after Sunday of week 4, slot 28.
    EXPECT_EQ(utf8(text.view()),
              "<WeekHolidays>\n<WeekHoliday wday=0 week=0 />\n<WeekHoliday wday=0 week=1 />\n"
              "<WeekHoliday wday=0 week=2 />\n<WeekHoliday wday=0 week=3 />\n<WeekHoliday wday=0 week=4 />\n"
              "<WeekHoliday wday=6 week=1 />\n</WeekHolidays>");
}

TEST_F(WeekMasterTest, DomFormStartsFromAClearPattern)
{
    auto doc = xml_document(uR"(<m><Holiday WeekDay="6" Week="-1"/><Holiday WeekDay="3" Week="2"/></m>)");
    ComPtr<IXMLDOMElement> root;
    doc->get_documentElement(root.put());

    auto m = make<CWMaster, IWMaster>();
    // This flag, slot 8, is not in the XML and must be gone after InitFromXml.
    m->put_IsHoliday(1, 1, 1);
    ASSERT_EQ(m->InitFromXml(root.get()), S_OK);
    Bytes expected(35, 0);
    // Week="-1" sets Saturday in all five weeks, slots 6 to 34 in steps of 7. Weekday 3 of week 2
    // is 3 + 14 = 17.
    for (int i : {6, 13, 20, 27, 34, 3 + 14})
        expected[static_cast<std::size_t>(i)] = 1;
    EXPECT_EQ(saved(m.get()), expected);
    EXPECT_EQ(m.query<IPersistStreamInit>()->IsDirty(), S_FALSE);

    // Written and read back on another node: the same flags.
    auto out = xml_document(u"<n/>");
    ComPtr<IXMLDOMElement> node;
    out->get_documentElement(node.put());
    ASSERT_EQ(m->SetToXml(node.get()), S_OK);
    auto again = make<CWMaster, IWMaster>();
    ASSERT_EQ(again->InitFromXml(node.get()), S_OK);
    EXPECT_EQ(saved(again.get()), expected);

    EXPECT_EQ(again->InitFromXml(nullptr), S_FALSE);
    // The clearing comes before the node is looked at, so a caller that gets S_FALSE has already
    // lost the old pattern.
    EXPECT_EQ(saved(again.get()), Bytes(35, 0)) << "cleared even when the node is unusable";

    auto target = make<CWMaster, IWMaster>();
    EXPECT_EQ(target->Copy(empty_year().get()), E_NOINTERFACE);
    EXPECT_EQ(target->Copy(m.get()), S_OK);
    EXPECT_EQ(saved(target.get()), expected);
    ComPtr<IUnknown> clone;
    ASSERT_EQ(m->Clone(clone.put()), S_OK);
    EXPECT_EQ(saved(clone.get()), expected);
}

TEST_F(WeekMasterTest, MastersOfferAnEventPointThatNeverFires)
{
    auto y = make<CYMaster, IYMaster>();
    auto w = make<CWMaster, IWMaster>();
    // The pairs hold plain pointers, and y and w keep the objects alive during the loop.
    for (auto [unk, iid] :
         {std::pair<IUnknown*, const IID*>{y.get(), &IID__IYMasterEvents}, {w.get(), &IID__IWMasterEvents}}) {
        auto container = ComPtr<IUnknown>(unk).query<IConnectionPointContainer>();
        ASSERT_TRUE(container);
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(container->FindConnectionPoint(*iid, point.put()), S_OK);
        auto errors = ComPtr<IUnknown>(unk).query<ISupportErrorInfo>();
        // Rich error information is announced for the master's own interface and not for IQJson,
        // although the object offers that one too.
        EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IQJson), S_FALSE);
    }
    EXPECT_EQ(y.query<ISupportErrorInfo>()->InterfaceSupportsErrorInfo(IID_IYMaster), S_OK);
    EXPECT_EQ(w.query<ISupportErrorInfo>()->InterfaceSupportsErrorInfo(IID_IWMaster), S_OK);
}

}  // namespace
