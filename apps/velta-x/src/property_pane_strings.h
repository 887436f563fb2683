/*
 * Keeps the pane's user-visible texts as UTF-16 constants in a namespace of their own, so pane
 * code names a text instead of spelling it out. Being inline constexpr, each array is one object
 * for the whole program, and pointers to it stay valid throughout the run. The order of
 * kCategories matters: its index is the category number the pane works with, from 0 for the
 * project to 5 for the calendar.
 */
#pragma once
// The property pane's texts: the toolbar, its failure messages and the project category's rows,
// options and messages.
namespace veltax::pane_text {

// ---- the toolbar ----
inline constexpr const char16_t* kCategories[] = {u"プロジェクト", u"書式", u"レイヤ", u"工程", u"項目", u"カレンダー"};
inline constexpr char16_t kCategoryButton[] = u"カテゴリ";
// Two parts joined by a line break: a sentence on what the button does, then its short name. The
// other kTip texts have the same shape and order.
inline constexpr char16_t kTipCategory[] = u"プロパティを各カテゴリに整理して表示します。\nプロパティカテゴリ";
inline constexpr char16_t kTipExpand[] = u"階層を全て展開表示します。\n展開表示";
inline constexpr char16_t kTipSort[] = u"プロパティの項目を並び替えます。\n並び替え";
inline constexpr char16_t kTipDialog[] = u"詳細設定画面を表示します。\nダイアログ表示";
inline constexpr char16_t kHeaderProperty[] = u"Property";
inline constexpr char16_t kHeaderValue[] = u"Value";

// ---- failures of the pane ----
inline constexpr char16_t kInitFailed[] = u"初期化に失敗しました\n設定を確認してください";
inline constexpr char16_t kNoCategoryList[] = u"カテゴリ選択リストが認識できません";
inline constexpr char16_t kBadCategory[] = u"選択されたカテゴリーに異常があります";
inline constexpr char16_t kErrorCaption[] = u"Velta-X";

// ---- the project category ----
inline constexpr char16_t kGroupBasics[] = u"基本事項";
inline constexpr char16_t kName[] = u"プロジェクト名";
inline constexpr char16_t kNameHelp[] = u"プロジェクトの名称を表示します。名称の変更も可能です。";
inline constexpr char16_t kStart[] = u"開始日";
inline constexpr char16_t kStartHelp[] = u"プロジェクトの開始日を表示します。";
inline constexpr char16_t kEnd[] = u"終了日";
inline constexpr char16_t kEndHelp[] = u"プロジェクトの終了日を表示します。";
inline constexpr char16_t kTerm[] = u"期間";
inline constexpr char16_t kTermHelp[] = u"プロジェクトの期間（暦日）を表示します。";
inline constexpr char16_t kWorkDays[] = u"稼働日数";
inline constexpr char16_t kWorkDaysHelp[] = u"プロジェクトの実稼働日数を表示します。";
// A plain suffix without a placeholder, so 30 days read "30日間".
inline constexpr char16_t kDaysFormat[] = u"日間";  // after the number of days

inline constexpr char16_t kGroupHolidays[] = u"休日設定";
inline constexpr char16_t kYearly[] = u"年間休日";
inline constexpr char16_t kYearlyHelp[] = u"プロジェクトの年間休日を設定します。";
inline constexpr char16_t kWeekly[] = u"週間休日";
inline constexpr char16_t kWeeklyHelp[] = u"プロジェクトの週間休日を設定します。";
inline constexpr char16_t kHappy[] = u"ハッピーマンデー";
inline constexpr char16_t kHappyHelp[] = u"プロジェクトのハッピーマンデー及び春分・秋分の日を設定します。";
inline constexpr char16_t kApply[] = u"適用";
inline constexpr char16_t kExclude[] = u"除外";

inline constexpr char16_t kGroupOther[] = u"その他";
inline constexpr char16_t kFont[] = u"工程フォント";
inline constexpr char16_t kFontHelp[] = u"作業線などのデフォルトフォントを指定します。";
inline constexpr char16_t kRelocate[] = u"自動位置調整フラグ";
inline constexpr char16_t kRelocateHelp[] = u"ページ際の作業名を自動的に位置調整するか否かを指定します。";
inline constexpr char16_t kCritical[] = u"クリティカルフラグ";
inline constexpr char16_t kCriticalHelp[] = u"クリティカル計算を行うか否かを指定します。";
inline constexpr char16_t kOn[] = u"オン";
inline constexpr char16_t kOff[] = u"オフ";
inline constexpr char16_t kCostRate[] = u"費用進捗率";
inline constexpr char16_t kCostRateHelp[] = u"進捗線を設定後、全ての作業線費用データから全体進捗率を表示します。";
inline constexpr char16_t kTermRate[] = u"期間進捗率";
// Tells the user that calendar days are counted, except for activity lines tied to the period,
// which count working days; it has to change along with that calculation.
inline constexpr char16_t kTermRateHelp[] =
    u"進捗線を設定後、全ての作業線暦日期間データ（期間連動の作業線は、実働期間データ）から全体進捗率を表示します。";
inline constexpr char16_t kWorkRate[] = u"所要進捗率";
inline constexpr char16_t kWorkRateHelp[] = u"進捗線を設定後、全ての作業線所要日数データから全体進捗率を表示します。";
inline constexpr char16_t kFontMode[] = u"画面フォントモード";
inline constexpr char16_t kFontModeHelp[] =
    u"工程表示画面のフォントの表示モードを指定します。印刷データには反映しません。";
inline constexpr char16_t kFixedSize[] = u"サイズ固定";
inline constexpr char16_t kScaled[] = u"縮尺倍率";
// The font size has two row names, a divisor (1/n) and points, while the single kFontSizeHelp is
// worded for both.
inline constexpr char16_t kFontSizeScaled[] = u"画面フォントサイズ(1/n)";
inline constexpr char16_t kFontSizePoints[] = u"画面フォントサイズ(pt)";
inline constexpr char16_t kFontSizeHelp[] =
    u"工程表示画面のフォントサイズもしくは、縮尺倍率を指定します。印刷データには反映しません。";

// Names two causes at once, a bad date or existing data, since CheckProjectDateRange answers only
// yes or no.
inline constexpr char16_t kBadPeriod[] = u"設定された日付に異常があるか\nデータが存在するため変更できません";
// The paper category has a constant of the same name with another wording in its own namespace, so
// the qualifier decides which text appears.
inline constexpr char16_t kOutOfRange[] = u"指定範囲外の値を検出しました";
// Worded as a question, so its message box needs yes and no answers.
inline constexpr char16_t kOptimizeFirst[] = u"最初に最短工程を計算しますか？";

}  // namespace veltax::pane_text
