#pragma once
// The item library's own texts: names, captions, container names and request status texts.
#include <string>
#include <string_view>

namespace rostelstore::strings {

// "項目 n": the name of a new item.
std::u16string ItemName(int n);
inline constexpr std::u16string_view kRootName = u"項目マスター";

// Column headings by column id.
inline constexpr std::u16string_view kColumnName = u"名称";
inline constexpr std::u16string_view kColumnUrl = u"ハイパーリンク先";
inline constexpr std::u16string_view kColumnObject = u"オブジェクト";

inline constexpr std::u16string_view kNoProperties = u"設定可能なプロパティはありません";
inline constexpr std::u16string_view kPropertiesCaption = u"項目マスター";

// Clipboard formats: the item format, the form format the item libraries also register, and the
// standard object descriptor.
inline constexpr std::u16string_view kItemFormat = u"Rostel.Document.1";
inline constexpr std::u16string_view kFormFormat = u"Tablon.Document.1";
inline constexpr std::u16string_view kObjectDescriptor = u"Object Descriptor";
inline constexpr std::u16string_view kCopyFailed = u"クリップボードへのコピーに失敗しました";
inline constexpr std::u16string_view kCopyCaption = u"Rostel";

// The item page.
inline constexpr std::u16string_view kPageTitle = u"項目";
inline constexpr std::u16string_view kPageNameLabel = u"項目名(\x1e&N\x1fﾅ)：";
inline constexpr std::u16string_view kPageLinkLabel = u"ハイパーリンク：";
inline constexpr std::u16string_view kPageActivateLabel = u"自動実行：";
inline constexpr std::u16string_view kPageActivateNone = u"なし";
inline constexpr std::u16string_view kPageActivateLink = u"ハイパーリンク";
inline constexpr std::u16string_view kPageCurrent = u"カレント";
inline constexpr std::u16string_view kPageGo = u"移動";
inline constexpr std::u16string_view kPageObject = u"オブジェクト";
inline constexpr std::u16string_view kPageClear = u"クリア";
inline constexpr std::u16string_view kToolNew = u"新規作成";
inline constexpr std::u16string_view kToolDelete = u"削除";
// An item name that would show nothing is refused; the item keeps its old name.
inline constexpr std::u16string_view kBlankNameRefused = u"名称が入力されていないため、変更されません";
inline constexpr std::u16string_view kToolChildren = u"階層表示";
inline constexpr std::u16string_view kToolUp = u"上層へ";
inline constexpr std::u16string_view kToolDown = u"下層へ";
inline constexpr std::u16string_view kToolPrev = u"前へ";
inline constexpr std::u16string_view kToolNext = u"次へ";
inline constexpr std::u16string_view kBlankPage = u"about:blank";
inline constexpr std::u16string_view kStartPage = u"rostel://start/";

// The names a container gives every embedded object.
inline constexpr std::u16string_view kContainerApp = u"Rostelstore.Module";
inline constexpr std::u16string_view kContainerObject = u"Rostelstore.Document.1";
// "Rostelのオブジェクトn": the object-relative moniker of an item's object.
std::u16string ObjectMonikerName(int n);

// Status texts of the document's requests. The "all" and "jsonbackup" requests carry the
// ":wbs" mark; the others answer the suite's plain texts.
std::u16string RequestSuccess(std::u16string_view kind, std::u16string_view key);
std::u16string RequestFailure(std::u16string_view kind, std::u16string_view key);
std::u16string RequestUndefined(std::u16string_view kind);

// Menu text of an item command made from string id nID.
std::u16string CommandName(int nID);

}  // namespace rostelstore::strings
