#include "instruments/uQXChartBase.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "channels/uLossNotify.h"
#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uEESubRows.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uNumText.h"
#include "foundation/uStrSearch.h"
#include "instruments/uElementLabels.h"
#include "widgets/uLangStrings.h"

namespace qx {

// ---- rules -------------------------------------------------------------------

TChartCommand MatchChartCommand(std::string_view text) {
  static constexpr std::pair<const char*, TChartCommand> kCommands[] = {
      {"clear", TChartCommand::Clear},       {"reset", TChartCommand::Reset},
      {"xmin", TChartCommand::XMin},         {"xmax", TChartCommand::XMax},
      {"ymin", TChartCommand::YMin},         {"ymax", TChartCommand::YMax},
      {"xspacing", TChartCommand::XSpacing}, {"yspacing", TChartCommand::YSpacing},
  };
  for (const auto& [word, cmd] : kCommands) {
    if (MatchAtNoCase(text, word, 1)) return cmd;
  }
  return TChartCommand::None;
}

void TChartBounds::SetMin(double v) {
  if (Max <= v) Max = v + Range;
  Min = v;
  Range = Max - Min;
}

void TChartBounds::SetMax(double v) {
  if (Min >= v) Min = v - Range;
  Max = v;
  Range = Max - Min;
}

TAxisTransform AxisTransformOf(double yMin, double yMax) {
  const double range = yMax - yMin;
  if (!(range != 0) || !std::isfinite(range)) return {};
  return {1.0 / range, -yMin / range};
}

std::string ChartMarkText(double value, double zoom, int32_t decimals, bool fixed) {
  const int32_t d = decimals + std::max(0, DecimalExponent(zoom));
  return LimitDecimals(FloatToText(value), d, fixed);
}

int32_t ChartPointsToTrim(int64_t count) {
  return count > kChartMaxPoints && count >= kChartTrimPoints ? kChartTrimPoints : 0;
}

// ---- the plot ----------------------------------------------------------------

namespace {

// Mark texts measured once for all charts. The component and the layout
// measure every text of every axis of every chart anew (a text layout
// each), though a panel of charts shows the same few texts in one font.
// What a measure depends on besides the text and font: how it is measured
// and, for the component, how the axis writes powers and turns its texts.
struct TMeasureKey {
  QString Text;
  QFont Font;
  double Rotation = 0;
  int How = 0;
  bool operator==(const TMeasureKey&) const = default;
};
struct TMeasureHash {
  size_t operator()(const TMeasureKey& k) const {
    return qHashMulti(0, k.Text, k.Font, k.Rotation, k.How);
  }
};
// GUI thread only.
template <class V, class F>
V Measured(TMeasureKey key, F measure) {
  static std::unordered_map<TMeasureKey, V, TMeasureHash> known;
  if (auto it = known.find(key); it != known.end()) return it->second;
  if (known.size() >= 4096) known.clear();  // stays small whatever the charts show
  V v = measure();
  known.emplace(std::move(key), v);
  return v;
}
enum TMeasureHow { kAdvance = 1, kBounds = 2, kMarkFlags = 4 };

// The width a text advances, and the width of its bounds as the component
// measures a mark text.
int TextAdvance(const QFont& font, const QString& text) {
  return Measured<int>({text, font, 0, kAdvance},
                       [&] { return QFontMetrics(font).horizontalAdvance(text); });
}
int TextBoundsWidth(const QFont& font, const QString& text) {
  return Measured<int>({text, font, 0, kBounds}, [&] {
    return QFontMetrics(font).boundingRect(0, 0, 0, 0, Qt::TextDontClip | Qt::AlignHCenter, text)
        .width();
  });
}

// An axis's painter that measures its mark texts in the shared store, and
// draws them from pictures shared by all axes that write them alike (the
// component makes a picture of each text for each axis of each chart).
class TSharedMarkPainter final : public QCPAxisPainterPrivate {
 public:
  explicit TSharedMarkPainter(QCustomPlot* plot) : QCPAxisPainterPrivate(plot) {}

  void draw(QCPPainter* painter) override {
    const QByteArray look = generateLabelParameterHash();
    if (look != mLabelParameterHash) {
      mLabelCache.clear();
      mLabelParameterHash = look;
    }
    auto& shared = Pictures();
    for (const QString& t : tickLabels) {
      if (t.isEmpty() || mLabelCache.contains(t)) continue;
      if (auto it = shared.find({look, t}); it != shared.end())
        mLabelCache.insert(t, new CachedLabel(it->second));
    }
    QCPAxisPainterPrivate::draw(painter);
    if (shared.size() >= 1024) shared.clear();  // stays small whatever the charts show
    for (const QString& t : tickLabels) {
      if (const CachedLabel* c = t.isEmpty() ? nullptr : mLabelCache.object(t))
        shared.try_emplace({look, t}, *c);
    }
  }

 protected:
  TickLabelData getTickLabelData(const QFont& font, const QString& text) const override {
    const int how = kMarkFlags | int(substituteExponent) << 3 | int(numberMultiplyCross) << 4 |
                    int(abbreviateDecimalPowers) << 5;
    return Measured<TickLabelData>({text, font, tickLabelRotation, how}, [&] {
      return QCPAxisPainterPrivate::getTickLabelData(font, text);
    });
  }

  // The component builds this text anew at every layout and drawing of
  // every axis, writing out the whole font. Here each look gets a number
  // once, and the text is that number. The side the axis stands on and the
  // powers' look are part of it: they place and shape the texts' pictures.
  QByteArray generateLabelParameterHash() const override {
    const TLook now{mParentPlot->bufferDevicePixelRatio(),
                    tickLabelRotation,
                    int(type),
                    int(tickLabelSide),
                    substituteExponent,
                    numberMultiplyCross,
                    abbreviateDecimalPowers,
                    tickLabelColor.rgba(),
                    tickLabelFont};
    if (look_.isEmpty() || !(now == lookOf_)) {
      static std::unordered_map<TLook, int, TLookHash> looks;  // GUI thread only
      const int n = looks.try_emplace(now, int(looks.size()) + 1).first->second;
      look_ = QByteArray::number(n);
      lookOf_ = now;
    }
    return look_;
  }

 private:
  struct TLook {
    double Dpr = 0, Rotation = 0;
    int Type = 0, Side = 0;
    bool Exponent = false, Cross = false, Abbreviate = false;
    QRgb Color = 0;
    QFont Font;
    bool operator==(const TLook&) const = default;
  };
  struct TLookHash {
    size_t operator()(const TLook& k) const {
      return qHashMulti(0, k.Dpr, k.Rotation, k.Type, k.Side, k.Exponent, k.Cross, k.Abbreviate,
                        k.Color, k.Font);
    }
  };
  mutable TLook lookOf_;
  mutable QByteArray look_;

