#include "secteurs/restaurant/cloture_restaurant.h"

#include <QDebug>
#include <QJsonObject>

#include "caisse/points_panier.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/iu_util.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/receipt_handover.h"
#include "secteurs/restaurant/api_rired.h"
#include "secteurs/restaurant/tables_restaurant.h"

namespace clotureRestaurant {
namespace {
QString devise() { return preference::texte(QStringLiteral("devise"), QStringLiteral("FC")); }
bool dollars(double taux, const QString& devise) { return devise == QLatin1String("USD") && taux > 0; }
}  // namespace

MontantsCloture calculer(double recu, double totalTTC, double pointsPayes) {
  MontantsCloture m;
  m.recu = recu;
  m.points = pointsPayes;
  m.net = std::max(0.0, totalTTC - pointsPayes);
  m.credit = montants::centimes(m.recu) < montants::centimes(m.net) - 1;
  m.reste = m.credit ? std::max(0.0, m.net - m.recu) : 0;
  return m;
}

double recuEnFrancs(double montant, double montantFc, bool payerEnUSD, double taux,
                    const QString& deviseBureau) {
  if (payerEnUSD && taux > 0) return montant * taux + montantFc;
  return dollars(taux, deviseBureau) ? montant * taux : montant;
}

double versBureau(double francs, double taux, const QString& deviseBureau) {
  return dollars(taux, deviseBureau) ? francs / taux : francs;
}

double totalEnFrancs(const TotauxRestaurant& t, const QString& deviseBureau, double taux) {
  if (t.parDevise.isEmpty()) return dollars(taux, deviseBureau) ? t.ttc * taux : t.ttc;
  double total = 0;
  for (const auto& [devise, m] : t.parDevise)
    total += devise == QLatin1String("USD") && taux > 0 ? m.ttc * taux : m.ttc;
  return total;
}

NumerosCloture numeros(Executor& db, const QString& userId, const QDateTime& quand) {
  NumerosCloture n;
  QDateTime s = quand;
  // Two closings in one second would share an invoice: the next free second is taken.
  for (int i = 0; i < 3600; ++i) {
    n.facture = QStringLiteral("FS") + s.toString(formatsDate::kHorodatage);
    if (db.rawQuery(QStringLiteral("SELECT 1 FROM ventes WHERE facture = ? LIMIT 1"), {n.facture}).isEmpty())
      break;
    s = s.addSecs(1);
  }
  n.base = QStringLiteral("C") + userId + s.toString(formatsDate::kHorodatage) + queueIu();
  n.heure = quand.toString(formatsDate::kHeure);
  n.mois = quand.toString(formatsDate::kMois);
  n.annee = quand.toString(formatsDate::kAnnee);
  n.jour = quand.toString(formatsDate::kJourStocke);
  return n;
}

void ecrireLocal(Executor& t, const DemandeCloture& d, const NumerosCloture& n, const MontantsCloture& m) {
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString idSuc = preference::texte(QStringLiteral("idsuc"));
  const QString statut = m.credit ? QStringLiteral("5") : QStringLiteral("0");

  const auto compter = [&](const char* colonne, const QString& valeur) {
    return t
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM clients WHERE ") + QLatin1String(colonne) +
                      QStringLiteral(" = ? AND idm = ?"),
                  {valeur, idm})
        .first()
        .value(QStringLiteral("n"))
        .toInt();
  };
  const int parTel = compter("tel", d.telephone);
  const int parNom = compter("client", d.client);
  const Row compte{{"date_depot", n.jour},
                   {"montant", m.net},
                   {"montant_paye", m.recu},
                   {"montant_restant", m.reste},
                   {"status_commande", m.etatCommande()},
                   {"numero_ticket", n.facture},
                   {"date_retrait", n.jour},
                   {"description", QString()},
                   {"status", QStringLiteral("0")},
                   {"idm", idm},
                   {"id_suc", idSuc}};
  if (parNom > 0 || parTel > 0) {
    Row v = compte;
    v.insert(QStringLiteral("etat"), QStringLiteral("no"));
    const bool nom = parNom > 0;
    t.update(QStringLiteral("clients"), DatabaseService::filtrerColonnes(t, QStringLiteral("clients"), v),
             nom ? QStringLiteral("client = ? AND idm = ?") : QStringLiteral("tel = ? AND idm = ?"),
             {nom ? d.client : d.telephone, idm});
  } else {
    Row v = compte;
    v.insert(QStringLiteral("client"), d.client);
    v.insert(QStringLiteral("tel"), d.telephone);
    v.insert(QStringLiteral("email"), QStringLiteral("inconnu"));
    v.insert(QStringLiteral("adresse"), QStringLiteral("inconnu"));
    v.insert(QStringLiteral("iu"), n.base);
    t.insert(QStringLiteral("clients"), DatabaseService::filtrerColonnes(t, QStringLiteral("clients"), v),
             Conflit::Replace);
  }

