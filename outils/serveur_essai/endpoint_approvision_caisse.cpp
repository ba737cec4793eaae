/*
 * Plays the cash entries' API and the two batch routes that devices push entries and opening
 * balances to. Both ways of writing end in garderAE, which completes a row and hands it to
 * lignes_poussees_essai, and the API's lists read back through vueAE, so an entry shows up the
 * same whichever way it came. A small settings table counts the batches and holds the rank of the
 * one to refuse, which is how refuserEnvoi reaches syncAE. enregistrerApprovisionCaisse creates
 * the tables, so it must run before the helpers and the routes are used.
 */
#include "serveur_essai/endpoint_approvision_caisse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_tresorerie.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// The order here is the order of the columns in the created table. A name added later does not
// reach a table that already exists, since it is created with IF NOT EXISTS.
const QStringList kColonnesAE{
    QStringLiteral("date_operation"), QStringLiteral("montant"),      QStringLiteral("devise"),
    QStringLiteral("caisse"),         QStringLiteral("nom_caissier"), QStringLiteral("provenance"),
    QStringLiteral("nom_provenance"), QStringLiteral("libelle"),      QStringLiteral("idm"),
    QStringLiteral("id_suc"),         QStringLiteral("client"),       QStringLiteral("iu"),
    QStringLiteral("status"),         QStringLiteral("mode_paiement")};
const QStringList kColonnesSoldesAE{QStringLiteral("montant"),      QStringLiteral("devise"),
                                    QStringLiteral("caisse"),       QStringLiteral("date_operation"),
                                    QStringLiteral("idm"),          QStringLiteral("id_suc"),
                                    QStringLiteral("iu"),           QStringLiteral("status"),
                                    QStringLiteral("mode_paiement")};

// Each value keeps the JSON type of its variant, so the SQL decides what the client sees: an
// amount cast to text goes out as a string, an uncast one as a number.
QJsonArray tableauAE(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(QJsonObject::fromVariantMap(r));
  return a;
}

// Reads the column "v" alone, so the query must give its column that alias.
QJsonArray textesAE(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(r.value(QStringLiteral("v")).toString());
  return a;
}

// The two names are spelled out again in the CREATE TABLE texts of enregistrerApprovisionCaisse; a
// change here has to be made there too.
const QString kEntreesAE = QStringLiteral("approvision_essai");
const QString kSoldesAE = QStringLiteral("approvision_soldes_essai");

// The name comes back already in double quotes, ready to stand after FROM; callers add none of
// their own.
QString vueAE(ConnexionSqlite& b) {
  return QLatin1Char('"') + lignes_poussees_essai::enLigne(b, kEntreesAE) + QLatin1Char('"');
}

// The row is a pushed row of the firm under its key, so that every device's next reception carries it
// and a second post of the key changes that row; a row naming another firm is refused by the stand-in's
// firm guard.
void garderAE(ConnexionSqlite& b, const QString& propre, const QJsonObject& o, const QString& idmExpediteur) {
  QVariantMap v = o.toVariantMap();
  // The sender's firm only fills a gap: a row that names its own keeps it, and that is the firm
  // the guard judges.
  if (v.value(QStringLiteral("idm")).toString().isEmpty()) v.insert(QStringLiteral("idm"), idmExpediteur);
  // A row no device could name again would be a copy of the route's own: it gets a key.
  v.insert(QStringLiteral("iu"),
           lignes_poussees_essai::cleOuTiree(v.value(QStringLiteral("iu")).toString(), QStringLiteral("AE")));
  // "0" is a live row, the value the lists ask for. A row that arrives with "1" keeps it and stays
  // out of them.
  if (v.value(QStringLiteral("status")).toString().isEmpty())
    v.insert(QStringLiteral("status"), QStringLiteral("0"));
  // Firm and branch are read back from v, after the gaps are filled, so the filing and the row's
  // own text agree.
  lignes_poussees_essai::enregistrer(b, propre, v.value(QStringLiteral("idm")).toString(),
                                     v.value(QStringLiteral("id_suc")).toString(), v);
}

// An absent key gives an empty text, because value(0) on an empty list returns an empty row. toInt
// then makes it 0, so neither setting needs a first value.
QString reglageAE(ConnexionSqlite& b, const QString& cle) {
  return b.rawQuery(QStringLiteral("SELECT valeur FROM approvision_reglages_essai WHERE cle = ?"), {cle})
      .value(0)
      .value(QStringLiteral("valeur"))
      .toString();
}

void poserReglageAE(ConnexionSqlite& b, const QString& cle, const QString& valeur) {
  b.rawUpdate(QStringLiteral("INSERT OR REPLACE INTO approvision_reglages_essai (cle, valeur) VALUES (?, ?)"),
              {cle, valeur});
}

