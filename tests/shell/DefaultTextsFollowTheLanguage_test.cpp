// A new instrument takes its default texts in the language in force, and
// the examples of the help texts are in that language and do what they
// say; what a project file holds, and what a load gives a key the file
// lacks, stay as they always were.
#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>

#include "editing/uEEFields.h"
#include "editing/uPropertyEditor.h"
#include "gui_support/AppFixture.h"
#include "instruments/uQXRemoteLabel.h"
#include "shell/EmbeddedModalForm.h"
#include "shell/uConsoleSheet.h"
#include "shell/uLangUpdate.h"
#include "widgets/uLangStrings.h"
#include "widgets/uRibbonButton.h"

namespace qx::test {
namespace {

struct TLangCase {
  std::string code;
  std::string emptyText;  // a new text display's initial text
};
const TLangCase kLanguages[] = {{"de", "leer"}, {"en", "empty"}, {"zh", "\u7a7a"}};

std::string Shown(const TQXRemoteLabel& d) {
  return d.Label()->text().toStdString();
}

// The first example of a text frame in a help text and the text it shows:
// ..."#5SEins;" zeigt "Eins"... or ..."#0SEins\n;" (="Eins"...
struct TExample {
  QString frame, shows;
};
TExample ExampleIn(const QString& help) {
  static const QRegularExpression re(R"re("(#\d+S[^"]*;)"[^"]*"([^"]*)")re");
  const QRegularExpressionMatch m = re.match(help);
  return m.hasMatch() ? TExample{m.captured(1), m.captured(2)} : TExample{};
}

class DefaultTexts : public AppFixture {
 protected:
  void TearDown() override {
    TLanguage::SetLanguage("de");
    AppFixture::TearDown();
  }
  // Added as the user adds one: the Edit page's instrument menu.
  TQXRemoteLabel* AddTextDisplay() {
    form->TabBar->SelectTab(1);
    for (QMenu* menu : form->InstrumentMenus)
      for (QAction* a : menu->actions())
        if (TextKey(a) == "umain.menuitem_qxremotelabel") a->trigger();
    return CurrentSheet->ElementList.empty()
               ? nullptr
               : dynamic_cast<TQXRemoteLabel*>(CurrentSheet->ElementList.back());
  }
  static QString Description(TQXElement& e) {
    TPropertyEditor::ShowElement(e);
    QString text;
    if (TEEListing* l = TPropertyEditor::CurrentListing())
      for (TEEEintrag* r : l->Entries)
        if (auto* d = dynamic_cast<TEEEBeschreibung*>(r)) text = d->Memo->toPlainText();
    TPropertyEditor::HideListing();
    return text;
  }
  // The console page's help, as its button shows it.
  QString ConsoleHelp() {
    QString text;
    QTimer::singleShot(0, [&] {
      text = ModalManager->TextMemo->toPlainText();
      ModalManager->Answer(true);
    });
    emit form->ButtonHelpCons->clicked();
    return text;
  }
  void Receive(const QString& frame) {
    form->EditSimulateRecv->setText(frame);
    form->BitBtnRecvSimuClick();
  }
};

TEST_F(DefaultTexts, ANewTextDisplayAndTheHelpExamplesSpeakTheLanguageInForce) {
  TExample german;
  for (const TLangCase& lang : kLanguages) {
    SCOPED_TRACE(lang.code);
    TLanguage::SetLanguage(lang.code);
    TQXRemoteLabel* display = AddTextDisplay();
    ASSERT_TRUE(display);
    EXPECT_EQ(display->GetInitText(), lang.emptyText);
    EXPECT_EQ(Shown(*display), lang.emptyText);

    // The example does what it says, in the language of the help.
    const TExample example = ExampleIn(Description(*display));
    ASSERT_FALSE(example.frame.isEmpty());
    display->SetSource(example.frame.section('S', 0, 0).toStdString());
    form->TabBar->SelectTab(0);  // compiles
    Receive(example.frame);
    EXPECT_EQ(Shown(*display), example.shows.toStdString());
    display->ResetValue();
    EXPECT_EQ(Shown(*display), lang.emptyText);

    form->TabBar->SelectTab(2);
    form->CheckBoxConsActive->setChecked(true);
    const TExample console = ExampleIn(ConsoleHelp());
    ASSERT_FALSE(console.frame.isEmpty());
    Receive(console.frame);
    Terminal->PollTimerTick();  // the console shows what came on the poll tick
    EXPECT_TRUE(ConsoleSheet->Memo1->toPlainText().contains(console.shows))
        << ConsoleSheet->Memo1->toPlainText().toStdString();

    if (lang.code == "de") {
      german = example;
      EXPECT_EQ(console.shows.toStdString(), german.shows.toStdString());
    } else {
      EXPECT_NE(example.shows.toStdString(), german.shows.toStdString()) << "left in German";
      EXPECT_NE(console.shows.toStdString(), german.shows.toStdString()) << "left in German";
    }
    NewProject();
  }
}

// The project holds the text; a file without "initVal" shows "leer", in
// every language, as it did before new displays spoke the language.
TEST_F(DefaultTexts, AProjectKeepsItsTextsAndAMissingKeyGivesTheGermanDefault) {
  TLanguage::SetLanguage("en");
  ASSERT_TRUE(AddTextDisplay());
  const std::string saved = FileLoad->ProjectText();
  EXPECT_NE(saved.find("initVal \"empty\"\r\n"), std::string::npos);

  // As saved in English, a text of the user's, and no text at all.
  const std::string project =
      "QXSHEET\r\nname \"A\"\r\n"
      "QXREMOTELABEL\r\nposition x=0 y=0\r\ninitVal \"empty\"\r\n"
      "QXREMOTELABEL\r\nposition x=0 y=50\r\ninitVal \"Warten\"\r\n"
      "QXREMOTELABEL\r\nposition x=0 y=100\r\n";
  for (const TLangCase& lang : kLanguages) {
    SCOPED_TRACE(lang.code);
    TLanguage::SetLanguage(lang.code);
    NewProject();
    FileLoad->LoadProjectText(project);
    std::vector<std::string> shown;
    for (TQXElement* e : CurrentSheet->ElementList)
      if (auto* d = dynamic_cast<TQXRemoteLabel*>(e)) {
        shown.push_back(Shown(*d));
        d->ResetValue();
        EXPECT_EQ(Shown(*d), shown.back());
      }
    EXPECT_EQ(shown, (std::vector<std::string>{"empty", "Warten", "leer"}));
  }
}

}  // namespace
}  // namespace qx::test
