/*
 * Gathers the data of the cash report: settings and filter choices first, then operations and
 * opening balances from the server or from the local tables. Both routes reduce operations to rows
 * with a type, a currency and an amount, which _formatOperations spreads over one inflow and one
 * outflow column per currency. Totals, running balances and the opening line work on those
 * columns, so they need the same currency list as the formatting. _loadSettings must run before
 * the loads, which read the idm, succursale and devise it stores.
 */
#include "tresorerie/rapport_caisse_donnees.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "core/comptes_paiement.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/nombres_recus.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/reponse_api.h"

namespace {

// WHERE of one source, and its parameters in the same order.
struct FiltreRc {
  // Starts with " WHERE " and its leading space, so it can be appended directly to a FROM clause
  // and be followed by GROUP BY or ORDER BY.
  QString sql;
  QVariantList args;
};

// Two criteria have a value that switches them off: tous drops the user test and compte "Tous"
// drops the payment mode test. An empty succursale likewise drops the branch test.
struct CriteresRc {
  QString idm, succursale, debut, fin, utilisateur, compte;
  bool tous = true;
};

// `p` is the table prefix ("" or "p."); `periode` the period test with its two placeholders.
FiltreRc filtreRc(const CriteresRc& c, const QString& p, const QString& periode, const QString& colUser,
                  const QString& valeurUser, bool unJour = false) {
  // Each placeholder is added to the text together with its value, because they are matched by
  // position. With all criteria set the order is idm, id_suc, debut, fin, user, mode; a new
  // condition must add its text and its argument at the same place.
  FiltreRc f;
  f.sql = QStringLiteral(" WHERE ") + p + QStringLiteral("idm = ?");
  f.args << c.idm;
  if (!c.succursale.isEmpty()) {
    f.sql += QStringLiteral(" AND ") + p + QStringLiteral("id_suc = ?");
    f.args << c.succursale;
  }
  f.sql += QStringLiteral(" AND ") + periode + QStringLiteral(" AND ") + p + QStringLiteral("status = '0'");
  f.args << c.debut;
  // A single-day test such as "date_operation = ?" has one placeholder, so adding fin as well
  // would shift the arguments that follow.
  if (!unJour) f.args << c.fin;
  if (!c.tous) {
    f.sql += QStringLiteral(" AND ") + p + colUser + QStringLiteral(" = ?");
    f.args << valeurUser;
  }
  if (c.compte != QLatin1String("Tous")) {
    f.sql += QStringLiteral(" AND ") + p + QStringLiteral("mode_paiement = ?");
    f.args << c.compte;
  }
  return f;
}

// The added first row has the same nom and email keys as a login row, so the list can be handled
// uniformly; its email "Tous" is the value nomCaissier recognises.
Rows avecTousRc(const Rows& recus) {
  Rows liste{Row{{QStringLiteral("id"), 0},
                 {QStringLiteral("nom"), QStringLiteral("Tous")},
                 {QStringLiteral("email"), QStringLiteral("Tous")}}};
  liste.append(recus);
  return liste;
}

// The values travel unchanged, "Tous" included; the choice of all users is also stated by
// isAllUsers as "1" or "0".
ChampsFormulaire champsRapportRc(const RapportCaisseScreenState& s, const QString& debut, const QString& fin,
                                 const QString& utilisateur, const QString& compte, bool tous) {
  return {{QStringLiteral("idm"), s.idm},
          {QStringLiteral("id_suc"), s.succursale},
          {QStringLiteral("startDate"), debut},
          {QStringLiteral("endDate"), fin},
          {QStringLiteral("userEmail"), utilisateur},
          {QStringLiteral("modePaiement"), compte},
          {QStringLiteral("isAllUsers"), tous ? QStringLiteral("1") : QStringLiteral("0")},
          {QStringLiteral("defaultDevise"), s.devise}};
}

ChampsFormulaire champsIdmRc(const QString& idm) { return {{QStringLiteral("idm"), idm}}; }

}  // namespace

