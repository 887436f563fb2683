// The draw object's property sheet.
#include "draw_obj_sheet.h"

#include <common/json_face.h>
#include <common/stock_frame.h>
#include <platform/com/com_ptr.h>
#include <platform/ui.h>

#include <algorithm>
#include <revertix/revertix.h>
#include <sysquote/iqsysclass.h>
#include <sysquote/iqsysobj.h>
#include <tablonstore/ids.h>
#include <utility>

#include "draw_prop_strings.h"
#include "form_json.h"
#include "sysid_sel_dlg.h"

namespace tablonstore {

using platform::Bstr;
using platform::ComPtr;
namespace S = prop_strings;

namespace {

// Replacements that suite_pages puts in for the three platform pages below; ShowDrawObjectSheet
// also names them directly in its page lists.
constexpr CLSID kColorPage = make_guid("5D196C19-5CC5-465E-BD67-21247C98D5FD");
constexpr CLSID kFontPage = make_guid("18667C73-B079-4F29-8328-BF900CD2FBB6");
constexpr CLSID kPicturePage = make_guid("2D537002-24FB-4604-9645-F3971F6F732C");
constexpr CLSID kPlatformFontPage = make_guid("7EBDAAE0-8120-11CF-899F-00AA00688B10");
constexpr CLSID kPlatformColorPage = make_guid("7EBDAAE1-8120-11CF-899F-00AA00688B10");
constexpr CLSID kPlatformPicturePage = make_guid("7EBDAAE2-8120-11CF-899F-00AA00688B10");
// Compared with the caption an embedded system object reports. label_lists gives such an object
// colour and font labels only on an exact match, so the text must stay the same on both sides.
constexpr char16_t kGraphCaption[] = u"資源/累積線";

DrawSheetFrame& frame_override()
{
    // An empty function stands for the stock frame. The variable is made at the first call and
    // shared by the whole process without a lock.
    static DrawSheetFrame frame;
    return frame;
}

void plain_beep()
{
    // 0xFFFFFFFF asks for the simple beep instead of a sound tied to a message icon.
    MessageBeep(0xFFFFFFFF);
}

// One label of an alias list.
struct Alias {
    // Points at a literal and is not copied, while alias is a string of its own because it can be
    // a field caption read at run time.
    const char16_t* key;
    std::u16string alias;
};

std::u16string json_string(const std::u16string& text)
{
    // Quotes and backslashes get a backslash, control characters the four-digit form: a tab (9)
    // ends in the digits 0009, the last two from hex[9 >> 4] and hex[9 & 15]. Other characters,
    // Japanese ones included, pass through as they are.
    std::u16string out = u"\"";
    for (char16_t c : text) {
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c < 0x20) {
            static constexpr char hex[] = "0123456789abcdef";
            out += u"\\u00";
            out += static_cast<char16_t>(hex[c >> 4]);
            out += static_cast<char16_t>(hex[c & 15]);
        } else {
            out += c;
        }
    }
    return out + u"\"";
}

// The label list as the frame takes it: [{"key": ..., "alias": ...}, ...]; empty for none.
std::u16string alias_json(const std::vector<Alias>& list)
{
    // Empty text rather than an empty array: ShowDrawObjectSheet turns it into a null pointer for
    // the frame.
    if (list.empty()) return {};
    std::u16string out = u"[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += u",";
        out += u"{\"key\":" + json_string(list[i].key) + u",\"alias\":" + json_string(list[i].alias) + u"}";
    }
    return out + u"]";
}

// The stock pages of the platform become the suite's own.
std::vector<CLSID> suite_pages(const CAUUID& got)
{
    std::vector<CLSID> out;
    // The order of the pages is kept. A record that claims pages but has no buffer gives an empty
    // list, and the buffer stays with its owner.
    for (ULONG i = 0; got.pElems && i < got.cElems; ++i) {
        const CLSID& page = got.pElems[i];
        if (page == kPlatformFontPage)
            out.push_back(kFontPage);
        else if (page == kPlatformColorPage)
            out.push_back(kColorPage);
        else if (page == kPlatformPicturePage)
            out.push_back(kPicturePage);
        else
            out.push_back(page);
    }
    return out;
}

