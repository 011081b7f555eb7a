// The channel list ("Kanalliste") opens beside the sheet, over its right
// part, and closes again: the screen shows the sheet as it was, the part
// left of the list while it is open and all of it once it is closed, also
// where an instrument under the list was moved meanwhile.
#include <X11/keysym.h>

#include <QImage>
#include <string>

#include "editing/uChannelTable.h"
#include "editing/uEditPanel.h"
#include "editing/uQXControls.h"
#include "editing/uSheet.h"
#include "editing/uSheetTabs.h"
#include "widgets/uRibbonButton.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

// Sheet A: three rows of nine displays with their names, #1 to #27, from
// the left edge to under the list; sheet B: empty.
std::string Project() {
  std::string text = "QXSHEET\r\nname \"A\"\r\n";
  int n = 0;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 9; ++col) {
      ++n;
      text += "QXNUMERICDISP\r\ndenom \"D" + std::to_string(n) + "\"\r\nsource \"#" +
              std::to_string(n) + "\"\r\nposition x=" + std::to_string(20 + 120 * col) +
              " y=" + std::to_string(20 + 80 * row) + "\r\nsize x=100 y=50\r\nshowName true\r\n";
    }
  }
  return text + "QXSHEET\r\nname \"B\"\r\n";
}

class ChannelTableBeside : public XAppFixture {
 protected:
  bool Shown() const { return form->PanelChannelArea->isVisible(); }
  // The sheet's view on the screen, in the sheet's coordinates.
  static QRect View() { return CurrentSheet->viewport()->geometry(); }
  // Pixels within area (sheet coordinates) where the two pictures differ,
  // with the first one for the message.
  static int Differing(const QImage& a, const QImage& b, const QRect& area, std::string& first) {
    int bad = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if ((a.pixel(x, y) & 0xFFFFFF) == (b.pixel(x, y) & 0xFFFFFF)) continue;
        if (bad++ == 0) first = std::to_string(x) + "," + std::to_string(y);
      }
    }
    return bad;
  }
  // A click where the sheet holds no instrument: it closes the list.
  void ClickEmptySheet() { Click(CurrentSheet->EditPanel, QPoint(700, 400)); }
};

TEST_F(ChannelTableBeside, TheSheetShowsAsItWasWhileAndAfterTheListIsOpen) {
  ASSERT_NO_FATAL_FAILURE(OpenProject(TempFile("beside.qxproj", Project())));
  Settle();
  ASSERT_TRUE(EditMode);
  ASSERT_EQ(CurrentSheet, SheetList.at(0));
  ASSERT_EQ(CurrentSheet->ElementList.size(), 27u);
  ProcessFor(50);
  const QImage before = OnScreen(CurrentSheet);
  const QRect whole = View();
  std::string first;

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first opening" : "opened again");
    Click(form->ButtonKanalliste);
    ASSERT_TRUE(Shown());
    ProcessFor(50);
    // The list covers the right part; the view left of it is unchanged.
    ASSERT_LT(View().width(), whole.width());
    EXPECT_EQ(Differing(before, OnScreen(CurrentSheet), View(), first), 0) << "at " << first;
    ClickEmptySheet();
    ASSERT_FALSE(Shown());
    ProcessFor(50);
    ASSERT_EQ(View(), whole);
    EXPECT_EQ(Differing(before, OnScreen(CurrentSheet), whole, first), 0) << "at " << first;
  }
}

TEST_F(ChannelTableBeside, AnInstrumentMovedUnderTheListShowsWhereItWentOnceClosed) {
  ASSERT_NO_FATAL_FAILURE(OpenProject(TempFile("beside.qxproj", Project())));
  Settle();
  ASSERT_EQ(CurrentSheet, SheetList.at(0));
  // D18 (#18) stands under the list: the last of the second row.
  TQXElement* moved = CurrentSheet->ElementList.at(17);
  ASSERT_EQ(moved->GetDenom(), "D18");
  Click(form->ButtonKanalliste);
  ASSERT_TRUE(Shown());
  ASSERT_GE(moved->x(), View().width());
  TChannelSet* row = nullptr;
  for (TChannelSet* r : ChannelTable->Inputs.Rows)
    if (r->Channel == 18) row = r;
  ASSERT_TRUE(row);
  Click(row);
  ASSERT_EQ(TEditPanel::SelectionCount(), 1);
  ASSERT_EQ(TEditPanel::SelectedFrame(0)->Element, moved);
  const int x = moved->x();
  Key(XK_Right);
  Key(XK_Down);
  ASSERT_EQ(moved->x(), x + 10);
  ClickEmptySheet();
  ASSERT_FALSE(Shown());
  ProcessFor(50);
  const QImage closed = OnScreen(CurrentSheet);
  // The same sheet drawn anew: shown after another sheet.
  Click(SheetTabs->Tabs.at(1));
  ASSERT_EQ(CurrentSheet, SheetList.at(1));
  Click(SheetTabs->Tabs.at(0));
  ASSERT_EQ(CurrentSheet, SheetList.at(0));
  ProcessFor(50);
  std::string first;
  EXPECT_EQ(Differing(OnScreen(CurrentSheet), closed, View(), first), 0) << "at " << first;
}

}  // namespace
}  // namespace qx::test
