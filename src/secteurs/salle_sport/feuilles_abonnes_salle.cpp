// The member form and the payments history of the members register.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/montants.h"
#include "core/professions.h"
#include "core/taches.h"
#include "secteurs/salle_sport/abonnes_salle_screen.h"
#include "secteurs/salle_sport/feuille_salle.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/question_confirmation.h"

namespace feuillesAbonnesSalle {
namespace {
const QString kTache = QStringLiteral("Abonnés salle");

QComboBox* choix(QWidget* parent, const char* nom) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(nom));
  return c;
}
}  // namespace
}  // namespace feuillesAbonnesSalle

// An empty `abonne` means a new member; otherwise the fields open with the member's values.
// Nothing is written here: the click checks the input, gathers it in a FicheAbonneSalle and hands
// it to _saveAbonne, which closes the sheet on success.
FeuilleSalle* AbonnesSalleScreen::_showAbonneForm(const Row& abonne) {
  const bool nouveau = abonne.isEmpty();
  auto* f = new FeuilleSalle(this, QStringLiteral("formulaireAbonne"),
                             nouveau ? QStringLiteral("Nouvel abonné") : QStringLiteral("Modifier l'abonné"));
  QVBoxLayout* corps = f->corps();
  QWidget* p = corps->parentWidget();
  const std::pair<QLineEdit*, QLineEdit*> identite = f->nomEtTelephone(abonne);
  QLineEdit* nom = identite.first;
  QLineEdit* tel = identite.second;
  QComboBox* sexe = feuillesAbonnesSalle::choix(p, "sexe");
  // The entry's data, "M" or "F", is what gets saved; the label is only shown.
  sexe->addItem(QStringLiteral("Homme"), QStringLiteral("M"));
  sexe->addItem(QStringLiteral("Femme"), QStringLiteral("F"));
  // Whatever is not exactly "F" opens on "Homme", a new member included.
  sexe->setCurrentIndex(enTexte::champ(abonne, "sexe") == QLatin1String("F") ? 1 : 0);
  f->rangee(QStringLiteral("Sexe"), sexe);
  QComboBox* devise = feuillesAbonnesSalle::choix(p, "devise");
  devise->addItems(salleSport::kDevises);
  const QString deviseAbonne = enTexte::champ(abonne, "devise");
  // A member without a currency starts on the one of the context `_c`. The list is not editable,
  // so a currency absent from kDevises changes nothing and the first entry stays selected.
  devise->setCurrentText(deviseAbonne.isEmpty() ? _c.devise : deviseAbonne);
  f->rangee(QStringLiteral("Devise"), devise);
  QLineEdit* adresse = f->champ("adresse", enTexte::champ(abonne, "adresse"));
  f->rangee(QStringLiteral("Adresse"), adresse);
  const FeuilleSalle::ChoixOuAutre profession =
      f->choixOuAutre("profession", professions::liste(), QStringLiteral("Choisir une profession"),
                      QStringLiteral("Profession"), enTexte::champ(abonne, "profession"), "autreProfession",
                      QStringLiteral("Préciser la profession"));
  // A new member gets blank amounts rather than a formatted zero. The capture of `abonne` by
  // reference holds because the lambda runs only while this method does.
  const auto montantAffiche = [&abonne, nouveau](const char* cle) {
    return nouveau ? QString()
                   : montants::formatFr(salleSport::montantValeur(abonne.value(QString::fromLatin1(cle))));
  };
  QLineEdit* acces = f->champ("montantAcces", montantAffiche("montant_acces"));
  acces->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  f->rangee(QStringLiteral("Frais d'accès mensuel"), acces);
  auto* coaching = new QCheckBox(QStringLiteral("Coaching personnalisé"), p);
  coaching->setObjectName(QStringLiteral("coaching"));
  coaching->setChecked(enTexte::champ(abonne, "coaching") == QLatin1String("oui"));
  corps->addWidget(coaching);
  QLineEdit* fraisCoaching = f->champ("montantCoaching", montantAffiche("montant_coaching"));
  fraisCoaching->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  QWidget* blocCoaching = f->rangee(QStringLiteral("Frais coaching mensuel"), fraisCoaching);
  // Unticking the box hides the fee but does not clear it: ticking it again brings back what was
  // typed.
  blocCoaching->setVisible(coaching->isChecked());
  connect(coaching, &QCheckBox::toggled, blocCoaching, [blocCoaching, f](bool oui) {
    blocCoaching->setVisible(oui);
    // This sheet has no fixed share, so its height must be worked out again once the block appears
    // or goes.
    f->replacer();
  });
  auto* ok = bouton::simple(nouveau ? QStringLiteral("Ajouter") : QStringLiteral("Enregistrer"), p,
                            "primaire", QStringLiteral("enregistrerAbonne"), 44);
  corps->addSpacing(6);
  corps->addWidget(ok);
  QPointer<AbonnesSalleScreen> self(this);
  // Everything is captured by copy, the member's row included, because the click comes after this
  // method has returned. With `f` as context the connection ends with the sheet, so the field
  // pointers are valid whenever it runs; the screen may go first, hence `self`.
  connect(ok, &QPushButton::clicked, f, [=] {
    if (!self) return;
    if (nom->text().trimmed().isEmpty()) {
      Avis::attention(QStringLiteral("Le nom est obligatoire."), 3000, f);
      return;
    }
    FicheAbonneSalle fiche;
    fiche.nom = nom->text().trimmed();
    fiche.telephone = tel->text().trimmed();
    fiche.adresse = adresse->text().trimmed();
    fiche.sexe = sexe->currentData().toString();
    fiche.profession = profession.valeur();
    fiche.coaching = coaching->isChecked();
    // The coaching fee is read even while its field is hidden; a fee that is no number is named.
    QString refus;
    const std::optional<double> montantAcces =
        erreurChamp::lireMontant(acces, QStringLiteral("Frais d'accès mensuel"), &refus);
    const std::optional<double> montantCoaching =
        erreurChamp::lireMontant(fraisCoaching, QStringLiteral("Frais coaching mensuel"), &refus);
    // The test is on whether a number was read, not on its value: a fee of 0 passes.
    if (!montantAcces || !montantCoaching) {
      Avis::attention(refus, 4000, f);
      return;
    }
    fiche.montantAcces = *montantAcces;
    fiche.montantCoaching = *montantCoaching;
    fiche.devise = devise->currentText();
    // The sheet stays until the member is recorded: a refusal keeps what was typed.
    ok->setEnabled(false);
    // The button is off while the write runs, so a second click cannot record the member twice.
    // _saveAbonne turns it back on if the write fails.
    lancerTache(self->_saveAbonne(abonne, fiche, f), feuillesAbonnesSalle::kTache);
  });
  clavier::actionPrincipale(f, ok);
  clavier::premierFocus(f, nom);
  f->montrer();
  return f;
}

