// The project document as the host of its print form: the system-field table over the fixed
// fields, the extension words and the indexes outside both; the term text per display mode; the
// paging, class and drawing members; the class face; and the form options stream.
#include <chronoruler/iqtimescale.h>
#include <cstring>
#include <platform/com/datetime.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/storage/font.h>
#include <platform/storage/ole_persist.h>
#include <platform/text/format.h>
#include <presetta/iveltadrawattr.h>
#include <schedra/iprintrange.h>
#include <sysquote/iqsysclass.h>
#include <sysquote/iqsysobj.h>

#include "draw_object.h"
#include "host_form_fakes.h"
#include "tablon_document.h"

namespace schedra_test {
namespace {

// A DATE counts days, so a whole number is midnight and adding 10 moves ten days on; one second is
// 1/86400.
constexpr DATE kSysStart = 46023.0;  // 2026-01-01

// A draw object of a print form (its face declared by identifier only).
PLATFORM_INTERFACE(IHostDrawObj, IUnknown, "7598CB8E-E00C-11D2-80C2-00104B115836"){};
class SysTestDrawObj final : public platform::ComObject<SysTestDrawObj, IHostDrawObj> {};

// The tests reach the document through the face that sys() returns, and the scale, calendar and
// class faces through part() in the same way. State is set on one face and read on another, so a
// test fails if the two stop sharing the document.
class SysObjTest : public HostFormFixture {
protected:
    // A document whose system strings hold a reserved word for each of the fields 1 to 18
    // ("s<N>", format "f<N>", visible when N is odd) and extension words 18 to 20 ("x<ID>",
    // "e<ID>", "g<ID>").
    ComPtr<IPlanwork> doc_with_words()
    {
        auto doc = new_document();
        // The form is bound before the words are added, because the words go into the sysquote
        // object of the meta that bind_form returns. A test that uses meta must therefore have
        // called doc_with_words() first.
        meta = bind_form(doc.get());
        for (SHORT n = 1; n <= 18; ++n) {
            const std::u16string s = platform::format_checked(u"%d", static_cast<int>(n));
            // The reserved words take the IDs 101 to 118, clear of the extension IDs 18 to 20.
            // Field 18 and extension word 18 can thus both exist, and a mix-up of field number and
            // ID shows in the texts.
            add_word(meta->sysquote.get(), n, static_cast<SHORT>(100 + n), u"w" + s, u"f" + s, u"s" + s, n % 2);
        }
        for (SHORT id = 18; id <= 20; ++id) {
            const std::u16string s = platform::format_checked(u"%d", static_cast<int>(id));
            // The -1 stands where a reserved word has its field number. An extension word is found
            // by its own ID, at index ID + 1: ID 18 answers at index 19 and ID 20 at index 21.
            add_word(meta->sysquote.get(), -1, id, u"x" + s, u"g" + s, u"e" + s, id % 2);
        }
        doc->put_Name(bstr("工程A").get());
        // The start and the three days feed the start, end and term fields. The term test counts
        // on exactly these three days.
        scale(doc.get())->put_StartDate(kSysStart);
        scale(doc.get())->put_Days(3);
        return doc;
    }
    static ComPtr<IQSysObj> sys(IUnknown* doc) { return part(doc, IID_IQSysObj).query<IQSysObj>(); }
    static ComPtr<IQTimeScale> scale(IUnknown* doc) { return part(doc, IID_IQTimeScale).query<IQTimeScale>(); }
    // Returns the text even when the call failed, in which case it is normally empty. A test that
    // cares about the difference between empty and refused must pass hr.
    static std::u16string text_of(IQSysObj* face, SHORT index, HRESULT* hr = nullptr)
    {
        platform::Bstr text;
        const HRESULT r = face->GetSysText(index, text.put());
        if (hr) *hr = r;
        return text.str();
    }
    ComPtr<HostTestMeta> meta;
};

TEST_F(SysObjTest, FieldTableOverFixedExtensionAndOutsideIndexes)
{
    auto doc = doc_with_words();
    auto face = sys(doc.get());
    ASSERT_TRUE(face);
    SHORT count = 0;
    ASSERT_EQ(face->GetSysCount(&count), S_OK);
    EXPECT_EQ(count, 22);  // extension IDs up to 20: the last index is 21

    // The end is read from the time scale and not worked out here, so the table asks for agreement
    // between the two faces and does not depend on how the scale counts the last day.
    DATE end = 0;
    scale(doc.get())->get_EndDate(&end);
    // One expected answer from each getter for one index. A null text is not compared, and a null
    // caption leaves the kind uncompared too, while the results and the own flag are checked in
    // every row.
    struct Row {
        SHORT index;
        HRESULT text_hr;
        const char16_t* text;
        HRESULT date_hr;
        DATE date;  // 0: the current time
        HRESULT info_hr;
        SHORT kind;
        LONG own;
        const char16_t* caption;
        const char16_t* format;  // null: refused with E_INVALIDARG
        LONG visible;
    };
    // Where own is 0 the text is the stored word, as "s1" for field 1. Where it is 1 the project
    // supplies the value, so field 3 gives the project's name and not "s3", and field 16 gives an
    // empty text although "s16" is stored. The captions of the fixed fields are built in and the
    // words "w<N>" never show, while an extension word brings its own caption. With no print range
    // chosen, fields 17 and 18 give the project's start and end.
    const Row rows[] = {
        {-1, E_INVALIDARG, nullptr, E_INVALIDARG, 0, E_FAIL, 0, 1, nullptr, nullptr, 1},
        {0, E_INVALIDARG, nullptr, E_INVALIDARG, 0, S_OK, 10, 1, u"ＶＥＬＴＡの工程表", nullptr, 1},
        {1, S_OK, u"s1", E_INVALIDARG, 0, S_OK, 8, 0, u"作成者", u"f1", 1},
        {3, S_OK, u"工程A", E_INVALIDARG, 0, S_OK, 8, 1, u"タイトル", u"f3", 1},
        {4, E_INVALIDARG, nullptr, S_OK, kSysStart, S_OK, 9, 1, u"開始日", u"f4", 0},
        {5, E_INVALIDARG, nullptr, S_OK, end, S_OK, 9, 1, u"終了日", u"f5", 1},
        {6, S_OK, u"1", E_INVALIDARG, 0, S_OK, 8, 1, u"ページ", u"f6", 0},
        {8, S_OK, u"s8", E_INVALIDARG, 0, S_OK, 8, 0, u"注釈", u"f8", 0},
        {9, E_INVALIDARG, nullptr, S_OK, 0, S_OK, 9, 1, u"提出日", u"f9", 1},
        {15, S_OK, u"s15", E_INVALIDARG, 0, S_OK, 8, 0, u"代表者", u"f15", 1},
        {16, S_OK, u"", E_INVALIDARG, 0, S_OK, 8, 1, u"ファイル名", u"f16", 0},
        {17, E_INVALIDARG, nullptr, S_OK, kSysStart, S_OK, 9, 1, u"印刷開始日", u"f17", 1},
        {18, E_INVALIDARG, nullptr, S_OK, end, S_OK, 9, 1, u"印刷終了日", u"f18", 0},
        {19, S_OK, u"e18", E_INVALIDARG, 0, S_OK, 8, 0, u"x18", u"g18", 0},
        {21, S_OK, u"e20", E_INVALIDARG, 0, S_OK, 8, 0, u"x20", u"g20", 0},
        {22, E_INVALIDARG, nullptr, E_INVALIDARG, 0, E_INVALIDARG, 0, 0, nullptr, nullptr, 0},
        {-2, E_INVALIDARG, nullptr, E_INVALIDARG, 0, E_INVALIDARG, 0, 0, nullptr, nullptr, 0},
    };
    // Taken before the loop, so that the current time given for field 9 cannot lie earlier than
    // this, apart from rounding.
    const DATE before = platform::DateTime::now().value();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        HRESULT hr = E_UNEXPECTED;
        const std::u16string text = text_of(face.get(), r.index, &hr);
        EXPECT_EQ(hr, r.text_hr);
        if (r.text) { EXPECT_EQ(text, r.text); }

        // The -1 matches no expected date, so a call that answers S_OK without writing the date
        // fails the comparison.
        DATE date = -1;
        EXPECT_EQ(face->GetSysDate(r.index, &date), r.date_hr);
        if (r.date_hr == S_OK && r.date != 0) { EXPECT_EQ(date, r.date); }
        // One second of slack allows for a time that is cut to whole seconds on its way into a
        // DATE.
        if (r.date_hr == S_OK && r.date == 0) { EXPECT_GE(date, before - 1.0 / 86400); }

        SHORT kind = -1;
        LONG own = -1;
        platform::Bstr caption;
        EXPECT_EQ(face->GetSysInfo(r.index, &kind, caption.put(), &own), r.info_hr);
        // The flag is compared for refused indexes as well: -1 fails with E_FAIL yet sets it to 1,
        // and 22 is refused with the flag set to 0. The getter must write it before it returns an
        // error.
        EXPECT_EQ(own, r.own);
        if (r.caption) {
            EXPECT_EQ(kind, r.kind);
            EXPECT_EQ(caption.view(), r.caption);
        }

        platform::Bstr format;
        EXPECT_EQ(face->GetSysFormat(r.index, format.put()), r.format ? S_OK : E_INVALIDARG);
        if (r.format) { EXPECT_EQ(format.view(), r.format); }
        LONG visible = -1;
        // Visibility is never refused while there are system strings: the indexes 22 and -2 answer
        // S_OK with 0, and -1 and 0 answer S_OK with 1.
        EXPECT_EQ(face->GetSysVisible(r.index, &visible), S_OK);
        EXPECT_EQ(visible, r.visible);
    }
}

TEST_F(SysObjTest, SettingFieldsReachesTheirOwnersOrIsRefused)
{
    auto doc = doc_with_words();
    auto face = sys(doc.get());
    // The date fields 4, 9 and 18 refuse a text as an invalid argument, as do the indexes without
    // a text. The page and term texts, fields 6 and 7, are computed and answer E_NOTIMPL. Fields
    // 2, 3, 16 and 20 take the text.
    const struct {
        SHORT index;
        HRESULT hr;
    } puts[] = {{-1, E_INVALIDARG}, {0, E_INVALIDARG}, {4, E_INVALIDARG}, {9, E_INVALIDARG}, {18, E_INVALIDARG},
                {2, S_OK},          {3, S_OK},          {6, E_NOTIMPL},   {7, E_NOTIMPL},   {16, S_OK},
                {20, S_OK},         {22, E_INVALIDARG}};
    for (const auto& p : puts)
        EXPECT_EQ(face->SetSysText(p.index, bstr("neu").get()), p.hr) << p.index;
    // Index 2 is a reserved word and index 20 the extension word with ID 19, so both kinds of
    // stored word are read back.
    EXPECT_EQ(text_of(face.get(), 2), u"neu");
    EXPECT_EQ(text_of(face.get(), 20), u"neu");
    platform::Bstr name;
    doc->get_Name(name.put());
    EXPECT_EQ(name.view(), u"neu");  // field 3 is the project's name
    // The file name the host gives is the one a form prints, though the project was read from no
    // file of its own.
    EXPECT_EQ(text_of(face.get(), 16), u"neu");

    // The index is a valid date field here, and the setter still answers E_NOTIMPL; the start date
    // is changed through the time scale.
    EXPECT_EQ(face->SetSysDate(4, kSysStart + 1), E_NOTIMPL);
    EXPECT_EQ(face->SetSysFormat(0, bstr("x").get()), E_INVALIDARG);
    EXPECT_EQ(face->SetSysFormat(19, bstr("%s!").get()), S_OK);
    EXPECT_EQ(face->SetSysFormat(22, bstr("x").get()), E_INVALIDARG);
    // Index 0 cannot be hidden. The request gets S_FALSE, which SUCCEEDED() accepts, so a caller
    // has to compare with S_OK to notice; the read at the end of the test still gives 1.
    EXPECT_EQ(face->SetSysVisible(0, 0), S_FALSE);
    // Field 4 is even and so starts hidden, which makes the change to 1 observable below.
    EXPECT_EQ(face->SetSysVisible(4, 1), S_OK);
    EXPECT_EQ(face->SetSysVisible(22, 1), E_INVALIDARG);
    platform::Bstr format;
    face->GetSysFormat(19, format.put());
    EXPECT_EQ(format.view(), u"%s!");
    LONG visible = 0;
    face->GetSysVisible(4, &visible);
    EXPECT_EQ(visible, 1);
    face->GetSysVisible(0, &visible);
    EXPECT_EQ(visible, 1);
}

TEST_F(SysObjTest, WithoutSystemStringsUserFieldsAreEmptyAndFormatsFail)
{
    auto doc = new_document();
    bind_form(doc.get(), false);
    auto face = sys(doc.get());
    // The pointer is given its own address as a mark that no real string can have. A raw BSTR is
    // used because an owning wrapper would try to free this made-up value.
    BSTR untouched = reinterpret_cast<BSTR>(&untouched);
    EXPECT_EQ(face->GetSysText(1, &untouched), S_OK);
    // Without system strings the getter answers S_OK and leaves the out pointer as it was. A
    // caller must set it to null beforehand, or it will read and free whatever was there.
    EXPECT_EQ(untouched, reinterpret_cast<BSTR>(&untouched));
    EXPECT_EQ(face->SetSysText(1, bstr("x").get()), S_OK);
    EXPECT_EQ(text_of(face.get(), 19, nullptr), u"");
    // The text alone looks the same for an empty field and a refused index, so the result is
    // fetched in a second call.
    HRESULT hr = S_OK;
    text_of(face.get(), 19, &hr);
    EXPECT_EQ(hr, E_INVALIDARG);
    platform::Bstr format;
    // Field 1 is a valid index whose format has nowhere to come from, hence E_FAIL; index 19 lies
    // past the end, hence E_INVALIDARG.
    EXPECT_EQ(face->GetSysFormat(1, format.put()), E_FAIL);
    EXPECT_EQ(face->GetSysFormat(19, format.put()), E_INVALIDARG);
    LONG visible = 0;
    EXPECT_EQ(face->GetSysVisible(0, &visible), E_FAIL);
    EXPECT_EQ(face->SetSysVisible(0, 1), E_FAIL);
    SHORT count = 0;
    face->GetSysCount(&count);
    // The indexes 0 to 18 remain, with no extension words to raise the count. With words up to ID
    // 20 it is 20 + 2 = 22.
    EXPECT_EQ(count, 19);
}

TEST_F(SysObjTest, TermTextFollowsTheCalendarDisplayMode)
{
    auto doc = doc_with_words();
    auto face = sys(doc.get());
    ComPtr<IQCalSet> cal = part(doc.get(), IID_IQCalSet).query<IQCalSet>();
    ASSERT_TRUE(cal);
    // The project's three days are given as 3 days, 3 x 24 = 72 hours or 72 x 60 = 4320 minutes.
    // Modes 0 and 4 both give days.
    const struct {
        LONG mode;
        const char16_t* text;
    } cases[] = {{0, u"3日間"}, {4, u"3日間"}, {5, u"72時間"}, {6, u"4320分間"}};
    for (const auto& c : cases) {
        // The mode is changed on the calendar face while the same system face stays in use, so the
        // term text has to be built anew at each call and may not be kept.
        ASSERT_EQ(cal->put_DisplayMode(c.mode), S_OK);
        EXPECT_EQ(text_of(face.get(), 7), c.text) << c.mode;
    }
}

TEST_F(SysObjTest, PrintDatesComeFromTheCurrentPrintRange)
{
    auto doc = doc_with_words();
    auto face = sys(doc.get());
    ComPtr<IUnknown> range;
    ASSERT_EQ(doc->AddPrintRange(0, 1, 0, 0, range.put()), S_OK);
    auto print_range = range.query<IPrintRange>();
    // The range starts 10 days after the project's start, well past its three days, so an answer
    // that falls back on the project's own dates would not match.
    print_range->put_ManagedStartDate(kSysStart + 10);
    print_range->put_ManagedEndDate(kSysStart + 20);
    DATE start = 0, end = 0;
    // The dates are read back from the range and those are compared, which leaves the range free
    // to adjust what it was given.
    print_range->get_ManagedStartDate(&start);
    print_range->get_ManagedEndDate(&end);
    // Choosing the range as the current one is a step of its own after AddPrintRange, and it comes
    // before the fields are read.
    ASSERT_EQ(doc->put_CurrentRange(range.get()), S_OK);
    DATE d = 0;
    EXPECT_EQ(face->GetSysDate(17, &d), S_OK);
    EXPECT_EQ(d, start);
    EXPECT_EQ(face->GetSysDate(18, &d), S_OK);
    EXPECT_EQ(d, end);
}

TEST_F(SysObjTest, PagesClassInfoHostAndNotices)
{
    auto doc = doc_with_words();
    auto face = sys(doc.get());
    SHORT page = 0, pages = 0;
    EXPECT_EQ(face->GetPage(&page), S_OK);
    EXPECT_EQ(face->GetPageCount(&pages), S_OK);
    // Pages count from 1, so both 0 and the count plus one are out of range. The page read
    // afterwards must still be 1, as a refused call may not move it.
    EXPECT_EQ(face->SetPage(0), E_INVALIDARG);
    EXPECT_EQ(face->SetPage(static_cast<SHORT>(pages + 1)), E_INVALIDARG);
    face->GetPage(&page);
    EXPECT_EQ(page, 1);

    platform::Bstr type, ext, display;
    ASSERT_EQ(face->GetClassInfo(type.put(), ext.put(), display.put()), S_OK);
    EXPECT_EQ(type.view(), u"VeltaX.Document");
    EXPECT_EQ(ext.view(), u".veltax");
    EXPECT_EQ(display.view(), u"ＶＥＬＴＡ－Ｘのドキュメント");

    ComPtr<IUnknown> host;
    ASSERT_EQ(face->GetHostUnknown(host.put()), S_OK);
    EXPECT_TRUE(same(host.get(), doc.get()));
    EXPECT_EQ(face->SetGraphelUnknown(doc.get()), S_OK);

    CAUUID own{}, listed{};
    // Starts at 7 so that the 0 expected below must have been written by the call.
    SHORT reserved = 7;
    ASSERT_EQ(face->GetSysPages(0, &listed, &reserved), S_OK);
    EXPECT_EQ(reserved, 0);
    part(doc.get(), IID_ISpecifyPropertyPages).query<ISpecifyPropertyPages>()->GetPages(&own);
    // The counts must agree before the arrays are compared, since std::equal takes its length from
    // the first list alone.
    ASSERT_EQ(listed.cElems, own.cElems);
    EXPECT_TRUE(std::equal(own.pElems, own.pElems + own.cElems, listed.pElems));
    // Both lists were allocated for the caller, who frees them. The second must be freed before
    // listed is filled again by the next call, which would overwrite the pointer.
    CoTaskMemFree(own.pElems);
    CoTaskMemFree(listed.pElems);
    // Any object number can be asked for: 3 has no pages, and that is an empty list with S_OK, not
    // an error.
    ASSERT_EQ(face->GetSysPages(3, &listed, &reserved), S_OK);
    EXPECT_EQ(listed.cElems, 0u);

    // The form's notices reach the document's views.
    class Sink final : public platform::ComObject<Sink, IPropertyNotifySink> {
    public:
        // Keeps the IDs in the order they arrive, so the test can check order as well as number.
        HRESULT OnChanged(DISPID id) override { return seen.push_back(id), S_OK; }
        HRESULT OnRequestEdit(DISPID) override { return S_OK; }
        std::vector<DISPID> seen;
    };
    auto sink = Sink::make();
    DWORD cookie = 0;
    ComPtr<IConnectionPoint> point;
    part(doc.get(), IID_IConnectionPointContainer)
        .query<IConnectionPointContainer>()
        ->FindConnectionPoint(IID_IPropertyNotifySink, point.put());
    // The sink is connected after all the earlier calls, so its list holds nothing but the notices
    // of the two calls that follow.
    ASSERT_EQ(point->Advise(static_cast<IPropertyNotifySink*>(sink.get()), &cookie), S_OK);
    EXPECT_EQ(face->UpdateSystem(0), S_OK);
    EXPECT_EQ(face->NotifyChanged(), S_OK);
    EXPECT_EQ(sink->seen, (std::vector<DISPID>{-12, -1}));
    // The connection point holds a reference to the sink until the connection is ended with the
    // cookie.
    point->Unadvise(cookie);
}

TEST_F(SysObjTest, ClassFaceNamesTheProjectAndHoldsTheSystemDrawObject)
{
    auto doc = doc_with_words();
    auto cls = part(doc.get(), IID_IQSysClass).query<IQSysClass>();
    ASSERT_TRUE(cls);
    platform::Bstr name;
    EXPECT_EQ(cls->GetName(name.put()), S_OK);
    EXPECT_EQ(name.view(), u"工程A");
    CLSID untouched = CLSID_NULL;
    // The call answers S_OK and the class ID stays null, so success here does not mean that the
    // caller has a class to create.
    EXPECT_EQ(cls->GetClassID(&untouched), S_OK);
    EXPECT_EQ(untouched, CLSID_NULL);

    auto draw = SysTestDrawObj::make();
    ASSERT_EQ(cls->SetDrawObject(static_cast<IHostDrawObj*>(draw.get())), S_OK);
    // The object set on the class face is found through the document under the draw object's
    // interface ID, and setting null takes it away again.
    EXPECT_TRUE(same(part(doc.get(), schedra::kIidQDrawObj).get(), static_cast<IHostDrawObj*>(draw.get())));
    EXPECT_EQ(cls->SetDrawObject(nullptr), S_OK);
    EXPECT_FALSE(part(doc.get(), schedra::kIidQDrawObj));
    // An object that is no draw object is refused and leaves none held.
    EXPECT_EQ(cls->SetDrawObject(doc.get()), E_NOINTERFACE);
    EXPECT_FALSE(part(doc.get(), schedra::kIidQDrawObj));
}

TEST_F(SysObjTest, SystemObjectsZeroAndOneDrawTheSheetAtTheFormsResolution)
{
    auto doc = doc_with_words();
    add_layer(doc.get());
    // Set on the form before drawing, because DrawSystem gets no resolution as an argument. The
    // 300 has to reach the document's draw state, which is checked at the end.
    form->put_Dpi(300);
    std::string drawn[3];
    for (SHORT id : {0, 1, 2}) {
        HDC dc = platform::CreateRecordingDC(400, 300);
        RECT r{10, 10, 390, 290};
        ASSERT_EQ(sys(doc.get())->DrawSystem(id, dc, &r, 1), S_OK) << id;
        // The calls are read before DeleteDC, as the recording belongs to the device context.
        drawn[id] = platform::GetRecordedCalls(dc);
        DeleteDC(dc);
    }
    EXPECT_NE(drawn[0], "");
    EXPECT_NE(drawn[1], "");
    EXPECT_NE(drawn[0], drawn[1]);  // the sheet body has no calendar band
    // Drawing object 2 answers S_OK like the others, so the result does not tell whether anything
    // was drawn; the empty recording does.
    EXPECT_EQ(drawn[2], "");       // an object the document does not draw
    EXPECT_EQ(impl(doc.get())->draw_state().dpi, 300);
    EXPECT_TRUE(impl(doc.get())->draw_state().drawHelper);
}

// ---- the form options stream ----

ComPtr<IFontDisp> sys_font(const char16_t* face_name, LONG size_tenth_pt)
{
    // FONTDESC wants a pointer to writable characters, so the name is copied into a string that
    // lives until the font has been created.
    std::u16string face(face_name);
    CY cy{};
    // CY counts in ten-thousandths, so tenths of a point are multiplied by 1000: 90 becomes 90000,
    // which is 9 points.
    cy.int64 = size_tenth_pt * 1000LL;
    FONTDESC desc{40, face.data(), cy, 400, 128, FALSE, FALSE, FALSE};
    ComPtr<IFontDisp> font;
    EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()), S_OK);
    return font;
}
// Gives a missing font a text of its own, so a lost font reads as "(none)" in a failed comparison.
// The name is asked of IFont, which the dispatch face has to be queried for.
std::u16string font_name(IFontDisp* font)
{
    if (!font) return u"(none)";
    ComPtr<IFont> f;
    font->QueryInterface(IID_IFont, f.put_void());
    platform::Bstr name;
    f->get_Name(name.put());
    return name.str();
}

