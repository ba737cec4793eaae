#include "serveur_essai/endpoint_caisse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/conversion_devise.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/plafonds.h"
#include "core/serveur_client.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_clients.h"
#include "serveur_essai/endpoint_fidelite_caisse.h"
#include "serveur_essai/endpoint_plafonds.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {

const QStringList& colonnesVenteEssai() {
  static const QStringList c = {"iu",
                                "produit",
                                "qte",
                                "qte_vente",
                                "pv",
                                "tot_pv",
                                "tva",
                                "remise",
                                "devise",
                                "status",
                                "idm",
                                "id_suc",
                                "facture",
                                "tableid",
                                "client",
                                "tel_client",
                                "heure",
                                "mode_paiement",
                                "nature",
                                "barcode",
                                "num_bordereau",
                                "id_produit",
                                "user",
                                "recompense",
                                "iu_recompense",
                                "vendre_sans_stock",
                                "vente_stock_insuffisant",
                                "pa",
                                "tot_pa",
                                "numero_lot",
                                "date_expiration",
                                "unite_vente"};
  return c;
}

QJsonObject succesCaisse() { return QJsonObject{{"status", "success"}}; }

QJsonArray lignesJsonCaisse(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(QJsonObject::fromVariantMap(r));
  return a;
}

// Rows of a sale keyed by their `iu`: a second request with the same key replaces the first.
void inscrireVenteEssai(ConnexionSqlite& b, const QJsonObject& donnees) {
  QStringList cols;
  QVariantList vals;
  for (const QString& c : colonnesVenteEssai())
    if (donnees.contains(c)) {
      cols << c;
      vals << donnees.value(c).toVariant();
    }
  if (cols.isEmpty()) return;
  b.rawUpdate(QStringLiteral("INSERT OR REPLACE INTO caisse_ventes (") + cols.join(',') +
                  QStringLiteral(") VALUES (") + QStringList(cols.size(), "?").join(',') + ')',
              vals);
}

// A line that leaves the basket (written already paid, as the discount of a cash sale, or closed by the
// checkout) is a pushed sale row, under its own key: the normal devices receive it, the online history
// and the way back from all-online read it.
void publierVenteEssai(ConnexionSqlite& b, QJsonObject ligne) {
  const QString status = serveur::texte(ligne.value(QLatin1String("status")));
  if (status.isEmpty() || status == QLatin1String("3")) return;
  // The basket's columns it never filled are left to the devices' defaults.
  for (const QString& c : ligne.keys())
    if (ligne.value(c).isString() && ligne.value(c).toString().isEmpty()) ligne.remove(c);
  if (serveur::texte(ligne.value(QLatin1String("date_operation"))).isEmpty())
    ligne.insert(QStringLiteral("date_operation"), horloge::maintenant().toString(formatsDate::kJourStocke));
  lignes_poussees_essai::deposer(b, QStringLiteral("ventes"),
                                 serveur::texte(ligne.value(QLatin1String("idm"))),
                                 serveur::texte(ligne.value(QLatin1String("id_suc"))), ligne);
}

// A posted amount: absent is 0; a text that is no number refuses the call rather than stand as 0.
std::optional<double> montantPoste(const RequeteHttp& r, const char* nom) {
  const QString t = r.valeur(QString::fromLatin1(nom)).trimmed();
  if (t.isEmpty()) return 0.0;
  return lecteurNombre::valeur(t);
}

ReponseHttp montantIllisible(const char* nom) {
  return ReponseHttp::json(QJsonObject{
      {"status", "error"}, {"message", QStringLiteral("Montant illisible : %1").arg(QLatin1String(nom))}});
}

