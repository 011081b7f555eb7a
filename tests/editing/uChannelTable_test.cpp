// The channel usage table in the whole application: what a compile run
// lists, where the rows stand, and what a click highlights and selects.
#include "editing/uChannelTable.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "editing/uEditPanel.h"
#include "editing/uPropertyEditor.h"
#include "editing/uSheetTabs.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "gui_support/AppFixture.h"
#include "instruments/uQXButton.h"
#include "instruments/uQXFileRec.h"
#include "instruments/uQXNumericDisp.h"
#include "instruments/uQXRemoteLabel.h"
#include "instruments/uQXTimeChart.h"
#include "instruments/uQXXYChart.h"

namespace qx {
namespace {

using test::AppFixture;

class ChannelTableTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    form->show();
  }
  template <class C>
  static C* Make(const std::string& source) {
    C* e = C::ElemCreate();
    e->SetSource(source);
    return e;
  }
  static std::vector<int32_t> Channels(const TChSetList& list) {
    std::vector<int32_t> out;
    for (const TChannelSet* r : list.Rows) out.push_back(r->Channel);
    return out;
  }
  static std::vector<int> Tops(const TChSetList& list) {
    std::vector<int> out;
    for (const TChannelSet* r : list.Rows) out.push_back(r->y());
    return out;
  }
  static void Click(QWidget* w) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
  }
  static void Enter(QWidget* w) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(w, &enter);
  }
  static void Leave(QWidget* w) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
  }
  static std::vector<TQXElement*> Selected() {
    std::vector<TQXElement*> out;
    for (int i = 0; i < TEditPanel::SelectionCount(); ++i)
      out.push_back(TEditPanel::SelectedFrame(i)->Element);
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::vector<TQXElement*> Sorted(std::vector<TQXElement*> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(ChannelTableTest, ListsEachUsedChannelOnceInOrderAndStacksTheRows) {
  auto* a = Make<TQXNumericDisp>("#5");
  Make<TQXNumericDisp>("#5");
  Make<TQXNumericDisp>("#5+#3");
  Make<TQXNumericDisp>("#9*2");
  Make<TQXRemoteLabel>("#8+1");  // does not compile: adds no channel
  Make<TQXButton>("#7");
  Make<TQXButton>("#7");
  Make<TQXButton>("");  // no valid output
  Make<TQXButton>("#4+");

  form->ButtonKanallisteClick();
  TChannelTable& t = *ChannelTable;
  EXPECT_TRUE(form->PanelChannelArea->isVisible());
  EXPECT_FALSE(TPropertyEditor::PanelVisible());
  EXPECT_TRUE(a->SourceValid);  // the table compiled
  EXPECT_EQ(Channels(t.Inputs), (std::vector<int32_t>{3, 5, 9}));
  EXPECT_EQ(Channels(t.Outputs), (std::vector<int32_t>{7}));
  EXPECT_EQ(t.InputTitle->geometry(), QRect(0, 0, 400, 25));
  EXPECT_EQ(t.InputTitle->Label->text(), "Verwendete Eingangskan\u00e4le");
  EXPECT_EQ(Tops(t.Inputs), (std::vector<int>{26, 52, 78}));
  EXPECT_EQ(t.OutputTitle->y(), 26 * 3 + 27);
  EXPECT_EQ(t.OutputTitle->Label->text(), "Verwendete Ausgangskan\u00e4le");
  EXPECT_EQ(Tops(t.Outputs), (std::vector<int>{131}));
  const TChannelSet* row = t.Inputs.Rows[0];
  EXPECT_EQ(row->size(), QSize(400, 25));
  EXPECT_EQ(row->Label->geometry(), QRect(10, 2, 150, 20));
  EXPECT_EQ(row->Label->text(), "#3");
  EXPECT_EQ(row->Kind, 1);
  EXPECT_EQ(t.Outputs.Rows[0]->Kind, 2);

  form->ButtonHintergrundClick();
  EXPECT_FALSE(form->PanelChannelArea->isVisible());
  EXPECT_TRUE(TPropertyEditor::PanelVisible());
}

TEST_F(ChannelTableTest, AnEmptyProjectShowsTheTwoTitlesOnly) {
  ChannelTable->Show();
  EXPECT_TRUE(ChannelTable->Inputs.Rows.empty());
  EXPECT_TRUE(ChannelTable->Outputs.Rows.empty());
  EXPECT_EQ(ChannelTable->OutputTitle->y(), 27);
}

TEST_F(ChannelTableTest, ClickHighlightsTheRowAndSelectsItsUsersOnTheCurrentSheet) {
  auto* r1 = Make<TQXNumericDisp>("#5");
  auto* r2 = Make<TQXNumericDisp>("#5+#3");
  auto* w1 = Make<TQXButton>("#7");
  auto* w2 = Make<TQXButton>("#7");
  SheetTabs->NewTab();
  SheetTabs->SelectTab(1);
  Make<TQXNumericDisp>("#5");  // on the second sheet
  SheetTabs->SelectTab(0);
  ASSERT_EQ(CurrentSheet, SheetList[0]);

  ChannelTable->Show();
  TChannelSet* in5 = ChannelTable->Inputs.Rows[1];
  TChannelSet* in3 = ChannelTable->Inputs.Rows[0];
  TChannelSet* out7 = ChannelTable->Outputs.Rows[0];
  ASSERT_EQ(in5->Channel, 5);

  Click(in5);
  EXPECT_EQ(ChannelTable->HighlightedRow, in5);
  EXPECT_EQ(in5->Color(), 0xFBC7AAu);
  // The reader on the other sheet is not selected: the user could not see it.
  EXPECT_EQ(Selected(), Sorted({r1, r2}));
  EXPECT_FALSE(TPropertyEditor::PanelVisible());

  Enter(in5);  // the highlighted row keeps its colour
  EXPECT_EQ(in5->Color(), 0xFBC7AAu);
  Enter(in3);
  EXPECT_EQ(in3->Color(), 0xFEEFE7u);
  Leave(in3);
  EXPECT_EQ(in3->Color(), kChannelRowColor);

  Click(out7);
  EXPECT_EQ(in5->Color(), kChannelRowColor);
  EXPECT_EQ(out7->Color(), 0xFBC7AAu);
  EXPECT_EQ(Selected(), Sorted({w1, w2}));

  // Showing again rebuilds without a highlighted row.
  ChannelTable->Show();
  EXPECT_EQ(ChannelTable->HighlightedRow, nullptr);
  for (const TChannelSet* r : ChannelTable->Inputs.Rows) EXPECT_EQ(r->Color(), kChannelRowColor);

  // Switching the page hides the table and forgets the highlight.
  Click(ChannelTable->Inputs.Rows[0]);
  form->TabBar->SelectTab(0);
  EXPECT_FALSE(form->PanelChannelArea->isVisible());
  EXPECT_EQ(ChannelTable->HighlightedRow, nullptr);
}

// Shown, the table follows elements made and deleted, once the work is
// done: a new element counts with the formula given after it was made, and
// the highlight stays only where its channel is still listed.
TEST_F(ChannelTableTest, AShownTableFollowsElementsMadeAndDeleted) {
  auto* five = Make<TQXNumericDisp>("#5");
  auto* seven = Make<TQXButton>("#7");
  ChannelTable->Show();
  Click(ChannelTable->Outputs.Rows[0]);
  auto* three = Make<TQXNumericDisp>("#3");
  ASSERT_TRUE(ProcessUntil([] { return ChannelTable->Inputs.Rows.size() == 2; }));
  EXPECT_EQ(Channels(ChannelTable->Inputs), (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(Tops(ChannelTable->Outputs), (std::vector<int>{26 * 2 + 27 + 26}));
  ASSERT_NE(ChannelTable->HighlightedRow, nullptr);
  EXPECT_EQ(ChannelTable->HighlightedRow->Channel, 7);
  EXPECT_EQ(ChannelTable->HighlightedRow->Color(), 0xFBC7AAu);
  Click(ChannelTable->Inputs.Rows[0]);
  EXPECT_EQ(Selected(), std::vector<TQXElement*>{three});

  delete three;
  delete seven;
  ASSERT_TRUE(ProcessUntil([] { return ChannelTable->Inputs.Rows.size() == 1; }));
  EXPECT_EQ(Channels(ChannelTable->Inputs), (std::vector<int32_t>{5}));
  EXPECT_TRUE(ChannelTable->Outputs.Rows.empty());
  EXPECT_EQ(ChannelTable->HighlightedRow, nullptr);
  Click(ChannelTable->Inputs.Rows[0]);
  EXPECT_EQ(Selected(), std::vector<TQXElement*>{five});
}

// A table of more rows than the box shows: every row in sight is shown
// (and only those, so a long table costs what a short one does), as the
// box scrolls and grows; shown again for a smaller project, the table
// holds only the rows of that one, each with its own caption.
TEST_F(ChannelTableTest, RowsShowWhereTheBoxShowsThemAndFollowTheProjectShownNext) {
  std::vector<TQXElement*> made;
  for (int ch = 1; ch <= 80; ++ch) {
    std::string source = "#";
    source += std::to_string(ch);
    made.push_back(Make<TQXNumericDisp>(source));
  }
  made.push_back(Make<TQXButton>("#500"));
  form->ButtonKanallisteClick();
  QCoreApplication::processEvents();
  TChannelTable& t = *ChannelTable;
  ASSERT_EQ(t.Inputs.Rows.size(), 80u);
  ASSERT_EQ(t.Outputs.Rows.size(), 1u);
  QWidget* content = t.ScrollBox1->widget();
  QScrollBar* bar = t.ScrollBox1->verticalScrollBar();
  // Rows shown in sight and hidden out of it; how many are shown.
  const auto shownWhereSeen = [&](const char* when) {
    const QRect seen(QPoint(0, -content->y()), t.ScrollBox1->viewport()->size());
    int shown = 0;
    for (const TChSetList* list : {&t.Inputs, &t.Outputs}) {
      for (const TChannelSet* r : list->Rows) {
        EXPECT_EQ(r->isVisible(), r->geometry().intersects(seen))
            << when << ": #" << r->Channel << " at " << r->y() << ", view from " << seen.top();
        shown += r->isVisible();
      }
    }
    return shown;
  };
  const int atTop = shownWhereSeen("opened");
  EXPECT_GT(atTop, 0);
  EXPECT_LT(atTop, 81);
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  EXPECT_EQ(shownWhereSeen("scrolled to the end"), atTop);
  EXPECT_TRUE(t.Outputs.Rows[0]->isVisible());
  bar->setValue(bar->maximum() / 2);
  shownWhereSeen("scrolled half way");
  form->resize(form->width(), form->height() + 200);
  QCoreApplication::processEvents();
  EXPECT_GT(shownWhereSeen("window taller"), atTop);

  // Shown again with two displays on #7 and #300 and no sender left: the
  // rows of before are gone, the two rows say their channels.
  Click(t.Inputs.Rows[40]);
  ASSERT_EQ(t.HighlightedRow, t.Inputs.Rows[40]);
  for (TQXElement* e : made) delete e;
  Make<TQXNumericDisp>("#300");
  Make<TQXNumericDisp>("#7");
  t.Show();
  EXPECT_EQ(Channels(t.Inputs), (std::vector<int32_t>{7, 300}));
  EXPECT_TRUE(t.Outputs.Rows.empty());
  EXPECT_EQ(t.HighlightedRow, nullptr);
  EXPECT_EQ(t.Inputs.Rows[0]->Label->text(), "#7");
  EXPECT_EQ(t.Inputs.Rows[1]->Label->text(), "#300");
  EXPECT_EQ(Tops(t.Inputs), (std::vector<int>{26, 52}));
  EXPECT_EQ(t.OutputTitle->y(), 26 * 2 + 27);
  for (const TChannelSet* r : t.Inputs.Rows) {
    EXPECT_EQ(r->Color(), kChannelRowColor);
    EXPECT_TRUE(r->isVisible());
  }
  EXPECT_EQ(content->findChildren<TChannelSet*>().size(), 2);
}

TEST_F(ChannelTableTest, UsersOfTheOtherSheetAreLeftOut) {
  Make<TQXNumericDisp>("#5");
  SheetTabs->NewTab();
  SheetTabs->SelectTab(1);
  auto* there = Make<TQXNumericDisp>("#5");
  ChannelTable->Show();
  EXPECT_EQ(ChannelUsersOnCurrentSheet(5, false), std::vector<TQXElement*>{there});
  EXPECT_TRUE(ChannelUsersOnCurrentSheet(5, true).empty());
  EXPECT_TRUE(ChannelUsersOnCurrentSheet(-1, false).empty());
}

// A channel read by an instrument's part (a chart's curve or control
// channel, a recorder's column) stands for the instrument.
TEST_F(ChannelTableTest, PartsStandForTheirInstrument) {
  auto* time = TQXTimeChart::ElemCreate();
  time->CurveInput(4)->SetSource("#11");
  time->ControlElement->SetSource("#12");
  auto* xy = TQXXYChart::ElemCreate();
  xy->CurveInput(1)->SetSource("#13");
  auto* rec = TQXFileRec::ElemCreate();
  rec->SetColumnSource(3, "#14");
  ChannelTable->Show();
  const std::vector<std::pair<int32_t, TQXElement*>> cases{
      {11, time}, {12, time}, {13, xy}, {14, rec}};
  for (const auto& [channel, owner] : cases)
    EXPECT_EQ(ChannelUsersOnCurrentSheet(channel, false), std::vector<TQXElement*>{owner})
        << channel;
}

}  // namespace
}  // namespace qx
