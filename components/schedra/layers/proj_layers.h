#pragma once
// CProjLayers (ProjLayers): the ordered list of the layers of one project document. Besides its
// collection face it is an item document with itself as the root item, so that item views show
// the layer list as a tree whose children are the layers, and it gives the eight columns of the
// layer list. Item views hear of changes through its IRostelNotifySink connection point.
//
// The list holds its document without a reference (the document holds the list and detaches
// it before letting it go).
#include <platform/com/connection.h>

#include <array>
#include <rostelstore/irostel.h>
#include <rostelstore/irostelcolumn.h>
#include <schedra/ids.h>
#include <schedra/iprojlayers.h>
#include <schedra/not_implemented_faces.h>

#include "proj_collection.h"

namespace schedra {

using ProjLayersFace = ProjLayersNotImpl<RostelDocumentNotImpl<IProjLayers>>;

class CProjLayers final : public CProjCollection<CProjLayers, ProjLayersFace, IID_IProjLayers, CLSID_ProjLayer>,
                          public platform::DispatchImpl<CProjLayers, RostelNotImpl<IRostel>>,
                          public IRostelColumn,
                          public platform::ConnectionPointContainerImpl<CProjLayers> {
public:
    static constexpr const CLSID& kClassId = CLSID_ProjLayers;
    static constexpr bool aggregatable = false;
    static constexpr std::size_t kColumns = 8;
    static std::span<const platform::DispMember> dispatch_table(const IProjLayers*);
    static std::span<const platform::DispMember> dispatch_table(const IRostel*);

    CProjLayers();
    ~CProjLayers() override;

    // The one identity for every face.
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return CProjCollection::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return CProjCollection::AddRef(); }
    ULONG Release() override { return CProjCollection::Release(); }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override;

    // ---- IProjLayers ----
    HRESULT get__NewEnum(IUnknown** pVal) override { return new_enum(pVal); }
    HRESULT get_Count(SHORT* pVal) override { return count(pVal); }
    HRESULT Add(VARIANT varItem) override;
    HRESULT Item(SHORT nIndex, IDispatch** ppItem) override { return item(nIndex, ppItem); }
    HRESULT GetActualDateRange(DATE* pdtFrom, DATE* pdtTo) override;
    HRESULT get_Document(IUnknown** pVal) override;
    HRESULT put_Document(IUnknown* newVal) override;
    HRESULT FindIndex(IUnknown* pUnk, SHORT* pIndex) override { return find_index(pUnk, pIndex); }
    HRESULT GetMinSize(SHORT nSeg, SHORT* pnMin) override;
    HRESULT MoveItemNode(SHORT nKID1, SHORT nKID2) override;
    HRESULT InsertItemNode(SHORT nKID) override;
    HRESULT IsExistData(SHORT nKID) override;
    HRESULT DeleteItemNode(SHORT nKID) override;
    HRESULT Remove(VARIANT varItem, LONG bRelease) override { return remove(varItem, bRelease); }
    HRESULT RemoveAll(LONG bRelease) override { return remove_all(bRelease); }
    HRESULT get_DocVersion(SHORT* pVal) override { return doc_version(pVal); }
    HRESULT get_ObjVersion(SHORT* pVal) override { return obj_version(pVal); }
    HRESULT MoveIndex(SHORT, SHORT) override { return dirty_ = true, S_OK; }

