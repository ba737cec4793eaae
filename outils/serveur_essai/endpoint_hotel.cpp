// api_hotel_mobile.php: the hotel front office's reads and writes, and the branch import's paged reads,
// over one store (the import's rows, table "hotel_<x>"), keyed by firm and `iu`.
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>

#include "core/bornes_colonnes.h"
#include "core/connexion_sqlite.h"
#include "core/serveur_http.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

// Handlers for groups of actions kept apart from hotelHE. An empty result means the action is not
// theirs and hotelHE goes on; a value is the finished answer.
std::optional<ReponseHttp> locatairesHotelEssai(ConnexionSqlite& b, const RequeteHttp& r,
                                                const QString& action);
std::optional<ReponseHttp> facturesHotelEssai(ConnexionSqlite& b, const RequeteHttp& r,
                                              const QString& action);
// Here a value is a refusal, returned as it is. cloturer writes the closed stay and is called from
// inside.
std::optional<ReponseHttp> checkoutHotelEssai(ConnexionSqlite& b, const RequeteHttp& r,
                                              const std::function<void()>& cloturer);

namespace {

// Without a message the "message" key is left out rather than sent empty.
ReponseHttp refusHE(const QString& message = {}) {
  QJsonObject o{{QStringLiteral("status"), QStringLiteral("error")}};
  if (!message.isEmpty()) o.insert(QStringLiteral("message"), message);
  return ReponseHttp::json(o);
}

// Reads a field as text whether the row holds it as text or as a number, since posted fields are
// stored as text and some amounts as numbers. Seventeen digits are enough to tell any two doubles
// apart, and 12.0 still reads "12". A missing field, null or a boolean gives an empty string.
QString texteHE(const QJsonObject& o, const char* cle) {
  const QJsonValue v = o.value(QLatin1String(cle));
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
  return v.toString();
}

// A row without a status counts as live, and so does one whose status is the number 0, which
// texteHE turns into "0". Any other value hides the row from the reads.
bool vivanteHE(const QJsonObject& o) {
  const QString s = texteHE(o, "status");
  return s.isEmpty() || s == QLatin1String("0");
}

// The reads: the table, the column they are ordered by, whether it is descending, whether the
// whole firm answers (branch ignored), and the link field naming the parent row.
struct LectureHE {
  const char* table;
  // Null keeps the order of the query, the highest id first, and then the direction below has no
  // effect.
  const char* ordre;
  bool descendant;
  bool entreprise;
  // Null means the read takes no parent filter.
  const char* lien;
};

// get_produits_conso reads "produits", without the "hotel_" prefix: the products sold to guests
// come from the same table name that the product upload fills.
const QHash<QString, LectureHE>& lecturesHE() {
  static const QHash<QString, LectureHE> l{
      {QStringLiteral("get_config"), {"hotel_config", nullptr, true, true, nullptr}},
      {QStringLiteral("get_chambres"), {"hotel_chambres", "numero", false, false, nullptr}},
      {QStringLiteral("get_tarifs"), {"hotel_tarifs", "libelle", false, false, nullptr}},
      {QStringLiteral("get_reservations"), {"hotel_reservations", "date_debut", true, false, nullptr}},
      {QStringLiteral("get_sejours"), {"hotel_sejours", "date_entree", true, false, nullptr}},
      {QStringLiteral("get_consommations"), {"hotel_consommations", nullptr, true, true, "iu_sejour"}},
      {QStringLiteral("get_factures"), {"hotel_factures", nullptr, true, false, nullptr}},
      {QStringLiteral("get_paiements"), {"hotel_paiements", nullptr, true, true, "iu_facture"}},
      {QStringLiteral("get_produits_conso"), {"produits", "produit", false, false, nullptr}},
      {QStringLiteral("get_locataires"), {"hotel_locataires", "nom", false, false, nullptr}},
      {QStringLiteral("get_loyers"), {"hotel_loyers", "periode", true, true, "iu_locataire"}},
      {QStringLiteral("get_garanties"), {"hotel_garanties", nullptr, true, true, "iu_locataire"}},
  };
  return l;
}

// The query narrows the rows by table, firm and branch; the other filters and the sort run in
// memory, because the fields they need sit inside the JSON text of each row.
ReponseHttp lireHE(ConnexionSqlite& b, const RequeteHttp& r, const QString& action) {
  // A read absent from lecturesHE takes its table from the action's name: "get_acomptes" drops its
  // first four characters and reads "hotel_acomptes", for the branch, newest first and without a
  // parent filter.
  const LectureHE l = lecturesHE().value(action, LectureHE{nullptr, nullptr, true, false, nullptr});
  const QString table = l.table ? QString::fromLatin1(l.table) : QStringLiteral("hotel_") + action.mid(4);
  // The branch import pages through everything the branch holds, deleted rows included.
  if (!r.valeur(QStringLiteral("offset")).isEmpty()) return import_essai::lignes(b, r, table);
  QString sql = QStringLiteral("SELECT donnees FROM %1 AS d WHERE tbl = ? AND idm = ?")
                    .arg(lignes_poussees_essai::sqlDepot());
  QVariantList args{table, r.valeur(QStringLiteral("idm"))};
  // An empty branch widens the read to the whole firm instead of returning nothing.
  if (!l.entreprise && !r.valeur(QStringLiteral("id_suc")).isEmpty()) {
    sql += QStringLiteral(" AND id_suc = ?");
    args << r.valeur(QStringLiteral("id_suc"));
  }
  // Newest first where no column orders the rows.
  sql += QStringLiteral(" ORDER BY id DESC");
  const QString statut = r.valeur(QStringLiteral("statut"));
  // The parent is named by the hotel's reads; the import names none and takes every row.
  const QString champLien = l.lien ? QString::fromLatin1(l.lien) : QString();
  // A parent field posted empty still filters, and keeps only rows whose own link is empty. As a
  // query parameter it has to be non-empty to count.
  const bool parLien = l.lien && (r.aChamp(champLien) || !r.parametre(champLien).isEmpty());
  const QString lien = parLien ? r.valeur(champLien) : QString();
  const QString q = r.valeur(QStringLiteral("q")).trimmed();
  QList<QJsonObject> lignes;
  for (const QVariantList& v : b.rawQueryListes(sql, args).lignes) {
    const QJsonObject o = QJsonDocument::fromJson(v.value(0).toString().toUtf8()).object();
    if (!vivanteHE(o)) continue;
    if (!statut.isEmpty() && texteHE(o, "statut") != statut) continue;
    if (parLien && texteHE(o, l.lien) != lien) continue;
    // An empty search text is contained in every name, so it lets all the products through.
    if (action == QLatin1String("get_produits_conso") &&
        !texteHE(o, "produit").contains(q, Qt::CaseInsensitive))
      continue;
    lignes << o;
  }
  if (l.ordre) {
    const QLatin1String cle(l.ordre);
    // The sort must be stable: rows with equal keys keep the newest-first order of the query, as
    // with two stays entered on the same day.
    std::stable_sort(lignes.begin(), lignes.end(), [&](const QJsonObject& a, const QJsonObject& z) {
      // Keys are compared as text, without regard to case. ISO dates therefore fall in time order,
      // while a room "12" comes before a room "9".
      const int n = QString::compare(a.value(cle).toString(), z.value(cle).toString(), Qt::CaseInsensitive);
      return l.descendant ? n > 0 : n < 0;
    });
  }
  // Cut after the sort, so these are the first 60 names in the alphabet and not the 60 newest
  // products.
  if (action == QLatin1String("get_produits_conso") && lignes.size() > 60) lignes = lignes.mid(0, 60);
  QJsonArray data;
  for (const QJsonObject& o : lignes) data.append(o);
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}});
}

