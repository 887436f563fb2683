/*
 * Wraps a real IVeltaSystem so that a test can give the wrapper to the code it checks and read
 * afterwards what was set. A setter that takes one value first appends "Name=value" to log and
 * then calls the same setter on inner, whose HRESULT goes back unchanged. Getters, commands and
 * setters that take an index pass straight through. The settings live in inner, so values read
 * back are the real ones. inner has to be set before the first call, since no method tests it, and
 * log grows until its owner clears it.
 */
#pragma once
// A defaults object that hands every call on to a real one and logs what is put into it, in
// order ("DisplayMode=0"): the layer pages' tests read what Apply wrote and in which order.
#include <platform/com/object.h>

#include <presetta/iveltasystem.h>
#include <string>
#include <type_traits>
#include <vector>

namespace presetta_test {

// The log tells what was asked for, inner what was accepted. The wrapper does not give inner its
// own pointer, so whatever inner changes on itself, for instance while loading, leaves no entry.
// The same holds for interfaces that query_extra_interface hands out: they come from inner, and
// writes through them go past the log.
class LoggingSystem : public platform::ComObject<LoggingSystem, IVeltaSystem> {
public:
    // Public and empty at first: the test fills it after making the wrapper. A forwarded call
    // before that would go through a null pointer.
    platform::ComPtr<IVeltaSystem> inner;
    // Entries stand in call order, repeats included: setting DisplayMode to 0 and then to 1 leaves
    // "DisplayMode=0" and "DisplayMode=1". No method here empties the list, so a test that wants
    // the writes of one step alone clears it before that step.
    std::vector<std::string> log;

    // Gives the text after the equals sign. Integers are written in decimal with their sign, so a
    // SHORT of -1 gives "-1". A BSTR, font or interface pointer gives "?", null or not, because an
    // address changes from run to run and could not be compared with an expected entry.
    template <typename T> static std::string logged(T value)
    {
        // The choice has to be made at compile time: std::to_string takes no pointer, so with a
        // plain if the instantiation for IFontDisp* or BSTR would not compile.
        if constexpr (std::is_integral_v<T>)
            return std::to_string(value);
        else
            return "?";
    }

    // The layer pages ask the system for its drawing attributes.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override { return inner->QueryInterface(riid, ppv); }

