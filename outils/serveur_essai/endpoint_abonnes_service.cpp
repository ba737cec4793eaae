// The subscription services over one store (the branch import's rows: tables abonnes_service,
// prestation_abonnes, zones_abonnes and the payments' sale rows, services in ventes), so that what a
// device pushes or writes online is what the import and the reads give back.
//   api_abonnes.php   every action but upload_photo (answered by the photo group, which calls here)
//   api_zones.php     get_zones, sync_zones, add_zone, update_zone, delete_zone
//   sync_abonnes_service.php, sync_prestation_abonnes.php: rows upserted by firm and iu
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/connexion_sqlite.h"
#include "core/serveur_http.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {

// Left without data, the answer is only the status. An empty array is not Undefined, so a list
// read that finds nothing still answers with an empty "data" member.
ReponseHttp succesAB(const QJsonValue& data = QJsonValue::Undefined) {
  QJsonObject o{{QStringLiteral("status"), QStringLiteral("success")}};
  if (!data.isUndefined()) o.insert(QStringLiteral("data"), data);
  return ReponseHttp::json(o);
}

// Devices and imports may write the same field as a number or as text, so comparisons go through
// here: a status of 0 and one of "0" both give "0". Seventeen significant digits keep a double
// exact, and a whole id such as 12 stays "12". A missing member, a null or a boolean gives an
// empty text.
QString texteAB(const QJsonObject& o, const char* cle) {
  const QJsonValue v = o.value(QLatin1String(cle));
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
  return v.toString();
}

// Text is read with a point as the decimal sign whatever the locale: "12.5" gives 12.5, while
// "12,5", an empty text or a missing member gives 0.
double nombreAB(const QJsonObject& o, const char* cle) {
  const QJsonValue v = o.value(QLatin1String(cle));
  return v.isDouble() ? v.toDouble() : v.toString().toDouble();
}

// Amounts are compared and subtracted as whole cents, because doubles drift. Rounding matters:
// 19.99 * 100 is slightly under 1999 as a double, and a plain cast would lose a cent.
qint64 centimesAB(double v) { return qint64(std::llround(v * 100)); }

using LigneAB = import_essai::Ligne;

// An empty branch reads the whole firm. Only the row source is placed in the SQL text; table, firm
// and branch are bound values.
QList<LigneAB> lignesAB(ConnexionSqlite& b, const QString& table, const QString& idm,
                        const QString& idSuc = {}) {
  QString sql = QStringLiteral("SELECT id, donnees FROM %1 AS d WHERE tbl = ? AND idm = ?")
                    .arg(lignes_poussees_essai::sqlDepot());
  QVariantList args{table, idm};
  if (!idSuc.isEmpty()) {
    sql += QStringLiteral(" AND id_suc = ?");
    args << idSuc;
  }
  QList<LigneAB> l;
  // The order by id is a rule for callers: payerAB settles the oldest lines first simply by
  // walking this list, and the stable sorts by name fall back on it for equal names.
  for (const QVariantList& v : b.rawQueryListes(sql + QStringLiteral(" ORDER BY id"), args).lignes)
    l.append({v.value(0).toLongLong(), QJsonDocument::fromJson(v.value(1).toString().toUtf8()).object()});
  return l;
}

// Deleting here means writing "1" in status; the row itself stays. A row that has no status, or an
// empty one, counts as live, and any value other than "0" counts as deleted.
bool vivanteAB(const QJsonObject& o) {
  const QString s = texteAB(o, "status");
  return s.isEmpty() || s == QLatin1String("0");
}

// The object given is the whole row, not a set of changes: callers start from the stored object
// and alter it, so that members they don't know are kept.
void ecrireAB(ConnexionSqlite& b, qint64 id, const QJsonObject& o) {
  lignes_poussees_essai::changer(b, id, o);
}

qint64 ajouterAB(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& idSuc,
                 const QJsonObject& o) {
  return lignes_poussees_essai::deposer(b, table, idm, idSuc, o);
}

