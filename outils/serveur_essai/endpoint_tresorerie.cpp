/*
 * Keeps the payment accounts and the treasury of a firm in the server's SQLite base and answers
 * the requests on them. Writes go through the lignes_poussees_essai functions and reads through
 * the views enLigne provides, so rows made here and rows pushed by devices are listed and summed
 * together. Balances are not stored: they are summed from the movements with status '0', which is
 * why a cancellation just changes a status. Movements created by a request pass through the
 * plafonds_essai writers, which can refuse an exit. Payment accounts are seeded before they are
 * listed or changed, and the treasury actions need a non-empty firm, which their two callers
 * check.
 */
#include "serveur_essai/endpoint_tresorerie.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "core/comptes_paiement.h"
#include "core/plafonds.h"
#include "core/serveur_client.h"
#include "serveur_essai/endpoint_plafonds.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// Money of an online-only firm, kept in the stand-in's database (payment accounts, treasury accounts and
// movements as pushed rows, which the devices' receptions carry):
//   get_payment_modes.php   GET idm -> ["Cash", ...] the live payment accounts in creation order
//   api_comptes_paiement.php  action=lister|ajouter|supprimer, idm (compte, id)
//   api_tresorerie.php      action=soldes|comptes_lister|compte_enregistrer|compte_supprimer|
//                           mouvement_ajouter|transfert|mouvement_annuler|historique|rapport|
//                           sync_export|sync_import, idm, ...
// sync_export merges the rows it gets by (idm, iu) and answers `inserted` as a number and `updated` as
// text; sync_import leaves out `comptes` or `mouvements` when it has none to give.
// A firm gets the six default payment accounts on its first request, as a device does. A transfer asked
// with controler_fonds=1 beyond the source's balance answers {"status":"insufficient","solde":...}.
// Refusals answer {"status":"error","message":...}; failures are scripted with setComportement.
namespace {

// The order counts: the accounts are seeded one by one in this order, and the lists sort by id.
const char* const kDefautsPaiementEssai[] = {"Cash",         "Carte bancaire", "MPESA",
                                             "Orange Money", "Airtel Money",   "AfriMoney"};

// The names serve as form fields, as JSON keys and as columns. date_creation is left out on
// purpose: "compte_enregistrer" adds it only for a key it does not find.
const QStringList kChampsCompteEssai{
    QStringLiteral("code"),        QStringLiteral("nom"),           QStringLiteral("genre"),
    QStringLiteral("institution"), QStringLiteral("numero_compte"), QStringLiteral("devises"),
    QStringLiteral("titulaire"),   QStringLiteral("telephone"),     QStringLiteral("note"),
    QStringLiteral("id_suc"),      QStringLiteral("user"),          QStringLiteral("status")};

// The mark named by plafonds::kSortieLibre is not in this list; the code that builds or merges
// movements appends it, because judging an exit needs it beside the ordinary fields.
const QStringList kChampsMouvementEssai{QStringLiteral("compte_iu"),
                                        QStringLiteral("compte_nom"),
                                        QStringLiteral("devise"),
                                        QStringLiteral("sens"),
                                        QStringLiteral("montant"),
                                        QStringLiteral("type"),
                                        QStringLiteral("reference"),
                                        QStringLiteral("contrepartie_iu"),
                                        QStringLiteral("contrepartie_nom"),
                                        QStringLiteral("caissier_iu"),
                                        QStringLiteral("libelle"),
                                        QStringLiteral("date_operation"),
                                        QStringLiteral("heure"),
                                        QStringLiteral("user"),
                                        QStringLiteral("id_suc"),
                                        QStringLiteral("status")};

QJsonArray tableauTresoEssai(const Rows& lignes) {
  QJsonArray a;
  for (const Row& l : lignes) a.append(QJsonObject::fromVariantMap(l));
  return a;
}

// ---- payment accounts ----

const QString kComptesPaiementEssai = QStringLiteral("comptes_paiement_essai");

// Quotes the name enLigne returns so that it can stand as an identifier in a statement. Calling
// this at each read means the view has been asked for before the query runs.
QString vuePaiementEssai(ConnexionSqlite& base) {
  return QLatin1Char('"') + lignes_poussees_essai::enLigne(base, kComptesPaiementEssai) + QLatin1Char('"');
}

// A firm's account is a pushed row of the devices' table under the key of its name, the key a device
// gives the same account: the defaults seeded here and on a device are one row each.
void enregistrerPaiementEssai(ConnexionSqlite& base, const QString& idm, const QString& compte) {
  // The branch is empty because a payment account belongs to the whole firm.
  lignes_poussees_essai::enregistrer(base, kComptesPaiementEssai, idm, QString(),
                                     comptesPaiement::ligne(compte, idm));
}

// The test has no status condition: a firm that removed all its accounts still has rows, so the
// defaults do not come back by themselves.
void semerPaiementEssai(ConnexionSqlite& base, const QString& idm) {
  if (!base.rawQuery(QStringLiteral("SELECT 1 FROM %1 WHERE idm = ? LIMIT 1").arg(vuePaiementEssai(base)),
                     {idm})
           .isEmpty())
    return;
  // One transaction, because a single row is enough to count as seeded: a seed broken off after
  // two names would leave the other four missing for good.
  dansTransaction(base, [&] {
    for (const char* nom : kDefautsPaiementEssai) enregistrerPaiementEssai(base, idm, QString::fromUtf8(nom));
  });
}

// Seeds first, so even this read can write to the base on a firm's first request.
Rows comptesPaiementEssai(ConnexionSqlite& base, const QString& idm) {
  semerPaiementEssai(base, idm);
  // "id < 0" is 0 for the ordinary ids and 1 for the negative ones, which therefore come last. Ids
  // 3, -2, 1, -5 are listed as 1, 3, -5, -2. The status is compared as a number here, while the
  // treasury tables compare it with the text '0'.
  return base.rawQuery(
      QStringLiteral("SELECT id, compte FROM %1 WHERE idm = ? AND status = 0 ORDER BY id < 0, id")
          .arg(vuePaiementEssai(base)),
      {idm});
}

ReponseHttp modesPaiementEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  QJsonArray noms;
  // A blank firm gets an empty array rather than a refusal, and skipping the call also avoids
  // seeding accounts under an empty idm.
  if (!idm.isEmpty())
    for (const Row& l : serveur.avecBase([&](ConnexionSqlite& b) { return comptesPaiementEssai(b, idm); }))
      noms.append(l.value(QStringLiteral("compte")).toString());
  return ReponseHttp::json(noms);
}

