// A window that loses the keyboard and gets it back, through the X server:
// to another window of the program, to no window at all (as minimising
// does) and, on the Run page, through Full window and Full screen, with
// and without a window manager. The field the user was
// typing in is not left for another control: its text, caret, selection
// and an open rename stay as they were, nothing is applied or sent that was
// not confirmed, and what is typed afterwards goes on where it stopped.
#include <X11/keysym.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <functional>
#include <string>

#include "channels/uComPort.h"
#include "editing/uEEChoices.h"
#include "editing/uSheet.h"
#include "editing/uSheetTabs.h"
#include "instruments/uQXNumericOut.h"
#include "instruments/uQXStringSend.h"
#include "shell/uInterfaceSheet.h"
#include "shell/uPortBox.h"
#include "widgets/IconButton.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"
#include "xserver/FarEnd.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

class WindowSwitchKeepsFields : public XAppFixture {
 protected:
  void SetUp() override {
    XAppFixture::SetUp();
    other.setWindowTitle("other");
    other.setGeometry(300, 300, 300, 60);
    otherEdit = new QLineEdit(&other);
    otherEdit->setGeometry(10, 10, 280, 30);
  }
  void TearDown() override {
    other.hide();
    XAppFixture::TearDown();
  }

  struct TWay {
    const char* name;
    std::function<void()> away;  // the keyboard goes; it is back afterwards
  };
  // The keyboard to a second window of the program, typed into there, and
  // back; then to no window and back.
  std::vector<TWay> Ways() {
    std::vector<TWay> ways = {
        {"another window",
         [this] {
           other.show();
           ActivateWindow(&other);
           otherEdit->setFocus();
           Type("zz");
           EXPECT_EQ(otherEdit->text(), "zz") << "the keys stayed in the main window";
           otherEdit->clear();
           Activate();
           other.hide();
         }},
    };
    // A window manager gives the keyboard straight back to a window.
    if (!WindowManagerRuns()) {
      ways.push_back({"no window", [this] {
                        KeyboardToNoWindow();
                        Activate();
                      }});
    }
    return ways;
  }

  void SendersSendWhatWasTyped();
  void MenuStripFieldsGetTheKeysBack();

  QWidget other;
  QLineEdit* otherEdit = nullptr;
};

