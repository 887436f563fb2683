// The holiday libraries: entry and default rules, who owns which reference, and the stream,
// JSON, XML, registry and file forms.
#include <common/base64.h>
#include <platform/com/dispatch.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/storage.h>
#include <platform/testing/shared_file.h>

#include <calrest/calrest.h>

#include "master_lib.h"
#include "test_util.h"
#include "week_master.h"
#include "year_master.h"

using calrest::CWMaster;
using calrest::CWMasterLib;
using calrest::CYMaster;
using calrest::CYMasterLib;
using platform::Bstr;
using platform::ComPtr;
using namespace calrest_test;

namespace {

using LibraryTest = CalrestTest;

// A new master, handed over as the reference Add takes over.
IUnknown* new_year(int flag_day = 0)
{
    auto m = CYMaster::make();
    m->Clear();
    if (flag_day) m->put_IsHoliday(static_cast<SHORT>(flag_day), 1, 1);
    IUnknown* unk = nullptr;
    m->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk));
    return unk;
}
IUnknown* new_week(std::initializer_list<int> indexes = {})
{
    auto m = CWMaster::make();
    for (int i : indexes)
        m->put_IsHoliday(static_cast<SHORT>(i % 7), static_cast<SHORT>(i / 7), 1);
    IUnknown* unk = nullptr;
    m->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk));
    return unk;
}

template <typename Lib> std::vector<std::string> names_of(Lib* lib)
{
    std::vector<std::string> out;
    SHORT n = 0;
    lib->get_Count(&n);
    for (SHORT i = 0; i < n; ++i) {
        Bstr name;
        EXPECT_EQ(lib->get_Title(i, name.put()), S_OK);
        out.push_back(utf8(name.view()));
    }
    return out;
}

template <typename Lib> std::string default_of(Lib* lib)
{
    Bstr name;
    EXPECT_EQ(lib->get_Default(name.put()), S_OK);
    return utf8(name.view());
}

// The weekly record of the library file: the name as a Unicode archive string, then the 35
// flags as a byte array.
void week_record(Bytes& b, const std::u16string& name, std::initializer_list<int> indexes)
{
    b.push_back(0xFF);
    le16(b, 0xFFFE);
    b.push_back(static_cast<std::uint8_t>(name.size()));
    for (char16_t c : name)
        le16(b, c);
    le16(b, 35);
    Bytes flags(35, 0);
    for (int i : indexes)
        flags[static_cast<std::size_t>(i)] = 1;
    b.insert(b.end(), flags.begin(), flags.end());
}

// ---- entries and the default ----------------------------------------------------------------

