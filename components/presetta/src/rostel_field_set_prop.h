#pragma once
// CRostelFieldSetProp (RostelFieldSetProp): the page of an item column set. It adds, removes and
// edits copies of the set's columns and writes them back at Apply, telling the project document
// (through its item heading object when there is one) which columns went and which came, so
// that the document keeps its item texts in step.
#include <platform/com/com_ptr.h>
#include <platform/ui/propertypage.h>

#include <presetta/irostelfieldset.h>
#include <utility>
#include <vector>

#include "planwork_faces.h"

namespace presetta {

class CRostelFieldSetProp : public platform::ui::PropertyPageImpl<CRostelFieldSetProp> {
public:
    static constexpr int kList = 201;
    static constexpr int kAdd = 203;
    static constexpr int kRemove = 204;
    static constexpr int kEdit = 205;
    static constexpr int kRowHeight = 30;

    CRostelFieldSetProp();

    // A shown page starts again from the set: changes not yet applied are dropped.
    HRESULT Show(UINT cmd) override;

    // The columns the page edits, in order (for tests).
    const std::vector<platform::ComPtr<IUnknown>>& working() const { return working_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    HRESULT OnApply() override;
    void OnDestroy() override;

private:
    void load_working();
    void fill_rows();
    void update_buttons();
    int selected_row() const;
    void select_row(int row);
    void add_column();
    void remove_column();
    void edit_column();
    void draw_row(const DRAWITEMSTRUCT& dis);

    platform::ComPtr<IRostelFieldSet> set_;
    platform::ComPtr<IProjItem> item_;
    platform::ComPtr<IPlanwork> document_;
    std::vector<platform::ComPtr<IUnknown>> working_;
    // (copy made at load, the set's own column).
    std::vector<std::pair<platform::ComPtr<IUnknown>, platform::ComPtr<IUnknown>>> origins_;
    SHORT highest_ = 0;
};

}  // namespace presetta