// The sale's customer is the register's row (clients_essai as the online routes read it), so that every
// device's next reception carries the debt a credit sale leaves: a new customer is a pushed row under the
// sale's key, a known one takes the sale's figures on top of what he held, as the device's checkout keeps
// them. A retry is the checkout's call under its key, answered once.
ReponseHttp clientDeLaVenteEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const auto v = [&](const char* nom) { return r.valeur(QString::fromLatin1(nom)); };
  const QString registre = QStringLiteral("clients_essai");
  const QString vivants = QStringLiteral("idm = ? AND client = ? AND status = '0'");
  const QVariantList args{v("idm"), v("client")};
  const Row tenu = b.rawQuery(QStringLiteral("SELECT id, montant, montant_paye, devise FROM \"%1\" WHERE %2 "
                                             "ORDER BY id LIMIT 1")
                                  .arg(lignes_poussees_essai::enLigne(b, registre), vivants),
                              args)
                       .value(0);
  const bool existait = !tenu.isEmpty();
  // A firm that sells to its registered clients only: the sale's other steps are not kept either.
  if (!existait && v("clients_pre") == QLatin1String("oui"))
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Le client n'existe pas"}});
  const QJsonObject fait{{"status", "success"}, {"existait", existait ? 1 : 0}};
  if (existait && v("si_absent_seulement") == QLatin1String("1")) return ReponseHttp::json(fait);
  QVariantMap commande;
  for (const char* c : {"date_depot", "status_commande", "numero_ticket", "date_retrait", "description"})
    commande.insert(QString::fromLatin1(c), v(c));
  if (!v("devise").isEmpty()) commande.insert(QStringLiteral("devise"), v("devise"));
  const std::optional<double> net = montantPoste(r, "montant_facture");
  const std::optional<double> paye = montantPoste(r, "montant_paye_facture");
  const std::optional<double> reste = montantPoste(r, "montant_restant");
  const std::optional<double> taux = montantPoste(r, "taux");
  for (const auto& [nom, lu] : {std::pair{"montant_facture", net}, std::pair{"montant_paye_facture", paye},
                                std::pair{"montant_restant", reste}, std::pair{"taux", taux}})
    if (!lu) return montantIllisible(nom);
  if (!existait) {
    // A sale paid in full leaves a new customer's record at nothing owed and nothing counted.
    const bool solde = v("regle_en_totalite") == QLatin1String("1");
    QVariantMap fiche = commande;
    fiche.insert({{QStringLiteral("iu"), v("iu")},
                  {QStringLiteral("client"), v("client")},
                  {QStringLiteral("tel"), v("tel")},
                  {QStringLiteral("email"), QStringLiteral("inconnu")},
                  {QStringLiteral("adresse"), QStringLiteral("inconnu")},
                  {QStringLiteral("status"), QStringLiteral("0")},
                  {QStringLiteral("montant"), solde ? 0.0 : *net},
                  {QStringLiteral("montant_paye"), solde ? 0.0 : *paye},
                  {QStringLiteral("montant_restant"), *reste}});
    lignes_poussees_essai::enregistrer(b, registre, v("idm"), v("id_suc"), fiche);
    return ReponseHttp::json(fait);
  }
  // What the record held is taken into the debt's currency before the sale is added to it.
  const QString deviseAvant = tenu.value(QStringLiteral("devise")).toString();
  const auto tenuEn = [&](const char* colonne) {
    const double x = lecteurNombre::valeur(tenu.value(QLatin1String(colonne))).value_or(0);
    return deviseAvant.isEmpty() || v("devise").isEmpty() || deviseAvant == v("devise")
               ? x
               : convertirVersDeviseTotal(deviseAvant, v("devise"), x, *taux);
  };
  const double montant = *net + tenuEn("montant");
  const double verse = *paye + tenuEn("montant_paye");
  commande.insert({{QStringLiteral("montant"), montant},
                   {QStringLiteral("montant_paye"), verse},
                   {QStringLiteral("montant_restant"), montant - verse}});
  lignes_poussees_essai::changerEnLigne(b, registre, vivants, args, commande);
  return ReponseHttp::json(fait);
}

