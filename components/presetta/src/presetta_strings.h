#pragma once
// The library's own texts (its string resources): row kind names, display mode labels, the
// standard calendar's title and the messages it shows.
#include <array>
#include <string>
#include <string_view>

namespace presetta::strings {

// Names of the calendar row kinds 0-13, as the rows carry them.
inline constexpr std::array<std::u16string_view, 14> kRowKindNames = {
    u"年度", u"年",   u"月",     u"累積月",     u"旬",   u"週", u"累積週",
    u"日",   u"隔日", u"累積日", u"稼動累積日", u"曜日", u"時", u"分",
};

// Labels of the display modes 1-7 (index 0 is mode 1); the digits of the month modes are
// full-width.
inline constexpr std::array<std::u16string_view, 7> kDisplayModeLabels = {
    u"日", u"週", u"旬", u"月１", u"月２", u"時", u"分",
};

// ---- The calendar row dialog, the calendar set page and the calendar display page ----------
inline constexpr std::u16string_view kRowDialogCaption = u"カレンダー表示段のプロパティ";
inline constexpr std::u16string_view kRowNumberLabel = u"段数：";
inline constexpr std::u16string_view kRowKindLabel = u"区切種類：";
inline constexpr std::u16string_view kRowPatternLabel = u"表示書式：";
inline constexpr std::u16string_view kRowSampleLabel = u"サンプル：";
inline constexpr std::u16string_view kRowLineCheck = u"日付線";
inline constexpr std::u16string_view kBaseModeLabel = u"計算基準：";
inline constexpr std::u16string_view kOk = u"OK";
inline constexpr std::u16string_view kCancel = u"ｷｬﾝｾﾙ";
// Counting bases 0-3.
inline constexpr std::array<std::u16string_view, 4> kBaseModeNames = {
    u"プロジェクト範囲",
    u"印刷範囲",
    u"管理範囲",
    u"指定開始日",
};
// A row of a kind the dialog does not know, and a row sample that cannot be rendered.
inline constexpr std::u16string_view kUnknownKindSample = u"????";
inline constexpr std::u16string_view kFailedSample = u"?????";

inline constexpr std::u16string_view kCalendarPageTitle = u"カレンダー";
inline constexpr std::u16string_view kCalSetPageDocString = u"カレンダーのヘルプ";
inline constexpr std::u16string_view kCalSetPageHint =
    u"カレンダー部分の表示について設定をします。下のリストを編集してください。";
inline constexpr std::u16string_view kCalDispPageHint =
    u"カレンダー表示名（左のリスト）を選択し、右のリストを編集してください。";
inline constexpr std::u16string_view kAdd = u"追加";
inline constexpr std::u16string_view kDelete = u"削除";
inline constexpr std::u16string_view kEdit = u"編集";
inline constexpr std::u16string_view kUp = u"UP";
inline constexpr std::u16string_view kDown = u"DN";
inline constexpr std::u16string_view kStoreStandard = u"標準の更新";
inline constexpr std::u16string_view kAddToList = u"リストに追加";
inline constexpr std::u16string_view kDateLine1Label = u"第１日付線：";
inline constexpr std::u16string_view kDateLine2Label = u"第２日付線：";
inline constexpr std::u16string_view kTimeGridLabel = u"タイムグリッド：";
inline constexpr std::u16string_view kHolidayGroup = u"休日";
inline constexpr std::u16string_view kHolidayView = u"表示";
inline constexpr std::u16string_view kHolidayFill = u"塗潰し";
// Time grids 0-2.
inline constexpr std::array<std::u16string_view, 3> kTimeGridNames = {u"日", u"時", u"分"};
// Columns of the row list.
inline constexpr std::array<std::u16string_view, 5> kRowColumns = {u"段", u"線", u"区切", u"書式", u"サンプル"};
inline constexpr std::u16string_view kLineMark = u"●";
inline constexpr std::u16string_view kNoLineMark = u"―";

// "標準の更新"; "%s" is the mode's label ("表示モード[旬]").
inline constexpr std::u16string_view kModeLabelPattern = u"表示モード[%s]";
inline constexpr std::u16string_view kStandardCaption = u"カレンダーの更新";
inline constexpr std::u16string_view kStandardStored = u"%sのカレンダー標準を更新しました";
inline constexpr std::u16string_view kStandardNotStored = u"%sのカレンダー標準を更新できませんでした";

// "リストに追加" and its name dialog; the first "%s" is the mode's label, the second the name.
inline constexpr std::u16string_view kCalendarNameLabel = u"カレンダー表示名：";
inline constexpr std::u16string_view kNewCalendarName = u"カレンダー表示";
inline constexpr std::u16string_view kAddedCaption = u"カレンダーの追加";
inline constexpr std::u16string_view kAdded = u"%sのカレンダー(%s)を追加しました";
inline constexpr std::u16string_view kNotAdded = u"%sのカレンダー(%s)を追加できませんでした";
// The caption of a failure; "%d" is its code 1-7.
inline constexpr std::u16string_view kNotAddedCaption = u"カレンダーの追加(E%d)";

// The display page's tree.
inline constexpr std::u16string_view kNewNamedCalendar = u"新規名称";
inline constexpr std::u16string_view kCannotAdd = u"追加できません";
inline constexpr std::u16string_view kProgramCaption = u"Velta-X";

// Title of a calendar set that the defaults document gives no name.
inline constexpr std::u16string_view kStandardTitle = u"標準";

// Caption of the calendar display's property frame.
inline constexpr std::u16string_view kCalDisplayCaption = u"カレンダー表示";

// A registry value is missing; "%s" stands for the value name.
inline constexpr std::u16string_view kDwordValueUnreadable = u"ダブルバイト値<%s>が取得できません";

// A registry word is missing; "%s" stands for the value name.
inline constexpr std::u16string_view kIntValueUnreadable = u"整数値<%s>が取得できません";
// A registry image cannot be read; "%s" stands for the value name, "%lu" for its size.
inline constexpr std::u16string_view kBinaryValueUnreadable = u"バイナリｰ値<%s><size=%lu>が取得できません";

// A registry text cannot be read; "%s" stands for the value name.
inline constexpr std::u16string_view kTextValueUnreadable = u"文字列値<%s>が取得できません";
// The log file in the folder the defaults file names.
inline constexpr std::u16string_view kLogFileName = u"veltalog.xml";

// A drawing attribute stream of the beta edition, shown once per header read.
inline constexpr std::u16string_view kBetaFormatCaption = u"Velta-X";
inline constexpr std::u16string_view kBetaFormat = u"Velta2000SP8cベータ版のファイル形式です。\n正規版をご利用ください。";

// The item columns' property frames: captions and the labels of their colour and font
// properties (JSON alias lists).
inline constexpr std::u16string_view kFieldCaption = u"項目域";
inline constexpr std::u16string_view kFieldColorAliases =
    u"[{\"key\":\"TextColor\",\"alias\":\"項目名\"},{\"key\":\"LineColor\",\"alias\":\"段線\"},"
    u"{\"key\":\"Color\",\"alias\":\"区切線\"}]";
inline constexpr std::u16string_view kFieldFontAliases = u"[{\"key\":\"Font\",\"alias\":\"項目名\"}]";
inline constexpr std::u16string_view kFieldSetCaption = u"項目帯";
inline constexpr std::u16string_view kFieldSetColorAliases = u"[{\"key\":\"TextColor\",\"alias\":\"タイトル\"}]";
inline constexpr std::u16string_view kFieldSetFontAliases = u"[{\"key\":\"Font\",\"alias\":\"タイトル\"}]";

// The face of a new item column's font.
inline constexpr std::u16string_view kFieldFontFace = u"ＭＳ Ｐ明朝";

// ---- The new-project pages and the system object's frames --------------------------------------
inline constexpr std::u16string_view kNewItemsTitle = u"項目";
inline constexpr std::u16string_view kNewItemsHint = u"プロジェクト新規作成の時の空白行数を設定できます。";
inline constexpr std::u16string_view kBlankRows = u"空白行：";
inline constexpr std::u16string_view kRowsUnit = u"行";
inline constexpr std::u16string_view kActivityNameButton = u"作業名表示ボタン";
inline constexpr std::u16string_view kTooManyItems = u"項目数が16000を超えています";

inline constexpr std::u16string_view kFormTitle = u"書式";
inline constexpr std::u16string_view kSystemForms = u"ＶＥＬＴＡシステム書式：";
inline constexpr std::u16string_view kCustomForms = u"カスタム書式：";
inline constexpr std::u16string_view kWidthLabel = u"横：";
inline constexpr std::u16string_view kHeightLabel = u"縦：";
inline constexpr std::u16string_view kMillimetres = u"(mm)";
inline constexpr std::u16string_view kDisplayGroup = u"表示：";
inline constexpr std::u16string_view kWholePage = u"全体";
inline constexpr std::u16string_view kGrid = u"グリッド";
inline constexpr std::u16string_view kMarginLines = u"余白線";
inline constexpr std::u16string_view kCentreLines = u"中央線";
inline constexpr std::u16string_view kMousePosition = u"マウス座標";
inline constexpr std::u16string_view kSplitPrinting = u"分割印刷";
// Captions of the four guide lines' dialogs, by row of the line-kind list.
inline constexpr std::array<std::u16string_view, 4> kGuideLineNames = {
    u"グリッド線",
    u"余白線",
    u"中央線",
    u"分割線",
};
// A paper the printer service names with an empty text.
inline constexpr std::u16string_view kUnnamedPaper = u"<null>";
inline constexpr std::u16string_view kFormWidthCaption = u"印刷書式の幅";
inline constexpr std::u16string_view kFormHeightCaption = u"印刷書式の高さ";
inline constexpr std::u16string_view kSizeBelowLimit = u"サイズが下限以下です\n10mmに設定します";
inline constexpr std::u16string_view kSizeAboveLimit = u"サイズが上限以上です\n3,200mmに設定します";

inline constexpr std::u16string_view kSystemCaption = u"ＶＥＬＴＡシステム";
inline constexpr std::u16string_view kNewProjectCaption = u"新規プロジェクト";

// ---- The item column pages ------------------------------------------------------------------
inline constexpr std::u16string_view kFieldWidthLabel = u"幅：";
inline constexpr std::u16string_view kFieldNumberLabel = u"項目域番号：";
// "%d" is the column's number counted from 1.
inline constexpr std::u16string_view kFieldNumberPattern = u"項目域番号： %d";
inline constexpr std::u16string_view kFieldWidthRange = u"４から３０の範囲で指定してください";
inline constexpr std::u16string_view kFieldSetPageHint =
    u"項目をダブルクリックして編集するか、項目を選択して右のボタンをクリックしてください。";
inline constexpr std::array<std::u16string_view, 4> kFieldSetColumns = {u"ID", u"線種", u"幅", u"フォント"};
// A column's font: its face and its size in whole points.
inline constexpr std::u16string_view kFontPattern = u"%s %dpt";
inline constexpr std::u16string_view kNoFont = u"未設定";

// ---- The layer drawing pages ----------------------------------------------------------------
inline constexpr std::u16string_view kLayerPageTitle = u"レイヤ";
inline constexpr std::u16string_view kLayerDisplayLabel = u"作業線：";
inline constexpr std::u16string_view kLayerTextLabel = u"文字：";
inline constexpr std::u16string_view kLayerFormatLabel = u"日付：";
inline constexpr std::u16string_view kLayerHolidayLabel = u"休日：";
inline constexpr std::u16string_view kLayerLeaderTypeLabel = u"罫線：";
inline constexpr std::u16string_view kLayerLeaderStyleLabel = u"引出線：";
inline constexpr std::u16string_view kLayerSampleLabel = u"サンプル：";
inline constexpr std::array<std::u16string_view, 3> kLeaderAligns = {u"左端", u"中央", u"右端"};
// Text formats 0-7: which day counts the date texts show.
inline constexpr std::array<std::u16string_view, 8> kTextFormats = {
    u"所要/実働/暦日", u"所要/実働", u"所要/暦日", u"実働/暦日", u"所要", u"実働", u"暦日", u"なし",
};
// Holiday styles 0-3.
inline constexpr std::array<std::u16string_view, 4> kHolidayStyles = {u"なし", u"点線", u"破線", u"実線"};
// The text a leader type's cell frames.
inline constexpr std::u16string_view kLeaderSampleText = u"文字";
inline constexpr std::u16string_view kArrowLabel = u"矢印：";
inline constexpr std::array<std::u16string_view, 3> kArrowTypes = {u"標準", u"塗潰し", u"なし"};
inline constexpr std::u16string_view kSlantCheck = u"ネット傾斜";
inline constexpr std::u16string_view kBarHeightLabel = u"太さ：";
// Bar heights, thickest first.
inline constexpr std::array<std::u16string_view, 5> kBarHeights = {u"極太", u"太い", u"標準", u"細い", u"極細"};
inline constexpr std::u16string_view kBarLeftLabel = u"左端：";
inline constexpr std::u16string_view kBarRightLabel = u"右端：";
inline constexpr std::array<std::u16string_view, 4> kBarEnds = {u"標準", u"矢形状", u"ラウンド", u"セリフ"};
inline constexpr std::u16string_view kNodeRadiusCheck = u"結合点サイズ";
inline constexpr std::u16string_view kSampleGuidance = u"クリックすることで、描画スタイルを変更できます。";
// The title of the box dialog the sample opens.
inline constexpr std::u16string_view kBoxDialogTitle = u"作業線";

// The pattern with its "%s" replaced by the name. The patterns are the library's own; nothing
// from outside is used as a pattern.
std::u16string format_message(std::u16string_view pattern, std::u16string_view name);

// Shows a message with an OK button over the active window.
void show_message(std::u16string_view text);

}  // namespace presetta::strings
