/*
 * Binds the destinations table to the shared register: loading, saving and deleting hand the table
 * name and the caller's online flag to registreTransport. A save first builds the row, stamping it
 * with the firm and branch found in the preferences at that moment. Filtering and the form's
 * refusal work on values already in memory and start no read or write.
 */
#include "secteurs/transport/destinations_donnees.h"

#include "core/lecteur_nombre.h"
#include "secteurs/transport/preferences_transport.h"
#include "secteurs/transport/registre_transport.h"
#include "secteurs/transport/transport_api.h"

namespace destinationsDonnees {
namespace {
const QString kTable = QStringLiteral("destination_libelle");

bool contient(const Row& r, const char* colonne, const QString& requete) {
  const QVariant v = r.value(QString::fromLatin1(colonne));
  // A missing or null cell matches no query.
  if (!v.isValid() || v.isNull()) return false;
  QString t = v.toString();
  // A whole amount reads as the wire writes a real: 15 as 15.0.
  if (colonne == QByteArrayView("montant")) {
    const double d = TransportApi::nombre(v);
    t = QString::number(d, 'g', 15);
    // 12.5 already has its point and 1e+15 its exponent, so neither takes the suffix.
    if (!t.contains(u'.') && !t.contains(u'e')) t += QStringLiteral(".0");
  }
  // Only the cell is lowered here, so requete must arrive in lower case; filtrer lowers it once
  // for the whole list.
  return t.toLower().contains(requete);
}

Row ligne(const QString& libelle, double montant, const QString& devise) {
  return {{QStringLiteral("libelle"), libelle},
          {QStringLiteral("montant"), montant},
          {QStringLiteral("devise"), devise},
          {QStringLiteral("idm"), preferencesTransport::lire("idm")},
          {QStringLiteral("id_suc"), preferencesTransport::lire("idsuc")},
          {QStringLiteral("status"), QStringLiteral("0")}};
}
}  // namespace
}  // namespace destinationsDonnees

namespace destinationsDonnees {
bool enLigne() { return preferencesTransport::enLigne(); }

QCoro::Task<Rows> charger(bool enLigne) { return registreTransport::charger(enLigne, kTable); }

Rows filtrer(const Rows& lignes, const QString& requete) {
  if (requete.isEmpty()) return lignes;
  const QString q = requete.toLower();
  Rows r;
  for (const Row& l : lignes)
    if (contient(l, "libelle", q) || contient(l, "devise", q) || contient(l, "montant", q)) r << l;
  return r;
}

std::optional<QString> refus(const QString& libelle, const QString& montant) {
  if (libelle.isEmpty()) return QStringLiteral("Le libellé de la destination est requis");
  if (montant.isEmpty()) return QStringLiteral("Le montant est requis");
  // Only the validity counts here: the parsed number is dropped, and the page parses the text
  // again when it writes.
  if (const auto m = lecteurNombre::montant(montant, QStringLiteral("Montant")); !m)
    return lecteurNombre::refusAvecRaison(QStringLiteral("Veuillez entrer un montant valide"), m.refus);
  return std::nullopt;
}

QCoro::Task<> enregistrer(bool enLigne, QString libelle, double montant, QString devise,
                          std::optional<qint64> id) {
  co_await registreTransport::enregistrer(enLigne, kTable,
                                          destinationsDonnees::ligne(libelle, montant, devise), id);
}

QCoro::Task<> supprimer(bool enLigne, qint64 id) {
  co_await registreTransport::supprimer(enLigne, kTable, QStringLiteral("etat"), id);
}
}  // namespace destinationsDonnees
