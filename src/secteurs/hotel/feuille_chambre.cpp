/*
 * Provides a modal sheet for a room, assembled in steps. The constructor lays out the fixed frame
 * and an empty scrolling column, and the _ajouter methods then fill that column in the order they
 * are called. The row selected in each list, together with _quantite, is the state the rest is
 * derived from: chambre(), tarif() and unite() read it back, while _majDuree() and _majRecap()
 * turn it into labels. The plus and minus buttons change _quantite and call maj() to refresh the
 * display.
 */
#include "secteurs/hotel/feuille_chambre.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "core/bordereau.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/taux_change.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_client_autocomplete.h"
#include "secteurs/hotel/recus_hotel.h"
#include "ui/champ_bordereau.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/surface.h"

// The screen must not be null, since its window becomes the parent. The side margins follow the
// caller; the top and bottom ones are fixed.
FeuilleChambre::FeuilleChambre(QWidget* ecran, const QString& nom, const QString& titre, int marge,
                               Rows chambres, Rows tarifs, Collision collision, int quantite)
    : QDialog(ecran->window()),
      _chambres(std::move(chambres)),
      _tarifs(std::move(tarifs)),
      _collisionDe(std::move(collision)),
      _quantite(quantite) {
  setObjectName(nom);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", "feuille");
  setModal(true);
  _racine = disposition::colonne(this, {marge, 8, marge, 16}, 10);
  auto* poignee = new QFrame(this);
  poignee->setFixedSize(44, 5);
  poignee->setProperty("role", "poignee");
  _racine->addWidget(poignee, 0, Qt::AlignHCenter);
  _racine->addWidget(elementsHotel::texte(titre, "titreFeuille", this, "titre"));

  // Only _corps scrolls. The handle, the title and the button added by _ajouterValider() sit in
  // _racine, so they stay visible however long the form is; the stretch of 1 gives the scroll area
  // the remaining height.
  _defile = defilement::zone(this);
  _defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _corps = surface::fond(nullptr, "transparent");
  _colonne = disposition::colonne(_corps, {0, 0, 8, 0}, 8);
  _defile->setWidget(_corps);
  _racine->addWidget(_defile, 1);
}

// Item n of the list is row n of _chambres, and chambre() relies on it: filtering or sorting the
// items alone would select the wrong room.
void FeuilleChambre::_ajouterChambres(bool avecStatut, int rang) {
  _chambre = new QComboBox(_corps);
  _chambre->setObjectName(QStringLiteral("choixChambre"));
  for (const Row& ch : _chambres) {
    QString t = enTexte::champ(ch, "numero") + QStringLiteral(" · ") + enTexte::champ(ch, "type");
    if (avecStatut) t += QStringLiteral(" · ") + libellesCodes::libelleCode(enTexte::champ(ch, "statut"));
    _chambre->addItem(t);
  }
  // -1 means no selection, which chambre() and collision() both handle.
  _chambre->setCurrentIndex(_chambres.isEmpty() ? -1 : rang);
  _colonne->addWidget(elementsHotel::avecLibelle(QStringLiteral("Chambre"), _chambre, _corps));
}

// Same rule as for the rooms: the items follow _tarifs index by index, because tarif() looks the
// row up by position.
void FeuilleChambre::_ajouterTarifs(const QString& libelle, int rang) {
  _tarif = new QComboBox(_corps);
  _tarif->setObjectName(QStringLiteral("choixTarif"));
  for (const Row& t : _tarifs)
    _tarif->addItem(enTexte::champ(t, "libelle") + QStringLiteral(" · ") +
                    libellesCodes::libelleCode(enTexte::champ(t, "mode")) + QStringLiteral(" · ") +
                    montants::formatMontant(hotelCalculs::nombre(t.value(QStringLiteral("prix"))),
                                            enTexte::champ(t, "devise")));
  _tarif->setCurrentIndex(_tarifs.isEmpty() ? -1 : rang);
  _colonne->addWidget(elementsHotel::avecLibelle(libelle, _tarif, _corps));
}