  struct TPictureKey {
    QByteArray Look;
    QString Text;
    bool operator==(const TPictureKey&) const = default;
  };
  struct TPictureHash {
    size_t operator()(const TPictureKey& k) const { return qHashMulti(0, k.Look, k.Text); }
  };
  // GUI thread only.
  static std::unordered_map<TPictureKey, CachedLabel, TPictureHash>& Pictures() {
    static std::unordered_map<TPictureKey, CachedLabel, TPictureHash> pictures;
    return pictures;
  }
};

// One pen of each look for the axes of all charts: the component gives every
// axis, grid and axis painter a dozen pens of their own, and a panel of
// charts closed would free hundreds of thousands of them. A pen is shared
// until changed, so a part's own change stays its own. GUI thread only.
QPen SharedPen(const QPen& pen) {
  static std::vector<QPen> kept;
  for (const QPen& k : kept)
    if (k == pen) return k;
  if (kept.size() < 32) kept.push_back(pen);
  return pen;
}

void SharePens(QCPAxis& a) {
  a.setBasePen(SharedPen(a.basePen()));
  a.setTickPen(SharedPen(a.tickPen()));
  a.setSubTickPen(SharedPen(a.subTickPen()));
  a.setSelectedBasePen(SharedPen(a.selectedBasePen()));
  a.setSelectedTickPen(SharedPen(a.selectedTickPen()));
  a.setSelectedSubTickPen(SharedPen(a.selectedSubTickPen()));
  QCPGrid& g = *a.grid();
  g.setPen(SharedPen(g.pen()));
  g.setSubGridPen(SharedPen(g.subGridPen()));
  g.setZeroLinePen(SharedPen(g.zeroLinePen()));
}

// What the component keeps of an axis to itself: its painter, and its mark
// texts as it draws them.
struct TAxisAccess : QCPAxis {
  static QCPAxisPainterPrivate*& Painter(QCPAxis& axis) {
    return axis.*(&TAxisAccess::mAxisPainter);
  }
  static QVector<QString>& MarkTexts(QCPAxis& axis) {
    return axis.*(&TAxisAccess::mTickVectorLabels);
  }
};

struct TAxisRectAccess : QCPAxisRect {
  static QHash<QCPAxis::AxisType, QList<QCPAxis*>>& Table(QCPAxisRect& rect) {
    return rect.*(&TAxisRectAccess::mAxes);
  }
};

}  // namespace

const std::vector<QCPAxis*>& TQXChartPlot::Axes() const {
  if (axes_.empty()) {
    const QList<QCPAxis*> all = axisRect()->axes();
    axes_.assign(all.begin(), all.end());
  }
  return axes_;
}

void TQXChartPlot::ShareMarkMeasures() {
  axes_.clear();  // axes were added
  for (QCPAxis* axis : Axes()) {
    QCPAxisPainterPrivate*& held = TAxisAccess::Painter(*axis);
    if (!held || dynamic_cast<TSharedMarkPainter*>(held)) continue;
    auto* p = new TSharedMarkPainter(this);
    // Every setting the axis keeps in its painter.
    p->type = held->type;
    p->basePen = SharedPen(held->basePen);
    p->lowerEnding = held->lowerEnding;
    p->upperEnding = held->upperEnding;
    p->labelPadding = held->labelPadding;
    p->labelFont = held->labelFont;
    p->labelColor = held->labelColor;
    p->label = held->label;
    p->tickLabelPadding = held->tickLabelPadding;
    p->tickLabelRotation = held->tickLabelRotation;
    p->tickLabelSide = held->tickLabelSide;
    p->substituteExponent = held->substituteExponent;
    p->numberMultiplyCross = held->numberMultiplyCross;
    p->tickLengthIn = held->tickLengthIn;
    p->tickLengthOut = held->tickLengthOut;
    p->subTickLengthIn = held->subTickLengthIn;
    p->subTickLengthOut = held->subTickLengthOut;
    p->tickPen = SharedPen(held->tickPen);
    p->subTickPen = SharedPen(held->subTickPen);
    p->tickLabelFont = held->tickLabelFont;
    p->tickLabelColor = held->tickLabelColor;
    p->axisRect = held->axisRect;
    p->viewportRect = held->viewportRect;
    p->offset = held->offset;
    p->abbreviateDecimalPowers = held->abbreviateDecimalPowers;
    p->reversedEndings = held->reversedEndings;
    p->subTickPositions = held->subTickPositions;
    p->tickPositions = held->tickPositions;
    p->tickLabels = held->tickLabels;
    delete held;
    held = p;
    SharePens(*axis);
  }
}

// The toolkit walks a widget's children whenever it is shown, hidden,
// painted or its pending updates are dropped, a sheet's worth at every
// switch. The component parents its axes, layers and curves (a score of
// objects) to the plot itself; under one holder, each walk meets one. The
// component keeps its own lists of them and frees them itself.
void TQXChartPlot::GatherParts() {
  if (!parts_) parts_ = new QObject(this);
  const QObjectList own = children();
  for (QObject* o : own)
    if (o != parts_ && !o->isWidgetType()) o->setParent(parts_);
}

TQXChartPlot::TQXChartPlot(QWidget* parent) : QCustomPlot(parent) {
  setInteractions({});
  // The component's legend is never shown, but would measure the curves'
  // names at every layout.
  setAutoAddPlottableToLegend(false);
  // Nothing is drawn on the top layer (the zoom rectangle is painted over
  // the plot): without a buffer of its own, a replot clears and copies one
  // picture instead of two.
  if (QCPLayer* overlay = layer(QStringLiteral("overlay"))) overlay->setMode(QCPLayer::lmLogical);
  setNoAntialiasingOnDrag(true);
  setAttribute(Qt::WA_NoMousePropagation, false);
  xAxis->setRange(FullX);
  bottom_ = QSharedPointer<TThinnedTicker>::create();
  SetBottomMarks(xAxis->ticker());
  // Whatever replots the chart changes what a strip shows.
  connect(this, &QCustomPlot::beforeReplot, this, [this] { strip_.Valid = false; });
  // The component queues a replot of its own as it is made, at its first
  // size and whether it will be seen or not: a panel of charts opened would
  // lay out and draw every one of them. The chart is drawn when painted.
  if (mReplotQueued) {
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    mReplotQueued = false;
  }
}

// The component's axis rect takes its axes out one by one as it goes, each
// time copying its whole table of them while it walks it: a panel of charts
// closed would spend a tenth of its time on that. Out of the table at once,
// the rect has none left to take out.
TQXChartPlot::~TQXChartPlot() {
  // The plot's one rect, without a walk of the whole layout.
  auto* rect = qobject_cast<QCPAxisRect*>(plotLayout()->elementAt(0));
  if (!rect) return;
  const QList<QCPAxis*> axes = rect->axes();
  TAxisRectAccess::Table(*rect).clear();
  for (QCPAxis* axis : axes) {
    axisRemoved(axis);
    delete axis;
  }
}

void TQXChartPlot::Apply() {
  if (OnViewChanged) OnViewChanged();
  Refresh();
}

void TQXChartPlot::Refresh() {
  layoutStale_ = true;
  RefreshData();
}

void TQXChartPlot::RefreshData() {
  // The picture is made when the chart is painted: a chart out of sight
  // costs nothing, one covered but for a strip only that strip's drawing.
  Outdated();
  Repaint();
}

void TQXChartPlot::Repaint() {
  if (QWidget* instrument = parentWidget())
    instrument->update(geometry());
  else
    update();
}

void TQXChartPlot::Place(const QRect& area) {
  setGeometry(area);
  // A widget not shown is not told of its size.
  FitViewport();
}

void TQXChartPlot::FitViewport() {
  if (viewport() == rect()) return;
  setViewport(rect());
  Outdated();
}

void TQXChartPlot::PaintOn(QWidget& instrument, const QRegion& region) {
  const QRegion own = (region & geometry()).translated(-pos());
  if (own.isEmpty()) return;
  QCPPainter painter(&instrument);
  painter.translate(pos());
  painter.setClipRegion(own);
  PaintRegion(painter, own);
}

bool TQXChartPlot::HandOver(QEvent* event) {
  return QCustomPlot::event(event);
}

void TQXChartPlot::Outdated() {
  stale_ = true;
  strip_.Valid = false;
}

void TQXChartPlot::resizeEvent(QResizeEvent*) {
  // The toolkit still sends the size of a widget not shown before each
  // rendering of the window; the component's own answer would replot.
  FitViewport();
}

void TQXChartPlot::PaintStrip(QCPPainter& painter, const QRegion& region) {
  const QRect seen = region.boundingRect();
  const qreal dpr = painter.device()->devicePixelRatioF();
  // The same strip seen again (a sheet or page shown anew) is copied back
  // as it was drawn, while the chart stays as it was.
  if (strip_.Valid && strip_.Dpr == dpr && (region - strip_.Region).isEmpty()) {
    const QRectF from(QPointF(seen.topLeft() - strip_.Area.topLeft()) * dpr,
                      QSizeF(seen.size()) * dpr);
    painter.drawImage(QRectF(seen), strip_.Picture, from);
    return;
  }
  strip_.Valid = false;
  DrawSeen(painter, seen);
  // What was drawn is taken from the device it was drawn on: a picture of
  // its own would come out a shade apart where lines cross its edges.
  const QTransform to = painter.deviceTransform();
  if (to.type() > QTransform::TxScale) return;
  const QRect on = to.mapRect(QRectF(seen)).toAlignedRect();
  QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
  // Only what lies on the device was drawn.
  QImage drawn;
  if (device && device->devType() == QInternal::Image) {
    const auto* image = static_cast<QImage*>(device);
    if (image->rect().contains(on)) drawn = image->copy(on);
  } else if (device && device->devType() == QInternal::Pixmap) {
    const auto* pixmap = static_cast<QPixmap*>(device);
    if (pixmap->rect().contains(on)) drawn = pixmap->copy(on).toImage();
  }
  if (drawn.size() != on.size()) return;
  drawn.setDevicePixelRatio(dpr);
  strip_.Picture = std::move(drawn);
  strip_.Area = seen;
  strip_.Region = region;
  strip_.Dpr = dpr;
  strip_.Valid = true;
}

void TQXChartPlot::DrawSeen(QCPPainter& painter, const QRect& seen) {
  updateLayout();
  // Parts wholly outside what is seen stay out of the drawing.
  std::vector<QCPLayerable*> skipped;
  std::vector<std::pair<QCPAxis*, QVector<QString>>> blanked;
  const auto skip = [&skipped](QCPLayerable* part) {
    if (!part->visible()) return;
    part->setVisible(false);
    skipped.push_back(part);
  };
  QCPAxisRect* area = xAxis->axisRect();
  const QRect plot = area->rect();
  const bool plotSeen = plot.intersects(seen);
  if (!plotSeen)
    for (int i = 0; i < plottableCount(); ++i) skip(plottable(i));
  for (QCPAxis* axis : area->axes()) {
    // An axis draws in the band beside its side of the plotting area; its
    // marks reach a little into that area, its grid all over it.
    const int in = std::max(axis->tickLengthIn(), axis->subTickLengthIn()) + 2;
    QRect band;
    switch (axis->axisType()) {
      case QCPAxis::atLeft:
        band = QRect(QPoint(0, 0), QPoint(plot.left() + in, height()));
        break;
      case QCPAxis::atRight:
        band = QRect(QPoint(plot.right() - in, 0), QPoint(width(), height()));
        break;
      case QCPAxis::atTop:
        band = QRect(QPoint(0, 0), QPoint(width(), plot.top() + in));
        break;
      case QCPAxis::atBottom:
        band = QRect(QPoint(0, plot.bottom() - in), QPoint(width(), height()));
        break;
    }
    // The grid is the axis's part: it goes with it.
    const bool gridSeen = plotSeen && axis->grid()->visible();
    if (!plotSeen) skip(axis->grid());
    if (!band.intersects(seen) && !gridSeen)
      skip(axis);
    else if (band.intersects(seen))
      LeaveOutMarkTexts(*axis, seen, blanked);
  }
  keepLayout_ = true;
  if (mBackgroundBrush.style() != Qt::NoBrush) painter.fillRect(mViewport, mBackgroundBrush);
  draw(&painter);
  keepLayout_ = false;
  for (QCPLayerable* part : skipped) part->setVisible(true);
  for (auto& [axis, texts] : blanked) TAxisAccess::MarkTexts(*axis) = std::move(texts);
}

void TQXChartPlot::LeaveOutMarkTexts(QCPAxis& axis, const QRect& seen,
                                     std::vector<std::pair<QCPAxis*, QVector<QString>>>& blanked) {
  // Mark texts are the costly part of an axis (each is laid out and kept as
  // a picture). Those wholly beside the strip seen are left blank, which the
  // axis skips. A title is placed by the widest mark text, so an axis with
  // one keeps them all, as does one with turned texts.
  if (!axis.tickLabels() || !axis.label().isEmpty() || axis.tickLabelRotation() != 0) return;
  QVector<QString>& texts = TAxisAccess::MarkTexts(axis);
  const QVector<double> marks = axis.tickVector();
  if (marks.size() != texts.size()) return;
  const QFontMetrics fm(axis.tickLabelFont());
  const bool across = axis.orientation() == Qt::Horizontal;
  const int lo = across ? seen.left() : seen.top(), hi = across ? seen.right() : seen.bottom();
  QVector<QString> shown = texts;
  bool any = false;
  for (qsizetype i = 0; i < shown.size(); ++i) {
    if (shown[i].isEmpty()) continue;
    // Half the text's extent along the axis, on the safe side.
    const int half = across ? (fm.maxWidth() * int(shown[i].size()) + 1) / 2 + 2
                            : (fm.height() * int(shown[i].count(u'\n') + 1) + 1) / 2 + 2;
    const double at = axis.coordToPixel(marks[i]);
    if (at + half < lo || at - half > hi) {
      shown[i].clear();
      any = true;
    }
  }
  if (!any) return;
  blanked.emplace_back(&axis, std::exchange(texts, std::move(shown)));
}

bool TQXChartPlot::MostlyCovered(const QRegion& seen) const {
  qint64 area = 0;
  for (const QRect& r : seen) area += qint64(r.width()) * r.height();
  return area * 4 < qint64(width()) * height();
}

void TQXChartPlot::SetFullX(double lo, double hi) {
  FullX = QCPRange(lo, hi);
  if (Zoomed) return;
  xAxis->setRange(FullX);
  Apply();
}

void TQXChartPlot::ZoomTo(const QCPRange& x, const QCPRange& g) {
  if (!(x.size() > 0) || !(g.size() > 0)) return;
  Zoomed = true;
  xAxis->setRange(x);
  ViewG = g;
  Apply();
}

void TQXChartPlot::Unzoom() {
  Zoomed = false;
  xAxis->setRange(FullX);
  ViewG = QCPRange(0, 1);
  Apply();
}

double TQXChartPlot::PixelToG(double y) const {
  const QRect r = axisRect()->rect();
  if (r.height() <= 0) return ViewG.lower;
  return ViewG.lower + (r.bottom() - y) / r.height() * ViewG.size();
}

void TQXChartPlot::ZoomAt(QPointF pos, double factor) {
  const double x0 = xAxis->pixelToCoord(pos.x());
  const double g0 = PixelToG(pos.y());
  const QCPRange x = xAxis->range();
  ZoomTo(QCPRange(x0 + (x.lower - x0) * factor, x0 + (x.upper - x0) * factor),
         QCPRange(g0 + (ViewG.lower - g0) * factor, g0 + (ViewG.upper - g0) * factor));
}

void TQXChartPlot::PanBy(QPointF delta, bool horizontalOnly) {
  const QRect r = axisRect()->rect();
  if (r.width() <= 0 || r.height() <= 0) return;
  const QCPRange x = xAxis->range();
  const double dx = -delta.x() / r.width() * x.size();
  const double dg = horizontalOnly ? 0.0 : delta.y() / r.height() * ViewG.size();
  ZoomTo(QCPRange(x.lower + dx, x.upper + dx), QCPRange(ViewG.lower + dg, ViewG.upper + dg));
}

void TQXChartPlot::mousePressEvent(QMouseEvent* event) {
  press_ = last_ = event->pos();
  if (event->button() == Qt::LeftButton)
    drag_ = TDrag::Zoom;
  else if (event->button() == Qt::RightButton)
    drag_ = event->modifiers() & Qt::ControlModifier ? TDrag::PanX : TDrag::Pan;
  event->accept();
}

// The second press of a click and a drag begun at once after it comes as a
// double click (the press itself is not delivered): it starts the drag as
// any press does. The component's own answer to it would start nothing.
void TQXChartPlot::mouseDoubleClickEvent(QMouseEvent* event) {
  mousePressEvent(event);
}

void TQXChartPlot::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->pos();
  if (drag_ == TDrag::Zoom) {
    last_ = p;
    Repaint();
  } else if (drag_ == TDrag::Pan || drag_ == TDrag::PanX) {
    PanBy(p - last_, drag_ == TDrag::PanX);
    last_ = p;
  }
  event->accept();
}

