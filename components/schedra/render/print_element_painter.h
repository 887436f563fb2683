#pragma once
// The painters of nodes, comments and the progress line of a layer on a printed sheet.
#include "form_draw_state.h"

namespace schedra {

class PrintElementPainter : public ElementPainter {
public:
    explicit PrintElementPainter(const FormDrawState& state) : state_(state) {}
    void PaintNode(HDC dc, IProjNode* node, const RECT& clip) override;
    // The activity painter is joined here when it lands; until then activities draw nothing.
    void PaintActivity(HDC, IProjAct*, const RECT&, bool, COLORREF, int, bool) override {}
    void PaintComment(HDC dc, IUnknown* comment, const RECT& clip) override;
    void PaintProgressLine(HDC dc, IProjLayer* layer, const RECT& clip) override;

private:
    const FormDrawState& state_;
};

}  // namespace schedra
