#include "impression/polices_pdf.h"

#include <QFontDatabase>
#include <QStringList>

// Q_INIT_RESOURCE must be called outside any namespace.
static void chargerRessourcesPolices() { Q_INIT_RESOURCE(polices_impression); }

namespace polices_pdf {

QString famille() {
  static const QString nom = [] {
    chargerRessourcesPolices();
    QString trouve;
    for (const char* f : {":/polices/DejaVuSans.ttf", ":/polices/DejaVuSans-Bold.ttf"}) {
      const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(f));
      const QStringList familles = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
      if (trouve.isEmpty() && !familles.isEmpty()) trouve = familles.first();
    }
    return trouve.isEmpty() ? QStringLiteral("DejaVu Sans") : trouve;
  }();
  return nom;
}

QFont police(double taillePt, bool gras, bool italique) {
  QFont f(famille());
  f.setPointSizeF(taillePt);
  f.setBold(gras);
  f.setItalic(italique);
  // Measured on one device and drawn on another: unhinted metrics keep both the same.
  f.setHintingPreference(QFont::PreferNoHinting);
  // No ligatures: text copied or extracted from the PDF must read "fi", not one ligature glyph.
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

}  // namespace polices_pdf