// The firm and table are part of the search, so an id belonging to another firm or another table
// finds nothing. An id that is not a number is looked up as 0.
std::optional<LigneAB> parIdAB(ConnexionSqlite& b, const QString& table, const QString& idm,
                               const QString& id) {
  const Rows r =
      b.rawQuery(QStringLiteral("SELECT id, donnees FROM %1 AS d WHERE tbl = ? AND idm = ? AND id = ?")
                     .arg(lignes_poussees_essai::sqlDepot()),
                 {table, idm, id.toLongLong()});
  if (r.isEmpty()) return std::nullopt;
  return LigneAB{
      r.first().value(QStringLiteral("id")).toLongLong(),
      QJsonDocument::fromJson(r.first().value(QStringLiteral("donnees")).toString().toUtf8()).object()};
}

// The row as a read gives it: the server's own id in place of the device's.
QJsonObject avecIdAB(const LigneAB& l) {
  // Works on a copy, leaving the stored members as they are. The id given out is the one that
  // update_abonne, delete_abonne and cancel_prestation later hand to parIdAB.
  QJsonObject o = l.donnees;
  o.insert(QStringLiteral("id"), l.id);
  return o;
}

// Inserts the row or merges it into the one with the same iu, so a device sending it again does
// not create a second one. Callers must have checked that iu is not empty.
void upsertAB(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& idSuc,
              QJsonObject o) {
  const QString iu = texteAB(o, "iu");
  // The firm always comes from the request, replacing whatever the row says. The branch is only
  // filled in when the row has none, which lets one batch carry rows of several branches.
  o.insert(QStringLiteral("idm"), idm);
  if (!o.contains(QStringLiteral("id_suc"))) o.insert(QStringLiteral("id_suc"), idSuc);
  if (const auto l = import_essai::parIu(b, table, idm, iu)) {
    // Members sent replace the stored ones and the others survive: a stored nom "A" with zone
    // "Z1", receiving only nom "B", becomes nom "B" with zone "Z1".
    QJsonObject fusion = l->donnees;
    for (auto it = o.begin(); it != o.end(); ++it) fusion.insert(it.key(), it.value());
    ecrireAB(b, l->id, fusion);
    return;
  }
  ajouterAB(b, table, idm, texteAB(o, "id_suc"), o);
}

// These names serve both as request parameters and as stored members. The iu, branch, status and
// creation date are absent on purpose of the list's use in update_abonne, which therefore cannot
// change them.
const char* const kChampsAbonneAB[] = {
    "nom",    "categorie", "telephone", "adresse", "email", "nombre_prestation", "cout_unit_prestation",
    "devise", "password",  "zone"};

// Sets every listed field whatever the request holds, so an update replaces the whole group and
// not just the fields that differ. The count and the unit cost are stored as numbers, 0 when the
// text cannot be read as one.
QJsonObject champsAbonneAB(const RequeteHttp& r) {
  QJsonObject o;
  for (const char* c : kChampsAbonneAB) {
    const QString v = r.valeur(QString::fromLatin1(c));
    if (!qstrcmp(c, "nombre_prestation") || !qstrcmp(c, "cout_unit_prestation"))
      o.insert(QString::fromLatin1(c), v.toDouble());
    else
      o.insert(QString::fromLatin1(c), v);
  }
  return o;
}

