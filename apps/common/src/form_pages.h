#pragma once
// The pages of a project as its print form draws them, through a form view control made for the
// purpose (whole pages, whatever a pane's control is set to) and let go again. Each page is drawn
// with the project's current page set to it, as the print job draws it, and the project's current
// page is given back afterwards.
#include <memory>

#include "signed_json_pdf.h"
#include "tablon_faces.h"

namespace apps_common {

// Null when the project has no print form or no form view control can be made. A form has one
// view that its embedded objects open in: `showing`, the control of a pane that shows this
// project, gets that role back when the pages are done.
std::unique_ptr<ProjectPages> FormControlPages(IUnknown* project, ITablonView* showing = nullptr);

}  // namespace apps_common
