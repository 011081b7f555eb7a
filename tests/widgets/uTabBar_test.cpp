/*
 * Checks the tab strip that selects the main window's pages, mostly through TabLefts, TTabBar and
 * the images its tabs draw. A fixture builds the strip with five 100 pixel tabs, and each test
 * reads tab geometry, ItemIndex, the tabs' inactive and active images or a grab of the whole
 * strip. Clicks go through PressOnStrip, so they reach the tab widget a user would hit. Each
 * OnChange call is recorded, which lets a test count how often a selection fires.
 */
#include "widgets/uTabBar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include "foundation/drawing/uGraphicsUtilQt.h"

namespace qx {
namespace {

// Returns a pixel as a TColor, so it compares directly with the hex colour constants used below.
TColor PixelAt(const QImage& img, int x, int y) {
  return QRgbToColor(img.pixel(x, y));
}

// Darkest grey level (lowest channel) inside the rectangle.
int Darkest(const QImage& img, const QRect& r) {
  // Starts at 255, so a rectangle that is all white returns 255.
  int darkest = 255;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb p = img.pixel(x, y);
      // Uses the lowest of the three channels: a pixel of (128, 200, 255) counts as 128.
      darkest = std::min({darkest, qRed(p), qGreen(p), qBlue(p)});
    }
  return darkest;
}

// Mouse press on whatever child of the strip lies under pos, as a user click.
void PressOnStrip(QWidget& strip, QPoint pos) {
  // In a gap between tabs there is no child, and the press goes to the strip itself, as a real
  // click would.
  QWidget* target = strip.childAt(pos);
  if (!target) target = &strip;
  // Event positions are in the target's coordinates, so the strip point is mapped into the child
  // first.
  const QPointF local = target->mapFrom(&strip, QPointF(pos));
  QMouseEvent press(QEvent::MouseButtonPress, local, target->mapToGlobal(local), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, target->mapToGlobal(local), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
}

// The strip as the main window sets it up: five 100 pixel tabs, 30 high.
struct StripFixture : ::testing::Test {
  TTabBar bar{nullptr, 5};
  // Holds one entry per OnChange call, with its sender.
  std::vector<TTabBar*> changes;

  void SetUp() override {
    bar.resize(600, 30);
    bar.Captions = {"Ausführen", "Bearbeiten", "Konsole", "Terminal", "Schnittstelle"};
    bar.Widths.assign(5, 100);
    bar.SetStripColor(0xC0C0C0);
    bar.SetTabColor(0xFCF5EF);
    bar.Arrange();
    // Set after Arrange, so changes holds only what each test triggers.
    bar.OnChange = [this](TTabBar* sender) { changes.push_back(sender); };
  }
};

TEST(TabLefts, OnePixelBetweenTabsStartingAtTwo) {
  // Each left is the previous left plus its width plus 1: 2, 103, 204, and so on. With {10, 20}
  // and 3 tabs the third is 13 + 20 + 1 = 34.
  EXPECT_EQ(TabLefts({100, 100, 100, 100, 100}, 5), (std::vector<int>{2, 103, 204, 305, 406}));
  EXPECT_EQ(TabLefts({10, 20}, 3), (std::vector<int>{2, 13, 34}));
  EXPECT_TRUE(TabLefts({}, 0).empty());
}

TEST(InactiveTabGrey, ThirteenPixelTabHasNoZeroDivisor) {
  EXPECT_EQ(InactiveTabGrey(11, 13), 220);
}

TEST_F(StripFixture, PlacesTabsAndWidensTheSelectedOne) {
  EXPECT_EQ(bar.Lefts, (std::vector<int>{2, 103, 204, 305, 406}));
  EXPECT_EQ(bar.ItemIndex, 0);
  // The selected tab reaches 2 pixels further left (left 2 becomes 0), is 4 wider and fills the
  // full height. Inactive tabs start 4 down and are 26 high.
  EXPECT_EQ(bar.Tabs[0]->geometry(), QRect(0, 0, 104, 30));
  for (int i = 1; i < 5; ++i) {
    EXPECT_EQ(bar.Tabs[i]->geometry(), QRect(bar.Lefts[i], 4, 100, 26)) << i;
    EXPECT_FALSE(bar.Tabs[i]->Active);
  }
  EXPECT_TRUE(bar.Tabs[0]->Active);
}

TEST_F(StripFixture, SelectTabSwapsBoundsAndFiresChangeOnce) {
  bar.SelectTab(2);
  EXPECT_EQ(bar.ItemIndex, 2);
  // Tab 2 moves from left 204 to 202, and tab 0 returns to left 2, top 4.
  EXPECT_EQ(bar.Tabs[2]->geometry(), QRect(202, 0, 104, 30));
  EXPECT_EQ(bar.Tabs[0]->geometry(), QRect(2, 4, 100, 26));
  EXPECT_FALSE(bar.Tabs[0]->Active);
  EXPECT_TRUE(bar.Tabs[2]->Active);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], &bar);
}