// A payment over the subscriber's pending lines of each currency, oldest first: whole lines settled,
// the last one reached lowered; one sale row per currency.
ReponseHttp payerAB(ConnexionSqlite& b, const RequeteHttp& r, const QString& idm, const QString& idSuc) {
  // The amounts come as one JSON object keyed by currency, each a number or a text, for example
  // {"FC": "5000", "USD": 30}. Each currency is then allocated on its own.
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("montants")).toUtf8());
  const QString iuClient = r.valeur(QStringLiteral("iu_client"));
  if (!doc.isObject() || iuClient.isEmpty()) return reponseEssai::refus(QStringLiteral("Paiement incomplet"));
  QList<LigneAB> lignes;
  for (const LigneAB& l : lignesAB(b, QStringLiteral("prestation_abonnes"), idm, idSuc))
    if (vivanteAB(l.donnees) && texteAB(l.donnees, "iu_client") == iuClient &&
        texteAB(l.donnees, "status_paie") != QLatin1String("paid"))
      lignes << l;
  // Oldest first, as the device allocates: in the order the lines were recorded.
  QJsonArray ventes;
  // One transaction covers all the currencies: a refusal on the second one also undoes the lines
  // settled and the sale written for the first.
  b.commencer();
  try {
    int n = 0;
    const QJsonObject montants = doc.object();
    for (auto it = montants.begin(); it != montants.end(); ++it) {
      const double total = it.value().isDouble() ? it.value().toDouble() : it.value().toString().toDouble();
      // Anything that rounds to zero cents or less is skipped without an error, so an untouched
      // currency field at 0 does not block the payment of another.
      if (centimesAB(total) <= 0) continue;
      const QString devise = it.key();
      // The counter keeps the keys of one request distinct even when two currencies are handled
      // within the same millisecond. This key ties the settled lines to their sale.
      const QString iu = QStringLiteral("P") + QString::number(QDateTime::currentMSecsSinceEpoch()) +
                         QString::number(++n) + devise;
      qint64 reste = centimesAB(total);
      for (LigneAB& l : lignes) {
        if (reste <= 0) break;
        const QString d = texteAB(l.donnees, "devise");
        // A line that names no currency is owed in FC, so only a payment in FC can settle it.
        if ((d.isEmpty() ? QStringLiteral("FC") : d) != devise) continue;
        const qint64 du = centimesAB(nombreAB(l.donnees, "montant"));
        // The sale's key goes on the line before the check below, which receives the line as it
        // will be stored. supprimerPaiementAB later finds the lines of a payment by this member.
        l.donnees.insert(QStringLiteral("iu_vente"), iu);
        // With lines of 40 and 100 and a payment of 60, the first is paid and 20 remains; the
        // second then takes the other branch, its montant becoming 80 and its montant_reduit 20. A
        // settled line keeps its montant, with a reduction of 0.
        if (reste >= du) {
          l.donnees.insert(QStringLiteral("status_paie"), QStringLiteral("paid"));
          l.donnees.insert(QStringLiteral("montant_reduit"), 0);
          reste -= du;
          // A line another device is paying, or paid, refuses the payment; this one is kept as its own.
          const QString non = une_fois_essai::tenirEnLigne(b, QStringLiteral("prestation_abonnes"), idm,
                                                           l.donnees, r.valeur(QStringLiteral("poste")),
                                                           r.valeur(QStringLiteral("user")));
          if (!non.isEmpty()) {
            b.annuler();
            return reponseEssai::refus(non);
          }
        } else {
          // The line stays unpaid with what is still owed as its amount. The part collected is
          // kept beside it, since deleting the payment adds the two together again.
          l.donnees.insert(QStringLiteral("montant"), double(du - reste) / 100);
          l.donnees.insert(QStringLiteral("montant_reduit"), double(reste) / 100);
          // Nothing is left to allocate, but the loop is not broken off here: the lowered line
          // must still be written below, and the next turn stops it.
          reste = 0;
        }
        ecrireAB(b, l.id, l.donnees);
      }
      // Nothing of this currency was due any more: another device collected it.
      if (reste == centimesAB(total)) {
        b.annuler();
        return reponseEssai::refus(QStringLiteral("Prestation déjà payée sur un autre poste."));
      }
      // Settled lines leave the working list, so the currencies that follow do not walk through
      // them again.
      lignes.erase(std::remove_if(lignes.begin(), lignes.end(),
                                  [](const LigneAB& l) {
                                    return texteAB(l.donnees, "status_paie") == QLatin1String("paid");
                                  }),
                   lignes.end());
      const QString nom = r.valeur(QStringLiteral("nom_client"));
      // One sale of quantity 1 for the whole amount. The other actions depend on these members:
      // get_paiements selects on nature and on id_produit, which holds the subscriber's iu, and
      // delete_paiement finds the sale by its iu.
      QJsonObject v{{QStringLiteral("produit"), QStringLiteral("Prestation abonnement - ") + nom},
                    {QStringLiteral("id_produit"), iuClient},
                    {QStringLiteral("qte"), 1},
                    {QStringLiteral("pv"), total},
                    {QStringLiteral("tot_pv"), total},
                    {QStringLiteral("facture"), iu},
                    {QStringLiteral("iu"), iu},
                    {QStringLiteral("client"), nom},
                    {QStringLiteral("tel_client"), r.valeur(QStringLiteral("tel_client"))},
                    {QStringLiteral("date_operation"), r.valeur(QStringLiteral("date_operation"))},
                    {QStringLiteral("heure"), r.valeur(QStringLiteral("heure"))},
                    {QStringLiteral("user"), r.valeur(QStringLiteral("user"))},
                    {QStringLiteral("id_user"), r.valeur(QStringLiteral("id_user"))},
                    {QStringLiteral("status"), QStringLiteral("0")},
                    {QStringLiteral("idm"), idm},
                    {QStringLiteral("id_suc"), idSuc},
                    {QStringLiteral("mode_paiement"), r.valeur(QStringLiteral("mode_paiement"))},
                    {QStringLiteral("operation"), QStringLiteral("Sortie")},
                    {QStringLiteral("devise"), devise},
                    {QStringLiteral("nature"), QStringLiteral("Service")}};
      ajouterAB(b, QStringLiteral("ventes"), idm, idSuc, v);
      ventes.append(v);
    }
    b.valider();
  } catch (...) {
    // The transaction must be closed before the exception goes on, or the connection would be left
    // with one still open.
    b.annuler();
    throw;
  }
  // Reached with no sale when every amount was skipped or the object was empty; the transaction
  // committed above then held no change.
  if (ventes.isEmpty()) return reponseEssai::refus(QStringLiteral("Aucun montant à payer"));
  return succesAB(ventes);
}

