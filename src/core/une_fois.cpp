/*
 * Keeps an operation that may happen once (a payment, a bed, a month's rent) from being recorded
 * by two devices. The table in evenements() drives it all: estFait tells whether a row records the
 * event, choses lists the keys it occupies, and tenuePar looks for another row holding one of
 * them. prendre asks the server for those keys before the row is written and notes the occurrence
 * as decided; refusHorsDecision then turns away writes whose occurrence was not decided. conflits
 * and regler deal with the cases that the server reports as done twice.
 */
#include "core/une_fois.h"

#include "core/en_texte.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>
#include <QtDebug>
#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>

#include "core/conflits_ouverts.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_aleatoire.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "core/taches.h"

namespace uneFois {
namespace {
// A take waits no longer than a pay-out's screen: the server's answer comes or the device works offline.
constexpr int kDelaiPriseMs = 8000;

// The fields common to the requests built here, read from the preferences at each call. The branch
// is stored under `idsuc` but sent as `id_suc`. poste() may create and save the device's
// identifier the first time it is called.
ChampsFormulaire base(const QString& action) {
  const PreferencesStore& p = PreferencesStore::instance();
  return {{QStringLiteral("action"), action},
          {QStringLiteral("idm"), p.texte(QStringLiteral("idm"))},
          {QStringLiteral("id_suc"), p.texte(QStringLiteral("idsuc"))},
          {QStringLiteral("poste"), poste()},
          {QStringLiteral("utilisateur"), p.texte(QStringLiteral("nom"))}};
}

// A form field holds one text, so a list travels as compact JSON: two keys give ["3/12","3/14"],
// and an empty list gives [].
QString listeJson(const QStringList& l) {
  return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(l)).toJson(QJsonDocument::Compact));
}

// The server's answer as JSON, or nothing when it gave none that can be read.
std::optional<QJsonObject> reponse(ReponseServeur r) {
  // A failed request, another HTTP status and an unreadable body all end as nullopt, and callers
  // cannot tell them apart: a take then falls back on the device, while conflits and regler report
  // a missing connection. r.json is read only once lireJson has succeeded.
  if (r.statutHttp != 200 || !r.lireJson()) return std::nullopt;
  return r.json;
}
}  // namespace

