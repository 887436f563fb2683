/*
 * Declares the abstract contract of the root object for new-project defaults. A caller normally
 * loads the defaults, reads or changes them through the get and put pairs, and saves them again;
 * the project members then start a new project from a parent window. Settings that belong to an
 * owned object can be reached in two ways, through a member here or by asking this object for the
 * owned object's interface. Because of that a change made by one way may concern the same value
 * seen by the other, and the names shared with IVeltaDrawAttr show where to look.
 */
#pragma once
// IVeltaSystem: the user's defaults for new projects. The object owns the other default objects
// (drawing attributes, calendar display, item columns, system strings, form defaults, holiday
// libraries, project template) and answers their interfaces through QueryInterface; several
// members pass a value through to one of them. Defaults come from the XML defaults file named in
// the registry and from a few registry texts.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND
#include <platform/com/types.h>
#include <platform/storage/font.h>

// The 67 trailing numbers cover 118 functions, because 51 of them are get and put pairs that share
// a number. With the seven slots of IDispatch in front, ShowProperty is slot 7 counted from 0 and
// Clone is slot 124. New members therefore belong after Clone, and a virtual destructor must not
// be added, since it would take up slots too.
PLATFORM_INTERFACE(IVeltaSystem, IDispatch, "44904292-A2ED-11D3-A822-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd) = 0;                              // 1
    virtual HRESULT STDMETHODCALLTYPE get_EnumType(SHORT * pVal) = 0;                           // 2
    virtual HRESULT STDMETHODCALLTYPE put_EnumType(SHORT newVal) = 0;                           // 2
    // Here the key is passed by name only. The owned default objects such as IVeltaDrawAttr also
    // offer variants that take a key handle or an XML document.
    virtual HRESULT STDMETHODCALLTYPE LoadDefault(BSTR bstrKey) = 0;                            // 3
    virtual HRESULT STDMETHODCALLTYPE SaveDefault(BSTR bstrKey) = 0;                            // 4
    // The entry comes back as IUnknown, as it does from the member of the same name in
    // IVeltaDrawAttr. Asking it for its real interface adds a reference, which must be released
    // whatever rule applies to the entry itself.
    virtual HRESULT STDMETHODCALLTYPE get_QLines(SHORT nIndex, IUnknown * *pVal) = 0;           // 5
    virtual HRESULT STDMETHODCALLTYPE put_QLines(SHORT nIndex, IUnknown * newVal) = 0;          // 5
    virtual HRESULT STDMETHODCALLTYPE get_QRects(SHORT nIndex, IUnknown * *pVal) = 0;           // 6
    virtual HRESULT STDMETHODCALLTYPE put_QRects(SHORT nIndex, IUnknown * newVal) = 0;          // 6
    virtual HRESULT STDMETHODCALLTYPE get_Holiday(OLE_COLOR * pVal) = 0;                        // 7
    virtual HRESULT STDMETHODCALLTYPE put_Holiday(OLE_COLOR newVal) = 0;                        // 7
    virtual HRESULT STDMETHODCALLTYPE get_DateLine1(OLE_COLOR * pVal) = 0;                      // 8
    virtual HRESULT STDMETHODCALLTYPE put_DateLine1(OLE_COLOR newVal) = 0;                      // 8
    virtual HRESULT STDMETHODCALLTYPE get_DateLine2(OLE_COLOR * pVal) = 0;                      // 9
    virtual HRESULT STDMETHODCALLTYPE put_DateLine2(OLE_COLOR newVal) = 0;                      // 9
    // Fonts are typed as IFontDisp here, while IQCalDisplay and the column interfaces pass them as
    // IUnknown. An IFontDisp converts to IUnknown without a cast, but the other direction needs
    // QueryInterface. IFontDisp only gives access by name through IDispatch; the font handle used
    // for drawing comes from IFont, which a standard font object also supports.
    virtual HRESULT STDMETHODCALLTYPE get_ActivityFont(IFontDisp * *pVal) = 0;                  // 10
    virtual HRESULT STDMETHODCALLTYPE put_ActivityFont(IFontDisp * newVal) = 0;                 // 10
    virtual HRESULT STDMETHODCALLTYPE get_ItemFont(IFontDisp * *pVal) = 0;                      // 11
    virtual HRESULT STDMETHODCALLTYPE put_ItemFont(IFontDisp * newVal) = 0;                     // 11
    virtual HRESULT STDMETHODCALLTYPE get_DisplayMode(SHORT * pVal) = 0;                        // 12
    virtual HRESULT STDMETHODCALLTYPE put_DisplayMode(SHORT newVal) = 0;                        // 12
    virtual HRESULT STDMETHODCALLTYPE get_TextMode(SHORT * pVal) = 0;                           // 13
    virtual HRESULT STDMETHODCALLTYPE put_TextMode(SHORT newVal) = 0;                           // 13
    // The text, holiday and leader choices are bare SHORT codes. The compiler cannot tell one kind
    // from another, so a TextMode value passed to put_TextFormat builds without complaint.
    virtual HRESULT STDMETHODCALLTYPE get_TextFormat(SHORT * pVal) = 0;                         // 14
    virtual HRESULT STDMETHODCALLTYPE put_TextFormat(SHORT newVal) = 0;                         // 14
    virtual HRESULT STDMETHODCALLTYPE get_HolidayStyle(SHORT * pVal) = 0;                       // 15
    virtual HRESULT STDMETHODCALLTYPE put_HolidayStyle(SHORT newVal) = 0;                       // 15
    virtual HRESULT STDMETHODCALLTYPE get_LeaderType(SHORT * pVal) = 0;                         // 16
    virtual HRESULT STDMETHODCALLTYPE put_LeaderType(SHORT newVal) = 0;                         // 16
    virtual HRESULT STDMETHODCALLTYPE get_LeaderStyle(SHORT * pVal) = 0;                        // 17
    virtual HRESULT STDMETHODCALLTYPE put_LeaderStyle(SHORT newVal) = 0;                        // 17
    virtual HRESULT STDMETHODCALLTYPE get_LeaderAlign(SHORT * pVal) = 0;                        // 18
    virtual HRESULT STDMETHODCALLTYPE put_LeaderAlign(SHORT newVal) = 0;                        // 18
    virtual HRESULT STDMETHODCALLTYPE get_PreDays(SHORT * pVal) = 0;                            // 19
    virtual HRESULT STDMETHODCALLTYPE put_PreDays(SHORT newVal) = 0;                            // 19
    virtual HRESULT STDMETHODCALLTYPE get_PostDays(SHORT * pVal) = 0;                           // 20
    virtual HRESULT STDMETHODCALLTYPE put_PostDays(SHORT newVal) = 0;                           // 20
    virtual HRESULT STDMETHODCALLTYPE get_MasterType(SHORT * pVal) = 0;                         // 21
    virtual HRESULT STDMETHODCALLTYPE put_MasterType(SHORT newVal) = 0;                         // 21
    virtual HRESULT STDMETHODCALLTYPE get_ItemMaster(IUnknown * *pVal) = 0;                     // 22
    virtual HRESULT STDMETHODCALLTYPE put_ItemMaster(IUnknown * newVal) = 0;                    // 22
    // The sub-masters form a list: AddSubMaster extends it, SubMasterCount gives its size, and
    // this pair reads or replaces one entry. A loop over the entries should take its bound from
    // the count each time the list may have changed.
    virtual HRESULT STDMETHODCALLTYPE get_SubMasters(SHORT nIndex, IUnknown * *pVal) = 0;       // 23
    virtual HRESULT STDMETHODCALLTYPE put_SubMasters(SHORT nIndex, IUnknown * newVal) = 0;      // 23
    virtual HRESULT STDMETHODCALLTYPE get_ActivityTemplate(SHORT * pVal) = 0;                   // 24
    virtual HRESULT STDMETHODCALLTYPE put_ActivityTemplate(SHORT newVal) = 0;                   // 24
    virtual HRESULT STDMETHODCALLTYPE get_BlankLines(SHORT * pVal) = 0;                         // 25
    virtual HRESULT STDMETHODCALLTYPE put_BlankLines(SHORT newVal) = 0;                         // 25
    // By the Automation convention a string returned through BSTR * belongs to the caller, who
    // frees it with SysFreeString. A null BSTR means the same as an empty string, so test the
    // length with SysStringLen and not the pointer alone.
    virtual HRESULT STDMETHODCALLTYPE get_ItemDataSource(BSTR * pVal) = 0;                      // 26
    virtual HRESULT STDMETHODCALLTYPE put_ItemDataSource(BSTR newVal) = 0;                      // 26
    virtual HRESULT STDMETHODCALLTYPE get_ItemMasterName(BSTR * pVal) = 0;                      // 27
    virtual HRESULT STDMETHODCALLTYPE put_ItemMasterName(BSTR newVal) = 0;                      // 27
    virtual HRESULT STDMETHODCALLTYPE AddSubMaster(IUnknown * pUnk) = 0;                        // 28
    // Removal goes by position, and in a list the entries behind the removed one move up. To
    // remove several, work from the highest index down: taking out the second and then the third
    // of four entries going upwards would remove the original second and fourth.
    virtual HRESULT STDMETHODCALLTYPE RemoveSubMaster(SHORT nIndex) = 0;                        // 29
    virtual HRESULT STDMETHODCALLTYPE get_SubMasterCount(SHORT * pVal) = 0;                     // 30
    virtual HRESULT STDMETHODCALLTYPE RemoveAllSubMasters() = 0;                                // 31
    virtual HRESULT STDMETHODCALLTYPE get_SubMasterID(SHORT * pVal) = 0;                        // 32
    virtual HRESULT STDMETHODCALLTYPE put_SubMasterID(SHORT newVal) = 0;                        // 32
    // The form settings repeat the pattern of the item settings, with a data source, a master
    // name, a master object and a font for each. Code that handles one group can serve as a model
    // for the other, but the numbers do not run in parallel: ItemFont is 11 and FormFont is 37.
    virtual HRESULT STDMETHODCALLTYPE get_FormDataSource(BSTR * pVal) = 0;                      // 33
    virtual HRESULT STDMETHODCALLTYPE put_FormDataSource(BSTR newVal) = 0;                      // 33
    virtual HRESULT STDMETHODCALLTYPE get_FormMasterName(BSTR * pVal) = 0;                      // 34
    virtual HRESULT STDMETHODCALLTYPE put_FormMasterName(BSTR newVal) = 0;                      // 34
    virtual HRESULT STDMETHODCALLTYPE get_FormMaster(IUnknown * *pVal) = 0;                     // 35
    virtual HRESULT STDMETHODCALLTYPE put_FormMaster(IUnknown * newVal) = 0;                    // 35
    // Yes-or-no values are LONG, not VARIANT_BOOL. Compare them with zero, because a true value
    // may be 1 by the Windows habit or -1 by the Automation one, and a test for exactly 1 would
    // miss the second.
    virtual HRESULT STDMETHODCALLTYPE get_CustomForm(LONG * pVal) = 0;                          // 36
    virtual HRESULT STDMETHODCALLTYPE put_CustomForm(LONG newVal) = 0;                          // 36
    virtual HRESULT STDMETHODCALLTYPE get_FormFont(IFontDisp * *pVal) = 0;                      // 37
    virtual HRESULT STDMETHODCALLTYPE put_FormFont(IFontDisp * newVal) = 0;                     // 37
    virtual HRESULT STDMETHODCALLTYPE ShowNewProjectDialog(HWND hWnd) = 0;                      // 38
    // A returned document carries a reference that the caller must release. Set the pointer to
    // null beforehand and check it as well as the HRESULT, since SUCCEEDED also accepts codes such
    // as S_FALSE.
    virtual HRESULT STDMETHODCALLTYPE CreateNewProject(HWND hWnd, IUnknown * *ppDoc) = 0;       // 39
    virtual HRESULT STDMETHODCALLTYPE DoOrganizeYMasterLib(HWND hWnd) = 0;                      // 40
    virtual HRESULT STDMETHODCALLTYPE DoOrganizeWMasterLib(HWND hWnd) = 0;                      // 41
    virtual HRESULT STDMETHODCALLTYPE get_WeekMaster(IUnknown * *pVal) = 0;                     // 42
    virtual HRESULT STDMETHODCALLTYPE put_WeekMaster(IUnknown * newVal) = 0;                    // 42
    virtual HRESULT STDMETHODCALLTYPE get_YearMaster(IUnknown * *pVal) = 0;                     // 43
    virtual HRESULT STDMETHODCALLTYPE put_YearMaster(IUnknown * newVal) = 0;                    // 43
    virtual HRESULT STDMETHODCALLTYPE get_WeekMasterLib(IUnknown * *pVal) = 0;                  // 44
    virtual HRESULT STDMETHODCALLTYPE put_WeekMasterLib(IUnknown * newVal) = 0;                 // 44
    virtual HRESULT STDMETHODCALLTYPE get_YearMasterLib(IUnknown * *pVal) = 0;                  // 45
    virtual HRESULT STDMETHODCALLTYPE put_YearMasterLib(IUnknown * newVal) = 0;                 // 45
    // The calendar display object has a property of the same name, numbered 2 there and 46 here,
    // and typed as IUnknown there.
    virtual HRESULT STDMETHODCALLTYPE get_CalendarFont(IFontDisp * *pVal) = 0;                  // 46
    virtual HRESULT STDMETHODCALLTYPE put_CalendarFont(IFontDisp * newVal) = 0;                 // 46
    virtual HRESULT STDMETHODCALLTYPE get_NewPropFlag(LONG * pVal) = 0;                         // 47
    virtual HRESULT STDMETHODCALLTYPE put_NewPropFlag(LONG newVal) = 0;                         // 47
    virtual HRESULT STDMETHODCALLTYPE get_IsItemCombo(LONG * pVal) = 0;                         // 48
    virtual HRESULT STDMETHODCALLTYPE put_IsItemCombo(LONG newVal) = 0;                         // 48
    virtual HRESULT STDMETHODCALLTYPE get_ItemArea(OLE_COLOR * pVal) = 0;                       // 49
    virtual HRESULT STDMETHODCALLTYPE put_ItemArea(OLE_COLOR newVal) = 0;                       // 49
    virtual HRESULT STDMETHODCALLTYPE get_CalendarArea(OLE_COLOR * pVal) = 0;                   // 50
    virtual HRESULT STDMETHODCALLTYPE put_CalendarArea(OLE_COLOR newVal) = 0;                   // 50
    // This colour and the three bar colours after it have no member of the same name in
    // IVeltaDrawAttr, unlike the area, holiday and date-line colours above.
    virtual HRESULT STDMETHODCALLTYPE get_LineColor(OLE_COLOR * pVal) = 0;                      // 51
    virtual HRESULT STDMETHODCALLTYPE put_LineColor(OLE_COLOR newVal) = 0;                      // 51
    virtual HRESULT STDMETHODCALLTYPE get_BarFore(OLE_COLOR * pVal) = 0;                        // 52
    virtual HRESULT STDMETHODCALLTYPE put_BarFore(OLE_COLOR newVal) = 0;                        // 52
    virtual HRESULT STDMETHODCALLTYPE get_BarBack(OLE_COLOR * pVal) = 0;                        // 53
    virtual HRESULT STDMETHODCALLTYPE put_BarBack(OLE_COLOR newVal) = 0;                        // 53
    virtual HRESULT STDMETHODCALLTYPE get_BarShadow(OLE_COLOR * pVal) = 0;                      // 54
    virtual HRESULT STDMETHODCALLTYPE put_BarShadow(OLE_COLOR newVal) = 0;                      // 54
    virtual HRESULT STDMETHODCALLTYPE get_IsSlant(LONG * pVal) = 0;                             // 55
    virtual HRESULT STDMETHODCALLTYPE put_IsSlant(LONG newVal) = 0;                             // 55
    // The shape members from here to ArrowType repeat names and types from IVeltaDrawAttr, but not
    // its numbers. BarHeight1 is 15 there and 56 here, where 15 is HolidayStyle, so a number kept
    // from one interface must not be used with the other.
    virtual HRESULT STDMETHODCALLTYPE get_BarHeight1(SHORT * pVal) = 0;                         // 56
    virtual HRESULT STDMETHODCALLTYPE put_BarHeight1(SHORT newVal) = 0;                         // 56
    virtual HRESULT STDMETHODCALLTYPE get_BarHeight2(SHORT * pVal) = 0;                         // 57
    virtual HRESULT STDMETHODCALLTYPE put_BarHeight2(SHORT newVal) = 0;                         // 57
    virtual HRESULT STDMETHODCALLTYPE get_BarLeft(SHORT * pVal) = 0;                            // 58
    virtual HRESULT STDMETHODCALLTYPE put_BarLeft(SHORT newVal) = 0;                            // 58
    virtual HRESULT STDMETHODCALLTYPE get_BarRight(SHORT * pVal) = 0;                           // 59
    virtual HRESULT STDMETHODCALLTYPE put_BarRight(SHORT newVal) = 0;                           // 59
    virtual HRESULT STDMETHODCALLTYPE get_NodeRadius(SHORT * pVal) = 0;                         // 60
    virtual HRESULT STDMETHODCALLTYPE put_NodeRadius(SHORT newVal) = 0;                         // 60
    virtual HRESULT STDMETHODCALLTYPE get_ArrowType(SHORT * pVal) = 0;                          // 61
    virtual HRESULT STDMETHODCALLTYPE put_ArrowType(SHORT newVal) = 0;                          // 61
    // The document is passed as IUnknown, the same type that the XML load and save members of the
    // owned objects take, so it can be handed on without a cast.
    virtual HRESULT STDMETHODCALLTYPE get_DefaultXml(IUnknown * *pVal) = 0;                     // 62
    virtual HRESULT STDMETHODCALLTYPE put_DefaultXml(IUnknown * newVal) = 0;                    // 62
    virtual HRESULT STDMETHODCALLTYPE ReleaseXmlSettings() = 0;                                 // 63
    virtual HRESULT STDMETHODCALLTYPE UpdateDefaultXml() = 0;                                   // 64
    // Logging can be queried but not changed here: neither this member nor LogFilePath has a put.
    virtual HRESULT STDMETHODCALLTYPE get_IsLogging(LONG * pVal) = 0;                           // 65
    virtual HRESULT STDMETHODCALLTYPE get_LogFilePath(BSTR * pVal) = 0;                         // 66
    // The copy comes back as IUnknown, so the caller needs QueryInterface to get an IVeltaSystem
    // from it and then has two references to release, one from each call.
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppClone) = 0;                           // 67
};

// The system object's event source; it declares no members and nothing is fired.
PLATFORM_INTERFACE(_IVeltaSystemEvents, IDispatch, "44904294-A2ED-11D3-A822-00104B115836"){};