// Undoes what payerAB did: the sale is marked deleted and each line carrying its key is pending
// again, all in one transaction. A second request for the same payment is refused, because its
// sale is no longer live.
ReponseHttp supprimerPaiementAB(ConnexionSqlite& b, const QString& idm, const QString& idSuc,
                                const QString& iu) {
  auto vente = import_essai::parIu(b, QStringLiteral("ventes"), idm, iu);
  if (!vente || !vivanteAB(vente->donnees))
    return reponseEssai::refus(QStringLiteral("Paiement introuvable"));
  b.commencer();
  try {
    vente->donnees.insert(QStringLiteral("status"), QStringLiteral("1"));
    ecrireAB(b, vente->id, vente->donnees);
    for (LigneAB& l : lignesAB(b, QStringLiteral("prestation_abonnes"), idm, idSuc)) {
      if (texteAB(l.donnees, "iu_vente") != iu) continue;
      // Only a line partly paid had its amount lowered: 80 left and 20 collected give 100 again,
      // while a paid line still has its full amount. This has to come before the resets below,
      // which overwrite both the payment status and the reduction it reads.
      if (texteAB(l.donnees, "status_paie") != QLatin1String("paid"))
        l.donnees.insert(QStringLiteral("montant"),
                         nombreAB(l.donnees, "montant") + nombreAB(l.donnees, "montant_reduit"));
      l.donnees.insert(QStringLiteral("status_paie"), QStringLiteral("pending"));
      // With the key emptied, the line no longer belongs to any payment.
      l.donnees.insert(QStringLiteral("iu_vente"), QString());
      l.donnees.insert(QStringLiteral("montant_reduit"), 0);
      ecrireAB(b, l.id, l.donnees);
    }
    b.valider();
  } catch (...) {
    b.annuler();
    throw;
  }
  return succesAB();
}

ReponseHttp totauxAB(ConnexionSqlite& b, const QString& idm, const QString& idSuc) {
  // A hash has no order of its own, so the pairs of subscriber and currency are listed apart as
  // they first appear. The answer thus follows the order of the recorded lines.
  QList<QPair<QString, QString>> ordre;
  QHash<QPair<QString, QString>, qint64> totaux;
  for (const LigneAB& l : lignesAB(b, QStringLiteral("prestation_abonnes"), idm, idSuc)) {
    if (!vivanteAB(l.donnees) || texteAB(l.donnees, "status_paie") == QLatin1String("paid")) continue;
    const QPair<QString, QString> cle{texteAB(l.donnees, "iu_client"), texteAB(l.donnees, "devise")};
    if (!totaux.contains(cle)) ordre << cle;
    // Summing whole cents keeps long lists exact; the division by 100 happens once per total, when
    // the answer is built.
    totaux[cle] += centimesAB(nombreAB(l.donnees, "montant"));
  }
  QJsonArray data;
  for (const auto& cle : ordre)
    data.append(QJsonObject{{QStringLiteral("iu_client"), cle.first},
                            {QStringLiteral("devise"), cle.second},
                            {QStringLiteral("total"), double(totaux.value(cle)) / 100}});
  return succesAB(data);
}

