// A chart on the Run page as the user handles it: the plot shows on the
// screen, a left drag over it zooms in, a click shows the whole extent
// again, a right drag pans, and the wheel alone leaves the view.
#include <QGuiApplication>
#include <QImage>
#include <QStyleHints>

#include "editing/uSheet.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "instruments/uQXChartBase.h"
#include "shell/uSheetSelect.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

class ChartMouse : public XAppFixture {
 protected:
  void OpenChart() {
    OpenProject(TempFile("chart.qxproj",
                         "QXSHEET\r\nname \"A\"\r\n"
                         "QXTIMECHART\r\nsource1 \"#1\"\r\n"
                         "position x=20 y=20\r\nsize x=420 y=280\r\n"));
    Click(form->TabBar->Tabs[PageIndexRun]);
    ASSERT_FALSE(EditMode);
    for (TQXElement* e : CurrentSheet->ElementList)
      if (!chart) chart = dynamic_cast<TQXChartBase*>(e);
    ASSERT_TRUE(chart);
    ASSERT_TRUE(ProcessUntil([this] { return chart->isVisible(); }));
    ProcessFor(100);
  }

  // The plotting area, in the instrument's coordinates.
  QRect Area() const { return chart->Chart->axisRect()->rect().translated(chart->Chart->pos()); }

  TQXChartBase* chart = nullptr;
};

TEST_F(ChartMouse, TheUsersMouseReachesThePlot) {
  OpenChart();
  TQXChartPlot* plot = chart->Chart;
  const QRect area = Area();
  ASSERT_GT(area.width(), 200);
  ASSERT_GT(area.height(), 120);

  // The plotting area's background is on the screen.
  {
    const QImage seen = OnScreen(chart);
    const QRgb back = ColorToQRgb(chart->GetCurveBackColor()) | 0xFF000000u;
    int same = 0;
    for (int y = area.top() + 5; y < area.bottom() - 5; y += 3)
      for (int x = area.left() + 5; x < area.right() - 5; x += 3)
        same += (seen.pixel(x, y) | 0xFF000000u) == back ? 1 : 0;
    const int all = ((area.height() - 10) / 3) * ((area.width() - 10) / 3);
    EXPECT_GT(same, all / 2) << Shot("chart-run");
  }

  const QCPRange full = plot->xAxis->range();
  Drag(chart, area.topLeft() + QPoint(30, 20), area.topLeft() + QPoint(130, 100));
  ASSERT_TRUE(ProcessUntil([plot] { return plot->Zoomed; })) << "the drag did not zoom";
  EXPECT_LT(plot->xAxis->range().size(), full.size() * 0.6);

  Click(chart, area.center());
  ASSERT_TRUE(ProcessUntil([plot] { return !plot->Zoomed; })) << "the click did not unzoom";
  EXPECT_DOUBLE_EQ(plot->xAxis->range().lower, full.lower);
  EXPECT_DOUBLE_EQ(plot->xAxis->range().upper, full.upper);

  // A right drag to the left moves the view towards larger x.
  MoveTo(chart, area.center());
  Press(3);
  for (int i = 1; i <= 6; ++i) MoveTo(chart, area.center() - QPoint(15 * i, 0));
  Release(3);
  ASSERT_TRUE(ProcessUntil([plot, full] { return plot->xAxis->range().lower > full.lower; }))
      << "the right drag did not pan";
  EXPECT_NEAR(plot->xAxis->range().size(), full.size(), full.size() * 1e-9);

  Click(chart, area.center());
  ASSERT_TRUE(ProcessUntil([plot] { return !plot->Zoomed; }));
  // The wheel without Ctrl is the sheet's.
  MoveTo(chart, area.center());
  Wheel(5);
  ProcessFor(100);
  EXPECT_FALSE(plot->Zoomed);
  EXPECT_DOUBLE_EQ(plot->xAxis->range().lower, full.lower);
}

// A drag begun at once after a click of the same button: its press reaches
// the program as the second press of a double click, and must zoom or pan
// all the same.
TEST_F(ChartMouse, ADragBegunRightAfterAClickZoomsAndPans) {
  OpenChart();
  TQXChartPlot* plot = chart->Chart;
  const QRect area = Area();
  const QPoint at = area.center();
  ASSERT_GE(QGuiApplication::styleHints()->mouseDoubleClickInterval(), 200);

  Drag(chart, area.topLeft() + QPoint(30, 20), area.topLeft() + QPoint(130, 100));
  ASSERT_TRUE(ProcessUntil([plot] { return plot->Zoomed; }));
  Click(chart, at);
  ASSERT_TRUE(ProcessUntil([plot] { return !plot->Zoomed; }));
  const QCPRange full = plot->xAxis->range();
  int doubles = DeliveredInput(QEvent::MouseButtonDblClick);
  Drag(chart, at, at + QPoint(100, 70));
  ASSERT_GT(DeliveredInput(QEvent::MouseButtonDblClick), doubles)
      << "the drag's press did not come as a double click";
  EXPECT_TRUE(ProcessUntil([plot] { return plot->Zoomed; }, 2000))
      << "the drag right after the click did not zoom";
  EXPECT_LT(plot->xAxis->range().size(), full.size() * 0.6);

  // Zoomed: a right click, then at once a right drag to the left.
  Click(chart, at, 3);
  const QCPRange zoomed = plot->xAxis->range();
  doubles = DeliveredInput(QEvent::MouseButtonDblClick);
  Press(3);
  for (int i = 1; i <= 6; ++i) MoveTo(chart, at - QPoint(15 * i, 0));
  Release(3);
  ASSERT_GT(DeliveredInput(QEvent::MouseButtonDblClick), doubles)
      << "the drag's press did not come as a double click";
  EXPECT_TRUE(
      ProcessUntil([plot, zoomed] { return plot->xAxis->range().lower > zoomed.lower; }, 2000))
      << "the right drag right after the right click did not pan";
  EXPECT_NEAR(plot->xAxis->range().size(), zoomed.size(), zoomed.size() * 1e-9);
  EXPECT_TRUE(plot->Zoomed);
}

}  // namespace
}  // namespace qx::test
