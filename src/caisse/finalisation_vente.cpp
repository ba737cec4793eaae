#include "caisse/finalisation_vente.h"

#include <QDebug>
#include <QSet>
#include <cmath>

#include "caisse/finalisation_commune.h"
#include "core/bordereau.h"
#include "core/conversion_devise.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/sector_terms.h"
#include "core/taches.h"
#include "core/taux_change.h"
#include "stock/stock_service.h"
#include "vente/service_produit_en_attente.h"

namespace {

const QStringList& secteursListeB() {
  static const QStringList l =
      secteursClientele() + QStringList{QStringLiteral("RESTAURANT"),
                                        QStringLiteral("SALON DE COIFFURE MIXTE"),
                                        QStringLiteral("COLLECTE DES TAXES / PAIEMENTS"),
                                        QStringLiteral("EPARGNE ET CREDIT"),
                                        QStringLiteral("BUREAU DE TRANSFERT ET CHANGE"),
                                        QStringLiteral("BOULANGERIE / PATISSERIE")};
  return l;
}

// The same moment never gives two sales the same key on this device.
QString cleHorodatee(const QString& prefixe, const QString& id, const QString& horodatage) {
  return prefixe + id + horodatage + queueIu();
}

int compterClientsVivants(Executor& t, const QString& client) {
  const Rows r =
      t.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM clients WHERE status=0 AND client = ?"), {client});
  return r.isEmpty() ? 0
                     : int(lecteurNombre::entierTronque(r.first().value(QStringLiteral("n"))).value_or(0));
}

void libererTable(Executor& t, const PreferencesFinalisation& p) {
  t.rawUpdate(QStringLiteral("UPDATE tbl SET serveur = ?, etat = 'no' WHERE idm=? AND id_suc=? AND iu = ?"),
              {QStringLiteral("no"), p.idm, p.idSuc, p.tableIu});
}

// The day's register of keys learns the client; its outcome is only logged.
QCoro::Task<> marquerClientDuJour(QString client) {
  const bool insere = co_await serviceProduitEnAttente().fonctionVerification(client);
  qInfo().noquote() << (insere ? QStringLiteral("Barcode inséré avec succès")
                               : QStringLiteral("Barcode existe déjà ou erreur"));
}

QPair<QString, QVariant> colonneFinalisation(const char* nom, const QVariant& v) {
  return qMakePair(QString::fromLatin1(nom), v);
}

// The run of columns every line of the invoice carries alike: seller, status, firm, branch, payment.
ColonnesFinalisation vendeurFinalisation(const PreferencesFinalisation& p, const SaisieFinalisation& s) {
  const auto c = colonneFinalisation;
  return {c("user", p.nom), c("id_user", p.email), c("status", 0),
          c("idm", p.idm),  c("id_suc", p.idSuc),  c("mode_paiement", s.modePaiement)};
}

QString numeroDeLaTentative(Executor& t, EtatFinalisation& etat, const PreferencesFinalisation& p,
                            const QString& prefixe) {
  return panierCaisse::numeroFactureLibre(t, etat.numeroFacture, prefixe, p.idm, p.idSuc);
}

}  // namespace

namespace secteursCaisse {
bool listeB(const QString& s) { return secteursListeB().contains(s); }
bool medical(const QString& s) { return secteursMedicaux().contains(s); }
bool listeA(const QString& s) { return listeB(s) || medical(s); }
bool listeC(const QString& s) { return listeB(s) || s == QLatin1String("SUPERMARCHE"); }
}  // namespace secteursCaisse

PreferencesFinalisation PreferencesFinalisation::depuisStore() {
  const auto& s = PreferencesStore::instance();
  PreferencesFinalisation p;
  p.idm = s.texte(QStringLiteral("idm"));
  p.idSuc = s.texte(QStringLiteral("idsuc"));
  p.secteur = s.texte(QStringLiteral("secteur"));
  p.nom = s.texte(QStringLiteral("nom"));
  p.id = s.texte(QStringLiteral("id"));
  p.email = s.texte(QStringLiteral("email"));
  p.clientsPre = s.texte(QStringLiteral("clients_pre"));
  p.devise = s.texte(QStringLiteral("devise"));
  p.tableIu = s.texte(QStringLiteral("iu"));
  p.taux = tauxChange::preference();
  return p;
}