ReponseHttp comptesPaiementActionEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Entreprise manquante."));
  const QString action = r.valeur(QStringLiteral("action"));
  return serveur.avecBase([&](ConnexionSqlite& base) {
    // Done before the action is looked at, so that "supprimer" works from the same seeded rows as
    // "lister".
    semerPaiementEssai(base, idm);
    if (action == QLatin1String("lister"))
      return reponseEssai::succes(
          {{QStringLiteral("data"), tableauTresoEssai(comptesPaiementEssai(base, idm))}});
    if (action == QLatin1String("ajouter")) {
      const QString compte = r.valeur(QStringLiteral("compte")).trimmed();
      if (compte.isEmpty()) return reponseEssai::refus(QStringLiteral("Nom de compte vide."));
      // Adding a name the firm already has does not make a second row: the existing one is set
      // live again.
      tresorerie_essai::ajouterComptePaiement(base, idm, compte);
      return reponseEssai::succes();
    }
    if (action == QLatin1String("supprimer")) {
      // An id that is not a number leaves n at 0 and gets the same "introuvable" answer as an
      // unknown one, without a write.
      bool ok = false;
      const qint64 id = r.valeur(QStringLiteral("id")).trimmed().toLongLong(&ok);
      int n = 0;
      if (ok)
        dansTransaction(base, [&] {
          // The row stays with status 1, so the account can come back under the same row later.
          // The filter holds the firm, so an id of another firm changes nothing.
          n = lignes_poussees_essai::changerEnLigne(base, kComptesPaiementEssai,
                                                    QStringLiteral("idm = ? AND id = ?"), {idm, id},
                                                    {{QStringLiteral("status"), 1}});
        });
      if (n == 0) return reponseEssai::refus(QStringLiteral("Compte introuvable."));
      return reponseEssai::succes();
    }
    return reponseEssai::refus(QStringLiteral("Action inconnue."));
  });
}

// ---- treasury ledger ----

