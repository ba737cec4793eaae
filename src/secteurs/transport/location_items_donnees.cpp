#include "secteurs/transport/location_items_donnees.h"

#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/montants.h"
#include "secteurs/transport/preferences_transport.h"
#include "secteurs/transport/registre_transport.h"
#include "secteurs/transport/transport_api.h"

namespace locationItemsDonnees {
namespace {
const QString kTable = QStringLiteral("loc_items");

bool contient(const Row& r, const char* colonne, const QString& requete) {
  const QVariant v = r.value(QString::fromLatin1(colonne));
  if (!v.isValid() || v.isNull()) return false;
  const QString t = colonne == QByteArrayView("prix_unitaire")
                        ? montants::formatSimple(TransportApi::nombre(v))
                        : v.toString();
  return t.toLower().contains(requete);
}
}  // namespace
}  // namespace locationItemsDonnees

namespace locationItems {
const QStringList& categories() {
  static const QStringList c{QStringLiteral("VEHICULE"), QStringLiteral("MATERIEL"), QStringLiteral("ENGINS"),
                             QStringLiteral("EVENEMENTIEL")};
  return c;
}
const QStringList& tarifications() {
  static const QStringList t{QStringLiteral("HEURE"), QStringLiteral("JOUR"), QStringLiteral("SEMAINE"),
                             QStringLiteral("MOIS")};
  return t;
}
const QStringList& devises() { return devisesEntreprise::toutes(); }

QCoro::Task<Rows> charger(bool enLigne) {
  return registreTransport::charger(enLigne, locationItemsDonnees::kTable);
}

Rows filtrer(const Rows& lignes, const QString& requete) {
  if (requete.isEmpty()) return lignes;
  const QString q = requete.toLower();
  Rows r;
  for (const Row& l : lignes)
    for (const char* c : {"designation", "categorie", "type_tarification", "devise", "prix_unitaire"})
      if (locationItemsDonnees::contient(l, c, q)) {
        r << l;
        break;
      }
  return r;
}

lecteurNombre::MontantSaisi prix(const QString& texte) {
  return lecteurNombre::montant(texte, QStringLiteral("Prix unitaire"));
}

std::optional<QString> refus(const QString& designation, const QString& textePrix) {
  if (designation.isEmpty()) return QStringLiteral("La désignation est requise");
  if (textePrix.isEmpty()) return QStringLiteral("Le prix unitaire est requis");
  if (const auto p = prix(textePrix); !p)
    return lecteurNombre::refusAvecRaison(QStringLiteral("Veuillez entrer un prix valide"), p.refus);
  return std::nullopt;
}

QCoro::Task<> enregistrer(bool enLigne, SaisieItem s, std::optional<qint64> id) {
  Row champs{{QStringLiteral("designation"), s.designation},
             {QStringLiteral("categorie"), s.categorie},
             {QStringLiteral("type_tarification"), s.tarification},
             {QStringLiteral("prix_unitaire"), s.prix},
             {QStringLiteral("devise"), s.devise}};
  if (id) {
    co_await registreTransport::enregistrer(enLigne, locationItemsDonnees::kTable, champs, id);
    co_return;
  }
  const QString iu = registreTransport::nouvelIu();
  champs.insert(QStringLiteral("code"), iu);
  champs.insert(QStringLiteral("iu"), iu);
  champs.insert(QStringLiteral("caution_defaut"), 0.0);
  champs.insert(QStringLiteral("etat"), QStringLiteral("DISPONIBLE"));
  champs.insert(QStringLiteral("idm"), preferencesTransport::lire("idm"));
  champs.insert(QStringLiteral("id_suc"), preferencesTransport::lire("idsuc"));
  champs.insert(QStringLiteral("status"), QStringLiteral("0"));
  if (enLigne) {
    co_await TransportApi::upsert(preferencesTransport::lire("idm"), champs, locationItemsDonnees::kTable);
    co_return;
  }
  co_await DatabaseService::instance().database();
  DatabaseService::instance().insert(locationItemsDonnees::kTable, champs, Conflit::Replace);
}

QCoro::Task<> supprimer(bool enLigne, qint64 id) {
  co_await registreTransport::supprimer(enLigne, locationItemsDonnees::kTable, QStringLiteral("etat_sync"),
                                        id);
}
}  // namespace locationItems