ColonnesFinalisation ligneRemiseFinalisation(const MontantsFinalisation& m, const SaisieFinalisation& s,
                                             const PreferencesFinalisation& p, const QString& facture,
                                             const QDateTime& quand, const QString& cleVente) {
  const auto c = colonneFinalisation;
  return ColonnesFinalisation{c("produit", QStringLiteral("Remise")),
                              c("id_produit", QStringLiteral("R88SIR1")),
                              c("qte", 0),
                              c("pa", 0.0),
                              c("pv", 0.0),
                              c("mois", quand.toString(formatsDate::kMois)),
                              c("annee", quand.toString(formatsDate::kAnnee)),
                              c("id_categorie", QStringLiteral("IDC9040")),
                              c("facture", facture),
                              c("client", s.client),
                              c("date_operation", quand.date().toString(formatsDate::kJourStocke)),
                              c("remise", m.remise),
                              c("tva", 0),
                              c("tot_pa", 0),
                              c("tot_pv", 0)} +
         vendeurFinalisation(p, s) +
         ColonnesFinalisation{c("tel_client", QString()),
                              c("operation", QStringLiteral("Sortie")),
                              c("devise", m.deviseAffichage),
                              c("iu", cleVente),
                              c("heure", quand.toString(formatsDate::kHeure)),
                              c("barcode", QStringLiteral("BC9030SQ")),
                              c("nature", QStringLiteral("Remise"))};
}

ColonnesFinalisation fichePatientFinalisation(const MontantsFinalisation& m, const SaisieFinalisation& s,
                                              const PreferencesFinalisation& p, const QString& idPatient,
                                              const QString& idConsultation) {
  const auto c = colonneFinalisation;
  const QString vide = QStringLiteral(" ");
  return {c("nom", s.client),
          c("prenom", vide),
          c("date_naissance", s.dateRetrait),
          c("genre", vide),
          c("idm", p.idm),
          c("id_suc", p.idSuc),
          c("adresse", s.adresse),
          c("telephone", s.telephone),
          c("email", vide),
          c("groupe_sanguin", vide),
          c("historique", s.detail),
          c("total_facture", m.total),
          c("total_paye", m.recu),
          c("total_paye_hospit", 0),
          c("total_hospit", 0),
          c("code_chambre", QStringLiteral("no")),
          c("code_lit", QStringLiteral("no")),
          c("nbre_jours", QStringLiteral("0")),
          c("type", QStringLiteral("Ambulatoire")),
          c("date_debut", vide),
          c("date_sortie", vide),
          c("tutaire", vide),
          c("tel_tutaire", vide),
          c("derniere_consultation", idConsultation),
          c("iu_hospital", QStringLiteral("no")),
          c("iu", idPatient),
          c("status", 0)};
}

ColonnesFinalisation ligneConsultationFinalisation(const MontantsFinalisation& m, const SaisieFinalisation& s,
                                                   const PreferencesFinalisation& p,
                                                   const QStringList& produits, const QString& facture,
                                                   const QDateTime& quand, const QString& heure,
                                                   const QString& idPatient, const QString& idConsultation) {
  const auto c = colonneFinalisation;
  return ColonnesFinalisation{c("produit", produits.join(QLatin1Char(','))),
                              c("id_produit", idConsultation),
                              c("qte", 1),
                              c("pa", 0),
                              c("remise", 0),
                              c("tva", 0),
                              c("tot_pa", 0),
                              c("pv", m.recu),
                              c("tot_pv", m.recu),
                              c("mois", quand.toString(formatsDate::kMois)),
                              c("annee", quand.toString(formatsDate::kAnnee)),
                              c("id_categorie", QStringLiteral("CONSULTATION")),
                              c("nature", QStringLiteral("CONSULTATION")),
                              c("date_operation", quand.date().toString(formatsDate::kJourStocke))} +
         vendeurFinalisation(p, s) +
         ColonnesFinalisation{c("client", s.client),
                              c("tel_client", s.telephone),
                              c("facture", facture),
                              c("heure", heure),
                              c("operation", QStringLiteral("Sortie")),
                              c("iu", idPatient),
                              c("barcode", idPatient),
                              c("devise", p.devise)};
}