// An account's exit beyond its balance in the currency, the firm's ceiling read through its
// declaration: {"status":"insufficient","solde":...}; none when it fits.
std::optional<ReponseHttp> refusFondsEssai(ConnexionSqlite& base, const QString& idm, const QString& compteIu,
                                           const QString& devise, double montant) {
  // The result is dereferenced at once, so kSoldeTresorerie must remain the name of a declared
  // ceiling.
  const plafonds::Plafond& p = *plafonds::parNom(QString::fromLatin1(plafonds::kSoldeTresorerie));
  // The balance is a whole number of hundredths, as the division by 100.0 in the answer shows:
  // 12550 is sent as 125.5.
  const qint64 solde = plafonds_essai::soldeEnLigne(base, p, QStringLiteral("tresorerie_mouvements_essai"),
                                                    idm, compteIu, devise);
  // Both sides are whole units, which avoids comparing rounded decimals. An amount equal to the
  // balance fits and may empty the account.
  if (plafonds::unites(p.tirages, montant) <= solde) return std::nullopt;
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("insufficient")},
                                       {QStringLiteral("solde"), double(solde) / 100.0},
                                       {QStringLiteral("message"), QStringLiteral("Fonds insuffisants")}});
}

// The same movements go by two names: this one is the table here, passed to the
// lignes_poussees_essai calls.
const QString kMouvementsEssai = QStringLiteral("tresorerie_mouvements_essai");
// The device's name for that table, which the plafonds_essai writers take.
const QString kTableMouvementsEssai = QStringLiteral("mouvements_tresorerie");

// One movement as the device's push brings it.
Row mouvementEssai(const std::function<QString(const QString&)>& champ) {
  // `champ` hides where a value comes from, so one builder serves the form fields of
  // "mouvement_ajouter" and the JSON halves of a transfer.
  Row valeurs{{QStringLiteral("iu"), champ(QStringLiteral("iu"))}};
  for (const QString& c : kChampsMouvementEssai + QStringList{QString::fromLatin1(plafonds::kSortieLibre)}) {
    const QString v = champ(c);
    // The amount is stored as a number because the balances sum it; text that is not a number
    // becomes 0. An absent status becomes '0', since balances and lists only take rows with that
    // status and the movement would otherwise stay out of them.
    if (c == QLatin1String("montant"))
      valeurs.insert(c, v.toDouble());
    else if (c == QLatin1String("status"))
      valeurs.insert(c, v.isEmpty() ? QStringLiteral("0") : v);
    else
      valeurs.insert(c, v);
  }
  return valeurs;
}

// Replacing the former row of its key, as a pushed row.
void poserMouvementEssai(ConnexionSqlite& base, const QString& idm, const Row& ligne) {
  // The branch comes from the movement itself, so the two halves of a transfer may belong to
  // different branches.
  lignes_poussees_essai::enregistrer(base, kMouvementsEssai, idm,
                                     ligne.value(QStringLiteral("id_suc")).toString(), ligne);
}

// The movements of one write, all or none, each exit judged and held as the push's is, so that a normal
// device is refused the money before it has received them.
std::optional<ReponseHttp> ecrireMouvementsEssai(ConnexionSqlite& base, const QString& idm,
                                                 const QList<Row>& lignes) {
  // The lambda writes one row and is handed to the judging code, so the decision on an exit and
  // its write stay in one operation. A value returned here is the refusal to send back as it is.
  return plafonds_essai::ecrireJugees(base, kTableMouvementsEssai, idm, lignes,
                                      [&base, &idm](const Row& l) { poserMouvementEssai(base, idm, l); });
}

ReponseHttp transfertEssai(ConnexionSqlite& base, const RequeteHttp& r, const QString& idm) {
  // The two halves arrive as JSON texts in form fields. Broken JSON gives an empty object and ends
  // in "Transfert incomplet." below.
  const QJsonObject sortie = QJsonDocument::fromJson(r.valeur(QStringLiteral("sortie")).toUtf8()).object();
  const QJsonObject entree = QJsonDocument::fromJson(r.valeur(QStringLiteral("entree")).toUtf8()).object();
  // Turns a JSON object into the field reader mouvementEssai expects. The inner lambda copies the
  // object, because it is returned and the reference it was made from need not last as long.
  const auto texte = [](const QJsonObject& o) {
    return [o](const QString& c) { return serveur::texte(o.value(c)); };
  };
  if (sortie.isEmpty() || entree.isEmpty())
    return reponseEssai::refus(QStringLiteral("Transfert incomplet."));
  const double montant = sortie.value(QStringLiteral("montant")).toDouble();
  // Written as a negation so that a NaN is refused too, which "montant <= 0" would let through.
  if (!(montant > 0)) return reponseEssai::refus(QStringLiteral("Montant invalide"));
  // A post retried after its answer was lost finds its rows: its exit counts once.
  const QString iuSortie = texte(sortie)(QStringLiteral("iu"));
  // Must come before the funds check. With 100 on the account, a first transfer of 80 leaves 20;
  // the same post sent again would be refused as 80 against 20, though it has already been done.
  // Looking for the exit alone is enough because both halves are written together or not at all.
  if (!iuSortie.isEmpty() && lignes_poussees_essai::existe(base, kMouvementsEssai, iuSortie))
    return reponseEssai::succes();
  // This check runs on request and answers with the balance left. The write below still judges the
  // exit in its own way, so leaving out controler_fonds does not skip that.
  if (r.valeur(QStringLiteral("controler_fonds")) == QLatin1String("1"))
    if (auto refus = refusFondsEssai(base, idm, texte(sortie)(QStringLiteral("compte_iu")),
                                     texte(sortie)(QStringLiteral("devise")), montant))
      return *refus;
  // Both rows go in one call, so a refused exit does not leave its entry on the other account.
  if (auto refus =
          ecrireMouvementsEssai(base, idm, {mouvementEssai(texte(sortie)), mouvementEssai(texte(entree))}))
    return *refus;
  return reponseEssai::succes();
}