TEST_F(SysObjTest, FormOptionsGoldenBytes)
{
    auto doc = new_document();
    auto attrs = part(doc.get(), IID_IVeltaDrawAttr).query<IVeltaDrawAttr>();
    ASSERT_TRUE(attrs);
    // The six colours use eighteen different byte values, so swapped colours or swapped bytes
    // cannot go unnoticed.
    doc->put_ActivityFontColor(0x010203);
    doc->put_ItemFontColor(0x040506);
    doc->put_CalFontColor(0x070809);
    attrs->put_Holiday(0x0A0B0C);
    attrs->put_CalendarArea(0x0D0E0F);
    attrs->put_ItemArea(0x101112);
    auto out = MemStream::make();
    ASSERT_EQ(sys(doc.get())->SavePropertyStream(out.get(), TRUE), S_OK);
    // No form, so no meta class stream; three empty fonts (VT_DISPATCH, the null class); then the
    // six colours.
    Bytes expected;
    // Each empty font takes 18 bytes, a two-byte type and a sixteen-byte class ID, so the three
    // take 54 and the colours begin at byte 54.
    for (int i = 0; i < 3; ++i) {
        expected.insert(expected.end(), {0x09, 0x00});
        expected.insert(expected.end(), 16, 0x00);
    }
    // Four bytes for each colour, the lowest first: 0x010203 is stored as 03 02 01 00. The six add
    // 24 bytes, which makes 78 in all.
    for (std::uint32_t c : {0x010203u, 0x040506u, 0x070809u, 0x0A0B0Cu, 0x0D0E0Fu, 0x101112u})
        expected.insert(expected.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                         static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 24)});
    EXPECT_EQ(out->data(), expected);
}

