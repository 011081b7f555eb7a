// What both charts really draw: every mark text of the horizontal axis,
// the upper bound's too, whole inside the chart at every width; point
// markers of 2 by 2 pixels whatever the line width.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QTextItem>
#include <climits>
#include <functional>
#include <memory>

#include "foundation/drawing/uGraphicsUtilQt.h"
#include "gui_support/ElementPortFixture.h"
#include "instruments/uQXTimeChart.h"
#include "instruments/uQXXYChart.h"

namespace qx {
namespace {

// ---- reading the texts a chart draws ----------------------------------------------

struct TDrawnText {
  QString Text;
  QRectF Box;
};

// Records every text drawn, with the box it takes; draws nothing.
class TTextRecorder final : public QPaintEngine {
 public:
  TTextRecorder() : QPaintEngine(AllFeatures) {}
  std::vector<TDrawnText> Texts;
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& s) override {
    if (s.state() & DirtyTransform) transform_ = s.transform();
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPath(const QPainterPath&) override {}
  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    const QFontMetricsF m(item.font());
    const QRectF box(p.x(), p.y() - m.ascent(), m.horizontalAdvance(item.text()), m.height());
    Texts.push_back({item.text(), transform_.mapRect(box)});
  }
  Type type() const override { return User; }

 private:
  QTransform transform_;
};

// A device of the widget's size and resolution that only records.
class TRecordingDevice final : public QPaintDevice {
 public:
  explicit TRecordingDevice(const QWidget* like) : like_(like) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  std::vector<TDrawnText>& Texts() { return engine_.Texts; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return like_->width();
      case PdmHeight:
        return like_->height();
      case PdmWidthMM:
        return like_->widthMM();
      case PdmHeightMM:
        return like_->heightMM();
      case PdmDpiX:
      case PdmPhysicalDpiX:
        return like_->logicalDpiX();
      case PdmDpiY:
      case PdmPhysicalDpiY:
        return like_->logicalDpiY();
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return INT_MAX;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      default:
        return 0;
    }
  }

 private:
  const QWidget* like_;
  mutable TTextRecorder engine_;
};

// The texts the chart draws below its plot (the horizontal axis's marks),
// left to right.
std::vector<TDrawnText> BottomTexts(TQXChartBase* c) {
  c->Chart->replot(QCustomPlot::rpImmediateRefresh);
  TRecordingDevice device(c->Chart);
  {
    QCPPainter painter(&device);
    c->Chart->toPainter(&painter);
  }
  const int plotBottom = c->Chart->axisRect()->rect().bottom();
  std::vector<TDrawnText> below;
  for (const TDrawnText& t : device.Texts())
    if (t.Box.top() > plotBottom) below.push_back(t);
  std::sort(below.begin(), below.end(),
            [](const TDrawnText& a, const TDrawnText& b) { return a.Box.left() < b.Box.left(); });
  return below;
}

std::string Joined(const std::vector<TDrawnText>& texts) {
  QStringList l;
  for (const TDrawnText& t : texts) l << t.Text;
  return l.join(" ").toStdString();
}

// Dark pixels (the marks' black) inside a box of the chart as shown.
int InkIn(const QImage& shown, const QRectF& box) {
  const QRect r = box.toAlignedRect().intersected(shown.rect());
  int ink = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ink += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
  return ink;
}

class ChartsDrawnWhole : public test::ElementPortFixture {};

