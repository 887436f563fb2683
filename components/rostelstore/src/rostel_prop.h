#pragma once
// CRostelProp (coclass RostelProp): the property page of an item. It edits the item's name,
// hyperlink and activation, and its toolbar walks and edits the item's document (new item,
// delete, show or hide children, up, down, previous, next), following the document's Edit item.
// A second page object may be the host's browser pane, whose address "カレント" takes and to which
// "移動" navigates.
#include <platform/com/com_ptr.h>
#include <platform/ui/propertypage.h>

#include "prop_images.h"

#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <rostelstore/iwebview.h>

namespace rostelstore {

class CRostelProp : public platform::ui::PropertyPageImpl<CRostelProp> {
public:
    static constexpr const CLSID& kClassId = CLSID_RostelProp;

    static constexpr int kToolbar = 1000;
    static constexpr int kObject = 1001;
    static constexpr int kPosition = 1002;
    static constexpr int kCurrent = 1003;
    static constexpr int kGo = 1004;
    static constexpr int kObjectName = 1005;
    static constexpr int kClear = 1006;
    static constexpr int kActivate = 1009;
    static constexpr int kName = 1029;
    static constexpr int kLink = 1030;
    static constexpr int kNew = 2002;
    static constexpr int kDelete = 2003;
    static constexpr int kChildren = 2004;
    static constexpr int kUp = 2005;
    static constexpr int kDown = 2006;
    static constexpr int kPrev = 2007;
    static constexpr int kNext = 2008;

    CRostelProp();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    void OnScroll(UINT msg, WORD code, int pos, HWND control) override;
    HRESULT OnApply() override;
    void OnObjectsChanged() override;
    void OnDestroy() override;

private:
    // Takes the item, its document and the browser from the page objects.
    void take_objects();
    void fill();
    void update_buttons();
    // The document's Edit item becomes the page's item, and the page fills from it.
    void retarget();
    void tool_enable(int command, bool on);
    void tool_indeterminate(int command, bool on);
    // Applies pending edits before the tree moves or changes.
    void apply_first();
    void changed();
    bool has_children() const;
    bool is_root() const;

    void new_item();
    void delete_item();
    void toggle_children();
    void move_up();
    void move_down();
    void move_prev_next(bool next);
    void take_current_address();
    void go_to_link();
    void scroll(WORD code, int pos);

    platform::ComPtr<IRostel> item_;
    platform::ComPtr<IRostelDocument> doc_;
    platform::ComPtr<IRostelWebView> browser_;
    SHORT edit_mode_ = 0;
    bool root_ = false;
    bool filling_ = false;
    ImageListOwner images_;  // the toolbar's, which does not own them
};

}  // namespace rostelstore
