// The toolkit's Open and Save-as dialogs answered from the keyboard, under a
// window manager: the name taken is the one in the field when Return was
// pressed. Keys typed at once after Return reach the program in the same go
// as Return, while the dialog is still closing: they go neither into that
// name nor into the dialog's field.
#include <X11/keysym.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <functional>
#include <thread>

#include "editing/uSheet.h"
#include "foundation/uFileLoader.h"
#include "shell/uFileHandling.h"
#include "widgets/IconButton.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

const char* const kBefore =
    "QXSHEET\r\nname \"A\"\r\n"
    "QXNUMERICDISP\r\ndenom \"Eins\"\r\nsource \"#1\"\r\nposition x=30 y=30\r\n"
    "QXNUMERICDISP\r\ndenom \"Zwei\"\r\nsource \"#2\"\r\nposition x=30 y=130\r\n";
const char* const kOpened =
    "QXSHEET\r\nname \"B\"\r\n"
    "QXNUMERICDISP\r\ndenom \"Drei\"\r\nsource \"#3\"\r\nposition x=230 y=30\r\n";

// The file dialogs are the toolkit's own, answered by the test while they
// wait; messages are kept, as the scripted ones do.
class TToolkitFileDialogs final : public TScriptedDialogs {
 public:
  TDialogProvider* Toolkit = nullptr;
  std::function<void()> WhileAsked;  // runs inside the dialog's wait
  std::optional<std::string> ChooseFile(QWidget* parent, const TFileDialogRequest& r) override {
    FileRequests.push_back(r);
    QTimer::singleShot(0, qApp, [this] {
      if (WhileAsked) WhileAsked();
      // Not answered: cancelled, so that nothing waits for ever.
      if (auto* left = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
        left->reject();
    });
    return Toolkit->ChooseFile(parent, r);
  }
};

class FileDialogKeys : public XAppFixture {
 protected:
  void SetUp() override {
    XAppFixture::SetUp();
    SetDialogProvider(nullptr);
    files.Toolkit = &Dialogs();
    SetDialogProvider(&dialogs);
    // The project in a folder of its own; the dialogs open there.
    before = TempFile("before.qxproj", kBefore);
    ASSERT_NO_FATAL_FAILURE(OpenProject(before));
    dir = QFileInfo(QString::fromStdString(before)).absolutePath().toStdString();
    SetDialogProvider(&files);
  }
  void TearDown() override {
    SetDialogProvider(&dialogs);
    XAppFixture::TearDown();
  }

  // Once the dialog is up with the keyboard, in its name field: name typed
  // key by key, then Return and more keys sent at once, as a quick hand
  // types them. They are all with the program before it goes on, so that it
  // takes them in one go.
  void TypeNameThenMore(const std::string& name) {
    QFileDialog* d = nullptr;
    ASSERT_TRUE(ProcessUntil([&] {
      d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      return d && d->windowHandle() && d->windowHandle()->isExposed() &&
             QApplication::activeWindow() == d;
    })) << "no file dialog with the keyboard";
    auto* field = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(ProcessUntil([field] { return field->hasFocus(); }))
        << "the name field has no keys";
    Type(name);
    ASSERT_EQ(field->text().toStdString(), name);
    KeyAhead(XK_Return);
    TypeAhead("aaa");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(ProcessUntil([d] { return !d->isVisible(); }, 3000)) << "Return did not answer";
  }

  // The keys sent after Return went nowhere in the window either: they
  // were typed at the dialog.
  void NoFieldGotTheKeys() {
    for (const QLineEdit* e : form->findChildren<QLineEdit*>())
      EXPECT_FALSE(e->text().contains("aaa")) << e->objectName().toStdString();
  }

  static int32_t ElementCount() {
    int32_t n = 0;
    for (TSheet* s : SheetList) n += static_cast<int32_t>(s->ElementList.size());
    return n;
  }

  TToolkitFileDialogs files;
  std::string before, dir;
};

using FileDialogKeysUnderAWindowManager = UnderAWindowManager<FileDialogKeys>;

TEST_F(FileDialogKeysUnderAWindowManager, SaveAsWritesTheNameShownWhenReturnWasPressed) {
  files.WhileAsked = [this] { TypeNameThenMore("sa2.qxproj"); };
  Click(form->IconButtonSaveAs);
  ASSERT_TRUE(ProcessUntil([] { return !QApplication::activeModalWidget(); }));
  Settle();
  ASSERT_EQ(files.FileRequests.size(), 1u);
  const std::string saved = dir + "/sa2.qxproj";
  EXPECT_EQ(FileLoad->ProjectFile, saved);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(saved)));
  const QStringList written = QDir(QString::fromStdString(dir)).entryList(QDir::Files);
  EXPECT_EQ(written, QStringList({"before.qxproj", "sa2.qxproj"}))
      << written.join(" ").toStdString();
  EXPECT_EQ(form->windowTitle(), "sa2 - Quillex");
  NoFieldGotTheKeys();
  EXPECT_TRUE(files.Messages.empty()) << files.Messages.front().toStdString();
}

TEST_F(FileDialogKeysUnderAWindowManager, OpenLoadsTheNameShownWhenReturnWasPressed) {
  const std::string opened = dir + "/open1.qxproj";
  {
    QFile f(QString::fromStdString(opened));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kOpened);
  }
  ASSERT_EQ(ElementCount(), 2);
  files.WhileAsked = [this] { TypeNameThenMore("open1.qxproj"); };
  Click(form->IconButtonOeffnen);
  ASSERT_TRUE(ProcessUntil([] { return !QApplication::activeModalWidget(); }));
  Settle();
  ASSERT_EQ(files.FileRequests.size(), 1u);
  EXPECT_TRUE(files.Messages.empty()) << files.Messages.front().toStdString();
  EXPECT_EQ(FileLoad->ProjectFile, opened);
  EXPECT_EQ(ElementCount(), 1);
  EXPECT_EQ(form->windowTitle(), "open1 - Quillex");
  NoFieldGotTheKeys();
}

}  // namespace
}  // namespace qx::test
