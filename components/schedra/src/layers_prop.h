#pragma once
// CProjLayersProp (coclass ProjLayersProp, "レイヤ"): the layer list page of a project document.
// It lists the document's layers (each with its lock image and colour square), makes the picked
// one current at once, creates, copies, copies and switches to, and deletes layers, copies the
// current layer's display settings to every layer, opens the colour frame over the current
// layer, and edits the current layer's name (at once, while typing) and display settings (at
// Apply), with samples and a preview drawn by the suite's draw helper.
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

class CProjLayersProp final : public NetPropPage<CProjLayersProp> {
public:
    static constexpr const CLSID& kClassId = CLSID_ProjLayersProp;

    // Control ids of the page's template.
    static constexpr int kLayers = 1025, kNumber = 1032, kName = 1031, kShown = 1165, kActualLine = 1204;
    static constexpr int kStyles = 1041, kTextStyles = 1042, kHolidays = 1179, kDateFormats = 1044;
    static constexpr int kOffset = 1030, kArrows = 1045, kPreview = 1043, kEdit = 1178;
    // The toolbar's commands.
    static constexpr int kNew = 1002, kCopy = 1003, kCopySwitch = 1004, kDelete = 1005, kAlign = 1006,
                         kColors = 1028;
    static constexpr int kLayerItemHeight = 18;

    CProjLayersProp();
    ~CProjLayersProp() override;

    IProjLayer* current_layer() const noexcept { return layer_.get(); }
    SHORT layer_index() const noexcept { return index_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    HRESULT OnApply() override;

private:
    void create_tools();
    void refill_layers();
    void refresh();
    void update_tools();
    void repaint(int id);
    void read_current_from_document();
    void layer_selected();
    void new_layer();
    void copy_layer(bool switch_to_copy);
    void delete_layer();
    void align_layers();
    void edit_colors();
    void draw_layer_item(const DRAWITEMSTRUCT& dis);
    void draw_sample(int id, const DRAWITEMSTRUCT& dis);
    bool select_attribute(SHORT style);

    HWND toolbar_ = nullptr;
    platform::ComPtr<IPlanwork> document_;
    platform::ComPtr<IVeltaSystem> system_;
    platform::ComPtr<IProjLayers> layers_;
    platform::ComPtr<IProjLayer> layer_;
    platform::ComPtr<IVeltaDrawAttr> draw_attr_;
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
    HBITMAP locks_ = nullptr;
    HIMAGELIST tool_images_ = nullptr;
    platform::ComPtr<IVeltaDrawHelper> helper_;
};

}  // namespace schedra
