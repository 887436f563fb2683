#pragma once
// The main frame's shell helper: the registered helper class, unless a test installed another
// source. The frame reaches it through its interface only.
#include <platform/com/com_ptr.h>
#include <platform/com/unknown.h>

#include <functional>
#include <shellmate/islmshelhelper.h>

namespace veltax {

// The main frame's answer when the page could not be filed.
inline constexpr char16_t kShelAddRefused[] =
    u"登録しようとしているサイトは\nセキュリティ上の問題で登録できませんでした";

// The main frame's answer when it has no shell helper to file a page with.
inline constexpr char16_t kShelModuleFailed[] = u"スカイルームモジュールに異常が発生しました";

// Null when none can be made (the favourites and searches features then stay empty).
platform::ComPtr<IUnknown> CreateShellHelper();
using ShellHelperSource = std::function<platform::ComPtr<IUnknown>()>;
// Answers the source it replaced; an empty source restores the registered class.
ShellHelperSource SetShellHelperSource(ShellHelperSource source);

}  // namespace veltax
