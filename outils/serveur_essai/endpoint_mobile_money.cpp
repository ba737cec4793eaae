// The mobile-money transactions list: the payments the gateway's request endpoint received, each
// with the code its status endpoint gives, for one firm and branch over an optional span of days.
#include <QJsonArray>
#include <QJsonObject>

#include "core/horloge.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

namespace {

// The status endpoint's code, without its side effect (a pending transaction counts a poll).
QString codeTransactionEssai(const Row& p) {
  // No payment row was joined. This test comes first because a null outcome reads as an empty
  // text, which would fall through to "0" below.
  if (p.value("issue").isNull()) return QStringLiteral("1");
  const QString issue = p.value("issue").toString();
  // Waiting wins over the outcome: "refuse" with attentes at 2 gives "2", and gives "1" once
  // attentes is down to 0.
  if (issue == QLatin1String("silence") || p.value("attentes").toInt() > 0) return QStringLiteral("2");
  return issue == QLatin1String("refuse") ? QStringLiteral("1") : QStringLiteral("0");
}

ReponseHttp listeTransactionsMobileEssai(ServeurEssai& s, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty())
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Entreprise inconnue."}});
  return s.avecBase([&](ConnexionSqlite& b) {
    // The left join keeps a transaction that has no payment row; its outcome is then null.
    QString sql = QStringLiteral(
        "SELECT t.*, p.issue, p.attentes FROM mm_transactions t LEFT JOIN session_paiements p "
        "ON p.transaction_id = t.transaction_id WHERE t.idm = ?");
    // The placeholders are positional, so each condition added below must append its values in the
    // same order as its text.
    QVariantList args{idm};
    const QString idsuc = r.valeur(QStringLiteral("idsuc"));
    // Without a branch, the list covers the whole firm.
    if (!idsuc.isEmpty()) {
      sql += QStringLiteral(" AND t.idsuc = ?");
      args << idsuc;
    }
    // One bound alone is ignored. Both days are included whatever the hour: a payment at 18:30 on
    // the last day is kept, since date() drops the time. A bound SQLite cannot read as a date
    // becomes null and matches no row.
    if (r.aChamp(QStringLiteral("date_debut")) && r.aChamp(QStringLiteral("date_fin"))) {
      sql += QStringLiteral(" AND date(t.date) BETWEEN date(?) AND date(?)");
      args << r.valeur(QStringLiteral("date_debut")) << r.valeur(QStringLiteral("date_fin"));
    }
    // Dates stop at the second, so the rowid puts the later insertion first among equals.
    sql += QStringLiteral(" ORDER BY t.date DESC, t.rowid DESC");
    QJsonArray data;
    for (const Row& t : b.rawQuery(sql, args))
      data.append(QJsonObject{{"TransactionID", t.value("transaction_id").toString()},
                              {"date", t.value("date").toString()},
                              {"nomClient", t.value("nom_client").toString()},
                              {"Telephone", t.value("telephone").toString()},
                              {"modePaiement", t.value("mode_paiement").toString()},
                              {"Amount", t.value("montant").toDouble()},
                              {"CurrencyCode", t.value("devise").toString()},
                              {"produit", t.value("produit").toString()},
                              {"user", t.value("user").toString()},
                              {"code", codeTransactionEssai(t)}});
    return ReponseHttp::json(QJsonObject{{"status", "success"}, {"data", data}});
  });
}

}  // namespace

// The same id again replaces the whole row, with a new date and a new rowid, so it moves up the
// list. Absent fields are stored as empty text, and an Amount that is not a JSON number as 0. The
// date format is one that SQLite's date() reads, as the list's filter needs.
void inscrireTransactionMobileEssai(ConnexionSqlite& b, const QJsonObject& corps, const QString& id) {
  b.rawUpdate(
      QStringLiteral("INSERT OR REPLACE INTO mm_transactions (transaction_id, date, idm, idsuc, nom_client, "
                     "telephone, mode_paiement, montant, devise, produit, user) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      {id, horloge::maintenant().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
       corps.value("idm").toString(), corps.value("idsuc").toString(), corps.value("nomClient").toString(),
       corps.value("Telephone").toString(), corps.value("modePaiement").toString(),
       corps.value("Amount").toDouble(), corps.value("CurrencyCode").toString(),
       corps.value("produit").toString(), corps.value("user").toString()});
}

// Creates the table before the route that reads it, and keeps existing rows. The handler holds a
// pointer to the server, which must outlive it.
void enregistrerMobileMoney(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS mm_transactions (transaction_id TEXT PRIMARY KEY, date TEXT, "
        "idm TEXT, idsuc TEXT, nom_client TEXT, telephone TEXT, mode_paiement TEXT, "
        "montant REAL, devise TEXT, produit TEXT, user TEXT)"));
  });
  ServeurEssai* s = &serveur;
  serveur.endpoint(QStringLiteral("/prelk/mob/transactions_brivexpos.php"),
                   [s](const RequeteHttp& r) { return listeTransactionsMobileEssai(*s, r); });
}
