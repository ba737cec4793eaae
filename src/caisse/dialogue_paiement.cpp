#include "caisse/dialogue_paiement.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "auth/permissions_utilisateur.h"
#include "caisse/fidelite_vente.h"
#include "caisse/panier_caisse.h"
#include "caisse/panier_paiement.h"
#include "core/conversion_devise.h"
#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/ecart_paiement.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "paiements/action_paiement_mobile.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/champ_bordereau.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace caisseDialoguePaiement {
namespace {

// Dragging the grip down by a good length closes the panel, as a swipe would.
class Poignee : public QLabel {
 public:
  explicit Poignee(QDialog* d) : QLabel(d), _d(d) {
    setObjectName(QStringLiteral("poigneePaiement"));
    setProperty("role", "poignee");
    setFixedSize(44, 5);
    setCursor(Qt::SizeVerCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override { _y = e->globalPosition().y(); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->globalPosition().y() - _y > 60) _d->reject();
  }

 private:
  QDialog* _d;
  double _y = 0;
};

QDialog* feuille(QWidget* parent, const QString& nom, QVBoxLayout*& corps) {
  auto* d = new QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog);
  d->setObjectName(nom);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", "feuille");
  corps = disposition::colonne(d, {20, 10, 20, 16}, 8);
  corps->addWidget(new Poignee(d), 0, Qt::AlignHCenter);
  clavier::retour(d);
  return d;
}

void placerEnBas(QDialog* d, int largeurMax, int hauteur) {
  QWidget* fenetre = d->parentWidget() ? d->parentWidget()->window() : nullptr;
  if (!fenetre) return;
  const int w = std::min(fenetre->width(), largeurMax);
  const int h = std::min(hauteur, fenetre->height() * 92 / 100);
  d->setGeometry(
      QRect(fenetre->mapToGlobal(QPoint((fenetre->width() - w) / 2, fenetre->height() - h)), QSize(w, h)));
}
}  // namespace
}  // namespace caisseDialoguePaiement

namespace {
// Finishes the sale once the gateway confirmed the payment: the payment is full.
QCoro::Task<bool> finaliserApresPaiementMobile(QPointer<QWidget> vue, PanierPaiement* ecran, QString nom,
                                               QString telephone, double montant) {
  if (!vue) co_return false;
  ecran->saisie.montant = QString::number(montant, 'f', 2);
  co_return co_await ecran->traiterEnregistrement(nom, telephone);
}

}  // namespace

bool DialoguePaiement::modeMobileMoney(const QString& mode) {
  return QStringList{"MPESA", "Orange Money", "Airtel Money", "AfriMoney"}.contains(mode);
}

bool DialoguePaiement::secteurMedical(const QString& s) { return ::secteurMedical(s); }

bool DialoguePaiement::secteurAvecMontant(const QString& s) {
  static const QStringList l = secteursClientele() + secteursMedicaux() +
                               QStringList{"PME", "BOULANGERIE / PATISSERIE", "BUREAU DE TRANSFERT ET CHANGE",
                                           "EPARGNE ET CREDIT", "COLLECTE DES TAXES / PAIEMENTS"};
  return secteurParmi(s, l);
}

