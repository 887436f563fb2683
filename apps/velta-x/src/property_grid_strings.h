#pragma once
// The texts of the property pane's own grid items.
namespace veltax::grid_text {

inline constexpr char16_t kOtherColors[] = u"その他の色";
inline constexpr char16_t kThemeColors[] = u"テーマ";
inline constexpr char16_t kOtherButton[] = u"その他...";
inline constexpr char16_t kDateFormat[] = u"%Y年%m月%d日";

}  // namespace veltax::grid_text