// The rules as data. In `fait` the conditions must all hold, and one matching value is enough
// within a condition. `chose` joins columns with commas, `moment` with plus signs, and a piece of
// `enMots` may end in ":date" or name a column of another table as "table.column@key". Column
// names must stay plain ASCII, since they are read as Latin-1, while labels and values are read as
// UTF-8.
const QList<Evenement>& evenements() {
  // Built at the first call and kept until the program ends, so the pointers that parNom and
  // pourLigne return into it stay valid. Two events may share a table if their conditions exclude
  // each other: on hotel_sejours, `statut` is "en_cours" for an occupied room and "cloture" for a
  // departure, so a stay matches one of them at most.
  static const QList<Evenement> liste{
      {.nom = kRetraitCarte,
       .libelle = "Paiement d'une carte d'épargne",
       .table = "operations_epargne_carte",
       .fait = {{"operation", {"retrait"}}, {"status", {"0"}}},
       .chose = "iu_carte",
       .occurrence = "iu",
       .dejaFait = "Carte déjà clôturée",
       .montant = "montant",
       .devise = "devise",
       .utilisateur = "nom_user",
       .nomChose = "membre",
       .enMots = {{"Carte n° ", "cartes_membres.numero@iu_carte"}, {"", "membre"}},
       .moment = "sys",
       .aFaire = "Le membre a été payé deux fois : récupérez le montant versé en double, puis supprimez le "
                 "paiement refusé sur son poste."},
      {.nom = kPaiementPrestation,
       .libelle = "Paiement d'une prestation d'abonné",
       .table = "prestation_abonnes",
       .fait = {{"status_paie", {"paid"}}, {"status", {"0"}}},
       .chose = "iu",
       .occurrence = "iu_vente",
       .dejaFait = "Prestation déjà payée",
       .montant = "montant",
       .devise = "devise",
       .nomChose = "nom_client",
       .enMots = {{"", "nom_client"}, {"prestation du ", "date_operation:date"}},
       .aFaire = "La prestation a été encaissée deux fois : rendez le montant au client, puis annulez le "
                 "paiement refusé sur son poste."},
      {.nom = kSiegeCourse,
       .libelle = "Siège d'une course",
       .table = "sieges_engins",
       .fait = {{"etat", {"Occupé"}}, {"status", {"0"}}},
       .chose = "iu",
       .occurrence = "occupant",
       .dejaFait = "Siège déjà vendu",
       .nomChose = "nom",
       .enMots = {{"Siège ", "nom"}, {"passager ", "occupant"}},
       .aFaire = "Le siège a été vendu deux fois : donnez un autre siège au passager refusé ou remboursez "
                 "son billet."},
      {.nom = kCheckoutSejour,
       .libelle = "Départ d'un séjour d'hôtel",
       .table = "hotel_sejours",
       .fait = {{"statut", {"cloture"}}},
       .chose = "iu",
       .occurrence = "date_sortie_reelle",
       .dejaFait = "Séjour déjà clôturé",
       .montant = "montant_paye",
       .devise = "devise",
       .nomChose = "chambre_numero",
       .enMots = {{"Chambre ", "chambre_numero"}, {"", "client_nom"}},
       .moment = "date_sortie_reelle",
       .aFaire = "Le départ a été enregistré deux fois : rendez ce qui a été encaissé en double, puis "
                 "annulez le départ refusé."},
      {.nom = kOccupationChambre,
       .libelle = "Occupation d'une chambre d'hôtel",
       .table = "hotel_sejours",
       .fait = {{"statut", {"en_cours"}}, {"status", {"0"}}},
       .chose = "id_suc,chambre_numero",
       .occurrence = "iu",
       .dejaFait = "Chambre déjà occupée",
       .montant = "montant_paye",
       .devise = "devise",
       .nomChose = "client_nom",
       .enMots = {{"Chambre ", "chambre_numero"}, {"nuit du ", "date_entree:date"}, {"", "client_nom"}},
       .moment = "date_entree",
       .aFaire = "La chambre a été donnée à deux clients : attribuez une autre chambre au client refusé et "
                 "reprenez son séjour."},
      {.nom = kSoldeFactureHotel,
       .libelle = "Règlement d'une facture d'hôtel",
       .table = "hotel_factures",
       .fait = {{"statut", {"payee"}}},
       .chose = "iu",
       .occurrence = "iu_reglement",
       .dejaFait = "Facture déjà réglée",
       .montant = "montant_paye",
       .devise = "devise",
       .nomChose = "client_nom",
       .enMots = {{"Facture ", "numero"}, {"", "client_nom"}},
       .aFaire = "La facture a été réglée deux fois : rendez le montant au client, puis annulez le "
                 "règlement refusé."},
      {.nom = kLoyerMois,
       .libelle = "Loyer d'un mois",
       .table = "hotel_loyers",
       .fait = {{"status", {"0"}}},
       .chose = "iu_locataire,periode",
       .occurrence = "iu",
       .dejaFait = "Loyer du mois déjà ouvert",
       .montant = "montant_paye",
       .devise = "devise",
       .nomChose = "periode",
       .enMots = {{"Loyer ", "periode"}, {"", "hotel_locataires.nom@iu_locataire"}},
       .moment = "date_paiement",
       .aFaire = "Le mois a été ouvert deux fois : reportez les tranches du mois refusé sur le mois gardé, "
                 "puis supprimez-le."},
      {.nom = kLoyerBien,
       .libelle = "Loyer d'un bien",
       .table = "paiementloyer",
       .fait = {{"status", {"0"}}},
       .chose = "idbien,annee,mois",
       .occurrence = "iu",
       .dejaFait = "Loyer de ce mois déjà payé",
       .montant = "paye",
       .devise = "devise",
       .utilisateur = "user",
       .nomChose = "client",
       .enMots = {{"Mois ", "mois"}, {"année ", "annee"}, {"", "client"}},
       .moment = "date_operation",
       .aFaire = "Le loyer du mois a été payé deux fois : rendez le montant au client, puis supprimez le "
                 "paiement refusé."},
      {.nom = kRecompenseFidelite,
       .libelle = "Récompense de fidélité",
       .table = "ventes",
       .fait = {{"id_produit", {"R88SIR1"}}, {"status", {"0"}}},
       .chose = "recompense",
       .occurrence = "iu_recompense",
       .dejaFait = "Récompense déjà accordée",
       .montant = "remise",
       .devise = "devise",
       .utilisateur = "user",
       .nomChose = "client",
       .enMots = {{"Facture ", "facture"}, {"", "client"}},
       .moment = "date_operation+heure",
       .aFaire = "La récompense a été accordée deux fois : la remise du second achat n'était pas due ; "
                 "notez-la auprès du client, puis marquez le conflit réglé."},
      {.nom = kSortieTicketParking,
       .libelle = "Sortie d'un ticket de parking",
       .table = "parking_tickets",
       .fait = {{"etat", {"paye"}}},
       .chose = "iu",
       .occurrence = "heure_sortie",
       .dejaFait = "Ticket déjà encaissé",
       .montant = "montant_paye",
       .devise = "devise",
       .utilisateur = "agent_sortie",
       .nomChose = "plaque",
       .enMots = {{"Ticket ", "code_ticket"}, {"", "plaque"}},
       .moment = "heure_sortie",
       .aFaire = "Le ticket a été encaissé deux fois : rendez le montant au client, puis annulez "
                 "l'encaissement refusé."},
      // A member's month of one category (access, coaching), counted from the day the payment's
      // period starts; a day pass holds its day.
      {.nom = kMoisSalle,
       .libelle = "Mois d'abonnement à la salle",
       .table = "abonnements_salle",
       .fait = {{"status", {"0"}}, {"statut", {"actif", ""}}},
       .chose = "iu_abonne,categorie",
       .occurrence = "iu",
       .dejaFait = "Abonnement déjà payé pour cette période",
       .genre = Genre::periode,
       .etendue = {.pas = Pas::mois, .debut = "date_debut", .fin = "date_echeance"},
       .montant = "montant",
       .devise = "devise",
       .utilisateur = "user",
       .nomChose = "nom_abonne",
       .enMots = {{"", "nom_abonne"}, {"", "categorie"}, {"à partir du ", "date_debut:date"}},
       .moment = "date_paiement+heure",
       .aFaire = "La période a été payée deux fois : rendez le montant au membre, puis supprimez le "
                 "paiement refusé sur son poste."},
      {.nom = kPresenceSalle,
       .libelle = "Présence d'un membre à la salle",
       .table = "presences_gym",
       .fait = {{"status", {"0"}}},
       .chose = "iu_abonne",
       .occurrence = "iu",
       .dejaFait = "a déjà pointé aujourd'hui",
       .genre = Genre::periode,
       .etendue = {.pas = Pas::jour, .debut = "date_presence"},
       .nomChose = "nom_abonne",
       .enMots = {{"", "nom_abonne"}, {"le ", "date_presence:date"}},
       .moment = "date_presence+heure",
       .aFaire = "Le membre a été compté deux fois : supprimez la présence refusée, puis marquez le "
                 "conflit réglé."},
      {.nom = kPresenceCoach,
       .libelle = "Présence d'un coach à la salle",
       .table = "presences_coach",
       .fait = {{"status", {"0"}}},
       .chose = "iu_coach",
       .occurrence = "iu",
       .dejaFait = "a déjà pointé aujourd'hui",
       .genre = Genre::periode,
       .etendue = {.pas = Pas::jour, .debut = "date_presence"},
       .nomChose = "nom_coach",
       .enMots = {{"", "nom_coach"}, {"le ", "date_presence:date"}},
       .moment = "date_presence+heure",
       .aFaire = "Le coach a été compté deux fois : supprimez la présence refusée, puis marquez le "
                 "conflit réglé."},
      {.nom = kNuitsChambre,
       .libelle = "Nuits d'une chambre réservée",
       .table = "hotel_reservations",
       .fait = {{"statut", {"reservee"}}, {"status", {"0"}}},
       .chose = "id_suc,chambre_numero",
       .occurrence = "iu",
       .dejaFait = "Chambre déjà réservée sur cette période",
       .genre = Genre::periode,
       .etendue = {.pas = Pas::nuit, .debut = "date_debut", .fin = "date_fin"},
       .montant = "acompte",
       .devise = "devise",
       .nomChose = "client_nom",
       .enMots = {{"Chambre ", "chambre_numero"},
                  {"du ", "date_debut:date"},
                  {"au ", "date_fin:date"},
                  {"", "client_nom"}},
       .moment = "date_creation",
       .aFaire = "La chambre a été réservée deux fois pour les mêmes nuits : proposez une autre chambre ou "
                 "d'autres dates au client refusé, puis annulez sa réservation."},
      // A pupil's day: its arrival and exit go on one row, whichever device made it.
      {.nom = kPresenceEcole,
       .libelle = "Présence d'un apprenant à l'école",
       .table = "presences_ecole",
       .fait = {{"status", {"0"}}},
       .chose = "matricule",
       .occurrence = "iu",
       .dejaFait = "Présence du jour déjà enregistrée",
       .genre = Genre::periode,
       .etendue = {.pas = Pas::jour, .debut = "date_presence"},
       .utilisateur = "user",
       .nomChose = "nom_complet",
       .enMots = {{"", "nom_complet"}, {"le ", "date_presence:date"}},
       .moment = "date_creation",
       .aFaire = "L'apprenant a été pointé deux fois le même jour : reportez sur la présence gardée l'heure "
                 "de la présence refusée, puis supprimez-la."},
      // A worker's day: the arrival and the departure go on one row, whichever device pointed them.
      {.nom = kPresenceTravailleur,
       .libelle = "Présence d'un travailleur",
       .table = "presences_travailleur",
       .fait = {{"status", {"0"}}},
       .chose = "iu_travailleur",
       .occurrence = "iu",
       .dejaFait = "Présence du jour déjà enregistrée",
       .genre = Genre::periode,
       .etendue = {.pas = Pas::jour, .debut = "date_presence"},
       .nomChose = "nom_travailleur",
       .enMots = {{"", "nom_travailleur"}, {"le ", "date_presence:date"}},
       .moment = "date_creation",
       .aFaire = "Le travailleur a été pointé deux fois le même jour : reportez sur la présence gardée "
                 "l'heure de la présence refusée, puis supprimez-la."},
      // A bed holds one patient at a time, each stay its occurrence; the patient's discharge frees it.
      {.nom = kLitHopital,
       .libelle = "Lit d'hôpital",
       .table = "admissionHopital",
       .fait = {{.colonne = "codepatient", .valeurs = {"no", ""}, .aucune = true},
                {.colonne = "status", .valeurs = {"0"}}},
       .chose = "id_suc,code",
       .occurrence = "iu_hospital",
       .dejaFait = "Lit déjà occupé",
       .nomChose = "code",
       .enMots = {{"Lit ", "code"},
                  {"chambre ", "codechambre"},
                  {"", "nompatient"},
                  {"admis le ", "date_debut:date"}},
       .aFaire = "Le lit a été donné à deux patients : attribuez un autre lit au patient refusé, puis "
                 "reprenez son admission.",
       .ligneChose = true},
      // A member holds one live account per product and currency, whichever device opened it; the
      // first operation recorded on a new number opens it as well.
      {.nom = kCompteEpargne,
       .libelle = "Ouverture d'un compte d'épargne",
       .table = "comptes_epargne",
       .fait = {{"status", {"0"}}},
       .chose = "iu_membre,iu_produit,devise",
       .occurrence = "numero_compte",
       .dejaFait = "Compte d'épargne déjà ouvert pour ce produit et cette devise",
       // What was recorded on the refused account: the money to give back.
       .montant = "entree",
       .devise = "devise",
       .nomChose = "numero_compte",
       .enMots = {{"Compte n° ", "numero_compte"},
                  {"", "nom_produit"},
                  {"", "devise"},
                  {"", "membres_epargne.nom@iu_membre"}},
       .moment = "sys",
       .aFaire = "Le compte a été ouvert deux fois : le compte refusé et son dépôt sont mis de côté ; "
                 "enregistrez à nouveau le dépôt refusé sur le compte gardé."},
      {.nom = kCompteCredit,
       .libelle = "Ouverture d'un compte de crédit",
       .table = "comptes_credit",
       .fait = {{"status", {"0"}}},
       .chose = "iu_membre,iu_produit,devise",
       .occurrence = "numero_compte",
       .dejaFait = "Compte de crédit déjà ouvert pour ce produit et cette devise",
       .montant = "octroi",
       .devise = "devise",
       .nomChose = "numero_compte",
       .enMots = {{"Compte n° ", "numero_compte"},
                  {"", "nom_produit"},
                  {"", "devise"},
                  {"", "membres_epargne.nom@iu_membre"}},
       .moment = "sys",
       .aFaire = "Le compte a été ouvert deux fois : le compte refusé et son prêt sont mis de côté ; "
                 "reprenez le prêt refusé sur le compte gardé."},
      // A pro forma's number is given once per branch; each of its lines carries the validation's key.
      {.nom = kNumeroProforma,
       .libelle = "Validation d'un pro forma",
       .table = "proforma",
       // A deleted pro forma keeps its number: it may still be printed and read in the history.
       .fait = {{"status", {"0", "1"}}},
       .chose = "id_suc,facture",
       .occurrence = "cle_evenement",
       .dejaFait = "Numéro de pro forma déjà validé",
       .utilisateur = "user",
       .nomChose = "facture",
       .enMots = {{"Pro forma n° ", "facture"}, {"", "client"}},
       .aFaire = "Le numéro a été donné à deux pro forma : le pro forma refusé et ses lignes sont mis de "
                 "côté ; validez-le à nouveau sous un nouveau numéro."},
      // A voucher's number is its row's key with the server: expenses and withdrawals share one space,
      // till top-ups another. A deleted voucher keeps its number, as the device always refused it; rows
      // that are no voucher (a hotel refund, a counter exchange) draw their key and carry no voucher's.
      {.nom = kNumeroBonSortie,
       .libelle = "Bon de sortie de caisse",
       .table = "depenses",
       .fait = {{.colonne = "status", .valeurs = {"0", "1"}},
                {.colonne = "cle_evenement", .valeurs = {kCleBon}, .prefixe = true}},
       .chose = "id_suc,iu",
       .occurrence = "cle_evenement",
       .dejaFait = "Numéro de bon de sortie déjà utilisé",
       .montant = "montant",
       .devise = "devise",
       .utilisateur = "user",
       .nomChose = "iu",
       .enMots = {{"Bon n° ", "iu"}, {"", "motif"}, {"", "beneficiaire"}},
       .aFaire = "Le numéro a été donné à deux bons : la sortie refusée et son mouvement de caisse sont mis "
                 "de côté ; enregistrez-la à nouveau sous un nouveau numéro."},
      {.nom = kNumeroBonEntree,
       .libelle = "Bon d'entrée en caisse",
       .table = "approvisionner_caisse",
       .fait = {{.colonne = "status", .valeurs = {"0", "1"}},
                {.colonne = "cle_evenement", .valeurs = {kCleBon}, .prefixe = true}},
       .chose = "id_suc,iu",
       .occurrence = "cle_evenement",
       .dejaFait = "Numéro de bon d'entrée déjà utilisé",
       .montant = "montant",
       .devise = "devise",
       .utilisateur = "nom_caissier",
       .nomChose = "iu",
       .enMots = {{"Bon n° ", "iu"}, {"", "libelle"}, {"", "nom_provenance"}},
       .aFaire = "Le numéro a été donné à deux bons : l'entrée refusée est mise de côté ; enregistrez-la à "
                 "nouveau sous un nouveau numéro."},
  };
  return liste;
}

