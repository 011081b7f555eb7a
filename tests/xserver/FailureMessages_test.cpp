// What the user is told of failures, through the real message boxes: a
// load that could not read every line says so once, in the language
// chosen, with the warning icon; an intact project and one the program
// wrote say nothing; a file that cannot be opened or saved is reported with
// the warning icon too, and so are a port that did not open and a picture
// that could not be read, beside their texts in the window.
#include <unistd.h>

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "channels/uComPort.h"
#include "channels/uQXPorts.h"
#include "editing/uSheet.h"
#include "editing/uSheetBckgnd.h"
#include "foundation/uFileLoader.h"
#include "instruments/uQXBmpButton.h"
#include "shell/uFileHandling.h"
#include "shell/uInterfaceSheet.h"
#include "shell/uLangUpdate.h"
#include "widgets/IconButton.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

// Answers the file dialog from a list; messages are the toolkit's own
// boxes, looked at and answered by the test while they wait.
class TRealMessages final : public TScriptedDialogs {
 public:
  struct TShown {
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    bool IconOnScreen = false;
  };
  std::vector<TShown> Shown;
  std::function<void(QMessageBox&)> WhileShown;  // checks, then answers

  TRealMessages() { Answer = true; }
  void Message(QWidget* parent, const QString& text) override { Show(parent, text, false); }
  void Warning(QWidget* parent, const QString& text) override { Show(parent, text, true); }

 private:
  void Show(QWidget* parent, const QString& text, bool warning) {
    std::unique_ptr<QMessageBox> box = NewToolkitMessageBox(parent, text, warning);
    QMessageBox* b = box.get();
    QTimer::singleShot(0, b, [this, b] {
      if (WhileShown) WhileShown(*b);
      if (b->isVisible()) b->done(0);
    });
    box->exec();
  }
};

class FailureMessages : public XAppFixture {
 protected:
  void SetUp() override {
    XAppFixture::SetUp();
    SetDialogProvider(&real);
    real.WhileShown = [this](QMessageBox& box) {
      ASSERT_TRUE(ProcessUntil([&]() -> bool {
        return box.isVisible() && box.windowHandle() && box.windowHandle()->isExposed();
      }));
      ProcessFor(50);
      TRealMessages::TShown shown{box.text(), box.icon(), false};
      // The icon the box shows is the one the toolkit draws for warnings
      // (or notices), and it is what the X server shows.
      if (auto* icon = box.findChild<QLabel*>("qt_msgboxex_icon_label")) {
        const QImage onScreen = OnScreen(icon);
        const QImage drawn = icon->grab().toImage().convertToFormat(onScreen.format());
        const QStyle::StandardPixmap kind = box.icon() == QMessageBox::Warning
                                                ? QStyle::SP_MessageBoxWarning
                                                : QStyle::SP_MessageBoxInformation;
        const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        const QImage standard = box.style()
                                    ->standardIcon(kind, nullptr, &box)
                                    .pixmap(QSize(size, size), box.devicePixelRatio())
                                    .toImage();
        shown.IconOnScreen = icon->isVisible() && !icon->pixmap().isNull() &&
                             icon->pixmap().toImage() == standard && onScreen == drawn;
      }
      real.Shown.push_back(shown);
      Shot("load-message-" + std::to_string(++shots));
      Click(box.button(QMessageBox::Ok));
    };
  }
  void Open(const std::string& path) {
    real.Files.push_back(path);
    Click(form->IconButtonOeffnen);
    EXPECT_TRUE(real.Files.empty()) << "the file dialog was not asked";
  }
  void SaveAs(const std::string& path) {
    real.Files.push_back(path);
    Click(form->IconButtonSaveAs);
    EXPECT_TRUE(real.Files.empty()) << "the file dialog was not asked";
  }
  static std::vector<std::string> ExampleLines() {
    QFile f(QString(QX_SOURCE_DIR) + "/examples/first-panel.qxproj");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::vector<std::string> lines;
    for (const QString& l : QString::fromUtf8(f.readAll()).split("\r\n"))
      lines.push_back(l.toStdString());
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }
  static int32_t LineOf(const std::vector<std::string>& lines, const std::string& begin) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].starts_with(begin)) return static_cast<int32_t>(i);
    ADD_FAILURE() << "no line " << begin;
    return 0;
  }
  static int32_t ElementCount() {
    int32_t n = 0;
    for (TSheet* s : SheetList) n += static_cast<int32_t>(s->ElementList.size());
    return n;
  }
  TRealMessages real;
  int shots = 0;
};

