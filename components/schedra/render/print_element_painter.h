#pragma once
// The painters of nodes, comments and the progress line of a layer on a printed sheet.
#include <platform/storage/font.h>

#include <string>

#include "form_draw_state.h"

struct IQRect2;

namespace schedra {

// The box attribute an element is drawn with: its own, else the first of the drawing
// attributes (of the system object when the document has none). `have_any` tells whether
// either kind of attributes was there at all.
platform::ComPtr<IQRect2> BoxAttributeOf(IUnknown* own, IUnknown* doc, bool& have_any);

class PrintElementPainter : public ElementPainter {
public:
    explicit PrintElementPainter(const FormDrawState& state) : state_(state) {}
    void PaintNode(HDC dc, IProjNode* node, const RECT& clip) override;
    void PaintActivity(HDC dc, IProjAct* act, const RECT& clip, bool is_current_layer, COLORREF layer_color, int mode,
                       bool show_holiday) override;
    void PaintComment(HDC dc, IUnknown* comment, const RECT& clip) override;
    void PaintProgressLine(HDC dc, IProjLayer* layer, const RECT& clip) override;

    // The helper's node offsets for an activity: none at a half node it starts from on its own
    // row, and neither offset nor arrowhead at a half node it ends at.
    void ApplyNodeOffsets(IProjAct* act);

private:
    SIZE text_size(HDC dc, const std::u16string& text, IFontDisp* font) const;
    // Moves a label back onto the chart when the document relocates labels.
    void clamp_label(RECT& box, const RECT& clip, bool relocate) const;
    // The node's name beside it, or in a leader box when the label has been moved away.
    void paint_node_label(HDC dc, IProjNode* node, POINT p, int radius, IProjLayer* layer, const RECT& clip);

    const FormDrawState& state_;
};

}  // namespace schedra
