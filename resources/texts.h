#pragma once

namespace resources {

inline constexpr const char* kMainWindowTitle = "KFR22 Flowdeck 2.3.3";
inline constexpr const char* kAboutTitle = "About KFR22 Flowdeck";
inline constexpr const char* kAboutVersion = "Version 2.3.1   Build 1.0";
inline constexpr const char* kAboutNotice =
    "Copyright (c) Norvale. All rights reserved.\n"
    "Service and monitoring tool for the KFR22 liquid-fuel valve controller.";
// The status bar's notice field (index 2): the maker's notice line.
inline constexpr const char* kStatusNotice = "Norvale KFR22 valve controller service tool";

}  // namespace resources