void TQXChartPlot::mouseReleaseEvent(QMouseEvent* event) {
  const TDrag drag = drag_;
  drag_ = TDrag::None;
  event->accept();
  if (drag != TDrag::Zoom) return;
  const QRect r = QRect(press_, event->pos()).normalized();
  if (r.width() < 3 || r.height() < 3) {
    Unzoom();  // a click restores the full extent
    return;
  }
  const double x1 = xAxis->pixelToCoord(r.left()), x2 = xAxis->pixelToCoord(r.right());
  const double g1 = PixelToG(r.bottom()), g2 = PixelToG(r.top());
  ZoomTo(QCPRange(std::min(x1, x2), std::max(x1, x2)), QCPRange(g1, g2));
}

std::vector<std::pair<bool, QCPRange>> TQXChartPlot::AxisStates() const {
  std::vector<std::pair<bool, QCPRange>> states;
  states.reserve(Axes().size());
  for (const QCPAxis* a : Axes()) states.emplace_back(a->visible(), a->range());
  return states;
}

void TQXChartPlot::updateLayout() {
  // A replot for new points of a running chart (hundreds of charts, each
  // every display tick) lays out nothing: the marks and their room follow
  // the ranges and the size alone.
  if (keepLayout_) return;
  if (!layoutStale_ && viewport() == laidOutViewport_ && AxisStates() == laidOutAxes_) return;
  // Axes left out last time may fit again.
  for (QCPAxis* a : std::exchange(leftOut_, {})) a->setVisible(true);
  // A chart laid out for the first time starts from where the last one
  // ended: charts alike (a sheet of them) then need one layout, not three.
  // Both are checked below, so a wrong start only costs the layouts again.
  static struct {
    QMargins Margins;
    int Stride = 0;
  } lastFit;
  if (laidOutAxes_.empty() && lastFit.Stride > 0) {
    xAxis->axisRect()->setMinimumMargins(lastFit.Margins);
    bottom_->Stride = lastFit.Stride;
  }
  LayOut();
  if (FitEndMarks()) LayOut();
  // Many value axes in a narrow chart: the plotting area gives way first,
  // down to kMinPlotWidth; below that the outermost axes are left out whole,
  // as a mark text drawn with digits cut off is a wrong reading.
  const int minPlot = std::min(kMinPlotWidth, width());
  while (xAxis->axisRect()->width() < minPlot) {
    QCPAxis* outer = OutermostValueAxis();
    if (!outer) break;
    outer->setVisible(false);
    leftOut_.push_back(outer);
    LayOut();
  }
  // The marks do not depend on the plot's width, their room does: thin the
  // texts for the width just laid out, or show them all again.
  const int stride = BottomStride();
  if (stride != bottom_->Stride) {
    bottom_->Stride = stride;
    LayOut();
  }
  lastFit = {xAxis->axisRect()->minimumMargins(), bottom_->Stride};
  layoutStale_ = false;
  laidOutViewport_ = viewport();
  laidOutAxes_ = AxisStates();
}

