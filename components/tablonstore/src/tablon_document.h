#pragma once
// CTablonDocument (TablonDocument): a print form, an ordered list of draw objects on a sheet of
// paper. The head of the list is the back-most object (drawn first), the tail the front-most
// (hit first); the list holds one reference per object. The host that supplies the form's
// system values is held without a reference; the meta-class object (what kind of data the form
// is made for) is held, and answers the form's fonts and frame colour by name. Edits of the list
// mark the form dirty without a notice: the editor that made them calls OnUpdateTablonObject or
// UpdateView when it is done.
#include <common/enum_variant.h>
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/site_faces.h>
#include <common/xml_face.h>
#include <platform/com/com_ptr.h>
#include <platform/com/connection.h>
#include <platform/com/dispatch.h>

#include <revertix/revertix.h>
#include <span>
#include <tablonstore/ids.h>
#include <tablonstore/iqdrawobj.h>
#include <tablonstore/itablondocument.h>
#include <vector>

#include "form_faces.h"

namespace tablonstore {

class CTablonDocument;

using TablonDocumentFaces = common::PersistentObject<
    CTablonDocument, platform::DispatchImpl<CTablonDocument, ITablonDocument>, common::ObjectWithSiteImpl,
    platform::SupportErrorInfoImpl<IID_ITablonDocument>, platform::ConnectionPointContainerImpl<CTablonDocument>,
    common::IEnumVARIANTImpl<CTablonDocument>, NoSafetyImpl, common::IQReleaseCheckImpl<CTablonDocument>, IBackupObject,
    common::IQXmlImpl<CTablonDocument>, IPersistFile, common::IQJsonImpl<CTablonDocument>>;

class CTablonDocument final : public TablonDocumentFaces {
public:
    static constexpr const CLSID& kClassId = CLSID_TablonDocument;
    // The form's JSON is requested under "form".
    static constexpr std::string_view kJsonRequestKey = "form";

    CTablonDocument();
    void final_release() override;
    static std::span<const platform::DispMember> dispatch_table(const ITablonDocument*);
    std::span<platform::ConnectionPoint* const> connection_points() { return points_; }

    // ---- ITablonDocument ----
    HRESULT OnStartPage(IUnknown* piUnk) override;
    HRESULT OnEndPage() override;
    HRESULT Add(IUnknown* pUnk) override;
    HRESULT FindObject(POINT* ppt, IUnknown** ppUnk, SHORT* pHandle) override;
    HRESULT Remove(IUnknown* pUnk) override;
    HRESULT HitTestDocument(HDC hDC, POINT* ppt, IUnknown** ppUnk, SHORT* pHandle) override;
    HRESULT get_PaperWidth(LONG* pVal) override;
    HRESULT put_PaperWidth(LONG newVal) override;
    HRESULT get_PaperHeight(LONG* pVal) override;
    HRESULT put_PaperHeight(LONG newVal) override;
    HRESULT MoveBack(IUnknown* pUnk) override;
    HRESULT MoveFront(IUnknown* pUnk) override;
    HRESULT MoveToBack(IUnknown* pUnk) override;
    HRESULT MoveToFront(IUnknown* pUnk) override;
    HRESULT GetElemCount(SHORT* pCount) override;
    HRESULT RemoveGroup(IUnknown* pUnk) override;
    HRESULT SetAspect(LONG cx, LONG cy, LONG bResizeFont) override;
    HRESULT LoadProperty(IStorage* pStg) override;
    HRESULT SaveProperty(IStorage* pStg, LONG fClearDirty) override;
    HRESULT GetIndex(IUnknown* pUnk, SHORT* pIndex) override;
    HRESULT MoveIndex(IUnknown* pUnk, SHORT nIndex) override;
    HRESULT Insert(SHORT nIndex, IUnknown* pUnk) override;
    HRESULT OnUpdateTablonObject(ULONG dwCHID, IUnknown* pUnk) override;
    HRESULT SetTablonViewSite(IUnknown* pUnk) override;
    HRESULT SetQSysUnknown(IUnknown* pUnk) override;
    HRESULT get_MetaClass(IUnknown** pVal) override;
    HRESULT put_MetaClass(IUnknown* pVal) override;
    HRESULT GetQSysUnknown(IUnknown** ppUnk) override;
    HRESULT UpdateView() override;
    HRESULT FindSysObject(SHORT nSysID, IUnknown** pVal) override;
    // FindSysObject for automation callers, who release what a call hands them: the object comes
    // with a reference of its own.
    HRESULT FindSysObjectHeld(SHORT nSysID, IUnknown** pVal);
    HRESULT HitTestObject(HDC hDC, IUnknown* pUnk, POINT* ppt, SHORT* pHandle) override;
    HRESULT get_DocVersion(SHORT* pVal) override;
    HRESULT get_ObjVersion(SHORT* pVal) override;
    HRESULT get_GridWidth(LONG* pVal) override;
    HRESULT put_GridWidth(LONG newVal) override;
    HRESULT get_GridHeight(LONG* pVal) override;
    HRESULT put_GridHeight(LONG newVal) override;
    HRESULT get_IsPermanent(LONG* pVal) override;
    HRESULT put_IsPermanent(LONG newVal) override;
    HRESULT ObjectRelease() override;
    HRESULT GetViewPosition(LONG* pleft, LONG* ptop, LONG* pright, LONG* pbottom) override;
    HRESULT SetViewPosition(LONG left, LONG top, LONG right, LONG bottom) override;
    HRESULT CloneDocument(IUnknown** ppCloneUnk) override;
    HRESULT get_Svg(BSTR* pVal) override;
    HRESULT get_Dpi(SHORT* pVal) override;
    HRESULT put_Dpi(SHORT newVal) override;
    HRESULT get_ActivityFont(IFontDisp** pVal) override;
    HRESULT put_ActivityFont(IFontDisp* newVal) override;
    HRESULT get_CalendarFont(IFontDisp** pVal) override;
    HRESULT put_CalendarFont(IFontDisp* newVal) override;
    HRESULT get_FormFont(IFontDisp** pVal) override;
    HRESULT put_FormFont(IFontDisp* newVal) override;
    HRESULT get_ItemFont(IFontDisp** pVal) override;
    HRESULT put_ItemFont(IFontDisp* newVal) override;
    HRESULT get_FrameColor(OLE_COLOR* pVal) override;
    HRESULT put_FrameColor(OLE_COLOR newVal) override;

