// A sender's field and send button are made when first needed; until then
// the sender paints them. Made late, they look pixel for pixel as they were
// painted, hold what they were told meanwhile and stand in the tab chain
// where the sender stood.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

#include "foundation/drawing/uGraphicsUtilQt.h"
#include "gui_support/AppFixture.h"
#include "gui_support/ImageColours.h"
#include "instruments/uQXNumericOut.h"
#include "instruments/uQXStringSend.h"
#include "shell/uSheetSelect.h"

namespace qx {
namespace {

using test::AppFixture;
using test::ColourCount;

class SendersMadeLateTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    form->show();
    form->TabBar->SelectTab(PageIndexRun);
  }

  static QImage Look(QWidget* w) {
    QCoreApplication::processEvents();
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  }
};

TFontDesc Font(const char* name, int size, TColor color, bool bold = false) {
  TFontDesc f;
  f.Name = name;
  f.Size = size;
  f.Color = color;
  f.Bold = bold;
  return f;
}

const std::string kLong = "-123456789,123456789";

struct TCase {
  const char* What;
  std::function<TQXElement*()> Make;
  std::function<QWidget*(TQXElement*)> Field;  // makes the parts
  std::function<QPushButton*(TQXElement*)> Button;
};

TQXNumericOut* Numeric(int w, int h, const std::function<void(TQXNumericOut&)>& setup = {}) {
  auto* n = TQXNumericOut::ElemCreate();
  n->resize(w, h);
  if (setup) setup(*n);
  return n;
}

TQXStringSend* Text(int w, int h, const std::function<void(TQXStringSend&)>& setup = {}) {
  auto* s = TQXStringSend::ElemCreate();
  s->resize(w, h);
  if (setup) setup(*s);
  return s;
}

QWidget* NumericField(TQXElement* e) {
  return static_cast<TQXNumericOut*>(e)->Edit();
}
QPushButton* NumericButton(TQXElement* e) {
  return static_cast<TQXNumericOut*>(e)->Button();
}
QWidget* TextField(TQXElement* e) {
  return static_cast<TQXStringSend*>(e)->Edit();
}
QPushButton* TextButton(TQXElement* e) {
  return static_cast<TQXStringSend*>(e)->SendButton();
}

const TCase kCases[] = {
    {"numeric sender, new", [] { return Numeric(200, 40); }, NumericField, NumericButton},
    {"numeric sender, name, unit and a number cut with \u2026",
     [] {
       return Numeric(160, 40, [](TQXNumericOut& n) {
         n.SetDenom("Drehzahl");
         n.SetShowName(true);
         n.SetUnit("mV");
         n.SetShowUnit(true);
         n.SetEditText(kLong);
       });
     },
     NumericField, NumericButton},
    {"numeric sender, font, colours, thin frame, tall",
     [] {
       return Numeric(220, 70, [](TQXNumericOut& n) {
         n.SetFont(Font("DejaVu Serif", 14, 0x2020C0, true));
         n.SetBckGndColor(0x40E0E0);
         n.SetFrameWidth(1);
         n.SetEditText("42,5e3");
       });
     },
     NumericField, NumericButton},
    {"numeric sender, no room for the field",
     [] {
       return Numeric(60, 24, [](TQXNumericOut& n) {
         n.SetDenom("Ein langer Name");
         n.SetShowName(true);
         n.SetEditText("77");
       });
     },
     NumericField, NumericButton},
    {"numeric sender, text with a tab and a control character",
     [] {
       return Numeric(200, 40, [](TQXNumericOut& n) {
         n.SetEditText(
             "1\t2\x01"
             "3");
       });
     },
     NumericField, NumericButton},
    {"text sender, new", [] { return Text(200, 40); }, TextField, TextButton},
    {"text sender, caption and a long text",
     [] {
       return Text(200, 70, [](TQXStringSend& s) {
         s.SetDenom("Kommando");
         s.SetShowName(true);
         s.SetSource("#4");
         s.SetShowSource(true);
         s.SetEditText("Ein Text, der viel zu lang ist f\xC3\xBCr dieses Feld");
       });
     },
     TextField, TextButton},
    {"text sender, font and field colour",
     [] {
       return Text(240, 50, [](TQXStringSend& s) {
         s.SetFont(Font("DejaVu Sans Mono", 11, 0x0000FF));
         s.SetEditBackColor(0xC0FFC0);
         s.SetBckGndColor(0x202020);
         s.SetEditText("Abc 123");
       });
     },
     TextField, TextButton},
    {"text sender, wide frame, low",
     [] {
       return Text(90, 30, [](TQXStringSend& s) {
         s.SetFrameWidth(9);
         s.SetEditText("xyz");
       });
     },
     TextField, TextButton},
};