    HRESULT GetTypeInfoCount(UINT* count) override { return inner->GetTypeInfoCount(count); }
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override
    {
        return inner->GetTypeInfo(index, lcid, info);
    }
    // The ids come from inner and go back to inner in Invoke, so the two agree without this class
    // knowing a name or a number. Answering one of them here and forwarding the other would break
    // late-bound callers.
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        return inner->GetIDsOfNames(riid, names, count, lcid, ids);
    }
    // A property set by dispatch id goes to inner directly and not to the override in this class,
    // so it leaves no entry. Code whose writes are to be seen has to call put_DisplayMode and its
    // like through IVeltaSystem.
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT* arg_error) override
    {
        return inner->Invoke(id, riid, lcid, flags, params, result, excep, arg_error);
    }

    HRESULT ShowProperty(HWND hWnd) override { return inner->ShowProperty(hWnd); }

    HRESULT get_EnumType(SHORT* pVal) override { return inner->get_EnumType(pVal); }

    // The logged setters below work in the same way. The entry is written before the call, so it
    // stands in the list even if inner refuses the value. The caller still learns of the refusal,
    // because inner's code is returned as it is.
    HRESULT put_EnumType(SHORT newVal) override
    {
        log.push_back("EnumType=" + logged(newVal));
        return inner->put_EnumType(newVal);
    }

    HRESULT LoadDefault(BSTR bstrKey) override { return inner->LoadDefault(bstrKey); }

    HRESULT SaveDefault(BSTR bstrKey) override { return inner->SaveDefault(bstrKey); }

    HRESULT get_QLines(SHORT nIndex, IUnknown** pVal) override { return inner->get_QLines(nIndex, pVal); }

    // Leaves no entry, as with the other setters that take an index, put_QRects and
    // put_SubMasters. A test that cares about these objects reads them back with the getter for
    // the same nIndex.
    HRESULT put_QLines(SHORT nIndex, IUnknown* newVal) override { return inner->put_QLines(nIndex, newVal); }

    HRESULT get_QRects(SHORT nIndex, IUnknown** pVal) override { return inner->get_QRects(nIndex, pVal); }

    HRESULT put_QRects(SHORT nIndex, IUnknown* newVal) override { return inner->put_QRects(nIndex, newVal); }

    HRESULT get_Holiday(OLE_COLOR* pVal) override { return inner->get_Holiday(pVal); }

    // OLE_COLOR is an unsigned number with red in its lowest byte, and the entry is decimal: pure
    // red, 0x0000FF, is logged as "Holiday=255" and pure blue, 0xFF0000, as "Holiday=16711680".
    // System colours have the top bit set and come out as large positive numbers, not negative
    // ones.
    HRESULT put_Holiday(OLE_COLOR newVal) override
    {
        log.push_back("Holiday=" + logged(newVal));
        return inner->put_Holiday(newVal);
    }

    HRESULT get_DateLine1(OLE_COLOR* pVal) override { return inner->get_DateLine1(pVal); }

    HRESULT put_DateLine1(OLE_COLOR newVal) override
    {
        log.push_back("DateLine1=" + logged(newVal));
        return inner->put_DateLine1(newVal);
    }

    HRESULT get_DateLine2(OLE_COLOR* pVal) override { return inner->get_DateLine2(pVal); }

    HRESULT put_DateLine2(OLE_COLOR newVal) override
    {
        log.push_back("DateLine2=" + logged(newVal));
        return inner->put_DateLine2(newVal);
    }

    HRESULT get_ActivityFont(IFontDisp** pVal) override { return inner->get_ActivityFont(pVal); }

    // The entry reads "ActivityFont=?" whichever font comes in. It proves the call and its place
    // in the order; the font itself has to be read back.
    HRESULT put_ActivityFont(IFontDisp* newVal) override
    {
        log.push_back("ActivityFont=" + logged(newVal));
        return inner->put_ActivityFont(newVal);
    }

    HRESULT get_ItemFont(IFontDisp** pVal) override { return inner->get_ItemFont(pVal); }

    HRESULT put_ItemFont(IFontDisp* newVal) override
    {
        log.push_back("ItemFont=" + logged(newVal));
        return inner->put_ItemFont(newVal);
    }

    HRESULT get_DisplayMode(SHORT* pVal) override { return inner->get_DisplayMode(pVal); }

    HRESULT put_DisplayMode(SHORT newVal) override
    {
        log.push_back("DisplayMode=" + logged(newVal));
        return inner->put_DisplayMode(newVal);
    }

    HRESULT get_TextMode(SHORT* pVal) override { return inner->get_TextMode(pVal); }

    HRESULT put_TextMode(SHORT newVal) override
    {
        log.push_back("TextMode=" + logged(newVal));
        return inner->put_TextMode(newVal);
    }

    HRESULT get_TextFormat(SHORT* pVal) override { return inner->get_TextFormat(pVal); }

    HRESULT put_TextFormat(SHORT newVal) override
    {
        log.push_back("TextFormat=" + logged(newVal));
        return inner->put_TextFormat(newVal);
    }

    HRESULT get_HolidayStyle(SHORT* pVal) override { return inner->get_HolidayStyle(pVal); }

    HRESULT put_HolidayStyle(SHORT newVal) override
    {
        log.push_back("HolidayStyle=" + logged(newVal));
        return inner->put_HolidayStyle(newVal);
    }

    HRESULT get_LeaderType(SHORT* pVal) override { return inner->get_LeaderType(pVal); }

    HRESULT put_LeaderType(SHORT newVal) override
    {
        log.push_back("LeaderType=" + logged(newVal));
        return inner->put_LeaderType(newVal);
    }

    HRESULT get_LeaderStyle(SHORT* pVal) override { return inner->get_LeaderStyle(pVal); }

    HRESULT put_LeaderStyle(SHORT newVal) override
    {
        log.push_back("LeaderStyle=" + logged(newVal));
        return inner->put_LeaderStyle(newVal);
    }

    HRESULT get_LeaderAlign(SHORT* pVal) override { return inner->get_LeaderAlign(pVal); }

    HRESULT put_LeaderAlign(SHORT newVal) override
    {
        log.push_back("LeaderAlign=" + logged(newVal));
        return inner->put_LeaderAlign(newVal);
    }

    HRESULT get_PreDays(SHORT* pVal) override { return inner->get_PreDays(pVal); }

    HRESULT put_PreDays(SHORT newVal) override
    {
        log.push_back("PreDays=" + logged(newVal));
        return inner->put_PreDays(newVal);
    }

    HRESULT get_PostDays(SHORT* pVal) override { return inner->get_PostDays(pVal); }

    HRESULT put_PostDays(SHORT newVal) override
    {
        log.push_back("PostDays=" + logged(newVal));
        return inner->put_PostDays(newVal);
    }

    HRESULT get_MasterType(SHORT* pVal) override { return inner->get_MasterType(pVal); }

    HRESULT put_MasterType(SHORT newVal) override
    {
        log.push_back("MasterType=" + logged(newVal));
        return inner->put_MasterType(newVal);
    }

    HRESULT get_ItemMaster(IUnknown** pVal) override { return inner->get_ItemMaster(pVal); }

    // The entry keeps the text "?" and not the object, so log holds no reference and keeps no
    // master alive after the test has let go of it.
    HRESULT put_ItemMaster(IUnknown* newVal) override
    {
        log.push_back("ItemMaster=" + logged(newVal));
        return inner->put_ItemMaster(newVal);
    }

    HRESULT get_SubMasters(SHORT nIndex, IUnknown** pVal) override { return inner->get_SubMasters(nIndex, pVal); }

    HRESULT put_SubMasters(SHORT nIndex, IUnknown* newVal) override { return inner->put_SubMasters(nIndex, newVal); }

    HRESULT get_ActivityTemplate(SHORT* pVal) override { return inner->get_ActivityTemplate(pVal); }

    HRESULT put_ActivityTemplate(SHORT newVal) override
    {
        log.push_back("ActivityTemplate=" + logged(newVal));
        return inner->put_ActivityTemplate(newVal);
    }

    HRESULT get_BlankLines(SHORT* pVal) override { return inner->get_BlankLines(pVal); }

    // A value that inner turns down is logged too. The system object refuses a count of 0 and
    // keeps the old one, yet the log would hold "BlankLines=0"; the stored count has to be checked
    // with get_BlankLines.
    HRESULT put_BlankLines(SHORT newVal) override
    {
        log.push_back("BlankLines=" + logged(newVal));
        return inner->put_BlankLines(newVal);
    }

    HRESULT get_ItemDataSource(BSTR* pVal) override { return inner->get_ItemDataSource(pVal); }

    // Two different names leave the same entry, "ItemDataSource=?", because a BSTR is a pointer
    // and logged does not look at its characters.
    HRESULT put_ItemDataSource(BSTR newVal) override
    {
        log.push_back("ItemDataSource=" + logged(newVal));
        return inner->put_ItemDataSource(newVal);
    }

    HRESULT get_ItemMasterName(BSTR* pVal) override { return inner->get_ItemMasterName(pVal); }

    HRESULT put_ItemMasterName(BSTR newVal) override
    {
        log.push_back("ItemMasterName=" + logged(newVal));
        return inner->put_ItemMasterName(newVal);
    }

    // Adding and removing sub-masters leaves no entry. For code that clears them, the log shows
    // just the property writes around that step, such as "SubMasterID=-1"; the number left has to
    // be read with get_SubMasterCount.
    HRESULT AddSubMaster(IUnknown* pUnk) override { return inner->AddSubMaster(pUnk); }

    HRESULT RemoveSubMaster(SHORT nIndex) override { return inner->RemoveSubMaster(nIndex); }

    HRESULT get_SubMasterCount(SHORT* pVal) override { return inner->get_SubMasterCount(pVal); }

    HRESULT RemoveAllSubMasters() override { return inner->RemoveAllSubMasters(); }

    HRESULT get_SubMasterID(SHORT* pVal) override { return inner->get_SubMasterID(pVal); }

    HRESULT put_SubMasterID(SHORT newVal) override
    {
        log.push_back("SubMasterID=" + logged(newVal));
        return inner->put_SubMasterID(newVal);
    }

    HRESULT get_FormDataSource(BSTR* pVal) override { return inner->get_FormDataSource(pVal); }

    HRESULT put_FormDataSource(BSTR newVal) override
    {
        log.push_back("FormDataSource=" + logged(newVal));
        return inner->put_FormDataSource(newVal);
    }

    HRESULT get_FormMasterName(BSTR* pVal) override { return inner->get_FormMasterName(pVal); }

    HRESULT put_FormMasterName(BSTR newVal) override
    {
        log.push_back("FormMasterName=" + logged(newVal));
        return inner->put_FormMasterName(newVal);
    }

    HRESULT get_FormMaster(IUnknown** pVal) override { return inner->get_FormMaster(pVal); }

    HRESULT put_FormMaster(IUnknown* newVal) override
    {
        log.push_back("FormMaster=" + logged(newVal));
        return inner->put_FormMaster(newVal);
    }

    HRESULT get_CustomForm(LONG* pVal) override { return inner->get_CustomForm(pVal); }

    HRESULT put_CustomForm(LONG newVal) override
    {
        log.push_back("CustomForm=" + logged(newVal));
        return inner->put_CustomForm(newVal);
    }

    HRESULT get_FormFont(IFontDisp** pVal) override { return inner->get_FormFont(pVal); }

    HRESULT put_FormFont(IFontDisp* newVal) override
    {
        log.push_back("FormFont=" + logged(newVal));
        return inner->put_FormFont(newVal);
    }

    HRESULT ShowNewProjectDialog(HWND hWnd) override { return inner->ShowNewProjectDialog(hWnd); }

    HRESULT CreateNewProject(HWND hWnd, IUnknown** ppDoc) override { return inner->CreateNewProject(hWnd, ppDoc); }

    HRESULT DoOrganizeYMasterLib(HWND hWnd) override { return inner->DoOrganizeYMasterLib(hWnd); }

    HRESULT DoOrganizeWMasterLib(HWND hWnd) override { return inner->DoOrganizeWMasterLib(hWnd); }

    HRESULT get_WeekMaster(IUnknown** pVal) override { return inner->get_WeekMaster(pVal); }

    HRESULT put_WeekMaster(IUnknown* newVal) override
    {
        log.push_back("WeekMaster=" + logged(newVal));
        return inner->put_WeekMaster(newVal);
    }

    HRESULT get_YearMaster(IUnknown** pVal) override { return inner->get_YearMaster(pVal); }

    HRESULT put_YearMaster(IUnknown* newVal) override
    {
        log.push_back("YearMaster=" + logged(newVal));
        return inner->put_YearMaster(newVal);
    }

    HRESULT get_WeekMasterLib(IUnknown** pVal) override { return inner->get_WeekMasterLib(pVal); }

    HRESULT put_WeekMasterLib(IUnknown* newVal) override
    {
        log.push_back("WeekMasterLib=" + logged(newVal));
        return inner->put_WeekMasterLib(newVal);
    }

    HRESULT get_YearMasterLib(IUnknown** pVal) override { return inner->get_YearMasterLib(pVal); }

    HRESULT put_YearMasterLib(IUnknown* newVal) override
    {
        log.push_back("YearMasterLib=" + logged(newVal));
        return inner->put_YearMasterLib(newVal);
    }

    HRESULT get_CalendarFont(IFontDisp** pVal) override { return inner->get_CalendarFont(pVal); }

    HRESULT put_CalendarFont(IFontDisp* newVal) override
    {
        log.push_back("CalendarFont=" + logged(newVal));
        return inner->put_CalendarFont(newVal);
    }

    HRESULT get_NewPropFlag(LONG* pVal) override { return inner->get_NewPropFlag(pVal); }

    HRESULT put_NewPropFlag(LONG newVal) override
    {
        log.push_back("NewPropFlag=" + logged(newVal));
        return inner->put_NewPropFlag(newVal);
    }

    HRESULT get_IsItemCombo(LONG* pVal) override { return inner->get_IsItemCombo(pVal); }

    HRESULT put_IsItemCombo(LONG newVal) override
    {
        log.push_back("IsItemCombo=" + logged(newVal));
        return inner->put_IsItemCombo(newVal);
    }

    HRESULT get_ItemArea(OLE_COLOR* pVal) override { return inner->get_ItemArea(pVal); }

    HRESULT put_ItemArea(OLE_COLOR newVal) override
    {
        log.push_back("ItemArea=" + logged(newVal));
        return inner->put_ItemArea(newVal);
    }

    HRESULT get_CalendarArea(OLE_COLOR* pVal) override { return inner->get_CalendarArea(pVal); }

    HRESULT put_CalendarArea(OLE_COLOR newVal) override
    {
        log.push_back("CalendarArea=" + logged(newVal));
        return inner->put_CalendarArea(newVal);
    }

    HRESULT get_LineColor(OLE_COLOR* pVal) override { return inner->get_LineColor(pVal); }

    HRESULT put_LineColor(OLE_COLOR newVal) override
    {
        log.push_back("LineColor=" + logged(newVal));
        return inner->put_LineColor(newVal);
    }

    HRESULT get_BarFore(OLE_COLOR* pVal) override { return inner->get_BarFore(pVal); }

    HRESULT put_BarFore(OLE_COLOR newVal) override
    {
        log.push_back("BarFore=" + logged(newVal));
        return inner->put_BarFore(newVal);
    }

    HRESULT get_BarBack(OLE_COLOR* pVal) override { return inner->get_BarBack(pVal); }

    HRESULT put_BarBack(OLE_COLOR newVal) override
    {
        log.push_back("BarBack=" + logged(newVal));
        return inner->put_BarBack(newVal);
    }

    HRESULT get_BarShadow(OLE_COLOR* pVal) override { return inner->get_BarShadow(pVal); }

    HRESULT put_BarShadow(OLE_COLOR newVal) override
    {
        log.push_back("BarShadow=" + logged(newVal));
        return inner->put_BarShadow(newVal);
    }

    HRESULT get_IsSlant(LONG* pVal) override { return inner->get_IsSlant(pVal); }

    HRESULT put_IsSlant(LONG newVal) override
    {
        log.push_back("IsSlant=" + logged(newVal));
        return inner->put_IsSlant(newVal);
    }

    HRESULT get_BarHeight1(SHORT* pVal) override { return inner->get_BarHeight1(pVal); }

    // The text before the equals sign is a literal that nothing ties to the method's name. When a
    // setter is added by copying, the literal, the override and the forwarded call have to change
    // together: "BarHeight1=" left in a copy for put_BarHeight2 would still compile and make two
    // properties look like one.
    HRESULT put_BarHeight1(SHORT newVal) override
    {
        log.push_back("BarHeight1=" + logged(newVal));
        return inner->put_BarHeight1(newVal);
    }

    HRESULT get_BarHeight2(SHORT* pVal) override { return inner->get_BarHeight2(pVal); }

    HRESULT put_BarHeight2(SHORT newVal) override
    {
        log.push_back("BarHeight2=" + logged(newVal));
        return inner->put_BarHeight2(newVal);
    }

    HRESULT get_BarLeft(SHORT* pVal) override { return inner->get_BarLeft(pVal); }

    HRESULT put_BarLeft(SHORT newVal) override
    {
        log.push_back("BarLeft=" + logged(newVal));
        return inner->put_BarLeft(newVal);
    }

    HRESULT get_BarRight(SHORT* pVal) override { return inner->get_BarRight(pVal); }

    HRESULT put_BarRight(SHORT newVal) override
    {
        log.push_back("BarRight=" + logged(newVal));
        return inner->put_BarRight(newVal);
    }

    HRESULT get_NodeRadius(SHORT* pVal) override { return inner->get_NodeRadius(pVal); }

    HRESULT put_NodeRadius(SHORT newVal) override
    {
        log.push_back("NodeRadius=" + logged(newVal));
        return inner->put_NodeRadius(newVal);
    }

    HRESULT get_ArrowType(SHORT* pVal) override { return inner->get_ArrowType(pVal); }

    HRESULT put_ArrowType(SHORT newVal) override
    {
        log.push_back("ArrowType=" + logged(newVal));
        return inner->put_ArrowType(newVal);
    }

    HRESULT get_DefaultXml(IUnknown** pVal) override { return inner->get_DefaultXml(pVal); }

    // Leaves "DefaultXml=?". ReleaseXmlSettings and UpdateDefaultXml below leave nothing, so their
    // order against this write cannot be read from the log.
    HRESULT put_DefaultXml(IUnknown* newVal) override
    {
        log.push_back("DefaultXml=" + logged(newVal));
        return inner->put_DefaultXml(newVal);
    }

    HRESULT ReleaseXmlSettings() override { return inner->ReleaseXmlSettings(); }

    HRESULT UpdateDefaultXml() override { return inner->UpdateDefaultXml(); }

    // Answers for inner alone; the log member of this class is filled whatever value comes back
    // here.
    HRESULT get_IsLogging(LONG* pVal) override { return inner->get_IsLogging(pVal); }

    HRESULT get_LogFilePath(BSTR* pVal) override { return inner->get_LogFilePath(pVal); }

    // The copy is made by inner and comes back without a wrapper, so writes to it are not logged.
    // Code that works on a clone of the defaults has to be checked on the clone itself.
    HRESULT Clone(IUnknown** ppClone) override { return inner->Clone(ppClone); }
};

}  // namespace presetta_test
