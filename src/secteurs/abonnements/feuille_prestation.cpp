#include "secteurs/abonnements/feuille_prestation.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/abonnements/abonnes_service.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/dialogue_date.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"

FeuillePrestation::FeuillePrestation(Row abonne, paiementsAbonnes::Contexte c, QWidget* parent)
    : QDialog(parent), _abonne(std::move(abonne)), _c(std::move(c)), _date(horloge::maintenant().date()) {
  setObjectName(QStringLiteral("feuillePrestation"));
  setWindowTitle(QStringLiteral("Nouvelle prestation"));
  setModal(true);
  setMinimumWidth(440);
  auto* l = new QVBoxLayout(this);
  l->addWidget(libelle::enveloppe(QStringLiteral("Nouvelle prestation"), this, "titre"));
  l->addWidget(libelle::enveloppe(_abonne.value(QStringLiteral("nom")).toString(), this, "sous-titre"));
  l->addWidget(libelle::enveloppe(QStringLiteral("Date"), this));
  _boutonDate = new QPushButton(this);
  _boutonDate->setObjectName(QStringLiteral("datePrestation"));
  _boutonDate->setProperty("role", "secondaire");
  connect(_boutonDate, &QPushButton::clicked, this,
          [this] { lancerTache(choisirDate(), QStringLiteral("Date")); });
  l->addWidget(_boutonDate);
  l->addWidget(libelle::enveloppe(QStringLiteral("Montant"), this));
  const QVariant cout = _abonne.value(QStringLiteral("cout_unit_prestation"));
  _montant = new QLineEdit(cout.isNull() || cout.toString().trimmed().isEmpty()
                               ? QString()
                               : montants::formatFr(lecteurNombre::souple(cout)),
                           this);
  _montant->setObjectName(QStringLiteral("montantPrestation"));
  _montant->setAccessibleName(QStringLiteral("Montant"));
  _montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  l->addWidget(_montant);
  l->addWidget(libelle::enveloppe(QStringLiteral("Devise"), this));
  _devise = new QComboBox(this);
  _devise->setObjectName(QStringLiteral("devisePrestation"));
  _devise->addItems(abonnes::kDevises);
  _devise->setCurrentText(paiementsAbonnes::deviseParDefaut(_abonne, _c));
  _devise->setFocusPolicy(Qt::StrongFocus);
  l->addWidget(_devise);
  l->addWidget(libelle::enveloppe(QStringLiteral("Observation (facultatif)"), this));
  _observation = new QPlainTextEdit(this);
  _observation->setObjectName(QStringLiteral("observationPrestation"));
  _observation->setTabChangesFocus(true);
  _observation->setFixedHeight(_observation->fontMetrics().lineSpacing() * 2 + 16);
  l->addWidget(_observation);
  // A subscriber created without a password has none to give: nothing is asked of him.
  const bool avecMotDePasse = !_abonne.value(QStringLiteral("password")).toString().isEmpty();
  auto* consigne = libelle::enveloppe(
      QStringLiteral("Remettez l'appareil à l'abonné pour qu'il saisisse son mot de passe."), this,
      "discret");
  auto* libelleMdp = libelle::enveloppe(QStringLiteral("Mot de passe de l'abonné"), this);
  _motDePasse = new QLineEdit(this);
  _motDePasse->setObjectName(QStringLiteral("motDePasseAbonne"));
  _motDePasse->setEchoMode(QLineEdit::Password);
  _motDePasse->setAccessibleName(QStringLiteral("Mot de passe de l'abonné"));
  for (QWidget* w : {static_cast<QWidget*>(consigne), static_cast<QWidget*>(libelleMdp),
                     static_cast<QWidget*>(_motDePasse)}) {
    l->addWidget(w);
    w->setVisible(avecMotDePasse);
  }
  _ok = bouton::regle(new BoutonOccupe(QStringLiteral("Enregistrer la prestation"), this), "primaire",
                      QStringLiteral("enregistrerPrestation"));
  _ok->setDefault(true);
  connect(_ok, &QPushButton::clicked, this,
          [this] { lancerTache(enregistrer(), QStringLiteral("Prestation")); });
  l->addWidget(_ok);
  setDate(_date);
  _montant->setFocus();
}

void FeuillePrestation::setDate(const QDate& d) {
  _date = d;
  _boutonDate->setText(d.toString(formatsDate::kJour));
}

QCoro::Task<> FeuillePrestation::choisirDate() {
  QPointer<FeuillePrestation> self(this);
  const std::optional<QDate> d = co_await dialogueDate::choisir(this, QStringLiteral("Date"), _date,
                                                                QDate(2020, 1, 1), QDate(2100, 1, 1));
  if (self && d) setDate(*d);
}

QCoro::Task<> FeuillePrestation::enregistrer() {
  QPointer<FeuillePrestation> self(this);
  if (_ok->estOccupe()) co_return;
  lecteurNombre::ReglesMontant regles;
  regles.nonNul = true;
  QString refus;
  const std::optional<double> lu =
      erreurChamp::lireMontant(_montant, QStringLiteral("Montant"), regles, &refus);
  if (!lu) {
    Avis::attention(lecteurNombre::refusAvecRaison(QStringLiteral("Montant invalide."), refus), 3000, this);
    co_return;
  }
  const double montant = *lu;
  const QString saisi = _motDePasse->text().trimmed();
  const QString hache = _abonne.value(QStringLiteral("password")).toString();
  if (!hache.isEmpty() && (saisi.isEmpty() || !AbonnesService::verifierMotDePasse(saisi, hache))) {
    Avis::erreur(QStringLiteral("Mot de passe incorrect."), 3000, this);
    co_return;
  }
  _ok->setOccupe(true);
  try {
    const QString iu = co_await paiementsAbonnes::ajouterPrestation(
        _c, _abonne, _date.toString(formatsDate::kJourStocke), _devise->currentText(),
        _observation->toPlainText(), montant);
    if (!self) co_return;
    _iu = iu;
    accept();
  } catch (const std::exception& e) {
    if (!self) co_return;
    _ok->setOccupe(false);
    Avis::erreur(QStringLiteral("Erreur enregistrement prestation: ") + texteErreur(e), 4000, this);
  }
}
