/*
 * Shows a form as a page over its own window: the window is rendered once into an image, faded
 * towards white and laid under a framed box holding the page, with a title bar above and a bar of
 * OK and Close buttons below. The manager owns every item; an item puts its form into the
 * manager's scroll area and asks the manager to show, wait on or close it. A modal page runs a
 * nested event loop that Answer quits, with the owner window's size locked meanwhile. While a page
 * shows, an application-wide event filter keeps keys and focus inside it, and Escape or a click on
 * the faded picture answers false. ShowText uses the same frame around a read-only text memo.
 */
#include "shell/EmbeddedModalForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "foundation/drawing/uGraphicsUtilQt.h"
#include "widgets/uDialogs.h"
#include "widgets/uFocusHandOver.h"

namespace qx {

// The manager's destructor clears this when it points to that manager.
TEmbeddedModalFormManager* ModalManager = nullptr;

namespace {

constexpr TColor kBarColor = 0xE4E4E4;
constexpr TColor kFrameColor = 0x808080;
constexpr int kTitleHeight = 35;
constexpr int kButtonBarHeight = 50;

// Window and Base are both set, so the colour shows on a plain widget and on a scroll viewport
// alike; autofill makes the widget paint it.
void FillColor(QWidget* w, TColor c) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, ColorToQColor(c));
  pal.setColor(QPalette::Base, ColorToQColor(c));
  w->setPalette(pal);
}

// False for a null or non-widget object; the ancestor counts as inside itself.
bool IsInside(QObject* object, const QWidget* ancestor) {
  auto* w = qobject_cast<QWidget*>(object);
  return w && (w == ancestor || ancestor->isAncestorOf(w));
}

}  // namespace

// The 16-bit sum (6C + D + E) * 257 / 16 + 32767, high byte, in unsigned
// lanes the compiler vectorises: the whole window is faded on every page.
// An AVX2 build beside the plain one: Qt's fills leave the upper vector
// halves in use, and on some processors legacy SSE code then runs several
// times slower (a 2600 x 1700 window: 17 ms instead of 2).
__attribute__((target_clones("avx2", "default"))) void FadeToWhiteInPlace(QImage& image) {
  // The loop reads each pixel as one 32-bit 0xAARRGGBB word, so any other format is converted
  // first.
  if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
  // For white, each channel's sum is 765 + 5 * 255 = 2040, giving (2040 * 257 >> 4) = 32767, then
  // (32767 + 32767) >> 8 = 255, so white stays white. For black the sum is 0 and the channel
  // becomes 32767 >> 8 = 127.
  const auto fade = [](uint32_t s) { return (((s * 257u) >> 4) + 32767u) >> 8; };
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0, n = image.width(); x < n; ++x) {
      const uint32_t p = line[x];
      const uint32_t r = (p >> 16) & 0xFFu, g = (p >> 8) & 0xFFu, b = p & 0xFFu;
      const uint32_t sum = r + g + b;
      // Alpha is forced opaque and each channel is faded from its own weight plus the other two.
      line[x] =
          0xFF000000u | (fade(sum + 5 * r) << 16) | (fade(sum + 5 * g) << 8) | fade(sum + 5 * b);
    }
  }
}

// Leaves the given image untouched and returns a faded RGB32 copy.
QImage FadeToWhite(const QImage& image) {
  QImage out = image.convertToFormat(QImage::Format_RGB32);
  FadeToWhiteInPlace(out);
  return out;
}

// ---- TEmbeddedModalFormItem ------------------------------------------------

TEmbeddedModalFormItem::TEmbeddedModalFormItem(TEmbeddedModalFormManager* manager, QWidget* form) {
  // With a null manager or form, a warning shows and Manager and Form stay null, so Show,
  // ShowModal and Close do nothing.
  if (!manager) {
    Dialogs().Warning(nullptr, semfMissingManager);
    return;
  }
  if (!form) {
    Dialogs().Warning(nullptr, semfMissingForm);
    return;
  }
  Manager = manager;
  Form = form;
  FormSize = form->size();
  // The form moves into the manager's scroll content. Its minimum height keeps its original
  // height, so a small window scrolls it rather than squeezing it.
  form->setParent(manager->hostContent_, Qt::Widget);
  form->setMinimumHeight(FormSize.height());
  form->hide();
  manager->hostContent_->layout()->addWidget(form);
  // The manager's filter sees the form's Close event and ends a waiting page with false.
  form->installEventFilter(manager);
}

