/*
 * Builds the check-in sheet on top of FeuilleChambre and gives its fields back as values. The
 * constructor lays the fields out from top to bottom, connects the choices to maj() near the end,
 * then draws once. A changed choice then goes through maj(), which rereads the widgets, shows or
 * hides whole blocks and redraws the duration, the recap and the confirm button. The fields made
 * by _champ() are kept in _champs under their key, and identite() reads them back by that same
 * key. _confirmer() asks for the conflict again before it accepts the sheet.
 */
#include "secteurs/hotel/feuille_checkin.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/horloge.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_client_autocomplete.h"
#include "ui/avis.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/surface.h"

namespace hotelFeuilleCheckin {
namespace {
// The identity keys of each kind of guest, in their stored order, with their labels; pairs share a row.
struct ChampIdentite {
  // Read as Latin-1 and used for the _champs key, the object name and the keys identite() returns,
  // so a change here changes all three.
  const char* cle;
  // Read as UTF-8, since the labels carry accents.
  const char* libelle;
  // Gives the field a telephone keyboard hint; it does not validate the text.
  bool telephone;
  // True when the next entry of the list goes on the same row, in the second column. The entry
  // that follows must then be false, or the row would never be closed.
  bool avecSuivant;
};
// The order serves twice: the grid is filled in it and identite() returns its keys in it.
const QList<ChampIdentite>& champsParticulier() {
  static const QList<ChampIdentite> c{{"piece_type", "Pièce (CNI, Passeport…)", false, true},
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
// The company's own details come first, then the representative's. "rep_nom" must stay the first
// of the latter, as the grid puts the "Représentant" heading just before that key.
const QList<ChampIdentite>& champsSociete() {
  static const QList<ChampIdentite> c{{"soc_rccm", "RCCM", false, true},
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
}  // namespace hotelFeuilleCheckin

// Creates a field and registers it in _champs, which is how identite() finds it later. Each key
// must be unique over both identity lists plus "email" and "adresse": a second insert would
// replace the first field in the hash and its text would no longer be read. The caller places the
// widget in a layout.
QLineEdit* FeuilleCheckin::_champ(const QString& cle, const QString& libelle, QWidget* parent,
                                  bool telephone) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QStringLiteral("champ_") + cle);
  e->setAccessibleName(libelle);
  if (telephone) e->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _champs.insert(cle, e);
  return e;
}

// An empty `reservation` is an arrival without booking: the room is then preselected by its state,
// the name and telephone start blank and the deposit counts as 0. A quantity below 1 is raised to
// 1, the same floor finDepuisQuantite() applies, so the number held and the end computed agree.
FeuilleCheckin::FeuilleCheckin(QWidget* ecran, Rows chambres, Rows tarifs, QStringList modes, Rows clients,
                               Row reservation, int quantite, Collision collision)
    : FeuilleChambre(ecran, QStringLiteral("feuilleCheckin"), QStringLiteral("Check-in (arrivée)"), 16,
                     std::move(chambres), std::move(tarifs), std::move(collision), std::max(1, quantite)),
      _reservation(std::move(reservation)) {
  QWidget* corps = _corps;
  QVBoxLayout* c = _colonne;

  // Preselection: the reservation's room, else the first room not in maintenance.
  int rangChambre = 0;
  const QString numeroRes = enTexte::champ(_reservation, "chambre_numero");
  // Stops at the first match. Without a match, for instance when the reserved room is not in the
  // list or every room is in maintenance, the rank stays 0 and the first room is preselected.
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
  _ajouterChambres(true, rangChambre);

  // Without a reservation, or with one that names no rate or an unlisted one, the first rate stays
  // chosen.
  int rangTarif = 0;
  const QString tarifRes = enTexte::champ(_reservation, "tarif_iu");
  for (int i = 0; !tarifRes.isEmpty() && i < _tarifs.size(); ++i)
    if (enTexte::champ(_tarifs.at(i), "iu") == tarifRes) rangTarif = i;
  _ajouterTarifs(QStringLiteral("Tarif appliqué"), rangTarif);

  // The item data are the codes clientType() returns and maj() compares, while the labels are only
  // shown. The order counts too: the suggestion handler below selects the company by its index, 1.
  _type = new QComboBox(corps);
  _type->setObjectName(QStringLiteral("choixTypeClient"));
  _type->addItem(QStringLiteral("Particulier"), QStringLiteral("particulier"));
  _type->addItem(QStringLiteral("Société"), QStringLiteral("societe"));
  c->addWidget(elementsHotel::avecLibelle(QStringLiteral("Type de client"), _type, corps));

  _ajouterClient(std::move(clients), enTexte::champ(_reservation, "client_nom"),
                 enTexte::champ(_reservation, "client_tel"));
  _societe = new QLineEdit(corps);
  _societe->setObjectName(QStringLiteral("champSociete"));
  // The block holds the label and the field together, so that maj() hides both at once for a
  // private person.
  _blocSociete = elementsHotel::avecLibelle(QStringLiteral("Société (à facturer)"), _societe, corps);
  c->addWidget(_blocSociete);
  auto* email = _champ(QStringLiteral("email"), QStringLiteral("Email"), corps);
  email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  c->addWidget(elementsHotel::avecLibelle(QStringLiteral("Email"), email, corps));
  c->addWidget(elementsHotel::avecLibelle(
      QStringLiteral("Adresse / Domicile"),
      _champ(QStringLiteral("adresse"), QStringLiteral("Adresse / Domicile"), corps), corps));
  // Completes what choosing a suggestion fills in: a known company switches the type and brings
  // its company name, but an empty stored name does not wipe what was typed. maj() is called
  // explicitly because the index may not change, in which case the combo box emits nothing.
  connect(_nom, &HotelClientAutocomplete::clientChoisi, this, [this](const QVariantMap& client) {
    if (enTexte::champ(client, "client_type") == QLatin1String("societe")) {
      _type->setCurrentIndex(1);
      if (const QString s = enTexte::champ(client, "societe"); !s.isEmpty()) _societe->setText(s);
    }
    maj();
  });

  // The collapsed identity section.
  auto* section = surface::cadre(corps, "panneau", QStringLiteral("blocIdentite"));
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
  _identite = surface::fond(section, "transparent");
  auto* li = disposition::colonne(_identite, {});
  // Fills a two-column grid from a list. For private persons, "piece_type" goes to row 0, column 0
  // and leaves the row open; "piece_numero" takes row 0, column 1 and closes it; "nationalite"
  // stands alone on row 1 and spans both columns.
  const auto grille = [this](const QList<hotelFeuilleCheckin::ChampIdentite>& liste, QWidget* parent,
                             bool entete) {
    auto* g = new QGridLayout(parent);
    g->setContentsMargins(0, 0, 0, 0);
    int rangee = 0, colonne = 0;
    for (const hotelFeuilleCheckin::ChampIdentite& x : liste) {
      const QString libelle = QString::fromUtf8(x.libelle);
      // The heading takes a full row of its own, which works because the entry before "rep_nom"
      // has closed its row: the column is back to 0 here.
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
  // Both grids are built whatever the type, and maj() shows one of them. Text typed for one kind
  // of guest thus survives a switch to the other and back, and identite() finds its fields for
  // either kind.
  _identiteParticulier = surface::fond(_identite, "transparent");
  grille(hotelFeuilleCheckin::champsParticulier(), _identiteParticulier, false);
  _identiteSociete = surface::fond(_identite, "transparent");
  grille(hotelFeuilleCheckin::champsSociete(), _identiteSociete, true);
  li->addWidget(_identiteParticulier);
  li->addWidget(_identiteSociete);
  ls->addWidget(_identite);
  c->addWidget(section);

  // No first rows to add: a check-in starts now, so there is no start to choose.
  _ajouterDuree({});

  _recap = recapPaiement::recap(QStringLiteral("Acompte versé"), corps);
  c->addWidget(_recap.boite);

  _timing = new QComboBox(corps);
  _timing->setObjectName(QStringLiteral("choixPaiement"));
  // The first entry is the default, so a new sheet opens with payment at departure and the payment
  // block hidden. The item data are the codes timing() returns.
  _timing->addItem(QStringLiteral("À la sortie"), QStringLiteral("checkout"));
  _timing->addItem(QStringLiteral("À l'arrivée"), QStringLiteral("checkin"));
  c->addWidget(elementsHotel::avecLibelle(QStringLiteral("Paiement"), _timing, corps));
  // A stay paid at departure takes no money here: the guest's instalments go on the stay's invoice.
  auto* aide = elementsHotel::texte(
      QStringLiteral("Un acompte se prend à la réservation. Pendant le séjour, encaissez un versement par "
                     "Factures → « Facture d'un séjour » : le départ en tient compte."),
      "aidePaiementSortie", corps, "discret");
  aide->setWordWrap(true);
  _aideSortie = aide;
  c->addWidget(_aideSortie);
  _paiement = recapPaiement::paiement(QStringLiteral("Mode de paiement"), modes, corps);
  c->addWidget(_paiement.bloc);
  _ajouterValider(QStringLiteral("boutonConfirmerCheckin"));

  // Connected only once every block exists, because maj() touches them all, including the confirm
  // button. An earlier connection could run it on pointers that are not set yet.
  for (QComboBox* x : {_chambre, _tarif, _type, _timing, _paiement.mode})
    connect(x, &QComboBox::currentIndexChanged, this, &FeuilleCheckin::maj);
  // The folding button has no handler of its own: maj() reads its checked state for the arrow and
  // the section's visibility.
  connect(_deplier, &QToolButton::toggled, this, &FeuilleCheckin::maj);
  maj();
  // A scroll area asks for little room: the sheet takes what its fields need, within the window.
  const int place = ecran->window() ? ecran->window()->height() * 9 / 10 - 150 : 480;
  // Measured after maj(), so the hidden blocks do not count in the height. With a window 1000
  // high, the limit is 1000 * 9 / 10 - 150 = 750: fields asking for 900 get 750 and scroll, fields
  // asking for 600 get 600. The minimum never goes below 200.
  _defile->setMinimumHeight(std::max(200, std::min(corps->sizeHint().height(), place)));
  // The reservation's own name is no suggestion to make.
  if (auto* suggestions = _nom->findChild<QWidget*>(QStringLiteral("listeSuggestions"))) suggestions->hide();
  clavier::retour(this);
  clavier::actionPrincipale(this, _valider);
  clavier::premierFocus(this, _nom->champ());
}

QString FeuilleCheckin::timing() const { return _timing->currentData().toString(); }
QString FeuilleCheckin::clientType() const { return _type->currentData().toString(); }
QString FeuilleCheckin::nom() const { return _nom->texte().trimmed(); }
QString FeuilleCheckin::telephone() const { return _tel->text().trimmed(); }
QString FeuilleCheckin::societe() const { return _societe->text().trimmed(); }

// Email and address come first for either kind, then the keys of the chosen kind; what was typed
// in the hidden grid is left out. Each key looked up must have been registered by _champ(), since
// the pointer is used directly. Texts are returned as typed, not trimmed, and blank fields are
// included.
QList<QPair<QString, QString>> FeuilleCheckin::identite() const {
  QList<QPair<QString, QString>> r;
  const auto ajouter = [&](const QString& cle) { r.append({cle, _champs.value(cle)->text()}); };
  ajouter(QStringLiteral("email"));
  ajouter(QStringLiteral("adresse"));
  const bool societe = clientType() == QLatin1String("societe");
  for (const hotelFeuilleCheckin::ChampIdentite& x :
       societe ? hotelFeuilleCheckin::champsSociete() : hotelFeuilleCheckin::champsParticulier())
    ajouter(QString::fromLatin1(x.cle));
  return r;
}

// The clock is read at each call, so the period moves forward while the sheet stays open: two
// calls can give different bounds. With 2 units of "demi_journee" at 14:00, the end is 14:00 the
// next day.
std::pair<QDateTime, QDateTime> FeuilleCheckin::periode() const {
  const QDateTime debut = horloge::maintenant();
  return {debut, hotelCalculs::finDepuisQuantite(debut, unite(), _quantite)};
}

// Redraws everything from the widgets' present state and keeps no state of its own, so it can be
// called at any time once the constructor has built the blocks.
void FeuilleCheckin::maj() {
  const bool societe = clientType() == QLatin1String("societe");
  _blocSociete->setVisible(societe);
  _deplier->setText((_deplier->isChecked() ? QStringLiteral("▾  ") : QStringLiteral("▸  ")) +
                    (societe ? QStringLiteral("Détails société & représentant (facultatif)")
                             : QStringLiteral("Identité complète du client (facultatif)")));
  _identite->setVisible(_deplier->isChecked());
  _identiteParticulier->setVisible(!societe);
  _identiteSociete->setVisible(societe);

  const std::optional<QString> pris = _majDuree(QStringLiteral("Sortie prévue : "));
  // Without a reservation the deposit reads as 0. Its currency is the reservation's, else the
  // rate's, else "FC".
  _majRecap(hotelCalculs::nombre(_reservation.value(QStringLiteral("acompte"))),
            enTexte::champOu(_reservation, "devise", _deviseTarif(QStringLiteral("FC"))));
  // The payment block and the help text exclude each other: money is taken on this sheet only when
  // the stay is paid on arrival.
  const bool arrivee = timing() == QLatin1String("checkin");
  _paiement.bloc->setVisible(arrivee);
  _aideSortie->setVisible(!arrivee);
  // Left enabled: a click on a held room says why and what to do.
  _valider->setText(pris      ? QStringLiteral("Chambre déjà occupée")
                    : arrivee ? QStringLiteral("Check-in + encaisser")
                              : QStringLiteral("Enregistrer le check-in"));
}

// Asks for the conflict again at the click instead of trusting the last drawing, since the period
// starts at the present moment and moves with it.
void FeuilleCheckin::_confirmer() {
  // The guest is at the desk: say what holds the room and leave the choice of another one open.
  if (const std::optional<QString> pris = collision()) {
    Avis::attention(QStringLiteral("Chambre ") + enTexte::champ(chambre(), "numero") +
                        QStringLiteral(" occupée sur cette période : ") + *pris +
                        QStringLiteral(". Choisissez une autre chambre, ou annulez ou déplacez cette "
                                       "réservation (Réservations)."),
                    Avis::kDureeLongueMs, this);
    // The focus goes to the room choice, and the sheet stays open with all its fields kept.
    _chambre->setFocus();
    return;
  }
  // A name made only of spaces counts as empty, since nom() trims it. Without a name or a room the
  // sheet stays open.
  if (!nom().isEmpty() && _chambre->currentIndex() >= 0) accept();
}
