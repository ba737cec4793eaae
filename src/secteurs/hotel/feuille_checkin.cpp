#include "secteurs/hotel/feuille_checkin.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/bordereau.h"
#include "core/en_texte.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_client_autocomplete.h"
#include "secteurs/hotel/hotel_reservations_screen.h"
#include "secteurs/hotel/recus_hotel.h"
#include "ui/champ_bordereau.h"
#include "ui/clavier.h"

namespace {
// The identity keys of each kind of guest, in their stored order, with their labels; pairs share a row.
struct ChampIdentiteFC {
  const char* cle;
  const char* libelle;
  bool telephone;
  bool avecSuivant;
};
const QList<ChampIdentiteFC>& champsParticulierFC() {
  static const QList<ChampIdentiteFC> c{{"piece_type", "Pièce (CNI, Passeport…)", false, true},
                                        {"piece_numero", "N° pièce", false, false},
                                        {"nationalite", "Nationalité", false, false},
                                        {"date_naissance", "Date de naissance", false, true},
                                        {"lieu_naissance", "Lieu de naissance", false, false},
                                        {"profession", "Profession", false, false},
                                        {"provenance", "Provenance (ville / pays)", false, false},
                                        {"motif", "Motif du séjour", false, false},
                                        {"plaque", "Plaque véhicule", false, false},
                                        {"contact_urgence_nom", "Personne à prévenir", false, true},
                                        {"contact_urgence_tel", "Tél. à prévenir", true, false}};
  return c;
}
const QList<ChampIdentiteFC>& champsSocieteFC() {
  static const QList<ChampIdentiteFC> c{{"soc_rccm", "RCCM", false, true},
                                        {"soc_idnat", "ID Nat. / N° impôt", false, false},
                                        {"soc_adresse", "Adresse de la société", false, false},
                                        {"soc_secteur", "Secteur d'activité", false, false},
                                        {"rep_nom", "Nom", false, true},
                                        {"rep_fonction", "Fonction", false, false},
                                        {"rep_piece", "Pièce d'identité", false, true},
                                        {"rep_tel", "Téléphone", true, false}};
  return c;
}
}  // namespace

QLineEdit* FeuilleCheckin::_champ(const QString& cle, const QString& libelle, QWidget* parent,
                                  bool telephone) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QStringLiteral("champ_") + cle);
  e->setAccessibleName(libelle);
  if (telephone) e->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _champs.insert(cle, e);
  return e;
}

