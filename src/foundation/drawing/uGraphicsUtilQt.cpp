/*
 * Bridges the program's colour, pixel-buffer and font types to Qt. It converts colours and whole
 * pixel buffers, scales colour-keyed bitmaps into images with real alpha, maps system colours onto
 * the application palette, and measures and elides text on a fixed 96-dpi off-screen image so
 * results do not depend on the screen. Scaled images, text widths, text heights and Latin advance
 * tables are memoised in function-local static hashes. Each hash is emptied whole when it reaches
 * its bound, not trimmed one entry at a time. The measuring image is made on first use, or earlier
 * by InitMeasureBitmap.
 */
#include "foundation/drawing/uGraphicsUtilQt.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace qx {

// ---------------------------------------------------------------- colours

QRgb ColorToQRgb(TColor c) {
  c = ColorToRGB(c);
  return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

TColor QRgbToColor(QRgb rgb) {
  // Any alpha in rgb is dropped; only red, green and blue carry over.
  return RGBToColor(static_cast<uint8_t>(qRed(rgb)), static_cast<uint8_t>(qGreen(rgb)),
                    static_cast<uint8_t>(qBlue(rgb)));
}

QColor ColorToQColor(TColor c) {
  return QColor::fromRgb(ColorToQRgb(c));
}

TColor QColorToColor(const QColor& c) {
  return QRgbToColor(c.toRgb().rgb());
}

QImage PixelBufferToImage(const TPixelBuffer& buf) {
  // Format_RGB32 stores one QRgb per pixel in each scanline, which the reinterpret_cast relies on.
  QImage img(buf.Width, buf.Height, QImage::Format_RGB32);
  for (int32_t y = 0; y < buf.Height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int32_t x = 0; x < buf.Width; ++x) line[x] = ColorToQRgb(buf.At(x, y));
  }
  return img;
}

TPixelBuffer ImageToPixelBuffer(const QImage& image) {
  // Converting first lets any input format be read as one 32-bit QRgb per pixel; alpha is lost
  // here.
  const QImage img = image.convertToFormat(QImage::Format_RGB32);
  TPixelBuffer buf(img.width(), img.height());
  for (int32_t y = 0; y < buf.Height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int32_t x = 0; x < buf.Width; ++x) buf.At(x, y) = QRgbToColor(line[x]);
  }
  return buf;
}

namespace {

// Cache key for scaled glyphs; Source is the image's cacheKey, which changes when the image data
// changes, so an altered image is resampled afresh.
struct TScaledKey {
  qint64 Source;
  int W, H;
  TColor Transparent;
  bool operator==(const TScaledKey&) const = default;
};

size_t qHash(const TScaledKey& key, size_t seed) {
  return qHashMulti(seed, key.Source, key.W, key.H, key.Transparent);
}

QImage ScaleKeyed(const QImage& source, int w, int h, TColor transparent);

}  // namespace

QImage ScaleBitmapKeyed(const QImage& source, int w, int h, TColor transparent) {
  // A null source or a non-positive size gives a null image, and nothing is cached for it.
  if (source.isNull() || w <= 0 || h <= 0) return {};
  // The same glyph at the same size for every sender of a load: resampled
  // once. Bounded, as sizes come and go with the instruments.
  static QHash<TScaledKey, QImage> known;
  const TScaledKey key{source.cacheKey(), w, h, transparent};
  if (const auto it = known.constFind(key); it != known.cend()) return it.value();
  QImage scaled = ScaleKeyed(source, w, h, transparent);
  // At 256 entries the whole cache is emptied, so the 257th distinct key starts a fresh cache
  // holding only itself.
  if (known.size() >= 256) known.clear();
  known.insert(key, scaled);
  return scaled;
}

