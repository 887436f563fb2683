#pragma once
// The layer pages of a project document ("レイヤ"). The layer list page lists the document's
// layers (each with its lock image and colour square), makes the picked one current at once,
// creates, copies, copies and switches to, and deletes layers, copies the current layer's
// display settings to every layer, opens the colour frame over the current layer, and edits the
// current layer's name (at once, while typing) and display settings (at Apply), with samples and
// a preview drawn by the suite's draw helper.
#include <platform/com/com_ptr.h>
#include <platform/ui/imagelist.h>

#include <penline/iveltadrawhelper.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <schedra/ids.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <string>

#include "net_prop_page.h"

namespace schedra {

// The layer pages over one core: CProjLayersProp (coclass ProjLayersProp) is the layer list page
// with its colour command; CProjLayersProp2 (coclass ProjLayersProp2) is the document's layer
// page, which adds the choice of network or bar with its flags, the bar's width and end shapes,
// the layer's work line (作業線, its toolbar button in place of the colours), the reset of the
// layer's activities to its drawing (初期値) and the document's joint size.
template <typename Derived> class LayersPageCore : public NetPropPage<Derived> {
public:
    // Control ids of the pages' templates.
    static constexpr int kLayers = 1025, kNumber = 1032, kName = 1031, kShown = 1165, kActualLine = 1204;
    static constexpr int kStyles = 1041, kTextStyles = 1042, kHolidays = 1179, kDateFormats = 1044;
    static constexpr int kOffset = 1030, kArrows = 1045, kPreview = 1043, kEdit = 1178;
    static constexpr int kSlant = 228, kBarNet = 233, kWidth = 225, kLeftEnd = 226, kRightEnd = 227;
    static constexpr int kJointOn = 278, kJoint = 277, kJointSpin = 279;
    // The toolbar's commands.
    static constexpr int kNew = 1002, kCopy = 1003, kCopySwitch = 1004, kDelete = 1005, kAlign = 1006, kColors = 1028,
                         kWorkLine = 1028, kDefaults = 1029;
    static constexpr int kLayerItemHeight = 18;
    static constexpr SHORT kMaxJoint = 50, kMinJoint = 3;

    ~LayersPageCore() override;

    IProjLayer* current_layer() const noexcept { return layer_.get(); }
    SHORT layer_index() const noexcept { return index_; }

protected:
    LayersPageCore(bool extended);

    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    HRESULT OnApply() override;

private:
    using Base = NetPropPage<Derived>;

    void create_tools();
    void refill_layers();
    void refresh();
    void update_tools();
    void repaint(int id);
    void read_current_from_document();
    bool layer_selected();
    bool new_layer();
    bool copy_layer(bool switch_to_copy);
    bool delete_layer();
    bool align_layers();
    void edit_colors();
    void edit_work_line();
    void reset_to_defaults();
    void show_joint(bool on);
    void draw_layer_item(const DRAWITEMSTRUCT& dis);
    void draw_sample(int id, const DRAWITEMSTRUCT& dis);
    void draw_extended_sample(int id, const DRAWITEMSTRUCT& dis);
    bool select_attribute(SHORT style);
    void give_bar_settings();
    SHORT read_joint();

    const bool extended_;
    HWND toolbar_ = nullptr;
    platform::ComPtr<IPlanwork> document_;
    platform::ComPtr<IVeltaSystem> system_;
    platform::ComPtr<IProjLayers> layers_;
    platform::ComPtr<IProjLayer> layer_;
    platform::ComPtr<IVeltaDrawAttr> draw_attr_;
    platform::ComPtr<IUnknown> work_line_;
    SHORT activity_style_ = 0;
    SHORT text_style_ = 2;
    SHORT date_format_ = 7;
    SHORT arrow_type_ = 0;
    SHORT index_ = -1;
    std::u16string name_;
    std::u16string number_;
    SHORT offset_ = 0;
    LONG shown_ = 1;
    LONG locked_ = 0;
    SHORT holiday_style_ = 1;
    LONG actual_line_ = 1;
    LONG slant_ = 1;
    LONG bar_net_ = 0;
    SHORT bar_height_ = 50;
    SHORT bar_left_ = 0;
    SHORT bar_right_ = 0;
    SHORT joint_ = 0;
    LONG joint_on_ = 0;
    HBITMAP locks_ = nullptr;
    HIMAGELIST tool_images_ = nullptr;
    platform::ComPtr<IVeltaDrawHelper> helper_;
};

class CProjLayersProp final : public LayersPageCore<CProjLayersProp> {
public:
    static constexpr const CLSID& kClassId = CLSID_ProjLayersProp;
    CProjLayersProp() : LayersPageCore(false) {}
};

class CProjLayersProp2 final : public LayersPageCore<CProjLayersProp2> {
public:
    static constexpr const CLSID& kClassId = CLSID_ProjLayersProp2;
    CProjLayersProp2() : LayersPageCore(true) {}
};

}  // namespace schedra
