// The text display over a real hub and a loopback UDP port: what arrives is
// kept as received, and shown with its line breaks and its start.
#include "instruments/uQXRemoteLabel.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <string>
#include <vector>

#include "gui_support/ElementPortFixture.h"

namespace qx {
namespace {

class TextDisplayTest : public test::ElementPortFixture {
 protected:
  static TQXRemoteLabel* Display(const char* source) {
    auto* d = TQXRemoteLabel::ElemCreate();
    d->SetSource(source);
    d->resize(200, 80);
    return d;
  }
  // The text's pixels: those of the label's rectangle not in the
  // background colour.
  static std::vector<std::vector<bool>> Ink(TQXRemoteLabel* d) {
    const QImage image = d->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect r = d->Label()->geometry();
    const QRgb background = image.pixel(r.topLeft());
    std::vector<std::vector<bool>> ink(static_cast<size_t>(r.height()),
                                       std::vector<bool>(static_cast<size_t>(r.width())));
    for (int y = 0; y < r.height(); ++y)
      for (int x = 0; x < r.width(); ++x)
        ink[y][x] = image.pixel(r.x() + x, r.y() + y) != background;
    return ink;
  }
  // Lines drawn: bands of rows with ink, blank rows between them.
  static int InkLines(TQXRemoteLabel* d) {
    int lines = 0;
    bool inLine = false;
    for (const std::vector<bool>& row : Ink(d)) {
      const bool any = std::find(row.begin(), row.end(), true) != row.end();
      if (any && !inLine) ++lines;
      inLine = any;
    }
    return lines;
  }
};

// CR, CR LF and LF each start a new line, as the console element breaks
// them; the text stays as received (the collector drops the LF of CR LF).
TEST_F(TextDisplayTest, EveryLineBreakStartsANewLine) {
  struct Case {
    const char* what;
    const char* source;
    const char* frame;
    const char* kept;
  };
  const Case cases[] = {
      {"CR", "#5", "#5SErste\rZweite;", "Erste\rZweite"},
      {"CR LF", "#6", "#6SErste\r\nZweite;", "Erste\rZweite"},
      {"LF", "#7", "#7SErste\nZweite;", "Erste\nZweite"},
  };
  std::vector<TQXRemoteLabel*> displays;
  for (const Case& c : cases) displays.push_back(Display(c.source));
  // A display of the same size that is given no break: one line.
  TQXRemoteLabel* oneLine = Display("#8");
  ConnectLoopback();
  for (const Case& c : cases) Feed(c.frame);
  Feed("#8SErste Zweite;");
  ASSERT_TRUE(ProcessUntil([&] {
    for (TQXRemoteLabel* d : displays)
      if (d->Label()->text() == "leer") return false;
    return oneLine->Label()->text() != "leer";
  }));
  EXPECT_EQ(InkLines(oneLine), 1);
  const QImage lf = displays.back()->grab().toImage();
  for (size_t i = 0; i < displays.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(displays[i]->GetStrValue(), cases[i].kept);
    EXPECT_EQ(InkLines(displays[i]), 2);
    EXPECT_EQ(displays[i]->grab().toImage(), lf);
  }
}

// A word wider than the display wraps inside it as a long text does, and
// its start is seen: ten X first, then dots. Cut at both ends, only dots
// would show.
TEST_F(TextDisplayTest, AWordWiderThanTheDisplayShowsItsStart) {
  TQXRemoteLabel* d = Display("#5");
  const std::string word = std::string(10, 'X') + std::string(240, '.');
  ConnectLoopback();
  Feed("#5S" + word + ";");
  ASSERT_TRUE(ProcessUntil([&] { return d->Label()->text() != "leer"; }));
  EXPECT_EQ(d->GetStrValue(), word);
  // The first line drawn is as tall as a capital (dots alone are a thin
  // band at their baseline), and the ink above the baseline, the X, starts
  // at the left edge and ends well before the right one.
  const std::vector<std::vector<bool>> ink = Ink(d);
  const auto hasInk = [&](size_t y) {
    return std::find(ink[y].begin(), ink[y].end(), true) != ink[y].end();
  };
  size_t top = 0;
  while (top < ink.size() && !hasInk(top)) ++top;
  size_t bottom = top;
  while (bottom < ink.size() && hasInk(bottom)) ++bottom;
  ASSERT_GE(bottom - top, 8u) << "no capital in the first line";
  const int width = d->Label()->width();
  int first = width, last = -1;
  for (size_t y = top; y + 4 < bottom; ++y)
    for (int x = 0; x < width; ++x)
      if (ink[y][static_cast<size_t>(x)]) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  EXPECT_LE(first, 4);
  EXPECT_LT(last, width * 3 / 4);
  // More than one line: the word wraps.
  EXPECT_GT(InkLines(d), 1);
}

}  // namespace
}  // namespace qx
