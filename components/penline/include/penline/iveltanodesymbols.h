#pragma once
// IVeltaNodeSymbols: the drawing helper's node symbols for a whole run of nodes at once. A view
// draws hundreds of like symbols a paint, one after another with nothing drawn between them: the
// helper sets them with what they share done once. In-process only.
#include <platform/com/unknown.h>
#include <platform/gdi/types.h>

PLATFORM_INTERFACE(IVeltaNodeSymbols, IUnknown, "7D943677-B82E-411F-80F3-DF1B843A068F")
{
    // The symbols of `count` nodes, the style styles[i] at points[i], in display mode nDispMode:
    // the same pixels, and the pen left at the same place, as IVeltaDrawHelper::DrawNode called
    // for each in turn with the context's objects and the helper's settings as they stand.
    virtual HRESULT STDMETHODCALLTYPE DrawNodes(HDC hDC, ULONG count, const SHORT* styles, const POINT* points,
                                                SHORT nDispMode) = 0;
};
