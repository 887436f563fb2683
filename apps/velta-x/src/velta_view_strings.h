/*
 * Gathers the Japanese texts of the view's menus, messages and toolbar as inline char16_t arrays,
 * so the sources that include them share one definition. In the command captions the ampersand
 * marks the access key and the tab separates the shortcut.
 */
#pragma once
// The network view host's user-visible texts.
namespace veltax::view_text {

inline constexpr char16_t kHiddenLayerQuestion[] = u"非表示レイヤです。\n表示レイヤに変更しますか？";
// A starting caption: update_undo_redo replaces it with the undo engine's own label whenever that
// label is not empty.
inline constexpr char16_t kUndoDefault[] = u"元に戻す(&U)\tCtrl+Z ";
inline constexpr char16_t kRedoDefault[] = u"やり直す(&R)\tCtrl+Y";
inline constexpr char16_t kEditLocked[] = u"編集ロック";
inline constexpr char16_t kHistoryOn[] = u"これから履歴が記録されます";
inline constexpr char16_t kHistoryClearQuestion[] = u"これまでの履歴は、クリアされますが\nよろしいでしょうか？";
inline constexpr char16_t kCannotPrint[] = u"印刷できる環境にありません";
inline constexpr char16_t kCopyFailed[] = u"コピーに失敗しました";

// The layer tabs' context menu.
inline constexpr char16_t kLayerMenuNew[] = u"新規作成";
inline constexpr char16_t kLayerMenuCopy[] = u"コピー";
inline constexpr char16_t kLayerMenuDelete[] = u"削除";
inline constexpr char16_t kLayerMenuAlign[] = u"表示揃え";
inline constexpr char16_t kLayerMenuProperty[] = u"プロパティ";

// The activity toolbar's buttons (the input modes).
inline constexpr char16_t kToolSelect[] = u"選択指示";
inline constexpr char16_t kToolSingle[] = u"単入力";
inline constexpr char16_t kToolMulti[] = u"連続入力";
inline constexpr char16_t kToolComment[] = u"注釈入力";
inline constexpr char16_t kToolThunder[] = u"進捗線入力";
inline constexpr char16_t kToolOutline[] = u"アウトライン入力";
inline constexpr char16_t kToolMilestone[] = u"イベント入力";

}  // namespace veltax::view_text
