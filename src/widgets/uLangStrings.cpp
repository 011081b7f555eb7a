#include "widgets/uLangStrings.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QList>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QTranslator>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/uLangText.h"
#include "widgets/IconButton.h"
#include "widgets/uRibbonButton.h"

// The catalogues live in this static library: registered explicitly.
static void InitLangResource() {
  Q_INIT_RESOURCE(lang);
}

namespace qx {

namespace {

// The catalogue in force and the keys seen. Texts are looked up on the GUI
// thread; the lock guards against a stray look-up elsewhere.
struct TLangState {
  std::mutex Lock;
  TCatalogue Catalogue;
  std::map<std::string, std::string> Seen;
  std::atomic<uint64_t> Generation{0};
};

TLangState gLang;

// Qt's catalogue in force (GUI thread); none for English.
std::unique_ptr<QTranslator> gQtCatalogue;

TLangState& State() {
  return gLang;
}

// One quoted PO string (after its keyword or alone on a continuation line).
QByteArray Unquote(const QByteArray& line) {
  const qsizetype a = line.indexOf('"'), b = line.lastIndexOf('"');
  QByteArray out;
  if (a < 0 || b <= a) return out;
  for (qsizetype i = a + 1; i < b; ++i) {
    char c = line[i];
    if (c == '\\' && i + 1 < b) {
      c = line[++i];
      c = c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    out += c;
  }
  return out;
}

}  // namespace

QString Tr(const char* key, const char* german) {
  TLangState& s = State();
  std::lock_guard lock(s.Lock);
  s.Seen.try_emplace(key, german);
  const auto it = s.Catalogue.find(key);
  return it != s.Catalogue.end() ? it->second : QString::fromUtf8(german);
}

TCatalogue ParsePoCatalogue(const QByteArray& text) {
  TCatalogue cat;
  QByteArray ctxt, id, str;
  QByteArray* field = nullptr;
  bool haveStr = false;  // the entry is complete once its msgstr came
  auto flush = [&] {
    if (haveStr && !id.isEmpty()) {
      const QByteArray& key = ctxt.isEmpty() ? id : ctxt;
      cat[key.toStdString()] = QString::fromUtf8(str.isEmpty() ? id : str);
    }
    ctxt.clear();
    id.clear();
    str.clear();
    field = nullptr;
    haveStr = false;
  };
  for (QByteArray line : text.split('\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith("msgctxt")) {
      flush();
      field = &ctxt;
    } else if (line.startsWith("msgid")) {
      if (haveStr) flush();
      field = &id;
    } else if (line.startsWith("msgstr")) {
      field = &str;
      haveStr = true;
    } else if (!line.startsWith('"') || !field) {
      continue;
    }
    *field += Unquote(line);
  }
  flush();
  return cat;
}

bool LoadTranslation(const std::string& code) {
  InitLangResource();
  QFile f(QString(":/lang/quillex.%1.po").arg(QString::fromStdString(code)));
  if (!f.open(QIODevice::ReadOnly)) return false;
  TCatalogue cat = ParsePoCatalogue(f.readAll());
  if (cat.empty()) return false;
  TLangState& s = State();
  std::lock_guard lock(s.Lock);
  s.Catalogue = std::move(cat);
  s.Generation.fetch_add(1);
  return true;
}

void ClearTranslation() {
  TLangState& s = State();
  std::lock_guard lock(s.Lock);
  s.Catalogue.clear();
  s.Generation.fetch_add(1);
}

uint64_t TranslationGeneration() {
  return State().Generation.load();
}

bool LoadQtTranslation(const std::string& code) {
  if (gQtCatalogue) {
    QCoreApplication::removeTranslator(gQtCatalogue.get());
    gQtCatalogue.reset();
  }
  // Sizes and dates in Qt's own dialogs follow the language, not the
  // environment.
  if (code == "en" || code == "de" || code == "zh")
    QLocale::setDefault(code == "en"   ? QLocale(QLocale::English, QLocale::UnitedStates)
                        : code == "de" ? QLocale(QLocale::German, QLocale::Germany)
                                       : QLocale(QLocale::Chinese, QLocale::China));
  if (code == "en") return true;
  const char* name = code == "de" ? "qtbase_de" : code == "zh" ? "qtbase_zh_CN" : nullptr;
  if (!name) return false;
  auto catalogue = std::make_unique<QTranslator>();
  if (!catalogue->load(QString::fromLatin1(name),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  // Installing sends every widget a language change: the standard buttons
  // of open dialogs take the new texts.
  QCoreApplication::installTranslator(catalogue.get());
  gQtCatalogue = std::move(catalogue);
  return true;
}

void InstallCoreTextLookup() {
  SetTextLookup([](const char* key, const char* german) { return Tr(key, german).toStdString(); });
}

const std::map<std::string, std::string>& SeenTexts() {
  return State().Seen;
}

namespace {

constexpr const char* kKeyProperty = "qxTextKey";

// The controls given a key (GUI thread), in the order given: a language
// switch visits them, not every object of the window (a panel of
// instruments is tens of thousands, each asked for its key by name).
std::vector<QPointer<QObject>> gKeyed;

void RetranslateOne(QObject* o) {
  const QByteArray key = TextKey(o);
  if (key.isEmpty()) return;
  QString german;
  {
    TLangState& s = State();
    std::lock_guard lock(s.Lock);
    const auto it = s.Seen.find(key.toStdString());
    if (it == s.Seen.end()) return;  // never shown through Tr
    german = QString::fromStdString(it->second);
  }
  const QString text = Tr(key.constData(), german.toUtf8().constData());
  if (auto* l = qobject_cast<QLabel*>(o))
    l->setText(text);
  else if (auto* b = qobject_cast<QAbstractButton*>(o))
    b->setText(text);
  else if (auto* g = qobject_cast<QGroupBox*>(o))
    g->setTitle(text);
  else if (auto* r = qobject_cast<TRibbonButton*>(o))
    r->SetCaption(text);
  else if (auto* i = qobject_cast<TIconButton*>(o))
    i->SetCaption(text);
  else if (auto* m = qobject_cast<QMenu*>(o))
    m->setTitle(text);
  else if (auto* a = qobject_cast<QAction*>(o))
    a->setText(text);
}

}  // namespace

void KeepTextKey(QObject* control, const char* key) {
  if (!control) return;
  if (TextKey(control).isEmpty()) {
    std::erase_if(gKeyed, [](const QPointer<QObject>& o) { return o.isNull(); });
    gKeyed.emplace_back(control);
  }
  control->setProperty(kKeyProperty, QByteArray(key));
}

QByteArray TextKey(const QObject* control) {
  return control ? control->property(kKeyProperty).toByteArray() : QByteArray();
}

void RetranslateKeyed(QObject* root) {
  if (!root) return;
  // A copy: a text set may make or free controls.
  const std::vector<QPointer<QObject>> keyed = gKeyed;
  for (const QPointer<QObject>& o : keyed) {
    QObject* inside = o.data();
    while (inside && inside != root) inside = inside->parent();
    if (inside) RetranslateOne(o.data());
  }
}

}  // namespace qx
