/*
 * Keeps the receipt stamp's settings and image in process-wide memory, backed by the preferences
 * store, and turns them into a page layer. charger() fills that memory, enregistrer() changes
 * settings both there and in the store, and calque() reads it to build the layer. Because
 * enregistrer() leaves the image alone, charger() must follow it before calque() can show a new
 * path or a stamp just switched on. placer() and dessinerTampon() do not touch this state, so
 * other painters can use them.
 */
#include "impression/cachet_recu.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <algorithm>

#include "core/erreur.h"
#include "core/preferences_store.h"
#include "impression/blocs_pdf.h"

namespace {
// These starting values match the fallbacks in charger(), so change both together.
struct EtatCachet {
  bool actif = false;
  QString chemin;
  double taillePct = 35;
  double opacite = 0.85;
  PositionCachet position = PositionCachet::basDroite;
  // Encoded file bytes, not pixels. After charger() it is empty if the stamp is off, has no path
  // or its file cannot be opened.
  std::optional<QByteArray> image;
};
EtatCachet etatCachet;
QString dossierDocumentsCachet;

const QString kCleActif = QStringLiteral("cachet_recu_actif");
const QString kCleChemin = QStringLiteral("cachet_recu_chemin");
const QString kCleTaille = QStringLiteral("cachet_recu_taille");
const QString kCleOpacite = QStringLiteral("cachet_recu_opacite");
const QString kClePosition = QStringLiteral("cachet_recu_position");

// A key present but not readable as a real is a failed step.
double lireReelCachet(const QString& cle, double defaut) {
  auto& prefs = PreferencesStore::instance();
  if (!prefs.containsKey(cle)) return defaut;
  const auto v = prefs.getDouble(cle);
  // An absent key gives the default, but this error reaches the catch in charger() and turns the
  // stamp off.
  if (!v) throw ErreurMeruva(QStringLiteral("Réglage illisible : ") + cle);
  return *v;
}
}  // namespace

QString libellePositionCachet(PositionCachet p) {
  switch (p) {
    case PositionCachet::hautGauche:
      return QStringLiteral("En haut à gauche");
    case PositionCachet::hautDroite:
      return QStringLiteral("En haut à droite");
    case PositionCachet::centre:
      return QStringLiteral("Au centre");
    case PositionCachet::basGauche:
      return QStringLiteral("En bas à gauche");
    case PositionCachet::basCentre:
      return QStringLiteral("En bas au centre");
    case PositionCachet::basDroite:
      return QStringLiteral("En bas à droite");
  }
  return {};
}

bool CachetRecu::actif() { return etatCachet.actif; }
QString CachetRecu::chemin() { return etatCachet.chemin; }
double CachetRecu::taillePct() { return etatCachet.taillePct; }
double CachetRecu::opacite() { return etatCachet.opacite; }
PositionCachet CachetRecu::position() { return etatCachet.position; }
std::optional<QByteArray> CachetRecu::image() { return etatCachet.image; }

QCoro::Task<> CachetRecu::charger() {
  try {
    auto& prefs = PreferencesStore::instance();
    etatCachet.actif = prefs.getString(kCleActif).value_or(QString()) == QLatin1String("oui");
    etatCachet.chemin = prefs.getString(kCleChemin).value_or(QString());
    etatCachet.taillePct = lireReelCachet(kCleTaille, 35);
    etatCachet.opacite = lireReelCachet(kCleOpacite, 0.85);
    qint64 index = 5;
    if (prefs.containsKey(kClePosition)) {
      const auto v = prefs.getInt(kClePosition);
      if (!v) throw ErreurMeruva(QStringLiteral("Réglage illisible : ") + kClePosition);
      index = *v;
    }
    // An index outside the enum is pulled to its nearest end: 9 gives basDroite, -1 gives
    // hautGauche.
    etatCachet.position = PositionCachet(std::clamp<qint64>(index, 0, 5));
    // Cleared first, so that an image from an earlier load does not survive when the stamp is now
    // off or its file is gone.
    etatCachet.image.reset();
    if (etatCachet.actif && !etatCachet.chemin.isEmpty()) {
      QFile f(etatCachet.chemin);
      if (f.exists() && f.open(QIODevice::ReadOnly)) etatCachet.image = f.readAll();
    }
  } catch (...) {
    // Settings read before the failure stay in memory, but without an image calque() returns
    // nothing.
    etatCachet.actif = false;
    etatCachet.image.reset();
  }
  co_return;
}

