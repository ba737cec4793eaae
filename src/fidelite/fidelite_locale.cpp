/*
 * Reads and writes loyalty accounts in fidelite_comptes and their point movements in
 * gestion_fidelite, through the Executor the caller passes in. A ledger line counts towards the
 * balance while its status is '0'; a payment closes lines to '5' and a removal marks them '1', so
 * rows stay in the table. clauseIdentite decides which lines belong to a client, and renaming,
 * balance, payment and history share it so that they agree. Several readers retry with a simpler
 * query when the first one throws, which lets older tables still answer.
 */
#include "fidelite/fidelite_locale.h"

#include <QDebug>

#include "core/erreur.h"
#include "core/executor.h"
#include "core/plafonds.h"
#include "core/proprietaires.h"
#include "core/recherche_trigrammes.h"

namespace fideliteLocale {

namespace {
// These names serve the insert and update helpers; the raw SQL below spells the same tables out,
// so both must change together.
const QString kComptesLoc = QStringLiteral("fidelite_comptes");
const QString kLedgerLoc = QStringLiteral("gestion_fidelite");

// Takes the first value of the first row, so the query should select a single column; no row
// counts as 0.
double reelLoc(const Rows& r) { return r.isEmpty() ? 0 : r.first().first().toDouble(); }

// Scope of the report and the totals: branch, then the period when both days are given.
QString porteeLoc(const QString& debut, const QString& fin, const QString& suc, QVariantList& args) {
  // Each condition and its arguments are added together, keeping placeholders and values in the
  // same order. With one of the two days missing, the period is not applied. With no condition at
  // all the result is "1", so callers can put it after an AND without testing it.
  QStringList conditions;
  if (!suc.isEmpty()) {
    conditions << QStringLiteral("id_suc = ?");
    args << suc;
  }
  if (!debut.isEmpty() && !fin.isEmpty()) {
    // date() drops the time of day on both sides, so the last day counts whole: an operation at
    // 2024-03-31 18:40 is inside a period ending 2024-03-31.
    conditions << QStringLiteral("date(date_operation) BETWEEN date(?) AND date(?)");
    args << debut << fin;
  }
  return conditions.isEmpty() ? QStringLiteral("1") : conditions.join(QStringLiteral(" AND "));
}
}  // namespace

// The list is built at the first call and then shared, so the reference stays valid until the
// program ends.
const QStringList& colonnesCompte() {
  static const QStringList c{
      QStringLiteral("iu"),           QStringLiteral("numero"),        QStringLiteral("client"),
      QStringLiteral("telephone"),    QStringLiteral("code_sel"),      QStringLiteral("code_hash"),
      QStringLiteral("parrain_iu"),   QStringLiteral("parrain_nom"),   QStringLiteral("parrain2_iu"),
      QStringLiteral("parrain2_nom"), QStringLiteral("date_creation"), QStringLiteral("date_reinit"),
      QStringLiteral("user"),         QStringLiteral("user_reinit"),   QStringLiteral("idm"),
      QStringLiteral("id_suc"),       QStringLiteral("status"),        QStringLiteral("etat")};
  return c;
}

const QStringList& colonnesLigne() {
  static const QStringList c{QStringLiteral("iu"),
                             QStringLiteral("client"),
                             QStringLiteral("compte_iu"),
                             QStringLiteral("role"),
                             QStringLiteral("source_compte_iu"),
                             QStringLiteral("source_nom"),
                             QStringLiteral("date_operation"),
                             QStringLiteral("facture"),
                             QStringLiteral("telephone"),
                             QStringLiteral("type"),
                             QStringLiteral("user"),
                             QStringLiteral("point"),
                             QStringLiteral("montant"),
                             QStringLiteral("mode_paiement"),
                             QStringLiteral("status"),
                             QStringLiteral("etat"),
                             QStringLiteral("idm"),
                             QStringLiteral("id_suc")};
  return c;
}

// Lines without an account are still the client's when the name matches. For account "A7" and
// client "Awa", a line (A7, "Awa B") matches, so does ('', "Awa"), but (B2, "Awa") does not. The
// outer parentheses matter because callers append this text after an AND, and args must be bound
// in the order given: account, then name.
ClauseIdentite clauseIdentite(const QString& client, const QString& compteIu) {
  const QString iu = compteIu.trimmed();
  // Without an account the name alone decides, so lines attached to any account under that name
  // match too.
  if (iu.isEmpty()) return {QStringLiteral("client = ?"), {client}};
  return {QStringLiteral("(compte_iu = ? OR (COALESCE(compte_iu,'') = '' AND client = ?))"), {iu, client}};
}

// An empty text lists the accounts in name order up to the limit. Otherwise the text may be
// anywhere in the name, telephone or number: "awa" is bound three times as "%awa%".
Rows chercher(Executor& db, const QString& idm, const QString& texte, int limite) {
  QString sql = QStringLiteral("SELECT * FROM fidelite_comptes WHERE idm = ? AND status = '0'");
  QVariantList args{idm};
  if (!texte.isEmpty()) {
    // The trigram condition only narrows the rows. When no pattern comes back, the LIKE conditions
    // below do the whole search.
    if (const std::optional<QString> m =
            rechercheTrigrammes::motif(db, texte, true, rechercheTrigrammes::kIndexFidelite)) {
      sql += QStringLiteral(" AND ") + QLatin1String(rechercheTrigrammes::kConditionFidelite);
      args << *m;
    }
    sql += QStringLiteral(" AND (client LIKE ? OR telephone LIKE ? OR numero LIKE ?)");
    const QString motif = QLatin1Char('%') + texte + QLatin1Char('%');
    args << motif << motif << motif;
  }
  // id separates accounts with the same name, so the limit cuts the list at a stable place.
  sql += QStringLiteral(" ORDER BY client COLLATE NOCASE, id LIMIT ?");
  args << limite;
  return db.rawQuery(sql, args);
}

// An empty Row means that no account with status '0' has this iu.
Row ligne(Executor& db, const QString& idm, const QString& iu) {
  const Rows r = db.rawQuery(
      QStringLiteral("SELECT * FROM fidelite_comptes WHERE idm = ? AND iu = ? AND status = '0' LIMIT 1"),
      {idm, iu});
  return r.isEmpty() ? Row() : r.first();
}

// The number is compared exactly as given, with no trimming. If several accounts share it, the
// first by name, then by id, is returned.
Row parTelephoneExact(Executor& db, const QString& idm, const QString& telephone) {
  const Rows r =
      db.rawQuery(QStringLiteral("SELECT * FROM fidelite_comptes WHERE idm = ? AND telephone = ? AND "
                                 "status = '0' ORDER BY client COLLATE NOCASE, id LIMIT 1"),
                  {idm, telephone});
  return r.isEmpty() ? Row() : r.first();
}

// There is no test on status here, so the number of an account that is no longer active still
// counts as taken.
bool numeroPris(Executor& db, const QString& idm, const QString& numero) {
  return !db.rawQuery(QStringLiteral("SELECT 1 FROM fidelite_comptes WHERE idm = ? AND numero = ? LIMIT 1"),
                      {idm, numero})
              .isEmpty();
}

void insererCompte(Executor& db, const Row& compte) { db.insert(kComptesLoc, compte); }

// The columns are written as given: etat is not set here, unlike in the ledger updates below, so
// the caller has to include it when it must change.
int modifierCompte(Executor& db, const QString& idm, const QString& iu, const Row& colonnes) {
  return db.update(kComptesLoc, colonnes, QStringLiteral("idm = ? AND iu = ?"), {idm, iu});
}

// Carries a new name into the copies held by ledger lines and by sponsored accounts; the client's
// own account row is not touched. The old name is needed to find lines that have no account.
void renommer(Executor& db, const QString& idm, const QString& ancien, const QString& nouveau,
              const QString& compteIu) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::fidelite);
  const ClauseIdentite c = clauseIdentite(ancien, compteIu);
  // Each update is tried separately: a failure is logged and the following ones still run, so a
  // rename may be carried over in part without the caller being told.
  auto essayer = [](auto&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Nouveau nom du client non repris dans la fidélité : ") +
                                  texteErreur(e);
    }
  };
  essayer([&] {
    db.rawUpdate(
        QStringLiteral("UPDATE gestion_fidelite SET client = ?, etat = 'no' WHERE idm = ? AND ") + c.texte,
        QVariantList{nouveau, idm} + c.args);
  });
  // The copies below are found by the account's iu, so a client without an account has none to
  // update.
  if (compteIu.isEmpty()) return;
  essayer([&] {
    db.rawUpdate(
        QStringLiteral(
            "UPDATE gestion_fidelite SET source_nom = ?, etat = 'no' WHERE idm = ? AND source_compte_iu = ?"),
        {nouveau, idm, compteIu});
  });
  essayer([&] {
    db.rawUpdate(
        QStringLiteral(
            "UPDATE fidelite_comptes SET parrain_nom = ?, etat = 'no' WHERE idm = ? AND parrain_iu = ?"),
        {nouveau, idm, compteIu});
  });
  essayer([&] {
    db.rawUpdate(
        QStringLiteral(
            "UPDATE fidelite_comptes SET parrain2_nom = ?, etat = 'no' WHERE idm = ? AND parrain2_iu = ?"),
        {nouveau, idm, compteIu});
  });
}

