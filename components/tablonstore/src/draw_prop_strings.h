/*
 * Gathers the user-visible Japanese wording and a few default values as UTF-16 compile-time
 * constants, so dialogs draw on one set of texts. Being inline constexpr, each has a single
 * definition however many sources include the header. The message for a position off the paper is
 * a printf-style format: it takes two long values, the paper's width first and its height second,
 * and a translation must keep both placeholders in that order.
 */
#pragma once
// The texts of the draw-object property pages, the property sheet and the system item dialog.
#include <tablonstore/date_formats.h>

namespace tablonstore::prop_strings {

inline constexpr char16_t kStandardTitle[] = u"標準";
inline constexpr char16_t kPropertyDoc[] = u"プロパティ";
inline constexpr char16_t kGroupTitle[] = u"グループ";
inline constexpr char16_t kGroupDoc[] = u"グループヘルプ";

// The unit in the label must match the stored coordinates: a field value of 2100 means 210 mm.
inline constexpr char16_t kPositionGroup[] = u"位置 (0.1mm単位)";
// A position off the paper: the widths and heights the paper allows (0.1 mm).
inline constexpr char16_t kPositionOutOfPaper[] =
    u"位置には用紙の中の座標を整数で入力してください（0.1mm単位）。\n左端・右端は 0～%ld、上端・下端は 0～%ld です。";
inline constexpr char16_t kPositionCaption[] = u"位置";
inline constexpr char16_t kLeft[] = u"左";
inline constexpr char16_t kTop[] = u"上";
inline constexpr char16_t kRight[] = u"右";
inline constexpr char16_t kBottom[] = u"下";
inline constexpr char16_t kEditGuard[] = u"編集保護";
inline constexpr char16_t kFrame[] = u"枠線";
inline constexpr char16_t kFill[] = u"塗潰し";
inline constexpr char16_t kWithText[] = u"文字列";
inline constexpr char16_t kLineKind[] = u"線種";
inline constexpr char16_t kCorner[] = u"コーナー";
inline constexpr char16_t kCornerX[] = u"X方向";
inline constexpr char16_t kCornerY[] = u"Y方向";
inline constexpr char16_t kAlignGroup[] = u"配置";
inline constexpr char16_t kUrl[] = u"URL";
inline constexpr char16_t kFormat[] = u"書式";
inline constexpr char16_t kDate[] = u"日付";
inline constexpr char16_t kPrintDate[] = u"印刷日";
inline constexpr char16_t kDateFormat[] = u"形式";
inline constexpr char16_t kSample[] = u"サンプル";
inline constexpr char16_t kArcGroup[] = u"パターン";
inline constexpr char16_t kArc[] = u"円弧";
inline constexpr char16_t kSector[] = u"扇形";
inline constexpr char16_t kChord[] = u"弦";
inline constexpr char16_t kSystemItem[] = u"システム項目：";
inline constexpr char16_t kCustomElement[] = u"カスタム要素";
// The leading character is the full-width ampersand, not the ASCII one Windows reads as a mnemonic
// prefix.
inline constexpr char16_t kDefaultText[] = u"＆Text";
inline constexpr char16_t kDefaultDateFormat[] = u"%Y/%mm/%dd";

// The order matches the line types make_pen draws: entry 0 is solid, 1 to 4 are the dash patterns
// and 5 draws nothing. Reordering the labels alone would name the wrong pen.
inline constexpr const char16_t* kLineKinds[] = {u"実線", u"点線", u"破線", u"一点鎖線", u"二点鎖線", u"なし"};
using tablonstore::kDateFormats;

// The sheet's captions by kind.
inline constexpr char16_t kLineCaption[] = u"直線";
inline constexpr char16_t kRectCaption[] = u"矩形";
inline constexpr char16_t kRoundRectCaption[] = u"角丸矩形";
inline constexpr char16_t kEllipseCaption[] = u"楕円";
// Same wording as kSector, but a separate constant, so the sheet's caption can change without the
// button's.
inline constexpr char16_t kArcCaption[] = u"扇形";
inline constexpr char16_t kTextCaption[] = u"文字列";
inline constexpr char16_t kDateCaption[] = u"日付";
inline constexpr char16_t kObjectCaption[] = u"オブジェクト";
inline constexpr char16_t kPictureCaption[] = u"ピクチャー";
inline constexpr char16_t kGroupCaption[] = u"グループ";

// The system item dialog.
inline constexpr char16_t kSysSelCaption[] = u"システム項目の選択";
inline constexpr char16_t kSysSelPrompt[] = u"未設定のシステム項目を下のコンボボックスから選択します。";
inline constexpr char16_t kSysSelKind[] = u"要素種類：";
inline constexpr char16_t kSysSelOk[] = u"OK";
inline constexpr char16_t kSysSelCancel[] = u"キャンセル";
inline constexpr char16_t kSysTextKind[] = u"システム文字";
inline constexpr char16_t kSysDateKind[] = u"システム日付";
inline constexpr char16_t kSysObjectKind[] = u"システムオブジェクト";
inline constexpr char16_t kUnknownKind[] = u"不明な要素";
inline constexpr char16_t kNothingChosen[] = u"システム項目が選択されていません";

// The key under which the suite's form defaults are kept.
inline constexpr char16_t kDefaultsKey[] = u"Software\\QUELLARCorp\\Velta-X";

}  // namespace tablonstore::prop_strings
