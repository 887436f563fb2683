#pragma once
// Making the pens and brushes an attribute hands out, and the cache that owns them.
#include <platform/gdi/api.h>

#include <array>
#include <memory>

#include "pen_spec.h"

namespace penline {

// The colour of an OLE_COLOR as drawn: system colours resolved; black when it cannot be.
COLORREF resolve_color(OLE_COLOR color);
// The same for the JSON forms, which write r, g and b 0 for an unknown colour.
inline COLORREF json_color(OLE_COLOR color)
{
    return resolve_color(color);
}

// The pen described, in the colour; the stock black pen when it cannot be made.
HPEN make_pen(const PenSpec& spec, COLORREF color);
// The brush described, in the colour: null for BrushKind::None, the stock light-grey brush when
// it cannot be made.
HBRUSH make_brush(const BrushSpec& spec, COLORREF color);
// Deletes a pen or brush made above (stock objects are left alone).
void delete_gdi_object(HGDIOBJ object);

// The pens of one line: a normal pen and three hide pens per mode (screen, print). The hide-pen
// arrays exist only once a hide pen of their mode was asked for.
class PenCache {
public:
    PenCache() = default;
    PenCache(const PenCache&) = delete;
    PenCache& operator=(const PenCache&) = delete;
    ~PenCache() { clear(); }

    HPEN& normal(bool print) { return normal_[print ? 1 : 0]; }
    HPEN& hide(bool print, int type);
    bool has_hide_array(bool print) const { return hide_[print ? 1 : 0] != nullptr; }
    bool empty() const { return !normal_[0] && !normal_[1] && !hide_[0] && !hide_[1]; }
    void clear();

private:
    std::array<HPEN, 2> normal_{};
    std::array<std::unique_ptr<std::array<HPEN, 3>>, 2> hide_{};
};

}  // namespace penline