// Builds the condition shared by the history and the report. `args` is filled in the order of the
// marks, so a caller must add its own conditions and values after these. With account C1 and no
// branch the text is "status = '0' AND idm = ? AND compte_iu = ?" with the firm, then C1.
QString whereMouvementsEssai(const std::function<QString(const QString&)>& champ, QVariantList& args,
                             const QString& idm) {
  QString where = QStringLiteral("status = '0' AND idm = ?");
  args << idm;
  if (!champ(QStringLiteral("compte_iu")).isEmpty()) {
    where += QStringLiteral(" AND compte_iu = ?");
    args << champ(QStringLiteral("compte_iu"));
  }
  // An empty branch means the movements of all branches, not those without one.
  if (!champ(QStringLiteral("id_suc")).isEmpty()) {
    where += QStringLiteral(" AND id_suc = ?");
    args << champ(QStringLiteral("id_suc"));
  }
  return where;
}

ReponseHttp historiqueEssai(ConnexionSqlite& base, const RequeteHttp& r, const QString& idm) {
  const auto champ = [&r](const QString& c) { return r.valeur(c).trimmed(); };
  QVariantList args;
  QString where = whereMouvementsEssai(champ, args, idm);
  const QString recherche = r.valeur(QStringLiteral("recherche")).trimmed();
  if (!recherche.isEmpty()) {
    where += QStringLiteral(" AND (libelle LIKE ? OR compte_nom LIKE ? OR devise LIKE ?)");
    // The text is bound, yet % and _ inside it still act as LIKE wildcards. SQLite's LIKE ignores
    // case for ASCII letters, so "cash" finds "Cash".
    const QString motif = QLatin1Char('%') + recherche + QLatin1Char('%');
    args << motif << motif << motif;
  }
  // A missing or non-numeric limit reads as 0 and becomes 1, so a caller that wants more than one
  // line must send it; 5000 becomes 1000.
  const int limite = std::clamp(champ(QStringLiteral("limite")).toInt(), 1, 1000);
  // Latest first: by day, then by hour, and by id for movements of the same hour.
  return reponseEssai::succes(
      {{QStringLiteral("data"),
        tableauTresoEssai(base.rawQuery(QStringLiteral("SELECT * FROM enligne_mouvements_tresorerie WHERE ") +
                                            where +
                                            QStringLiteral(" ORDER BY date_operation DESC, heure DESC, "
                                                           "id DESC LIMIT %1")
                                                .arg(limite),
                                        args))}});
}

ReponseHttp rapportEssai(ConnexionSqlite& base, const RequeteHttp& r, const QString& idm) {
  const auto champ = [&r](const QString& c) { return r.valeur(c).trimmed(); };
  QVariantList args;
  const QString where = whereMouvementsEssai(champ, args, idm);
  // The opening balance takes the days strictly before date_debut, per currency. An entry of 100
  // and an exit of 30 before that day open at 70. A currency with no earlier movement has no row,
  // so the reader must take it as zero.
  const Rows ouverture = base.rawQuery(
      QStringLiteral("SELECT devise, SUM(CASE WHEN sens = 'entree' THEN montant ELSE -montant END) AS solde "
                     "FROM enligne_mouvements_tresorerie WHERE ") +
          where + QStringLiteral(" AND date_operation < ? GROUP BY devise"),
      args + QVariantList{champ(QStringLiteral("date_debut"))});
  // The period includes both ends, so a movement of date_debut is listed here and not in the
  // opening: nothing counts twice. The order is oldest first, which lets a running balance be
  // added up from the opening.
  const Rows mouvements = base.rawQuery(
      QStringLiteral("SELECT * FROM enligne_mouvements_tresorerie WHERE ") + where +
          QStringLiteral(" AND date_operation >= ? AND date_operation <= ? ORDER BY date_operation, heure, "
                         "id"),
      args + QVariantList{champ(QStringLiteral("date_debut")), champ(QStringLiteral("date_fin"))});
  return reponseEssai::succes({{QStringLiteral("ouverture"), tableauTresoEssai(ouverture)},
                               {QStringLiteral("mouvements"), tableauTresoEssai(mouvements)}});
}

