#pragma once
// The texts of the property panes' own grid items.
namespace apps_common::grid_text {

inline constexpr char16_t kOtherColors[] = u"その他の色";
inline constexpr char16_t kThemeColors[] = u"テーマ";
inline constexpr char16_t kOtherButton[] = u"その他...";
inline constexpr char16_t kDateFormat[] = u"%Y年%m月%d日";

}  // namespace apps_common::grid_text
