// The system object: creation, the faces it hands out, its property list and the members of
// IVeltaSystem.
#include <common/json_forms.h>
#include <platform/com/runtime.h>

#include <calrest/iwmaster.h>
#include <calrest/iymaster.h>
#include <penline/iqline2.h>
#include <penline/iqrect2.h>
#include <spanset/ids.h>
#include <sysquote/ids.h>
#include <tablonpreset/ids.h>
#include <calrest/ids.h>

#include <memory>

#include "draw_attr.h"
#include "velta_system_util.h"

namespace presetta_test {
namespace {

using SystemFaces = SystemTest;

// Asking for IUnknown gives the one pointer that stands for a COM object, whichever face the
// caller holds. The reference taken here is dropped on return, so the result is borrowed: fit for
// comparing while something else keeps the object alive, not for keeping.
IUnknown* identity(IUnknown* object)
{
    ComPtr<IUnknown> unk;
    object->QueryInterface(unk.put());
    return unk.get();
}

TEST_F(SystemFaces, OwnedObjectsAnswerWithTheirOwnIdentity)
{
    auto system = make_system();
    ASSERT_TRUE(system);
    // This pointer is the measure for both loops below: owned objects must differ from it, the
    // system's own faces must equal it.
    IUnknown* const self = identity(static_cast<IVeltaSystem*>(system.get()));
    const IID* owned_faces[] = {&IID_ITablonSystem, &IID_IQCalDisplay, &IID_IRostelFieldSet, &IID_IQSysquote,
                                &IID_IWMasterLib,   &IID_IYMasterLib,  &IID_IVeltaDrawAttr,  &IID_IProjTemplate};
    // These eight faces are reached through the system's QueryInterface but belong to separate
    // objects. Asking one of them for IUnknown therefore leads to the owned object and not back to
    // the system.
    for (const IID* iid : owned_faces) {
        ComPtr<IUnknown> face;
        ASSERT_EQ(system->QueryInterface(*iid, face.put_void()), S_OK) << platform::guid_to_string(*iid);
        EXPECT_NE(identity(face.get()), self) << platform::guid_to_string(*iid);
    }
    // The enumerator is the drawing attributes'.
    ComPtr<IEnumVARIANT> enumerator;
    ASSERT_EQ(system->QueryInterface(enumerator.put()), S_OK);
    EXPECT_EQ(identity(enumerator.get()), identity(owned<IVeltaDrawAttr>(static_cast<IVeltaSystem*>(system.get())).get()));
    // The system answers these thirteen itself, so each must lead back to the same IUnknown.
    for (const IID* iid : {&IID_IVeltaSystem, &IID_IDispatch, &IID_ISpecifyPropertyPages, &IID_IPerPropertyBrowsing,
                           &IID_IPersistStreamInit, &IID_IPersistStorage, &IID_IPersistFile, &IID_IObjectSafety,
                           &IID_ISupportErrorInfo, &IID_IConnectionPointContainer, &IID_IQReleaseCheck, &IID_IQXml,
                           &IID_IQJson}) {
        ComPtr<IUnknown> face;
        ASSERT_EQ(system->QueryInterface(*iid, face.put_void()), S_OK) << platform::guid_to_string(*iid);
        EXPECT_EQ(identity(face.get()), self) << platform::guid_to_string(*iid);
    }
    // A line is reached through get_QLines of the drawing attributes; the system does not offer
    // its interface as a face of its own.
    ComPtr<IUnknown> none;
    EXPECT_EQ(system->QueryInterface(IID_IQLine2, none.put_void()), E_NOINTERFACE);
    EXPECT_EQ(system->InterfaceSupportsErrorInfo(IID_IVeltaSystem), S_OK);
    // IVeltaDrawAttr is refused here although QueryInterface answers it, because error information
    // is claimed for the system's own interface and not for that of an owned object.
    EXPECT_EQ(system->InterfaceSupportsErrorInfo(IID_IVeltaDrawAttr), S_FALSE);
    // It claims no safety for scripts: it writes files and the registry.
    DWORD supported = 1, enabled = 1;
    // The variable starts at 1, so the zero checked next must have been written by the call.
    EXPECT_EQ(system->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, 0u);
    EXPECT_EQ(system->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                INTERFACESAFE_FOR_UNTRUSTED_CALLER),
              E_FAIL);
}

TEST_F(SystemFaces, ThePropertyListNamesThreePages)
{
    auto system = make_system();
    CAUUID pages{};
    // The call allocates the array and the caller frees it with CoTaskMemFree. The two assertions
    // stop the test before pElems is indexed with too few entries behind it.
    ASSERT_EQ(system->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 3u);
    EXPECT_EQ(pages.pElems[0], CLSID_VeltaSysNew);
    EXPECT_EQ(pages.pElems[1], presetta::kStockColorPage);
    EXPECT_EQ(pages.pElems[2], presetta::kStockFontPage);
    CoTaskMemFree(pages.pElems);
    CLSID page{};
    // The argument is a dispatch id: 54 leads to the colour page and 46 to the font page, while 12
    // has no page and is refused.
    EXPECT_EQ(system->MapPropertyToPage(54, &page), S_OK);
    EXPECT_EQ(page, presetta::kStockColorPage);
    EXPECT_EQ(system->MapPropertyToPage(46, &page), S_OK);
    EXPECT_EQ(page, presetta::kStockFontPage);
    EXPECT_EQ(system->MapPropertyToPage(12, &page), E_INVALIDARG);
    // A pointer that is not null shows that the call clears the text even when it answers S_FALSE.
    // Without that, a caller freeing the result would free a stray pointer.
    BSTR text = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(system->GetDisplayString(7, &text), S_FALSE);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(system->GetDisplayString(7, nullptr), E_POINTER);
}

// A class object that refuses every creation with a code of its own.
class RefusingFactory final : public IClassFactory {
public:
    explicit RefusingFactory(HRESULT code) : code_(code) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants because the test owns the factory through a unique_ptr: releasing
    // it never deletes it. This is also why QueryInterface hands out the pointer without counting.
    // The factory must outlive its registration.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    // The result is cleared before the code is returned, so a refused creation leaves no stray
    // pointer with the caller.
    HRESULT CreateInstance(IUnknown*, REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return code_;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    HRESULT code_;
};

// Every owned class refuses with a code of its own; the creation answers the code of the first
// class it tries. Revoking the classes one by one in the creation order shows that order.
TEST_F(SystemFaces, OwnedObjectsAreCreatedInOrderAndTheFirstFailureFailsTheCreation)
{
    // The sequence is the expectation itself: it must match the order in which the system creates
    // its owned objects, or the code seen in some pass belongs to another class.
    const CLSID* order[] = {&CLSID_TablonSystem, &CLSID_QCalDisplay, &CLSID_RostelFieldSet, &CLSID_QSysquote,
                            &CLSID_WMasterLib,   &CLSID_YMasterLib,  &CLSID_VeltaDrawAttr,  &CLSID_ProjTemplate};
    std::vector<std::unique_ptr<RefusingFactory>> factories;
    std::vector<DWORD> cookies;
    for (std::size_t i = 0; i < std::size(order); ++i) {
        // The index is built into the code, so a result names the class that refused: 0x80040200
        // for the first entry, 0x80040207 for the last.
        factories.push_back(std::make_unique<RefusingFactory>(MAKE_HRESULT(1, 4, 0x200 + static_cast<int>(i))));
        DWORD cookie = 0;
        // All eight are registered before the first creation. A refusal is seen only because a
        // class object registered here is found ahead of the one in the class's library.
        ASSERT_EQ(CoRegisterClassObject(*order[i], factories.back().get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &cookie),
                  S_OK);
        cookies.push_back(cookie);
    }
    // In pass i the classes before i are already revoked and can be created for real, so class i
    // is the first to refuse. In pass 2 the first two succeed and CLSID_RostelFieldSet fails the
    // creation with 0x80040202.
    for (std::size_t i = 0; i < std::size(order); ++i) {
        // Starting from a pointer that is not null proves that a failed creation clears the
        // caller's result.
        IUnknown* made = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(CVeltaSystem::create_instance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&made)),
                  MAKE_HRESULT(1, 4, 0x200 + static_cast<int>(i)))
            << i;
        EXPECT_EQ(made, nullptr);
        // Revoking comes after the check, so that the next pass gets one class further.
        CoRevokeClassObject(cookies[i]);
    }
    // With every refusal revoked the creation succeeds again, so the failures above came from the
    // registered factories alone.
    EXPECT_TRUE(make_system());
}