ColonnesFinalisation ligneJournalierFinalisation(const MontantsFinalisation& m, const SaisieFinalisation& s,
                                                 const PreferencesFinalisation& p, const CadreFinalisation& f,
                                                 const QString& facture) {
  const auto c = colonneFinalisation;
  return {c("client", s.client),
          c("date_operation", f.jour),
          c("montant", m.recu),
          c("facture", facture),
          c("iu", f.cleVente),
          c("idm", p.idm),
          c("devise", m.deviseAffichage),
          c("iduser", p.email),
          c("user", p.nom),
          c("mode_paiement", s.modePaiement),
          c("id_suc", p.idSuc)};
}

namespace {
// Written locally, a row of sent fields is marked as not yet sent.
Row rowDe(const QList<QPair<QString, QVariant>>& champs) {
  Row r;
  for (const auto& [colonne, valeur] : champs) r.insert(colonne, valeur);
  r.insert(QStringLiteral("etat"), QStringLiteral("no"));
  return r;
}

// One full finalisation as its steps write it, all inside its one transaction.
struct EcritureFinalisation {
  Executor& t;
  const PreferencesFinalisation& p;
  const SaisieFinalisation& s;
  const MontantsFinalisation& m;
  const CadreFinalisation& f;
  const QString& facture;

