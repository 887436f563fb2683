/*
 * Supplies the main frame's shell helper from a replaceable source held in one static slot, or,
 * while that slot is empty, by creating the registered class in-process. An installed source's
 * answer is final, even when null.
 */
#include "shell_helper_source.h"

#include <platform/com/runtime.h>

namespace veltax {

namespace {

ShellHelperSource& shell_helper_source()
{
    static ShellHelperSource source;
    return source;
}

}  // namespace

platform::ComPtr<IUnknown> CreateShellHelper()
{
    if (const ShellHelperSource& source = shell_helper_source()) return source();
    platform::ComPtr<IUnknown> helper;
    if (FAILED(CoCreateInstance(CLSID_SLMShelHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, helper.put_void())))
        return {};
    return helper;
}

ShellHelperSource SetShellHelperSource(ShellHelperSource source)
{
    ShellHelperSource before = std::move(shell_helper_source());
    shell_helper_source() = std::move(source);
    return before;
}

}  // namespace veltax