// Rows of a device's table merged by (idm, iu), as pushed rows; the stand-in keeps the columns it knows.
// A movement is judged as at the push: an exit the account no longer covers is refused and counted.
void fusionnerEssai(ConnexionSqlite& base, const QString& table, const QStringList& colonnes,
                    const QString& json, const QString& idm, int& ajouts, int& majs, int& refus) {
  // Broken JSON, or a text that is not an array, gives no rows, so an absent field merges nothing
  // and is not an error.
  for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array()) {
    const QJsonObject o = v.toObject();
    const QString iu = serveur::texte(o.value(QStringLiteral("iu")));
    // A row without a key cannot be merged; it is passed over and appears in none of the three
    // counts.
    if (iu.isEmpty()) continue;
    // Must be read before the write: afterwards the key would be found in any case and a new row
    // would count as an update.
    const bool existe = lignes_poussees_essai::existe(base, table, iu);
    QVariantMap valeurs{{QStringLiteral("iu"), iu}};
    // The known columns are all written, so a field absent from the sent row is stored as an empty
    // text, or as 0 for the amount. The amount may be a number or a numeric text here: 12.5 and
    // "12.5" give the same value.
    for (const QString& c : colonnes)
      valeurs.insert(c, c == QLatin1String("montant") ? QVariant(o.value(c).toVariant().toDouble())
                                                      : QVariant(serveur::texte(o.value(c))));
    // A non-empty result is a refusal. Accounts carry no money themselves and are written without
    // judgement.
    if (table == kMouvementsEssai) {
      if (!plafonds_essai::ecrireJugee(base, kTableMouvementsEssai, idm, valeurs,
                                       [&base, &idm](const Row& l) { poserMouvementEssai(base, idm, l); })
               .isEmpty()) {
        // One refused movement does not stop the others: the loop goes on, and the sender learns
        // the number of refusals.
        ++refus;
        continue;
      }
    } else {
      lignes_poussees_essai::enregistrer(base, table, idm, valeurs.value(QStringLiteral("id_suc")).toString(),
                                         valeurs);
    }
    // The conditional picks one of the two counters by reference, so the increment reaches the
    // caller's variable.
    ++(existe ? majs : ajouts);
  }
}

ReponseHttp exportEssai(ConnexionSqlite& base, const RequeteHttp& r, const QString& idm) {
  int ajouts = 0, majs = 0, refus = 0;
  // Accounts and movements share one transaction: an exception in either merge undoes both and
  // goes on to the caller. A refused movement throws nothing here, so the accepted rows are still
  // committed.
  base.commencer();
  try {
    fusionnerEssai(base, QStringLiteral("tresorerie_comptes_essai"), kChampsCompteEssai,
                   r.valeur(QStringLiteral("comptes")), idm, ajouts, majs, refus);
    fusionnerEssai(base, kMouvementsEssai,
                   kChampsMouvementEssai + QStringList{QString::fromLatin1(plafonds::kSortieLibre)},
                   r.valeur(QStringLiteral("mouvements")), idm, ajouts, majs, refus);
    base.valider();
  } catch (...) {
    base.annuler();
    throw;
  }
  QJsonObject reponse{{QStringLiteral("inserted"), ajouts},
                      {QStringLiteral("updated"), QString::number(majs)}};
  // The count appears only when something was refused, so its absence means none were.
  if (refus > 0) reponse.insert(QStringLiteral("refused"), refus);
  return reponseEssai::succes(reponse);
}