// Returns points in, then points out, over lines with status '0'. The date limit applies to
// entries alone: with entries of 30 before it and 20 after it, and an exit of 10, the result is
// {20, 10}; without a limit it is {50, 10}.
std::pair<double, double> sommes(Executor& db, const QString& idm, const QString& client,
                                 const QString& compteIu, const QString& dateLimite) {
  auto calculer = [&](const ClauseIdentite& c) {
    QString entree = QStringLiteral("type = 'Entree'");
    QVariantList args;
    // The date placeholder sits in the SELECT, ahead of the WHERE, so its value must be bound
    // before idm.
    if (!dateLimite.isEmpty()) {
      entree += QStringLiteral(" AND date(date_operation) >= ?");
      args << dateLimite;
    }
    args << idm;
    args += c.args;
    const Rows r = db.rawQuery(QStringLiteral("SELECT TOTAL(CASE WHEN %1 THEN point END) AS e, "
                                              "TOTAL(CASE WHEN type = 'Sortie' THEN point END) AS s "
                                              "FROM gestion_fidelite WHERE idm = ? AND status = '0' AND %2")
                                   .arg(entree, c.texte),
                               args);
    if (r.isEmpty()) return std::pair<double, double>{0, 0};
    return std::pair<double, double>{r.first().value(QStringLiteral("e")).toDouble(),
                                     r.first().value(QStringLiteral("s")).toDouble()};
  };
  try {
    return calculer(clauseIdentite(client, compteIu));
  } catch (const std::exception&) {
    // A ledger from before the account columns: by name alone.
    return calculer({QStringLiteral("client = ?"), {client}});
  }
}

