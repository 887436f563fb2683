#pragma once
// CRostelFieldProp (RostelFieldProp): the page of one item column: its width, stepped with a
// spin between 4 and 30, and its number as the user counts (from 1).
#include <platform/com/com_ptr.h>
#include <platform/ui/propertypage.h>

#include <presetta/irostelfield.h>

namespace presetta {

class CRostelFieldProp : public platform::ui::PropertyPageImpl<CRostelFieldProp> {
public:
    static constexpr int kWidth = 241;
    static constexpr int kWidthSpin = 242;
    static constexpr int kNumber = 243;
    // The widths a column takes.
    static constexpr SHORT kMinWidth = 4;
    static constexpr SHORT kMaxWidth = 30;

    CRostelFieldProp();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    HRESULT OnApply() override;
    void OnDestroy() override;

private:
    platform::ComPtr<IRostelField> field_;
};

}  // namespace presetta
