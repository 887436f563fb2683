#pragma once
// CQCalDisplay: the calendar display settings (QCalDisplay): the calendar font, time grid,
// holiday display, default calendar and, per display mode 1-7, the named calendars listed
// beside the mode's standard one. Stored in the registry with the font in the XML defaults
// document, as a stream (the font only) and as JSON.
#include <common/defaults_xml.h>
#include <common/enum_variant.h>
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/registry.h>
#include <platform/storage/font.h>

#include <array>
#include <map>
#include <presetta/ids.h>
#include <presetta/iqcaldisplay.h>
#include <span>
#include <string>
#include <vector>

#include "cal_rows.h"
#include "object_faces.h"

namespace presetta {

// One named calendar of a display mode.
struct CalEntry {
    SHORT id = 0;
    std::u16string name;
};

// The registry form numbers an entry's values mode * 10 + position: nine entries per mode are
// all it can hold.
inline constexpr std::size_t kMaxListedCalendars = 9;

// What the registry keeps of the display besides its lists.
struct DisplayValues {
    LONG view_holiday = 1;
    LONG holiday_fill = 1;
    SHORT time_grid = 0;
    SHORT default_id = 0;
};

class CQCalDisplay
    : public common::PersistentObject<CQCalDisplay, platform::DispatchImpl<CQCalDisplay, IQCalDisplay>,
                                      PropertyPagesImpl<CQCalDisplay>, PropertyBrowsingImpl<CQCalDisplay>,
                                      platform::SupportErrorInfoImpl<IID_IQCalDisplay>,
                                      common::IQReleaseCheckImpl<CQCalDisplay>, common::IQXmlImpl<CQCalDisplay>,
                                      common::IEnumVARIANTImpl<CQCalDisplay>, common::IQJsonImpl<CQCalDisplay>> {
public:
    static constexpr const CLSID& kClassId = CLSID_QCalDisplay;
    // The display takes no JSON requests.
    static constexpr HRESULT kJsonRequestAnswer = E_NOTIMPL;
    using Lists = std::array<std::vector<CalEntry>, kDisplayModeCount>;

    static std::span<const platform::DispMember> dispatch_table(const IQCalDisplay*);
    static std::span<const CLSID> property_pages();
    static const CLSID* page_of_property(DISPID dispID);

    // IQCalDisplay
    HRESULT DoOrganizeDlg(HWND hWnd) override;
    HRESULT get_CalendarFont(IUnknown** pVal) override;
    HRESULT put_CalendarFont(IUnknown* newVal) override;
    HRESULT LoadDefault(BSTR bstrKey) override;
    HRESULT SaveDefault(BSTR bstrKey) override;
    HRESULT get_TimeGrid(SHORT* pVal) override;
    HRESULT put_TimeGrid(SHORT newVal) override;
    HRESULT get_ViewHoliday(LONG* pVal) override;
    HRESULT put_ViewHoliday(LONG newVal) override;
    HRESULT get_HolidayFill(LONG* pVal) override;
    HRESULT put_HolidayFill(LONG newVal) override;
    HRESULT get_Sum(LONG* pVal) override;
    HRESULT put_Sum(LONG newVal) override;
    HRESULT get_WorkDay(LONG* pVal) override;
    HRESULT put_WorkDay(LONG newVal) override;
    HRESULT DeleteAllItems() override;
    HRESULT get_DefaultID(SHORT* pVal) override;
    HRESULT put_DefaultID(SHORT newVal) override;
    HRESULT get_Count(SHORT nMode, SHORT* pVal) override;
    HRESULT put_Count(SHORT nMode, SHORT newVal) override;
    HRESULT get_CalID(SHORT nMode, SHORT nIndex, SHORT* pVal) override;
    HRESULT put_CalID(SHORT nMode, SHORT nIndex, SHORT newVal) override;
    HRESULT get_CalName(SHORT nMode, SHORT nIndex, BSTR* pVal) override;
    HRESULT put_CalName(SHORT nMode, SHORT nIndex, BSTR newVal) override;
    HRESULT AddCalSet(SHORT nMode, BSTR bstrName, SHORT nID) override;
    HRESULT RemoveCalSet(SHORT nMode, SHORT nIndex) override;
    HRESULT RemoveCalSetAtID(SHORT nMode, SHORT nID) override;
    HRESULT LoadDefaultFromKey(LONG_PTR hKey) override;
    HRESULT SaveDefaultFromKey(LONG_PTR hKey) override;
    HRESULT LoadDefaultFromXml(IUnknown* pXmlDoc) override;
    HRESULT SaveDefaultFromXml(IUnknown* pXmlDoc) override;

    // The stream form: the calendar font only.
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

    common::Json json_value() const;
    bool read_json(common::Json& j);

    // For tests: the lists, the cache (which only DeleteAllItems empties) and the values.
    const Lists& lists() const { return lists_; }
    std::map<SHORT, platform::ComPtr<IUnknown>>& cache() { return cache_; }
    bool changed() const { return dirty_; }

private:
    // InitNew leaves the display marked as changed.
    void on_init_new() override { dirty_ = true; }

    std::vector<CalEntry>* list(SHORT mode);
    CalEntry* entry(SHORT mode, SHORT index);
    void clear_for_load();
    // The values and lists under key\QCal.
    void read_values(HKEY key);
    void read_lists(HKEY key);
    void write_values(HKEY key) const;
    void write_lists(HKEY key) const;
    // The calendar font of the defaults document, and writing it there.
    bool read_font(IXMLDOMDocument* document);
    bool write_font(IXMLDOMDocument* document) const;
    template <typename Step> HRESULT with_defaults_document(Step step);
    HRESULT save_defaults_document();
    HRESULT disp_DoOrganizeDlg(LONGLONG hWnd);
    HRESULT disp_LoadDefaultFromKey(LONGLONG hKey);
    HRESULT disp_SaveDefaultFromKey(LONGLONG hKey);

    platform::ComPtr<IFontDisp> font_;
    DisplayValues values_;
    LONG sum_ = 0;
    LONG work_day_ = 0;
    std::map<SHORT, platform::ComPtr<IUnknown>> cache_;
    Lists lists_;
    common::DefaultsXmlOpener defaults_;
};

}  // namespace presetta