TEST_F(SysObjTest, FormOptionsRoundTripIntoAnotherProject)
{
    auto from = doc_with_words();
    // The marker stands for the meta class's own part of the stream; on loading, the other
    // document's meta shows it in loaded.
    meta->marker = 0x11223344;
    // The activity and calendar fonts are set and the item font is left out, so the stream mixes
    // stored fonts with an empty one.
    from->put_ActivityFont(sys_font(u"Arial", 90).get());
    from->put_CalFont(sys_font(u"Courier", 80).get());
    from->put_ActivityFontColor(0x0000FF);
    from->put_CalFontColor(0x00FF00);
    part(from.get(), IID_IVeltaDrawAttr).query<IVeltaDrawAttr>()->put_Holiday(0x123456);
    auto stored = MemStream::make();
    ASSERT_EQ(sys(from.get())->SavePropertyStream(stored.get(), FALSE), S_OK);

    auto to = new_document();
    // The second document needs a form too, because the stream carries a part for the meta class
    // that its meta must read.
    auto to_meta = bind_form(to.get());
    auto in = MemStream::make(stored->data());
    ASSERT_EQ(sys(to.get())->LoadPropertyStream(in.get()), S_OK);
    EXPECT_EQ(to_meta->loaded, 0x11223344u);
    ComPtr<IFontDisp> font;
    to->get_ActivityFont(font.put());
    EXPECT_EQ(font_name(font.get()), u"Arial");
    to->get_CalFont(font.put());
    EXPECT_EQ(font_name(font.get()), u"Courier");
    OLE_COLOR color = 0;
    to->get_ActivityFontColor(&color);
    EXPECT_EQ(color, 0x0000FFu);
    to->get_CalFontColor(&color);
    EXPECT_EQ(color, 0x00FF00u);
    part(to.get(), IID_IVeltaDrawAttr).query<IVeltaDrawAttr>()->get_Holiday(&color);
    EXPECT_EQ(color, 0x123456u);
    // What was written is read to its end, and written again the same.
    auto again = MemStream::make();
    // What a meta has loaded is kept apart from what it writes, so the marker is set here by hand;
    // without it the two streams would differ.
    to_meta->marker = 0x11223344;
    sys(to.get())->SavePropertyStream(again.get(), FALSE);
    EXPECT_EQ(again->data(), stored->data());
}

