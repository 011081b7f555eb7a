// The channel list ("Kanalliste") shows the project as it is: when the
// project is replaced it hides, and when instruments or a sheet go or an
// instrument is pasted while it is shown, it is built again; a highlighted
// row stays marked only while its channel is still listed.
#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editing/uChannelTable.h"
#include "editing/uEditPanel.h"
#include "editing/uQXControls.h"
#include "editing/uSheet.h"
#include "editing/uSheetTabs.h"
#include "widgets/IconButton.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

// Sheet A: two displays reading #77, one reading #5; sheet B: a bar graph
// sending on #88.
const char* const kProject =
    "QXSHEET\r\nname \"A\"\r\n"
    "QXNUMERICDISP\r\ndenom \"Eins\"\r\nsource \"#77\"\r\n"
    "position x=30 y=30\r\nsize x=200 y=50\r\n"
    "QXNUMERICDISP\r\ndenom \"Zwei\"\r\nsource \"#77*2\"\r\n"
    "position x=30 y=120\r\nsize x=200 y=50\r\n"
    "QXNUMERICDISP\r\ndenom \"Drei\"\r\nsource \"#5\"\r\n"
    "position x=30 y=210\r\nsize x=200 y=50\r\n"
    "QXSHEET\r\nname \"B\"\r\n"
    "QXBarGraph\r\ndenom \"Balken\"\r\nmode out\r\noutSource \"#88\"\r\n"
    "position x=30 y=30\r\nsize x=300 y=60\r\n";

// A display reading #10, a button sending on #20.
const char* const kOther =
    "QXSHEET\r\nname \"X\"\r\n"
    "QXNUMERICDISP\r\ndenom \"Zehn\"\r\nsource \"#10\"\r\n"
    "position x=30 y=30\r\nsize x=200 y=50\r\n"
    "QXBUTTON\r\ndenom \"Zwanzig\"\r\nsource \"#20\"\r\n"
    "position x=30 y=120\r\nsize x=120 y=50\r\n";

constexpr int kIn = 1;
constexpr int kOut = 2;

class ChannelTableFollows : public XAppFixture {
 protected:
  static std::vector<int32_t> Channels(const TChSetList& list) {
    std::vector<int32_t> out;
    for (const TChannelSet* r : list.Rows) out.push_back(r->Channel);
    return out;
  }
  static TChannelSet* RowOf(int kind, int32_t channel) {
    for (TChannelSet* r : (kind == kIn ? ChannelTable->Inputs : ChannelTable->Outputs).Rows)
      if (r->Channel == channel) return r;
    return nullptr;
  }
  bool Shown() const { return form->PanelChannelArea->isVisible(); }
  // The highlighted row's channel, or -1.
  static int32_t Highlighted() {
    const TChannelSet* h = ChannelTable->HighlightedRow;
    return h ? h->Channel : -1;
  }
  // How many instruments a click on the row selects, all on the shown sheet.
  int SelectedByClickOn(int kind, int32_t channel) {
    TChannelSet* row = RowOf(kind, channel);
    EXPECT_TRUE(row) << "no row #" << channel;
    if (!row) return -1;
    Click(row);
    EXPECT_EQ(ChannelTable->HighlightedRow, row);
    for (int i = 0; i < TEditPanel::SelectionCount(); ++i) {
      const TQXElement* e = TEditPanel::SelectedFrame(i)->Element;
      const auto& list = CurrentSheet->ElementList;
      EXPECT_NE(std::find(list.begin(), list.end(), e), list.end()) << "not on the shown sheet";
    }
    return TEditPanel::SelectionCount();
  }
};

