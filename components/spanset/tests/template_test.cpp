// The term template: its setters, its stream, storage and JSON forms, Clone, the library faces
// and the time scale it makes or updates.
#include <common/json_face.h>
#include <common/testing/json_same.h>
#include <common/testing/mem_stream.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/ole_persist.h>
#include <platform/ui.h>

#include <nlohmann/json.hpp>

#include "test_util.h"

using common::testing::same_json;

using namespace spanset_test;
using common::testing::Bytes;
using common::testing::le16;
using common::testing::le32;
using common::testing::le64f;
using common::testing::MemStream;

namespace {

using TemplateTest = TermTest;

// ---- setters ------------------------------------------------------------------------------

TEST_F(TemplateTest, SettersCheckTheirValues)
{
    // Only the result of the last call in a step is compared; a step that has to prepare the
    // template drops the earlier results.
    struct Case {
        const char* what;
        std::function<HRESULT(IProjTemplate*)> step;
        HRESULT expected;
    };
    const Case cases[] = {
        {"day unit refuses slot size 2", [](IProjTemplate* t) { return t->put_TimeScale(2); }, E_INVALIDARG},
        {"day unit accepts 1", [](IProjTemplate* t) { return t->put_TimeScale(1); }, S_OK},
        {"hour unit accepts 8",
         [](IProjTemplate* t) {
             // The unit goes first because the accepted slot sizes depend on it: 5 is refused for
             // unit 1 and accepted for unit 2.
             t->put_TimeUnit(1);
             return t->put_TimeScale(8);
         },
         S_OK},
        {"hour unit refuses 5",
         [](IProjTemplate* t) {
             t->put_TimeUnit(1);
             return t->put_TimeScale(5);
         },
         E_INVALIDARG},
        {"minute unit accepts 5",
         [](IProjTemplate* t) {
             t->put_TimeUnit(2);
             return t->put_TimeScale(5);
         },
         S_OK},
        {"minute unit refuses 7",
         [](IProjTemplate* t) {
             t->put_TimeUnit(2);
             return t->put_TimeScale(7);
         },
         E_INVALIDARG},
        {"unit 3 is refused", [](IProjTemplate* t) { return t->put_TimeUnit(3); }, E_INVALIDARG},
        {"unit -1 is refused", [](IProjTemplate* t) { return t->put_TimeUnit(-1); }, E_INVALIDARG},
        {"negative weekly index", [](IProjTemplate* t) { return t->put_WeekMasterID(-1); }, E_INVALIDARG},
        {"negative yearly index", [](IProjTemplate* t) { return t->put_YearMasterID(-1); }, E_INVALIDARG},
        {"yearly index 3", [](IProjTemplate* t) { return t->put_YearMasterID(3); }, S_OK},
        {"a unit from JSON outside 0-2 stores no slot size",
         [](IProjTemplate* t) {
             // JSON lets a unit in that put_TimeUnit would not take. With unit 7 stored there is
             // no set of slot sizes to check against, so put_TimeScale answers S_FALSE, a success
             // code, and the 1 from the JSON stays.
             auto json = ComPtr<IProjTemplate>(t).query<IQJson>();
             EXPECT_EQ(json->SetJson(bstr(R"({"name":"x","start":{},"end":{},"timeunit":7,"timescale":1,)"
                                          R"("wid":0,"yid":0})")
                                         .get()),
                       S_OK);
             return t->put_TimeScale(2);
         },
         S_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own template, so a unit left by one step cannot change what the next
        // one accepts.
        auto t = CProjTemplate::make();
        ASSERT_EQ(t->Init(), S_OK);
        SHORT before = 0;
        t->get_TimeScale(&before);
        EXPECT_EQ(before, 1);
        EXPECT_EQ(c.step(t.get()), c.expected);
        // Compared with S_OK and not tested with FAILED, so the S_FALSE row is checked here too.
        // Its JSON sets timescale 1 and both indexes 0, which are the values expected below.
        if (c.expected != S_OK) {
            SHORT after = 0, week = 0, year = 0;
            t->get_TimeScale(&after);
            t->get_WeekMasterID(&week);
            t->get_YearMasterID(&year);
            EXPECT_EQ(after, 1) << "a refused value is not stored";
            EXPECT_EQ(week, 0);
            EXPECT_EQ(year, 0);
        }
    }
}

TEST_F(TemplateTest, DatesKeepTheirCalendarDayAtMidnight)
{
    auto t = CProjTemplate::make();
    // A DATE counts days from 30 December 1899 and its fraction is the time of day, so 2.75 is cut
    // to 2.0.
    ASSERT_EQ(t->put_StartDate(2.75), S_OK);  // 1 January 1900, 18:00
    DATE d = 0;
    t->get_StartDate(&d);
    EXPECT_EQ(d, 2.0);
    // In a negative DATE the fraction still counts forward from midnight: -1.5 is day -1 plus half
    // a day. The day is therefore found by cutting towards zero, giving -1.0; rounding down would
    // give -2.0, the day before.
    ASSERT_EQ(t->put_EndDate(-1.5), S_OK);  // 29 December 1899, 12:00
    t->get_EndDate(&d);
    EXPECT_EQ(d, -1.0);
    EXPECT_TRUE(t->record().end.valid);
    // A date with no calendar day is stored invalid.
    ASSERT_EQ(t->put_EndDate(1e12), S_OK);
    // The setter still answered S_OK, so only the valid flag tells a caller that the date was not
    // usable.
    EXPECT_FALSE(t->record().end.valid);
}

TEST_F(TemplateTest, InitStartsANewProjectAndKeepsTheMasters)
{
    auto t = CProjTemplate::make();
    // Year index 2 and data maximum 77 have to outlive Init, while the unit and the happy and
    // dirty flags have to go back to their starting values.
    t->put_TimeUnit(2);
    t->put_TimeScale(30);
    t->put_YearMasterID(2);
    t->put_IsNew(0);
    t->put_IsHappy(1);
    t->put_DataMaxID(77);
    t->put_IsDirty(1);
    ASSERT_EQ(t->Init(), S_OK);
    platform::Bstr name;
    t->get_Name(name.put());
    EXPECT_EQ(name.view(), u"プロジェクト名");
    DATE start = 0, end = 0;
    t->get_StartDate(&start);
    t->get_EndDate(&end);
    EXPECT_EQ(start, platform::DateTime::today().value());
    EXPECT_EQ(end, start);
    // Each variable starts with a value other than the one expected, so a getter that writes
    // nothing makes the test fail.
    SHORT unit = -1, scale = -1, year = -1;
    LONG is_new = 0, happy = 1, dirty = 1, data_max = 0;
    t->get_TimeUnit(&unit);
    t->get_TimeScale(&scale);
    t->get_YearMasterID(&year);
    t->get_IsNew(&is_new);
    t->get_IsHappy(&happy);
    t->get_IsDirty(&dirty);
    t->get_DataMaxID(&data_max);
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(scale, 1);
    EXPECT_EQ(year, 2);
    EXPECT_EQ(is_new, 1);
    EXPECT_EQ(happy, 0);
    EXPECT_EQ(dirty, 0);
    EXPECT_EQ(data_max, 77);
}

TEST_F(TemplateTest, DirtyFlagComesFromInitNewAndPutIsDirty)
{
    auto t = CProjTemplate::make();
    auto persist = t.query<IPersistStreamInit>();
    // S_FALSE means unchanged and S_OK means changed. Both are success codes, so the exact value
    // has to be compared.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    t->put_Name(bstr("x").get());  // setters leave the flag alone
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    // InitNew leaves the template dirty, whereas Init clears the flag.
    ASSERT_EQ(persist->InitNew(), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    // 2 is binary 10, so its lowest bit is 0 and the flag set by InitNew is cleared. 3 is binary
    // 11 and sets it, and get_IsDirty then answers 1, not 3.
    t->put_IsDirty(2);  // the lowest bit only
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    t->put_IsDirty(3);
    LONG dirty = 0;
    t->get_IsDirty(&dirty);
    EXPECT_EQ(dirty, 1);
}

// ---- stream and storage --------------------------------------------------------------------

Bytes expected_bytes(double start, int start_status, double end, int end_status, int unit, int scale, int wid, int yid)
{
    // The record is a 4-byte version, two dates of 8 bytes each followed by a 4-byte status, and
    // four 2-byte numbers: 4 + 2 * 12 + 4 * 2 = 36 bytes. Status 0 marks a valid date and 1 an
    // invalid one.
    Bytes b;
    le32(b, 768);
    le64f(b, start);
    le32(b, static_cast<std::uint32_t>(start_status));
    le64f(b, end);
    le32(b, static_cast<std::uint32_t>(end_status));
    le16(b, unit);
    le16(b, scale);
    le16(b, wid);
    le16(b, yid);
    return b;
}

ComPtr<CProjTemplate> sample_template()
{
    // Setter results are not checked here; a refused value would show up when the stream test
    // compares the bytes. The name, the happy and new flags and the data maximum have no place in
    // those bytes, and they are set so that the clone test can show them being left behind.
    auto t = CProjTemplate::make();
    t->put_Name(bstr("工事A").get());
    t->put_StartDate(date(2024, 4, 1));
    t->put_EndDate(date(2024, 6, 30));
    // Has to come before the slot size, which is checked against the unit in force.
    t->put_TimeUnit(1);
    t->put_TimeScale(8);
    t->put_WeekMasterID(1);
    t->put_YearMasterID(2);
    t->put_IsHappy(1);
    t->put_IsNew(0);
    t->put_DataMaxID(40);
    return t;
}

TEST_F(TemplateTest, StreamIsThirtySixBytesWithoutTheName)
{
    auto t = sample_template();
    auto stream = MemStream::make();
    ASSERT_EQ(t->Save(stream.get(), TRUE), S_OK);
    EXPECT_EQ(stream->data(), expected_bytes(date(2024, 4, 1), 0, date(2024, 6, 30), 0, 1, 8, 1, 2));
    ULARGE_INTEGER size{};
    ASSERT_EQ(t->GetSizeMax(&size), S_OK);
    // GetSizeMax answers an upper bound, 8 more than the 36 bytes written, so it cannot be used as
    // the length of the record.
    EXPECT_EQ(size.QuadPart, 44u);
    // An invalid date writes status 1.
    t->put_EndDate(1e12);
    auto second = MemStream::make();
    ASSERT_EQ(t->Save(second.get(), FALSE), S_OK);
    // The refused 1e12 is not written: the value field holds 0 next to status 1.
    EXPECT_EQ(second->data(), expected_bytes(date(2024, 4, 1), 0, 0, 1, 1, 8, 1, 2));
}

TEST_F(TemplateTest, LoadReadsTheRecordAndIgnoresTheVersion)
{
    Bytes b = expected_bytes(date(2020, 1, 1), 0, date(2020, 1, 9), 1, 2, 5, 3, 4);
    // Only the first of the four version bytes changes, and the fields after it are read as usual.
    b[0] = 0x11;  // another version
    auto t = CProjTemplate::make();
    ASSERT_EQ(t->Load(MemStream::make(b).get()), S_OK);
    const auto& r = t->record();
    EXPECT_EQ(r.start.value, date(2020, 1, 1));
    EXPECT_TRUE(r.start.valid);
    // The value is kept even though its status says invalid, so code that reads a date has to look
    // at the flag and not at the value alone.
    EXPECT_EQ(r.end.value, date(2020, 1, 9));
    EXPECT_FALSE(r.end.valid);
    EXPECT_EQ(r.unit, 2);
    EXPECT_EQ(r.scale, 5);
    // Loading takes the indexes as they are; no library is attached that they could be checked
    // against.
    EXPECT_EQ(r.week_id, 3);
    EXPECT_EQ(r.year_id, 4);
}

TEST_F(TemplateTest, RefusedStreamsLeaveTheTemplateAsItWas)
{
    const Bytes good = expected_bytes(date(2020, 1, 1), 0, date(2020, 1, 9), 0, 2, 5, 3, 4);
    // n runs from 0 to 35, which covers the empty stream, cuts between fields and cuts inside
    // them. At 34 only the last number is missing, so a Load that stored fields while reading
    // would have changed nearly everything by then.
    for (std::size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        auto t = sample_template();
        const Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_TRUE(FAILED(t->Load(MemStream::make(truncated).get())));
        // Saving again compares the whole record at once instead of field by field.
        auto after = MemStream::make();
        t->Save(after.get(), FALSE);
        EXPECT_EQ(after->data(), expected_bytes(date(2024, 4, 1), 0, date(2024, 6, 30), 0, 1, 8, 1, 2));
    }
    Bytes not_a_number = good;
    // Bytes 4 to 11 hold the start date, right after the version. With all bits set, a double has
    // its largest exponent and a non-zero fraction, which is a NaN. The record keeps its full
    // length, so the refusal comes from the value and not from a short read.
    for (int i = 4; i < 12; ++i)
        not_a_number[static_cast<std::size_t>(i)] = 0xFF;  // a NaN start date
    auto nan_template = sample_template();
    EXPECT_EQ(nan_template->Load(MemStream::make(not_a_number).get()), E_FAIL);
    EXPECT_EQ(nan_template->record().start.value, date(2024, 4, 1));

    auto failing = MemStream::make(good);
    // The stream's own error has to reach the caller unchanged, not be replaced by the E_FAIL used
    // for bad contents.
    failing->fail_with = STG_E_ACCESSDENIED;
    auto t = sample_template();
    EXPECT_EQ(t->Load(failing.get()), STG_E_ACCESSDENIED);
    EXPECT_EQ(t->record().unit, 1);
}

TEST_F(TemplateTest, StorageRoundTripAndCloneCarryOnlyTheStreamForm)
{
    auto t = sample_template();
    // The compound file lives in memory: a null handle makes the call allocate the block, and TRUE
    // frees it when the byte array object is released.
    ComPtr<ILockBytes> bytes;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put()), S_OK);
    ComPtr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                           storage.put()),
              S_OK);
    // FALSE says that this storage is not the one the template was loaded from.
    ASSERT_EQ(t.query<IPersistStorage>()->Save(storage.get(), FALSE), S_OK);
    auto loaded = CProjTemplate::make();
    ASSERT_EQ(loaded.query<IPersistStorage>()->Load(storage.get()), S_OK);
    auto saved = MemStream::make();
    loaded->Save(saved.get(), FALSE);
    EXPECT_EQ(saved->data(), expected_bytes(date(2024, 4, 1), 0, date(2024, 6, 30), 0, 1, 8, 1, 2));

    // Attached just before cloning, so that the query on the clone further down has something to
    // miss.
    t->SetYearMasterLib(year_library({{u"標準", {1, 1}}}).get());
    ComPtr<IUnknown> unk;
    ASSERT_EQ(t->Clone(unk.put()), S_OK);
    auto clone = unk.query<IProjTemplate>();
    ASSERT_TRUE(clone);
    // COM identity is decided by the controlling IUnknown, so this shows a second object and not
    // another face of the first.
    EXPECT_FALSE(platform::same_object(clone.get(), t->controlling_unknown()));
    platform::Bstr name;
    clone->get_Name(name.put());
    // Empty, and so neither the original's name nor the default name that Init gives.
    EXPECT_TRUE(name.view().empty());
    // The sample has new 0, happy 1 and data maximum 40. The clone answers 1, 0 and 0, the values
    // of a fresh template, because it receives only what the stream form holds.
    LONG is_new = 0, happy = 1, data_max = 1;
    clone->get_IsNew(&is_new);
    clone->get_IsHappy(&happy);
    clone->get_DataMaxID(&data_max);
    EXPECT_EQ(is_new, 1);
    EXPECT_EQ(happy, 0);
    EXPECT_EQ(data_max, 0);
    EXPECT_FALSE(clone.query<IYMasterLib>()) << "no library travels with a clone";
    SHORT unit = 0, scale = 0, week = 0, year = 0;
    clone->get_TimeUnit(&unit);
    clone->get_TimeScale(&scale);
    clone->get_WeekMasterID(&week);
    clone->get_YearMasterID(&year);
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(scale, 8);
    EXPECT_EQ(week, 1);
    EXPECT_EQ(year, 2);
}

