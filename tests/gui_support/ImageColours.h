// How many colours a picture holds: a face that drew its text shows more
// than its background and frame colours.
#pragma once

#include <QImage>
#include <cstddef>
#include <set>

namespace qx::test {

inline size_t ColourCount(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  return colours.size();
}

}  // namespace qx::test
