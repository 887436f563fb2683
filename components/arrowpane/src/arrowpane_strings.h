#pragma once
// The texts of the network view library: captions and the names it registers.
namespace arrowpane::strings {

inline constexpr const char16_t* kColorCaption = u"色";
// Clipboard formats of project data: the older edition's (registered only) and this edition's.
inline constexpr const char16_t* kClipVelta2000 = u"Velta2000.Document.1";
inline constexpr const char16_t* kClipVeltaX64 = u"VeltaX64.Document.1";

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
// The context menus: the print entry's label with a selection, the standard calendar set, the
// question before an address other than a web page opens.
inline constexpr const char16_t* kPrintToggle = u"印刷切替";
inline constexpr const char16_t* kStandardCalSet = u"標準(\x1eS\x1fﾋ)";
inline constexpr const char16_t* kOpenAddressQuestion = u"次のアドレスを開いてもよろしいですか？\n\n";
inline constexpr const char16_t* kConfirmCaption = u"確認";
inline constexpr const char16_t* kObjectVerbs = u"オブジェクト";

}  // namespace arrowpane::strings
