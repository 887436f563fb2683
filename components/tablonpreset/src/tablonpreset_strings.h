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

// The defaults page.
inline constexpr std::u16string_view kPageTitle = u"印刷書式";  // 105, and the document string 103
inline constexpr std::u16string_view kPageHelp =
    u"デフォルトの用紙サイズを選択できます。また、表示したい項目を下記のボタンから選択してください。右のリストを選択し"
    u"、それぞれの線の表現方法を設定してください。";
inline constexpr std::u16string_view kWidthLabel = u"横：";
inline constexpr std::u16string_view kHeightLabel = u"縦：";
inline constexpr std::u16string_view kMillimetres = u"(mm)";
inline constexpr std::u16string_view kDisplayGroup = u"表示：";
inline constexpr std::u16string_view kWholePage = u"全体";
inline constexpr std::u16string_view kGrid = u"グリッド";
inline constexpr std::u16string_view kMarginLines = u"余白線";
inline constexpr std::u16string_view kCentreLines = u"中央線";
inline constexpr std::u16string_view kMousePosition = u"マウス座標";
inline constexpr std::u16string_view kSplitPrinting = u"分割印刷";
// A paper the printer service names with an empty text.
inline constexpr std::u16string_view kUnnamedPaper = u"<null>";
inline constexpr std::u16string_view kWidthCaption = u"印刷書式の幅";
inline constexpr std::u16string_view kHeightCaption = u"印刷書式の高さ";
inline constexpr std::u16string_view kSizeBelowLimit = u"サイズが下限以下です\n10mmに設定します";
inline constexpr std::u16string_view kSizeAboveLimit = u"サイズが上限以上です\n3,200mmに設定します";

// The pattern with "%s" and "%lu" replaced (each at most once); only the library's own patterns.
std::u16string format_message(std::u16string_view pattern, std::u16string_view name, unsigned long size = 0);

// Shows a message with an OK button over the active window.
void show_message(std::u16string_view text);

}  // namespace tablonpreset::strings