// ---- JSON -----------------------------------------------------------------------------------

TEST_F(TemplateTest, JsonHasTheExactKeys)
{
    auto t = sample_template();
    const auto j = nlohmann::json::parse(common::testing::json_of(t.query<IQJson>().get()));
    // The parser stores non-negative integers as unsigned, so the expected numbers are built from
    // unsigned values too. The time fields are 0 because the date setters keep only the day.
    const auto day = [](unsigned y, unsigned m, unsigned d) {
        return nlohmann::json{{"year", y}, {"month", m}, {"day", d}, {"hour", 0u}, {"min", 0u}, {"sec", 0u}};
    };
    EXPECT_TRUE(same_json(j, (nlohmann::json{{"name", "工事A"},
                                             {"start", day(2024u, 4u, 1u)},
                                             {"end", day(2024u, 6u, 30u)},
                                             {"timeunit", 1u},
                                             {"timescale", 8u},
                                             {"wid", 1u},
                                             {"yid", 2u}})));
    // Read back into a fresh template, everything but the flags comes along.
    auto copy = CProjTemplate::make();
    // Feeds the template's own output back in and compares the two texts, so a key that is written
    // but not read would show up here.
    ASSERT_EQ(copy.query<IQJson>()->SetJson(bstr(j.dump()).get()), S_OK);
    EXPECT_TRUE(same_json(nlohmann::json::parse(common::testing::json_of(copy.query<IQJson>().get())), j));
}

