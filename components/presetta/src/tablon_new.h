#pragma once
// CTablonNew (TablonNew): the print-form page of a new project: the paper (one of the printer
// service's logical papers, or a size typed in millimetres for its last, user-defined paper), the
// form view's display options and the four guide lines of the form defaults. The page creates its
// own printer service and draw helper; without a printer service it offers no papers and no size.
#include <platform/com/com_ptr.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/propertypage.h>

#include <memory>
#include <penline/iveltadrawhelper.h>
#include <presetta/ispooleryservice.h>
#include <presetta/iveltasystem.h>
#include <string>
#include <tablonpreset/itablonsystem.h>
#include <type_traits>

namespace presetta {

class CTablonNew : public platform::ui::PropertyPageImpl<CTablonNew> {
public:
    // Control ids of dialog 112.
    static constexpr int kSystemForms = 231;
    static constexpr int kCustomForms = 233;
    static constexpr int kCustomButton = 1062;
    static constexpr int kPapers = 208;
    static constexpr int kWidth = 241;
    static constexpr int kHeight = 210;
    static constexpr int kWhole = 201;
    static constexpr int kGrid = 202;
    static constexpr int kMargins = 205;
    static constexpr int kCentre = 203;
    static constexpr int kMouse = 204;
    static constexpr int kSplit = 206;
    static constexpr int kLineKinds = 1040;
    // Sizes the page accepts, in millimetres.
    static constexpr int kLeastSize = 10;
    static constexpr int kMostSize = 3200;

    CTablonNew();

    SHORT current_paper() const { return current_paper_; }
    SHORT last_paper() const { return last_paper_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    HRESULT OnApply() override;
    void OnDestroy() override;

private:
    struct ImageListDeleter {
        void operator()(std::remove_pointer_t<HIMAGELIST>* list) const { ImageList_Destroy(list); }
    };

    HWND papers() const { return GetDlgItem(kPapers); }
    void empty_papers();
    void fill_papers();
    // Selects the current paper's item (else the first), collapsed and scrolled to the top.
    void select_current_paper();
    void update_controls();
    void paper_chosen(LPARAM number, LRESULT& result);
    void show_guide_line(int row);
    void draw_guide_line(HDC dc, RECT rc, int row);
    // The typed size in millimetres, corrected into the accepted range with a message.
    int checked_size(int id, std::u16string_view caption);

    platform::ComPtr<IVeltaSystem> system_;
    platform::ComPtr<ITablonSystem> tablon_;
    platform::ComPtr<ISpooleryService> spooler_;
    platform::ComPtr<IVeltaDrawHelper> helper_;
    std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ImageListDeleter> images_;
    LONG custom_form_ = 0;
    std::u16string form_data_source_;
    std::u16string form_master_name_;
    SHORT current_paper_ = -1;
    SHORT last_paper_ = -1;
    int selected_line_ = -1;
    bool building_ = false;
};

}  // namespace presetta