TEST_F(FailureMessages, ADamagedLoadSaysOnceHowManyLinesWereNotReadAndWhich) {
  const std::vector<std::string> example = ExampleLines();
  ASSERT_GT(example.size(), 40u);
  struct Case {
    const char* name;
    std::string text;  // empty: the example itself
    TFileLoad::TNotRead notRead;
    int32_t elements;  // loaded all the same
  };
  std::vector<Case> cases;
  cases.push_back({"intact example", "", {}, 5});
  {
    std::vector<std::string> l = example;
    const int32_t at = LineOf(l, "initVal ");
    l.resize(static_cast<size_t>(at) + 1);
    l.back() = l.back().substr(0, l.back().size() / 2);  // cut in the middle
    std::string text;
    for (const std::string& s : l) text += s + "\r\n";
    text.resize(text.size() - 2);  // the file ends inside the line
    cases.push_back({"a line cut in the middle", text, {1, {at + 1}}, 3});
  }
  auto changed = [&](const char* name, auto change, TFileLoad::TNotRead notRead) {
    std::vector<std::string> l = example;
    change(l);
    std::string text;
    for (const std::string& s : l) text += s + "\r\n";
    cases.push_back({name, text, notRead, 5});
  };
  const int32_t decimal2 = LineOf(example, "decimal 2");
  changed("an unknown key", [&](auto& l) { l.insert(l.begin() + decimal2 + 1, "futureKey 7"); },
          {1, {decimal2 + 2}});
  const int32_t decimal1 = LineOf(example, "decimal 1");
  changed("a bad value", [&](auto& l) { l[static_cast<size_t>(decimal1)] = "decimal eins"; },
          {1, {decimal1 + 1}});
  const int32_t button = LineOf(example, "QXBUTTON");
  changed("an unknown set name",
          [&](auto& l) {
            l.insert(l.begin() + button, {"QXFUTUREGAUGE", "denom \"Neu\"", "position x=400 y=30"});
          },
          {3, {button + 1, button + 2, button + 3}});

  for (const char* code : {"de", "en", "zh"}) {
    TLanguage::SetLanguage(code);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(code) + ": " + c.name);
      real.Shown.clear();
      const std::string path = c.text.empty()
                                   ? std::string(QX_SOURCE_DIR) + "/examples/first-panel.qxproj"
                                   : TempFile("damaged.qxproj", c.text);
      Open(path);
      EXPECT_EQ(ElementCount(), c.elements);
      if (c.notRead.Count == 0) {
        EXPECT_TRUE(real.Shown.empty()) << real.Shown.front().Text.toStdString();
      } else {
        ASSERT_EQ(real.Shown.size(), 1u);
        const TRealMessages::TShown& shown = real.Shown.front();
        EXPECT_EQ(shown.Text, TFileHandling::NotReadText(c.notRead));
        EXPECT_EQ(shown.Icon, QMessageBox::Warning);
        EXPECT_TRUE(shown.IconOnScreen);
        // The count and the line numbers, in the language chosen.
        const bool one = c.notRead.Count == 1;
        const QString begins = QString(code) == "de"   ? (one ? "Eine Zeile" : "3 Zeilen")
                               : QString(code) == "en" ? (one ? "One line" : "3 lines")
                                                       : QString::fromUtf8("文件中有");
        EXPECT_TRUE(shown.Text.startsWith(begins)) << shown.Text.toStdString();
        for (const int32_t n : c.notRead.First)
          EXPECT_TRUE(shown.Text.contains(QString::number(n))) << n;
      }
      // Saved by the program, the project loads without a word.
      real.Shown.clear();
      const std::string saved = TempFile("saved.qxproj", "");
      SaveAs(saved);
      Open(saved);
      EXPECT_TRUE(real.Shown.empty()) << real.Shown.front().Text.toStdString();
      EXPECT_EQ(ElementCount(), c.elements);
    }
  }
  TLanguage::SetLanguage("de");
}

