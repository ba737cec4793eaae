/*
 * Keeps the ledger of cash movements between tills, cashiers and the bank, and answers its forms,
 * reports and synchronisation. repondre is the entry: it prepares the combined view of stored and
 * pushed rows, offers the request to ecritureCCE, then tries the reads. Writes pass through ecrire
 * or ecrireUne, which complete the rows and let plafonds_essai judge them before poserCCE stores
 * them as pushed rows. Balances are not stored: they are summed from the rows, entries less exits.
 * creerColonnes has to prepare the base beforehand.
 */
#include "serveur_essai/endpoint_caisse_change.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>
#include <tuple>

#include "core/connexion_sqlite.h"
#include "core/montants.h"
#include "core/plafonds.h"
#include "core/serveur_http.h"
#include "serveur_essai/endpoint_plafonds.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"

namespace {
// Stands for the bank both as holder (caissier_iu) and as branch (id_suc), so the queries can
// single its rows out by either column.
const QString kBanqueCCE = QStringLiteral("__BANQUE__");
// The stand-in ledger's columns that a device row carries, in the device's import order.
const QStringList kColonnesCCE{QStringLiteral("iu"),
                               QStringLiteral("idm"),
                               QStringLiteral("id_suc"),
                               QStringLiteral("caissier_iu"),
                               QStringLiteral("caissier_nom"),
                               QStringLiteral("devise"),
                               QStringLiteral("sens"),
                               QStringLiteral("montant"),
                               QStringLiteral("type"),
                               QStringLiteral("reference"),
                               QStringLiteral("contrepartie_iu"),
                               QStringLiteral("libelle"),
                               QStringLiteral("date_operation"),
                               QStringLiteral("heure"),
                               QStringLiteral("user"),
                               QStringLiteral("status"),
                               QStringLiteral("compte_iu"),
                               QStringLiteral("compte_nom")};

QJsonArray tableauCCE(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(QJsonObject::fromVariantMap(r));
  return a;
}

// The stored table, as lignes_poussees_essai is given it; kTableCCE below is the name under which
// plafonds_essai judges the same rows.
const QString kPropreCCE = QStringLiteral("depenses_caisse_essai");

// One ledger row from its columns; a missing status is a live row.
Row ligneCCE(Row ligne) {
  // The history and the report select status = '0', so a row left with an empty status would count
  // in the levels but be absent from both.
  if (ligne.value(QStringLiteral("status")).toString().isEmpty())
    ligne.insert(QStringLiteral("status"), QStringLiteral("0"));
  return ligne;
}

// Whether the row of that key is on the server already: a post retried after its answer was lost.
bool faiteCCE(ConnexionSqlite& b, const QString& iu) {
  return lignes_poussees_essai::existe(b, kPropreCCE, iu);
}

const QString kTableCCE = QStringLiteral("caisse_change");

// A ledger row as the device's push brings it.
Row rangeeCCE(const QString& idm, Row ligne) {
  // The status is completed first, then the firm is set from the argument, which overrides an idm
  // carried by the row itself.
  ligne = ligneCCE(std::move(ligne));
  ligne.insert(QStringLiteral("idm"), idm);
  return ligne;
}

// The last step of a write, reached through the callback given to plafonds_essai. `main.` names
// the stored table itself, whatever temporary object might bear the same name.
void poserCCE(ConnexionSqlite& b, const QString& idm, const Row& ligne) {
  // An older copy of the key would hide the pushed row from the online reads.
  b.rawUpdate(QStringLiteral("DELETE FROM main.depenses_caisse_essai WHERE iu = ? AND idm = ?"),
              {ligne.value(QStringLiteral("iu")), idm});
  // The bank is the firm's, not a branch's: every branch's reception carries its rows.
  const QString idSuc = ligne.value(QStringLiteral("id_suc")).toString();
  // Only the branch the row is deposited under becomes empty for the bank; the row's own id_suc
  // column keeps the bank's marker, which the reads rely on.
  lignes_poussees_essai::deposerLigne(b, kPropreCCE, idm, idSuc == kBanqueCCE ? QString() : idSuc, ligne);
}

// What differs between the two rows of a movement; amount, currency, dates and user come from the
// request for both. The forms fill it by position, so the order of the fields must hold.
struct CoteCCE {
  QString iu, nom, idSuc, type, libelle;
};

// The out row then the in row under the reference, as the device's forms write a pair; the out row is
// held to the holder's balance only where the firm asked for it.
QList<Row> paireCCE(const RequeteHttp& r, const CoteCCE& sortie, const CoteCCE& entree, bool sortieLibre) {
  const auto champ = [&r](const char* c) { return r.valeur(QString::fromLatin1(c)); };
  // The request's key is the shared reference, and a suffix makes one key per row. For iu M7 the
  // exit is M7O and the entry M7I, both with reference M7, each naming the other's holder in
  // contrepartie_iu. ecritureCCE looks for the O key to recognise a retry, so the suffixes must
  // not change on one side alone.
  const QString reference = champ("iu");
  QList<Row> lignes;
  for (const auto& [cote, autre, sens, suffixe] :
       {std::tuple{&sortie, &entree, QStringLiteral("sortie"), QStringLiteral("O")},
        std::tuple{&entree, &sortie, QStringLiteral("entree"), QStringLiteral("I")}})
    lignes << ligneCCE({{QStringLiteral("iu"), reference + suffixe},
                        {QStringLiteral("idm"), champ("idm")},
                        {QStringLiteral("id_suc"), cote->idSuc},
                        {QStringLiteral("caissier_iu"), cote->iu},
                        {QStringLiteral("caissier_nom"), cote->nom},
                        {QStringLiteral("devise"), champ("devise")},
                        {QStringLiteral("sens"), sens},
                        {QStringLiteral("montant"), champ("montant").toDouble()},
                        {QStringLiteral("type"), cote->type},
                        {QStringLiteral("reference"), reference},
                        {QStringLiteral("contrepartie_iu"), autre->iu},
                        {QStringLiteral("libelle"), cote->libelle},
                        {QStringLiteral("date_operation"), champ("date_operation")},
                        {QStringLiteral("heure"), champ("heure")},
                        {QStringLiteral("user"), champ("user")},
                        {QString::fromLatin1(plafonds::kSortieLibre),
                         suffixe == QLatin1String("O") && sortieLibre ? QStringLiteral("oui") : QString()}});
  return lignes;
}

// The refusal when check_funds is "1" and the paying holder lacks the amount.
std::optional<ReponseHttp> fondsCCE(ConnexionSqlite& b, const RequeteHttp& r, const QString& payeur) {
  // The check is asked for by the request: without check_funds at "1" nothing is read and the
  // movement goes on.
  if (r.valeur(QStringLiteral("check_funds")) != QLatin1String("1")) return std::nullopt;
  return caisse_change_essai::refusFonds(
      b, r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("id_suc")), payeur,
      r.valeur(QStringLiteral("devise")), r.valeur(QStringLiteral("montant")).toDouble());
}

