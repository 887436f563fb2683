#pragma once
// CRostel: one node of an item tree (coclass Rostel). It holds its name, hyperlink target,
// flags, children, parent and document, an embedded object with the storage that keeps it, an
// attached data object and an extra JSON text. Its stream form is the item stream; its JSON
// and XML forms carry the tree without objects.
//
// Parent and child hold counted references to each other, and an attached data object holds
// its item as its site; put_Parent(NULL) on a root breaks these cycles down the whole tree. The document is held
// without a reference: the document owns the tree and detaches it (put_Document(NULL)) before it goes, so a tree never
// keeps its document alive.
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/enum.h>
#include <platform/com/ole_embed.h>
#include <platform/xml/dom.h>

#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irostelcolumn.h>
#include <rostelstore/irosteldocument.h>
#include <vector>

#include "item_records.h"
#include "shared_faces.h"

namespace rostelstore {

class CRostel;

// The faces an item answers besides its persistence.
using RostelFaces =
    common::PersistentObject<CRostel, platform::DispatchImpl<CRostel, IRostel>,
                             platform::SupportErrorInfoImpl<IID_IRostel>, ColumnFaceBase, ObjectWithSiteImpl,
                             IOleClientSite, IAdviseSink, IEnumVARIANT, common::IQXmlImpl<CRostel>,
                             common::IQJsonImpl<CRostel>, ObjectSafetyImpl, common::IQReleaseCheckImpl<CRostel>>;

class CRostel final : public RostelFaces {
public:
    static constexpr const CLSID& kClassId = CLSID_Rostel;

    CRostel();
    ~CRostel() override;
    void final_release() override;
    static std::span<const platform::DispMember> dispatch_table(const IRostel*);

    // The item behind an IRostel of this library (null for another implementer).
    static CRostel* internal(IUnknown* object);
    // A new item, not aggregated.
    static HRESULT create(platform::ComPtr<IRostel>& out);

    // ---- IRostel ----
    HRESULT get_Name(BSTR* pVal) override;
    HRESULT put_Name(BSTR newVal) override;
    HRESULT get_URL(BSTR* pVal) override;
    HRESULT put_URL(BSTR newVal) override;
    HRESULT get_ObjectEx(IDispatch** pVal) override;
    HRESULT put_ObjectEx(IDispatch* newVal) override;
    HRESULT get_Sysquote(IUnknown** pVal) override;
    HRESULT put_Sysquote(IUnknown* newVal) override;
    HRESULT get_Parent(IUnknown** pVal) override;
    HRESULT put_Parent(IUnknown* newVal) override;
    HRESULT get_Children(IDispatch** pVal) override;
    HRESULT put_Children(IDispatch* newVal) override;
    HRESULT get_AutoActivate(SHORT* pVal) override;
    HRESULT put_AutoActivate(SHORT newVal) override;
    HRESULT get_ShowChildren(LONG* pVal) override;
    HRESULT put_ShowChildren(LONG newVal) override;
    HRESULT get_Count(SHORT* pVal) override;
    HRESULT Add(IUnknown* pUnk) override;
    HRESULT InsertHead(IUnknown* pUnk) override;
    HRESULT InsertAfter(IUnknown* pOrg, IUnknown* pUnk) override;
    HRESULT Remove(IUnknown* pUnk) override;
    HRESULT _GetInternalPointer(void** ppVal) override;
    HRESULT ShowProperty(HWND hWnd) override;
    HRESULT get_ChildNext(IUnknown* pUnk, IUnknown** pVal) override;
    HRESULT CreateOleObject() override;
    HRESULT InitObject() override;
    HRESULT ObjectRelease() override;
    HRESULT ObjectActivate(SHORT nVerb, HWND hParent) override;
    HRESULT Clear() override;
    HRESULT NotifyChanged(LONG lCHID) override;
    HRESULT MoveChild() override;
    HRESULT MoveHead() override;
    HRESULT MoveNext() override;
    HRESULT MoveParent() override;
    HRESULT MovePrev() override;
    HRESULT MoveTail() override;
    HRESULT MovePosition(SHORT nPos) override;
    HRESULT DeleteSelf(LONG bNotify) override;
    HRESULT get_Document(IUnknown** pVal) override;
    HRESULT put_Document(IUnknown* newVal) override;
    HRESULT GetSelfPosition(SHORT* pnPos, SHORT* pnRange) override;
    HRESULT get_Next(IUnknown** pVal) override;
    HRESULT get_Prev(IUnknown** pVal) override;
    HRESULT get_Head(IUnknown** pVal) override;
    HRESULT get_Tail(IUnknown** pVal) override;
    HRESULT get_Sibling(SHORT nPos, IUnknown** pVal) override;
    HRESULT get_ObjectName(BSTR* pVal) override;
    HRESULT FindIndex(SHORT nIndex, IUnknown** ppUnk) override;
    HRESULT Clone(IUnknown** ppUnk) override;
    HRESULT InsertBefore(IUnknown* pOrg, IUnknown* pUnk) override;
    HRESULT SetVisible(LONG bShow) override;
    HRESULT get_ChildCount(SHORT* pVal) override;
    HRESULT get_EditMode(SHORT* pVal) override;
    HRESULT put_EditMode(SHORT newVal) override;
    HRESULT MoveNextEx() override;
    HRESULT MovePrevEx(SHORT nLevel) override;
    HRESULT AddEx(IUnknown* pUnk, LONG bChild, LONG bMove) override;
    HRESULT get_NextEx(IUnknown** pVal) override;
    HRESULT get_PrevEx(SHORT nLevel, IUnknown** pVal) override;
    HRESULT RemoveAll() override;

