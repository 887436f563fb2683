#pragma once
// CRostelDocument: the item document (coclass RostelDocument). It owns one item tree, keeps the
// Current item (the container of the selection) and the Edit item (the selection), runs every
// structural change as one undo step of its own undo engine, and tells its IRostelNotifySink
// listeners what changed. Its stream form is the root item's item stream; its file form (.itm)
// is a length and the image of a compound file holding the storage form; its JSON form is the
// root item's; the undo engine records and restores it through that JSON form.
#include <common/json_face.h>
#include <common/json_value_face.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/connection.h>
#include <platform/ui/data_transfer.h>

#include <array>
#include <revertix/revertix.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irostelcolumn.h>
#include <rostelstore/irosteldocument.h>

#include "shared_faces.h"

namespace rostelstore {

class CRostelDocument;

using RostelDocumentFaces =
    common::PersistentObject<CRostelDocument, platform::DispatchImpl<CRostelDocument, IRostelDocument>,
                             platform::SupportErrorInfoImpl<IID_IRostelDocument>, IPersistFile, ObjectWithSiteImpl,
                             ObjectSafetyImpl, ColumnFaceBase, IBackupObject,
                             common::IQReleaseCheckImpl<CRostelDocument>, common::IQXmlImpl<CRostelDocument>, IQJson,
                             IQJsonRequestText,
                             platform::ConnectionPointContainerImpl<CRostelDocument>, IDataObject, IOleObject>;

class CRostelDocument final : public RostelDocumentFaces {
public:
    static constexpr const CLSID& kClassId = CLSID_RostelDocument;

    CRostelDocument();
    ~CRostelDocument() override;
    void final_release() override;
    HRESULT query_extra_interface(REFIID riid, void** ppv) override;
    static std::span<const platform::DispMember> dispatch_table(const IRostelDocument*);
    std::span<platform::ConnectionPoint* const> connection_points();

    // ---- IRostelDocument ----
    HRESULT get_Root(IUnknown** pVal) override;
    HRESULT put_Root(IUnknown* newVal) override;
    HRESULT get_Current(IUnknown** pVal) override;
    HRESULT put_Current(IUnknown* newVal) override;
    HRESULT get_Edit(IUnknown** pVal) override;
    HRESULT put_Edit(IUnknown* newVal) override;
    HRESULT GetDBUnknown(IUnknown** ppUnk) override;
    HRESULT NotifyChanged() override;
    HRESULT Add(IUnknown* pUnk, LONG bNotify) override;
    HRESULT Remove(IUnknown* pUnk, LONG bNotify) override;
    HRESULT RequestNotify(IUnknown* pSender, ULONG dwCHID, IUnknown* pUnk) override;
    HRESULT get_CanPaste(LONG* pVal) override;
    HRESULT DoCut() override;
    HRESULT DoCopy() override;
    HRESULT DoPaste(LONG bOverwrite) override;
    HRESULT OleInsertNew(HWND hWnd) override;
    HRESULT MoveChild() override;
    HRESULT MoveHead() override;
    HRESULT MoveNext() override;
    HRESULT MoveParent() override;
    HRESULT MovePrev() override;
    HRESULT MoveTail() override;
    HRESULT MovePosition(SHORT nPos) override;
    HRESULT get_XMLSchema(IDispatch** pVal) override;
    HRESULT Clone(IUnknown** ppUnk) override;
    HRESULT DoDrop(IUnknown* pTrg, IDataObject* pDataObj, SHORT nFlag) override;
    HRESULT MoveNextEx() override;
    HRESULT MovePrevEx(SHORT nLevel) override;
    HRESULT AddEx(IUnknown* pUnk, LONG bChild, LONG bMove, LONG bNotify) override;
    HRESULT Init(SHORT nMode) override;
    HRESULT get_SortMode(SHORT* pVal) override;
    HRESULT put_SortMode(SHORT newVal) override;
    HRESULT ShowProperty(HWND hOleWnd) override;
    HRESULT ConvertToXml(IUnknown* pXmlUnk, IUnknown** ppNodeUnk) override;
    HRESULT ConvertFromXml(IUnknown* pNodeUnk) override;

