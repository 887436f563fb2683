#pragma once
// The shell helper's own texts and names.

namespace shellmate::strings {

// The company and program folder of the shared lists and of the typed-address history key.
inline constexpr char16_t kCompany[] = u"QUELLARCorp";
inline constexpr char16_t kProgram[] = u"Velta-X";
inline constexpr char16_t kTypedUrlsKey[] = u"Software\\QUELLARCorp\\Velta-X\\TypedURLs";

// The text of the empty entry of a menu without entries.
inline constexpr char16_t kNoEntries[] = u"登録されていません";
// Between an address and its parameter template in a search's stored text, and before a tool's
// working folder in its answer.
inline constexpr char16_t kParamMark[] = u"?P=";
inline constexpr char16_t kWorkDirMark[] = u"?W=";
// The parameter menu's last entry, and the token of a parameter item without one.
inline constexpr char16_t kRunTimeInput[] = u"実行時入力\t%INP%";
inline constexpr char16_t kNullToken[] = u"%NULL%";

// The add dialog: OK with an empty name, and a name already taken in the chosen folder ("%1").
inline constexpr char16_t kNameMissing[] = u"名前を入力してください。";
inline constexpr char16_t kNameTaken[] = u"「%1」は既に登録されています。\n置き換えますか？";
// A folder the new-folder dialog could not make, and the caption of the helper's errors.
inline constexpr char16_t kFolderFailed[] = u"フォルダ「%1」を作成できませんでした。";
inline constexpr char16_t kErrorCaption[] = u"[ＳＬＭヘルパー]エラー";
// The add dialogs: OK without an address or a command, a folder name that leaves nothing usable,
// and an entry file that could not be written ("%1" its name).
inline constexpr char16_t kAddressMissing[] = u"ＵＲＬを入力してください。";
inline constexpr char16_t kCommandMissing[] = u"コマンドを入力してください。";
inline constexpr char16_t kFolderNameMissing[] = u"フォルダ名を入力してください。";
inline constexpr char16_t kWriteFailed[] = u"「%1」を書き込めませんでした。";
// The export of the favourites: the save dialog's title and the report of a written file.
inline constexpr char16_t kExportTitle[] = u"お気に入りのエクスポート";
inline constexpr char16_t kExported[] = u"お気に入りが正しくコピーされました";
// The organise dialogs: the question before an item goes to the trash ("%1" its name).
inline constexpr char16_t kTrashQuestion[] = u"「%1」をごみ箱に移動しますか？";
// The file-choice history: a key that cannot be opened, and the question before clearing.
inline constexpr char16_t kKeyNotOpened[] = u"サブキー<%1>がオープンできません";
inline constexpr char16_t kClearHistory[] = u"リストに保存されている履歴を すべて削除します。\n操作を続けますか？";

}  // namespace shellmate::strings