    // ---- IRostelColumn ----
    HRESULT get_Columns(SHORT* pVal) override;
    HRESULT GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth) override;
    HRESULT get_ColWidth(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ColWidth(SHORT nIndex, SHORT newVal) override;
    HRESULT get_ColFormat(SHORT nIndex, SHORT* pVal) override;
    HRESULT get_ColName(SHORT nIndex, BSTR* pVal) override;
    HRESULT ColumnUpdate() override;
    using ColumnFaceBase::FindIndex;

    // ---- IOleClientSite (the embedded object's site) ----
    HRESULT SaveObject() override;
    HRESULT GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
    HRESULT GetContainer(IOleContainer** ppContainer) override;
    HRESULT ShowObject() override;
    HRESULT OnShowWindow(BOOL fShow) override;
    HRESULT RequestNewObjectLayout() override;

    // ---- IAdviseSink ----
    void OnDataChange(FORMATETC* pFormatetc, STGMEDIUM* pStgmed) override;
    void OnViewChange(DWORD dwAspect, LONG lindex) override;
    void OnRename(IMoniker* pmk) override;
    void OnSave() override;
    void OnClose() override;

    // ---- IEnumVARIANT over the children ----
    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
    HRESULT Skip(ULONG celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumVARIANT** ppEnum) override;

    // ---- persistence: the item stream (IPersistStorage keeps it in "Contents") ----
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

    // ---- JSON and XML ----
    // The item's JSON: one description, written as text (GetJson, the text face) or as a value.
    void write_json(common::JsonWriter& out) const;
    common::Json json_value() const;
    bool read_json(common::Json& j);
    // The element "Rostel" of this item and its subtree, built in `document`.
    HRESULT BuildXml(IXMLDOMDocument* document, IXMLDOMElement** out);
    // Replaces this item's name and children from `node`.
    HRESULT ReadXml(IXMLDOMNode* node);

    // For the document and the command: direct reads without a round trip through BSTRs.
    const Text& name() const { return name_; }
    IUnknown* document() const { return document_; }
    IUnknown* parent() const { return parent_.get(); }
    std::size_t child_count() const { return children_.size(); }
    IUnknown* child(std::size_t i) const { return children_[i].get(); }
    bool has_object() const { return static_cast<bool>(object_); }
    IOleObject* object() const { return object_.get(); }

private:
    bool parts_dirty() override;
    void on_init_new() override;

    // Inserts a child at `at` (an index into children_) after giving it this document and
    // this item as parent.
    HRESULT insert_child(std::size_t at, IUnknown* pUnk);
    // The position of a child in the list, or npos.
    std::size_t index_of(IUnknown* pUnk) const;
    // The parent's IRostel, when there is one.
    platform::ComPtr<IRostel> parent_node() const;
    // The document's IRostelDocument: S_FALSE without a document, E_FAIL when it is not one.
    HRESULT document_face(platform::ComPtr<IRostelDocument>& out) const;
    // The document's column face, null when it has none.
    platform::ComPtr<IRostelColumn> document_columns() const;
    // Releases every child (and, with release_objects, their embedded objects).
    void drop_children(bool release_objects);
    // Makes the storage of the embedded object when it does not exist yet.
    HRESULT ensure_storage();
    // The item stream parts after the flags.
    HRESULT load_object_image(IStream* pStm, std::uint32_t flags, bool& ended);
    HRESULT save_object_image(IStream* pStm);

    Text name_;
    Text url_;
    SHORT auto_activate_ = 0;
    LONG show_children_ = 1;
    SHORT edit_mode_ = 2;
    Text ext_json_;
    std::vector<platform::ComPtr<IUnknown>> children_;
    platform::ComPtr<IUnknown> parent_;
    IUnknown* document_ = nullptr;  // see the class comment
    platform::ComPtr<IUnknown> attached_;
    std::size_t cursor_ = 0;  // of the children enumerator

    // The embedded object and its storage.
    platform::ComPtr<IOleObject> object_;
    MemoryStorage storage_;
    platform::ComPtr<IViewObject2> view_;
    DWORD advise_cookie_ = 0;
    bool moniker_assigned_ = false;
};

}  // namespace rostelstore