// What a credit sale received is a pushed day-book row under the sale's key, judged on the invoice's debt
// as the push judges a repayment, so that both modes read it and count it against what is owed.
ReponseHttp versementDeLaVenteEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const auto v = [&](const char* nom) { return r.valeur(QString::fromLatin1(nom)); };
  const std::optional<double> montant = montantPoste(r, "montant");
  if (!montant) return montantIllisible("montant");
  QVariantMap ligne{{QStringLiteral("status"), QStringLiteral("0")}, {QStringLiteral("montant"), *montant}};
  for (const char* c :
       {"iu", "facture", "client", "devise", "mode_paiement", "date_operation", "user", "iduser"})
    if (r.aChamp(QString::fromLatin1(c))) ligne.insert(QString::fromLatin1(c), v(c));
  const QString idm = v("idm");
  const QString idSuc = r.aChamp(QStringLiteral("id_suc")) ? v("id_suc") : v("idsuc");
  if (auto non = plafonds_essai::ecrireJugees(
          b, QStringLiteral("journaliers"), idm, {ligne}, [&](const QVariantMap& l) {
            lignes_poussees_essai::enregistrer(b, QStringLiteral("journaliers_essai"), idm, idSuc, l);
          }))
    return *non;
  return ReponseHttp::json(succesCaisse());
}

}  // namespace

QString fermerLignesCaisseEssai(ConnexionSqlite& b, const QString& idm, const QString& poste,
                                const QString& utilisateur, const QString& ou, const QVariantList& args,
                                const QString& statut, const std::function<void()>& ecrire) {
  QList<QJsonObject> vendues;
  for (const Row& l : b.rawQuery(QStringLiteral("SELECT * FROM caisse_ventes WHERE ") + ou, args)) {
    QJsonObject o = QJsonObject::fromVariantMap(l);
    o.insert(QStringLiteral("status"), statut);
    vendues << o;
  }
  // The basket's goods drawn on the firm's stock first, as a device's checkout draws them: the last
  // units sold elsewhere are refused here, and nothing of the sale is written.
  const plafonds::Plafond& stock = *plafonds::parNom(QString::fromLatin1(plafonds::kStockProduit));
  QString refus;
  b.commencer();
  try {
    refus = plafonds_essai::tirerEnLigne(b, idm, plafonds::demandes(stock, vendues), poste, utilisateur);
    refus.isEmpty() ? b.valider() : b.annuler();
  } catch (...) {
    b.annuler();
    throw;
  }
  if (!refus.isEmpty()) return refus;
  dansTransaction(b, [&] {
    ecrire();
    for (const QJsonObject& l : std::as_const(vendues)) {
      const QVariantList cle{l.value(QStringLiteral("iu")).toVariant(), idm};
      for (const Row& fermee :
           b.rawQuery(QStringLiteral("SELECT * FROM caisse_ventes WHERE iu = ? AND idm = ?"), cle))
        publierVenteEssai(b, QJsonObject::fromVariantMap(fermee));
      // A closed line is the pushed row alone: a copy left here would be a second store of it.
      b.rawUpdate(QStringLiteral("DELETE FROM caisse_ventes WHERE iu = ? AND idm = ? AND status <> '3'"),
                  cle);
    }
  });
  return {};
}