ReponseHttp importEssai(ConnexionSqlite& base, const RequeteHttp& r, const QString& idm) {
  QJsonObject reponse;
  // The rows as the stand-in's tables hold them, without the id the online reads add.
  const auto lues = [&base](const QString& propre) {
    // Takes the column names from the stored table in 'main' and selects just those from the view,
    // which is how the view's additional id stays out of the answer. The names are quoted because
    // they are pasted into the text.
    QStringList c;
    for (const Row& l :
         base.rawQuery(QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"), {propre}))
      c << QLatin1Char('"') + l.value(QStringLiteral("name")).toString() + QLatin1Char('"');
    return QStringLiteral("SELECT %1 FROM \"%2\"")
        .arg(c.join(QStringLiteral(", ")), lignes_poussees_essai::enLigne(base, propre));
  };
  // There is no status condition, here or on the movements, so removed accounts and cancelled
  // movements are sent as well and a device can learn of them.
  const Rows comptes = base.rawQuery(
      lues(QStringLiteral("tresorerie_comptes_essai")) + QStringLiteral(" WHERE idm = ?"), {idm});
  // Ordinary ids come first, then the negative ones by size: 3, -2, 1, -5 are sent as 1, 3, -2,
  // -5. This differs from the payment accounts' order, where -5 comes before -2. Both days of the
  // period are included.
  const Rows mouvements =
      base.rawQuery(lues(QStringLiteral("tresorerie_mouvements_essai")) +
                        QStringLiteral(" WHERE idm = ? AND date_operation BETWEEN ? AND ? ORDER BY id < 0, "
                                       "ABS(id)"),
                    {idm, r.valeur(QStringLiteral("date_debut")), r.valeur(QStringLiteral("date_fin"))});
  if (!comptes.isEmpty()) reponse.insert(QStringLiteral("comptes"), tableauTresoEssai(comptes));
  if (!mouvements.isEmpty()) reponse.insert(QStringLiteral("mouvements"), tableauTresoEssai(mouvements));
  return reponseEssai::succes(reponse);
}

// Runs one action on a base the caller already holds. `idm` must not be empty; the endpoint and
// tresorerie_essai::actions both check that first.
ReponseHttp tresorerieActionEssai(ConnexionSqlite& base, const RequeteHttp& r, const QString& idm) {
  // The reads take the stand-in's accounts and movements and those the devices pushed, under the
  // device's names.
  lignes_poussees_essai::enLigne(base, QStringLiteral("tresorerie_comptes_essai"));
  // The returned names are not used: the two calls are there for the views. The statements below
  // name enligne_comptes_tresorerie and enligne_mouvements_tresorerie directly, so these calls
  // must stay ahead of them.
  lignes_poussees_essai::enLigne(base, QStringLiteral("tresorerie_mouvements_essai"));
  const QString action = r.valeur(QStringLiteral("action"));
  const auto champ = [&r](const QString& c) { return r.valeur(c).trimmed(); };
  // One line per account and currency, with no conversion between currencies. Entries of 100 and
  // an exit of 30 in USD give 70. A sens other than 'entree' is subtracted, and cancelled
  // movements are left out by their status.
  if (action == QLatin1String("soldes")) {
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauTresoEssai(base.rawQuery(
              QStringLiteral(
                  "SELECT compte_iu, devise, SUM(CASE WHEN sens = 'entree' THEN montant ELSE -montant "
                  "END) AS solde FROM enligne_mouvements_tresorerie WHERE idm = ? AND status = '0' "
                  "GROUP BY compte_iu, devise"),
              {idm}))}});
  }
  if (action == QLatin1String("comptes_lister")) {
    // Removed accounts are listed only on demand, for a reader that must still name the account of
    // an old movement.
    const bool tous = champ(QStringLiteral("avec_supprimes")) == QLatin1String("1");
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauTresoEssai(
              base.rawQuery(QStringLiteral("SELECT * FROM enligne_comptes_tresorerie WHERE idm = ?") +
                                (tous ? QString() : QStringLiteral(" AND status = '0'")) +
                                QStringLiteral(" ORDER BY nom COLLATE NOCASE"),
                            {idm}))}});
  }
  if (action == QLatin1String("compte_enregistrer")) {
    const QString iu = champ(QStringLiteral("iu"));
    if (iu.isEmpty() || champ(QStringLiteral("nom")).isEmpty())
      return reponseEssai::refus(QStringLiteral("Compte incomplet."));
    QVariantMap valeurs{{QStringLiteral("iu"), iu}};
    // The account keeps the day it was first made.
    if (!lignes_poussees_essai::existe(base, QStringLiteral("tresorerie_comptes_essai"), iu))
      valeurs.insert(QStringLiteral("date_creation"), champ(QStringLiteral("date_creation")));
    // The whole list is written at each save, status included, so a caller sends the full account
    // and not just the changed fields.
    for (const QString& c : kChampsCompteEssai) valeurs.insert(c, champ(c));
    lignes_poussees_essai::enregistrer(base, QStringLiteral("tresorerie_comptes_essai"), idm,
                                       champ(QStringLiteral("id_suc")), valeurs);
    return reponseEssai::succes();
  }
  if (action == QLatin1String("compte_supprimer")) {
    // The account's row and its movements stay: only the status changes. The answer is a success
    // even when no account has this key.
    lignes_poussees_essai::changerEnLigne(
        base, QStringLiteral("tresorerie_comptes_essai"), QStringLiteral("idm = ? AND iu = ?"),
        {idm, champ(QStringLiteral("iu"))}, {{QStringLiteral("status"), QStringLiteral("1")}});
    return reponseEssai::succes();
  }
  if (action == QLatin1String("mouvement_ajouter")) {
    if (champ(QStringLiteral("iu")).isEmpty())
      return reponseEssai::refus(QStringLiteral("Mouvement sans iu."));
    // The direction is told by sens, not by a sign, so the amount must be above zero; text that is
    // not a number reads as 0 and is refused.
    if (!(champ(QStringLiteral("montant")).toDouble() > 0))
      return reponseEssai::refus(QStringLiteral("Montant invalide"));
    // A post retried after its answer was lost: done once.
    if (lignes_poussees_essai::existe(base, kMouvementsEssai, champ(QStringLiteral("iu"))))
      return reponseEssai::succes();
    // An exit held to the balance, as the device marks it.
    if (champ(QStringLiteral("sens")) == QLatin1String("sortie") &&
        champ(QString::fromLatin1(plafonds::kSortieLibre)) != QLatin1String("oui"))
      if (auto refus =
              refusFondsEssai(base, idm, champ(QStringLiteral("compte_iu")), champ(QStringLiteral("devise")),
                              champ(QStringLiteral("montant")).toDouble()))
        return *refus;
    // The balance check above concerns exits without the free mark. The write still passes through
    // the judging code for entries and marked exits too, so a refusal can come from here as well.
    if (auto refus = ecrireMouvementsEssai(base, idm, {mouvementEssai(champ)})) return *refus;
    return reponseEssai::succes();
  }
  if (action == QLatin1String("transfert")) return transfertEssai(base, r, idm);
  if (action == QLatin1String("historique")) return historiqueEssai(base, r, idm);
  if (action == QLatin1String("rapport")) return rapportEssai(base, r, idm);
  if (action == QLatin1String("sync_export")) return exportEssai(base, r, idm);
  if (action == QLatin1String("sync_import")) return importEssai(base, r, idm);
  if (action == QLatin1String("mouvement_annuler")) {
    const QString reference = champ(QStringLiteral("reference"));
    // A reference takes in all the firm's movements that carry it, so the two halves of a transfer
    // that share one are cancelled together. Without a reference the key picks a single movement.
    const QString filtre = reference.isEmpty() ? QStringLiteral("idm = ? AND iu = ?")
                                               : QStringLiteral("idm = ? AND reference = ?");
    // The second value must follow the same choice as the filter above: the reference when there
    // is one, the iu otherwise.
    const QVariantList args{idm, reference.isEmpty() ? champ(QStringLiteral("iu")) : reference};
    // A cancelled exit gives back what it drew as it is written, as a cancellation the push brings does.
    dansTransaction(base, [&] {
      lignes_poussees_essai::changerEnLigne(base, kMouvementsEssai, filtre, args,
                                            {{QStringLiteral("status"), QStringLiteral("1")}});
    });
    return reponseEssai::succes();
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue."));
}

}  // namespace

