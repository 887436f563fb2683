#pragma once
// CQDrawObj (QDrawObj): one element of a print form. Its kind decides which attribute groups it
// has (the four feature flags and the date flag); gated members answer E_NOTIMPL or E_FAIL where
// the object lacks the group and change nothing. A group (kind 15) keeps its members as plain
// pointers and owns them only while RemoveDoc is set. The form document it belongs to is its
// Parent, held without a reference.
#include <common/json_helpers.h>
#include <common/memory_storage.h>
#include <common/persistent_object.h>
#include <common/xml_face.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/com/enum.h>
#include <platform/com/ole_embed.h>

#include <span>
#include <string>
#include <string_view>
#include <sysquote/iqsysobj.h>
#include <tablonstore/ids.h>
#include <tablonstore/iqdrawobj.h>
#include <tablonstore/itablondocument.h>
#include <vector>

#include "form_faces.h"

namespace tablonstore {

class CQDrawObj;

using DrawObjFaces = common::PersistentObject<CQDrawObj, platform::DispatchImpl<CQDrawObj, IQDrawObj>,
                                              platform::SupportErrorInfoImpl<IID_IQDrawObj>, DrawObjBrowsingImpl,
                                              IEnumVARIANT, NoSafetyImpl, common::IQXmlImpl<CQDrawObj>, IOleClientSite,
                                              IAdviseSink, common::IQJsonImpl<CQDrawObj>>;

// A placeholder label: written centred under the top edge with `text_out` (metafile contexts,
// where text cannot be laid out against the rectangle), else centred in the rectangle.
void DrawLabel(HDC hdc, const RECT& r, std::u16string_view text, bool text_out);

class CQDrawObj final : public DrawObjFaces {
public:
    static constexpr const CLSID& kClassId = CLSID_QDrawObj;

    CQDrawObj();
    void final_release() override;
    static std::span<const platform::DispMember> dispatch_table(const IQDrawObj*);