  void inserer(const QString& table, const Row& valeurs) {
    t.insert(table, DatabaseService::filtrerColonnes(t, table, valeurs), Conflit::Replace);
  }
  void inserer(const QString& table, const ColonnesFinalisation& champs) { inserer(table, rowDe(champs)); }
  // An amount of the sale as the client's record holds it.
  double dette(double x) const { return f.enDeviseClient(m, x, p.taux); }
};

// The basket's goods leave the stock as the consultation's consumption and the basket is dropped;
// gives the names of what it held.
QStringList consommerPanierFinalisation(EcritureFinalisation& e) {
  const QString ventesT = QStringLiteral("ventes");
  const auto& p = e.p;
  const Rows panier =
      e.t.query(ventesT, {.where = QStringLiteral("idm = ? AND id_suc = ? AND status = ? AND facture = ?"),
                          .whereArgs = {p.idm, p.idSuc, 3, p.id}});
  QStringList produits;
  QStringList barcodes;
  for (const Row& l : panier) {
    produits << l.value(QStringLiteral("produit")).toString();
    const QString bc = StockService::bcStr(l.value(QStringLiteral("barcode")));
    const double qte = lecteurNombre::valeur(l.value(QStringLiteral("qte"))).value_or(0);
    if (l.value(QStringLiteral("nature")).toString() == QLatin1String("Service") || bc.isEmpty() || qte <= 0)
      continue;
    StockService::ensureReportInitial(e.t, bc, p.idSuc, p.idm);
    const QString cle = QStringLiteral("CONS_") + e.facture + QStringLiteral("_") + bc;
    e.inserer(QStringLiteral("entre_sorties"),
              Row{{"produit", enTexte::champ(l, "produit")},
                  {"pa", lecteurNombre::valeur(l.value(QStringLiteral("pa"))).value_or(0)},
                  {"pv", lecteurNombre::valeur(l.value(QStringLiteral("pv"))).value_or(0)},
                  {"qte", qte},
                  {"status", "0"},
                  {"barcode", bc},
                  {"date_operation", e.f.jour},
                  {"num", cle},
                  {"iu", cle},
                  {"id_produit", l.value(QStringLiteral("id_produit")).isNull()
                                     ? QVariant(0)
                                     : l.value(QStringLiteral("id_produit"))},
                  {"user", p.nom},
                  {"id_user", p.nom},
                  {"operation", "Sortie"},
                  {"provenance", QString()},
                  {"destination", QString()},
                  {"type_entree", QString()},
                  {"fournisseur", QString()},
                  {"idm", p.idm},
                  {"id_suc", p.idSuc},
                  {"new_qte", 0},
                  {"etat", "no"},
                  {"motif", QStringLiteral("Consommation consultation ") + e.facture},
                  {"numero_facture", e.facture},
                  {"devise", enTexte::champ(l, "devise")},
                  {"numero_lot", enTexte::champ(l, "numero_lot")},
                  {"date_expiration", enTexte::champ(l, "date_expiration")},
                  {"qte_gros", 0},
                  {"qte_detail", 0},
                  {"qte_par_gros", 0}});
    if (!barcodes.contains(bc)) barcodes << bc;
  }
  e.t.deleteRows(ventesT, QStringLiteral("idm = ? AND id_suc = ? AND status = ? AND facture = ?"),
                 {p.idm, p.idSuc, 3, p.id});
  for (const QString& bc : barcodes) StockService::recomputeProduit(e.t, bc, p.idSuc, p.idm);
  return produits;
}

// A medical sector's basket becomes one consultation line, and the client a patient record.
void ecrireConsultationFinalisation(EcritureFinalisation& e) {
  const QStringList produits = consommerPanierFinalisation(e);
  // Stamped with the clock as it is written, not as the finalisation began.
  const QString heureConsultation = horloge::maintenant().toString(formatsDate::kHeure);
  e.inserer(QStringLiteral("ventes"),
            ligneConsultationFinalisation(e.m, e.s, e.p, produits, e.facture, e.f.maintenant,
                                          heureConsultation, e.f.idPatient, e.f.idConsultation));
  e.inserer(QStringLiteral("patients"),
            fichePatientFinalisation(e.m, e.s, e.p, e.f.idPatient, e.f.idConsultation));
}

// The client's record carries the order: a new record for a new client, the sale added to a live one.
void tenirCompteClientFinalisation(EcritureFinalisation& e, int clientsVivants) {
  const auto& [t, p, s, m, f, facture] = e;
  const QString clients = QStringLiteral("clients");
  // A new client's row and a returning one's carry this order alike.
  const Row commande{{"date_depot", f.jour},
                     {"status_commande", f.etatCommande},
                     {"numero_ticket", facture},
                     {"date_retrait", f.dateRetrait},
                     {"description", s.detail},
                     {"status", 0},
                     {"idm", p.idm},
                     {"id_suc", p.idSuc},
                     {"devise", f.deviseClient},
                     {"etat", "no"}};
  if (clientsVivants == 0) {
    const bool solde = ::montants::centimes(m.recu) == ::montants::centimes(m.total);
    Row nouveau{{"client", s.client},
                {"tel", s.telephone},
                {"email", QString()},
                {"adresse", QString()},
                {"montant", e.dette(solde ? 0 : m.total)},
                {"montant_paye", e.dette(solde ? 0 : m.encaisse())},
                {"montant_restant", e.dette(f.resteDette)},
                {"iu", f.cleVente}};
    nouveau.insert(commande);
    e.inserer(clients, nouveau);
    return;
  }
  // Only live records: a deleted client of the same name keeps its figures.
  const Rows r = t.query(
      clients, {.where = QStringLiteral("client = ? AND status = 0"), .whereArgs = {s.client}, .limit = 1});
  if (!r.isEmpty()) {
    // What the record held is taken into the debt's currency before the sale is added to it.
    const QString deviseAvant = enTexte::champ(r.first(), "devise");
    const auto tenu = [&](const char* colonne) {
      const double x = lecteurNombre::valeur(r.first().value(QString::fromLatin1(colonne))).value_or(0);
      return deviseAvant.isEmpty() || deviseAvant == f.deviseClient
                 ? x
                 : convertirVersDeviseTotal(deviseAvant, f.deviseClient, x, p.taux);
    };
    const double montant = ::montants::arrondi(e.dette(m.net) + tenu("montant"));
    const double paye = ::montants::arrondi(e.dette(m.encaisse()) + tenu("montant_paye"));
    Row cumul{{"montant", montant},
              {"montant_paye", paye},
              {"montant_restant", ::montants::arrondi(montant - paye)}};
    cumul.insert(commande);
    t.update(clients, DatabaseService::filtrerColonnes(t, clients, cumul),
             QStringLiteral("client = ? AND status = 0"), {s.client});
  }
}

// The basket's lines become the invoice's, paid or left on credit, and a served table is freed. A sale
// on credit also writes its day-book line when `journalierDu`; gives whether it did.
bool cloreVenteFinalisation(EcritureFinalisation& e, bool journalierDu) {
  const auto& [t, p, s, m, f, facture] = e;
  const QString cleColonne = f.parTable ? QStringLiteral("tableid") : QStringLiteral("facture");
  const QString cleValeur = f.parTable ? p.tableIu : p.id;
  bool journalierEcrit = false;
  if (f.listeC && f.credit) {
    t.rawUpdate(QStringLiteral("UPDATE ventes SET status = 5, mode_paiement=?, client = ?, tel_client = ?, "
                               "facture = ?, etat = 'no' WHERE idm=? AND id_suc=? AND status = ? AND ") +
                    cleColonne + QStringLiteral(" = ?"),
                {s.modePaiement, s.client, s.telephone, facture, p.idm, p.idSuc, 3, cleValeur});
    if (journalierDu) {
      Row journalier = rowDe(ligneJournalierFinalisation(m, s, p, f, facture));
      journalier.insert(QStringLiteral("status"), QStringLiteral("0"));
      e.inserer(QStringLiteral("journaliers"), journalier);
      journalierEcrit = true;
    }
    if (f.parTable) libererTable(t, p);
  } else if (f.listeC && f.parTable) {
    libererTable(t, p);
    t.rawUpdate(
        QStringLiteral("UPDATE ventes SET status = 0, mode_paiement=?, tel_client = ?, facture = ?, heure = "
                       "?, client = ?, etat = 'no' WHERE idm=? AND id_suc=? AND status = ? AND tableid = ?"),
        {s.modePaiement, s.telephone, facture, f.heure, s.client, p.idm, p.idSuc, 3, p.tableIu});
  } else if (!f.medical) {
    t.rawUpdate(
        QStringLiteral("UPDATE ventes SET status = 0, mode_paiement=?, client = ?, tel_client = ?, facture = "
                       "?, heure = ?, etat = 'no' WHERE idm=? AND id_suc=? AND status = ? AND facture = ?"),
        {s.modePaiement, s.client, s.telephone, facture, f.heure, p.idm, p.idSuc, 3, p.id});
  }
  return journalierEcrit;
}
}  // namespace

