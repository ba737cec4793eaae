#include "caisse/finalisation_vente.h"

#include <QDebug>
#include <QSet>
#include <cmath>

#include "core/bordereau.h"
#include "core/conversion_devise.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "recus/receipt_handover.h"
#include "stock/stock_service.h"
#include "sync/auto_sync_service.h"
#include "vente/service_produit_en_attente.h"

namespace {

const QStringList& secteursListeB() {
  static const QStringList l = {
      QStringLiteral("PRESSING"),
      QStringLiteral("IMPRIMERIE"),
      QStringLiteral("CYBERCAFE ET BUREAUTIQUE"),
      QStringLiteral("VENTE EN GROS ET DETAIL"),
      QStringLiteral("PHARMACIE"),
      QStringLiteral("BAR ET TERASSE"),
      QStringLiteral("HOTEL"),
      QStringLiteral("APPARTEMENTS"),
      QStringLiteral("LOCATION DES BIENS"),
      QStringLiteral("PHOTOGRAPHIE"),
      QStringLiteral("CENTRE DE FORMATION"),
      QStringLiteral("SALON DE BEAUTE"),
      QStringLiteral("AGENCE DE VOYAGE"),
      QStringLiteral("AGENCE DE FRET"),
      QStringLiteral("RESTAURANT"),
      QStringLiteral("SALON DE COIFFURE MIXTE"),
      QStringLiteral("COLLECTE DES TAXES / PAIEMENTS"),
      QStringLiteral("EPARGNE ET CREDIT"),
      QStringLiteral("BUREAU DE TRANSFERT ET CHANGE"),
      QStringLiteral("BOULANGERIE / PATISSERIE"),
  };
  return l;
}

const QStringList& secteursMedicaux() {
  static const QStringList l = {QStringLiteral("CENTRE DE SANTE"), QStringLiteral("HOPITAL"),
                                QStringLiteral("CLINIQUE"), QStringLiteral("CABINET MEDICAL")};
  return l;
}

// An empty field is 0; anything else must be a number.
double montantSaisi(const QString& texte) {
  if (texte.trimmed().isEmpty()) return 0;
  const auto v = lecteurNombre::lire(texte);
  if (!v) throw ErreurMeruva(lecteurNombre::messageInvalide());
  return *v;
}

double remiseAffichee(const QString& devise, double montant, const QString& affichage, double taux) {
  const double t = taux > 1 ? taux : 2300;
  if (devise == affichage) return montant;
  if (devise == QLatin1String("USD") && affichage == QLatin1String("FC")) return montant * t;
  if (devise == QLatin1String("FC") && affichage == QLatin1String("USD")) return montant / t;
  return montant;
}

// The same moment never gives two sales the same key on this device.
QString cleHorodatee(const QString& prefixe, const QString& id, const QString& horodatage) {
  return prefixe + id + horodatage + queueIu();
}

int compterClientsVivants(Executor& t, const QString& client) {
  const Rows r =
      t.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM clients WHERE status=0 AND client = ?"), {client});
  return r.isEmpty() ? 0 : panierCaisse::toInt(r.first().value(QStringLiteral("n")));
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

void notifierTables(const QSet<QString>& tables) {
  for (const QString& table : tables) AutoSyncService::instance().notifyWrite(table);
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
  p.taux = panierCaisse::tauxEffectif(s.valeur(QStringLiteral("taux")));
  return p;
}

QList<QPair<QString, QVariant>> ligneRemiseFinalisation(const MontantsFinalisation& m,
                                                        const SaisieFinalisation& s,
                                                        const PreferencesFinalisation& p,
                                                        const QString& facture, const QDateTime& quand,
                                                        const QString& cleVente) {
  const auto c = [](const char* nom, const QVariant& v) { return qMakePair(QString::fromLatin1(nom), v); };
  return {c("produit", QStringLiteral("Remise")),
          c("id_produit", QStringLiteral("R88SIR1")),
          c("qte", 0),
          c("pa", 0.0),
          c("pv", 0.0),
          c("mois", quand.toString(QStringLiteral("MM"))),
          c("annee", quand.toString(QStringLiteral("yyyy"))),
          c("id_categorie", QStringLiteral("IDC9040")),
          c("facture", facture),
          c("client", s.client),
          c("date_operation", quand.date().toString(QStringLiteral("yyyy-MM-dd"))),
          c("remise", m.remise),
          c("tva", 0),
          c("tot_pa", 0),
          c("tot_pv", 0),
          c("user", p.nom),
          c("id_user", p.email),
          c("status", 0),
          c("idm", p.idm),
          c("id_suc", p.idSuc),
          c("mode_paiement", s.modePaiement),
          c("tel_client", QString()),
          c("operation", QStringLiteral("Sortie")),
          c("devise", m.deviseAffichage),
          c("iu", cleVente),
          c("heure", quand.toString(QStringLiteral("HH:mm"))),
          c("barcode", QStringLiteral("BC9030SQ")),
          c("nature", QStringLiteral("Remise"))};
}

QList<QPair<QString, QVariant>> fichePatientFinalisation(const MontantsFinalisation& m,
                                                         const SaisieFinalisation& s,
                                                         const PreferencesFinalisation& p,
                                                         const QString& idPatient,
                                                         const QString& idConsultation) {
  const auto c = [](const char* nom, const QVariant& v) { return qMakePair(QString::fromLatin1(nom), v); };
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

namespace {
// Written locally, a row of sent fields is marked as not yet sent.
Row rowDe(const QList<QPair<QString, QVariant>>& champs) {
  Row r;
  for (const auto& [colonne, valeur] : champs) r.insert(colonne, valeur);
  r.insert(QStringLiteral("etat"), QStringLiteral("no"));
  return r;
}
}  // namespace

MontantsFinalisation FinalisationVente::montants(const Rows& ventes, const TotauxPanier& totaux,
                                                 const PreferencesFinalisation& p,
                                                 const SaisieFinalisation& s) {
  using panierCaisse::round2;
  MontantsFinalisation m;
  m.deviseAffichage = panierCaisse::deviseAffichage(totaux, p.devise);
  m.total = round2(panierCaisse::montantAPayer(ventes, totaux));
  const QString deviseRecu = deviseSaisieEffective(s.deviseMontant, m.deviseAffichage, p.secteur);
  m.recu = round2(
      convertirVersDeviseTotal(deviseRecu, m.deviseAffichage, round2(montantSaisi(s.montant)), p.taux));
  m.remise = remiseAffichee(s.deviseRemise, montantSaisi(s.remise), m.deviseAffichage, p.taux);
  m.net = round2(std::max(m.total - m.remise, 0.0));
  return m;
}

ResultatFinalisation FinalisationVente::enregistrer(const PreferencesFinalisation& p, const Rows& ventes,
                                                    const TotauxPanier& totaux, const SaisieFinalisation& s,
                                                    EtatFinalisation& etat, const QString& prefixeFacture) {
  using panierCaisse::round2;
  const MontantsFinalisation m = montants(ventes, totaux, p, s);
  const QDateTime maintenant = horloge::maintenant();
  const QString horodatage = maintenant.toString(QStringLiteral("yyyyMMddHHmmss"));
  const QString heure = maintenant.toString(QStringLiteral("HH:mm"));
  const QString jour = maintenant.date().toString(QStringLiteral("yyyy-MM-dd"));
  const QString cleVente = cleHorodatee(QStringLiteral("C"), p.id, horodatage);
  const QString idPatient = cleHorodatee(QStringLiteral("PMRV"), p.id, horodatage);
  const QString idConsultation = QStringLiteral("IUhOP") + p.id + horodatage;

  const bool listeA = secteursCaisse::listeA(p.secteur);
  const bool listeC = secteursCaisse::listeC(p.secteur);
  const bool medical = secteursCaisse::medical(p.secteur);
  const bool parTable = panierCaisse::secteurParTable(p.secteur);
  const bool credit = listeC && m.net - m.recu >= 0.01;
  double resteDette = 0;
  if (listeA) {
    resteDette = round2(std::max(m.net - m.recu, 0.0));
    if (resteDette < 0.01) resteDette = 0;
  }
  const QString etatCommande = listeA ? QStringLiteral("encours") : QStringLiteral("clos");
  const QString dateRetrait = listeA ? s.dateRetrait : jour;
  const QString deviseClient = p.devise.isEmpty() ? m.deviseAffichage : p.devise;
  const auto dette = [&](double x) {
    return round2(convertirVersDeviseTotal(m.deviseAffichage, deviseClient, x, p.taux));
  };
  const QString mois = maintenant.toString(QStringLiteral("MM"));
  const QString annee = maintenant.toString(QStringLiteral("yyyy"));

  ResultatFinalisation res;
  QSet<QString> touchees;
  bool remiseEcrite = false;
  bool journalierEcrit = false;
  const QString ventesT = QStringLiteral("ventes");

  const bool enregistre = _db.transaction([&](Executor& t) {
    const QString facture = numeroDeLaTentative(t, etat, p, prefixeFacture);
    etat.factureCourante = facture;
    res.facture = facture;

    // Refused before anything is written, so the basket stays as it was.
    const int clientsVivants = compterClientsVivants(t, s.client);
    if (secteursCaisse::listeB(p.secteur) && p.clientsPre == QLatin1String("oui") && clientsVivants == 0) {
      res.refus = QStringLiteral("Le client n'existe pas");
      return false;
    }

    if (m.remise > 0 && etat.factureRemiseEcrite != facture) {
      t.insert(ventesT,
               DatabaseService::filtrerColonnes(
                   t, ventesT, rowDe(ligneRemiseFinalisation(m, s, p, facture, maintenant, cleVente))),
               Conflit::Replace);
      remiseEcrite = true;
      touchees << ventesT;
    }

    if (medical) {
      const Rows panier =
          t.query(ventesT, {.where = QStringLiteral("idm = ? AND id_suc = ? AND status = ? AND facture = ?"),
                            .whereArgs = {p.idm, p.idSuc, 3, p.id}});
      QStringList produits;
      QStringList barcodes;
      const QString es = QStringLiteral("entre_sorties");
      for (const Row& l : panier) {
        produits << l.value(QStringLiteral("produit")).toString();
        const QString bc = StockService::bcStr(l.value(QStringLiteral("barcode")));
        const double qte = panierCaisse::toDouble(l.value(QStringLiteral("qte")));
        if (l.value(QStringLiteral("nature")).toString() == QLatin1String("Service") || bc.isEmpty() ||
            qte <= 0)
          continue;
        StockService::ensureReportInitial(t, bc, p.idSuc, p.idm);
        const QString cle = QStringLiteral("CONS_") + facture + QStringLiteral("_") + bc;
        const auto texte = [&](const char* c) { return l.value(QLatin1String(c)).toString(); };
        t.insert(es,
                 DatabaseService::filtrerColonnes(
                     t, es,
                     {{"produit", texte("produit")},
                      {"pa", panierCaisse::toDouble(l.value(QStringLiteral("pa")))},
                      {"pv", panierCaisse::toDouble(l.value(QStringLiteral("pv")))},
                      {"qte", qte},
                      {"status", "0"},
                      {"barcode", bc},
                      {"date_operation", jour},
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
                      {"motif", QStringLiteral("Consommation consultation ") + facture},
                      {"numero_facture", facture},
                      {"devise", texte("devise")},
                      {"numero_lot", texte("numero_lot")},
                      {"date_expiration", texte("date_expiration")},
                      {"qte_gros", 0},
                      {"qte_detail", 0},
                      {"qte_par_gros", 0}}),
                 Conflit::Replace);
        if (!barcodes.contains(bc)) barcodes << bc;
        touchees << es;
      }
      t.deleteRows(ventesT, QStringLiteral("idm = ? AND id_suc = ? AND status = ? AND facture = ?"),
                   {p.idm, p.idSuc, 3, p.id});
      for (const QString& bc : barcodes) StockService::recomputeProduit(t, bc, p.idSuc, p.idm);
      t.insert(ventesT,
               DatabaseService::filtrerColonnes(
                   t, ventesT,
                   {{"produit", produits.join(QLatin1Char(','))},
                    {"id_produit", idConsultation},
                    {"qte", 1},
                    {"pa", 0},
                    {"remise", 0},
                    {"tva", 0},
                    {"tot_pa", 0},
                    {"pv", m.recu},
                    {"tot_pv", m.recu},
                    {"mois", mois},
                    {"annee", annee},
                    {"id_categorie", "CONSULTATION"},
                    {"nature", "CONSULTATION"},
                    {"date_operation", jour},
                    {"user", p.nom},
                    {"id_user", p.email},
                    {"status", 0},
                    {"idm", p.idm},
                    {"id_suc", p.idSuc},
                    {"mode_paiement", s.modePaiement},
                    {"client", s.client},
                    {"tel_client", s.telephone},
                    {"facture", facture},
                    {"heure", horloge::maintenant().toString(QStringLiteral("HH:mm"))},
                    {"operation", "Sortie"},
                    {"iu", idPatient},
                    {"barcode", idPatient},
                    {"devise", p.devise},
                    {"etat", "no"}}),
               Conflit::Replace);
      const QString patients = QStringLiteral("patients");
      t.insert(patients,
               DatabaseService::filtrerColonnes(
                   t, patients, rowDe(fichePatientFinalisation(m, s, p, idPatient, idConsultation))),
               Conflit::Replace);
      touchees << ventesT << patients;
      res.iup = idPatient;
    } else if (secteursCaisse::listeB(p.secteur)) {
      const QString clients = QStringLiteral("clients");
      if (clientsVivants == 0) {
        const bool solde = std::abs(m.recu - m.total) < 0.01;
        t.insert(clients,
                 DatabaseService::filtrerColonnes(t, clients,
                                                  {{"client", s.client},
                                                   {"tel", s.telephone},
                                                   {"email", QString()},
                                                   {"adresse", QString()},
                                                   {"date_depot", jour},
                                                   {"montant", dette(solde ? 0 : m.total)},
                                                   {"montant_paye", dette(solde ? 0 : m.recu)},
                                                   {"montant_restant", dette(resteDette)},
                                                   {"status_commande", etatCommande},
                                                   {"numero_ticket", facture},
                                                   {"date_retrait", dateRetrait},
                                                   {"description", s.detail},
                                                   {"status", 0},
                                                   {"idm", p.idm},
                                                   {"id_suc", p.idSuc},
                                                   {"iu", cleVente},
                                                   {"etat", "no"}}),
                 Conflit::Replace);
      } else {
        // Only live records: a deleted client of the same name keeps its figures.
        const Rows r = t.query(
            clients,
            {.where = QStringLiteral("client = ? AND status = 0"), .whereArgs = {s.client}, .limit = 1});
        if (!r.isEmpty()) {
          const double montant = round2(dette(m.net) + panierCaisse::toDouble(r.first().value("montant")));
          const double paye = round2(dette(m.recu) + panierCaisse::toDouble(r.first().value("montant_paye")));
          double reste = round2(montant - paye);
          if (std::abs(reste) < 0.01) reste = 0;
          t.update(clients,
                   DatabaseService::filtrerColonnes(t, clients,
                                                    {{"montant", montant},
                                                     {"montant_paye", paye},
                                                     {"montant_restant", reste},
                                                     {"date_depot", jour},
                                                     {"status_commande", etatCommande},
                                                     {"numero_ticket", facture},
                                                     {"date_retrait", dateRetrait},
                                                     {"description", s.detail},
                                                     {"status", 0},
                                                     {"idm", p.idm},
                                                     {"id_suc", p.idSuc},
                                                     {"etat", "no"}}),
                   QStringLiteral("client = ? AND status = 0"), {s.client});
        }
      }
      touchees << clients;
    }

    const QString cleColonne = parTable ? QStringLiteral("tableid") : QStringLiteral("facture");
    const QString cleValeur = parTable ? p.tableIu : p.id;
    if (listeC && credit) {
      t.rawUpdate(QStringLiteral("UPDATE ventes SET status = 5, mode_paiement=?, client = ?, tel_client = ?, "
                                 "facture = ?, etat = 'no' WHERE idm=? AND id_suc=? AND status = ? AND ") +
                      cleColonne + QStringLiteral(" = ?"),
                  {s.modePaiement, s.client, s.telephone, facture, p.idm, p.idSuc, 3, cleValeur});
      touchees << ventesT;
      if (etat.factureJournalierEcrit != facture) {
        const QString journaliers = QStringLiteral("journaliers");
        t.insert(journaliers,
                 DatabaseService::filtrerColonnes(t, journaliers,
                                                  {{"client", s.client},
                                                   {"date_operation", jour},
                                                   {"montant", m.recu},
                                                   {"facture", facture},
                                                   {"status", "0"},
                                                   {"iu", cleVente},
                                                   {"idm", p.idm},
                                                   {"devise", m.deviseAffichage},
                                                   {"iduser", p.email},
                                                   {"user", p.nom},
                                                   {"mode_paiement", s.modePaiement},
                                                   {"id_suc", p.idSuc},
                                                   {"etat", "no"}}),
                 Conflit::Replace);
        journalierEcrit = true;
        touchees << journaliers;
      }
      if (parTable) {
        libererTable(t, p);
        touchees << QStringLiteral("tbl");
      }
    } else if (listeC && parTable) {
      libererTable(t, p);
      t.rawUpdate(QStringLiteral(
                      "UPDATE ventes SET status = 0, mode_paiement=?, tel_client = ?, facture = ?, heure = "
                      "?, client = ?, etat = 'no' WHERE idm=? AND id_suc=? AND status = ? AND tableid = ?"),
                  {s.modePaiement, s.telephone, facture, heure, s.client, p.idm, p.idSuc, 3, p.tableIu});
      touchees << ventesT << QStringLiteral("tbl");
    } else if (!medical) {
      t.rawUpdate(QStringLiteral(
                      "UPDATE ventes SET status = 0, mode_paiement=?, client = ?, tel_client = ?, facture = "
                      "?, heure = ?, etat = 'no' WHERE idm=? AND id_suc=? AND status = ? AND facture = ?"),
                  {s.modePaiement, s.client, s.telephone, facture, heure, p.idm, p.idSuc, 3, p.id});
      touchees << ventesT;
    }
    return true;
  });

  if (!enregistre) return res;
  notifierTables(touchees);
  if (remiseEcrite) etat.factureRemiseEcrite = res.facture;
  if (journalierEcrit) etat.factureJournalierEcrit = res.facture;
  etat.numeroFacture = res.facture;
  res.cleVente = cleVente;
  res.enregistre = true;

  ReceiptHandover h;
  h.facture = res.facture;
  h.client = s.client;
  h.telClient = s.telephone;
  h.modepai = s.modePaiement;
  h.iup = res.iup;
  h.pointFacture = QStringLiteral("0");
  h.soldePointsRestant = QStringLiteral("0");
  h.ecrire();

  lancerTache(marquerClientDuJour(s.client), QStringLiteral("fonctionVerification"));
  poserBordereau(res.facture, s.modePaiement, s.bordereau, p.idm, p.idSuc);
  return res;
}

ResultatFinalisation FinalisationVente::ignorer(const PreferencesFinalisation& p, const SaisieFinalisation& s,
                                                EtatFinalisation& etat, const QString& prefixeFacture) {
  const QDateTime maintenant = horloge::maintenant();
  const QString heure = maintenant.toString(QStringLiteral("HH:mm"));
  const QString jour = maintenant.date().toString(QStringLiteral("yyyy-MM-dd"));
  const QString cleVente =
      cleHorodatee(QStringLiteral("C"), p.id, maintenant.toString(QStringLiteral("yyyyMMddHHmmss")));
  const QString client = s.client.trimmed();
  const bool parTable = panierCaisse::secteurParTable(p.secteur);

  ResultatFinalisation res;
  QSet<QString> touchees{QStringLiteral("ventes")};
  _db.transaction([&](Executor& t) {
    const QString facture = numeroDeLaTentative(t, etat, p, prefixeFacture);
    etat.factureCourante = facture;
    res.facture = facture;
    if (parTable) {
      libererTable(t, p);
      touchees << QStringLiteral("tbl");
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
      touchees << clients;
    }
  });
  notifierTables(touchees);
  etat.numeroFacture = res.facture;
  res.enregistre = true;
  res.cleVente = cleVente;

  ReceiptHandover h;
  h.facture = res.facture;
  h.client = client;
  h.telClient = s.telephone.trimmed();
  h.modepai = s.modePaiement;
  h.pointFacture = QStringLiteral("0");
  h.soldePointsRestant = QStringLiteral("0");
  h.ecrire();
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
    AutoSyncService::instance().notifyWrite(QStringLiteral("ventes"));
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("N° de bordereau non enregistré : ") + texteErreur(e);
  }
}
