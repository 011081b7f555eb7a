// A sheet's colour shows on the screen as soon as its project is loaded: on
// the sheet and on its tab, on the Run and the Edit page, with and without a
// window manager.
#include <QImage>
#include <string>

#include "editing/uSheet.h"
#include "editing/uSheetTabs.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

constexpr TColor kBlue = 0x00FF8080;

class SheetColoursShow : public XAppFixture, public ::testing::WithParamInterface<int> {
 protected:
  // The colour the screen shows in the middle of the active tab's filled
  // part (right of the slant, below the caption).
  static QRgb TabColour() {
    TTab* tab = SheetTabs->Tabs.at(static_cast<size_t>(SheetTabs->ActiveIndex));
    return Screen().pixel(tab->mapToGlobal(QPoint(tab->width() - 6, tab->height() - 3)));
  }
  // Between the Edit page's grid lines, away from the instrument.
  static QRgb SheetColour() {
    const int y = (CurrentSheet->height() - 20) / 10 * 10 + 5;
    return Screen().pixel(CurrentSheet->mapToGlobal(QPoint(305, y)));
  }
  void Run() {
    Click(form->TabBar->Tabs[static_cast<size_t>(GetParam())]);
    // The same name as the sheet shown now: the tab keeps its place and size.
    ASSERT_NO_FATAL_FAILURE(
        OpenProject(TempFile("blue.qxproj",
                             "QXSHEET\r\nname \"Blatt 1\"\r\nbckColor $00FF8080\r\n"
                             "QXNUMERICDISP\r\nsource \"#1\"\r\nposition x=20 y=20\r\n")));
    Click(form->TabBar->Tabs[static_cast<size_t>(GetParam())]);
    Settle();
    const QRgb want = ColorToQColor(kBlue).rgb();
    EXPECT_TRUE(ProcessUntil([&] { return TabColour() == want; }, 2000))
        << "tab shows " << std::hex << TabColour();
    EXPECT_TRUE(ProcessUntil([&] { return SheetColour() == want; }, 2000))
        << "sheet shows " << std::hex << SheetColour();
  }
};

TEST_P(SheetColoursShow, OnTheSheetAndItsTab) {
  Run();
}

using SheetColoursShowUnderAWindowManager = UnderAWindowManager<SheetColoursShow>;

TEST_P(SheetColoursShowUnderAWindowManager, OnTheSheetAndItsTab) {
  Run();
}

// Opened from the Run page, and from the Edit page.
INSTANTIATE_TEST_SUITE_P(Pages, SheetColoursShow, ::testing::Values(0, 1));
INSTANTIATE_TEST_SUITE_P(Pages, SheetColoursShowUnderAWindowManager, ::testing::Values(0, 1));

}  // namespace
}  // namespace qx::test