void FeuilleChambre::_ajouterClient(Rows clients, const QString& nom, const QString& telephone) {
  _nom = new HotelClientAutocomplete(std::move(clients), QStringLiteral("Nom du client *"), _corps);
  _nom->setTexte(nom);
  _colonne->addWidget(_nom);
  _tel = new QLineEdit(telephone, _corps);
  _tel->setObjectName(QStringLiteral("champTelephone"));
  _tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _colonne->addWidget(elementsHotel::avecLibelle(QStringLiteral("Téléphone"), _tel, _corps));
  // Picking a known client replaces the name, but the phone only when the record has one, so a
  // number already typed is not wiped by an empty field.
  connect(_nom, &HotelClientAutocomplete::clientChoisi, this, [this](const QVariantMap& client) {
    _nom->setTexte(enTexte::champ(client, "nom"));
    if (const QString t = enTexte::champ(client, "tel"); !t.isEmpty()) _tel->setText(t);
  });
}

// The callback receives the frame and its layout before the duration row is added, so its fields
// appear above it; an empty callback is skipped. The texts for the duration, end and availability
// start blank and are filled by _majDuree().
void FeuilleChambre::_ajouterDuree(const std::function<void(QFrame*, QVBoxLayout*)>& debut) {
  auto* periode = surface::cadre(_corps, "panneau", QStringLiteral("blocPeriode"));
  auto* lp = new QVBoxLayout(periode);
  if (debut) debut(periode, lp);
  auto* rangeeDuree = new QHBoxLayout;
  _duree = elementsHotel::texte(QString(), "texteDuree", periode);
  _moins = elementsHotel::pas(QStringLiteral("−"), "boutonMoins", QStringLiteral("Moins"), periode);
  _quantiteTexte = elementsHotel::texte(QString::number(_quantite), "texteQuantite", periode);
  _quantiteTexte->setAlignment(Qt::AlignCenter);
  _quantiteTexte->setMinimumWidth(32);
  _plus = elementsHotel::pas(QStringLiteral("+"), "boutonPlus", QStringLiteral("Plus"), periode);
  rangeeDuree->addWidget(_duree, 1);
  rangeeDuree->addWidget(_moins);
  rangeeDuree->addWidget(_quantiteTexte);
  rangeeDuree->addWidget(_plus);
  lp->addLayout(rangeeDuree);
  _fin = elementsHotel::texte(QString(), "texteFin", periode);
  lp->addWidget(_fin);
  _dispo = elementsHotel::texte(QString(), "texteDisponibilite", periode, "encadre");
  lp->addWidget(_dispo);
  _colonne->addWidget(periode);
}

// Call this last: it connects the buttons created by _ajouterDuree(), and the stretch it adds
// would push apart any section added to the column afterwards.
void FeuilleChambre::_ajouterValider(const QString& nom) {
  _colonne->addStretch();
  _valider = new QPushButton(this);
  _valider->setObjectName(nom);
  _valider->setProperty("role", "primaire");
  _valider->setMinimumHeight(46);
  _racine->addWidget(_valider);
  connect(_moins, &QPushButton::clicked, this, [this] {
    // The quantity goes from 2 down to 1 and stops there. _majDuree() disables the button on the
    // same condition, so the two tests must stay in step.
    if (_quantite >= 2) --_quantite;
    maj();
  });
  connect(_plus, &QPushButton::clicked, this, [this] {
    ++_quantite;
    maj();
  });
  connect(_valider, &QPushButton::clicked, this, [this] { _confirmer(); });
}

// With no selection the index is -1 and value() gives an empty row instead of failing.
Row FeuilleChambre::chambre() const { return _chambres.value(_chambre->currentIndex()); }
Row FeuilleChambre::tarif() const {
  // Copes with a sheet that has no tariff list. When tariffs exist but none is selected, index -1
  // is raised to 0 and the first one applies.
  return _tarif && !_tarifs.isEmpty() ? _tarifs.value(std::max(0, _tarif->currentIndex())) : Row();
}

