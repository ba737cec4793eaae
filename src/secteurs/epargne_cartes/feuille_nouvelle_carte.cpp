/*
 * Builds the form for a new card and hands its entries back as text. The constructor prefills the
 * fields from its arguments and from `aujourdhui`, then ends with setOccupe(false), which gives
 * the button its first caption. A click emits enregistrer() when the sheet is not busy; the
 * entries are then read through the accessors, and setOccupe locks or frees the whole form around
 * the save. No amount is parsed or checked here.
 */
#include "secteurs/epargne_cartes/feuille_nouvelle_carte.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/devises_entreprise.h"
#include "core/montants.h"
#include "depenses/feuille_saisie.h"
#include "secteurs/epargne_cartes/dialogue_epargne.h"
#include "ui/clavier.h"
#include "ui/disposition.h"

namespace epargneCartesFeuilleNouvelleCarte {
namespace {
// Puts a label above a combo box inside a widget of their own, so that `rang` stretches the pair
// as one column. The buddy link lets the label pass keyboard focus to the box.
QComboBox* choix(QBoxLayout* rang, QWidget* parent, const char* nom, const QString& libelle,
                 const QStringList& valeurs, const QString& defaut, int etirement) {
  auto* bloc = new QWidget(parent);
  auto* v = disposition::colonne(bloc, {}, 2);
  auto* l = new QLabel(libelle, bloc);
  auto* c = new QComboBox(bloc);
  c->setObjectName(QString::fromLatin1(nom));
  c->addItems(valeurs);
  const int i = c->findText(defaut);
  // findText gives -1 when `defaut` is not among the values; the first entry is then chosen
  // instead of leaving the box blank.
  c->setCurrentIndex(i >= 0 ? i : 0);
  l->setBuddy(c);
  v->addWidget(l);
  v->addWidget(c);
  rang->addWidget(bloc, etirement);
  return c;
}
}  // namespace
}  // namespace epargneCartesFeuilleNouvelleCarte

const QStringList& FeuilleNouvelleCarte::devises() { return devisesEntreprise::toutes(); }

// Built on the first call and kept for the whole run, so the returned reference stays valid. The
// order matters: the constructor finds a month by its position.
const QStringList& FeuilleNouvelleCarte::mois() {
  static const QStringList m = {
      QStringLiteral("Janvier"), QStringLiteral("Février"),  QStringLiteral("Mars"),
      QStringLiteral("Avril"),   QStringLiteral("Mai"),      QStringLiteral("Juin"),
      QStringLiteral("Juillet"), QStringLiteral("Août"),     QStringLiteral("Septembre"),
      QStringLiteral("Octobre"), QStringLiteral("Novembre"), QStringLiteral("Décembre")};
  return m;
}

// Both ends are included: a date in 2023 gives 2020, 2021, 2022 and 2023. A date before 2020 gives
// an empty list, and annee() then returns an empty string.
QStringList FeuilleNouvelleCarte::annees(const QDate& aujourdhui) {
  QStringList a;
  for (int y = 2020; y <= aujourdhui.year(); ++y) a << QString::number(y);
  return a;
}

FeuilleNouvelleCarte::FeuilleNouvelleCarte(QWidget* parent, Row membre, double prixCarte,
                                           const QString& deviseCarte, const QString& numero,
                                           const QDate& aujourdhui)
    : QDialog(parent), _membre(std::move(membre)) {
  // Qt deletes the sheet once it closes, so a pointer kept past that point must be guarded.
  setAttribute(Qt::WA_DeleteOnClose);
  const QString nom = (_membre.value(QStringLiteral("nom")).toString() + QLatin1Char(' ') +
                       _membre.value(QStringLiteral("prenom")).toString())
                          .trimmed();
  QVBoxLayout* col = feuilleSaisie::charpente(this, QStringLiteral("feuilleNouvelleCarte"),
                                              QStringLiteral("Nouvelle carte — ") + nom);
  QWidget* contenu = col->parentWidget();
  _montant = feuilleSaisie::champ(col, QStringLiteral("champMontantCarte"),
                                  QStringLiteral("Montant de la carte à payer"), false);
  _montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // A price that comes to zero centimes or less leaves the field empty, so the user types into a
  // blank field and not after a zero.
  _montant->setText(montants::centimes(prixCarte) > 0 ? montants::formatFr(prixCarte) : QString());
  _numero = feuilleSaisie::champ(col, QStringLiteral("champNumeroCarte"),
                                 QStringLiteral("Numéro de la carte (5 chiffres)"), false);
  _numero->setInputMethodHints(Qt::ImhDigitsOnly);
  _numero->setText(numero);

  auto* rangMise = disposition::ligne(10);
  auto* blocMise = new QWidget(contenu);
  auto* colMise = disposition::colonne(blocMise, {}, 0);
  _mise = feuilleSaisie::champ(colMise, QStringLiteral("champMise"), QStringLiteral("Mise (épargne / jour)"),
                               false);
  _mise->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  rangMise->addWidget(blocMise, 2);
  // The card's own currency is kept only if it is on offer; otherwise the firm's is proposed, and
  // choix falls back to the first entry if that one is missing too.
  _devise = epargneCartesFeuilleNouvelleCarte::choix(
      rangMise, contenu, "choixDevise", QStringLiteral("Devise"), devises(),
      devises().contains(deviseCarte) ? deviseCarte : devisesEntreprise::deFirme(), 1);
  col->addLayout(rangMise);

  auto* rangPeriode = disposition::ligne(10);
  // QDate counts months from 1 and the list from 0: March is 3, so index 2, "Mars".
  _mois = epargneCartesFeuilleNouvelleCarte::choix(rangPeriode, contenu, "choixMois", QStringLiteral("Mois"),
                                                   mois(), mois().value(aujourdhui.month() - 1), 1);
  _annee =
      epargneCartesFeuilleNouvelleCarte::choix(rangPeriode, contenu, "choixAnnee", QStringLiteral("Année"),
                                               annees(aujourdhui), QString::number(aujourdhui.year()), 1);
  col->addLayout(rangPeriode);

  _bouton = new QPushButton(contenu);
  _bouton->setObjectName(QStringLiteral("boutonEnregistrer"));
  _bouton->setProperty("role", "primaire");
  _bouton->setMinimumHeight(44);
  connect(_bouton, &QPushButton::clicked, this, [this] {
    if (!_occupe) Q_EMIT enregistrer();
  });
  dialogueEpargne::pied(this, col, _bouton);
  // Has to stay after the last widget is created: setOccupe goes through all the field pointers,
  // which have no value before the constructor sets them.
  setOccupe(false);
}

// Only the number is trimmed; the amount goes out exactly as typed.
QString FeuilleNouvelleCarte::numero() const { return _numero->text().trimmed(); }
QString FeuilleNouvelleCarte::texteMontant() const { return _montant->text(); }
QString FeuilleNouvelleCarte::devise() const { return _devise->currentText(); }
QString FeuilleNouvelleCarte::moisChoisi() const { return _mois->currentText(); }
QString FeuilleNouvelleCarte::annee() const { return _annee->currentText(); }

void FeuilleNouvelleCarte::setOccupe(bool oui) {
  _occupe = oui;
  for (QWidget* w : std::initializer_list<QWidget*>{_montant, _numero, _mise, _devise, _mois, _annee})
    w->setEnabled(!oui);
  _bouton->setEnabled(!oui);
  _bouton->setText(oui ? QStringLiteral("Veuillez patienter...") : QStringLiteral("💳+  Enregistrer"));
}