  if (montants::centimes(m.points) > 0) {
    const Row points{{"produit", QStringLiteral("Remise")},
                     {"id_produit", QStringLiteral("R88SIR1")},
                     {"qte", 0},
                     {"pa", 0.0},
                     {"pv", 0.0},
                     {"mois", n.mois},
                     {"annee", n.annee},
                     {"id_categorie", QStringLiteral("IDC9040")},
                     {"facture", n.facture},
                     {"client", d.client},
                     {"date_operation", n.jour},
                     {"heure", n.heure},
                     {"remise", m.points},
                     {"tva", 0},
                     {"user", preference::texte(QStringLiteral("nom"))},
                     {"status", statut},
                     {"idm", idm},
                     {"id_suc", idSuc},
                     {"tot_pa", 0},
                     {"tot_pv", 0},
                     {"mode_paiement", d.modePaiement},
                     {"tel_client", QString()},
                     {"operation", QStringLiteral("Sortie")},
                     {"id_user", preference::texte(QStringLiteral("email"))},
                     {"iu", QStringLiteral("REM_") + n.base},
                     {"barcode", QStringLiteral("BC9030SQ")},
                     {"nature", QStringLiteral("Remise")},
                     {"devise", clotureRestaurant::devise()},
                     {"tableid", d.table},
                     {"etat", QStringLiteral("no")}};
    t.insert(QStringLiteral("ventes"), DatabaseService::filtrerColonnes(t, QStringLiteral("ventes"), points),
             Conflit::Replace);
  }

  t.rawUpdate(
      QStringLiteral("UPDATE ventes SET status = ?, mode_paiement = ?, client = ?, tel_client = ?, "
                     "facture = ?, heure = ?, etat = 'no' WHERE idm = ? AND id_suc = ? AND status = 3 AND "
                     "tableid = ?"),
      {statut, d.modePaiement, d.client, d.telephone, n.facture, n.heure, idm, idSuc, d.table});

  if (m.credit && montants::centimes(m.recu) > 0) {
    const Row paiement{
        {"client", d.client},
        {"facture", n.facture},
        {"mode_paiement", d.modePaiement},
        {"iduser", preference::texte(QStringLiteral("email"))},
        {"user", preference::texte(QStringLiteral("nom"))},
        {"idm", idm},
        {"id_suc", idSuc},
        {"montant", m.recu},
        {"etat", QStringLiteral("no")},
        {"status", QStringLiteral("0")},
        {"iu", QStringLiteral("JR") + QString::number(d.quand.toMSecsSinceEpoch() * 1000) + queueIu()},
        {"devise", clotureRestaurant::devise()},
        {"date_operation", n.jour}};
    t.insert(QStringLiteral("journaliers"),
             DatabaseService::filtrerColonnes(t, QStringLiteral("journaliers"), paiement), Conflit::Replace);
  }

