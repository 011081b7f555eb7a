// The main window hands the X server the program's own icon at the sizes
// a window icon is drawn at, for the task bar, the window list and the
// title bar.
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "xserver/XFixture.h"

// Xlib last: its macros would break the Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace qx::test {
namespace {

class ProgramIcon : public XAppFixture {};

// The pictures of _NET_WM_ICON by size: width, height, then ARGB pixels.
std::map<int, QImage> WindowIcons(Window window) {
  std::map<int, QImage> icons;
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return icons;
  const Atom netWmIcon = XInternAtom(dpy, "_NET_WM_ICON", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, window, netWmIcon, 0, 1 << 22, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data && format == 32) {
    // Format 32 comes as longs.
    const auto* v = reinterpret_cast<const unsigned long*>(data);
    unsigned long at = 0;
    while (at + 2 <= count) {
      const int w = static_cast<int>(v[at]), h = static_cast<int>(v[at + 1]);
      at += 2;
      if (w <= 0 || h <= 0 || at + static_cast<unsigned long>(w) * h > count) break;
      QImage image(w, h, QImage::Format_ARGB32);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          image.setPixel(x, y, static_cast<QRgb>(v[at + static_cast<unsigned long>(y) * w + x]));
      at += static_cast<unsigned long>(w) * h;
      icons[w] = image;
    }
  }
  if (data) XFree(data);
  XCloseDisplay(dpy);
  return icons;
}

TEST_F(ProgramIcon, TheWindowCarriesTheProgramsIconAtEverySize) {
  const std::map<int, QImage> icons = WindowIcons(static_cast<Window>(form->winId()));
  std::vector<int> sizes;
  for (const auto& [size, image] : icons) sizes.push_back(size);
  EXPECT_EQ(sizes, (std::vector<int>{16, 22, 24, 32, 48, 64}));
  for (const auto& [size, image] : icons) {
    SCOPED_TRACE(size);
    const QImage drawn = QImage(QString(":/icons/quillex-%1.png").arg(size))
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(drawn.size(), QSize(size, size));
    // The toolkit passes the picture on premultiplied: edges may differ by
    // a rounding step.
    const QImage shown = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const QRgb a = shown.pixel(x, y), b = drawn.pixel(x, y);
        worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                          std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
      }
    EXPECT_LE(worst, 2);
  }
}

}  // namespace
}  // namespace qx::test