CadreFinalisation CadreFinalisation::pour(const PreferencesFinalisation& p, const MontantsFinalisation& m,
                                          const SaisieFinalisation& s) {
  CadreFinalisation f;
  f.maintenant = horloge::maintenant();
  const QString horodatage = f.maintenant.toString(formatsDate::kHorodatage);
  f.heure = f.maintenant.toString(formatsDate::kHeure);
  f.jour = f.maintenant.date().toString(formatsDate::kJourStocke);
  f.cleVente = cleHorodatee(QStringLiteral("C"), p.id, horodatage);
  f.idPatient = cleHorodatee(QStringLiteral("PMRV"), p.id, horodatage);
  f.idConsultation = QStringLiteral("IUhOP") + p.id + horodatage;

  f.listeA = secteursCaisse::listeA(p.secteur);
  f.listeC = secteursCaisse::listeC(p.secteur);
  f.medical = secteursCaisse::medical(p.secteur);
  f.parTable = panierCaisse::secteurParTable(p.secteur);
  f.credit = f.listeC && ::montants::centimes(m.net) > ::montants::centimes(m.recu);
  if (f.listeA) {
    // In whole cents, as the credit test above: 99.995 received on 100 leaves nothing.
    f.resteDette =
        double(std::max<qint64>(::montants::centimes(m.net) - ::montants::centimes(m.recu), 0)) / 100;
  }
  f.etatCommande = f.listeA ? QStringLiteral("encours") : QStringLiteral("clos");
  f.dateRetrait = f.listeA ? s.dateRetrait : f.jour;
  f.deviseClient = p.devise.isEmpty() ? m.deviseAffichage : p.devise;
  return f;
}