namespace {
// The marks of an axis that is not shown: none. Its own would be made and
// measured at every layout, for each of the chart's hidden axes.
class TNoMarks : public QCPAxisTicker {
 public:
  void generate(const QCPRange&, const QLocale&, QChar, int, QVector<double>& ticks,
                QVector<double>* subTicks, QVector<QString>* tickLabels) override {
    ticks.clear();
    if (subTicks) subTicks->clear();
    if (tickLabels) tickLabels->clear();
  }
};
}  // namespace

void TQXChartPlot::LayOut() {
  static const QSharedPointer<QCPAxisTicker> none = QSharedPointer<TNoMarks>::create();
  std::vector<std::pair<QCPAxis*, QSharedPointer<QCPAxisTicker>>> hidden;
  for (QCPAxis* a : Axes()) {
    if (a->visible()) continue;
    hidden.emplace_back(a, a->ticker());
    a->setTicker(none);
  }
  QCustomPlot::updateLayout();
  for (auto& [axis, marks] : hidden) axis->setTicker(marks);
}

namespace {
// Which of n mark texts a thinning by stride keeps: every stride-th from the
// first, and the last (the upper bound) in place of the one before it.
bool KeepsMark(qsizetype i, qsizetype n, qsizetype stride) {
  if (stride >= n) return i == 0;
  return i == n - 1 || (i % stride == 0 && i + stride <= n - 1);
}
}  // namespace

void TThinnedTicker::generate(const QCPRange& range, const QLocale& locale, QChar formatChar,
                              int precision, QVector<double>& ticks, QVector<double>* subTicks,
                              QVector<QString>* tickLabels) {
  ticks.clear();
  AllLabels.clear();
  if (Inner) Inner->generate(range, locale, formatChar, precision, ticks, subTicks, &AllLabels);
  if (!tickLabels) return;
  *tickLabels = AllLabels;
  for (qsizetype i = 0; i < tickLabels->size(); ++i) {
    if (!KeepsMark(i, tickLabels->size(), Stride)) (*tickLabels)[i].clear();
  }
}

void TQXChartPlot::SetBottomMarks(QSharedPointer<QCPAxisTicker> marks) {
  bottom_->Inner = std::move(marks);
  xAxis->setTicker(bottom_);  // the axis takes the change as a new source
}

int TQXChartPlot::BottomStride() const {
  // The smallest step through the marks whose texts keep a gap between them.
  constexpr double kGap = 4;
  const QVector<double> ticks = xAxis->tickVector();
  const QVector<QString>& labels = bottom_->AllLabels;
  const qsizetype n = std::min(ticks.size(), labels.size());
  if (!xAxis->visible() || !xAxis->tickLabels() || n < 2) return 1;
  const QFont font = xAxis->tickLabelFont();
  std::vector<double> x(static_cast<size_t>(n)), half(static_cast<size_t>(n));
  for (qsizetype i = 0; i < n; ++i) {
    x[static_cast<size_t>(i)] = xAxis->coordToPixel(ticks[i]);
    half[static_cast<size_t>(i)] = TextAdvance(font, labels[i]) / 2.0;
  }
  for (qsizetype stride = 1; stride < n; ++stride) {
    bool apart = true;
    qsizetype prev = 0;
    for (qsizetype i = 1; apart && i < n; ++i) {
      if (!KeepsMark(i, n, stride)) continue;
      const auto a = static_cast<size_t>(prev), b = static_cast<size_t>(i);
      apart = std::abs(x[b] - x[a]) >= half[a] + half[b] + kGap;
      prev = i;
    }
    if (apart) return static_cast<int>(stride);
  }
  return static_cast<int>(n);  // the first text alone
}

bool TQXChartPlot::FitEndMarks() {
  // The component leaves out a mark text that would cross the widget's
  // edge, so the upper bound's number would be missing: the plot keeps half
  // of the end texts' room beside it (their marks lie on its edges).
  constexpr int kPad = 2;
  const auto halfWidth = [](const QFont& f, const QString& t) {
    if (t.isEmpty()) return 0;
    return (TextBoundsWidth(f, t) + 1) / 2 + kPad;
  };
  QMargins need(kOwnMargin, kOwnMargin, kOwnMargin, kOwnMargin);
  if (xAxis->visible() && xAxis->tickLabels() && !bottom_->AllLabels.isEmpty()) {
    const QFont f = xAxis->tickLabelFont();
    need.setLeft(std::max(need.left(), halfWidth(f, bottom_->AllLabels.front())));
    need.setRight(std::max(need.right(), halfWidth(f, bottom_->AllLabels.back())));
  }
  // A value axis's upper mark stands half a text's height above the plot.
  QCPAxisRect* area = xAxis->axisRect();
  for (QCPAxis* a : area->axes(QCPAxis::atLeft | QCPAxis::atRight)) {
    if (!a->visible() || !a->tickLabels() || a->tickVectorLabels().isEmpty()) continue;
    const QFontMetrics m(a->tickLabelFont());
    need.setTop(std::max(need.top(), (m.height() + 1) / 2 + kPad));
  }
  if (need == area->minimumMargins()) return false;
  area->setMinimumMargins(need);
  return true;
}

QCPAxis* TQXChartPlot::OutermostValueAxis() const {
  // Each side lists its axes from the plot outward; the farther one from its
  // side's plot edge goes first, the right one on a tie.
  QCPAxis* outer = nullptr;
  int rank = -1;
  for (const QCPAxis::AxisType side : {QCPAxis::atLeft, QCPAxis::atRight}) {
    const QList<QCPAxis*> axes = xAxis->axisRect()->axes(side);
    for (int i = 0; i < axes.size(); ++i) {
      if (axes[i]->visible() && i >= rank) {
        outer = axes[i];
        rank = i;
      }
    }
  }
  return outer;
}

void TQXChartPlot::wheelEvent(QWheelEvent* event) {
  const int steps = event->angleDelta().y();
  if (!(event->modifiers() & Qt::ControlModifier) || steps == 0) {
    event->ignore();  // the sheet scrolls
    return;
  }
  ZoomAt(event->position(), steps > 0 ? kWheelZoom : 1.0 / kWheelZoom);
  event->accept();
}

void TQXChartPlot::paintEvent(QPaintEvent* event) {
  QCPPainter painter(this);
  PaintRegion(painter, event->region());
}

