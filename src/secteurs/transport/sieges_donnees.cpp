#include "secteurs/transport/sieges_donnees.h"

#include "secteurs/transport/preferences_transport.h"
#include "secteurs/transport/registre_transport.h"

namespace siegesDonnees {
namespace {
const QString kTable = QStringLiteral("sieges_engins");

}  // namespace
}  // namespace siegesDonnees

namespace siegesDonnees {
bool enLigne() { return preferencesTransport::enLigne(); }

QStringList etats(const QString& etatStocke) {
  QStringList e{QStringLiteral("Disponible"), QStringLiteral("Occupé"), QStringLiteral("Maintenance"),
                QStringLiteral("Hors service")};
  if (!etatStocke.isEmpty() && !e.contains(etatStocke)) e << etatStocke;
  return e;
}

QCoro::Task<Rows> charger(bool enLigne) { return registreTransport::charger(enLigne, kTable); }

bool existe(const Rows& sieges, const QString& nom, std::optional<qint64> sauf) {
  const QString n = nom.simplified();
  for (const Row& s : sieges)
    if ((!sauf || s.value(QStringLiteral("id")).toLongLong() != *sauf) &&
        s.value(QStringLiteral("nom")).toString().simplified().compare(n, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

Rows filtrer(const Rows& lignes, const QString& requete) {
  if (requete.isEmpty()) return lignes;
  const QString q = requete.toLower();
  Rows r;
  for (const Row& l : lignes)
    for (const char* c : {"nom", "etat", "occupant"})
      if (l.value(QString::fromLatin1(c)).toString().toLower().contains(q)) {
        r << l;
        break;
      }
  return r;
}

QCoro::Task<> enregistrer(bool enLigne, QString nom, QString etat, std::optional<qint64> id) {
  Row ligne{{QStringLiteral("nom"), nom},
            {QStringLiteral("etat"), etat},
            {QStringLiteral("idm"), preferencesTransport::lire("idm")},
            {QStringLiteral("id_suc"), preferencesTransport::lire("idsuc")},
            {QStringLiteral("status"), QStringLiteral("0")}};
  // An edited seat keeps its passenger; a new seat, or one set free, has none.
  if (!id || etat.trimmed().toLower() == QLatin1String("disponible"))
    ligne.insert(QStringLiteral("occupant"), QString());
  co_await registreTransport::enregistrer(enLigne, kTable, ligne, id);
}

QCoro::Task<> supprimer(bool enLigne, qint64 id) {
  co_await registreTransport::supprimer(enLigne, kTable, QStringLiteral("etat_sync"), id);
}
}  // namespace siegesDonnees
