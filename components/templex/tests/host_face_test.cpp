// The meta form as the host of print forms: the system-field face over its own system strings,
// sample dates, its pages, the class face, fonts, the frame colour and the members it hands out.
#include <chrono>
#include <optional>
#include <thread>

#include "test_util.h"

namespace templex_test {
namespace {

// System strings with two reserved words (fields 2 and 3) and three extension words, IDs 18 to
// 20 (fields 19 to 21).
ComPtr<IQSysquote> sample_strings()
{
    // A reserved word is reached by its system ID, here 2 and 3. An item with -1 is reached by its
    // own ID plus one, so ID 18 is field 19. A final argument of 0 makes the entry invisible, as
    // fields 3 and 21 read below.
    auto table = create<IQSysquote>(CLSID_QSysquote);
    add_item(table.get(), 1, u"表題", u"%s", 2, u"工 程 表");
    add_item(table.get(), 2, u"タイトル", u"タイトル：%s", 3, u"プロジェクト名", 0);
    add_item(table.get(), 18, u"追加一", u"<%s>", -1, u"A");
    add_item(table.get(), 19, u"追加二", u"%s", -1, u"B");
    add_item(table.get(), 20, u"追加三", u"%s", -1, u"C", 0);
    return table;
}

// Makes a meta form that has taken its options from a system holding just these parts. The check
// is not fatal because a fatal assertion cannot be used in a function that returns a value.
ComPtr<IVeltaMetaForm> meta_with(std::vector<ComPtr<IUnknown>> parts)
{
    auto meta = new_meta();
    auto system = PartsSystem::make();
    system->parts = std::move(parts);
    EXPECT_EQ(meta->InitOptions(system.get()), S_OK);
    return meta;
}

using HostFaceTest = MetaTest;

TEST_F(HostFaceTest, SystemFieldsReadTheSystemStringsAndTheFixedTable)
{
    auto meta = meta_with({sample_strings()});
    auto host = face<IQSysObj>(meta.get());
    ASSERT_TRUE(host);

    // One field with the expected answers of four getters. Each getter has its own result code,
    // since a field may be known to one and refused by another.
    struct Case {
        SHORT field;
        HRESULT text_hr;
        const char16_t* text;  // also checked when null: the output stays null
        HRESULT format_hr;
        const char16_t* format;
        HRESULT visible_hr;
        // Empty where the call fails and the output is not compared.
        std::optional<LONG> visible;
        HRESULT info_hr;
        SHORT kind;
        const char16_t* caption;
        LONG host_supplied;
    };
    // The rows sit on the borders. Fields -2 and 22 lie outside the range, yet their visibility is
    // answered with S_OK and 0. Fields -1 and 0 read as visible without a text of their own.
    // Fields 4, 16 and 18 are in the fixed table but not in the sample strings, so GetSysInfo
    // answers while text, format and visibility are refused. Fields 19 and 21 take their caption
    // from the item's name, with kind 8.
    const Case cases[] = {
        {-2, E_INVALIDARG, nullptr, E_INVALIDARG, nullptr, S_OK, 0, E_INVALIDARG, 0, nullptr, 0},
        {-1, E_INVALIDARG, nullptr, E_INVALIDARG, nullptr, S_OK, 1, E_FAIL, 0, nullptr, 0},
        {0, E_INVALIDARG, nullptr, E_INVALIDARG, nullptr, S_OK, 1, S_OK, 10, u"ＶＥＬＴＡの工程表", 1},
        {2, S_OK, u"工 程 表", S_OK, u"%s", S_OK, 1, S_OK, 8, u"表題", 0},
        {3, S_OK, u"プロジェクト名", S_OK, u"タイトル：%s", S_OK, 0, S_OK, 8, u"タイトル", 1},
        {4, E_INVALIDARG, nullptr, E_INVALIDARG, nullptr, E_INVALIDARG, std::nullopt, S_OK, 9, u"開始日", 1},
        {16, E_INVALIDARG, nullptr, E_INVALIDARG, nullptr, E_INVALIDARG, std::nullopt, S_OK, 8, u"ファイル名", 1},
        {18, E_INVALIDARG, nullptr, E_INVALIDARG, nullptr, E_INVALIDARG, std::nullopt, S_OK, 9, u"印刷終了日", 1},
        {19, S_OK, u"A", S_OK, u"<%s>", S_OK, 1, S_OK, 8, u"追加一", 0},
        {21, S_OK, u"C", S_OK, u"%s", S_OK, 0, S_OK, 8, u"追加三", 0},
        {22, E_INVALIDARG, nullptr, E_INVALIDARG, nullptr, S_OK, 0, E_INVALIDARG, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field);
        platform::Bstr text, format, caption;
        EXPECT_EQ(host->GetSysText(c.field, text.put()), c.text_hr);
        EXPECT_EQ(text.view(), std::u16string_view(c.text ? c.text : u""));
        EXPECT_EQ(host->GetSysFormat(c.field, format.put()), c.format_hr);
        EXPECT_EQ(format.view(), std::u16string_view(c.format ? c.format : u""));
        // Neither 0 nor 1, so an output that was never written cannot match an expected
        // visibility.
        LONG visible = -7;
        EXPECT_EQ(host->GetSysVisible(c.field, &visible), c.visible_hr);
        if (c.visible) {
            EXPECT_EQ(visible, *c.visible);
        }
        SHORT kind = 0;
        LONG supplied = -7;
        EXPECT_EQ(host->GetSysInfo(c.field, &kind, caption.put(), &supplied), c.info_hr);
        // The outputs of a refused call are not compared.
        if (c.info_hr == S_OK) {
            EXPECT_EQ(kind, c.kind);
            EXPECT_EQ(caption.view(), std::u16string_view(c.caption));
            EXPECT_EQ(supplied, c.host_supplied);
        }
    }
    // Fields 0 to 18 make 19 and the three extension words make 22, so the last valid field is 21.
    // The two reserved words fall on fixed fields 2 and 3 and add nothing.
    SHORT count = 0;
    ASSERT_EQ(host->GetSysCount(&count), S_OK);
    EXPECT_EQ(count, 22);  // 19 and IDs 18 to 20

    // Writes land in the same entries; fields without an entry are refused and change nothing.
    EXPECT_EQ(host->SetSysText(19, bstr(u"新").get()), S_OK);
    EXPECT_EQ(host->SetSysFormat(2, bstr(u"[%s]").get()), S_OK);
    EXPECT_EQ(host->SetSysVisible(21, 1), S_OK);
    // Field 0 is shown as a drawing and has no entry to hold a text.
    EXPECT_EQ(host->SetSysText(0, bstr(u"x").get()), E_INVALIDARG);
    EXPECT_EQ(host->SetSysText(22, bstr(u"x").get()), E_INVALIDARG);
    // Field -1 differs from 22 here: S_FALSE still passes SUCCEEDED, so a caller has to compare
    // with S_OK to notice that nothing was set.
    EXPECT_EQ(host->SetSysVisible(-1, 0), S_FALSE);
    EXPECT_EQ(host->SetSysVisible(22, 1), E_INVALIDARG);
    platform::Bstr text, format;
    // Starts at 0, the old state of field 21, so a 1 below must come from the call.
    LONG visible = 0;
    host->GetSysText(19, text.put());
    host->GetSysFormat(2, format.put());
    host->GetSysVisible(21, &visible);
    EXPECT_EQ(text.view(), u"新");
    EXPECT_EQ(format.view(), u"[%s]");
    EXPECT_EQ(visible, 1);
}

// With no table at all, a fixed field answers S_OK and leaves the text null, so callers must look
// at the pointer and not just the result. Visibility fails outright with E_FAIL, unlike the
// E_INVALIDARG for a table that merely lacks the entry.
TEST_F(HostFaceTest, WithoutSystemStringsTextsAreLeftAndVisibilityFails)
{
    auto meta = new_meta();
    auto host = face<IQSysObj>(meta.get());
    SHORT count = 0;
    ASSERT_EQ(host->GetSysCount(&count), S_OK);
    EXPECT_EQ(count, 19);

    platform::Bstr text;
    EXPECT_EQ(host->GetSysText(2, text.put()), S_OK);
    EXPECT_EQ(text.get(), nullptr);  // no output
    EXPECT_EQ(host->GetSysFormat(2, text.put()), S_OK);
    EXPECT_EQ(text.get(), nullptr);
    EXPECT_EQ(host->SetSysText(2, bstr(u"x").get()), S_OK);
    // Extension fields exist through the table's items alone, so without a table 19 is already out
    // of range.
    EXPECT_EQ(host->GetSysText(19, text.put()), E_INVALIDARG);
    EXPECT_EQ(host->SetSysFormat(19, bstr(u"x").get()), E_INVALIDARG);
    LONG visible = 0;
    EXPECT_EQ(host->GetSysVisible(2, &visible), E_FAIL);
    EXPECT_EQ(host->SetSysVisible(2, 1), E_FAIL);
    EXPECT_EQ(host->SetGraphelUnknown(meta.get()), S_OK);

    SHORT kind = 0;
    LONG supplied = 0;
    // Caption, kind and origin of a fixed field come from the fixed table and need no system
    // strings.
    EXPECT_EQ(host->GetSysInfo(2, &kind, text.put(), &supplied), S_OK);
    EXPECT_EQ(text.view(), u"表題");
}

TEST_F(HostFaceTest, SampleDatesAreTheLocalTimeToTheSecond)
{
    // The temporary meta form goes at the end of this line; the reference held by `host` keeps the
    // object alive.
    auto host = face<IQSysObj>(new_meta().get());
    // These are the five fields of kind 9 in the fixed table.
    for (SHORT field : {4, 5, 9, 17, 18}) {
        DATE date = 0;
        EXPECT_EQ(host->GetSysDate(field, &date), S_OK) << field;
        // A DATE counts days from 30 December 1899, so 40000 is a day in July 2009; a zero or
        // unset date fails.
        EXPECT_GT(date, 40000.0) << field;
    }
    DATE date = 1.5;
    // Field 3 is shown as text, so it has no date to give.
    EXPECT_EQ(host->GetSysDate(3, &date), E_INVALIDARG);
    EXPECT_EQ(host->SetSysDate(4, 1.0), E_NOTIMPL);

    // Start just past a second boundary so that one second later reads the next second.
    using namespace std::chrono;
    const auto now = system_clock::now();
    // Waking 50 ms after a boundary leaves about 950 ms of slack before the next one, so a slow
    // wake-up after the one-second sleep rarely crosses two boundaries.
    std::this_thread::sleep_until(ceil<seconds>(now) + milliseconds(50));
    DATE first = 0, second = 0;
    ASSERT_EQ(host->GetSysDate(9, &first), S_OK);
    std::this_thread::sleep_for(seconds(1));
    ASSERT_EQ(host->GetSysDate(9, &second), S_OK);
    // One second is 1/86400 of a day. The tolerance absorbs the rounding of a double that holds a
    // day count in the tens of thousands.
    EXPECT_NEAR((second - first) * 86400.0, 1.0, 1e-3);
}

TEST_F(HostFaceTest, PagesNamesAndTheClassFace)
{
    auto meta = new_meta();
    auto host = face<IQSysObj>(meta.get());
    SHORT page = 0, pages = 0;
    EXPECT_EQ(host->GetPage(&page), S_OK);
    EXPECT_EQ(host->GetPageCount(&pages), S_OK);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(host->SetPage(1), E_NOTIMPL);

    CAUUID list{};
    // Starts at 5 so that the 0 below must have been written by the call.
    SHORT reserved = 5;
    ASSERT_EQ(host->GetSysPages(0, &list, &reserved), S_OK);
    EXPECT_EQ(reserved, 0);
    const CLSID want[] = {make_guid("7598CB97-E00C-11D2-80C2-00104B115836"),
                          CLSID_QCalSetProp,
                          CLSID_RostelFieldSetProp,
                          CLSID_QSysquoteProp,
                          presetta::kStockFontPage,
                          presetta::kStockColorPage};
    ASSERT_EQ(list.cElems, std::size(want));
    for (ULONG i = 0; i < list.cElems; ++i)
        EXPECT_EQ(list.pElems[i], want[i]) << i;
    // The callee allocates the array with the COM task allocator, and the caller frees it.
    CoTaskMemFree(list.pElems);
    reserved = 5;
    // The list still carries the count of 6 from the first call, so the 0 shows that it is set
    // even when there are no pages.
    ASSERT_EQ(host->GetSysPages(2, &list, &reserved), S_OK);
    EXPECT_EQ(list.cElems, 0u);
    EXPECT_EQ(reserved, 0);

    // The two faces name the same texts differently: the first output here equals GetName of the
    // class face, and the third equals GetTypeName.
    platform::Bstr type, ext, display;
    ASSERT_EQ(host->GetClassInfo(type.put(), ext.put(), display.put()), S_OK);
    EXPECT_EQ(type.view(), u"Velta-X");
    EXPECT_EQ(ext.view(), u".prx");
    EXPECT_EQ(display.view(), u"ＶＥＬＴＡ－Ｘの工程表");
    ComPtr<IUnknown> host_unknown;
    // Success with a null pointer: the meta form has no further host, so a caller has to test the
    // pointer.
    EXPECT_EQ(host->GetHostUnknown(host_unknown.put()), S_OK);
    EXPECT_FALSE(host_unknown);

    auto klass = face<IQSysClass>(meta.get());
    ASSERT_TRUE(klass);
    platform::Bstr name, type_name, extension;
    EXPECT_EQ(klass->GetName(name.put()), S_OK);
    EXPECT_EQ(klass->GetTypeName(type_name.put()), S_OK);
    EXPECT_EQ(klass->GetExtension(extension.put()), S_OK);
    EXPECT_EQ(name.view(), u"Velta-X");
    EXPECT_EQ(type_name.view(), u"ＶＥＬＴＡ－Ｘの工程表");
    EXPECT_EQ(extension.view(), u".prx");
    // The class face answers the ID of the class the meta form stands in for, while both
    // persistence faces answer its own. Mixing them up would make a saved object load as the wrong
    // class.
    CLSID host_class{}, own_class{};
    EXPECT_EQ(klass->GetClassID(&host_class), S_OK);
    EXPECT_EQ(host_class, make_guid("37F944A0-204E-11CE-AC68-DDEA9EC48F75"));
    EXPECT_EQ(face<IPersistStreamInit>(meta.get())->GetClassID(&own_class), S_OK);
    EXPECT_EQ(own_class, CLSID_VeltaMetaForm);
    EXPECT_EQ(face<IPersistFile>(meta.get())->GetClassID(&own_class), S_OK);
    EXPECT_EQ(own_class, CLSID_VeltaMetaForm);
    LONG a = 0, b = 0, options = 9;
    EXPECT_EQ(klass->GetMinSize(&a, &b), S_OK);
    // The two sizes are compared as a sum: 4000 for the smallest and 64000 for the largest.
    EXPECT_EQ(a + b, 4000);
    EXPECT_EQ(klass->GetMaxSize(&a, &b), S_OK);
    EXPECT_EQ(a + b, 64000);
    EXPECT_EQ(klass->GetClassOptions(&options), S_OK);
    EXPECT_EQ(options, 0);
    EXPECT_EQ(klass->Reserved(), E_NOTIMPL);
    EXPECT_EQ(klass->ShowProperty(nullptr), S_OK);
    // The class face belongs to the same object.
    EXPECT_EQ(face<IUnknown>(klass.get()).get(), face<IUnknown>(meta.get()).get());
}

ComPtr<IFontDisp> font(std::u16string_view name, LONG points)
{
    // The descriptor wants a writable string that ends in a null, and a view offers neither, so
    // the name is copied and must live until the font is made.
    std::u16string face_name(name);
    FONTDESC desc{};
    desc.cbSizeofstruct = 40;
    desc.lpstrName = face_name.data();
    // Currency units again: 11 points become 110000.
    desc.cySize.int64 = points * 10000LL;
    desc.sWeight = 400;
    desc.sCharset = 128;
    ComPtr<IFontDisp> f;
    EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, f.put_void()), S_OK);
    return f;
}