// The name must match exactly, case included. An unknown name gives nullptr, which callers have to
// test.
const Evenement* parNom(const QString& nom) {
  for (const Evenement& e : evenements())
    if (nom == QLatin1String(e.nom)) return &e;
  return nullptr;
}

bool ligneEstLaChose(const Evenement& e) {
  // The comparison covers the whole text of `chose`: "iu" alone qualifies, but "id_suc,iu" does
  // not. A row known by other columns, such as the hospital bed with "id_suc,code", has to say so
  // through `ligneChose`.
  return e.ligneChose || QLatin1String(e.chose) == QLatin1String("iu");
}

// Whether the row records the event: the first condition that fails settles it. Only the columns
// named in `fait` are looked at, so a row can pass here and still occupy nothing; choses answers
// that second question.
bool estFait(const Evenement& e, const QJsonObject& ligne) {
  for (const Etat& etat : e.fait) {
    const QString v = serveur::texte(ligne.value(QLatin1String(etat.colonne)));
    // The expected values are decoded as UTF-8 because some carry accents: "Occupé" read as
    // Latin-1 would match no seat. With `prefixe`, the start of the value is enough, which is how
    // a voucher is told from other rows of its table by its key.
    const bool parmi = std::any_of(etat.valeurs.begin(), etat.valeurs.end(), [&](const char* ok) {
      return etat.prefixe ? v.startsWith(QString::fromUtf8(ok)) : v == QString::fromUtf8(ok);
    });
    // `aucune` turns the condition round. For a bed, `codepatient` must be neither "no" nor empty:
    // "P12" gives parmi false against aucune true, so the check goes on, while "no" gives true
    // against true and the bed counts as free.
    if (parmi == etat.aucune) return false;
  }
  return true;
}

