// api_personnel.php (besides upload_photo), sync_travailleurs.php and recuperer_travailleurs.php over
// the firm's pushed workers and personnel expenses.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/serveur_http.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// Only these keys of a received object reach the SQL text in ecrireEP, which joins column names
// into the statement. Any other key, `id` included, is ignored.
const char* const kColonnesEP[] = {"nom",       "civilite", "date_naissance", "etat_civil", "fonction",
                                   "telephone", "email",    "adresse",        "salaire",    "date_entree",
                                   "iu",        "prime",    "devise",         "photo",      "idm",
                                   "status",    "etat",     "id_suc"};

// Leaves out an undefined `data` or an empty `message`, whereas an empty array still goes out as
// `data`. Success and refusal take the same JSON path, so a caller tells them apart by `status` in
// the body.
ReponseHttp repondreEP(bool ok, const QJsonValue& data = QJsonValue::Undefined, const QString& message = {}) {
  QJsonObject o{{QStringLiteral("status"), ok ? QStringLiteral("success") : QStringLiteral("error")}};
  if (!data.isUndefined()) o.insert(QStringLiteral("data"), data);
  if (!message.isEmpty()) o.insert(QStringLiteral("message"), message);
  return ReponseHttp::json(o);
}

// The worker rows as the server gives them: the photo's address beside its name, and the advances.
QJsonArray lignesEP(const Rows& rows, const QString& adresse) {
  QJsonArray a;
  for (Row r : rows) {
    const QString photo = r.value(QStringLiteral("photo")).toString();
    // Stays empty for no photo, for the column's default `no` and for a value holding a slash,
    // which is not a bare file name. A photo `trav_12.jpg` gives the server's address followed by
    // `/meruva/images_travailleurs/trav_12.jpg`.
    r.insert(QStringLiteral("photo_url"),
             photo.isEmpty() || photo == QLatin1String("no") || photo.contains(u'/')
                 ? QString()
                 : adresse + QStringLiteral("/meruva/images_travailleurs/") + photo);
    a.append(QJsonObject::fromVariantMap(r));
  }
  return a;
}

// False when a change names no column of the worker: there is nothing to write.
bool ecrireEP(ConnexionSqlite& b, const QJsonObject& o, const QString& idm, std::optional<qint64> id) {
  QStringList cols;
  QVariantList vals;
  for (const char* c : kColonnesEP) {
    const QString k = QString::fromLatin1(c);
    // The firm comes from the parameter, not from the object: on insert the column would otherwise
    // be listed twice, and on update the object could move the worker to another firm.
    if (k == QLatin1String("idm")) continue;
    // An absent key leaves its column alone on update and lets the table's default apply on
    // insert.
    if (!o.contains(k)) continue;
    cols << k;
    vals << o.value(k).toVariant();
  }
  if (id) {
    if (cols.isEmpty()) return false;
    QStringList sets;
    for (const QString& c : cols) sets << c + QStringLiteral("=?");
    // Bound after the column values because the WHERE markers come last. With `nom` and `salaire`
    // present the text is `SET nom=?,salaire=? WHERE id=? AND idm=?`, bound as nom, salaire, id,
    // idm. The true returned below says the statement ran, not that a row matched.
    vals << *id << idm;
    b.rawUpdate(QStringLiteral("UPDATE essai_travailleurs SET ") + sets.join(u',') +
                    QStringLiteral(" WHERE id=? AND idm=?"),
                vals);
    return true;
  }
  // Added before the markers are counted, so there is one `?` per column and the list is never
  // empty, even when the object held no known key.
  cols << QStringLiteral("idm");
  vals << idm;
  b.rawInsert(QStringLiteral("INSERT INTO essai_travailleurs (") + cols.join(u',') +
                  QStringLiteral(") VALUES (") + QStringList(cols.size(), QStringLiteral("?")).join(u',') +
                  QStringLiteral(")"),
              vals);
  return true;
}

