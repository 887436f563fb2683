// The classes of the meta-form library and its server entry points.
#include <platform/com/module.h>

#include <span>

#include "meta_form.h"

namespace {

using platform::ClassEntry;

// The meta form joins the table together with the print-form document's real form: registered
// alone, new projects would build their forms on the editor's stand-in. Until then its users
// create it from this library directly.
constexpr std::span<const ClassEntry> kClasses{};

}  // namespace

PLATFORM_COM_SERVER(kClasses)