// A page-list record for a host or an embedded object to fill, freed whatever buffer it ends up
// holding. It starts without a buffer: every callee of the suite hands back one of its own and
// drops the one it was given unfreed, so a buffer offered in advance would only be lost.
struct PageRecord {
    CAUUID record{0, nullptr};
    // CoTaskMemFree accepts null, so a record that was not filled needs no test.
    ~PageRecord() { CoTaskMemFree(record.pElems); }
    PageRecord() = default;
    // A copy would free the same buffer a second time.
    PageRecord(const PageRecord&) = delete;
    PageRecord& operator=(const PageRecord&) = delete;
};

bool field_info(IQSysObj* host, SHORT field, std::u16string& caption)
{
    SHORT kind = 0;
    Bstr text;
    LONG host_value = 0;
    // On a missing host or a failed call, caption keeps what it held, and the text and date kinds
    // then ask the user for a field. The kind and host_value that come back are not used.
    if (!host || FAILED(host->GetSysInfo(field, &kind, text.put(), &host_value))) return false;
    caption = text.get() ? std::u16string(text.get()) : std::u16string();
    return true;
}

// Asks an object for an interface and holds the reference it gets. The result is empty for a null
// object or a refused interface, so callers test the pointer instead of an HRESULT. It also serves
// to turn a borrowed pointer into a held one.
template <typename I> ComPtr<I> face_of(IUnknown* object, const IID& iid)
{
    ComPtr<I> face;
    if (object) object->QueryInterface(iid, face.put_void());
    return face;
}

// What the frame is handed.
struct Sheet {
    // Stays empty when the host or embedded object of a system element cannot name the field.
    std::u16string caption;
    // What the pages change: the element itself, the host for a system object, or an embedded
    // object that brings its own pages.
    ComPtr<IUnknown> edited;
    std::vector<CLSID> pages;
    std::vector<Alias> colors, fonts;
    ComPtr<IQSysObj> host;            // the host of a system element
    ComPtr<IQSysObj> embedded_sys;    // an embedded object's system face
    ComPtr<IQCmdProc> embedded_undo;  // an embedded document's undo engine
    std::u16string field_caption;     // the host field's caption
};