TEST_F(SysObjTest, FormOptionsRefuseBrokenStreamsAndForeignFonts)
{
    auto source = new_document();
    auto good = MemStream::make();
    ASSERT_EQ(sys(source.get())->SavePropertyStream(good.get(), FALSE), S_OK);
    // This document has no form and no fonts, so the bytes are laid out as in the golden test: the
    // first font's type at 0, its class ID at 2 to 17, the colours last.
    const Bytes whole = good->data();

    auto doc = new_document();
    // A colour set beforehand shows whether a refused load has touched the document.
    doc->put_ActivityFontColor(0xABCDEF);
    auto face = sys(doc.get());
    // Cut short anywhere: refused, and the document keeps its settings.
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{18}, whole.size() - 1}) {
        auto in = MemStream::make(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_TRUE(FAILED(face->LoadPropertyStream(in.get()))) << n;
    }
    OLE_COLOR color = 0;
    doc->get_ActivityFontColor(&color);
    EXPECT_EQ(color, 0xABCDEFu);

    // A font variant that is no font object, and an object of another class.
    Bytes number = whole;
    number[0] = 0x03;  // VT_I4 with the first four bytes of the class id as its value
    auto in = MemStream::make(number);
    EXPECT_TRUE(FAILED(face->LoadPropertyStream(in.get())));
    Bytes foreign = whole;
    const GUID other = CLSID_ProjLayer;
    // Offset 2 skips the two-byte type, so the type still says object and just the class ID is
    // replaced.
    std::memcpy(&foreign[2], &other, sizeof other);
    in = MemStream::make(foreign);
    EXPECT_TRUE(FAILED(face->LoadPropertyStream(in.get())));
    doc->get_ActivityFontColor(&color);
    EXPECT_EQ(color, 0xABCDEFu);
}