    // ---- IRostelDocument ----
    HRESULT get_Root(IUnknown** pVal) override;
    HRESULT put_Root(IUnknown*) override { return S_OK; }
    HRESULT get_Current(IUnknown** pVal) override { return current_.copy_to(pVal); }
    HRESULT put_Current(IUnknown* newVal) override;
    HRESULT get_Edit(IUnknown** pVal) override { return edit_.copy_to(pVal); }
    HRESULT put_Edit(IUnknown* newVal) override;
    HRESULT NotifyChanged() override;
    HRESULT RequestNotify(IUnknown* pSender, ULONG dwCHID, IUnknown* pUnk) override;
    HRESULT get_CanPaste(LONG* pVal) override;
    HRESULT OleInsertNew(HWND hWnd) override;
    HRESULT MoveChild() override { return S_FALSE; }
    HRESULT MoveHead() override { return S_FALSE; }
    HRESULT MoveNext() override { return S_FALSE; }
    HRESULT MoveParent() override { return S_FALSE; }
    HRESULT MovePrev() override { return S_FALSE; }
    HRESULT MoveTail() override { return S_FALSE; }
    HRESULT MovePosition(SHORT) override { return S_FALSE; }
    // The enumerator's Clone and the item document's AddEx stay beside the item's own.
    using CollectionCloneFace<CProjLayers>::Clone;
    using ProjLayersFace::AddEx;
    HRESULT Clone(IUnknown** ppUnk) override;
    HRESULT Init(SHORT nMode) override;
    HRESULT get_SortMode(SHORT* pVal) override;
    HRESULT put_SortMode(SHORT newVal) override;
    HRESULT ShowProperty(HWND hWnd) override;

    // ---- IRostel (the list as the root item) ----
    HRESULT get_Name(BSTR* pVal) override;
    HRESULT put_Name(BSTR newVal) override;
    HRESULT get_URL(BSTR* pVal) override;
    HRESULT get_ObjectName(BSTR* pVal) override;
    HRESULT get_Children(IDispatch** pVal) override;
    HRESULT get_ShowChildren(LONG* pVal) override;
    HRESULT put_ShowChildren(LONG newVal) override { return show_children_ = newVal, S_OK; }
    HRESULT get_AutoActivate(SHORT* pVal) override;
    HRESULT put_AutoActivate(SHORT newVal) override;
    HRESULT Add(IUnknown* pUnk) override;
    HRESULT InsertHead(IUnknown* pUnk) override;
    HRESULT InsertAfter(IUnknown* pOrg, IUnknown* pUnk) override;
    HRESULT InsertBefore(IUnknown* pOrg, IUnknown* pUnk) override;
    HRESULT Remove(IUnknown* pUnk) override;
    HRESULT _GetInternalPointer(void** ppVal) override;
    HRESULT get_ChildNext(IUnknown* pUnk, IUnknown** pVal) override;
    // The project's embedded object is the document's: these pass to it (S_FALSE without one).
    HRESULT get_ObjectEx(IDispatch** pVal) override;
    HRESULT put_ObjectEx(IDispatch* newVal) override;
    HRESULT CreateOleObject() override;
    HRESULT InitObject() override;
    HRESULT ObjectRelease() override;
    HRESULT ObjectActivate(SHORT nVerb, HWND hParent) override;
    HRESULT Clear() override;
    HRESULT RemoveAll() override { return Clear(); }
    HRESULT NotifyChanged(LONG lCHID) override;
    HRESULT DeleteSelf(LONG) override { return S_FALSE; }
    HRESULT GetSelfPosition(SHORT* pnPos, SHORT* pnRange) override;
    HRESULT get_Next(IUnknown** pVal) override { return nothing(pVal); }
    HRESULT get_Prev(IUnknown** pVal) override { return nothing(pVal); }
    HRESULT get_Head(IUnknown** pVal) override { return nothing(pVal); }
    HRESULT get_Tail(IUnknown** pVal) override { return nothing(pVal); }
    HRESULT get_Sibling(SHORT, IUnknown** pVal) override { return nothing(pVal); }
    HRESULT get_PrevEx(SHORT, IUnknown** pVal) override { return nothing(pVal); }
    HRESULT get_Parent(IUnknown** pVal) override;
    HRESULT get_Sysquote(IUnknown** pVal) override;
    HRESULT FindIndex(SHORT nIndex, IUnknown** ppUnk) override;
    HRESULT SetVisible(LONG bShow) override;
    HRESULT get_ChildCount(SHORT* pVal) override { return count(pVal); }
    HRESULT get_EditMode(SHORT* pVal) override;
    HRESULT put_EditMode(SHORT) override { return S_OK; }
    HRESULT AddEx(IUnknown* pUnk, LONG bChild, LONG bMove) override;
    HRESULT get_NextEx(IUnknown** pVal) override;

