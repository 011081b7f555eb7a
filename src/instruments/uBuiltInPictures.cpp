#include "instruments/uBuiltInPictures.h"

#include <QHash>
#include <QString>

// The resources live in a static library: registering them here also makes
// the linker keep them. Registering again is harmless.
static void InitPictureResources() {
  Q_INIT_RESOURCE(pictures);
}

namespace qx {

QImage BuiltInPicture(std::string_view name) {
  // Decoded once: every new instrument of a kind (a load of thousands) asks
  // for the same few. The images are shared, so handing them out copies
  // nothing.
  static QHash<QString, QImage> known;
  const QString key = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  if (const auto it = known.constFind(key); it != known.cend()) return it.value();
  InitPictureResources();
  QImage image(QStringLiteral(":/pictures/") + key + QStringLiteral(".png"));
  known.insert(key, image);
  return image;
}

}  // namespace qx
