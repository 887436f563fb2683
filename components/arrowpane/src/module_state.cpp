#include "module_state.h"

#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/ui/clipboard.h>
#include <platform/ui/menu.h>
#include <platform/ui/qt.h>
#include <platform/ui/window.h>

#include <QCursor>
#include <QGuiApplication>

#include <memory>
#include <utility>

#include "arrowpane_strings.h"

namespace arrowpane {

const std::array<WORD, kCursorCount> kCursorResources = {
    30981, 30980, 30987, 137, 138, 135,   136, 139, 185, 186, 187, 188, 189, 193, 190, 191,
    192,   195,   194,   0,   0,   30989, 205, 208, 209, 210, 211, 212, 213, 214, 215,
};

namespace {

// A plain pointer: the state goes only when the library stops, whatever order the static objects
// of the library are destroyed in.
ModuleState* g_module_state = nullptr;
int g_module_generation = 0;

// The picture of each cursor: the split cursors over the item area's separators, the pointing
// hand over texts and links, the sizing arrows over ends and edges, the move cross over objects.
Qt::CursorShape module_cursor_shape(int index)
{
    switch (index) {
    case 0:
        return Qt::SplitVCursor;
    case 1:
        return Qt::SplitHCursor;
    case 2:
        return Qt::PointingHandCursor;
    case 3:
    case 4:
    case 21:
        return Qt::SizeHorCursor;
    case 5:
    case 6:
        return Qt::SizeVerCursor;
    case 7:
    case 22:
        return Qt::SizeAllCursor;
    case 8:
    case 9:
    case 10:
        return Qt::CrossCursor;
    case 11:
    case 12:
        return Qt::SizeFDiagCursor;
    case 13:
    case 14:
        return Qt::SizeBDiagCursor;
    case 15:
    case 16:
    case 17:
    case 18:
        return Qt::OpenHandCursor;
    default:
        return Qt::DragMoveCursor;
    }
}

HCURSOR load_module_cursor(int index)
{
    // Cursors are pictures: without a GUI application (a registration run) none can be made and
    // the entries stay empty.
    if (!QGuiApplication::instance()) return nullptr;
    static bool registered = false;  // the pictures live as long as the process
    if (!registered) {
        for (int i = 0; i < kCursorCount; ++i)
            if (kCursorResources[i])
                platform::ui::register_cursor(kCursorResources[i], QCursor(module_cursor_shape(i)));
        registered = true;
    }
    static const char module_anchor = 0;
    return LoadCursor(&module_anchor, MAKEINTRESOURCEW(kCursorResources[index]));
}

}  // namespace

ModuleState& StartModule()
{
    if (g_module_state) return *g_module_state;
    auto state = std::make_unique<ModuleState>();
    state->generation = ++g_module_generation;
    // Entry 0 first, then 1, 2, 3 to 18, then 21 to 30; a cursor that fails stays empty.
    for (int i = 0; i < kCursorCount; ++i)
        if (!state->cursors[i] && kCursorResources[i]) state->cursors[i] = load_module_cursor(i);
    RegisterClipboardFormat(strings::kClipVelta2000);
    state->cf_veltax64 = RegisterClipboardFormat(strings::kClipVeltaX64);
    const COLORREF brush_colours[] = {GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW),
                                      GetSysColor(COLOR_BTNSHADOW),    GetSysColor(COLOR_BTNFACE),
                                      GetSysColor(COLOR_BTNFACE),      GetSysColor(COLOR_WINDOWTEXT),
                                      GetSysColor(COLOR_APPWORKSPACE), RGB(255, 192, 192)};
    for (std::size_t i = 0; i < state->brushes.size(); ++i)
        state->brushes[i].reset(CreateSolidBrush(brush_colours[i]));
    state->pens[0].reset(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE)));
    state->pens[1].reset(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
    state->pens[2].reset(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)));
    state->pens[3].reset(CreatePen(PS_SOLID, 2, RGB(0, 255, 0)));
    g_module_state = state.release();
    return *g_module_state;
}

void StopModule()
{
    delete std::exchange(g_module_state, nullptr);
}

ModuleState* CurrentModuleState()
{
    return g_module_state;
}

std::recursive_mutex& ViewLock()
{
    return StartModule().view_lock;
}

HACCEL CreateViewAccelerators()
{
    constexpr WORD kVkF6 = 0x75;
    const ACCEL entries[kViewAcceleratorCount] = {
        {FVIRTKEY | FSHIFT, VK_F1, 57669}, {FVIRTKEY | FCONTROL, 'C', 57634}, {FVIRTKEY | FCONTROL, VK_INSERT, 57634},
        {FVIRTKEY | FCONTROL, 'X', 57635}, {FVIRTKEY | FCONTROL, 'V', 57637}, {FVIRTKEY | FSHIFT, VK_INSERT, 57637},
        {FVIRTKEY, VK_F1, 57670},          {FVIRTKEY, VK_INSERT, 41001},      {FVIRTKEY, kVkF6, 57680},
        {FVIRTKEY | FSHIFT, kVkF6, 57681},
    };
    return CreateAcceleratorTable(entries, kViewAcceleratorCount);
}

}  // namespace arrowpane
