#pragma once
// The library's own texts (its string resources): the messages of the registry readers.
#include <string>
#include <string_view>

namespace tablonpreset::strings {

// "%s" stands for the value name, "%lu" for the size.
inline constexpr std::u16string_view kBinaryValueUnreadable = u"バイナリｰ値<%s><size=%lu>が取得できません";  // 163
inline constexpr std::u16string_view kDwordValueUnreadable = u"ダブルバイト値<%s>が取得できません";          // 164
inline constexpr std::u16string_view kIntegerValueUnreadable = u"整数値<%s>が取得できません";                // 165

// The names of the guide lines on the defaults page, by their place.
inline constexpr std::u16string_view kLineNames[4] = {u"グリッド線", u"余白線", u"中央線", u"分割線"};

// The pattern with "%s" and "%lu" replaced (each at most once); only the library's own patterns.
std::u16string format_message(std::u16string_view pattern, std::u16string_view name, unsigned long size = 0);

// Shows a message with an OK button over the active window.
void show_message(std::u16string_view text);

}  // namespace tablonpreset::strings