void TQXChartPlot::PaintRegion(QCPPainter& painter, const QRegion& region) {
  // The window went to a screen of another pixel density.
  if (const double dpr = devicePixelRatioF(); !qFuzzyCompare(mBufferDevicePixelRatio, dpr)) {
    setBufferDevicePixelRatio(dpr);
    Outdated();
  }
  // A replot queued by the plot itself is made here as well.
  if (mReplotQueued) Outdated();
  if (stale_ && !mReplotting) {
    if (MostlyCovered(region)) {
      PaintStrip(painter, region);
    } else {
      stale_ = false;
      replot(rpQueuedRefresh);
      DrawBuffers(painter);
    }
  } else {
    DrawBuffers(painter);
  }
  if (drag_ != TDrag::Zoom) return;
  painter.save();
  painter.setPen(QPen(Qt::black, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(press_, last_).normalized());
  painter.restore();
}

void TQXChartPlot::DrawBuffers(QCPPainter& painter) {
  if (mBackgroundBrush.style() != Qt::NoBrush) painter.fillRect(mViewport, mBackgroundBrush);
  drawBackground(&painter);
  for (const QSharedPointer<QCPAbstractPaintBuffer>& buffer : mPaintBuffers) buffer->draw(&painter);
}

// ---- the element base --------------------------------------------------------

TQXChartBase::TQXChartBase(QWidget* owner) : TQXElement(owner) {
  InUpdateList = true;
  Decimals.fill(20);
  FixDecimals.fill(false);
  spacing_.fill(5);
  axisLeft_.fill(true);
  showTitle_.fill(true);
  axisColor_.fill(0x000000);
  scaleFont_.fill(DefaultFont());
  titleFont_.fill(DefaultFont());
  font_ = DefaultFont();
  for (int32_t n = 1; n <= kChartCurves; ++n) {
    curveColor_[static_cast<size_t>(n)] = kChartCurveColors[static_cast<size_t>(n - 1)];
    curveWidth_[static_cast<size_t>(n)] = 1;
    curveAxis_[static_cast<size_t>(n)] = 1;
  }

  ControlElement = new TAttachedQXElement(TPartOf{this});
  ControlElement->ChannelRole = RoleNumberOrTextIn;
  ControlElement->OnStrValue = [this](TAttachedQXElement&) { ControlCommand(); };

  Chart = new TQXChartPlot(this);
  Chart->setBackground(ColorToQColor(0xF0F0F0));
  Chart->axisRect()->setBackground(ColorToQColor(curveBack_));
  Chart->OnViewChanged = [this] { ApplyValueRanges(); };
  const auto formatMark = [this](const TFixedIntervalChartSource& s, double x, double z) {
    return FormatMark(s, x, z);
  };
  XSource.DefaultExtentMax = 10;
  XSource.CustomFormatMethod = formatMark;
  Chart->SetBottomMarks(QSharedPointer<TFixedIntervalTicker>::create(&XSource));
  for (int32_t n = 1; n <= kChartAxes; ++n) {
    auto& src = YSources[static_cast<size_t>(n)];
    src.DefaultExtentMax = 10;
    src.CustomFormatMethod = formatMark;
  }
  // Value axis 1 is the component's own pair; the others are made when in use.
  left_[1] = Chart->yAxis;
  right_[1] = Chart->yAxis2;
  SetUpValueAxis(1);
  Chart->ShareMarkMeasures();
  Chart->GatherParts();
  Chart->xAxis->setSubTicks(false);
  Chart->xAxis2->setVisible(false);
  for (int32_t n = 0; n <= 1; ++n) ApplyAxisLook(n);

  NameLabel = new TElementLabel(*this, Qt::AlignLeft | Qt::AlignVCenter);
  SetLabelFont(*NameLabel, font_);  // the font the listing shows, not the label's own
  NameLabel->hide();                // first: a label with a text to show is made
  NameLabel->setText("name");
  NameLabel->move(8, 8);

  Chart->hide();  // painted by the instrument
  SetBckGndColor(0xF0F0F0);
  resize(300, 200);
  ApplyAxisQty();
  UpdateAxisTransforms();
}

TQXChartBase::~TQXChartBase() {
  delete ControlElement;
  delete NameLabel;
}

QCPAxis* TQXChartBase::ValueAxis(int32_t n) const {
  n = std::clamp(n, 1, kChartAxes);
  // Made on asking: a chart's own are those in use, but an axis beyond is
  // still the axis it would be, hidden.
  const_cast<TQXChartBase*>(this)->MakeValueAxes(n);
  const auto i = static_cast<size_t>(n);
  return axisLeft_[i] ? left_[i] : right_[i];
}

void TQXChartBase::SetUpValueAxis(int32_t n) {
  const auto i = static_cast<size_t>(n);
  const auto ticker = QSharedPointer<TFixedIntervalTicker>::create(&YSources[i]);
  for (QCPAxis* a : {left_[i], right_[i]}) {
    a->setTicker(ticker);
    a->setSubTicks(false);
    a->grid()->setSubGridVisible(false);
  }
}

void TQXChartBase::MakeValueAxes(int32_t upTo) {
  upTo = std::min(upTo, kChartAxes);
  if (upTo <= axesMade_) return;
  // In order: each side stacks its axes outward as they are added.
  const int32_t from = axesMade_ + 1;
  for (int32_t n = from; n <= upTo; ++n) {
    const auto i = static_cast<size_t>(n);
    left_[i] = Chart->axisRect()->addAxis(QCPAxis::atLeft);
    right_[i] = Chart->axisRect()->addAxis(QCPAxis::atRight);
    left_[i]->setVisible(false);
    right_[i]->setVisible(false);
    SetUpValueAxis(n);
  }
  axesMade_ = upTo;
  Chart->ShareMarkMeasures();
  Chart->GatherParts();
  for (int32_t n = from; n <= upTo; ++n) ApplyAxisLook(n);
  ApplyValueRanges();
}

QCPAbstractPlottable* TQXChartBase::Series(int32_t n) const {
  // Made on asking, as the value axes are.
  const_cast<TQXChartBase*>(this)->MakeSeriesUpTo(n);
  return series_[static_cast<size_t>(n)];
}

void TQXChartBase::MakeSeriesUpTo(int32_t n) {
  n = std::min(n, kChartCurves);
  // In order: the curves are drawn one over the other as they were made.
  for (int32_t k = 1; k <= n; ++k)
    if (!series_[static_cast<size_t>(k)]) AddSeries(k, MakeSeries(k));
}

void TQXChartBase::AddSeries(int32_t n, QCPAbstractPlottable* p) {
  series_[static_cast<size_t>(n)] = p;
  Chart->GatherParts();
  p->setVisible(n <= CurveQty);
  StyleSeries(n);
}

void TQXChartBase::StyleSeries(int32_t n) {
  QCPAbstractPlottable* p = series_[static_cast<size_t>(n)];
  if (!p) return;
  const QColor c = ColorToQColor(curveColor_[static_cast<size_t>(n)]);
  p->setPen(QPen(c, curveWidth_[static_cast<size_t>(n)]));
  QCPScatterStyle dots(QCPScatterStyle::ssSquare, QPen(Qt::NoPen), QBrush(c), 2);
  // Set explicitly: a style built with no pen takes the series pen (and its
  // line width) for the outline, so the markers would grow with the line.
  dots.setPen(QPen(Qt::NoPen));
  // Whole pixels: a smoothed 2 by 2 square spreads over 3 by 3.
  p->setAntialiasedScatters(false);
  if (auto* g = qobject_cast<QCPGraph*>(p)) {
    g->setScatterStyle(dots);
    g->setLineStyle(LinesVisible ? QCPGraph::lsLine : QCPGraph::lsNone);
  }
  if (auto* k = qobject_cast<QCPCurve*>(p)) {
    k->setScatterStyle(dots);
    k->setLineStyle(LinesVisible ? QCPCurve::lsLine : QCPCurve::lsNone);
  }
  p->setValueAxis(ValueAxis(curveAxis_[static_cast<size_t>(n)]));
}

void TQXChartBase::ApplyAxisLook(int32_t n) {
  const auto i = static_cast<size_t>(n);
  const QColor color = ColorToQColor(axisColor_[i]);
  const QString title = showTitle_[i] ? ShownText(axisTitle_[i]) : QString();
  const QFont scale = FontDescToQFont(scaleFont_[i]), titleFont = FontDescToQFont(titleFont_[i]);
  std::vector<QCPAxis*> axes;
  if (n == 0)
    axes = {Chart->xAxis};
  else if (left_[i])
    axes = {left_[i], right_[i]};
  for (QCPAxis* a : axes) {
    a->setLabel(title);
    a->setBasePen(SharedPen(QPen(color)));
    a->setTickPen(SharedPen(QPen(color)));
    a->setTickLabelFont(scale);
    a->setTickLabelColor(ColorToQColor(scaleFont_[i].Color));
    a->setLabelFont(titleFont);
    a->setLabelColor(ColorToQColor(titleFont_[i].Color));
    // Grid lines of the bottom axis and of value axis 1 only.
    a->grid()->setPen(SharedPen(QPen(ColorToQColor(0x808080), 0, Qt::SolidLine)));
    a->grid()->setVisible(n <= 1);
  }
  Chart->Refresh();
}

void TQXChartBase::ApplyAxisQty() {
  MakeValueAxes(AxisQty);
  Chart->ForgetLeftOut();  // every value axis is set below
  for (int32_t n = 1; n <= axesMade_; ++n) {
    const auto i = static_cast<size_t>(n);
    const bool shown = n <= AxisQty;
    left_[i]->setVisible(shown && axisLeft_[i]);
    right_[i]->setVisible(shown && !axisLeft_[i]);
  }
  Chart->Refresh();
}

void TQXChartBase::UpdateAxisTransforms() {
  for (int32_t n = 1; n <= kChartCurves; ++n) {
    if (curveAxis_[static_cast<size_t>(n)] > AxisQty) {
      curveAxis_[static_cast<size_t>(n)] = 1;
      StyleSeries(n);
    }
  }
  for (int32_t n = 1; n <= kChartAxes; ++n) {
    const auto& y = Y[static_cast<size_t>(n)];
    AxisTransforms[static_cast<size_t>(n)] = AxisTransformOf(y.Min, y.Max);
  }
  ApplyValueRanges();
}

void TQXChartBase::ApplyValueRanges() {
  const QCPRange g = Chart->ViewG;
  for (int32_t n = 1; n <= axesMade_; ++n) {
    const auto i = static_cast<size_t>(n);
    if (AxisTransforms[i].Scale == 0) continue;
    // The inverse of the axis transform, taken so that graph units 0 and 1
    // give the bounds exactly: a range ending a hair short of the upper
    // bound would lose its mark.
    const auto& y = Y[i];
    const auto at = [&y](double u) { return y.Min * (1 - u) + y.Max * u; };
    const QCPRange r(at(g.lower), at(g.upper));
    left_[i]->setRange(r);
    right_[i]->setRange(r);
  }
  Chart->Refresh();
}

std::string TQXChartBase::FormatMark(const TFixedIntervalChartSource& sender, double value,
                                     double zoom) const {
  int32_t index = -1;
  if (&sender == &XSource) index = 0;
  for (int32_t n = 1; n <= AxisQty && index < 0; ++n) {
    if (&sender == &YSources[static_cast<size_t>(n)]) index = n;
  }
  if (index < 0) return {};
  const auto i = static_cast<size_t>(index);
  return ChartMarkText(value, zoom, Decimals[i], FixDecimals[i]);
}

void TQXChartBase::ShowCompileState() {
  if (IsSubElement) return;
  bool allEmpty = SourceEmpty, curvesGood = true;
  for (int32_t n = 1; n <= CurveQty; ++n) {
    const TQXElement* e = CurveInput(n);
    if (e == this) continue;
    allEmpty = allEmpty && e->SourceEmpty;
    curvesGood = curvesGood && (e->SourceValid || e->SourceEmpty);
  }
  const bool ownGood = SourceValid || (!OwnInputRequired() && SourceEmpty);
  TColor c = kFailedColor;
  if (Disabled || allEmpty)
    c = kEmptyColor;
  else if (curvesGood && ownGood)
    c = kCompiledColor;
  // The base colours the frame from these two flags (never while connected).
  const bool valid = SourceValid, empty = SourceEmpty;
  SourceValid = c == kCompiledColor;
  SourceEmpty = c == kEmptyColor;
  TQXElement::ShowCompileState();
  SourceValid = valid;
  SourceEmpty = empty;
}

// A command must act where it stands among the chart's rows: a "clear" takes
// the points that came before it and none that came after. Neither the
// frames after it nor the sampling may wait for the GUI thread to act, so
// the command carries its place: the rows counted in when it came. Rows and
// commands both come in holding the receive lock, which makes that count
// exact; the GUI thread then runs it between those rows and the next.
void TQXChartBase::ControlCommand() {
  const TChartCommand cmd = MatchChartCommand(ControlElement->GetStrValue());
  if (cmd == TChartCommand::None) return;
  // Taken now: the next number on the channel is the next command's.
  const double v = ControlElement->GetValue();
  CommandArrived(cmd);
  bool wake = false;
  {
    std::lock_guard lock(streamLock_);
    const TPendingCommand c{cmd, v, rowsIn_};
    // The actions are settings and clears: the same command again at the
    // same place changes nothing.
    if (commands_.empty() || !(commands_.back() == c)) {
      if (commands_.size() < kMaxPendingCommands) {
        commands_.push_back(c);
      } else if (LossNotify) {
        LossNotify->RecvLossEvent();
      }
    }
    wake = !std::exchange(wakeQueued_, true);
  }
  if (!wake) return;
  // One call waits on the GUI thread at a time, whatever the flood; never
  // wait for it here: it takes the receive lock we hold.
  const uint64_t serial = Serial();
  QMetaObject::invokeMethod(
      qApp,
      [serial] {
        if (auto* c = dynamic_cast<TQXChartBase*>(FindBySerial(serial))) c->TakeStream();
      },
      Qt::QueuedConnection);
}

void TQXChartBase::RunCommand(TChartCommand cmd, double v) {
  if (cmd == TChartCommand::None) return;
  CommandArrived(cmd);
  TakeStream();
  ApplyCommand(cmd, v);
}

void TQXChartBase::PutRow(TRowArrayBuffer& buffer, std::span<const double> row) {
  std::lock_guard lock(streamLock_);
  const uint64_t lost = buffer.LostCount();
  buffer.Put(row);
  // A row that found no place is not waited for.
  if (buffer.LostCount() == lost) ++rowsIn_;
}

bool TQXChartBase::TakeRows(TRowArrayBuffer& buffer,
                            const std::function<void(std::span<const double>)>& addRow) {
  std::vector<TPendingCommand> commands;
  {
    std::lock_guard lock(streamLock_);
    commands.swap(commands_);
    wakeQueued_ = false;
  }
  // The buffer is swapped after the commands were taken: every row a
  // command came after is in it by now.
  size_t next = 0;
  const auto actUpTo = [&](uint64_t pos) {
    for (; next < commands.size() && commands[next].Pos <= pos; ++next) {
      commandActing_ = true;
      ApplyCommand(commands[next].Cmd, commands[next].V);
      commandActing_ = false;
    }
  };
  bool added = false;
  if (buffer.Swap()) {
    std::span<const double> row;
    while (buffer.Get(row)) {
      actUpTo(rowsOut_);
      ++rowsOut_;
      addRow(row);
      added = true;
    }
  }
  actUpTo(UINT64_MAX);
  return added;
}

void TQXChartBase::ForgetRows(TRowArrayBuffer& buffer, int32_t width) {
  std::lock_guard lock(streamLock_);
  buffer.SetWidth(width);
  rowsOut_ = rowsIn_;
}

namespace {
int32_t TruncToInt(double v) {
  if (!(v > -2e9 && v < 2e9)) return v > 0 ? 2000000000 : -2000000000;
  return static_cast<int32_t>(v);
}
}  // namespace

void TQXChartBase::ApplyCommand(TChartCommand cmd, double v) {
  switch (cmd) {
    case TChartCommand::YMin:
      SetYMin(1, v);
      break;
    case TChartCommand::YMax:
      SetYMax(1, v);
      break;
    case TChartCommand::XSpacing:
      SetSpacingX(TruncToInt(v));
      break;
    case TChartCommand::YSpacing:
      SetYSpacing(1, TruncToInt(v));
      break;
    default:
      break;
  }
}

// ---- caption and layout ---------------------------------------------------------

void TQXChartBase::BuildLabel() {
  std::string text;
  if (ShowName) text = Denom;
  if (ShowUnit && !UnitText.empty()) text += " in " + UnitText;
  if (ShowName || ShowUnit) {
    NameLabel->setText(QString::fromStdString(text));
    LabelHeight = TextHeightOf(NameLabel->font());
    NameLabel->show();
  } else {
    LabelHeight = 0;
    NameLabel->hide();
  }
  PanelResize();
}

void TQXChartBase::PanelResize() {
  if (!Chart) return;  // during construction
  const int fw = FrameWidth, w = width(), h = height();
  if (LabelHeight > 0)
    Chart->Place(QRect(fw, fw + LabelHeight + 5, std::max(0, w - 2 * fw),
                       std::max(0, h - 2 * fw - LabelHeight - 6)));
  else
    Chart->Place(QRect(fw, fw, std::max(0, w - 2 * fw), std::max(0, h - 2 * fw)));
  NameLabel->setGeometry(fw + 6, fw + 3, std::max(0, w - 2 * fw - 6), LabelHeight);
}

void TQXChartBase::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    // The plot paints all of its rectangle.
    p.setClipRegion(event->region() - Chart->geometry());
    PaintFrame(p);
  }
  Chart->PaintOn(*this, event->region());
}

