/*
 * Records a checkout sale on the server, either with its discount, credit and client account or,
 * through ignorer, as a plain closing of the basket. Both ways build an ordered list of named
 * steps with their fields and hand it to envoyer, which sends them as one operation under a key
 * kept in the shared EtatFinalisation. The key survives when no answer came, so asking again
 * repeats the same operation instead of making a second sale. The invoice number must be in that
 * state before either method runs. The receipt keys are written only after the server has accepted
 * the steps.
 */
#include "caisse/finalisation_en_ligne.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

#include "core/bordereau.h"
#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/plafonds.h"
#include "core/taux_change.h"
#include "core/une_fois.h"
#include "vente/ecriture_vente.h"

namespace {

// One JSON object, members in the order given, as the server stores a row of `ventes`.
QString ligneJsonEnLigne(const ChampsAppercu& colonnes) {
  EcrivainJson j;
  j.debutObjet();
  for (const auto& [nom, valeur] : colonnes) j.membre(nom, valeur);
  j.finObjet();
  return QString::fromUtf8(j.texte());
}

}  // namespace

namespace finalisationEnLigne {
namespace {
// The currency the sale is booked in, for the server to bring the basket's lines into it as the device does.
ChampsAppercu reglement(const QString& devise, double taux) {
  return {{QStringLiteral("devise_reglement"), devise}, {QStringLiteral("taux"), tauxChange::effectif(taux)}};
}
}  // namespace
}  // namespace finalisationEnLigne

namespace finalisationEnLigne {
namespace {
// Refused by the server's client step when the firm sells to its registered clients only.
const QString kClientInconnu = QStringLiteral("Le client n'existe pas");

// The sale's writes in one call, done once: asked again before the device knows how the last try ended,
// it carries the same key. Whatever the answer, the next try is a new sale.
QCoro::Task<QJsonObject> envoyer(const PreferencesVente& p, const QString& facture,
                                 const QList<QPair<QString, ChampsAppercu>>& etapes,
                                 std::shared_ptr<EtatFinalisation> etat) {
  // A key already made for this invoice is kept; one for another invoice, or none, is replaced.
  // For invoice FS1 the test looks for "vente:FS1:", and the closing colon keeps it from accepting
  // a key made for FS12.
  if (!etat->cleEnLigne.startsWith(QStringLiteral("vente:%1:").arg(facture)))
    etat->cleEnLigne = QStringLiteral("vente:%1:%2:%3%4")
                           .arg(facture, uneFois::poste(),
                                horloge::maintenant().toString(formatsDate::kHorodatage), queueIu());
  operationUnique::Appel a;
  a.chemin = apiAppercu::kChemin;
  a.base = {{QStringLiteral("action"), QStringLiteral("operation")},
            {QStringLiteral("idm"), p.idm},
            {QStringLiteral("id_suc"), p.idSuc}};
  a.cle = etat->cleEnLigne;
  // The steps keep the order of the list. They are read through a reference, as are p and facture,
  // which holds because both callers await this coroutine in the very expression that starts it.
  for (const auto& [action, champs] : etapes) a.etapes << apiAppercu::formulaire(action, champs);
  a.delaiMs = apiAppercu::kDelaiMs;
  a.sansMessage = QStringLiteral("Erreur API");
  try {
    const QJsonObject r = co_await operationUnique::envoyer(std::move(a));
    etat->cleEnLigne.clear();
    co_return r;
  } catch (const ErreurServeur&) {
    // The key stays in etat, and this handler must stand before the general one, which would clear
    // it. If the server did the work but its answer was lost, the next try sends the same key and
    // can be told that the sale was already done.
    throw;  // no answer: it may be done
  } catch (...) {
    etat->cleEnLigne.clear();
    throw;
  }
}
}  // namespace
}  // namespace finalisationEnLigne

