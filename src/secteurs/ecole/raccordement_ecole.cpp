/*
 * Connects the school sector to two registries of the application: the receipt contexts, which get
 * a function filling in a pupil's details and fee figures, and the named pages, which get one
 * factory per screen, dialog or sheet. Registration stores functions and builds no widget. When a
 * receipt is prepared, the context function starts from the invoice number, takes the fee, school
 * year and pupil from the invoice's first sale line, finds the amount due, then sums what was paid
 * for that same fee, year and pupil. The currency has to be settled between those last two steps,
 * because the sum filters on it.
 */
#include "secteurs/ecole/raccordement_ecole.h"

#include <QDebug>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/termes_secteur.h"
#include "recus/contexte_secteurs.h"
#include "recus/donnees_facture.h"
#include "recus/totaux_facture.h"
#include "secteurs/ecole/annees_screen.h"
#include "secteurs/ecole/apprenants.h"
#include "secteurs/ecole/baremes_frais_annee.h"
#include "secteurs/ecole/carte_eleve_screen.h"
#include "secteurs/ecole/chercher_apprenant_screen.h"
#include "secteurs/ecole/classes_screen.h"
#include "secteurs/ecole/config_presence_ecole_screen.h"
#include "secteurs/ecole/detail_frais_sheet.h"
#include "secteurs/ecole/frais_screen.h"
#include "secteurs/ecole/import_apprenants_screen.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/options_screen.h"
#include "secteurs/ecole/paiement_frais_dialog.h"
#include "secteurs/ecole/paiement_mobile_ecole.h"
#include "secteurs/ecole/paquets_cartes_ecole.h"
#include "secteurs/ecole/parcours_eleve_ecole.h"
#include "secteurs/ecole/passage_classe_ecole.h"
#include "secteurs/ecole/presence_cartes_screen.h"
#include "secteurs/ecole/presence_ecole_screen.h"
#include "secteurs/ecole/rapport_presence_ecole_screen.h"
#include "secteurs/ecole/rapport_reinscriptions_ecole.h"
#include "secteurs/ecole/recouvrement_ecole.h"
#include "secteurs/ecole/registre_reseau_screen.h"
#include "secteurs/ecole/routes_registre_reseau.h"
#include "secteurs/ecole/sections_screen.h"
#include "ui/navigateur.h"