// The row and the form data are taken by value because the coroutine outlives the click that
// started it. Either the screen or the sheet may vanish during the write, so both are followed by
// QPointer and tested separately afterwards.
QCoro::Task<> AbonnesSalleScreen::_saveAbonne(Row abonne, FicheAbonneSalle fiche, QPointer<QWidget> feuille) {
  QPointer<AbonnesSalleScreen> self(this);
  const bool nouveau = abonne.isEmpty();
  try {
    if (nouveau)
      co_await SalleDonnees(_c).ajouterAbonne(fiche);
    else
      co_await SalleDonnees(_c).modifierAbonne(enTexte::champ(abonne, "iu"), fiche);
  } catch (const std::exception& e) {
    if (!self) co_return;
    // If the sheet was closed meanwhile, the error still shows, over the screen's window.
    QWidget* ou = feuille ? feuille.data() : window();
    Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, ou);
    if (feuille)
      if (auto* ok = feuille->findChild<QPushButton*>(QStringLiteral("enregistrerAbonne")))
        ok->setEnabled(true);
    co_return;
  }
  // The sheet closes before the screen is tested: the member is recorded, so the form must not
  // linger even if the screen has gone.
  if (auto* d = qobject_cast<QDialog*>(feuille.data())) d->accept();
  if (!self) co_return;
  Avis::succes(nouveau ? QStringLiteral("Abonné ajouté.") : QStringLiteral("Abonné modifié."), 3000,
               window());
  co_await _fetch();
}

// Opens at once with a waiting ring, then lets chargerHistorique replace it with the payments or
// an error.
FeuilleSalle* AbonnesSalleScreen::_showHistory(const Row& abonne) {
  auto* f = new FeuilleSalle(this, QStringLiteral("historiquePaiements"),
                             QStringLiteral("Historique — ") + enTexte::champ(abonne, "nom"));
  // A fixed share, between 0.4 and 0.95 of the window, keeps the height steady when the ring gives
  // way to the list.
  f->setHauteurRelative(0.7, 0.4, 0.95);
  auto* attente = new Anneau(32, f->corps()->parentWidget());
  attente->setObjectName(QStringLiteral("chargementHistorique"));
  f->corps()->addWidget(attente, 0, Qt::AlignHCenter);
  f->corps()->addStretch(1);
  f->montrer();
  lancerTache(chargerHistorique(f, abonne), feuillesAbonnesSalle::kTache);
  return f;
}

