#pragma once
// What the newsfeed and the other games ask of the ads service while they cover the screen.

namespace GameEngineAdsBridge {
inline void ForceHideBanner(bool) {}
inline void WillShowInterstitial() {}
inline void WillHideInterstitial() {}
}  // namespace GameEngineAdsBridge
