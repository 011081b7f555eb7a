// What the Edit page shows of overlapping instruments, read off the X
// server: every part of an instrument that nothing covers shows it exactly
// as it looks, after a row of its listing changed it, after it was resized,
// after a value arrived on the Run page, after a language switch and while
// one is dragged away from the others.
#include <X11/keysym.h>

#include <QMenu>
#include <QRegion>

#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uEditPanel.h"
#include "editing/uPropertyEditor.h"
#include "editing/uQXControls.h"
#include "editing/uSheet.h"
#include "shell/uLangUpdate.h"
#include "widgets/IconButton.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

class EditFrames : public XAppFixture {
 protected:
  void OpenPanel() {
    // Two displays, the second stacked over the first, and a button apart.
    OpenProject(TempFile("frames.qxproj",
                         "QXSHEET\r\nname \"A\"\r\n"
                         "QXNUMERICDISP\r\ndenom \"Unten\"\r\nsource \"#1\"\r\n"
                         "position x=20 y=20\r\nsize x=220 y=60\r\nshowName true\r\n"
                         "QXNUMERICDISP\r\ndenom \"Oben\"\r\nsource \"#2\"\r\n"
                         "position x=120 y=50\r\nsize x=220 y=60\r\nshowName true\r\n"
                         "QXBUTTON\r\ndenom \"Knopf\"\r\nsource \"#10\"\r\n"
                         "position x=60 y=160\r\nsize x=120 y=50\r\n"));
    ASSERT_EQ(CurrentSheet->ElementList.size(), 3u);
    lower = CurrentSheet->ElementList[0];
    upper = CurrentSheet->ElementList[1];
    button = CurrentSheet->ElementList[2];
  }

  // The part of e's frame the screen shows: neither covered by the frames
  // stacked over it, nor by a selection mark, nor by the property panel.
  static QRegion SeenPart(TQXElement* e) {
    QRegion seen(e->EditComp->geometry());
    bool above = false;
    for (const TEditComp* f : CurrentSheet->EditPanel->Frames) {
      if (f == e->EditComp) {
        above = true;
        continue;
      }
      if (above) seen -= f->geometry();
    }
    for (int i = 0; i < TEditPanel::SelectionCount(); ++i)
      seen -= QRegion(TEditPanel::SelectionMark(i)->geometry()) -
              QRegion(TEditPanel::SelectedFrame(i)->geometry());
    if (TPropertyEditor::PanelVisible()) {
      QWidget* panel = TPropertyEditor::Panel();
      seen -= QRect(CurrentSheet->Canvas()->mapFrom(panel->window(), panel->pos()), panel->size());
    }
    return seen;
  }

  // Pixels of the seen part of e's frame that differ from e's own picture,
  // with the first one for the message.
  static int Mismatches(TQXElement* e, QString& first) {
    const QImage screen = OnScreen(CurrentSheet);
    const QImage look = e->grab().toImage();
    const QPoint canvas = CurrentSheet->Canvas()->mapTo(CurrentSheet, QPoint(0, 0));
    const QPoint frame = e->EditComp->pos();
    int bad = 0;
    for (const QRect& r : SeenPart(e)) {
      for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
          const QRgb shown = screen.pixel(QPoint(x, y) + canvas);
          const QRgb real = look.pixel(QPoint(x, y) - frame);
          if (qRed(shown) == qRed(real) && qGreen(shown) == qGreen(real) &&
              qBlue(shown) == qBlue(real))
            continue;
          if (bad++ == 0) first = QString("at %1,%2").arg(x).arg(y);
        }
      }
    }
    return bad;
  }

  void ExpectAllShownAsTheyLook(const char* when) {
    ProcessFor(50);
    for (TQXElement* e : {lower, upper, button}) {
      QString first;
      EXPECT_EQ(Mismatches(e, first), 0)
          << when << ": " << e->GetDenom() << " " << first.toStdString();
    }
  }

  void ToEditPage() {
    Click(form->TabBar->Tabs[1]);
    ASSERT_TRUE(EditMode);
  }

  TQXElement* lower = nullptr;
  TQXElement* upper = nullptr;
  TQXElement* button = nullptr;
};