ReponseHttp apiAE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  if (action == QLatin1String("get_libelles"))
    return reponseEssai::succes({{QStringLiteral("data"), QJsonArray{QStringLiteral("Apport associé"),
                                                                     QStringLiteral("Paiement Facture"),
                                                                     QStringLiteral("Remboursement")}}});
  if (action == QLatin1String("delete_approvision")) {
    // By the id the online list gave, whichever device wrote the entry.
    const int n = lignes_poussees_essai::changerParId(b, kEntreesAE, r.valeur(QStringLiteral("id")),
                                                      {{QStringLiteral("status"), QStringLiteral("1")}});
    return n > 0 ? reponseEssai::succes() : reponseEssai::refus(QStringLiteral("Entrée introuvable"));
  }
  if (action == QLatin1String("add_approvision")) {
    const QJsonObject o = QJsonDocument::fromJson(r.valeur(QStringLiteral("data")).toUtf8()).object();
    // The firm is the sender's; the row's own, when it names one, must be the same (the firm guard).
    if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
    // Thrown rather than returned, so that a refusal leaves dansTransaction as a failure and not
    // as a normal end, which would keep what was already written.
    struct Refus {
      QString motif;
    };
    try {
      // The voucher's hold and the entry stand or fall together.
      dansTransaction(b, [&] {
        // An empty text means that nothing stands against the entry; any other text is the reason
        // sent back to the client.
        if (const QString non = une_fois_essai::tenirEnLigne(b, QStringLiteral("approvisionner_caisse"), idm,
                                                             o, r.valeur(QStringLiteral("poste")),
                                                             r.valeur(QStringLiteral("utilisateur")));
            !non.isEmpty())
          throw Refus{non};
        // Entries recorded before their voucher had a hold carry their number too.
        if (!b.rawQuery(
                  QStringLiteral("SELECT 1 FROM %1 WHERE idm = ? AND iu = ? AND status = '0'").arg(vueAE(b)),
                  {idm, o.value(QStringLiteral("iu")).toVariant().toString()})
                 .isEmpty())
          throw Refus{QStringLiteral("Numéro de bon déjà utilisé")};
        // Reached only when the firm has no live row under this number. A row with the same iu but
        // status "1" does not stop the query above.
        garderAE(b, kEntreesAE, o, idm);
      });
    } catch (const Refus& x) {
      // Only refusals become an answer here; any other error goes on to the caller.
      return reponseEssai::refus(x.motif);
    }
    return reponseEssai::succes({{QStringLiteral("message"), QStringLiteral("Entrée enregistrée")}});
  }
  // Every action below filters by firm and can count on a non-empty idm.
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  if (action == QLatin1String("get_payment_modes"))
    return reponseEssai::succes({{QStringLiteral("data"), tresorerie_essai::listeComptesPaiement(b, idm)}});
  // Newest day first and, within a day, the latest id first. The branch must match exactly, so one
  // branch's list never shows another's entries.
  if (action == QLatin1String("get_approvisionnements"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauAE(b.rawQuery(
              QStringLiteral(
                  "SELECT CAST(id AS TEXT) AS id, date_operation, CAST(montant AS TEXT) AS montant, "
                  "devise, caisse, nom_caissier, provenance, nom_provenance, libelle, idm, id_suc, "
                  "client, iu, status, mode_paiement FROM %1 WHERE idm = ? AND "
                  "id_suc = ? AND status = '0' ORDER BY date_operation DESC, id DESC")
                  .arg(vueAE(b)),
              {idm, suc}))}});
  // One query serves both searches. The column name is one of these two literals, never text of
  // the request, which is why it may be put into the SQL while the searched text is bound.
  if (action == QLatin1String("search_clients") || action == QLatin1String("search_provenances")) {
    const QString col = action == QLatin1String("search_clients") ? QStringLiteral("client")
                                                                  : QStringLiteral("nom_provenance");
    // The text may stand anywhere in the name: "mar" finds "Marie" and "Omar", as SQLite's LIKE
    // ignores the case of ASCII letters by default. An empty search becomes "%%" and offers up to
    // five names.
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          textesAE(b.rawQuery(
              QStringLiteral(
                  "SELECT DISTINCT %1 AS v FROM %2 WHERE %1 LIKE ? AND idm = ? AND id_suc = ? LIMIT 5")
                  .arg(col, vueAE(b)),
              {QStringLiteral("%") + r.valeur(QStringLiteral("query")) + QStringLiteral("%"), idm, suc}))}});
  }
  // Both bounds are included. Dates are kept as text and compare as text, so the bounds must be
  // written in the same form as date_operation.
  if (action == QLatin1String("get_rapport"))
    // The server's own order: by entry, not by currency.
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauAE(b.rawQuery(
              QStringLiteral("SELECT date_operation, CAST(montant AS TEXT) AS montant, devise, nom_caissier, "
                             "libelle, client FROM %1 WHERE idm = ? AND id_suc = ? AND "
                             "status = '0' AND date_operation BETWEEN ? AND ? ORDER BY id")
                  .arg(vueAE(b)),
              {idm, suc, r.valeur(QStringLiteral("startDate")), r.valeur(QStringLiteral("endDate"))}))}});
  // An unknown action sent without idm never gets this far: it is answered "Compte introuvable"
  // above.
  return reponseEssai::refus(QStringLiteral("Action inconnue."));
}

