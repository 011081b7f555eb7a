// The mouse wheel over a value control in a scrolled area (the property
// panel, the Interface page's port settings, the settings page) scrolls the
// area while the control has no keyboard focus, and leaves its value; once
// the user clicked the control, the wheel changes its value as before. A
// drop-down outside such areas keeps its value too.
#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>

#include "channels/uComPort.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uPropertyEditor.h"
#include "editing/uSheet.h"
#include "instruments/uQXButton.h"
#include "instruments/uQXFileRec.h"
#include "shell/uGlobalSettingsForm.h"
#include "shell/uInterfaceSheet.h"
#include "shell/uPortBox.h"
#include "shell/uTermBox.h"
#include "shell/uTerminalSheet.h"
#include "widgets/IconButton.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

const char* const kProject =
    "QXSHEET\r\nname \"A\"\r\n"
    "QXBUTTON\r\nposition x=30 y=30\r\nmode doubleNotify\r\n"
    "QXFILEREC\r\nposition x=30 y=120\r\n";

class WheelOverValues : public XAppFixture {
 protected:
  // The scroll bar of the scroll area around w.
  static QScrollBar* BarAround(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
      if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) return area->verticalScrollBar();
    return nullptr;
  }
  // A notch towards where the control's value can move (a drop-down's
  // next item, else its previous one), or for other controls where the area
  // can still move.
  static int Notch(const QWidget* control, const QScrollBar* bar) {
    if (auto* combo = qobject_cast<const QComboBox*>(control))
      return combo->currentIndex() + 1 < combo->count() ? 5 : 4;
    return bar->value() < bar->maximum() ? 5 : 4;
  }
  // A click that gives the control the keyboard, as the user gives it: a
  // drop-down opens its list on the click, and the item shown is picked
  // again.
  void Focus(QWidget* control) {
    Click(control);
    auto* combo = qobject_cast<QComboBox*>(control);
    if (combo && !combo->isEditable()) {
      QAbstractItemView* list = combo->view();
      ASSERT_TRUE(ProcessUntil([list] { return list->isVisible(); })) << "the list did not open";
      Click(list->viewport(), list->visualRect(list->currentIndex()).center());
      ASSERT_TRUE(ProcessUntil([list] { return !list->isVisible(); })) << "the list stayed open";
    }
    ASSERT_TRUE(control->hasFocus());
  }

  struct TValueCase {
    std::string name;
    std::function<QWidget*()> control;   // brought on the screen, unfocused
    std::function<std::string()> value;  // what the program holds
    bool wheelChanges;                   // a focused control takes the wheel
  };

  // The table's checks for one control.
  void Check(const TValueCase& c) {
    SCOPED_TRACE(c.name);
    QWidget* control = c.control();
    ASSERT_TRUE(control);
    ASSERT_FALSE(control->hasFocus());
    ASSERT_FALSE(control->visibleRegion().isEmpty()) << "not on the screen";
    QScrollBar* bar = BarAround(control);
    ASSERT_TRUE(bar);
    const std::string before = c.value();
    const int scrolled = bar->value();
    const int notch = Notch(control, bar);
    // Where the area scrolls at all, it has room that way.
    if (bar->maximum() > 0) {
      ASSERT_TRUE(notch == 5 ? scrolled < bar->maximum() : scrolled > 0);
    }
    MoveTo(control, control->rect().center());
    Wheel(notch);
    EXPECT_EQ(c.value(), before) << "the wheel changed an unfocused control";
    if (bar->maximum() > 0) {
      EXPECT_NE(bar->value(), scrolled) << "the area did not scroll";
    }
    Shot("wheel-" + c.name);

    // Clicked, it takes the wheel (and keeps it where it is).
    ASSERT_NO_FATAL_FAILURE(Focus(control));
    const std::string focused = c.value();
    const int at = bar->value();
    MoveTo(control, control->rect().center());
    Wheel(Notch(control, bar));
    if (c.wheelChanges) {
      EXPECT_NE(c.value(), focused) << "the wheel did not reach the focused control";
      EXPECT_EQ(bar->value(), at);
    } else {
      EXPECT_EQ(c.value(), focused);
    }
  }

  template <class E>
  E* Element() const {
    for (TQXElement* e : CurrentSheet->ElementList)
      if (auto* t = dynamic_cast<E*>(e)) return t;
    return nullptr;
  }
  // The element's listing shown, scrolled to its top.
  void ShowListingOf(TQXElement* e) {
    Click(form->TabBar->Tabs[1]);
    Click(CurrentSheet, QPoint(450, CurrentSheet->height() - 30));
    Click(e);
    ASSERT_EQ(TPropertyEditor::ShownObject(), static_cast<TFLObject*>(e));
    TPropertyEditor::CurrentListing()->Box->verticalScrollBar()->setValue(0);
  }
  static QWidget* InView(QWidget* control) {
    for (QWidget* p = control->parentWidget(); p; p = p->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(p)) {
        area->ensureWidgetVisible(control);
        break;
      }
    return control;
  }
};