double CadreFinalisation::enDeviseClient(const MontantsFinalisation& m, double x, double taux) const {
  return ::montants::arrondi(convertirVersDeviseTotal(m.deviseAffichage, deviseClient, x, taux));
}

MontantsFinalisation FinalisationVente::montants(const Rows& ventes, const TotauxPanier& totaux,
                                                 const PreferencesFinalisation& p,
                                                 const SaisieFinalisation& s) {
  MontantsFinalisation m;
  m.deviseAffichage = panierCaisse::deviseAffichage(totaux, p.devise);
  m.total = ::montants::arrondi(panierCaisse::montantAPayer(ventes, totaux));
  const QString deviseRecu = deviseSaisieEffective(s.deviseMontant, m.deviseAffichage, p.secteur);
  m.recu = ::montants::arrondi(convertirVersDeviseTotal(
      deviseRecu, m.deviseAffichage,
      ::montants::arrondi(finalisations::montantSaisi(s.montant, QStringLiteral("Montant payé"))), p.taux));
  m.remise =
      convertirVersDeviseTotal(s.deviseRemise, m.deviseAffichage,
                               finalisations::montantSaisi(s.remise, QStringLiteral("Remise")), p.taux);
  m.net = ::montants::arrondi(std::max(m.total - m.remise, 0.0));
  return m;
}

ResultatFinalisation FinalisationVente::enregistrer(const PreferencesFinalisation& p, const Rows& ventes,
                                                    const TotauxPanier& totaux, const SaisieFinalisation& s,
                                                    EtatFinalisation& etat, const QString& prefixeFacture) {
  const MontantsFinalisation m = montants(ventes, totaux, p, s);
  const CadreFinalisation f = CadreFinalisation::pour(p, m, s);

  ResultatFinalisation res;
  bool remiseEcrite = false;
  bool journalierEcrit = false;

  const bool enregistre = _db.transaction([&](Executor& t) {
    const QString facture = numeroDeLaTentative(t, etat, p, prefixeFacture);
    etat.factureCourante = facture;
    res.facture = facture;
    EcritureFinalisation e{t, p, s, m, f, facture};

    // Refused before anything is written, so the basket stays as it was.
    const int clientsVivants = compterClientsVivants(t, s.client);
    if (secteursCaisse::listeB(p.secteur) && p.clientsPre == QLatin1String("oui") && clientsVivants == 0) {
      res.refus = QStringLiteral("Le client n'existe pas");
      return false;
    }

    // The sale is counted in the currency it is paid in, its lines with it.
    if (!f.medical)
      panierCaisse::ramenerLignesALaDevise(t, p.idm, p.idSuc, f.parTable, f.parTable ? p.tableIu : p.id,
                                           m.deviseAffichage, p.taux);
    if (m.remise > 0 && etat.factureRemiseEcrite != facture) {
      e.inserer(QStringLiteral("ventes"),
                ligneRemiseFinalisation(m, s, p, facture, f.maintenant, f.cleVente));
      remiseEcrite = true;
    }
    if (f.medical) {
      ecrireConsultationFinalisation(e);
      res.iup = f.idPatient;
    } else if (secteursCaisse::listeB(p.secteur)) {
      tenirCompteClientFinalisation(e, clientsVivants);
    }
    journalierEcrit = cloreVenteFinalisation(e, etat.factureJournalierEcrit != facture);
    return true;
  });

  if (!enregistre) return res;
  if (remiseEcrite) etat.factureRemiseEcrite = res.facture;
  if (journalierEcrit) etat.factureJournalierEcrit = res.facture;
  etat.numeroFacture = res.facture;
  res.cleVente = f.cleVente;
  res.enregistre = true;

  finalisations::remettreRecu(res.facture, s.client, s.telephone, s.modePaiement, res.iup);
  lancerTache(marquerClientDuJour(s.client), QStringLiteral("fonctionVerification"));
  poserBordereau(res.facture, s.modePaiement, s.bordereau, p.idm, p.idSuc);
  return res;
}