// The columns that decide whether a row of this table records an event, for which thing and which
// occurrence. Events on the same table are merged without duplicates, in order of first
// appearance: hotel_sejours gives statut, iu, date_sortie_reelle, status, id_suc, chambre_numero.
// A table without events gives an empty list. Amounts and wording columns are left out, so a new
// rule that reads another column must add it here.
QStringList colonnesSuivies(const QString& table) {
  QStringList cols;
  const auto ajouter = [&cols](const char* noms) {
    // An event need not have a date range, and a range need not have an end: those pointers are
    // then null.
    if (!noms) return;
    for (const QString& c : QString::fromLatin1(noms).split(QLatin1Char(',')))
      if (!cols.contains(c)) cols << c;
  };
  for (const Evenement& e : evenements()) {
    if (table != QLatin1String(e.table)) continue;
    for (const Etat& etat : e.fait) ajouter(etat.colonne);
    ajouter(e.chose);
    ajouter(e.occurrence);
    ajouter(e.etendue.debut);
    ajouter(e.etendue.fin);
  }
  return cols;
}

namespace {
// The occurrences `prendre` was asked for and did not refuse, "event/occurrence", while the check runs.
struct Decidees {
  // Held for every access to `cles`, so that a decision can be noted on one thread while a write
  // is checked on another.
  std::mutex verrou;
  // Entries are added and not removed, so a decision holds until the program ends and a later edit
  // of the same occurrence passes too.
  QSet<QString> cles;
};
Decidees& decidees() {
  static Decidees d;
  return d;
}
// The event's name is part of the key, so an occurrence decided for one event does not open the
// way for another event that happens to use the same value.
QString cleDecidee(const char* evenement, const QString& occurrence) {
  return QString::fromLatin1(evenement) + QLatin1Char('/') + occurrence;
}
bool estDecidee(const char* evenement, const QString& occurrence) {
  Decidees& d = decidees();
  const std::lock_guard garde(d.verrou);
  return d.cles.contains(cleDecidee(evenement, occurrence));
}
void noterDecidee(const char* evenement, const QString& occurrence) {
  // Nothing is kept while the check is off, so the set does not grow for no use. A decision made
  // during that time is unknown to estDecidee afterwards.
  if (!proprietaires::verificationActive()) return;
  Decidees& d = decidees();
  const std::lock_guard garde(d.verrou);
  d.cles.insert(cleDecidee(evenement, occurrence));
}
}  // namespace