// A line is identified by idm and iu, so writing the same iu again updates the row instead of
// adding a second one. Status is not part of the lookup: a removed line is found too, and takes
// the status given in l.
void ecrireLigne(Executor& db, const QString& idm, const Row& l) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::fidelite);
  const Rows r =
      db.rawQuery(QStringLiteral("SELECT id FROM gestion_fidelite WHERE idm = ? AND iu = ? LIMIT 1"),
                  {idm, l.value(QStringLiteral("iu"))});
  if (r.isEmpty())
    db.insert(kLedgerLoc, l);
  else
    db.update(kLedgerLoc, l, QStringLiteral("id = ?"), {r.first().value(QStringLiteral("id"))});
}

// The row is kept with status '1', and etat goes back to 'no' with it. The key is the local id,
// not the iu.
int supprimerLigne(Executor& db, qint64 id) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::fidelite);
  return db.update(
      kLedgerLoc,
      {{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("etat"), QStringLiteral("no")}},
      QStringLiteral("id = ?"), {id});
}

// Withdraws an invoice's gains that are still open. Entries already closed to '5' by a payment
// stay as they are, and so do the roles 'MONNAIE' and 'ACHAT'.
int annulerGains(Executor& db, const QString& idm, const QString& facture) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::fidelite);
  return db.rawUpdate(
      QStringLiteral("UPDATE gestion_fidelite SET status = '1', etat = 'no' WHERE idm = ? AND "
                     "facture = ? AND type = 'Entree' AND status = '0' AND "
                     "role IN ('ACHETEUR','PARRAIN','PARRAIN2','ENTREPRISE')"),
      {idm, facture});
}

