#pragma once
// The messages of the project document's file and snapshot faces, shown in plain message boxes.
#include <string_view>

namespace schedra::strings {

// Opening a project file.
inline constexpr std::u16string_view kFileOpenFailed = u"retVal=%0X";  // with the failure code
inline constexpr std::u16string_view kFileNotFound251 = u"ファイルが見つかりません(#251)";
inline constexpr std::u16string_view kFileReadError252 = u"ファイルの読み込み時にエラーが発生しました(#252)";
inline constexpr std::u16string_view kFileReadError253 = u"ファイルの読み込み時にエラーが発生しました(#253)";
inline constexpr std::u16string_view kFileReadError254 = u"ファイルの読み込み時にエラーが発生しました(#254)";
inline constexpr std::u16string_view kFileReadError255 = u"ファイルの読み込み時にエラーが発生しました(#255)";
inline constexpr std::u16string_view kFileNoFormData = u"書式データがありません(IPersistFile::LoadFromStorage)";

// Snapshots: "(#%01d)" takes the number of the step that failed.
inline constexpr std::u16string_view kSnapshotWriteFailed = u"書き込みに失敗しました(#%01d)";
inline constexpr std::u16string_view kSnapshotReadFailed = u"読み込みに失敗しました(#%01d)";

}  // namespace schedra::strings