namespace {

// Scales the picture and a coverage mask (white where a pixel differs from the key colour, black
// where it matches) with the same ScaleBitmap, so the scaled mask gives each output pixel's alpha
// from 0 to 255.
QImage ScaleKeyed(const QImage& source, int w, int h, TColor transparent) {
  const TPixelBuffer src = ImageToPixelBuffer(source);
  // Only the low 24 bits take part, so any high byte in the TColor does not stop a match.
  const TColor key = ColorToRGB(transparent) & 0xFFFFFF;
  // How much of each pixel the picture covers, resampled the same way.
  TPixelBuffer cover(src.Width, src.Height);
  for (size_t i = 0; i < src.Pixels.size(); ++i)
    cover.Pixels[i] = (src.Pixels[i] & 0xFFFFFF) == key ? 0 : 0xFFFFFF;
  TPixelBuffer scaled(w, h), scaledCover(w, h);
  ScaleBitmap(src, scaled);
  ScaleBitmap(cover, scaledCover);
  QImage out(w, h, QImage::Format_ARGB32);
  const int kr = GetRValue(key), kg = GetGValue(key), kb = GetBValue(key);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // The mask is grey, so its red channel alone gives the coverage.
      const int a = GetRValue(scaledCover.At(x, y));
      const TColor c = scaled.At(x, y);
      // A pixel with no coverage becomes fully transparent black.
      if (a == 0) {
        line[x] = 0;
        continue;
      }
      // c = a * colour + (1 - a) * key: take the key's share out again.
      auto unmix = [a](int mixed, int keyPart) {
        // Example: a = 128, key channel 255, mixed 191 gives (191*255 - 127*255)/128 = 127.5,
        // rounded to 128. The clamp catches results that resampling pushes outside 0..255.
        const double v = (mixed * 255.0 - (255 - a) * keyPart) / a;
        return static_cast<int>(std::clamp(std::nearbyint(v), 0.0, 255.0));
      };
      // Format_ARGB32 is not premultiplied, so the unmixed colour is stored as it is, next to its
      // alpha.
      line[x] = qRgba(unmix(GetRValue(c), kr), unmix(GetGValue(c), kg), unmix(GetBValue(c), kb), a);
    }
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------- system colours

TColor QtSystemColor(TColor c) {
  // Colours that are not system colours pass through unchanged. Without a QGuiApplication there is
  // no palette, so DefaultSystemColor answers.
  if (!IsSystemColor(c)) return c;
  if (!QGuiApplication::instance()) return DefaultSystemColor(c);
  const QPalette pal = QGuiApplication::palette();
  using R = QPalette::ColorRole;
  auto active = [&pal](R role) { return QColorToColor(pal.color(QPalette::Active, role)); };
  auto inactive = [&pal](R role) { return QColorToColor(pal.color(QPalette::Inactive, role)); };
  // Most roles come from the Active group, inactive captions from the Inactive group and grey text
  // from the Disabled group. Any system colour not listed falls back to DefaultSystemColor.
  switch (c) {
    case clScrollBar:
      return active(R::Mid);
    case clMenu:
    case clMenuBar:
    case clBtnFace:
      return active(R::Button);
    case clWindow:
      return active(R::Base);
    case clWindowFrame:
    case clBtnShadow:
      return active(R::Dark);
    case clMenuText:
      return active(R::ButtonText);
    case clWindowText:
      return active(R::WindowText);
    case clActiveCaption:
    case clGradientActiveCaption:
    case clMenuHighlight:
    case clHighlight:
      return active(R::Highlight);
    case clInactiveCaption:
    case clGradientInactiveCaption:
      return inactive(R::Highlight);
    case clCaptionText:
    case clHighlightText:
      return active(R::HighlightedText);
    case clInactiveCaptionText:
      return inactive(R::HighlightedText);
    case clGrayText:
      return QColorToColor(pal.color(QPalette::Disabled, R::WindowText));
    case clBtnText:
      return active(R::ButtonText);
    case clBtnHighlight:
      return active(R::Light);
    case cl3DDkShadow:
      return active(R::Shadow);
    case cl3DLight:
      return active(R::Midlight);
    case clInfoText:
      return active(R::ToolTipText);
    case clInfoBk:
      return active(R::ToolTipBase);
    case clHotLight:
      return active(R::Link);
    case clBackground:
    case clAppWorkSpace:
    case clActiveBorder:
    case clInactiveBorder:
      return active(R::Window);
    default:
      return DefaultSystemColor(c);
  }
}

void InstallQtSystemColors() {
  SetSystemColorResolver(&QtSystemColor);
}

// ---------------------------------------------------------- text measuring

namespace {
// MeasureBitmap: measuring at a fixed 96 dpi makes results independent of the
// screen (and of whether there is one).
std::unique_ptr<QImage> MeasureBitmap;

const QImage& Measure() {
  // Made lazily, so measuring works even if InitMeasureBitmap was never called.
  if (!MeasureBitmap) InitMeasureBitmap();
  return *MeasureBitmap;
}
}  // namespace

void InitMeasureBitmap() {
  // Calling it again keeps the existing image.
  if (MeasureBitmap) return;
  MeasureBitmap = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
  // 3780 dots per metre is 3780 × 0.0254 ≈ 96.01 dots per inch.
  MeasureBitmap->setDotsPerMeterX(3780);  // 96 dpi
  MeasureBitmap->setDotsPerMeterY(3780);
}

namespace {

struct TWidthKey {
  QFont Font;
  QString Text;
  bool operator==(const TWidthKey& o) const { return Text == o.Text && Font == o.Font; }
};

size_t qHash(const TWidthKey& key, size_t seed) {
  return qHashMulti(seed, key.Text, key.Font);
}

}  // namespace

int TextWidthOf(const QString& text, const QFont& font) {
  // Layouts measure the same few captions again for every property a load
  // or a listing sets, and shaping the text is the dear part. Bounded, so a
  // stream of changing texts cannot grow it.
  static QHash<TWidthKey, int> known;
  TWidthKey key{font, text};
  if (const auto it = known.constFind(key); it != known.cend()) return it.value();
  // Font metrics taken against a paint device use that device's resolution, so widths are in
  // 96-dpi pixels.
  const int width = QFontMetrics(font, &Measure()).horizontalAdvance(text);
  // At 4096 entries the whole cache is emptied before the new width goes in.
  if (known.size() >= 4096) known.clear();
  known.insert(std::move(key), width);
  return width;
}

int TextWidthOf(std::string_view utf8, const QFont& font) {
  // The explicit length converts the whole view, even when it is not NUL-terminated.
  return TextWidthOf(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), font);
}

