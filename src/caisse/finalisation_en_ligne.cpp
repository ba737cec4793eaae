#include "caisse/finalisation_en_ligne.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

#include "core/bordereau.h"
#include "core/conversion_devise.h"
#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "recus/receipt_handover.h"

namespace {

// One JSON object, members in the order given, as the server stores a row of `ventes`.
QString ligneJsonEnLigne(const ChampsAppercu& colonnes) {
  EcrivainJson j;
  j.debutObjet();
  for (const auto& [nom, valeur] : colonnes) j.membre(nom, valeur);
  j.finObjet();
  return QString::fromUtf8(j.texte());
}

void ecrireRemiseEnLigne(ReceiptHandover& h, const ResultatFinalisation& r, const SaisieFinalisation& s) {
  h.facture = r.facture;
  h.client = s.client;
  h.telClient = s.telephone;
  h.modepai = s.modePaiement;
  h.iup = r.iup;
  h.pointFacture = QStringLiteral("0");
  h.soldePointsRestant = QStringLiteral("0");
  h.ecrire();
}

// An amount written into a client record, in the client's currency.
double detteEnLigne(const MontantsFinalisation& m, const QString& deviseClient, double x, double taux) {
  return panierCaisse::round2(convertirVersDeviseTotal(m.deviseAffichage, deviseClient, x, taux));
}

}  // namespace

QCoro::Task<QList<bool>> FinalisationEnLigne::ensemble(QList<QPair<QString, ChampsAppercu>> requetes) {
  std::vector<QCoro::Task<QJsonValue>> taches;
  for (const auto& [action, champs] : requetes) taches.push_back(_api(action, champs));
  std::exception_ptr premiere;
  QList<bool> reussies;
  for (auto& t : taches) {
    try {
      co_await std::move(t);
      reussies << true;
    } catch (...) {
      if (!premiere) premiere = std::current_exception();
      reussies << false;
    }
  }
  _erreurEnsemble = premiere;
  co_return reussies;
}

void FinalisationEnLigne::leverErreurEnsemble() {
  if (std::exception_ptr e = std::exchange(_erreurEnsemble, nullptr)) std::rethrow_exception(e);
}

