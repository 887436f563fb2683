#pragma once
// The two pages of the resource frame. CRDOMList (RDOMList) lists the resources of its object's
// document and adds, edits and deletes them through the resource dialog; its Apply tells every
// list control among its objects to rebuild its items. CRDOMProp (RDOMProp) shows the
// document's comment.
#include <platform/com/com_ptr.h>
#include <platform/ui/propertypage.h>
#include <platform/xml/dom.h>

#include <vector>

namespace glossar {

class CRDOMList : public platform::ui::PropertyPageImpl<CRDOMList> {
public:
    static constexpr int kList = 202;
    static constexpr int kAdd = 210;
    static constexpr int kDelete = 211;
    static constexpr int kMaster = 212;

    CRDOMList();

    IXMLDOMDocument* document() const { return document_.get(); }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    HRESULT OnApply() override;
    void OnDestroy() override;

private:
    void fill();
    int row_of(IXMLDOMNode* node) const;
    platform::ComPtr<IXMLDOMNode> current() const;
    void edit_selected();
    void add_resource();
    void delete_selected();

    platform::ComPtr<IXMLDOMDocument> document_;
    std::vector<platform::ComPtr<IXMLDOMNode>> rows_;  // the node of each row, in row order
    platform::ComPtr<IXMLDOMNode> selected_;
};

class CRDOMProp : public platform::ui::PropertyPageImpl<CRDOMProp> {
public:
    static constexpr int kName = 201;
    static constexpr int kComment = 202;

    CRDOMProp();

protected:
    BOOL OnInitDialog() override;
    HRESULT OnApply() override { return S_OK; }
};

}  // namespace glossar
