#pragma once
// The pages of the older line and box attributes: a two-column owner-drawn list of the ten pen
// codes (list 201); the box page adds the fill check box 206.
#include <platform/com/com_ptr.h>
#include <platform/ui/propertypage.h>

#include <penline/penline.h>

namespace penline {

// The pen with which the pages draw a pen code (none for codes outside 0..9).
HPEN sample_pen_of_code(int code, COLORREF colour);

template <typename Derived, typename Attribute> class PenListPage : public platform::ui::PropertyPageImpl<Derived> {
public:
    static constexpr int kList = 201;

protected:
    using platform::ui::PropertyPageImpl<Derived>::PropertyPageImpl;

    BOOL OnInitDialog() override;
    bool OnCommand(WORD id, WORD code, HWND control) override;
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    bool OnMeasureItem(int id, MEASUREITEMSTRUCT* mis) override;
    HRESULT OnApply() override;

    platform::ComPtr<Attribute> attribute_;
    int current_ = -1;  // the list's selection as the drawing last saw it
};

class QLineProp final : public PenListPage<QLineProp, IQLine> {
public:
    QLineProp();
    static OLE_COLOR line_colour(IQLine* line);
};

class QRectProp final : public PenListPage<QRectProp, IQRect> {
public:
    static constexpr int kFill = 206;
    QRectProp();
    static OLE_COLOR line_colour(IQRect* box);
};

}  // namespace penline
