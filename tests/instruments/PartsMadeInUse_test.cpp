// The parts of an instrument (a chart's curve inputs, a recorder's columns)
// are made as they come into use: a panel of instruments holds none it does
// not use, and a part made late stands in its sheet's list where one made
// with its instrument stood, right after the instrument's earlier parts.
#include <gtest/gtest.h>

#include <vector>

#include "editing/uSheet.h"
#include "foundation/uFileLoadSet.h"
#include "gui_support/AppFixture.h"
#include "instruments/uQXFileRec.h"
#include "instruments/uQXNumericDisp.h"
#include "instruments/uQXTimeChart.h"
#include "instruments/uQXXYChart.h"

namespace qx {
namespace {

using test::AppFixture;

class PartsMadeInUse : public AppFixture {};

TEST_F(PartsMadeInUse, NoneBeyondThoseInUse) {
  auto* time = TQXTimeChart::ElemCreate();
  auto* xy = TQXXYChart::ElemCreate();
  auto* rec = TQXFileRec::ElemCreate();
  // The control channel, the XY chart's first curve: in use from the start.
  EXPECT_EQ(CurrentSheet->ElementList,
            (std::vector<TQXElement*>{time, time->ControlElement, xy, xy->ControlElement,
                                      xy->CurveInput(1), rec}));
  for (int n = 2; n <= kChartCurves; ++n) {
    EXPECT_EQ(time->MadeCurveInput(n), nullptr) << n;
    EXPECT_EQ(xy->MadeCurveInput(n), nullptr) << n;
    EXPECT_EQ(rec->MadeColumn(n), nullptr) << n;
  }
  // A formula for a curve or column not in use makes its input; none does not.
  time->SetCurveSource(5, "");
  rec->SetColumnSource(4, "");
  EXPECT_EQ(time->MadeCurveInput(5), nullptr);
  EXPECT_EQ(rec->MadeColumn(4), nullptr);
  time->SetCurveSource(3, "#4");
  EXPECT_EQ(time->GetCurveSource(3), "#4");
  EXPECT_NE(time->MadeCurveInput(2), nullptr);
}

TEST_F(PartsMadeInUse, MadeLateWhereMadeWithTheInstrument) {
  auto* time = TQXTimeChart::ElemCreate();
  auto* rec = TQXFileRec::ElemCreate();
  auto* xy = TQXXYChart::ElemCreate();
  auto* last = TQXNumericDisp::ElemCreate();
  time->SetCurveQty(3);
  rec->SetChannelQty(4);
  xy->SetCurveQty(2);
  EXPECT_EQ(CurrentSheet->ElementList,
            (std::vector<TQXElement*>{time, time->ControlElement, time->CurveInput(2),
                                      time->CurveInput(3), rec, rec->Column(2), rec->Column(3),
                                      rec->Column(4), xy, xy->ControlElement, xy->CurveInput(1),
                                      xy->CurveInput(2), last}));
  for (TQXElement* part : {time->CurveInput(3), rec->Column(4), xy->CurveInput(2)}) {
    EXPECT_TRUE(part->IsSubElement);
    EXPECT_EQ(part->Sheet, CurrentSheet);
  }
  // Only the columns in use are compiled.
  EXPECT_TRUE(rec->Column(4)->Active);
  rec->SetChannelQty(2);
  EXPECT_FALSE(rec->Column(4)->Active);
  EXPECT_TRUE(rec->Column(2)->Active);
}

// A project read back and a copy hold the formulas of the inputs in use and
// no input beyond them.
TEST_F(PartsMadeInUse, KeysAndCopiesMakeOnlyWhatIsInUse) {
  auto* rec = TQXFileRec::ElemCreate();
  rec->SetChannelQty(3);
  rec->SetColumnSource(3, "#7");
  auto* copy = static_cast<TQXFileRec*>(rec->Clone());
  EXPECT_EQ(copy->GetColumnSource(3), "#7");
  EXPECT_EQ(copy->MadeColumn(4), nullptr);
  EXPECT_EQ(rec->MadeColumn(4), nullptr);
  auto* time = TQXTimeChart::ElemCreate();
  time->SetCurveQty(2);
  time->SetCurveSource(2, "#8");
  auto* timeCopy = static_cast<TQXTimeChart*>(time->Clone());
  EXPECT_EQ(timeCopy->GetCurveSource(2), "#8");
  EXPECT_EQ(timeCopy->MadeCurveInput(3), nullptr);
  EXPECT_EQ(time->MadeCurveInput(3), nullptr);
}

}  // namespace
}  // namespace qx