DialoguePaiement::DialoguePaiement(PanierPaiement* ecran)
    : QDialog(ecran->vue(), Qt::FramelessWindowHint | Qt::Dialog), _ecran(ecran) {
  setObjectName(QStringLiteral("dialoguePaiement"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", "feuille");
  setWindowTitle(QStringLiteral("Paiement"));
  const QString secteur = ecran->contexte().secteur;
  const bool medical = secteurMedical(secteur);

  auto* racine = disposition::colonne(this, {0, 10, 0, 12}, 8);
  racine->addWidget(new caisseDialoguePaiement::Poignee(this), 0, Qt::AlignHCenter);
  auto* defilement = defilement::zone(this);
  auto* contenu = surface::fond(defilement, "transparent");
  auto* l = disposition::colonne(contenu, {20, 0, 20, 8}, 6);
  defilement->setWidget(contenu);
  racine->addWidget(defilement, 1);

  auto* entete = surface::fondPeint(contenu, "barre");
  auto* le = disposition::colonne(entete, {16, 10, 16, 10});
  auto* titreMontant = libelle::enveloppe(QStringLiteral("Montant à payer"), entete);
  QFont f13 = titreMontant->font();
  f13.setPixelSize(13);
  titreMontant->setFont(f13);
  le->addWidget(titreMontant);
  _montantAPayer = libelle::enveloppe(QString(), entete);
  _montantAPayer->setObjectName(QStringLiteral("montantAPayer"));
  QFont f24 = _montantAPayer->font();
  f24.setPixelSize(24);
  f24.setBold(true);
  _montantAPayer->setFont(f24);
  le->addWidget(_montantAPayer);
  _pointsEntete = libelle::enveloppe(QString(), entete);
  _pointsEntete->setObjectName(QStringLiteral("pointsEntete"));
  le->addWidget(_pointsEntete);
  l->addWidget(entete);
  l->addWidget(creerBlocFidelite(contenu));

  const auto champ = [&](QLabel*& libelle, const QString& texte, const char* nom) {
    libelle = libelle::enveloppe(texte, contenu);
    l->addWidget(libelle);
    auto* e = new QLineEdit(contenu);
    e->setObjectName(QString::fromLatin1(nom));
    libelle->setBuddy(e);
    l->addWidget(e);
    return e;
  };
  _client = champ(_libelleClient, QString(), "champClient");
  _listeSuggestions = new QListWidget(contenu);
  _listeSuggestions->setObjectName(QStringLiteral("suggestionsClients"));
  _listeSuggestions->setFixedHeight(200);
  _listeSuggestions->hide();
  l->addWidget(_listeSuggestions);
  l->addWidget(creerAvisClient(contenu));
  _telephone = champ(_libelleTelephone, QString(), "champTelephone");
  _telephone->setInputMethodHints(Qt::ImhDialableCharactersOnly);

  // Sectors with the amount field, the free text and the date.
  _blocMontant = new QWidget(contenu);
  auto* lm = disposition::colonne(_blocMontant, {});
  lm->addWidget(libelle::enveloppe(QStringLiteral("Montant payé"), _blocMontant));
  _montant = new QLineEdit(_blocMontant);
  _montant->setObjectName(QStringLiteral("champMontant"));
  _montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  lm->addWidget(_montant);
  l->addWidget(_blocMontant);

  _blocDevise = new QWidget(contenu);
  auto* ld = disposition::colonne(_blocDevise, {});
  ld->addWidget(libelle::enveloppe(QStringLiteral("Montant payé"), _blocDevise));
  auto* rangee = new QHBoxLayout;
  auto* montantDevise = new QLineEdit(_blocDevise);

  rangee->addWidget(montantDevise, 1);
  _deviseMontant = new QComboBox(_blocDevise);
  _deviseMontant->setObjectName(QStringLiteral("deviseMontant"));
  _deviseMontant->addItems(devisesEntreprise::toutes());
  _deviseMontant->setToolTip(QStringLiteral("Devise"));
  rangee->addWidget(_deviseMontant);
  ld->addLayout(rangee);
  _difference = libelle::enveloppe(QString(), _blocDevise);
  _difference->setObjectName(QStringLiteral("difference"));
  QFont f16 = _difference->font();
  f16.setPixelSize(16);
  _difference->setFont(f16);
  ld->addWidget(_difference);
  _equivalent = libelle::enveloppe(QString(), _blocDevise, "discret");
  _equivalent->setObjectName(QStringLiteral("equivalentUsd"));
  ld->addWidget(_equivalent);
  ld->addWidget(creerMonnaie(_blocDevise));
  l->addWidget(_blocDevise);
  // The change to hand back, as the till shows it; never a sum the shop owes the client.
  _rendu = libelle::enveloppe(QString(), contenu);
  _rendu->setObjectName(QStringLiteral("renduMonnaie"));
  _rendu->setFont(f16);
  _rendu->hide();
  l->addWidget(_rendu);
  // The currency layout has its own field; both write the same amount.
  if (secteurAvecSelecteurDeviseMontant(secteur)) {
    delete _montant;
    _montant = montantDevise;
    _montant->setObjectName(QStringLiteral("champMontant"));
    _blocMontant->hide();
  } else {
    _blocDevise->hide();
  }

  _blocDetail = new QWidget(contenu);
  auto* lde = disposition::colonne(_blocDetail, {});
  lde->addWidget(libelle::enveloppe(QStringLiteral("Détail supplémentaire"), _blocDetail));
  _detail = new QPlainTextEdit(_blocDetail);
  _detail->setObjectName(QStringLiteral("champDetail"));
  _detail->setPlaceholderText(QStringLiteral("Saisissez des détails supplémentaires..."));
  _detail->setFixedHeight(70);
  _detail->setTabChangesFocus(true);
  lde->addWidget(_detail);
  _libelleDate = libelle::enveloppe(QString(), _blocDetail);
  lde->addWidget(_libelleDate);
  auto* rd = new QHBoxLayout;
  _date = new QLineEdit(_blocDetail);
  _date->setObjectName(QStringLiteral("champDate"));
  _date->setReadOnly(true);
  rd->addWidget(_date, 1);
  auto* calendrier = bouton::outil(QStringLiteral("📅"), QStringLiteral("Choisir la date"), _blocDetail,
                                   QStringLiteral("boutonDate"));
  connect(calendrier, &QToolButton::clicked, this, [this] { ouvrirCalendrier(); });
  rd->addWidget(calendrier);
  lde->addLayout(rd);
  l->addWidget(_blocDetail);
  _blocDetail->setVisible(secteurAvecMontant(secteur));
  _blocMontant->setVisible(secteurAvecMontant(secteur) && !secteurAvecSelecteurDeviseMontant(secteur));

  _blocAdresse = new QWidget(contenu);
  auto* la = disposition::colonne(_blocAdresse, {});
  la->addWidget(libelle::enveloppe(QStringLiteral("Adresse"), _blocAdresse));
  _adresse = new QLineEdit(_blocAdresse);
  _adresse->setObjectName(QStringLiteral("champAdresse"));
  la->addWidget(_adresse);
  l->addWidget(_blocAdresse);
  _blocAdresse->setVisible(medical);

  // Only for a user allowed to grant discounts; a points payment still writes its own.
  auto* blocRemise = new QWidget(contenu);
  blocRemise->setObjectName(QStringLiteral("blocRemise"));
  auto* lr = disposition::colonne(blocRemise, {});
  lr->addWidget(libelle::enveloppe(QStringLiteral("Remise"), blocRemise));
  auto* rr = new QHBoxLayout;
  _remise = new QLineEdit(blocRemise);
  _remise->setObjectName(QStringLiteral("champRemise"));
  rr->addWidget(_remise, 1);
  _deviseRemise = new QComboBox(blocRemise);
  _deviseRemise->setObjectName(QStringLiteral("deviseRemise"));
  _deviseRemise->addItems(devisesEntreprise::toutes());
  rr->addWidget(_deviseRemise);
  auto* pourcent = bouton::simple(QStringLiteral("Remise en %"), blocRemise, "secondaire",
                                  QStringLiteral("remisePourcent"));
  connect(pourcent, &QPushButton::clicked, this, [this] { ouvrirModalRemise(); });
  rr->addWidget(pourcent);
  lr->addLayout(rr);
  l->addWidget(blocRemise);
  blocRemise->setVisible(permissions::remisesAccordees());

  l->addWidget(libelle::enveloppe(QStringLiteral("Mode de paiement"), contenu));
  _mode = new QPushButton(contenu);
  _mode->setObjectName(QStringLiteral("champMode"));
  _mode->setStyleSheet(QString());
  connect(_mode, &QPushButton::clicked, this, [this] { ouvrirModes(); });
  l->addWidget(_mode);
  _bordereau = new ChampBordereau(false, false, contenu);
  _bordereau->setObjectName(QStringLiteral("champBordereau"));
  l->addWidget(_bordereau);

  _texteTotalApresRemise = libelle::enveloppe(QString(), contenu);
  _texteTotalApresRemise->setObjectName(QStringLiteral("totalApresRemise"));
  _texteTotalApresRemise->setFont(f16);
  l->addWidget(_texteTotalApresRemise);
  l->addStretch();

  auto* boutons = disposition::ligne(nullptr, {20, 0, 20, 0});
  const auto bouton = [&](const QString& texte, const char* nom, const char* role) {
    auto* b = new BoutonOccupe(texte, this);
    b->setObjectName(QString::fromLatin1(nom));
    b->setProperty("role", role);
    b->setMinimumSize(120, 50);
    boutons->addWidget(b, 1);
    return b;
  };
  _ignorer = bouton(QStringLiteral("Ignorer"), "ignorer", "discret");
  _enregistrer = bouton(QStringLiteral("Enregistrer"), "enregistrer", "succes");
  _enregistrerSimple = bouton(QStringLiteral("Enregistrer"), "enregistrerSimple", "discret");
  racine->addLayout(boutons);

  // Every field writes straight into the checkout's state.
  connect(_client, &QLineEdit::textEdited, this, [this](const QString& t) {
    _ecran->saisie.client = t;
    lancerTache(rechercherClients(t), QStringLiteral("Recherche des clients"));
    programmerFidelite(t);
    if (_montant->text().trimmed().isEmpty() && _montant->isVisibleTo(this)) {
      _montantPrerempli = true;
      preremplirMontant();
    }
    verifierMontant();
    rafraichir();
  });
  connect(_telephone, &QLineEdit::textChanged, this,
          [this](const QString& t) { _ecran->saisie.telephone = t; });
  // What the cashier types replaces the amount the dialog wrote, never follows it.
  _montant->installEventFilter(this);
  connect(_montant, &QLineEdit::textEdited, this, [this] { _montantPrerempli = false; });
  connect(_montant, &QLineEdit::textChanged, this, [this](const QString& t) {
    _ecran->saisie.montant = t;
    erreurChamp::effacer(_montant);
    verifierMontant();
    majDifference();
    majRendu();
  });
  connect(_deviseMontant, &QComboBox::currentTextChanged, this, [this](const QString& d) {
    _ecran->saisie.deviseMontant = d;
    // The amount the dialog wrote follows its currency: never the same figure read in another one.
    if (_montantPrerempli) preremplirMontant();
    verifierMontant();
    majDifference();
    majRendu();
  });
  connect(_detail, &QPlainTextEdit::textChanged, this,
          [this] { _ecran->saisie.detail = _detail->toPlainText(); });
  connect(_adresse, &QLineEdit::textChanged, this, [this](const QString& t) { _ecran->saisie.adresse = t; });
  // Typed by hand, the discount is an ordinary one again.
  connect(_remise, &QLineEdit::textEdited, this, [this] {
    _ecran->fid.remiseParPoints = false;
    rafraichirFidelite();
  });
  connect(_remise, &QLineEdit::textChanged, this, [this](const QString& t) {
    _ecran->saisie.remise = t;
    erreurChamp::effacer(_remise);
    recalculerRemise();
    suivreRemise();
    majRendu();
  });
  connect(_deviseRemise, &QComboBox::currentTextChanged, this, [this](const QString& d) {
    _ecran->saisie.deviseRemise = d;
    if (lecteurNombre::lire(_remise->text()).value_or(0) > 0) recalculerRemise();
    suivreRemise();
    majRendu();
  });
  connect(_bordereau->champ(), &QLineEdit::textChanged, this,
          [this](const QString& t) { _ecran->saisie.bordereau = t; });
  connect(_listeSuggestions, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
    const int i = _listeSuggestions->row(it);
    if (i < 0 || i >= _suggestions.size()) return;
    const Row choisi = _suggestions.at(i);
    selectionnerClient(choisi);
    lancerTache(chargerFidelite(choisi.value(QStringLiteral("client")).toString()),
                QStringLiteral("Fidélité du client"));
  });
  const auto ignorer = [this] {
    avecDeviseReglement(
        false, [this] { lancerTache(_ecran->traiterIgnorer(), QStringLiteral("Validation rapide")); });
  };
  connect(_ignorer, &QPushButton::clicked, this, ignorer);
  connect(_enregistrerSimple, &QPushButton::clicked, this, ignorer);
  connect(_enregistrer, &QPushButton::clicked, this, [this] {
    avecDeviseReglement(modeMobileMoney(_ecran->saisie.modePaiement), [this] {
      lancerTache(validerEtEnvoyer(), QStringLiteral("Validation de la vente"));
    });
  });

  clavier::premierFocus(this, _client);
  clavier::actionPrincipale(this, QList<QAbstractButton*>{_enregistrer, _enregistrerSimple});
  clavier::retour(this);
}

void DialoguePaiement::setTraitement(bool enCours) {
  for (auto* b : {_ignorer, _enregistrer, _enregistrerSimple}) b->setOccupe(enCours);
}

void DialoguePaiement::ouvrir() {
  _montantSuffisant = true;
  _ecran->fid.soldeClientCharge = false;
  _ecran->fid.remiseParPoints = false;
  _compteAOuvrir.clear();
  if (!_ecran->saisie.client.trimmed().isEmpty())
    lancerTache(
        [](QPointer<DialoguePaiement> d, QString nom) -> QCoro::Task<> {
          if (!d) co_return;
          PanierPaiement* e = d->_ecran;
          QPointer<QWidget> vue(e->vue());
          const bool dernier = co_await e->calculerSoldeClient(nom);
          if (!vue || !dernier) co_return;
          e->fid.soldeClientCharge = true;
          if (d && d->isVisible()) d->rafraichir();
        }(this, _ecran->saisie.client.trimmed()),
        QStringLiteral("Solde de fidélité"));
  const SaisieVente s = _ecran->saisie;
  _client->setText(s.client);
  _telephone->setText(s.telephone);
  _montant->setText(s.montant);
  _detail->setPlainText(s.detail);
  _adresse->setText(s.adresse);
  _date->setText(s.dateRetrait);
  _remise->setText(s.remise);
  _deviseMontant->setCurrentText(s.deviseMontant);
  _deviseRemise->setCurrentText(s.deviseRemise);
  _bordereau->champ()->setText(s.bordereau);
  erreurChamp::effacer(_montant);
  _suggestions.clear();
  verifierMontant();
  recalculerRemise();
  majDifference();
  majRendu();
  rafraichir();
  placer();
  poserVoile(this);
  open();
  _client->setFocus();
}

void DialoguePaiement::placer() { caisseDialoguePaiement::placerEnBas(this, 760, sizeHint().height() + 240); }

void DialoguePaiement::resizeEvent(QResizeEvent* e) { QDialog::resizeEvent(e); }

void DialoguePaiement::rafraichir() {
  const QString secteur = _ecran->contexte().secteur;
  const bool medical = secteurMedical(secteur);
  const QString etoile = montantInferieur() ? QStringLiteral(" *") : QString();
  _montantAPayer->setText(::montants::formatMontant(_ecran->montantAPayer(), _ecran->deviseAffichageTotal()));
  _libelleClient->setText((medical ? QStringLiteral("Nom du Patient") : QStringLiteral("Nom du client")) +
                          etoile);
  _libelleTelephone->setText(QStringLiteral("Téléphone") + etoile);
  _libelleDate->setText(medical ? QStringLiteral("Date de naissance") : QStringLiteral("Date de clôture"));
  _mode->setText(_ecran->saisie.modePaiement + QStringLiteral("  ▾"));
  _bordereau->setMode(_ecran->saisie.modePaiement);
  const bool creditCoupe = _ecran->ventesCreditActif() == QLatin1String("oui");
  _ignorer->setVisible(!creditCoupe);
  _enregistrer->setVisible(!creditCoupe);
  _enregistrerSimple->setVisible(creditCoupe && _montantSuffisant &&
                                 !secteurParmi(secteur, {u"HOPITAL", u"CLINIQUE", u"CABINET MEDICAL"}));
  montrerSuggestions();
  rafraichirFidelite();
}

double DialoguePaiement::montantRecu() const { return lecteurNombre::lire(_montant->text()).value_or(0); }

bool DialoguePaiement::eventFilter(QObject* o, QEvent* e) {
  if (o == _montant && e->type() == QEvent::FocusIn && _montantPrerempli) {
    // After the click that gave the focus, which would place the cursor.
    QTimer::singleShot(0, _montant, [champ = _montant] { champ->selectAll(); });
  }
  return QDialog::eventFilter(o, e);
}

bool DialoguePaiement::montantInferieur() const {
  // Counted as the change is: what is owed brought into the currency the amount was received in.
  const QString affichage = _ecran->deviseAffichageTotal();
  const QString devise =
      deviseSaisieEffective(_ecran->saisie.deviseMontant, affichage, _ecran->contexte().secteur);
  return ecartPaiement::calculer(montantRecu(), devise, montantDu(), affichage, _ecran->contexte().taux)
             .centimes < 0;
}

double DialoguePaiement::montantDu() const {
  const double remise = convertirRemisePourAffichage(_ecran->saisie.deviseRemise,
                                                     lecteurNombre::lire(_remise->text()).value_or(0));
  return std::max(_ecran->montantAPayer() - remise, 0.0);
}

void DialoguePaiement::suivreRemise() {
  // The amount the dialog wrote follows the discount (points that pay the bill leave nothing to pay);
  // one the cashier typed stays.
  if (_montantPrerempli) preremplirMontant();
}

void DialoguePaiement::verifierMontant() {
  const bool suffisant = !montantInferieur();
  if (suffisant == _montantSuffisant) {
    rafraichir();
    return;
  }
  _montantSuffisant = suffisant;
  rafraichir();
}

double DialoguePaiement::convertirRemisePourAffichage(const QString& devise, double montant) const {
  return convertirVersDeviseTotal(devise, _ecran->deviseAffichageTotal(), montant, _ecran->contexte().taux);
}

void DialoguePaiement::recalculerRemise() {
  const double r = lecteurNombre::lire(_remise->text()).value_or(0);
  if (_remise->text().trimmed().isEmpty() && _ecran->saisie.remise.trimmed().isEmpty()) {
    _texteTotalApresRemise->clear();
    _totalApresRemise = 0;
    return;
  }
  const double c = convertirRemisePourAffichage(_ecran->saisie.deviseRemise, r);
  _totalApresRemise = std::max(_ecran->montantAPayer() - c, 0.0);
  _texteTotalApresRemise->setText(
      QStringLiteral("Total après remise : ") +
      ::montants::formatMontant(_totalApresRemise, _ecran->deviseAffichageTotal()));
}

void DialoguePaiement::majDifference() {
  if (!secteurAvecSelecteurDeviseMontant(_ecran->contexte().secteur)) return;
  const double t = _ecran->contexte().taux;
  const QString affichage = _ecran->deviseAffichageTotal();
  const QString devise = _ecran->saisie.deviseMontant;
  // In the currency chosen for the amount: 84 000 FC on a 30 USD bill leave nothing.
  const ecartPaiement::Ecart e =
      ecartPaiement::calculer(montantRecu(), devise, _ecran->montantAPayer(), affichage, t);
  _difference->setText(QStringLiteral("Différence : ") + ::montants::formatMontant(e.montant(), devise));
  _equivalent->setVisible(_ecran->contexte().devise == QLatin1String("FC"));
  _equivalent->setText(QStringLiteral("Équivalent en USD : ") +
                       ::montants::formatMontant(
                           t > 0 ? conversionDevise::usdFc(e.montant(), devise, QStringLiteral("USD"), t) : 0,
                           QStringLiteral("USD")));
  // The change kept as points counts in the invoice's currency, as the points do.
  const double difference = convertirVersDeviseTotal(devise, affichage, e.montant(), t);
  _monnaieRendue = difference;
  choixMonnaieEnPoints(difference);
}

void DialoguePaiement::preremplirMontant() {
  const QString devise = deviseSaisieEffective(_ecran->saisie.deviseMontant, _ecran->deviseAffichageTotal(),
                                               _ecran->contexte().secteur);
  const QString du = ::montants::formatFr(
      ecartPaiement::du(montantDu(), _ecran->deviseAffichageTotal(), devise, _ecran->contexte().taux));
  if (_montant->text() != du) _montant->setText(du);
  _ecran->saisie.montant = _montant->text();
}

void DialoguePaiement::avecDeviseReglement(bool mobile, std::function<void()> suite) {
  SaisieVente& s = _ecran->saisie;
  s.deviseReglement.clear();
  const TotauxPanier& t = _ecran->totaux();
  const QString affichage = _ecran->deviseAffichageTotal();
  // A mobile payment is made in the currency it asks: the display currency.
  if (mobile && panierCaisse::panierMixte(t)) s.deviseReglement = affichage;
  if (panierCaisse::deviseReglement(t, affichage, _ecran->contexte().secteur, s)) {
    suite();
    return;
  }
  ouvrirDeviseReglement(std::move(suite));
}

QDialog* DialoguePaiement::ouvrirDeviseReglement(std::function<void()> suite) {
  QVBoxLayout* l = nullptr;
  QDialog* d = caisseDialoguePaiement::feuille(this, QStringLiteral("dialogueDeviseReglement"), l);
  d->setWindowTitle(QStringLiteral("Devise reçue"));
  l->addWidget(libelle::enveloppe(QStringLiteral("Devise reçue"), d, "titre"));
  l->addWidget(libelle::enveloppe(
      QStringLiteral("Le panier est en dollars et en francs. Dans quelle devise le client a-t-il payé ?"),
      d));
  const TotauxPanier& t = _ecran->totaux();
  QPushButton* premier = nullptr;
  // The display currency first: it is the one the amount to pay is shown in.
  QStringList devises{QStringLiteral("FC"), QStringLiteral("USD")};
  if (_ecran->deviseAffichageTotal() == QLatin1String("USD")) std::swap(devises[0], devises[1]);
  for (const QString& devise : devises) {
    const QString texte =
        (devise == QLatin1String("FC") ? QStringLiteral("En francs : ") : QStringLiteral("En dollars : ")) +
        ::montants::formatMontant(panierCaisse::totalEn(t, devise, _ecran->contexte().taux), devise);
    auto* b =
        bouton::simple(texte, d, premier ? "secondaire" : "primaire", QStringLiteral("reglement_") + devise);
    connect(b, &QPushButton::clicked, this, [this, d, devise, suite] {
      _ecran->saisie.deviseReglement = devise;
      d->accept();
      suite();
    });
    l->addWidget(b);
    if (!premier) premier = b;
  }
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerReglement"));
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  l->addWidget(annuler);
  clavier::premierFocus(d, premier);
  caisseDialoguePaiement::placerEnBas(d, 520, d->sizeHint().height() + 20);
  poserVoile(d);
  d->open();
  return d;
}

void DialoguePaiement::majRendu() {
  // Due net of the discount, as the finalisation keeps it; the change in the currency it was paid in.
  const QString affichage = _ecran->deviseAffichageTotal();
  const QString devise =
      deviseSaisieEffective(_ecran->saisie.deviseMontant, affichage, _ecran->contexte().secteur);
  // No change is promised for a text the validation will refuse.
  const std::optional<double> lu =
      lecteurNombre::montant(_montant->text(), QStringLiteral("Montant payé")).valeur;
  const ecartPaiement::Ecart e =
      ecartPaiement::calculer(lu.value_or(0), devise, montantDu(), affichage, _ecran->contexte().taux);
  _rendu->setVisible(e.rendu() > 0 && _montant->isVisibleTo(this));
  _rendu->setText(QStringLiteral("Rendu : ") + ::montants::formatMontant(e.rendu(), devise));
}

QCoro::Task<> DialoguePaiement::rechercherClients(QString texte) {
  QPointer<DialoguePaiement> self(this);
  const int n = ++_rechercheCourante;
  Rows lignes;
  if (_ecran->enLigne()) {
    try {
      const ChampsAppercu champs{
          {"query", texte}, {"idm", _ecran->contexte().idm}, {"idsuc", _ecran->contexte().idSuc}};
      const QJsonValue r = co_await _ecran->appelerLeServeur(QStringLiteral("get_clients_by_name"), champs);
      for (const QJsonValue& v : r.toArray()) lignes << v.toObject().toVariantMap();
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Erreur rechercherClients online: ") + texteErreur(e);
    }
    if (!self) co_return;
  } else {
    try {
      const QString motif = QLatin1Char('%') + texte + QLatin1Char('%');
      lignes = DatabaseService::instance().rawQuery(
          QStringLiteral(
              "SELECT * FROM clients WHERE (client LIKE ? OR tel LIKE ?) AND idm = ? AND status = ?"),
          {motif, motif, _ecran->contexte().idm, 0});
    } catch (const std::exception&) {
      co_return;
    }
  }
  // An earlier keystroke's answer arriving late must not replace the latest one.
  if (n != _rechercheCourante) co_return;
  _suggestions = lignes;
  montrerSuggestions();
  co_await ajouterComptesAuxSuggestions(texte, n);
}

void DialoguePaiement::montrerSuggestions() {
  _listeSuggestions->clear();
  for (const Row& r : _suggestions) {
    const QString sous = fideliteVente::sousTitreSuggestion(r);
    QString texte =
        (r.value(QStringLiteral("_fid")).toBool() ? QStringLiteral("🎁  ") : QStringLiteral("👤  ")) +
        r.value(QStringLiteral("client")).toString();
    if (!sous.isEmpty()) texte += QStringLiteral("\n      ") + sous;
    _listeSuggestions->addItem(texte);
  }
  _listeSuggestions->setVisible(!_suggestions.isEmpty());
}

void DialoguePaiement::selectionnerClient(const Row& ligne) {
  const QString client = ligne.value(QStringLiteral("client")).toString();
  const QString tel = ligne.value(QStringLiteral("tel")).toString();
  _client->setText(client);
  _telephone->setText(tel);
  _ecran->saisie.client = client;
  _ecran->saisie.telephone = tel;
  ++_rechercheCourante;
  _suggestions.clear();
  montrerSuggestions();
}

QCoro::Task<> DialoguePaiement::validerEtEnvoyer() {
  QPointer<DialoguePaiement> self(this);
  QPointer<QWidget> ecran(_ecran->vue());
  const QString nom = _client->text().trimmed();
  const QString telephone = _telephone->text().trimmed();
  const QString montant = _montant->text().trimmed();
  // The gateway takes the discount along: a refused one must stop here too.
  QString refusRemise;
  if (!erreurChamp::lireMontant(_remise, QStringLiteral("Remise"), &refusRemise)) {
    Avis::info(refusRemise, 3000, this);
    co_return;
  }
  if (modeMobileMoney(_ecran->saisie.modePaiement)) {
    redirectToMobilePayment();
    co_return;
  }
  bool bloque = false;
  if (montantInferieur()) {
    if (nom.isEmpty()) {
      Avis::info(QStringLiteral("Le nom du client est obligatoire."), 3000, this);
      bloque = true;
    }
    if (telephone.isEmpty()) {
      Avis::info(QStringLiteral("Le numéro de téléphone est obligatoire."), 3000, this);
      bloque = true;
    }
  }
  if (bloque) co_return;
  const bool avecMontant = secteurAvecMontant(_ecran->contexte().secteur);
  if (avecMontant && montant.isEmpty()) {
    erreurChamp::montrer(_montant, QStringLiteral("Montant payé est obligatoire."));
    co_return;
  }
  erreurChamp::effacer(_montant);
  QString refus;
  if (!erreurChamp::lireMontant(_montant, QStringLiteral("Montant payé"), &refus)) {
    Avis::info(refus, 3000, this);
    co_return;
  }
  bool enregistre = false;
  try {
    enregistre = co_await _ecran->traiterEnregistrement(nom, telephone);
  } catch (const fideliteVente::RecompenseRefusee&) {
    if (self) retirerRecompense();
    co_return;
  } catch (const std::exception&) {
    co_return;  // shown by the checkout; the panel keeps its values
  }
  if (!enregistre || !ecran) co_return;
  if (self) close();
  Navigateur::de(ecran)->replace(QStringLiteral("ImprimerScreen"));
}

void DialoguePaiement::redirectToMobilePayment() {
  const SaisieVente& s = _ecran->saisie;
  const QString nom = s.client.trimmed();
  const QString telephone = s.telephone.trimmed();
  const double montant = _ecran->montantAPayer();
  const QDate date = _dateChoisie.isValid() ? _dateChoisie : horloge::maintenant().date();
  QPointer<QWidget> vue(_ecran->vue());
  PanierPaiement* ecran = _ecran;
  const ActionPaiementMobile action = [vue, ecran, nom, telephone, montant](double, QString) {
    return finaliserApresPaiementMobile(vue, ecran, nom, telephone, montant);
  };
  const QVariantMap args{{"modePaiement", s.modePaiement},
                         {"nomClient", nom},
                         {"telephone", telephone},
                         {"montant", montant},
                         {"libelle", s.detail.trimmed()},
                         {"dateOperation", date.toString(formatsDate::kJourStocke)},
                         {"remise", s.remise.trimmed()},
                         {"devise", _ecran->deviseAffichageTotal()},
                         {"ouvrirRecu", true},
                         {"parking", false},
                         {"onFinalize", QVariant::fromValue(action)}};
  close();
  Navigateur::de(_ecran->vue())->push(QStringLiteral("PaiementMobileScreen"), args);
}

QDialog* DialoguePaiement::ouvrirModalRemise() {
  QVBoxLayout* l = nullptr;
  QDialog* d = caisseDialoguePaiement::feuille(this, QStringLiteral("dialogueRemisePourcent"), l);
  d->setWindowTitle(QStringLiteral("Remise en %"));
  l->addWidget(libelle::enveloppe(QStringLiteral("Remise en %"), d, "titre"));
  l->addWidget(libelle::enveloppe(QStringLiteral("Pourcentage"), d));
  auto* champ = new QLineEdit(d);
  champ->setObjectName(QStringLiteral("champPourcentage"));
  auto* ligne = new QHBoxLayout;
  ligne->addWidget(champ, 1);
  ligne->addWidget(libelle::enveloppe(QStringLiteral("%"), d));
  l->addLayout(ligne);
  auto* remise = libelle::enveloppe(QString(), d);
  remise->setObjectName(QStringLiteral("remiseCalculee"));
  auto* total = libelle::enveloppe(QString(), d);
  total->setObjectName(QStringLiteral("totalCalcule"));
  l->addWidget(remise);
  l->addWidget(total);
  const double base = _ecran->montantAPayer();
  const QString devise = _ecran->deviseAffichageTotal();
  auto valeurs = std::make_shared<std::pair<double, double>>(0.0, base);
  const auto maj = [=] {
    // Read as "Appliquer" reads it: a percentage it would refuse shows no figure, never one of 0 %.
    lecteurNombre::ReglesMontant regles;
    regles.videVautZero = true;
    const lecteurNombre::MontantSaisi p = lecteurNombre::montant(champ->text(), QString(), regles);
    if (!p) {
      remise->clear();
      total->clear();
      return;
    }
    valeurs->first = base * *p / 100;
    valeurs->second = base - base * *p / 100;
    remise->setText(QStringLiteral("Remise: ") + ::montants::formatMontant(valeurs->first, devise));
    total->setText(QStringLiteral("Total après remise: ") +
                   ::montants::formatMontant(valeurs->second, devise));
  };
  maj();
  connect(champ, &QLineEdit::textChanged, d, maj);
  auto* boutons = new QHBoxLayout;
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerRemise"));
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  auto* appliquer =
      bouton::simple(QStringLiteral("Appliquer"), d, "primaire", QStringLiteral("appliquerRemise"));
  connect(appliquer, &QPushButton::clicked, this, [this, d, valeurs, champ] {
    // Above 100 % is allowed: the total then stops at zero.
    if (!erreurChamp::lireMontant(champ, QStringLiteral("Pourcentage"))) return;
    _ecran->saisie.deviseRemise = _ecran->deviseAffichageTotal();
    {
      const QSignalBlocker b(_deviseRemise);
      _deviseRemise->setCurrentText(_ecran->saisie.deviseRemise);
    }
    _remise->setText(::montants::formatFr(valeurs->first));
    d->accept();
    recalculerRemise();
  });
  boutons->addWidget(annuler);
  boutons->addWidget(appliquer);
  l->addLayout(boutons);
  clavier::actionPrincipale(d, appliquer);
  clavier::premierFocus(d, champ);
  caisseDialoguePaiement::placerEnBas(d, 520, d->sizeHint().height() + 20);
  poserVoile(d);
  d->open();
  return d;
}

QDialog* DialoguePaiement::ouvrirModes() {
  QVBoxLayout* l = nullptr;
  QDialog* d = caisseDialoguePaiement::feuille(this, QStringLiteral("feuilleModes"), l);
  d->setWindowTitle(QStringLiteral("Mode de paiement"));
  l->addWidget(libelle::enveloppe(QStringLiteral("Mode de paiement"), d, "sous-titre"));
  auto* defilement = defilement::zone(d);
  auto* liste = surface::fond(defilement, "transparent");
  auto* ll = disposition::colonne(liste, {});
  QPushButton* premier = nullptr;
  for (const QString& mode : _ecran->modesPaiement()) {
    auto* b = bouton::simple(mode, liste, mode == _ecran->saisie.modePaiement ? "secondaire" : "discret",
                             QStringLiteral("mode_") + mode);
    connect(b, &QPushButton::clicked, this, [this, d, mode] {
      _ecran->saisie.modePaiement = mode;
      rafraichir();
      d->accept();
    });
    ll->addWidget(b);
    if (!premier) premier = b;
  }
  ll->addStretch();
  defilement->setWidget(liste);
  l->addWidget(defilement, 1);
  if (premier) clavier::premierFocus(d, premier);
  caisseDialoguePaiement::placerEnBas(d, 560, 120 + 48 * int(_ecran->modesPaiement().size()));
  poserVoile(d);
  d->open();
  return d;
}

QDialog* DialoguePaiement::ouvrirCalendrier() {
  QVBoxLayout* l = nullptr;
  QDialog* d = caisseDialoguePaiement::feuille(this, QStringLiteral("dialogueDate"), l);
  auto* c = new QCalendarWidget(d);
  c->setObjectName(QStringLiteral("calendrier"));
  c->setDateRange(QDate(1900, 1, 1), QDate(3100, 1, 1));
  c->setSelectedDate(horloge::maintenant().date());
  l->addWidget(c);
  connect(c, &QCalendarWidget::activated, this, [this, d](QDate date) {
    _dateChoisie = date;
    _date->setText(date.toString(formatsDate::kJourStocke));
    _ecran->saisie.dateRetrait = _date->text();
    d->accept();
  });
  clavier::premierFocus(d, c);
  caisseDialoguePaiement::placerEnBas(d, 480, 360);
  poserVoile(d);
  d->open();
  return d;
}
