#pragma once
// The document's drawing state for one drawing of the sheet into a form rectangle, and the
// painters of the network elements that the layer painter runs. Every size of a printed sheet
// derives from `unit`.
#include <platform/com/com_ptr.h>
#include <platform/gdi/types.h>

#include <penline/iveltadrawhelper.h>
#include <schedra/iprojact.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>

namespace schedra {

struct FormDrawState {
    platform::ComPtr<IVeltaDrawHelper> drawHelper;
    HFONT tempFont = nullptr;
    RECT rect{};
    LONG columnUnitWidth = 0;
    LONG rowUnitHeight = 0;
    LONG charWidth = 0;
    LONG chartRight = 0, chartBottom = 0;
    LONG rowHeaderWidth = 0;
    LONG columnHeaderHeight = 0;
    LONG columns = 0;
    LONG rows = 0;
    LONG unitPerPage = 0;
    LONG leftColumn = 0, rightColumn = 0;
    LONG topRow = 0, bottomRow = 0;
    LONG itemIndent = 0;
    SHORT unit = 1;
    SHORT barOffset = 3;
    SHORT nodeRadius = 0;
    SHORT page = 0;
    LONG barHeight1 = 0, barHeight2 = 0;
    SHORT dpi = 96;
    IUnknown* currentLayer = nullptr;  // the document's current layer, compared only
    bool showHoliday = true;           // the document's IsShowHoliday
};

// The painters of one layer's elements, in print geometry.
class ElementPainter {
public:
    virtual ~ElementPainter() = default;
    virtual void PaintNode(HDC dc, IProjNode* node, const RECT& clip) = 0;
    // mode 0: the full pass; 1: the holiday pass.
    virtual void PaintActivity(HDC dc, IProjAct* act, const RECT& clip, bool is_current_layer, COLORREF layer_color,
                               int mode, bool show_holiday) = 0;
    virtual void PaintComment(HDC dc, IUnknown* comment, const RECT& clip) = 0;
    virtual void PaintProgressLine(HDC dc, IProjLayer* layer, const RECT& clip) = 0;
};

}  // namespace schedra