// Net amount per currency, as the levels read them: every row not cancelled.
QJsonObject niveauCCE(const Rows& groupes, bool garderZeros) {
  // The groups come as one sum per currency and direction. USD with 500 in and 120 out gives 380;
  // a direction other than "entree" is subtracted.
  QMap<QString, double> n;
  for (const Row& g : groupes) {
    const double s = g.value(QStringLiteral("somme")).toDouble();
    n[g.value(QStringLiteral("devise")).toString()] +=
        g.value(QStringLiteral("sens")).toString() == QLatin1String("entree") ? s : -s;
  }
  // With garderZeros false a currency back at nothing is left out; with true it stays at 0. A
  // holder who received 200 and gave back 200 thus still shows the currency, while a branch total
  // does not.
  QJsonObject o;
  for (auto it = n.cbegin(); it != n.cend(); ++it)
    if (garderZeros || it.value() != 0.0) o.insert(it.key(), it.value());
  return o;
}

// Builds three levels from the same rows: the bank, then per branch a total and its holders. The
// bank is excluded from the branches, so its money is not counted twice.
ReponseHttp niveauxCCE(ConnexionSqlite& b, const QString& idm) {
  // Rows with a null status count as live here, and only '1' is left out; the fragment goes into
  // the queries through arg, ahead of the bound values.
  const QString vivants = QStringLiteral("(status IS NULL OR status <> '1')");
  const QJsonObject banque = niveauCCE(
      b.rawQuery(QStringLiteral(
                     "SELECT devise, sens, SUM(montant) AS somme FROM enligne_caisse_change WHERE idm = ? "
                     "AND %1 AND caissier_iu = ? GROUP BY devise, sens")
                     .arg(vivants),
                 {idm, kBanqueCCE}),
      false);
  // IS NOT, unlike <>, is also true for a null caissier_iu, so such a row still makes its branch
  // appear and counts in the branch's total.
  QJsonObject agences;
  for (const Row& a :
       b.rawQuery(QStringLiteral("SELECT DISTINCT id_suc FROM enligne_caisse_change WHERE idm = ? AND %1 AND "
                                 "caissier_iu IS NOT ? ORDER BY id_suc")
                      .arg(vivants),
                  {idm, kBanqueCCE})) {
    const QString idSuc = a.value(QStringLiteral("id_suc")).toString();
    const QJsonObject total = niveauCCE(
        b.rawQuery(QStringLiteral(
                       "SELECT devise, sens, SUM(montant) AS somme FROM enligne_caisse_change WHERE idm = "
                       "? AND %1 AND id_suc = ? AND caissier_iu IS NOT ? GROUP BY devise, sens")
                       .arg(vivants),
                   {idm, idSuc, kBanqueCCE}),
        false);
    // The holder's name is taken from the rows that have one: a blank becomes NULL, which MAX
    // ignores, so '' and 'Guichet' give 'Guichet'. Between two different names the greater in text
    // order wins, and with none the name is empty.
    QJsonObject detenteurs;
    for (const Row& d :
         b.rawQuery(QStringLiteral("SELECT caissier_iu, MAX(CASE WHEN caissier_nom <> '' THEN "
                                   "caissier_nom END) AS nom FROM enligne_caisse_change WHERE idm = ? "
                                   "AND %1 AND id_suc = ? AND caissier_iu IS NOT ? GROUP BY "
                                   "caissier_iu")
                        .arg(vivants),
                    {idm, idSuc, kBanqueCCE})) {
      const QString iu = d.value(QStringLiteral("caissier_iu")).toString();
      // Keyed by iu rather than by name, so two holders with the same name in a branch stay apart.
      detenteurs.insert(
          iu,
          QJsonObject{
              {QStringLiteral("nom"), d.value(QStringLiteral("nom")).toString()},
              {QStringLiteral("soldes"),
               niveauCCE(b.rawQuery(QStringLiteral("SELECT devise, sens, SUM(montant) AS somme FROM "
                                                   "enligne_caisse_change WHERE idm = ? AND %1 AND id_suc "
                                                   "= ? AND caissier_iu = ? GROUP BY devise, sens")
                                        .arg(vivants),
                                    {idm, idSuc, iu}),
                         true)}});
    }
    agences.insert(idSuc,
                   QJsonObject{{QStringLiteral("total"), total}, {QStringLiteral("detenteurs"), detenteurs}});
  }
  return reponseEssai::succes({{QStringLiteral("banque"), banque}, {QStringLiteral("agences"), agences}});
}