// Writes the fields over the firm's row of that `iu`, or a new row of the branch.
void ecrireHE(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& idSuc,
              const QString& iu, const QJsonObject& champs, bool creer) {
  // The search goes by firm and `iu` alone: a row of another branch is found and changed as well,
  // and it keeps its own id_suc unless the fields carry one.
  const Rows existantes =
      b.rawQuery(QStringLiteral("SELECT id, donnees FROM %1 AS d WHERE tbl = ? AND idm = ? AND "
                                "json_extract(donnees, '$.iu') = ?")
                     .arg(lignes_poussees_essai::sqlDepot()),
                 {table, idm, iu});
  if (existantes.isEmpty()) {
    // The caller is not told that nothing was written, and answers success all the same.
    if (!creer) return;
    QJsonObject o = champs;
    // Set after the copy, so the key, firm and branch passed in win over fields of the same name.
    o.insert(QStringLiteral("iu"), iu);
    o.insert(QStringLiteral("idm"), idm);
    o.insert(QStringLiteral("id_suc"), idSuc);
    // A status given by the caller is kept; otherwise the new row starts live.
    if (!o.contains(QStringLiteral("status"))) o.insert(QStringLiteral("status"), QStringLiteral("0"));
    lignes_poussees_essai::deposer(b, table, idm, idSuc, o);
    return;
  }
  // Every row sharing the `iu` is changed, so no duplicate is left behind with the old values.
  for (const Row& e : existantes) {
    QJsonObject o = QJsonDocument::fromJson(e.value(QStringLiteral("donnees")).toString().toUtf8()).object();
    // Merges instead of replacing: fields the caller does not name keep their value, which is what
    // lets a write of "statut" alone leave the rest of a stay intact.
    for (auto it = champs.begin(); it != champs.end(); ++it) o.insert(it.key(), it.value());
    lignes_poussees_essai::changer(b, e.value(QStringLiteral("id")).toLongLong(), o);
  }
}