// A one-hour window ends in "3600", an XY range of 0..1000 in "1000", two
// fixed decimals on 0..20 in "20,00": the number of the upper bound is
// drawn whole inside the chart, as is the first, at widths where the texts
// are thinned and with the value axis on either side.
TEST_F(ChartsDrawnWhole, EveryEndMarkTextOfTheHorizontalAxis) {
  form->show();
  struct Case {
    const char* what;
    bool xy;
    double hi;
    int decimals;  // -1: as created
    const char* all;
  };
  const Case cases[] = {
      {"one hour", false, 3600, -1, "0 720 1440 2160 2880 3600"},
      {"XY to 1000", true, 1000, -1, "0 200 400 600 800 1000"},
      {"two fixed decimals", true, 20, 2, "0,00 4,00 8,00 12,00 16,00 20,00"},
      {"time, two fixed decimals", false, 20, 2, "0,00 4,00 8,00 12,00 16,00 20,00"},
  };
  struct Look {
    const char* what;
    int width;
    bool axisLeft;
    int markSize;  // point size of the bottom marks, 0: as created
  };
  const Look looks[] = {
      {"300 px", 300, true, 0},
      {"axis on the right", 300, false, 0},
      {"200 px", 200, true, 0},
      {"narrow", 120, true, 0},
      {"axis on the right, narrow", 120, false, 0},
      {"large marks", 300, true, 16},
      {"large marks, axis on the right", 300, false, 16},
  };
  for (const Case& k : cases) {
    for (const Look& l : looks) {
      SCOPED_TRACE(testing::Message() << k.what << ", " << l.what);
      TQXChartBase* c = k.xy ? static_cast<TQXChartBase*>(TQXXYChart::ElemCreate())
                             : static_cast<TQXChartBase*>(TQXTimeChart::ElemCreate());
      c->RunCommand(TChartCommand::XMax, k.hi);
      if (k.decimals >= 0) {
        c->SetDecimals(0, k.decimals);
        c->SetFixDecimals(0, true);
      }
      c->SetAxisLeft(1, l.axisLeft);
      if (l.markSize > 0) {
        TFontDesc f = c->GetAxisScaleFont(0);
        f.Size = l.markSize;
        c->SetAxisScaleFont(0, f);
      }
      c->SetWidth(l.width);
      const std::vector<TDrawnText> drawn = BottomTexts(c);
      const QStringList all = QString(k.all).split(' ');
      ASSERT_GE(drawn.size(), 2u) << Joined(drawn);
      EXPECT_EQ(drawn.front().Text.toStdString(), all.front().toStdString()) << Joined(drawn);
      EXPECT_EQ(drawn.back().Text.toStdString(), all.back().toStdString()) << Joined(drawn);
      if (l.width >= 300 && l.markSize == 0) {
        EXPECT_EQ(Joined(drawn), k.all);
      }
      // Whole inside the chart, apart, and really on the screen.
      const QImage shown = c->Chart->grab().toImage();
      double prevRight = -1;
      for (const TDrawnText& t : drawn) {
        EXPECT_GE(t.Box.left(), 0) << t.Text.toStdString();
        EXPECT_LE(t.Box.right(), c->Chart->width()) << t.Text.toStdString();
        EXPECT_GT(t.Box.left(), prevRight) << Joined(drawn);
        prevRight = t.Box.right();
      }
      EXPECT_GT(InkIn(shown, drawn.back().Box), 3) << drawn.back().Text.toStdString();
      EXPECT_GT(InkIn(shown, drawn.front().Box), 2) << drawn.front().Text.toStdString();
      delete c;
    }
  }
}

// The narrow-chart rule still holds beside the room for the end texts:
// six value axes give way from the outside, the plot keeps its least width,
// and the bottom axis keeps both end numbers.
TEST_F(ChartsDrawnWhole, EndMarksBesideTheNarrowChartRule) {
  form->show();
  for (bool xy : {false, true}) {
    TQXChartBase* c = xy ? static_cast<TQXChartBase*>(TQXXYChart::ElemCreate())
                         : static_cast<TQXChartBase*>(TQXTimeChart::ElemCreate());
    c->RunCommand(TChartCommand::XMax, 3600);
    c->SetAxisQty(6);
    for (int n = 1; n <= 6; ++n) {
      c->SetYMin(n, -100000);
      c->SetYMax(n, 100000);
      c->SetAxisLeft(n, n % 2 == 1);
    }
    for (int w : {600, 400, 300, 200, 150}) {
      SCOPED_TRACE(testing::Message() << (xy ? "XY " : "time ") << w << " px");
      c->SetWidth(w);
      const std::vector<TDrawnText> drawn = BottomTexts(c);
      int shown = 0;
      while (shown < 6 && c->ValueAxis(shown + 1)->visible()) ++shown;
      if (shown > 0) {
        EXPECT_GE(c->Chart->axisRect()->width(), TQXChartPlot::kMinPlotWidth);
      }
      for (int n = 1; n <= 6; ++n) EXPECT_EQ(c->ValueAxis(n)->visible(), n <= shown) << n;
      ASSERT_GE(drawn.size(), 2u) << Joined(drawn);
      EXPECT_EQ(drawn.front().Text.toStdString(), "0");
      EXPECT_EQ(drawn.back().Text.toStdString(), "3600");
      EXPECT_LE(drawn.back().Box.right(), c->Chart->width());
    }
    delete c;
  }
}