QCoro::Task<> RapportCaisseScreenState::_loadSettings() {
  auto& p = PreferencesStore::instance();
  internetOnly = p.texte(QStringLiteral("internet_only"), QStringLiteral("non"));
  idm = p.texte(QStringLiteral("idm"));
  idsuc = p.texte(QStringLiteral("idsuc"));
  devise = p.texte(QStringLiteral("devise"), QStringLiteral("FC"));
  // devise must not stay empty: it is the fallback for operations without a currency, and it
  // becomes part of the column names entree_ and sortie_.
  if (devise.isEmpty()) devise = QStringLiteral("FC");
  role = p.texte(QStringLiteral("role"));
  succursale = idsuc;
  nomSuccursale = preference::nomSuccursale();
  // Both loads query by idm, so they come after the preferences are read. Each handles its own
  // errors, so a failed account list does not stop the users from loading.
  co_await chargerModesPaiement();
  co_await _loadUsers();
}

QCoro::Task<> RapportCaisseScreenState::_loadUsers() {
  try {
    Rows recus;
    if (enLigne()) {
      const QJsonObject r = co_await appelerLeServeur(QStringLiteral("get_users"), champsIdmRc(idm));
      for (const QJsonValue& v : r.value(QStringLiteral("data")).toArray())
        recus.append(v.toObject().toVariantMap());
    } else {
      recus =
          DatabaseService::instance().rawQuery(QStringLiteral("SELECT * FROM login WHERE idm = ?"), {idm});
    }
    // Assigned only once the whole list is read. After an error utilisateurs keeps what it held
    // before.
    utilisateurs = avecTousRc(recus);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement utilisateurs: ") + texteErreur(e);
  }
}

// Builds the account filter, with "Tous" in front of the names. They are collected in a local list
// first, so an error part way through leaves no half-filled choice; the catch block puts a
// two-entry list in its place.
QCoro::Task<> RapportCaisseScreenState::chargerModesPaiement() {
  try {
    QStringList noms{QStringLiteral("Tous")};
    if (enLigne()) {
      const QJsonObject r = co_await appelerLeServeur(QStringLiteral("get_comptes"), champsIdmRc(idm));
      for (const QJsonValue& v : r.value(QStringLiteral("data")).toArray())
        noms << serveur::texte(v.toObject().value(QStringLiteral("compte")));
    } else {
      noms << comptesPaiement::noms(idm);
    }
    comptes = noms;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral(
                                "Comptes de trésorerie non lus, le filtre n'offre que Tous et Cash : ") +
                                texteErreur(e);
    comptes = {QStringLiteral("Tous"), QStringLiteral("Cash")};
  }
  // The selection is reset on success and on failure, because an account chosen earlier may be
  // absent from the new list, whereas "Tous" is in both.
  compte = QStringLiteral("Tous");
}

// Common path of the online calls: refuses to run offline, puts the action first in the form and
// hands the reply to reponseApi::exiger. Errors go to the caller, so _loadUsers and
// chargerModesPaiement catch them while _loadReportData lets them through.
QCoro::Task<QJsonObject> RapportCaisseScreenState::appelerLeServeur(QString action, ChampsFormulaire champs) {
  if (!enLigne()) throw ErreurMeruva(QStringLiteral("Mode hors ligne"));
  champs.prepend({QStringLiteral("action"), action});
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), champs, kDelaiMs);
  co_return reponseApi::exiger(r);
}

