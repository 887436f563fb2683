#pragma once
// The activity as an item of its layer: the item-tree face (IRostel, with IEnumVARIANT over the
// item data the activity carries) and the item columns (IRostelColumn, the cell texts of the
// fourteen activity columns). Both are members of the activity that share its identity and
// reference count; the activity hands them out from its QueryInterface.
//
// The item data an activity carries is its embedded object when it has one, else its Sysquote
// object. Child operations act on that data's root item when it is an item document, else on
// its own IRostel face.
#include <chronoruler/iqtimescale.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/com/enum.h>

#include <rostelstore/irostel.h>
#include <rostelstore/irostelcolumn.h>
#include <schedra/iprojcelltexts.h>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace schedra {

class CProjAct;

// The item data of the activity: the embedded object, or else the Sysquote object (null when
// it has neither).
platform::ComPtr<IUnknown> ActItemData(const CProjAct& act);

class ActItemFace final : public platform::DispatchImpl<ActItemFace, IRostel>, public IEnumVARIANT {
public:
    explicit ActItemFace(CProjAct& owner) : owner_(owner) {}
    ActItemFace(const ActItemFace&) = delete;
    ActItemFace& operator=(const ActItemFace&) = delete;
    static std::span<const platform::DispMember> dispatch_table(const IRostel*);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IRostel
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

    // IEnumVARIANT: forwarded to the item data's enumerator.
    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
    HRESULT Skip(ULONG celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumVARIANT** ppEnum) override;

private:
    // The item child operations act on (null when there is none).
    platform::ComPtr<IRostel> target() const;
    // The layer's item face (null without a layer).
    platform::ComPtr<IRostel> layer_item() const;
    platform::ComPtr<IEnumVARIANT> data_enum() const;
    HRESULT sibling(SHORT index, IUnknown** pVal) const;
    platform::ComPtr<IUnknown> layer_list() const;

    CProjAct& owner_;
};

class ActColumnFace final : public IRostelColumn, public IProjCellTexts {
public:
    explicit ActColumnFace(CProjAct& owner) : owner_(owner) {}
    ActColumnFace(const ActColumnFace&) = delete;
    ActColumnFace& operator=(const ActColumnFace&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT get_Columns(SHORT* pVal) override;
    HRESULT GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth) override;
    HRESULT get_ColWidth(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ColWidth(SHORT nIndex, SHORT newVal) override;
    HRESULT get_ColFormat(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ColFormat(SHORT nIndex, SHORT newVal) override;
    HRESULT get_ColName(SHORT nIndex, BSTR* pVal) override;
    HRESULT put_ColName(SHORT nIndex, BSTR newVal) override;
    HRESULT get_IsColVisible(SHORT nIndex, LONG* pVal) override;
    HRESULT put_IsColVisible(SHORT nIndex, LONG newVal) override;
    HRESULT get_IsColPrint(SHORT nIndex, LONG* pVal) override;
    HRESULT put_IsColPrint(SHORT nIndex, LONG newVal) override;
    HRESULT ItemDown(SHORT nIndex) override;
    HRESULT ItemUp(SHORT nIndex) override;
    HRESULT ColumnUpdate() override;
    HRESULT get_ColID(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ColID(SHORT nIndex, SHORT newVal) override;
    SHORT FindIndex(SHORT nID) override;

    HRESULT GetCellTexts(const SHORT* indexes, LONG count, std::u16string* texts, BOOL* answered) override;
    HRESULT GetPassCellTexts(const SHORT* indexes, LONG count, std::u16string* texts, BOOL* answered,
                             IUnknown** pass) override;

    // The project's time scale, its unit and its factor, looked up once for the cells that read
    // them.
    struct CellScale {
        platform::ComPtr<IQTimeScale> scale;
        SHORT unit = 0;
        SHORT factor = 1;
        bool looked = false;
        void look_up(IUnknown* doc);
    };
    // The names of the item document's top rows, each asked of the document once.
    struct HeadingNames {
        bool looked = false;
        platform::ComPtr<IUnknown> root;    // the item document's root (null: none)
        platform::ComPtr<IRostel> parent;   // the root's item face (null: no rows)
        // The name of the row's item, nullopt when there is no item at the row.
        std::unordered_map<SHORT, std::optional<std::u16string>> names;
        void look_up(IUnknown* doc);
        const std::optional<std::u16string>& at(SHORT row);
    };
    // What the cells of the activities of one layer share: looked up once for a row, or once for
    // a whole pass over the layer's rows.
    struct CellShared {
        platform::ComPtr<IUnknown> layer;  // the layer the rest was looked up for
        bool started = false;
        platform::ComPtr<IUnknown> doc;
        platform::ComPtr<IRostelColumn> list_columns;
        // The column indexes of the last row and their identifiers.
        std::vector<SHORT> indexes, ids;
        CellScale scale;
        std::optional<std::u16string> layer_name;
        HeadingNames headings;
    };

    // The cell text of a column identifier; false for an identifier outside 0..13.
    bool cell_text(SHORT id, CellShared& shared, std::u16string& text) const;

private:
    // The column face of the item data (null when there is none).
    platform::ComPtr<IRostelColumn> data_columns() const;
    // Makes `shared` the one of the activity's layer: kept when it already is, else started
    // afresh with the activity's project (null outside one) and the column face of its layer
    // list, through which column indexes become identifiers (null without one).
    void share(CellShared& shared) const;
    // The texts of a row of cells through what the rows share.
    void row_texts(const SHORT* indexes, LONG count, std::u16string* texts, BOOL* answered, CellShared& shared) const;
    void heading_text(CellShared& shared, std::u16string& text) const;
    // The layer's column face (null without one).
    platform::ComPtr<IRostelColumn> layer_columns() const;

    CProjAct& owner_;
};

}  // namespace schedra