void TQXChartBase::ToPlot(QMouseEvent* event) {
  QMouseEvent e(event->type(), event->position() - QPointF(Chart->pos()), event->scenePosition(),
                event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                event->pointingDevice());
  Chart->HandOver(&e);
  event->setAccepted(e.isAccepted());
}

void TQXChartBase::mousePressEvent(QMouseEvent* event) {
  plotPressed_ = Chart->geometry().contains(event->position().toPoint());
  if (!plotPressed_) return TQXElement::mousePressEvent(event);
  ToPlot(event);
}

void TQXChartBase::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click's second press.
  plotPressed_ = Chart->geometry().contains(event->position().toPoint());
  if (!plotPressed_) return TQXElement::mouseDoubleClickEvent(event);
  ToPlot(event);
}

void TQXChartBase::mouseMoveEvent(QMouseEvent* event) {
  if (!plotPressed_) return TQXElement::mouseMoveEvent(event);
  ToPlot(event);
}

void TQXChartBase::mouseReleaseEvent(QMouseEvent* event) {
  if (!std::exchange(plotPressed_, false)) return TQXElement::mouseReleaseEvent(event);
  ToPlot(event);
}

void TQXChartBase::wheelEvent(QWheelEvent* event) {
  if (!Chart->geometry().contains(event->position().toPoint()))
    return TQXElement::wheelEvent(event);
  QWheelEvent e(event->position() - QPointF(Chart->pos()), event->globalPosition(),
                event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(),
                event->phase(), event->inverted(), event->source(), event->pointingDevice());
  Chart->HandOver(&e);
  event->setAccepted(e.isAccepted());
}

// ---- accessors -------------------------------------------------------------------

void TQXChartBase::SetCurveQty(int32_t v) {
  if (v == CurveQty) return;
  LimitInt(v, 1, kChartCurves);
  CurveQty = v;
  ApplyCurveQty();
  UpdateCurveRows();
  FollowEditFrame();
}

