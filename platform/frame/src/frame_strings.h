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
inline constexpr char16_t kAutosaveSuffix[] = u" (自動保存)";

}  // namespace platform::frame::strings