QCoro::Task<ResultatFinalisation> FinalisationEnLigne::enregistrer(PreferencesFinalisation p, Rows ventes,
                                                                   TotauxPanier totaux, SaisieFinalisation s,
                                                                   std::shared_ptr<EtatFinalisation> etat) {
  using panierCaisse::round2;
  const MontantsFinalisation m = FinalisationVente::montants(ventes, totaux, p, s);
  const QDateTime maintenant = horloge::maintenant();
  const QString horodatage = maintenant.toString(QStringLiteral("yyyyMMddHHmmss"));
  const QString heure = maintenant.toString(QStringLiteral("HH:mm"));
  const QString jour = maintenant.date().toString(QStringLiteral("yyyy-MM-dd"));
  const QString cleVente = QStringLiteral("C") + p.id + horodatage + queueIu();
  const QString idPatient = QStringLiteral("PMRV") + p.id + horodatage + queueIu();
  const QString idConsultation = QStringLiteral("IUhOP") + p.id + horodatage;
  const QString facture = etat->numeroFacture;
  etat->factureCourante = facture;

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
  const QString mois = maintenant.toString(QStringLiteral("MM"));
  const QString annee = maintenant.toString(QStringLiteral("yyyy"));

  ResultatFinalisation res;
  res.facture = facture;
  res.cleVente = cleVente;

  if (m.remise > 0 && etat->factureRemiseEcrite != facture) {
    auto tache1 = _api(QStringLiteral("add_vente"),
                       {{QStringLiteral("data"),
                         ligneJsonEnLigne(ligneRemiseFinalisation(m, s, p, facture, maintenant, cleVente))}});
    co_await std::move(tache1);
    etat->factureRemiseEcrite = facture;
  }

  if (medical) {
    auto tache2 = _api(QStringLiteral("get_ventes"), {{"idm", p.idm}, {"idsuc", p.idSuc}, {"facture", p.id}});
    const QJsonValue panier = co_await std::move(tache2);
    QStringList produits;
    for (const QJsonValue& l : panier.toArray())
      produits << l.toObject().value("produit").toVariant().toString();
    auto tache3 = _api(QStringLiteral("delete_ventes_by_status"), {{"idm", p.idm},
                                                                   {"idsuc", p.idSuc},
                                                                   {"facture", p.id},
                                                                   {"compenser_stock", "oui"},
                                                                   {"facture_ref", facture}});
    co_await std::move(tache3);
    auto tache4 =
        _api(QStringLiteral("add_vente"),
             {{QStringLiteral("data"), ligneJsonEnLigne({{"produit", produits.join(QLatin1Char(','))},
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
                                                         {"heure", heure},
                                                         {"operation", "Sortie"},
                                                         {"iu", idPatient},
                                                         {"barcode", idPatient},
                                                         {"devise", p.devise}})}});
    co_await std::move(tache4);
    auto tache5 =
        _api(QStringLiteral("insert_patient"), fichePatientFinalisation(m, s, p, idPatient, idConsultation));
    co_await std::move(tache5);
    res.iup = idPatient;
  } else if (secteursCaisse::listeB(p.secteur)) {
    auto tache6 = _api(QStringLiteral("upsert_client_vente"),
                       {{"client", s.client},
                        {"idm", p.idm},
                        {"id_suc", p.idSuc},
                        {"clients_pre", p.clientsPre},
                        {"regle_en_totalite", std::abs(m.recu - m.net) < 0.01 ? "1" : "0"},
                        {"montant_facture", detteEnLigne(m, deviseClient, m.net, p.taux)},
                        {"montant_paye_facture", detteEnLigne(m, deviseClient, m.recu, p.taux)},
                        {"montant_restant", detteEnLigne(m, deviseClient, resteDette, p.taux)},
                        {"date_depot", jour},
                        {"status_commande", etatCommande},
                        {"numero_ticket", facture},
                        {"date_retrait", dateRetrait},
                        {"description", s.detail},
                        {"tel", s.telephone},
                        {"iu", cleVente}});
    const QJsonValue r = co_await std::move(tache6);
    if (p.clientsPre == QLatin1String("oui") &&
        panierCaisse::toInt(r.toObject().value(QStringLiteral("existait")).toVariant()) == 0) {
      res.refus = QStringLiteral("Le client n'existe pas");
      co_return res;
    }
  }

  const ChampsAppercu liberer{{"serveur", "no"}, {"idm", p.idm}, {"idsuc", p.idSuc}, {"iu", p.tableIu}};
  const QPair<QString, QVariant> proprietaire = parTable ? QPair<QString, QVariant>{"tableid", p.tableIu}
                                                         : QPair<QString, QVariant>{"facture_owner", p.id};
  if (listeC && credit) {
    QList<QPair<QString, ChampsAppercu>> requetes{{QStringLiteral("update_vente_status"),
                                                   {{"status", 5},
                                                    {"mode_paiement", s.modePaiement},
                                                    {"client", s.client},
                                                    {"tel_client", s.telephone},
                                                    {"facture", facture},
                                                    {"idm", p.idm},
                                                    {"idsuc", p.idSuc},
                                                    {"user", p.nom},
                                                    {"iduser", p.email},
                                                    {"old_status", 3},
                                                    proprietaire}}};
    int indexJournalier = -1;
    if (etat->factureJournalierEcrit != facture) {
      indexJournalier = int(requetes.size());
      requetes.append({QStringLiteral("insert_journalier"),
                       {{"client", s.client},
                        {"date_operation", jour},
                        {"montant", m.recu},
                        {"facture", facture},
                        {"iu", cleVente},
                        {"idm", p.idm},
                        {"devise", m.deviseAffichage},
                        {"iduser", p.email},
                        {"user", p.nom},
                        {"mode_paiement", s.modePaiement},
                        {"id_suc", p.idSuc}}});
    }
    if (parTable) requetes.append({QStringLiteral("update_tbl_serveur"), liberer});
    const QList<bool> reussies = co_await ensemble(requetes);
    if (indexJournalier >= 0 && reussies.value(indexJournalier)) etat->factureJournalierEcrit = facture;
    leverErreurEnsemble();
  } else if (!medical) {
    ChampsAppercu paye{{"status", 0}, {"mode_paiement", s.modePaiement}};
    if (listeC && parTable)
      paye << QPair<QString, QVariant>{"tel_client", s.telephone}
           << QPair<QString, QVariant>{"facture", facture} << QPair<QString, QVariant>{"heure", heure}
           << QPair<QString, QVariant>{"client", s.client};
    else
      paye << QPair<QString, QVariant>{"client", s.client}
           << QPair<QString, QVariant>{"tel_client", s.telephone}
           << QPair<QString, QVariant>{"facture", facture} << QPair<QString, QVariant>{"heure", heure};
    paye << QPair<QString, QVariant>{"idm", p.idm} << QPair<QString, QVariant>{"idsuc", p.idSuc}
         << QPair<QString, QVariant>{"user", p.nom} << QPair<QString, QVariant>{"iduser", p.email}
         << QPair<QString, QVariant>{"old_status", 3} << proprietaire;
    if (listeC && parTable) {
      const QList<QPair<QString, ChampsAppercu>> requetes{{QStringLiteral("update_tbl_serveur"), liberer},
                                                          {QStringLiteral("update_vente_status"), paye}};
      co_await ensemble(requetes);
      leverErreurEnsemble();
    } else {
      auto tache7 = _api(QStringLiteral("update_vente_status"), paye);
      co_await std::move(tache7);
    }
  }

  const QString numero = Bordereau::propre(s.bordereau);
  if (Bordereau::pertinent(s.modePaiement) && !numero.isEmpty()) {
    try {
      auto tache8 =
          _api(QStringLiteral("poser_bordereau"),
               {{"idm", p.idm}, {"idsuc", p.idSuc}, {"facture", facture}, {"num_bordereau", numero}});
      co_await std::move(tache8);
    } catch (const std::exception& e) {
      qInfo().noquote() << QStringLiteral("N° de bordereau non enregistré : ") + texteErreur(e);
    }
  }
  res.enregistre = true;
  ReceiptHandover h;
  ecrireRemiseEnLigne(h, res, s);
  co_return res;
}