TEST_F(SystemFaces, ANewObjectHoldsTheLoadersDefaults)
{
    auto system = make_system();
    const auto& layer = system->layer();
    // The two lists are matched by position: display mode 0, text mode 2, text format 1 and so on.
    // A field added to one needs its value at the same place in the other.
    EXPECT_EQ((std::vector<SHORT>{layer.display_mode, layer.text_mode, layer.text_format, layer.holiday_style,
                                  layer.leader_type, layer.leader_style, layer.leader_align}),
              (std::vector<SHORT>{0, 2, 1, 1, 1, 0, 1}));
    EXPECT_EQ(system->new_project().blank_lines, 1);
    // -1 is also the lowest value that put_ActivityTemplate accepts.
    EXPECT_EQ(system->new_project().activity_template, -1);
    EXPECT_EQ(system->new_project().is_item_combo, 1);
    EXPECT_EQ(system->activity_font(), nullptr);
    EXPECT_EQ(system->changed(), false);
}

// ---- members --------------------------------------------------------------------------------

TEST_F(SystemFaces, RangedMembersKeepTheirValueOnRefusal)
{
    auto system = make_system();
    using Put = HRESULT (CVeltaSystem::*)(SHORT);
    using Get = HRESULT (CVeltaSystem::*)(SHORT*);
    // One row holds a setter, its getter and the two ends of the accepted range, both included. A
    // new ranged member needs only a new row.
    struct Case {
        const char* what;
        Put put;
        Get get;
        SHORT low, high;
    };
    const Case cases[] = {
        {"DisplayMode", &CVeltaSystem::put_DisplayMode, &CVeltaSystem::get_DisplayMode, 0, 3},
        {"TextMode", &CVeltaSystem::put_TextMode, &CVeltaSystem::get_TextMode, 0, 3},
        {"TextFormat", &CVeltaSystem::put_TextFormat, &CVeltaSystem::get_TextFormat, 0, 7},
        {"HolidayStyle", &CVeltaSystem::put_HolidayStyle, &CVeltaSystem::get_HolidayStyle, 0, 3},
        {"LeaderType", &CVeltaSystem::put_LeaderType, &CVeltaSystem::get_LeaderType, 0, 4},
        {"LeaderStyle", &CVeltaSystem::put_LeaderStyle, &CVeltaSystem::get_LeaderStyle, 0, 3},
        {"LeaderAlign", &CVeltaSystem::put_LeaderAlign, &CVeltaSystem::get_LeaderAlign, 0, 2},
        {"PreDays", &CVeltaSystem::put_PreDays, &CVeltaSystem::get_PreDays, 0, 1000},
        {"PostDays", &CVeltaSystem::put_PostDays, &CVeltaSystem::get_PostDays, 0, 1000},
        {"MasterType", &CVeltaSystem::put_MasterType, &CVeltaSystem::get_MasterType, 0, 1},
        {"ActivityTemplate", &CVeltaSystem::put_ActivityTemplate, &CVeltaSystem::get_ActivityTemplate, -1, 256},
        {"BlankLines", &CVeltaSystem::put_BlankLines, &CVeltaSystem::get_BlankLines, 1, 16000},
    };
    for (const Case& c : cases) {
        CVeltaSystem& s = *system;
        // The upper end is written last, so it is the value that must survive both refusals. For
        // BlankLines 1 and 16000 are taken, 0 and 16001 are refused, and 16000 is read back.
        EXPECT_EQ((s.*c.put)(c.low), S_OK) << c.what;
        EXPECT_EQ((s.*c.put)(c.high), S_OK) << c.what;
        EXPECT_EQ((s.*c.put)(static_cast<SHORT>(c.low - 1)), E_INVALIDARG) << c.what;
        EXPECT_EQ((s.*c.put)(static_cast<SHORT>(c.high + 1)), E_INVALIDARG) << c.what;
        // No row has 0 as its upper end, so a getter that writes nothing cannot pass.
        SHORT value = 0;
        EXPECT_EQ((s.*c.get)(&value), S_OK) << c.what;
        EXPECT_EQ(value, c.high) << c.what;
    }
    EXPECT_EQ(system->changed(), false);  // none of them marks the object changed
}

