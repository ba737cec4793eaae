// api_taxes_mobile.php: the three tax registers and the payments: what the routes write under a key is
// a pushed row, and the reads give the pushed rows beside the stand-in's older own ones.
#include "serveur_essai/endpoint_taxes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

#include "core/connexion_sqlite.h"
#include "core/serveur_http.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// One register. `colonnes` is read in two ways: spliced whole into CREATE TABLE, and cut at its
// commas by colonnesTX to get bare names. Each piece must therefore start with the column's name,
// and a type holding a comma, such as DECIMAL(10,2), would break the cut.
struct TableTX {
  // Without the "essai_" prefix, which lusTX, enregistrerTX and the table creation add.
  const char* nom;
  const char* colonnes;  // besides id, idm, iu, status
  // The column that the "list_" actions sort by.
  const char* ordre;
};

// tableTX picks entries by position, so reordering them means changing its indexes too.
const TableTX kTablesTX[] = {
    {"services_taxes", "nom_service", "nom_service"},
    {"contribuables", "nom_contribuable, categorie, code_contribuable, telephone, adresse, id_suc",
     "nom_contribuable"},
    {"libelles_taxes", "libelle, iu_service_taxe, montant REAL DEFAULT 0, devise DEFAULT 'FC', id_suc",
     "libelle"},
};

// The default `data` is undefined rather than null, so an answer without data has no "data" key at
// all; an empty message is left out likewise.
ReponseHttp repondreTX(bool ok, const QJsonValue& data = QJsonValue::Undefined, const QString& message = {}) {
  QJsonObject o{{QStringLiteral("status"), ok ? QStringLiteral("success") : QStringLiteral("error")}};
  if (!data.isUndefined()) o.insert(QStringLiteral("data"), data);
  if (!message.isEmpty()) o.insert(QStringLiteral("message"), message);
  return ReponseHttp::json(o);
}

// What a read takes for the register or the payments: the stand-in's rows and those the devices pushed.
QString lusTX(ConnexionSqlite& b, const char* table) {
  // The returned text is spliced into SQL after FROM or JOIN, so it has to work as a table source
  // that can take an alias.
  return lignes_poussees_essai::enLigne(b, QStringLiteral("essai_") + QLatin1String(table));
}

// Column names become the JSON keys, so the aliases in the queries below are part of the answer's
// format. No rows gives an empty array.
QJsonArray lignesTX(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(QJsonObject::fromVariantMap(r));
  return a;
}

// The register an action addresses, by the word that ends it.
const TableTX* tableTX(const QString& action) {
  // "list_contribuables" gives "contribuables" and "save_contribuable" gives "contribuable";
  // testing only the start of the word covers singular and plural. An unknown word gives null,
  // which the caller must check.
  const QString mot = action.section(u'_', -1);
  if (mot.startsWith(QLatin1String("service"))) return &kTablesTX[0];
  if (mot.startsWith(QLatin1String("contribuable"))) return &kTablesTX[1];
  if (mot.startsWith(QLatin1String("libelle"))) return &kTablesTX[2];
  return nullptr;
}

// "montant REAL DEFAULT 0" yields "montant". The status is left out on purpose of the list: a
// plain save then leaves it to ecrireTX, and a batch adds it itself.
QStringList colonnesTX(const TableTX& t) {
  QStringList c{QStringLiteral("idm"), QStringLiteral("iu")};
  for (const QString& morceau : QString::fromLatin1(t.colonnes).split(u','))
    c << morceau.trimmed().section(u' ', 0, 0);
  return c;
}

