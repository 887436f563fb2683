#pragma once
// The editor's printed pages: where the PDF rendering and the print preview take a project's
// pages from, and the print preview itself. Both draw the pages as the print job does, through
// the print-form view control.
#include <platform/com/unknown.h>
#include <platform/ui/types.h>

namespace veltax {

// Makes the project's pages come from the print-form pane's control while it shows that
// project (a control of their own otherwise).
void InstallProjectPagesSource();

// Shows the preview of the project's pages over `owner` until it is closed. Answers true when
// the user asked to print from it; false when it was closed, or when nothing draws the
// project's pages (nothing is shown then).
bool RunPrintPreview(IUnknown* project, HWND owner);

}  // namespace veltax