// Does two things that must stay paired: returns the condition and appends its value to `args`.
// The caller has to place the text after all the markers already bound. Without an `id_suc` in the
// request both are left untouched and the read covers the whole firm. `colonne` is joined in as
// SQL text, so it must be a constant.
QString filtreSucEP(const RequeteHttp& r, QVariantList& args, const char* colonne = "id_suc") {
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  if (suc.isEmpty()) return {};
  args << suc;
  return QStringLiteral(" AND ") + QLatin1String(colonne) + QStringLiteral("=?");
}

ReponseHttp ecritureEP(ConnexionSqlite& b, const RequeteHttp& r);

ReponseHttp actionEP(ServeurEssai& s, ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (action == QLatin1String("add") || action == QLatin1String("update") ||
      action == QLatin1String("delete"))
    return ecritureEP(b, r);
  // The reads take the stand-in's workers and expenses and those the devices pushed.
  const QString travailleurs = lignes_poussees_essai::enLigne(b, QStringLiteral("essai_travailleurs"));
  const QString depenses = lignes_poussees_essai::enLigne(b, QStringLiteral("essai_depenses_personnel"));
  // Both actions give the same list, without the workers marked deleted (status '1').
  if (action == QLatin1String("get") || action == QLatin1String("sync")) {
    QVariantList args{idm};
    const QString suc = filtreSucEP(r, args);
    return repondreEP(true, lignesEP(b.rawQuery(QStringLiteral("SELECT * FROM ") + travailleurs +
                                                    QStringLiteral(" WHERE idm=? AND status='0'") + suc +
                                                    QStringLiteral(" ORDER BY id"),
                                                args),
                                     s.adresse()));
  }
  // Ten characters keep the day of a year-first date, and the queries cut `date_operation` the
  // same way. An expense of `2024-05-31 18:00` thus still falls within an end of `2024-05-31`;
  // compared whole, it would sort after it. With no end date, no dated expense matches.
  const QString debut = r.valeur(QStringLiteral("startDate")).left(10);
  const QString fin = r.valeur(QStringLiteral("endDate")).left(10);
  // Holds no marker, so it can follow the `id_suc` condition without shifting the bound values.
  const QString categories =
      QStringLiteral(" AND categorie IN('Primes','Avance sur Salaire','Salaires et Charges Sociales')");
  if (action == QLatin1String("get_payroll_data")) {
    QVariantList args{idm};
    const QString suc = filtreSucEP(r, args);
    QJsonArray data;
    for (const Row& t :
         b.rawQuery(QStringLiteral("SELECT nom, iu, salaire, prime FROM ") + travailleurs +
                        QStringLiteral(" WHERE idm=? AND status='0'") + suc + QStringLiteral(" ORDER BY id"),
                    args)) {
      // One sum per worker, matching the expense's `id_user` to the worker's `iu`, not to the
      // row's `id`. Expenses of 50 and 30 in the period give an `avance` of 80, and COALESCE gives
      // 0 when there are none. `id_suc` narrows the workers listed, not the expenses added up.
      const Rows a = b.rawQuery(QStringLiteral("SELECT COALESCE(SUM(montant),0) AS s FROM ") + depenses +
                                    QStringLiteral(" WHERE idm=? AND id_user=? AND status='0' AND "
                                                   "substr(date_operation,1,10) BETWEEN ? AND ?") +
                                    categories,
                                {idm, t.value(QStringLiteral("iu")), debut, fin});
      QJsonObject o = QJsonObject::fromVariantMap(t);
      o.insert(QStringLiteral("avance"), a.value(0).value(QStringLiteral("s")).toDouble());
      data.append(o);
    }
    return repondreEP(true, data);
  }
  if (action == QLatin1String("get_payment_history")) {
    // In the order of the markers: firm, start, end, then the value filtreSucEP appends. Here
    // `id_suc` is the expense's own column.
    QVariantList args{idm, debut, fin};
    const QString suc = filtreSucEP(r, args);
    QJsonArray data;
    for (const Row& d :
         b.rawQuery(QStringLiteral("SELECT date_operation, beneficiaire, motif, categorie, montant FROM ") +
                        depenses +
                        QStringLiteral(
                            " WHERE idm=? AND status='0' AND substr(date_operation,1,10) BETWEEN ? AND ?") +
                        suc + categories + QStringLiteral(" ORDER BY id"),
                    args))
      data.append(QJsonObject::fromVariantMap(d));
    return repondreEP(true, data);
  }
  return repondreEP(false, QJsonValue::Undefined, QStringLiteral("Action inconnue"));
}

