#pragma once
// The library's own texts (its string resources): built-in names and the messages it shows.
#include <string>
#include <string_view>

namespace calrest::strings {

// Built-in default names of the two libraries.
inline constexpr std::u16string_view kYearDefaultName = u"国民の休日";
inline constexpr std::u16string_view kWeekDefaultName = u"週休なし";

// Registry read failures; "%s" stands for the value name, "%lu" for the expected size.
inline constexpr std::u16string_view kStringValueUnreadable = u"文字列値<%s>が取得できません";               // 162
inline constexpr std::u16string_view kBinaryValueUnreadable = u"バイナリｰ値<%s><size=%lu>が取得できません";  // 163
inline constexpr std::u16string_view kDwordValueUnreadable = u"ダブルバイト値<%s>が取得できません";          // 164

// The library file could not be read or written; "%s" stands for the path.
inline constexpr std::u16string_view kFileOpenFailed =
    u"ファイル<%s>を開けません。休日ライブラリのファイルではないか、壊れています。";
inline constexpr std::u16string_view kFileSaveFailed = u"ファイル<%s>に保存できません。";

// ---- the editor controls, pages and organise dialogs ----

// Row labels of the yearly grid, one per month, and the headers of the weekly grid.
inline constexpr std::u16string_view kMonthLabels[12] = {u"１月", u"２月", u"３月", u"４月", u"５月", u"６月",
                                                         u"７月", u"８月", u"９月", u"10月", u"11月", u"12月"};
inline constexpr std::u16string_view kWeekdayHeaders[7] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
inline constexpr std::u16string_view kWeekLabels[5] = {u"1:", u"2:", u"3:", u"4:", u"5:"};
inline constexpr std::u16string_view kProgress = u"Progress1";

// The caption of the masters' property frame.
inline constexpr std::u16string_view kHolidayCaption = u"休日";

// Page titles and descriptions (string resources 124/126, 129/131, 116/118).
inline constexpr std::u16string_view kWeekPageTitle = u"週間休日";
inline constexpr std::u16string_view kYearPageTitle = u"年間休日";
inline constexpr std::u16string_view kLibraryPageTitle = u"プロパティ";
inline constexpr std::u16string_view kLibraryNameLabel = u"名称：";

// The organise dialogs.
inline constexpr std::u16string_view kYearOrganiseCaption = u"年間休日の整理";
inline constexpr std::u16string_view kWeekOrganiseCaption = u"週間休日の整理";
inline constexpr std::u16string_view kOk = u"OK";
inline constexpr std::u16string_view kCancel = u"キャンセル";
inline constexpr std::u16string_view kCreate = u"作成";
inline constexpr std::u16string_view kRename = u"変更";
inline constexpr std::u16string_view kDelete = u"削除";
inline constexpr std::u16string_view kCopy = u"コピー";
inline constexpr std::u16string_view kYearGuidance =
    u"新しい年休設定を行う場合は{作成]ボタンをクリックしてください。名称を変更する場合は、[変更]ボタンをクリックして"
    u"ください。現在の選択をコピーして新しい年休設定を作成する場合は、[コピー]ボタンをクリックしてください。年休設定"
    u"を削除する場合は、[削除]ボタンをクリックしてください。";
inline constexpr std::u16string_view kWeekGuidance =
    u"新しい週休設定を行う場合は{作成]ボタンをクリックしてください。名称を変更する場合は、[変更]ボタンをクリックして"
    u"ください。現在の選択をコピーして新しい週休設定を作成する場合は、[コピー]ボタンをクリックしてください。週休設定"
    u"を削除する場合は、[削除]ボタンをクリックしてください。";
inline constexpr std::u16string_view kYearStatus = u"年休名を選択してください…";
inline constexpr std::u16string_view kWeekStatus = u"週休名を選択してください…";
// A tree label for an entry without a name.
inline constexpr std::u16string_view kNoName = u"<名前なし>";
// Names of new entries; "%d" stands for the number.
inline constexpr std::u16string_view kYearNewEntry = u"年間休日名(%d)";
inline constexpr std::u16string_view kWeekNewEntry = u"週間休日名(%d)";

// The pattern with "%d" replaced by the number (once).
std::u16string format_number(std::u16string_view pattern, long number);

// The pattern with "%s" and "%lu" replaced by the arguments given (each at most once). The
// patterns are the library's own; nothing from outside is used as a pattern.
std::u16string format_message(std::u16string_view pattern, std::u16string_view name, unsigned long size = 0);

// Shows a message with an OK button over the active window.
void show_message(std::u16string_view text);

}  // namespace calrest::strings