// Builds one query for two listings, chosen by `tous`. Conditions and arguments are appended side
// by side: a condition added without its argument, or in another order, would shift the bound
// values.
ReponseHttp historiqueCCE(ConnexionSqlite& b, const RequeteHttp& r) {
  const auto champ = [&r](const char* c) { return r.valeur(QString::fromLatin1(c)); };
  QString sql = QStringLiteral("SELECT * FROM enligne_caisse_change WHERE status = '0' AND idm = ?");
  QVariantList args{champ("idm")};
  const QString idSuc = champ("id_suc");
  const QString caissier = champ("caissier_iu");
  const QString recherche = champ("search").trimmed();
  const bool tous = champ("tous") == QLatin1String("1");
  if (tous) {
    // One holder's every movement, as the balances page lists it.
    sql += QStringLiteral(" AND caissier_iu = ?");
    args << caissier;
    // The bank's rows carry its marker as id_suc, so filtering them by a real branch would return
    // nothing.
    if (!idSuc.isEmpty() && caissier != kBanqueCCE) {
      sql += QStringLiteral(" AND id_suc = ?");
      args << idSuc;
    }
  } else {
    // The forms' own side of each movement.
    sql += QStringLiteral(" AND type IN ('INITIAL', 'DISPATCH_OUT', 'RESTITUTION_OUT')");
    // The types kept above name one side of a dispatch or a restitution, so such a movement is
    // listed once; bank deposits and withdrawals are not among them.
    if (!idSuc.isEmpty()) {
      sql += QStringLiteral(" AND id_suc = ?");
      args << idSuc;
    }
    if (!caissier.isEmpty()) {
      sql += QStringLiteral(" AND caissier_iu = ?");
      args << caissier;
    }
  }
  // Both bounds are inclusive. Through date(), a movement of the last day that carries a time is
  // kept; the plain text comparison of the other listing would sort it after the bare end date.
  if (!champ("date_debut").isEmpty() || !champ("date_fin").isEmpty()) {
    sql += tous ? QStringLiteral(" AND date(date_operation) BETWEEN date(?) AND date(?)")
                : QStringLiteral(" AND date_operation >= ? AND date_operation <= ?");
    args << champ("date_debut") << champ("date_fin");
  }
  if (!recherche.isEmpty()) {
    sql +=
        tous ? QStringLiteral(" AND (libelle LIKE ? OR caissier_nom LIKE ? OR devise LIKE ? OR type LIKE ?)")
             : QStringLiteral(" AND (libelle LIKE ? OR caissier_nom LIKE ? OR devise LIKE ?)");
    // The wildcards are part of the bound value, so the search matches anywhere in the column; a %
    // or _ typed by the user acts as a wildcard too.
    const QString motif = QLatin1Char('%') + recherche + QLatin1Char('%');
    // One copy per LIKE above: four with the type column, three without. The two counts must
    // change together.
    for (int i = 0; i < (tous ? 4 : 3); ++i) args << motif;
  }
  // Among rows of the same date and time, the id settles the order, so repeated reads list them
  // alike.
  sql += QStringLiteral(" ORDER BY date_operation DESC, heure DESC, id DESC");
  return reponseEssai::succes({{QStringLiteral("data"), tableauCCE(b.rawQuery(sql, args))}});
}

