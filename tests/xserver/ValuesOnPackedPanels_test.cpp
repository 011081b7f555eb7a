// Values that arrive show on the screen however many displays stand packed
// side by side, and the compile-state frames follow the "Kompilierstatus"
// box before and after Connect: the instruments are opaque, so a repaint of
// the area around them alone would leave them as they were. Checked on what
// the X server shows, with and without a window manager.
#include <QCheckBox>
#include <QImage>
#include <string>
#include <vector>

#include "channels/uTerminal.h"
#include "editing/uQXControls.h"
#include "editing/uSheet.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"
#include "xserver/FarEnd.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

// One kind on the panel, with what it reads: every value sent changes what
// it shows.
struct TKind {
  const char* Set;
  const char* Key;
  std::string Formula;
};

// Numbers arrive on #1, texts on #2.
std::vector<TKind> DisplayKinds(int i) {
  // Narrow displays show the first digit: it differs between the values.
  return {{"QXNUMERICDISP", "source", "#1+" + std::to_string(i % 50)},
          {"QXREMOTELABEL", "source", "#2"}};
}

std::vector<TKind> ValueKinds(int i) {
  std::vector<TKind> k = DisplayKinds(i);
  // The values sent are 100, 321 and 150.
  k.push_back({"QXLED", "source", "#1<200"});
  k.push_back({"QXMultiLED", "source", "#1"});
  k.push_back({"QXANALOGDISP", "source", "#1/4"});
  return k;
}

struct TLayout {
  const char* Name;
  int Count, Columns, Width, Height, Gap;
  bool AllKinds;  // every kind that shows a value, else numeric and text displays
  int FrameWidth;
};

// The sheet of a layout: instruments in rows, each kind in turn.
std::string Sheet(const TLayout& l) {
  std::string s = "QXSHEET\r\nname \"A\"\r\n";
  for (int i = 0; i < l.Count; ++i) {
    const std::vector<TKind> kinds = l.AllKinds ? ValueKinds(i) : DisplayKinds(i);
    // Numbers only, where a panel of numeric displays is asked for.
    const TKind& k =
        l.Count < 40 && !l.AllKinds ? kinds[0] : kinds[static_cast<size_t>(i) % kinds.size()];
    s += std::string(k.Set) + "\r\n" + k.Key + " \"" + k.Formula + "\"\r\n";
    s += "position x=" + std::to_string(10 + (i % l.Columns) * (l.Width + l.Gap)) +
         " y=" + std::to_string(10 + (i / l.Columns) * (l.Height + l.Gap)) + "\r\n";
    s += "size x=" + std::to_string(l.Width) + " y=" + std::to_string(l.Height) + "\r\n";
    s += "framewidth " + std::to_string(l.FrameWidth) + "\r\n";
  }
  return s;
}

class ValuesOnPackedPanels : public XAppFixture, public ::testing::WithParamInterface<TLayout> {
 protected:
  std::vector<TQXElement*> Instruments() const {
    std::vector<TQXElement*> all;
    for (TQXElement* e : CurrentSheet->ElementList)
      if (!e->IsSubElement) all.push_back(e);
    return all;
  }
  // What the screen shows of each instrument.
  std::vector<QImage> Pictures() const {
    const QImage screen = Screen();
    std::vector<QImage> out;
    for (TQXElement* e : Instruments())
      out.push_back(screen.copy(QRect(e->mapToGlobal(QPoint(0, 0)), e->size())));
    return out;
  }
  // Instruments whose picture is the same as before.
  std::vector<std::string> Unchanged(const std::vector<QImage>& before) const {
    const std::vector<QImage> now = Pictures();
    std::vector<std::string> same;
    for (size_t i = 0; i < now.size(); ++i)
      if (now[i] == before[i]) {
        const TQXElement* e = Instruments()[i];
        same.push_back(e->TypeName + " at " + std::to_string(e->x()) + "," +
                       std::to_string(e->y()));
      }
    return same;
  }
  // Every instrument changed on screen within a few display ticks.
  void ExpectAllChange(const std::vector<QImage>& before, const char* what) {
    std::vector<std::string> same;
    ProcessUntil([&] { return (same = Unchanged(before)).empty(); }, 3000);
    EXPECT_TRUE(same.empty()) << what << ": " << same.size() << " did not change on screen, first "
                              << same.front();
  }
  // Instruments whose frame does not show this colour on screen.
  std::vector<std::string> FramesNot(TColor color) const {
    const QImage screen = Screen();
    const QRgb want = ColorToQColor(color).rgb();
    std::vector<std::string> wrong;
    for (TQXElement* e : Instruments())
      if (screen.pixel(e->mapToGlobal(QPoint(0, 0))) != want)
        wrong.push_back(e->TypeName + " at " + std::to_string(e->x()) + "," +
                        std::to_string(e->y()));
    return wrong;
  }
  void ExpectFrames(TColor color, const char* what) {
    std::vector<std::string> wrong;
    ProcessUntil([&] { return (wrong = FramesNot(color)).empty(); }, 3000);
    EXPECT_TRUE(wrong.empty()) << what << ": " << wrong.size()
                               << " frames not in the colour, first " << wrong.front();
  }
  void ClickCompileState() { Click(form->CheckBoxCompileState); }