namespace {

ReponseHttp caisseAppercu(ServeurEssai& s, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const auto v = [&](const char* nom) { return r.valeur(QString::fromLatin1(nom)); };
  return s.avecBase([&](ConnexionSqlite& b) -> ReponseHttp {
    if (action == QLatin1String("get_ventes"))
      return ReponseHttp::json(lignesJsonCaisse(b.rawQuery(
          QStringLiteral("SELECT * FROM caisse_ventes WHERE status = '3' AND idm = ? AND id_suc = ? AND "
                         "facture = ? ORDER BY rowid"),
          {v("idm"), v("idsuc"), v("facture")})));
    if (action == QLatin1String("get_ventes_table"))
      return ReponseHttp::json(lignesJsonCaisse(b.rawQuery(
          QStringLiteral("SELECT * FROM caisse_ventes WHERE status = '3' AND idm = ? AND id_suc = ? AND "
                         "tableid = ? ORDER BY rowid"),
          {v("idm"), v("idsuc"), v("tableid")})));
    if (action == QLatin1String("get_totals_by_devise")) {
      QString sql = QStringLiteral(
          "SELECT devise, SUM(tot_pv + tva - remise) AS total FROM caisse_ventes WHERE status = '3' AND "
          "idm = ? AND id_suc = ?");
      QVariantList args{v("idm"), v("idsuc")};
      if (r.aChamp(QStringLiteral("facture"))) {
        sql += QStringLiteral(" AND facture = ?");
        args << v("facture");
      }
      QJsonObject totaux;
      for (const Row& t : b.rawQuery(sql + QStringLiteral(" GROUP BY devise"), args))
        totaux.insert(t.value("devise").toString(), t.value("total").toDouble());
      return ReponseHttp::json(QJsonObject{{"totals", totaux}});
    }
    if (action == QLatin1String("get_count_factures")) {
      // Every device's invoices of the branch, as a device counts the ones it holds and received.
      const Rows n = b.rawQuery(
          QStringLiteral("SELECT COUNT(DISTINCT facture) AS n FROM \"%1\" WHERE idm = ?1 AND id_suc = ?2 AND "
                         "CAST(status AS TEXT) != '3'")
              .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("ventes_essai"))),
          {v("idm"), v("idsuc")});
      return ReponseHttp::json(QJsonObject{{"count", n.first().value("n").toInt()}});
    }
    if (action == QLatin1String("get_clients_by_name")) {
      return ReponseHttp::json(lignesJsonCaisse(clientsTrouvesEssai(b, QString(), v("idm"), v("query"))));
    }
    if (action == QLatin1String("add_vente")) {
      const QJsonObject donnees = QJsonDocument::fromJson(v("data").toUtf8()).object();
      // A line that gives a reward is checked and kept with the reward in one transaction.
      QString refus;
      dansTransaction(b, [&] {
        refus = une_fois_essai::tenirEnLigne(b, QStringLiteral("ventes"), donnees.value("idm").toString(),
                                             donnees, v("poste"), {});
        if (!refus.isEmpty()) return;
        // Only a basket line stays here; a line written paid is the pushed row alone.
        if (serveur::texte(donnees.value(QLatin1String("status"))) == QLatin1String("3") &&
            !lignes_poussees_essai::poussee(b, QStringLiteral("ventes"), donnees.value("idm").toString(),
                                            donnees.value("iu").toString()))
          inscrireVenteEssai(b, donnees);
        publierVenteEssai(b, donnees);
      });
      if (!refus.isEmpty())
        return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", refus}, {"deja_fait", true}});
      return ReponseHttp::json(succesCaisse());
    }
    if (action == QLatin1String("delete_ventes_by_status")) {
      b.rawUpdate(
          QStringLiteral("DELETE FROM caisse_ventes WHERE status = '3' AND idm = ? AND id_suc = ? AND "
                         "facture = ?"),
          {v("idm"), v("idsuc"), v("facture")});
      return ReponseHttp::json(succesCaisse());
    }
    if (action == QLatin1String("update_vente_status")) {
      const bool parTable = r.aChamp(QStringLiteral("tableid"));
      const QString proprietaire = parTable ? QStringLiteral("tableid = ?") : QStringLiteral("facture = ?");
      const QVariant cle = parTable ? v("tableid") : v("facture_owner");
      // The sale is booked in the currency the money came in: the basket's other lines of USD and FC
      // take it, all their amounts with them, as the device does on its own base, in the same step as
      // their new status.
      const QString refusStock = fermerLignesCaisseEssai(
          b, v("idm"), v("poste"), v("user"),
          QStringLiteral("status = ? AND idm = ? AND id_suc = ? AND ") + proprietaire,
          {v("old_status"), v("idm"), v("idsuc"), cle}, v("status"), [&] {
            const QString devise = v("devise_reglement");
            const double taux = v("taux").toDouble();
            if ((devise == QLatin1String("USD") || devise == QLatin1String("FC")) && taux > 0) {
              const QString autre =
                  devise == QLatin1String("USD") ? QStringLiteral("FC") : QStringLiteral("USD");
              b.rawUpdate(QStringLiteral(
                              "UPDATE caisse_ventes SET pv = pv * ?1, tot_pv = tot_pv * ?1, tva = tva * ?1, "
                              "remise = remise * ?1, devise = ?2 WHERE devise = ?3 AND status = ?4 AND "
                              "idm = ?5 AND id_suc = ?6 AND ") +
                              (parTable ? QStringLiteral("tableid = ?7") : QStringLiteral("facture = ?7")),
                          {devise == QLatin1String("USD") ? 1 / taux : taux, devise, autre, v("old_status"),
                           v("idm"), v("idsuc"), cle});
            }
            QString sql = QStringLiteral(
                "UPDATE caisse_ventes SET status = ?, mode_paiement = ?, client = ?, tel_client = ?, "
                "facture = ?");
            QVariantList args{v("status"), v("mode_paiement"), v("client"), v("tel_client"), v("facture")};
            if (r.aChamp(QStringLiteral("heure"))) {
              sql += QStringLiteral(", heure = ?");
              args << v("heure");
            }
            sql += QStringLiteral(" WHERE status = ? AND idm = ? AND id_suc = ? AND ") + proprietaire;
            args << v("old_status") << v("idm") << v("idsuc") << cle;
            b.rawUpdate(sql, args);
          });
      if (!refusStock.isEmpty())
        return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", refusStock}});
      return ReponseHttp::json(succesCaisse());
    }
    if (action == QLatin1String("upsert_client_vente")) return clientDeLaVenteEssai(b, r);
    if (action == QLatin1String("insert_journalier")) return versementDeLaVenteEssai(b, r);
    if (action == QLatin1String("insert_patient")) {
      // The patient record is a pushed row of the device table, under its key: the hospital's devices
      // receive it, and the same record posted again stays one row.
      QJsonObject fiche;
      for (const auto& [nom, valeur] : r.champs)
        if (nom != QLatin1String("action") && nom != QLatin1String("poste"))
          fiche.insert(nom, lignes_poussees_essai::valeurPousseeDe(QStringLiteral("patients"), nom, valeur));
      if (const QString refus = auto_sync_essai::refusCle(v("iu")); !refus.isEmpty())
        return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", refus}});
      lignes_poussees_essai::deposer(b, QStringLiteral("patients"), v("idm"), v("id_suc"), fiche);
      return ReponseHttp::json(succesCaisse());
    }
    if (action == QLatin1String("update_tbl_serveur")) {
      // The table's row the devices push: its waiter leaves at every device's next reception.
      lignes_poussees_essai::changerEnLigne(
          b, QStringLiteral("restaurant_tables"), QStringLiteral("idm = ? AND id_suc = ? AND iu = ?"),
          {v("idm"), v("idsuc"), v("iu")}, {{QStringLiteral("serveur"), v("serveur")}});
      return ReponseHttp::json(succesCaisse());
    }
    if (action == QLatin1String("poser_bordereau")) {
      // The closed lines are pushed rows: every device's next reception carries the number.
      lignes_poussees_essai::changerEnLigne(
          b, QStringLiteral("ventes_essai"), QStringLiteral("idm = ? AND id_suc = ? AND facture = ?"),
          {v("idm"), v("idsuc"), v("facture")}, {{QStringLiteral("num_bordereau"), v("num_bordereau")}});
      return ReponseHttp::json(succesCaisse());
    }
    if (auto fid = appercuFideliteEssai(b, action, r)) return *fid;
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Action inconnue."}});
  });
}

