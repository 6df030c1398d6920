#pragma once
// The back action of the menus ("UICancel" of the input service): Escape, or the
// controller's B or Back (a TV remote's back key arrives as Escape). One press goes back one step: the first menu that
// takes it in a frame has it, so a dialog answered by the press does not let the menu under it go back too. Callers
// check that they are in front and take input before taking the press.

class BackKey {
 public:
  /// True once per frame when the back action went down in this frame.
  static bool Take();
  /// The back action went down in this frame (whether taken or not).
  static bool Down();
};
