#pragma once
// The pages of a project as its print form draws them, through a form view control: the one a
// caller lends (the editor's print-form pane showing that project), or one made for the purpose
// and let go again. Each page is drawn with the project's current page set to it, as the print
// job draws it, and the project's current page is given back afterwards.
#include <memory>

#include "signed_json_pdf.h"
#include "tablon_faces.h"

namespace apps_common {

// Null when the project has no print form or no form view control can be made; a lent view
// that shows another project's form is not used.
std::unique_ptr<ProjectPages> FormControlPages(IUnknown* project, ITablonView* lent = nullptr);

}  // namespace apps_common