// The payment request of the mobile-money gateway. The transaction it opens is answered by the
// status endpoint of the session group, with the outcome set by scenarioPaiementSms; nothing is
// credited for it.
ReponseHttp caissePaiementMobile(ServeurEssai& s, const RequeteHttp& r) {
  const QJsonObject corps = QJsonDocument::fromJson(r.corps).object();
  return s.avecBase([&](ConnexionSqlite& b) {
    const auto reglage = [&](const QString& cle, const QString& defaut) {
      const Rows t = b.rawQuery(QStringLiteral("SELECT valeur FROM session_reglages WHERE cle = ?"), {cle});
      return t.isEmpty() ? defaut : t.first().value("valeur").toString();
    };
    const QString issue = reglage(QStringLiteral("issue"), QStringLiteral("accepte"));
    if (issue == QLatin1String("demande_refusee"))
      return ReponseHttp::json(QJsonObject{{"ResponseStatus", "Failed"},
                                           {"ResponseError", "Numéro Mobile Money non pris en charge."}});
    if (corps.value("Telephone").toString().size() < 4 || corps.value("Amount").toDouble() <= 0)
      return ReponseHttp::json(
          QJsonObject{{"ResponseStatus", "Failed"}, {"ResponseError", "Demande incomplète."}});
    const Rows n = b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM session_paiements"));
    const QString id = QStringLiteral("MM%1").arg(n.first().value("n").toInt() + 5001);
    b.rawUpdate(
        QStringLiteral("INSERT INTO session_paiements (transaction_id, idm, telephone, issue, attentes, "
                       "credite) VALUES (?, ?, ?, ?, ?, 1)"),
        {id, corps.value("idm").toString(), corps.value("Telephone").toString(), issue,
         reglage(QStringLiteral("attentes"), QStringLiteral("1")).toInt()});
    inscrireTransactionMobileEssai(b, corps, id);
    return ReponseHttp::json(QJsonObject{{"ResponseStatus", "Success"}, {"TransactionID", id}});
  });
}

}  // namespace