QString PrefixedElidedText(const QString& prefix, const QString& name, const QFont& font,
                           int width) {
  const QFontMetrics fm(font, &Measure());
  const QString whole = prefix + name;
  // When the joined text fits, it is returned whole with no ellipsis.
  if (fm.horizontalAdvance(whole) <= width) return whole;
  // The two parts measured apart may differ from the joined text by a pixel.
  for (int room = width - fm.horizontalAdvance(prefix); room > 0; room -= 2) {
    const QString text = prefix + fm.elidedText(name, Qt::ElideLeft, room);
    if (fm.horizontalAdvance(text) <= width) return text;
  }
  return prefix;
}

TLatinAdvances::TLatinAdvances(const QFont& font) {
  const QFontMetricsF fm(font, &Measure());
  // Codes below 0x20 get 0; TextSurelyFits refuses such characters anyway.
  for (size_t i = 0; i < advance_.size(); ++i)
    advance_[i] = i < 0x20 ? 0.0f : static_cast<float>(fm.horizontalAdvance(QChar(char16_t(i))));
}

bool TLatinAdvances::TextSurelyFits(const QString& text, int width) const {
  // Latin letters, digits and signs only: there a glyph per character, and
  // kerning and rounding within the margin.
  const float margin = 2;
  // A quick rejection that counts at least one pixel per character: 99 characters in width 100
  // fail, since 99 + 2 > 100.
  if (static_cast<float>(text.size()) + margin > static_cast<float>(width)) return false;
  // False means "not sure" rather than "does not fit": control characters and characters beyond
  // the table send the caller to a real measurement.
  float sum = margin;
  for (const QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() >= advance_.size()) return false;
    sum += advance_[c.unicode()];
    if (sum > static_cast<float>(width)) return false;
  }
  return true;
}

std::shared_ptr<const TLatinAdvances> LatinAdvancesOf(const QFont& font) {
  // Few fonts are in use; bounded all the same.
  static QHash<QFont, std::shared_ptr<const TLatinAdvances>> known;
  // Entries are shared_ptrs, so a table already handed out stays alive after the cache is cleared.
  if (const auto it = known.constFind(font); it != known.cend()) return it.value();
  if (known.size() >= 256) known.clear();
  auto a = std::make_shared<const TLatinAdvances>(font);
  known.insert(font, a);
  return a;
}

bool TextSurelyFits(const QString& text, const QFont& font, int width) {
  return LatinAdvancesOf(font)->TextSurelyFits(text, width);
}

QString ElidedTextOf(const QString& text, const QFont& font, int width, Qt::TextElideMode mode) {
  // Cheapest checks come first: no eliding, then the Latin estimate, then the cached full width.
  // Only text that really overflows is elided.
  if (mode == Qt::ElideNone || TextSurelyFits(text, font, width) ||
      TextWidthOf(text, font) <= width)
    return text;
  const QString cut = QFontMetrics(font, &Measure()).elidedText(text, mode, std::max(0, width));
  // When the width is too small for elidedText to return anything, a lone ellipsis is shown
  // instead.
  return cut.isEmpty() ? QStringLiteral("\u2026") : cut;
}