QCoro::Task<DonneesRapportCaisse> RapportCaisseScreenState::_loadReportData(QString debut, QString fin,
                                                                            QString utilisateur,
                                                                            QString compteChoisi,
                                                                            bool tousUtilisateurs) {
  if (!enLigne())
    co_return co_await _loadReportDataLocal(debut, fin, utilisateur, compteChoisi, tousUtilisateurs);
  const QJsonObject r = co_await appelerLeServeur(
      QStringLiteral("get_full_report"),
      champsRapportRc(*this, debut, fin, utilisateur, compteChoisi, tousUtilisateurs));
  DonneesRapportCaisse d;
  // The local currency stands in only when the key is absent. The list has to be complete before
  // _formatOperations below, which creates columns for these currencies and no others.
  if (r.contains(QStringLiteral("devises"))) {
    for (const QJsonValue& v : r.value(QStringLiteral("devises")).toArray()) d.devises << serveur::texte(v);
  } else {
    d.devises << devise;
  }
  const QJsonValue soldes = r.value(QStringLiteral("initialBalances"));
  if (soldes.isObject()) {
    const QJsonObject o = soldes.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
      d.soldesInitiaux.insert(it.key(), nombresRecus::exiger(it.value(), QStringLiteral("initialBalances")));
  }
  Rows sources;
  for (const QJsonValue& v : r.value(QStringLiteral("operations")).toArray()) {
    Row l = v.toObject().toVariantMap();
    nombresRecus::exigerLigne(l, {QStringLiteral("montant")});
    sources.append(l);
  }
  d.lignes = _formatOperations(sources, d.devises);
  co_return d;
}

QCoro::Task<DonneesRapportCaisse> RapportCaisseScreenState::_loadReportDataLocal(QString debut, QString fin,
                                                                                 QString utilisateur,
                                                                                 QString compteChoisi,
                                                                                 bool tousUtilisateurs) {
  co_return lireLocal(debut, fin, utilisateur, compteChoisi, tousUtilisateurs);
}