// What the sender painted is what the field and the button show once made.
TEST_F(SendersMadeLateTest, MadeLookAsPainted) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.What);
    TQXElement* e = c.Make();
    e->show();
    const QImage painted = Look(e);
    EXPECT_TRUE(e->findChildren<QPushButton*>().isEmpty()) << "made before needed";
    QWidget* field = c.Field(e);
    ASSERT_TRUE(field && c.Button(e));
    EXPECT_TRUE(field->isVisible());
    const QImage made = Look(e);
    ASSERT_EQ(painted.size(), made.size());
    EXPECT_TRUE(painted == made);
    if (painted != made) {
      int differ = 0;
      for (int y = 0; y < made.height(); ++y)
        for (int x = 0; x < made.width(); ++x) differ += painted.pixel(x, y) != made.pixel(x, y);
      ADD_FAILURE() << differ << " pixels differ";
    }
    EXPECT_GT(ColourCount(made), 4u);
    delete e;
  }
}

// Made late, the field and the button stand between the sender and the
// next element in the tab chain, and what was set meanwhile is theirs.
TEST_F(SendersMadeLateTest, MadeInTheTabChainWithWhatWasSet) {
  auto* first = Numeric(200, 40, [](TQXNumericOut& n) {
    n.SetEditText("12,5");
    n.SetFont(Font("DejaVu Sans", 12, 0x0000C0));
  });
  auto* second = Text(200, 40, [](TQXStringSend& s) { s.SetEditText("abc"); });
  auto* third = Numeric(200, 40);
  for (QWidget* w :
       {static_cast<QWidget*>(first), static_cast<QWidget*>(second), static_cast<QWidget*>(third)})
    w->show();
  EXPECT_EQ(first->focusPolicy(), Qt::TabFocus);
  // The second made first: still after the first sender, before the third.
  TSenderField* f2 = second->Edit();
  EXPECT_EQ(second->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(second->nextInFocusChain(), f2);
  EXPECT_EQ(f2->nextInFocusChain(), second->SendButton());
  EXPECT_EQ(f2->text(), "abc");
  EXPECT_EQ(f2->cursorPosition(), 0);
  TSenderField* f1 = first->Edit();
  EXPECT_EQ(first->nextInFocusChain(), f1);
  EXPECT_EQ(first->Button()->nextInFocusChain(), second);
  EXPECT_EQ(f1->text(), "12,5");
  EXPECT_EQ(f1->font().pointSize(), 12);
  EXPECT_EQ(f1->palette().color(QPalette::Text), ColorToQColor(0x0000C0));
  EXPECT_EQ(f1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  // A new sender's field: its "0" as setText left it, the cursor at its end.
  EXPECT_EQ(third->Edit()->cursorPosition(), 1);
  EXPECT_EQ(second->SendButton()->nextInFocusChain(), third);
  delete first;
  delete second;
  delete third;
}

// Where line edits or buttons could look other than painted (a style sheet,
// a theme's palette for them), the sender makes them with itself.
TEST_F(SendersMadeLateTest, MadeAtOnceWhereTheyMightLookOther) {
  qApp->setStyleSheet("QLineEdit { background: yellow; }");
  auto* n = TQXNumericOut::ElemCreate();
  auto* s = TQXStringSend::ElemCreate();
  qApp->setStyleSheet(QString());
  EXPECT_EQ(n->findChildren<QLineEdit*>().size(), 1);
  EXPECT_EQ(s->findChildren<QPushButton*>().size(), 1);
  auto* later = TQXNumericOut::ElemCreate();
  EXPECT_TRUE(later->findChildren<QLineEdit*>().isEmpty());
  delete n;
  delete s;
  delete later;
}

}  // namespace
}  // namespace qx