// Gives what is needed to run a balance over a period: the opening balance per currency and the
// movements in order. Both queries share `base` and `args`, and each adds its own dates to a copy,
// so the common filters are bound first.
ReponseHttp rapportCCE(ConnexionSqlite& b, const RequeteHttp& r) {
  const auto champ = [&r](const char* c) { return r.valeur(QString::fromLatin1(c)); };
  QString base = QStringLiteral("status = '0' AND idm = ?");
  QVariantList args{champ("idm")};
  if (!champ("id_suc").isEmpty()) {
    base += QStringLiteral(" AND id_suc = ?");
    args << champ("id_suc");
  }
  if (!champ("caissier_iu").isEmpty()) {
    base += QStringLiteral(" AND caissier_iu = ?");
    args << champ("caissier_iu");
  }
  QJsonArray ouverture;
  // Strictly before the first day, while the movements start on it, so no row counts in both.
  // Earlier entries of 300 and exits of 50 open at 250; a currency without earlier rows is absent
  // rather than 0.
  for (const Row& o :
       b.rawQuery(QStringLiteral("SELECT devise, COALESCE(SUM(CASE WHEN sens = 'entree' THEN montant "
                                 "ELSE 0 END), 0) - COALESCE(SUM(CASE WHEN sens = 'sortie' THEN "
                                 "montant ELSE 0 END), 0) AS solde FROM enligne_caisse_change WHERE "
                                 "%1 AND date_operation < ? GROUP BY devise ORDER BY devise")
                      .arg(base),
                  args + QVariantList{champ("date_debut")}))
    ouverture.append(QJsonObject::fromVariantMap(o));
  // Oldest first, the opposite of the history, so that a running balance can be carried from the
  // opening down the list.
  const Rows mouvements = b.rawQuery(
      QStringLiteral(
          "SELECT * FROM enligne_caisse_change WHERE %1 AND date_operation >= ? AND date_operation <= ? "
          "ORDER BY date_operation, heure, id")
          .arg(base),
      args + QVariantList{champ("date_debut"), champ("date_fin")});
  return reponseEssai::succes(
      {{QStringLiteral("ouverture"), ouverture}, {QStringLiteral("mouvements"), tableauCCE(mouvements)}});
}

