#pragma once
// A simulated safe area: how far a notch or rounded corners reach into the screen from each
// edge. The command line reads them (`--safe-area L,T,R,B`, DeviceOptions::ParseSafeArea);
// device information applies them to the screen.

/// Safe-area insets from the four screen edges, pixels.
struct SafeAreaInsets {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const SafeAreaInsets&) const = default;
};