TEST_F(ChannelTableFollows, ReplacedProjectHidesItAndLostElementsRebuildIt) {
  const std::string project = TempFile("usage.qxproj", kProject);
  const std::string other = TempFile("other.qxproj", kOther);
  struct Case {
    const char* name;
    int kind;  // of the row clicked before the action
    int32_t channel;
    std::function<void()> action;
    bool shown;  // afterwards; a hidden table is asked for again
    std::vector<int32_t> inputs, outputs;
    int32_t highlighted;
    std::vector<std::pair<int32_t, int>> selects;  // input row clicked: instruments selected
  };
  const Case cases[] = {
      {"open another project",
       kIn,
       77,
       [&] { OpenProject(other); },
       false,
       {10},
       {20},
       -1,
       {{10, 1}}},
      {"new project", kIn, 77, [&] { Click(form->IconButtonNeu); }, false, {}, {}, -1, {}},
      {"sheet deleted on its tab",
       kOut,
       88,
       [&] {
         Click(SheetTabs->Tabs.at(1), std::nullopt, 3);
         ClickMenuItem(SheetTabs->PopupMenu(), "Blatt L\u00f6schen");
         ASSERT_EQ(SheetList.size(), 1u);
       },
       true,
       {5, 77},
       {},
       -1,
       {{5, 1}, {77, 2}}},
      {"its users deleted with the Delete key",
       kIn,
       77,
       [&] { Key(XK_Delete); },
       true,
       {5},
       {88},
       -1,
       {{5, 1}}},
      {"its users deleted with Entfernen",
       kIn,
       77,
       [&] { Click(form->ButtonDelete); },
       true,
       {5},
       {88},
       -1,
       {{5, 1}}},
      {"a user copied and pasted",
       kIn,
       77,
       [&] {
         Key(XK_c, ModCtrl);
         Key(XK_v, ModCtrl);
         ASSERT_EQ(SheetList[0]->ElementList.size(), 4u);
       },
       true,
       {5, 77},
       {88},
       77,
       {{5, 1}, {77, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(OpenProject(project));
    Settle();
    ASSERT_EQ(CurrentSheet, SheetList.at(0));
    Click(form->ButtonKanalliste);
    ASSERT_TRUE(Shown());
    ASSERT_EQ(Channels(ChannelTable->Inputs), (std::vector<int32_t>{5, 77}));
    ASSERT_EQ(Channels(ChannelTable->Outputs), (std::vector<int32_t>{88}));
    SelectedByClickOn(c.kind, c.channel);

    c.action();
    Settle();
    EXPECT_EQ(Shown(), c.shown);
    if (!Shown()) {
      EXPECT_EQ(ChannelTable->HighlightedRow, nullptr);
      Click(form->ButtonKanalliste);
      ASSERT_TRUE(Shown());
    }
    EXPECT_EQ(Channels(ChannelTable->Inputs), c.inputs);
    EXPECT_EQ(Channels(ChannelTable->Outputs), c.outputs);
    EXPECT_EQ(Highlighted(), c.highlighted);
    if (const TChannelSet* h = ChannelTable->HighlightedRow) {
      EXPECT_EQ(h->Color(), h->HighlightColor);
    }
    Shot(std::string("channel-table-") + c.name);
    // The rows select what the sheet now holds.
    for (const auto& [channel, n] : c.selects) EXPECT_EQ(SelectedByClickOn(kIn, channel), n);
  }
}

// Sheet A: instruments whose channels are read or written by their parts
// (chart curves and control channels, the clock's formula, recorder
// columns, second inputs and outputs), and a display sharing #78 with a
// curve; sheet B: another chart on #78.
const char* const kParts =
    "QXSHEET\r\nname \"A\"\r\n"
    "QXTIMECHART\r\ndenom \"Zeit\"\r\ncurveQty 2\r\nsource1 \"#77\"\r\nsource2 \"#78\"\r\n"
    "controlSource \"#79\"\r\nposition x=20 y=20\r\nsize x=300 y=200\r\n"
    "QXXYCHART\r\ndenom \"XY\"\r\nsourceX \"#80\"\r\ncurveQty 1\r\nsourceY1 \"#81\"\r\n"
    "controlSource \"#82\"\r\nposition x=340 y=20\r\nsize x=300 y=200\r\n"
    "QXCLOCK\r\ndenom \"Takt\"\r\ninSource \"#83\"\r\noutSource \"#84\"\r\n"
    "position x=20 y=240\r\nsize x=200 y=60\r\n"
    "QXFILEREC\r\ndenom \"Rekorder\"\r\nchannelQty 2\r\nsource \"#85\"\r\nsource2 \"#86\"\r\n"
    "position x=240 y=240\r\nsize x=200 y=60\r\n"
    "QXANALOGDISP\r\ndenom \"Zeiger\"\r\nsource \"#87\"\r\noutSource \"#88\"\r\nmode inOut\r\n"
    "position x=460 y=240\r\nsize x=200 y=150\r\n"
    "QXINOUT\r\ndenom \"EA\"\r\ninSource \"#89\"\r\noutSource \"#90\"\r\n"
    "position x=20 y=320\r\nsize x=200 y=60\r\n"
    "QXTrayIcon\r\ndenom \"Leiste\"\r\nsource \"#91\"\r\noutSource \"#92\"\r\n"
    "position x=240 y=320\r\nsize x=200 y=60\r\n"
    "QXNUMERICDISP\r\ndenom \"Zahl\"\r\nsource \"#78\"\r\n"
    "position x=20 y=420\r\nsize x=200 y=50\r\n"
    "QXSHEET\r\nname \"B\"\r\n"
    "QXTIMECHART\r\ndenom \"Anderswo\"\r\ncurveQty 2\r\nsource2 \"#78\"\r\n"
    "position x=20 y=20\r\nsize x=300 y=200\r\n";

// A row of a channel that a part of an instrument uses selects the
// instrument, whether or not the part is fed by received frames (a time
// chart's curves and the clock's formula are read by time).
TEST_F(ChannelTableFollows, ARowUsedByAPartSelectsItsInstrument) {
  ASSERT_NO_FATAL_FAILURE(OpenProject(TempFile("parts.qxproj", kParts)));
  Settle();
  ASSERT_EQ(CurrentSheet, SheetList.at(0));
  Click(form->ButtonKanalliste);
  ASSERT_TRUE(Shown());
  const auto selected = [] {
    std::vector<std::string> names;
    for (int i = 0; i < TEditPanel::SelectionCount(); ++i)
      names.push_back(TEditPanel::SelectedFrame(i)->Element->Denom);
    std::sort(names.begin(), names.end());
    return names;
  };
  struct Case {
    int kind;
    int32_t channel;
    std::vector<std::string> selects;
  };
  const Case cases[] = {
      {kIn, 77, {"Zeit"}},     {kIn, 78, {"Zahl", "Zeit"}}, {kIn, 79, {"Zeit"}},
      {kIn, 80, {"XY"}},       {kIn, 81, {"XY"}},           {kIn, 82, {"XY"}},
      {kIn, 83, {"Takt"}},     {kOut, 84, {"Takt"}},        {kIn, 85, {"Rekorder"}},
      {kIn, 86, {"Rekorder"}}, {kIn, 87, {"Zeiger"}},       {kOut, 88, {"Zeiger"}},
      {kIn, 89, {"EA"}},       {kOut, 90, {"EA"}},          {kIn, 91, {"Leiste"}},
      {kOut, 92, {"Leiste"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.kind == kIn ? "input #" : "output #") + std::to_string(c.channel));
    EXPECT_EQ(SelectedByClickOn(c.kind, c.channel), static_cast<int>(c.selects.size()));
    EXPECT_EQ(selected(), c.selects);
  }
  Shot("channel-table-parts");
}

}  // namespace
}  // namespace qx::test
