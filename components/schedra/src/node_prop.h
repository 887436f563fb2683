#pragma once
// CNodeProp (coclass NodeProp): the first page of a node's property frame. It edits the node's
// note, or instead a display of the node's date in a chosen format, the node's shape and where
// its text stands, the flags on its toolbar (vertical text, fixed, start node, event), its URL,
// and which item tree offers ready-made notes (the "補助項目" menu, which changes the
// document's current sub-item master at once; the node's frame puts it back on Cancel).
#include <platform/com/com_ptr.h>
#include <platform/ui/imagelist.h>

#include <penline/iveltadrawhelper.h>
#include <schedra/ids.h>
#include <schedra/iprojnode.h>
#include <string>

#include "net_prop_page.h"

namespace schedra {

class CNodeProp final : public NetPropPage<CNodeProp> {
public:
    static constexpr const CLSID& kClassId = CLSID_NodeProp;

    // Control ids of the page's template.
    static constexpr int kNote = 1036;
    static constexpr int kDate = 154;
    static constexpr int kDateDisplay = 1153;
    static constexpr int kDateFormat = 1049;
    static constexpr int kSample = 226;
    static constexpr int kShape = 101;
    static constexpr int kUrl = 1050;
    static constexpr int kCurrent = 1191;
    // The placement radios, top row first: 109 118 111 / 112 113 114 / 115 116 117.
    static constexpr int kFirstPlacement = 109, kLastPlacement = 118;
    // The toolbar's commands (also hidden buttons of the template).
    static constexpr int kVertical = 1037, kFixed = 156, kStartNode = 1076, kEvent = 1202, kHeading = 1166;
    static constexpr int kShapes = 11;
    static constexpr int kTextLimit = 4096;

    // The radio of a placement (0 for a placement no radio stands for) and the placement of a radio.
    static int placement_radio(int placement);
    static int radio_placement(int radio);

    CNodeProp();
    ~CNodeProp() override;

    IUnknown* heading_source() const noexcept { return heading_source_.get(); }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    void OnDestroy() override;
    HRESULT OnApply() override;

private:
    struct PageDate {
        DATE value = 0;
        bool valid = false;
    };

    void read_node();
    void choose_heading_source();
    void create_tools();
    void show_date();
    void refresh_sample();
    void select_shape(SHORT shape);
    bool tool_checked(int command) const;
    void check_tool(int command, bool on);
    void toggle_event();
    void toggle_date_display();
    void note_edited();
    void show_heading_menu(const RECT& button);
    void heading_chosen(int command);

    platform::ComPtr<IUnknown> browser_;
    platform::ComPtr<IProjNode> node_;
    platform::ComPtr<IUnknown> heading_source_;
    PageDate date_;
    LONG fixed_ = 0;
    LONG event_ = 0;
    LONG event_allowed_ = 1;
    std::u16string note_;
    std::u16string date_format_;
    SHORT shape_ = 0;
    SHORT placement_ = 8;
    LONG vertical_ = 0;
    std::u16string url_;
    bool date_display_ = false;
    bool start_node_ = false;
    HWND toolbar_ = nullptr;
    HIMAGELIST tool_images_ = nullptr;
    HIMAGELIST note_images_ = nullptr;
    platform::ComPtr<IVeltaDrawHelper> helper_;
};

}  // namespace schedra