// The once-only event that the row `iu` of `table` records once these fields are written over it (a new
// row of the branch when `idSuc` is given): the refusal when another occurrence holds its thing, else
// kept as that thing's occurrence, as a push keeps it.
QString tenirHE(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& idSuc,
                const QString& iu, const QJsonObject& champs, const RequeteHttp& r) {
  // Where several rows share the `iu`, the newest one is judged.
  const Rows existantes =
      b.rawQuery(QStringLiteral("SELECT donnees FROM %1 AS d WHERE tbl = ? AND idm = ? AND "
                                "json_extract(donnees, '$.iu') = ? ORDER BY id DESC LIMIT 1")
                     .arg(lignes_poussees_essai::sqlDepot()),
                 {table, idm, iu});
  // Builds the row as it would stand after the write, without storing it, so that a refusal leaves
  // the table as it was. With no such row and no branch given, there is nothing to hold and the
  // empty answer lets the write go on.
  QJsonObject o;
  if (!existantes.isEmpty())
    o = QJsonDocument::fromJson(existantes.first().value(QStringLiteral("donnees")).toString().toUtf8())
            .object();
  else if (idSuc.isEmpty())
    return {};
  else
    o = {{QStringLiteral("iu"), iu}, {QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idSuc}};
  for (auto it = champs.begin(); it != champs.end(); ++it) o.insert(it.key(), it.value());
  // The post and the user named by the request go along, to say who holds the occurrence.
  return une_fois_essai::tenirEnLigne(b, table, idm, o, r.valeur(QStringLiteral("poste")),
                                      r.valeur(QStringLiteral("utilisateur")));
}

// The names of the branch's live stays and reservations, one per name as it comes first.
ReponseHttp clientsHE(ConnexionSqlite& b, const QString& idm, const QString& idSuc) {
  // Stays are read before reservations, each from the oldest: a name found in both takes its
  // telephone and company from the stay. Names that differ only in case count as one.
  QJsonArray data;
  QSet<QString> vus;
  for (const char* table : {"hotel_sejours", "hotel_reservations"}) {
    const Rows lignes =
        b.rawQuery(QStringLiteral("SELECT donnees FROM %1 AS d WHERE tbl = ? AND idm = ? AND id_suc = ? "
                                  "ORDER BY id")
                       .arg(lignes_poussees_essai::sqlDepot()),
                   {QString::fromLatin1(table), idm, idSuc});
    for (const Row& l : lignes) {
      const QJsonObject o =
          QJsonDocument::fromJson(l.value(QStringLiteral("donnees")).toString().toUtf8()).object();
      const QString nom = texteHE(o, "client_nom").trimmed();
      if (!vivanteHE(o) || nom.isEmpty() || vus.contains(nom.toLower())) continue;
      vus.insert(nom.toLower());
      const QString type = texteHE(o, "client_type");
      data.append(QJsonObject{
          {QStringLiteral("nom"), nom},
          {QStringLiteral("tel"), texteHE(o, "client_tel")},
          {QStringLiteral("societe"), texteHE(o, "societe")},
          {QStringLiteral("client_type"), type.isEmpty() ? QStringLiteral("particulier") : type}});
    }
  }
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}});
}

