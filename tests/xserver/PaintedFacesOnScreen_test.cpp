// The bitmap button and the recorder draw their faces, captions and
// pictures themselves: what the screen shows follows every change, through
// real mouse input for the button's held and hovered faces.
#include <QImage>
#include <functional>
#include <vector>

#include "editing/uSheet.h"
#include "instruments/uQXBmpButton.h"
#include "instruments/uQXFileRec.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

// One sheet holding a bitmap button and a file recorder. SetUp finds each of them by its type once
// the project is loaded.
const char* const kProject =
    "QXGENERAL\r\n"
    "QXSHEET\r\n"
    "name \"Bilder\"\r\n"
    "QXBMPBUTTON\r\n"
    "source \"#5\"\r\n"
    "position x=40 y=40\r\n"
    "showAnim false\r\n"
    "QXFILEREC\r\n"
    "source \"#1\"\r\n"
    "position x=40 y=120\r\n"
    "file \"aufnahme.dat\"\r\n";

class PaintedFacesOnScreen : public XAppFixture {
 protected:
  // Clicking the first tab makes the sheet current, so CurrentSheet->ElementList holds its
  // elements. The closing 50 ms let the first paint reach the screen before any test reads it.
  void SetUp() override {
    XAppFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenProject(TempFile("bilder.qxproj", kProject)));
    Click(form->TabBar->Tabs[0]);
    for (TQXElement* e : CurrentSheet->ElementList) {
      if (auto* b = dynamic_cast<TQXBmpButton*>(e)) button = b;
      if (auto* r = dynamic_cast<TQXFileRec*>(e)) recorder = r;
    }
    ASSERT_TRUE(button && recorder);
    ASSERT_TRUE(button->isVisible() && recorder->isVisible());
    ProcessFor(50);
  }

  // The element as the screen shows it, and as it draws itself now.
  static QImage Shown(const QWidget* w) {
    // Both pictures are converted to RGB32, so the equality checks compare pixels rather than
    // images kept in different formats.
    return OnScreen(w).convertToFormat(QImage::Format_RGB32);
  }
  static QImage Drawn(QWidget* w) {
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  TQXBmpButton* button = nullptr;
  TQXFileRec* recorder = nullptr;
};

TEST_F(PaintedFacesOnScreen, ButtonFacesFollowTheMouse) {
  QWidget* caption = button->CaptionLabel();
  const QImage up = Shown(button);
  EXPECT_EQ(up, Drawn(button));
  struct Step {
    const char* what;
    std::function<void()> act;
    int32_t face;
  };
  // Each step pairs an action with the face the button must then report. Hovering over the caption
  // gives Over, pressing gives Down, releasing returns to Over, and moving to the form's lower
  // left corner returns to Up.
  const Step steps[] = {
      {"hovered", [&] { MoveTo(caption, caption->rect().center()); }, TQXBmpButton::kFaceOver},
      {"held", [&] { Press(); }, TQXBmpButton::kFaceDown},
      {"released", [&] { Release(); }, TQXBmpButton::kFaceOver},
      {"left", [&] { MoveTo(form.get(), QPoint(5, form->height() - 5)); }, TQXBmpButton::kFaceUp},
  };
  std::vector<QImage> seen;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    // The test waits for the button's own state first, then 50 ms more so the repaint has reached
    // the screen before it is captured.
    ASSERT_TRUE(ProcessUntil([&] { return button->ShownFace() == s.face; }));
    ProcessFor(50);
    const QImage shown = Shown(button);
    EXPECT_EQ(shown, Drawn(button));
    seen.push_back(shown);
  }
  Shot("bitmap-button-faces");
  // Each face was seen on the screen, and the button ends as it began.
  EXPECT_NE(seen[0], up);
  EXPECT_NE(seen[1], seen[0]);
  EXPECT_EQ(seen[2], seen[0]);
  EXPECT_EQ(seen[3], up);
}

TEST_F(PaintedFacesOnScreen, RecorderLinesFollowTheirChanges) {
  const QImage first = Shown(recorder);
  EXPECT_EQ(first, Drawn(recorder));
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  // Every step must change the recorder's picture compared with the step before it, not with the
  // first picture.
  const Step steps[] = {
      {"long file name, its end shown",
       [&] { recorder->SetFileName("/ein/sehr/langer/pfad/zu/den/aufzeichnungen.dat"); }},
      {"file that does not open, in the failure colour",
       [&] {
         // Preparing a stream on a folder that does not exist, then stopping it, leaves the
         // recorder in its failed state for the picture.
         recorder->SetFileName("/no-such-folder/x.dat");
         recorder->StreamPrepare();
         recorder->StreamStop();
       }},
      {"name shown with its formula", [&] { recorder->SetSource("#1*2"); }},
      {"short file again", [&] { recorder->SetFileName("aufnahme.dat"); }},
  };
  QImage before = first;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    ProcessFor(50);
    const QImage shown = Shown(recorder);
    EXPECT_EQ(shown, Drawn(recorder));
    // The comparison is with the previous step only. The last step, back to the short file name,
    // must still differ from the formula step before it.
    EXPECT_NE(shown, before);
    before = shown;
  }
  Shot("recorder-lines");
}

}  // namespace
}  // namespace qx::test
