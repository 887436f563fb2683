#include "revertix_strings.h"

namespace revertix::strings {

std::u16string_view CommandName(short)
{
    return {};
}

}  // namespace revertix::strings