    // ---- IRostelColumn: the column definitions ----
    HRESULT get_Columns(SHORT* pVal) override;
    HRESULT GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth) override;
    HRESULT get_ColWidth(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ColWidth(SHORT nIndex, SHORT newVal) override;
    HRESULT get_ColFormat(SHORT nIndex, SHORT* pVal) override;
    HRESULT get_ColName(SHORT nIndex, BSTR* pVal) override;
    HRESULT ColumnUpdate() override;

    // ---- persistence: the file face's members hide the storage face's, brought back here ----
    using RostelDocumentFaces::Load;
    using RostelDocumentFaces::Save;
    using RostelDocumentFaces::SaveCompleted;
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;
    // IPersistFile: the .itm file.
    HRESULT Load(LPCOLESTR pszFileName, DWORD dwMode) override;
    HRESULT Save(LPCOLESTR pszFileName, BOOL fRemember) override;
    HRESULT SaveCompleted(LPCOLESTR pszFileName) override;
    HRESULT GetCurFile(LPOLESTR* ppszFileName) override;

    // ---- IBackupObject ----
    HRESULT get_bkoDocument(IUnknown** pVal) override;
    HRESULT put_bkoDocument(IUnknown* newVal) override;
    HRESULT bkoLoad(IStream* pstm) override;
    HRESULT bkoSave(IStream* pstm, LONG fClearDirty) override;
    HRESULT bkoSaveDocument(BSTR bstrFileName) override;

    // ---- IDataObject: the rendered Edit item ----
    HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
    HRESULT GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) override;
    HRESULT QueryGetData(FORMATETC* pformatetc) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) override;
    HRESULT SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) override;
    HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;
    HRESULT DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
    HRESULT DUnadvise(DWORD dwConnection) override;
    HRESULT EnumDAdvise(IEnumSTATDATA** ppenumAdvise) override;

    // ---- IOleObject: as much as the clipboard needs ----
    HRESULT SetClientSite(IOleClientSite* pClientSite) override;
    HRESULT GetClientSite(IOleClientSite** ppClientSite) override;
    HRESULT SetHostNames(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) override;
    HRESULT Close(DWORD dwSaveOption) override;
    HRESULT SetMoniker(DWORD dwWhichMoniker, IMoniker* pmk) override;
    HRESULT GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
    HRESULT InitFromData(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) override;
    HRESULT GetClipboardData(DWORD dwReserved, IDataObject** ppDataObject) override;
    HRESULT DoVerb(LONG iVerb, MSG* lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                   LPCRECT lprcPosRect) override;
    HRESULT EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) override;
    HRESULT Update() override;
    HRESULT IsUpToDate() override;
    HRESULT GetUserClassID(CLSID* pClsid) override;
    HRESULT GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType) override;
    HRESULT SetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    HRESULT GetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    HRESULT Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
    HRESULT Unadvise(DWORD dwConnection) override;
    HRESULT EnumAdvise(IEnumSTATDATA** ppenumAdvise) override;
    HRESULT GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) override;
    HRESULT SetColorScheme(LOGPALETTE* pLogpal) override;

    // The clipboard format of items ("Rostel.Document.1").
    static CLIPFORMAT item_format();
    // What the last render left in the data cache.
    const platform::ui::DataCache& data_cache() const { return cache_; }

    // ---- IQJson ----
    HRESULT GetJson(BSTR* json) override;
    HRESULT SetJson(BSTR json) override;
    HRESULT Post(BSTR className, BSTR json, BSTR* status) override;
    HRESULT Get(BSTR className, BSTR* json, BSTR* status) override;
    // Get of the whole master written onto the caller's writer; E_NOTIMPL for the other classes.
    HRESULT GetOnto(BSTR className, common::JsonWriter* out, BSTR* status) override;

private:
    bool parts_dirty() override;
    void on_init_new() override;

    // Whether the engine replays an item command (and the document must keep it).
    bool engine_in_reference() const;
    // A new undo engine attached to this document.
    HRESULT make_engine();
    // Takes `root` as the tree (Current and Edit on it) after detaching the old one.
    void adopt_root(platform::ComPtr<IRostel> root);
    // Detaches and drops the tree.
    void drop_tree();
    // Starts the undo history at the present state (not while an item command replays).
    void restart_history();
    // Runs `change` as one undo step: on success the step is recorded, on failure revoked.
    template <typename Change> HRESULT undo_step(Change change);
    // Moves the Edit item to what `find` answers on it, when it answers S_OK.
    template <typename Find> HRESULT navigate(Find find);
    platform::ComPtr<IRostel> edit_node() const;
    // Renders the Edit item into the data cache: the object descriptor, then its storage form.
    HRESULT render_edit_item();
    // The undo hold of a clipboard or drop step, and its two ends.
    void hold();
    void release_and_commit();
    void revoke_and_commit();
    HRESULT drop_item(IRostel* target, IRostelDocument* source, SHORT nFlag);
    // A drop of an item another program offers in the item format (its storage).
    HRESULT drop_stored_item(IRostel* target, IStorage* storage, SHORT nFlag);
    // One drop as one undo step: held while `drop` runs, revoked when it is refused, else the
    // document is marked changed and told so.
    template <class Drop>
    HRESULT drop_as_one_step(Drop&& drop)
    {
        hold();
        const HRESULT hr = drop();
        if (hr != S_OK) {
            revoke_and_commit();
            return hr;
        }
        dirty_ = true;
        release_and_commit();
        return NotifyChanged();
    }

    platform::ComPtr<IRostel> root_;
    platform::ComPtr<IUnknown> current_;
    platform::ComPtr<IUnknown> edit_;
    platform::ComPtr<IQCmdProc> engine_;
    std::array<SHORT, 3> widths_{250, 250, 150};
    platform::ui::DataCache cache_;
    platform::ComPtr<IOleClientSite> ole_site_;
    platform::ComPtr<IDispatch> ambient_;
    platform::ConnectionPoint notify_;
    platform::ConnectionPoint* points_[1];
};

}  // namespace rostelstore