// Gives an empty text when the write may go ahead, otherwise the message of the first rule it
// breaks. `ancien` is the row before the write, empty for an insertion, and `nouveau` the row
// after it. A write that takes a row out of the event, such as a deletion that changes `status`
// from "0" to "1" on a seat, passes because the new row no longer satisfies estFait.
QString refusHorsDecision(const QString& table, const QJsonObject& ancien, const QJsonObject& nouveau) {
  if (proprietaires::ecritureLibre()) return {};
  for (const Evenement& e : evenements()) {
    // A row that holds no thing (a plain discount line, a reservation without its dates) records no
    // occurrence, as for the server's check.
    if (table != QLatin1String(e.table) || !estFait(e, nouveau) || choses(e, nouveau).isEmpty()) continue;
    const auto occurrence = [&e](const QJsonObject& l) {
      return serveur::texte(l.value(QLatin1String(e.occurrence)));
    };
    if (estDecidee(e.nom, occurrence(nouveau))) continue;
    // An edit that leaves the event, its things and its occurrence as they were decides nothing
    // new, so correcting a client's name on a stay passes. Moving that stay from room 12 to room
    // 14 changes its things, and is refused unless the stay's occurrence was decided. An insertion
    // has no old row to lean on and needs the decision.
    if (!ancien.isEmpty() && estFait(e, ancien) && choses(e, ancien) == choses(e, nouveau) &&
        occurrence(ancien) == occurrence(nouveau))
      continue;
    return QStringLiteral("Écriture refusée : « %1 » (%2) ne s'écrit que par sa règle %3")
        .arg(QString::fromUtf8(e.libelle), table, QString::fromLatin1(e.nom));
  }
  return {};
}