    // ---- IQDrawObj ----
    HRESULT putref_Picture(IPictureDisp* newVal) override;
    HRESULT put_Picture(IPictureDisp* newVal) override;
    HRESULT get_Picture(IPictureDisp** pVal) override;
    HRESULT get_Type(SHORT* pVal) override;
    HRESULT put_Type(SHORT newVal) override;
    HRESULT get_System(LONG* pVal) override;
    HRESULT put_System(LONG newVal) override;
    HRESULT GetPosition(RECT* pRect) override;
    HRESULT SetPosition(RECT* pRect) override;
    HRESULT get_Parent(IUnknown** pVal) override;
    HRESULT put_Parent(IUnknown* newVal) override;
    HRESULT ShowProperty(HWND hWnd) override;
    HRESULT get_FrameColor(OLE_COLOR* pVal) override;
    HRESULT put_FrameColor(OLE_COLOR newVal) override;
    HRESULT get_BackColor(OLE_COLOR* pVal) override;
    HRESULT put_BackColor(OLE_COLOR newVal) override;
    HRESULT get_TextColor(OLE_COLOR* pVal) override;
    HRESULT put_TextColor(OLE_COLOR newVal) override;
    HRESULT get_TextBkColor(OLE_COLOR* pVal) override;
    HRESULT put_TextBkColor(OLE_COLOR newVal) override;
    HRESULT get_TextFont(IFontDisp** pVal) override;
    HRESULT put_TextFont(IFontDisp* newVal) override;
    HRESULT get_Name(BSTR* pVal) override;
    HRESULT put_Name(BSTR newVal) override;
    HRESULT get_WithFill(LONG* pVal) override;
    HRESULT put_WithFill(LONG newVal) override;
    HRESULT get_WithFrame(LONG* pVal) override;
    HRESULT put_WithFrame(LONG newVal) override;
    HRESULT get_WithText(LONG* pVal) override;
    HRESULT put_WithText(LONG newVal) override;
    HRESULT get_LineType(SHORT* pVal) override;
    HRESULT put_LineType(SHORT newVal) override;
    HRESULT get_FillPattern(SHORT* pVal) override;
    HRESULT put_FillPattern(SHORT newVal) override;
    HRESULT get_TextAlign(SHORT* pVal) override;
    HRESULT put_TextAlign(SHORT newVal) override;
    HRESULT get_DateFormat(BSTR* pVal) override;
    HRESULT put_DateFormat(BSTR newVal) override;
    HRESULT get_CornerX(SHORT* pVal) override;
    HRESULT put_CornerX(SHORT newVal) override;
    HRESULT get_CornerY(SHORT* pVal) override;
    HRESULT put_CornerY(SHORT newVal) override;
    HRESULT get_Date(DATE* pVal) override;
    HRESULT put_Date(DATE newVal) override;
    HRESULT get_ArcType(SHORT* pVal) override;
    HRESULT put_ArcType(SHORT newVal) override;
    HRESULT get_Text(BSTR* pVal) override;
    HRESULT put_Text(BSTR newVal) override;
    HRESULT get_WithCorner(LONG* pVal) override;
    HRESULT put_WithCorner(LONG newVal) override;
    HRESULT get_WithPrintDate(LONG* pVal) override;
    HRESULT put_WithPrintDate(LONG newVal) override;
    HRESULT InitObject() override;
    HRESULT ObjectClose(DWORD dwCloseOption) override;
    HRESULT get_Object(IUnknown** pVal) override;
    HRESULT put_Object(IUnknown* newVal) override;
    HRESULT HitTest(POINT* ppt, SHORT* pHandle) override;
    HRESULT get_RemoveDoc(LONG* pVal) override;
    HRESULT put_RemoveDoc(LONG newVal) override;
    HRESULT AddGroupMember(IUnknown* pUnk) override;
    HRESULT MoveTo(RECT* pRect) override;
    HRESULT ResizeTo(RECT* pRect, LONG bResizeFont) override;
    HRESULT RemoveAllGroupMember() override;
    HRESULT get_WithURL(LONG* pVal) override;
    HRESULT put_WithURL(LONG newVal) override;
    HRESULT get_URL(BSTR* pVal) override;
    HRESULT put_URL(BSTR newVal) override;
    HRESULT get_WithEdit(LONG* pVal) override;
    HRESULT put_WithEdit(LONG newVal) override;
    HRESULT Navigate(IUnknown* pUnk) override;
    HRESULT ObjectDraw(HDC hDC) override;
    HRESULT CreateOleObject(IUnknown* pUnk) override;
    HRESULT ObjectRelease() override;
    HRESULT Clone(IUnknown** ppUnk) override;
    HRESULT IntersectRect(RECT* pRect, LONG* pbOverlap) override;
    HRESULT ObjectActivate(SHORT nVerb, HWND hParent) override;
    HRESULT FitSize(HDC hDC) override;
    HRESULT get_CanFitSize(LONG* pVal) override;
    HRESULT SaveProperty(IStorage* pStg, LONG fClearDirty) override;
    HRESULT LoadProperty(IStorage* pStg) override;
    HRESULT SavePropertyStream(IStream* pStm, LONG fSameAsLoad) override;
    HRESULT LoadPropertyStream(IStream* pStm) override;
    HRESULT get_OldObject(IUnknown** pVal) override;
    HRESULT put_OldObject(IUnknown* newVal) override;
    HRESULT get_NewObject(IUnknown** pVal) override;
    HRESULT put_NewObject(IUnknown* newVal) override;
    HRESULT CloneObject() override;
    HRESULT get_SysID(SHORT* pVal) override;
    HRESULT put_SysID(SHORT newVal) override;
    HRESULT GetQSysUnknown(IUnknown** ppUnk) override;
    HRESULT SetGraphelUnknown(IUnknown* pUnk) override;
    HRESULT FindSysObject(SHORT nSysID, IUnknown** ppUnk) override;
    HRESULT get_CanDelete(LONG* pVal) override;
    HRESULT CreateOleObjectFromData(IDataObject* pDataObject) override;
    HRESULT SelectPenBrush(HDC hDC, LONG bOldMeta, HPEN* pholdpn, HBRUSH* pholdbr) override;
    HRESULT get_FormattedValue(BSTR* pVal) override;
    HRESULT get_LineWidth(SHORT* pVal) override;
    HRESULT put_LineWidth(SHORT newVal) override;
    HRESULT CreateCache() override;
    HRESULT UpdateCache() override;
    HRESULT DeleteCache() override;
    HRESULT get_HasFont(LONG* pVal) override;
    HRESULT get__fontName(BSTR* pVal) override;
    HRESULT put__fontName(BSTR newVal) override;
    HRESULT get__fontSize(SHORT* pVal) override;
    HRESULT put__fontSize(SHORT newVal) override;
    HRESULT get__fontBold(LONG* pVal) override;
    HRESULT put__fontBold(LONG newVal) override;
    HRESULT get__fontItalic(LONG* pVal) override;
    HRESULT put__fontItalic(LONG newVal) override;
    HRESULT get__fontUnderline(LONG* pVal) override;
    HRESULT put__fontUnderline(LONG newVal) override;
    HRESULT get__fontStrike(LONG* pVal) override;
    HRESULT put__fontStrike(LONG newVal) override;
    HRESULT get_ObjVersion(SHORT* pVal) override;
    HRESULT put_ObjVersion(SHORT newVal) override;
    HRESULT get_Svg(BSTR* pVal) override;
    HRESULT SelectFont(HDC hDC, LONG bOldMeta, HFONT* pholdft, INT* pnCY) override;