TEST_F(TemplateTest, IncompleteJsonFailsAfterStoringWhatCameFirst)
{
    auto t = sample_template();
    auto json = t.query<IQJson>();
    // The read stops at the missing end date, after the name and the start date have been stored.
    // Unlike a refused stream, failed JSON can leave the template half changed, so a caller cannot
    // take E_FAIL to mean that nothing happened.
    EXPECT_EQ(json->SetJson(bstr(R"({"name": "A", "start": {"year": 2030, "month": 5, "day": 6}})").get()), E_FAIL);
    platform::Bstr name;
    t->get_Name(name.put());
    EXPECT_EQ(name.view(), u"A");
    EXPECT_EQ(t->record().start.value, date(2030, 5, 6));
    EXPECT_EQ(t->record().end.value, date(2024, 6, 30)) << "values after the first missing one stay";
    EXPECT_EQ(t->record().unit, 1);

    // A missing integer (-1 stands for missing) stops the read too; text that does not parse
    // changes nothing.
    EXPECT_EQ(json->SetJson(bstr(R"({"start": {}, "end": {}, "timeunit": 0, "timescale": -1})").get()), E_FAIL);
    // The unit went from 1 to 0 before the slot size stopped the read, and the absent name had not
    // stopped it earlier. The template is left with unit 0 beside the old slot size 8.
    EXPECT_EQ(t->record().unit, 0);
    EXPECT_EQ(t->record().scale, 8);
    EXPECT_EQ(json->SetJson(bstr("{not json").get()), E_FAIL);
    EXPECT_EQ(t->record().unit, 0);
}