void label_lists(Sheet& sheet, SHORT kind, bool system, SHORT sys_id)
{
    // Runs after the sheet has been composed, since it reads field_caption and embedded_sys. The
    // keys match property names such as FrameColor, and the aliases are their labels. Kinds not
    // listed leave both lists empty.
    auto& c = sheet.colors;
    auto& f = sheet.fonts;
    const std::u16string& field = sheet.field_caption;
    switch (kind) {
    case 1:
    case 2:
    case 3:
        c = {{u"FrameColor", u"線"}};
        break;
    case 4:
    case 5:
    case 6:
        c = {{u"FrameColor", u"枠線"}, {u"BackColor", u"塗潰"}, {u"TextColor", u"文字"}};
        f = {{u"TextFont", u"文字"}};
        break;
    case 7:
        c = {{u"FrameColor", u"線"}, {u"BackColor", u"塗潰"}, {u"TextColor", u"文字"}};
        f = {{u"TextFont", u"文字"}};
        break;
    case 8:
    case 9: {
        const std::u16string own = kind == 8 ? u"文字" : u"日付";
        // A plain element is labelled by its kind, a system one by the caption of its field; text
        // colour and text font share the label.
        const std::u16string label = system ? field : own;
        c = {{u"TextColor", label}, {u"FrameColor", u"枠線"}, {u"BackColor", u"塗潰"}};
        f = {{u"TextFont", label}};
        break;
    }
    case 10:
        if (system) {
            c = {{u"FrameColor", u"枠線"}, {u"BackColor", u"塗潰"}};
            // Field 0 takes eight more colours, ten in all, and five fonts. Other fields have one
            // text colour and one font under their own caption.
            if (sys_id == 0) {
                c.insert(c.end(), {{u"ActivityFontColor", u"作業名"},
                                   {u"ItemFontColor", u"項目名"},
                                   {u"CalFontColor", u"日付等"},
                                   {u"DateLine1_Color", u"日付線１"},
                                   {u"DateLine2_Color", u"日付線２"},
                                   {u"Holiday_Color", u"休日"},
                                   {u"CalendarArea_Color", u"カレンダー域"},
                                   {u"ItemArea_Color", u"項目域"}});
                f = {{u"ActivityFont", u"作業名"},
                     {u"ItemFont", u"項目名"},
                     {u"FormFont", u"書式"},
                     {u"CalFont", u"日付等"},
                     {u"CalendarFont", u"日付等"}};
            } else {
                c.push_back({u"TextColor", field});
                f = {{u"TextFont", field}};
            }
        } else if (sheet.embedded_sys) {
            // System objects with another caption get no labels.
            if (field == kGraphCaption) {
                c = {{u"Color", u"グラフ"},
                     {u"LowerLimit", u"下限"},
                     {u"UpperLimit", u"上限"},
                     {u"FrameColor", u"枠線"}};
                f = {{u"TitleFont", u"タイトル"}, {u"GageFont", u"目盛"}};
            }
        } else {
            c = {{u"FrameColor", u"枠線"}, {u"BackColor", u"塗潰"}, {u"TextColor", u"文字"}};
            f = {{u"TextFont", u"文字"}};
        }
        break;
    case 11:
    case 15:
        c = {{u"FrameColor", u"枠線"}};
        break;
    default:
        break;
    }
}

// The host of a system drawing element: its own pages for the field, edited on the host.
void compose_system_object(Sheet& sheet, IQDrawObj* element, SHORT sys_id)
{
    // Needs sheet.host, which ShowDrawObjectSheet has checked. The host is told which element is
    // being edited before it is asked for pages.
    if (auto sys_class = face_of<IQSysClass>(sheet.host.get(), IID_IQSysClass)) {
        ComPtr<IDispatch> self = face_of<IDispatch>(element, IID_IDispatch);
        sys_class->SetDrawObject(self.get());
    }
    // The pages work on the host, so their changes land in the host's own state; the snapshot
    // therefore keeps its doc part for system elements.
    sheet.edited = face_of<IUnknown>(sheet.host.get(), IID_IUnknown);
    PageRecord got;
    SHORT reserved = 0;
    // A failed call leaves the list empty, and field 0 still gets the two pages added below.
    if (SUCCEEDED(sheet.host->GetSysPages(sys_id, &got.record, &reserved))) sheet.pages = suite_pages(got.record);
    if (sys_id == 0) {
        // The schedule drawn in a form keeps its colours and fonts on the host's own pages.
        for (const CLSID& page : {kColorPage, kFontPage})
            if (std::find(sheet.pages.begin(), sheet.pages.end(), page) == sheet.pages.end())
                sheet.pages.push_back(page);
    }
    field_info(sheet.host.get(), sys_id, sheet.caption);
    sheet.field_caption = sheet.caption;
}