std::string TQXChartBase::GetCurveSource(int32_t n) const {
  const TQXElement* e = MadeCurveInput(n);
  return e ? e->GetSource() : std::string();
}

void TQXChartBase::SetCurveSource(int32_t n, const std::string& v) {
  if (v.empty() && !MadeCurveInput(n)) return;
  CurveInput(n)->SetSource(v);
}

void TQXChartBase::ApplyCurveQty() {
  // The inputs of the curves in use, before any reader of the count sees it.
  (void)CurveInput(CurveQty);
  MakeSeriesUpTo(CurveQty);
  for (int32_t n = 1; n <= kChartCurves; ++n) {
    if (QCPAbstractPlottable* p = series_[static_cast<size_t>(n)]) p->setVisible(n <= CurveQty);
  }
  Chart->Refresh();
}

void TQXChartBase::SetAxisQty(int32_t v) {
  LimitInt(v, 1, kChartAxes);
  if (v != AxisQty) {
    AxisQty = v;
    ApplyAxisQty();
    UpdateAxisTransforms();
    UpdateAxisRows();
  }
  FollowEditFrame();
}

void TQXChartBase::SetUnit(const std::string& v) {
  UnitText = Utf8Left(v, kMaxUnitLength);
  BuildLabel();
  FollowEditFrame();
}

void TQXChartBase::SetShowName(bool v) {
  ShowName = v;
  BuildLabel();
  FollowEditFrame();
}

void TQXChartBase::SetShowUnit(bool v) {
  ShowUnit = v;
  BuildLabel();
  FollowEditFrame();
}

void TQXChartBase::SetFont(const TFontDesc& v) {
  font_ = v;
  // The mark fonts of the bottom axis and of axis 1 (either side) become the
  // element font, kept as their own so later axis edits and saving keep it.
  for (int32_t n : {0, 1}) {
    scaleFont_[static_cast<size_t>(n)] = v;
    ApplyAxisLook(n);
  }
  SetLabelFont(*NameLabel, v);
  BuildLabel();
  Chart->Refresh();
  FollowEditFrame();
}

void TQXChartBase::SetCurveBackColor(TColor v) {
  curveBack_ = v;
  Chart->axisRect()->setBackground(ColorToQColor(v));
  Chart->Refresh();
  FollowEditFrame();
}

void TQXChartBase::SetBckGndColor(TColor value) {
  if (Chart) {
    Chart->setBackground(ColorToQColor(value));
    Chart->Refresh();
  }
  TQXElement::SetBckGndColor(value);
}

void TQXChartBase::SetCurveColor(int32_t n, TColor v) {
  if (n < 1 || n > kChartCurves) return;
  curveColor_[static_cast<size_t>(n)] = v;
  StyleSeries(n);
  Chart->Refresh();
  FollowEditFrame();
}

void TQXChartBase::SetCurveStrength(int32_t n, int32_t v) {
  if (n < 1 || n > kChartCurves) return;
  LimitInt(v, 1, 50);
  curveWidth_[static_cast<size_t>(n)] = v;
  StyleSeries(n);
  Chart->Refresh();
  FollowEditFrame();
}

int32_t TQXChartBase::GetCurveAxis(int32_t n) const {
  const int32_t a = curveAxis_[static_cast<size_t>(n)];
  return a > AxisQty ? 1 : a;
}

void TQXChartBase::SetCurveAxis(int32_t n, int32_t v) {
  if (n < 1 || n > kChartCurves) return;
  LimitInt(v, 1, kChartAxes);
  curveAxis_[static_cast<size_t>(n)] = v > AxisQty ? 1 : v;
  StyleSeries(n);
  Chart->Refresh();
  FollowEditFrame();
}

void TQXChartBase::SetSpacingX(int32_t v) {
  v = std::max(v, 1);
  spacing_[0] = v;
  XSource.IntervalCount = v;
  Chart->Refresh();
  FollowSetting();
}

void TQXChartBase::SetDecimals(int32_t n, int32_t v) {
  if (n < 0 || n > kChartAxes) return;
  LimitInt(v, 0, 20);
  if (v != Decimals[static_cast<size_t>(n)]) {
    Decimals[static_cast<size_t>(n)] = v;
    Chart->Refresh();
  }
  FollowEditFrame();
}

void TQXChartBase::SetFixDecimals(int32_t n, bool v) {
  if (n < 0 || n > kChartAxes) return;
  FixDecimals[static_cast<size_t>(n)] = v;
  Chart->Refresh();
  FollowEditFrame();
}

void TQXChartBase::SetAxisColor(int32_t n, TColor v) {
  if (n < 0 || n > kChartAxes) return;
  axisColor_[static_cast<size_t>(n)] = v;
  ApplyAxisLook(n);
  FollowEditFrame();
}

void TQXChartBase::SetAxisScaleFont(int32_t n, const TFontDesc& v) {
  if (n < 0 || n > kChartAxes) return;
  scaleFont_[static_cast<size_t>(n)] = v;
  ApplyAxisLook(n);
  FollowEditFrame();
}

void TQXChartBase::SetAxisTitleFont(int32_t n, const TFontDesc& v) {
  if (n < 0 || n > kChartAxes) return;
  titleFont_[static_cast<size_t>(n)] = v;
  ApplyAxisLook(n);
  FollowEditFrame();
}

void TQXChartBase::SetAxisTitle(int32_t n, std::string v) {
  if (n < 0 || n > kChartAxes) return;
  axisTitle_[static_cast<size_t>(n)] = std::move(v);
  ApplyAxisLook(n);
  FollowEditFrame();
}

void TQXChartBase::SetShowAxisTitle(int32_t n, bool v) {
  if (n < 0 || n > kChartAxes) return;
  showTitle_[static_cast<size_t>(n)] = v;
  ApplyAxisLook(n);
  FollowEditFrame();
}

void TQXChartBase::SetAxisLeft(int32_t n, bool v) {
  if (n < 1 || n > kChartAxes) return;
  axisLeft_[static_cast<size_t>(n)] = v;
  ApplyAxisQty();
  for (int32_t c = 1; c <= kChartCurves; ++c) {
    if (curveAxis_[static_cast<size_t>(c)] == n) StyleSeries(c);
  }
  FollowEditFrame();
}

void TQXChartBase::SetYMin(int32_t n, double v) {
  if (n < 1 || n > kChartAxes) return;
  auto& y = Y[static_cast<size_t>(n)];
  y.SetMin(v);
  if (ValueSourcesFollowBounds) {
    YSources[static_cast<size_t>(n)].DefaultExtentMin = y.Min;
    YSources[static_cast<size_t>(n)].DefaultExtentMax = y.Max;
  }
  UpdateAxisTransforms();
  FollowSetting();
}

void TQXChartBase::SetYMax(int32_t n, double v) {
  if (n < 1 || n > kChartAxes) return;
  auto& y = Y[static_cast<size_t>(n)];
  y.SetMax(v);
  if (ValueSourcesFollowBounds) {
    YSources[static_cast<size_t>(n)].DefaultExtentMin = y.Min;
    YSources[static_cast<size_t>(n)].DefaultExtentMax = y.Max;
  }
  UpdateAxisTransforms();
  FollowSetting();
}

void TQXChartBase::SetYSpacing(int32_t n, int32_t v) {
  if (n < 1 || n > kChartAxes) return;
  v = std::max(v, 1);
  if (n > AxisQty) return;
  spacing_[static_cast<size_t>(n)] = v;
  YSources[static_cast<size_t>(n)].IntervalCount = v;
  Chart->Refresh();
  FollowSetting();
}

// ---- property listing -------------------------------------------------------------

void TQXChartBase::UpdateCurveRows() const {
  if (TPropertyEditor::ShownObject() != static_cast<const TFLObject*>(this)) return;
  TChartListingRows& rows = ListingRows();
  for (int32_t n = 1; n <= kChartCurves; ++n)
    if (TEEEintrag* r = rows.CurveRows[static_cast<size_t>(n)]) r->setVisible(n <= CurveQty);
  if (rows.Main) rows.Main->Arrange();
}

void TQXChartBase::UpdateAxisRows() const {
  if (TPropertyEditor::ShownObject() != static_cast<const TFLObject*>(this)) return;
  TChartListingRows& rows = ListingRows();
  for (int32_t n = 1; n <= kChartAxes; ++n)
    if (TEEEintrag* r = rows.AxisRows[static_cast<size_t>(n)]) r->setVisible(n <= AxisQty);
  if (rows.Axes) rows.Axes->Arrange();
}