// Runs when the sheet opens and again after a deletion. It handles its own read errors, so a
// caller awaiting it learns nothing of a failure.
QCoro::Task<> AbonnesSalleScreen::chargerHistorique(FeuilleSalle* f, Row abonne) {
  QPointer<AbonnesSalleScreen> self(this);
  QPointer<FeuilleSalle> feuille(f);
  Rows paiements;
  bool echec = false;
  try {
    paiements = co_await SalleDonnees(_c).paiements(enTexte::champ(abonne, "iu"));
  } catch (const std::exception& e) {
    echec = true;
    if (self && feuille)
      Avis::erreur(QStringLiteral("Erreur de chargement : ") + texteErreur(e), 5000, feuille);
  }
  // Either one may have been destroyed during the wait; past this point both are used without
  // another test, as nothing below suspends.
  if (!self || !feuille) co_return;
  if (echec) {
    // A list that could not be read is not an empty one.
    QVBoxLayout* corps = feuille->corps();
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately. A
    // stretch has no widget, hence the test.
    while (QLayoutItem* item = corps->takeAt(0)) {
      if (QWidget* w = item->widget()) w->deleteLater();
      delete item;
    }
    auto* erreur = libelle::enveloppe(QStringLiteral("Impossible de charger l'historique des paiements."),
                                      corps->parentWidget(), "erreur");
    erreur->setObjectName(QStringLiteral("erreurHistorique"));
    erreur->setAlignment(Qt::AlignCenter);
    corps->addWidget(erreur);
    corps->addStretch(1);
    co_return;
  }
  remplirHistorique(feuille, abonne, paiements);
}

// Rebuilds the whole column, so it serves the first load, where it removes the ring, as well as a
// reload, where it removes the old cards.
void AbonnesSalleScreen::remplirHistorique(FeuilleSalle* f, const Row& abonne, const Rows& paiements) {
  QVBoxLayout* corps = f->corps();
  while (QLayoutItem* item = corps->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Out of the sheet at once; deleted once the event that may come from it is over.
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete item;
  }
  QWidget* p = corps->parentWidget();
  // No early return is needed: with no payments the loop adds nothing, and the closing stretch is
  // still wanted.
  if (paiements.isEmpty()) {
    auto* vide = libelle::enveloppe(QStringLiteral("Aucun paiement enregistré."), p, "discret");
    vide->setObjectName(QStringLiteral("aucunPaiement"));
    vide->setAlignment(Qt::AlignCenter);
    corps->addWidget(vide);
  }
  QPointer<AbonnesSalleScreen> self(this);
  QPointer<FeuilleSalle> feuille(f);
  for (const Row& pa : paiements) {
    auto* carte = carte::cadre(p, QStringLiteral("paiement_") + enTexte::champ(pa, "iu"));
    auto* lc = disposition::colonne(carte, {14, 10, 14, 10}, 4);
    auto* haut = new QHBoxLayout;
    // Any category other than "COACHING", an empty one included, is titled as gym access.
    const bool coaching = enTexte::champ(pa, "categorie") == QLatin1String("COACHING");
    auto* titre =
        libelle::enveloppe(coaching ? QStringLiteral("Coaching") : QStringLiteral("Accès salle"), carte);
    QFont ft = titre->font();
    ft.setBold(true);
    titre->setFont(ft);
    haut->addWidget(titre, 1);
    auto* montant = libelle::enveloppe(
        montants::formatMontant(salleSport::montantValeur(pa.value(QStringLiteral("montant"))),
                                enTexte::champ(pa, "devise")),
        carte, "accent");
    montant->setObjectName(QStringLiteral("montantPaiement"));
    montant->setFont(ft);
    haut->addWidget(montant);
    lc->addLayout(haut);
    lc->addWidget(libelle::enveloppe(QStringLiteral("Payé le ") +
                                         formatsDate::momentLisible(enTexte::champ(pa, "date_paiement")) +
                                         QStringLiteral(" · ") + enTexte::champ(pa, "mode_paiement"),
                                     carte, "discret"));
    // A payment may carry no due date; a dash then stands in its place.
    const QString ech = enTexte::champ(pa, "date_echeance");
    auto* echeance =
        libelle::enveloppe(QStringLiteral("Échéance : ") +
                               (ech.isEmpty() ? QStringLiteral("—") : formatsDate::momentLisible(ech)),
                           carte);
    echeance->setObjectName(QStringLiteral("echeancePaiement"));
    lc->addWidget(echeance);
    auto* boutons = new QHBoxLayout;
    auto* reimprimer = bouton::simple(QStringLiteral("🖨  Réimprimer le reçu"), carte, "secondaire",
                                      QStringLiteral("reimprimerRecu"));
    // The rows are copied into the lambda, since the references end with this call and the click
    // comes later. The screen as context drops the connection when it is destroyed.
    connect(reimprimer, &QPushButton::clicked, this, [this, abonne, pa] { _reimprimer(abonne, pa); });
    boutons->addWidget(reimprimer);
    if (_c.admin()) {
      auto* supprimer =
          bouton::simple(QStringLiteral("Supprimer"), carte, "danger", QStringLiteral("supprimerPaiement"));
      // The sheet is checked at the click as well as the screen, because _deletePaiement takes it
      // as a plain pointer and opens its question over it.
      connect(supprimer, &QPushButton::clicked, this, [self, feuille, abonne, pa] {
        if (self && feuille)
          lancerTache(self->_deletePaiement(feuille, abonne, pa), feuillesAbonnesSalle::kTache);
      });
      boutons->addWidget(supprimer);
    }
    boutons->addStretch(1);
    lc->addLayout(boutons);
    corps->addWidget(carte);
  }
  // Takes up the spare height, so a few cards stay at the top instead of spreading out.
  corps->addStretch(1);
}