// The key of the thing a row is about: branch "3" and room "12" give "3/12". The column order in
// `chose` fixes the order of the parts, so changing it would change the keys compared with other
// rows and sent to the server.
QString chose(const Evenement& e, const QJsonObject& ligne) {
  QStringList parts;
  for (const QString& c : QString::fromLatin1(e.chose).split(QLatin1Char(',')))
    parts << serveur::texte(ligne.value(c));
  // One missing part voids the whole key; otherwise rows without a room number would all share
  // "3/" and seem to hold the same thing. QString() compares equal to an empty string, so null and
  // empty parts are both caught.
  return parts.contains(QString()) ? QString() : parts.join(QLatin1Char('/'));
}

namespace {
// The day a stored date or moment starts with ("2027-01-01", "2027-01-01T14:00:00").
QDate jourDe(const QJsonObject& ligne, const char* colonne) {
  // An invalid date stands for no column, an empty value or a text that does not start with an ISO
  // day. pas relies on it to tell an open range from a closed one.
  if (!colonne) return {};
  // Ten characters are the length of "2027-01-01"; cutting there drops the hour, so a moment and a
  // plain date of the same day give the same step.
  return QDate::fromString(serveur::texte(ligne.value(QLatin1String(colonne))).trimmed().left(10),
                           Qt::ISODate);
}

// No range runs past ten years: a wrong end date must not hold thousands of steps.
constexpr int kPasMax = 3660;

// Splits a range into the dates that stand for its days, nights or months, so that comparing two
// ranges comes down to finding a common date. Without a valid start there is no step at all, and
// the row holds nothing; with one, there is at least one step, whatever the end.
QList<QDate> pas(const Etendue& t, const QJsonObject& ligne) {
  const QDate debut = jourDe(ligne, t.debut);
  if (!debut.isValid()) return {};
  const QDate fin = jourDe(ligne, t.fin);
  QList<QDate> l;
  switch (t.pas) {
    case Pas::jour:
      // The last day is included: 1 to 3 March gives three days. The test d == debut lets the
      // first day in when the end is absent or earlier than the start, which is the case of a
      // presence, whose rule has no end column.
      for (QDate d = debut; l.size() < kPasMax && (d == debut || (fin.isValid() && d <= fin));
           d = d.addDays(1))
        l << d;
      break;
    case Pas::nuit:
      // The end is the departure day and is not a night: 1 to 3 March gives the nights of the 1st
      // and 2nd, so another client can arrive on the 3rd. An absent end, or one that is not after
      // the start, falls back below on the single night of arrival.
      for (QDate d = debut; l.size() < kPasMax && fin.isValid() && d < fin; d = d.addDays(1)) l << d;
      if (l.isEmpty()) l << debut;
      break;
    case Pas::mois:
      // Each month is counted from the start and not from the previous step, because addMonths
      // shortens a day that the month lacks: from 31 January 2027 the steps are 31 January, 28
      // February, 31 March, where chaining would slip to 28 March. With an end on 30 April that
      // makes three months, the end itself being excluded. The cap is 3660 / 30 = 122 steps.
      for (int k = 0; k < kPasMax / 30 && fin.isValid() && debut.addMonths(k) < fin; ++k)
        l << debut.addMonths(k);
      if (l.isEmpty()) l << debut;
      break;
  }
  return l;
}
}  // namespace

// The keys a row occupies. An event of genre `chose` has one, such as "3/12"; a period has one per
// step, such as "3/12/2027-03-01" and "3/12/2027-03-02". The list is empty when a key column is
// empty or when a period has no valid start, and such a row conflicts with nothing.
QStringList choses(const Evenement& e, const QJsonObject& ligne) {
  const QString c = chose(e, ligne);
  if (c.isEmpty()) return {};
  if (e.genre == Genre::chose) return {c};
  QStringList l;
  for (const QDate& d : pas(e.etendue, ligne)) l << c + QLatin1Char('/') + d.toString(Qt::ISODate);
  return l;
}

// The first of `lignes` that records the event under another occurrence and shares a key with
// `ligne`. `ligne` itself is not put through estFait, so it can be tested before it is marked as
// done. A booking for the nights of 1 and 2 March meets one for 2 and 3 March on the 2nd, but not
// one that starts on the 3rd.
std::optional<QJsonObject> tenuePar(const Evenement& e, const QList<QJsonObject>& lignes,
                                    const QJsonObject& ligne) {
  const QStringList miennes = choses(e, ligne);
  const QString occurrence = serveur::texte(ligne.value(QLatin1String(e.occurrence)));
  for (const QJsonObject& autre : lignes) {
    // Rows with the same occurrence are passed over, otherwise a row already stored would be in
    // conflict with itself when it is edited.
    if (!estFait(e, autre) || serveur::texte(autre.value(QLatin1String(e.occurrence))) == occurrence)
      continue;
    for (const QString& c : choses(e, autre))
      if (miennes.contains(c)) return autre;
  }
  return std::nullopt;
}