ReponseHttp abonnesAB(ConnexionSqlite& b, const RequeteHttp& r) {
  // Done before any action, since a device may ask before an import or a push has created the
  // tables.
  import_essai::creerTables(b);
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Entreprise manquante"));
  const QString tA = QStringLiteral("abonnes_service"), tP = QStringLiteral("prestation_abonnes");

  if (action == QLatin1String("get_abonnes")) {
    QList<LigneAB> l;
    for (const LigneAB& x : lignesAB(b, tA, idm, idSuc))
      if (vivanteAB(x.donnees)) l << x;
    // Case is ignored, so "alain" comes before "Bernard", and subscribers of the same name stay in
    // the order they were recorded.
    std::stable_sort(l.begin(), l.end(), [](const LigneAB& a, const LigneAB& z) {
      return QString::compare(texteAB(a.donnees, "nom"), texteAB(z.donnees, "nom"), Qt::CaseInsensitive) < 0;
    });
    QJsonArray data;
    for (const LigneAB& x : l) data.append(avecIdAB(x));
    return succesAB(data);
  }
  if (action == QLatin1String("add_abonne")) {
    const QString iu = r.valeur(QStringLiteral("iu"));
    if (iu.isEmpty() || r.valeur(QStringLiteral("nom")).trimmed().isEmpty())
      return reponseEssai::refus(QStringLiteral("Nom et identifiant obligatoires"));
    QJsonObject o = champsAbonneAB(r);
    o.insert(QStringLiteral("iu"), iu);
    o.insert(QStringLiteral("id_suc"), idSuc);
    o.insert(QStringLiteral("status"), QStringLiteral("0"));
    o.insert(QStringLiteral("date_creation"), r.valeur(QStringLiteral("date_creation")));
    // Adding goes through the merge, so a request repeated after a lost answer updates the same
    // subscriber. As status is set to "0", adding again under the iu of a deleted subscriber makes
    // it live.
    upsertAB(b, tA, idm, idSuc, o);
    return succesAB();
  }
  if (action == QLatin1String("update_abonne") || action == QLatin1String("delete_abonne")) {
    // A subscriber is found by the server's id, as get_abonnes gave it, and not by iu. One already
    // deleted is answered like an unknown one.
    auto l = parIdAB(b, tA, idm, r.valeur(QStringLiteral("id")));
    if (!l || !vivanteAB(l->donnees)) return reponseEssai::refus(QStringLiteral("Abonné introuvable"));
    if (action == QLatin1String("delete_abonne")) {
      l->donnees.insert(QStringLiteral("status"), QStringLiteral("1"));
    } else {
      const QJsonObject champs = champsAbonneAB(r);
      for (auto it = champs.begin(); it != champs.end(); ++it) l->donnees.insert(it.key(), it.value());
    }
    ecrireAB(b, l->id, l->donnees);
    return succesAB();
  }
  if (action == QLatin1String("get_prestations")) {
    const QString iuClient = r.valeur(QStringLiteral("iu_client"));
    const bool enAttente = r.valeur(QStringLiteral("pending_only")) == QLatin1String("1");
    QJsonArray data;
    for (const LigneAB& x : lignesAB(b, tP, idm, idSuc)) {
      if (!vivanteAB(x.donnees) || texteAB(x.donnees, "iu_client") != iuClient) continue;
      if (enAttente && texteAB(x.donnees, "status_paie") == QLatin1String("paid")) continue;
      data.append(avecIdAB(x));
    }
    return succesAB(data);
  }
  if (action == QLatin1String("add_prestation")) {
    const QString iu = r.valeur(QStringLiteral("iu"));
    if (iu.isEmpty() || r.valeur(QStringLiteral("iu_client")).isEmpty())
      return reponseEssai::refus(QStringLiteral("Prestation incomplète"));
    QJsonObject o;
    // These members are stored as the text received. The amount is set apart below, because it has
    // to be a number.
    for (const char* c : {"iu", "iu_client", "nom_client", "date_operation", "heure_operation", "devise",
                          "observation", "email_user", "nom_user"})
      o.insert(QString::fromLatin1(c), r.valeur(QString::fromLatin1(c)));
    o.insert(QStringLiteral("montant"), r.valeur(QStringLiteral("montant")).toDouble());
    o.insert(QStringLiteral("status"), QStringLiteral("0"));
    o.insert(QStringLiteral("status_paie"), QStringLiteral("pending"));
    o.insert(QStringLiteral("id_suc"), idSuc);
    upsertAB(b, tP, idm, idSuc, o);
    return succesAB();
  }
  if (action == QLatin1String("cancel_prestation")) {
    // The server's id is tried first, then the iu, which serves a device that knows the line only
    // by its own key. The status is not tested, so cancelling twice succeeds both times.
    auto l = parIdAB(b, tP, idm, r.valeur(QStringLiteral("id")));
    if (!l) l = import_essai::parIu(b, tP, idm, r.valeur(QStringLiteral("iu")));
    if (!l) return reponseEssai::refus(QStringLiteral("Prestation introuvable"));
    l->donnees.insert(QStringLiteral("status"), QStringLiteral("1"));
    ecrireAB(b, l->id, l->donnees);
    return succesAB();
  }
  if (action == QLatin1String("get_pending_totals")) return totauxAB(b, idm, idSuc);
  if (action == QLatin1String("pay_abonne")) return payerAB(b, r, idm, idSuc);
  if (action == QLatin1String("get_paiements")) {
    const QString iuClient = r.valeur(QStringLiteral("iu_client"));
    const QString debut = r.valeur(QStringLiteral("date_debut")), fin = r.valeur(QStringLiteral("date_fin"));
    QJsonArray data;
    for (const LigneAB& x : lignesAB(b, QStringLiteral("ventes"), idm, idSuc)) {
      // The days are compared as text, which follows the calendar only when they are written year
      // first: "2024-03-09" comes before "2024-03-10". Both bounds are included, and an empty one
      // leaves that side open.
      const QString jour = texteAB(x.donnees, "date_operation");
      if (!vivanteAB(x.donnees) || texteAB(x.donnees, "nature") != QLatin1String("Service") ||
          (!iuClient.isEmpty() && texteAB(x.donnees, "id_produit") != iuClient))
        continue;
      if ((!debut.isEmpty() && jour < debut) || (!fin.isEmpty() && jour > fin)) continue;
      data.append(avecIdAB(x));
    }
    return succesAB(data);
  }
  if (action == QLatin1String("delete_paiement"))
    return supprimerPaiementAB(b, idm, idSuc, r.valeur(QStringLiteral("iu")));
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}