  t.rawUpdate(
      QStringLiteral("UPDATE tbl SET serveur = 'no', etat = 'no' WHERE idm = ? AND id_suc = ? AND iu = ?"),
      {idm, idSuc, d.table});
}

void ecrireRemise(const DemandeCloture& d, const QString& facture, const QString& pointFacture) {
  ReceiptHandover h;
  h.facture = facture;
  h.client = d.client;
  h.telClient = d.telephone;
  h.serveur = d.serveur;
  h.tab = d.nomTable;
  h.modepai = d.modePaiement;
  h.pointFacture = pointFacture;
  h.soldePointsRestant = QStringLiteral("0");
  h.ecrire();
}

QCoro::Task<IssueCloture> cloturer(DemandeCloture d, EtatFideliteTable fidelite) {
  IssueCloture r;
  const QString userId = preference::texte(QStringLiteral("id"));
  const QString nom = preference::texte(QStringLiteral("nom"));
  auto& base = DatabaseService::instance();
  Executor* db = co_await base.database();
  const NumerosCloture n = numeros(*db, userId, d.quand);
  r.facture = n.facture;
  ecrireRemise(d, n.facture, QStringLiteral("0"));
  const MontantsCloture m = calculer(d.recu, d.totalTTC, fidelite.payeEnPoints ? fidelite.montantPoints : 0);
  const bool nomme = !d.client.trimmed().isEmpty();
  if (fidelite.active && nomme) {
    const auto points = co_await fideliteRestaurant::calculerPointsPanierTable(d.panier);
    if (points) {
      fidelite.pointsAGagner = points->points;
      if (points->roles) fidelite.roles = *points->roles;
    }
  }

  if (d.enLigne) {
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("valider_commande")},
                                  {QStringLiteral("tableid"), d.table},
                                  {QStringLiteral("facture"), n.facture},
                                  {QStringLiteral("client"), d.client},
                                  {QStringLiteral("phone"), d.telephone},
                                  {QStringLiteral("mode_paiement"), d.modePaiement},
                                  {QStringLiteral("heure"), n.heure},
                                  {QStringLiteral("today"), n.jour},
                                  {QStringLiteral("montant"), montants::formatSimple(m.recu)},
                                  {QStringLiteral("total"), montants::formatSimple(m.net)},
                                  {QStringLiteral("remise"), montants::formatSimple(m.points)},
                                  {QStringLiteral("devise"), clotureRestaurant::devise()},
                                  {QStringLiteral("user"), nom}};
    const auto rep = co_await apiRired::poster(champs);
    if (!rep) {
      r.connexion = true;
      r.message = tablesRestaurant::kConnexionImpossible;
      co_return r;
    }
    if (!apiRired::succes(rep)) {
      const QString texte = rep->value(QStringLiteral("message")).toString();
      r.message = texte.isEmpty() ? QStringLiteral("Erreur serveur") : texte;
      co_return r;
    }
  } else {
    try {
      base.transaction([&](Executor& t) { ecrireLocal(t, d, n, m); });
    } catch (const std::exception& e) {
      r.message = QStringLiteral("Erreur: ") + texteErreur(e);
      qWarning().noquote() << r.message;
      co_return r;
    }
  }
  r.clos = true;

  if (fidelite.active && nomme && fidelite.pointsAGagner > 0 && !fidelite.payeEnPoints) {
    r.credit = co_await fideliteRestaurant::insertionfidelite(fidelite, d.client, n.jour, n.facture, n.base,
                                                              nom, d.telephone, d.enLigne);
    ReceiptHandover::ecrirePoints(r.credit.pointFacture, std::nullopt, std::nullopt);
  }
  r.echecPaiementPoints = !(co_await fideliteRestaurant::_ecrirePaiementPointsRired(
      fidelite, d.client, n.jour, n.facture, n.base, d.telephone, d.totalTTC));
  co_return r;
}

}  // namespace clotureRestaurant