// ---- point markers ----------------------------------------------------------------

// The pixels of exactly this colour in the chart as shown, and their bounds.
struct TBlob {
  int Count = 0;
  QRect Bounds;
};
TBlob PixelsOf(const QImage& shown, QColor colour) {
  TBlob b;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (shown.pixelColor(x, y).rgb() == colour.rgb()) {
        ++b.Count;
        b.Bounds |= QRect(x, y, 1, 1);
      }
  return b;
}

// One point, drawn as its marker alone: a square of 2 by 2 pixels in the
// curve colour, whatever the line width.
TEST_F(ChartsDrawnWhole, PointMarkersAreTwoByTwoWhateverTheLineWidth) {
  form->show();
  for (bool xy : {false, true}) {
    for (int strength : {1, 7, 50}) {
      SCOPED_TRACE(testing::Message() << (xy ? "XY " : "time ") << "strength " << strength);
      TQXChartBase* c;
      if (xy) {
        auto* k = TQXXYChart::ElemCreate();
        k->SetLineVisible(false);
        k->CurveElements[1]->SetValue(5);
        k->SetValue(10);
        c = k;
      } else {
        auto* k = TQXTimeChart::ElemCreate();
        k->Buffer.Put({10.0, 5.0});
        c = k;
      }
      c->SetCurveStrength(1, strength);
      c->UpdateDisplay();
      c->Chart->replot(QCustomPlot::rpImmediateRefresh);
      const TBlob b = PixelsOf(c->Chart->grab().toImage(), ColorToQColor(c->GetCurveColor(1)));
      EXPECT_EQ(b.Count, 4);
      EXPECT_EQ(b.Bounds.size(), QSize(2, 2));
      delete c;
    }
  }
}

// Without lines an XY chart shows its points as markers only, a thick and
// a thin curve alike.
TEST_F(ChartsDrawnWhole, ThickAndThinCurvesAsPoints) {
  form->show();
  auto* c = TQXXYChart::ElemCreate();
  c->SetCurveQty(2);
  c->SetCurveStrength(1, 9);
  c->SetLineVisible(false);
  for (int x = 2; x <= 18; x += 4) {
    c->CurveElements[1]->SetValue(x / 4.0);
    c->CurveElements[2]->SetValue(10 - x / 4.0);
    c->SetValue(x);
  }
  c->UpdateDisplay();
  c->Chart->replot(QCustomPlot::rpImmediateRefresh);
  const QImage shown = c->Chart->grab().toImage();
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(PixelsOf(shown, ColorToQColor(c->GetCurveColor(n))).Count, 5 * 4);
  }
}

