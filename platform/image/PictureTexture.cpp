/*
 * Copies pixels between the two row orders: SetPixelsTopDown takes the picture's rows as they are,
 * while ToPicture flips them itself.
 */
#include "platform/image/PictureTexture.h"

#include <algorithm>
#include <cstring>

std::shared_ptr<Texture> PictureTexture::ToTexture(const Picture& picture, bool mipmaps) {
  auto texture = std::make_shared<Texture>(0, 0);
  texture->mipmaps = mipmaps;
  if (!picture.empty()) texture->SetPixelsTopDown(picture.width(), picture.height(), picture.pixels());
  return texture;
}

Picture PictureTexture::ToPicture(const Texture& texture) {
  const int w = texture.width(), h = texture.height();
  // A pixel buffer too short for its stated size gives an empty picture, which keeps the copies
  // below in bounds.
  if (w <= 0 || h <= 0 || texture.pixels().size() < static_cast<std::size_t>(w) * h * 4) return Picture();
  Picture p(w, h);
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  // With h = 3, picture rows 0, 1, 2 come from texture rows 2, 1, 0.
  for (int y = 0; y < h; ++y)
    std::memcpy(p.row(y), texture.pixels().data() + row * static_cast<std::size_t>(h - 1 - y), row);
  return p;
}
