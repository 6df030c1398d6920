#pragma once
// Stand-in for the quit helper of the Android platform plugin: the game asks the class for
// its static instance and calls AN_Exit on it to end the app. On this platform that ends the
// running engine the ordinary way (OnApplicationQuit everywhere, then the loop stops).

class AndroidQuit {
 public:
  static AndroidQuit& Instance();
  /// Ends the app; does nothing when no engine runs.
  void AN_Exit();
  /// How many times AN_Exit was called in this process.
  int exitRequests() const { return exitRequests_; }

 private:
  int exitRequests_ = 0;
};