// Why a hotel write may not store what it was sent: an amount or a count that is no finite number within
// the bounds the devices keep, or below zero, or a date that is no date. Empty when sound.
QString refusValeursHE(const RequeteHttp& r) {
  // Stops at the first bad field and names it in the message. Empty values pass, so a field left
  // blank is not refused here.
  for (const auto& [cle, valeur] : r.champs) {
    const QString v = valeur.trimmed();
    if (v.isEmpty()) continue;
    // Amounts and prices are recognised by how the name begins, so "montant_paye" is covered
    // without being listed. A name ending in "_iu" holds a row's key, not a number, and is left
    // out.
    const bool nombre =
        ((cle.startsWith(QLatin1String("montant")) || cle.startsWith(QLatin1String("prix"))) &&
         !cle.endsWith(QLatin1String("_iu"))) ||
        cle == QLatin1String("paye") || cle == QLatin1String("remise") || cle == QLatin1String("nb_unites") ||
        cle == QLatin1String("acompte");
    if (nombre) {
      // The bounds come first, so the sign test below converts only text already accepted as a
      // number.
      if (QString motif = bornesColonnes::refus(QStringLiteral("hotel"), cle, v); !motif.isEmpty())
        return motif;
      // The value is cut to 40 characters to keep the message short, however long the text posted.
      if (v.toDouble() < 0)
        return cle + QStringLiteral(" : valeur négative (") + v.left(40) + QLatin1Char(')');
    } else if (cle.startsWith(QLatin1String("date")) &&
               !QDate::fromString(v.left(10), Qt::ISODate).isValid()) {
      // Only the first ten characters are read, so a time may follow the date. The calendar is
      // checked as well: "2023-02-30" is refused.
      return cle + QStringLiteral(" : date invalide (") + v.left(40) + QLatin1Char(')');
    }
  }
  return {};
}

