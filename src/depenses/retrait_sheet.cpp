/*
 * Builds the withdrawal form in the constructor, then takes it through check, save and print in
 * `enregistrer`. The network picker and the save button start coroutines through `lancerTache`;
 * since the sheet can be destroyed while one of them waits, each holds a QPointer and tests it
 * before touching a member. Error messages go to the screen behind, which can outlive the sheet. A
 * saved withdrawal ends in `terminer`, which closes the sheet and emits `enregistre`; a refused
 * one leaves the sheet open with what was typed.
 */
#include "depenses/retrait_sheet.h"

#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "depenses/depense_ligne.h"
#include "depenses/depenses_service.h"
#include "depenses/ecran_depenses_commun.h"
#include "depenses/elements_depenses.h"
#include "depenses/feuille_saisie.h"
#include "depenses/retrait_icones.h"
#include "depenses/retrait_service.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/champ_suggestions.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/voile.h"

namespace ed = elementsDepenses;
namespace rs = retraitService;

namespace retraitSheet {
namespace {
// Wraps the synchronous search in the task form given to the suggestion fields. Nothing is awaited
// inside, so the query runs on the calling thread. The strings are taken by value so that the
// coroutine frame owns them.
QCoro::Task<QStringList> suggestions(QString colonne, QString texte, QString idm, QString idSuc) {
  co_return rs::rechercher(colonne, texte, idm, idSuc);
}
}  // namespace
}  // namespace retraitSheet

RetraitSheet::RetraitSheet(QWidget* ecran, ContexteRetrait contexte, const QString& reseauDepart)
    : QDialog(ecran, Qt::FramelessWindowHint | Qt::Dialog), _ecran(ecran), _contexte(std::move(contexte)) {
  _col = feuilleSaisie::charpente(this, QStringLiteral("RetraitSheet"), QStringLiteral("Nouveau Retrait"));
  QWidget* contenu = _col->parentWidget();

  QLineEdit* date = ajouterChamp(QStringLiteral("date"), QStringLiteral("Date de l'opération"), true);
  date->setText(horloge::maintenant().toString(formatsDate::kJourStocke));
  date->addAction(retraitIcones::calendrier(), QLineEdit::LeadingPosition);
  ecranDepenses::ouvrirAuClic(date, [this] {
    // The sheet is passed as a parameter and not captured: the closure is a temporary gone at the
    // end of this statement, while the coroutine frame keeps its parameters until the date is
    // chosen.
    lancerTache(
        [](QPointer<RetraitSheet> self) -> QCoro::Task<> {
          const auto c = co_await dialogueDate::choisir(self, QStringLiteral("Date de l'opération"),
                                                        horloge::maintenant().date(), QDate(2000, 1, 1),
                                                        QDate(2101, 1, 1));
          // A cancelled dialog gives no date and leaves the text as it was.
          if (self && c) self->champ(QStringLiteral("date"))->setText(c->toString(formatsDate::kJourStocke));
        }(this),
        QStringLiteral("Date"));
  });

  QLineEdit* numero = ajouterChamp(QStringLiteral("numero"), QStringLiteral("Numéro de bon"), false);
  auto* generer = bouton::outil(QStringLiteral("⟳"), QStringLiteral("Générer un numéro automatique"),
                                numero->parentWidget(), QStringLiteral("genererNumero"));
  generer->setAccessibleName(QStringLiteral("Générer un numéro automatique"));
  numero->parentWidget()->layout()->addWidget(generer);
  connect(generer, &QToolButton::clicked, this, &RetraitSheet::generateIU);
  // Needs the "numero" field to exist already, because `generateIU` finds it by name.
  generateIU();

  // Local copies for the two suggestion closures, which then hold their own strings and do not go
  // through `this`.
  const QString idm = _contexte.idm, idSuc = _contexte.idsuc;
  _motif = new ChampSuggestions(
      [idm, idSuc](QString t) { return retraitSheet::suggestions(QStringLiteral("motif"), t, idm, idSuc); },
      {QStringLiteral("Motif"), QStringLiteral("Rechercher un Motif")}, contenu);
  _motif->setObjectName(QStringLiteral("motif"));
  _col->addWidget(_motif);

  QLineEdit* reseau = ajouterChamp(QStringLiteral("reseau"), QStringLiteral("Réseau"), true);
  reseau->setText(reseauDepart);
  ecranDepenses::ouvrirAuClic(reseau, [this] { lancerTache(_ouvrirReseaux(), QStringLiteral("Réseau")); });

  QLineEdit* montant = ajouterChamp(QStringLiteral("montant"), QStringLiteral("Montant"), false);
  montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

  auto* blocDevise = new QWidget(contenu);
  auto* vd = disposition::colonne(blocDevise, {}, 2);
  auto* ld = new QLabel(QStringLiteral("Devise"), blocDevise);
  vd->addWidget(ld);
  _devise = new QComboBox(blocDevise);
  _devise->setObjectName(QStringLiteral("devise"));
  _devise->addItems(depensesService::devisesFormulaire());
  // On a list that cannot be edited, this selects "FC" only if the service offers it; otherwise
  // the current entry stays.
  _devise->setCurrentText(QStringLiteral("FC"));
  ld->setBuddy(_devise);
  vd->addWidget(_devise);
  _col->addWidget(blocDevise);

  _beneficiaire = new ChampSuggestions(
      [idm, idSuc](QString t) {
        return retraitSheet::suggestions(QStringLiteral("beneficiaire"), t, idm, idSuc);
      },
      {QStringLiteral("Bénéficiaire"), QStringLiteral("Rechercher un bénéficiaire")}, contenu);
  _beneficiaire->setObjectName(QStringLiteral("beneficiaire"));
  _col->addWidget(_beneficiaire);

  _col->addSpacing(6);
  _enregistrer = bouton::regle(new BoutonOccupe(QStringLiteral("Enregistrer et Imprimer"), contenu),
                               "primaire", QStringLiteral("enregistrer"));
  // Push buttons in a QDialog are auto-default, so Enter in a field could click this one. The
  // keyboard action is set explicitly by `clavier` below instead.
  _enregistrer->setAutoDefault(false);
  _col->addWidget(_enregistrer);
  _col->addStretch();
  connect(_enregistrer, &QPushButton::clicked, this,
          [this] { lancerTache(enregistrer(), QStringLiteral("Retrait")); });

  clavier::premierFocus(this, _motif->champ());
  clavier::actionPrincipale(this, _enregistrer);
  clavier::retour(this);
}