TEST_F(SysObjTest, ASystemObjectsSnapshotCarriesTheProjectsStateAndPutsItBack)
{
    auto doc = doc_with_words();
    meta->marker = 0x11223344;
    doc->put_ActivityFont(sys_font(u"Arial", 90).get());
    doc->put_ActivityFontColor(0x0000FF);
    ComPtr<IUnknown> host;
    doc->QueryInterface(IID_IUnknown, host.put_void());
    auto form = tablonstore::CTablonDocument::make();
    // The form is given the project as its system object before the snapshot is taken, since the
    // drawn object has to find the project through the form.
    form->SetQSysUnknown(host.get());
    auto title = tablonstore::CQDrawObj::make();
    // Type 8 is the kind the field table gives for text fields, and field 3 is the project's name,
    // so this object shows a text owned by the project.
    title->put_Type(8);
    title->put_System(1);
    title->put_SysID(3);
    title->put_Name(bstr("title").get());
    title->AddRef();
    ASSERT_EQ(form->Add(static_cast<IQDrawObj*>(title.get())), S_OK);

    // The object's snapshot ends with what the project writes of itself.
    auto snapshot = MemStream::make();
    ASSERT_EQ(title->SavePropertyStream(snapshot.get(), 0), S_OK);
    auto own = MemStream::make();
    ASSERT_EQ(sys(doc.get())->SavePropertyStream(own.get(), FALSE), S_OK);
    const Bytes& whole = snapshot->data();
    // Checked first because the next line steps back from the end of the snapshot by the length of
    // the project's part.
    ASSERT_GT(whole.size(), own->data().size());
    EXPECT_TRUE(std::equal(own->data().begin(), own->data().end(), whole.end() - static_cast<long>(own->data().size())));

    // The font and colour are read afresh at each call, so one lambda serves both after the good
    // load and after the refused one.
    const auto project_state = [&] {
        ComPtr<IFontDisp> font;
        doc->get_ActivityFont(font.put());
        OLE_COLOR color = 0;
        doc->get_ActivityFontColor(&color);
        return std::make_pair(font_name(font.get()), color);
    };
    // Changed, then put back by the snapshot: the object's name and the project's settings.
    const auto change = [&] {
        title->put_Name(bstr("changed").get());
        doc->put_ActivityFont(sys_font(u"Courier", 80).get());
        doc->put_ActivityFontColor(0x00FF00);
    };
    // The state must differ from the snapshot before it is loaded, or a load that did nothing
    // would pass.
    change();
    auto in = MemStream::make(whole);
    ASSERT_EQ(title->LoadPropertyStream(in.get()), S_OK);
    EXPECT_EQ(project_state(), std::make_pair(std::u16string(u"Arial"), OLE_COLOR{0x0000FF}));
    EXPECT_EQ(meta->loaded, 0x11223344u);
    platform::Bstr name;
    title->get_Name(name.put());
    EXPECT_EQ(name.str(), u"title");

    // A snapshot cut inside the project's part is refused, and the project keeps what it had.
    change();
    // Two bytes less end the stream inside the project's last colour, after the object's own part
    // has been read. What is checked afterwards is the project's state; the test says nothing
    // about the object's name after such a failure.
    auto cut = MemStream::make(Bytes(whole.begin(), whole.end() - 2));
    EXPECT_TRUE(FAILED(title->LoadPropertyStream(cut.get())));
    EXPECT_EQ(project_state(), std::make_pair(std::u16string(u"Courier"), OLE_COLOR{0x00FF00}));
    form->SetQSysUnknown(nullptr);
}

