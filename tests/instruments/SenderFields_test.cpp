// The senders' fields and captions as laid out: the caption's room comes
// from the element's width and font alone, whatever is typed; a field
// without the focus shows its text from the start, cut with "…" where it is
// too long, and with the focus shows what the cursor puts in view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <functional>
#include <string>

#include "foundation/drawing/uGraphicsUtilQt.h"
#include "gui_support/AppFixture.h"
#include "instruments/uElementLabels.h"
#include "instruments/uQXNumericOut.h"
#include "instruments/uQXStringSend.h"
#include "shell/uSheetSelect.h"

namespace qx {
namespace {

using test::AppFixture;

const QChar kEllipsis(0x2026);

void Key(QWidget* w, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &release);
}

class SenderFieldsTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    form->show();
    form->TabBar->SelectTab(PageIndexRun);
    QApplication::setActiveWindow(form.get());
  }
  void TearDown() override {
    GlobalSettings->SetDecimalSeparator(2);
    AppFixture::TearDown();
  }
};

struct TSender {
  const char* What;
  std::function<std::pair<TQXElement*, QLabel*>(int width)> Make;
  std::function<TSenderField*(TQXElement*)> Field;
};

const TSender kSenders[] = {
    {"numeric sender",
     [](int width) {
       auto* n = TQXNumericOut::ElemCreate();
       n->resize(width, 40);
       n->SetDenom("Drehzahl");
       n->SetShowName(true);
       n->SetUnit("mV");
       n->SetShowUnit(true);
       return std::pair<TQXElement*, QLabel*>{n, n->NameLabel()};
     },
     [](TQXElement* e) { return static_cast<TQXNumericOut*>(e)->Edit(); }},
    {"text sender",
     [](int width) {
       auto* s = TQXStringSend::ElemCreate();
       s->resize(width, 40);
       s->SetDenom("Kommando");
       s->SetShowName(true);
       return std::pair<TQXElement*, QLabel*>{s, s->CaptionLabel()};
     },
     [](TQXElement* e) { return static_cast<TQXStringSend*>(e)->Edit(); }},
};

// Typing twenty digits and deleting them again moves nothing of the
// caption: its place and what it shows stay as the element's size gave them.
TEST_F(SenderFieldsTest, CaptionKeepsItsPlaceWhileTyping) {
  for (const auto& sep : {std::pair{2, ','}, std::pair{1, '.'}}) {
    GlobalSettings->SetDecimalSeparator(sep.first);
    for (const TSender& k : kSenders) {
      for (const int width : {200, 120}) {
        SCOPED_TRACE(std::string(k.What) + ", " + std::to_string(width) + " wide, separator " +
                     sep.second);
        auto [e, caption] = k.Make(width);
        TSenderField* f = k.Field(e);
        f->setFocus();
        f->clear();
        QApplication::processEvents();
        const QRect at = caption->geometry();
        const QString shown = ShownLabelText(caption);
        const QString digits = QString("-1234567890") + sep.second + "123456789";
        int moved = 0;
        for (const QChar d : digits) {
          Key(f,
              d == u'-'   ? Qt::Key_Minus
              : d == u',' ? Qt::Key_Comma
              : d == u'.' ? Qt::Key_Period
                          : Qt::Key_0 + (d.unicode() - u'0'),
              QString(d));
          moved += caption->geometry() != at || ShownLabelText(caption) != shown;
        }
        EXPECT_EQ(f->text(), digits);
        while (!f->text().isEmpty()) {
          Key(f, Qt::Key_Backspace);
          moved += caption->geometry() != at || ShownLabelText(caption) != shown;
        }
        EXPECT_EQ(moved, 0);
        // A number loaded with the project does not move it either.
        if (auto* n = dynamic_cast<TQXNumericOut*>(e)) n->SetEditText(digits.toStdString());
        if (auto* s = dynamic_cast<TQXStringSend*>(e)) s->SetEditText(digits.toStdString());
        EXPECT_EQ(caption->geometry(), at);
        EXPECT_EQ(ShownLabelText(caption), shown);
        delete e;
      }
    }
  }
}

// Without the focus a long number shows its start and an ellipsis, after a
// load and after typing; with the focus the field shows what the cursor
// puts in view, the whole text being there to edit.
TEST_F(SenderFieldsTest, FieldWithoutTheFocusShowsTheStart) {
  for (const TSender& k : kSenders) {
    SCOPED_TRACE(k.What);
    auto [e, caption] = k.Make(120);
    TSenderField* f = k.Field(e);
    const std::string number = "-123456789,123";
    if (auto* n = dynamic_cast<TQXNumericOut*>(e)) n->SetEditText(number);
    if (auto* s = dynamic_cast<TQXStringSend*>(e)) s->SetEditText(number + " mV");
    const QString text = f->text();
    ASSERT_FALSE(f->hasFocus());
    EXPECT_EQ(f->cursorPosition(), 0);
    QString shown = f->UnfocusedText();
    EXPECT_TRUE(shown.endsWith(kEllipsis)) << shown.toStdString();
    EXPECT_TRUE(text.startsWith(shown.chopped(1)));
    EXPECT_TRUE(shown.startsWith("-123"));
    EXPECT_LE(TextWidthOf(shown, f->font()), f->TextLineRect().width());

    // Typed with the focus, then left.
    f->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(f->hasFocus());
    f->end(false);
    EXPECT_EQ(f->UnfocusedText(), text);  // the field's own view while focused
    Key(f, Qt::Key_5, "5");
    e->setFocus();
    f->clearFocus();
    QApplication::processEvents();
    ASSERT_FALSE(f->hasFocus());
    EXPECT_EQ(f->text(), text + "5");
    EXPECT_EQ(f->cursorPosition(), 0);
    shown = f->UnfocusedText();
    EXPECT_TRUE(shown.startsWith("-123")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(kEllipsis));

    // A text that fits shows whole.
    f->setText("-12");
    EXPECT_EQ(f->UnfocusedText(), "-12");
    delete e;
  }
}

}  // namespace
}  // namespace qx
