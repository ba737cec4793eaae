/*
 * Opens the label designer for a card with its own set of preferences. ouvrir loads the printer
 * settings, lire combines the label format with the stored preferences and the card's texts, and
 * the result goes to the shared designer along with a function that writes the PDF copy under a
 * name built by nomFichier.
 */
#include "etiquettes/brivexbarcode_etiquette.h"

#include <QDateTime>
#include <QRegularExpression>

#include "core/copie_travail.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "etiquettes/etiquette_panel.h"
#include "etiquettes/etiquette_pdf.h"
#include "impression/imprimantes_choisies.h"

namespace {
// Passed wherever label preferences are read, so that this tool's settings stay apart from those
// stored without the prefix.
const QString kPrefixeBrx = QStringLiteral("brx_");
}  // namespace

namespace BrxEtiquette {
// Declared ahead because copieBrx calls it before its definition.
QString nomFichier(const QString& code, const QDateTime& moment);
}

namespace {
// Named when the PDF is made, not when the sheet opens.
std::function<QString(const QByteArray&)> copieBrx(const QString& code) {
  // The code is captured by copy, since the function runs later, when the PDF bytes exist.
  return [code](const QByteArray& octets) {
    return copieTravail::ecrireSous(octets, BrxEtiquette::nomFichier(code, horloge::maintenant()));
  };
}
}  // namespace

namespace BrxEtiquette {

ReglagesEtiquette lire(const PreferencesStore& p, const std::optional<std::pair<double, double>>& taille,
                       bool qr, const QString& code, const QString& entreprise, const QString& nom,
                       const QString& prix) {
  ReglagesEtiquette r = ReglagesEtiquette::lire(p, taille, kPrefixeBrx);
  // The stored choice wins; the card's own type serves only until one has been stored.
  r.qr = p.getBool(QStringLiteral("brx_etq_qr")).value_or(qr);
  r.lignes = TexteEtiquette::tous(p, code, entreprise, nom, prix, kPrefixeBrx);
  return r;
}

QByteArray _construirePdf(const ReglagesEtiquette& r, const QString& code) {
  return etiquette::_buildEtiquettePdf(r.miseEnPage(code));
}

// Keeps only unaccented letters and digits of the code, so no separator or space reaches the file
// name: "AB-12/3" gives "etiquette_AB123_", then the moment and ".pdf".
QString nomFichier(const QString& code, const QDateTime& moment) {
  static const QRegularExpression autres(QStringLiteral("[^A-Za-z0-9]"));
  return QStringLiteral("etiquette_") + QString(code).remove(autres) + QLatin1Char('_') +
         moment.toString(formatsDate::kFichier) + QStringLiteral(".pdf");
}

// The texts are taken by value because the coroutine outlives the call that started it.
QCoro::Task<> ouvrir(QPointer<QWidget> ecran, QString code, QString entreprise, QString nom, QString prix,
                     bool qr) {
  // Stays empty if loading fails, and lire is then called without a format.
  std::optional<std::pair<double, double>> taille;
  try {
    co_await ImprimantesChoisies::charger();
    taille = ImprimantesChoisies::formatDe(ImprimantesChoisies::etiquette());
  } catch (const std::exception&) {
    // Unreadable printer settings: the first format is proposed.
  }
  // The screen may have been closed while the printer settings were loading.
  if (!ecran) co_return;
  const ReglagesEtiquette r = lire(PreferencesStore::instance(), taille, qr, code, entreprise, nom, prix);
  const std::function<QString(const QByteArray&)> copie = copieBrx(code);
  co_await etiquette::_concevoir(ecran, r, code, copie,
                                 {QStringLiteral("BrivexBareCode"), true, QStringLiteral("Etiquette")});
}

}  // namespace BrxEtiquette
