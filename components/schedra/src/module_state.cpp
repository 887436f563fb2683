#include "module_state.h"

#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/ui/clipboard.h>

namespace schedra {

namespace {

void set_up(ModuleState* s)
{
    s->btn_shadow_pen.reset(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
    s->btn_highlight_pen.reset(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)));
    s->cf_velta2000 = RegisterClipboardFormat(u"Velta2000.Document.1");
    s->cf_veltax64 = RegisterClipboardFormat(u"VeltaX64.Document.1");
    // The standard OLE formats, registered so that every program agrees on their numbers.
    RegisterClipboardFormat(u"Embedded Object");
    RegisterClipboardFormat(u"Embed Source");
    RegisterClipboardFormat(u"Object Descriptor");
}

}  // namespace

ModuleState& module_state()
{
    // The pens are deleted when the library is unloaded.
    static ModuleState state;
    static const bool ready = (set_up(&state), true);
    (void)ready;
    return state;
}

}  // namespace schedra