TEST_F(HostFaceTest, FontsArePutAsClonesAndMarkTheObjectChanged)
{
    // Member pointers to the getter and setter let the same checks run over all three fonts.
    struct FontProperty {
        const char* name;
        HRESULT (STDMETHODCALLTYPE IVeltaMetaForm::*get)(IFontDisp**);
        HRESULT (STDMETHODCALLTYPE IVeltaMetaForm::*put)(IFontDisp*);
    };
    const FontProperty properties[] = {
        {"ActivityFont", &IVeltaMetaForm::get_ActivityFont, &IVeltaMetaForm::put_ActivityFont},
        {"CalendarFont", &IVeltaMetaForm::get_CalendarFont, &IVeltaMetaForm::put_CalendarFont},
        {"FormFont", &IVeltaMetaForm::get_FormFont, &IVeltaMetaForm::put_FormFont},
    };
    auto given = font(u"ＭＳ ゴシック", 11);
    for (const auto& p : properties) {
        SCOPED_TRACE(p.name);
        // A fresh object for each property, so that the other two fonts must still be unset at the
        // end of the round.
        auto meta = new_meta();
        auto* m = meta.get();
        auto persist = face<IPersistStreamInit>(m);
        ComPtr<IFontDisp> none;
        EXPECT_EQ((m->*p.get)(none.put()), S_OK);
        EXPECT_FALSE(none);
        EXPECT_EQ(persist->IsDirty(), S_FALSE);

        ASSERT_EQ((m->*p.put)(given.get()), S_OK);
        EXPECT_EQ(persist->IsDirty(), S_OK);
        ComPtr<IFontDisp> held;
        ASSERT_EQ((m->*p.get)(held.put()), S_OK);
        ASSERT_TRUE(held);
        // Another pointer with equal content shows a clone: later changes to the caller's font do
        // not reach the meta form.
        EXPECT_NE(held.get(), given.get());
        EXPECT_EQ(face<IFont>(held.get())->IsEqual(face<IFont>(given.get()).get()), S_OK);

        // Null keeps the font, and still counts as a change.
        EXPECT_EQ(persist->InitNew(), S_OK);
        // InitNew comes just before this so that the changed state read next stems from the null
        // put and not from the earlier one. The font outlives both calls, as the same pointer is
        // read back below.
        EXPECT_EQ((m->*p.put)(nullptr), S_OK);
        EXPECT_EQ(persist->IsDirty(), S_OK);
        ComPtr<IFontDisp> kept;
        (m->*p.get)(kept.put());
        EXPECT_EQ(kept.get(), held.get());
        // Each property holds its own font.
        for (const auto& other : properties) {
            if (&other == &p) continue;
            ComPtr<IFontDisp> unset;
            (m->*other.get)(unset.put());
            EXPECT_FALSE(unset) << other.name;
        }
    }

    auto meta = new_meta();
    ComPtr<IFontDisp> other;
    EXPECT_EQ(meta->get_ItemFont(other.put()), E_NOTIMPL);
    EXPECT_EQ(meta->put_ItemFont(given.get()), E_NOTIMPL);
    // The form font is reached by name too, as the property pages reach it.
    auto disp = face<IDispatch>(meta.get());
    ASSERT_TRUE(disp);
    ASSERT_EQ(meta->put_FormFont(given.get()), S_OK);
    platform::Variant value;
    DISPPARAMS none{};
    // Dispatch ID 3 is the form font. A property get takes no arguments, hence the empty
    // parameters, and the font comes back as a dispatch pointer.
    ASSERT_EQ(disp->Invoke(3, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, value.put(), nullptr, nullptr), S_OK);
    ASSERT_EQ(value.get().vt, VT_DISPATCH);
    EXPECT_TRUE(value.get().pdispVal);
}