// A row of `propre` under its iu, a pushed row which every device's next reception carries; an older
// device that sends none gets a new row under a drawn key.
void ecrireTX(ConnexionSqlite& b, const QString& propre, const QStringList& cols,
              const QVariantList& valeurs) {
  // Names and values are paired by position; value(i) gives an invalid variant, not an error, when
  // the values run short.
  QVariantMap ligne;
  for (qsizetype i = 0; i < cols.size(); ++i) ligne.insert(cols[i], valeurs.value(i));
  const QString iu = ligne.value(QStringLiteral("iu")).toString();
  // When the client sent no iu, `cle` differs from `iu`, which the status test below uses to
  // recognise a new row without looking it up.
  const QString cle = lignes_poussees_essai::cleOuTiree(iu, QStringLiteral("TX"));
  // The key goes back into the row before it is stored, so that the row's own iu agrees with the
  // key it is filed under.
  ligne.insert(QStringLiteral("iu"), cle);
  // A new row is live; a known iu keeps its status unless the row names one.
  if (!ligne.contains(QStringLiteral("status")) &&
      (cle != iu || !lignes_poussees_essai::existe(b, propre, cle)))
    ligne.insert(QStringLiteral("status"), QStringLiteral("0"));
  // idm and id_suc are passed apart from the row as well. Services have no id_suc column, so for
  // them the branch is an empty string.
  lignes_poussees_essai::enregistrer(b, propre, ligne.value(QStringLiteral("idm")).toString(),
                                     ligne.value(QStringLiteral("id_suc")).toString(), ligne);
}

void enregistrerTX(ConnexionSqlite& b, const TableTX& t, const QStringList& cols,
                   const QVariantList& valeurs) {
  // A known iu keeps its row (and its status): the save renames as it creates.
  ecrireTX(b, QStringLiteral("essai_") + QLatin1String(t.nom), cols, valeurs);
}

// The rows of `propre` with that iu take status 1, as a push would change them.
void supprimerTX(ConnexionSqlite& b, const QString& propre, const QString& iu, const QString& idm) {
  // Nothing is erased: the lists, totals and receipts ask for status '0', so the row simply drops
  // out of them. Both iu and idm must match, because an iu is unique only within a firm. The
  // callers answer success whether or not a row matched.
  lignes_poussees_essai::changerEnLigne(b, propre, QStringLiteral("iu = ? AND idm = ?"), {iu, idm},
                                        {{QStringLiteral("status"), QStringLiteral("1")}});
}

// The payment's fields as the client sends them, in its order.
const char* const kOperationTX[] = {"date_operation",
                                    "heure",
                                    "libelle_taxes",
                                    "iu_libelle_taxes",
                                    "iu_service_taxes",
                                    "nom_service",
                                    "idm",
                                    "id_suc",
                                    "montant",
                                    "devise",
                                    "user",
                                    "nom_user",
                                    "mode_paiement",
                                    "iu",
                                    "code_contribuable",
                                    "nom_contribuable",
                                    "tel_contribuable",
                                    "status"};

// One payment, stored again under the same iu when the client retries it.
ReponseHttp operationTX(ConnexionSqlite& b, const RequeteHttp& r, const QString& action, const QString& idm) {
  const QString iu = r.valeur(QStringLiteral("iu"));
  // Checked for both saving and receipts: a payment, unlike a register row, gets no drawn key when
  // its iu is missing.
  if (idm.isEmpty() || iu.isEmpty())
    return repondreTX(false, QJsonValue::Undefined, QStringLiteral("Données invalides"));
  if (action == QLatin1String("save_operation")) {
    QStringList cols;
    QVariantList valeurs;
    // The list includes status, so ecrireTX finds it present and adds no default: a payment sent
    // with a status other than 0 is stored but not read back.
    for (const char* c : kOperationTX) {
      const QString nom = QString::fromLatin1(c);
      cols << nom;
      valeurs << (nom == QLatin1String("montant") ? QVariant(r.valeur(nom).toDouble())
                                                  : QVariant(r.valeur(nom)));
    }
    ecrireTX(b, QStringLiteral("essai_operations_paiement_taxes"), cols, valeurs);
    return repondreTX(true);
  }
  // The service's name is looked up in the register at reading time, so a renamed service shows
  // its new name on old receipts. The lookup does not test the service's status, so a cancelled
  // service still gives its name. The alias service_lu keeps it apart from the nom_service already
  // in o.*.
  const Rows trouves = b.rawQuery(
      QStringLiteral(
          "SELECT o.*, (SELECT s.nom_service FROM %1 s WHERE s.iu = o.iu_service_taxes AND s.idm = "
          "o.idm LIMIT 1) AS service_lu FROM %2 o WHERE o.iu=? AND o.idm=? AND o.status='0' LIMIT 1")
          .arg(lusTX(b, "services_taxes"), lusTX(b, "operations_paiement_taxes")),
      {iu, idm});
  if (trouves.isEmpty()) return repondreTX(false, QJsonValue::Undefined, QStringLiteral("Reçu introuvable"));
  Row recu = trouves.first();
  // Replaces the name stored with the payment by the one just read, even when that is null because
  // the service is unknown.
  recu.insert(QStringLiteral("nom_service"), recu.take(QStringLiteral("service_lu")));
  // The row number is internal; clients know a payment by its iu.
  recu.remove(QStringLiteral("id"));
  return repondreTX(true, QJsonObject::fromVariantMap(recu));
}

