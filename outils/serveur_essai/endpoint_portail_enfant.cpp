// The child actions of api_parent_mobile.php, over data the tests give per pupil (a JSON text per
// key): "situation:<annee>" (fee rows), "presences" (attendance rows), "recus" (the get_recus answer
// without `status`), "parcours" (the get_parcours_enfant answer without `status`). A fee paid through
// enregistrer_paiement_frais is the school's payment row, as the desk writes it, once per `facture`; the
// balances and receipts count the firm's payment rows, whichever device or route wrote them.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "serveur_essai/endpoint_ecole.h"
#include "serveur_essai/endpoint_portail_parent.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// Holds one JSON text per pupil and key. The primary key (idm, matricule, cle) is what lets
// donneesEnfantPortail() replace a value with INSERT OR REPLACE instead of stacking a second row.
// The call does nothing when the table exists, so both entry points below can start with it.
void tablesEnfantPortail(ConnexionSqlite& b) {
  b.execute(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS portail_donnees_enfant (idm TEXT, matricule TEXT, cle TEXT, data TEXT, "
      "PRIMARY KEY (idm, matricule, cle))"));
}

// Who paid through the portal, as the payment row names its cashier.
const QString kCaissierPortail = QStringLiteral("Parent");

// Callers splice this name into their SQL between double quotes, since a table name cannot be a
// bound parameter. Reading every payment through this one function keeps balances, receipts and
// the check on a repeated invoice on the same set of rows.
QString paiementsEnfantPortail(ConnexionSqlite& b) {
  return lignes_poussees_essai::enLigne(b, QStringLiteral("ecole_ventes"));
}

// Gives a null value when the pupil has nothing under the key, and an empty object when the stored
// text is not valid JSON. Callers chain toArray() or toObject() on the result, so in both cases
// they get an empty container and need no test of their own.
QJsonValue donneeEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r, const QString& cle) {
  const Rows d = b.rawQuery(
      QStringLiteral("SELECT data FROM portail_donnees_enfant WHERE idm = ? AND matricule = ? AND cle = ?"),
      {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("matricule")), cle});
  if (d.isEmpty()) return {};
  const QJsonDocument doc = QJsonDocument::fromJson(d.first().value("data").toString().toUtf8());
  return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Takes the school years from the keys themselves: "situation:" is 10 characters long, so mid(10)
// turns "situation:2024-2025" into "2024-2025". The descending text order puts the latest year
// first, which anneeDemandeeEnfantPortail() relies on for its default.
QStringList anneesEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  QStringList a;
  for (const Row& l : b.rawQuery(QStringLiteral("SELECT cle FROM portail_donnees_enfant WHERE idm = ? AND "
                                                "matricule = ? AND cle LIKE 'situation:%' ORDER BY cle DESC"),
                                 {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("matricule"))}))
    a << l.value("cle").toString().mid(10);
  return a;
}

// Amounts in the given data may be JSON numbers or texts: 40 and "40" both read as 40. A missing
// field, or a text that is not a number, counts as 0.
double nombreEnfantPortail(const QJsonValue& v) {
  return v.isDouble() ? v.toDouble() : v.toString().toDouble();
}

// What the school's payment rows hold for a fee of the year, in its currency, in cents.
qint64 payeEnLigneEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r, const QString& code,
                                const QString& annee, const QString& devise) {
  // The columns are those ligneFraisEnfantPortail() fills: the pupil is in barcode, the fee code
  // in id_categorie and the school year in operation. A change to one side must be made to the
  // other, or payments drop out of the balances. Status is compared as text so that 0 and '0' both
  // match, and a row without a currency counts for the currency asked. The sum is taken in whole
  // cents, so adding many payments gathers no rounding error.
  return b
      .rawQuery(QStringLiteral("SELECT COALESCE(SUM(centimes(pv)), 0) AS c FROM \"%1\" WHERE idm = ? AND "
                               "barcode = ? AND id_categorie = ? AND operation = ? AND nature = 'PAIEMENT "
                               "FRAIS' AND CAST(status AS TEXT) = '0' AND UPPER(TRIM(COALESCE(devise, ''))) "
                               "IN (?, '')")
                    .arg(paiementsEnfantPortail(b)),
                {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("matricule")), code, annee,
                 devise.trimmed().toUpper()})
      .value(0)
      .value(QStringLiteral("c"))
      .toLongLong();
}

