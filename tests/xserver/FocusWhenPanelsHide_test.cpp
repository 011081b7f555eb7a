// When the property panel hides while the user types in one of its rows (a
// save, Save as, a page switch, a drag, the channel list, the background, a
// sheet tab), the keyboard focus goes to the sheet, not on along the tab
// chain to a ribbon button: a reflex Enter or Space after Ctrl+S must never
// click "Entfernen" and remove the selected instrument.
#include <X11/keysym.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "editing/uChannelTable.h"
#include "editing/uEEChoices.h"
#include "editing/uEditPanel.h"
#include "editing/uPropertyEditor.h"
#include "editing/uQXControls.h"
#include "editing/uSheet.h"
#include "editing/uSheetTabs.h"
#include "instruments/uQXButton.h"
#include "instruments/uQXNumericOut.h"
#include "instruments/uQXStringSend.h"
#include "shell/EmbeddedModalForm.h"
#include "shell/uFileHandling.h"
#include "shell/uInterfaceSheet.h"
#include "shell/uLoadSaveForm.h"
#include "shell/uPortBox.h"
#include "shell/uRunSheet.h"
#include "widgets/IconButton.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"
#include "xserver/FarEnd.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

// Two displays on the first sheet, an empty second sheet.
const char* const kProject =
    "QXSHEET\r\nname \"A\"\r\n"
    "QXNUMERICDISP\r\ndenom \"Druck\"\r\nposition x=30 y=30\r\nsize x=200 y=50\r\n"
    "QXNUMERICDISP\r\ndenom \"Temperatur\"\r\nposition x=30 y=120\r\nsize x=200 y=50\r\n"
    "QXSHEET\r\nname \"B\"\r\n";

// The file dialog and the message boxes as windows of their own: each takes
// the keyboard from the main window while it is up, as the toolkit's do.
class TWindowedDialogs final : public TScriptedDialogs {
 public:
  bool Active = false;  // the last window had the keyboard
  int Windows = 0;      // windows shown
  TSaveChoice Choice = TSaveChoice::Discard;
  std::optional<std::string> ChooseFile(QWidget* parent, const TFileDialogRequest& r) override {
    ShowWindow(parent);
    return TScriptedDialogs::ChooseFile(parent, r);
  }
  void Message(QWidget* parent, const QString& text) override {
    ShowWindow(parent);
    TScriptedDialogs::Message(parent, text);
  }
  TSaveChoice SaveQuestion(QWidget* parent, const QString&) override {
    ShowWindow(parent);
    return Choice;
  }