// An embedded object: its own pages when it is one of the suite's system objects with pages,
// the object page otherwise.
void compose_embedded(Sheet& sheet, IQDrawObj* element, SHORT sys_id)
{
    ComPtr<IUnknown> object;
    // If this leaves object null, face_of yields empty pointers and the element gets the object
    // page with its plain caption.
    element->get_Object(object.put());
    // Taken before the early returns, so that an embedded document without a system face still has
    // its edits committed or revoked with the sheet.
    sheet.embedded_undo = face_of<IQCmdProc>(object.get(), IID_IQCmdProc);
    sheet.embedded_sys = face_of<IQSysObj>(object.get(), IID_IQSysObj);
    sheet.edited = face_of<IUnknown>(element, IID_IUnknown);
    // This choice stands for an object without a system face, without IQSysClass or without a page
    // list of its own.
    sheet.pages = {CLSID_QDrawObjProp, kColorPage};
    if (!sheet.embedded_sys) {
        sheet.caption = S::kObjectCaption;
        return;
    }
    field_info(sheet.embedded_sys.get(), sys_id, sheet.caption);
    sheet.field_caption = sheet.caption;
    auto sys_class = face_of<IQSysClass>(object.get(), IID_IQSysClass);
    if (!sys_class) return;
    ComPtr<IDispatch> self = face_of<IDispatch>(element, IID_IDispatch);
    sys_class->SetDrawObject(self.get());
    auto specify = face_of<ISpecifyPropertyPages>(object.get(), IID_ISpecifyPropertyPages);
    if (!specify) return;
    PageRecord got;
    sheet.pages.clear();
    // Pages and edited object change together, because the object's own pages must be given that
    // object and not the element.
    if (SUCCEEDED(specify->GetPages(&got.record)) && got.record.cElems > 0) {
        sheet.pages = suite_pages(got.record);
        sheet.edited = face_of<IUnknown>(object.get(), IID_IUnknown);
    }
}

}  // namespace

void SetDrawSheetFrameForTests(DrawSheetFrame frame)
{
    frame_override() = std::move(frame);
}

