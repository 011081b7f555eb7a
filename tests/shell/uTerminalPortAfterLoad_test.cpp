// The Terminal page's port choice across New and Open: a load brings only
// new ports, so the choice keeps its position in the port list and falls
// back to the first port only when that position lies beyond the last; while
// ports are deleted afterwards, it follows its port again.
#include <QComboBox>
#include <QTemporaryDir>

#include "gui_support/AppFixture.h"
#include "gui_support/ScriptedDialogs.h"
#include "shell/uFileHandling.h"
#include "shell/uSheetSelect.h"
#include "shell/uTerminalSheet.h"
#include "widgets/uDialogs.h"

namespace qx {
namespace {

// UDP ports on loopback told apart by their client port ("UDP ... /9").
std::string Project(std::initializer_list<int> clientPorts) {
  std::string text;
  for (int p : clientPorts) {
    text +=
        "QXUDPPORT\r\nip \"127.0.0.1\"\r\nport \"0\"\r\nclientIp \"127.0.0.1\"\r\nclientPort \"" +
        std::to_string(p) + "\"\r\n";
  }
  return text + "QXSHEET\r\nname \"A\"\r\n";
}

class TerminalPortAfterLoad : public test::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    SetDialogProvider(&dialogs);
    ASSERT_TRUE(dir.isValid());
    form->CheckBox1->setChecked(true);  // the terminal on: ports copy traffic
  }
  void TearDown() override {
    AppFixture::TearDown();
    SetDialogProvider(nullptr);
  }
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
    return path;
  }
  void Open(const std::string& path) {
    dialogs.Files.push_back(path);
    FileHandling->Open();
    ASSERT_TRUE(dialogs.Files.empty());
  }
  void ShowTerminalPage() {
    form->TabBar->SelectTab(PageIndexEdit);
    form->TabBar->SelectTab(3);
  }
  // The user picks the entry on the Terminal page.
  void Choose(int index) {
    ShowTerminalPage();
    form->ComboPortChoice->setCurrentIndex(index);
    emit form->ComboPortChoice->activated(index);
    ASSERT_EQ(Term->PortIndex, index);
  }
  // On the Terminal page: the chosen entry, and the port that copies its
  // traffic is that entry's port, the only one.
  void ExpectChosen(int index, int clientPort) {
    ShowTerminalPage();
    EXPECT_EQ(Term->PortIndex, index);
    EXPECT_EQ(form->ComboPortChoice->currentIndex(), index);
    EXPECT_EQ(form->ComboPortChoice->count(), PortList->Count());
    ASSERT_LT(index, PortList->Count());
    EXPECT_EQ(PortList->At(index)->GetInfo(), "UDP 127.0.0.1 /" + std::to_string(clientPort));
    for (int i = 0; i < PortList->Count(); ++i)
      EXPECT_EQ(PortList->At(i)->IsTerminalPort.load(), i == index) << i;
  }
  test::TScriptedDialogs dialogs;
  QTemporaryDir dir;
};

TEST_F(TerminalPortAfterLoad, TheChoiceKeepsItsPositionAcrossALoad) {
  const std::string two = File("two.qxproj", Project({9, 7}));
  const std::string one = File("one.qxproj", Project({5}));
  const std::string three = File("three.qxproj", Project({1, 2, 3}));
  struct Case {
    const char* name;
    std::function<void()> load;
    int index, clientPort;
  };
  const std::vector<Case> cases = {
      {"the same project again", [&] { Open(two); }, 1, 7},
      {"New, then the same project",
       [&] {
         FileHandling->New();
         Open(two);
       },
       1, 7},
      {"a project with more ports", [&] { Open(three); }, 1, 2},
      {"a project with fewer ports", [&] { Open(one); }, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(two);
    Choose(1);
    ExpectChosen(1, 7);
    c.load();
    ExpectChosen(c.index, c.clientPort);
  }
}

// After a load the choice is a port again: deleting the port before it
// moves the choice along with its port.
TEST_F(TerminalPortAfterLoad, AfterALoadTheChoiceFollowsItsPortAgain) {
  const std::string three = File("three.qxproj", Project({1, 2, 3}));
  Open(three);
  Choose(2);
  Open(three);
  ExpectChosen(2, 3);
  form->TabBar->SelectTab(4);
  ASSERT_TRUE(PortList->Remove(*PortList->At(0)));
  ExpectChosen(1, 3);
}

}  // namespace
}  // namespace qx
