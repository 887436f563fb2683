#pragma once
// The pages of the line and box attributes: QLine2Prop edits a line's style and width,
// QRect2Prop its box's frame line, fill and shadow. Their list entries are owner-drawn with
// samples from the page's own drawing object.
#include <platform/com/com_ptr.h>
#include <platform/ui/propertypage.h>

#include <penline/penline.h>

namespace penline {

// The width list: entry index to width in 0.1 mm (1 for an unknown index), and a width to its
// entry (-1: no entry shows it).
SHORT width_of_entry(int index);
int entry_of_width(int width);

template <typename Derived> class LineListsPage : public platform::ui::PropertyPageImpl<Derived> {
public:
    static constexpr int kStyle = 203, kWidth = 204, kColor = 205;

protected:
    using platform::ui::PropertyPageImpl<Derived>::PropertyPageImpl;
    ~LineListsPage() override = default;

    // Fills the three line lists and selects the line's style and width.
    void init_line_lists(IQLine2* line, bool ex_type);
    bool line_command(WORD id, WORD code);
    bool draw_line_item(int id, DRAWITEMSTRUCT* dis);
    // Writes the selected style and width through `put`.
    template <class Put> void apply_line(Put put) const;

    platform::ComPtr<IQLine2> line_;
    platform::ComPtr<IVeltaDrawHelper> helper_;
    bool ex_type_ = false;
};

class QLine2Prop final : public LineListsPage<QLine2Prop> {
public:
    QLine2Prop();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    HRESULT OnApply() override;
};

class QRect2Prop final : public LineListsPage<QRect2Prop> {
public:
    static constexpr int kSolid = 206, kGradient = 207, kHatch = 208, kNone = 209;
    static constexpr int kGradientList = 210, kHatchList = 211, kShadowCheck = 212;
    static constexpr int kOffsetX = 213, kSpinX = 214, kOffsetY = 215, kSpinY = 216;

    QRect2Prop();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnNotify(int id, NMHDR* nm, LRESULT& result) override;
    void OnScroll(UINT msg, WORD code, int pos, HWND control) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    HRESULT OnApply() override;

private:
    void choose_fill(int radio);
    void enable_offsets(bool on) const;
    void draw_swatch(int id, DRAWITEMSTRUCT* dis);
    // Reads an offset, clamps it to -10..10 and tells the user when it had to.
    SHORT read_offset(int edit, const char16_t* message) const;

    platform::ComPtr<IQRect2> box_;
};

}  // namespace penline