// The unit comes from the tariff's mode; without a tariff or a mode it is "nuitee".
QString FeuilleChambre::unite() const {
  const QString m = enTexte::champ(tarif(), "mode");
  return m.isEmpty() ? QStringLiteral("nuitee") : m;
}

QString FeuilleChambre::modePaiement() const { return _paiement.mode->currentText(); }
QString FeuilleChambre::numBordereau() const {
  // A slip number typed before switching to a payment mode that does not use one is left out, even
  // though the text is still in the field.
  return Bordereau::pertinent(modePaiement()) ? Bordereau::propre(_paiement.bordereau->champ()->text())
                                              : QString();
}

// Gives the text describing what occupies the room over the period. An empty result also covers
// the cases where no check is made: no room selected, or no collision function supplied.
std::optional<QString> FeuilleChambre::collision() const {
  if (_chambre->currentIndex() < 0 || !_collisionDe) return std::nullopt;
  const auto [debut, fin] = periode();
  return _collisionDe(enTexte::champ(chambre(), "numero"), debut, fin);
}

// Refreshes everything that depends on the quantity or period, and returns the conflict so the
// caller can react without running the check again.
std::optional<QString> FeuilleChambre::_majDuree(const QString& prefixeFin) {
  const QString u = unite();
  const bool horaire = u == QLatin1String("heure");
  const QDateTime fin = periode().second;
  _duree->setText(QStringLiteral("Durée : ") + hotelCalculs::motUnite(u));
  _quantiteTexte->setText(QString::number(_quantite));
  _moins->setEnabled(_quantite >= 2);
  // Hourly stays need the time of day to be meaningful; for other units the day is enough.
  _fin->setText(prefixeFin + fin.toString(horaire ? formatsDate::kMoment : formatsDate::kJour));
  const std::optional<QString> pris = collision();
  _dispo->setText(pris ? QStringLiteral("Occupée : ") + *pris
                       : QStringLiteral("Chambre disponible sur cette période."));
  _dispo->setProperty("role", pris ? "erreur" : "succes");
  _dispo->setProperty("libre", !pris);
  // Qt does not re-evaluate style sheet rules when a dynamic property changes, so the label must
  // be unpolished and polished to take its new colours.
  _dispo->style()->unpolish(_dispo);
  _dispo->style()->polish(_dispo);
  return pris;
}

QString FeuilleChambre::_deviseTarif(const QString& defaut) const {
  return enTexte::champOu(tarif(), "devise", defaut);
}

// The total and the remainder are in the tariff's currency, or the deposit's when the tariff has
// none. With a quantity of 3 at 50, base is 150; a deposit converted to 20 leaves 130.
void FeuilleChambre::_majRecap(double acompte, const QString& deviseAcompte) {
  const double prix = hotelCalculs::nombre(tarif().value(QStringLiteral("prix")));
  const QString devise = _deviseTarif(deviseAcompte);
  const QString dev = devise;
  const double base = _quantite * prix;
  const std::optional<double> converti =
      hotelCalculs::convertir(acompte, deviseAcompte, devise, tauxChange::preference());
  // Without a price of at least one cent the whole recap is hidden, and without a deposit its two
  // lines are.
  _recap.boite->setVisible(montants::centimes(prix) > 0);
  _recap.total->setText(montants::formatMontant(base, dev));
  _recap.ligneAcompte->setVisible(montants::centimes(acompte) > 0);
  _recap.ligneReste->setVisible(montants::centimes(acompte) > 0);
  QString texteAcompte = montants::formatMontant(acompte, deviseAcompte);
  // The converted amount is shown only when the currencies differ; if no rate is available, the
  // text says so.
  if (deviseAcompte != devise)
    texteAcompte += converti
                        ? QStringLiteral(" (") + montants::formatMontant(*converti, dev) + QLatin1Char(')')
                        : QStringLiteral(" (sans taux vers ") + devise + QLatin1Char(')');
  _recap.acompte->setText(texteAcompte);
  // A deposit that cannot be converted counts as 0, so the full base remains displayed. One above
  // the total gives 0, never a negative remainder.
  _recap.reste->setText(montants::formatMontant(std::max(0.0, base - converti.value_or(0)), dev));
}
