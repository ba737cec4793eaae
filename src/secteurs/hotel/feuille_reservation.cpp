#include "secteurs/hotel/feuille_reservation.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/bordereau.h"
#include "core/en_texte.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_client_autocomplete.h"
#include "secteurs/hotel/hotel_reservations_screen.h"
#include "secteurs/hotel/recus_hotel.h"
#include "ui/champ_bordereau.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"

namespace {
QCoro::Task<> choisirJourFR(QPointer<FeuilleReservation> f) {
  const QDateTime maintenant = horloge::maintenant();
  const std::optional<QDate> jour =
      co_await dialogueDate::choisir(f, QStringLiteral("Début du séjour"), f->jour(),
                                     maintenant.addDays(-1).date(), maintenant.addDays(730).date());
  if (f && jour) f->setJour(*jour);
}
}  // namespace

FeuilleReservation::FeuilleReservation(QWidget* ecran, Rows chambres, Rows tarifs, QStringList modes,
                                       Rows clients, Collision collision)
    : QDialog(ecran->window()),
      _chambres(std::move(chambres)),
      _tarifs(std::move(tarifs)),
      _collisionDe(std::move(collision)),
      _jour(horloge::maintenant().date()) {
  setObjectName(QStringLiteral("feuilleReservation"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", "feuille");
  setModal(true);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(20, 8, 20, 16);
  l->setSpacing(10);
  auto* poignee = new QFrame(this);
  poignee->setFixedSize(44, 5);
  poignee->setProperty("role", "poignee");
  l->addWidget(poignee, 0, Qt::AlignHCenter);
  auto* titre = elementsHotel::texte(QStringLiteral("Nouvelle réservation"), "titreFeuille", this, "titre");
  l->addWidget(titre);

  auto* defile = new QScrollArea(this);
  defile->setWidgetResizable(true);
  defile->setFrameShape(QFrame::NoFrame);
  defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* corps = new QWidget;
  corps->setProperty("role", "transparent");
  auto* c = new QVBoxLayout(corps);
  c->setContentsMargins(0, 0, 8, 0);
  c->setSpacing(8);
  defile->setWidget(corps);
  l->addWidget(defile, 1);

  _chambre = new QComboBox(corps);
  _chambre->setObjectName(QStringLiteral("choixChambre"));
  for (const Row& ch : _chambres)
    _chambre->addItem(enTexte::champ(ch, "numero") + QStringLiteral(" · ") + enTexte::champ(ch, "type"));
  c->addWidget(elementsHotel::avecLibelle(QStringLiteral("Chambre"), _chambre, corps));
  if (!_tarifs.isEmpty()) {
    _tarif = new QComboBox(corps);
    _tarif->setObjectName(QStringLiteral("choixTarif"));
    for (const Row& t : _tarifs)
      _tarif->addItem(enTexte::champ(t, "libelle") + QStringLiteral(" · ") + enTexte::champ(t, "mode") +
                      QStringLiteral(" · ") +
                      recusHotel::fmt(hotelCalculs::nombre(t.value(QStringLiteral("prix")))) +
                      QLatin1Char(' ') + enTexte::champ(t, "devise"));
    c->addWidget(elementsHotel::avecLibelle(QStringLiteral("Tarif à appliquer"), _tarif, corps));
  } else {
    c->addWidget(elementsHotel::texte(
        QStringLiteral("Aucun tarif défini : le reste à payer ne pourra pas être estimé."), "noteSansTarif",
        corps, "attention"));
  }
  _nom = new HotelClientAutocomplete(std::move(clients), QStringLiteral("Nom du client *"), corps);
  c->addWidget(_nom);
  _tel = new QLineEdit(corps);
  _tel->setObjectName(QStringLiteral("champTelephone"));
  _tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  c->addWidget(elementsHotel::avecLibelle(QStringLiteral("Téléphone"), _tel, corps));
  connect(_nom, &HotelClientAutocomplete::clientChoisi, this, [this](const QVariantMap& client) {
    _nom->setTexte(enTexte::champ(client, "nom"));
    if (const QString t = enTexte::champ(client, "tel"); !t.isEmpty()) _tel->setText(t);
  });

  auto* periode = new QFrame(corps);
  periode->setObjectName(QStringLiteral("blocPeriode"));
  periode->setProperty("role", "panneau");
  auto* lp = new QVBoxLayout(periode);
  auto* rangeeDebut = new QHBoxLayout;
  _debut = new QPushButton(periode);
  _debut->setObjectName(QStringLiteral("boutonDebut"));
  _debut->setProperty("role", "secondaire");
  _heure = new QTimeEdit(horloge::maintenant().time(), periode);
  _heure->setObjectName(QStringLiteral("choixHeure"));
  _heure->setDisplayFormat(QStringLiteral("HH:mm"));
  rangeeDebut->addWidget(elementsHotel::texte(QStringLiteral("Début du séjour"), "libelleDebut", periode), 1);
  rangeeDebut->addWidget(_debut);
  rangeeDebut->addWidget(_heure);
  lp->addLayout(rangeeDebut);
  auto* rangeeDuree = new QHBoxLayout;
  _duree = elementsHotel::texte(QString(), "texteDuree", periode);
  _moins = elementsHotel::pas(QStringLiteral("−"), "boutonMoins", QStringLiteral("Moins"), periode);
  _quantiteTexte = elementsHotel::texte(QStringLiteral("1"), "texteQuantite", periode);
  _quantiteTexte->setAlignment(Qt::AlignCenter);
  _quantiteTexte->setMinimumWidth(32);
  auto* plus = elementsHotel::pas(QStringLiteral("+"), "boutonPlus", QStringLiteral("Plus"), periode);
  rangeeDuree->addWidget(_duree, 1);
  rangeeDuree->addWidget(_moins);
  rangeeDuree->addWidget(_quantiteTexte);
  rangeeDuree->addWidget(plus);
  lp->addLayout(rangeeDuree);
  _fin = elementsHotel::texte(QString(), "texteFin", periode);
  lp->addWidget(_fin);
  _dispo = elementsHotel::texte(QString(), "texteDisponibilite", periode, "encadre");
  lp->addWidget(_dispo);
  c->addWidget(periode);

  auto* rangeeAcompte = new QHBoxLayout;
  _acompte = new QLineEdit(QStringLiteral("0"), corps);
  _acompte->setObjectName(QStringLiteral("champAcompte"));
  _acompte->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _devise = new QComboBox(corps);
  _devise->setObjectName(QStringLiteral("choixDevise"));
  _devise->addItems({QStringLiteral("FC"), QStringLiteral("USD"), QStringLiteral("FCFA")});
  rangeeAcompte->addWidget(elementsHotel::avecLibelle(QStringLiteral("Acompte"), _acompte, corps), 2);
  rangeeAcompte->addWidget(elementsHotel::avecLibelle(QStringLiteral("Devise"), _devise, corps), 1);
  c->addLayout(rangeeAcompte);
  _erreurAcompte = elementsHotel::texte(QString(), "erreurAcompte", corps, "erreur");
  _erreurAcompte->hide();
  c->addWidget(_erreurAcompte);

  _recap = recapPaiement::recap(QStringLiteral("Acompte"), corps);
  c->addWidget(_recap.boite);

  _paiement = recapPaiement::paiement(QStringLiteral("Mode de paiement (acompte)"), modes, corps);
  c->addWidget(_paiement.bloc);

  _note = new QLineEdit(corps);
  _note->setObjectName(QStringLiteral("champNote"));
  c->addWidget(elementsHotel::avecLibelle(QStringLiteral("Note"), _note, corps));
  c->addStretch();

  _valider = new QPushButton(this);
  _valider->setObjectName(QStringLiteral("boutonConfirmerReservation"));
  _valider->setProperty("role", "primaire");
  _valider->setMinimumHeight(46);
  l->addWidget(_valider);

  if (_tarif)
    connect(_tarif, &QComboBox::currentIndexChanged, this, [this] {
      _choisirDevise();
      maj();
    });
  connect(_chambre, &QComboBox::currentIndexChanged, this, &FeuilleReservation::maj);
  connect(_heure, &QTimeEdit::timeChanged, this, &FeuilleReservation::maj);
  connect(_acompte, &QLineEdit::textChanged, this, &FeuilleReservation::maj);
  connect(_devise, &QComboBox::currentIndexChanged, this, &FeuilleReservation::maj);
  connect(_moins, &QPushButton::clicked, this, [this] {
    if (_quantite >= 2) --_quantite;
    maj();
  });
  connect(plus, &QPushButton::clicked, this, [this] {
    ++_quantite;
    maj();
  });
  connect(_debut, &QPushButton::clicked, this,
          [this] { lancerTache(choisirJourFR(this), QStringLiteral("Début du séjour")); });
  connect(_valider, &QPushButton::clicked, this, &FeuilleReservation::_confirmer);
  _choisirDevise();
  maj();
  clavier::retour(this);
  clavier::actionPrincipale(this, _valider);
  clavier::premierFocus(this, _nom->champ());
}

Row FeuilleReservation::chambre() const { return _chambres.value(_chambre->currentIndex()); }
Row FeuilleReservation::tarif() const { return _tarif ? _tarifs.value(_tarif->currentIndex()) : Row(); }

QString FeuilleReservation::unite() const {
  const QString m = enTexte::champ(tarif(), "mode");
  return m.isEmpty() ? QStringLiteral("nuitee") : m;
}

std::pair<QDateTime, QDateTime> FeuilleReservation::periode() const {
  const QString u = unite();
  const QDateTime debut = HotelReservationsScreen::_combineDateTime(_jour, _heure->time(), u);
  return {debut, hotelCalculs::finDepuisQuantite(debut, u, _quantite)};
}

std::optional<double> FeuilleReservation::acompte() const {
  const QString t = _acompte->text().trimmed();
  if (t.isEmpty()) return 0.0;
  const auto v = lecteurNombre::lire(t);
  if (!v || montants::centimes(*v) < 0) return std::nullopt;
  return *v;
}

QString FeuilleReservation::client() const { return _nom->texte().trimmed(); }
QString FeuilleReservation::telephone() const { return _tel->text().trimmed(); }
QString FeuilleReservation::devise() const { return _devise->currentText(); }
QString FeuilleReservation::note() const { return _note->text().trimmed(); }
QString FeuilleReservation::modePaiement() const { return _paiement.mode->currentText(); }
QString FeuilleReservation::numBordereau() const {
  return Bordereau::pertinent(modePaiement()) ? Bordereau::propre(_paiement.bordereau->champ()->text())
                                              : QString();
}

void FeuilleReservation::setJour(const QDate& jour) {
  _jour = jour;
  maj();
}

std::optional<QString> FeuilleReservation::collision() const {
  if (_chambre->currentIndex() < 0 || !_collisionDe) return std::nullopt;
  const auto [debut, fin] = periode();
  return _collisionDe(enTexte::champ(chambre(), "numero"), debut, fin);
}

void FeuilleReservation::_choisirDevise() {
  const QString d = enTexte::champ(tarif(), "devise");
  if (d.isEmpty()) return;
  const int i = _devise->findText(d);
  _devise->setCurrentIndex(i >= 0 ? i : 0);
}

void FeuilleReservation::maj() {
  const QString u = unite();
  const bool horaire = u == QLatin1String("heure");
  const auto [debut, fin] = periode();
  _debut->setText(_jour.toString(QStringLiteral("dd/MM/yyyy")));
  _heure->setVisible(horaire);
  _duree->setText(QStringLiteral("Durée : ") + HotelReservationsScreen::motUnite(u));
  _quantiteTexte->setText(QString::number(_quantite));
  _moins->setEnabled(_quantite >= 2);
  _fin->setText(QStringLiteral("Fin prévue : ") +
                fin.toString(horaire ? QStringLiteral("dd/MM/yyyy HH:mm") : QStringLiteral("dd/MM/yyyy")));
  const std::optional<QString> pris = collision();
  _dispo->setText(pris ? QStringLiteral("Occupée : ") + *pris
                       : QStringLiteral("Chambre disponible sur cette période."));
  _dispo->setProperty("role", pris ? "erreur" : "succes");
  _dispo->setProperty("libre", !pris);
  _dispo->style()->unpolish(_dispo);
  _dispo->style()->polish(_dispo);

  const double prix = hotelCalculs::nombre(tarif().value(QStringLiteral("prix")));
  const std::optional<double> montant = acompte();
  const double a = montant.value_or(0);
  const QString dev = QLatin1Char(' ') + devise();
  const double base = _quantite * prix;
  _recap.boite->setVisible(montants::centimes(prix) > 0);
  _recap.total->setText(recusHotel::fmt(base) + dev);
  _recap.ligneAcompte->setVisible(montants::centimes(a) > 0);
  _recap.ligneReste->setVisible(montants::centimes(a) > 0);
  _recap.acompte->setText(recusHotel::fmt(a) + dev);
  _recap.reste->setText(recusHotel::fmt(std::max(0.0, base - a)) + dev);
  _paiement.bloc->setVisible(montants::centimes(a) > 0);
  if (montant) _erreurAcompte->hide();
  _valider->setEnabled(!pris);
  _valider->setText(pris ? QStringLiteral("⛔  Créneau déjà pris") : QStringLiteral("Réserver"));
}

void FeuilleReservation::_confirmer() {
  if (collision()) return;
  if (!acompte()) {
    _erreurAcompte->setText(QStringLiteral("Montant invalide"));
    _erreurAcompte->show();
    return;
  }
  if (!client().isEmpty() && _chambre->currentIndex() >= 0) accept();
}