QLineEdit* RetraitSheet::ajouterChamp(const QString& nom, const QString& libelle, bool lectureSeule) {
  return feuilleSaisie::champ(_col, nom, libelle, lectureSeule);
}

// Looks the field up by object name and gives null for an unknown one. The callers here use the
// result without a test, so their names must match those passed to `ajouterChamp`.
QLineEdit* RetraitSheet::champ(const QString& nom) const { return findChild<QLineEdit*>(nom); }

void RetraitSheet::ouvrir() { feuilleSaisie::ouvrir(this, 660); }

// Replaces whatever number stands in the field, including one typed by hand.
void RetraitSheet::generateIU() { champ(QStringLiteral("numero"))->setText(depenseLigne::numeroBon()); }

// The signal goes out on each choice, even when the same network is picked again.
void RetraitSheet::choisirReseau(const QString& reseau) {
  champ(QStringLiteral("reseau"))->setText(reseau);
  Q_EMIT reseauChoisi(reseau);
}

QCoro::Task<> RetraitSheet::_ouvrirReseaux() {
  QPointer<RetraitSheet> self(this);
  const auto i =
      co_await ed::choisir(this, QStringLiteral("choix_reseau"), QStringLiteral("Réseau"), rs::reseaux());
  // The index refers to the same `reseaux()` list that was shown, so its order must not change
  // between the two calls. No index means nothing was picked.
  if (self && i) choisirReseau(rs::reseaux().at(*i));
}

// `deleteLater` only destroys the sheet once control is back in the event loop, so the signal
// emitted after it still comes from a live object.
void RetraitSheet::terminer() {
  _enregistrer->setOccupe(false);
  hide();
  deleteLater();
  Q_EMIT enregistre();
}

QCoro::Task<> RetraitSheet::enregistrer() {
  QPointer<RetraitSheet> self(this);
  // A local copy, still usable for messages when the sheet, and `_ecran` with it, is destroyed
  // during a wait.
  QPointer<QWidget> ecran = _ecran;
  if (!ecran || _enregistrer->estOccupe()) co_return;
  // Set before the first wait: a second click meanwhile finds the button busy and leaves at the
  // test above.
  _enregistrer->setOccupe(true);
  rs::SaisieRetrait s;
  s.date = champ(QStringLiteral("date"))->text();
  s.numero = champ(QStringLiteral("numero"))->text();
  s.motif = _motif->champ()->text();
  s.reseau = champ(QStringLiteral("reseau"))->text();
  s.montant = champ(QStringLiteral("montant"))->text();
  s.devise = _devise->currentText();
  s.beneficiaire = _beneficiaire->champ()->text();
  s.nom = _contexte.nom;
  s.idm = _contexte.idm;
  s.idSuc = _contexte.idsuc;
  rs::IssueRetrait issue{};
  try {
    // `s` is passed by copy, so its number is still there for the lookup in the catch block.
    issue = co_await rs::enregistrer(s);
  } catch (const std::exception& e) {
    const QString t = QStringLiteral("Erreur: ") + texteErreur(e);
    qWarning().noquote() << t;
    if (ecran) ed::erreur(ecran, t);
    if (!self) co_return;
    // Once the row is written the withdrawal is recorded: a retry would be refused as a used number.
    if (depensesService::numeroExiste(s.numero))
      terminer();
    else
      _enregistrer->setOccupe(false);
    co_return;
  }
  if (!self || !ecran) co_return;
  using N = rs::IssueRetrait::Nature;
  switch (issue.nature) {
    case N::Incomplet:
      ed::erreur(ecran, QStringLiteral("Veuillez remplir tous les champs obligatoires"));
      break;
    case N::NumeroVide:
      ed::erreur(ecran, QStringLiteral("Veuillez saisir le numéro de bon"));
      break;
    case N::MontantInvalide:
      ed::erreur(ecran, issue.refus);
      break;
    case N::NumeroExistant:
      // Freed before the dialog and not after: nothing past the wait touches the sheet, so no test
      // of `self` is needed there.
      _enregistrer->setOccupe(false);
      co_await ed::informer(this, QStringLiteral("Numéro de bon"), issue.refus);
      co_return;
    case N::Enregistre:
      // The row is already written here. A printing failure is shown, yet the sheet closes all the
      // same, as it does when the print dialog is cancelled and the call gives false.
      try {
        co_await rs::_printBonDeSortie(issue.ligne);
      } catch (const std::exception& e) {
        const QString t = QStringLiteral("Erreur: ") + texteErreur(e);
        qWarning().noquote() << t;
        if (ecran) ed::erreur(ecran, t);
      }
      if (self) terminer();
      co_return;
  }
  // Reached by the cases that broke out of the switch (missing field, empty number, bad amount):
  // the button works again and the entries can be corrected.
  if (self) _enregistrer->setOccupe(false);
}
