// The default project print form: sixteen elements in their order on an A4 landscape sheet, the
// meta form as host and meta class, and the user's defaults taken once.
#include <common/first_start.h>
#include <platform/registry.h>

#include <array>
#include <optional>
#include <tablonstore/itablondocument.h>

#include "test_util.h"

namespace templex_test {
namespace {

// The test program's user has the shipped defaults, which the meta form takes when it has none.
class DefaultFormTest : public MetaTest {
protected:
    // The base fixture comes first, then the user's defaults are prepared. A fatal failure here
    // keeps the test body from running, so a missing set of defaults shows up as this failure and
    // not as wrong elements later.
    void SetUp() override
    {
        MetaTest::SetUp();
        ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
    }
};

// Gets from the interface to the class in two static steps: down to the dispatch base that
// implements the interface, then down to the class itself. Nothing is checked at run time, so the
// pointer must come from a real CVeltaMetaForm. The tests need it for options_initialised().
templex::CVeltaMetaForm* impl(IVeltaMetaForm* meta)
{
    return static_cast<templex::CVeltaMetaForm*>(
        static_cast<platform::DispatchImpl<templex::CVeltaMetaForm, IVeltaMetaForm>*>(meta));
}

// Walks the form's enumerator from its start. An element that is no draw object stays in the list
// as a null entry, so list positions still match element positions; a form without an enumerator
// gives an empty list.
std::vector<ComPtr<IQDrawObj>> elements_of(ITablonDocument* form)
{
    std::vector<ComPtr<IQDrawObj>> out;
    auto items = face<IEnumVARIANT>(form);
    if (!items) return out;
    // The enumerator is asked from the form itself, so a position left by an earlier walk would
    // cut this one short.
    items->Reset();
    VARIANT v;
    VariantInit(&v);
    ULONG got = 0;
    while (items->Next(1, &v, &got) == S_OK && got == 1) {
        ComPtr<IQDrawObj> obj;
        // Reading punkVal also suits VT_DISPATCH, because IDispatch derives from IUnknown and both
        // pointers share the variant's storage.
        if (v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) v.punkVal->QueryInterface(obj.put());
        out.push_back(obj);
        VariantInit(&v);  // lent by the enumerator, not ours to clear
    }
    return out;
}

struct FontSeen {
    std::u16string name;
    LONGLONG size;  // ten-thousandths of a point
    BOOL bold;
};

// Gives nothing when the element fails to answer or has no font, which the caller asserts on.
// IFontDisp offers its properties through Invoke alone, so IFont is asked for to reach the typed
// getters.
std::optional<FontSeen> font_of(IQDrawObj* obj)
{
    ComPtr<IFontDisp> font;
    if (FAILED(obj->get_TextFont(font.put())) || !font) return std::nullopt;
    auto f = face<IFont>(font.get());
    FontSeen seen{};
    platform::Bstr name;
    CY size{};
    f->get_Name(name.put());
    f->get_Size(&size);
    f->get_Bold(&seen.bold);
    seen.name = name.str();
    seen.size = size.int64;
    return seen;
}

TEST_F(DefaultFormTest, SixteenElementsOnAnA4LandscapeSheet)
{
    auto meta = new_meta();
    auto klass = face<IQSysClass>(meta.get());
    ComPtr<IUnknown> made;
    ASSERT_EQ(klass->CreateDefaultForm(made.put()), S_OK);
    auto form = face<ITablonDocument>(made.get());
    ASSERT_TRUE(form);

    LONG width = 0, height = 0;
    form->get_PaperWidth(&width);
    form->get_PaperHeight(&height);
    // The unit is a tenth of a millimetre: 297 mm by 210 mm is A4 on its long side.
    EXPECT_EQ(width, 2970);
    EXPECT_EQ(height, 2100);
    IUnknown* host = nullptr;  // lent by the form
    ASSERT_EQ(form->GetQSysUnknown(&host), S_OK);
    // COM promises one stable pointer per object for IUnknown alone, so both sides are brought to
    // that face before they are compared.
    EXPECT_EQ(face<IUnknown>(host).get(), face<IUnknown>(meta.get()).get());
    ComPtr<IUnknown> meta_class;
    ASSERT_EQ(form->get_MetaClass(meta_class.put()), S_OK);
    EXPECT_EQ(face<IUnknown>(meta_class.get()).get(), face<IUnknown>(meta.get()).get());

    // One expected element. The text is null for dates, the drawing and the line, and the
    // alignment is compared just where a font is expected.
    struct Want {
        SHORT type;
        LONG system;
        SHORT field;
        RECT rect;
        const char16_t* text;  // null: none
        SHORT align;
        int font;  // 0 none, 36 body, 72 bold title
    };
    // Fifteen system fields and one plain element. Fields 1, 12, 17 and 18 of the nineteen fixed
    // ones get no element: 19 - 4 = 15. The last row has no field (-1), and its top and bottom are
    // both 250, so it is flat, along the lower edge of field 3.
    const Want want[] = {
        {10, 1, 0, {100, 500, 2870, 1800}, nullptr, 0, 0},  {8, 1, 2, {0, 100, 2970, 200}, u"%s", 1, 72},
        {8, 1, 3, {100, 200, 1485, 250}, u"%s", 0, 36},     {9, 1, 4, {350, 300, 1485, 350}, nullptr, 0, 36},
        {9, 1, 5, {350, 350, 1485, 400}, nullptr, 0, 36},   {8, 1, 6, {2520, 100, 2870, 150}, u"%s", 2, 36},
        {8, 1, 7, {1485, 325, 1785, 375}, u"%s", 0, 36},    {8, 1, 8, {100, 1800, 850, 1850}, u"%s", 0, 36},
        {9, 1, 9, {200, 1875, 850, 1925}, nullptr, 0, 36},  {8, 1, 10, {100, 1950, 850, 2000}, u"%s", 0, 36},
        {8, 1, 11, {1720, 1875, 2620, 1925}, u"%s", 0, 36}, {8, 1, 13, {1970, 1800, 2870, 1850}, u"%s", 0, 36},
        {8, 1, 14, {1970, 1875, 2870, 1925}, u"%s", 0, 36}, {8, 1, 15, {1970, 1950, 2870, 2000}, u"%s", 0, 36},
        {8, 1, 16, {1970, 2000, 2870, 2050}, u"%s", 0, 36}, {1, 0, -1, {100, 250, 1485, 250}, nullptr, 0, 0},
    };
    const auto elements = elements_of(form.get());
    // Fatal, because the loop below indexes the expected rows with the positions of this list.
    ASSERT_EQ(elements.size(), std::size(want));
    SHORT count = 0;
    form->GetElemCount(&count);
    EXPECT_EQ(count, 16);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "element " << i + 1);
        const Want& w = want[i];
        IQDrawObj* obj = elements[i].get();
        ASSERT_TRUE(obj);
        // Type 0, system -1 and alignment -1 stand in no expected row, so a getter that writes
        // nothing cannot pass by chance.
        SHORT type = 0, field = 0, align = -1;
        LONG system = -1;
        RECT rect{};
        platform::Bstr text;
        obj->get_Type(&type);
        obj->get_System(&system);
        obj->get_SysID(&field);
        obj->GetPosition(&rect);
        obj->get_Text(text.put());
        obj->get_TextAlign(&align);
        EXPECT_EQ(type, w.type);
        EXPECT_EQ(system, w.system);
        EXPECT_EQ(field, w.field);
        EXPECT_EQ(rect.left, w.rect.left);
        EXPECT_EQ(rect.top, w.rect.top);
        EXPECT_EQ(rect.right, w.rect.right);
        EXPECT_EQ(rect.bottom, w.rect.bottom);
        EXPECT_EQ(text.view(), std::u16string_view(w.text ? w.text : u""));
        if (w.font) {
            EXPECT_EQ(align, w.align);
            const auto font = font_of(obj);
            ASSERT_TRUE(font);
            EXPECT_EQ(font->name, u"ＭＳ Ｐ明朝");
            // A currency value counts ten-thousandths: 36 points read as 360000 and 72 points as
            // 720000.
            EXPECT_EQ(font->size, w.font * 10000LL);
            EXPECT_EQ(font->bold != 0, w.font == 72);
        }
    }
}

