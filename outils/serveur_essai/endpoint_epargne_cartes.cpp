// api_epargne_carte_mobile.php: the savings-card sector's nineteen actions, running the device's own
// statements over the devices' pushed rows of the three tables; what they write is a pushed row.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/schema/etape_schema.h"
#include "core/schema/etapes_2_a_10.h"
#include "core/serveur_http.h"
#include "secteurs/epargne_cartes/epargne_carte_sql.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_plafonds.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
ReponseHttp succesEEC(const QJsonValue& data) {
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}});
}

// Keeps the order of the rows; no rows give an empty array, so a list answer always carries an
// array.
QJsonArray tableauEEC(const Rows& lignes) {
  QJsonArray a;
  for (const Row& l : lignes) a.append(QJsonObject::fromVariantMap(l));
  return a;
}

// The row the form carries: every field but the transport's and those named.
Row ligneEEC(const RequeteHttp& r, std::initializer_list<const char*> sauf = {}) {
  // Field names become column names as they stand, so a caller must list in sauf the fields that
  // its statement must not write.
  Row l;
  for (const auto& [nom, valeur] : r.champs) {
    if (nom == QLatin1String("action")) continue;
    bool exclu = false;
    for (const char* s : sauf) exclu = exclu || nom == QLatin1String(s);
    if (!exclu) l.insert(nom, valeur);
  }
  // Rows the server holds are on its side already: never "to send".
  l.remove(QStringLiteral("etat"));
  return l;
}

// Text that is not a JSON array gives no rows, so an import may leave out one of its three lists.
Rows lignesJsonEEC(const QString& texte) {
  Rows lignes;
  for (const QJsonValue& v : QJsonDocument::fromJson(texte.toUtf8()).array()) {
    Row l = v.toObject().toVariantMap();
    l.remove(QStringLiteral("etat"));
    lignes << l;
  }
  return lignes;
}

// Commits when f returns and rolls back when it throws. A plain return inside f therefore still
// commits what was written before it. Calls nest, since publieeEEC opens a transaction around
// actions that open their own, so commencer, valider and annuler have to support nesting.
template <typename F>
void transactionEEC(ConnexionSqlite& b, F&& f) {
  b.commencer();
  try {
    f();
    b.valider();
  } catch (...) {
    b.annuler();
    // Thrown again so that an enclosing transaction rolls back too and epargneCartesEEC can turn
    // the error into an answer.
    throw;
  }
}

// Declared ahead because publieeEEC calls it before its definition.
ReponseHttp ecritureEEC(ConnexionSqlite& b, const RequeteHttp& r, const QString& action,
                        const ContexteEpargne& c);

// What the device's statements write is a pushed row, which every device's next reception carries.
ReponseHttp publieeEEC(ConnexionSqlite& b, const RequeteHttp& r, const QString& action,
                       const ContexteEpargne& c) {
  std::optional<ReponseHttp> reponse;
  // The write tracker has to exist before the action's statements run, and publier has to follow
  // them. All of it shares one transaction, so a failure while publishing also undoes the action's
  // writes. An action that answers with a refusal, without throwing, still passes through publier
  // and the commit.
  transactionEEC(b, [&] {
    lignes_poussees_essai::EcrituresDuPoste ecritures(
        b, {QString::fromLatin1(epargneSql::kMembres), QString::fromLatin1(epargneSql::kCartes),
            QString::fromLatin1(epargneSql::kOperations)});
    reponse = ecritureEEC(b, r, action, c);
    ecritures.publier(c.idm);
  });
  // Set whenever this line is reached, because an exception in the lambda leaves the function
  // before it.
  return *reponse;
}