// The meta form answers IQDrawObj just while it holds a draw object. Without one, a colour put
// changes nothing and says so with S_FALSE, and the getter gives 0.
TEST_F(HostFaceTest, FrameColorPassesToTheSystemDrawObject)
{
    auto meta = new_meta();
    auto klass = face<IQSysClass>(meta.get());
    // Not 0, so the black read below must have been written by the getter.
    OLE_COLOR color = 7;
    EXPECT_EQ(meta->get_FrameColor(&color), S_OK);
    EXPECT_EQ(color, 0u);
    EXPECT_EQ(meta->put_FrameColor(RGB(1, 2, 3)), S_FALSE);

    auto obj = create<IQDrawObj>(CLSID_QDrawObj);
    obj->put_WithFrame(1);
    ComPtr<IQDrawObj> handed;
    EXPECT_EQ(face<IUnknown>(meta.get())->QueryInterface(handed.put()), E_NOINTERFACE);
    ASSERT_EQ(klass->SetDrawObject(obj.get()), S_OK);
    ASSERT_EQ(face<IUnknown>(meta.get())->QueryInterface(handed.put()), S_OK);
    // The object itself is handed out, not a clone, so a colour put through the meta form shows on
    // the caller's object too.
    EXPECT_EQ(handed.get(), obj.get());
    EXPECT_EQ(meta->put_FrameColor(RGB(1, 2, 3)), S_OK);
    OLE_COLOR drawn = 0;
    obj->get_FrameColor(&drawn);
    EXPECT_EQ(drawn, RGB(1, 2, 3));
    EXPECT_EQ(meta->get_FrameColor(&color), S_OK);
    EXPECT_EQ(color, RGB(1, 2, 3));

    EXPECT_EQ(klass->SetDrawObject(nullptr), S_OK);
    EXPECT_EQ(meta->put_FrameColor(RGB(4, 5, 6)), S_FALSE);
    // The old reference is dropped before the slot is used again. With its draw object gone the
    // meta form no longer answers IQDrawObj, which is why it can serve below as an object that is
    // no draw object.
    handed.reset();
    EXPECT_EQ(face<IUnknown>(meta.get())->QueryInterface(handed.put()), E_NOINTERFACE);
    // Something that is no draw object is refused and nothing is held.
    EXPECT_EQ(klass->SetDrawObject(meta.get()), E_NOINTERFACE);
    EXPECT_EQ(meta->put_FrameColor(RGB(4, 5, 6)), S_FALSE);
}