ReponseHttp syncAE(ConnexionSqlite& b, const RequeteHttp& r, const QString& champ, const QString& propre) {
  // Counted before any check, so a post refused here or sent without idm takes a rank too. The two
  // sync routes share this one count.
  const int rang = reglageAE(b, QStringLiteral("lots")).toInt() + 1;
  poserReglageAE(b, QStringLiteral("lots"), QString::number(rang));
  const int refus = reglageAE(b, QStringLiteral("refus")).toInt();
  // The rank only rises, so one setting refuses a single post and then no longer matches. A
  // setting of 0, or none, refuses nothing.
  if (refus > 0 && rang == refus) return reponseEssai::refus(QStringLiteral("Lot refusé"));
  if (r.valeur(QStringLiteral("idm")).isEmpty())
    return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  // A field that is absent or holds no JSON array gives an empty list, and the answer is then a
  // success with "0 lignes".
  const QJsonArray lignes = QJsonDocument::fromJson(r.valeur(champ).toUtf8()).array();
  // The batch is kept whole or not at all: if the third of five rows throws, the first two are
  // undone with it. The count above was written earlier and is not part of this.
  b.commencer();
  try {
    for (const QJsonValue& v : lignes) garderAE(b, propre, v.toObject(), r.valeur(QStringLiteral("idm")));
    b.valider();
  } catch (...) {
    b.annuler();
    // Passed on after the rollback, so a failed batch never reaches the success answer below.
    throw;
  }
  // The number is that of the rows received: a key sent twice in one batch counts for two.
  return reponseEssai::succes(
      {{QStringLiteral("message"), QString::number(lignes.size()) + QStringLiteral(" lignes")}});
}

// Builds the column part of a CREATE TABLE: "montant" and "devise" give "montant REAL, devise
// TEXT".
QString colonnesSqlAE(const QStringList& colonnes) {
  QStringList l;
  for (const QString& c : colonnes)
    l << c + (c == QLatin1String("montant") ? QStringLiteral(" REAL") : QStringLiteral(" TEXT"));
  return l.join(QStringLiteral(", "));
}
}  // namespace

namespace approvision_essai {
Rows entrees(ServeurEssai& serveur) {
  return serveur.avecBase([](ConnexionSqlite& b) {
    // Asked for by the name of the devices' table, the one tenirEnLigne is given too, and not by
    // kEntreesAE.
    return lignes_poussees_essai::lignesPoussees(b, QStringLiteral("approvisionner_caisse"));
  });
}

Rows soldes(ServeurEssai& serveur) {
  return serveur.avecBase([](ConnexionSqlite& b) {
    return lignes_poussees_essai::lignesPoussees(b, QStringLiteral("solde_caisse"));
  });
}

void ajouterEntree(ServeurEssai& serveur, const Row& ligne) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    // The fallback firm is the row's own, so a row without idm is not given one. This way in
    // passes neither the voucher's hold nor the batch count.
    garderAE(b, kEntreesAE, QJsonObject::fromVariantMap(ligne),
             ligne.value(QStringLiteral("idm")).toString());
  });
}

void ajouterCompte(ServeurEssai& serveur, const QString& idm, const QString& compte) {
  serveur.avecBase([&](ConnexionSqlite& b) { tresorerie_essai::ajouterComptePaiement(b, idm, compte); });
}

void refuserEnvoi(ServeurEssai& serveur, int n) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    // The wish is turned into an absolute rank: with 4 posts counted, n = 2 stores 6, so the next
    // post (5) passes and the one after it (6) is refused. A new call replaces the earlier
    // setting.
    const int rang = reglageAE(b, QStringLiteral("lots")).toInt();
    poserReglageAE(b, QStringLiteral("refus"), QString::number(n > 0 ? rang + n : 0));
  });
}
}  // namespace approvision_essai

void enregistrerApprovisionCaisse(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
                  "CREATE TABLE IF NOT EXISTS approvision_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, ") +
              colonnesSqlAE(kColonnesAE) + QStringLiteral(")"));
    // A plain index, not a unique one: it speeds up finding a firm's key but does not itself keep
    // out a second row under that key.
    b.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS approvision_essai_iu ON approvision_essai (idm, iu)"));
    b.execute(
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS approvision_soldes_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, ") +
        colonnesSqlAE(kColonnesSoldesAE) + QStringLiteral(")"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS approvision_reglages_essai (cle TEXT PRIMARY KEY, valeur TEXT)"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_approvision_caisse.php"),
                   [&serveur](const RequeteHttp& r) {
                     return serveur.avecBase([&](ConnexionSqlite& b) { return apiAE(b, r); });
                   });
  // The two sync routes differ only in the field that carries the rows and in the table name
  // handed to garderAE.
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_approvisionner_caisse.php"),
                   [&serveur](const RequeteHttp& r) {
                     return serveur.avecBase([&](ConnexionSqlite& b) {
                       return syncAE(b, r, QStringLiteral("approvisionnements"), kEntreesAE);
                     });
                   });
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_solde_caisse.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase(
        [&](ConnexionSqlite& b) { return syncAE(b, r, QStringLiteral("soldes"), kSoldesAE); });
  });
}