ReponseHttp exportCCE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("operations")).toUtf8());
  // Refused before the transaction opens; an empty array is accepted and answers with zero counts.
  if (!doc.isArray()) return reponseEssai::refus(QStringLiteral("operations invalides"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  // Of five rows sent, one without a key, one refused, two known and one new, the answer says
  // inserted 1, updated 2, refused 1; the one without a key is in no count.
  int ajouts = 0, majs = 0, refus = 0;
  // One transaction holds the whole batch. A refused row is only counted and the others stay; an
  // exception undoes them all and is passed on to the caller.
  b.commencer();
  try {
    for (const QJsonValue& v : doc.array()) {
      const QVariantMap envoyee = v.toObject().toVariantMap();
      Row ligne;
      // Only the ledger's columns and the free-exit mark are copied, so an unknown field does not
      // reach the table, and a column the device did not send stays absent instead of being
      // blanked here.
      for (const QString& c : kColonnesCCE + QStringList{QString::fromLatin1(plafonds::kSortieLibre)})
        if (envoyee.contains(c)) ligne.insert(c, envoyee.value(c));
      ligne.insert(QStringLiteral("idm"), idm);
      const QString iu = ligne.value(QStringLiteral("iu")).toString();
      // Without a key the row could not be merged or recognised on a later export, so it is passed
      // over.
      if (iu.isEmpty()) continue;
      // Merged by iu: the server keeps one row per movement.
      const bool connue = faiteCCE(b, iu);
      // An exit the firm's till no longer covers is refused and listed, as at the push.
      if (!caisse_change_essai::ecrireUne(b, idm, ligne).isEmpty())
        ++refus;
      else
        ++(connue ? majs : ajouts);
    }
    b.valider();
  } catch (...) {
    b.annuler();
    throw;
  }
  QJsonObject reponse{{QStringLiteral("inserted"), ajouts}, {QStringLiteral("updated"), majs}};
  // The field appears only when something was refused, so a reader must take its absence as zero.
  if (refus > 0) reponse.insert(QStringLiteral("refused"), refus);
  return reponseEssai::succes(reponse);
}

// The forms' writes, each the firm's pushed rows of the device's ledger under the movement's key, so
// that every device's reception carries them; a post retried after a lost answer finds its rows and
// is done once. None when the action writes nothing.
std::optional<ReponseHttp> ecritureCCE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const auto champ = [&r](const char* c) { return r.valeur(QString::fromLatin1(c)); };
  const QString idm = champ("idm");
  // These two actions write a single row under the request's own key; the other three write a
  // pair, whose keys carry suffixes.
  const bool seule = action == QLatin1String("set_initial") || action == QLatin1String("ligne_libre");
  if (!seule && action != QLatin1String("mouvement_banque") && action != QLatin1String("dispatch") &&
      action != QLatin1String("restitution"))
    return std::nullopt;
  // A write without a key could not be recognised when retried and would be entered twice.
  if (champ("iu").isEmpty()) return reponseEssai::refus(QStringLiteral("Mouvement sans identifiant."));
  // The key tested is the one the write will use: M7 for a single row, M7O for a pair. Finding it
  // answers success without judging the funds again, which the first post has already drawn.
  if (faiteCCE(b, champ("iu") + (seule ? QString() : QStringLiteral("O")))) return reponseEssai::succes();
  // Stays empty when the rows are written; otherwise it holds the answer to send back in place of
  // success.
  std::optional<ReponseHttp> refus;
  // An opening amount has no counterpart: one entry, with no contrepartie_iu and no reference.
  if (action == QLatin1String("set_initial")) {
    refus =
        caisse_change_essai::ecrire(b, idm,
                                    {ligneCCE({{QStringLiteral("iu"), champ("iu")},
                                               {QStringLiteral("id_suc"), champ("id_suc")},
                                               {QStringLiteral("caissier_iu"), champ("caissier_iu")},
                                               {QStringLiteral("caissier_nom"), champ("caissier_nom")},
                                               {QStringLiteral("devise"), champ("devise")},
                                               {QStringLiteral("sens"), QStringLiteral("entree")},
                                               {QStringLiteral("montant"), champ("montant").toDouble()},
                                               {QStringLiteral("type"), QStringLiteral("INITIAL")},
                                               {QStringLiteral("libelle"), champ("libelle")},
                                               {QStringLiteral("date_operation"), champ("date_operation")},
                                               {QStringLiteral("heure"), champ("heure")},
                                               {QStringLiteral("user"), champ("user")},
                                               {QStringLiteral("compte_iu"), champ("compte_iu")},
                                               {QStringLiteral("compte_nom"), champ("compte_nom")}})});
  } else if (action == QLatin1String("ligne_libre")) {
    Row ligne;
    // Only the fields present in the request are set, so a missing one is not stored as an empty
    // text. The amount is turned into a number, since request values are text and the ledger sums
    // this column.
    for (const QString& c : kColonnesCCE + QStringList{QString::fromLatin1(plafonds::kSortieLibre)})
      if (r.aChamp(c))
        ligne.insert(
            c, c == QLatin1String("montant") ? QVariant(champ("montant").toDouble()) : QVariant(r.valeur(c)));
    refus = caisse_change_essai::ecrire(b, idm, {ligne});
  } else if (action == QLatin1String("mouvement_banque")) {
    // The types are left empty here and set once it is known which side pays.
    const CoteCCE agent{champ("agent_iu"), champ("agent_nom"), champ("id_suc"), {}, champ("libelle")};
    const CoteCCE banque{kBanqueCCE, QStringLiteral("Banque"), kBanqueCCE, {}, champ("libelle")};
    const QString sens = champ("sens_banque");
    // The direction is seen from the bank: "entree" is a deposit, so the agent's row is the exit;
    // "sortie" is a withdrawal and the bank's row is the exit. In both cases the exit is marked
    // free, and check_funds is not consulted.
    if (sens == QLatin1String("entree")) {
      CoteCCE out = agent, in = banque;
      out.type = QStringLiteral("DEPOT_BANQUE_OUT");
      in.type = QStringLiteral("DEPOT_BANQUE_IN");
      refus = caisse_change_essai::ecrire(b, idm, paireCCE(r, out, in, true));
    } else if (sens == QLatin1String("sortie")) {
      CoteCCE out = banque, in = agent;
      out.type = QStringLiteral("RETRAIT_BANQUE_OUT");
      in.type = QStringLiteral("RETRAIT_BANQUE_IN");
      refus = caisse_change_essai::ecrire(b, idm, paireCCE(r, out, in, true));
    } else {
      return reponseEssai::refus(QStringLiteral("sens_banque invalide"));
    }
  } else if (action == QLatin1String("dispatch") || action == QLatin1String("restitution")) {
    const bool dotation = action == QLatin1String("dispatch");
    const CoteCCE admin{champ("admin_iu"), champ("admin_nom"), champ("id_suc"), {}, {}};
    const CoteCCE caissier{champ("user_iu"), champ("user_nom"), champ("id_suc"), {}, {}};
    // Handing out cash goes from the administrator to the cashier, giving it back goes the other
    // way; past this point only `out` and `in` matter.
    CoteCCE out = dotation ? admin : caissier;
    CoteCCE in = dotation ? caissier : admin;
    // Judged before a row is built, so a refusal here leaves the ledger untouched.
    if (auto non = fondsCCE(b, r, out.iu)) return non;
    out.type = dotation ? QStringLiteral("DISPATCH_OUT") : QStringLiteral("RESTITUTION_OUT");
    in.type = dotation ? QStringLiteral("DISPATCH_IN") : QStringLiteral("RESTITUTION_IN");
    // Each label names the other side. When A hands cash to B, A's row reads "Dotation a B" and
    // B's "Dotation recue de A".
    out.libelle = (dotation ? QStringLiteral("Dotation a ") : QStringLiteral("Restitution a ")) + in.nom;
    in.libelle =
        (dotation ? QStringLiteral("Dotation recue de ") : QStringLiteral("Restitution recue de ")) + out.nom;
    // With check_funds at "1" the exit is not marked free, so the write judges it too; otherwise
    // the mark lets it through.
    refus =
        caisse_change_essai::ecrire(b, idm, paireCCE(r, out, in, champ("check_funds") != QLatin1String("1")));
  }
  return refus ? *refus : reponseEssai::succes();
}
}  // namespace

