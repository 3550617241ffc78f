#pragma once
// The version the app ships as. The boot flow keys its first-boot flag with it and the app's
// constants (Define::BUNDLE_VERSION) report it to the servers and the analytics.
namespace DAVAVUD {

inline constexpr const char* kBundleVersion = "1.4";

}  // namespace DAVAVUD