// A worker written online by the screen is a pushed row, which every device's next reception carries.
ReponseHttp publieEP(ConnexionSqlite& b, const QString& idm, const std::function<ReponseHttp()>& ecrire) {
  return lignes_poussees_essai::publieeSiSucces(b, {QStringLiteral("essai_travailleurs")}, idm, ecrire);
}

// Deletion is handled first since it needs only `id` and `idm`; `add` and `update` also need a
// JSON object in `data`. Each write runs inside the callback given to publieEP, whose return value
// is the answer to the request.
ReponseHttp ecritureEP(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (action == QLatin1String("delete"))
    return publieEP(b, idm, [&] {
      // The row is kept and only marked: the reads of actionEP skip it, while receptionEP still
      // sends it with its status '1'.
      b.rawUpdate(QStringLiteral("UPDATE essai_travailleurs SET status='1' WHERE id=? AND idm=?"),
                  {r.valeur(QStringLiteral("id")).toLongLong(), idm});
      return repondreEP(true);
    });
  const QJsonDocument d = QJsonDocument::fromJson(r.valeur(QStringLiteral("data")).toUtf8());
  // Malformed text and a JSON array both stop here, before publieEP is entered.
  if (!d.isObject()) return repondreEP(false, QJsonValue::Undefined, QStringLiteral("Données invalides"));
  QJsonObject o = d.object();
  // The worker is the sender's firm's; only a request that names none is filed under the row's.
  const QString firme = idm.isEmpty() ? o.value(QStringLiteral("idm")).toString() : idm;
  return publieEP(b, firme, [&] {
    if (action == QLatin1String("add")) {
      // An older device sends no matricule: without one the worker could never be a pushed row.
      const QString iu =
          lignes_poussees_essai::cleOuTiree(o.value(QStringLiteral("iu")).toString(), QStringLiteral("TR"));
      // Put back into the object so that ecrireEP stores the very key the query below checks.
      o.insert(QStringLiteral("iu"), iu);
      // The firm's rows are all here (EcrituresDuPoste); another firm's are only in the pushed store.
      const Rows tenu = b.rawQuery(
          QStringLiteral("SELECT nom FROM essai_travailleurs WHERE iu=? AND idm=? UNION ALL SELECT NULL "
                         "FROM main.auto_sync_lignes WHERE tbl='travailleurs' AND iu=? AND idm IS NOT ?"),
          {iu, firme, iu, firme});
      // The same worker sent again after a lost answer is the one already kept.
      if (tenu.size() == 1 && !tenu.first().value(QStringLiteral("nom")).isNull() &&
          tenu.first().value(QStringLiteral("nom")).toString() == o.value(QStringLiteral("nom")).toString())
        return repondreEP(true);
      if (!tenu.isEmpty())
        return repondreEP(false, QJsonValue::Undefined, QStringLiteral("Matricule déjà utilisé"));
      // The result can be ignored: without an id ecrireEP inserts and returns true.
      ecrireEP(b, o, firme, std::nullopt);
    } else if (!ecrireEP(b, o, firme, r.valeur(QStringLiteral("id")).toLongLong())) {
      // Reached when an update holds no listed column besides `idm`, which ecrireEP skips.
      return repondreEP(false, QJsonValue::Undefined, QStringLiteral("Aucune donnée à modifier"));
    }
    return repondreEP(true);
  });
}

