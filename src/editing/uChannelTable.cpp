#include "editing/uChannelTable.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>

#include "channels/uTerminal.h"
#include "editing/uEditPanel.h"
#include "editing/uQXControls.h"
#include "editing/uSheet.h"
#include "formula/UCalculate.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "widgets/uLangStrings.h"

namespace qx {

TChannelTable* ChannelTable = nullptr;

namespace {

constexpr int kTableWidth = 400;
constexpr int kRowHeight = 25;

void FillColor(QWidget* w, TColor c) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, ColorToQColor(c));
  w->setPalette(pal);
}

// Keeps the scroll box fitted to the area, and the rows in sight shown
// whatever the height of the box's view.
class TAreaWatcher final : public QObject {
 public:
  TAreaWatcher(QObject* owner, QWidget* area, QScrollArea* box, std::function<void()> viewResized)
      : QObject(owner), area_(area), box_(box), viewResized_(std::move(viewResized)) {
    area->installEventFilter(this);
    box->viewport()->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool resized = event->type() == QEvent::Resize;
    // Its contents leave out what the window lays over the area's edge.
    if (watched == area_ && (resized || event->type() == QEvent::ContentsRectChange))
      box_->setGeometry(area_->contentsRect());
    if (watched == box_->viewport() && resized) viewResized_();
    return false;
  }

 private:
  QWidget* area_;
  QScrollArea* box_;
  std::function<void()> viewResized_;
};

// The channels an element stands in the table with: those its formula
// reads, or the one it sends on. Nothing where the formula did not compile.
std::vector<int32_t> UsedChannels(TQXElement& e, bool outputs) {
  if (!e.SourceValid) return {};
  if (outputs)
    return e.OutChannel != 0 ? std::vector<int32_t>{e.OutChannel} : std::vector<int32_t>{};
  const TCompiledFormula* f = TFormulaElement::FormulaOf(e);
  return f ? f->Dependencies.Items() : std::vector<int32_t>{};
}

QString TitleIn() {
  return Tr("uchanneltable.schtverwein",
            "Verwendete Eingangskan\xC3\xA4"
            "le");
}
QString TitleOut() {
  return Tr("uchanneltable.schtverwaus",
            "Verwendete Ausgangskan\xC3\xA4"
            "le");
}

}  // namespace

// ---- rows -------------------------------------------------------------------

TChTitel::TChTitel(QWidget* parent, const QString& caption) : QWidget(parent) {
  setGeometry(0, 0, kTableWidth, kRowHeight);
  FillColor(this, kChannelRowColor);
  Label = new QLabel(caption, this);
  Label->setGeometry(10, 2, 350, 20);
  QFont f = Label->font();
  f.setBold(true);
  Label->setFont(f);
}

TChannelSet::TChannelSet(QWidget* parent) : QWidget(parent) {
  setGeometry(0, 0, kTableWidth, kRowHeight);
  // It paints its colour itself: a palette of its own for each of a
  // thousand rows took as long as making them.
  setAttribute(Qt::WA_OpaquePaintEvent);
  Label = new QLabel(this);
  Label->setGeometry(10, 2, 150, 20);
  // A click or hover on the label is one on the row.
  Label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TChannelSet::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void TChannelSet::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), ColorToQColor(color_));
}

void TChannelSet::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && ChannelTable) ChannelTable->MouseClick(this);
}

void TChannelSet::enterEvent(QEnterEvent*) {
  if (!ChannelTable || ChannelTable->HighlightedRow != this) SetColor(HoverColor);
}

void TChannelSet::leaveEvent(QEvent*) {
  if (!ChannelTable || ChannelTable->HighlightedRow != this) SetColor(kChannelRowColor);
}

// ---- lists ------------------------------------------------------------------

TChSetList::~TChSetList() {
  Clear();
}

void TChSetList::Assign(const std::vector<int32_t>& channels) {
  if (!parent_) return;
  while (Rows.size() > channels.size()) {
    delete Rows.back();
    Rows.pop_back();
  }
  for (size_t i = 0; i < channels.size(); ++i) {
    if (i == Rows.size()) {
      auto* row = new TChannelSet(parent_);
      row->hide();
      Rows.push_back(row);
    }
    TChannelSet* row = Rows[i];
    row->Kind = Kind;
    if (row->Channel != channels[i] || row->Label->text().isEmpty()) {
      row->Channel = channels[i];
      row->Label->setText("#" + QString::number(channels[i]));
    }
    row->SetColor(kChannelRowColor);
  }
}

void TChSetList::Clear() {
  // The rows may have gone with the main window already.
  if (parent_) {
    for (TChannelSet* r : Rows) delete r;
  }
  Rows.clear();
}

void TChSetList::Stack(int top) {
  for (TChannelSet* r : Rows) {
    r->move(0, top);
    top += r->height() + 1;
  }
}

void TChSetList::ShowInSight(int top, int bottom) {
  for (TChannelSet* r : Rows) {
    const bool inSight = r->y() < bottom && r->y() + r->height() > top;
    if (r->isHidden() == inSight) r->setVisible(inSight);
  }
}

// ---- table ------------------------------------------------------------------