TEST_F(DefaultFormTest, TheUsersDefaultsAreTakenOnceAndASecondCallAddsToTheSameForm)
{
    auto meta = new_meta();
    auto klass = face<IQSysClass>(meta.get());
    ComPtr<IUnknown> made;
    ASSERT_EQ(klass->CreateDefaultForm(made.put()), S_OK);
    EXPECT_EQ(impl(meta.get())->options_initialised(), 1);
    // The strings now know the meta form as their host.
    auto strings = face<IQSysquote>(meta.get());
    ASSERT_TRUE(strings);
    ComPtr<IUnknown> linked;
    ASSERT_EQ(strings->GetQSysUnknown(linked.put()), S_OK);
    ASSERT_TRUE(linked);
    // Nineteen is the count of the fixed fields alone; system strings with extension words add to
    // it, hence a lower bound.
    SHORT fields = 0;
    EXPECT_EQ(face<IQSysObj>(linked.get())->GetSysCount(&fields), S_OK);
    EXPECT_GE(fields, 19);

    // A second call does not take the defaults again: an edit of the strings stays.
    auto host = face<IQSysObj>(meta.get());
    // The edit is the probe: taking the defaults a second time would put the shipped title back
    // over it.
    ASSERT_EQ(host->SetSysText(2, bstr(u"編集した表題").get()), S_OK);
    // A slot that is not null hands in an existing form to be filled. This is a plain copy of the
    // pointer, and `made` keeps the reference.
    IUnknown* same = made.get();
    ASSERT_EQ(klass->CreateDefaultForm(&same), S_OK);
    EXPECT_EQ(same, made.get());
    platform::Bstr title;
    host->GetSysText(2, title.put());
    EXPECT_EQ(title.view(), u"編集した表題");
    SHORT count = 0;
    face<ITablonDocument>(made.get())->GetElemCount(&count);
    // 16 elements from the first call and 16 more from the second.
    EXPECT_EQ(count, 32);
}