TEST_F(TemplateTest, RequestsGoUnderProjTemp)
{
    auto t = sample_template();
    auto json = t.query<IQJson>();
    platform::Bstr text, status;
    ASSERT_EQ(json->Get(bstr("proj_temp").get(), text.put(), status.put()), S_OK);
    EXPECT_EQ(status.view(), u"GET-[proj_temp]処理が正常に実行されました(Velta-X64)");
    // The text from Get is posted as it is to a fresh template, so the form that one answers is
    // the form the other takes.
    auto other = CProjTemplate::make();
    platform::Bstr posted;
    ASSERT_EQ(other.query<IQJson>()->Post(bstr("proj_temp").get(), text.get(), posted.put()), S_OK);
    EXPECT_EQ(posted.view(), u"POST-[proj_temp]処理が正常に実行されました(Velta-X64)");
    // The message only reports success; the index 2 shows that the body was really stored.
    EXPECT_EQ(other->record().year_id, 2);
    platform::Bstr refused;
    // The body is the same valid text, so the request name alone causes the refusal. A key from
    // inside the JSON is not a request name.
    EXPECT_EQ(other.query<IQJson>()->Post(bstr("timescale").get(), text.get(), refused.put()), E_FAIL);
}

// ---- libraries, pages and combo boxes -------------------------------------------------------------