TEST_F(LibraryTest, NewLibraryIsEmptyWithoutADefault)
{
    auto lib = CYMasterLib::make();
    SHORT n = -1, id = 0, mode = -1;
    EXPECT_EQ(lib->get_Count(&n), S_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(default_of(lib.get()), "");
    EXPECT_EQ(lib->get_SelectedID(&id), S_OK);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(lib->get_EnumType(&mode), S_OK);
    EXPECT_EQ(mode, 0);
    ComPtr<IUnknown> master;
    EXPECT_EQ(lib->GetDefaultMaster(master.put()), S_FALSE);
    EXPECT_FALSE(master);
    EXPECT_EQ(lib->put_EnumType(2), E_INVALIDARG);
    EXPECT_EQ(lib->put_EnumType(1), S_OK);
    EXPECT_EQ(lib->put_EnumType(-1), E_INVALIDARG);
    lib->get_EnumType(&mode);
    EXPECT_EQ(mode, 1);
}

TEST_F(LibraryTest, DefaultNameIsFreeTextMatchedExactly)
{
    auto lib = CYMasterLib::make();
    ASSERT_EQ(lib->Add(bstr("A"), new_year(1)), S_OK);
    ASSERT_EQ(lib->Add(bstr("B"), new_year(2)), S_OK);
    ASSERT_EQ(lib->Add(bstr("A"), new_year(3)), S_OK);
    SHORT id = -1;
    ComPtr<IUnknown> copy;

    lib->put_Default(bstr("C"));
    EXPECT_EQ(lib->get_SelectedID(&id), S_OK);
    EXPECT_EQ(id, 0) << "no entry carries the name";
    EXPECT_EQ(lib->GetDefaultMaster(copy.put()), S_FALSE);

    lib->put_Default(bstr("a"));
    EXPECT_EQ(lib->GetDefaultMaster(copy.put()), S_FALSE) << "names compare case-sensitively";

    lib->put_Default(bstr("A"));
    EXPECT_EQ(lib->get_SelectedID(&id), S_OK);
    EXPECT_EQ(id, 0);
    ASSERT_EQ(lib->GetDefaultMaster(copy.put()), S_OK);
    LONG v = 0;
    copy.query<IYMaster>()->get_IsHoliday(1, 1, &v);
    EXPECT_EQ(v, 1) << "the first entry named A";

    EXPECT_EQ(lib->put_SelectedID(1), S_OK);
    EXPECT_EQ(default_of(lib.get()), "B");
    EXPECT_EQ(lib->put_SelectedID(3), E_INVALIDARG);
    EXPECT_EQ(lib->put_SelectedID(-1), E_INVALIDARG);
    lib->get_SelectedID(&id);
    EXPECT_EQ(id, 1);

    EXPECT_EQ(lib->RemoveIndex(1), S_OK);
    EXPECT_EQ(default_of(lib.get()), "B") << "removing the default entry keeps the name";
    lib->get_SelectedID(&id);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(names_of(lib.get()), (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(lib->RemoveIndex(2), E_FAIL);
    EXPECT_EQ(lib->put_Title(2, bstr("x")), E_FAIL);
    Bstr title(u"stale");
    EXPECT_EQ(lib->get_Title(-1, title.put()), E_FAIL);
    EXPECT_EQ(title.get(), nullptr);
    EXPECT_EQ(lib->put_Title(1, bstr("Z")), S_OK);
    EXPECT_EQ(names_of(lib.get()), (std::vector<std::string>{"A", "Z"}));
    EXPECT_EQ(lib->put_Default(nullptr), S_OK);
    EXPECT_EQ(default_of(lib.get()), "");
    lib->get_SelectedID(&id);
    EXPECT_EQ(id, -1);
}

TEST_F(LibraryTest, AddTakesOverFindIndexLendsAndCopiesAreIndependent)
{
    auto master = CYMaster::make();
    const ULONG alone = master->ref_count();
    {
        auto lib = CYMasterLib::make();
        // Add takes over a reference the caller owned.
        master->AddRef();
        ASSERT_EQ(lib->Add(bstr("mine"), static_cast<IYMaster*>(master.get())), S_OK);
        const ULONG held = master->ref_count();
        EXPECT_GT(held, alone);

        // FindIndex lends the library's own master.
        IUnknown* lent = nullptr;
        ASSERT_EQ(lib->FindIndex(0, &lent), S_OK);
        EXPECT_TRUE(platform::same_object(lent, static_cast<IYMaster*>(master.get())));
        EXPECT_EQ(master->ref_count(), held);
        ComPtr<IUnknown>(lent).query<IYMaster>()->put_IsHoliday(9, 9, 1);
        LONG v = 0;
        master->get_IsHoliday(9, 9, &v);
        EXPECT_EQ(v, 1);
        EXPECT_EQ(lib->FindIndex(1, &lent), E_INVALIDARG);
        EXPECT_EQ(lent, nullptr);

        // GetDefaultMaster hands out a new copy.
        lib->put_Default(bstr("mine"));
        ComPtr<IUnknown> copy;
        ASSERT_EQ(lib->GetDefaultMaster(copy.put()), S_OK);
        EXPECT_FALSE(platform::same_object(copy.get(), static_cast<IYMaster*>(master.get())));
        copy.query<IYMaster>()->put_IsHoliday(10, 10, 1);
        master->get_IsHoliday(10, 10, &v);
        EXPECT_EQ(v, 0);
        EXPECT_EQ(master->ref_count(), held);

        // Something that is no yearly master is refused and stays the caller's.
        auto week = CWMaster::make();
        const ULONG week_refs = week->ref_count();
        EXPECT_EQ(lib->Add(bstr("w"), static_cast<IWMaster*>(week.get())), E_INVALIDARG);
        EXPECT_EQ(lib->Add(bstr("n"), nullptr), E_INVALIDARG);
        EXPECT_EQ(week->ref_count(), week_refs);
        SHORT n = 0;
        lib->get_Count(&n);
        EXPECT_EQ(n, 1);
    }
    EXPECT_EQ(master->ref_count(), alone) << "the library released its master";

    auto lib = CYMasterLib::make();
    master->AddRef();
    lib->Add(bstr("x"), static_cast<IYMaster*>(master.get()));
    ASSERT_EQ(lib->RemoveIndex(0), S_OK);
    EXPECT_EQ(master->ref_count(), alone);
}

TEST_F(LibraryTest, AutomationCallersKeepTheirOwnReferences)
{
    auto lib = CYMasterLib::make();
    auto master = CYMaster::make();
    const ULONG alone = master->ref_count();
    ComPtr<IDispatch> disp = lib.query<IDispatch>();
    DISPID add = 0, find = 0;
    ASSERT_EQ(platform::dispatch_get_id(disp.get(), u"Add", &add), S_OK);
    ASSERT_EQ(platform::dispatch_get_id(disp.get(), u"FindIndex", &find), S_OK);
    {
        VARIANT args[2];
        args[1].vt = VT_BSTR;
        args[1].bstrVal = SysAllocString(u"d");
        args[0].vt = VT_UNKNOWN;
        args[0].punkVal = static_cast<IYMaster*>(master.get());
        DISPPARAMS params{args, nullptr, 2, 0};
        ASSERT_EQ(disp->Invoke(add, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
        SysFreeString(args[1].bstrVal);
    }
    const ULONG held = master->ref_count();
    EXPECT_GT(held, alone) << "the library holds a reference of its own";
    {
        VARIANT arg;
        arg.vt = VT_I2;
        arg.iVal = 0;
        DISPPARAMS params{&arg, nullptr, 1, 0};
        platform::Variant result;
        ASSERT_EQ(disp->Invoke(find, IID_NULL, 0, DISPATCH_METHOD, &params, result.put(), nullptr, nullptr), S_OK);
        EXPECT_EQ(master->ref_count(), held + 1) << "the result owns its reference";
    }
    EXPECT_EQ(master->ref_count(), held);
    disp.reset();
    lib.reset();
    EXPECT_EQ(master->ref_count(), alone);
}

TEST_F(LibraryTest, EnumeratorDeliversNameCopiesOrLentMasters)
{
    auto lib = CWMasterLib::make();
    lib->Add(bstr("日曜"), new_week({0}));
    lib->Add(bstr(""), new_week());
    auto e = lib.query<IEnumVARIANT>();
    VARIANT v[3];
    ULONG fetched = 0;
    EXPECT_EQ(e->Next(2, v, nullptr), E_POINTER);
    ASSERT_EQ(e->Reset(), S_OK);
    ASSERT_EQ(e->Next(3, v, &fetched), S_OK);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(v[0].vt, VT_BSTR);
    EXPECT_EQ(utf8(platform::bstr_view(v[0].bstrVal)), "日曜");
    VariantClear(&v[0]);  // the caller owns the copies
    VariantClear(&v[1]);
    EXPECT_EQ(e->Next(1, v, &fetched), E_FAIL) << "at the end";

    lib->put_EnumType(1);
    e->Reset();
    ASSERT_EQ(e->Next(1, v, nullptr), S_OK);
    ASSERT_EQ(v[0].vt, VT_UNKNOWN);
    IUnknown* lent = nullptr;
    lib->FindIndex(0, &lent);
    EXPECT_TRUE(platform::same_object(v[0].punkVal, lent)) << "lent without a reference: not released here";
    EXPECT_EQ(e->Skip(5), S_FALSE);
}

// ---- stream ---------------------------------------------------------------------------------

Bytes library_header(int n)
{
    Bytes b;
    le32(b, 0x300);
    for (int i = 0; i < 4; ++i)
        le32(b, 0);
    le16(b, n);
    return b;
}

TEST_F(LibraryTest, StreamFormIsHeaderNamesThenMasters)
{
    auto empty = CYMasterLib::make();
    EXPECT_EQ(saved(static_cast<IYMasterLib*>(empty.get())), library_header(0)) << "22 bytes";

    Bytes golden = library_header(2);
    le32(golden, 4);
    le16(golden, u'A'), le16(golden, 0);
    le32(golden, 2);  // an empty name
    le16(golden, 0);
    Bytes sunday(35, 0);
    sunday[0] = 1;
    golden.insert(golden.end(), sunday.begin(), sunday.end());
    golden.insert(golden.end(), 35, 0);

    auto lib = CWMasterLib::make();
    lib->Add(bstr("A"), new_week({0}));
    lib->Add(bstr(""), new_week());
    const Bytes written = saved(static_cast<IWMasterLib*>(lib.get()));
    EXPECT_EQ(written, golden);
    ULARGE_INTEGER size{};
    EXPECT_EQ(lib->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, golden.size());

    auto back = CWMasterLib::make();
    auto s = stream_of(golden);
    ASSERT_EQ(back->Load(s.get()), S_OK);
    EXPECT_EQ(names_of(back.get()), (std::vector<std::string>{"A", ""}));
    EXPECT_EQ(saved(static_cast<IWMasterLib*>(back.get())), golden);
    EXPECT_EQ(back->IsDirty(), S_FALSE);
    EXPECT_EQ(back->InitNew(), S_OK);
    EXPECT_EQ(back->IsDirty(), S_OK);
}

TEST_F(LibraryTest, DamagedStreamsAreRefusedAndTheLibraryStays)
{
    auto lib = CWMasterLib::make();
    lib->Add(bstr("keep"), new_week({3}));
    const Bytes before = saved(static_cast<IWMasterLib*>(lib.get()));

    auto name_of_length = [](std::uint32_t length, Bytes tail) {
        Bytes b = library_header(1);
        le32(b, length);
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        HRESULT hr;
    };
    const Bytes header = library_header(0);
    Bytes with_master = name_of_length(4, {0x41, 0, 0, 0});
    with_master.insert(with_master.end(), 20, 0);  // 15 bytes short of its master
    const Case cases[] = {
        {"length 1", name_of_length(1, {0, 0}), E_FAIL},
        {"length above 1 MiB", name_of_length(0x100002, {}), E_ACCESSDENIED},
        {"odd length above 1 MiB", name_of_length(0x100001, {}), E_ACCESSDENIED},
        {"odd length", name_of_length(5, {0x41, 0, 0x42, 0, 0}), E_FAIL},
        {"no terminating zero", name_of_length(4, {0x41, 0, 0x42, 0}), E_FAIL},
        {"name cut short", name_of_length(8, {0x41, 0}), STG_E_READFAULT},
        {"master cut short", with_master, STG_E_READFAULT},
        {"no count", Bytes(header.begin(), header.begin() + 20), STG_E_READFAULT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = stream_of(c.bytes);
        EXPECT_EQ(lib->Load(s.get()), c.hr);
        EXPECT_EQ(saved(static_cast<IWMasterLib*>(lib.get())), before);
    }

    // A zero length is an empty name; a negative count an empty library.
    Bytes zero = name_of_length(0, Bytes(35, 0));
    auto s = stream_of(zero);
    ASSERT_EQ(lib->Load(s.get()), S_OK);
    EXPECT_EQ(names_of(lib.get()), (std::vector<std::string>{""}));
    auto negative = stream_of(library_header(-4));
    ASSERT_EQ(lib->Load(negative.get()), S_OK);
    EXPECT_TRUE(names_of(lib.get()).empty());
}

TEST_F(LibraryTest, StorageFormKeepsTheStreamInContents)
{
    auto lib = CYMasterLib::make();
    lib->Add(bstr("祝日"), new_year(1));
    ComPtr<ILockBytes> bytes;
    ComPtr<IStorage> storage;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put()), S_OK);
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                           storage.put()),
              S_OK);
    ASSERT_EQ(lib->Save(storage.get(), TRUE), S_OK);
    auto back = CYMasterLib::make();
    ASSERT_EQ(back->Load(storage.get()), S_OK);
    EXPECT_EQ(names_of(back.get()), (std::vector<std::string>{"祝日"}));
}

// ---- JSON -----------------------------------------------------------------------------------

TEST_F(LibraryTest, JsonFormHasTheDefaultAndTheEntriesWithTheirMasters)
{
    auto lib = CWMasterLib::make();
    auto json = lib.query<IQJson>();
    EXPECT_EQ(json_of(json.get()), R"({"default":"","wmsts":null})");
    EXPECT_EQ(json_of(CYMasterLib::make().query<IQJson>().get()), R"({"default":"","ymsts":null})");

    lib->Add(bstr("日曜"), new_week({0, 7, 14, 21, 28}));
    lib->put_Default(bstr("日曜"));
    const std::string sundays = "AQAAAAAAAAEAAAAAAAABAAAAAAAAAQAAAAAAAAEAAAAAAAA=";
    const std::string text = R"({"default":"日曜","wmsts":[{"name":"日曜","wmaster":{"data":")" + sundays + R"("}}]})";
    EXPECT_EQ(json_of(json.get()), text);

    auto back = CWMasterLib::make();
    auto back_json = back.query<IQJson>();
    back->InitNew();
    ASSERT_EQ(back_json->SetJson(bstr(text)), S_OK);
    EXPECT_EQ(json_of(back_json.get()), text);
    EXPECT_EQ(back->IsDirty(), S_FALSE);

    // Entries whose master does not take its JSON are skipped; a missing list loads none.
    ASSERT_EQ(back_json->SetJson(
                  bstr(R"({"default":"x","wmsts":[{"name":"bad","wmaster":{}},{"name":"ok","wmaster":{"data":")" +
                       sundays + R"("}}]})")),
              S_OK);
    EXPECT_EQ(names_of(back.get()), (std::vector<std::string>{"ok"}));
    ASSERT_EQ(back_json->SetJson(bstr(R"({"default":"y"})")), S_OK);
    EXPECT_TRUE(names_of(back.get()).empty());
    EXPECT_EQ(default_of(back.get()), "y");

    ASSERT_EQ(back_json->SetJson(bstr(text)), S_OK);
    for (const char* refused : {"{", R"({"wmsts":{}})", R"({"wmsts":[1]})", R"({"wmsts":[{"name":3}]})"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(back_json->SetJson(bstr(refused)), E_FAIL);
        EXPECT_EQ(json_of(back_json.get()), text);
    }
    BSTR status = nullptr;
    EXPECT_EQ(back_json->Post(bstr("x"), bstr("{}"), &status), E_NOTIMPL);
    EXPECT_EQ(back_json->Get(bstr("x"), nullptr, &status), E_NOTIMPL);
}

