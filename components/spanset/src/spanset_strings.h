#pragma once
// The texts the term library shows.
namespace spanset::strings {

// The name a new project's term starts with.
inline constexpr const char16_t* kNewProjectName = u"プロジェクト名";

// The term page.
inline constexpr const char16_t* kPageTitle = u"期間";
inline constexpr const char16_t* kPageDoc = u"期間のヘルプ";
inline constexpr const char16_t* kPageHeading = u"プロジェクトの期間を設定します。";
inline constexpr const char16_t* kNameLabel = u"プロジェクト名：";
inline constexpr const char16_t* kStartLabel = u"開始日：";
inline constexpr const char16_t* kEndLabel = u"終了日：";
inline constexpr const char16_t* kCalendarDays = u"暦日：";
inline constexpr const char16_t* kWorkingDays = u"稼動：";
inline constexpr const char16_t* kDaysSuffix = u"日間";
inline constexpr const char16_t* kCalculate = u"計算";
inline constexpr const char16_t* kTimeGrid = u"タイムグリッド：";
inline constexpr const char16_t* kYearMasterLabel = u"年間休日：";
inline constexpr const char16_t* kWeekMasterLabel = u"週間休日：";
inline constexpr const char16_t* kHappyMonday = u"ハッピーマンデー";
// What the check box covers: the holidays whose date moves from year to year come only from it.
inline constexpr const char16_t* kHappyMondayCovers = u"ハッピーマンデー、春分・秋分の日、山の日等を休日にします。";
inline constexpr const char16_t* kErrorTarget = u"エラー";
// The time units, in the order of their numbers (0 day, 1 hour, 2 minute).
inline constexpr const char16_t* kUnitNames[3] = {u"日間", u"時間", u"分間"};

// Message box captions.
inline constexpr const char16_t* kCaption = u"Velta-X";
inline constexpr const char16_t* kCaption64 = u"Velta-X64";

// The limit messages, by error code 1 to 5.
inline constexpr const char16_t* kLimitMessages[5] = {
    u"指定された開始日から計算された日数が許容範囲を超えています",
    u"指定された終了日から計算された日数が許容範囲を超えています",
    u"指定された日数が許容範囲を超えています",
    u"指定された稼動日数から計算された日数が許容範囲を超えています",
    u"指定されたタイムグリッドから計算される日数が許容範囲を超えています",
};
inline constexpr const char16_t* kTermRefused = u"指定された日数が許容範囲を超えたため\n入力された値は無効となりました";
inline constexpr const char16_t* kNothingChanged = u"修正はありませんでした";
inline constexpr const char16_t* kDataInTheWay = u"データが存在するため変更できません";

}  // namespace spanset::strings