// Names another defaults file for the user while it lives, then gives the old name back.
class DefaultsFileNamed {
public:
    // Keeps the old value before writing the new one. The path is copied into a string because a
    // view need not end in a null, and the registry size counts bytes with the terminator: 33
    // characters give (33 + 1) * 2 = 68.
    explicit DefaultsFileNamed(std::u16string_view path)
    {
        RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                       &key_, nullptr);
        DWORD type = 0, size = sizeof old_;
        had_ = RegQueryValueEx(key_, u"XmlFile", nullptr, &type, reinterpret_cast<BYTE*>(old_), &size) == ERROR_SUCCESS;
        old_size_ = size;
        const std::u16string text(path);
        RegSetValueEx(key_, u"XmlFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    }
    // A value that was there is written back with its old byte count; if none was read, the name
    // is deleted again. The key is closed last since both branches use it.
    ~DefaultsFileNamed()
    {
        if (had_)
            RegSetValueEx(key_, u"XmlFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(old_), old_size_);
        else
            RegDeleteValue(key_, u"XmlFile");
        RegCloseKey(key_);
    }
    // A copy would restore the value and close the key a second time.
    DefaultsFileNamed(const DefaultsFileNamed&) = delete;
    DefaultsFileNamed& operator=(const DefaultsFileNamed&) = delete;

private:
    static constexpr const char16_t* kKey = u"Software\\QUELLARCorp\\Velta-X\\Default";
    HKEY key_ = nullptr;
    bool had_ = false;
    char16_t old_[4096] = {};
    // In bytes, as the registry counts, not in characters.
    DWORD old_size_ = 0;
};

// Saves with FALSE for the clear-dirty argument, so taking the bytes does not reset the object's
// changed state.
common::testing::Bytes stream_bytes(IUnknown* object)
{
    auto out = common::testing::MemStream::make();
    EXPECT_EQ(face<IPersistStreamInit>(object)->Save(out.get(), FALSE), S_OK);
    return out->data();
}

// A user whose defaults file cannot be read still gets a complete default form: the built-in
// system strings, item columns and calendar rows, so that the form reads back from its stream
// exactly as it was written (a meta form without them came back with strings, columns and rows
// it did not have).
TEST_F(DefaultFormTest, WithoutReadableDefaultsTheFormHasTheBuiltInPartsAndReadsBackAsWritten)
{
    // Must stand before CreateDefaultForm, which takes the defaults, and stays alive to the end of
    // the test.
    const DefaultsFileNamed missing(u"/nonexistent/velta-x/defaults.xml");
    auto meta = new_meta();
    ComPtr<IUnknown> made;
    ASSERT_EQ(face<IQSysClass>(meta.get())->CreateDefaultForm(made.put()), S_OK);
    EXPECT_EQ(impl(meta.get())->options_initialised(), 1);
    SHORT strings = 0;
    ASSERT_TRUE(face<IQSysquote>(meta.get()));
    face<IQSysquote>(meta.get())->get_Count(&strings);
    // An empty table holds 0 items, which is under the `below` of all the default rows (1 to 17),
    // so all 18 rows are added.
    EXPECT_EQ(strings, 18);
    LONG title = 0;
    ASSERT_TRUE(face<IRostelFieldSet>(meta.get()));
    face<IRostelFieldSet>(meta.get())->get_TitleLen(&title);
    EXPECT_GT(title, 0);
    EXPECT_TRUE(face<IQCalSet>(meta.get()));
    // Filling in the built-in parts does not count as a change by the user.
    EXPECT_EQ(face<IPersistStreamInit>(meta.get())->IsDirty(), S_FALSE);

    const auto written = stream_bytes(made.get());
    auto copy = create<IPersistStreamInit>(CLSID_TablonDocument);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->Load(common::testing::MemStream::make(written).get()), S_OK);
    // Saving the loaded copy must give the same bytes, so a part that is added, lost or reordered
    // while loading makes the two differ.
    EXPECT_EQ(stream_bytes(copy.get()), written);
}

// The refusal comes before any work: the caller's slot keeps its pointer, and the defaults are not
// taken, so a later valid call can still take them.
TEST_F(DefaultFormTest, AnObjectThatIsNoFormIsRefusedUntouched)
{
    auto meta = new_meta();
    auto klass = face<IQSysClass>(meta.get());
    auto other = create<IQSysquote>(CLSID_QSysquote);
    IUnknown* given = other.get();
    IUnknown* slot = given;
    EXPECT_EQ(klass->CreateDefaultForm(&slot), E_NOINTERFACE);
    EXPECT_EQ(slot, given);
    EXPECT_EQ(klass->CreateDefaultForm(nullptr), E_POINTER);
    EXPECT_EQ(impl(meta.get())->options_initialised(), 0);
}

}  // namespace
}  // namespace templex_test
