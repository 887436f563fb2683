#pragma once
// CTablonSysProp (TablonSysProp): the "印刷書式" page of the form-editor defaults: the default
// paper (one of the printer service's logical papers, or a size typed in millimetres for its last,
// user-defined paper), the six display switches and the four guide lines with their samples. The
// page makes its own printer service and draw helper; without the service it lists no papers and
// loads neither switches nor sizes.
#include <platform/com/com_ptr.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/propertypage.h>

#include <memory>
#include <penline/iveltadrawhelper.h>
#include <presetta/ispooleryservice.h>
#include <string_view>
#include <tablonpreset/itablonsystem.h>
#include <type_traits>

namespace tablonpreset {

class CTablonSysProp : public platform::ui::PropertyPageImpl<CTablonSysProp> {
public:
    // Control ids of the page's dialog.
    static constexpr int kPapers = 208;
    static constexpr int kWidth = 209;
    static constexpr int kHeight = 210;
    static constexpr int kWhole = 201;
    static constexpr int kGrid = 202;
    static constexpr int kCentre = 203;
    static constexpr int kMouse = 204;
    static constexpr int kMargins = 205;
    static constexpr int kSplit = 206;
    static constexpr int kLines = 1040;
    // Sizes the page accepts, in millimetres.
    static constexpr int kLeastSize = 10;
    static constexpr int kMostSize = 3200;

    CTablonSysProp();

    SHORT current_paper() const { return current_paper_; }
    SHORT custom_paper() const { return custom_paper_; }
    SHORT chosen_line() const { return chosen_line_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    HRESULT OnApply() override;
    void OnDestroy() override;

private:
    struct ImageListDeleter {
        void operator()(std::remove_pointer_t<HIMAGELIST>* list) const { ImageList_Destroy(list); }
    };

    HWND papers() const { return GetDlgItem(kPapers); }
    // Lists the service's logical papers; the item of the current paper (else the first).
    HTREEITEM fill_papers();
    void update_size_edits();
    void paper_chosen(LPARAM index, LRESULT& result);
    void line_chosen();
    void draw_line_sample(HDC dc, RECT rc, int index);
    // The typed size in millimetres, corrected into the accepted range with a message.
    int checked_size(int id, std::u16string_view caption);

    platform::ComPtr<ITablonSystem> system_;
    platform::ComPtr<ISpooleryService> service_;
    platform::ComPtr<IVeltaDrawHelper> helper_;
    std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ImageListDeleter> images_;
    SHORT current_paper_ = -1;
    SHORT custom_paper_ = -1;
    SHORT chosen_line_ = -1;
    // Set while the page fills or selects in the paper tree itself.
    bool building_ = false;
};

}  // namespace tablonpreset
