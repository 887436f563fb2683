#pragma once
// The library's own texts (its string resources): built-in names and the messages it shows.
#include <string>
#include <string_view>

namespace calrest::strings {

// Built-in default names of the two libraries.
inline constexpr std::u16string_view kYearDefaultName = u"国民の休日";
inline constexpr std::u16string_view kWeekDefaultName = u"週休なし";

// Registry read failures; "%s" stands for the value name, "%lu" for the expected size.
inline constexpr std::u16string_view kStringValueUnreadable = u"文字列値<%s>が取得できません";               // 162
inline constexpr std::u16string_view kBinaryValueUnreadable = u"バイナリｰ値<%s><size=%lu>が取得できません";  // 163
inline constexpr std::u16string_view kDwordValueUnreadable = u"ダブルバイト値<%s>が取得できません";          // 164

// The library file could not be read or written; "%s" stands for the path.
inline constexpr std::u16string_view kFileOpenFailed =
    u"ファイル<%s>を開けません。休日ライブラリのファイルではないか、壊れています。";
inline constexpr std::u16string_view kFileSaveFailed = u"ファイル<%s>に保存できません。";

// The pattern with "%s" and "%lu" replaced by the arguments given (each at most once). The
// patterns are the library's own; nothing from outside is used as a pattern.
std::u16string format_message(std::u16string_view pattern, std::u16string_view name, unsigned long size = 0);

// Shows a message with an OK button over the active window.
void show_message(std::u16string_view text);

}  // namespace calrest::strings