    // ---- IRostelColumn ----
    HRESULT get_Columns(SHORT* pVal) override;
    HRESULT GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth) override;
    HRESULT get_ColWidth(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ColWidth(SHORT nIndex, SHORT newVal) override;
    HRESULT get_ColFormat(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ColFormat(SHORT, SHORT) override { return S_OK; }
    HRESULT get_ColName(SHORT nIndex, BSTR* pVal) override;
    HRESULT put_ColName(SHORT, BSTR) override { return S_OK; }
    HRESULT get_IsColVisible(SHORT, LONG* pVal) override;
    HRESULT put_IsColVisible(SHORT, LONG) override { return S_OK; }
    HRESULT get_IsColPrint(SHORT, LONG* pVal) override;
    HRESULT put_IsColPrint(SHORT, LONG) override { return S_OK; }
    HRESULT ItemDown(SHORT) override { return E_NOTIMPL; }
    HRESULT ItemUp(SHORT) override { return E_NOTIMPL; }
    HRESULT ColumnUpdate() override;
    HRESULT get_ColID(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ColID(SHORT, SHORT) override { return E_NOTIMPL; }
    SHORT FindIndex(SHORT nID) override { return nID; }

    std::span<platform::ConnectionPoint* const> connection_points() { return points_; }

    // ---- IQJson (layer_list_json.cpp): an array of the layers' own JSON, in list order ----
    common::Json json_value() const { return json_list(); }
    void write_json(common::JsonWriter& out) const { write_json_list(out); }
    // New layers, one for each element; false (the list as it was) when one refuses its element.
    bool read_json(const common::Json& j);
    HRESULT Post(BSTR className, BSTR json, BSTR* status) override;
    HRESULT Get(BSTR className, BSTR* json, BSTR* status) override;
    // "jsonbackup" without the text: the array GetJson answers, and the layers' own backups.
    HRESULT GetBackupValue(common::Json* value) override { return GetJsonValue(value); }
    HRESULT WriteBackupJson(common::JsonWriter* out) override { return WriteJson(out); }
    HRESULT SetBackupValue(const common::Json& value) override;
    // The backup array as WriteBackupJson writes it, with where each layer's text starts and ends
    // (`mark` answers the writer's place): a caller comparing it with another backup's text learns
    // which layers the two have alike.
    void write_backup_marked(common::JsonWriter& out, const std::function<std::size_t()>& mark,
                             std::vector<std::pair<std::size_t, std::size_t>>& spans) const;
    // For the next SetBackupValue alone: element i of the backup is the layer now at place
    // same[i] of the list (-1: read it), which stays as it is rather than being made again.
    void keep_for_next_backup(std::vector<int> same) { keep_next_backup_ = std::move(same); }

private:
    HRESULT load_stream(IStream* pStm) override { return collection_load(pStm); }
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override { return collection_save(pStm, fClearDirty); }
    HRESULT attach_item(IUnknown* member) override;
    // A layer's read ends with the layer and its lists clean, and reading one layer leaves the
    // others as they were.
    bool members_start_clean() const override { return true; }
    void release_member(IUnknown* member) override;
    static HRESULT nothing(IUnknown** pVal);
    IUnknown* self() { return controlling_unknown(); }
    HRESULT insert_at(std::size_t at, IUnknown* layer);
    // Every layer of the list (borrowed), in order.
    void each_layer(const std::function<void(IProjLayer*)>& visit) const;

    platform::ComPtr<IUnknown> current_, edit_;
    bool root_set_ = false;
    SHORT stored_sort_mode_ = 0;
    platform::ConnectionPoint notify_point_;
    platform::ConnectionPoint* points_[1] = {&notify_point_};
    IUnknown* document_ = nullptr;  // borrowed, see above
    LONG show_children_ = 1;
    std::array<SHORT, kColumns> widths_{40, 60, 150, 40, 40, 80, 60, 120};
    std::vector<int> keep_next_backup_;
};

}  // namespace schedra