// Runs inside the transaction of publieeEEC. A branch either returns its own answer or falls
// through to the plain success at the end.
ReponseHttp ecritureEEC(ConnexionSqlite& b, const RequeteHttp& r, const QString& action,
                        const ContexteEpargne& c) {
  const QString operations = QString::fromLatin1(epargneSql::kOperations);
  if (action == QLatin1String("add_membre")) {
    epargneSql::inserer(b, QString::fromLatin1(epargneSql::kMembres), ligneEEC(r));
  } else if (action == QLatin1String("update_membre") || action == QLatin1String("delete_membre")) {
    // Deleting a member keeps the row and only sets its status to "1". An update writes the fields
    // sent except idm, id_suc and iu, so a row's identity cannot change.
    const Row valeurs = action == QLatin1String("delete_membre")
                            ? Row{{QStringLiteral("status"), QStringLiteral("1")}}
                            : ligneEEC(r, {"idm", "id_suc", "iu"});
    // Matching idm as well as iu keeps one firm from changing another's member. The answer does
    // not depend on how many rows matched.
    b.update(QString::fromLatin1(epargneSql::kMembres), valeurs, QStringLiteral("iu = ? AND idm = ?"),
             {r.valeur(QStringLiteral("iu")), c.idm});
  } else if (action == QLatin1String("add_carte")) {
    // These three fields describe the sale of the card, not the card; they are read again below
    // for the sale's row.
    const Row carte = ligneEEC(r, {"prix_carte", "devise_carte", "membre"});
    const double prix = r.valeur(QStringLiteral("prix_carte")).toDouble();
    transactionEEC(b, [&] {
      epargneSql::inserer(b, QString::fromLatin1(epargneSql::kCartes), carte);
      // An absent or unreadable price converts to 0. The return leaves only the lambda, so the
      // card is committed without a sale row.
      if (prix <= 0) return;
      Row vente = carte;
      // The sale starts as a copy of the card, so it shares the firm, the branch and the other
      // fields sent, less these four that belong to the card alone.
      for (const char* cle : {"numero", "mois", "annee", "status_retrait"}) vente.remove(QLatin1String(cle));
      // The sale's iu is derived from the card's: card "C12" gives sale "C12V", and iu_carte links
      // it back to "C12".
      vente.insert(QStringLiteral("iu"), carte.value(QStringLiteral("iu")).toString() + QStringLiteral("V"));
      vente.insert(QStringLiteral("iu_carte"), carte.value(QStringLiteral("iu")));
      vente.insert(QStringLiteral("montant"), prix);
      vente.insert(QStringLiteral("devise"), r.valeur(QStringLiteral("devise_carte")));
      vente.insert(QStringLiteral("nombre_case"), 0);
      vente.insert(QStringLiteral("membre"), r.valeur(QStringLiteral("membre")));
      vente.insert(QStringLiteral("operation"), QStringLiteral("carte"));
      epargneSql::inserer(b, operations, vente);
    });
  } else if (action == QLatin1String("add_depot")) {
    // The card's boxes, by the rule the devices and the push hold.
    const Row depot = ligneEEC(r, {"premier"});
    // kCasesCarte must name a rule that parNom knows, since the result is dereferenced at once.
    const plafonds::Plafond& cases = *plafonds::parNom(QString::fromLatin1(plafonds::kCasesCarte));
    std::optional<ReponseHttp> non;
    transactionEEC(b, [&] {
      // The limit is checked in the transaction that writes the deposit, and a refusal means
      // ecrireDepot is not called.
      non = plafonds_essai::refusEnLigne(b, c.idm,
                                         plafonds::demandes(cases, {QJsonObject::fromVariantMap(depot)}),
                                         QString(), r.valeur(QStringLiteral("nom_user")));
      if (!non)
        epargneSql::ecrireDepot(b, depot, r.valeur(QStringLiteral("premier")) == QLatin1String("oui"));
    });
    // Returned out here because a return inside the lambda would end only the lambda.
    if (non) return *non;
  } else if (action == QLatin1String("add_retrait")) {
    // A card another device is paying out, or paid out, is refused; this pay-out is kept as the card's.
    const Row retrait = ligneEEC(r, {"poste"});
    QString non;
    transactionEEC(b, [&] {
      // The claim on the card and the pay-out are made in one transaction, so an error in
      // ecrireRetrait takes the claim back too. An empty text means the claim was granted;
      // otherwise the text is the reason given to the device.
      non = une_fois_essai::tenirEnLigne(b, QString::fromLatin1(epargneSql::kOperations), c.idm,
                                         QJsonObject::fromVariantMap(retrait),
                                         r.valeur(QStringLiteral("poste")), {});
      if (non.isEmpty()) epargneSql::ecrireRetrait(b, retrait);
    });
    if (!non.isEmpty()) return reponseEssai::refus(non);
  } else if (action == QLatin1String("delete_operation")) {
    transactionEEC(b, [&] { epargneSql::supprimerOperation(b, c.idm, r.valeur(QStringLiteral("iu"))); });
  } else if (action == QLatin1String("sync_import")) {
    // The three lists are imported in one transaction: an error in the operations also takes back
    // the members and cards of the same lot.
    LotEpargne lot;
    lot.membres = lignesJsonEEC(r.valeur(QStringLiteral("membres")));
    lot.cartes = lignesJsonEEC(r.valeur(QStringLiteral("cartes")));
    lot.operations = lignesJsonEEC(r.valeur(QStringLiteral("operations")));
    int n = 0;
    transactionEEC(b, [&] { n = epargneSql::importer(b, c.idm, lot); });
    return ReponseHttp::json(
        QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("count"), n}});
  } else {
    // The reads were tried before the writes, so an action that arrives here matches neither
    // group.
    return reponseEssai::refus(QStringLiteral("Action inconnue"));
  }
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}});
}