// The order of the steps matters. A firm is required of everyone; the reads leave before the value
// checks; the checks run before any write, including those of the tenant and invoice handlers;
// only then does this function look at its own actions.
ReponseHttp hotelHE(ConnexionSqlite& b, const RequeteHttp& r) {
  // Run on each request as well as at registration, so the tables are there before any action
  // touches them.
  import_essai::creerTables(b);
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return refusHE();
  if (action.startsWith(QLatin1String("get_"))) return lireHE(b, r, action);
  if (const QString motif = refusValeursHE(r); !motif.isEmpty()) return refusHE(motif);
  // An action taken by one of these two never reaches the `iu` check below, so each has to check
  // its own keys.
  if (std::optional<ReponseHttp> locataires = locatairesHotelEssai(b, r, action)) return *locataires;
  if (std::optional<ReponseHttp> factures = facturesHotelEssai(b, r, action)) return *factures;

  static const QHash<QString, QString> sauvegardes{
      {QStringLiteral("save_chambre"), QStringLiteral("hotel_chambres")},
      {QStringLiteral("save_config"), QStringLiteral("hotel_config")},
      {QStringLiteral("save_tarif"), QStringLiteral("hotel_tarifs")},
      {QStringLiteral("save_reservation"), QStringLiteral("hotel_reservations")},
      {QStringLiteral("save_sejour"), QStringLiteral("hotel_sejours")},
      {QStringLiteral("ajouter_consommation"), QStringLiteral("hotel_consommations")}};
  // Deleting only sets the status to "1": the row stays stored.
  static const QHash<QString, QString> suppressions{
      {QStringLiteral("delete_chambre"), QStringLiteral("hotel_chambres")},
      {QStringLiteral("delete_tarif"), QStringLiteral("hotel_tarifs")},
      {QStringLiteral("supprimer_consommation"), QStringLiteral("hotel_consommations")}};
  const QString iu = r.valeur(QStringLiteral("iu"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  // The writes that change one field of a row named by its `iu`.
  static const QHash<QString, QPair<QString, QString>> marques{
      {QStringLiteral("statut_reservation"),
       {QStringLiteral("hotel_reservations"), QStringLiteral("statut")}},
      {QStringLiteral("prolonger_sejour"),
       {QStringLiteral("hotel_sejours"), QStringLiteral("date_sortie_prevue")}}};
  // These actions write to a row found by its `iu`, and without one they could match or create a
  // row with an empty key. annuler_acompte and search_clients are not in the list because they
  // work from other fields.
  if (sauvegardes.contains(action) || suppressions.contains(action) || marques.contains(action) ||
      action == QLatin1String("set_chambre_statut") || action == QLatin1String("annuler_sejour") ||
      action == QLatin1String("enregistrer_acompte") || action == QLatin1String("enregistrer_depense") ||
      action == QLatin1String("checkout_sejour") || action == QLatin1String("marquer_conso_payee")) {
    if (iu.isEmpty()) return refusHE(QStringLiteral("iu manquant"));
  }
  if (sauvegardes.contains(action)) {
    // Every posted field becomes a field of the row, as text, except those that address the
    // request: the action, firm and branch, and the post and user, which serve the once-only
    // check.
    QJsonObject champs;
    for (const auto& [cle, valeur] : r.champs)
      if (cle != QLatin1String("action") && cle != QLatin1String("idm") && cle != QLatin1String("id_suc") &&
          cle != QLatin1String("poste") && cle != QLatin1String("utilisateur"))
        champs.insert(cle, valeur);
    // Forced to live: saving over a deleted row with the same `iu` brings it back.
    champs.insert(QStringLiteral("status"), QStringLiteral("0"));
    // A stay that takes its room is refused while another one holds it; once kept, it holds it.
    if (const QString non = tenirHE(b, sauvegardes.value(action), idm, idSuc, iu, champs, r); !non.isEmpty())
      return refusHE(non);
    // Written only after the hold above succeeded; the other way round, a refused save would
    // already have changed the row.
    ecrireHE(b, sauvegardes.value(action), idm, idSuc, iu, champs, true);
  } else if (suppressions.contains(action)) {
    // With creer false, deleting an unknown `iu` does not create a row just to mark it deleted.
    ecrireHE(b, suppressions.value(action), idm, idSuc, iu, {{QStringLiteral("status"), QStringLiteral("1")}},
             false);
  } else if (marques.contains(action)) {
    // The value is read from the posted field of the same name as the one it changes:
    // prolonger_sejour takes "date_sortie_prevue" and writes it to the stay.
    const auto [table, champ] = marques.value(action);
    ecrireHE(b, table, idm, idSuc, iu, {{champ, r.valeur(champ)}}, false);
  } else if (action == QLatin1String("checkout_sejour")) {
    // Two posts closing one stay: the second learns it is closed, and nothing of it is kept.
    if (!b.rawQuery(QStringLiteral("SELECT 1 FROM %1 AS d WHERE tbl = 'hotel_sejours' AND idm = ? "
                                   "AND json_extract(donnees, '$.iu') = ? AND "
                                   "json_extract(donnees, '$.statut') = 'cloture'")
                        .arg(lignes_poussees_essai::sqlDepot()),
                    {idm, iu})
             .isEmpty())
      return refusHE(QStringLiteral("Séjour déjà clôturé sur un autre poste."));
    // Another device's take of this checkout, or another kept one, says no as well; this one is kept.
    if (const QString non =
            tenirHE(b, QStringLiteral("hotel_sejours"), idm, QString(), iu,
                    {{QStringLiteral("statut"), QStringLiteral("cloture")},
                     {QStringLiteral("date_sortie_reelle"), r.valeur(QStringLiteral("date_sortie_reelle"))},
                     {QStringLiteral("montant_paye"), r.valeur(QStringLiteral("montant_paye")).toDouble()}},
                    r);
        !non.isEmpty())
      return refusHE(non);
    // Closing the stay is passed as a function, so checkoutHotelEssai decides when it happens
    // among its own writes. Amounts and units are stored as numbers, unlike the text fields of a
    // save, and a field not posted becomes 0.
    if (std::optional<ReponseHttp> refus = checkoutHotelEssai(b, r, [&] {
          ecrireHE(b, QStringLiteral("hotel_sejours"), idm, idSuc, iu,
                   {{QStringLiteral("statut"), QStringLiteral("cloture")},
                    {QStringLiteral("date_sortie_reelle"), r.valeur(QStringLiteral("date_sortie_reelle"))},
                    {QStringLiteral("nb_unites"), r.valeur(QStringLiteral("nb_unites")).toDouble()},
                    {QStringLiteral("remise"), r.valeur(QStringLiteral("remise")).toDouble()},
                    {QStringLiteral("montant_paye"), r.valeur(QStringLiteral("montant_paye")).toDouble()}},
                   false);
        }))
      return *refus;
  } else if (action == QLatin1String("marquer_conso_payee")) {
    // Changes the three payment fields of one consumption and leaves its price and quantity alone.
    // A "paye" that was not posted is stored as 0.
    ecrireHE(b, QStringLiteral("hotel_consommations"), idm, idSuc, iu,
             {{QStringLiteral("paye"), r.valeur(QStringLiteral("paye")).toDouble()},
              {QStringLiteral("paiement_iu"), r.valeur(QStringLiteral("paiement_iu"))},
              {QStringLiteral("date_paiement"), r.valeur(QStringLiteral("date_paiement"))}},
             false);
  } else if (action == QLatin1String("annuler_sejour")) {
    // Only "statut" changes, not "status": a cancelled stay is still live, so get_sejours goes on
    // returning it.
    ecrireHE(b, QStringLiteral("hotel_sejours"), idm, idSuc, iu,
             {{QStringLiteral("statut"), QStringLiteral("annule")}}, false);
  } else if (action == QLatin1String("enregistrer_acompte") ||
             action == QLatin1String("enregistrer_depense")) {
    // Money rows are kept as posted, under their own keys.
    QJsonObject champs;
    // Unlike the saves above, the post and the user stay in the row.
    for (const auto& [cle, valeur] : r.champs)
      if (cle != QLatin1String("action") && cle != QLatin1String("idm") && cle != QLatin1String("id_suc"))
        champs.insert(cle, valeur);
    champs.insert(QStringLiteral("status"), QStringLiteral("0"));
    ecrireHE(b,
             action == QLatin1String("enregistrer_acompte") ? QStringLiteral("hotel_acomptes")
                                                            : QStringLiteral("hotel_depenses"),
             idm, idSuc, iu, champs, true);
  } else if (action == QLatin1String("annuler_acompte")) {
    // Cancels by reservation rather than by `iu`, because one reservation may have several
    // deposits.
    const QString reservation = r.valeur(QStringLiteral("reservation_iu"));
    if (reservation.isEmpty()) return refusHE(QStringLiteral("reservation_iu manquant"));
    // Only rows of that exact nature are picked; other money rows tied to the reservation stay as
    // they are.
    const Rows lignes = b.rawQuery(
        QStringLiteral("SELECT json_extract(donnees, '$.iu') AS iu FROM %1 AS d WHERE tbl = "
                       "'hotel_acomptes' AND idm = ? AND json_extract(donnees, '$.reservation_iu') = ? AND "
                       "json_extract(donnees, '$.nature') = 'ACOMPTE HOTEL'")
            .arg(lignes_poussees_essai::sqlDepot()),
        {idm, reservation});
    // The rows are marked deleted one by one through their `iu`. With no deposit found the loop
    // does nothing and the answer is still success.
    for (const Row& l : lignes)
      ecrireHE(b, QStringLiteral("hotel_acomptes"), idm, idSuc, l.value(QStringLiteral("iu")).toString(),
               {{QStringLiteral("status"), QStringLiteral("1")}}, false);
  } else if (action == QLatin1String("search_clients")) {
    // Any search text is ignored: the branch's whole list goes back. The branch is matched
    // exactly, so an empty one does not widen the search to the firm.
    return clientsHE(b, idm, idSuc);
  } else if (action == QLatin1String("set_chambre_statut")) {
    ecrireHE(b, QStringLiteral("hotel_chambres"), idm, idSuc, iu,
             {{QStringLiteral("statut"), r.valeur(QStringLiteral("statut"))}}, false);
  } else {
    return refusHE(QStringLiteral("Action inconnue"));
  }
  // Says that the action was accepted, not that a row changed: a mark or a deletion on an unknown
  // `iu` ends here too.
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}});
}

}  // namespace

// The handler holds the server by reference, so the server must outlive the endpoint.
void enregistrerHotel(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) { import_essai::creerTables(b); });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_hotel_mobile.php"), [&serveur](const RequeteHttp& r) {
    // One avecBase call covers the whole action. hotelHE and its helpers take the connection it
    // gives instead of asking the server for another, so a check and the write that depends on it
    // share the same one.
    return serveur.avecBase([&](ConnexionSqlite& b) { return hotelHE(b, r); });
  });
}