TEST_F(SystemFaces, FixedAnswersStayFixed)
{
    auto system = make_system();
    ComPtr<IUnknown> unk;
    // Neither expected answer is 5, so both getters must really write.
    SHORT n = 5;
    EXPECT_EQ(system->get_SubMasters(0, unk.put()), E_NOTIMPL);
    EXPECT_EQ(system->put_SubMasters(0, nullptr), E_NOTIMPL);
    EXPECT_EQ(system->AddSubMaster(nullptr), E_NOTIMPL);
    EXPECT_EQ(system->RemoveSubMaster(0), E_NOTIMPL);
    EXPECT_EQ(system->get_SubMasterCount(&n), S_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(system->get_SubMasterID(&n), S_OK);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(system->put_SubMasterID(3), E_NOTIMPL);
    // With a count fixed at 0, removing all has nothing to do and succeeds, while removing a
    // single one is not implemented.
    EXPECT_EQ(system->RemoveAllSubMasters(), S_OK);
    EXPECT_EQ(system->get_FormMaster(unk.put()), E_FAIL);  // CustomForm is 0
    EXPECT_EQ(unk.get(), nullptr);
    EXPECT_EQ(system->put_FormMaster(nullptr), E_NOTIMPL);
    LONG custom = 9;
    EXPECT_EQ(system->get_CustomForm(&custom), S_OK);
    EXPECT_EQ(custom, 0);
    EXPECT_EQ(system->put_CustomForm(1), E_NOTIMPL);
    EXPECT_EQ(system->put_WeekMaster(nullptr), E_NOTIMPL);
    EXPECT_EQ(system->put_YearMasterLib(nullptr), E_NOTIMPL);
    EXPECT_EQ(system->put_QLines(0, nullptr), E_NOTIMPL);
    EXPECT_EQ(system->put_DefaultXml(nullptr), E_NOTIMPL);

    // The texts: the data sources are kept, the master names are never offered.
    EXPECT_EQ(system->put_ItemDataSource(bstr("abc").get()), S_OK);
    platform::Bstr text;
    EXPECT_EQ(system->get_ItemDataSource(text.put()), S_OK);
    EXPECT_EQ(text_of(text.get()), "abc");
    // A null text is accepted and reads back as an empty one.
    EXPECT_EQ(system->put_FormDataSource(nullptr), S_OK);
    EXPECT_EQ(system->get_FormDataSource(text.put()), S_OK);
    EXPECT_EQ(text_of(text.get()), "");
    EXPECT_EQ(system->put_ItemMasterName(bstr("x").get()), E_NOTIMPL);
    EXPECT_EQ(system->get_ItemMasterName(text.put()), S_OK);
    EXPECT_EQ(text_of(text.get()), "");
    LONG flag = 0;
    // The flag is kept as the number given and not reduced to 0 or 1; the next one keeps a
    // negative number as well.
    system->put_IsItemCombo(7);
    system->get_IsItemCombo(&flag);
    EXPECT_EQ(flag, 7);
    system->put_NewPropFlag(-3);
    system->get_NewPropFlag(&flag);
    EXPECT_EQ(flag, -3);
}

TEST_F(SystemFaces, DrawingValuesPassToTheOwnedAttributes)
{
    auto system = make_system();
    // This is the set the system itself owns, not a copy, so a value put through the system can be
    // read here directly.
    auto attrs = owned<IVeltaDrawAttr>(static_cast<IVeltaSystem*>(system.get()));
    attrs->SetFromSystem(nullptr);
    EXPECT_EQ(system->put_Holiday(0x112233), S_OK);
    OLE_COLOR color = 0;
    attrs->get_Holiday(&color);
    EXPECT_EQ(color, 0x112233u);
    EXPECT_EQ(system->put_BarFore(0x00FF00), S_OK);
    // The bar's fore colour is not a plain value of the set: it lands in the rectangle at index 0.
    IUnknown* box = nullptr;
    attrs->get_QRects(0, &box);
    ComPtr<IQRect2> rect;
    box->QueryInterface(rect.put());
    rect->get_ForeColor(&color);
    EXPECT_EQ(color, 0x00FF00u);
    EXPECT_EQ(system->get_LineColor(&color), S_OK);
    EXPECT_EQ(color, 0u);
    // Range failures of the attributes are not passed on.
    EXPECT_EQ(system->put_BarHeight1(0), S_OK);
    SHORT height = 0;
    EXPECT_EQ(system->get_BarHeight1(&height), S_OK);
    EXPECT_EQ(height, 50);
    EXPECT_EQ(system->get_BarHeight1(nullptr), E_INVALIDARG);
    EXPECT_EQ(system->put_ArrowType(2), S_OK);
    attrs->get_ArrowType(&height);
    EXPECT_EQ(height, 2);
    IUnknown* line = nullptr;
    // Index 8 is the last line and 9 is refused. The system passes on the very pointer the
    // attributes give, not a line of its own.
    EXPECT_EQ(system->get_QLines(8, &line), S_OK);
    IUnknown* same = nullptr;
    attrs->get_QLines(8, &same);
    EXPECT_EQ(line, same);
    EXPECT_EQ(system->get_QLines(9, &line), E_INVALIDARG);
}

TEST_F(SystemFaces, AttributesCopyTheSetASystemOwns)
{
    auto system = make_system();
    auto owned_set = owned<IVeltaDrawAttr>(static_cast<IVeltaSystem*>(system.get()));
    owned_set->SetFromSystem(nullptr);
    // A colour set before the copy is made shows that SetFromSystem takes the system's current
    // values.
    owned_set->put_Holiday(0x445566);
    auto copy = presetta::CVeltaDrawAttr::make();
    ASSERT_EQ(copy->SetFromSystem(static_cast<IVeltaSystem*>(system.get())), S_OK);
    EXPECT_EQ(copy->values().holiday, 0x445566u);
    ASSERT_EQ(copy->lists().lines.size(), 9u);
    // The copy has line objects of its own: recolouring its first line must leave the system's
    // first line at 0. If the lines were shared, the last check would read 0x00FF00.
    copy->lists().lines[0]->put_Color(0x00FF00);
    IUnknown* line = nullptr;
    owned_set->get_QLines(0, &line);
    ComPtr<IQLine2> system_line;
    line->QueryInterface(system_line.put());
    OLE_COLOR color = 1;
    system_line->get_Color(&color);
    EXPECT_EQ(color, 0u);
}

TEST_F(SystemFaces, TheItemFontIsTheFirstColumnsWhileColumnsExist)
{
    auto system = make_system();
    auto fields = owned<IRostelFieldSet>(static_cast<IVeltaSystem*>(system.get()));
    ComPtr<IFontDisp> font;
    EXPECT_EQ(system->get_ItemFont(font.put()), S_OK);
    EXPECT_EQ(font.get(), nullptr);  // no columns yet
    // The columns are made directly on the field set the system owns, so the system sees them
    // without being told.
    fields->SetDefault();
    // The raw pointer carries a reference that this test owns and gives back with Release at the
    // end.
    auto given = common::JsonToFont(common::Json::parse(R"({"face":"Given","height":30})"));
    system->InitNew();
    system->put_ItemFont(given);
    // With columns present the font goes to the first of them, and the system's own stored font
    // stays null.
    EXPECT_EQ(system->stored_item_font(), nullptr);
    ASSERT_EQ(system->get_ItemFont(font.put()), S_OK);
    ComPtr<IFont> face;
    font->QueryInterface(face.put());
    platform::Bstr name;
    face->get_Name(name.put());
    EXPECT_EQ(text_of(name.get()), "Given");
    EXPECT_NE(font.get(), given);  // the column keeps a copy
    EXPECT_TRUE(system->changed());
    given->Release();
}

TEST_F(SystemFaces, TheItemMasterIsMadeOnceOnFirstRequest)
{
    auto system = make_system();
    ComPtr<IUnknown> first, second;
    ASSERT_EQ(system->get_ItemMaster(first.put()), S_OK);
    ASSERT_TRUE(first);
    ASSERT_EQ(system->get_ItemMaster(second.put()), S_OK);
    // The first reference is still held, so equal pointers mean one living object and not a reused
    // address.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(system->put_ItemMaster(nullptr), E_INVALIDARG);
    auto other = make_system();
    // Another system serves as the master here, so the setter does not insist on an item master
    // class. What comes back is that object's IUnknown.
    EXPECT_EQ(system->put_ItemMaster(static_cast<IVeltaSystem*>(other.get())), S_OK);
    ASSERT_EQ(system->get_ItemMaster(second.put()), S_OK);
    EXPECT_EQ(second.get(), identity(static_cast<IVeltaSystem*>(other.get())));
}

TEST_F(SystemFaces, FontsPassToTheFormDefaultsAndTheCalendarDisplay)
{
    auto system = make_system();
    // Adopting takes over the reference JsonToFont returns, so no Release is needed.
    auto font = ComPtr<IFontDisp>::adopt(common::JsonToFont(common::Json::parse(R"({"face":"Form"})")));
    EXPECT_EQ(system->put_FormFont(font.get()), S_OK);
    EXPECT_TRUE(system->changed());
    ComPtr<IFontDisp> back;
    ASSERT_EQ(system->get_FormFont(back.put()), S_OK);
    EXPECT_TRUE(back);
    system->InitNew();
    // TRUE asks Save to clear the changed flag. The flag has to be down here, or the check after
    // put_CalendarFont would only see the earlier form font change.
    system->Save(MemStream::make().get(), TRUE);
    EXPECT_EQ(system->put_CalendarFont(font.get()), S_OK);
    EXPECT_FALSE(system->changed());  // the calendar font is the display's own change
    ASSERT_EQ(system->get_CalendarFont(back.put()), S_OK);
    EXPECT_TRUE(back);
    // The flag was down just before, so this call raises it, even though the font given is null.
    EXPECT_EQ(system->put_ActivityFont(nullptr), S_OK);
    EXPECT_EQ(system->activity_font(), nullptr);
    EXPECT_TRUE(system->changed());
}

}  // namespace
}  // namespace presetta_test
