/*
 * Answers the transport home's dashboard and the passenger actions from the server's SQLite base.
 * Passenger rows are read through enLigne and written as pushed rows, and the dashboard counts
 * them through the same source, so a saved passenger shows in its counters. Sales and expenses
 * have no table here: vuesVentesDepenses must set up their views on the connection before the
 * totals are summed. A setting kept in tr_reglages_accueil, which enregistrerTransportAccueil
 * creates, decides whether counters leave as numbers or as texts.
 */
#include <QJsonArray>
#include <QJsonObject>

#include "serveur_essai/endpoint_transport.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
ReponseHttp reponseTAE(bool succes, const QString& message) {
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), succes ? QStringLiteral("success") : QStringLiteral("error")},
                  {QStringLiteral("message"), message}});
}

// The setting lives in the base: without a row, or with a value other than 'oui', the counters
// stay numbers.
bool compteursTexteTAE(ConnexionSqlite& b) {
  return !b.rawQuery(
               QStringLiteral("SELECT 1 FROM tr_reglages_accueil WHERE cle = 'compteurs_texte' AND valeur = "
                              "'oui'"))
              .isEmpty();
}

// Per currency of the day, in the order each first appears.
QJsonArray totauxTAE(ConnexionSqlite& b, const QString& sommeEtTable, const QVariantList& args) {
  // `sommeEtTable` is pasted into the statement and must be fixed text that names its sum "total"
  // and ends with its FROM table; `args` are firm, branch and day, in that order. Lines of 10 USD,
  // 500 CDF and 5 USD give USD 15, then CDF 500, since MIN(id) places USD first.
  QJsonArray a;
  for (const Row& r :
       b.rawQuery(QStringLiteral("SELECT devise, ") + sommeEtTable +
                      QStringLiteral(" WHERE status = '0' AND idm = ? AND id_suc = ? AND "
                                     "date_operation = ? AND devise IS NOT NULL GROUP BY devise "
                                     "ORDER BY MIN(id)"),
                  args))
    a << QJsonObject{{QStringLiteral("devise"), r.value(QStringLiteral("devise")).toString()},
                     {QStringLiteral("total"), r.value(QStringLiteral("total")).toDouble()}};
  return a;
}

ReponseHttp passagersTAE(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const auto v = [&](const char* c) { return r.valeur(QString::fromLatin1(c)); };
  // The names serve both as form fields and as columns of tr_passagers, so a name added here must
  // exist on both sides.
  static const char* const colonnes[] = {
      "nom",    "telephone", "adresse", "destination", "idm",           "id_suc",        "iu",
      "status", "siege",     "montant", "heure",       "mode_paiement", "date_operation"};
  // Filled in the order of `colonnes`: the index i links a name to its value in the loops below.
  QVariantList valeurs;
  for (const char* c : colonnes) valeurs << v(c);
  return serveur.avecBase([&](ConnexionSqlite& b) -> ReponseHttp {
    if (action == QLatin1String("get_passagers")) {
      // BETWEEN includes both days. Passengers whose status is not '0' are left out, though their
      // rows stay.
      QJsonArray data;
      for (const Row& l :
           b.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE status = '0' AND idm = ? AND id_suc = ? AND "
                                     "date_operation BETWEEN ? AND ? ORDER BY sys DESC, id DESC")
                          .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("tr_passagers"))),
                      {v("idm"), v("id_suc"), v("date_debut"), v("date_fin")}))
        data << QJsonObject::fromVariantMap(l);
      return ReponseHttp::json(
          QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}});
    }
    if (action == QLatin1String("add_passager")) {
      QVariantMap ligne;
      for (std::size_t i = 0; i < std::size(colonnes); ++i)
        ligne.insert(QLatin1String(colonnes[i]), valeurs.at(qsizetype(i)));
      // Must follow the loop, which has put the raw iu field in the row; this replaces it with the
      // key that cleOuTiree gives for it and the prefix PA.
      ligne.insert(QStringLiteral("iu"), lignes_poussees_essai::cleOuTiree(v("iu"), QStringLiteral("PA")));
      lignes_poussees_essai::deposerLigne(b, QStringLiteral("tr_passagers"), v("idm"), v("id_suc"), ligne);
      return reponseTAE(true, QStringLiteral("Passager ajouté"));
    }
    if (action == QLatin1String("update_passager")) {
      // A line never changes firm, branch or key.
      QVariantMap champs;
      // qstrcmp compares the characters; == on these pointers would compare addresses.
      for (std::size_t i = 0; i < std::size(colonnes); ++i)
        if (qstrcmp(colonnes[i], "idm") != 0 && qstrcmp(colonnes[i], "id_suc") != 0 &&
            qstrcmp(colonnes[i], "iu") != 0)
          champs.insert(QLatin1String(colonnes[i]), valeurs.at(qsizetype(i)));
      // The count of changed rows decides the answer: an id that matches no row gives 0 and so an
      // error.
      const int n = lignes_poussees_essai::changerParId(b, QStringLiteral("tr_passagers"), v("id"), champs);
      return reponseTAE(n > 0,
                        n > 0 ? QStringLiteral("Passager modifié") : QStringLiteral("Passager introuvable"));
    }
    if (action == QLatin1String("update_status")) {
      const int n = lignes_poussees_essai::changerParId(b, QStringLiteral("tr_passagers"), v("id"),
                                                        {{QStringLiteral("status"), v("status")}});
      return reponseTAE(n > 0,
                        n > 0 ? QStringLiteral("Statut modifié") : QStringLiteral("Passager introuvable"));
    }
    return reponseTAE(false, QStringLiteral("Action inconnue"));
  });
}
}  // namespace