void enregistrerCaisse(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS caisse_ventes (iu TEXT UNIQUE, ") + [] {
      QStringList c;
      for (const QString& n : colonnesVenteEssai())
        if (n != QLatin1String("iu")) c << n + QStringLiteral(" DEFAULT ''");
      return c.join(',');
    }() + ')');
    QStringList presentes;
    for (const Row& c : b.rawQuery(QStringLiteral("PRAGMA table_info(caisse_ventes)")))
      presentes << c.value(QStringLiteral("name")).toString();
    for (const QString& n : colonnesVenteEssai())
      if (!presentes.contains(n))
        b.execute(QStringLiteral("ALTER TABLE caisse_ventes ADD COLUMN %1 DEFAULT ''").arg(n));
    // An older file's names for the customer search, which reads the register alone now.
    b.execute(QStringLiteral("DROP TABLE IF EXISTS caisse_clients"));
  });
  ServeurEssai* s = &serveur;
  serveur.endpoint(QStringLiteral("/meruva/mob/api_appercu_ventes.php"),
                   [s](const RequeteHttp& r) { return caisseAppercu(*s, r); });
  serveur.endpoint(QStringLiteral("/prelk/mob/process_payment_brivexpos.php"),
                   [s](const RequeteHttp& r) { return caissePaiementMobile(*s, r); });
}

void ajouterLigneCaisseEssai(ServeurEssai& serveur, const QVariantMap& ligne) {
  serveur.avecBase([&](ConnexionSqlite& b) { inscrireVenteEssai(b, QJsonObject::fromVariantMap(ligne)); });
}
