#pragma once
// Bilinear resizing of pictures. Each output pixel samples the source at its centre
// ((x + 0.5) * sourceWidth / width - 0.5, the same for y), mixing the four nearest source
// pixels, so halving a picture averages 2 x 2 blocks and no row or column is lost at the
// edges. Large pictures are split into bands of rows that worker threads scale at the same
// time; the call returns only when the whole picture is done, and nothing outside the call
// is touched by the workers. The workers are started on first use and then sleep between
// calls until the program ends.

#include "platform/image/Picture.h"

class PictureScaler {
 public:
  /// Output pixels below which one thread does all the work.
  static constexpr int kMinPixelsForThreads = 64 * 1024;
  /// Most threads one call uses (this one included).
  static constexpr int kMaxThreads = 8;

  /// `source` scaled to `width` x `height` (each at least 1; an empty source stays empty).
  /// `threads` 0 picks the count from the machine; 1 keeps all work on this thread.
  static Picture Bilinear(const Picture& source, int width, int height, int threads = 0);
  /// Replaces `picture` by its scaled copy.
  static void BilinearInPlace(Picture& picture, int width, int height, int threads = 0);
  /// The worker count `threads` = 0 would use for a picture of that many output pixels.
  static int AutomaticThreads(std::size_t outputPixels);
};