    // ---- IBackupObject: the meta-class object's own stream ----
    HRESULT get_bkoDocument(IUnknown** pVal) override;
    HRESULT put_bkoDocument(IUnknown* newVal) override;
    HRESULT bkoLoad(IStream* pstm) override;
    HRESULT bkoSave(IStream* pstm, LONG fClearDirty) override;
    HRESULT bkoSaveDocument(BSTR bstrFileName) override;

    // ---- IPersistFile: reads form files (".lytx", ".lyt"); they are written by the editors ----
    HRESULT GetClassID(CLSID* pClassID) override { return TablonDocumentFaces::GetClassID(pClassID); }
    HRESULT IsDirty() override { return TablonDocumentFaces::IsDirty(); }
    // The file replaces the form only when its whole body reads: N = 0 empties the form and
    // answers S_FALSE; a file that cannot be read, a count beyond the file or a body that does
    // not load answers E_FAIL (or the load's error) and leaves the form as it was.
    HRESULT Load(LPCOLESTR pszFileName, DWORD dwMode) override;
    HRESULT Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
    HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
    HRESULT GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }
    using TablonDocumentFaces::Load;
    using TablonDocumentFaces::Save;
    using TablonDocumentFaces::SaveCompleted;

    // ---- persistence: the stream form comes with the form files ----
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;
    void on_init_new() override;
    bool parts_dirty() override;

    // ---- JSON (form_json.cpp): paper size, meta-class object and draw objects; a text that does
    // not read leaves the form as it was ----
    common::Json json_value() const;
    bool read_json(const common::Json& j);

private:
    // One listed object: the pointer the caller handed over (holding the list's reference) and
    // its draw-object face.
    struct Entry {
        IUnknown* object = nullptr;
        platform::ComPtr<IQDrawObj> draw;
    };

    // The position of pUnk in the list (by pointer, then by object identity); -1 when absent.
    int find(IUnknown* pUnk) const;
    // pUnk's draw-object face; E_POINTER for null, E_INVALIDARG without one.
    static HRESULT draw_face(IUnknown* pUnk, platform::ComPtr<IQDrawObj>& draw);
    // Moves the entry at `from` to `to`; S_FALSE when that changes nothing.
    HRESULT move(int from, int to);
    // The list changed: the enumerator sees the new order.
    void list_changed();
    // One entry was appended to the list: the enumerator sees it at its end.
    void list_appended();
    // The entry at `at` was taken out of the list: the enumerator loses it too.
    void list_removed(std::size_t at);
    // Calls OnChanged(id) on every advised IPropertyNotifySink.
    void notify(LONG id);
    // The host's system face, or null.
    platform::ComPtr<IUnknown> host_sys_obj() const;
    // The hit code of a point against an object of a kind between two device points.
    static SHORT device_hit(SHORT type, POINT start, POINT end, POINT pt);
    // The meta-class object's property `name`, read or written by name.
    HRESULT meta_get(const char16_t* name, VARIANT* value) const;
    HRESULT meta_put(const char16_t* name, VARIANT value, bool by_ref) const;
    HRESULT font_get(const char16_t* name, IFontDisp** pVal) const;
    HRESULT font_put(const char16_t* name, IFontDisp* newVal) const;
    // Lets go of every draw object (their embedded objects closed first).
    void empty_list();
    // Reads a document stream in place of the form's content: the old objects go only when the
    // stream loaded in full.
    HRESULT replace_from(IStream* stm);
    // The stream's records, read from and written to the buffers load_stream and save_stream
    // put over the stream.
    HRESULT load_records(IStream* pStm);
    HRESULT save_records(IStream* pStm, BOOL fClearDirty);

    HRESULT changed()
    {
        dirty_ = true;
        return S_OK;
    }

    std::vector<Entry> entries_;
    // Buffers of the device hit test, kept between calls so that a test allocates nothing.
    std::vector<POINT> scratch_corners_;
    std::vector<SHORT> scratch_types_;
    LONG reserved_[6] = {};  // carried through the stream unchanged
    SHORT doc_version_ = 0;
    SHORT obj_version_ = 0;
    LONG is_permanent_ = 0;
    RECT view_position_{0, 0, 0, 0};
    LONG grid_width_ = 50;
    LONG grid_height_ = 50;
    LONG paper_width_ = 2970;
    LONG paper_height_ = 2100;
    platform::ComPtr<IUnknown> meta_class_;
    IUnknown* host_ = nullptr;  // no reference: whoever sets it keeps it alive
    SHORT dpi_ = -1;
    bool page_started_ = false;
    platform::ConnectionPoint property_notify_;
    platform::ConnectionPoint* points_[1] = {&property_notify_};
};

}  // namespace tablonstore