namespace tresorerie_essai {
// The entry for a caller that already holds the base; it makes the same firm check as the
// endpoint, since the actions rely on it.
ReponseHttp actions(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Entreprise manquante."));
  return tresorerieActionEssai(b, r, idm);
}

// Live accounts only, in list order. A firm without rows is seeded by this call, so it may write.
QStringList comptesPaiement(ConnexionSqlite& b, const QString& idm) {
  QStringList noms;
  for (const Row& l : comptesPaiementEssai(b, idm)) noms << l.value(QStringLiteral("compte")).toString();
  return noms;
}

QJsonArray listeComptesPaiement(ConnexionSqlite& b, const QString& idm) {
  QJsonArray l;
  // No firm has nothing to seed.
  if (idm.isEmpty()) return l;
  for (const QString& c : comptesPaiement(b, idm)) l.append(QJsonObject{{QStringLiteral("compte"), c}});
  return l;
}

void ajouterComptePaiement(ConnexionSqlite& b, const QString& idm, const QString& compte) {
  // Seeding must come first. If the new account were the firm's first row, the seeding test would
  // find it from then on and the default accounts would never be added.
  semerPaiementEssai(b, idm);
  // A removed account of that exact name comes back under its row.
  dansTransaction(b, [&] { poserComptePaiement(b, idm, compte, 0); });
}

// Updates first and inserts only when no row of the firm has this exact name, so a name keeps one
// row. "cash" and "Cash" are two names here. The two steps belong together, which is why
// ajouterComptePaiement wraps the call in a transaction.
void poserComptePaiement(ConnexionSqlite& b, const QString& idm, const QString& compte, int status) {
  if (lignes_poussees_essai::changerEnLigne(b, kComptesPaiementEssai,
                                            QStringLiteral("idm = ? AND compte = ?"), {idm, compte},
                                            {{QStringLiteral("status"), status}}) == 0)
    lignes_poussees_essai::enregistrer(b, kComptesPaiementEssai, idm, QString(),
                                       comptesPaiement::ligne(compte, idm, status));
}

// Removed accounts are included, with their status as text. Nothing is seeded here, unlike in
// comptesPaiement, so a firm not yet used gives no rows.
Rows tousComptesPaiement(ConnexionSqlite& b, const QString& idm) {
  return b.rawQuery(QStringLiteral("SELECT compte, idm, CAST(status AS TEXT) AS status FROM %1 WHERE idm = ? "
                                   "ORDER BY id < 0, id")
                        .arg(vuePaiementEssai(b)),
                    {idm});
}
}  // namespace tresorerie_essai