QString ShownText(std::string_view utf8, bool keepEnd) {
  const auto continuation = [&](size_t i) {
    return (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80;
  };
  // The cut is moved off UTF-8 continuation bytes (10xxxxxx), so no character is split. It moves
  // forward when keeping the end and backward when keeping the start, so the result may be a few
  // bytes under kMaxShownTextBytes.
  if (utf8.size() > kMaxShownTextBytes) {
    size_t cut = keepEnd ? utf8.size() - kMaxShownTextBytes : kMaxShownTextBytes;
    if (keepEnd) {
      while (cut < utf8.size() && continuation(cut)) ++cut;
      utf8.remove_prefix(cut);
    } else {
      while (cut > 0 && continuation(cut)) --cut;
      utf8 = utf8.substr(0, cut);
    }
  }
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

int TextHeightOf(const QFont& font) {
  // Every layout of a caption asks, a load of thousands of instruments
  // with the same few fonts; laying out "Qg" is the dear part.
  static QHash<QFont, int> known;
  if (const auto it = known.constFind(font); it != known.cend()) return it.value();
  QFontMetrics fm(font, &Measure());
  // "Qg" spans both a capital's height and a descender.
  const int height = fm.size(Qt::TextSingleLine, QStringLiteral("Qg")).height();
  if (known.size() >= 256) known.clear();
  known.insert(font, height);
  return height;
}

// ---------------------------------------------------------------- fonts

void CopyFont(QFont& dest, const QFont& src) {
  dest.setFamily(src.family());
  // Point size wins over pixel size; when src has neither, dest keeps its own size.
  if (src.pointSizeF() > 0)
    dest.setPointSizeF(src.pointSizeF());
  else if (src.pixelSize() > 0)
    dest.setPixelSize(src.pixelSize());
  dest.setBold(src.bold());
  dest.setItalic(src.italic());
  dest.setUnderline(src.underline());
  dest.setStrikeOut(src.strikeOut());
}

void CopyFont(TQxFont& dest, const TQxFont& src) {
  CopyFont(dest.Font, src.Font);
  dest.Color = src.Color;
}

QFont FontDescToQFont(const TFontDesc& desc) {
  QFont f;
  if (!desc.Name.empty()) f.setFamily(QString::fromStdString(desc.Name));
  if (desc.Size > 0) f.setPointSize(desc.Size);
  f.setBold(desc.Bold);
  f.setItalic(desc.Italic);
  f.setStrikeOut(desc.StrikeOut);
  f.setUnderline(desc.Underline);
  return f;
}

TFontDesc QFontToFontDesc(const QFont& font, TColor color) {
  TFontDesc d;
  d.Name = font.family().toStdString();
  if (const int size = PointSizeOf(font); size > 0) d.Size = size;
  d.Color = color;
  d.Bold = font.bold();
  d.Italic = font.italic();
  d.StrikeOut = font.strikeOut();
  d.Underline = font.underline();
  return d;
}

TQxFont FontDescToQxFont(const TFontDesc& desc) {
  return TQxFont{FontDescToQFont(desc), desc.Color};
}

TFontDesc QxFontToFontDesc(const TQxFont& font) {
  return QFontToFontDesc(font.Font, font.Color);
}

void InstallDefaultFont() {
  SetDefaultFont(QFontToFontDesc(QGuiApplication::font(), 0));
}

int PointSizeOf(const QFont& font) {
  if (font.pointSize() > 0) return font.pointSize();
  // Pixels are turned into points at 96 dpi, rounding halves up: 16 px gives (1152 + 48) / 96 =
  // 12, and 15 px gives 11. A font with neither size gives 0.
  return font.pixelSize() > 0 ? (font.pixelSize() * 72 + 48) / 96 : 0;
}

QFont DrawnFace(const QFont& font) {
  const QFontInfo drawn(font);
  const QStringList families = QFontDatabase::families();
  QString family = drawn.family();
  // A case-insensitive match against the installed families gives the database's own spelling, and
  // a later match overrides an earlier one. With no match, the family actually drawn is used.
  for (const QString& f : families)
    if (f.compare(font.family(), Qt::CaseInsensitive) == 0) family = f;
  int size = PointSizeOf(font);
  if (size <= 0) size = drawn.pointSize();
  const QStringList styles = QFontDatabase::styles(family);
  // The style drawn, else the nearest in slant and weight (ties: the
  // shorter name, "Book" before "Condensed").
  QString style;
  // The drawn style is kept only when the drawn family is the chosen one and that family lists the
  // style.
  if (drawn.family() == family && styles.contains(drawn.styleName())) {
    style = drawn.styleName();
  } else {
    int best = std::numeric_limits<int>::max();
    for (const QString& s : styles) {
      const QFont f = QFontDatabase::font(family, s, size);
      // A slant mismatch costs 10000, more than any Qt weight difference, so slant is decided
      // before weight.
      const int miss = ((f.style() != QFont::StyleNormal) != font.italic() ? 10000 : 0) +
                       std::abs(f.weight() - font.weight());
      // On an equal miss the shorter name wins; between names of equal length the earlier one
      // stays.
      if (miss < best || (miss == best && s.size() < style.size())) {
        best = miss;
        style = s;
      }
    }
  }
  // With no style found, the face is built directly from family, size, weight and slant.
  QFont out = style.isEmpty() ? QFont(family, size, font.weight(), font.italic())
                              : QFontDatabase::font(family, style, size);
  // Underline and strike-out are not part of a style, so they are copied over separately.
  out.setUnderline(font.underline());
  out.setStrikeOut(font.strikeOut());
  return out;
}

}  // namespace qx
