#pragma once
// CYMasterLib and CWMasterLib: named libraries of yearly and weekly holiday masters, one
// template over the kind of master. A library is two lists in step (names and masters) and a
// default name, with these stored forms:
//   stream      version 0x300, the extent twice, a 16-bit count n, n names (32-bit byte length
//               with the terminating zero included, UTF-16), then n master streams
//   storage     the stream above in "Contents"
//   registry    subkey "YMasterLib"/"WMasterLib" with "DataSize" and "Data" (a compound file
//               image whose "Contents" holds the stream), and the default name beside the other
//               defaults in the subkey "Default" (value "YearHoliday"/"Holiday", UTF-16 text;
//               the ANSI-code-page bytes that earlier versions wrote there are read too)
//   XML         "/dataRoot/YearHolidayLib" (or "WeekHolidayLib") with one entry element per
//               entry holding what the master writes
//   JSON        {"default": name, "ymsts"/"wmsts": [{"name", "ymaster"/"wmaster"}] or null}
//   file        the object archive of CYearObj/CWeekObj records (see CWMDoc)
//
// Every load reads into new lists and replaces the entries only once everything was read; a
// short or damaged source leaves the library as it was (the registry load starts from an empty
// library, as before).
#include <common/defaults_xml.h>
#include <common/enum_variant.h>
#include <common/json_helpers.h>
#include <common/persist_file.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>
#include <platform/com/ole.h>

#include <calrest/ids.h>
#include <calrest/imasterlib.h>
#include <calrest/iwmaster.h>
#include <calrest/iymaster.h>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calrest_strings.h"
#include "master_org_dlg.h"
#include "master_records.h"
#include "week_master.h"
#include "wm_doc.h"
#include "year_master.h"