// ---- XML ------------------------------------------------------------------------------------

std::string xml_of(IXMLDOMNode* node)
{
    Bstr text;
    node->get_xml(text.put());
    return utf8(text.view());
}

TEST_F(LibraryTest, XmlFormReplacesItsElementAndRenumbersEntries)
{
    auto doc = xml_document(uR"(<dataRoot><Other/><YearHolidayLib Default="old">
        <YearHoliday id="5" Name="五"><Holiday Month="1" Day="1"/></YearHoliday>
        <YearHoliday id="2" Name="二"/><YearHoliday id="9"><Holiday Month="5" Day="5"/></YearHoliday>
        </YearHolidayLib></dataRoot>)");
    auto lib = CYMasterLib::make();
    ASSERT_EQ(lib->LoadDefaultFromXml(doc.get()), S_OK);
    EXPECT_EQ(names_of(lib.get()), (std::vector<std::string>{"五", "二", ""}));
    EXPECT_EQ(default_of(lib.get()), "old");

    lib->put_Default(bstr("新"));
    ASSERT_EQ(lib->SaveDefaultFromXml(doc.get()), S_OK);
    ASSERT_EQ(lib->SaveDefaultFromXml(doc.get()), S_OK);
    ComPtr<IXMLDOMElement> root;
    doc->get_documentElement(root.put());
    EXPECT_EQ(xml_of(root.get()), R"(<dataRoot><Other/><YearHolidayLib Default="新">)"
                                  R"(<YearHoliday id="1" Name="五"><Holiday Month="1" Day="1"/></YearHoliday>)"
                                  R"(<YearHoliday id="2" Name="二"/>)"
                                  R"(<YearHoliday id="3" Name=""><Holiday Month="5" Day="5"/></YearHoliday>)"
                                  R"(</YearHolidayLib></dataRoot>)");

    // The weekly library keeps its own element beside the yearly one.
    auto week = CWMasterLib::make();
    week->Add(bstr("土"), new_week({6}));
    week->put_Default(bstr("土"));
    ASSERT_EQ(week->SaveDefaultFromXml(doc.get()), S_OK);
    auto week_back = CWMasterLib::make();
    ASSERT_EQ(week_back->LoadDefaultFromXml(doc.get()), S_OK);
    EXPECT_EQ(saved(static_cast<IWMasterLib*>(week_back.get())), saved(static_cast<IWMasterLib*>(week.get())));
}