// Connected over a pty pair: the far end receives exactly what was typed
// and confirmed, once.
void WindowSwitchKeepsFields::SendersSendWhatWasTyped() {
  TFarEnd far;
  ASSERT_NO_FATAL_FAILURE(RunOverSerialLine(
      far,
      "QXSHEET\r\nname \"A\"\r\n"
      "QXNUMERICOUT\r\nsource \"#4\"\r\nposition x=30 y=30\r\nsize x=200 y=40\r\n"
      "edittext \"12\"\r\n"
      "QXSTRINGSEND\r\nsource \"#5\"\r\nposition x=30 y=100\r\nsize x=200 y=40\r\n"
      "edittext \"ab\"\r\n"));
  const auto& list = CurrentSheet->ElementList;
  ASSERT_EQ(list.size(), 2u);
  TSenderField* number = dynamic_cast<TQXNumericOut*>(list[0])->Edit();
  TSenderField* text = dynamic_cast<TQXStringSend*>(list[1])->Edit();

  // Full screen and Full window change the window's mode: the keys stay
  // where they were, in the mode and back from it.
  const QRect normal = form->geometry();
  const auto fullScreen = [&] {
    Click(form->ButtonFullScreen);
    ASSERT_TRUE(form->FullScreenMenu->isVisible());
    const QRect screen = form->screen()->geometry();
    ASSERT_TRUE(ProcessUntil([&] { return form->geometry() == screen && form->isActiveWindow(); }))
        << "not full screen";
  };
  const auto back = [&] {
    if (form->FullScreenMenu->isVisible()) {
      Click(form->ButtonFSBack);
      ASSERT_TRUE(ProcessUntil([&] {
        return form->geometry() == normal && form->isActiveWindow();
      })) << "not back where it was "
          << form->geometry().x() << "," << form->geometry().y() << " " << form->geometry().width()
          << "x" << form->geometry().height() << " want " << normal.x() << "," << normal.y() << " "
          << normal.width() << "x" << normal.height() << " active " << form->isActiveWindow();
    }
    if (form->FullWindowMenu->isVisible()) Click(form->ButtonFWBack);
    ASSERT_TRUE(form->Menue->isVisible());
  };
  // Which control has the keys, for a failure's message.
  const auto focused = [&]() -> std::string {
    QWidget* f = QApplication::focusWidget();
    if (!f) return "none";
    if (f == number) return "number";
    return std::string(f->metaObject()->className()) + " " + f->objectName().toStdString();
  };
  std::vector<TWay> ways = Ways();
  ways.push_back({"Full screen and back", [&] {
                    fullScreen();
                    back();
                  }});
  ways.push_back({"Full screen", fullScreen});
  ways.push_back({"Full window", [&] {
                    Click(form->ButtonFullWindow);
                    ASSERT_TRUE(form->FullWindowMenu->isVisible());
                  }});
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    // The caret at the end: typing goes on there.
    number->SetText("12.5");
    Click(number);
    Key(XK_End);
    Type("7");
    way.away();
    ASSERT_EQ(QApplication::focusWidget(), number) << focused();
    EXPECT_EQ(number->cursorPosition(), 5);
    EXPECT_EQ(far.Received(100), "") << "sent without Return";
    Type("1");
    Key(XK_Return);
    EXPECT_EQ(far.Received(250), "#4F12,571;");
    ASSERT_NO_FATAL_FAILURE(back());

    // The caret inside the text.
    text->SetText("abcd");
    Click(text);
    Key(XK_End);
    Key(XK_Left);
    Key(XK_Left);
    way.away();
    ASSERT_EQ(QApplication::focusWidget(), text) << focused();
    Type("1");
    Key(XK_Return);
    EXPECT_EQ(far.Received(250), "#5Sab1cd;");
    ASSERT_NO_FATAL_FAILURE(back());

    // A selection: what is typed replaces it.
    text->SetText("ab");
    Click(text);
    Key(XK_a, ModCtrl);
    way.away();
    ASSERT_EQ(QApplication::focusWidget(), text) << focused();
    EXPECT_EQ(text->selectedText(), "ab");
    Type("cd");
    Key(XK_Return);
    EXPECT_EQ(far.Received(250), "#5Scd;");
    ASSERT_NO_FATAL_FAILURE(back());
  }
}

TEST_F(WindowSwitchKeepsFields, RunPageSendersSendWhatWasTyped) {
  SendersSendWhatWasTyped();
}

using WindowSwitchUnderAWindowManager = UnderAWindowManager<WindowSwitchKeepsFields>;

TEST_F(WindowSwitchUnderAWindowManager, RunPageSendersSendWhatWasTyped) {
  SendersSendWhatWasTyped();
}