QCoro::Task<> CachetRecu::enregistrer(ModifCachet modif) {
  auto& prefs = PreferencesStore::instance();
  if (modif.actif) {
    etatCachet.actif = *modif.actif;
    prefs.setString(kCleActif, *modif.actif ? QStringLiteral("oui") : QStringLiteral("non"));
  }
  if (modif.chemin) {
    etatCachet.chemin = *modif.chemin;
    prefs.setString(kCleChemin, *modif.chemin);
  }
  if (modif.taille) {
    etatCachet.taillePct = *modif.taille;
    prefs.setDouble(kCleTaille, *modif.taille);
  }
  if (modif.opacite) {
    etatCachet.opacite = *modif.opacite;
    prefs.setDouble(kCleOpacite, *modif.opacite);
  }
  if (modif.position) {
    etatCachet.position = *modif.position;
    prefs.setInt(kClePosition, int(*modif.position));
  }
  co_return;
}

QRectF CachetRecu::placer(const QRectF& zone, double largeurCachet, double proportion,
                          PositionCachet position) {
  // In a zone 200 by 300 at (4, 4), a stamp 70 wide with a proportion of 0.5 is 70 by 35. At
  // basDroite it starts at x = 204 - 70 = 134 and y = 304 - 35 = 269.
  const double w = std::min(largeurCachet, zone.width());
  const double h = std::min(w * proportion, zone.height());
  double x = zone.left(), y = zone.top();
  switch (position) {
    case PositionCachet::hautGauche:
      break;
    case PositionCachet::hautDroite:
      x = zone.right() - w;
      break;
    case PositionCachet::centre:
      x = zone.center().x() - w / 2;
      y = zone.center().y() - h / 2;
      break;
    case PositionCachet::basGauche:
      y = zone.bottom() - h;
      break;
    case PositionCachet::basCentre:
      x = zone.center().x() - w / 2;
      y = zone.bottom() - h;
      break;
    case PositionCachet::basDroite:
      x = zone.right() - w;
      y = zone.bottom() - h;
      break;
  }
  return QRectF(x, y, w, h);
}

std::optional<CalquePdf> CachetRecu::calque(double largeur) {
  if (!etatCachet.image) return std::nullopt;
  // Bytes that do not decode give a null image. The width check also protects the division by the
  // width inside the layer.
  const QImage image = QImage::fromData(*etatCachet.image);
  if (image.isNull() || image.width() <= 0) return std::nullopt;
  // A setting of 35 on a receipt 200 points wide gives 70; the clamp applies here and leaves the
  // stored value alone.
  const double w = largeur * std::clamp(etatCachet.taillePct, 5.0, 90.0) / 100;
  const double opacite = std::clamp(etatCachet.opacite, 0.1, 1.0);
  const PositionCachet position = etatCachet.position;
  // Everything is captured by value, so settings changed later do not alter a layer already built.
  return CalquePdf([image, w, opacite, position](QPainter& p, const QRectF& page) {
    const QRectF zone = page.adjusted(4, 4, -4, -4);
    const QRectF boite = placer(zone, w, double(image.height()) / image.width(), position);
    dessinerTampon(p, boite, image, opacite);
  });
}

void CachetRecu::dessinerTampon(QPainter& p, const QRectF& boite, const QImage& image, double opacite) {
  p.save();
  // White pixels leave the page unchanged under this mode, and a tone of 0.8 over 0.5 gives 0.4.
  // The restore puts the former mode back for whatever is drawn next.
  p.setCompositionMode(QPainter::CompositionMode_Multiply);
  dessinerImageAjusteePdf(p, boite, image, opacite);
  p.restore();
}

QString CachetRecu::dossierImages() {
  const QString docs = dossierDocumentsCachet.isEmpty()
                           ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                           : dossierDocumentsCachet;
  return QDir(docs).filePath(QStringLiteral("img"));
}

// An empty folder brings back the platform's documents location.
void CachetRecu::setDossierDocuments(const QString& dossier) { dossierDocumentsCachet = dossier; }