// The tax home's reads and its cancellation, over the stand-in's payments; nothing for another
// action.
std::optional<ReponseHttp> tableauTX(ConnexionSqlite& b, const RequeteHttp& r, const QString& action,
                                     const QString& idm) {
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  const QString du = r.valeur(QStringLiteral("date_from")), au = r.valeur(QStringLiteral("date_to"));
  // Live payments of the firm in the period and, when one is given, the branch.
  const auto periode = [&](QVariantList& args, bool dates = true) {
    // Builds the condition and appends to `args` in the order of its question marks: idm, then the
    // two dates, then the branch. A caller that adds its own condition must put it after this text
    // and its values after these. The table must carry the alias o.
    QString w = QStringLiteral(" WHERE o.idm=? AND o.status='0'");
    args << idm;
    if (dates) {
      // Both ends are included. The dates compare as text, which follows the calendar for the
      // year-month-day form. Empty dates do not lift the limit: they match only payments whose
      // date is empty.
      w += QStringLiteral(" AND o.date_operation BETWEEN ? AND ?");
      args << du << au;
    }
    if (!suc.isEmpty()) {
      w += QStringLiteral(" AND o.id_suc=?");
      args << suc;
    }
    return w;
  };
  const QString depuis =
      QStringLiteral(" FROM ") + lusTX(b, "operations_paiement_taxes") + QStringLiteral(" o");
  const auto totaux = [&](const QString& extra, QVariantList args) {
    // One line per currency, so amounts in different currencies are not added together.
    return lignesTX(b.rawQuery(QStringLiteral("SELECT o.devise AS devise, SUM(o.montant) AS total") + extra +
                                   depuis + periode(args) + QStringLiteral(" GROUP BY o.devise"),
                               args));
  };
  const auto stats = [&] {
    // The counts cover the whole firm: neither the period nor the branch applies, only idm and
    // live status.
    QJsonObject o;
    for (const auto& [cle, table] :
         {std::pair{"nb_services", "services_taxes"}, std::pair{"nb_libelles", "libelles_taxes"},
          std::pair{"nb_contribuables", "contribuables"}})
      o.insert(QLatin1String(cle), b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ") + lusTX(b, table) +
                                                  QStringLiteral(" WHERE idm=? AND status='0'"),
                                              {idm})
                                       .value(0)
                                       .value(QStringLiteral("n"))
                                       .toInt());
    return o;
  };
  if (action == QLatin1String("totaux_periode")) {
    const QString filtre = r.valeur(QStringLiteral("user_filter"));
    QVariantList args;
    QString w = periode(args);
    // An exact match on either the account or the name, unlike "rapport_user", which accepts a
    // part of them. The values are added after those of `periode`, as the condition is.
    if (!filtre.isEmpty()) {
      w += QStringLiteral(" AND (o.user=? OR o.nom_user=?)");
      args << filtre << filtre;
    }
    return repondreTX(
        true, lignesTX(b.rawQuery(QStringLiteral("SELECT o.devise AS devise, SUM(o.montant) AS total") +
                                      depuis + w + QStringLiteral(" GROUP BY o.devise"),
                                  args)));
  }
  if (action == QLatin1String("stats_taxes")) return repondreTX(true, stats());
  if (action == QLatin1String("refresh_dashboard")) {
    // Here totaux and stats sit at the top level of the answer, not under "data", so repondreTX
    // does not fit.
    QJsonObject o{{QStringLiteral("status"), QStringLiteral("success")},
                  {QStringLiteral("totaux"), totaux({}, {})},
                  {QStringLiteral("stats"), stats()}};
    return ReponseHttp::json(o);
  }
  if (action == QLatin1String("get_users")) {
    QJsonArray a;
    // Neither status nor period is tested, so someone whose payments were all cancelled is still
    // listed. The test user<>'' also drops null users, since a comparison with null is not true in
    // SQL.
    for (const Row& u :
         b.rawQuery(QStringLiteral("SELECT DISTINCT user FROM ") + lusTX(b, "operations_paiement_taxes") +
                        QStringLiteral(" WHERE idm=? AND user<>'' ORDER BY user"),
                    {idm}))
      a.append(QJsonObject{{QStringLiteral("email"), u.value(QStringLiteral("user")).toString()}});
    return repondreTX(true, a);
  }
  if (action == QLatin1String("totaux_par_service")) {
    // The left join keeps payments whose service is not in the register; their nom_service is
    // null. It matches on idm too, as two firms may share an iu. A service paid in two currencies
    // gives two lines, and the sort compares the bare totals without converting them.
    QVariantList args;
    const QString w = periode(args);
    return repondreTX(
        true,
        lignesTX(b.rawQuery(QStringLiteral("SELECT s.nom_service AS nom_service, o.devise AS devise, "
                                           "SUM(o.montant) AS total") +
                                depuis + QStringLiteral(" LEFT JOIN ") + lusTX(b, "services_taxes") +
                                QStringLiteral(" s ON s.iu = o.iu_service_taxes AND s.idm = o.idm") + w +
                                QStringLiteral(" GROUP BY o.iu_service_taxes, o.devise ORDER BY total DESC"),
                            args)));
  }
  if (action == QLatin1String("tendance_mensuelle")) {
    QVariantList args;
    // Called without dates, so the trend covers all the months on record, still limited to the
    // branch when one is given. The first seven characters make the month: "2024-03-15" gives
    // "2024-03".
    const QString w = periode(args, false);
    return repondreTX(
        true, lignesTX(b.rawQuery(QStringLiteral("SELECT substr(o.date_operation, 1, 7) AS mois, "
                                                 "o.devise AS devise, SUM(o.montant) AS total") +
                                      depuis + w + QStringLiteral(" GROUP BY mois, o.devise ORDER BY mois"),
                                  args)));
  }
  if (action == QLatin1String("list_operations")) {
    QVariantList args;
    // The condition is built in its own statement, so `args` is complete before the query uses it.
    // The same holds for the other queries that take `w`.
    const QString w = periode(args);
    return repondreTX(true,
                      lignesTX(b.rawQuery(QStringLiteral("SELECT o.*") + depuis + w +
                                              QStringLiteral(" ORDER BY o.date_operation DESC, o.heure DESC"),
                                          args)));
  }
  if (action == QLatin1String("rapport_user")) {
    const QString filtre = r.valeur(QStringLiteral("user_filter"));
    // The condition is written out rather than taken from `periode`, so this report covers all
    // branches even when id_suc is sent.
    QVariantList args{idm, du, au};
    QString w = QStringLiteral(" WHERE o.idm=? AND o.status='0' AND o.date_operation BETWEEN ? AND ?");
    if (!filtre.isEmpty()) {
      w += QStringLiteral(" AND (o.user LIKE ? OR o.nom_user LIKE ?)");
      // A part is enough: "12" finds "0125". LIKE ignores case for ASCII letters, and a % or _
      // typed in the filter acts as a wildcard.
      args << QLatin1Char('%') + filtre + QLatin1Char('%') << QLatin1Char('%') + filtre + QLatin1Char('%');
    }
    // Both queries share the same condition and values, so the totals cover exactly the payments
    // listed in details.
    QJsonObject o{
        {QStringLiteral("status"), QStringLiteral("success")},
        {QStringLiteral("totaux"),
         lignesTX(b.rawQuery(QStringLiteral("SELECT o.devise AS devise, COUNT(*) AS nb, SUM(o.montant) AS "
                                            "total") +
                                 depuis + w + QStringLiteral(" GROUP BY o.devise"),
                             args))},
        {QStringLiteral("details"),
         lignesTX(b.rawQuery(QStringLiteral("SELECT o.*") + depuis + w +
                                 QStringLiteral(" ORDER BY o.date_operation DESC, o.heure DESC"),
                             args))}};
    return ReponseHttp::json(o);
  }
  if (action == QLatin1String("delete_operation")) {
    supprimerTX(b, QStringLiteral("essai_operations_paiement_taxes"), r.valeur(QStringLiteral("iu")), idm);
    return repondreTX(true);
  }
  // Tells taxesTX to go on with the registers; an answer, even an empty one, ends the request.
  return std::nullopt;
}

