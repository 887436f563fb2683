#pragma once
// Rebuilding a time scale's holiday tables for a view.
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>

#include <chronoruler/iqtimescale.h>

namespace chronoruler {

// The holiday tables are derived from the masters: rebuilding them for the display changes
// nothing a save would write, so a time scale that had no unsaved changes keeps having none.
// The rebuild itself marks the scale changed, and every view that refreshes on a document notice
// (the network, the outline pane) would otherwise make a just-saved project modified again.
inline HRESULT RebuildHolidaysKeepingSavedState(IQTimeScale* scale)
{
    if (!scale) return E_POINTER;
    platform::ComPtr<IPersistStreamInit> persist;
    scale->QueryInterface(IID_IPersistStreamInit, persist.put_void());
    const bool was_clean = persist && persist->IsDirty() == S_FALSE;
    const HRESULT hr = scale->_updateHoliday();
    // With nothing unsaved, clearing the marks is all InitNew does to a time scale and its masters.
    if (was_clean) persist->InitNew();
    return hr;
}

}  // namespace chronoruler