// Reads five operation sources one after the other, brings them to one row shape through ajouter,
// adds the opening balances, then sorts and formats the whole. The currency list grows along the
// way, so formatting has to come last.
DonneesRapportCaisse RapportCaisseScreenState::lireLocal(const QString& debut, const QString& fin,
                                                         const QString& utilisateur,
                                                         const QString& compteChoisi,
                                                         bool tousUtilisateurs) const {
  auto& db = DatabaseService::instance();
  const CriteresRc c{idm, succursale, debut, fin, utilisateur, compteChoisi, tousUtilisateurs};
  // BETWEEN includes both ends, so operations of the first and the last day count.
  const QString periode = QStringLiteral("date_operation BETWEEN ? AND ?");
  QStringList devises{devise};
  Rows sources;
  // Returns the currency of a row and records it on first sight. Starting from "FC", rows in
  // "USD", an empty currency and "USD" again leave the list as FC, USD, with the empty one counted
  // as FC.
  auto dev = [&](const QVariant& v) {
    QString d = enTexte::valeur(v);
    if (d.isEmpty()) d = devise;
    if (!devises.contains(d)) devises << d;
    return d;
  };
  // The calls to dev here are what fill devises, so a source that bypassed this lambda could bring
  // amounts in a currency without columns. An amount that gives no number is entered as 0.
  auto ajouter = [&](const QString& type, const QString& libelle, const QVariant& client,
                     const QVariant& date, const QVariant& dv, const QVariant& montant) {
    sources.append(Row{{QStringLiteral("type"), type},
                       {QStringLiteral("libelle"), libelle},
                       {QStringLiteral("client"), enTexte::valeur(client)},
                       {QStringLiteral("date_operation"), enTexte::valeur(date)},
                       {QStringLiteral("devise"), dev(dv)},
                       {QStringLiteral("montant"), lecteurNombre::valeur(montant).value_or(0)}});
  };
  auto ou = [](const QVariant& v, const QString& defaut) {
    const QString t = enTexte::valeur(v);
    return t.isEmpty() ? defaut : t;
  };

  // The user column differs by table: caisse here, id_user for ventes, user for depenses and
  // hotel_paiements, iduser for journaliers. The other conditions are the same.
  FiltreRc f = filtreRc(c, {}, periode, QStringLiteral("caisse"), utilisateur);
  for (const Row& r : db.rawQuery(QStringLiteral("SELECT montant, devise, libelle, client, date_operation "
                                                 "FROM approvisionner_caisse") +
                                      f.sql + QStringLiteral(" ORDER BY date_operation"),
                                  f.args))
    ajouter(QStringLiteral("approvisionnement"),
            ou(r.value(QStringLiteral("libelle")), QStringLiteral("Approvisionnement")),
            r.value(QStringLiteral("client")), r.value(QStringLiteral("date_operation")),
            r.value(QStringLiteral("devise")), r.value(QStringLiteral("montant")));

  // A group shows the first day it sold on.
  f = filtreRc(c, {}, periode, QStringLiteral("id_user"), utilisateur);
  // Sales are summed per client, product and currency, so one line may cover several sales. Each
  // contributes its price less discount plus tax: 100 - 10 + 16 gives 106.
  for (const Row& r :
       db.rawQuery(QStringLiteral("SELECT SUM(tot_pv - remise + tva) AS montant, devise, produit, "
                                  "client, MIN(date_operation) AS date_operation FROM ventes") +
                       f.sql + QStringLiteral(" GROUP BY client, produit, devise ORDER BY date_operation"),
                   f.args))
    ajouter(QStringLiteral("vente"), ou(r.value(QStringLiteral("produit")), QStringLiteral("Vente")),
            r.value(QStringLiteral("client")), r.value(QStringLiteral("date_operation")),
            r.value(QStringLiteral("devise")), r.value(QStringLiteral("montant")));

  // The expense query compares its user column with a name, whereas the other sources use the
  // value received, so the name is first looked up by email. Without a matching row or with an
  // empty name the received value is used. For all users the lookup is skipped, since the filter
  // then ignores this value.
  QString nomUser = utilisateur;
  if (!tousUtilisateurs) {
    const Rows l =
        db.rawQuery(QStringLiteral("SELECT nom FROM login WHERE email = ? LIMIT 1"), {utilisateur});
    if (!l.isEmpty() && !enTexte::valeur(l.first().value(QStringLiteral("nom"))).isEmpty())
      nomUser = enTexte::valeur(l.first().value(QStringLiteral("nom")));
  }
  f = filtreRc(c, {}, periode, QStringLiteral("user"), nomUser);
  for (const Row& r :
       db.rawQuery(QStringLiteral("SELECT montant, devise, motif, beneficiaire, date_operation "
                                  "FROM depenses") +
                       f.sql + QStringLiteral(" ORDER BY date_operation"),
                   f.args))
    ajouter(QStringLiteral("depense"), ou(r.value(QStringLiteral("motif")), QStringLiteral("Dépense")),
            r.value(QStringLiteral("beneficiaire")), r.value(QStringLiteral("date_operation")),
            r.value(QStringLiteral("devise")), r.value(QStringLiteral("montant")));

  f = filtreRc(c, {}, periode, QStringLiteral("iduser"), utilisateur);
  for (const Row& r : db.rawQuery(QStringLiteral("SELECT montant, devise, client, facture, date_operation "
                                                 "FROM journaliers") +
                                      f.sql + QStringLiteral(" ORDER BY date_operation"),
                                  f.args)) {
    const QString facture = enTexte::valeur(r.value(QStringLiteral("facture")));
    ajouter(QStringLiteral("journalier"),
            facture.isEmpty() ? QStringLiteral("Paiement progressif")
                              : QStringLiteral("Paiement progressif pour la facture ") + facture,
            r.value(QStringLiteral("client")), r.value(QStringLiteral("date_operation")),
            r.value(QStringLiteral("devise")), r.value(QStringLiteral("montant")));
  }

  // This source has its own try block: if its query fails, the report is still produced from the
  // four sources already read, with a warning in the log. Errors in the other queries reach the
  // caller.
  try {
    // The first ten characters are compared so that a time after the date does not matter. As
    // text, the last day followed by an hour sorts after the bare day and would fall outside
    // BETWEEN.
    f = filtreRc(c, QStringLiteral("p."), QStringLiteral("substr(p.date_paiement, 1, 10) BETWEEN ? AND ?"),
                 QStringLiteral("user"), utilisateur);
    // A payment finds its invoice by iu_facture when that is filled, otherwise by id_facture.
    // MIN(k.id) picks one invoice if several share the same iu, since a join to two would count
    // the payment twice. The LEFT JOIN keeps payments without an invoice, and the p. prefix is
    // needed because both tables have an idm column.
    const Rows hotel = db.rawQuery(
        QStringLiteral(
            "SELECT p.montant, p.devise, p.date_paiement, p.note, f.client_nom, f.numero "
            "FROM hotel_paiements p LEFT JOIN hotel_factures f ON f.idm = p.idm AND f.id = CASE WHEN "
            "COALESCE(p.iu_facture, '') = '' THEN p.id_facture ELSE (SELECT MIN(k.id) FROM hotel_factures k "
            "WHERE k.idm = p.idm AND k.iu = p.iu_facture) END") +
            f.sql + QStringLiteral(" ORDER BY p.date_paiement"),
        f.args);
    for (const Row& r : hotel) {
      const QString numero = enTexte::valeur(r.value(QStringLiteral("numero")));
      // Entered as "vente", so the amount lands on the inflow side. The date is cut to ten
      // characters to sort evenly with the other sources.
      ajouter(QStringLiteral("vente"),
              numero.isEmpty() ? QStringLiteral("Encaissement de facture")
                               : QStringLiteral("Encaissement facture ") + numero,
              r.value(QStringLiteral("client_nom")),
              enTexte::valeur(r.value(QStringLiteral("date_paiement"))).left(10),
              r.value(QStringLiteral("devise")), r.value(QStringLiteral("montant")));
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Encaissements d'hébergement absents du rapport : ") +
                                texteErreur(e);
  }

  DonneesRapportCaisse d;
  // Opening balances are those dated on the first day of the period alone, hence the single
  // placeholder and the last argument true. The user and payment mode filters still apply.
  f = filtreRc(c, {}, QStringLiteral("date_operation = ?"), QStringLiteral("caisse"), utilisateur, true);
  for (const Row& r : db.rawQuery(QStringLiteral("SELECT devise, SUM(montant) AS total FROM solde_caisse") +
                                      f.sql + QStringLiteral(" GROUP BY devise"),
                                  f.args)) {
    const QString dv = enTexte::valeur(r.value(QStringLiteral("devise")));
    if (dv.isEmpty()) continue;
    d.soldesInitiaux.insert(dv, lecteurNombre::champ(r, "total"));
    // A currency that has an opening balance but no operation must join the list too, or
    // insererSoldeInitial would have no column to show it in.
    if (!devises.contains(dv)) devises << dv;
  }

  // Dates are compared as text, which follows time only if they are written year first. The stable
  // sort keeps the reading order within a day: supplies, sales, expenses, progressive payments,
  // then hotel payments.
  std::stable_sort(sources.begin(), sources.end(), [](const Row& a, const Row& b) {
    return a.value(QStringLiteral("date_operation")).toString() <
           b.value(QStringLiteral("date_operation")).toString();
  });
  d.devises = devises;
  d.lignes = _formatOperations(sources, devises);
  return d;
}

// Gives each line an inflow and an outflow column for every currency in the list, at most one of
// them filled. With FC and USD, an expense of 50 USD sets sortie_USD to 50 and the other three to
// 0. A currency outside the list fills no column, so callers must pass the complete list.
Rows RapportCaisseScreenState::_formatOperations(const Rows& sources, const QStringList& devises) const {
  Rows lignes;
  lignes.reserve(sources.size());
  for (const Row& s : sources) {
    QString dv =
        s.contains(QStringLiteral("devise")) ? enTexte::valeur(s.value(QStringLiteral("devise"))) : devise;
    if (dv.isEmpty()) dv = devise;
    const double montant = lecteurNombre::champ(s, "montant");
    // Only "depense" counts as an outflow; any other type, a new one included, is added to the
    // inflows.
    const bool sortie = s.value(QStringLiteral("type")).toString() == QLatin1String("depense");
    Row l{{QStringLiteral("type"), s.value(QStringLiteral("type"))},
          {QStringLiteral("libelle"), enTexte::valeur(s.value(QStringLiteral("libelle")))},
          {QStringLiteral("client"), enTexte::valeur(s.value(QStringLiteral("client")))},
          {QStringLiteral("date_operation"), s.value(QStringLiteral("date_operation"))}};
    for (const QString& c : devises) {
      l.insert(QStringLiteral("entree_") + c, c == dv && !sortie ? montant : 0.0);
      l.insert(QStringLiteral("sortie_") + c, c == dv && sortie ? montant : 0.0);
    }
    lignes.append(l);
  }
  return lignes;
}

// Sums each currency by itself, without conversion. Inflows of 100 and 40 with an outflow of 30
// give entree 140, sortie 30 and solde 110. If the opening line has been inserted in lignes, it
// counts as an inflow.
TotauxRapport RapportCaisseScreenState::_calculateTotals(const Rows& lignes, const QStringList& devises) {
  TotauxRapport t;
  for (const QString& c : devises) {
    TotauxCaisseDevise x;
    for (const Row& l : lignes) {
      x.entree += l.value(QStringLiteral("entree_") + c).toDouble();
      x.sortie += l.value(QStringLiteral("sortie_") + c).toDouble();
    }
    x.solde = x.entree - x.sortie;
    t.insert(c, x);
  }
  return t;
}

// Adds up from the first line to line i included. An i past the end gives the final balance, and a
// negative one gives 0.
double RapportCaisseScreenState::_calculateCurrentBalance(const Rows& lignes, int i, const QString& devise) {
  double solde = 0;
  for (int k = 0; k <= i && k < lignes.size(); ++k)
    solde += lignes[k].value(QStringLiteral("entree_") + devise).toDouble() -
             lignes[k].value(QStringLiteral("sortie_") + devise).toDouble();
  return solde;
}

// Gives for each line what _calculateCurrentBalance returns, but in a single pass instead of
// restarting from the top for each row. An inflow of 100, an outflow of 30 and an inflow of 20
// give 100, 70, 90.
QList<double> RapportCaisseScreenState::soldesCourants(const Rows& lignes, const QString& devise) {
  QList<double> r;
  r.reserve(lignes.size());
  double solde = 0;
  const QString e = QStringLiteral("entree_") + devise, s = QStringLiteral("sortie_") + devise;
  for (const Row& l : lignes) {
    solde += l.value(e).toDouble() - l.value(s).toDouble();
    r.append(solde);
  }
  return r;
}

// Puts the opening balances in the inflow columns of a new first line, so running balances start
// from them. A listed currency without a balance gets 0, and no line is added when there are no
// balances at all. Each call prepends another line, so it must run once per set of lines.
void RapportCaisseScreenState::insererSoldeInitial(Rows& lignes, const QStringList& devises,
                                                   const QMap<QString, double>& soldes) {
  if (soldes.isEmpty()) return;
  Row l{{QStringLiteral("type"), QStringLiteral("solde_initial")},
        {QStringLiteral("libelle"), QStringLiteral("SOLDE INITIAL")},
        {QStringLiteral("client"), QString()}};
  for (const QString& c : devises) {
    l.insert(QStringLiteral("entree_") + c, soldes.value(c, 0.0));
    l.insert(QStringLiteral("sortie_") + c, 0.0);
  }
  lignes.prepend(l);
}

// Name to display for the chosen user. "Tous" is answered before any lookup, and online the
// received value is returned as it is; offline the login table supplies the name, and an empty
// name gives way to the received value.
QString RapportCaisseScreenState::nomCaissier(const QString& utilisateur) const {
  if (utilisateur == QLatin1String("Tous")) return QStringLiteral("Tous les utilisateurs");
  if (enLigne()) return utilisateur;
  const Rows l = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT nom FROM login WHERE email = ? LIMIT 1"), {utilisateur});
  if (l.isEmpty()) return QStringLiteral("Tous les utilisateurs");
  const QString nom = enTexte::valeur(l.first().value(QStringLiteral("nom")));
  return nom.isEmpty() ? utilisateur : nom;
}
