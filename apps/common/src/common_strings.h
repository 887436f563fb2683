#pragma once
// The user-visible texts of the editors' shared program library.

namespace apps_common::strings {

// The splash's build line while it holds no build number (then it is not drawn), and its font.
inline constexpr char16_t kBuildTextInitial[] = u"ビルド番号：0000";
inline constexpr char16_t kSplashFont[] = u"メイリオ";

// The about box's version line and notice (the caption and product line are each program's).
inline constexpr const char16_t* kAboutVersion = u"バージョン ";
inline constexpr const char16_t* kAboutBuild = u"ビルド ";
inline constexpr const char16_t* kAboutNoVersion = u"バージョン不明";
inline constexpr const char16_t* kAboutNotice = u"Copyright (C) QUELLARCorp. All rights reserved.";

// A file beyond the size a program reads: the path, then the size in MB.
inline constexpr char16_t kFileTooLargeToOpen[] = u"ファイル「%s」は大きすぎるため開けません。\n(%s MB まで)";
inline constexpr char16_t kFileTooLargeToSave[] =
    u"ファイル「%s」は %s MB を超えるため保存できませんでした。\n(それより大きなファイルは開けないため)";

// A save that cannot replace its file: %s the file's path (the folder's).
inline constexpr char16_t kReadOnlySaveAs[] =
    u"ファイル「%s」は読み取り専用のため上書きできません。\n名前を付けて保存しますか？";
inline constexpr char16_t kReadOnlyFolderSaveAs[] =
    u"フォルダー「%s」には書き込みが許可されていないため保存できません。\n名前を付けて保存しますか？";

}  // namespace apps_common::strings