TChannelTable::TChannelTable(QWidget* area)
    : Area(area),
      ScrollBox1(new QScrollArea(area)),
      content_(new QWidget),
      InputTitle(new TChTitel(content_, TitleIn())),
      OutputTitle(new TChTitel(content_, TitleOut())),
      Inputs(content_, 1),
      Outputs(content_, 2) {
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setGeometry(area->contentsRect());
  content_->resize(kTableWidth, 2 * kRowHeight + 2);
  ScrollBox1->setWidget(content_);
  // It goes with the table, which the window may outlive.
  new TAreaWatcher(&rebuildContext_, area, ScrollBox1, [this] { ShowRowsInSight(); });
  QObject::connect(ScrollBox1->verticalScrollBar(), &QScrollBar::valueChanged, &rebuildContext_,
                   [this] { ShowRowsInSight(); });
  OutputTitle->move(0, kRowHeight + 2);
}

TChannelTable::~TChannelTable() {
  if (ChannelTable == this) ChannelTable = nullptr;
}

bool TChannelTable::Shown() const {
  return Area && !Area->isHidden();
}

void TChannelTable::Show() {
  Fill();
  if (Area) {
    Area->show();
    Area->raise();
  }
}

void TChannelTable::ProjectChanged() {
  if (rebuildPosted_ || !Shown()) return;
  // Not at once: an element tells while it is being made, before its
  // formula is set, and a delete or a new project takes many at a time.
  rebuildPosted_ = true;
  QTimer::singleShot(0, &rebuildContext_, [this] {
    rebuildPosted_ = false;
    Rebuild();
  });
}

void TChannelTable::Rebuild() {
  // A load tells once more when it is done.
  if (!Shown() || TSheet::InLoad()) return;
  const TChannelSet* h = HighlightedRow;
  const int32_t kind = h ? h->Kind : 0;
  const int32_t channel = h ? h->Channel : -1;
  Fill();
  if (kind == 0) return;
  for (TChannelSet* r : (kind == Inputs.Kind ? Inputs : Outputs).Rows) {
    if (r->Channel != channel) continue;
    HighlightedRow = r;
    r->SetColor(r->HighlightColor);
  }
}

void TChannelTable::Fill() {
  HighlightedRow = nullptr;
  // Every formula compiled: the compile results and the hub's reader and
  // writer lists are current.
  CompileAndInit();
  for (TChSetList* list : {&Inputs, &Outputs}) {
    std::vector<int32_t> channels;
    for (TSheet* sheet : SheetList) {
      for (TQXElement* e : sheet->ElementList) {
        for (int32_t ch : UsedChannels(*e, list == &Outputs)) channels.push_back(ch);
      }
    }
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    list->Assign(channels);
  }
  Inputs.Stack(kRowHeight + 1);
  const int y =
      Inputs.Rows.empty() ? kRowHeight : Inputs.Rows.back()->y() + Inputs.Rows.back()->height();
  OutputTitle->move(0, y + 2);
  Outputs.Stack(y + 28);
  const int bottom = Outputs.Rows.empty()
                         ? OutputTitle->y() + OutputTitle->height()
                         : Outputs.Rows.back()->y() + Outputs.Rows.back()->height();
  content_->resize(kTableWidth, bottom);
  ShowRowsInSight();
}

void TChannelTable::ShowRowsInSight() {
  // The content's top lies above the box's by the scrolled distance.
  const int top = -content_->y();
  const int bottom = top + ScrollBox1->viewport()->height();
  Inputs.ShowInSight(top, bottom);
  Outputs.ShowInSight(top, bottom);
}

void TChannelTable::Hide() {
  if (Area) Area->hide();
  HighlightedRow = nullptr;
}

void TChannelTable::LangUpdate() {
  InputTitle->Label->setText(TitleIn());
  OutputTitle->Label->setText(TitleOut());
}

std::vector<TQXElement*> ChannelUsersOnCurrentSheet(int32_t channel, bool outputs) {
  std::vector<TQXElement*> found;
  if (!CurrentSheet || channel < 0 || channel >= kChannelCount) return found;
  // Found as the table lists them, not through the hub's readers: a time
  // chart's curves and the clock's formula are read by time, never by a
  // frame, and would select nothing.
  const auto& list = CurrentSheet->ElementList;
  for (TQXElement* user : list) {
    const std::vector<int32_t> used = UsedChannels(*user, outputs);
    if (std::find(used.begin(), used.end(), channel) == used.end()) continue;
    // A sub-element (a chart's curve) stands for the element that owns it.
    TQXElement* e = user;
    while (e && e->IsSubElement) e = e->Owner();
    if (!e) continue;
    // Only what the user sees: Delete and the arrow keys act on the selection.
    if (std::find(list.begin(), list.end(), e) == list.end()) continue;
    if (std::find(found.begin(), found.end(), e) == found.end()) found.push_back(e);
  }
  return found;
}

void TChannelTable::MouseClick(TChannelSet* row) {
  if (HighlightedRow && HighlightedRow != row) HighlightedRow->SetColor(kChannelRowColor);
  HighlightedRow = row;
  row->SetColor(row->HighlightColor);
  TEditPanel::ClearSelection();
  TEditPanel::SelectElements(ChannelUsersOnCurrentSheet(row->Channel, row->Kind == 2));
  // The keys act on what the row selected, as after a click on the sheet.
  if (CurrentSheet) CurrentSheet->setFocus(Qt::OtherFocusReason);
}

}  // namespace qx
