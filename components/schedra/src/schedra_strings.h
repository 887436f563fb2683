#pragma once
// The library's user-visible texts.
#include <string_view>

namespace schedra::strings {

// Told when the paper was cut to its largest size.
inline constexpr std::u16string_view kPaperSizeLimited = u"用紙の最大サイズを超えたため\n用紙サイズが自動的に修正されました";
// A registry default that is there but cannot be read as a 32-bit value; %s is the value name.
inline constexpr std::u16string_view kIntegerValueUnreadable = u"整数値<%s>が取得できません";

}  // namespace schedra::strings
