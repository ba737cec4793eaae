#include "auth/contexte_connexion.h"

#include "auth/utilisateurs_service.h"

#include <QDebug>
#include <QJsonValue>
#include <QSet>

#include "auth/admin_guard.h"
#include "auth/mot_de_passe_local.h"
#include "auth/permissions_utilisateur.h"
#include "auth/position_service.h"
#include "auth/preferences_protegees.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/journee_commerciale.h"
#include "core/options_tenant.h"
#include "core/preferences_store.h"
#include "core/reglages_entreprise.h"
#include "core/serveur_client.h"
#include "core/taches.h"

namespace contexte {

namespace {
bool estNulContexte(const QVariant& v) { return !v.isValid() || v.isNull(); }

QCoro::Task<> rapportPositionContexte() { co_await LocationService::instance().pushLocationToServer(); }

// The plain answer fields of the fixed list, in its order; the special ones are handled in place.
const QStringList kChampsDebut = {"id", "nom", "role"};
const QStringList kChampsEntreprise = {"entreprise", "idm", "idsuc", "adresse"};
const QStringList kChampsFirme = {"telephone", "info", "taux", "tva"};
const QStringList kChampsPermissions1 = {"modifier_vente", "modifier_date"};
const QStringList kChampsSuite = {"mention_facture",    "secteur",
                                  "nomsuccursale",      "mention_proforma",
                                  "civilite",           "supprimer_vente",
                                  "voir_rapport_vente", "annee",
                                  "exporter",           "logo",
                                  "voir_vente_jour",    "ajouter_stock",
                                  "ajouter_produit"};
}  // namespace

const QList<QPair<QString, QString>>& drapeauxCartes() {
  static const QList<QPair<QString, QString>> drapeaux = {{"ec_voir_tous_membres", "oui"},
                                                          {"ec_voir_toutes_operations", "oui"},
                                                          {"ec_ajouter_membre", "oui"},
                                                          {"ec_modifier_membre", "oui"},
                                                          {"ec_supprimer_membre", "non"},
                                                          {"ec_vendre_carte", "oui"},
                                                          {"ec_depot", "oui"},
                                                          {"ec_retrait", "oui"},
                                                          {"ec_historique", "oui"},
                                                          {"ec_rapports", "oui"},
                                                          {"ec_archives", "oui"},
                                                          {"ec_supprimer_operation", "non"}};
  return drapeaux;
}

QVariantMap depuisJson(const QJsonObject& reponse) {
  QVariantMap m;
  for (auto it = reponse.begin(); it != reponse.end(); ++it) {
    const QJsonValue v = it.value();
    if (v.isNull() || v.isUndefined())
      m.insert(it.key(), QVariant::fromValue(nullptr));
    else if (v.isString())
      m.insert(it.key(), v.toString());
    else
      m.insert(it.key(), serveur::texte(v));
  }
  return m;
}

QString texteValeur(const QVariant& valeur) {
  if (estNulContexte(valeur)) return QStringLiteral("null");
  if (valeur.typeId() == QMetaType::Double || valeur.typeId() == QMetaType::Bool)
    return serveur::texte(QJsonValue::fromVariant(valeur));
  return valeur.toString();
}

void ecrireContexte(const QVariantMap& record, const OptionsContexte& options) {
  auto& prefs = PreferencesStore::instance();
  auto copier = [&](const QStringList& cles) {
    for (const QString& cle : cles) prefs.setString(cle, texteValeur(record.value(cle)));
  };
  auto avecDefaut = [&](const QString& cle, const QString& defaut) {
    const QVariant v = record.value(cle);
    prefs.setString(cle, estNulContexte(v) ? defaut : texteValeur(v));
  };

  copier(kChampsDebut);
  PreferencesProtegees::ecrire(PreferencesProtegees::kPassword, options.motDePasse);
  copier(kChampsEntreprise);
  prefs.setString(QStringLiteral("vendre_sans_stock"), QStringLiteral("non"));
  copier(kChampsFirme);
  ReglagesEntreprise::appliquer(prefs, record);
  copier(kChampsPermissions1);
  AdminGuard::appliquerDepuisConnexion(prefs, record);
  OptionsTenant::appliquerDepuisConnexion(prefs, record);
  copier(kChampsSuite);
  prefs.setString(QStringLiteral("caissier"),
                  texteValeur(record.value(options.depuisLigneLocale ? QStringLiteral("caisser")
                                                                     : QStringLiteral("caissier"))));
  avecDefaut(QStringLiteral("acces_caisse"), QStringLiteral("non"));
  avecDefaut(QStringLiteral("faire_vente"), QStringLiteral("oui"));
  for (const auto& [cle, defaut] : drapeauxCartes()) avecDefaut(cle, defaut);
  prefs.setString(QStringLiteral("meruva"), options.meruvaDuRecord
                                                ? texteValeur(record.value(QStringLiteral("meruva")))
                                                : QStringLiteral("oui"));
  prefs.setString(QStringLiteral("email"), texteValeur(record.value(QStringLiteral("email"))));
  if (options.rapportPosition) lancerTache(rapportPositionContexte(), QStringLiteral("Position du poste"));
}

void ecrireContexteComplet(const QVariantMap& reponse, const QString& motDePasseSaisi) {
  auto& prefs = PreferencesStore::instance();
  QVariantMap r = reponse;
  r.insert(QStringLiteral("meruva"), QStringLiteral("oui"));
  // The answer may hold thousands of keys: saved once.
  prefs.ecrireEnLot([&] {
    for (auto it = r.cbegin(); it != r.cend(); ++it) {
      const QString& cle = it.key();
      if (cle == QLatin1String("email") || cle == QLatin1String("mdp") || cle == QLatin1String("mdp_admin") ||
          cle == PreferencesProtegees::kPassword || cle == QLatin1String("devise") ||
          cle == QLatin1String("convertir_enfc"))
        continue;
      if (PreferencesProtegees::estProtegee(cle)) {
        PreferencesProtegees::ecrire(cle, estNulContexte(it.value()) ? QString() : texteValeur(it.value()));
        continue;
      }
      prefs.setString(cle, texteValeur(it.value()));
    }
    // A null currency in the answer must not replace the device's.
    ReglagesEntreprise::appliquer(prefs, r);
    PreferencesProtegees::ecrire(PreferencesProtegees::kPassword, motDePasseSaisi);
    prefs.setString(QStringLiteral("meruva"), QStringLiteral("oui"));
    if (r.contains(QStringLiteral("email")))
      prefs.setString(QStringLiteral("email"), texteValeur(r.value(QStringLiteral("email"))));
  });
}

QCoro::Task<> recopierJourneeReglages(QJsonValue reglages) {
  if (!reglages.isObject()) co_return;
  QString echec;
  try {
    ReglagesEntreprise::appliquer(PreferencesStore::instance(),
                                  {{QStringLiteral("journee_reglages"), reglages.toObject().toVariantMap()}});
    Executor* db = co_await DatabaseService::instance().database();
    JourneeCommerciale::appliquerAuxDeclencheurs(*db);
  } catch (const std::exception& e) {
    echec = texteErreur(e);
  }
  if (!echec.isNull())
    qInfo().noquote() << QStringLiteral("Journée d'exploitation : recopie différée (") + echec +
                             QStringLiteral(")");
}

namespace {
// A branch id the branches screen would purge as invalid.
bool idSuccursaleInvalide(const QString& id) {
  return id.isEmpty() || id == QLatin1String("0") || id == QLatin1String("null");
}
}  // namespace

void enregistrerSuccursaleLocale(Executor& db, const QVariantMap& reponse) {
  const QString idm = texteValeur(reponse.value(QStringLiteral("idm"))).trimmed();
  const QString idSuc = texteValeur(reponse.value(QStringLiteral("idsuc"))).trimmed();
  if (idSuccursaleInvalide(idm) || idSuccursaleInvalide(idSuc)) return;
  QString nom = estNulContexte(reponse.value(QStringLiteral("nomsuccursale")))
                    ? QString()
                    : reponse.value(QStringLiteral("nomsuccursale")).toString();
  const QString secteur = estNulContexte(reponse.value(QStringLiteral("secteur")))
                              ? QString()
                              : reponse.value(QStringLiteral("secteur")).toString();
  const Rows existe =
      db.rawQuery(QStringLiteral("SELECT nom_succursal FROM succursal WHERE id_suc = ? AND idm = ? LIMIT 1"),
                  {idSuc, idm});
  if (existe.isEmpty()) {
    db.insert(QStringLiteral("succursal"), {{QStringLiteral("nom_succursal"), nom},
                                            {QStringLiteral("secteur"), secteur},
                                            {QStringLiteral("idm"), idm},
                                            {QStringLiteral("id_suc"), idSuc}});
  } else if (!nom.isEmpty()) {
    // The sector a branch was given on the branches screen stays; the name follows the account.
    db.rawUpdate(QStringLiteral("UPDATE succursal SET nom_succursal = ? WHERE id_suc = ? AND idm = ?"),
                 {nom, idSuc, idm});
  }
}

QCoro::Task<> enregistrerUtilisateurLocal(QVariantMap reponse) {
  try {
    auto& db = DatabaseService::instance();
    co_await db.database();
    QSet<QString> colonnes;
    for (const Row& c : db.rawQuery(QStringLiteral("PRAGMA table_info(login)")))
      colonnes.insert(c.value(QStringLiteral("name")).toString());

    Row garde;
    for (auto it = reponse.cbegin(); it != reponse.cend(); ++it) {
      const QString colonne = it.key() == QLatin1String("caissier") ? QStringLiteral("caisser") : it.key();
      if (colonnes.contains(colonne))
        garde.insert(colonne, estNulContexte(it.value()) ? QVariant() : it.value());
    }
    // A null or empty password stores no hash ("null" must never become a valid password) and leaves the
    // hash a known user already has, so the offline sign-in keeps working.
    QStringList sansMotDePasse;
    for (const char* cle : {"mdp", "password"}) {
      const QString c = QString::fromLatin1(cle);
      if (!garde.contains(c)) continue;
      const QVariant v = garde.value(c);
      if (estNulContexte(v) || v.toString().isEmpty()) {
        garde.insert(c, QString());
        sansMotDePasse << c;
      } else {
        garde.insert(c, MotDePasseLocal::hacher(v.toString()));
      }
    }
    if (garde.isEmpty()) {
      qInfo().noquote() << QStringLiteral("Aucune donnée valide à enregistrer.");
      co_return;
    }
    Rows existants;
    if (garde.contains(QStringLiteral("email")))
      existants = db.rawQuery(QStringLiteral("SELECT id FROM login WHERE email = ?"),
                              {garde.value(QStringLiteral("email"))});
    if (existants.isEmpty()) {
      // A user added on this device may hold the server's id locally: it moves aside first.
      if (garde.contains(QStringLiteral("id")))
        db.transaction([&garde](Executor& e) {
          UtilisateursService::libererIdentifiant(e, garde.value(QStringLiteral("id")).toLongLong(),
                                                  garde.value(QStringLiteral("email")).toString());
        });
      db.insert(QStringLiteral("login"), garde, Conflit::Replace);
      qInfo().noquote() << QStringLiteral("Utilisateur ajouté avec succès !");
    } else {
      for (const QString& c : sansMotDePasse) garde.remove(c);
      db.update(QStringLiteral("login"), garde, QStringLiteral("email = ?"),
                {garde.value(QStringLiteral("email"))});
      qInfo().noquote() << QStringLiteral("Informations de l'utilisateur mises à jour !");
    }
    // The user's branch under its real id, so that the branches screen and the switcher offer it.
    db.transaction([&reponse](Executor& e) { enregistrerSuccursaleLocale(e, reponse); });
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral(
                                "Erreur lors de l'insertion ou de la mise à jour de l'utilisateur : ") +
                                texteErreur(e);
  }
}

}  // namespace contexte