// Database rows are turned into JSON objects and handed to the other overload, so that local rows
// and server rows are judged by one rule.
std::optional<QJsonObject> tenuePar(const Evenement& e, const Rows& lignes, const Row& ligne) {
  QList<QJsonObject> l;
  for (const Row& r : lignes) l << QJsonObject::fromVariantMap(r);
  return tenuePar(e, l, QJsonObject::fromVariantMap(ligne));
}

// Describes a row for the user from the pieces in `enMots`, giving for example "Chambre 12 · du …
// · au …". `autre` reads one column of another table by key; if it is not supplied, the pieces
// that need it are left out.
QString enMots(const Evenement& e, const QJsonObject& ligne, const LectureAutre& autre) {
  QStringList morceaux;
  for (const auto& [prefixe, morceau] : e.enMots) {
    QString piece = QString::fromLatin1(morceau);
    const bool date = piece.endsWith(QLatin1String(":date"));
    // Removes the five characters of ":date", leaving the bare column name to read.
    if (date) piece.chop(5);
    QString valeur;
    if (const qsizetype arobase = piece.indexOf(QLatin1Char('@')); arobase > 0) {
      // For "membres_epargne.nom@iu_membre", the part before the @ gives the table and the column
      // to read, and the part after it names the column of this row that holds the key. Nothing is
      // looked up when that key is empty.
      const QStringList tc = piece.left(arobase).split(QLatin1Char('.'));
      const QString cle = serveur::texte(ligne.value(piece.mid(arobase + 1)));
      if (tc.size() == 2 && !cle.isEmpty() && autre) valeur = autre(tc[0], cle, tc[1]);
    } else {
      valeur = serveur::texte(ligne.value(piece));
    }
    valeur = valeur.trimmed();
    // The prefix goes with its value: a row without a room number shows no lone "Chambre ". The
    // test comes before the date formatting, which therefore does not receive an empty text.
    if (valeur.isEmpty()) continue;
    if (date) valeur = formatsDate::jourLisible(valeur);
    morceaux << QString::fromUtf8(prefixe) + valeur;
  }
  return morceaux.join(QStringLiteral(" · "));
}

// "date_operation+heure" gives the day and the hour separated by a space. Empty parts are removed
// first, so a row without an hour gives the day alone, with no trailing space.
QString momentFait(const Evenement& e, const QJsonObject& ligne) {
  if (!e.moment) return {};
  QStringList parts;
  for (const QString& c : QString::fromLatin1(e.moment).split(QLatin1Char('+')))
    parts << serveur::texte(ligne.value(c)).trimmed();
  parts.removeAll(QString());
  return parts.join(QLatin1Char(' '));
}

QString aFaire(const QString& nom) {
  const Evenement* e = parNom(nom);
  // The general advice serves both for an event without its own text and for a name that is not in
  // the table, so a conflict can be shown with guidance in either case.
  return e && e->aFaire ? QString::fromUtf8(e->aFaire)
                        : QStringLiteral(
                              "Réglez l'opération refusée (remboursement, annulation) sur son "
                              "poste, puis marquez le conflit réglé.");
}

// The first event of this table that the row records, or nullptr. The row's things are not
// checked, so the event found may still have an empty list of choses.
const Evenement* pourLigne(const QString& table, const QJsonObject& ligne) {
  for (const Evenement& e : evenements())
    if (table == QLatin1String(e.table) && estFait(e, ligne)) return &e;
  return nullptr;
}

// The device's identifier, drawn at random when first needed and saved at once. Later calls and
// later runs read the same one back for as long as the preference is kept.
QString poste() {
  PreferencesStore& p = PreferencesStore::instance();
  QString id = p.texte(QStringLiteral("poste_une_fois"));
  if (id.isEmpty()) {
    id = iuAleatoire(16);
    p.setString(QStringLiteral("poste_une_fois"), id);
  }
  return id;
}

// Adds the two fields that base already includes, for a form built without it; using both would
// send them twice.
void signer(ChampsFormulaire& c) {
  c.append({QStringLiteral("poste"), poste()});
  c.append({QStringLiteral("utilisateur"), PreferencesStore::instance().texte(QStringLiteral("nom"))});
}

namespace {
// Asks the server for the things and ends in one of three ways: granted, left to the device, or an
// exception when another occurrence holds them. `d` is a reference that is read again after the
// suspension, so the caller must keep the object alive until the task ends; prendre does so by
// holding its own copy.
QCoro::Task<Issue> demanderPrise(const Demande& d) {
  ChampsFormulaire c = base(QStringLiteral("prendre"));
  c.append({QStringLiteral("evenement"), QString::fromLatin1(d.evenement)});
  c.append({QStringLiteral("choses"), listeJson(d.choses)});
  c.append({QStringLiteral("occurrence"), d.occurrence});
  c.append({QStringLiteral("iu_ligne"), d.iuLigne});
  c.append({QStringLiteral("montant"), enTexte::decimal(d.montant)});
  c.append({QStringLiteral("devise"), d.devise});
  c.append({QStringLiteral("libelle"), d.libelle});
  const std::optional<QJsonObject> o = reponse(co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(kChemin), std::move(c), horloge::delaiMs(kDelaiPriseMs)));
  if (!o) {
    qInfo().noquote() << QStringLiteral("Une fois : serveur injoignable, %1 décidé sur ce poste")
                             .arg(QLatin1String(d.evenement));
    co_return Issue::SansReponse;
  }
  if (serveur::status(*o)) co_return Issue::Accordee;
  const QString m = serveur::message(*o);
  // Only "another occurrence holds it" is a refusal; a server that cannot decide leaves it to the device.
  if (!o->value(QStringLiteral("deja_fait")).toBool()) {
    qInfo().noquote()
        << QStringLiteral("Une fois : %1 non décidé par le serveur (%2)").arg(QLatin1String(d.evenement), m);
    co_return Issue::SansReponse;
  }
  // The exception crosses prendre before the occurrence is noted, so a refused occurrence does not
  // become a decided one.
  throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Déjà fait sur un autre poste.") : m);
}
}  // namespace