TEST_F(LibraryTest, XmlWithoutTheLibraryGivesTheBuiltInDefault)
{
    auto lib = CYMasterLib::make();
    lib->Add(bstr("x"), new_year());
    auto doc = xml_document(u"<dataRoot/>");
    EXPECT_EQ(lib->LoadDefaultFromXml(doc.get()), S_FALSE);
    EXPECT_TRUE(names_of(lib.get()).empty());
    EXPECT_EQ(default_of(lib.get()), "国民の休日");
    auto week = CWMasterLib::make();
    EXPECT_EQ(week->LoadDefaultFromXml(doc.get()), S_FALSE);
    EXPECT_EQ(default_of(week.get()), "週休なし");

    // A document without /dataRoot, or no document, is left alone.
    auto other = xml_document(u"<root/>");
    EXPECT_EQ(lib->SaveDefaultFromXml(other.get()), S_FALSE);
    ComPtr<IXMLDOMElement> root;
    other->get_documentElement(root.put());
    EXPECT_EQ(xml_of(root.get()), "<root/>");
    lib->Add(bstr("kept"), new_year());
    EXPECT_EQ(lib->LoadDefaultFromXml(nullptr), S_FALSE);
    EXPECT_EQ(lib->SaveDefaultFromXml(lib.query<IUnknown>().get()), S_FALSE);
    EXPECT_EQ(names_of(lib.get()), (std::vector<std::string>{"kept"}));
}