// Every action enters here. The reads are tried in turn, and an action that is none of them is
// handed to publieeEEC as a write.
ReponseHttp lectureEEC(ConnexionSqlite& b, const RequeteHttp& r, const QString& action,
                       const ContexteEpargne& c) {
  // Held in an optional so that it can be ended before the function does: it must cover the reads
  // but be gone when a write begins.
  std::optional<lignes_poussees_essai::DevantLesTables> poussees;
  poussees.emplace(
      b, QStringList{QString::fromLatin1(epargneSql::kMembres), QString::fromLatin1(epargneSql::kCartes),
                     QString::fromLatin1(epargneSql::kOperations)});
  const QString debut = r.valeur(QStringLiteral("date_debut")), fin = r.valeur(QStringLiteral("date_fin"));
  if (action == QLatin1String("get_membres"))
    return succesEEC(tableauEEC(epargneSql::membres(b, c, r.valeur(QStringLiteral("q")))));
  if (action == QLatin1String("get_cartes")) {
    // Only "oui" asks for the active cards; with another value the member's cards of status '0'
    // are listed, latest first, with id settling equal dates.
    if (r.valeur(QStringLiteral("only_active")) == QLatin1String("oui"))
      return succesEEC(tableauEEC(epargneSql::cartesActives(b, c, r.valeur(QStringLiteral("iu_membre")))));
    return succesEEC(tableauEEC(
        b.rawQuery(QStringLiteral("SELECT * FROM cartes_membres WHERE idm = ? AND id_suc = ? AND "
                                  "iu_membre = ? AND status = '0' ORDER BY date_operation DESC, id DESC"),
                   {c.idm, c.idSuc, r.valeur(QStringLiteral("iu_membre"))})));
  }
  // The count is a yes or no, 1 or 0, not the number of deposits.
  if (action == QLatin1String("has_depot"))
    return succesEEC(QJsonObject{
        {QStringLiteral("count"), epargneSql::aDepot(b, c, r.valeur(QStringLiteral("iu_carte"))) ? 1 : 0}});
  if (action == QLatin1String("get_solde_carte"))
    return succesEEC(
        QJsonObject::fromVariantMap(epargneSql::sommesCarte(b, c, r.valeur(QStringLiteral("iu_carte")))));
  if (action == QLatin1String("get_operations_carte"))
    return succesEEC(tableauEEC(epargneSql::operationsCarte(b, c, r.valeur(QStringLiteral("iu_carte")))));
  if (action == QLatin1String("get_operations_periode"))
    return succesEEC(tableauEEC(epargneSql::operationsPeriode(
        b, c, debut, fin, r.valeur(QStringLiteral("user")), r.valeur(QStringLiteral("operation")))));
  if (action == QLatin1String("get_cartes_archivees"))
    return succesEEC(
        tableauEEC(epargneSql::cartesArchivees(b, c, debut, fin, r.valeur(QStringLiteral("q")))));
  if (action == QLatin1String("get_stats"))
    return succesEEC(QJsonObject::fromVariantMap(epargneSql::stats(b, c)));
  if (action == QLatin1String("get_users")) {
    QJsonArray a;
    // Each name is wrapped in an object, so this list has the same shape as the lists of rows.
    for (const QString& u : epargneSql::users(b, c)) a.append(QJsonObject{{QStringLiteral("user"), u}});
    return succesEEC(a);
  }
  // Totals come one per currency: expenses of 10 and 5 in USD and 2000 in CDF give two rows, 15
  // and 2000. date() drops the time, so an expense at 18:30 on the last day is still within the
  // period, and a null status counts as '0'.
  if (action == QLatin1String("get_depenses_periode")) {
    // The branch's expenses whichever device or route wrote them.
    return succesEEC(tableauEEC(b.rawQuery(
        QStringLiteral(
            "SELECT devise, TOTAL(montant) AS total FROM \"%1\" WHERE idm = ? AND id_suc = ? "
            "AND COALESCE(status, '0') = '0' AND date(date_operation) BETWEEN ? AND ? GROUP BY devise "
            "ORDER BY devise")
            .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("depenses_essai"))),
        {c.idm, c.idSuc, debut, fin})));
  }
  if (action == QLatin1String("sync_export")) {
    const LotEpargne lot = epargneSql::lignesPeriode(b, c, debut, fin);
    return succesEEC(QJsonObject{{QStringLiteral("membres"), tableauEEC(lot.membres)},
                                 {QStringLiteral("cartes"), tableauEEC(lot.cartes)},
                                 {QStringLiteral("operations"), tableauEEC(lot.operations)}});
  }
  // Must come before the write: EcrituresDuPoste works on the same three tables, and the reading
  // view may not still be in place over them.
  poussees.reset();
  return publieeEEC(b, r, action, c);
}