namespace caisse_change_essai {
std::optional<ReponseHttp> refusFonds(ConnexionSqlite& b, const QString& idm, const QString& idSuc,
                                      const QString& caissier, const QString& devise, double montant) {
  // The result is used at once, so the name must stay one that parNom knows.
  const plafonds::Plafond& p = *plafonds::parNom(QString::fromLatin1(plafonds::kSoldeCaisseChange));
  // The balance is kept per branch and holder together, as in "S1/C4", and per currency: the same
  // holder's cash in another branch does not cover this amount.
  const qint64 solde = plafonds_essai::soldeEnLigne(b, p, QStringLiteral("depenses_caisse_essai"), idm,
                                                    idSuc + QLatin1Char('/') + caissier, devise);
  // The comparison is made on whole units, not on doubles, and an amount equal to the balance
  // passes. The balance is in hundredths: 5000 is shown as 50.00.
  if (plafonds::unites(p.tirages, montant) <= solde) return std::nullopt;
  // The message is what a step of a one-call operation shows when it refuses the whole call.
  return ReponseHttp::json(QJsonObject{
      {QStringLiteral("status"), QStringLiteral("insufficient")},
      {QStringLiteral("solde"), double(solde) / 100.0},
      {QStringLiteral("message"), QStringLiteral("Fonds insuffisants : disponible ") +
                                      montants::formatMontantDocument(double(solde) / 100.0, devise)}});
}

// Writes one row and returns the reason for a refusal, empty when the row was written; exportCCE
// relies on this to count refusals without stopping.
QString ecrireUne(ConnexionSqlite& b, const QString& idm, Row ligne) {
  return plafonds_essai::ecrireJugee(b, kTableCCE, idm, rangeeCCE(idm, std::move(ligne)),
                                     [&b, &idm](const Row& l) { poserCCE(b, idm, l); });
}

// Completes all the rows before the first is judged and hands them over as one list, so the two
// halves of a movement go together. An empty result means they were written.
std::optional<ReponseHttp> ecrire(ConnexionSqlite& b, const QString& idm, const QList<Row>& lignes) {
  QList<Row> rangees;
  for (const Row& l : lignes) rangees << rangeeCCE(idm, l);
  return plafonds_essai::ecrireJugees(b, kTableCCE, idm, rangees,
                                      [&b, &idm](const Row& l) { poserCCE(b, idm, l); });
}

// A cancelled exit gives back what it drew as it is written, as a cancellation the push brings does.
void annuler(ConnexionSqlite& b, const QString& idm, const QString& filtre, const QVariantList& args) {
  // The caller's filter is put in parentheses: with "a OR b", the firm's condition would otherwise
  // bind to `a` alone and b would reach other firms' rows. The firm's placeholder comes first, so
  // idm leads the arguments.
  dansTransaction(b, [&] {
    lignes_poussees_essai::changerEnLigne(b, kPropreCCE, QStringLiteral("idm = ? AND (%1)").arg(filtre),
                                          QVariantList{idm} + args,
                                          {{QStringLiteral("status"), QStringLiteral("1")}});
  });
}

QString lignes(ConnexionSqlite& b) { return lignes_poussees_essai::enLigne(b, kPropreCCE); }

// SQLite's ADD COLUMN fails on a column that exists, so the present ones are read first; this lets
// the function run again on a prepared base. depenses_caisse_essai must exist already. Older rows
// get '' in the new columns.
void creerColonnes(ConnexionSqlite& b) {
  QSet<QString> presentes;
  for (const Row& c : b.rawQuery(QStringLiteral("PRAGMA table_info(depenses_caisse_essai)")))
    presentes.insert(c.value(QStringLiteral("name")).toString());
  for (const char* c : {"contrepartie_iu", "compte_iu", "compte_nom"})
    if (!presentes.contains(QLatin1String(c)))
      b.execute(QStringLiteral("ALTER TABLE depenses_caisse_essai ADD COLUMN %1 TEXT DEFAULT ''")
                    .arg(QLatin1String(c)));
  utilisateurs_essai::creerTables(b);
}

// Answers an action of this ledger, and returns nothing for one it does not know, leaving the
// caller to decide.
std::optional<ReponseHttp> repondre(ConnexionSqlite& b, const RequeteHttp& r) {
  // The reads take the ledger's rows and those the devices pushed, under the device's name.
  lignes_poussees_essai::enLigne(b, QStringLiteral("depenses_caisse_essai"));
  const QString action = r.valeur(QStringLiteral("action"));
  const auto champ = [&r](const char* c) { return r.valeur(QString::fromLatin1(c)); };
  const QString idm = champ("idm");
  // Tried before the reads: it returns nothing for an action that writes nothing, and the request
  // then goes on below.
  if (auto reponse = ecritureCCE(b, r)) return reponse;
  // The column idsuc leaves as id_suc, the name the rest of this endpoint uses for the branch.
  if (action == QLatin1String("get_caissiers")) {
    QJsonArray data;
    for (const Row& u :
         b.rawQuery(QStringLiteral("SELECT email, nom, role, idsuc FROM utilisateurs WHERE idm = ? "
                                   "ORDER BY id"),
                    {idm}))
      data.append(QJsonObject{{QStringLiteral("email"), u.value(QStringLiteral("email")).toString()},
                              {QStringLiteral("nom"), u.value(QStringLiteral("nom")).toString()},
                              {QStringLiteral("role"), u.value(QStringLiteral("role")).toString()},
                              {QStringLiteral("id_suc"), u.value(QStringLiteral("idsuc")).toString()}});
    return reponseEssai::succes({{QStringLiteral("data"), data}});
  }
  if (action == QLatin1String("get_history")) return historiqueCCE(b, r);
  if (action == QLatin1String("get_report")) return rapportCCE(b, r);
  if (action == QLatin1String("get_niveaux")) return niveauxCCE(b, idm);
  if (action == QLatin1String("sync_import")) {
    // There is no condition on status, so cancelled rows are sent as well and a device can learn
    // of the cancellation. Both dates are included.
    QString sql = QStringLiteral(
        "SELECT * FROM enligne_caisse_change WHERE idm = ? AND date_operation >= ? AND date_operation <= ?");
    QVariantList args{idm, champ("date_debut"), champ("date_fin")};
    // Without a branch the whole firm's rows are sent, the bank's among them; with one, only the
    // rows bearing that id_suc.
    if (!champ("id_suc").isEmpty()) {
      sql += QStringLiteral(" AND id_suc = ?");
      args << champ("id_suc");
    }
    // The ledger's own rows, then the pushed ones in the order they came.
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauCCE(b.rawQuery(sql + QStringLiteral(" ORDER BY id < 0, id"), args))}});
  }
  if (action == QLatin1String("sync_export")) return exportCCE(b, r);
  return std::nullopt;
}
}  // namespace caisse_change_essai