// A zone as sync_zones answers it: the server's id unless the store names its own.
QJsonObject zoneServeurAB(const LigneAB& l) {
  // A member the store lacks is left out of the answer and not sent as null, so the device can
  // tell it from an empty one.
  QJsonObject o;
  for (const char* c : {"iu", "nom", "id_suc", "status", "date_creation"})
    if (l.donnees.contains(QLatin1String(c)))
      o.insert(QString::fromLatin1(c), l.donnees.value(QLatin1String(c)));
  o.insert(QStringLiteral("id_enligne"), l.donnees.contains(QStringLiteral("id_enligne"))
                                             ? l.donnees.value(QStringLiteral("id_enligne"))
                                             : QJsonValue(l.id));
  return o;
}

ReponseHttp zonesAB(ConnexionSqlite& b, const RequeteHttp& r) {
  import_essai::creerTables(b);
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString tZ = QStringLiteral("zones_abonnes");
  if (action == QLatin1String("get_zones")) {
    // The branch import reads in pages, deleted zones included.
    if (!r.valeur(QStringLiteral("offset")).isEmpty() || !r.valeur(QStringLiteral("id_suc")).isEmpty())
      return import_essai::lignes(b, r, tZ);
    QList<LigneAB> l;
    for (const LigneAB& x : lignesAB(b, tZ, idm))
      if (vivanteAB(x.donnees)) l << x;
    // Unlike the subscribers' list, this order is by character code: capitals come before small
    // letters, so "Zone" precedes "centre".
    std::stable_sort(l.begin(), l.end(), [](const LigneAB& a, const LigneAB& z) {
      return texteAB(a.donnees, "nom") < texteAB(z.donnees, "nom");
    });
    QJsonArray data;
    for (const LigneAB& x : l) data.append(zoneServeurAB(x));
    return succesAB(data);
  }
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Entreprise manquante"));
  if (action == QLatin1String("sync_zones")) {
    const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("zones")).toUtf8());
    if (!doc.isArray()) return reponseEssai::refus(QStringLiteral("Liste de zones illisible"));
    // An element that is not an object reads as an empty one, has no iu and is skipped; the rest
    // of the list is still stored.
    for (const QJsonValue& v : doc.array()) {
      const QJsonObject z = v.toObject();
      if (texteAB(z, "iu").isEmpty()) continue;
      upsertAB(b, tZ, idm, texteAB(z, "id_suc"), z);
    }
    QJsonArray data;
    // Every zone of the firm goes back, deleted ones included with their status, so the device
    // also learns of deletions made elsewhere.
    for (const LigneAB& x : lignesAB(b, tZ, idm)) data.append(zoneServeurAB(x));
    return succesAB(data);
  }
  const QString iu = r.valeur(QStringLiteral("iu"));
  if (iu.isEmpty()) return reponseEssai::refus(QStringLiteral("Zone sans identifiant"));
  if (action == QLatin1String("add_zone")) {
    upsertAB(b, tZ, idm, r.valeur(QStringLiteral("id_suc")),
             QJsonObject{{QStringLiteral("iu"), iu},
                         {QStringLiteral("nom"), r.valeur(QStringLiteral("nom"))},
                         {QStringLiteral("id_suc"), r.valeur(QStringLiteral("id_suc"))},
                         {QStringLiteral("status"), QStringLiteral("0")},
                         {QStringLiteral("date_creation"), r.valeur(QStringLiteral("date_creation"))}});
    return succesAB();
  }
  // Zones are changed by iu, not by server id. The unknown action is refused only after this
  // search, so for an iu that does not exist the answer speaks of the zone.
  auto l = import_essai::parIu(b, tZ, idm, iu);
  if (!l) return reponseEssai::refus(QStringLiteral("Zone introuvable"));
  if (action == QLatin1String("update_zone"))
    l->donnees.insert(QStringLiteral("nom"), r.valeur(QStringLiteral("nom")));
  else if (action == QLatin1String("delete_zone"))
    l->donnees.insert(QStringLiteral("status"), QStringLiteral("1"));
  else
    return reponseEssai::refus(QStringLiteral("Action inconnue"));
  ecrireAB(b, l->id, l->donnees);
  return succesAB();
}

