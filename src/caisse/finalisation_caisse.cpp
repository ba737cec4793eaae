#include "caisse/finalisation_caisse.h"

#include <QDebug>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "caisse/finalisation_commune.h"
#include "caisse/panier_caisse.h"
#include "core/database_service.h"
#include "core/formats_date.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/sector_terms.h"
#include "stock/stock_service.h"

namespace finalisationCaisse {
namespace {

QString ouNo(const QString& v) { return v.isEmpty() ? QStringLiteral("no") : v; }

int compter(Executor& t, const char* colonne, const QString& valeur) {
  const QString sql = QLatin1String(colonne) == QLatin1String("tel")
                          ? QStringLiteral("SELECT COUNT(*) AS n FROM clients WHERE status=0 AND  tel = ?")
                          : QStringLiteral("SELECT COUNT(*) AS n FROM clients WHERE status=0 AND client = ?");
  const Rows r = t.rawQuery(sql, {valeur});
  return r.isEmpty() ? 0 : int(lecteurNombre::champ(r.first(), "n"));
}

// One till sale as its steps write it, all inside the sale's one transaction.
struct VenteCaisse {
  Executor& t;
  const PreferencesCaisse& p;
  const SaisieCaisse& s;
  const MontantsCaisse& m;
  const QDateTime& quand;
  const QString& facture;
  const QString& cle;
  QString jour = quand.date().toString(formatsDate::kJourStocke);
  QString heure = quand.toString(formatsDate::kHeure);