// An item without a form: Show and ShowModal return at once for it. The manager's text page is
// built this way and driven directly by ShowText.
std::unique_ptr<TEmbeddedModalFormItem> TEmbeddedModalFormItem::CreateBare(
    TEmbeddedModalFormManager* manager) {
  std::unique_ptr<TEmbeddedModalFormItem> item(new TEmbeddedModalFormItem);
  item->Manager = manager;
  return item;
}

// False without a manager or form, or when the manager refuses because a wait is already running.
bool TEmbeddedModalFormItem::ShowModal() {
  return Manager && Form && Manager->ShowItemModal(*this);
}

void TEmbeddedModalFormItem::Show() {
  if (Manager && Form) Manager->ShowItem(*this);
}

void TEmbeddedModalFormItem::Close() {
  if (Manager) Manager->CloseItem(*this);
}

// The window's minimum and maximum are pinned to its current size, so it cannot be resized while a
// page waits, and its Close event reaches the manager's filter. The previous limits are kept for
// UnlockOwner. If the manager's parent is not a window, a warning shows and locked_ stays false.
void TEmbeddedModalFormItem::LockOwner() {
  QWidget* owner = Manager ? Manager->parentWidget() : nullptr;
  if (!owner || !owner->isWindow()) {
    Dialogs().Warning(nullptr, semfOwnerNoForm);
    return;
  }
  savedMin_ = owner->minimumSize();
  savedMax_ = owner->maximumSize();
  owner->setMinimumSize(owner->size());
  owner->setMaximumSize(owner->size());
  owner->installEventFilter(Manager);
  Manager->lockedOwner_ = owner;
  locked_ = true;
}

// Does nothing unless LockOwner succeeded. The manager's lockedOwner_ is cleared before the saved
// limits are restored.
void TEmbeddedModalFormItem::UnlockOwner() {
  if (!locked_) return;
  locked_ = false;
  QWidget* owner = Manager->lockedOwner_;
  Manager->lockedOwner_ = nullptr;
  if (!owner) return;
  owner->removeEventFilter(Manager);
  owner->setMinimumSize(savedMin_);
  owner->setMaximumSize(savedMax_);
}

// ---- TModalSnapshot --------------------------------------------------------

TModalSnapshot::TModalSnapshot(TEmbeddedModalFormManager* manager)
    : QWidget(manager), manager_(manager) {
  // It covers the window: what lies under it is not painted, so a load
  // creating a thousand elements under the page does not draw them.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// The picture is in device pixels and the taken rectangle is its logical size. At a ratio of 2, a
// 1000 x 600 window gives a 2000 x 1200 picture covering 1000 x 600; if the widget has since grown
// to 1100 wide, a 100-pixel strip is filled white.
void TModalSnapshot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, Picture);
  // Grown since the picture was taken: white beyond it.
  const QRect taken(QPoint(0, 0), Picture.deviceIndependentSize().toSize());
  for (const QRect& r : QRegion(rect()) - taken) p.fillRect(r, Qt::white);
}

// A click on the faded window answers false. That ends a running wait; without one, only Confirmed
// and Done are set.
void TModalSnapshot::mousePressEvent(QMouseEvent* event) {
  event->accept();
  manager_->Answer(false);
}

// ---- TEmbeddedModalFormManager ---------------------------------------------