// Composes the sheet for the kind, takes a snapshot, runs the frame and then either keeps the
// edits or puts the snapshot back. S_FALSE after a beep means that no sheet was shown, because a
// system element has no host or the user left the field choice.
HRESULT ShowDrawObjectSheet(IQDrawObj* element, HWND owner)
{
    if (!element) return E_POINTER;
    // The getters' results are not checked, so these values stand if one fails.
    SHORT kind = 0, sys_id = -1;
    LONG system = 0;
    element->get_Type(&kind);
    element->get_System(&system);
    element->get_SysID(&sys_id);

    Sheet sheet;
    sheet.edited = face_of<IUnknown>(element, IID_IUnknown);
    // As system elements these three kinds take their captions, and the object kind its pages too,
    // from the host, so without one there is nothing to compose.
    if (system && (kind == kKindText || kind == kKindDate || kind == kKindObject)) {
        IUnknown* host = nullptr;  // borrowed from the form
        // The borrowed pointer becomes a held reference here, which keeps the host alive while the
        // sheet is open.
        if (SUCCEEDED(element->GetQSysUnknown(&host)) && host) sheet.host = face_of<IQSysObj>(host, IID_IQSysObj);
        if (!sheet.host) {
            plain_beep();
            return S_FALSE;
        }
    }
    switch (kind) {
    case kKindHorzLine:
    case kKindVertLine:
    case kKindLine:
        sheet.caption = S::kLineCaption;
        sheet.pages = {CLSID_QDrawLineProp, kColorPage};
        break;
    case kKindRect:
    case kKindRoundRect:
    case kKindEllipse:
        sheet.caption = kind == kKindRect        ? S::kRectCaption
                        : kind == kKindRoundRect ? S::kRoundRectCaption
                                                 : S::kEllipseCaption;
        sheet.pages = {CLSID_QDrawRectProp, kColorPage, kFontPage};
        break;
    case kKindSector:
        sheet.caption = S::kArcCaption;
        sheet.pages = {CLSID_QDrawArcProp, kColorPage, kFontPage};
        break;
    case kKindText:
    case kKindDate:
        sheet.caption = kind == kKindText ? S::kTextCaption : S::kDateCaption;
        sheet.pages = {kind == kKindText ? CLSID_QDrawRectProp : CLSID_QDrawDateProp, kColorPage, kFontPage};
        // On success field_info replaces the kind's caption with the field's; on failure it leaves
        // it alone and the choice below supplies one.
        if (system && !field_info(sheet.host.get(), sys_id, sheet.caption)) {
            // The element stands for no field yet: the user picks one, and it stays picked.
            CSysIDSelDlg choose(sheet.host.get(), kind, -1);
            if (choose.DoModal(owner ? owner : GetActiveWindow()) != IDOK) {
                plain_beep();
                return S_FALSE;
            }
            sys_id = choose.chosen();
            // Written before the snapshot is taken, so a sheet cancelled later does not undo the
            // choice.
            element->put_SysID(sys_id);
            sheet.caption = choose.caption();
        }
        sheet.field_caption = sheet.caption;
        break;
    case kKindObject:
        if (system)
            compose_system_object(sheet, element, sys_id);
        else
            compose_embedded(sheet, element, sys_id);
        break;
    case kKindPicture:
        sheet.caption = S::kPictureCaption;
        sheet.pages = {CLSID_QDrawObjProp, kColorPage, kPicturePage};
        break;
    case kKindGroup:
        sheet.caption = S::kGroupCaption;
        sheet.pages = {CLSID_QDrawGroupProp};
        break;
    default:
        // Kinds without pages of their own show the object page.
        sheet.caption = S::kObjectCaption;
        sheet.pages = {CLSID_QDrawObjProp};
        break;
    }
    // Has to follow the switch, which fills the caption and the embedded face it reads.
    label_lists(sheet, kind, system != 0, sys_id);
    // Kept in locals because the frame receives pointers into them.
    const std::u16string colors = alias_json(sheet.colors), fonts = alias_json(sheet.fonts);
    if (!owner) owner = GetActiveWindow();
    IUnknown* parent = nullptr;  // the form lends itself: no reference
    element->get_Parent(&parent);
    // Holds the form for the length of the sheet.
    ComPtr<IUnknown> context = face_of<IUnknown>(parent, IID_IUnknown);

    // What a cancelled sheet puts back; the host's own state only for a system element.
    common::Json snapshot = WriteDrawObjectSnapshot(element);
    if (!system && snapshot.is_object()) snapshot.erase("doc");

    // Opens a bracket around the embedded document's edits. An accepted sheet ends it with
    // SetSemapho(0) and FullCommit, a cancelled one with Revoke and Commit.
    if (sheet.embedded_undo) sheet.embedded_undo->SetSemapho(1);
    IUnknown* objects[] = {sheet.edited.get()};
    const auto& frame = frame_override();
    // A copy is called, so setting another frame while the sheet is open does not destroy the
    // function that is running.
    const auto show = frame ? frame : DrawSheetFrame(&common::ShowStockPropertyFrame);
    const HRESULT hr =
        show(owner, sheet.caption.c_str(), objects, 1, sheet.pages.empty() ? nullptr : sheet.pages.data(),
             static_cast<ULONG>(sheet.pages.size()), context.get(), colors.empty() ? nullptr : colors.c_str(),
             fonts.empty() ? nullptr : fonts.c_str());
    // S_OK alone counts as acceptance; S_FALSE and failures take the way back below.
    if (hr == S_OK) {
        element->UpdateCache();
        if (sheet.embedded_undo) {
            sheet.embedded_undo->SetSemapho(0);
            sheet.embedded_undo->FullCommit();
        }
        return hr;
    }
    if (sheet.embedded_undo) {
        sheet.embedded_undo->Revoke();
        sheet.embedded_undo->Commit();
    }
    ReadDrawObjectSnapshot(element, snapshot);
    // The host gets UpdateSystem for the field only after its state has been put back.
    if (system && sheet.host) sheet.host->UpdateSystem(sys_id);
    return hr;
}

}  // namespace tablonstore