void enregistrerTresorerie(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& base) {
    // The tables must exist before the paths below are bound, since the handlers use them without
    // testing.
    base.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS comptes_paiement_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, "
        "compte TEXT, status INTEGER DEFAULT 0, iu TEXT)"));
    // CREATE TABLE IF NOT EXISTS leaves a table already in the file as it is, so a table without
    // iu needs the column added. The test is required because SQLite refuses to add a column that
    // exists, and this would fail at the next start.
    if (base.rawQuery(QStringLiteral("SELECT 1 FROM pragma_table_info('comptes_paiement_essai') WHERE name = "
                                     "'iu'"))
            .isEmpty())
      base.execute(QStringLiteral("ALTER TABLE comptes_paiement_essai ADD COLUMN iu TEXT"));
    // The primary key is the pair firm and iu, the same pair the merge works by: two firms may use
    // the same iu without clashing.
    base.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS tresorerie_comptes_essai (idm TEXT NOT NULL, iu TEXT NOT "
                       "NULL, code TEXT, "
                       "nom TEXT, genre TEXT, institution TEXT, numero_compte TEXT, devises TEXT, titulaire "
                       "TEXT, telephone TEXT, "
                       "note TEXT, id_suc TEXT, user TEXT, status TEXT DEFAULT '0', date_creation TEXT, "
                       "PRIMARY KEY (idm, iu))"));
    // status defaults to '0', the value the balances and lists ask for.
    base.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS tresorerie_mouvements_essai (idm TEXT NOT NULL, iu TEXT NOT NULL, "
        "compte_iu TEXT, compte_nom TEXT, devise TEXT, sens TEXT, montant REAL, type TEXT, reference TEXT, "
        "contrepartie_iu TEXT, contrepartie_nom TEXT, caissier_iu TEXT, libelle TEXT, date_operation TEXT, "
        "heure TEXT, user TEXT, id_suc TEXT, status TEXT DEFAULT '0', PRIMARY KEY (idm, iu))"));
  });
  // The three handlers keep a reference to the server, which must outlive them.
  serveur.endpoint(QStringLiteral("/meruva/mob/get_payment_modes.php"),
                   [&serveur](const RequeteHttp& r) { return modesPaiementEssai(serveur, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_comptes_paiement.php"),
                   [&serveur](const RequeteHttp& r) { return comptesPaiementActionEssai(serveur, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_tresorerie.php"), [&serveur](const RequeteHttp& r) {
    const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
    // Refused before avecBase, so a request without a firm does not take the base at all.
    if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Entreprise manquante."));
    return serveur.avecBase([&](ConnexionSqlite& base) { return tresorerieActionEssai(base, r, idm); });
  });
}