TEST_F(SysObjTest, ThePrintFormSkipsFieldsTheProjectHidesOnlyInItsDeviceHitTest)
{
    auto doc = doc_with_words();
    ComPtr<IUnknown> host;
    doc->QueryInterface(IID_IUnknown, host.put_void());
    auto form = tablonstore::CTablonDocument::make();
    form->SetQSysUnknown(host.get());
    // Every object gets the same square, so the point (50, 50) lies in all of them and the one
    // added last is on top.
    auto add = [&](SHORT kind, LONG system, SHORT field) {
        auto obj = tablonstore::CQDrawObj::make();
        obj->put_Type(kind);
        RECT at{0, 0, 100, 100};
        obj->SetPosition(&at);
        obj->put_System(system);
        obj->put_SysID(field);
        // This extra reference is given back in the loop with Release, after the object has been
        // removed from the form.
        obj->AddRef();
        form->Add(static_cast<IQDrawObj*>(obj.get()));
        return obj;
    };
    // This object is not tied to a system field, so no visibility setting of the project applies
    // to it. It is what a hit test finds when the field above it is skipped.
    auto under = add(4, 0, -1);
    platform::GdiOwner<HDC> dc(CreateCompatibleDC(nullptr));
    // Field 8 is hidden by the project's system strings, field 1 shown; field 0 is always shown.
    struct Case {
        SHORT field;
        bool skipped;
    };
    for (const Case c : {Case{8, true}, Case{1, false}, Case{0, false}}) {
        SCOPED_TRACE(c.field);
        // Field 0 is of kind 10 and the others are of kind 8, matching the kinds in the field
        // table.
        auto text = add(c.field == 0 ? 10 : 8, 1, c.field);
        POINT pt{50, 50};
        IUnknown* hit = nullptr;
        SHORT handle = -1;
        EXPECT_EQ(form->HitTestDocument(dc.get(), &pt, &hit, &handle), S_OK);
        // The casts go through IQDrawObj because that is the face handed to Add; an object with
        // several interfaces can have more than one IUnknown address, and the comparison is of
        // plain pointers.
        EXPECT_EQ(hit, c.skipped ? static_cast<IUnknown*>(static_cast<IQDrawObj*>(under.get()))
                                 : static_cast<IUnknown*>(static_cast<IQDrawObj*>(text.get())));
        // The search without a device context pays no heed to visibility: for field 8 it returns
        // the hidden text, where the hit test above returned the object beneath.
        EXPECT_EQ(form->FindObject(&pt, &hit, &handle), S_OK);
        EXPECT_EQ(hit, static_cast<IUnknown*>(static_cast<IQDrawObj*>(text.get())));
        // The field is taken out after each case, so the next one again starts with nothing but
        // the lower object.
        form->Remove(static_cast<IQDrawObj*>(text.get()));
        text->Release();
    }
}

}  // namespace
}  // namespace schedra_test