// Lays the payment rows over the fee rows the tests gave. With du 100, paye "40" and 2500 cents
// found in the payment rows, paye becomes 65 and solde 35. The stored JSON is not touched: the sum
// is made again at each request.
QJsonArray situationEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r, const QString& annee) {
  QJsonArray lignes;
  for (const QJsonValue& v : donneeEnfantPortail(b, r, QStringLiteral("situation:") + annee).toArray()) {
    QJsonObject o = v.toObject();
    // Going through toVariant() lets a code given as the number 12 match the text "12" of a
    // payment row; toString() alone would give an empty text for a JSON number.
    const qint64 enLigne = payeEnLigneEnfantPortail(b, r, o.value("code").toVariant().toString(), annee,
                                                    o.value("devise").toString());
    // Without any payment row the fee row goes out exactly as given, so it may have no solde. The
    // readers of this list therefore work it out from du and paye when it is absent.
    if (enLigne > 0) {
      const double paye = nombreEnfantPortail(o.value("paye")) + double(enLigne) / 100.0;
      o.insert(QStringLiteral("paye"), paye);
      o.insert(QStringLiteral("solde"), nombreEnfantPortail(o.value("du")) - paye);
    }
    lignes.append(o);
  }
  return lignes;
}

QJsonObject succesEnfantPortail() {
  return QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}};
}

// The year asked for wins, even if nothing is stored for it; otherwise the latest stored year is
// taken. The result is empty when the pupil has no year at all, and the fee list then comes out
// empty.
QString anneeDemandeeEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString annee = r.valeur(QStringLiteral("annee"));
  if (!annee.isEmpty()) return annee;
  const QStringList a = anneesEnfantPortail(b, r);
  return a.isEmpty() ? QString() : a.first();
}

ReponseHttp situationFraisEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString annee = anneeDemandeeEnfantPortail(b, r);
  QJsonObject o = succesEnfantPortail();
  o.insert(QStringLiteral("data"), situationEnfantPortail(b, r, annee));
  o.insert(QStringLiteral("annees"), QJsonArray::fromStringList(anneesEnfantPortail(b, r)));
  // The field is left out, rather than sent empty, when no year was asked for and none is stored.
  if (!annee.isEmpty()) o.insert(QStringLiteral("annee"), annee);
  return ReponseHttp::json(o);
}

ReponseHttp presencesEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString debut = r.valeur(QStringLiteral("date_debut")), fin = r.valeur(QStringLiteral("date_fin"));
  QJsonArray data;
  int jours = 0, sorties = 0;
  for (const QJsonValue& v : donneeEnfantPortail(b, r, QStringLiteral("presences")).toArray()) {
    const QJsonObject p = v.toObject();
    // Cutting to 10 characters drops any time of day, so an attendance row on the last day of the
    // range is kept. The bounds are compared as text, which follows the calendar only when dates
    // are written year first, as in 2025-01-31.
    const QString jour = p.value("date_presence").toString().left(10);
    if (jour < debut || jour > fin) continue;
    data.append(p);
    // A row without an arrival time is still listed but does not count as a day present, so jours
    // can be lower than the number of rows in data. Rows are counted, not distinct dates.
    if (!p.value("heure_arrivee").toString().isEmpty()) ++jours;
    if (p.value("sortie_prematuree").toString() == QLatin1String("oui")) ++sorties;
  }
  QJsonObject o = succesEnfantPortail();
  o.insert(QStringLiteral("data"), data);
  o.insert(QStringLiteral("resume"),
           QJsonObject{{QStringLiteral("jours"), jours}, {QStringLiteral("sorties_prematurees"), sorties}});
  return ReponseHttp::json(o);
}

ReponseHttp payablesEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  QJsonArray data;
  for (const QJsonValue& v : situationEnfantPortail(b, r, anneeDemandeeEnfantPortail(b, r))) {
    const QJsonObject f = v.toObject();
    const double reste = f.contains("solde")
                             ? nombreEnfantPortail(f.value("solde"))
                             : nombreEnfantPortail(f.value("du")) - nombreEnfantPortail(f.value("paye"));
    // Below half a cent nothing is left to pay. This drops the tiny remainders that subtraction of
    // doubles can leave, and overpaid fees, whose balance is negative.
    if (reste < 0.005) continue;
    data.append(QJsonObject{{QStringLiteral("code"), f.value("code")},
                            {QStringLiteral("libelle"), f.value("libelle")},
                            {QStringLiteral("montant"), reste},
                            {QStringLiteral("devise"), f.value("devise")}});
  }
  QJsonObject o = succesEnfantPortail();
  o.insert(QStringLiteral("data"), data);
  return ReponseHttp::json(o);
}