ReponseHttp statsTransportEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  const QString jour = r.valeur(QStringLiteral("date"));
  return serveur.avecBase([&](ConnexionSqlite& b) -> ReponseHttp {
    // Read once, so all the counters of one answer have the same type.
    const bool texte = compteursTexteTAE(b);
    // The totals further down select from tr_ventes and tr_depenses, which exist on this
    // connection only once this call has made them.
    transport_essai::vuesVentesDepenses(b);
    QJsonObject compteurs;
    // The counters cover the live rows of the branch whatever their date; only the sales and
    // expenses are limited to the day asked.
    for (const char* t : {"passagers", "sieges_engins", "destination_libelle", "loc_items"}) {
      const Rows n =
          b.rawQuery(QStringLiteral("SELECT COUNT(*) AS total FROM ") +
                         lignes_poussees_essai::enLigne(b, QStringLiteral("tr_") + QString::fromLatin1(t)) +
                         QStringLiteral(" WHERE status = '0' AND idm = ? AND id_suc = ?"),
                     {idm, idSuc});
      // COUNT(*) without GROUP BY returns one row even when nothing matches, so first() has a row
      // to read.
      const qint64 total = n.first().value(QStringLiteral("total")).toLongLong();
      // A count of 12 leaves as 12, or as "12" when the setting asks for texts.
      compteurs.insert(QString::fromLatin1(t),
                       texte ? QJsonValue(QString::number(total)) : QJsonValue(total));
    }
    const QVariantList args{idm, idSuc, jour};
    // A sale line counts tot_pv less remise plus tva. COALESCE matters because one NULL makes the
    // whole expression NULL and SUM skips it: 100, NULL and 16 must add 116, not nothing.
    return ReponseHttp::json(QJsonObject{
        {QStringLiteral("status"), QStringLiteral("success")},
        {QStringLiteral("compteurs"), compteurs},
        {QStringLiteral("ventes"),
         totauxTAE(b,
                   QStringLiteral("SUM(COALESCE(tot_pv, 0) - COALESCE(remise, 0) + COALESCE(tva, 0)) AS "
                                  "total FROM tr_ventes"),
                   args)},
        {QStringLiteral("depenses"),
         totauxTAE(b, QStringLiteral("SUM(montant) AS total FROM tr_depenses"), args)}});
  });
}

void enregistrerTransportAccueil(ServeurEssai& serveur) {
  // The "main." prefix keeps the drop on stored tables. vuesVentesDepenses makes temp views of the
  // same names, and SQLite looks in the temp schema first when no schema is given.
  serveur.avecBase([](ConnexionSqlite& base) {
    // A file of an earlier build still holds the stand-in's own copies, which nothing fills any more.
    for (const char* t : {"tr_ventes", "tr_depenses"})
      base.execute(QStringLiteral("DROP TABLE IF EXISTS main.") + QLatin1String(t));
    base.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS tr_reglages_accueil (cle TEXT PRIMARY KEY, valeur TEXT)"));
  });
  // This handler works on tr_passagers, which enregistrerTransport creates; both registrations
  // must have run before a passenger request is answered.
  serveur.endpoint(QStringLiteral("/meruva/mob/api_passagers.php"),
                   [&serveur](const RequeteHttp& r) { return passagersTAE(serveur, r); });
}

namespace transport_essai {
// The views expose the columns listed here, so a statement that needs another one requires a
// change to this list first. tableid and numero_course are not used by the day's totals above; the
// trip log is the other reader.
void vuesVentesDepenses(ConnexionSqlite& b) {
  lignes_poussees_essai::vuePoussees(
      b, QStringLiteral("ventes"),
      {QStringLiteral("status"), QStringLiteral("date_operation"), QStringLiteral("devise"),
       QStringLiteral("tot_pv"), QStringLiteral("remise"), QStringLiteral("tva"), QStringLiteral("tableid")},
      QStringLiteral("tr_ventes"));
  lignes_poussees_essai::vuePoussees(
      b, QStringLiteral("depenses"),
      {QStringLiteral("status"), QStringLiteral("date_operation"), QStringLiteral("devise"),
       QStringLiteral("montant"), QStringLiteral("numero_course")},
      QStringLiteral("tr_depenses"));
}

// Writes to the tr_ table itself rather than to the pushed rows, with the table name pasted into
// the SQL: pass a fixed name of an existing table.
void ajouter(ServeurEssai& serveur, const QString& table, const Row& ligne) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    QStringList colonnes;
    for (const Row& c : b.rawQuery(QStringLiteral("PRAGMA table_info(tr_") + table + QLatin1Char(')')))
      colonnes << c.value(QStringLiteral("name")).toString();
    QStringList noms, marques;
    QVariantList args;
    // Names, marks and values grow together, so they stay aligned when a field is skipped. {nom:
    // A, inconnu: 1} becomes "(nom) VALUES (?)" with A. At least one known column is required,
    // since SQLite accepts no empty column list.
    for (auto it = ligne.begin(); it != ligne.end(); ++it) {
      if (!colonnes.contains(it.key())) continue;
      noms << it.key();
      marques << QStringLiteral("?");
      args << it.value();
    }
    b.rawInsert(QStringLiteral("INSERT INTO tr_") + table + QStringLiteral(" (") + noms.join(u',') +
                    QStringLiteral(") VALUES (") + marques.join(u',') + QLatin1Char(')'),
                args);
  });
}

void compteursEnTexte(ServeurEssai& serveur, bool oui) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    // `cle` is the primary key, so a new call replaces the former choice instead of adding a
    // second row.
    b.rawUpdate(QStringLiteral(
                    "INSERT OR REPLACE INTO tr_reglages_accueil (cle, valeur) VALUES ('compteurs_texte', ?)"),
                {oui ? QStringLiteral("oui") : QStringLiteral("non")});
  });
}
}  // namespace transport_essai
