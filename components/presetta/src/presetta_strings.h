#pragma once
// The library's own texts (its string resources): row kind names, display mode labels, the
// standard calendar's title and the messages it shows.
#include <array>
#include <string>
#include <string_view>

namespace presetta::strings {

// Names of the calendar row kinds 0-13, as the rows carry them.
inline constexpr std::array<std::u16string_view, 14> kRowKindNames = {
    u"年度", u"年",   u"月",     u"累積月",     u"旬",   u"週", u"累積週",
    u"日",   u"隔日", u"累積日", u"稼動累積日", u"曜日", u"時", u"分",
};

// Labels of the display modes 1-7 (index 0 is mode 1); the digits of the month modes are
// full-width.
inline constexpr std::array<std::u16string_view, 7> kDisplayModeLabels = {
    u"日", u"週", u"旬", u"月１", u"月２", u"時", u"分",
};

// Title of a calendar set that the defaults document gives no name.
inline constexpr std::u16string_view kStandardTitle = u"標準";

// Caption of the calendar display's property frame.
inline constexpr std::u16string_view kCalDisplayCaption = u"カレンダー表示";

// A registry value is missing; "%s" stands for the value name.
inline constexpr std::u16string_view kDwordValueUnreadable = u"ダブルバイト値<%s>が取得できません";

// A registry word is missing; "%s" stands for the value name.
inline constexpr std::u16string_view kIntValueUnreadable = u"整数値<%s>が取得できません";
// A registry image cannot be read; "%s" stands for the value name, "%lu" for its size.
inline constexpr std::u16string_view kBinaryValueUnreadable = u"バイナリｰ値<%s><size=%lu>が取得できません";

// A registry text cannot be read; "%s" stands for the value name.
inline constexpr std::u16string_view kTextValueUnreadable = u"文字列値<%s>が取得できません";
// The log file in the folder the defaults file names.
inline constexpr std::u16string_view kLogFileName = u"veltalog.xml";

// A drawing attribute stream of the beta edition, shown once per header read.
inline constexpr std::u16string_view kBetaFormatCaption = u"Velta-X";
inline constexpr std::u16string_view kBetaFormat = u"Velta2000SP8cベータ版のファイル形式です。\n正規版をご利用ください。";

// The item columns' property frames: captions and the labels of their colour and font
// properties (JSON alias lists).
inline constexpr std::u16string_view kFieldCaption = u"項目域";
inline constexpr std::u16string_view kFieldColorAliases =
    u"[{\"key\":\"TextColor\",\"alias\":\"項目名\"},{\"key\":\"LineColor\",\"alias\":\"段線\"},"
    u"{\"key\":\"Color\",\"alias\":\"区切線\"}]";
inline constexpr std::u16string_view kFieldFontAliases = u"[{\"key\":\"Font\",\"alias\":\"項目名\"}]";
inline constexpr std::u16string_view kFieldSetCaption = u"項目帯";
inline constexpr std::u16string_view kFieldSetColorAliases = u"[{\"key\":\"TextColor\",\"alias\":\"タイトル\"}]";
inline constexpr std::u16string_view kFieldSetFontAliases = u"[{\"key\":\"Font\",\"alias\":\"タイトル\"}]";

// The face of a new item column's font.
inline constexpr std::u16string_view kFieldFontFace = u"ＭＳ Ｐ明朝";

// The pattern with its "%s" replaced by the name. The patterns are the library's own; nothing
// from outside is used as a pattern.
std::u16string format_message(std::u16string_view pattern, std::u16string_view name);

// Shows a message with an OK button over the active window.
void show_message(std::u16string_view text);

}  // namespace presetta::strings