// A fee is found by its code and its currency together, since the same code may appear once per
// currency. The currency must match the given text exactly here, while payeEnLigneEnfantPortail()
// ignores case and surrounding spaces.
ReponseHttp soldeFraisEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString code = r.valeur(QStringLiteral("frais_code")), devise = r.valeur(QStringLiteral("devise"));
  for (const QJsonValue& v : situationEnfantPortail(b, r, anneeDemandeeEnfantPortail(b, r))) {
    const QJsonObject f = v.toObject();
    if (f.value("code").toVariant().toString() != code || f.value("devise").toString() != devise) continue;
    QJsonObject o = succesEnfantPortail();
    // Only the fields the fee row has are copied, so an absent discount stays absent in the answer
    // instead of turning into null. The balance is the exception: it is computed just below when
    // the row lacks it.
    for (const char* c : {"du", "paye", "solde", "plein", "remise"})
      if (f.contains(QLatin1String(c))) o.insert(QLatin1String(c), f.value(QLatin1String(c)));
    if (!f.contains("solde"))
      o.insert(QStringLiteral("solde"),
               nombreEnfantPortail(f.value("du")) - nombreEnfantPortail(f.value("paye")));
    return ReponseHttp::json(o);
  }
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                                       {QStringLiteral("message"), QStringLiteral("Frais introuvable.")}});
}

QJsonObject refusEnfantPortail(const QString& message) {
  return QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                     {QStringLiteral("message"), message}};
}

// The desk's payment row for the fee, the child's class and section as its record holds them.
QVariantMap ligneFraisEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r, const QString& cleParent,
                                    double montant) {
  // The same parent, school and pupil may have several records, as the table has no unique key;
  // the oldest one is used. If there were none, value(0) would give an empty row and the class,
  // section and name would be blank, but actionEnfantPortail() has already checked that one
  // exists.
  const Row e =
      b.rawQuery(QStringLiteral("SELECT * FROM portail_enfants WHERE cle_tel = ? AND idm = ? AND "
                                "matricule = ? ORDER BY rowid LIMIT 1"),
                 {cleParent, r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("matricule"))})
          .value(0);
  // A parent who never saved a profile has no row here, and the serveur column then falls back to
  // the portal's cashier name. The user column holds that cashier name in every case, because
  // recusEnfantPortail() compares it to tell a payment made by the parent from one made at the
  // desk.
  const Rows parent =
      b.rawQuery(QStringLiteral("SELECT nom FROM portail_parents WHERE cle_tel = ?"), {cleParent});
  const QString payePar = parent.isEmpty() ? QString() : parent.first().value("nom").toString();
  // The clock is read once, so the month, the year and the full date of the row agree even when
  // midnight passes meanwhile.
  const QDateTime maintenant = horloge::maintenant();
  const QString iu = lignes_poussees_essai::cleOuTiree(QString(), QStringLiteral("PF"));
  // Several columns hold something other than their name suggests: operation is the school year,
  // barcode the pupil's matricule, tableid the section and print_rired the class. The annee column
  // is the calendar year of the payment, not the school year.
  return {{QStringLiteral("produit"), r.valeur(QStringLiteral("frais_label"))},
          {QStringLiteral("id_produit"), r.valeur(QStringLiteral("frais_code"))},
          {QStringLiteral("mois"), maintenant.toString(formatsDate::kMois)},
          {QStringLiteral("annee"), maintenant.toString(formatsDate::kAnnee)},
          {QStringLiteral("iu"), iu},
          {QStringLiteral("facture"), r.valeur(QStringLiteral("facture"))},
          {QStringLiteral("id_categorie"), r.valeur(QStringLiteral("frais_code"))},
          {QStringLiteral("qte"), 1},
          {QStringLiteral("pa"), 0},
          {QStringLiteral("pv"), montant},
          {QStringLiteral("date_operation"), maintenant.toString(formatsDate::kJourStocke)},
          {QStringLiteral("idm"), r.valeur(QStringLiteral("idm"))},
          {QStringLiteral("id_suc"), r.valeur(QStringLiteral("id_suc"))},
          {QStringLiteral("status"), 0},
          {QStringLiteral("tot_pa"), 0},
          {QStringLiteral("tot_pv"), montant},
          {QStringLiteral("devise"), r.valeur(QStringLiteral("devise"))},
          {QStringLiteral("operation"), r.valeur(QStringLiteral("annee"))},
          {QStringLiteral("barcode"), r.valeur(QStringLiteral("matricule"))},
          {QStringLiteral("tableid"), e.value(QStringLiteral("section")).toString()},
          {QStringLiteral("print_rired"), e.value(QStringLiteral("classe")).toString()},
          {QStringLiteral("serveur"), payePar.isEmpty() ? kCaissierPortail : payePar},
          {QStringLiteral("nature"), QStringLiteral("PAIEMENT FRAIS")},
          {QStringLiteral("client"), e.value(QStringLiteral("nom_complet")).toString()},
          {QStringLiteral("tel_client"), e.value(QStringLiteral("telephone")).toString()},
          {QStringLiteral("mode_paiement"), r.valeur(QStringLiteral("mode"))},
          {QStringLiteral("user"), kCaissierPortail},
          {QStringLiteral("cle_evenement"), iu}};
}

