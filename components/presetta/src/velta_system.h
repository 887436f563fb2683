/*
 * Declares a COM object whose properties are plain fields, strings and interface pointers held in
 * one place, reached either through the IVeltaSystem methods or by name through the dispatch
 * table. The owned objects come from final_construct, so it has to succeed before other calls are
 * made. LoadDefault and SaveDefault move the held state to and from the defaults in private steps,
 * and a recorded copy of that state tells a save whether anything differs. The stream, storage,
 * file and JSON faces work on the same fields, and dirty_ is the change mark they share.
 */
#pragma once
// CVeltaSystem: the user's defaults for new projects (VeltaSystem). It owns the other default
// objects and hands them out through QueryInterface; it loads and saves the defaults through
// the XML defaults file and a few registry texts, and keeps stream, storage, file and JSON forms.
#include <common/defaults_xml.h>
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/com_ptr.h>
#include <platform/com/connection.h>
#include <platform/com/dispatch.h>
#include <platform/storage/font.h>

#include <nlohmann/json.hpp>

#include <calrest/imasterlib.h>
#include <calrest/iwmaster.h>
#include <calrest/iymaster.h>
#include <optional>
#include <presetta/ids.h>
#include <presetta/iqcaldisplay.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <span>
#include <spanset/iprojtemplate.h>
#include <string>
#include <sysquote/iqsysquote.h>
#include <tablonpreset/itablonsystem.h>
#include <vector>

#include "object_faces.h"