QCoro::Task<ResultatFinalisation> FinalisationEnLigne::ignorer(PreferencesFinalisation p,
                                                               SaisieFinalisation s,
                                                               std::shared_ptr<EtatFinalisation> etat) {
  const QDateTime maintenant = horloge::maintenant();
  const QString heure = maintenant.toString(QStringLiteral("HH:mm"));
  const QString jour = maintenant.date().toString(QStringLiteral("yyyy-MM-dd"));
  const QString cleVente =
      QStringLiteral("C") + p.id + maintenant.toString(QStringLiteral("yyyyMMddHHmmss")) + queueIu();
  const QString facture = etat->numeroFacture;
  etat->factureCourante = facture;
  const bool parTable = panierCaisse::secteurParTable(p.secteur);
  s.client = s.client.trimmed();
  s.telephone = s.telephone.trimmed();

  QList<QPair<QString, ChampsAppercu>> requetes;
  if (parTable)
    requetes.append({QStringLiteral("update_tbl_serveur"),
                     {{"serveur", "no"}, {"idm", p.idm}, {"idsuc", p.idSuc}, {"iu", p.tableIu}}});
  requetes.append({QStringLiteral("update_vente_status"),
                   {{"status", 0},
                    {"facture", facture},
                    {"heure", heure},
                    {"client", s.client},
                    {"mode_paiement", s.modePaiement},
                    {"tel_client", s.telephone},
                    {"idm", p.idm},
                    {"idsuc", p.idSuc},
                    {"user", p.nom},
                    {"iduser", p.email},
                    {"old_status", 3},
                    parTable ? QPair<QString, QVariant>{"tableid", p.tableIu}
                             : QPair<QString, QVariant>{"facture_owner", p.id}}});
  if (!s.client.isEmpty())
    requetes.append({QStringLiteral("upsert_client_vente"),
                     {{"client", s.client},
                      {"idm", p.idm},
                      {"id_suc", p.idSuc},
                      {"si_absent_seulement", "1"},
                      {"montant_facture", 0},
                      {"montant_paye_facture", 0},
                      {"montant_restant", 0},
                      {"date_depot", jour},
                      {"status_commande", "clos"},
                      {"numero_ticket", facture},
                      {"date_retrait", QString()},
                      {"description", s.detail.trimmed()},
                      {"tel", s.telephone},
                      {"iu", cleVente}}});
  co_await ensemble(requetes);
  leverErreurEnsemble();
  ResultatFinalisation res;
  res.enregistre = true;
  res.facture = facture;
  res.cleVente = cleVente;
  ReceiptHandover h;
  ecrireRemiseEnLigne(h, res, s);
  co_return res;
}
