#pragma once
// The library's own texts: the activity text and the duration labels of the setting samples.
namespace penline::strings {

inline constexpr char16_t kSampleText[] = u"文字";
// Duration labels by format code 0..6; any other code shows a blank.
inline constexpr const char16_t* kDurationLabels[] = {u"所/実/暦", u"所/実", u"所/暦", u"実/暦",
                                                      u"所要",     u"実働",  u"暦日"};
inline constexpr char16_t kDurationBlank[] = u" ";

}  // namespace penline::strings

namespace penline::strings {

// The pages of the line and box attributes.
inline constexpr char16_t kDrawTitle[] = u"描画";
inline constexpr char16_t kLineDoc[] = u"線";
inline constexpr char16_t kRectDoc[] = u"矩形";
inline constexpr char16_t kLineGroup[] = u"線";
inline constexpr char16_t kFrameGroup[] = u"枠線";
inline constexpr char16_t kStyleLabel[] = u"線種";
inline constexpr char16_t kWidthLabel[] = u"線幅";
inline constexpr char16_t kColorLabel[] = u"線色";
inline constexpr char16_t kFillGroup[] = u"塗潰し";
inline constexpr char16_t kFillSolid[] = u"塗潰し（単一色）";
inline constexpr char16_t kFillGradient[] = u"グラデーション";
inline constexpr char16_t kFillHatch[] = u"ハッチング";
inline constexpr char16_t kFillNone[] = u"なし（透明）";
inline constexpr char16_t kShadow[] = u"影";
inline constexpr char16_t kShadowSize[] = u"影の大きさ";
inline constexpr char16_t kHorizontal[] = u"横";
inline constexpr char16_t kVertical[] = u"縦";
inline constexpr const char16_t* kStyleNames[] = {u"実線", u"点線", u"一点鎖線", u"二重線", u"波線", u"太線"};
inline constexpr const char16_t* kExStyleNames[] = {u"実線", u"破線", u"点線", u"一点鎖線", u"二点鎖線", u"なし"};
inline constexpr const char16_t* kWidthNames[] = {u"0.1mm", u"0.2mm", u"0.3mm", u"0.5mm", u"0.7mm",
                                                  u"1.0mm", u"1.2mm", u"1.5mm", u"2.0mm", u"3.0mm"};
inline constexpr char16_t kOffsetCaption[] = u"Velta-X";
inline constexpr char16_t kOffsetXOutOfRange[] =
    u"影の<横> オフセット値が範囲を超えたため\n自動的に修正されます(-10～10)";
inline constexpr char16_t kOffsetYOutOfRange[] =
    u"影の<縦> オフセット値が範囲を超えたため\n自動的に修正されます(-10～10)";

// The older pages.
inline constexpr char16_t kPenListTitle[] = u"線種";
inline constexpr char16_t kRectTitle[] = u"矩形";
inline constexpr char16_t kPenListPrompt[] = u"線種リストの中からひとつ選択してください。";
inline constexpr char16_t kHatchCheck[] = u"塗潰し";

}  // namespace penline::strings