// The manual command fields stand on the menu strip that Full window and
// Full screen hide. The one typed in gets the keys back with its caret and
// selection when the strip shows again; meanwhile no instrument takes them,
// not even a text sender that had them before and would send what is typed.
void WindowSwitchKeepsFields::MenuStripFieldsGetTheKeysBack() {
  TFarEnd far;
  ASSERT_NO_FATAL_FAILURE(RunOverSerialLine(
      far,
      "QXSHEET\r\nname \"A\"\r\n"
      "QXSTRINGSEND\r\ndenom \"Befehl\"\r\nsource \"#5\"\r\nposition x=30 y=30\r\n"
      "size x=200 y=40\r\nedittext \"ab\"\r\n"
      "QXNUMERICOUT\r\nsource \"#4\"\r\nposition x=30 y=100\r\nsize x=200 y=40\r\n"
      "edittext \"12\"\r\n"));
  const auto& list = CurrentSheet->ElementList;
  ASSERT_EQ(list.size(), 2u);
  TSenderField* text = dynamic_cast<TQXStringSend*>(list[0])->Edit();
  TSenderField* number = dynamic_cast<TQXNumericOut*>(list[1])->Edit();

  const QRect normal = form->geometry();
  struct TMode {
    const char* name;
    TRibbonButton* on;
    TIconButton* back;
    bool fullScreen;
  };
  const std::vector<TMode> modes = {
      {"Full window", form->ButtonFullWindow, form->ButtonFWBack, false},
      {"Full screen", form->ButtonFullScreen, form->ButtonFSBack, true},
  };
  struct TField {
    const char* name;
    QLineEdit* edit;
    std::string frame;  // typed, then changed where the caret was
    std::string sent;   // what Return sends over the line
  };
  const std::vector<TField> fields = {
      {"Eingang", form->EditSimulateRecv, "#1F12.571", ""},  // received here, not sent
      {"Ausgang", form->EditSimulateSend, "#7S12.571", "#7S12.971;"},
  };
  for (const TMode& mode : modes) {
    for (const TField& field : fields) {
      SCOPED_TRACE(std::string(mode.name) + ", " + field.name);
      // The text sender had the keys before.
      Click(text);
      Type("x");
      text->SetText("ab");
      Click(field.edit);
      Key(XK_a, ModCtrl);
      Type(field.frame);
      Key(XK_Left);
      Key(XK_Left);
      Key(XK_Left, ModShift);
      ASSERT_EQ(field.edit->selectedText(), "5");

      Click(mode.on);
      ASSERT_FALSE(form->Menue->isVisible());
      if (mode.fullScreen) {
        const QRect screen = form->screen()->geometry();
        ASSERT_TRUE(ProcessUntil([&] {
          return form->geometry() == screen && form->isActiveWindow();
        })) << "not full screen";
      }
      // Typed while the strip is away: no field takes it.
      Type("y");
      Key(XK_Return);
      QWidget* focus = QApplication::focusWidget();
      EXPECT_TRUE(focus == CurrentSheet) << (focus ? focus->metaObject()->className() : "none");
      EXPECT_EQ(text->text(), "ab");
      EXPECT_EQ(number->text(), "12");
      EXPECT_EQ(far.Received(100), "") << "a frame nobody aimed at";

      Click(mode.back);
      ASSERT_TRUE(form->Menue->isVisible());
      if (mode.fullScreen) {
        ASSERT_TRUE(ProcessUntil([&] {
          return form->geometry() == normal && form->isActiveWindow();
        })) << "not back where it was "
            << form->geometry().x() << "," << form->geometry().y() << " "
            << form->geometry().width() << "x" << form->geometry().height() << " want "
            << normal.x() << "," << normal.y() << " " << normal.width() << "x" << normal.height()
            << " active " << form->isActiveWindow();
      }
      Settle();
      ASSERT_EQ(QApplication::focusWidget(), field.edit);
      EXPECT_EQ(field.edit->selectedText(), "5");
      Type("9");
      Key(XK_End);
      Type(";");
      Key(XK_Return);
      std::string typed = field.frame;
      typed.replace(typed.size() - 3, 1, "9");
      EXPECT_EQ(field.edit->text().toStdString(), typed + ";");
      EXPECT_EQ(far.Received(250), field.sent);
      EXPECT_EQ(text->text(), "ab");
      EXPECT_EQ(number->text(), "12");
    }
  }
}

TEST_F(WindowSwitchKeepsFields, MenuStripFieldsGetTheKeysBack) {
  MenuStripFieldsGetTheKeysBack();
}

TEST_F(WindowSwitchUnderAWindowManager, MenuStripFieldsGetTheKeysBack) {
  MenuStripFieldsGetTheKeysBack();
}