TEST_F(TemplateTest, LibraryFacesAnswerOnlyOnceALibraryIsAttached)
{
    auto t = CProjTemplate::make();
    EXPECT_FALSE(t.query<IYMasterLib>());
    EXPECT_FALSE(t.query<IWMasterLib>());
    auto lib = year_library({{u"標準", {1, 1}}});
    ASSERT_EQ(t->SetYearMasterLib(lib.get()), S_OK);
    // Which interfaces the template answers depends on its state: the same query failed before the
    // library was attached. The yearly and weekly faces are independent of each other.
    auto answered = t.query<IYMasterLib>();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered.get(), lib.get()) << "the library's own face is answered";
    EXPECT_FALSE(t.query<IWMasterLib>());
    // An object without the face detaches the library.
    ASSERT_EQ(t->SetYearMasterLib(week_library().get()), S_OK);
    // The call above answered S_OK, so its result does not tell a caller whether a library was
    // attached or detached.
    EXPECT_FALSE(t.query<IYMasterLib>());

    CAUUID pages{};
    ASSERT_EQ(t.query<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 1u);
    EXPECT_EQ(pages.pElems[0], CLSID_ProjNewProp);
    // GetPages allocates the array and the caller owns it.
    CoTaskMemFree(pages.pElems);
}

