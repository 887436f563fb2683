#pragma once
// The texts of the network view library: captions and the names it registers.
namespace arrowpane::strings {

inline constexpr const char16_t* kColorCaption = u"色";
// Clipboard formats of project data: the older edition's (registered only) and this edition's.
inline constexpr const char16_t* kClipVelta2000 = u"Velta2000.Document.1";
inline constexpr const char16_t* kClipVeltaX64 = u"VeltaX64.Document.1";

// Edits of the selection.
inline constexpr const char16_t* kConfirmDelete = u"本当に削除しますか";
inline constexpr const char16_t* kNoTargetLayer = u"転送先のレイヤが選択されていません";
inline constexpr const char16_t* kNoFontForColor = u"色を設定できるフォントが選択されていません";
// The name of a node that shows its date: this prefix, then the date format.
inline constexpr const char16_t* kDateNamePrefix = u"&DATE";

}  // namespace arrowpane::strings