// The table's name is also the name of the parameter that carries its rows. The batch is stored
// whole or not at all: one refused row undoes those merged before it.
ReponseHttp pousserAB(ConnexionSqlite& b, const RequeteHttp& r, const QString& table) {
  import_essai::creerTables(b);
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(table).toUtf8());
  if (idm.isEmpty() || !doc.isArray()) return reponseEssai::refus(QStringLiteral("Lignes illisibles"));
  b.commencer();
  try {
    for (const QJsonValue& v : doc.array()) {
      const QJsonObject o = v.toObject();
      // A line another device has already been paid for is refused here as at the engine's push.
      const QString motif =
          une_fois_essai::controlerPoussee(b, table, idm, QJsonDocument(o).toJson(QJsonDocument::Compact));
      if (!motif.isEmpty()) {
        b.annuler();
        return reponseEssai::refus(motif);
      }
      // The check above comes first, while the stored row still shows its state before the merge.
      // A row without iu could not be matched again later and is passed over.
      if (!texteAB(o, "iu").isEmpty()) upsertAB(b, table, idm, r.valeur(QStringLiteral("id_suc")), o);
    }
    b.valider();
  } catch (...) {
    b.annuler();
    throw;
  }
  return succesAB();
}
}  // namespace

// Lets the photo group answer the other actions of api_abonnes.php from the same store; the route
// itself is not registered below.
ReponseHttp abonnesServiceEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  return serveur.avecBase([&](ConnexionSqlite& b) { return abonnesAB(b, r); });
}

// The handlers keep a reference to the server, which must outlive them.
void enregistrerAbonnesService(ServeurEssai& serveur) {
  serveur.endpoint(QStringLiteral("/meruva/mob/api_zones.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return zonesAB(b, r); });
  });
  for (const char* t : {"abonnes_service", "prestation_abonnes"}) {
    // Each handler captures its own copy of the name, as this variable ends with the turn of the
    // loop. The first turn registers /meruva/mob/sync_abonnes_service.php.
    const QString table = QString::fromLatin1(t);
    serveur.endpoint(QStringLiteral("/meruva/mob/sync_") + table + QStringLiteral(".php"),
                     [&serveur, table](const RequeteHttp& r) {
                       return serveur.avecBase([&](ConnexionSqlite& b) { return pousserAB(b, r, table); });
                     });
  }
}