ResultatFinalisation FinalisationVente::ignorer(const PreferencesFinalisation& p, const SaisieFinalisation& s,
                                                EtatFinalisation& etat, const QString& prefixeFacture) {
  const QDateTime maintenant = horloge::maintenant();
  const QString heure = maintenant.toString(formatsDate::kHeure);
  const QString jour = maintenant.date().toString(formatsDate::kJourStocke);
  const QString cleVente =
      cleHorodatee(QStringLiteral("C"), p.id, maintenant.toString(formatsDate::kHorodatage));
  const QString client = s.client.trimmed();
  const bool parTable = panierCaisse::secteurParTable(p.secteur);

  ResultatFinalisation res;
  _db.transaction([&](Executor& t) {
    const QString facture = numeroDeLaTentative(t, etat, p, prefixeFacture);
    etat.factureCourante = facture;
    res.facture = facture;
    if (parTable) {
      libererTable(t, p);
      t.rawUpdate(
          QStringLiteral("UPDATE ventes SET status = 0, facture = ?, heure = ?, client = ?, etat = 'no' "
                         "WHERE idm=? AND id_suc=? AND status = ? AND tableid = ?"),
          {facture, heure, client, p.idm, p.idSuc, 3, p.tableIu});
    } else {
      t.rawUpdate(
          QStringLiteral("UPDATE ventes SET status = 0, facture = ?, heure = ?, client = ?, etat = 'no' "
                         "WHERE idm=? AND id_suc=? AND status = ? AND facture = ?"),
          {facture, heure, client, p.idm, p.idSuc, 3, p.id});
    }
    if (!client.isEmpty() && compterClientsVivants(t, client) == 0) {
      const QString clients = QStringLiteral("clients");
      t.insert(clients, DatabaseService::filtrerColonnes(t, clients,
                                                         {{"client", client},
                                                          {"tel", s.telephone.trimmed()},
                                                          {"email", QString()},
                                                          {"adresse", QString()},
                                                          {"date_depot", jour},
                                                          {"montant", 0},
                                                          {"montant_paye", 0},
                                                          {"montant_restant", 0},
                                                          {"status_commande", "clos"},
                                                          {"numero_ticket", facture},
                                                          {"date_retrait", QString()},
                                                          {"description", s.detail.trimmed()},
                                                          {"status", 0},
                                                          {"idm", p.idm},
                                                          {"iu", cleVente},
                                                          {"id_suc", p.idSuc},
                                                          {"etat", "no"}}));
    }
  });
  etat.numeroFacture = res.facture;
  res.enregistre = true;
  res.cleVente = cleVente;

  finalisations::remettreRecu(res.facture, client, s.telephone.trimmed(), s.modePaiement, QString());
  return res;
}

void FinalisationVente::poserBordereau(const QString& facture, const QString& modePaiement,
                                       const QString& bordereau, const QString& idm, const QString& idSuc) {
  const QString numero = Bordereau::propre(bordereau);
  if (facture.isEmpty() || !Bordereau::pertinent(modePaiement) || numero.isEmpty()) return;
  try {
    _db.rawUpdate(
        QStringLiteral("UPDATE ventes SET num_bordereau = ?, etat = 'no' WHERE idm = ? AND id_suc = ? AND "
                       "facture = ?"),
        {numero, idm, idSuc, facture});
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("N° de bordereau non enregistré : ") + texteErreur(e);
  }
}