ReponseHttp taxesTX(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  // The fixed actions must be tried before tableTX, which looks only at the last word:
  // "totaux_par_service" would otherwise be taken for the register of services and end as an
  // unknown action.
  if (action == QLatin1String("save_operation") || action == QLatin1String("get_recu"))
    return operationTX(b, r, action, idm);
  if (auto rep = tableauTX(b, r, action, idm)) return *rep;
  if (action == QLatin1String("search_contribuable")) {
    // An empty search gives "%%", which matches any text, so it returns all the firm's live
    // taxpayers that have a name, code or telephone.
    const QString motif = QLatin1Char('%') + r.valeur(QStringLiteral("q")) + QLatin1Char('%');
    return repondreTX(
        true,
        lignesTX(b.rawQuery(QStringLiteral("SELECT nom_contribuable, code_contribuable, telephone FROM %1 "
                                           "WHERE idm=? AND status='0' AND (nom_contribuable LIKE ? OR "
                                           "code_contribuable LIKE ? OR telephone LIKE ?) ORDER BY "
                                           "nom_contribuable")
                                .arg(lusTX(b, "contribuables")),
                            {idm, motif, motif, motif})));
  }
  const TableTX* t = tableTX(action);
  // A missing idm gets the same message as an unknown action.
  if (!t || idm.isEmpty()) return repondreTX(false, QJsonValue::Undefined, QStringLiteral("Action inconnue"));
  const QString table = QStringLiteral("essai_") + QLatin1String(t->nom);
  if (action.startsWith(QLatin1String("list_"))) {
    QVariantList args{idm};
    QString suc;
    if (!r.valeur(QStringLiteral("id_suc")).isEmpty()) {
      suc = QStringLiteral(" AND id_suc=?");
      args << r.valeur(QStringLiteral("id_suc"));
    }
    // SQL cannot bind a table or column name, so these are spliced in; they come from kTablesTX,
    // not from the request.
    return repondreTX(true, lignesTX(b.rawQuery(QStringLiteral("SELECT * FROM ") + lusTX(b, t->nom) +
                                                    QStringLiteral(" WHERE idm=? AND status='0'") + suc +
                                                    QStringLiteral(" ORDER BY ") + QLatin1String(t->ordre),
                                                args)));
  }
  if (action.startsWith(QLatin1String("delete_"))) {
    supprimerTX(b, table, r.valeur(QStringLiteral("iu")), idm);
    return repondreTX(true);
  }
  const QStringList cols = colonnesTX(*t);
  if (action.startsWith(QLatin1String("save_"))) {
    // Checked only while the option set by setCodesUniques is on, and only for single saves, not
    // batches. The iu<>? test lets a taxpayer be saved again with its own code: if A holds C1,
    // saving A passes and saving B with C1 is refused. A cancelled holder no longer blocks its
    // code.
    if (action == QLatin1String("save_contribuable") &&
        !b.rawQuery(QStringLiteral("SELECT valeur FROM essai_taxes_options WHERE cle='codes_uniques' AND "
                                   "valeur='1'"))
             .isEmpty() &&
        !b.rawQuery(QStringLiteral("SELECT 1 FROM ") + lusTX(b, "contribuables") +
                        QStringLiteral(" WHERE code_contribuable=? AND idm=? AND status='0' AND iu<>?"),
                    {r.valeur(QStringLiteral("code_contribuable")), idm, r.valeur(QStringLiteral("iu"))})
             .isEmpty())
      return repondreTX(false, QJsonValue::Undefined, QStringLiteral("Ce code contribuable existe déjà"));
    QVariantList valeurs;
    // Values follow the order of cols, since ecrireTX pairs the two by position.
    for (const QString& c : cols) valeurs << r.valeur(c);
    enregistrerTX(b, *t, cols, valeurs);
    return repondreTX(true);
  }
  if (action.startsWith(QLatin1String("sync_batch_"))) {
    // The rest of the action names the parameter that holds the rows: "sync_batch_libelles" reads
    // a JSON array from "libelles".
    const QString champ = action.mid(int(qstrlen("sync_batch_")));
    const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(champ).toUtf8());
    // Text that is not valid JSON, or not an array, is refused before any row is written. An empty
    // array is accepted and writes nothing.
    if (!doc.isArray()) return repondreTX(false, QJsonValue::Undefined, QStringLiteral("Données invalides"));
    for (const QJsonValue& v : doc.array()) {
      const QJsonObject o = v.toObject();
      // Batches carry the status, so a row cancelled on the device, with status 1, arrives
      // cancelled.
      QStringList avecStatut = cols;
      avecStatut << QStringLiteral("status");
      QVariantList valeurs;
      // The request's idm replaces the one in the element, so all rows of a batch land under a
      // single firm.
      for (const QString& c : avecStatut)
        valeurs << (c == QLatin1String("idm") ? QVariant(idm) : o.value(c).toVariant());
      enregistrerTX(b, *t, avecStatut, valeurs);
    }
    return repondreTX(true);
  }
  // Reached when the last word names a register but the action starts with none of the known
  // prefixes.
  return repondreTX(false, QJsonValue::Undefined, QStringLiteral("Action inconnue"));
}
}  // namespace