ReponseHttp enregistrerFraisEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r,
                                          const QString& cleParent) {
  const QString facture = r.valeur(QStringLiteral("facture")).trimmed();
  if (facture.isEmpty()) return ReponseHttp::json(refusEnfantPortail(QStringLiteral("Facture manquante.")));
  const std::optional<double> montant = lecteurNombre::lire(r.valeur(QStringLiteral("montant")));
  // The test is made in cents, so an amount above zero but worth less than a cent, such as 0.001,
  // is refused along with zero, negative and unreadable ones.
  if (!montant || montants::centimes(*montant) <= 0)
    return ReponseHttp::json(refusEnfantPortail(QStringLiteral("Montant invalide.")));
  const QString idm = r.valeur(QStringLiteral("idm")), idSuc = r.valeur(QStringLiteral("id_suc"));
  // Sent again after a lost answer: the payment of that invoice stands, once.
  if (!b.rawQuery(QStringLiteral("SELECT 1 FROM \"%1\" WHERE idm = ? AND facture = ? LIMIT 1")
                      .arg(paiementsEnfantPortail(b)),
                  {idm, facture})
           .isEmpty())
    return ReponseHttp::json(succesEnfantPortail());
  // The payment and the pupil's paid total: both or neither.
  struct Refuse {};
  // Declared outside the transaction because the exception carries nothing: the refusal has to
  // outlive the rollback to be returned.
  std::optional<ReponseHttp> non;
  // A plain return from the lambda would end the transaction normally and keep what was written.
  // Throwing makes it roll back, and Refuse is a local type so that this catch takes only that
  // case; a database error still goes up to the caller.
  try {
    dansTransaction(b, [&] {
      non = paiementScolaireEssai(b, idm, idSuc, ligneFraisEnfantPortail(b, r, cleParent, *montant));
      if (non) throw Refuse{};
      majPayeInscriptionEssai(b, idm, idSuc, r.valeur(QStringLiteral("matricule")),
                              r.valeur(QStringLiteral("annee")), r.valeur(QStringLiteral("devise")));
    });
  } catch (const Refuse&) {
    // Refuse is thrown only after the refusal is set, so reading the optional here is valid.
    return *non;
  }
  return ReponseHttp::json(succesEnfantPortail());
}

// Starts from the stored answer and adds the payment rows after the receipts already in it; its
// other fields go out unchanged. There is one entry per payment row, so an invoice covering two
// fees gives two entries with the same facture.
ReponseHttp recusEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  QJsonObject o = donneeEnfantPortail(b, r, QStringLiteral("recus")).toObject();
  QJsonArray data = o.value(QStringLiteral("data")).toArray();
  for (const Row& p :
       b.rawQuery(QStringLiteral("SELECT facture, date_operation, mode_paiement, operation, produit, pv, "
                                 "devise, user FROM \"%1\" WHERE idm = ? AND barcode = ? AND nature = "
                                 "'PAIEMENT FRAIS' AND CAST(status AS TEXT) = '0' ORDER BY date_operation, "
                                 "facture")
                      .arg(paiementsEnfantPortail(b)),
                  {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("matricule"))}))
    data.append(QJsonObject{{"facture", p.value("facture").toString()},
                            {"date_operation", p.value("date_operation").toString().left(10)},
                            {"sys", p.value("date_operation").toString()},
                            {"mode_paiement", p.value("mode_paiement").toString()},
                            {"operation", p.value("operation").toString()},
                            {"paye_par_parent", p.value("user").toString() == kCaissierPortail ? 1 : 0},
                            {"produit", p.value("produit").toString()},
                            {"pv", p.value("pv").toDouble()},
                            {"devise", p.value("devise").toString()}});
  // Set last, so that a status present in the stored data cannot replace this one. The list is
  // always written, even when empty.
  o.insert(QStringLiteral("status"), QStringLiteral("success"));
  o.insert(QStringLiteral("data"), data);
  return ReponseHttp::json(o);
}