TEmbeddedModalFormManager::TEmbeddedModalFormManager(QWidget* owner) : QWidget(owner) {
  // Hidden until a page is shown; it covers the whole owner.
  hide();
  // Shown, it is covered by the snapshot: nothing under it is painted.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (owner) setGeometry(owner->rect());
  // Nothing behind a page takes the focus; when it goes, the focus keeper
  // gives the focus back where it was.
  SetCoversSiblings(this);
  // Creation order is stacking order: the snapshot lies at the bottom.
  Snapshot = new TModalSnapshot(this);
  // The frame widget is laid one pixel outside the box and shows as its border.
  FrameShape = new QWidget(this);
  FillColor(FrameShape, kFrameColor);
  TitlePanel = new QWidget(this);
  TitleLabel = new QLabel(TitlePanel);
  TitleLabel->move(12, 7);
  QFont bold = TitleLabel->font();
  bold.setBold(true);
  TitleLabel->setFont(bold);
  Host = new QScrollArea(this);
  Host->setFrameShape(QFrame::NoFrame);
  Host->setWidgetResizable(true);
  hostContent_ = new QWidget;
  auto* layout = new QVBoxLayout(hostContent_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Host->setWidget(hostContent_);
  FillColor(Host->viewport(), 0xFFFFFF);
  FillColor(hostContent_, 0xFFFFFF);
  TextPanel = new QWidget(this);
  FillColor(TextPanel, 0xFFFFFF);
  TextMemo = new QPlainTextEdit(TextPanel);
  TextMemo->setReadOnly(true);
  TextMemo->setFrameShape(QFrame::NoFrame);
  TextMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  TextMemo->move(5, 10);
  TextMemo->hide();
  ButtonPanel = new QWidget(this);
  OKButton = new QPushButton("OK", ButtonPanel);
  CloseButton = new QPushButton("Close", ButtonPanel);
  // Return and keypad Enter click the focused button, as in a dialog.
  OKButton->setAutoDefault(true);
  CloseButton->setAutoDefault(true);
  // OK answers true and Close answers false; either ends a running wait.
  connect(OKButton, &QPushButton::clicked, this, [this] { Answer(true); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { Answer(false); });
  // The title and button bars take the bar colour.
  SetFrameColor(kBarColor);
  for (QWidget* w : {static_cast<QWidget*>(Snapshot), FrameShape, TitlePanel,
                     static_cast<QWidget*>(Host), TextPanel, ButtonPanel})
    w->hide();

  // The text page's item, owned like the others; TextItem is only a pointer into items_. It shows
  // no Close button.
  auto text = TEmbeddedModalFormItem::CreateBare(this);
  text->ShowClose = false;
  TextItem = text.get();
  items_.push_back(std::move(text));
}

// Removes the application-wide filter if it is installed and quits a running wait loop.
TEmbeddedModalFormManager::~TEmbeddedModalFormManager() {
  if (filtering_) qApp->removeEventFilter(this);
  if (loop_) loop_->quit();
  if (ModalManager == this) ModalManager = nullptr;
}

// The manager owns the item for its own lifetime. A null form still adds an item, one that does
// nothing.
TEmbeddedModalFormItem* TEmbeddedModalFormManager::AddItem(QWidget* form) {
  items_.push_back(std::make_unique<TEmbeddedModalFormItem>(this, form));
  return items_.back().get();
}

void TEmbeddedModalFormManager::SetFrameColor(TColor color) {
  FillColor(TitlePanel, color);
  FillColor(ButtonPanel, color);
}

// The manager is hidden first, so the rendered picture shows the window without the page. The
// picture buffer is reused while its pixel size and format stay the same.
void TEmbeddedModalFormManager::TakeSnapshot() {
  QWidget* owner = parentWidget();
  if (!owner) return;
  hide();  // the picture is of the window without any page
  setGeometry(owner->rect());
  Snapshot->setGeometry(0, 0, owner->width(), owner->height());
  // Rendered into the picture's own memory: a fresh window-sized buffer per
  // page costs more in page faults than the rendering itself.
  const qreal dpr = owner->devicePixelRatioF();
  QImage& picture = Snapshot->Picture;
  const QSize size = owner->size() * dpr;
  if (picture.size() != size || picture.format() != QImage::Format_RGB32)
    picture = QImage(size, QImage::Format_RGB32);
  picture.setDevicePixelRatio(dpr);
  owner->render(&picture);
  FadeToWhiteInPlace(picture);
  show();
  Snapshot->show();
  Snapshot->update();
  // The application-wide filter is installed once per showing; HideParts removes it.
  if (!filtering_) {
    qApp->installEventFilter(this);
    filtering_ = true;
  }
}

// Centres a w x h box in the manager. When the window is less than 160 taller than the content,
// the box height becomes the window height minus 160 and its width grows by a scroll bar. For
// example, a 600-high window and 500-high content give 440, with the box top at 80, leaving room
// for the title bar above and the button bar below.
void TEmbeddedModalFormManager::Arrange(int w, int h) {
  const int mw = width(), mh = height();
  if (mh < h + 160) {
    w += Host->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    h = mh - 160;
  }
  const QRect box((mw - w) / 2, (mh - h) / 2, w, h);
  Host->setGeometry(box);
  TextPanel->setGeometry(box);
  ButtonPanel->setGeometry(box.left(), box.top() + box.height(), box.width(), kButtonBarHeight);
  const int bw = box.width();
  // OK stands left of Close when Close shows, otherwise in Close's place. With a box 500 wide, OK
  // is at 280 and Close at 390.
  OKButton->setGeometry(Current && Current->ShowClose ? bw - 220 : bw - 110, 9, 100, 32);
  CloseButton->setGeometry(bw - 110, 9, 100, 32);
  TitlePanel->setGeometry(box.left(), box.top() - kTitleHeight, box.width(), kTitleHeight);
  const bool withTitle = Current && Current->ShowTitle;
  const bool withButtons = Current && (Current->ShowOK || Current->ShowClose);
  // The frame adds one pixel on each side, plus the bars that show.
  const int frameHeight =
      box.height() + (withButtons ? kButtonBarHeight + 2 : 2) + (withTitle ? kTitleHeight : 0);
  // 36 is the title height plus the one-pixel border.
  FrameShape->setGeometry(box.left() - 1, withTitle ? box.top() - 36 : box.top() - 1,
                          box.width() + 2, frameHeight);
}

void TEmbeddedModalFormManager::SetupFrame(const TEmbeddedModalFormItem& item) {
  OKButton->setText(item.OKCaption);
  CloseButton->setText(item.CloseCaption);
  OKButton->setVisible(item.ShowOK);
  CloseButton->setVisible(item.ShowClose);
  ButtonPanel->setVisible(item.ShowOK || item.ShowClose);
  // With no title set, the form's window title is used.
  TitleLabel->setText(item.Title.isEmpty() && item.Form ? item.Form->windowTitle() : item.Title);
  TitleLabel->adjustSize();
  TitlePanel->setVisible(item.ShowTitle);
  FrameShape->show();
}

// OK takes the focus first, then Close, then the fallback. ShowText passes null, so with no
// buttons the focus stays where it is.
void TEmbeddedModalFormManager::FocusFirstButton(QWidget* fallback) {
  if (Current && Current->ShowOK)
    OKButton->setFocus();
  else if (Current && Current->ShowClose)
    CloseButton->setFocus();
  else if (fallback)
    fallback->setFocus();
}

// Current must be set before Arrange and SetupFrame, which read its flags. raise puts the manager
// above the owner's other children.
void TEmbeddedModalFormManager::ShowItem(TEmbeddedModalFormItem& item) {
  if (!item.Form) return;
  Current = &item;
  TakeSnapshot();
  Arrange(item.FormSize.width(), item.FormSize.height());
  Host->show();
  SetupFrame(item);
  item.Form->show();
  FocusFirstButton(item.Form);
  raise();
  Done = true;  // a page that is not waited for may be closed at any time
}

// Only one nested loop at a time. Done stays false during the wait, so CloseItem only answers, and
// the loop runs until Answer quits it.
bool TEmbeddedModalFormManager::WaitModal(TEmbeddedModalFormItem& item) {
  if (loop_) return false;
  item.LockOwner();
  Done = false;
  Confirmed = false;
  QEventLoop loop;
  loop_ = &loop;
  loop.exec();
  loop_ = nullptr;
  item.UnlockOwner();
  return Confirmed;
}

void TEmbeddedModalFormManager::Answer(bool confirmed) {
  Confirmed = confirmed;
  Done = true;
  if (loop_) loop_->quit();
}

// Hides every part and the manager, and stops the application-wide filter.
void TEmbeddedModalFormManager::HideParts() {
  for (QWidget* w : {static_cast<QWidget*>(Host), TitlePanel, ButtonPanel, TextPanel,
                     static_cast<QWidget*>(Snapshot), FrameShape})
    w->hide();
  hide();
  if (filtering_) {
    qApp->removeEventFilter(this);
    filtering_ = false;
  }
}

// Does nothing while the manager is hidden. Current is cleared only when it is this item.
void TEmbeddedModalFormManager::CloseItem(TEmbeddedModalFormItem& item) {
  if (isHidden()) return;
  if (!Done) {
    Answer(false);  // ends the wait; the waiting call closes the page
    return;
  }
  HideParts();
  if (item.Form) item.Form->hide();
  if (Current == &item) Current = nullptr;
}

// After the wait, Done is true, so CloseItem really hides the page.
bool TEmbeddedModalFormManager::ShowItemModal(TEmbeddedModalFormItem& item) {
  if (loop_ || !item.Form) return false;  // one waiting page at a time
  ShowItem(item);
  const bool ok = WaitModal(item);
  CloseItem(item);
  return ok;
}

// Not while a wait runs. The width is the window width minus 160 below 661, else 500, and at least
// 100; a 600-wide window gives 440.
void TEmbeddedModalFormManager::ShowText(const QString& title, const QString& text) {
  if (loop_) return;
  TEmbeddedModalFormItem& item = *TextItem;
  item.Title = title;
  item.ShowTitle = true;
  Current = &item;
  TakeSnapshot();

  const int mw = width(), mh = height();
  const int w = std::max(mw < 661 ? mw - 160 : 500, 100);
  TextMemo->resize(w - 10, TextMemo->height());
  TextMemo->setPlainText(text);
  // The height comes from a separate document given the memo's font, margin and width, laid out on
  // its own.
  QTextDocument doc;
  doc.setDefaultFont(TextMemo->font());
  doc.setDocumentMargin(TextMemo->document()->documentMargin());
  doc.setPlainText(text);
  doc.setTextWidth(w - 10);
  int h = static_cast<int>(std::ceil(doc.size().height()));
  // Too tall for the window: the memo scrolls in a box 160 less than the window height. Otherwise
  // the box is 25 taller than the text.
  if (mh < h + 185) {
    TextMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    h = mh - 160;
  } else {
    TextMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    h += 25;
  }
  // The memo sits at (5, 10) inside the panel, so it is 10 narrower and 15 shorter.
  TextMemo->resize(w - 10, h - 15);
  TextMemo->show();
  Arrange(w, h);
  TextPanel->show();
  SetupFrame(item);
  FocusFirstButton(nullptr);
  raise();

  (void)WaitModal(item);
  HideParts();
  TextMemo->clear();
  TextMemo->hide();
  item.ShowTitle = false;
  Current = nullptr;
}

// Walks the window's focus chain once round from the window itself. Skipped are the scroll area,
// widgets outside the manager, hidden or disabled ones, ones without tab focus, and ones with a
// focus proxy.
QList<QWidget*> TEmbeddedModalFormManager::TabChain() const {
  // The window's focus chain, restricted to the page: the content first,
  // the buttons last.
  QList<QWidget*> content, buttons;
  QWidget* start = window();
  for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
    if (w == Host || !isAncestorOf(w) || !w->isVisible() || !w->isEnabled() ||
        !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
      continue;
    (ButtonPanel->isAncestorOf(w) ? buttons : content).append(w);
  }
  return content + buttons;
}

// With nothing focusable, the manager takes the focus, so keys still end in its keyPressEvent. The
// index wraps: with three widgets, going back from the first gives the last. A start outside the
// chain gives the first forward and the last backward.
void TEmbeddedModalFormManager::FocusInside(QWidget* from, bool forward) {
  const QList<QWidget*> chain = TabChain();
  if (chain.isEmpty()) {
    setFocus();
    return;
  }
  const qsizetype n = chain.size();
  const qsizetype at = from ? chain.indexOf(from) : -1;
  qsizetype next = 0;
  if (at >= 0)
    next = forward ? (at + 1) % n : (at + n - 1) % n;
  else if (!forward)
    next = n - 1;
  chain[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void TEmbeddedModalFormManager::keyPressEvent(QKeyEvent* event) {
  event->accept();  // a key the page left alone goes no further
}

// Sees the events of the whole application while a page shows, as well as those of the forms and
// of the locked owner.
bool TEmbeddedModalFormManager::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Close:
      // The owner window closes while a page waits: the page ends first,
      // then the window's own close query runs.
      if (watched == lockedOwner_ || (Current && watched == Current->Form)) Answer(false);
      // The close is not stopped; the window still gets it after the page has ended.
      return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
      // Only key events aimed at this window are handled.
      if (isHidden() || !watched->isWidgetType()) return false;
      auto* w = static_cast<QWidget*>(watched);
      if (w->window() != window()) return false;  // another window (a file dialog)
      // Nothing behind the page takes a key: the keyboard goes back into it.
      if (!IsInside(w, this)) {
        // A key aimed behind the page is swallowed, and the focus is moved into the page if it is
        // outside it.
        if (!IsInside(QApplication::focusWidget(), this)) FocusInside(nullptr, true);
        return true;
      }
      if (event->type() != QEvent::KeyPress) return false;
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape && Current) {
        Answer(false);
        return true;
      }
      // Tab and Shift+Tab cycle within the page, never out of it.
      const bool back = key->key() == Qt::Key_Backtab ||
                        (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
      if (back || key->key() == Qt::Key_Tab) {
        FocusInside(QApplication::focusWidget(), !back);
        return true;
      }
      return false;
    }
    case QEvent::FocusIn: {
      auto* w = qobject_cast<QWidget*>(watched);
      // Focus landing behind the page in this window is moved to the page's first widget; the
      // focus event itself still passes.
      if (w && !isHidden() && w->window() == window() && !IsInside(w, this))
        FocusInside(nullptr, true);
      return false;
    }
    default:
      return false;
  }
}

}  // namespace qx
