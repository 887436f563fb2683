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

// Edits of the selection.
inline constexpr const char16_t* kConfirmDelete = u"本当に削除しますか";
inline constexpr const char16_t* kNoTargetLayer = u"転送先のレイヤが選択されていません";
inline constexpr const char16_t* kNoFontForColor = u"色を設定できるフォントが選択されていません";
// The name of a node that shows its date: this prefix, then the date format.
inline constexpr const char16_t* kDateNamePrefix = u"&DATE";
// The commands of the item area, the calendar header and the network objects.
inline constexpr const char16_t* kAppCaption = u"Velta-X";
inline constexpr const char16_t* kCalendarCaption = u"ＶＥＬＴＡカレンダー";
inline constexpr const char16_t* kTitleCaption = u"タイトル";
inline constexpr const char16_t* kItemAreaCaption = u"項目域";
inline constexpr const char16_t* kCriticalCaption = u"クリティカル作業線";
inline constexpr const char16_t* kNoItemMade = u"項目は作成されませんでした";
inline constexpr const char16_t* kRowLimit = u"16000行を超える項目域を作成できません";
inline constexpr const char16_t* kRowCountOutOfRange = u"入力された行数が許される範囲外です";
inline constexpr const char16_t* kRowsWouldExceed = u"新規に行を挿入すると許される行数を超えてしまいます";
inline constexpr const char16_t* kCannotDeleteAll = u"全ての項目域を削除することはできません";
inline constexpr const char16_t* kDataExists = u"データが存在するため削除できません";
inline constexpr const char16_t* kChildrenExist = u"下位階層にデータが存在します\n削除しますか";
inline constexpr const char16_t* kRegistryRoot = u"Software\\QUELLARCorp\\Velta-X";
// The context menus: the print entry's label with a selection, the standard calendar set and
// the verbs of an object.
inline constexpr const char16_t* kPrintToggle = u"印刷切替";
inline constexpr const char16_t* kStandardCalSet = u"標準(\x1eS\x1fﾋ)";
inline constexpr const char16_t* kObjectVerbs = u"オブジェクト";
// The tooltips of the drags: the first text, the working time up to the pointer
// ("稼動[%d日]：%s" and its hour and minute forms), the progress ratio ("進捗率：%d％") and the dates.
inline constexpr const char16_t* kTipDate = u"日付";
inline constexpr const char16_t* kTipRatio = u"進捗率";
inline constexpr const char16_t* kTipWorkBegin = u"稼動[";
inline constexpr const char16_t* kTipWorkDays = u"日]：";
inline constexpr const char16_t* kTipWorkHours = u"時間]：";
inline constexpr const char16_t* kTipWorkMinutes = u"分]：";
inline constexpr const char16_t* kTipRatioBegin = u"進捗率：";
inline constexpr const char16_t* kTipRatioEnd = u"％";
inline constexpr const char16_t* kTipDayPattern = u"%Y年%m月%d日";
inline constexpr const char16_t* kTipTimePattern = u"%Y年%m月%d日 %H:%M";

// The status bar while a group move waits for its places.
inline constexpr const char16_t* kGroupMovePrompt = u"移動先をクリック、Esc で終了";
// The status bar's input modes, by mode (0 to 8), and mode 1 while a start node waits for the
// next click.
inline constexpr const char16_t* kModeStatus[] = {
    u"選択指示（右クリックで単入力）",   u"単入力：クリックで結合点を置く（右クリックで選択指示）",
    u"連続入力（右クリックで選択指示）", u"注釈入力（右クリックで選択指示）",
    u"進捗線入力",                       u"入力モード",
    u"入力モード",                       u"アウトライン入力",
    u"イベント入力",
};
inline constexpr const char16_t* kModeStatusPending = u"単入力：次の結合点をクリック、Esc で始点を解除";

// A group to move or paste that is taller than the item rows.
inline constexpr const char16_t* kGroupOutOfSheet = u"工程表の範囲を超えています";

// A width or height dragged beyond its limits, corrected to the limit.
inline constexpr const char16_t* kBelowMinimum = u"指定可能最小値未満の値が設定されたため\n自動的に最小値に修正されました";
inline constexpr const char16_t* kAboveMaximum = u"指定可能最大値より大きい値が設定されたため\n自動的に最大値に修正されました";

}  // namespace arrowpane::strings