namespace {

// The pupil's class, section and option, and the fee's due, paid and balance in its currency: the
// frozen scale of the enrolment first, else the pupil's school fee or the firm's other fees.
std::optional<FraisPaye> lireContexteEcole(DonneesFacture& c, const QString& facture, const QString& idm,
                                           const QString& idSuc) {
  // The line with the lowest id speaks for the whole invoice, so an invoice covering two fees is
  // described by the first one. The sales columns are reused here: id_categorie holds the fee
  // code, operation the school year, barcode the pupil's code, print_rired the class code and
  // tableid the section code.
  const Row v = contexteSecteurs::premiereLigne(
      QStringLiteral("SELECT id_categorie, operation, barcode, print_rired, tableid FROM ventes "
                     "WHERE facture = ? AND idm = ? AND id_suc = ? ORDER BY id LIMIT 1"),
      {facture, idm, idSuc});
  // Leaves before anything is written, so `c` is unchanged when the invoice has no sale line in
  // this branch.
  if (v.isEmpty()) return std::nullopt;
  const QString code = enTexte::champ(v, "id_categorie");
  const QString annee = enTexte::champ(v, "operation");
  const QString matricule = enTexte::champ(v, "barcode");
  // Class and section codes come from the sale line, not from the pupil's record, so a pupil who
  // has since changed class keeps the class of the sale on this receipt.
  c.classeApprenant = enTexte::champ(
      contexteSecteurs::premiereLigne(QStringLiteral("SELECT nom FROM classes WHERE code = ? LIMIT 1"),
                                      {enTexte::champ(v, "print_rired")}),
      "nom");
  c.sectionApprenant = enTexte::champ(
      contexteSecteurs::premiereLigne(QStringLiteral("SELECT nom FROM sections WHERE code = ? LIMIT 1"),
                                      {enTexte::champ(v, "tableid")}),
      "nom");
  // The option is not read from the sale line: its code comes from the pupil's present record, and
  // a second query turns it into a name.
  const QString option = enTexte::champ(
      contexteSecteurs::premiereLigne(QStringLiteral("SELECT optiona FROM apprenants WHERE code = ? LIMIT 1"),
                                      {matricule}),
      "optiona");
  c.optionApprenant =
      enTexte::champ(contexteSecteurs::premiereLigne(
                         QStringLiteral("SELECT nom FROM optionsEcole WHERE code = ? LIMIT 1"), {option}),
                     "nom");

  // A separate flag tells whether the scale answered, since an amount due of 0 is a valid answer
  // and cannot double as "not found". An empty currency means it is still unknown.
  QString deviseFrais;
  bool dansBareme = false;
  try {
    // Only a live enrolment of the sale's school year counts, and the highest id wins if there are
    // several.
    const Row ins = contexteSecteurs::premiereLigne(
        QStringLiteral("SELECT frais_detail FROM inscriptions_ecole WHERE matricule = ? "
                       "AND annee_scolaire = ? AND idm = ? AND id_suc = ? AND status = '0' "
                       "ORDER BY id DESC LIMIT 1"),
        {matricule, annee, idm, idSuc});
    const Rows bareme = InscriptionEcoleService::decoderBareme(enTexte::champ(ins, "frais_detail"));
    if (const auto net = InscriptionEcoleService::netDansBareme(bareme, code)) {
      c.totalAPayer = *net;
      deviseFrais = InscriptionEcoleService::deviseDansBareme(bareme, code);
      // Set last: if reading the amount or the currency throws, the flag stays false and the
      // fallback below replaces the amount.
      dansBareme = true;
    }
  } catch (const std::exception& e) {
    // An unreadable scale is logged and not passed on, so the receipt can still be filled from the
    // current fees.
    qWarning().noquote() << QStringLiteral("Bareme illisible: ") + texteErreur(e);
  }
  if (!dansBareme) {
    // The school fee is held on the pupil's own record, without a currency, so deviseFrais stays
    // empty on this path. Other codes are looked up among the firm's fees.
    if (code == QLatin1String("FRSC")) {
      c.totalAPayer = lecteurNombre::champSouple(
          contexteSecteurs::premiereLigne(QStringLiteral("SELECT tot_frais FROM apprenants WHERE code = ? "
                                                         "AND idm = ? AND id_suc = ? LIMIT 1"),
                                          {matricule, idm, idSuc}),
          "tot_frais");
    } else {
      Row frais = contexteSecteurs::premiereLigne(
          QStringLiteral("SELECT montant, devise FROM fraisAutres WHERE code = ? AND idm = ? "
                         "AND id_suc = ? LIMIT 1"),
          {code, idm, idSuc});
      // A fee sold in this branch may be defined only in another one; the firm's oldest row for
      // that code, by id, then gives amount and currency.
      if (frais.isEmpty())
        frais = contexteSecteurs::premiereLigne(
            QStringLiteral(
                "SELECT montant, devise FROM fraisAutres WHERE code = ? AND idm = ? ORDER BY id LIMIT 1"),
            {code, idm});
      c.totalAPayer = lecteurNombre::champSouple(frais, "montant");
      deviseFrais = enTexte::champ(frais, "devise");
    }
  }
  // Same normalisation as the query below applies to the sales, so " usd " here and "USD" there
  // match. With no currency found, the working currency is taken.
  deviseFrais = deviseFrais.trimmed().toUpper();
  c.deviseFrais = deviseFrais.isEmpty() ? contexteSecteurs::deviseTravail() : deviseFrais;
  // Adds up the live sale lines of this branch across invoices, not just this one. A line without
  // a currency counts as being in the fee's currency; one in another currency is left out, not
  // converted. With 300 USD due and lines of 100 USD, 50 without currency and 20000 CDF, paid is
  // 150 and the balance 150.
  c.totalPaye = lecteurNombre::champSouple(
      contexteSecteurs::premiereLigne(
          QStringLiteral("SELECT SUM(tot_pv) AS s FROM ventes WHERE id_categorie = ? AND operation = ? "
                         "AND barcode = ? AND idm = ? AND id_suc = ? AND status = '0' "
                         "AND UPPER(TRIM(COALESCE(devise, ''))) IN (?, '')"),
          {code, annee, matricule, idm, idSuc, c.deviseFrais}),
      "s");
  // Not clamped: 100 due and 120 paid give -20.
  c.soldeFrais = c.totalAPayer - c.totalPaye;
  return FraisPaye{code, annee, matricule};
}
}  // namespace

