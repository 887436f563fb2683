#pragma once
// CRDOMItem (RDOMItem) shows one pm:Resource element as an item with ten cells; CProgressItem
// (ProgressItem) one pm:Progress element with three. Both hold their node and their root (the
// list control, which answers IXMLDOMDocument); their item faces read the element each time,
// and their property puts change nothing: elements change through the resource dialog or the
// DOM.
#include <platform/com/com_ptr.h>
#include <platform/com/object.h>
#include <platform/xml/dom.h>

#include <glossar/irdom.h>
#include <memory>
#include <span>
#include <string>

#include "item_faces.h"

namespace glossar {

// The control's columns: title, alignment (0 left, 1 right, 2 centre) and first width.
struct ColumnSpec {
    std::u16string_view title;
    SHORT format;
    SHORT width;
};
inline constexpr ColumnSpec kResourceColumns[10] = {
    {u"番号", 1, 60}, {u"リソース名", 0, 150}, {u"単価", 1, 80}, {u"数量", 1, 60}, {u"単位", 2, 60},
    {u"原単位", 2, 60}, {u"金額", 1, 80},    {u"期間", 1, 40}, {u"日割", 2, 40}, {u"備考", 0, 100},
};

// The cell text of column n of a resource element; false for a column outside 0..9.
bool ResourceCellText(IXMLDOMNode* node, int column, std::u16string& out);

class CRDOMItem final
    : public platform::ComObject<CRDOMItem, platform::DispatchImpl<CRDOMItem, IRDOMItem>,
                                 ResourceItemFace<CRDOMItem>, ResourceColumnFace> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IRDOMItem*);
    using ResourceItemFace<CRDOMItem>::dispatch_table;

    // IRDOMItem
    HRESULT get_r_id(SHORT* pVal) override;
    HRESULT put_r_id(SHORT) override { return S_OK; }
    HRESULT get_r_name(BSTR* pVal) override;
    HRESULT put_r_name(BSTR) override { return S_OK; }
    HRESULT get_r_price(double* pVal) override;
    HRESULT put_r_price(double) override { return S_OK; }
    HRESULT get_r_volume(double* pVal) override;
    HRESULT put_r_volume(double) override { return S_OK; }
    HRESULT get_r_unit(BSTR* pVal) override;
    HRESULT put_r_unit(BSTR) override { return S_OK; }
    HRESULT get_r_baseunit(BSTR* pVal) override;
    HRESULT put_r_baseunit(BSTR) override { return S_OK; }
    HRESULT get_r_money(double* pVal) override;
    HRESULT put_r_money(double) override { return S_OK; }
    HRESULT get_r_term(SHORT* pVal) override;
    HRESULT put_r_term(SHORT) override { return S_OK; }
    HRESULT get_r_flag(LONG* pVal) override;
    HRESULT put_r_flag(LONG) override { return S_OK; }
    HRESULT get_r_comment(BSTR* pVal) override;
    HRESULT put_r_comment(BSTR) override { return S_OK; }
    HRESULT get_DOMNode(IUnknown** pVal) override;
    HRESULT put_DOMNode(IUnknown* newVal) override;
    HRESULT get_Root(IUnknown** pVal) override;
    HRESULT put_Root(IUnknown* newVal) override;

    // IRostel
    HRESULT get_Name(BSTR* pVal) override { return get_r_name(pVal); }
    HRESULT get_Parent(IUnknown** pVal) override;
    HRESULT put_Parent(IUnknown* newVal) override;
    HRESULT get_Count(SHORT* pVal) override;
    HRESULT get_ChildCount(SHORT* pVal) override { return get_Count(pVal); }
    HRESULT FindIndex(SHORT nIndex, IUnknown** ppUnk) override;
    HRESULT ShowProperty(HWND hWnd) override;
    HRESULT NotifyChanged(LONG lCHID) override;

    // IRostelColumn
    HRESULT get_Columns(SHORT* pVal) override;
    HRESULT GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth) override;
    HRESULT get_ColWidth(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ColWidth(SHORT nIndex, SHORT newVal) override;
    HRESULT get_ColFormat(SHORT nIndex, SHORT* pVal) override;
    HRESULT get_ColName(SHORT nIndex, BSTR* pVal) override;
    SHORT FindIndex(SHORT nID) override { return ResourceColumnFace::FindIndex(nID); }

    IXMLDOMNode* node() const { return node_.get(); }
    // The root held, or the owning list control while it lives; null without either.
    platform::ComPtr<IUnknown> root() const;
    void attach(IXMLDOMNode* node, IUnknown* root);
    // An item of a list control's own list: the control holds the item, so the item does not
    // hold the control (that would keep both alive); it reaches the control while `alive` says
    // the control still exists.
    void attach_owned(IXMLDOMNode* node, IUnknown* owner, std::shared_ptr<const bool> alive);
    // Over another node, with the same root as `other`.
    void attach_like(IXMLDOMNode* node, const CRDOMItem& other);

private:
    std::u16string text(std::u16string_view attribute) const;
    platform::ComPtr<IRostelColumn> root_columns() const;

    platform::ComPtr<IXMLDOMNode> node_;
    platform::ComPtr<IUnknown> root_;
    IUnknown* owner_ = nullptr;
    std::shared_ptr<const bool> owner_alive_;
};

class CProgressItem final
    : public platform::ComObject<CProgressItem, platform::DispatchImpl<CProgressItem, IProgressItem>,
                                 ResourceItemFace<CProgressItem>, ResourceColumnFace> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IProgressItem*);
    using ResourceItemFace<CProgressItem>::dispatch_table;

    // IProgressItem
    HRESULT get_DOMNode(IUnknown** pVal) override;
    HRESULT put_DOMNode(IUnknown* newVal) override;
    HRESULT get_Root(IUnknown** pVal) override;
    HRESULT put_Root(IUnknown* newVal) override;
    HRESULT get_p_id(SHORT* pVal) override;
    HRESULT put_p_id(SHORT) override { return S_OK; }
    HRESULT get_x_id(LONG* pVal) override;
    HRESULT put_x_id(LONG) override { return S_OK; }

    // IRostel
    HRESULT get_Name(BSTR* pVal) override;
    HRESULT get_Parent(IUnknown** pVal) override;
    HRESULT put_Parent(IUnknown* newVal) override;
    HRESULT get_Count(SHORT* pVal) override;
    HRESULT get_ChildCount(SHORT* pVal) override { return get_Count(pVal); }
    HRESULT FindIndex(SHORT nIndex, IUnknown** ppUnk) override;
    HRESULT ShowProperty(HWND) override { return S_FALSE; }
    HRESULT NotifyChanged(LONG lCHID) override;

    // IRostelColumn
    HRESULT get_Columns(SHORT* pVal) override;
    HRESULT GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth) override;
    HRESULT get_ColWidth(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ColWidth(SHORT, SHORT) override { return S_OK; }
    HRESULT get_ColFormat(SHORT nIndex, SHORT* pVal) override;
    HRESULT get_ColName(SHORT nIndex, BSTR* pVal) override;
    SHORT FindIndex(SHORT nID) override { return ResourceColumnFace::FindIndex(nID); }

    // The entry's ratio (-1 without a node).
    SHORT ratio() const;
    void attach(IXMLDOMNode* node, IUnknown* root);

private:
    platform::ComPtr<IXMLDOMNode> node_;
    platform::ComPtr<IUnknown> root_;
};

}  // namespace glossar