ReponseHttp epargneCartesEEC(ServeurEssai& serveur, const RequeteHttp& r) {
  // The values follow the order of the fields of ContexteEpargne. All four are texts, so swapping
  // two would compile and silently filter on the wrong one.
  const ContexteEpargne c{r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("id_suc")),
                          r.valeur(QStringLiteral("user_filtre")), r.valeur(QStringLiteral("user_ops"))};
  if (c.idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Paramètre idm manquant"));
  const QString action = r.valeur(QStringLiteral("action"));
  return serveur.avecBase([&](ConnexionSqlite& b) {
    try {
      return lectureEEC(b, r, action, c);
    } catch (const auto_sync_essai::RefusJuge&) {
      // Caught ahead of the general handler so that this refusal leaves the route as it is, not
      // turned into a plain refusal text.
      throw;
    } catch (const std::exception& e) {
      // Other errors become a refusal carrying their text. For a write, transactionEEC has already
      // rolled back by then.
      return reponseEssai::refus(texteErreur(e));
    }
  });
}
}  // namespace

void enregistrerEpargneCartes(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    // The migration comes first because the indexes and the added column below need their tables
    // to exist.
    MigrationV5().upgrade(b, PreferencesStore::instance());
    // The devices' indexes of the operations, as their schema makes them.
    creerIndexSchema(b, {"idx_oec_epargne", "operations_epargne_carte",
                         "idm, id_suc, status, devise, operation, montant, user"});
    creerIndexSchema(
        b, {epargneSql::kIndexHistorique, "operations_epargne_carte", epargneSql::kColonnesIndexHistorique});
    for (const char* t : {epargneSql::kMembres, epargneSql::kCartes, epargneSql::kOperations}) {
      // SQLite has no "add column if absent", so a table that already has etat raises an error,
      // which is passed over. The try sits inside the loop so that one such table does not keep
      // the next from getting its column.
      try {
        // Rows held by the server are never "to send"; the device's statements still write the column.
        b.execute(QStringLiteral("ALTER TABLE ") + QString::fromLatin1(t) +
                  QStringLiteral(" ADD COLUMN etat TEXT NOT NULL DEFAULT 'oui'"));
      } catch (const ErreurMeruva&) {
      }
    }
  });
  // The handler keeps a reference to serveur, and each request borrows the database through
  // avecBase.
  serveur.endpoint(QStringLiteral("/meruva/mob/api_epargne_carte_mobile.php"),
                   [&serveur](const RequeteHttp& r) { return epargneCartesEEC(serveur, r); });
}
