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

}  // namespace apps_common::strings