TEST_F(StripFixture, SelectedOrOutOfRangeIndexFiresNothing) {
  bar.SelectTab(3);
  changes.clear();
  // 3 is already selected, 5 is one past the last index, and -1 and 100 are out of range.
  for (int index : {3, 5, -1, 100}) {
    bar.SelectTab(index);
    EXPECT_EQ(bar.ItemIndex, 3) << index;
    EXPECT_TRUE(changes.empty()) << index;
  }
}

TEST_F(StripFixture, MousePressOnTabSelectsIt) {
  // x 350 lies in tab 3, which spans 305 to 404.
  PressOnStrip(bar, QPoint(350, 15));  // tab 3
  EXPECT_EQ(bar.ItemIndex, 3);
  EXPECT_EQ(changes.size(), 1u);
  // The gap between tabs 3 and 4 is the strip itself.
  PressOnStrip(bar, QPoint(405, 15));
  EXPECT_EQ(bar.ItemIndex, 3);
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(StripFixture, DisabledTabTakesNoClickButCanBeEnabledAgain) {
  bar.Tabs[1]->SetEnabled(false);
  // x 150 lies in tab 1, which spans 103 to 202.
  PressOnStrip(bar, QPoint(150, 15));
  EXPECT_EQ(bar.ItemIndex, 0);
  EXPECT_TRUE(changes.empty());

  bar.Tabs[1]->SetEnabled(true);
  PressOnStrip(bar, QPoint(150, 15));
  EXPECT_EQ(bar.ItemIndex, 1);
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(StripFixture, DisabledTabStillDrawsItsCaptionInGrey) {
  // Leaves out the one pixel border of the 100 x 26 image.
  const QRect inner(1, 1, 98, 24);
  EXPECT_LT(Darkest(bar.Tabs[1]->InactiveImage, inner), 0x80);  // black text

  bar.Tabs[1]->SetEnabled(false);
  const QImage& img = bar.Tabs[1]->InactiveImage;
  ASSERT_EQ(img.size(), QSize(100, 26));
  EXPECT_EQ(Darkest(img, inner), 0x80);
  // Also on screen.
  const QImage screen = bar.grab().toImage();
  // Tab 1 sits at (103, 4) on the strip, so its inner area starts at (104, 5).
  EXPECT_EQ(Darkest(screen, QRect(104, 5, 98, 24)), 0x80);
}

// A caption wider than its tab shows its start, cut at its end with "…",
// as the sheet tabs draw theirs: captions that differ only in their first
// letter look different, captions that differ only in their last the same.
TEST_F(StripFixture, ALongCaptionShowsItsStartCutAtItsEnd) {
  // The three captions differ only in their first or last letter, and the cut at the end hides the
  // last one.
  const QString middle = "instellungen der Schnittstellen und Ports de";
  const auto look = [&](const QString& caption) {
    bar.Captions[1] = caption;
    bar.Arrange();
    return std::pair(bar.Tabs[1]->InactiveImage, bar.Tabs[1]->ActiveImage);
  };
  const auto e = look("E" + middle + "s");
  const auto a = look("A" + middle + "s");
  const auto s = look("E" + middle + "S");
  EXPECT_NE(a.first, e.first);
  EXPECT_NE(a.second, e.second);
  EXPECT_EQ(s, e);
}

TEST_F(StripFixture, StripBackgroundHasBottomLine) {
  const QImage img = bar.grab().toImage();
  ASSERT_EQ(img.size(), QSize(600, 30));
  // x 590 lies right of the last tab, which ends at 505. Row 29 is the darker bottom line.
  EXPECT_EQ(PixelAt(img, 590, 0), 0xC0C0C0u);
  EXPECT_EQ(PixelAt(img, 590, 28), 0xC0C0C0u);
  EXPECT_EQ(PixelAt(img, 590, 29), 0x8F8F8Fu);
  EXPECT_EQ(PixelAt(img, 203, 2), 0xC0C0C0u);  // above and between inactive tabs
  EXPECT_EQ(PixelAt(img, 203, 15), 0xC0C0C0u);
}

TEST_F(StripFixture, InactiveTabShading) {
  const QImage& img = bar.Tabs[2]->InactiveImage;  // 100 x 26, caption in the middle
  ASSERT_EQ(img.size(), QSize(100, 26));
  struct Line {
    int y;
    int grey;
  };
  // 245 down by 3 per line to 220 at line 10, then 15 more towards the bottom.
  for (Line line : {Line{1, 255}, Line{2, 245}, Line{6, 233}, Line{10, 221}, Line{11, 220},
                    Line{17, 220 - 90 / 13}, Line{24, 205}}) {
    // Integer division: 220 - 90 / 13 is 220 - 6 = 214.
    const TColor grey = RGBToColor(line.grey, line.grey, line.grey);
    EXPECT_EQ(PixelAt(img, 1, line.y), grey) << line.y;
    EXPECT_EQ(PixelAt(img, 98, line.y), grey) << line.y;
  }
  for (int y : {0, 12, 25}) {
    EXPECT_EQ(PixelAt(img, 0, y), 0x8F8F8Fu);
    EXPECT_EQ(PixelAt(img, 99, y), 0x8F8F8Fu);
  }
  EXPECT_EQ(PixelAt(img, 50, 0), 0x8F8F8Fu);
  EXPECT_EQ(PixelAt(img, 50, 25), 0x8F8F8Fu);
}

TEST_F(StripFixture, ActiveTabFadesIntoTabColourAndIsOpenAtTheBottom) {
  const QImage& img = bar.Tabs[0]->ActiveImage;
  ASSERT_EQ(img.size(), QSize(104, 30));
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(PixelAt(img, 50, 26 + i), BlendColor(0xFCF5EF, 0xFFFFFF, 0.2 * (i + 1))) << i;
  EXPECT_EQ(PixelAt(img, 50, 29), 0xFCF7F2u);
  EXPECT_EQ(PixelAt(img, 50, 25), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(img, 50, 0), 0x8F8F8Fu);
  for (int y : {0, 15, 29}) {
    EXPECT_EQ(PixelAt(img, 0, y), 0x8F8F8Fu) << y;
    EXPECT_EQ(PixelAt(img, 103, y), 0x8F8F8Fu) << y;
  }
  // On screen the active tab covers the strip's bottom line.
  const QImage screen = bar.grab().toImage();
  EXPECT_EQ(PixelAt(screen, 50, 29), 0xFCF7F2u);
  // Tab 1 starts 4 pixels down, so the strip's bottom line shows under it.
  EXPECT_EQ(PixelAt(screen, 150, 29), 0x8F8F8Fu);
}

TEST_F(StripFixture, TabColourRedrawsTheActiveFade) {
  bar.SetTabColor(0x000000);
  EXPECT_EQ(PixelAt(bar.Tabs[0]->ActiveImage, 50, 29), BlendColor(0, 0xFFFFFF, 0.8));
}

TEST_F(StripFixture, TabsFollowTheStripHeight) {
  bar.show();
  bar.resize(600, 40);
  // At a height of 40, inactive tabs become 36 high (40 - 4) and their images are redrawn at that
  // size.
  EXPECT_EQ(bar.Tabs[0]->geometry(), QRect(0, 0, 104, 40));
  EXPECT_EQ(bar.Tabs[1]->geometry(), QRect(103, 4, 100, 36));
  EXPECT_EQ(bar.Tabs[1]->InactiveImage.size(), QSize(100, 36));
}

}  // namespace
}  // namespace qx
