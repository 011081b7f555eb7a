// The arrow keys on the Edit page move a selected instrument to the next
// grid line in their direction, also where a drag left it beyond the
// sheet's left or top edge.
#include <X11/keysym.h>

#include "editing/uEditPanel.h"
#include "editing/uQXControls.h"
#include "editing/uSheet.h"
#include "widgets/IconButton.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

class ArrowKeys : public XAppFixture {};

TEST_F(ArrowKeys, EachArrowGoesToTheNextGridLineFromNegativePositionsToo) {
  ASSERT_NO_FATAL_FAILURE(OpenProject(ExampleCopy("0", "0")));
  Click(form->TabBar->Tabs[1]);
  ASSERT_TRUE(EditMode);
  TQXElement* e = CurrentSheet->ElementList.at(0);
  ASSERT_GE(e->width(), 60);
  ASSERT_GE(e->height(), 40);
  struct Arrow {
    unsigned long key;
    const char* name;
    bool horizontal;
    int32_t to[5];  // from -15, -10, -5, 0, 5
  };
  const int32_t from[5] = {-15, -10, -5, 0, 5};
  const Arrow arrows[] = {
      {XK_Left, "Left", true, {-20, -20, -10, 0, 0}},
      {XK_Right, "Right", true, {-10, 0, 0, 10, 10}},
      {XK_Up, "Up", false, {-20, -20, -10, 0, 0}},
      {XK_Down, "Down", false, {-10, 0, 0, 10, 10}},
  };
  const int32_t other = 40;  // the coordinate the key leaves alone
  for (const Arrow& a : arrows) {
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(std::string(a.name) + " from " + std::to_string(from[i]));
      e->SetLeft(a.horizontal ? from[i] : other);
      e->SetTop(a.horizontal ? other : from[i]);
      ProcessFor(20);
      // Selected by a click on the part that is still on the sheet.
      Click(e, QPoint(e->width() - 20, e->height() - 15));
      ASSERT_EQ(TEditPanel::SelectionCount(), 1);
      Key(a.key);
      const QPoint want = a.horizontal ? QPoint(a.to[i], other) : QPoint(other, a.to[i]);
      EXPECT_EQ(e->pos(), want);
      EXPECT_EQ(e->EditComp->pos(), want);
    }
  }
}

}  // namespace
}  // namespace qx::test
