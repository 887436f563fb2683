#pragma once
// The library's own texts (its string resources): page and dialog texts, the names of new
// entries, and the messages it shows.
#include <string>
#include <string_view>

namespace sysquote::strings {

// The page and the item dialog.
inline constexpr std::u16string_view kPageTitle = u"拡張文字";      // 145
inline constexpr std::u16string_view kPageDocString = u"拡張文字";  // 148
inline constexpr std::u16string_view kPageHint =
    u"項目をダブルクリックして編集するか、項目を選択して右のボタンをクリックしてください。";
inline constexpr std::u16string_view kAdd = u"追加";
inline constexpr std::u16string_view kDelete = u"削除";
inline constexpr std::u16string_view kEdit = u"編集";
inline constexpr std::u16string_view kColumnCheck = u"  ";
inline constexpr std::u16string_view kColumnId = u"ID";
inline constexpr std::u16string_view kColumnName = u"名称";
inline constexpr std::u16string_view kColumnFormat = u"書式";
inline constexpr std::u16string_view kColumnData = u"データ";
inline constexpr std::u16string_view kReservedNotDeletable = u"予約語は削除できません";

inline constexpr std::u16string_view kItemDialogCaption = u"拡張データのプロパティ";
inline constexpr std::u16string_view kNumberLabel = u"番号：";
inline constexpr std::u16string_view kVisibleLabel = u"可視";
inline constexpr std::u16string_view kNameLabel = u"名称：";
inline constexpr std::u16string_view kFormatLabel = u"書式：";
inline constexpr std::u16string_view kDataLabel = u"データ：";
inline constexpr std::u16string_view kSampleLabel = u"サンプル：";
inline constexpr std::u16string_view kOk = u"OK";
inline constexpr std::u16string_view kCancel = u"キャンセル";
inline constexpr std::u16string_view kExtensionWord = u"拡張語";
inline constexpr std::u16string_view kReservedWord = u"予約語";
inline constexpr std::u16string_view kFormatWarning = u"編集用書式に問題があるため\n正しく表示できません";
inline constexpr std::u16string_view kWarningCaption = u"警告メッセージ";
// A host date that cannot be shown as text.
inline constexpr std::u16string_view kInvalidDate = u"Invalid DateTime";

// A new entry added in the page.
inline constexpr std::u16string_view kNewItemName = u"新規プロパティ名";
inline constexpr std::u16string_view kNewItemData = u"新規データ";

// Registry read failures; "%s" stands for the value name, "%lu" for the size.
inline constexpr std::u16string_view kBinaryValueUnreadable = u"バイナリｰ値<%s><size=%lu>が取得できません";  // 163
inline constexpr std::u16string_view kDwordValueUnreadable = u"ダブルバイト値<%s>が取得できません";          // 164
inline constexpr std::u16string_view kRegistryErrorCaption = u"[拡張文字]エラー";

// The pattern with "%s" and "%lu" replaced by the arguments (each at most once). Only the
// library's own patterns are used.
std::u16string format_message(std::u16string_view pattern, std::u16string_view name, unsigned long size = 0);

// The library's text for a registry error code.
std::u16string registry_error_text(long code);

}  // namespace sysquote::strings
