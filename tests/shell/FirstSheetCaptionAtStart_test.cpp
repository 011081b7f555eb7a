// The first sheet exists before the settings file's language or the command
// line's "-lang" comes into force: untouched, it takes its caption in that
// language, as a new project's first sheet does; a project loaded at
// start-up keeps the captions it holds.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "editing/uSheet.h"
#include "editing/uSheetTabs.h"
#include "foundation/uFileLoader.h"
#include "foundation/uSettingLoader.h"
#include "gui_support/ScriptedDialogs.h"
#include "shell/uFileHandling.h"
#include "shell/uInit.h"
#include "shell/uLangUpdate.h"
#include "shell/uMain.h"
#include "widgets/uDialogs.h"

namespace qx {
namespace {

// Each test runs the program's own start-up here instead of using a shared fixture. That way the
// settings file and the argument list a case writes are in place before GlobalInit and SecondInit
// read them. A case loop may run Start and Stop several times.
class FirstSheetCaptionAtStart : public ::testing::Test {
 protected:
  // The temporary directory goes under QX_TEST_TMP when that is set, else under /tmp. The scripted
  // dialogs are installed first, so any message during start-up lands in them.
  void SetUp() override {
    const char* base = std::getenv("QX_TEST_TMP");
    if (base) QDir().mkpath(base);
    tmp = std::make_unique<QTemporaryDir>(QString(base ? base : "/tmp") + "/caption-XXXXXX");
    ASSERT_TRUE(tmp->isValid());
    SetDialogProvider(&dialogs);
  }
  // Stop runs while the scripted dialogs are still installed. The settings file a test wrote is
  // removed so it cannot reach a later test.
  void TearDown() override {
    Stop();
    SetDialogProvider(nullptr);
    if (!settingsFile.empty()) QFile::remove(QString::fromStdString(settingsFile));
  }
  // Writes the real settings file at the name TSettingLoad gives, under the general section
  // header, creating its folder first. The name is kept so TearDown can remove it.
  void WriteSettings(const std::string& text) {
    settingsFile = TSettingLoad::SettingsFileName();
    ASSERT_FALSE(settingsFile.empty());
    QDir().mkpath(QString::fromStdString(ExtractDir(settingsFile)));
    ASSERT_TRUE(WriteTextFileAtomic(settingsFile, "QXGLOBALGENERAL\r\n" + text));
  }
  // Can run twice: after the first call form is null, so GlobalFree runs once per Start.
  void Stop() {
    if (form) {
      TLanguage::SetLanguage("de");  // the texts are the process's, not the test's
      GlobalFree();
    }
    form.reset();
  }
  // The cases show SecondInit applying "-lang" over the settings file's language and opening a
  // project named first.
  void Start(const std::vector<std::string>& args) {
    form = std::make_unique<TMainForm>();
    GlobalInit(*form);
    form->resize(1200, 800);
    SecondInit(&args);
  }
  // Always writes start.qxproj, so a later call replaces the earlier project under the same path.
  std::string Project(const std::string& text) {
    const std::string path = tmp->filePath("start.qxproj").toStdString();
    EXPECT_TRUE(WriteTextFileAtomic(path, text));
    return path;
  }

  std::unique_ptr<QTemporaryDir> tmp;
  std::string settingsFile;
  test::TScriptedDialogs dialogs;
  std::unique_ptr<TMainForm> form;
};

TEST_F(FirstSheetCaptionAtStart, TakesTheLanguageInForce) {
  struct Case {
    const char* what;
    std::string settings;
    std::vector<std::string> args;
    QString caption;
  };
  // "nn" is no language the program has, so the caption stays German. In the command-line case,
  // "-lang=zh" overrides the settings file's "en".
  const std::vector<Case> cases = {
      {"settings file, English", "language \"en\"\r\n", {}, "Sheet 1"},
      {"settings file, Chinese", "language \"zh\"\r\n", {}, "工作表 1"},
      {"command line", "language \"en\"\r\n", {"-lang=zh"}, "工作表 1"},
      {"no language chosen", "language \"nn\"\r\n", {}, "Blatt 1"},
      {"German", "language \"de\"\r\n", {"-runmode"}, "Blatt 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(WriteSettings(c.settings));
    Start(c.args);
    // Both the tab's caption and the sheet's stored name follow the language.
    EXPECT_EQ(SheetTabs->GetTabCaption(0), c.caption);
    EXPECT_EQ(SheetTabs->GetTabName(0), c.caption.toStdString());
    // As New makes it.
    FileHandling->New();
    EXPECT_EQ(SheetTabs->GetTabCaption(0), c.caption);
    // Each case ends with Stop, so the next Start builds a fresh form from that case's settings
    // file.
    Stop();
  }
}

TEST_F(FirstSheetCaptionAtStart, AProjectLoadedAtStartKeepsItsCaptions) {
  // The first sheet is named with the German default. Under the English settings an untouched
  // first sheet would read "Sheet 1", so "Blatt 1" shows the project's caption won.
  const std::string file = Project("QXSHEET\r\nname \"Blatt 1\"\r\nQXSHEET\r\nname \"Kessel\"\r\n");
  struct Case {
    const char* what;
    std::string settings;
    std::vector<std::string> args;
  };
  // Both ways a project loads at start. In the settings case, projectPath plus lastProjectFile
  // name the same file as the command line.
  const std::vector<Case> cases = {
      {"command line", "language \"en\"\r\n", {file}},
      {"last project",
       "language \"en\"\r\nprojectPath \"" + ExtractDir(file) +
           "\"\r\nlastProjectFile \"start.qxproj\"\r\nautoLoadProject true\r\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(WriteSettings(c.settings));
    Start(c.args);
    EXPECT_EQ(FileLoad->ProjectFile, file);
    ASSERT_EQ(SheetTabs->TabCount(), 2);
    EXPECT_EQ(SheetTabs->GetTabCaption(0), "Blatt 1");
    EXPECT_EQ(SheetTabs->GetTabCaption(1), "Kessel");
    Stop();
  }
  // A project of one sheet that names it as a new one would be named.
  Project("QXSHEET\r\nname \"Blatt 1\"\r\n");
  ASSERT_NO_FATAL_FAILURE(WriteSettings("language \"en\"\r\n"));
  // The same path now holds a one-sheet project. Even though its name equals a default name, it is
  // kept rather than replaced by the English "Sheet 1". TearDown does the Stop.
  Start({file});
  EXPECT_EQ(SheetTabs->GetTabCaption(0), "Blatt 1");
}

}  // namespace
}  // namespace qx
