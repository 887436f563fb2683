#pragma once
// The framework's own user-visible texts.

namespace platform::frame::strings {

inline constexpr char16_t kUntitled[] = u"無題";
// %s: the document's title.
inline constexpr char16_t kSaveChanges[] = u"「%s」への変更を保存しますか?";
// %s: the file's path.
inline constexpr char16_t kOpenFailed[] = u"ファイル「%s」を開けませんでした。";
inline constexpr char16_t kOpenBadFormat[] = u"ファイル「%s」は形式が正しくないか、壊れているため開けませんでした。";
inline constexpr char16_t kOpenNotFound[] = u"ファイル「%s」が見つかりません。";
inline constexpr char16_t kSaveFailed[] = u"ファイル「%s」を保存できませんでした。";
inline constexpr char16_t kFileInUse[] = u"ファイル「%s」は他のプログラムで使用中です。";
inline constexpr char16_t kAccessDenied[] = u"ファイル「%s」へのアクセスが許可されていません。";
inline constexpr char16_t kDiskFull[] = u"ディスクの空き容量が足りないため、ファイル「%s」を保存できませんでした。";
// %s: the file's path.
inline constexpr char16_t kChangedByOther[] =
    u"ファイル「%s」は、開いた後に他のプログラムによって変更されています。上書きしますか？";
// A path that names no file: %1 the path, %2 what it names.
inline constexpr char16_t kOpenNotAFile[] = u"「%1」は%2のため、開けませんでした。ファイルを選んでください。";
inline constexpr char16_t kSaveNotAFile[] = u"「%1」は%2のため、その名前では保存できませんでした。";
inline constexpr char16_t kKindFolder[] = u"フォルダー";
inline constexpr char16_t kKindPipe[] = u"名前付きパイプ";
inline constexpr char16_t kKindDevice[] = u"デバイス";
inline constexpr char16_t kKindSocket[] = u"ソケット";
inline constexpr char16_t kKindSpecial[] = u"通常のファイルではないもの";
inline constexpr char16_t kCreateDocFailed[] = u"ドキュメントを作成できませんでした。";
inline constexpr char16_t kRecentMissing[] =
    u"ファイル「%s」を開けませんでした。最近使ったファイルの一覧から削除します。";
inline constexpr char16_t kAllFiles[] = u"すべてのファイル (*.*)";
inline constexpr char16_t kSaveAsTitle[] = u"名前を付けて保存";
inline constexpr char16_t kOpenTitle[] = u"開く";
// %s: the document's name.
inline constexpr char16_t kRestoreOffer[] =
    u"前回正常に終了しなかったときの自動保存ファイルがあります。\n「%s」を復元しますか?";
// The same when the document's file was changed after the backup was written: %s the document's
// name, then the backup's time and the file's.
inline constexpr char16_t kRestoreOfferFileNewer[] =
    u"前回正常に終了しなかったときの自動保存ファイルがあります。\n"
    u"「%s」は、自動保存 (%s) のあとに変更されています (%s)。\n自動保存ファイルの内容を復元しますか?";
inline constexpr char16_t kAutosaveSuffix[] = u" (自動保存)";
// %s: the folder of the autosave files.
inline constexpr char16_t kAutosaveFolderNotPrivate[] =
    u"自動保存用のフォルダー「%s」は、ほかのユーザーのものか、ほかのユーザーも書き込めるため使用しません。\n"
    u"今回は自動保存を行いません。";
inline constexpr char16_t kAutosaveFolderUnwritable[] =
    u"自動保存用のフォルダー「%s」に書き込めません。\n今回は自動保存を行いません。";
// The settings store could not be used: %s its path.
inline constexpr char16_t kSettingsInUse[] =
    u"設定ファイル「%s」は他のプログラムで使用中です。\n今回は既定の設定で起動し、設定は保存しません。";
inline constexpr char16_t kSettingsDamaged[] =
    u"設定ファイル「%s」は壊れているため読み込めません。\n今回は既定の設定で起動し、設定は保存しません。"
    u"ファイルはそのまま残します。";
inline constexpr char16_t kSettingsEmptied[] = u"設定ファイル「%s」は空になっていたため、既定の設定で作り直しました。";
inline constexpr char16_t kSettingsUnwritable[] =
    u"設定ファイル「%s」またはそのフォルダーに書き込めません。\n今回は既定の設定で起動し、設定は保存しません。";
// A save that wrote a file in place did not end (%1 the file, %2 the whole copy of its content
// from before that save).
inline constexpr char16_t kUnfinishedSave[] =
    u"前回、ファイル「%1」の保存が途中で終了したため、内容が壊れているおそれがあります。\n"
    u"保存前の内容は「%2」に残っています。";
// Added to it when the whole new content that save was writing is still there (%1 that file).
inline constexpr char16_t kUnfinishedSaveNewContent[] = u"保存しようとした内容は「%1」に残っています。";
// A save in place refused, the file untouched, because the record that would tell of it had the
// save not ended could not be kept (%1 the file, %2 the records' folder).
inline constexpr char16_t kSaveNotRecorded[] =
    u"ファイル「%1」を保存できませんでした。\n"
    u"保存が途中で終了したときに備える記録を、フォルダー「%2」に残せません。ファイルは変更されていません。";
// A save failed and its file's content could not be put back either (%1 the file, %2 the copy).
inline constexpr char16_t kSaveFailedCopyKept[] =
    u"ファイル「%1」を保存できず、元の内容に戻すこともできませんでした。\n保存前の内容は「%2」に残っています。";
// Taken locked by another program while this one ran: the settings so far stay for this run.
inline constexpr char16_t kSettingsTakenWhileRunning[] =
    u"設定ファイル「%s」は他のプログラムで使用中になりました。\nこれ以降の設定の変更は今回だけ有効で、保存しません。";

}  // namespace platform::frame::strings