TEST_F(FailureMessages, FailuresShowTheWarningIcon) {
  struct Case {
    const char* name;
    std::function<void()> act;
    QString text;
  };
  const std::string missing = TempFile("x", "") + ".dir/none.qxproj";
  const Case cases[] = {
      {"open error", [&] { Open(missing); }, QString::fromUtf8("Fehler beim Öffnen der Datei.")},
      {"save error", [&] { SaveAs(missing); },
       QString::fromUtf8("Fehler beim Speichern: Datei kann nicht geöffnet werden.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    real.Shown.clear();
    c.act();
    ASSERT_EQ(real.Shown.size(), 1u);
    EXPECT_EQ(real.Shown[0].Text, c.text);
    EXPECT_EQ(real.Shown[0].Icon, QMessageBox::Warning);
    EXPECT_TRUE(real.Shown[0].IconOnScreen);
  }
}

// The texts in the window that report a failure carry the warning icon: the
// ports that did not open at Connect, and a picture too large to read.
TEST_F(FailureMessages, FailureNotesInTheWindowShowTheWarningIcon) {
  // More than the 64 MB a picture file may have, without taking the room.
  const std::string huge = TempFile("huge.png", "");
  ASSERT_EQ(::truncate(huge.c_str(), 65 << 20), 0);
  auto* button = TQXBmpButton::ElemCreate();
  button->SetLeft(200);  // clear of the sheet's own note at its top left
  button->SetTop(200);
  button->SetFileUp(huge);
  dynamic_cast<TComPort*>(PortList->At(0))->PortName = "/dev/quillex-no-such-device";
  Click(form->TabBar->Tabs[0]);
  Click(form->ButtonConnect);
  ASSERT_TRUE(ProcessUntil([] { return InterfaceSheet->ConnectMessage->isVisible(); }));
  ProcessFor(50);
  Shot("failure-note-port");
  QLabel* elementNote = button->findChild<QLabel*>("fileProblem");
  ASSERT_TRUE(elementNote);
  struct Case {
    const char* name;
    QLabel* note;
    std::function<void()> show;
  };
  const Case cases[] = {
      {"port", InterfaceSheet->ConnectMessage, [] {}},
      {"picture", elementNote, [this] { Click(form->TabBar->Tabs[0]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.show();
    ASSERT_TRUE(c.note->isVisible());
    auto* icon = c.note->findChild<QLabel*>("warningIcon");
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->pixmap().toImage(), WarningIcon(icon->width()).toImage());
    // On the screen at the text's left, not under it.
    const QImage onScreen = OnScreen(icon);
    EXPECT_EQ(onScreen, icon->grab().toImage().convertToFormat(onScreen.format()));
    EXPECT_GE(c.note->contentsRect().left(), icon->geometry().right());
  }
  Shot("failure-note-picture");

  // The sheet's background picture: the icon at the note's start, on white.
  CurrentSheet->Background->SetPicFile(huge);
  ProcessFor(50);
  ASSERT_FALSE(CurrentSheet->Background->Problem.isEmpty());
  const int size = QFontMetrics(CurrentSheet->font()).height();
  QImage want(size, size, QImage::Format_RGB32);
  want.fill(Qt::white);
  QPainter(&want).drawPixmap(0, 0, WarningIcon(size));
  // Near the sheet's top left corner (its frame and the note's margin).
  const QImage sheet = OnScreen(CurrentSheet).convertToFormat(QImage::Format_RGB32);
  bool found = false;
  for (int y = 0; y < 12 && !found; ++y)
    for (int x = 0; x < 12 && !found; ++x) found = sheet.copy(x, y, size, size) == want;
  EXPECT_TRUE(found);
  Shot("failure-note-background");
}

}  // namespace
}  // namespace qx::test
