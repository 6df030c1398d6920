#pragma once
// Between CPU pictures (rows from the top, as in files) and textures for drawing (rows from
// the bottom).

#include "platform/image/Picture.h"
#include "platform/render/Texture.h"

#include <memory>

class PictureTexture {
 public:
  /// A new texture with the picture's pixels (no mipmaps unless asked for).
  static std::shared_ptr<Texture> ToTexture(const Picture& picture, bool mipmaps = false);
  /// The texture's pixels as a picture.
  static Picture ToPicture(const Texture& texture);
};
