#pragma once
// CVeltaSysNew (VeltaSysNew): the new-project page of the system defaults: how many blank item
// rows a new project starts with and whether it shows the activity-name button. Apply also puts
// the new project on the plain item master (no sub-masters, no activity template).
#include <platform/com/com_ptr.h>
#include <platform/ui/propertypage.h>

#include <presetta/iveltasystem.h>

namespace presetta {

class CVeltaSysNew : public platform::ui::PropertyPageImpl<CVeltaSysNew> {
public:
    // Control ids of dialog 113.
    static constexpr int kBlankRows = 231;
    static constexpr int kRowCount = 232;
    static constexpr int kActivityName = 265;
    // The most blank rows a new project can start with.
    static constexpr int kMostRows = 16000;

    CVeltaSysNew();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    HRESULT OnApply() override;
    void OnDestroy() override;

private:
    platform::ComPtr<IVeltaSystem> system_;
    // Copies of the system object's values, kept while the page is open.
    SHORT master_type_ = 1;
    SHORT activity_template_ = -1;
    SHORT blank_lines_ = 1;
    LONG item_combo_ = 1;
};

// The first of the objects that answers IVeltaSystem; null when none does.
platform::ComPtr<IVeltaSystem> first_system(const std::vector<platform::ComPtr<IUnknown>>& objects);

}  // namespace presetta