TEST_F(LibraryTest, DefaultsDocumentIsTheFileNamedInTheRegistry)
{
    auto lib = CYMasterLib::make();
    lib->Add(bstr("kept"), new_year());
    EXPECT_EQ(lib->LoadDefault(nullptr), S_FALSE) << "no file named";
    EXPECT_EQ(lib->SaveDefault(nullptr), S_FALSE);
    EXPECT_EQ(names_of(lib.get()), (std::vector<std::string>{"kept"}));

    ASSERT_NO_FATAL_FAILURE(name_defaults_file("<dataRoot><Layer/></dataRoot>"));
    lib->put_Default(bstr("kept"));
    ASSERT_EQ(lib->SaveDefault(nullptr), S_OK);
    auto back = CYMasterLib::make();
    ASSERT_EQ(back->LoadDefault(nullptr), S_OK);
    EXPECT_EQ(names_of(back.get()), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(default_of(back.get()), "kept");
    auto text = read_file(dir_ / "defaults.xml");
    EXPECT_NE(std::string(text.begin(), text.end()).find("<Layer/>"), std::string::npos);
}

// ---- registry -------------------------------------------------------------------------------

class RegistryLibraryTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X", 0, nullptr, 0,
                                 KEY_READ | KEY_WRITE, nullptr, key_.put(), nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        key_.reset();
        LibraryTest::TearDown();
    }
    LONG_PTR key() const { return reinterpret_cast<LONG_PTR>(key_.get()); }
    void set_value(const char16_t* subkey, const char16_t* name, DWORD type, const Bytes& data)
    {
        platform::RegKey k;
        ASSERT_EQ(RegCreateKeyEx(key_.get(), subkey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, k.put(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(k.get(), name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
    }
    std::u16string text_value(const char16_t* subkey, const char16_t* name)
    {
        platform::RegKey k;
        if (RegOpenKeyEx(key_.get(), subkey, 0, KEY_READ, k.put()) != ERROR_SUCCESS) return u"<no key>";
        std::vector<BYTE> data(8192);
        DWORD size = static_cast<DWORD>(data.size()), type = 0;
        if (RegQueryValueEx(k.get(), name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return u"<none>";
        EXPECT_EQ(type, REG_SZ);
        return std::u16string(reinterpret_cast<const char16_t*>(data.data()));
    }

    platform::RegKey key_;
};

TEST_F(RegistryLibraryTest, BlobAndUnicodeDefaultNameRoundTrip)
{
    auto lib = CYMasterLib::make();
    lib->Add(bstr("祝日"), new_year(1));
    lib->Add(bstr("B"), new_year(2));
    const std::u16string name = u"€ü休日🎌";  // outside the Japanese ANSI code page
    lib->put_Default(Bstr(name));
    ASSERT_EQ(lib->SaveDefaultFromKey(key()), S_OK);
    set_value(u"Default", u"XmlFile", REG_SZ, {0x61, 0, 0, 0});

    auto week = CWMasterLib::make();
    week->put_Default(bstr("土日"));
    ASSERT_EQ(week->SaveDefaultFromKey(key()), S_OK);
    EXPECT_EQ(text_value(u"Default", u"YearHoliday"), name);
    EXPECT_EQ(text_value(u"Default", u"Holiday"), u"土日");
    EXPECT_EQ(text_value(u"Default", u"XmlFile"), u"a") << "other values of Default stay";

    auto back = CYMasterLib::make();
    ASSERT_EQ(back->LoadDefaultFromKey(key()), S_OK);
    EXPECT_EQ(names_of(back.get()), (std::vector<std::string>{"祝日", "B"}));
    EXPECT_EQ(saved(static_cast<IYMasterLib*>(back.get())), saved(static_cast<IYMasterLib*>(lib.get())));
    Bstr got;
    back->get_Default(got.put());
    EXPECT_EQ(got.view(), name);
    EXPECT_TRUE(ui_->boxes.empty());

    // The blob is a compound file whose Contents holds the library stream.
    platform::RegKey sub;
    ASSERT_EQ(RegOpenKeyEx(key_.get(), u"YMasterLib", 0, KEY_READ, sub.put()), ERROR_SUCCESS);
    DWORD size = 0, got_size = sizeof size, type = 0;
    ASSERT_EQ(RegQueryValueEx(sub.get(), u"DataSize", nullptr, &type, reinterpret_cast<BYTE*>(&size), &got_size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    Bytes image(size);
    got_size = size;
    ASSERT_EQ(RegQueryValueEx(sub.get(), u"Data", nullptr, &type, image.data(), &got_size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    ComPtr<ILockBytes> bytes;
    ComPtr<IStorage> storage;
    ComPtr<IStream> contents;
    ASSERT_EQ(platform::create_memory_lock_bytes(image.data(), image.size(), bytes.put()), S_OK);
    ASSERT_EQ(
        StgOpenStorageOnILockBytes(bytes.get(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, storage.put()),
        S_OK);
    ASSERT_EQ(storage->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, contents.put()), S_OK);
    auto from_image = CYMasterLib::make();
    EXPECT_EQ(from_image->Load(contents.get()), S_OK);
    EXPECT_EQ(names_of(from_image.get()), (std::vector<std::string>{"祝日", "B"}));
}

TEST_F(RegistryLibraryTest, MissingPiecesGiveTheirOutcomes)
{
    // No subkey: it is created, DataSize is reported missing, the library is empty and keeps
    // its default name.
    auto lib = CWMasterLib::make();
    lib->Add(bstr("x"), new_week());
    lib->put_Default(bstr("mine"));
    ASSERT_EQ(lib->LoadDefaultFromKey(key()), S_OK);
    EXPECT_TRUE(names_of(lib.get()).empty());
    EXPECT_EQ(default_of(lib.get()), "mine");
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"ダブルバイト値<DataSize>が取得できません");
    platform::RegKey created;
    EXPECT_EQ(RegOpenKeyEx(key_.get(), u"WMasterLib", 0, KEY_READ, created.put()), ERROR_SUCCESS);

    // A valid blob without a default-name value: the built-in name.
    auto source = CWMasterLib::make();
    source->Add(bstr("a"), new_week({1}));
    ASSERT_EQ(source->SaveDefaultFromKey(key()), S_OK);
    platform::RegKey def;
    ASSERT_EQ(RegOpenKeyEx(key_.get(), u"Default", 0, KEY_READ | KEY_WRITE, def.put()), ERROR_SUCCESS);
    RegDeleteValue(def.get(), u"Holiday");
    ASSERT_EQ(lib->LoadDefaultFromKey(key()), S_OK);
    EXPECT_EQ(names_of(lib.get()), (std::vector<std::string>{"a"}));
    EXPECT_EQ(default_of(lib.get()), "週休なし");

    // A default name too long for the 4096-byte buffer: reported, built-in name.
    set_value(u"Default", u"Holiday", REG_SZ, Bytes(5000, 0x41));
    ui_->boxes.clear();
    ASSERT_EQ(lib->LoadDefaultFromKey(key()), S_OK);
    EXPECT_EQ(default_of(lib.get()), "週休なし");
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"文字列値<Holiday>が取得できません");

    // Default names written by earlier versions: the ANSI code page's bytes with one zero byte
    // in the same REG_SZ value.
    struct Legacy {
        Bytes bytes;
        std::string name;
    };
    const Legacy legacy[] = {
        {{0x8D, 0x91, 0x96, 0xAF, 0x82, 0xCC, 0x8B, 0x78, 0x93, 0xFA, 0}, "国民の休日"},
        {{0x41, 0x42, 0x43, 0}, "ABC"},
        {{0}, ""},
    };
    for (const Legacy& l : legacy) {
        SCOPED_TRACE(l.name);
        set_value(u"Default", u"Holiday", REG_SZ, l.bytes);
        ASSERT_EQ(lib->LoadDefaultFromKey(key()), S_OK);
        EXPECT_EQ(default_of(lib.get()), l.name);
    }

    // A size of 0 loads an empty library.
    Bytes zero;
    le32(zero, 0);
    set_value(u"WMasterLib", u"DataSize", REG_DWORD, zero);
    ASSERT_EQ(lib->LoadDefaultFromKey(key()), S_OK);
    EXPECT_TRUE(names_of(lib.get()).empty());
}

TEST_F(RegistryLibraryTest, DamagedBlobsFail)
{
    auto source = CWMasterLib::make();
    source->Add(bstr("a"), new_week({1}));
    ASSERT_EQ(source->SaveDefaultFromKey(key()), S_OK);
    platform::RegKey sub;
    ASSERT_EQ(RegOpenKeyEx(key_.get(), u"WMasterLib", 0, KEY_READ, sub.put()), ERROR_SUCCESS);
    DWORD size = 0, got = sizeof size, type = 0;
    RegQueryValueEx(sub.get(), u"DataSize", nullptr, &type, reinterpret_cast<BYTE*>(&size), &got);
    Bytes image(size);
    got = size;
    RegQueryValueEx(sub.get(), u"Data", nullptr, &type, image.data(), &got);

    auto lib = CWMasterLib::make();
    // Data longer than DataSize says: reported with the expected size.
    Bytes smaller;
    le32(smaller, size - 1);
    set_value(u"WMasterLib", u"DataSize", REG_DWORD, smaller);
    EXPECT_EQ(lib->LoadDefaultFromKey(key()), E_FAIL);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text,
              u"バイナリｰ値<Data><size=" + platform::utf8_to_utf16(std::to_string(size - 1)) + u">が取得できません");
    // Data shorter than DataSize, and bytes that are no compound file.
    Bytes larger;
    le32(larger, size + 1);
    set_value(u"WMasterLib", u"DataSize", REG_DWORD, larger);
    EXPECT_EQ(lib->LoadDefaultFromKey(key()), E_FAIL);
    Bytes junk(size, 0x5A);
    Bytes exact;
    le32(exact, size);
    set_value(u"WMasterLib", u"DataSize", REG_DWORD, exact);
    set_value(u"WMasterLib", u"Data", REG_BINARY, junk);
    EXPECT_EQ(lib->LoadDefaultFromKey(key()), E_FAIL);
    EXPECT_TRUE(names_of(lib.get()).empty());

    EXPECT_EQ(lib->SaveDefaultFromKey(0), E_FAIL) << "no key to write under";
}

// ---- library file ---------------------------------------------------------------------------

TEST_F(LibraryTest, LibraryFileIsTheObjectArchiveOfItsRecords)
{
    Bytes golden;
    le16(golden, 3);
    le16(golden, 0xFFFF);  // new class
    le16(golden, 8);       // schema
    le16(golden, 8);
    ascii(golden, "CWeekObj");
    week_record(golden, u"日曜", {0, 7, 14, 21, 28});
    le16(golden, 0x8001);  // the class already described
    week_record(golden, u"", {});
    le16(golden, 0x8001);
    week_record(golden, u"日曜", {6});
    std::ofstream(dir_ / "three.hol", std::ios::binary)
        .write(reinterpret_cast<const char*>(golden.data()), static_cast<std::streamsize>(golden.size()));

    auto lib = CWMasterLib::make();
    auto file = lib.query<IPersistFile>();
    EXPECT_EQ(file->Save(path16("never.hol").c_str(), TRUE), E_FAIL) << "no file document yet";
    LPOLESTR current = nullptr;
    EXPECT_EQ(file->GetCurFile(&current), E_FAIL);

    ASSERT_EQ(file->Load(path16("three.hol").c_str(), 0), S_OK);
    EXPECT_EQ(names_of(lib.get()), (std::vector<std::string>{"日曜", "", "日曜"}));
    IUnknown* lent = nullptr;
    lib->FindIndex(2, &lent);
    LONG v = 0;
    ComPtr<IUnknown>(lent).query<IWMaster>()->get_IsHoliday(6, 0, &v);
    EXPECT_EQ(v, 1);
    ASSERT_EQ(file->GetCurFile(&current), S_OK);
    EXPECT_EQ(std::u16string(current), path16("three.hol"));
    CoTaskMemFree(current);

    ASSERT_EQ(file->Save(path16("copy.hol").c_str(), TRUE), S_OK);
    EXPECT_EQ(read_file(dir_ / "copy.hol"), golden);

    // After the registry load empties the library, the file operations need a new load.
    platform::RegKey somewhere;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Test", 0, nullptr, 0, KEY_READ | KEY_WRITE,
                             nullptr, somewhere.put(), nullptr),
              ERROR_SUCCESS);
    lib->LoadDefaultFromKey(reinterpret_cast<LONG_PTR>(somewhere.get()));
    EXPECT_EQ(file->GetCurFile(&current), E_FAIL);
    EXPECT_EQ(file->Save(path16("after.hol").c_str(), TRUE), E_FAIL);
}

TEST_F(LibraryTest, EmptyLibraryFileIsTheCountAlone)
{
    std::ofstream(dir_ / "empty.hol", std::ios::binary).write("\0\0", 2);
    auto lib = CYMasterLib::make();
    auto file = lib.query<IPersistFile>();
    ASSERT_EQ(file->Load(path16("empty.hol").c_str(), 0), S_OK);
    EXPECT_TRUE(names_of(lib.get()).empty());
    lib->Add(bstr("A"), new_year(1));
    ASSERT_EQ(file->Save(path16("one.hol").c_str(), TRUE), S_OK);
    const Bytes one = read_file(dir_ / "one.hol");
    Bytes head;
    le16(head, 1);
    le16(head, 0xFFFF), le16(head, 8), le16(head, 8);
    ascii(head, "CYearObj");
    head.insert(head.end(), {0xFF, 0xFE, 0xFF, 0x01, 0x41, 0x00});
    le16(head, 372);
    ASSERT_EQ(one.size(), head.size() + 372);
    EXPECT_EQ(Bytes(one.begin(), one.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
    EXPECT_EQ(one[head.size()], 1);

    lib->RemoveIndex(0);
    ASSERT_EQ(file->Save(path16("none.hol").c_str(), TRUE), S_OK);
    EXPECT_EQ(read_file(dir_ / "none.hol"), (Bytes{0, 0}));
}

// A library file shared under a second name (another user's, as the superuser) is saved over as
// every document is: the one file under both names, with its owner and permissions.
TEST_F(LibraryTest, SavingOverASharedFileKeepsItsOwnerPermissionsAndOtherNames)
{
    platform::testing::SharedFile shared((dir_ / "shared.hol").string(), std::string("\0\0", 2));
    auto lib = CWMasterLib::make();
    auto file = lib.query<IPersistFile>();
    ASSERT_EQ(file->Load(path16("shared.hol").c_str(), 0), S_OK);
    lib->Add(bstr("w"), new_week({1}));
    ASSERT_EQ(file->Save(path16("shared.hol").c_str(), TRUE), S_OK);
    shared.expect_kept();
    ASSERT_EQ(file->Load(platform::utf8_to_utf16(shared.other_name()).c_str(), 0), S_OK);
    EXPECT_EQ(names_of(lib.get()), (std::vector<std::string>{"w"}));
}

TEST_F(LibraryTest, FilesOfTheOtherKindOrDamagedFilesAreRefused)
{
    auto week = CWMasterLib::make();
    week->Add(bstr("w"), new_week({1}));
    auto week_file = week.query<IPersistFile>();
    std::ofstream(dir_ / "empty.hol", std::ios::binary).write("\0\0", 2);
    ASSERT_EQ(week_file->Load(path16("empty.hol").c_str(), 0), S_OK);
    week->Add(bstr("w"), new_week({1}));
    ASSERT_EQ(week_file->Save(path16("week.hol").c_str(), TRUE), S_OK);
    const Bytes good = read_file(dir_ / "week.hol");

    auto year = CYMasterLib::make();
    year->Add(bstr("kept"), new_year());
    auto year_file = year.query<IPersistFile>();
    EXPECT_EQ(year_file->Load(path16("week.hol").c_str(), 0), E_FAIL);
    EXPECT_EQ(names_of(year.get()), (std::vector<std::string>{"kept"}));
    ASSERT_EQ(ui_->boxes.size(), 1u) << "the failure is reported to the user";
    EXPECT_NE(ui_->boxes[0].text.find(path16("week.hol")), std::u16string::npos);

    auto cut_at = [&](std::size_t n) {
        std::ofstream(dir_ / "cut.hol", std::ios::binary)
            .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(n));
    };
    for (std::size_t n : {std::size_t{1}, std::size_t{5}, good.size() - 1}) {
        SCOPED_TRACE(n);
        cut_at(n);
        EXPECT_EQ(week_file->Load(path16("cut.hol").c_str(), 0), E_FAIL);
    }
    EXPECT_EQ(week_file->Load(path16("missing.hol").c_str(), 0), E_FAIL);
}

TEST_F(LibraryTest, SelectedMasterCopiesANamedMasterOutOfAFile)
{
    auto source = CWMasterLib::make();
    auto source_file = source.query<IPersistFile>();
    std::ofstream(dir_ / "empty.hol", std::ios::binary).write("\0\0", 2);
    ASSERT_EQ(source_file->Load(path16("empty.hol").c_str(), 0), S_OK);
    source->Add(bstr("日曜"), new_week({0}));
    source->Add(bstr("土曜"), new_week({6}));
    ASSERT_EQ(source_file->Save(path16("lib.hol").c_str(), TRUE), S_OK);

    auto lib = CWMasterLib::make();
    lib->put_Default(bstr("keep"));
    ComPtr<IUnknown> master;
    const Bstr file(path16("lib.hol"));
    ASSERT_EQ(lib->get_SelectedMaster(file.get(), bstr("土曜"), master.put()), S_OK);
    LONG v = 0;
    master.query<IWMaster>()->get_IsHoliday(6, 0, &v);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(names_of(lib.get()), (std::vector<std::string>{"日曜", "土曜"}))
        << "the library keeps the file's entries";
    EXPECT_EQ(default_of(lib.get()), "keep");
    IUnknown* lent = nullptr;
    lib->FindIndex(1, &lent);
    EXPECT_FALSE(platform::same_object(lent, master.get())) << "a copy";

    EXPECT_EQ(lib->get_SelectedMaster(file.get(), bstr("金曜"), master.put()), S_FALSE);
    EXPECT_FALSE(master);
    EXPECT_EQ(lib->get_SelectedMaster(Bstr(path16("missing.hol")).get(), bstr("土曜"), master.put()), E_FAIL);
    EXPECT_TRUE(names_of(lib.get()).empty());
    EXPECT_EQ(lib->put_SelectedMaster(file.get(), bstr("x"), nullptr), E_NOTIMPL);
}

TEST_F(LibraryTest, InitKeepsTheProfileName)
{
    auto lib = CYMasterLib::make();
    EXPECT_EQ(lib->Init(bstr("profile")), S_OK);
    EXPECT_EQ(lib->profile_name(), u"profile");
}

}  // namespace