namespace presetta {

// The layer group of the stored forms.
struct LayerValues {
    // The initialisers are the values a new object starts with before anything is loaded. Five of
    // the seven are not zero, so clearing the memory is not a reset; assigning LayerValues{} is,
    // and it gives text_mode 2 and text_format 1 again.
    SHORT display_mode = 0;
    SHORT text_mode = 2;
    SHORT text_format = 1;
    SHORT holiday_style = 1;
    SHORT leader_type = 1;
    SHORT leader_style = 0;
    SHORT leader_align = 1;
};

// The new-project group of the stored forms.
struct NewProjectValues {
    SHORT pre_days = 0;
    SHORT post_days = 0;
    SHORT master_type = 0;
    // Starts at -1, not 0, so the type must stay signed and any range check on it has to let -1
    // through if the start value is to be set again.
    SHORT activity_template = -1;
    SHORT blank_lines = 1;
    // A LONG among SHORTs. The five SHORTs take 10 bytes and this field is aligned to offset 12,
    // which leaves two padding bytes, so store the fields one by one with their own widths and not
    // the struct as raw memory.
    LONG is_item_combo = 1;
};

// The program's registry key: the registry texts always live below it.
inline constexpr std::u16string_view kProgramKeyName = u"Software\\QUELLARCorp\\Velta-X";

// The object never claims to be safe for scripts: it writes any path and the registry.
class NoSafetyImpl : public IObjectSafety {
public:
    using interface_type = IObjectSafety;
    // Answers the same for each interface id: no option supported, none enabled. The result is
    // still S_OK because the question itself was answered.
    HRESULT GetInterfaceSafetyOptions(REFIID, DWORD* pdwSupportedOptions, DWORD* pdwEnabledOptions) override
    {
        // Both pointers are checked before either is written, so a call that fails leaves the
        // caller's variables as they were.
        if (!pdwSupportedOptions || !pdwEnabledOptions) return E_POINTER;
        *pdwSupportedOptions = 0;
        *pdwEnabledOptions = 0;
        return S_OK;
    }
    // The mask names the options to change, and the requested values are ignored. A mask of 0
    // changes nothing and succeeds; a mask of 1 fails even when the caller wants that option
    // switched off.
    HRESULT SetInterfaceSafetyOptions(REFIID, DWORD dwOptionSetMask, DWORD) override
    {
        return dwOptionSetMask ? E_FAIL : S_OK;
    }
};

// Each helper base takes CVeltaSystem as its template argument, which lets it reach the class's
// statics and load or save methods without a further interface. IPersistFile is the exception: it
// is inherited bare, so its file methods are written in this class.
class CVeltaSystem
    : public common::PersistentObject<
          CVeltaSystem, platform::DispatchImpl<CVeltaSystem, IVeltaSystem>, PropertyPagesImpl<CVeltaSystem>,
          PropertyBrowsingImpl<CVeltaSystem>, IPersistFile, NoSafetyImpl,
          platform::SupportErrorInfoImpl<IID_IVeltaSystem>, platform::ConnectionPointContainerImpl<CVeltaSystem>,
          common::IQReleaseCheckImpl<CVeltaSystem>, common::IQXmlImpl<CVeltaSystem>, common::IQJsonImpl<CVeltaSystem>> {
public:
    static constexpr const CLSID& kClassId = CLSID_VeltaSystem;
    // The system object takes no JSON requests.
    static constexpr HRESULT kJsonRequestAnswer = E_NOTIMPL;

    // The span does not own its entries, so the table behind it must have static lifetime. Being
    // static, the method cannot make the table depend on one object's state.
    static std::span<const platform::DispMember> dispatch_table(const IVeltaSystem*);
    static std::span<const CLSID> property_pages();
    static const CLSID* page_of_property(DISPID dispID);
    // The container interface is offered but lists no connection points, so a client can query for
    // it and will find no event source to connect to.
    std::span<platform::ConnectionPoint* const> connection_points() { return {}; }

    // Creates the owned objects; the first failure fails the creation.
    HRESULT final_construct() override;
    void final_release() override;
    // The COM rule for ppv applies here as well: a successful answer carries a reference that the
    // caller releases, so an owned object handed out this way may outlive this one.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override;

    // IPerPropertyBrowsing: no display strings.
    HRESULT GetDisplayString(DISPID dispID, BSTR* pBstr) override;
    HRESULT GetPredefinedStrings(DISPID dispID, CALPOLESTR* pCaStringsOut, CADWORD* pCaCookiesOut) override;
    HRESULT GetPredefinedValue(DISPID dispID, DWORD dwCookie, VARIANT* pVarOut) override;

    // IVeltaSystem
    HRESULT ShowProperty(HWND hWnd) override;
    HRESULT get_EnumType(SHORT* pVal) override;
    HRESULT put_EnumType(SHORT newVal) override;
    HRESULT LoadDefault(BSTR bstrKey) override;
    // Relies on defaults_state() and stored_state_ to decide whether there is anything to write. A
    // property added to the defaults must therefore also be recorded in DefaultsState, or a change
    // to it alone looks like no change.
    HRESULT SaveDefault(BSTR bstrKey) override;
    HRESULT get_QLines(SHORT nIndex, IUnknown** pVal) override;
    HRESULT put_QLines(SHORT nIndex, IUnknown* newVal) override;
    HRESULT get_QRects(SHORT nIndex, IUnknown** pVal) override;
    HRESULT put_QRects(SHORT nIndex, IUnknown* newVal) override;
    HRESULT get_Holiday(OLE_COLOR* pVal) override;
    HRESULT put_Holiday(OLE_COLOR newVal) override;
    HRESULT get_DateLine1(OLE_COLOR* pVal) override;
    HRESULT put_DateLine1(OLE_COLOR newVal) override;
    HRESULT get_DateLine2(OLE_COLOR* pVal) override;
    HRESULT put_DateLine2(OLE_COLOR newVal) override;
    HRESULT get_ActivityFont(IFontDisp** pVal) override;
    HRESULT put_ActivityFont(IFontDisp* newVal) override;
    HRESULT get_ItemFont(IFontDisp** pVal) override;
    HRESULT put_ItemFont(IFontDisp* newVal) override;
    HRESULT get_DisplayMode(SHORT* pVal) override;
    HRESULT put_DisplayMode(SHORT newVal) override;
    HRESULT get_TextMode(SHORT* pVal) override;
    HRESULT put_TextMode(SHORT newVal) override;
    HRESULT get_TextFormat(SHORT* pVal) override;
    HRESULT put_TextFormat(SHORT newVal) override;
    HRESULT get_HolidayStyle(SHORT* pVal) override;
    HRESULT put_HolidayStyle(SHORT newVal) override;
    HRESULT get_LeaderType(SHORT* pVal) override;
    HRESULT put_LeaderType(SHORT newVal) override;
    HRESULT get_LeaderStyle(SHORT* pVal) override;
    HRESULT put_LeaderStyle(SHORT newVal) override;
    HRESULT get_LeaderAlign(SHORT* pVal) override;
    HRESULT put_LeaderAlign(SHORT newVal) override;
    HRESULT get_PreDays(SHORT* pVal) override;
    HRESULT put_PreDays(SHORT newVal) override;
    HRESULT get_PostDays(SHORT* pVal) override;
    HRESULT put_PostDays(SHORT newVal) override;
    HRESULT get_MasterType(SHORT* pVal) override;
    HRESULT put_MasterType(SHORT newVal) override;
    HRESULT get_ItemMaster(IUnknown** pVal) override;
    HRESULT put_ItemMaster(IUnknown* newVal) override;
    HRESULT get_SubMasters(SHORT nIndex, IUnknown** pVal) override;
    HRESULT put_SubMasters(SHORT nIndex, IUnknown* newVal) override;
    HRESULT get_ActivityTemplate(SHORT* pVal) override;
    HRESULT put_ActivityTemplate(SHORT newVal) override;
    HRESULT get_BlankLines(SHORT* pVal) override;
    HRESULT put_BlankLines(SHORT newVal) override;
    HRESULT get_ItemDataSource(BSTR* pVal) override;
    HRESULT put_ItemDataSource(BSTR newVal) override;
    HRESULT get_ItemMasterName(BSTR* pVal) override;
    HRESULT put_ItemMasterName(BSTR newVal) override;
    HRESULT AddSubMaster(IUnknown* pUnk) override;
    HRESULT RemoveSubMaster(SHORT nIndex) override;
    HRESULT get_SubMasterCount(SHORT* pVal) override;
    HRESULT RemoveAllSubMasters() override;
    HRESULT get_SubMasterID(SHORT* pVal) override;
    HRESULT put_SubMasterID(SHORT newVal) override;
    HRESULT get_FormDataSource(BSTR* pVal) override;
    HRESULT put_FormDataSource(BSTR newVal) override;
    HRESULT get_FormMasterName(BSTR* pVal) override;
    HRESULT put_FormMasterName(BSTR newVal) override;
    HRESULT get_FormMaster(IUnknown** pVal) override;
    HRESULT put_FormMaster(IUnknown* newVal) override;
    HRESULT get_CustomForm(LONG* pVal) override;
    HRESULT put_CustomForm(LONG newVal) override;
    HRESULT get_FormFont(IFontDisp** pVal) override;
    HRESULT put_FormFont(IFontDisp* newVal) override;
    HRESULT ShowNewProjectDialog(HWND hWnd) override;
    HRESULT CreateNewProject(HWND hWnd, IUnknown** ppDoc) override;
    HRESULT DoOrganizeYMasterLib(HWND hWnd) override;
    HRESULT DoOrganizeWMasterLib(HWND hWnd) override;
    HRESULT get_WeekMaster(IUnknown** pVal) override;
    HRESULT put_WeekMaster(IUnknown* newVal) override;
    HRESULT get_YearMaster(IUnknown** pVal) override;
    HRESULT put_YearMaster(IUnknown* newVal) override;
    HRESULT get_WeekMasterLib(IUnknown** pVal) override;
    HRESULT put_WeekMasterLib(IUnknown* newVal) override;
    HRESULT get_YearMasterLib(IUnknown** pVal) override;
    HRESULT put_YearMasterLib(IUnknown* newVal) override;
    HRESULT get_CalendarFont(IFontDisp** pVal) override;
    HRESULT put_CalendarFont(IFontDisp* newVal) override;
    HRESULT get_NewPropFlag(LONG* pVal) override;
    HRESULT put_NewPropFlag(LONG newVal) override;
    HRESULT get_IsItemCombo(LONG* pVal) override;
    HRESULT put_IsItemCombo(LONG newVal) override;
    HRESULT get_ItemArea(OLE_COLOR* pVal) override;
    HRESULT put_ItemArea(OLE_COLOR newVal) override;
    HRESULT get_CalendarArea(OLE_COLOR* pVal) override;
    HRESULT put_CalendarArea(OLE_COLOR newVal) override;
    HRESULT get_LineColor(OLE_COLOR* pVal) override;
    HRESULT put_LineColor(OLE_COLOR newVal) override;
    HRESULT get_BarFore(OLE_COLOR* pVal) override;
    HRESULT put_BarFore(OLE_COLOR newVal) override;
    HRESULT get_BarBack(OLE_COLOR* pVal) override;
    HRESULT put_BarBack(OLE_COLOR newVal) override;
    HRESULT get_BarShadow(OLE_COLOR* pVal) override;
    HRESULT put_BarShadow(OLE_COLOR newVal) override;
    HRESULT get_IsSlant(LONG* pVal) override;
    HRESULT put_IsSlant(LONG newVal) override;
    HRESULT get_BarHeight1(SHORT* pVal) override;
    HRESULT put_BarHeight1(SHORT newVal) override;
    HRESULT get_BarHeight2(SHORT* pVal) override;
    HRESULT put_BarHeight2(SHORT newVal) override;
    HRESULT get_BarLeft(SHORT* pVal) override;
    HRESULT put_BarLeft(SHORT newVal) override;
    HRESULT get_BarRight(SHORT* pVal) override;
    HRESULT put_BarRight(SHORT newVal) override;
    HRESULT get_NodeRadius(SHORT* pVal) override;
    HRESULT put_NodeRadius(SHORT newVal) override;
    HRESULT get_ArrowType(SHORT* pVal) override;
    HRESULT put_ArrowType(SHORT newVal) override;
    HRESULT get_DefaultXml(IUnknown** pVal) override;
    HRESULT put_DefaultXml(IUnknown* newVal) override;
    HRESULT ReleaseXmlSettings() override;
    HRESULT UpdateDefaultXml() override;
    // Logging state has getters but no setters in the interface, so clients can read is_logging_
    // and the path but must leave changing them to the class.
    HRESULT get_IsLogging(LONG* pVal) override;
    HRESULT get_LogFilePath(BSTR* pVal) override;
    HRESULT Clone(IUnknown** ppClone) override;

    // IPersistFile (GetClassID and IsDirty are the persistence faces' own).
    using StreamFace = common::IPersistStreamInitImpl<CVeltaSystem>;
    using StorageFace = common::IPersistStorageImpl<CVeltaSystem>;
    using StorageFace::InitNew;
    using StorageFace::Load;
    using StorageFace::Save;
    using StorageFace::SaveCompleted;
    using StreamFace::InitNew;
    using StreamFace::Load;
    using StreamFace::Save;
    // Declaring Load, Save and SaveCompleted here would hide the base overloads of the same names,
    // and the stream and storage faces both bring an InitNew. The using declarations above keep
    // all these overloads callable on the class, so keep them when adding another.
    HRESULT Load(LPCOLESTR pszFileName, DWORD dwMode) override;
    // fRemember has its IPersistFile meaning: TRUE makes the named file the current one, FALSE
    // writes a copy and leaves the current file and the change mark alone.
    HRESULT Save(LPCOLESTR pszFileName, BOOL fRemember) override;
    HRESULT SaveCompleted(LPCOLESTR pszFileName) override;
    // The caller frees the string with CoTaskMemFree, so it has to be a task allocator copy and
    // not a pointer into cur_file_.
    HRESULT GetCurFile(LPOLESTR* ppszFileName) override;

    // The stream form: the columns, the strings, the two libraries and the four fonts.
    HRESULT load_stream(IStream* pStm) override;
    // A stream has positions but no names, so this must write the parts in exactly the order
    // load_stream reads them; a part added on one side alone shifts everything after it.
    // fClearDirty is FALSE when the caller is making a copy, and the change mark then has to stay.
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

    common::Json json_value() const;
    // Takes the value by non-const reference, so a caller that needs it unchanged afterwards
    // should pass a copy.
    bool read_json(common::Json& j);

    // For tests: the groups and texts as held.
    const LayerValues& layer() const { return layer_; }
    const NewProjectValues& new_project() const { return new_; }
    LONG custom_form() const { return custom_form_; }
    const std::u16string& item_master_name() const { return item_master_name_; }
    const std::u16string& form_master_name() const { return form_master_name_; }
    // The pointer is borrowed: no reference is added, so it must not be released, and it is good
    // only while item_font_ keeps the font. The same holds for activity_font().
    IFontDisp* stored_item_font() const { return item_font_.get(); }
    IFontDisp* activity_font() const { return activity_font_.get(); }
    IXMLDOMDocument* held_document() const { return defaults_.document(); }
    bool changed() const { return dirty_; }

private:
    // A newly initialised object has content that no stream or storage holds yet, so it counts as
    // changed until it is saved.
    void on_init_new() override { dirty_ = true; }

    // The field comes by reference, so one helper can serve any SHORT in layer_ or new_. The
    // bounds are int, so the comparison is done in int and a limit beyond the SHORT range does not
    // wrap.
    HRESULT set_short(SHORT& member, SHORT value, int low, int high);
    // Each of the five methods that take an HWND has a disp_ twin, because a VARIANT has no window
    // handle type. LONGLONG is wide enough for a handle in both 32-bit and 64-bit builds.
    HRESULT disp_ShowProperty(LONGLONG hWnd);
    HRESULT disp_ShowNewProjectDialog(LONGLONG hWnd);
    HRESULT disp_CreateNewProject(LONGLONG hWnd, IUnknown** ppDoc);
    HRESULT disp_DoOrganizeYMasterLib(LONGLONG hWnd);
    HRESULT disp_DoOrganizeWMasterLib(LONGLONG hWnd);
    void link_master_libraries();
    // The steps of LoadDefault and SaveDefault.
    void load_system_values();
    // Like the other load and save steps it returns void, so a failure inside it does not reach
    // the caller through a result.
    void load_form_values();
    void save_system_values();
    void save_form_values();
    void add_default_system_strings();
    void empty_sub_masters();
    // What SaveDefault would write, as bytes to compare: the held values, the fonts, the
    // registry texts and each part's stream record; nullopt when a part cannot be recorded.
    struct DefaultsState {
        // Many values share one string, so each needs a separator or a fixed width: without one, 1
        // followed by 23 and 12 followed by 3 both give 123 and a change would go unnoticed.
        std::string values;                 // the held values, fonts and texts, and the parts' JSON texts
        // JSON objects compare by content, so {"a":1,"b":2} equals {"b":2,"a":1}. The vector
        // compares by position, so the parts must be added in the same order each time.
        std::vector<nlohmann::json> parts;  // the parts' JSON values
        // The defaulted comparison takes in each member, so a field added to the struct joins the
        // check without further code.
        friend bool operator==(const DefaultsState&, const DefaultsState&) = default;
    };
    // Two empty optionals compare equal, so comparing this result with stored_state_ is not
    // enough: check that there is a value first, or two unknown states pass for unchanged.
    std::optional<DefaultsState> defaults_state();
    // The first box's IQRect2, or null.
    platform::ComPtr<IUnknown> first_box() const;
    // No field caches the box, so it has to be fetched through first_box() for each use, and the
    // null case dealt with before step runs. As a template that is only declared here, its body
    // must be visible in the source file that calls it.
    template <typename Step> HRESULT through_first_box(Step step) const;

    // Owned default objects.
    platform::ComPtr<ITablonSystem> tablon_;
    platform::ComPtr<IQCalDisplay> cal_display_;
    platform::ComPtr<IRostelFieldSet> fields_;
    platform::ComPtr<IQSysquote> sysquote_;
    // Pointers still set at destruction are released in reverse order of declaration, so
    // year_master_ and week_master_ go before the two libraries. Moving a declaration changes that
    // order.
    platform::ComPtr<IWMasterLib> week_lib_;
    platform::ComPtr<IYMasterLib> year_lib_;
    platform::ComPtr<IWMaster> week_master_;
    platform::ComPtr<IYMaster> year_master_;
    platform::ComPtr<IVeltaDrawAttr> draw_attr_;
    platform::ComPtr<IProjTemplate> template_;
    // An enumerator keeps its position between calls, so a held one needs a Reset before a new
    // walk from the start.
    platform::ComPtr<IEnumVARIANT> attr_enum_;

    // Keeps the XML document that held_document() returns. The values in layer_ and new_ are
    // separate copies, so a change on one side does not reach the other by itself.
    common::DefaultsXmlOpener defaults_;
    LONG new_prop_flag_ = 0;
    LONG is_logging_ = 0;
    std::u16string log_folder_;
    // An open storage keeps its file open under its sharing mode until the last reference is gone,
    // so holding it here can block other users of that file.
    platform::ComPtr<IStorage> file_storage_;
    std::u16string cur_file_;
    // A font object can be changed through any pointer to it, which bypasses put_ActivityFont.
    // Comparing recorded font contents can find such a change where dirty_ may miss it.
    platform::ComPtr<IFontDisp> activity_font_;
    platform::ComPtr<IFontDisp> item_font_;
    LayerValues layer_;
    NewProjectValues new_;
    SHORT sub_master_id_ = -1;
    // The interface counts and indexes this list with SHORT, so entries past 32767 could not be
    // addressed. Erasing an entry moves the later ones down: after index 0 of three goes, the old
    // index 1 is 0, so do not keep indexes across a removal.
    std::vector<platform::ComPtr<IUnknown>> sub_masters_;
    // Held as plain IUnknown, so using a specific interface takes a QueryInterface that can fail,
    // and the pointer may be null until one is set.
    platform::ComPtr<IUnknown> item_master_;
    std::u16string item_data_source_;
    std::u16string item_master_name_;
    std::u16string form_data_source_;
    std::u16string form_master_name_;
    LONG custom_form_ = 0;
    // The state last loaded from or saved to the defaults file (nullopt: none, or unknown), so
    // that a save with nothing changed leaves the file as it is.
    std::optional<DefaultsState> stored_state_;
};

}  // namespace presetta