  void inserer(const QString& table, const Row& valeurs) {
    t.insert(table, DatabaseService::filtrerColonnes(t, table, valeurs));
  }
};

void ecrireRemise(VenteCaisse& v) {
  v.inserer(QStringLiteral("ventes"), {{"produit", QStringLiteral("Remise")},
                                       {"id_produit", QStringLiteral("R88SIR1")},
                                       {"qte", 0},
                                       {"pa", 0},
                                       {"pv", 0},
                                       {"mois", v.quand.toString(formatsDate::kMois)},
                                       {"annee", v.quand.toString(formatsDate::kAnnee)},
                                       {"id_categorie", QStringLiteral("IDC9040")},
                                       {"facture", v.facture},
                                       {"client", v.s.client},
                                       {"date_operation", v.jour},
                                       {"remise", v.m.remise},
                                       {"tva", 0},
                                       {"tot_pa", 0},
                                       {"tot_pv", 0},
                                       {"user", v.p.nom},
                                       {"id_user", v.p.email},
                                       {"status", v.m.credit ? 5 : 0},
                                       {"idm", v.p.idm},
                                       {"id_suc", v.p.idSuc},
                                       {"mode_paiement", QStringLiteral("Cash")},
                                       {"tel_client", v.s.telephone},
                                       {"operation", QStringLiteral("Sortie")},
                                       {"devise", v.m.devise},
                                       {"iu", v.cle},
                                       {"heure", v.heure},
                                       {"barcode", QStringLiteral("BC9030SQ")},
                                       {"nature", QStringLiteral("Remise")},
                                       {"etat", QStringLiteral("no")}});
}

// The basket's products leave the stock as the consultation's consumption and the basket is dropped;
// gives the names of what it held.
QStringList consommerPanier(VenteCaisse& v) {
  const QString ventesT = QStringLiteral("ventes");
  const auto& p = v.p;
  const Rows panier =
      v.t.query(ventesT, {.where = QStringLiteral("facture = ? AND status = ? AND idm = ? AND id_suc = ?"),
                          .whereArgs = {p.id, 3, p.idm, p.idSuc}});
  QStringList produits;
  QStringList barcodes;
  const QString debut = QString::number(v.quand.toMSecsSinceEpoch());
  for (const Row& l : panier) {
    produits << l.value(QStringLiteral("produit")).toString();
    const QString bc = StockService::bcStr(l.value(QStringLiteral("barcode")));
    const double qte = lecteurNombre::champ(l, "qte");
    if (l.value(QStringLiteral("nature")).toString() != QLatin1String("Produit") || bc.isEmpty() || qte <= 0)
      continue;
    StockService::ensureReportInitial(v.t, bc, p.idSuc, p.idm);
    const QString cleConso = QStringLiteral("CONS_") + debut + QLatin1Char('_') + bc;
    v.inserer(QStringLiteral("entre_sorties"),
              {{"produit", l.value(QStringLiteral("produit"))},
               {"pa", lecteurNombre::champ(l, "pa")},
               {"pv", lecteurNombre::champ(l, "pv")},
               {"qte", qte},
               {"status", "0"},
               {"barcode", bc},
               {"date_operation", v.jour},
               {"num", cleConso},
               {"iu", cleConso},
               {"id_produit", l.value(QStringLiteral("id_produit"))},
               {"user", ouNo(p.nom)},
               {"id_user", ouNo(p.nom)},
               {"operation", "Sortie"},
               {"idm", p.idm},
               {"id_suc", p.idSuc},
               {"motif", QStringLiteral("Consommation consultation (caisse)")},
               {"numero_facture", QString()},
               {"devise", l.value(QStringLiteral("devise"))},
               {"etat", "no"}});
    if (!barcodes.contains(bc)) barcodes << bc;
  }
  v.t.deleteRows(ventesT, QStringLiteral("facture = ? AND status = ? AND idm = ? AND id_suc = ?"),
                 {p.id, 3, p.idm, p.idSuc});
  for (const QString& bc : barcodes) StockService::recomputeProduit(v.t, bc, p.idSuc, p.idm);
  return produits;
}

void ecrirePatient(VenteCaisse& v, const QString& idConsultation, const QString& idPatient) {
  const QString vide = QStringLiteral(" ");
  v.inserer(QStringLiteral("patients"), {{"nom", v.s.client},
                                         {"prenom", vide},
                                         {"date_naissance", QString()},
                                         {"genre", vide},
                                         {"idm", v.p.idm},
                                         {"id_suc", v.p.idSuc},
                                         {"adresse", QString()},
                                         {"telephone", v.s.telephone},
                                         {"email", vide},
                                         {"groupe_sanguin", vide},
                                         {"historique", QString()},
                                         {"total_facture", v.m.total},
                                         {"total_paye", v.m.saisi},
                                         {"total_paye_hospit", 0},
                                         {"total_hospit", 0},
                                         {"code_chambre", QStringLiteral("no")},
                                         {"code_lit", QStringLiteral("no")},
                                         {"nbre_jours", QStringLiteral("0")},
                                         {"type", QStringLiteral("Ambulatoire")},
                                         {"derniere_consultation", idConsultation},
                                         {"iu_hospital", QStringLiteral("no")},
                                         {"iu", idPatient},
                                         {"status", 0},
                                         {"etat", "no"}});
}

// A medical sector's basket becomes one consultation line, and the client a patient record.
void ecrireConsultation(VenteCaisse& v, const QString& idConsultation, const QString& idPatient) {
  const QStringList produits = consommerPanier(v);
  const QString cleConsultation = v.quand.toString(formatsDate::kHorodatage) + queueIu();
  v.inserer(QStringLiteral("ventes"), {{"produit", produits.join(QLatin1Char(','))},
                                       {"id_produit", idConsultation},
                                       {"qte", 1},
                                       {"pa", 0},
                                       {"remise", 0},
                                       {"tva", 0},
                                       {"tot_pa", 0},
                                       {"pv", v.m.saisi},
                                       {"tot_pv", v.m.saisi},
                                       {"mois", v.quand.toString(formatsDate::kMois)},
                                       {"annee", v.quand.toString(formatsDate::kAnnee)},
                                       {"id_categorie", "CONSULTATION"},
                                       {"nature", "CONSULTATION"},
                                       {"date_operation", v.jour},
                                       {"user", ouNo(v.p.nom)},
                                       {"id_user", ouNo(v.p.email)},
                                       {"status", 0},
                                       {"idm", v.p.idm},
                                       {"id_suc", v.p.idSuc},
                                       {"mode_paiement", v.s.modePaiement},
                                       {"client", v.s.client},
                                       {"tel_client", v.s.telephone},
                                       {"facture", v.facture},
                                       {"heure", v.heure},
                                       {"operation", "Sortie"},
                                       {"iu", cleConsultation},
                                       {"barcode", cleConsultation},
                                       {"devise", v.p.devise},
                                       {"etat", "no"}});
  ecrirePatient(v, idConsultation, idPatient);
}

// The client's record learns the sale: the one found by name, else by phone, else a new one.
void tenirCompteClient(VenteCaisse& v, int parNom, int parTel) {
  const auto& p = v.p;
  const auto& s = v.s;
  const auto& m = v.m;
  const QString clients = QStringLiteral("clients");
  const bool listeT = secteursTill::listeT(p.secteur);
  const Row commun{{"date_depot", v.jour},
                   {"status_commande", listeT ? QStringLiteral("encours") : QStringLiteral("clos")},
                   {"numero_ticket", v.facture},
                   {"date_retrait", listeT ? QString() : v.jour},
                   {"description", QString()},
                   {"idm", p.idm},
                   {"status", 0},
                   {"id_suc", p.idSuc},
                   {"etat", "no"}};
  const char* colonne = parNom > 0 ? "client" : parTel > 0 ? "tel" : nullptr;
  if (!colonne) {
    const bool solde = m.saisi == m.total;
    Row nouveau = commun;
    nouveau.insert(QStringLiteral("client"), s.client);
    nouveau.insert(QStringLiteral("tel"), s.telephone);
    nouveau.insert(QStringLiteral("email"), QStringLiteral("inconnu"));
    nouveau.insert(QStringLiteral("adresse"), QStringLiteral("inconnu"));
    nouveau.insert(QStringLiteral("montant"), solde ? 0 : m.total);
    nouveau.insert(QStringLiteral("montant_paye"), solde ? 0 : std::min(m.saisi, m.net));
    nouveau.insert(QStringLiteral("montant_restant"), m.reste);
    nouveau.insert(QStringLiteral("iu"), v.cle);
    v.inserer(clients, nouveau);
    qInfo().noquote() << QStringLiteral("Client enregistré avec succès.");
    return;
  }
  const QString valeur = parNom > 0 ? s.client : s.telephone;
  const QString ou = QLatin1String(colonne) + QStringLiteral(" = ? AND status = 0");
  const Rows r0 = v.t.query(clients, {.where = ou, .whereArgs = {valeur}, .limit = 1});
  if (!r0.isEmpty()) {
    // The sale's net total and what was received: a discounted sale paid in full adds no debt.
    const double montant = lecteurNombre::champ(r0.first(), "montant") + m.net;
    const double paye = lecteurNombre::champ(r0.first(), "montant_paye") + m.encaisse;
    Row maj = commun;
    maj.insert(QStringLiteral("montant"), montant);
    maj.insert(QStringLiteral("montant_paye"), paye);
    maj.insert(QStringLiteral("montant_restant"), montant - paye);
    v.t.update(clients, DatabaseService::filtrerColonnes(v.t, clients, maj), ou, {valeur});
  }
  qInfo().noquote() << (parNom > 0 ? QStringLiteral("Ce nom de client est déjà enregistré.")
                                   : QStringLiteral("Ce numéro de téléphone est déjà enregistré."));
}

// The basket's lines become the invoice's: paid, or left on credit with the day-book line of what was
// received.
void cloreVente(VenteCaisse& v) {
  const auto& p = v.p;
  const auto& s = v.s;
  if (v.m.credit) {
    v.t.rawUpdate(
        QStringLiteral(
            "UPDATE ventes SET status = 5, mode_paiement=?, client = ?, tel_client = ?, facture = ?, "
            "etat = 'no' WHERE idm=? AND id_suc=? AND status = ? AND facture = ?"),
        {s.modePaiement, s.client, s.telephone, v.facture, p.idm, p.idSuc, 3, p.id});
    v.inserer(QStringLiteral("journaliers"), {{"client", s.client},
                                              {"date_operation", v.jour},
                                              {"montant", v.m.recu},
                                              {"facture", v.facture},
                                              {"status", "0"},
                                              {"iu", v.cle},
                                              {"idm", p.idm},
                                              {"id_suc", p.idSuc},
                                              {"devise", v.m.devise},
                                              {"etat", "no"}});
  } else {
    v.t.rawUpdate(
        QStringLiteral(
            "UPDATE ventes SET status = 0, mode_paiement=?, client = ?, tel_client = ?, facture = ? , "
            "heure = ? , etat = 'no' WHERE idm=? AND id_suc=? AND status = ? AND facture = ?"),
        {s.modePaiement, s.client, s.telephone, v.facture, v.heure, p.idm, p.idSuc, 3, p.id});
  }
}

}  // namespace
}  // namespace finalisationCaisse

