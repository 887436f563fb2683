#pragma once
// The texts of the editor's document and its template: captions, messages and document strings.
namespace veltax::doc_strings {

// Document strings of the JSON export's save dialog (the template's own are IDR_MAINFRAME_DOC).
inline constexpr char16_t kDocStringsJson[] =
    u"Velta-X\nプロジェクト\nプロジェクト\nVelta-JSON ファイル (*.json)\n.json\nVeltaJson.Document\nVelta-JSONのプロジェクト";

// Clipboard formats the document registers.
inline constexpr char16_t kFormatProjPrivate[] = u"Velta Proj Private";
inline constexpr char16_t kFormatVelta2000[] = u"Velta2000.Document.1";
inline constexpr char16_t kFormatTerm[] = u"VeltaTerm";

// Messages.
inline constexpr char16_t kSystemNotReady[] = u"プロジェクトを作成するためのシステムの準備が整っていません";
inline constexpr char16_t kSystemBroken[] = u"システムの初期化に異常があります";
inline constexpr char16_t kSameName[] = u"編集中のファイル名と同一名です。\n別の名前を設定してください";
inline constexpr char16_t kAskSp3[] = u"ＳＰ３のフォーマットで保存しますか";
inline constexpr char16_t kAlreadyEditing[] = u"既に編集中です.....\n開くことはできません";
inline constexpr char16_t kConversionEnded[] = u"変換サポートは、終了いたしました";
inline constexpr char16_t kCannotReadFormat[] = u"ファイルを読み込めませんでした\nフォーマットが異なるものかもしれません";
inline constexpr char16_t kSignatureMismatch[] = u"電子署名の照合に失敗しました\nデータが改ざんされている可能性があります";
inline constexpr char16_t kNotVeltaJson[] =
    u"ファイルを読み込めませんでした\nVelta用のJsonフォーマットでないか\n必須タグが欠落している可能性があります";
// Guards of a save and an open ("%s" is the path).
inline constexpr char16_t kReadOnly[] = u"ファイル「%s」は読み取り専用のため上書きできません。";
inline constexpr char16_t kNameTooLong[] = u"ファイル名「%s」はファイルシステムで使える長さを超えています。";
inline constexpr char16_t kJsonTooLarge[] =
    u"ファイル「%s」は大きすぎるため開けません。\n(Velta-JSON ファイルは 64 MB まで)";
inline constexpr char16_t kJsonTooDeep[] =
    u"ファイル「%s」を読み込めませんでした。\nJSON の入れ子が深すぎます (256 段まで)。";
// %1: the path, %2: the cause.
inline constexpr char16_t kJsonSaveFailed[] = u"ファイル「%s」を Velta-JSON 形式で保存できませんでした。\n%s";
inline constexpr char16_t kCauseInUse[] = u"ファイルは他のプログラムで使用中です。";
inline constexpr char16_t kCauseAccessDenied[] = u"ファイルへのアクセスが許可されていません。";
inline constexpr char16_t kCauseDiskFull[] = u"ディスクの空き容量が足りません。";
inline constexpr char16_t kCauseNameTooLong[] = u"ファイル名が長すぎます。";
inline constexpr char16_t kCausePathNotFound[] = u"保存先のフォルダーが見つかりません。";
inline constexpr char16_t kCauseNoProject[] = u"プロジェクトを JSON 形式に変換できませんでした。";
inline constexpr char16_t kCauseOther[] = u"ファイルを書き込めませんでした。";
// The save failed part-way and the file's old content could not be put back: %s the copy of it.
inline constexpr char16_t kCauseCopyKept[] =
    u"ファイルを書き込めず、元の内容に戻すこともできませんでした。保存前の内容は「%s」に残っています。";
// A save in place refused, the file untouched, as no record of it could be kept: %s the records'
// folder.
inline constexpr char16_t kCauseNotRecorded[] =
    u"保存が途中で終了したときに備える記録を、フォルダー「%s」に残せません。ファイルは変更されていません。";
// %s: the size the file would have, in MB.
inline constexpr char16_t kCauseTooLarge[] =
    u"Velta-JSON ファイルは 64 MB までのため、このプロジェクト (%s MB) は書き込めません。"
    u"Velta-X プロジェクト (*.veltax) として保存してください。";

// The in-use check's messages.
inline constexpr char16_t kOldOs[] = u"ＯＳが古いです";
inline constexpr char16_t kPathNotFound[] = u"パス名が見つかりません<%s>";
inline constexpr char16_t kTooManyOpenFiles[] = u"ファイルのオープン数が多すぎます";
inline constexpr char16_t kOutOfMemory[] = u"メモリ不足です";
inline constexpr char16_t kBadPointer[] = u"ポインタが不正です";
inline constexpr char16_t kBadName[] = u"ファイル名が不正です";
inline constexpr char16_t kBadFlag[] = u"フラグが不正です";
inline constexpr char16_t kOldFormat[] = u"旧式のフォーマットです";
inline constexpr char16_t kOldDll[] = u"旧式のＤＬＬです";
inline constexpr char16_t kNotSimple[] = u"単純フォーマットではありません";

// Caption bar texts ("%s" is the path).
inline constexpr char16_t kCapOpening[] = u"ファイル【%s】を開き中・・・";
inline constexpr char16_t kCapProtected[] = u"ファイル【%s】は保護されています";
inline constexpr char16_t kCapOpened[] = u"ファイル【%s】は正常に開きました";
inline constexpr char16_t kCapCreating[] = u"ファイルを新規作成します・・・";
inline constexpr char16_t kCapCreated[] = u"ファイルが新規作成されました";
inline constexpr char16_t kCapConverting[] = u"ファイル【%s】を変換中・・・";
inline constexpr char16_t kCapConvertFailed[] = u"変換に失敗しました【%s】";
inline constexpr char16_t kCapJsonReadFailed[] = u"JSONの読込に失敗しました【%s】";
inline constexpr char16_t kCapJsonConvertFailed[] = u"JSONからの変換に失敗しました【%s】";
inline constexpr char16_t kCapConvertedOpening[] = u"ファイル【%s】は変換され開き中・・・";
inline constexpr char16_t kCapConvertedOpened[] = u"ファイル【%s】は変換され正常に開きました";
inline constexpr char16_t kCapFromObject[] = u"ファイルがオブジェクトから生成されました";
inline constexpr char16_t kCapSaved[] = u"正常に保存されました";
inline constexpr char16_t kCapJsonSaving[] = u"Velta-JSON形式に変換して保存中・・・";
inline constexpr char16_t kCapJsonSaved[] = u"Velta-JSON形式に変換して正常に保存されました";
inline constexpr char16_t kCapJsonFailedSaving[] = u"Velta-JSON形式に変換中に異常が発生しました(保存中)";
inline constexpr char16_t kCapJsonFailedCreating[] = u"Velta-JSON形式に変換中に異常が発生しました(ファイル作成中)";

// The log line's operations.
inline constexpr char16_t kLogOpen[] = u"open";
inline constexpr char16_t kLogRename[] = u"rename";

}  // namespace veltax::doc_strings