// On the Interface page nothing half typed is applied; on the Edit page a
// sheet tab being renamed stays in its rename, and a property row keeps
// its caret.
TEST_F(WindowSwitchKeepsFields, EditAndInterfaceFieldsStayAsTheyWere) {
  TComPort* port = ShowSerialPort();
  ASSERT_TRUE(port);
  TInterfaceSheet* page = InterfaceSheet;
  const size_t com = PortKindCom - 1;
  Click(page->Pages[com].Filter, QPoint(8, 10));
  ASSERT_TRUE(port->FilterActive);
  QLineEdit* low = page->Pages[com].EditA;
  QLineEdit* rate = page->ComboBoxBaudrate->lineEdit();

  for (const TWay& way : Ways()) {
    SCOPED_TRACE(way.name);
    {
      SCOPED_TRACE("range edit");
      const int32_t before = port->FilterLow;
      Click(low);
      Key(XK_a, ModCtrl);
      Type("57");
      way.away();
      ASSERT_EQ(QApplication::focusWidget(), low);
      EXPECT_EQ(port->FilterLow, before) << "applied half typed";
      EXPECT_EQ(low->text(), "57");
      Type("1");
      Key(XK_Return);
      EXPECT_EQ(port->FilterLow, 571);
      Click(page->Pages[com].EditB);  // leaves it: "#571"
      TypeInto(low, "1");
    }
    {
      SCOPED_TRACE("rate typed, not confirmed");
      const int32_t before = port->BaudRate;
      Click(rate);
      Key(XK_a, ModCtrl);
      Type("-4800");
      way.away();
      ASSERT_EQ(QApplication::focusWidget(), page->ComboBoxBaudrate);
      EXPECT_EQ(port->BaudRate, before) << "applied unconfirmed";
      EXPECT_EQ(rate->text(), "-4800");
      Key(XK_BackSpace);
      Type("0");
      Key(XK_Return);
      EXPECT_EQ(port->BaudRate, 4800);
      TypeInto(rate, std::to_string(before));
    }
  }

  Click(form->TabBar->Tabs[1]);
  ASSERT_EQ(form->TabBar->ItemIndex, 1);
  for (const TWay& way : Ways()) {
    SCOPED_TRACE(way.name);
    {
      SCOPED_TRACE("sheet tab rename");
      TTab* tab = SheetTabs->Tabs.at(0);
      const QString caption = tab->Caption;
      Click(tab, std::nullopt, 3);
      ClickMenuItem(SheetTabs->PopupMenu(), "Umbenennen");
      QLineEdit* edit = SheetTabs->RenameEdit();
      ASSERT_TRUE(edit->isVisible());
      Key(XK_End);
      Type("X");
      way.away();
      ASSERT_TRUE(edit->isVisible()) << "the rename ended";
      ASSERT_EQ(QApplication::focusWidget(), edit);
      EXPECT_EQ(tab->Caption, caption);
      Type("Y");
      Key(XK_Return);
      EXPECT_EQ(tab->Caption, caption + "XY");
    }
    {
      SCOPED_TRACE("property row");
      Click(CurrentSheet, QPoint(CurrentSheet->width() - 420, CurrentSheet->height() - 60));
      Click(form->ButtonHintergrund);
      ASSERT_TRUE(form->PanelProperties->isVisible());
      QLineEdit* field = nullptr;
      for (QLineEdit* e : form->PanelProperties->findChildren<QLineEdit*>())
        if (!field && e->isVisible() && e->isEnabled()) field = e;
      ASSERT_TRUE(field);
      Click(field);
      Key(XK_Home);
      Key(XK_Right);
      const QString before = field->text();
      Type("x");
      way.away();
      ASSERT_EQ(QApplication::focusWidget(), field);
      Type("y");
      EXPECT_EQ(field->text(), before.left(1) + "xy" + before.mid(1));
      field->setText(before);
    }
  }
}

}  // namespace
}  // namespace qx::test
