// A damaged project opened at start-up, by the command line or as the last
// project, is loaded as far as it can be read and its lost lines are named
// in one warning, as when it is opened from the window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "foundation/uFileLoader.h"
#include "foundation/uSettingLoader.h"
#include "gui_support/ScriptedDialogs.h"
#include "shell/uCmdArgs.h"
#include "shell/uFileHandling.h"
#include "shell/uInit.h"
#include "shell/uMain.h"
#include "widgets/uDialogs.h"

namespace qx {
namespace {

// Warnings kept apart from the other messages.
class TWarnings final : public test::TScriptedDialogs {
 public:
  std::vector<QString> Warnings;
  void Warning(QWidget*, const QString& text) override { Warnings.push_back(text); }
};

class DamagedProjectAtStart : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("QX_TEST_TMP");
    if (base) QDir().mkpath(base);
    tmp = std::make_unique<QTemporaryDir>(QString(base ? base : "/tmp") + "/damaged-XXXXXX");
    ASSERT_TRUE(tmp->isValid());
    // The example with a key this version does not know (line 3) and a value
    // it cannot read.
    QFile example(QString(QX_SOURCE_DIR) + "/examples/first-panel.qxproj");
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    QByteArray text = example.readAll();
    text.replace("showCompileState true\r\n", "showCompileState true\r\nfutureKey 1\r\n");
    text.replace("mode doubleNotify", "mode sometimes");
    file = tmp->filePath("damaged.qxproj").toStdString();
    QFile out(QString::fromStdString(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();
    const int32_t mode =
        static_cast<int32_t>(text.left(text.indexOf("mode sometimes")).count('\n')) + 1;
    notRead = {2, {3, mode}};
    SetDialogProvider(&dialogs);
  }
  void Start() {
    form = std::make_unique<TMainForm>();
    GlobalInit(*form);
    form->resize(1200, 800);
    SecondInit();
  }
  void TearDown() override {
    if (form) GlobalFree();
    form.reset();
    SetDialogProvider(nullptr);
    if (!settingsFile.empty()) QFile::remove(QString::fromStdString(settingsFile));
  }
  std::unique_ptr<QTemporaryDir> tmp;
  std::string file, settingsFile;
  TFileLoad::TNotRead notRead;
  TWarnings dialogs;
  std::unique_ptr<TMainForm> form;
};

TEST_F(DamagedProjectAtStart, TheCommandLineOpensItAndNamesTheLostLines) {
  Start();
  ASSERT_TRUE(dialogs.Warnings.empty());
  TCmdArgs::Proceed({file, "-runmode"});
  EXPECT_EQ(FileLoad->ProjectFile, file);
  ASSERT_EQ(dialogs.Warnings.size(), 1u);
  EXPECT_EQ(dialogs.Warnings[0], TFileHandling::NotReadText(notRead));
  EXPECT_TRUE(dialogs.Messages.empty());
}

TEST_F(DamagedProjectAtStart, TheLastProjectLoadedAtStartNamesTheLostLines) {
  settingsFile = TSettingLoad::SettingsFileName();
  ASSERT_FALSE(settingsFile.empty());
  QDir().mkpath(QString::fromStdString(ExtractDir(settingsFile)));
  ASSERT_TRUE(WriteTextFileAtomic(settingsFile, "QXGLOBALGENERAL\r\nprojectPath \"" +
                                                    ExtractDir(file) +
                                                    "\"\r\nlastProjectFile \"damaged.qxproj\"\r\n"
                                                    "autoLoadProject true\r\n"));
  Start();
  EXPECT_EQ(FileLoad->ProjectFile, file);
  ASSERT_EQ(dialogs.Warnings.size(), 1u);
  EXPECT_EQ(dialogs.Warnings[0], TFileHandling::NotReadText(notRead));
  EXPECT_TRUE(dialogs.Messages.empty());
}

}  // namespace
}  // namespace qx