QCoro::Task<ResultatVente> FinalisationEnLigne::enregistrer(PreferencesVente p, Rows ventes,
                                                            TotauxPanier totaux, SaisieVente s,
                                                            std::shared_ptr<EtatFinalisation> etat) {
  const MontantsVente m = FinalisationVente::montants(ventes, totaux, p, s);
  const CadreFinalisation f = CadreFinalisation::pour(p, m, s);
  const QString facture = etat->numeroFacture;
  etat->factureCourante = facture;

  ResultatVente res;
  res.facture = facture;
  res.cleVente = f.cleVente;

  QList<QPair<QString, ChampsAppercu>> etapes;
  if (m.remise > 0) {
    ChampsAppercu remise{{QStringLiteral("data"), ligneJsonEnLigne(ecritureVente::ligneRemise(
                                                      ecritureVente::Regles::finalisation(), m, s, p, facture,
                                                      f.maintenant, f.cleVente))}};
    // The server keeps the reward with this line: its refusal to another device says where.
    if (!s.recompense.isEmpty()) remise.append({QStringLiteral("poste"), uneFois::poste()});
    etapes.append({QStringLiteral("add_vente"), std::move(remise)});
  }

  if (f.medical) {
    auto lecture =
        _api(QStringLiteral("get_ventes"), {{"idm", p.idm}, {"idsuc", p.idSuc}, {"facture", p.id}});
    // The one call made before the operation itself, and it only reads. The product names are
    // needed now, because the consultation line is built from them here and the next step removes
    // the basket they come from. An answer that is no array gives an empty product list.
    const QJsonValue panier = co_await std::move(lecture);
    QStringList produits;
    for (const QJsonValue& l : panier.toArray())
      produits << l.toObject().value("produit").toVariant().toString();
    // The open basket is named by p.id and leaves first; the consultation line added next takes
    // its place under the invoice number.
    etapes.append({QStringLiteral("delete_ventes_by_status"),
                   {{"idm", p.idm},
                    {"idsuc", p.idSuc},
                    {"facture", p.id},
                    {"compenser_stock", "oui"},
                    {"facture_ref", facture}}});
    etapes.append(
        {QStringLiteral("add_vente"),
         {{QStringLiteral("data"), ligneJsonEnLigne(ecritureVente::ligneConsultation(
                                       ecritureVente::Regles::finalisation(), m, s, p, produits, facture,
                                       f.maintenant, f.heure, f.idPatient, f.idConsultation))}}});
    etapes.append({QStringLiteral("insert_patient"),
                   ecritureVente::fichePatient(ecritureVente::Regles::finalisation(), m, s, p, f.idPatient,
                                               f.idConsultation)});
    res.iup = f.idPatient;
  } else if (secteursCaisse::listeB(p.secteur)) {
    // The three amounts pass through enDeviseClient and travel with deviseClient, so an amount
    // added here must be converted the same way. The paid-in-full flag is decided in the sale's
    // own currency and in cents, so a residue such as 0.1 + 0.2 against 0.3 does not make a
    // settled sale look unpaid.
    etapes.append({QStringLiteral("upsert_client_vente"),
                   {{"client", s.client},
                    {"idm", p.idm},
                    {"id_suc", p.idSuc},
                    {"clients_pre", p.clientsPre},
                    {"regle_en_totalite",
                     ::montants::centimes(m.encaisse()) == ::montants::centimes(m.net) ? "1" : "0"},
                    {"montant_facture", f.enDeviseClient(m, m.net, p.taux)},
                    {"montant_paye_facture", f.enDeviseClient(m, m.encaisse(), p.taux)},
                    {"montant_restant", f.enDeviseClient(m, m.reste, p.taux)},
                    {"devise", f.deviseClient},
                    {"taux", tauxChange::effectif(p.taux)},
                    {"date_depot", f.jour},
                    {"status_commande", f.etatCommande},
                    {"numero_ticket", facture},
                    {"date_retrait", f.dateRetrait},
                    {"description", s.detail},
                    {"tel", s.telephone},
                    {"iu", f.cleVente}}});
  }

  const ChampsAppercu liberer{{"serveur", "no"}, {"idm", p.idm}, {"idsuc", p.idSuc}, {"iu", p.tableIu}};
  // The qualified name is required: the variable declared here already hides the function of the
  // same name within its own initialiser.
  const ChampsAppercu reglement = finalisationEnLigne::reglement(m.devise, p.taux);
  // Chooses which open lines the status update closes: those of the table where the sale is held
  // by table, otherwise those of the user's basket. Exactly one of the two fields is sent.
  const QPair<QString, QVariant> proprietaire = f.parTable ? QPair<QString, QVariant>{"tableid", p.tableIu}
                                                           : QPair<QString, QVariant>{"facture_owner", p.id};
  // Both conditions are needed for status 5. The day-book line goes in the same operation, so the
  // debt and what was received against it are sent together.
  if (f.listeC && m.credit) {
    ChampsAppercu credit{{"status", 5},
                         {"mode_paiement", s.modePaiement},
                         {"client", s.client},
                         {"tel_client", s.telephone},
                         {"facture", facture},
                         {"idm", p.idm},
                         {"idsuc", p.idSuc},
                         {"user", p.nom},
                         {"iduser", p.email},
                         {"old_status", 3},
                         {"poste", uneFois::poste()},
                         proprietaire};
    credit << reglement;
    etapes.append({QStringLiteral("update_vente_status"), credit});
    etapes.append({QStringLiteral("insert_journalier"),
                   ecritureVente::ligneJournalier(ecritureVente::Regles::finalisation(), m, s, p, f.jour,
                                                  facture, f.cleVente)});
    if (f.parTable) etapes.append({QStringLiteral("update_tbl_serveur"), liberer});
  } else if (!f.medical) {
    // A medical sale has no such step, since the consultation line stands for its basket. Any
    // other sale not taken by the credit branch has its lines moved from status 3 to 0.
    ChampsAppercu paye{{"status", 0}, {"mode_paiement", s.modePaiement}};
    if (f.listeC && f.parTable)
      paye << QPair<QString, QVariant>{"tel_client", s.telephone}
           << QPair<QString, QVariant>{"facture", facture} << QPair<QString, QVariant>{"heure", f.heure}
           << QPair<QString, QVariant>{"client", s.client};
    else
      paye << QPair<QString, QVariant>{"client", s.client}
           << QPair<QString, QVariant>{"tel_client", s.telephone}
           << QPair<QString, QVariant>{"facture", facture} << QPair<QString, QVariant>{"heure", f.heure};
    paye << QPair<QString, QVariant>{"idm", p.idm} << QPair<QString, QVariant>{"idsuc", p.idSuc}
         << QPair<QString, QVariant>{"user", p.nom} << QPair<QString, QVariant>{"iduser", p.email}
         << QPair<QString, QVariant>{"old_status", 3} << QPair<QString, QVariant>{"poste", uneFois::poste()}
         << proprietaire << reglement;
    if (f.listeC && f.parTable) etapes.append({QStringLiteral("update_tbl_serveur"), liberer});
    etapes.append({QStringLiteral("update_vente_status"), paye});
  }

  // The slip number is one of the sale's writes: it reaches the lines the checkout closed, in the same call.
  if (const QString numero = Bordereau::propre(s.bordereau);
      Bordereau::pertinent(s.modePaiement) && !numero.isEmpty())
    etapes.append({QStringLiteral("poser_bordereau"),
                   {{"idm", p.idm}, {"idsuc", p.idSuc}, {"facture", facture}, {"num_bordereau", numero}}});

  try {
    // Whether the sale was recorded now or by an earlier try whose answer was lost, the method
    // goes on as for a success, so the receipt is still handed over.
    res.dejaFaite =
        operationUnique::dejaFaite(co_await finalisationEnLigne::envoyer(p, facture, etapes, etat));
  } catch (const ErreurMeruva& e) {
    // The firm's stock refused to the last units another device sold: a refusal, nothing written.
    const plafonds::Plafond& stock = *plafonds::parNom(QString::fromLatin1(plafonds::kStockProduit));
    // A refusal is told from a failure by its text alone. The client message must be equal, while
    // the stock message need only begin with the known words, so what follows them may vary. If
    // either wording changes on one side only, the refusal is thrown as an error instead.
    if (e.message() != finalisationEnLigne::kClientInconnu &&
        !e.message().startsWith(QString::fromUtf8(stock.depasse)))
      throw;
    res.refus = e.message();
    co_return res;
  }

  res.enregistre = true;
  finalisations::remettreRecu(res.facture, s.client, s.telephone, s.modePaiement, res.iup);
  co_return res;
}

