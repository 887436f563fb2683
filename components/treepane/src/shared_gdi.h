#pragma once
// The GDI objects the library's controls share: made with the first control, deleted with the
// last.
#include <platform/gdi/api.h>

namespace treepane {

struct SharedGdi {
    HPEN highlight = nullptr;  // 1 pixel, COLOR_BTNHIGHLIGHT
    HPEN shadow = nullptr;     // 1 pixel, COLOR_BTNSHADOW
    HBRUSH workspace = nullptr;  // COLOR_APPWORKSPACE
    HBRUSH face = nullptr;       // COLOR_BTNFACE

    static void acquire();
    static void release();
    static const SharedGdi& get();
};

}  // namespace treepane