namespace {

using A = TEEAccessors<TQXChartBase>;

// The caption text ends in a space of its own; one space before the number.
QString NumberedCaption(const QString& caption, int32_t n) {
  return caption.trimmed() + " " + QString::number(n);
}

QString YAxisSettingsCaption() {
  return Tr("uqxchartbase.syaxissettings", "Einstellungen Y-Achse ");
}

QString AxisTitleCaption() {
  return Tr("uqxchartbase.saxistitle", "Achsentitel");
}

QString SpacingCaption() {
  return Tr("uqxchartbase.sspacing", "Skalenteilung");
}

QString MinCaption() {
  return Tr("uqxchartbase.smin", "Min");
}

QString MaxCaption() {
  return Tr("uqxchartbase.smax", "Max");
}

void IndexRow(TEEEintrag* row, int32_t index) {
  row->HasIndex = true;
  row->Index = index;
}

// Colour and the two fonts of axis `index` (0: horizontal; else the index
// the opener set).
void ListAxisLook() {
  TEEELinie::Add();
  TEEEFarbe::Add(Tr("uqxchartbase.saxiscolor", "Achsfarbe"),
                 A::Color(&TQXChartBase::GetAxisColor, &TQXChartBase::SetAxisColor));
  TEEEFont::Add(Tr("uqxchartbase.sscalefont", "Skalenbeschriftung"),
                A::Font(&TQXChartBase::GetAxisScaleFont, &TQXChartBase::SetAxisScaleFont));
  TEEEFont::Add(Tr("uqxchartbase.stitlefont", "Titelschriftart"),
                A::Font(&TQXChartBase::GetAxisTitleFont, &TQXChartBase::SetAxisTitleFont));
  TEEELinie::Add();
}

}  // namespace

void TQXChartBase::ListCurveRows(TChartListingRows& rows,
                                 const std::function<QString(int32_t)>& caption, bool building) {
  for (int32_t n = 1; n <= kChartCurves; ++n) {
    TEEEEingColSub* row = TEEEEingColSub::Add(
        caption(n), A::Text(&TQXChartBase::GetCurveSource, &TQXChartBase::SetCurveSource),
        A::Color(&TQXChartBase::GetCurveColor, &TQXChartBase::SetCurveColor));
    IndexRow(row, n);
    rows.CurveRows[static_cast<size_t>(n)] = row;
    if (building && n >= 2) row->hide();
  }
}

void TQXChartBase::ListSubListings(TChartListingRows& rows, TEEESubLister* axesOpener,
                                   TEEESubLister* controlOpener, const TChartListingTexts& texts,
                                   TEEAcc<double> xMin, TEEAcc<double> xMax, bool building) {
  TEEListing* main = rows.Main;

  // One curve sub-listing for the ten curve rows (index = curve number).
  TEESubListing::Begin(rows.Curve, main, main);
  for (int32_t n = 1; n <= kChartCurves; ++n) {
    if (auto* r = dynamic_cast<TEEEEingColSub*>(rows.CurveRows[static_cast<size_t>(n)].data()))
      r->SubListing = rows.Curve;
  }
  TEEEIndexTitel::Add(Tr("uqxchartbase.scurvesettings", "Einstellungen Kurve") + " ");
  TEEELinie::Add();
  TEEEEingang::Add(A::Text(&TQXChartBase::GetCurveSource, &TQXChartBase::SetCurveSource));
  TEEEFarbe::Add(Tr("uqxchartbase.scurvecolor", "Kurvenfarbe"),
                 A::Color(&TQXChartBase::GetCurveColor, &TQXChartBase::SetCurveColor));
  TEEEIntFeld::Add(Tr("uqxchartbase.slinewidth",
                      "Linienst\xC3\xA4"
                      "rke"),
                   A::Int(&TQXChartBase::GetCurveStrength, &TQXChartBase::SetCurveStrength));
  TEEELinie::Add();
  TEEEIntFeld::Add(Tr("uqxchartbase.scurveaxis", "Y-Achse"),
                   A::Int(&TQXChartBase::GetCurveAxis, &TQXChartBase::SetCurveAxis));
  TEEELinie::Add();
  if (!texts.CurveDescr.isEmpty()) TEEEBeschreibung::Add(texts.CurveDescrHeight, texts.CurveDescr);
  TEESubListing::End();

  // Axis settings: the openers of the horizontal axis and of value axes 1..6.
  TEESubListing::Begin(rows.Axes, main, main);
  axesOpener->SubListing = rows.Axes;
  const QString axesTitle = Tr("uqxchartbase.saxessettings", "Achseneinstellungen");
  TEEETitel::Add(axesTitle);
  TEEELinie::Add();
  TEEESubLister* xOpener = TEEESubLister::Add(texts.XAxisSettings);
  IndexRow(xOpener, 0);
  TEEELinie::Add();
  // Refreshing the count shows the axis rows in use.
  const auto axisQty = [](TQXChartBase& c) {
    c.UpdateAxisRows();
    return c.AxisQty;
  };
  TEEEIntFeld::Add(Tr("uqxchartbase.saxisqty", "Anzahl Y-Achsen"),
                   A::Int(axisQty, &TQXChartBase::SetAxisQty));
  std::array<TEEESubLister*, kChartAxes + 1> yOpeners{};
  for (int32_t n = 1; n <= kChartAxes; ++n) {
    TEEESubLister* r = TEEESubLister::Add(NumberedCaption(YAxisSettingsCaption(), n));
    IndexRow(r, n);
    rows.AxisRows[static_cast<size_t>(n)] = r;
    yOpeners[static_cast<size_t>(n)] = r;
    if (building && n >= 2) r->hide();
  }
  TEEELinie::Add();
  TEESubListing::End();

  // The horizontal axis (index 0); back leads to the axis settings.
  TEESubListing::Begin(rows.XAxis, main, rows.Axes);
  xOpener->SubListing = rows.XAxis;
  TEEETitel::Add(texts.XAxisSettings);
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(AxisTitleCaption(), cap::Show(),
                           A::Text(&TQXChartBase::GetXTitle, &TQXChartBase::SetXTitle),
                           A::Bool(&TQXChartBase::GetShowXTitle, &TQXChartBase::SetShowXTitle));
  TEEELinie::Add();
  TEEERealPaar::Add(texts.XBounds, MinCaption(), MaxCaption(), std::move(xMin), std::move(xMax));
  TEEEIntFeld::Add(SpacingCaption(), A::Int(&TQXChartBase::GetSpacingX,
                                            [](TQXChartBase& c, int32_t v) { c.SetSpacingX(v); }));
  TEEELinie::Add();
  TEEEIntFeld::Add(cap::Decimals(), A::Int(&TQXChartBase::GetDecimals, &TQXChartBase::SetDecimals));
  TEEEAuswahlFeld::Add(cap::FixedDecimals(), QString(),
                       A::Bool(&TQXChartBase::GetFixDecimals, &TQXChartBase::SetFixDecimals));
  ListAxisLook();
  TEESubListing::End();

  // One value-axis sub-listing for the six openers (index = axis number).
  TEESubListing::Begin(rows.YAxis, main, rows.Axes);
  for (TEEESubLister* r : yOpeners)
    if (r) r->SubListing = rows.YAxis;
  TEEEIndexTitel::Add(YAxisSettingsCaption().trimmed() + " ");
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(
      AxisTitleCaption(), cap::Show(),
      A::Text(&TQXChartBase::GetAxisTitle, &TQXChartBase::SetAxisTitle),
      A::Bool(&TQXChartBase::GetShowAxisTitle, &TQXChartBase::SetShowAxisTitle));
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(Tr("uqxchartbase.sarrange", "Anordnung"),
                       Tr("uqxchartbase.sleftside", "linksseitig"),
                       A::Bool(&TQXChartBase::GetAxisLeft, &TQXChartBase::SetAxisLeft));
  TEEERealPaar::Add(texts.YBounds, MinCaption(), MaxCaption(),
                    A::Real(&TQXChartBase::GetYMin, &TQXChartBase::SetYMin),
                    A::Real(&TQXChartBase::GetYMax, &TQXChartBase::SetYMax));
  TEEEIntFeld::Add(SpacingCaption(),
                   A::Int(&TQXChartBase::GetYSpacing, &TQXChartBase::SetYSpacing));
  TEEELinie::Add();
  TEEEIntFeld::Add(cap::Decimals(), A::Int(&TQXChartBase::GetDecimals, &TQXChartBase::SetDecimals));
  TEEEAuswahlFeld::Add(cap::FixedDecimals(), QString(),
                       A::Bool(&TQXChartBase::GetFixDecimals, &TQXChartBase::SetFixDecimals));
  ListAxisLook();
  TEESubListing::End();

  // The control channel.
  TEESubListing::Begin(rows.Control, main, main);
  controlOpener->SubListing = rows.Control;
  TEEETitel::Add(Tr("uqxchartbase.scontrol", "Steuerkanal"));
  TEEELinie::Add();
  TEEEEingang::Add(A::Text(&TQXChartBase::GetControlSource, &TQXChartBase::SetControlSource));
  TEEELinie::Add();
  TEEEBeschreibung::Add(300, texts.ControlDescr);
  TEESubListing::End();
}

}  // namespace qx