QCoro::Task<ResultatVente> FinalisationEnLigne::ignorer(PreferencesVente p, TotauxPanier totaux,
                                                        SaisieVente s,
                                                        std::shared_ptr<EtatFinalisation> etat) {
  const QString devise = finalisations::deviseReglementExigee(
      totaux, panierCaisse::deviseAffichage(totaux, p.devise), p.secteur, s);
  // One reading of the clock feeds the hour, the day and the key, so a sale closed around midnight
  // cannot carry the hour of one day and the date of another.
  const QDateTime maintenant = horloge::maintenant();
  const QString heure = maintenant.toString(formatsDate::kHeure);
  const QString jour = maintenant.date().toString(formatsDate::kJourStocke);
  const QString cleVente =
      QStringLiteral("C") + p.id + maintenant.toString(formatsDate::kHorodatage) + queueIu();
  const QString facture = etat->numeroFacture;
  etat->factureCourante = facture;
  const bool parTable = panierCaisse::secteurParTable(p.secteur);
  // s is this coroutine's own copy, so the caller's entry is not changed. Trimming must come
  // before the steps are built: a name made of spaces would otherwise pass the isEmpty test below
  // and be sent as a client.
  s.client = s.client.trimmed();
  s.telephone = s.telephone.trimmed();

  QList<QPair<QString, ChampsAppercu>> requetes;
  if (parTable)
    requetes.append({QStringLiteral("update_tbl_serveur"),
                     {{"serveur", "no"}, {"idm", p.idm}, {"idsuc", p.idSuc}, {"iu", p.tableIu}}});
  ChampsAppercu paye{{"status", 0},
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
                              : QPair<QString, QVariant>{"facture_owner", p.id}};
  paye << finalisationEnLigne::reglement(devise, p.taux);
  // The client step that may follow carries zero amounts and si_absent_seulement, so it asks for a
  // missing client to be created without charging this sale to the account.
  requetes.append({QStringLiteral("update_vente_status"), paye});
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
  ResultatVente res;
  // Nothing is caught here, unlike in enregistrer: a refusal by the server reaches the caller as
  // an exception, and the receipt keys stay as they were.
  res.dejaFaite =
      operationUnique::dejaFaite(co_await finalisationEnLigne::envoyer(p, facture, requetes, etat));
  res.enregistre = true;
  res.facture = facture;
  res.cleVente = cleVente;
  finalisations::remettreRecu(res.facture, s.client, s.telephone, s.modePaiement, res.iup);
  co_return res;
}