namespace {
// An empty result means the payment may go on. The ceiling is not judged for a client without an
// account, nor when the exit line already exists, so repeating a recorded payment is not refused.
QString refusPaiement(Executor& tx, const QString& idm, const Paiement& p) {
  const QString compte = p.base.value(QStringLiteral("compte_iu")).toString().trimmed();
  if (compte.isEmpty() ||
      !tx.rawQuery(QStringLiteral("SELECT 1 FROM gestion_fidelite WHERE idm = ? AND iu = ? LIMIT 1"),
                   {idm, p.iuSortie})
           .isEmpty())
    return {};
  // Entries kept under the name alone are the account's as its balance counts them: they become so,
  // so that the firm's ceiling counts them too.
  tx.rawUpdate(QStringLiteral("UPDATE gestion_fidelite SET compte_iu = ?, etat = 'no' WHERE idm = ? AND "
                              "status = '0' AND COALESCE(compte_iu, '') = '' AND client = ?"),
               {compte, idm, p.base.value(QStringLiteral("client"))});
  // The result is dereferenced at once, so kPlafondPoints has to remain a name that parNom knows.
  const plafonds::Plafond& plafond = *plafonds::parNom(QString::fromLatin1(kPlafondPoints));
  const QString non = plafonds::refus(plafond, plafonds::etatLocal(tx, plafond, idm, compte), {},
                                      plafonds::unites(plafond.tirages, p.solde));
  return non.isEmpty() ? non : non + QLatin1Char('.');
}
}  // namespace

// Pays with the whole balance and gives back what is left as a new entry. For a balance of 120 and
// a remainder of 20, an exit of 120 is written, all open lines go to '5', then an entry of 20 is
// opened, and sommes gives {20, 0}. Returns the refusal text, or an empty string once paid. No
// transaction is started here, so keeping these writes together is up to the caller.
QString payer(Executor& tx, const QString& idm, const Paiement& p) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::fidelite);
  const QString facture = p.base.value(QStringLiteral("facture")).toString();
  // Judged on the balance the payment was given, before it takes back the invoice's own gains.
  if (const QString non = refusPaiement(tx, idm, p); !non.isEmpty()) return non;
  // Must come before the closing update: once at '5', these gains would no longer be found by
  // annulerGains.
  if (p.annulerGains) annulerGains(tx, idm, facture);
  Row sortie = p.base;
  // The remainder copies this row, so an empty role also keeps it out of the totals by role.
  sortie.insert(QStringLiteral("role"), QString());
  sortie.insert(QStringLiteral("status"), QStringLiteral("0"));
  sortie.insert(QStringLiteral("etat"), QStringLiteral("no"));
  sortie.insert(QStringLiteral("iu"), p.iuSortie);
  sortie.insert(QStringLiteral("type"), QStringLiteral("Sortie"));
  sortie.insert(QStringLiteral("point"), p.solde);
  // Written with status '0' first, so that the update below closes the exit along with the entries
  // it uses up.
  ecrireLigne(tx, idm, sortie);
  const ClauseIdentite c = clauseIdentite(p.base.value(QStringLiteral("client")).toString(),
                                          p.base.value(QStringLiteral("compte_iu")).toString());
  tx.rawUpdate(QStringLiteral("UPDATE gestion_fidelite SET status = '5', etat = 'no' WHERE idm = ? AND "
                              "status = '0' AND ") +
                   c.texte,
               QVariantList{idm} + c.args);
  // Written after the closing update, which would otherwise close it too. It needs an iu different
  // from the exit's, or ecrireLigne would overwrite the exit.
  if (p.reliquat > 0) {
    Row reste = sortie;
    reste.insert(QStringLiteral("iu"), p.iuSolde);
    reste.insert(QStringLiteral("type"), QStringLiteral("Entree"));
    reste.insert(QStringLiteral("point"), p.reliquat);
    ecrireLigne(tx, idm, reste);
  }
  return {};
}