TEST_F(EditFrames, FollowWhatChangesAnInstrumentsLook) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  ASSERT_NO_FATAL_FAILURE(ToEditPage());
  ExpectAllShownAsTheyLook("opened");

  // A row of the listing: the lower display's name, where it shows.
  Click(lower, QPoint(20, 20));
  ASSERT_EQ(TEditPanel::SelectionCount(), 1);
  ASSERT_EQ(TEditPanel::SelectedFrame(0)->Element, lower);
  auto* name = Row<TEEEZeichenUAuswahl>("Name");
  ASSERT_TRUE(name);
  TypeInto(name->Edit, "Neuer Name");
  ASSERT_EQ(lower->GetDenom(), "Neuer Name");
  ExpectAllShownAsTheyLook("renamed");

  // Narrower through its size row: what it covered shows again.
  auto* size = Row<TEEEIntPaar>(cap::Size());
  ASSERT_TRUE(size);
  TypeInto(size->FirstEdit, "150");
  ASSERT_EQ(lower->width(), 150);
  ExpectAllShownAsTheyLook("resized");

  // A value arrives on the Run page, typed as a frame into "Eingang".
  Click(form->TabBar->Tabs[0]);
  ASSERT_FALSE(EditMode);
  TypeInto(form->EditSimulateRecv, "#2F77;");
  Click(form->BitBtnRecvSimu);
  ProcessFor(500);  // the display tick
  ASSERT_NO_FATAL_FAILURE(ToEditPage());
  ExpectAllShownAsTheyLook("value arrived");

  // "Extras" > "Sprache" > English.
  Click(form->IconButtonExtras);
  QMenu* languages = form->Popup_Extras->actions().front()->menu();
  ASSERT_TRUE(languages);
  ClickMenuItem(form->Popup_Extras, languages->menuAction()->text());
  ClickMenuItem(languages, languages->actions().at(1)->text());
  ExpectAllShownAsTheyLook("language switched");
  TLanguage::SetLanguage("de");
}

// A drag moves the frame alone until the button is let go: it shows its
// instrument at each step, and where it stood the instrument under it shows
// again.
TEST_F(EditFrames, ADraggedFrameUncoversWhatLiesUnder) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  ASSERT_NO_FATAL_FAILURE(ToEditPage());
  const QPoint start = upper->pos();
  // Pressed where only the upper display is, moved down and right away from
  // the lower one.
  MoveTo(upper, QPoint(150, 40));
  Press();
  for (int step = 1; step <= 6; ++step) MoveTo(upper, QPoint(150 + 30 * step, 40 + 25 * step));
  ProcessFor(50);
  TEditComp* dragged = upper->EditComp;
  ASSERT_NE(dragged->pos(), start);
  ASSERT_EQ(upper->pos(), start);  // the instrument itself waits for the release
  const QImage screen = OnScreen(CurrentSheet);
  const QPoint canvas = CurrentSheet->Canvas()->mapTo(CurrentSheet, QPoint(0, 0));
  // Where the upper display stood over the lower one, the lower one shows.
  const QImage lowerLook = lower->grab().toImage();
  int bad = 0;
  const QRegion uncovered =
      QRegion(QRect(start, upper->size()) & lower->geometry()) - dragged->geometry();
  ASSERT_FALSE(uncovered.isEmpty());
  for (const QRect& r : uncovered)
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        bad += (screen.pixel(QPoint(x, y) + canvas) & 0xFFFFFF) !=
               (lowerLook.pixel(QPoint(x, y) - lower->pos()) & 0xFFFFFF);
  EXPECT_EQ(bad, 0) << "the lower display does not show where the upper one was";
  // The dragged frame shows the upper display.
  const QImage upperLook = upper->grab().toImage();
  bad = 0;
  const QRect shown = dragged->geometry() & CurrentSheet->Canvas()->rect();
  for (int y = shown.top(); y <= shown.bottom(); y += 2)
    for (int x = shown.left(); x <= shown.right(); x += 2)
      bad += (screen.pixel(QPoint(x, y) + canvas) & 0xFFFFFF) !=
             (upperLook.pixel(QPoint(x, y) - dragged->pos()) & 0xFFFFFF);
  EXPECT_EQ(bad, 0) << "the dragged frame does not show its display";
  Release();
  ProcessFor(50);
  EXPECT_EQ(upper->pos(), dragged->pos());
  EXPECT_NE(upper->pos(), start);
  ExpectAllShownAsTheyLook("dropped");
}

}  // namespace
}  // namespace qx::test
