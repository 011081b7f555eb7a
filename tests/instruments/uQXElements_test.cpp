// The element base, the send animation and the first three instruments,
// driven through a real hub and a loopback UDP port.
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <limits>

#include "channels/uSocketIO.h"
#include "editing/uSendAnim.h"
#include "editing/uSheetBckgnd.h"
#include "foundation/uFileLoader.h"
#include "foundation/uNumText.h"
#include "gui_support/ElementPortFixture.h"
#include "instruments/uQXButton.h"
#include "instruments/uQXNumericDisp.h"
#include "instruments/uQXRemoteLabel.h"

namespace qx {
namespace {

using test::ElementPortFixture;

class ElementTest : public ElementPortFixture {
 protected:
  // Waits for the display tick to show the text.
  template <class Label>
  static bool Shows(const Label* l, const QString& text) {
    // Shows takes any label type with a text() method and returns ProcessUntil's result, so a
    // caller can wrap it in EXPECT_TRUE instead of reading the text too early, before the display
    // tick has run.
    return ProcessUntil([&] { return l->text() == text; });
  }
};

TEST_F(ElementTest, NewElementDefaultsAndCommonSetters) {
  auto* e = TQXNumericDisp::ElemCreate();
  EXPECT_EQ(e->GetValue(), 0.0);
  EXPECT_FALSE(e->Changed.load());
  EXPECT_FALSE(e->SourceValid);
  EXPECT_EQ(e->FrameWidth, 6);
  EXPECT_EQ(e->FrameColor, 0xC0C0C0u);
  EXPECT_EQ(e->size(), QSize(200, 40));
  EXPECT_EQ(CurrentSheet->ElementList.back(), e);

  // A negative width is clamped to 0 rather than rejected.
  e->SetWidth(-5);
  EXPECT_EQ(e->width(), 0);
  e->SetLeft(30);
  // An out-of-range left of 9001 is ignored and the earlier 30 stays, while the negative left
  // below is accepted.
  e->SetLeft(9001);
  EXPECT_EQ(e->x(), 30);
  e->SetLeft(-20);
  EXPECT_EQ(e->x(), -20);
  // The name is capped at 32 characters, not bytes, so the 38 plain characters are cut to 32 and
  // both two-byte characters are dropped.
  e->SetDenom(std::string(38, 'n') + "\xC3\xA4\xC3\xA4");  // 40 characters, 42 bytes
  EXPECT_EQ(e->Denom, std::string(32, 'n'));
  // Here 31 plain characters plus one two-byte character make 32 characters in 33 bytes, so only
  // the second two-byte character is cut.
  e->SetDenom(std::string(31, 'n') + "\xC3\xA4\xC3\xA4");
  EXPECT_EQ(e->Denom, std::string(31, 'n') + "\xC3\xA4");  // never half a character
  // The source text is capped at 255 bytes.
  e->SetSource(std::string(300, '1'));
  EXPECT_EQ(e->Source.size(), 255u);
}

TEST_F(ElementTest, NumericDisplayTexts) {
  struct Case {
    double value;
    int decimals;
    bool fixed;
    bool showUnit;
    const char* unit;
    const char* text;
  };
  // The cases show that output uses a comma, that 2.999 is cut to 2,99 and not rounded, and that
  // without fixed decimals trailing zeros vanish (7 gives "7"). The unit is appended without an
  // added space and only when showUnit is set. Large values use exponent form.
  const Case cases[] = {
      {3.14159, 2, false, false, "", "3,14"}, {3.14159, 0, false, false, "", "3"},
      {2.999, 2, false, false, "", "2,99"},   {7, 2, true, false, "", "7,00"},
      {7, 2, false, false, "", "7"},          {12, 2, false, true, " V", "12 V"},
      {12, 2, false, true, "Volt", "12Volt"}, {12, 2, false, false, "Volt", "12"},
      {-0.5, 3, true, false, "", "-0,500"},   {1e20, 2, false, false, "", "1E20"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NumericDisplayText(c.value, c.decimals, c.fixed, c.showUnit, c.unit), c.text)
        << c.value;
  // NaN skips the decimal formatting and yields whatever FloatToText gives for it.
  EXPECT_EQ(NumericDisplayText(std::nan(""), 2, true, false, ""), FloatToText(std::nan("")));

  auto* d = TQXNumericDisp::ElemCreate();
  // Decimals are clamped to the range 0 to 20 at both ends.
  d->SetDecimals(25);
  EXPECT_EQ(d->Decimals, 20);
  d->SetDecimals(-1);
  EXPECT_EQ(d->Decimals, 0);
  // The unit keeps only its first 10 characters.
  d->SetUnit("abcdefghijklmn");
  EXPECT_EQ(d->Unit, "abcdefghij");
  d->SetDenom("U");
  d->SetSource("#3");
  d->SetShowName(true);
  d->SetShowSource(true);
  // With name and source both shown, the caption is the name, then the source, each followed by
  // '='.
  EXPECT_EQ(d->CaptionLabel()->text(), "U=#3=");
  // The value starts right after the caption.
  EXPECT_EQ(d->ValueLabel()->x(), d->CaptionLabel()->x() + d->CaptionLabel()->width());
}

// Background and frame as the background filled first and the four frame
// bands over it, for any size and frame width.
TEST_F(ElementTest, FrameLooksAsBandsOverTheBackground) {
  struct Case {
    int w, h, frame;
  };
  // The cases include frames wider than half the element and a 1x1 element, to check how the bands
  // are limited.
  const Case cases[] = {{80, 40, 6}, {80, 40, 0}, {80, 40, 1}, {10, 40, 6},
                        {12, 40, 6}, {7, 5, 3},   {1, 1, 2},   {30, 3, 30}};
  for (const Case& c : cases) {
    auto* d = new TQXRemoteLabel(CurrentCanvas());
    d->SetStrValue("");
    // The colour value holds red in its low byte, so 0x3366CC is drawn as red 0xCC, green 0x66,
    // blue 0x33, as the expected image below shows.
    d->SetBckGndColor(0x3366CC);
    d->SetFrameColor(0x00FF80);
    d->SetFrameWidth(c.frame);
    d->resize(c.w, c.h);
    d->UpdateDisplay();
    const QImage shown = d->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage want(c.w, c.h, QImage::Format_RGB32);
    {
      QPainter p(&want);
      p.fillRect(0, 0, c.w, c.h, QColor(0xCC, 0x66, 0x33));
      // The band width is limited to half the size plus one in each direction. For 7x5 with frame
      // 3, this gives min(3, 4, 3) = 3. For 30x3 with frame 30, it gives min(30, 16, 2) = 2.
      const int f = std::min({c.frame, c.w / 2 + 1, c.h / 2 + 1});
      const QColor pen(0x80, 0xFF, 0x00);
      if (f > 0) {
        p.fillRect(0, 0, c.w, f, pen);
        p.fillRect(0, c.h - f, c.w, f, pen);
        p.fillRect(0, 0, f, c.h, pen);
        p.fillRect(c.w - f, 0, f, c.h, pen);
      }
    }
    EXPECT_EQ(shown, want) << c.w << "x" << c.h << " frame " << c.frame;
    delete d;
  }
}

TEST_F(ElementTest, FramesFromAPortReachTheDisplaysOnTheTick) {
  auto* num = TQXNumericDisp::ElemCreate();
  // The source "#5+1" adds 1 to each value from channel 5, so 12,3 shows as 13,3.
  num->SetSource("#5+1");
  auto* text = TQXRemoteLabel::ElemCreate();
  text->SetSource("#6");
  // "leer" is what a remote label shows before any frame has arrived.
  EXPECT_EQ(text->Label()->text(), "leer");
  ConnectLoopback();

  Feed("#5F12,3;#6SHallo Welt;");
  EXPECT_TRUE(Shows(num->ValueLabel(), "13,3"));
  EXPECT_TRUE(Shows(text->Label(), "Hallo Welt"));
  // A point as decimal separator is read as well: 1.25 + 1 gives 2,25.
  Feed("#5F1.25;");  // either separator arrives
  EXPECT_TRUE(Shows(num->ValueLabel(), "2,25"));
  // A number sent to the text channel and text sent to the numeric channel are ignored. The 900 ms
  // wait gives the ticks time to show any change.
  Feed("#6F5;#5SNaN;");  // wrong kinds change nothing
  ProcessFor(900);
  EXPECT_EQ(text->Label()->text(), "Hallo Welt");
  EXPECT_EQ(num->ValueLabel()->text(), "2,25");
  // An empty text frame is shown as an empty label.
  Feed("#6S;");
  EXPECT_TRUE(Shows(text->Label(), ""));

  // The separator setting affects only the display. The incoming "0,5" is still parsed, and 0,5 +
  // 1 shows as 1.5.
  SetFloatSeparator('.');  // the settings' point
  Feed("#5F2;");
  EXPECT_TRUE(Shows(num->ValueLabel(), "3"));
  Feed("#5F0,5;");
  EXPECT_TRUE(Shows(num->ValueLabel(), "1.5"));
  SetFloatSeparator(',');
  form->ButtonDisconnectClick();

  // The initial text appears at once, without waiting for a tick, and ResetValue brings it back.
  text->SetInitText("Warten");
  EXPECT_EQ(text->Label()->text(), "Warten");
  text->ResetValue();
  EXPECT_EQ(text->Label()->text(), "Warten");
  num->SetInitValue(3);
  num->ResetValue();  // the numeric display resets to 0 whatever its initial value
  EXPECT_EQ(num->ValueLabel()->text(), "0");
}

TEST_F(ElementTest, PushButtonModesSendThroughThePort) {
  auto* b = TQXButton::ElemCreate();
  b->SetSource("#7");
  ConnectLoopback();
  QPushButton* pb = b->Button();
  // Both events hit the button centre, so Qt treats press and release as one click inside it.
  const QPoint c = pb->rect().center();
  auto press = [&](Qt::MouseButton btn) {
    QMouseEvent down(QEvent::MouseButtonPress, c, pb->mapToGlobal(c), btn, btn, Qt::NoModifier);
    QCoreApplication::sendEvent(pb, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, c, pb->mapToGlobal(c), btn, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(pb, &up);
  };

  // In the standard mode, only a completed left click sends, and it sends the value 1.
  press(Qt::LeftButton);  // standard: a click sends 1
  EXPECT_EQ(NextSent(), "#7F1;");
  press(Qt::RightButton);  // no click from the right button
  EXPECT_TRUE(NothingSent());

  // In this mode, a press sends 1 and a release sends 0, for either mouse button.
  b->SetMode(ModeDoubleNotify);
  for (Qt::MouseButton btn : {Qt::LeftButton, Qt::RightButton}) {
    press(btn);
    EXPECT_EQ(NextSent(), "#7F1;");
    EXPECT_EQ(NextSent(), "#7F0;");
  }
  // A double-click as the X server delivers it: press, release, double-click,
  // release. The second press sends 1 as the first did.
  const QEvent::Type dbl[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease};
  for (QEvent::Type type : dbl) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent ev(type, c, pb->mapToGlobal(c), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(pb, &ev);
  }
  // Each press-like event (press or double-click) sends 1 and each release sends 0, so the
  // double-click yields two full pairs.
  for (const char* frame : {"#7F1;", "#7F0;", "#7F1;", "#7F0;"}) EXPECT_EQ(NextSent(), frame);
  EXPECT_TRUE(NothingSent());
  // Keyboard activation sends nothing in this mode, although the button has focus.
  pb->setFocus();
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QCoreApplication::sendEvent(pb, &space);
  QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
  QCoreApplication::sendEvent(pb, &spaceUp);
  EXPECT_TRUE(NothingSent());

  b->SetMode(ModeFreeText);
  // An empty free text still sends a text frame with no content.
  b->SetFreeText("");
  b->ButtonClick();
  EXPECT_EQ(NextSent(), "#7S;");
  b->SetFreeText("Los");
  b->ButtonClick();
  EXPECT_EQ(NextSent(), "#7SLos;");
  b->SetMode(ModeFreeNumber);
  b->SetFreeNumber(2.5);
  b->ButtonClick();
  // The free number goes out with a comma as separator.
  EXPECT_EQ(NextSent(), "#7F2,5;");
  form->ButtonDisconnectClick();
}

TEST_F(ElementTest, SendAnimationColoursAndLifetime) {
  // barColor finds the bar of any animation attached to the element and returns an invalid colour
  // when no bar exists.
  auto barColor = [](QWidget* e) {
    QWidget* bar = nullptr;
    for (QObject* o : e->children())
      if (auto* anim = qobject_cast<TAnim*>(o); anim && anim->Bar()) bar = anim->Bar();
    return bar ? bar->palette().color(QPalette::Window) : QColor();
  };
  auto* b = TQXButton::ElemCreate();
  // With no port connected, the animation bar is yellow.
  b->ButtonClick();  // disconnected
  EXPECT_EQ(barColor(b), QColor(0xFF, 0xFF, 0));

  // An expression source such as "#7+1" cannot be written to, so the click shows a red bar.
  b->SetSource("#7+1");  // not an output
  ConnectLoopback();
  b->ButtonClick();
  EXPECT_EQ(barColor(b), QColor(0xFF, 0, 0));
  form->ButtonDisconnectClick();
  form->TabBar->SelectTab(1);
  b->SetSource("#7");
  ConnectLoopback();
  b->ButtonClick();
  // A successful send shows a dark green bar, and the frame itself arrives on the loopback port.
  EXPECT_EQ(barColor(b), QColor(0, 0x80, 0));
  EXPECT_EQ(NextSent(), "#7F1;");

  // The bar starts 80 pixels left of the right edge, moves 13 a tick, and
  // is gone after six ticks.
  auto* anim = TAnim::Create(b, 100, 6, AnimSent);
  QPointer<QWidget> bar = anim->Bar();
  EXPECT_EQ(bar->geometry(), QRect(20, 0, 40, 6));
  // A QPointer is used because the bar deletes itself when the animation ends.
  EXPECT_TRUE(ProcessUntil([&] { return bar.isNull(); }));

  // With the animation switched off, the frame is still sent but no bar is created.
  b->SetShowAnim(false);
  b->ButtonClick();
  EXPECT_EQ(NextSent(), "#7F1;");
  EXPECT_FALSE(barColor(b).isValid());
  b->SetShowAnim(true);

  // An element deleted mid-animation takes its animations along.
  b->ButtonClick();
  // The running animation is a child of the button, so it can be found and watched through a
  // QPointer.
  QPointer<TAnim> running = b->findChild<TAnim*>();
  ASSERT_FALSE(running.isNull());
  form->ButtonDisconnectClick();
  delete b;
  EXPECT_TRUE(running.isNull());
  ProcessFor(200);
}

TEST_F(ElementTest, PostedMessagesFindOnlyLivingElementsOnTheShownSheet) {
  auto* b = TQXButton::ElemCreate();
  TAnim::PostAnim(*b, AnimSent);
  // PostAnim queues its request, so the animation appears only after events have been processed.
  ASSERT_TRUE(ProcessUntil([&] { return b->findChild<TAnim*>() != nullptr; }));

  auto* gone = TQXButton::ElemCreate();
  TAnim::PostAnim(*gone, AnimSent);
  // The request is posted before the delete, so the message arrives for an element that no longer
  // exists.
  delete gone;  // the message arrives for nobody
  ProcessFor(50);

  SheetTabs->NewTab();
  auto* other = TQXButton::ElemCreate();  // on sheet 1, which stays hidden
  TSheet* first = CurrentSheet;
  SheetTabs->SelectTab(1);
  auto* hidden = TQXButton::ElemCreate();
  SheetTabs->SelectTab(0);
  ASSERT_EQ(CurrentSheet, first);
  // The hidden element lives on sheet 1 while sheet 0 is shown, so the posted animation is
  // dropped.
  TAnim::PostAnim(*hidden, AnimSent);
  ProcessFor(50);
  EXPECT_EQ(hidden->findChild<TAnim*>(), nullptr);
  (void)other;
}

TEST_F(ElementTest, DeletedElementLeavesTheHubLists) {
  auto* d = TQXNumericDisp::ElemCreate();
  d->SetSource("#4");
  auto* b = TQXButton::ElemCreate();
  b->SetSource("#9");
  // Selecting the tab registers d as a reader of channel 4 and b as a writer of channel 9.
  form->TabBar->SelectTab(0);  // compiles: reader of 4, writer of 9
  ASSERT_EQ(Terminal->Kanal(4).Readers.size(), 1u);
  ASSERT_EQ(Terminal->Kanal(9).Writers.size(), 1u);
  delete d;
  delete b;
  EXPECT_TRUE(Terminal->Kanal(4).Readers.empty());
  EXPECT_TRUE(Terminal->Kanal(9).Writers.empty());
  // Deleting an element also removes it from the shared list of displays that are refreshed on
  // each tick.
  EXPECT_TRUE(TQXElement::DisplayUpdateList().empty());
  form->EditSimulateRecv->setText("#4F1;");
  // The simulated receive dispatches a channel 4 frame after d is gone. It must find no reader
  // left.
  form->BitBtnRecvSimuClick();  // dispatches and ticks: must not reach d
}

TEST_F(ElementTest, KeySetsRoundTripThroughTheProjectFile) {
  PortList->FreeAll();
  SheetTabs->SetTabCaption(0, "Haupt");
  CurrentSheet->Background->SetColor(0x123456);
  auto* d = TQXNumericDisp::ElemCreate();
  d->SetSource("#1*2");
  d->SetDenom("Temp \"innen\"");
  d->SetUnit(
      " \xC2\xB0"
      "C");
  d->SetShowUnit(true);
  d->SetDecimals(3);
  d->SetFixedDecimal(true);
  d->SetLeft(10);
  d->SetTop(-20);
  d->SetBckGndColor(0x00FF00);
  TFontDesc f = d->GetFont();
  f.Bold = true;
  f.Color = 0x0000FF;
  d->SetFont(f);
  // The unit is copied here because NewProject destroys d together with the rest of the project.
  const std::string unit = d->Unit;  // d goes with the project
  auto* t = TQXRemoteLabel::ElemCreate();
  t->SetInitText("Warten");
  t->SetFrameWidth(3);
  auto* b = TQXButton::ElemCreate();
  b->SetMode(ModeFreeNumber);
  b->SetFreeNumber(-1.5);
  b->SetFreeText("unused");
  b->SetShowAnim(false);
  SheetTabs->NewTab();
  SheetTabs->SelectTab(1);
  TQXButton::ElemCreate()->SetSource("#3");

  const std::string text = FileLoad->ProjectText();
  // Each element starts with its type keyword, and lines end in CR LF.
  EXPECT_NE(text.find("QXBUTTON\r\n"), std::string::npos);
  // Numbers are written with the comma separator.
  EXPECT_NE(text.find("freeNumber -1,5\r\n"), std::string::npos);
  // Only the free value of the current mode is saved, so the free text set above is left out.
  EXPECT_EQ(text.find("freeText"), std::string::npos);  // only the mode's free value
  NewProject();
  ASSERT_EQ(SheetList.size(), 1u);
  EXPECT_TRUE(CurrentSheet->ElementList.empty());
  FileLoad->LoadProjectText(text);
  ASSERT_EQ(SheetList.size(), 2u);
  // Loading leaves the last sheet read as the current one.
  EXPECT_EQ(CurrentSheet, SheetList[1]);  // the last sheet read is current
  EXPECT_EQ(SheetTabs->GetTabCaption(0), "Haupt");
  EXPECT_EQ(SheetList[0]->Background->RunColor, 0x123456u);
  ASSERT_EQ(SheetList[0]->ElementList.size(), 3u);
  ASSERT_EQ(SheetList[1]->ElementList.size(), 1u);
  auto* d2 = dynamic_cast<TQXNumericDisp*>(SheetList[0]->ElementList[0]);
  ASSERT_NE(d2, nullptr);
  EXPECT_EQ(d2->Denom, "Temp \"innen\"");
  EXPECT_EQ(d2->Unit, unit);
  EXPECT_EQ(d2->pos(), QPoint(10, -20));
  EXPECT_EQ(d2->GetFont(), f);
  EXPECT_EQ(d2->GetBckGndColor(), 0x00FF00u);
  // Saving the loaded project again gives text identical to the original, so no key is lost or
  // reformatted.
  EXPECT_EQ(FileLoad->ProjectText(), text);  // saved again exactly as read

  // A clone lands at 0, 0 of the current sheet with the same keys.
  SheetTabs->SelectTab(0);
  d2->SetLeft(50);
  // The clone ignores the source position (50) and is placed at 0, 0 on the shown sheet, copying
  // the other keys.
  TQXElement* copy = d2->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Sheet, SheetList[0]);
  EXPECT_EQ(copy->pos(), QPoint(0, 0));
  auto* dc = dynamic_cast<TQXNumericDisp*>(copy);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->Decimals, 3);
  EXPECT_EQ(dc->Source, "#1*2");
  EXPECT_EQ(dc->GetFont(), f);
}

}  // namespace
}  // namespace qx