// Returns two lists, "achats" and "points", newest first, with the limit applied to each
// separately.
QVariantMap historique(Executor& db, const QString& idm, const QString& client, const QString& compteIu,
                       const QString& telephone, int limite, const QString& ventes) {
  // An invoice in two currencies gives two rows. 'Remise' lines are left out of the article count
  // but not out of the total. The table name cannot be bound as a value, so it goes through
  // verifierIdentifiant before entering the text.
  const QString achatsSql = QStringLiteral(
      "SELECT facture, MIN(date_operation) AS date_operation, devise, "
      "TOTAL(CASE WHEN COALESCE(nature,'') <> 'Remise' THEN qte ELSE 0 END) AS articles, "
      "TOTAL(CAST(tot_pv AS REAL)) - TOTAL(CAST(COALESCE(remise,0) AS REAL)) AS total "
      "FROM %2 WHERE idm = ? AND status IN ('0','5') AND client = ?%1 "
      "GROUP BY facture, devise ORDER BY MIN(date_operation) DESC, facture DESC LIMIT ?");
  Rows achats;
  const QString tel = telephone.trimmed();
  // Tells a failed read from an empty one: no purchases is a valid answer and must not trigger the
  // wider query without the telephone.
  bool fait = false;
  if (!tel.isEmpty()) {
    try {
      achats =
          db.rawQuery(achatsSql.arg(QStringLiteral(" AND (COALESCE(tel_client,'') = '' OR tel_client = ?)"),
                                    verifierIdentifiant(ventes)),
                      {idm, client, tel, limite});
      fait = true;
    } catch (const std::exception&) {
      // A table without tel_client: read again below without it.
    }
  }
  if (!fait)
    achats = db.rawQuery(achatsSql.arg(QString(), verifierIdentifiant(ventes)), {idm, client, limite});

  Rows points;
  const ClauseIdentite c = clauseIdentite(client, compteIu);
  // Lines closed by a payment are shown as well, since only '1' is excluded. The fallback rows
  // carry neither role nor source_nom.
  try {
    points =
        db.rawQuery(QStringLiteral("SELECT date_operation, facture, type, role, point, source_nom FROM "
                                   "gestion_fidelite WHERE idm = ? AND COALESCE(status,'') <> '1' AND %1 "
                                   "ORDER BY date_operation DESC, id DESC LIMIT ?")
                        .arg(c.texte),
                    QVariantList{idm} + c.args + QVariantList{limite});
  } catch (const std::exception&) {
    points = db.rawQuery(QStringLiteral("SELECT date_operation, facture, type, point FROM gestion_fidelite "
                                        "WHERE idm = ? AND COALESCE(status,'') <> '1' AND client = ? "
                                        "ORDER BY date_operation DESC, id DESC LIMIT ?"),
                         {idm, client, limite});
  }
  QVariantList a, p;
  for (const Row& r : achats) a << r;
  for (const Row& r : points) p << r;
  return {{QStringLiteral("achats"), a}, {QStringLiteral("points"), p}};
}