ReponseHttp parcoursEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  QJsonObject o = donneeEnfantPortail(b, r, QStringLiteral("parcours")).toObject();
  o.insert(QStringLiteral("status"), QStringLiteral("success"));
  return ReponseHttp::json(o);
}
}  // namespace

// Returning nothing means the action is not one of the child's: parentPortail() then goes on to
// its own remaining actions, such as get_profil. An answer, even an error, ends the request there.
std::optional<ReponseHttp> actionEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r,
                                               const QString& cleParent) {
  tablesEnfantPortail(b);
  const QString action = r.valeur(QStringLiteral("action"));
  static const QStringList kActionsEnfant = {
      QStringLiteral("get_situation_frais"),        QStringLiteral("get_presences_enfant"),
      QStringLiteral("list_frais_payables"),        QStringLiteral("get_solde_frais"),
      QStringLiteral("enregistrer_paiement_frais"), QStringLiteral("get_recus"),
      QStringLiteral("get_parcours_enfant")};
  // This test must come before the look-up of the child. A get_profil request naming no pupil
  // would otherwise be answered "Apprenant introuvable." instead of being handed back.
  if (!kActionsEnfant.contains(action)) return std::nullopt;
  // The only place where the child is tied to the parent the token names. The handlers below
  // search by the idm and matricule of the request alone, so an action called ahead of this check
  // would show or charge another family's child.
  if (b.rawQuery(
           QStringLiteral("SELECT 1 FROM portail_enfants WHERE cle_tel = ? AND idm = ? AND matricule = ?"),
           {cleParent, r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("matricule"))})
          .isEmpty())
    return ReponseHttp::json(
        QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                    {QStringLiteral("message"), QStringLiteral("Apprenant introuvable.")}});
  if (action == QLatin1String("get_situation_frais")) return situationFraisEnfantPortail(b, r);
  if (action == QLatin1String("get_presences_enfant")) return presencesEnfantPortail(b, r);
  if (action == QLatin1String("list_frais_payables")) return payablesEnfantPortail(b, r);
  if (action == QLatin1String("get_solde_frais")) return soldeFraisEnfantPortail(b, r);
  if (action == QLatin1String("enregistrer_paiement_frais"))
    return enregistrerFraisEnfantPortail(b, r, cleParent);
  if (action == QLatin1String("get_recus")) return recusEnfantPortail(b, r);
  if (action == QLatin1String("get_parcours_enfant")) return parcoursEnfantPortail(b, r);
  // Each name in the list has its line above, so this is reached only if an action is added to the
  // list without one.
  return std::nullopt;
}

// Creates the table itself because a test may set its data before the first portal request has
// done so. Giving the same key again replaces the earlier text. The JSON is not checked here: a
// text that does not parse is later read as empty.
void donneesEnfantPortail(ServeurEssai& serveur, const QString& idm, const QString& matricule,
                          const QString& cle, const QByteArray& json) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    tablesEnfantPortail(b);
    b.rawUpdate(QStringLiteral("INSERT OR REPLACE INTO portail_donnees_enfant (idm, matricule, cle, data) "
                               "VALUES (?, ?, ?, ?)"),
                {idm, matricule, cle, QString::fromUtf8(json)});
  });
}

// Counts the stored rows directly, whatever their school, nature or status, so a test can see
// whether an invoice sent twice left one row or two. COUNT yields a row even when nothing matches,
// which makes first() valid and the result 0.
int paiementsFraisPortail(ServeurEssai& serveur, const QString& facture) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    return b
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM auto_sync_lignes WHERE tbl = 'ventes' AND "
                                 "json_extract(donnees, '$.facture') = ?"),
                  {facture})
        .first()
        .value("n")
        .toInt();
  });
}