namespace calrest {

// What differs between the two libraries.
struct YearLibraryKind {
    using Interface = IYMasterLib;
    using MasterFace = IYMaster;
    using MasterClass = CYMaster;
    using Record = CYearObj;
    using OrganiseDialog = CYMstOrgDlg;
    static constexpr const CLSID& clsid() { return CLSID_YMasterLib; }
    static constexpr std::u16string_view kBuiltInDefault = strings::kYearDefaultName;
    static constexpr std::u16string_view kRegistrySubkey = u"YMasterLib";
    static constexpr std::u16string_view kDefaultValue = u"YearHoliday";
    static constexpr std::u16string_view kXmlLibrary = u"YearHolidayLib";
    static constexpr std::u16string_view kXmlEntry = u"YearHoliday";
    static constexpr const char* kJsonList = "ymsts";
    static constexpr const char* kJsonMaster = "ymaster";
};

struct WeekLibraryKind {
    using Interface = IWMasterLib;
    using MasterFace = IWMaster;
    using MasterClass = CWMaster;
    using Record = CWeekObj;
    using OrganiseDialog = CWMstOrgDlg;
    static constexpr const CLSID& clsid() { return CLSID_WMasterLib; }
    static constexpr std::u16string_view kBuiltInDefault = strings::kWeekDefaultName;
    static constexpr std::u16string_view kRegistrySubkey = u"WMasterLib";
    static constexpr std::u16string_view kDefaultValue = u"Holiday";
    static constexpr std::u16string_view kXmlLibrary = u"WeekHolidayLib";
    static constexpr std::u16string_view kXmlEntry = u"WeekHoliday";
    static constexpr const char* kJsonList = "wmsts";
    static constexpr const char* kJsonMaster = "wmaster";
};

template <typename K> class CMasterLib;
template <typename K>
using MasterLibBase =
    common::PersistentObject<CMasterLib<K>, platform::DispatchImpl<CMasterLib<K>, typename K::Interface>,
                             common::IPersistFileImpl<CMasterLib<K>, CWMDoc<typename K::Record>>,
                             common::IEnumVARIANTImpl<CMasterLib<K>, common::EnumBuild::HolidayLibrary>,
                             platform::SupportErrorInfoImpl<uuidof<typename K::Interface>()>,
                             common::IQReleaseCheckImpl<CMasterLib<K>>, common::IQXmlImpl<CMasterLib<K>>,
                             common::IQJsonImpl<CMasterLib<K>>>;

template <typename K> class CMasterLib : public MasterLibBase<K> {
public:
    static constexpr const CLSID& kClassId = K::clsid();
    // IQJson: requests are not taken.
    static constexpr HRESULT kJsonRequestAnswer = E_NOTIMPL;

    using Interface = typename K::Interface;
    using MasterFace = typename K::MasterFace;
    using Document = CWMDoc<typename K::Record>;
    using FileBase = common::IPersistFileImpl<CMasterLib<K>, Document>;
    using EnumBase = common::IEnumVARIANTImpl<CMasterLib<K>, common::EnumBuild::HolidayLibrary>;

    // The most entries a library holds: counts and indexes are 16-bit.
    static constexpr std::size_t kMaxEntries = 32767;

    CMasterLib() = default;
    ~CMasterLib() override = default;

    static std::span<const platform::DispMember> dispatch_table(const Interface*);

    // The library's members
    HRESULT Add(BSTR bstrName, IUnknown* pUnk) override;
    HRESULT get_EnumType(SHORT* pVal) override;
    HRESULT put_EnumType(SHORT newVal) override;
    HRESULT FindIndex(SHORT nID, IUnknown** ppUnk) override;
    HRESULT DoOrganizeDlg(HWND hWnd, BSTR bstrFileName) override;
    HRESULT Init(BSTR pszProfileName) override;
    HRESULT get_Count(SHORT* pVal) override;
    HRESULT get_Title(SHORT nIndex, BSTR* pVal) override;
    HRESULT put_Title(SHORT nIndex, BSTR newVal) override;
    HRESULT RemoveIndex(SHORT nIndex) override;
    HRESULT get_Default(BSTR* pVal) override;
    HRESULT put_Default(BSTR newVal) override;
    HRESULT get_SelectedMaster(BSTR bstrFile, BSTR bstrName, IUnknown** pVal) override;
    HRESULT put_SelectedMaster(BSTR bstrFile, BSTR bstrName, IUnknown* newVal) override;
    HRESULT get_SelectedID(SHORT* pVal) override;
    HRESULT put_SelectedID(SHORT newVal) override;
    HRESULT LoadDefault(BSTR bstrKey) override;
    HRESULT SaveDefault(BSTR bstrKey) override;
    HRESULT LoadDefaultFromKey(LONG_PTR hOleKey) override;
    HRESULT SaveDefaultFromKey(LONG_PTR hOleKey) override;
    HRESULT DoOrganizeFromReg(HWND hWnd, BSTR bstrKey) override;
    HRESULT GetDefaultMaster(IUnknown** pVal) override;
    HRESULT DoOrganize(HWND hWnd) override;
    HRESULT LoadDefaultFromXml(IUnknown* pXmlUnk) override;
    HRESULT SaveDefaultFromXml(IUnknown* pXmlUnk) override;

    // IPersistFile, and the stream form (IPersistStorage keeps it in "Contents"). The file
    // face's members hide those of the other faces, which are brought back here.
    using MasterLibBase<K>::Load;
    using MasterLibBase<K>::Save;
    using MasterLibBase<K>::SaveCompleted;
    HRESULT Load(LPCOLESTR pszFileName, DWORD dwMode) override;
    HRESULT Save(LPCOLESTR pszFileName, BOOL fRemember) override;
    HRESULT SaveCompleted(LPCOLESTR pszFileName) override;
    HRESULT GetCurFile(LPOLESTR* ppszFileName) override;
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

    // The JSON value, and taking one (false: refused, the library stays as it was).
    common::Json json_value() const;
    bool read_json(common::Json& j);

    // The file face's steps (IPersistFileImpl).
    static const CLSID& persist_file_clsid() { return K::clsid(); }
    bool persist_file_dirty() const { return this->dirty_; }
    HRESULT persist_file_store(Document& document);  // PutIntoDocument
    HRESULT persist_file_take(Document& document);   // TakeFromDocument

    // For the library's own code and tests.
    const std::vector<std::u16string>& names() const { return names_; }
    const std::vector<platform::ComPtr<IUnknown>>& masters() const { return masters_; }
    const std::u16string& default_name() const { return default_name_; }
    const std::u16string& profile_name() const { return profile_name_; }

private:
    // A new library counts as one to be saved.
    void on_init_new() override { this->dirty_ = true; }

    struct Entries {
        std::vector<std::u16string> names;
        std::vector<platform::ComPtr<IUnknown>> masters;
    };

    // Replaces every entry; the file document stays.
    void replace_entries(Entries entries);
    // Releases every entry and closes the file document.
    void empty_library();
    void rebuild_enum();
    // A new master of the library's kind, as IUnknown.
    static HRESULT create_master(platform::ComPtr<IUnknown>& out);
    static bool has_master_face(IUnknown* unk);
    // The first entry named name: a copy of its master into *out (S_FALSE when none).
    HRESULT copy_named_master(std::u16string_view name, IUnknown** out);
    HRESULT read_stream(IStream* stream, Entries& entries, std::int32_t extent[2]) const;
    // Runs the organise dialog over the library, owned by `owner`, with the default name
    // preselected: true after OK, with the name the user picked in `chosen`.
    bool run_organise_dialog(HWND owner, std::u16string& chosen);
    HRESULT write_stream(IStream* stream, BOOL clear_dirty);

    // Automation forms of the members whose reference rules or argument types do not pass
    // through IDispatch as they are.
    HRESULT disp_Add(BSTR bstrName, IUnknown* pUnk);
    HRESULT disp_FindIndex(SHORT nID, IUnknown** ppUnk);
    HRESULT disp_DoOrganizeDlg(LONGLONG hWnd, BSTR bstrFileName);
    HRESULT disp_LoadDefaultFromKey(LONGLONG hOleKey);
    HRESULT disp_SaveDefaultFromKey(LONGLONG hOleKey);
    HRESULT disp_DoOrganizeFromReg(LONGLONG hWnd, BSTR bstrKey);
    HRESULT disp_DoOrganize(LONGLONG hWnd);

    std::vector<std::u16string> names_;
    std::vector<platform::ComPtr<IUnknown>> masters_;
    std::u16string default_name_;
    std::u16string profile_name_;
    std::int32_t extent_[2] = {0, 0};
    // Whether the file document is open: it is closed whenever the library is emptied
    // completely, and Save and GetCurFile answer E_FAIL until the next file operation.
    bool file_open_ = false;
    common::DefaultsXmlOpener defaults_;
};

using CYMasterLib = CMasterLib<YearLibraryKind>;
using CWMasterLib = CMasterLib<WeekLibraryKind>;

extern template class CMasterLib<YearLibraryKind>;
extern template class CMasterLib<WeekLibraryKind>;

}  // namespace calrest