// The period and branch limit accumule and utilise, but not restant, which is the present balance.
// With an open entry of 100 in January and an open exit of 30 in February, a report on February
// shows 0, 30 and 70. Lines without an account are grouped by name, and the 'NOM::' prefix keeps
// such a key apart from an account's iu.
Rows rapport(Executor& db, const QString& idm, const QString& debut, const QString& fin, const QString& suc) {
  QVariantList portee1;
  const QString s = porteeLoc(debut, fin, suc, portee1);
  const QString sql = QStringLiteral(
      "SELECT cle, MAX(client) AS client, MAX(%1) AS compte_iu, "
      "TOTAL(CASE WHEN type = 'Entree' AND %2 THEN point END) AS accumule, "
      "TOTAL(CASE WHEN type = 'Sortie' AND %2 THEN point END) AS utilise, "
      "TOTAL(CASE WHEN status = '0' AND type = 'Entree' THEN point "
      "WHEN status = '0' AND type = 'Sortie' THEN -point END) AS restant "
      "FROM (SELECT *, %3 AS cle FROM gestion_fidelite WHERE idm = ? AND COALESCE(status,'') <> '1'%4) "
      "GROUP BY cle HAVING accumule <> 0 OR utilise <> 0 OR restant <> 0 "
      "ORDER BY restant DESC, client COLLATE NOCASE ASC");
  // The scope appears twice in the SELECT, before the subquery's idm, so its values are bound
  // twice and idm comes last.
  const QVariantList args = portee1 + portee1 + QVariantList{idm};
  try {
    return db.rawQuery(sql.arg(QStringLiteral("COALESCE(compte_iu,'')"), s,
                               QStringLiteral("CASE WHEN COALESCE(compte_iu,'') <> '' THEN compte_iu "
                                              "ELSE 'NOM::' || COALESCE(client,'') END"),
                               QStringLiteral(" AND COALESCE(role,'') <> 'ENTREPRISE'")),
                       args);
  } catch (const std::exception&) {
    // This retry uses neither compte_iu nor role: it groups by name and no longer leaves out the
    // 'ENTREPRISE' lines.
    return db.rawQuery(
        sql.arg(QStringLiteral("''"), s, QStringLiteral("'NOM::' || COALESCE(client,'')"), QString()), args);
  }
}

// Sums open entries by role, so points closed by a payment drop out of these totals.
QVariantMap totauxParNature(Executor& db, const QString& idm, const QString& debut, const QString& fin,
                            const QString& suc) {
  QVariantList args{idm};
  const QString s = porteeLoc(debut, fin, suc, args);
  QVariantMap totaux;
  for (const Row& r :
       db.rawQuery(QStringLiteral("SELECT role, TOTAL(point) AS total FROM gestion_fidelite "
                                  "WHERE idm = ? AND type = 'Entree' AND status = '0' AND "
                                  "role IN ('ENTREPRISE','MONNAIE','ACHAT') AND %1 GROUP BY role")
                       .arg(s),
                   args)) {
    const double t = r.value(QStringLiteral("total")).toDouble();
    // A zero total is left out, so a missing role reads as zero.
    if (t != 0) totaux.insert(r.value(QStringLiteral("role")).toString(), t);
  }
  return totaux;
}

// The bounds are inclusive and compared with date_operation directly, without date(). With dates
// stored as text, an end of "2024-03-31" leaves out "2024-03-31 18:40", so the bounds need their
// time of day.
double monnaieEntre(Executor& db, const QString& idm, const QString& debut, const QString& fin) {
  return reelLoc(db.rawQuery(QStringLiteral("SELECT TOTAL(point) FROM gestion_fidelite WHERE idm = ? AND "
                                            "role = 'MONNAIE' AND status = '0' AND date_operation >= ? AND "
                                            "date_operation <= ?"),
                             {idm, debut, fin}));
}

// Counts invoices in one currency whose net total reaches the minimum. The test is on the invoice,
// not the line: with a minimum of 50, two lines of 30 on one invoice count once, and a separate
// invoice of 40 does not count.
int achatsComptes(Executor& db, const QString& idm, const QString& client, const QString& devise,
                  const QString& telephone, double minimum, const QString& ventes) {
  QString tel;
  QVariantList args{idm, client};
  // Sales without a telephone are kept, those with another number are not. The value is added
  // between client and devise because its condition stands there in the query.
  if (!telephone.trimmed().isEmpty()) {
    tel = QStringLiteral(" AND (COALESCE(tel_client,'') = '' OR tel_client = ?)");
    args << telephone.trimmed();
  }
  args << devise << minimum;
  const Rows r = db.rawQuery(
      QStringLiteral(
          "SELECT COUNT(*) FROM (SELECT TOTAL(CAST(tot_pv AS REAL)) - TOTAL(CAST(remise AS REAL)) AS t "
          "FROM %2 WHERE idm = ? AND client = ?%1 AND COALESCE(status,'0') IN ('0','5') AND "
          "COALESCE(facture,'') <> '' AND devise = ? GROUP BY facture) WHERE t >= ?")
          .arg(tel, verifierIdentifiant(ventes)),
      args);
  return r.isEmpty() ? 0 : r.first().first().toInt();
}

}  // namespace fideliteLocale