// The device's whole list, as every whole-table send (lignes_poussees_essai::recevoirTableEntiere).
ReponseHttp envoiEP(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QJsonDocument d = QJsonDocument::fromJson(r.valeur(QStringLiteral("travailleurs")).toUtf8());
  if (idm.isEmpty() || !d.isArray())
    return repondreEP(false, QJsonValue::Undefined, QStringLiteral("Données invalides"));
  const QJsonArray rejetees = lignes_poussees_essai::recevoirTableEntiere(
      b, QStringLiteral("travailleurs"), idm, r.valeur(QStringLiteral("id_suc")), d.array());
  // An empty `refus` makes the send a success, yet the rejected rows still go back under
  // `rejected`. An empty array passes the check above, as it is a valid list.
  if (const QString refus = lignes_poussees_essai::refusDeLEnvoi(rejetees, d.array().size());
      !refus.isEmpty())
    return repondreEP(false, QJsonValue::Undefined, refus);
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                  {QStringLiteral("message"), QStringLiteral("Travailleurs synchronisés")},
                  {QStringLiteral("rejected"), rejetees}});
}

// Gives the firm's whole list, with no filter on `status` or `id_suc`, under the key
// `travailleurs` instead of `data`.
ReponseHttp receptionEP(ServeurEssai& s, ConnexionSqlite& b, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty())
    return repondreEP(false, QJsonValue::Undefined, QStringLiteral("ID utilisateur manquant"));
  QJsonArray t;
  for (const Row& l : b.rawQuery(QStringLiteral("SELECT * FROM ") +
                                     lignes_poussees_essai::enLigne(b, QStringLiteral("essai_travailleurs")) +
                                     QStringLiteral(" WHERE idm=? ORDER BY id"),
                                 {idm})) {
    Row x = l;
    // A fixed 0: advances are summed only by `get_payroll_data`.
    x.insert(QStringLiteral("avance"), 0);
    t.append(QJsonObject::fromVariantMap(x));
  }
  (void)s;
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                       {QStringLiteral("message"), QString()},
                                       {QStringLiteral("travailleurs"), t}});
}
}  // namespace

// Entry point for the actions of api_personnel.php; its route is registered by
// enregistrerPhotosService, which keeps `upload_photo` for itself.
ReponseHttp personnelEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  return serveur.avecBase([&](ConnexionSqlite& b) { return actionEP(serveur, b, r); });
}

void enregistrerPersonnel(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    // The defaults matter to ecrireEP, which omits absent columns: status '0' makes a new worker
    // visible to the reads, and photo 'no' gives an empty `photo_url`. An existing table is left
    // as it is, so a column added to this text would not reach it.
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS essai_travailleurs (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "nom TEXT, civilite "
                       "TEXT, date_naissance TEXT, etat_civil TEXT, fonction TEXT, telephone TEXT, email "
                       "TEXT, adresse TEXT, "
                       "salaire REAL, date_entree TEXT, iu TEXT, prime REAL, devise TEXT, photo TEXT DEFAULT "
                       "'no', idm TEXT, "
                       "status TEXT DEFAULT '0', etat TEXT, id_suc TEXT)"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS essai_depenses_personnel (id INTEGER PRIMARY KEY "
                       "AUTOINCREMENT, idm TEXT, "
                       "id_suc TEXT, id_user TEXT, date_operation TEXT, beneficiaire TEXT, motif TEXT, "
                       "categorie TEXT, montant "
                       "REAL, status TEXT DEFAULT '0')"));
  });
  // The handlers hold `serveur` by reference, so it must outlive its routes.
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_travailleurs.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return envoiEP(b, r); });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/recuperer_travailleurs.php"),
                   [&serveur](const RequeteHttp& r) {
                     return serveur.avecBase([&](ConnexionSqlite& b) { return receptionEP(serveur, b, r); });
                   });
}