TEST_F(TemplateTest, ComboBoxGetsOneItemPerMasterWithTheImages)
{
    auto t = CProjTemplate::make();
    platform::ui::DialogTemplate tmpl;
    tmpl.cx = tmpl.cy = 100;
    tmpl.controls = {
        platform::ui::control(253, platform::ui::ControlKind::ComboBoxEx, 0, 0, 90, 60, u"", CBS_DROPDOWNLIST)};
    platform::ui::Dialog dialog(tmpl);
    ASSERT_TRUE(dialog.Create(nullptr));
    HWND box = dialog.GetDlgItem(253);
    ASSERT_TRUE(box);
    ASSERT_EQ(t->SetYearComboBox(box), S_OK);  // nothing without a library
    EXPECT_EQ(SendMessage(box, CB_GETCOUNT), 0);
    // Added before the library is attached, so that the box holds an item the template did not put
    // there.
    SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"既存"));
    t->SetYearMasterLib(year_library({{u"標準", {1, 1}}, {u"会社", {5, 1}}}).get());
    ASSERT_EQ(t->SetYearComboBox(box), S_OK);
    // Two masters and the item already there. Filling the box twice would therefore list the
    // masters twice.
    ASSERT_EQ(SendMessage(box, CB_GETCOUNT), 3) << "the box is not emptied first";
    EXPECT_EQ(SendMessage(box, CB_GETCURSEL), CB_ERR) << "no item is selected";
    // The masters take positions 0 and 1 in library order and push the earlier item down to 2.
    const char16_t* names[] = {u"標準", u"会社", u"既存"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(platform::ui::combo_box_text(box, i), names[i]);
        // The last item was not added by the template, so its image fields are not checked.
        if (i == 2) break;
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_OVERLAY | CBEIF_INDENT;
        item.iItem = i;
        // Starts at -1 so that the zeros expected below must have been written by the message.
        item.iImage = item.iSelectedImage = item.iOverlay = item.iIndent = -1;
        ASSERT_TRUE(SendMessage(box, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(item.iImage, 0);
        EXPECT_EQ(item.iSelectedImage, 0);
        EXPECT_EQ(item.iOverlay, 2);
        EXPECT_EQ(item.iIndent, 0);
    }
}

// ---- time scales --------------------------------------------------------------------------------

TEST_F(TemplateTest, CreateQTimeScaleTakesTheTermAndTheMastersAtTheIndexes)
{
    // Both ends of the term count, so 1 to 31 January makes 31 days. Day numbers in the time scale
    // start at 0, which puts 15 January at 14.
    auto t = make_template(date(2025, 1, 1), date(2025, 1, 31));
    t->SetYearMasterLib(year_library({{u"元日", {1, 1}}, {u"十五日", {1, 15}}}).get());
    t->SetWeekMasterLib(week_library().get());
    // Indexes start at 0, so 1 picks the second master. Its holidays differ from those of the
    // first, so a time scale that ignored the index would fail the checks below.
    t->put_YearMasterID(1);
    t->put_WeekMasterID(1);
    ComPtr<IUnknown> unk;
    ASSERT_EQ(t->CreateQTimeScale(unk.put()), S_OK);
    auto scale = as_time_scale(unk.get());
    ASSERT_TRUE(scale);
    EXPECT_EQ(days_of(scale.get()), 31);
    DATE start = 0;
    scale->get_StartDate(&start);
    EXPECT_EQ(start, date(2025, 1, 1));
    LONG holiday = -1;
    scale->get_IsHoliday(14, &holiday);  // 15 January: the second yearly master
    EXPECT_EQ(holiday, 1);
    scale->get_IsHoliday(0, &holiday);  // 1 January: only the first master has it
    EXPECT_EQ(holiday, 0);
    scale->get_IsHoliday(3, &holiday);  // Saturday 4 January: only the first weekly master
    EXPECT_EQ(holiday, 0);
    scale->get_IsHoliday(4, &holiday);  // Sunday 5 January
    EXPECT_EQ(holiday, 1);

    // Without libraries the time scale has no masters; a unit the time scale refuses is passed
    // on with no object answered.
    auto bare = make_template(date(2025, 1, 1), date(2025, 1, 31));
    ComPtr<IUnknown> plain;
    ASSERT_EQ(bare->CreateQTimeScale(plain.put()), S_OK);
    ComPtr<IUnknown> master;
    as_time_scale(plain.get())->get_YearMaster(master.put());
    EXPECT_FALSE(master);
    // Makes a term of roughly 64000 days. The setter stores it, and the refusal comes only when
    // the time scale is made.
    bare->put_EndDate(date(2200, 1, 1));
    ComPtr<IUnknown> refused;
    EXPECT_TRUE(FAILED(bare->CreateQTimeScale(refused.put())));
    // On failure the output pointer stays empty, so the caller has nothing to release.
    EXPECT_FALSE(refused);
}

TEST_F(TemplateTest, UpdateQTimeScaleBringsADirtyTermUpToThirtyTwoThousandDays)
{
    auto t = make_template(date(2000, 1, 1), date(2000, 1, 10));
    ComPtr<IUnknown> unk;
    ASSERT_EQ(t->CreateQTimeScale(unk.put()), S_OK);
    auto scale = as_time_scale(unk.get());

    const DATE start = date(2000, 1, 1);
    // The end day is included, so adding 31999 to the start gives 32000 days, the longest term the
    // update accepts.
    t->put_EndDate(start + 31999);  // 32000 days
    // S_OK is also the answer when nothing was done: the time scale keeps its 10 days although the
    // template's end date has moved.
    ASSERT_EQ(t->UpdateQTimeScale(scale.get()), S_OK) << "a clean template does nothing";
    EXPECT_EQ(days_of(scale.get()), 10);

    // Set by hand because put_EndDate does not mark the template dirty; without this the update
    // would be skipped again.
    t->put_IsDirty(1);
    ASSERT_EQ(t->UpdateQTimeScale(scale.get()), S_OK);
    EXPECT_EQ(days_of(scale.get()), 32000);

    t->put_EndDate(start + 32000);  // 32001 days
    // One day over the limit is refused as a whole: the time scale keeps the term from the last
    // successful update and is not cut to fit.
    EXPECT_EQ(t->UpdateQTimeScale(scale.get()), E_FAIL);
    EXPECT_EQ(days_of(scale.get()), 32000);

    // A template is a valid COM object without the time scale's interface, so the update fails on
    // the type of its argument before the term matters.
    auto not_a_scale = CProjTemplate::make();
    EXPECT_EQ(t->UpdateQTimeScale(not_a_scale->controlling_unknown()), E_NOINTERFACE);
}

}  // namespace