    // ---- the container of the embedded object (IOleClientSite, IAdviseSink) ----
    HRESULT SaveObject() override;
    HRESULT GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
    HRESULT GetContainer(IOleContainer** ppContainer) override;
    HRESULT ShowObject() override { return E_NOTIMPL; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
    void OnDataChange(FORMATETC*, STGMEDIUM*) override { object_changed(true); }
    void OnViewChange(DWORD, LONG) override { object_changed(true); }
    void OnRename(IMoniker*) override {}
    void OnSave() override { object_changed(true); }
    void OnClose() override { object_changed(false); }

    // Takes a copy of a stored object storage (as a form's stream hands it over) as the object
    // storage. An object of one of the suite's insertable classes is loaded from it and
    // connected; the storage of any other class is kept as it is, never run, and drawn by its
    // cached enhanced-metafile presentation when it has one. E_INVALIDARG unless the kind is 10.
    HRESULT AdoptObjectStorage(IStorage* source);
    // The object storage (null before one is needed).
    IStorage* object_storage() const { return object_storage_.storage.get(); }
    // The whole draw object as the last CloneObject saved it (null without one).
    IStorage* snapshot_storage() const { return snapshot_.storage.get(); }

    // ---- IEnumVARIANT over the group members (handed out without a reference) ----
    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
    HRESULT Skip(ULONG celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumVARIANT** ppEnum) override;

    // ---- persistence: the stream form comes with the form files ----
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;
    void on_init_new() override;
    bool parts_dirty() override;

    // ---- JSON (form_json.cpp): the element as a JSON object; a refused text changes nothing ----
    common::Json json_value() const;
    bool read_json(const common::Json& j);

private:
    bool has_text_or_date() const { return with_text_ || with_date_; }
    bool is_line() const { return type_ == kKindHorzLine || type_ == kKindVertLine || type_ == kKindLine; }
    bool is_group() const { return type_ == kKindGroup; }
    void text_reset();
    void date_reset();
    // Lets go of the members: released only when the group owns them (RemoveDoc).
    void drop_members();
    // Calls f(IQDrawObj*) for each member that answers the face, in order.
    template <typename F> void each_member(F&& f) const;
    // The held font's IFont face with the gate of the _font accessors; null without it.
    platform::ComPtr<IFont> gated_font() const;
    HRESULT font_flag_get(HRESULT (IFont::*get)(BOOL*), LONG* pVal) const;
    HRESULT font_flag_put(HRESULT (IFont::*put)(BOOL), LONG newVal);
    // Gives the drawing tools back to the caches.
    void forget_tools();
    // The parent form document's face, none when the parent is not one.
    platform::ComPtr<ITablonDocument> parent_document() const;
    // The form's host through the parent document, none without one.
    platform::ComPtr<IQSysObj> host() const;
    // The resolution fonts are scaled for: the parent form's, else the last one any form set.
    SHORT resolution() const;
    // The text a text or date object shows. With `labels`, a system value the host cannot give
    // shows its kind ("システム日付", "システム文字"); without, the object's own value stands in.
    // E_NOINTERFACE for a system value without a parent form.
    HRESULT shown_text(bool labels, std::u16string& out) const;
    // An embedded object's content, or its label when it cannot be drawn.
    void draw_embedded(HDC hDC, const RECT& r, bool metafile);
    // The object storage, made when missing.
    HRESULT make_object_storage();
    // Takes `made` as the embedded object (the one held so far is let go first).
    void take_object(platform::ComPtr<IOleObject> made);
    // The object-relative moniker through the view site's object.
    HRESULT relative_moniker(IOleObject* site_object, DWORD dwAssign, IMoniker** ppmk);
    // The embedded object reported a change: the form hears of it; `dirty` marks the object.
    void object_changed(bool dirty);
    void drop_presentation();
    // ---- the stream forms (draw_object_stream.cpp) ----
    struct StreamRecord;
    bool holds_embedded() const;
    std::uint32_t flags_word() const;
    // The object stream, or with `property_form` the property stream.
    HRESULT write_record(IStream* stm, BOOL fClearDirty, bool property_form);
    // Reads a whole record without changing the object; take_record then makes it the object's.
    HRESULT read_record(IStream* stm, StreamRecord& r, bool property_form);
    void take_record(StreamRecord& r, bool property_form);
    // ---- the JSON form (form_json.cpp) ----
    struct JsonRecord;
    bool read_json_record(const common::Json& j, JsonRecord& r);
    void take_json_record(JsonRecord& r);

    HRESULT changed()
    {
        dirty_ = true;
        return S_OK;
    }

    SHORT type_ = 0;
    LONG system_ = 0;
    SHORT sys_id_ = -1;
    platform::Bstr name_;
    RECT position_{0, 0, 0, 0};
    LONG with_fill_ = 0;
    LONG with_frame_ = 0;
    LONG with_text_ = 0;
    LONG with_corner_ = 0;
    LONG with_date_ = 0;
    OLE_COLOR frame_color_;
    SHORT line_type_ = 0;
    SHORT line_width_ = 1;
    OLE_COLOR back_color_;
    SHORT fill_pattern_ = 0;
    SHORT pattern_ext_ = 0;
    OLE_COLOR pattern_back_color_;
    OLE_COLOR text_color_;
    OLE_COLOR text_bk_color_;
    platform::ComPtr<IFont> font_;
    SHORT text_align_ = 0;
    platform::Bstr text_;
    DATE date_ = 0;
    platform::Bstr date_format_;
    LONG with_print_date_ = 0;
    SHORT corner_x_ = 100;
    SHORT corner_y_ = 100;
    SHORT arc_type_ = 0;
    LONG with_url_ = 0;
    platform::Bstr url_;
    LONG with_edit_ = 1;
    LONG remove_doc_ = 0;
    SHORT obj_version_ = 1;
    HPEN pen_ = nullptr;  // drawing tools: cache entries or stock objects
    HBRUSH brush_ = nullptr;
    HFONT tool_font_ = nullptr;  // the text font scaled for the form's resolution
    platform::ComPtr<IPictureDisp> picture_;
    platform::ComPtr<IOleObject> object_;  // the embedded object
    platform::ComPtr<IViewObject2> view_;  // its view face, taken by InitObject
    common::MemoryStorage object_storage_;
    common::MemoryStorage snapshot_;  // the whole draw object as CloneObject saved it
    DWORD advise_ = 0;
    bool moniker_assigned_ = false;
    std::vector<std::uint8_t> foreign_image_;  // the stored image of another program's object, kept as it came
    HENHMETAFILE presentation_ = nullptr;  // the cached picture of a kept foreign storage
    IUnknown* parent_ = nullptr;           // the form document, no reference
    std::vector<IUnknown*> members_;       // group members, no reference unless remove_doc_
    static constexpr std::size_t kPastEnd = static_cast<std::size_t>(-1);
    std::size_t cursor_ = kPastEnd;  // enumerator position; callers Reset before Next
};

}  // namespace tablonstore