// A chart covered but for a strip draws the strip alone, without a whole
// picture: the strip shows what the whole chart shows there, axes, marks
// and curves alike, on every side, also where it shows a mark text but not
// its middle; seen again it is the same, and a change of look shows.
TEST_F(ChartsDrawnWhole, AStripLeftInSightShowsWhatTheWholeChartShows) {
  form->show();
  for (bool xy : {false, true}) {
    // Two curves of eleven points each.
    TQXChartBase* c = nullptr;
    if (xy) {
      auto* x = TQXXYChart::ElemCreate();
      x->SetCurveQty(2);
      for (int i = 0; i <= 20; i += 2) {
        x->CurveElements[1]->SetValue(i / 25.0);
        x->CurveElements[2]->SetValue(1 - i / 25.0);
        x->SetValue(i);
      }
      c = x;
    } else {
      auto* t = TQXTimeChart::ElemCreate();
      t->SetCurveQty(2);
      for (int i = 0; i <= 20; i += 2) {
        t->SetValue(i / 25.0);
        t->CurveElements[2]->SetValue(1 - i / 25.0);
        t->SampleTick(static_cast<uint64_t>(i) * 1000);
      }
      c = t;
    }
    c->UpdateDisplay();
    // Covers are laid over the plot inside its instrument.
    QWidget* sheet = c;
    const QRect at = c->Chart->geometry();
    const QImage whole = sheet->grab(at).toImage();
    // From here on the chart is only seen in strips, one after the other.
    c->Chart->RefreshData();
    const int w = at.width(), h = at.height();
    // What stays in sight, in the chart's coordinates.
    // A thin band beside the middle of a mark text, off its centre.
    const auto beside = [&c](QCPAxis::AxisType side) {
      for (QCPAxis* a : c->Chart->axisRect()->axes(side)) {
        const QVector<double> marks = a->tickVector();
        const QVector<QString> texts = a->tickVectorLabels();
        if (!a->visible() || marks.size() < 3 || texts[marks.size() / 2].isEmpty()) continue;
        const int at = static_cast<int>(a->coordToPixel(marks[marks.size() / 2]));
        return side == QCPAxis::atLeft ? QRect(0, at + 2, a->axisRect()->left(), 3)
                                       : QRect(at + 3, a->axisRect()->bottom() + 1, 4, 40);
      }
      ADD_FAILURE() << "no axis with marks";
      return QRect();
    };
    struct TStrip {
      const char* what;
      QRect seen;
    };
    const TStrip strips[] = {
        {"left", QRect(0, 0, 40, h)},
        {"bottom", QRect(0, h - 40, w, 40)},
        {"top", QRect(0, 0, w, 30)},
        {"right", QRect(w - 40, 0, 40, h)},
        {"corner", QRect(0, 0, 30, 25)},
        {"middle", QRect(w / 2 - 20, h / 2 - 20, 40, 40)},
        {"beside a left mark", beside(QCPAxis::atLeft)},
        {"beside a bottom mark", beside(QCPAxis::atBottom)},
    };
    for (const auto& strip : strips) {
      SCOPED_TRACE(testing::Message() << (xy ? "XY " : "time ") << strip.what);
      QRegion covered(at);
      covered -= strip.seen.translated(at.topLeft());
      std::vector<std::unique_ptr<QWidget>> covers;
      for (const QRect& r : covered) {
        auto cover = std::make_unique<QWidget>(sheet);
        cover->setAutoFillBackground(true);
        cover->setGeometry(r);
        cover->show();
        cover->raise();
        covers.push_back(std::move(cover));
      }
      // Drawn, then seen again unchanged (copied as it was drawn).
      for (const char* when : {"drawn", "seen again"}) {
        SCOPED_TRACE(when);
        const QImage shown = sheet->grab(at).toImage();
        EXPECT_TRUE(c->Chart->PictureStale()) << "drawn from a whole picture";
        int differ = 0;
        for (int y = strip.seen.top(); y <= strip.seen.bottom(); ++y)
          for (int x = strip.seen.left(); x <= strip.seen.right(); ++x)
            differ += shown.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0);
      }
      if (strip.seen != QRect(0, 0, 40, h)) continue;
      // A change of look shows in the strip seen before: its curve turns
      // green (drawn smooth, so by hue, not by the exact colour).
      const auto greens = [&] {
        const QImage seen = sheet->grab(at).toImage().copy(strip.seen);
        int n = 0;
        for (int y = 0; y < seen.height(); ++y)
          for (int x = 0; x < seen.width(); ++x) {
            const QRgb p = seen.pixel(x, y);
            n += qGreen(p) - std::max(qRed(p), qBlue(p)) > 60 ? 1 : 0;
          }
        return n;
      };
      const TColor was = c->GetCurveColor(1);
      c->SetCurveColor(1, QColorToColor(QColor(0x12, 0xEE, 0x34)));
      EXPECT_GT(greens(), 0);
      c->SetCurveColor(1, was);
      EXPECT_EQ(greens(), 0);
    }
    delete c;
  }
}

}  // namespace
}  // namespace qx