// To be awaited before the row is written, since refusHorsDecision looks for the occurrence noted
// here. The request is taken by value because the coroutine's frame must own it while the server
// is awaited.
QCoro::Task<Issue> prendre(Demande d) {
  const Issue issue = co_await demanderPrise(d);
  // Granted, or left to this device: its write of the occurrence goes through the rule.
  noterDecidee(d.evenement, d.occurrence);
  co_return issue;
}

// Gives back things taken earlier under this occurrence. The server's reply is not read, so
// finishing says that the request was made, not that the server accepted it.
QCoro::Task<> rendre(QString evenement, QStringList choses, QString occurrence) {
  ChampsFormulaire c = base(QStringLiteral("rendre"));
  c.append({QStringLiteral("evenement"), evenement});
  c.append({QStringLiteral("choses"), listeJson(choses)});
  c.append({QStringLiteral("occurrence"), occurrence});
  co_await ServeurClient::instance().postFormulaire(QString::fromLatin1(kChemin), std::move(c),
                                                    horloge::delaiMs(kDelaiPriseMs));
}

// Takes several things as a whole, one after another. If the second of three is refused, the first
// is given back, the third is not asked for, and the refusal reaches the caller. An empty list
// counts as granted.
QCoro::Task<Issue> prendreTout(QList<Demande> demandes) {
  QList<Demande> accordees;
  for (const Demande& d : demandes) {
    // The exception is kept aside because C++ does not allow co_await inside a catch block, and
    // giving back needs one.
    std::exception_ptr refus;
    try {
      const Issue issue = co_await prendre(d);
      // Without the server the rest is decided here as well.
      if (issue == Issue::SansReponse) {
        // Asking stops at the first silence, so the remaining requests do not each wait for the
        // time limit. Every request is noted, including those not yet sent, or their writes would
        // be refused; noting one twice is harmless in a set.
        for (const Demande& reste : demandes) noterDecidee(reste.evenement, reste.occurrence);
        // Accordee here means that the server granted at least one request before it fell silent,
        // not that it granted them all.
        co_return accordees.isEmpty() ? Issue::SansReponse : Issue::Accordee;
      }
      // Holds only what the server itself granted, so the give-back below does not name a thing
      // that was refused.
      accordees << d;
    } catch (...) {
      refus = std::current_exception();
    }
    if (refus) {
      co_await rendreTout(accordees);
      std::rethrow_exception(refus);
    }
  }
  co_return Issue::Accordee;
}

QCoro::Task<> rendreTout(QList<Demande> demandes) {
  for (const Demande& d : demandes) co_await rendre(QString::fromLatin1(d.evenement), d.choses, d.occurrence);
}

// The conflicts known to the server. No readable answer raises ErreurServeur, and an answer with a
// negative status raises ErreurMeruva with the server's message, so a caller can tell being
// offline from being refused.
QCoro::Task<QList<QJsonObject>> conflits() {
  const std::optional<QJsonObject> o = reponse(co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(kChemin), base(QStringLiteral("conflits")), horloge::delaiMs(kDelaiPriseMs)));
  if (!o) throw ErreurServeur(EchecServeur::PasDeConnexion, QStringLiteral("Pas de connexion au serveur."));
  if (!serveur::status(*o)) throw ErreurMeruva(serveur::message(*o));
  // Reached only with a valid answer: a failure leaves the known count of open conflicts alone.
  // Elements that are not objects are skipped and are not part of the new count.
  QList<QJsonObject> l;
  for (const QJsonValue& v : o->value(QStringLiteral("data")).toArray())
    if (v.isObject()) l << v.toObject();
  // The whole list is a count as good as the reception's.
  ConflitsOuverts::fixer(static_cast<int>(l.size()));
  co_return l;
}

// Marks one conflict as settled on the server, and returns normally only if the server confirms
// it. The count of open conflicts is not updated here; a new call to conflits does that.
QCoro::Task<> regler(qint64 id) {
  ChampsFormulaire c = base(QStringLiteral("regler"));
  c.append({QStringLiteral("id"), QString::number(id)});
  const std::optional<QJsonObject> o = reponse(co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(kChemin), std::move(c), horloge::delaiMs(kDelaiPriseMs)));
  if (!o) throw ErreurServeur(EchecServeur::PasDeConnexion, QStringLiteral("Pas de connexion au serveur."));
  if (!serveur::status(*o)) throw ErreurMeruva(serveur::message(*o));
}
}  // namespace uneFois
