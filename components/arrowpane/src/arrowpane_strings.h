#pragma once
// The texts of the network view library: captions and the names it registers.
namespace arrowpane::strings {

inline constexpr const char16_t* kColorCaption = u"色";
// Clipboard formats of project data: the older edition's (registered only) and this edition's.
inline constexpr const char16_t* kClipVelta2000 = u"Velta2000.Document.1";
inline constexpr const char16_t* kClipVeltaX64 = u"VeltaX64.Document.1";


// The view's dialogs and the messages of its network edits.
inline constexpr const char16_t* kOk = u"OK";
inline constexpr const char16_t* kCancel = u"キャンセル";
inline constexpr const char16_t* kTransCaption = u"転送先";
inline constexpr const char16_t* kTransPrompt = u"転送先のレイヤを指定してください。";
inline constexpr const char16_t* kTransAll = u"すべてのレイヤ";
inline constexpr const char16_t* kTransSelected = u"選択されたレイヤ";
inline constexpr const char16_t* kTransNew = u"新しいレイヤ";
inline constexpr const char16_t* kEventsCaption = u"定期的なイベントの生成";
inline constexpr const char16_t* kEventName = u"イベント名称：";
inline constexpr const char16_t* kEventDate = u"イベント日付：";
inline constexpr const char16_t* kRepeatInterval = u"繰り返す間隔";
inline constexpr const char16_t* kWeekly = u"毎週 （同一曜日）";
inline constexpr const char16_t* kFortnightly = u"隔週 （同一曜日）";
inline constexpr const char16_t* kTenDays = u"旬間";
inline constexpr const char16_t* kMonthly = u"毎月 （同一日）";
inline constexpr const char16_t* kRepeatPeriod = u"繰り返す期間";
inline constexpr const char16_t* kToTheEnd = u"最後まで";
inline constexpr const char16_t* kEventDateFormat = u"yyyy年 MMMMdd日 dddd";
inline constexpr const char16_t* kWidthCaption = u"カレンダー幅の調整";
inline constexpr const char16_t* kRowsCaption = u"新規の複数行追加";
inline constexpr const char16_t* kRowsPrompt = u"追加したい行数";
inline constexpr const char16_t* kRowsUnit = u"行";
inline constexpr const char16_t* kOutlineCaption = u"アウトラインの名称";
inline constexpr const char16_t* kOutlineNameLabel = u"名称：";
inline constexpr const char16_t* kNewOutlineName = u"新アウトライン名";
inline constexpr const char16_t* kOutlineCancelled = u"アウトラインの作成はキャンセルされました";
inline constexpr const char16_t* kProductCaption = u"ＶＥＬＴＡ－Ｘ";
inline constexpr const char16_t* kCommentsOverlap = u"注釈が重なっています";      // string 1640
inline constexpr const char16_t* kCommentDeleted = u"注釈を削除します";           // string 1656
inline constexpr const char16_t* kLoopExists = u"循環工程が存在します";           // string 1042
inline constexpr const char16_t* kAskPeriodicEvents = u"定期的なイベントを生成しますか";

}  // namespace arrowpane::strings