// Has to run before a page is opened by one of these names. The strings are lookup keys, so
// changing one means changing its callers too.
void raccorderEcole() {
  contexteSecteurs::enregistrer(QStringLiteral("ecole"), &estSecteurEcole, &lireContexteEcole);
  // An unnamed map parameter means the page ignores its arguments. Each call creates a new widget
  // without passing a parent, leaving its ownership to the calling side.
  Pages::enregistrer(QStringLiteral("AnneesScreen"), [](const QVariantMap&) { return new AnneesScreen; });
  // Expects the pupil to show under "eleve" and a list under "eleves", both converted from
  // QVariant before the screen is built.
  Pages::enregistrer(QStringLiteral("CarteEleveScreen"), [](const QVariantMap& a) -> QWidget* {
    return new CarteEleveScreen(cartes::ligneArgument(a.value(QStringLiteral("eleve"))),
                                cartes::listeArgument(a.value(QStringLiteral("eleves"))));
  });
  // Every card screen reaches the firm's saved template bundles through the school data service.
  EcranCarte::setServeurPaquets(serveurPaquetsCartes());
  Pages::enregistrer(QStringLiteral("SectionsScreen"), [](const QVariantMap&) { return new SectionsScreen; });
  Pages::enregistrer(QStringLiteral("OptionsScreen"), [](const QVariantMap&) { return new OptionsScreen; });
  Pages::enregistrer(QStringLiteral("ClassesScreen"), [](const QVariantMap&) { return new ClassesScreen; });
  Pages::enregistrer(QStringLiteral("FraisScreen"), [](const QVariantMap&) { return new FraisScreen; });
  Pages::enregistrer(QStringLiteral("PresenceEcoleScreen"),
                     [](const QVariantMap&) { return new PresenceEcoleScreen; });
  Pages::enregistrer(QStringLiteral("PresenceCartesScreen"),
                     [](const QVariantMap&) { return new PresenceCartesScreen; });
  Pages::enregistrer(QStringLiteral("ApprenantsScreen"),
                     [](const QVariantMap&) { return new ApprenantsScreen; });
  Pages::enregistrer(QStringLiteral("ChercherApprenantScreen"),
                     [](const QVariantMap&) { return new ChercherApprenantScreen; });
  Pages::enregistrer(QStringLiteral("ImportApprenantsScreen"),
                     [](const QVariantMap&) { return new ImportApprenantsScreen; });
  Pages::enregistrer(QStringLiteral("RapportPresenceEcoleScreen"),
                     [](const QVariantMap&) { return new RapportPresenceEcoleScreen; });
  Pages::enregistrer(QStringLiteral("ConfigPresenceEcoleScreen"),
                     [](const QVariantMap&) { return new ConfigPresenceEcoleScreen; });
  // Dialogs and sheets share the registry with full screens; this one receives the whole argument
  // map and picks out its own values.
  Pages::enregistrer(QStringLiteral("showPaymentDialog"),
                     [](const QVariantMap& a) { return new DialoguePaiementFrais(a); });
  // Registered without a lambda, as the function already has the shape of a factory.
  Pages::enregistrer(QStringLiteral("PaiementMobileEcoleScreen"), &creerPaiementMobileEcole);
  Pages::enregistrer(QStringLiteral("_showDetailBottomSheet"),
                     [](const QVariantMap& a) { return new DetailFraisSheet(a); });
  Pages::enregistrer(QStringLiteral("PassageClasseScreen"),
                     [](const QVariantMap&) { return new PassageClasseScreen; });
  Pages::enregistrer(QStringLiteral("BaremesFraisAnneeScreen"),
                     [](const QVariantMap&) { return new BaremesFraisAnneeScreen; });
  Pages::enregistrer(QStringLiteral("RapportReinscriptionsScreen"),
                     [](const QVariantMap&) { return new RapportReinscriptionsScreen; });
  // Unlike the payment dialog, this one is opened without arguments: whatever the caller passes is
  // dropped.
  Pages::enregistrer(QStringLiteral("showRecouvrerAutreDialog"),
                     [](const QVariantMap&) { return new DialogueRecouvrement; });
  Pages::enregistrer(QStringLiteral("showParcoursEleveSheet"),
                     [](const QVariantMap& a) { return new ParcoursEleveSheet(a); });
  Pages::enregistrer(QStringLiteral("ApprenantsServeurScreen"),
                     [](const QVariantMap&) { return new ApprenantsServeurScreen; });
  Pages::enregistrer(QStringLiteral("ApprenantsClientScreen"),
                     [](const QVariantMap&) { return new ApprenantsClientScreen; });
  routesRegistreReseau::enregistrer();
}