 private:
  void ShowWindow(QWidget* parent) {
    ++Windows;
    QDialog window(parent);
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    QElapsedTimer t;
    t.start();
    while (QApplication::activeWindow() != &window && t.elapsed() < 3000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    Active = QApplication::activeWindow() == &window;
    window.hide();
    QCoreApplication::processEvents();
  }
};

class FocusWhenPanelsHide : public XAppFixture {
 protected:
  void SetUp() override {
    XAppFixture::SetUp();
    file = TempFile("focus.qxproj", kProject);
    ASSERT_NO_FATAL_FAILURE(OpenProject(file));
    ASSERT_EQ(SheetList.size(), 2u);
    // Counted, and run a moment later: a save run inside the key's own
    // handler holds back the key's release, which the fixture waits for.
    RunSheet->OnSave = [this] {
      ++saves;
      QTimer::singleShot(50, [this] {
        FileHandling->Save();
        ++savesDone;
      });
    };
    RunSheet->OnOpen = [this] { ++opens; };
  }
  void ShowPage(int page) {
    Click(form->TabBar->Tabs[static_cast<size_t>(page)]);
    ASSERT_EQ(form->TabBar->ItemIndex, page);
  }
  static QString FocusName() {
    QWidget* f = QApplication::focusWidget();
    return f ? QString(f->metaObject()->className()) + " " + f->objectName() : "no focus";
  }
  // What the project file on disk holds.
  std::string Saved() const {
    QFile f(QString::fromStdString(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // The first display selected, its name row clicked and typed into.
  void TypeIntoNameRow(const std::string& text) {
    if (SheetTabs->ActiveIndex != 0) Click(SheetTabs->Tabs.at(0));
    Click(SheetList[0]->ElementList.front());
    ASSERT_EQ(TEditPanel::SelectionCount(), 1);
    auto* name = Row<TEEEZeichenUAuswahl>("Name");
    ASSERT_TRUE(name);
    Click(name->Edit);
    Key(XK_End);
    Type(text);
    ASSERT_TRUE(form->PanelProperties->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), name->Edit);
  }

  std::string file;
  int saves = 0;
  int savesDone = 0;
  int opens = 0;
};

TEST_F(FocusWhenPanelsHide, EnterOrSpaceAfterwardsRemovesNothing) {
  ShowPage(1);
  Click(SheetList[0]->ElementList.front());
  Key(XK_c, ModCtrl);  // for Ctrl+V

  struct Case {
    const char* name;
    std::function<void()> hide;
    std::function<QWidget*()> focus;  // where the focus belongs afterwards
    bool saves;                       // the case itself saves the project
  };
  const auto sheet = [] { return static_cast<QWidget*>(CurrentSheet); };
  const std::vector<Case> cases = {
      {"Ctrl+S", [&] { Key(XK_s, ModCtrl); }, sheet, true},
      {"Save icon", [&] { Click(form->IconButtonSave); }, sheet, true},
      {"Save as icon",
       [&] {
         dialogs.Files.push_back(file);
         Click(form->IconButtonSaveAs);
       },
       sheet, true},
      {"Save as cancelled",
       [&] {
         dialogs.Files.push_back(std::nullopt);
         Click(form->IconButtonSaveAs);
       },
       sheet, false},
      {"Save as in a dialog window",
       [&] {
         TWindowedDialogs windowed;
         windowed.Files.push_back(file);
         SetDialogProvider(&windowed);
         Click(form->IconButtonSaveAs);
         SetDialogProvider(&dialogs);
         EXPECT_TRUE(windowed.Active);
         // The keyboard back to the main window, as a window manager gives it.
         Activate();
       },
       sheet, true},
      {"Run page", [&] { ShowPage(0); }, sheet, false},
      {"Interface page", [&] { ShowPage(4); }, [] { return static_cast<QWidget*>(InterfaceSheet); },
       false},
      {"drag",
       [&] {
         QWidget* e = SheetList[0]->ElementList.front();
         Drag(e, QPoint(20, 20), QPoint(40, 30));
       },
       sheet, false},
      {"Kanalliste", [&] { Click(form->ButtonKanalliste); },
       [&] { return static_cast<QWidget*>(form->ButtonKanalliste); }, false},
      {"Hintergrund", [&] { Click(form->ButtonHintergrund); },
       [&] { return static_cast<QWidget*>(form->ButtonHintergrund); }, false},
      {"other sheet's tab", [&] { Click(SheetTabs->Tabs.at(1)); }, sheet, false},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowPage(1);
    std::string typed = std::to_string(++round);  // GCC 12 warns falsely on "x" + ...
    typed.insert(typed.begin(), 'x');
    TQXElement* typedInto = SheetList[0]->ElementList.front();
    const std::string named = typedInto->Denom + typed;
    ASSERT_NO_FATAL_FAILURE(TypeIntoNameRow(typed));

    c.hide();
    if (c.saves) {
      ASSERT_TRUE(ProcessUntil([&] { return Count(Saved(), '"' + named + '"') == 1; }))
          << "not saved";
    }
    Settle();
    const bool panelShown = form->PanelProperties->isVisible();
    if (std::string(c.name) != "Hintergrund") {
      EXPECT_FALSE(panelShown);
    }
    // What was typed belongs to the instrument.
    EXPECT_EQ(typedInto->Denom, named);
    EXPECT_EQ(QApplication::focusWidget(), c.focus()) << "focus on " << FocusName().toStdString();

    const int page = form->TabBar->ItemIndex;
    const int selected = TEditPanel::SelectionCount();
    const size_t count = SheetList[0]->ElementList.size();
    Key(XK_Return);
    Key(XK_space);
    EXPECT_EQ(SheetList[0]->ElementList.size(), count) << "focus on " << FocusName().toStdString();
    EXPECT_EQ(TEditPanel::SelectionCount(), selected);
    EXPECT_EQ(form->TabBar->ItemIndex, page);
    if (c.saves) {
      // The instrument the save kept selected stays, and so does the file.
      EXPECT_EQ(selected, 1);
      EXPECT_EQ(Count(Saved(), "QXNUMERICDISP"), 2);
    }

    // The file shortcuts belong to the Run and Edit pages; there a selection
    // takes them, as it takes every key of the sheet.
    const bool shortcuts = page == 0 || (page == 1 && selected == 0);
    const int s = saves, o = opens;
    Key(XK_s, ModCtrl);
    Key(XK_o, ModCtrl);
    EXPECT_EQ(saves, s + (shortcuts ? 1 : 0)) << "focus on " << FocusName().toStdString();
    EXPECT_EQ(opens, o + (shortcuts ? 1 : 0)) << "focus on " << FocusName().toStdString();
    // The save has run: a click during one would find its page.
    ASSERT_TRUE(ProcessUntil([this] { return savesDone == saves; })) << "the save never ran";
    if (page == 1) {
      // Ctrl+V pastes onto the current sheet; the copy goes again.
      const size_t here = CurrentSheet->ElementList.size();
      Key(XK_v, ModCtrl);
      ASSERT_EQ(CurrentSheet->ElementList.size(), here + 1)
          << "focus on " << FocusName().toStdString();
      Click(CurrentSheet->ElementList.back(), QPoint(10, 10));
      Key(XK_Delete);
      EXPECT_EQ(CurrentSheet->ElementList.size(), here);
    }
    EXPECT_EQ(SheetList[0]->ElementList.size(), 2u);
  }
}

// Keys typed while a save is under way are not lost: they are held while
// its progress page shows and typed once it has closed. (Ctrl+O pressed
// just after Ctrl+S got lost so, on a busy machine.)
TEST_F(FocusWhenPanelsHide, KeysTypedDuringASaveComeAfterIt) {
  ASSERT_NO_FATAL_FAILURE(OpenProject(
      TempFile("sender.qxproj",
               "QXSHEET\r\nname \"A\"\r\n"
               "QXNUMERICOUT\r\nsource \"#4\"\r\nposition x=30 y=30\r\nsize x=200 y=40\r\n"
               "edittext \"12\"\r\n")));
  ShowPage(0);
  TSenderField* field = dynamic_cast<TQXNumericOut*>(CurrentSheet->ElementList.at(0))->Edit();
  Click(field);
  Key(XK_End);
  // Typed ahead as soon as the save blocks input.
  bool typed = false;
  QTimer ahead;
  ahead.setInterval(1);
  QObject::connect(&ahead, &QTimer::timeout, [&] {
    if (typed || !FormLoadSave || !FormLoadSave->InputBlocked()) return;
    typed = true;
    TypeAhead("34");
  });
  ahead.start();
  Click(form->IconButtonSave);  // the save runs inside the click
  ahead.stop();
  ASSERT_TRUE(typed) << "the save never blocked input";
  EXPECT_TRUE(ProcessUntil([&] { return field->text() == "1234"; })) << field->text().toStdString();
  EXPECT_EQ(QApplication::focusWidget(), field);
}

// Counts the keys that reach the program's windows, ahead of everything
// else that looks at them (the hold of a save included).
class TKeysArriving final : public QObject {
 public:
  TKeysArriving() { qApp->installEventFilter(this); }
  ~TKeysArriving() override { qApp->removeEventFilter(this); }
  TKeysArriving(const TKeysArriving&) = delete;
  TKeysArriving& operator=(const TKeysArriving&) = delete;
  int Presses = 0, Releases = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched->isWindowType() && event->spontaneous()) {
      if (event->type() == QEvent::KeyPress) ++Presses;
      if (event->type() == QEvent::KeyRelease) ++Releases;
    }
    return false;
  }
};

// Keys typed while the next save holds input: type sends them once it
// does, and the save goes on only when all of them (keys presses and
// releases) have reached the program; then more may follow, not waited for.
class TypedAheadOfASave : public FocusWhenPanelsHide {
 protected:
  void Ahead(std::function<void()> type, int keys, std::function<void()> more = {}) {
    typed = false;
    QObject::connect(&poll, &QTimer::timeout, [this, type, keys, more] {
      if (typed || !FormLoadSave || !FormLoadSave->InputBlocked()) return;
      typed = true;
      poll.stop();
      TKeysArriving arriving;
      type();
      EXPECT_TRUE(ProcessUntil([&] {
        return arriving.Presses >= keys && arriving.Releases >= keys;
      })) << "typed ahead: "
          << arriving.Presses << " of " << keys << " keys arrived";
      if (more) more();
    });
    poll.setInterval(1);
    poll.start();
  }
  // The save has run and what it held is typed.
  void SaveDone() {
    ASSERT_TRUE(ProcessUntil([this] { return savesDone == saves; })) << "the save never ran";
    poll.stop();
    poll.disconnect();
    ASSERT_TRUE(typed) << "the save never held input";
    Settle();
  }
  QTimer poll;
  bool typed = false;
};

// A fast typist: Ctrl+S or Save as in a property row, then more keys at
// once. The save puts the row's text into the file and hides the listing
// with the row; the keys were typed into the row, so they go with it: none
// types, removes, moves or sends anything (the line is closed while the
// Edit page shows, and the page stays). The sheet has the keys afterwards,
// and what is typed after the save acts there as always.
TEST_F(TypedAheadOfASave, GoWithTheHiddenPropertyRow) {
  ShowPage(1);
  TQXElement* druck = SheetList[0]->ElementList.front();
  struct TSave {
    const char* name;
    std::function<void()> save;
  };
  const std::vector<TSave> ways = {
      {"Ctrl+S", [this] { Key(XK_s, ModCtrl); }},
      {"Save as",
       [this] {
         dialogs.Files.push_back(file);
         Click(form->IconButtonSaveAs);  // the save runs inside the click
         ++saves;
         ++savesDone;
       }},
  };
  struct TAhead {
    const char* name;
    std::function<void()> type;
    int keys;
  };
  const std::vector<TAhead> aheads = {
      {"34", [this] { TypeAhead("34"); }, 2},
      {"Delete", [this] { KeyAhead(XK_Delete); }, 1},
      {"Left, Left",
       [this] {
         KeyAhead(XK_Left);
         KeyAhead(XK_Left);
       },
       2},
  };
  int round = 0;
  for (const TSave& way : ways) {
    for (const TAhead& ahead : aheads) {
      SCOPED_TRACE(std::string(way.name) + ", " + ahead.name);
      const std::string named = "Kessel" + std::to_string(++round);
      Click(druck);
      const QPoint at = druck->pos();
      auto* name = Row<TEEEZeichenUAuswahl>("Name");
      ASSERT_TRUE(name);
      Click(name->Edit);
      Key(XK_a, ModCtrl);
      Type(named);
      Key(XK_Home);
      Ahead(ahead.type, ahead.keys);
      way.save();
      ASSERT_NO_FATAL_FAILURE(SaveDone());
      EXPECT_EQ(Count(Saved(), '"' + named + '"'), 1);
      EXPECT_FALSE(form->PanelProperties->isVisible());
      EXPECT_EQ(QApplication::focusWidget(), CurrentSheet)
          << "focus on " << FocusName().toStdString();
      EXPECT_EQ(druck->Denom, named);
      ASSERT_EQ(SheetList[0]->ElementList.size(), 2u) << "removed";
      EXPECT_EQ(druck->pos(), at) << "moved";
      EXPECT_EQ(TEditPanel::SelectionCount(), 1);
      EXPECT_EQ(form->TabBar->ItemIndex, 1);
      // Keys typed now are the sheet's: an arrow moves the selection.
      Key(XK_Right);
      EXPECT_EQ(druck->pos(), at + QPoint(10, 0));
      Key(XK_Left);
      EXPECT_EQ(druck->pos(), at);
      // The row shows again what was saved, nothing typed ahead.
      Click(druck);
      name = Row<TEEEZeichenUAuswahl>("Name");
      ASSERT_TRUE(name);
      EXPECT_EQ(name->Edit->text().toStdString(), named);
    }
  }
  EXPECT_EQ(Count(Saved(), "QXNUMERICDISP"), 2);
}

// A sheet tab being renamed stays in its rename through the save, and
// what is typed ahead goes on there.
TEST_F(TypedAheadOfASave, GoIntoTheSheetTabRename) {
  ShowPage(1);
  TTab* tab = SheetTabs->Tabs.at(0);
  Click(tab, std::nullopt, 3);
  ClickMenuItem(SheetTabs->PopupMenu(), "Umbenennen");
  QLineEdit* edit = SheetTabs->RenameEdit();
  ASSERT_TRUE(edit->isVisible());
  Key(XK_End);
  Type("Neu");
  Ahead([this] { TypeAhead("34"); }, 2);
  Key(XK_s, ModCtrl);
  ASSERT_NO_FATAL_FAILURE(SaveDone());
  ASSERT_TRUE(edit->isVisible()) << "the rename ended";
  EXPECT_EQ(QApplication::focusWidget(), edit) << "focus on " << FocusName().toStdString();
  EXPECT_EQ(edit->text(), "ANeu34");
  Key(XK_Return);
  EXPECT_EQ(tab->Caption, "ANeu34");
  EXPECT_EQ(SheetList[0]->ElementList.size(), 2u);
}

// The hold keeps 256 keys (a press with its release is one). A longer
// burst keeps its start whole: what goes past the limit is dropped at its
// end, not from its middle, also the keys of it that reach the program
// only after the save. Once the typing has paused, keys come again.
TEST_F(TypedAheadOfASave, AnOverflowingBurstKeepsItsStart) {
  ShowPage(0);
  QLineEdit* field = form->EditSimulateRecv;
  Click(field);
  Key(XK_a, ModCtrl);
  Key(XK_BackSpace);
  ASSERT_EQ(field->text(), "");
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  constexpr size_t kHeld = 256;
  for (const size_t length : {kHeld, size_t{300}}) {
    SCOPED_TRACE(length);
    field->clear();
    std::string burst;
    for (size_t i = 0; i < length; ++i) burst += letters[(i * 7) % letters.size()];
    const bool over = length > kHeld;
    // The rest of an overflowing burst, whenever it arrives.
    Ahead([&] { TypeAhead(burst); }, static_cast<int>(length),
          [&] {
            if (over) TypeAhead("rest");
          });
    Click(form->IconButtonSave);  // the save runs inside the click
    ++saves;                      // not through the shortcut
    ++savesDone;
    ASSERT_NO_FATAL_FAILURE(SaveDone());
    EXPECT_EQ(field->text().toStdString(), burst.substr(0, kHeld));
    EXPECT_EQ(QApplication::focusWidget(), field);
    // A pause ends the burst.
    if (over) ProcessFor(600);
    Type("z");
    EXPECT_EQ(field->text().toStdString(), burst.substr(0, kHeld) + "z");
  }
}

// A page switch takes the focus away from the ribbon it hides: a clicked
// ribbon button's focus goes to the page shown, not to the first button of
// the new ribbon ("Entfernen" on the Interface and Edit pages).
TEST_F(FocusWhenPanelsHide, APageSwitchLeavesNoRibbonButtonWithTheFocus) {
  ASSERT_NO_FATAL_FAILURE(OpenProject(TempFile("port.qxproj",
                                               "QXCOMPORT\r\nport \"/dev/qx-no-such-tty\"\r\n"
                                               "QXSHEET\r\nname \"A\"\r\n"
                                               "QXNUMERICDISP\r\nposition x=30 y=30\r\n")));
  ASSERT_EQ(TPortBox::PortBoxList.size(), 1u);
  struct Case {
    const char* name;
    std::function<void()> leave;
    int page;
    std::function<QWidget*()> focus;
  };
  const std::vector<Case> cases = {
      {"Connect fails",
       [&] {
         ShowPage(0);
         Click(form->ButtonConnect);
       },
       4, [] { return static_cast<QWidget*>(InterfaceSheet); }},
      {"Clear values, then Edit",
       [&] {
         ShowPage(0);
         Click(form->ButtonValReset);
         ShowPage(1);
       },
       1, [] { return static_cast<QWidget*>(CurrentSheet); }},
      {"Clear values, then Interface",
       [&] {
         ShowPage(0);
         Click(form->ButtonValReset);
         ShowPage(4);
       },
       4, [] { return static_cast<QWidget*>(InterfaceSheet); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.leave();
    Settle();
    ASSERT_EQ(form->TabBar->ItemIndex, c.page);
    EXPECT_EQ(QApplication::focusWidget(), c.focus()) << "focus on " << FocusName().toStdString();
    Key(XK_Return);
    Key(XK_space);
    EXPECT_EQ(TPortBox::PortBoxList.size(), 1u);
    EXPECT_EQ(SheetList[0]->ElementList.size(), 1u);
  }
}

// ---- where the keys go after each way a page, panel or table closes ----

// The example project with a serial port that cannot be opened in place of
// its UDP port, so that Connect fails; and a project without push buttons
// whose two displays read channel 1, so that the channel list selects both.
std::string ExampleWithFailingPort() {
  QFile f(QString(QX_SOURCE_DIR) + "/examples/first-panel.qxproj");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  std::string text = f.readAll().toStdString();
  const size_t from = text.find("QXUDPPORT"), to = text.find("QXSHEET");
  EXPECT_TRUE(from != std::string::npos && to != std::string::npos && from < to);
  text.replace(from, to - from, "QXCOMPORT\r\nport \"/dev/qx-no-such-tty\"\r\n");
  return text;
}
std::string DisplaysOnly() {
  return "QXCOMPORT\r\nport \"/dev/qx-no-such-tty\"\r\n"
         "QXSHEET\r\nname \"A\"\r\n"
         "QXNUMERICDISP\r\ndenom \"Druck\"\r\nsource \"#1\"\r\n"
         "position x=30 y=30\r\nsize x=200 y=50\r\n"
         "QXNUMERICDISP\r\ndenom \"Temperatur\"\r\nsource \"#1*2\"\r\n"
         "position x=30 y=120\r\nsize x=200 y=50\r\n"
         "QXSHEET\r\nname \"B\"\r\n";
}

struct TProjectCase {
  const char* name;
  std::string (*text)();
};

// Where the user was when the way began.
enum class TStart { Sheet, SheetSeveral, Row, Table };

struct TWay {
  const char* name;
  TStart start;
  std::function<void()> act;
  bool ribbon = false;  // ends with the user's own click on a ribbon button
  bool window = false;  // shows a window of its own (a message, a question)
};

class KeysAfterEachWay : public XAppFixture, public ::testing::WithParamInterface<TProjectCase> {
 protected:
  void SetUp() override {
    XAppFixture::SetUp();
    text = GetParam().text();
    file = TempFile("keys.qxproj", text);
    damaged = TempFile("damaged.qxproj", text + "QXNUMERICDISP\r\nposition x=\r\n@@@\r\n");
    // Run a moment later: a save inside the key's own handler holds back
    // the key's release, which the fixture waits for.
    RunSheet->OnSave = [this] {
      ++pendingSaves;
      QTimer::singleShot(50, [this] {
        FileHandling->Save();
        --pendingSaves;
      });
    };
    SetDialogProvider(&windowed);
  }
  // The save a shortcut asked for has run, and the focus has settled.
  void Settle() {
    EXPECT_TRUE(ProcessUntil([this] { return pendingSaves == 0; }));
    XAppFixture::Settle();
  }
  void ShowPage(int page) {
    Click(form->TabBar->Tabs[static_cast<size_t>(page)]);
    ASSERT_EQ(form->TabBar->ItemIndex, page);
  }
  void ClickAction(QMenu* menu, QAction* action) {
    ASSERT_TRUE(ProcessUntil([menu] { return menu->isVisible(); })) << "the menu did not open";
    Click(menu, menu->actionGeometry(action).center());
  }
  void Extras(QAction* action) {
    Click(form->IconButtonExtras);
    ClickAction(form->Popup_Extras, action);
  }
  void Language(int index) {
    Click(form->IconButtonExtras);
    QMenu* lang = form->Popup_Extras->actions().front()->menu();
    ASSERT_TRUE(lang);
    ClickAction(form->Popup_Extras, lang->menuAction());
    ClickAction(lang, lang->actions().at(index));
  }
  // The project as written at the start, loaded afresh.
  void Reload() {
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray::fromStdString(text));
    f.close();
    SetDialogProvider(&dialogs);
    dialogs.Messages.clear();
    ASSERT_NO_FATAL_FAILURE(OpenProject(file));
    SetDialogProvider(&windowed);
    Settle();
  }
  void Begin(TStart start) {
    row = nullptr;
    if (form->TabBar->ItemIndex != 1) ShowPage(1);
    // The empty panel: nothing selected, the sheet has the keys.
    Click(CurrentSheet, QPoint(CurrentSheet->width() - 420, CurrentSheet->height() - 60));
    ASSERT_GE(CurrentSheet->ElementList.size(), 2u);
    TQXElement* first = CurrentSheet->ElementList[0];
    switch (start) {
      case TStart::Sheet:
        Click(first);
        break;
      case TStart::SheetSeveral:
        Click(first);
        ClickWith(CurrentSheet->ElementList[1], ModCtrl);
        ASSERT_EQ(TEditPanel::SelectionCount(), 2);
        break;
      case TStart::Row: {
        Click(first);
        auto* name = Row<TEEEZeichenUAuswahl>("Name");
        ASSERT_TRUE(name);
        Click(name->Edit);
        Key(XK_End);
        Type("r");
        row = name->Edit;
        ASSERT_EQ(QApplication::focusWidget(), row);
        break;
      }
      case TStart::Table: {
        Click(form->ButtonKanalliste);
        TChannelSet* one = nullptr;
        for (TChannelSet* r : ChannelTable->Inputs.Rows)
          if (r->Channel == 1) one = r;
        ASSERT_TRUE(one);
        Click(one);
        ASSERT_GE(TEditPanel::SelectionCount(), 1);
        break;
      }
    }
  }
  static std::vector<TQXElement*> Selected() {
    std::vector<TQXElement*> out;
    for (int i = 0; i < TEditPanel::SelectionCount(); ++i)
      out.push_back(TEditPanel::SelectedFrame(i)->Element);
    return out;
  }
  static std::vector<std::pair<TQXElement*, bool>> Instruments() {
    std::vector<std::pair<TQXElement*, bool>> out;
    for (TSheet* s : SheetList)
      for (TQXElement* e : s->ElementList) out.emplace_back(e, e->GetDisabled());
    return out;
  }
  static bool UnderOverlay(const QWidget* w) {
    for (; w; w = w->parentWidget())
      if (dynamic_cast<const TQXElement*>(w)) return EditMode;
    return false;
  }
  static std::string FocusName() {
    QWidget* f = QApplication::focusWidget();
    return f ? std::string(f->metaObject()->className()) : "no focus";
  }
  // The next keys act where the user was: the focus is on a widget the user
  // sees, typing goes into the row that had the caret, an arrow moves the
  // selection one grid step, Return and Space remove and switch off
  // nothing, and Delete removes the selection only.
  void NextKeys(const TWay& way) {
    Settle();
    QWidget* f = QApplication::focusWidget();
    ASSERT_TRUE(f) << "no focus";
    EXPECT_TRUE(f->isVisible() && f->isEnabled()) << FocusName();
    EXPECT_FALSE(UnderOverlay(f)) << "focus on an instrument's " << FocusName();
    const bool button = qobject_cast<TRibbonButton*>(f) || qobject_cast<TIconButton*>(f);
    EXPECT_FALSE(button && !way.ribbon) << "focus on a ribbon button";
    const bool field = f->testAttribute(Qt::WA_InputMethodEnabled);
    if (row && row->isVisible()) {
      EXPECT_EQ(f, row) << "focus on " << FocusName();
      const QString before = row->text();
      Type("t");
      EXPECT_EQ(row->text(), before + "t");
    }
    const int page = form->TabBar->ItemIndex;
    const auto instruments = Instruments();
    std::vector<TQXElement*> selected = Selected();
    if (page == 1 && !selected.empty() && !field) {
      const int x = selected.front()->x();
      Key(XK_Right);
      EXPECT_EQ(selected.front()->x(), (x / 10) * 10 + 10) << "focus on " << FocusName();
      Key(XK_Right);
      EXPECT_EQ(selected.front()->x(), (x / 10) * 10 + 20) << "focus on " << FocusName();
    }
    Key(XK_Return);
    Key(XK_space);
    if (!field) Type("ab");
    EXPECT_EQ(Instruments(), instruments) << "focus on " << FocusName();
    EXPECT_EQ(form->TabBar->ItemIndex, page);
    selected = Selected();
    if (page == 1 && !selected.empty() &&
        !QApplication::focusWidget()->testAttribute(Qt::WA_InputMethodEnabled)) {
      Key(XK_Delete);
      auto left = instruments;
      std::erase_if(left, [&](const auto& i) {
        return std::find(selected.begin(), selected.end(), i.first) != selected.end();
      });
      EXPECT_EQ(Instruments(), left) << "Delete";
    }
  }

  std::string text, file, damaged;
  TWindowedDialogs windowed;
  QLineEdit* row = nullptr;  // the property row that had the caret
  int pendingSaves = 0;
};

TEST_P(KeysAfterEachWay, ActWhereTheUserWas) {
  const auto ctrlS = [&] { Key(XK_s, ModCtrl); };
  const auto saveIcon = [&] { Click(form->IconButtonSave); };
  const auto saveAs = [&](bool saved) {
    return [&, saved] {
      if (saved) windowed.Files.push_back(file);
      Click(form->IconButtonSaveAs);
    };
  };
  const auto settings = [&](bool ok) {
    return [&, ok] {
      EXPECT_TRUE(WhileModal([&] { Extras(form->MenuItem_Settings); },
                             [&] {
                               if (ok)
                                 Key(XK_Return);
                               else
                                 Click(ModalManager->CloseButton);
                             }));
    };
  };
  const auto about = [&](unsigned long key) {
    return [&, key] {
      EXPECT_TRUE(WhileModal([&] { Extras(form->MenuItem_About); }, [&] { Key(key); }));
    };
  };
  const auto open = [&](const std::string& name) {
    return [&, name] {
      windowed.Files.push_back(name);
      Click(form->IconButtonOeffnen);
    };
  };
  const auto unsaved = [&](TSaveChoice choice) {
    return [&, choice] {
      Key(XK_Right);  // a change
      windowed.Choice = choice;
      Click(form->IconButtonNeu);
      windowed.Choice = TSaveChoice::Discard;
    };
  };
  const auto pageAndBack = [&](int page) {
    return [&, page] {
      ShowPage(page);
      ShowPage(1);
    };
  };
  const std::vector<TWay> ways = {
      {"Ctrl+S from the sheet", TStart::Sheet, ctrlS},
      {"Ctrl+S, several selected", TStart::SheetSeveral, ctrlS},
      {"Ctrl+S from a property row", TStart::Row, ctrlS},
      {"Ctrl+S from the channel list", TStart::Table, ctrlS, true},
      {"Save icon from the sheet", TStart::Sheet, saveIcon},
      {"Save icon, several selected", TStart::SheetSeveral, saveIcon},
      {"Save icon from a property row", TStart::Row, saveIcon},
      {"Save icon from the channel list", TStart::Table, saveIcon},
      {"Save as, saved", TStart::Row, saveAs(true), false, true},
      {"Save as, cancelled", TStart::Sheet, saveAs(false), false, true},
      {"settings OK from a property row", TStart::Row, settings(true)},
      {"settings OK from the sheet", TStart::Sheet, settings(true)},
      {"settings Cancel", TStart::SheetSeveral, settings(false)},
      {"about, Return", TStart::Row, about(XK_Return)},
      {"about, Escape", TStart::Sheet, about(XK_Escape)},
      {"failed Connect", TStart::Sheet,
       [&] {
         ShowPage(0);
         Click(form->ButtonConnect);
       }},
      {"damaged load", TStart::Row, open(damaged), false, true},
      {"failed open", TStart::Row, open(file + ".missing"), false, true},
      {"New", TStart::Sheet, [&] { Click(form->IconButtonNeu); }},
      {"Open", TStart::Row, open(file), false, true},
      {"unsaved changes, save", TStart::Sheet, unsaved(TSaveChoice::Save), false, true},
      {"unsaved changes, discard", TStart::Sheet, unsaved(TSaveChoice::Discard), false, true},
      {"unsaved changes, cancel", TStart::Sheet, unsaved(TSaveChoice::Cancel), false, true},
      {"language English", TStart::Row, [&] { Language(1); }},
      {"language German", TStart::Sheet, [&] { Language(0); }},
      {"Run page and back", TStart::Row, pageAndBack(0)},
      {"Console page and back", TStart::Sheet, pageAndBack(2)},
      {"Terminal page and back", TStart::Row, pageAndBack(3)},
      {"Interface page and back", TStart::Sheet, pageAndBack(4)},
      {"Kanalliste", TStart::Row, [&] { Click(form->ButtonKanalliste); }, true},
      {"Hintergrund", TStart::Sheet, [&] { Click(form->ButtonHintergrund); }, true},
  };
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_NO_FATAL_FAILURE(Reload());
    ASSERT_NO_FATAL_FAILURE(Begin(way.start));
    const int windows = windowed.Windows;
    way.act();
    EXPECT_EQ(windowed.Windows != windows, way.window);
    // There is no window manager to give the keyboard back.
    if (windowed.Windows != windows) Activate();
    NextKeys(way);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Projects, KeysAfterEachWay,
                         ::testing::Values(TProjectCase{"example", ExampleWithFailingPort},
                                           TProjectCase{"displaysOnly", DisplaysOnly}),
                         [](const auto& info) { return std::string(info.param.name); });

// Return and keypad Enter on a Run page button that has the focus click it
// once, as Space does: one frame from a push button and a sender's send
// button, none from an on/off button (it sends on the mouse only).
class EnterOnRunPageButtons : public XAppFixture {};

TEST_F(EnterOnRunPageButtons, ClickOnceAsSpaceDoes) {
  TFarEnd far;
  ASSERT_NO_FATAL_FAILURE(RunOverSerialLine(
      far,
      "QXSHEET\r\nname \"A\"\r\n"
      "QXBUTTON\r\ndenom \"Start\"\r\nsource \"#10\"\r\nposition x=30 y=30\r\n"
      "size x=120 y=50\r\nmode standard\r\n"
      "QXBUTTON\r\ndenom \"Tippen\"\r\nsource \"#11\"\r\nposition x=170 y=30\r\n"
      "size x=120 y=50\r\nmode doubleNotify\r\n"
      "QXNUMERICOUT\r\nsource \"#12\"\r\nposition x=30 y=120\r\nsize x=200 y=40\r\n"
      "edittext \"5\"\r\n"
      "QXSTRINGSEND\r\nsource \"#13\"\r\nposition x=30 y=200\r\nsize x=200 y=40\r\n"
      "edittext \"hi\"\r\n"));

  const auto& list = CurrentSheet->ElementList;
  ASSERT_EQ(list.size(), 4u);
  struct Case {
    const char* name;
    QWidget* button;
    std::string frame;
  };
  const std::vector<Case> cases = {
      {"push button", dynamic_cast<TQXButton*>(list[0])->Button(), "#10F1;"},
      {"on/off button", dynamic_cast<TQXButton*>(list[1])->Button(), ""},
      {"numeric sender", dynamic_cast<TQXNumericOut*>(list[2])->Button(), "#12F5;"},
      {"text sender", dynamic_cast<TQXStringSend*>(list[3])->SendButton(), "#13Shi;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 40 && QApplication::focusWidget() != c.button; ++i) Key(XK_Tab);
    ASSERT_EQ(QApplication::focusWidget(), c.button);
    for (const unsigned long key : {XK_space, XK_Return, XK_KP_Enter}) {
      Key(key);
      EXPECT_EQ(far.Received(250), c.frame) << "key " << key;
    }
  }
}

}  // namespace
}  // namespace qx::test
