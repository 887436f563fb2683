#pragma once
// The texts the outline view shows.

namespace treepane::strings {

inline constexpr char16_t kOutlineTitle[] = u"アウトライン";
inline constexpr char16_t kDeleteItem[] = u"削除(&D)";
inline constexpr char16_t kTitleCaption[] = u"タイトル";
inline constexpr char16_t kItemAreaCaption[] = u"項目域";

}  // namespace treepane::strings
