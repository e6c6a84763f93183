#pragma once

namespace app {

// Command ids of the main window's menu, keys and posted commands.
namespace cmd {
inline constexpr int kExit = 40001;
inline constexpr int kScalingSetting = 40004;
inline constexpr int kConnect = 40010;
inline constexpr int kDisconnect = 40011;
inline constexpr int kPlayBack = 40012;
inline constexpr int kCommPort = 40013;
inline constexpr int kZoomIn = 40015;
inline constexpr int kZoomOut = 40016;
inline constexpr int kLogEnable = 40018;
inline constexpr int kLogDisable = 40019;
inline constexpr int kCommPortProperties = 40021;
inline constexpr int kAccelSlopes = 40025;
inline constexpr int kAccelSchedule = 40026;
inline constexpr int kValveSettings = 40032;
inline constexpr int kUploadSettings = 40033;
inline constexpr int kDownloadSetting = 40034;
inline constexpr int kCalibrationData = 40035;
inline constexpr int kAbout = 40036;
inline constexpr int kFeedForwardData = 40041;
inline constexpr int kValveHistory = 40042;
}  // namespace cmd

// The poll timer's period before and after Connect.
inline constexpr int kFirstPollPeriodMs = 300;
inline constexpr int kPollPeriodMs = 200;

}  // namespace app