// One table over the kinds of value control on the property panel.
TEST_F(WheelOverValues, PropertyPanel) {
  // Low enough that the listings do not fit the panel.
  form->resize(1200, 560);
  ProcessFor(50);
  OpenProject(TempFile("wheel.qxproj", kProject));
  auto* button = Element<TQXButton>();
  auto* recorder = Element<TQXFileRec>();
  ASSERT_TRUE(button && recorder);
  // A row's control, on the element's listing scrolled to its top.
  auto control = [this](TQXElement* e, const QString& caption) {
    return [this, e, caption]() -> QWidget* {
      ShowListingOf(e);
      if (auto* r = Row<TEEEAuswahlbox>(caption)) return r->Combo;
      if (auto* r = Row<TEEEIntFeld>(caption)) return InView(r->Edit);
      return nullptr;
    };
  };
  const std::vector<TValueCase> cases = {
      {"push button Modus", control(button, "Modus"),
       [&] { return std::to_string(button->GetMode()); }, true},
      {"recorder Zeitformat", control(recorder, "Zeitformat"),
       [&] { return std::to_string(recorder->GetTimeMode()); }, true},
      {"push button Rahmenbreite", control(button, "Rahmenbreite"),
       [&] { return std::to_string(button->GetFrameWidth()); }, false},
  };
  for (const TValueCase& c : cases) Check(c);
}

// The serial port's settings on the Interface page, typed and picked.
TEST_F(WheelOverValues, InterfacePage) {
  form->resize(1200, 500);
  ProcessFor(50);
  TComPort* port = ShowSerialPort();
  ASSERT_TRUE(port);
  TPortBox* box = TPortBox::PortBoxList.front();
  ASSERT_TRUE(InterfaceSheet->NotebookPorts->isVisible());
  auto top = [](QWidget* control) {
    InterfaceSheet->Background->verticalScrollBar()->setValue(0);
    return control;
  };
  const std::vector<TValueCase> cases = {
      {"serial Baudrate", [&] { return top(InterfaceSheet->ComboBoxBaudrate); },
       [&] { return std::to_string(port->BaudRate); }, true},
      {"serial Paritaet", [&] { return top(InterfaceSheet->ComboBoxParity); },
       [&] { return std::string(1, port->Parity); }, true},
  };
  for (const TValueCase& c : cases) {
    // The keyboard back on the box.
    Click(box, QPoint(box->width() / 2, 10));
    Check(c);
  }
}

// Outside the scrolled areas too: the Terminal page's port choice keeps
// its port under a passing wheel and takes the wheel once clicked; the
// character view scrolls by the wheel over its cells as over its bar.
TEST_F(WheelOverValues, TerminalPage) {
  OpenProject(TempFile("two-ports.qxproj",
                       "QXCOMPORT\r\nport \"/dev/ttyS1\"\r\n"
                       "QXCOMPORT\r\nport \"/dev/ttyS2\"\r\n"
                       "QXSHEET\r\nname \"A\"\r\n"));
  Click(form->TabBar->Tabs[3]);
  ASSERT_TRUE(TerminalSheet->isVisible());
  QComboBox* choice = form->ComboPortChoice;
  ASSERT_TRUE(choice->isVisible());
  ASSERT_EQ(choice->count(), 2);
  ASSERT_EQ(choice->currentIndex(), 0);
  ASSERT_FALSE(choice->hasFocus());
  MoveTo(choice, choice->rect().center());
  Wheel(5);
  EXPECT_EQ(choice->currentIndex(), 0) << "the wheel changed an unfocused drop-down";
  EXPECT_EQ(Term->PortIndex, 0);
  ASSERT_NO_FATAL_FAILURE(Focus(choice));
  MoveTo(choice, choice->rect().center());
  Wheel(5);
  EXPECT_EQ(choice->currentIndex(), 1) << "the wheel did not reach the clicked drop-down";
  EXPECT_EQ(Term->PortIndex, 1);

  // Rows enough to scroll; the view starts at its first row.
  TTermBox* view = TermBox;
  for (int i = 0; i < 4000; ++i) view->AddChar(static_cast<uint8_t>('A' + i % 26));
  ProcessFor(50);
  QScrollBar* bar = view->ScrollBar;
  ASSERT_TRUE(bar->isEnabled());
  ASSERT_EQ(bar->value(), 1);
  MoveTo(bar, bar->rect().center());
  Wheel(5);
  const int step = bar->value() - 1;
  ASSERT_GT(step, 0) << "the bar did not scroll";
  Wheel(4);
  ASSERT_EQ(bar->value(), 1);
  MoveTo(view->Area, view->Area->rect().center());
  Wheel(5);
  EXPECT_EQ(bar->value(), 1 + step) << "the wheel over the cells did not scroll them";
  Shot("wheel-terminal");
  Wheel(4);
  EXPECT_EQ(bar->value(), 1);
}

// The settings page: its drop-downs sit in the page's scroll area.
TEST_F(WheelOverValues, SettingsPage) {
  const bool shown = WhileModal(
      [&] {
        Click(form->IconButtonExtras);
        ClickMenuItem(form->Popup_Extras, "Einstellungen");
      },
      [&] {
        TFormGlobalSettings* page = FormGlobalSettings;
        const std::vector<TValueCase> cases = {
            {"settings Dezimaltrenner", [&] { return page->ComboBoxDecSep; },
             [&] { return std::to_string(page->ComboBoxDecSep->currentIndex()); }, true},
            {"settings Modus nach Programmstart", [&] { return page->ComboBoxModeOnStart; },
             [&] { return std::to_string(page->ComboBoxModeOnStart->currentIndex()); }, true},
        };
        for (const TValueCase& c : cases) Check(c);
      });
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace qx::test