// Nothing is recorded: the receipt's values are gathered from the stored payment, completed where
// it has gaps, and passed to the printing page.
void AbonnesSalleScreen::_reimprimer(const Row& abonne, const Row& pa) {
  // The payment's own value wins and the default fills only an empty one. A payment without
  // `nom_abonne` takes the member's present name, and one without `iu_vente` is printed under its
  // own `iu`.
  const auto ou = [&pa](const char* cle, const QString& defaut) {
    const QString v = enTexte::champ(pa, cle);
    return v.isEmpty() ? defaut : v;
  };
  const QVariantMap paiement{
      {QStringLiteral("nom"), ou("nom_abonne", enTexte::champ(abonne, "nom"))},
      {QStringLiteral("telephone"), enTexte::champ(abonne, "telephone")},
      {QStringLiteral("categorie"), ou("categorie", QStringLiteral("ACCES"))},
      {QStringLiteral("montant"), salleSport::montantValeur(pa.value(QStringLiteral("montant")))},
      {QStringLiteral("devise"), enTexte::champ(pa, "devise")},
      {QStringLiteral("mode_paiement"), ou("mode_paiement", QStringLiteral("Cash"))},
      {QStringLiteral("date_paiement"), enTexte::champ(pa, "date_paiement")},
      {QStringLiteral("date_echeance"), enTexte::champ(pa, "date_echeance")},
      {QStringLiteral("iu"), ou("iu_vente", enTexte::champ(pa, "iu"))},
      {QStringLiteral("user"), ou("user", _c.nom)}};
  // Without a navigator around the screen the click does nothing.
  if (auto* nav = Navigateur::de(this))
    nav->push(QStringLiteral("ImprimerAbonnementSalle"), {{QStringLiteral("paiement"), paiement}});
}

// Asks, deletes, then refreshes the sheet and the screen behind it. The rows are copies because
// the deletion's own reload destroys the card whose button started it, along with the rows its
// lambda held.
QCoro::Task<> AbonnesSalleScreen::_deletePaiement(FeuilleSalle* f, Row abonne, Row paiement) {
  QPointer<AbonnesSalleScreen> self(this);
  QPointer<FeuilleSalle> feuille(f);
  // `f` is used only to start the question; after this first wait only the guarded `feuille` is.
  const bool oui = co_await questionConfirmation::demander(
      f, QStringLiteral("confirmerSuppressionPaiement"), QStringLiteral("Supprimer ce paiement"),
      QStringLiteral("Le paiement et l'encaissement associé seront annulés. Continuer ?"),
      QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
  // The question can stay open for long, so the screen is tested along with the answer; a refusal
  // leaves everything as it was.
  if (!self || !oui) co_return;
  try {
    // Both identifiers are passed, the payment's and its sale's, since the question announces that
    // the linked receipt of money is cancelled too.
    co_await SalleDonnees(_c).supprimerPaiement(enTexte::champ(paiement, "iu"),
                                                enTexte::champ(paiement, "iu_vente"));
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
    // On failure the sheet keeps its list and the due dates are not reloaded.
    co_return;
  }
  if (!self) co_return;
  // A closed sheet is skipped, but the screen is still brought up to date below.
  if (feuille) co_await chargerHistorique(feuille, abonne);
  if (!self) co_return;
  // Removing a payment can change when a member's subscription ends, so the due dates are read
  // again before dessiner() runs. The screen is tested after each wait because it may close during
  // any of them.
  co_await _loadEcheances();
  if (!self) co_return;
  dessiner();
  Avis::succes(QStringLiteral("Paiement supprimé."), 3000, window());
}