TEST_F(HostFaceTest, AnAggregatedMetaFormAnswersThroughItsOuterObject)
{
    // An outer object that hands every request to the meta form it holds.
    struct Outer final : IUnknown {
        ComPtr<IUnknown> inner;
        // Keeps just IUnknown for itself, which makes it the identity of the whole. Other requests
        // go to the meta form's inner unknown.
        HRESULT QueryInterface(REFIID riid, void** ppv) override
        {
            if (riid == IID_IUnknown) {
                *ppv = static_cast<IUnknown*>(this);
                return S_OK;
            }
            return inner->QueryInterface(riid, ppv);
        }
        // The counts are fixed because the object lives on the stack and must not be destroyed by
        // a release.
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
    } outer;
    // COM allows an aggregated object to be created for IID_IUnknown alone. The pointer returned
    // is the inner unknown, whose requests and references do not go back to the outer object.
    ASSERT_EQ(templex::CVeltaMetaForm::create_instance(&outer, IID_IUnknown, outer.inner.put_void()), S_OK);
    ComPtr<IQSysClass> klass;
    ASSERT_EQ(outer.QueryInterface(IID_IQSysClass, klass.put_void()), S_OK);
    // Every face, the class face included, leads back to the outer object.
    ComPtr<IUnknown> identity;
    ASSERT_EQ(klass->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
    EXPECT_EQ(identity.get(), static_cast<IUnknown*>(&outer));
    ComPtr<IVeltaMetaForm> meta;
    EXPECT_EQ(klass->QueryInterface(IID_IVeltaMetaForm, meta.put_void()), S_OK);
    // The faces go before the inner unknown. They point into the meta form, and dropping the inner
    // reference last ends it, so a face released afterwards would touch a destroyed object.
    klass.reset();
    meta.reset();
    identity.reset();
    outer.inner.reset();
}

TEST_F(HostFaceTest, MembersAreHandedOutOnlyWhileHeld)
{
    auto meta = new_meta();
    ComPtr<IQSysquote> strings;
    ComPtr<IQCalSet> rows;
    ComPtr<IRostelFieldSet> columns;
    EXPECT_EQ(meta->QueryInterface(strings.put()), E_NOINTERFACE);
    EXPECT_EQ(meta->QueryInterface(rows.put()), E_NOINTERFACE);
    EXPECT_EQ(meta->QueryInterface(columns.put()), E_NOINTERFACE);

    auto given = sample_strings();
    // Replaces the empty meta form with one that took system strings and nothing else, so the
    // calendar rows are still refused below.
    meta = meta_with({given});
    ASSERT_EQ(meta->QueryInterface(strings.put()), S_OK);
    EXPECT_NE(strings.get(), given.get());  // a clone of the system's
    EXPECT_EQ(meta->QueryInterface(rows.put()), E_NOINTERFACE);

    // The other faces the meta form answers.
    EXPECT_TRUE(face<IDispatch>(meta.get()));
    EXPECT_TRUE(face<IPersistStorage>(meta.get()));
    EXPECT_TRUE(face<ISpecifyPropertyPages>(meta.get()));
    EXPECT_TRUE(face<IQJson>(meta.get()));
    auto browsing = face<IPerPropertyBrowsing>(meta.get());
    ASSERT_TRUE(browsing);
    CLSID page{};
    // Property 2 is a font and property 5 the colour, and each leads to the stock page for its
    // type.
    EXPECT_EQ(browsing->MapPropertyToPage(2, &page), S_OK);
    EXPECT_EQ(page, presetta::kStockFontPage);
    EXPECT_EQ(browsing->MapPropertyToPage(5, &page), S_OK);
    EXPECT_EQ(page, presetta::kStockColorPage);
    EXPECT_EQ(face<ISupportErrorInfo>(meta.get())->InterfaceSupportsErrorInfo(IID_IVeltaMetaForm), S_OK);
}

}  // namespace
}  // namespace templex_test