namespace secteursTill {
bool listeT(const QString& s) { return clientele(s) || medical(s); }
bool medical(const QString& s) { return secteursMedicaux().contains(s); }
bool clientele(const QString& s) { return secteursClientele().contains(s); }
}  // namespace secteursTill

PreferencesCaisse PreferencesCaisse::depuisStore() {
  const auto& s = PreferencesStore::instance();
  PreferencesCaisse p;
  p.idm = s.texte(QStringLiteral("idm"));
  p.idSuc = s.texte(QStringLiteral("idsuc"));
  p.secteurBrut = s.texte(QStringLiteral("secteur"));
  p.secteur = p.secteurBrut.trimmed().toUpper();
  p.id = s.texte(QStringLiteral("id"));
  p.nom = s.texte(QStringLiteral("nom"));
  p.email = s.texte(QStringLiteral("email"));
  p.clientsPre = s.texte(QStringLiteral("clients_pre"));
  p.devise = s.texte(QStringLiteral("devise"));
  return p;
}

namespace finalisationCaisse {

MontantsCaisse montants(double totalTTC, const SaisieCaisse& s, const ReglagesCaisse& r,
                        const QString& secteur) {
  MontantsCaisse m;
  m.devise = r.deviseTotaux();
  m.total = totalTTC;
  m.remise = finalisations::montantSaisi(s.remise, QStringLiteral("Remise"));
  m.net = m.total - m.remise;
  m.saisi = finalisations::montantSaisi(s.montant, QStringLiteral("Montant reçu"));
  // As the change computation reads the same fields.
  const double fc = s.payerEnUSD && r.dollars()
                        ? finalisations::montantSaisi(s.montantFc, QStringLiteral("Montant reçu FC"))
                        : 0;
  m.recu = caissePanier::recuEnDeviseTotaux(m.saisi, fc, s.payerEnUSD, r);
  m.encaisse = std::min(m.recu, m.net);
  m.sousPaye = ::montants::centimes(m.recu) < ::montants::centimes(m.net);
  m.credit = m.sousPaye && secteurVendACredit(secteur);
  m.reste = m.sousPaye && secteursTill::listeT(secteur) ? m.net - m.recu : 0;
  return m;
}

QString refusCredit(const MontantsCaisse& m, const SaisieCaisse& s) {
  if (m.credit && s.client.trimmed().isEmpty()) return QStringLiteral("Le nom du client est obligatoire.");
  return {};
}

QString numeroFacture(Executor& db, const QString& idm, const QString& idSuc, const QDateTime& quand) {
  static QString dernier;
  const QString base = QStringLiteral("FS") + quand.toString(formatsDate::kHorodatage);
  QString n = base;
  for (int i = 2;; ++i) {
    const Rows pris = db.rawQuery(
        QStringLiteral("SELECT 1 FROM ventes WHERE facture = ? AND idm = ? AND id_suc = ? LIMIT 1"),
        {n, idm, idSuc});
    if (pris.isEmpty() && n != dernier) break;
    n = base + QLatin1Char('-') + QString::number(i);
  }
  dernier = n;
  return n;
}

QString cleVente(const QString& id, const QDateTime& quand) {
  return QStringLiteral("C") + id + quand.toString(formatsDate::kHorodatage) + queueIu();
}

ChampsFormulaire champsValiderVente(const PreferencesCaisse& p, const SaisieCaisse& s, const QString& facture,
                                    const QString& cle) {
  return {{QStringLiteral("action"), QStringLiteral("valider_vente")},
          {QStringLiteral("idm"), p.idm},
          {QStringLiteral("id_suc"), p.idSuc},
          {QStringLiteral("facture"), facture},
          {QStringLiteral("panier"), p.id},
          {QStringLiteral("client"), s.client},
          {QStringLiteral("tel_client"), s.telephone},
          {QStringLiteral("mode_paiement"), s.modePaiement},
          {QStringLiteral("montant_recu"), s.montant},
          {QStringLiteral("remise"), s.remise},
          {QStringLiteral("devise"), p.devise},
          {QStringLiteral("secteur"), p.secteurBrut},
          {QStringLiteral("nom"), p.nom},
          {QStringLiteral("email"), p.email},
          {QStringLiteral("iu"), cle}};
}

ResultatCaisse enregistrerLocal(DatabaseService& db, const ReglagesCaisse& r, const PreferencesCaisse& p,
                                double totalTTC, const SaisieCaisse& s, const QDateTime& quand) {
  const MontantsCaisse m = montants(totalTTC, s, r, p.secteur);
  const QString horodatage = quand.toString(formatsDate::kHorodatage);
  const QString cle = cleVente(p.id, quand);
  const QString idPatient = QStringLiteral("PMRV") + p.id + horodatage + queueIu();
  const QString idConsultation = QStringLiteral("IUhOP") + p.id + horodatage;
  const bool clientele = secteursTill::clientele(p.secteur);
  const bool medical = secteursTill::medical(p.secteur);

  ResultatCaisse res;
  if (const QString refus = refusCredit(m, s); !refus.isEmpty()) {
    res.refus = refus;
    return res;
  }
  const bool enregistre = db.transaction([&](Executor& t) {
    res.facture = numeroFacture(t, p.idm, p.idSuc, quand);
    VenteCaisse v{t, p, s, m, quand, res.facture, cle};
    const int parNom = clientele ? compter(t, "client", s.client) : 0;
    const int parTel = clientele ? compter(t, "tel", s.telephone) : 0;
    // Checked before any write, so that a refused client leaves the basket and the books as they were.
    if (clientele && p.clientsPre == QLatin1String("oui") && parNom == 0) {
      res.refus = QStringLiteral("Le client n'existe pas");
      return false;
    }

    // The sale is counted in the currency it is paid in, its lines with it.
    if (!medical)
      panierCaisse::ramenerLignesALaDevise(
          t, p.idm, p.idSuc, false, p.id, r.deviseTotaux(),
          r.totauxEnFc() ? r.tauxUSD : lecteurNombre::lire(r.taux).value_or(0));
    if (m.remise > 0) ecrireRemise(v);
    if (medical) {
      ecrireConsultation(v, idConsultation, idPatient);
      res.iup = idPatient;
    } else if (clientele) {
      tenirCompteClient(v, parNom, parTel);
    }
    cloreVente(v);
    return true;
  });
  if (!enregistre) return res;

  res.enregistre = true;
  res.cleVente = cle;
  finalisations::remettreRecu(res.facture, s.client, s.telephone, s.modePaiement, res.iup);
  return res;
}

}  // namespace finalisationCaisse