FeuilleCheckin::FeuilleCheckin(QWidget* ecran, Rows chambres, Rows tarifs, QStringList modes, Rows clients,
                               Row reservation, int quantite, Collision collision)
    : QDialog(ecran->window()),
      _chambres(std::move(chambres)),
      _tarifs(std::move(tarifs)),
      _reservation(std::move(reservation)),
      _collisionDe(std::move(collision)),
      _quantite(std::max(1, quantite)) {
  setObjectName(QStringLiteral("feuilleCheckin"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", "feuille");
  setModal(true);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(16, 8, 16, 16);
  l->setSpacing(10);
  auto* poignee = new QFrame(this);
  poignee->setFixedSize(44, 5);
  poignee->setProperty("role", "poignee");
  l->addWidget(poignee, 0, Qt::AlignHCenter);
  l->addWidget(elementsHotel::texte(QStringLiteral("Check-in (arrivée)"), "titreFeuille", this, "titre"));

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

  // Preselection: the reservation's room, else the first room not in maintenance.
  int rangChambre = 0;
  const QString numeroRes = enTexte::champ(_reservation, "chambre_numero");
  for (int i = 0; i < _chambres.size(); ++i) {
    const Row& ch = _chambres.at(i);
    const bool choisie = !_reservation.isEmpty()
                             ? enTexte::champ(ch, "numero") == numeroRes
                             : enTexte::champ(ch, "statut") != QLatin1String("maintenance");
    if (choisie) {
      rangChambre = i;
      break;
    }
  }
  _chambre = new QComboBox(corps);
  _chambre->setObjectName(QStringLiteral("choixChambre"));
  for (const Row& ch : _chambres)
    _chambre->addItem(enTexte::champ(ch, "numero") + QStringLiteral(" · ") + enTexte::champ(ch, "type") +
                      QStringLiteral(" · ") + enTexte::champ(ch, "statut"));
  _chambre->setCurrentIndex(_chambres.isEmpty() ? -1 : rangChambre);
  c->addWidget(elementsHotel::avecLibelle(QStringLiteral("Chambre"), _chambre, corps));

  int rangTarif = 0;
  const QString tarifRes = enTexte::champ(_reservation, "tarif_iu");
  for (int i = 0; !tarifRes.isEmpty() && i < _tarifs.size(); ++i)
    if (enTexte::champ(_tarifs.at(i), "iu") == tarifRes) rangTarif = i;
  _tarif = new QComboBox(corps);
  _tarif->setObjectName(QStringLiteral("choixTarif"));
  for (const Row& t : _tarifs)
    _tarif->addItem(enTexte::champ(t, "libelle") + QStringLiteral(" · ") + enTexte::champ(t, "mode") +
                    QStringLiteral(" · ") +
                    recusHotel::fmt(hotelCalculs::nombre(t.value(QStringLiteral("prix")))) +
                    QLatin1Char(' ') + enTexte::champ(t, "devise"));
  _tarif->setCurrentIndex(_tarifs.isEmpty() ? -1 : rangTarif);
  c->addWidget(elementsHotel::avecLibelle(QStringLiteral("Tarif appliqué"), _tarif, corps));

  _type = new QComboBox(corps);
  _type->setObjectName(QStringLiteral("choixTypeClient"));
  _type->addItem(QStringLiteral("Particulier"), QStringLiteral("particulier"));
  _type->addItem(QStringLiteral("Société"), QStringLiteral("societe"));
  c->addWidget(elementsHotel::avecLibelle(QStringLiteral("Type de client"), _type, corps));

  _nom = new HotelClientAutocomplete(std::move(clients), QStringLiteral("Nom du client *"), corps);
  _nom->setTexte(enTexte::champ(_reservation, "client_nom"));
  c->addWidget(_nom);
  _tel = new QLineEdit(enTexte::champ(_reservation, "client_tel"), corps);
  _tel->setObjectName(QStringLiteral("champTelephone"));
  _tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  c->addWidget(elementsHotel::avecLibelle(QStringLiteral("Téléphone"), _tel, corps));
  _societe = new QLineEdit(corps);
  _societe->setObjectName(QStringLiteral("champSociete"));
  _blocSociete = elementsHotel::avecLibelle(QStringLiteral("Société (à facturer)"), _societe, corps);
  c->addWidget(_blocSociete);
  auto* email = _champ(QStringLiteral("email"), QStringLiteral("Email"), corps);
  email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  c->addWidget(elementsHotel::avecLibelle(QStringLiteral("Email"), email, corps));
  c->addWidget(elementsHotel::avecLibelle(
      QStringLiteral("Adresse / Domicile"),
      _champ(QStringLiteral("adresse"), QStringLiteral("Adresse / Domicile"), corps), corps));
  connect(_nom, &HotelClientAutocomplete::clientChoisi, this, [this](const QVariantMap& client) {
    _nom->setTexte(enTexte::champ(client, "nom"));
    if (const QString t = enTexte::champ(client, "tel"); !t.isEmpty()) _tel->setText(t);
    if (enTexte::champ(client, "client_type") == QLatin1String("societe")) {
      _type->setCurrentIndex(1);
      if (const QString s = enTexte::champ(client, "societe"); !s.isEmpty()) _societe->setText(s);
    }
    maj();
  });

  // The collapsed identity section.
  auto* section = new QFrame(corps);
  section->setObjectName(QStringLiteral("blocIdentite"));
  section->setProperty("role", "panneau");
  auto* ls = new QVBoxLayout(section);
  _deplier = new QToolButton(section);
  _deplier->setObjectName(QStringLiteral("boutonIdentite"));
  _deplier->setCheckable(true);
  _deplier->setToolButtonStyle(Qt::ToolButtonTextOnly);
  _deplier->setAutoRaise(true);
  _deplier->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  ls->addWidget(_deplier);
  ls->addWidget(
      elementsHotel::texte(QStringLiteral("Renseignements exigés par certains services selon le pays"),
                           "sousTitreIdentite", section, "discret"));
  _identite = new QWidget(section);
  _identite->setProperty("role", "transparent");
  auto* li = new QVBoxLayout(_identite);
  li->setContentsMargins(0, 0, 0, 0);
  const auto grille = [this](const QList<ChampIdentiteFC>& liste, QWidget* parent, bool entete) {
    auto* g = new QGridLayout(parent);
    g->setContentsMargins(0, 0, 0, 0);
    int rangee = 0, colonne = 0;
    for (const ChampIdentiteFC& x : liste) {
      const QString libelle = QString::fromUtf8(x.libelle);
      if (entete && QLatin1String(x.cle) == QLatin1String("rep_nom"))
        g->addWidget(
            elementsHotel::texte(QStringLiteral("Représentant"), "enteteRepresentant", parent, "discret"),
            rangee++, 0, 1, 2);
      auto* e = _champ(QString::fromLatin1(x.cle), libelle, parent, x.telephone);
      g->addWidget(elementsHotel::avecLibelle(libelle, e, parent), rangee, colonne, 1,
                   x.avecSuivant || colonne == 1 ? 1 : 2);
      if (x.avecSuivant) {
        colonne = 1;
      } else {
        colonne = 0;
        ++rangee;
      }
    }
  };
  _identiteParticulier = new QWidget(_identite);
  _identiteParticulier->setProperty("role", "transparent");
  grille(champsParticulierFC(), _identiteParticulier, false);
  _identiteSociete = new QWidget(_identite);
  _identiteSociete->setProperty("role", "transparent");
  grille(champsSocieteFC(), _identiteSociete, true);
  li->addWidget(_identiteParticulier);
  li->addWidget(_identiteSociete);
  ls->addWidget(_identite);
  c->addWidget(section);

  auto* periode = new QFrame(corps);
  periode->setObjectName(QStringLiteral("blocPeriode"));
  periode->setProperty("role", "panneau");
  auto* lp = new QVBoxLayout(periode);
  auto* rangeeDuree = new QHBoxLayout;
  _duree = elementsHotel::texte(QString(), "texteDuree", periode);
  _moins = elementsHotel::pas(QStringLiteral("−"), "boutonMoins", QStringLiteral("Moins"), periode);
  _quantiteTexte = elementsHotel::texte(QString(), "texteQuantite", periode);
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

  _recap = recapPaiement::recap(QStringLiteral("Acompte versé"), corps);
  c->addWidget(_recap.boite);

  _timing = new QComboBox(corps);
  _timing->setObjectName(QStringLiteral("choixPaiement"));
  _timing->addItem(QStringLiteral("À la sortie"), QStringLiteral("checkout"));
  _timing->addItem(QStringLiteral("À l'arrivée"), QStringLiteral("checkin"));
  c->addWidget(elementsHotel::avecLibelle(QStringLiteral("Paiement"), _timing, corps));
  _paiement = recapPaiement::paiement(QStringLiteral("Mode de paiement"), modes, corps);
  c->addWidget(_paiement.bloc);
  c->addStretch();

  _valider = new QPushButton(this);
  _valider->setObjectName(QStringLiteral("boutonConfirmerCheckin"));
  _valider->setProperty("role", "primaire");
  _valider->setMinimumHeight(46);
  l->addWidget(_valider);

  for (QComboBox* x : {_chambre, _tarif, _type, _timing, _paiement.mode})
    connect(x, &QComboBox::currentIndexChanged, this, &FeuilleCheckin::maj);
  connect(_deplier, &QToolButton::toggled, this, &FeuilleCheckin::maj);
  connect(_moins, &QPushButton::clicked, this, [this] {
    if (_quantite >= 2) --_quantite;
    maj();
  });
  connect(plus, &QPushButton::clicked, this, [this] {
    ++_quantite;
    maj();
  });
  connect(_valider, &QPushButton::clicked, this, &FeuilleCheckin::_confirmer);
  maj();
  // A scroll area asks for little room: the sheet takes what its fields need, within the window.
  const int place = ecran->window() ? ecran->window()->height() * 9 / 10 - 150 : 480;
  defile->setMinimumHeight(std::max(200, std::min(corps->sizeHint().height(), place)));
  // The reservation's own name is no suggestion to make.
  if (auto* suggestions = _nom->findChild<QWidget*>(QStringLiteral("listeSuggestions"))) suggestions->hide();
  clavier::retour(this);
  clavier::actionPrincipale(this, _valider);
  clavier::premierFocus(this, _nom->champ());
}

Row FeuilleCheckin::chambre() const { return _chambres.value(_chambre->currentIndex()); }
Row FeuilleCheckin::tarif() const {
  return _tarifs.isEmpty() ? Row() : _tarifs.value(std::max(0, _tarif->currentIndex()));
}
QString FeuilleCheckin::unite() const {
  const QString m = enTexte::champ(tarif(), "mode");
  return m.isEmpty() ? QStringLiteral("nuitee") : m;
}
QString FeuilleCheckin::timing() const { return _timing->currentData().toString(); }
QString FeuilleCheckin::modePaiement() const { return _paiement.mode->currentText(); }
QString FeuilleCheckin::numBordereau() const {
  return Bordereau::pertinent(modePaiement()) ? Bordereau::propre(_paiement.bordereau->champ()->text())
                                              : QString();
}
QString FeuilleCheckin::clientType() const { return _type->currentData().toString(); }
QString FeuilleCheckin::nom() const { return _nom->texte().trimmed(); }
QString FeuilleCheckin::telephone() const { return _tel->text().trimmed(); }
QString FeuilleCheckin::societe() const { return _societe->text().trimmed(); }

QList<QPair<QString, QString>> FeuilleCheckin::identite() const {
  QList<QPair<QString, QString>> r;
  const auto ajouter = [&](const QString& cle) { r.append({cle, _champs.value(cle)->text()}); };
  ajouter(QStringLiteral("email"));
  ajouter(QStringLiteral("adresse"));
  const bool societe = clientType() == QLatin1String("societe");
  for (const ChampIdentiteFC& x : societe ? champsSocieteFC() : champsParticulierFC())
    ajouter(QString::fromLatin1(x.cle));
  return r;
}

std::pair<QDateTime, QDateTime> FeuilleCheckin::periode() const {
  const QDateTime debut = horloge::maintenant();
  return {debut, hotelCalculs::finDepuisQuantite(debut, unite(), _quantite)};
}

std::optional<QString> FeuilleCheckin::collision() const {
  if (_chambre->currentIndex() < 0 || !_collisionDe) return std::nullopt;
  const auto [debut, fin] = periode();
  return _collisionDe(enTexte::champ(chambre(), "numero"), debut, fin);
}

void FeuilleCheckin::maj() {
  const bool societe = clientType() == QLatin1String("societe");
  _blocSociete->setVisible(societe);
  _deplier->setText((_deplier->isChecked() ? QStringLiteral("▾  ") : QStringLiteral("▸  ")) +
                    (societe ? QStringLiteral("Détails société & représentant (facultatif)")
                             : QStringLiteral("Identité complète du client (facultatif)")));
  _identite->setVisible(_deplier->isChecked());
  _identiteParticulier->setVisible(!societe);
  _identiteSociete->setVisible(societe);

  const QString u = unite();
  const bool horaire = u == QLatin1String("heure");
  const auto [debut, fin] = periode();
  _duree->setText(QStringLiteral("Durée : ") + HotelReservationsScreen::motUnite(u));
  _quantiteTexte->setText(QString::number(_quantite));
  _moins->setEnabled(_quantite >= 2);
  _fin->setText(QStringLiteral("Sortie prévue : ") +
                fin.toString(horaire ? QStringLiteral("dd/MM/yyyy HH:mm") : QStringLiteral("dd/MM/yyyy")));
  const std::optional<QString> pris = collision();
  _dispo->setText(pris ? QStringLiteral("Occupée : ") + *pris
                       : QStringLiteral("Chambre disponible sur cette période."));
  _dispo->setProperty("role", pris ? "erreur" : "succes");
  _dispo->style()->unpolish(_dispo);
  _dispo->style()->polish(_dispo);

  const Row t = tarif();
  const double prix = hotelCalculs::nombre(t.value(QStringLiteral("prix")));
  QString d = enTexte::champ(t, "devise");
  if (d.isEmpty()) d = QStringLiteral("FC");
  const QString dev = QLatin1Char(' ') + d;
  const double base = _quantite * prix;
  const double acompte = hotelCalculs::nombre(_reservation.value(QStringLiteral("acompte")));
  _recap.boite->setVisible(montants::centimes(prix) > 0);
  _recap.total->setText(recusHotel::fmt(base) + dev);
  _recap.ligneAcompte->setVisible(montants::centimes(acompte) > 0);
  _recap.ligneReste->setVisible(montants::centimes(acompte) > 0);
  _recap.acompte->setText(recusHotel::fmt(acompte) + dev);
  _recap.reste->setText(recusHotel::fmt(std::max(0.0, base - acompte)) + dev);
  const bool arrivee = timing() == QLatin1String("checkin");
  _paiement.bloc->setVisible(arrivee);
  _valider->setEnabled(!pris);
  _valider->setText(pris      ? QStringLiteral("Chambre déjà occupée")
                    : arrivee ? QStringLiteral("Check-in + encaisser")
                              : QStringLiteral("Enregistrer le check-in"));
}

void FeuilleCheckin::_confirmer() {
  if (collision()) return;
  if (!nom().isEmpty() && _chambre->currentIndex() >= 0) accept();
}