namespace taxes_essai {
// The option is read at each save, so it takes effect at once, and it stays in the base until
// changed. enregistrerTaxes must have run first, as it creates the table. Replacing works because
// cle is the primary key.
void setCodesUniques(ServeurEssai& serveur, bool oui) {
  serveur.avecBase([oui](ConnexionSqlite& b) {
    b.rawUpdate(QStringLiteral("INSERT OR REPLACE INTO essai_taxes_options (cle, valeur) VALUES "
                               "('codes_uniques', ?)"),
                {oui ? QStringLiteral("1") : QStringLiteral("0")});
  });
}
}  // namespace taxes_essai

void enregistrerTaxes(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    for (const TableTX& t : kTablesTX) {
      const QString nom = QStringLiteral("essai_") + QLatin1String(t.nom);
      // The register's columns are spliced between the common ones and the UNIQUE clause. That
      // clause lets two firms use the same iu. An existing table is left as it is, so a column
      // added to kTablesTX does not reach it.
      b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + nom +
                QStringLiteral(" (id INTEGER PRIMARY KEY AUTOINCREMENT, idm, iu, status DEFAULT '0', ") +
                QLatin1String(t.colonnes) + QStringLiteral(", UNIQUE(iu, idm))"));
    }
    // Created empty: as long as no row says '1', duplicate codes are accepted.
    b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS essai_taxes_options (cle PRIMARY KEY, valeur)"));
    // Its columns, besides id, are the names in kOperationTX, so a payment field has to be added
    // in both places.
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS essai_operations_paiement_taxes (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "date_operation, heure, libelle_taxes, iu_libelle_taxes, iu_service_taxes, nom_service, idm, id_suc, "
        "montant REAL DEFAULT 0, devise DEFAULT 'FC', user, nom_user, mode_paiement, iu, code_contribuable, "
        "nom_contribuable, tel_contribuable, status DEFAULT '0', UNIQUE(iu, idm))"));
  });
  // The whole request runs inside one avecBase call, so the handlers receive the connection and do
  // not open the base again themselves.
  serveur.endpoint(QStringLiteral("/meruva/mob/api_taxes_mobile.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return taxesTX(b, r); });
  });
}