  void Run() {
    const TLayout& l = GetParam();
    // Room for a thousand side by side.
    form->resize(1560, 960);
    TFarEnd far;
    std::string error;
    ASSERT_TRUE(far.Start(error)) << error;
    ASSERT_NO_FATAL_FAILURE(OpenProject(
        TempFile("packed.qxproj", "QXCOMPORT\r\nport \"" + far.Port() + "\"\r\n" + Sheet(l))));
    Click(form->TabBar->Tabs[0]);
    ASSERT_EQ(Instruments().size(), static_cast<size_t>(l.Count));
    ASSERT_TRUE(form->CheckBoxCompileState->isChecked());

    // Disconnected: the box shows and clears the compile state at once.
    ExpectFrames(kCompiledColor, "entering the Run page");
    ClickCompileState();
    ExpectFrames(0xC0C0C0, "unticked");
    ClickCompileState();
    ExpectFrames(kCompiledColor, "ticked again");

    // Connect clears them; the box changes nothing while connected.
    Click(form->ButtonConnect);
    ASSERT_TRUE(ProcessUntil([] { return Terminal->Connected.load(); }));
    ExpectFrames(0xC0C0C0, "connected");

    std::vector<QImage> before = Pictures();
    ASSERT_TRUE(far.Send("#1F100;#2Sab;"));
    ExpectAllChange(before, "first values");
    before = Pictures();
    ASSERT_TRUE(far.Send("#1F321;#2Sxyz;"));
    ExpectAllChange(before, "second values");
    Shot(std::string("packed-") + l.Name);

    ClickCompileState();
    ClickCompileState();
    ExpectFrames(0xC0C0C0, "ticked while connected");
    before = Pictures();
    ASSERT_TRUE(far.Send("#1F150;#2Scd;"));
    ExpectAllChange(before, "values after the box");
    before = Pictures();
    Click(form->ButtonValReset);
    ExpectAllChange(before, "values cleared");

    Click(form->ButtonDisconnect);
    ASSERT_TRUE(ProcessUntil([] { return !Terminal->Connected.load(); }));
    ClickCompileState();
    ClickCompileState();
    ExpectFrames(kCompiledColor, "ticked after Disconnect");
  }
};

TEST_P(ValuesOnPackedPanels, ShowOnScreen) {
  Run();
}

using ValuesOnPackedPanelsUnderAWindowManager = UnderAWindowManager<ValuesOnPackedPanels>;

TEST_P(ValuesOnPackedPanelsUnderAWindowManager, ShowOnScreen) {
  Run();
}

const TLayout kLayouts[] = {
    {"one", 1, 4, 200, 40, 10, false, 6},       {"fifteen", 15, 4, 200, 40, 10, false, 6},
    {"sixteen", 16, 4, 200, 40, 10, false, 6},  {"forty", 40, 4, 200, 40, 10, false, 6},
    {"thousand", 1000, 40, 35, 27, 1, true, 2},
};

std::string LayoutName(const ::testing::TestParamInfo<TLayout>& info) {
  return info.param.Name;
}

INSTANTIATE_TEST_SUITE_P(Layouts, ValuesOnPackedPanels, ::testing::ValuesIn(kLayouts), LayoutName);
INSTANTIATE_TEST_SUITE_P(Layouts, ValuesOnPackedPanelsUnderAWindowManager,
                         ::testing::Values(kLayouts[2], kLayouts[4]), LayoutName);

}  // namespace
}  // namespace qx::test
