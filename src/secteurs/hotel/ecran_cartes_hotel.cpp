/*
 * Provides the common frame of the hotel's card screens, while subclasses supply the loading, the
 * filtering step and the drawing of each card. A subclass's `_load` and `_afficher` are triggered
 * from here by retries, pulled data and search edits. The rows to show go through
 * `_montrerCartes`, which resets the list, and `_ajouterCartes`, which adds one batch at a time.
 * `_filtrees` and `_affichees` describe the same list and must change together. The booking
 * helpers at the end use the `_chambres` member and the shared service.
 */
#include "secteurs/hotel/ecran_cartes_hotel.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/taches.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/tables_hotel.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

EcranCartesHotel::EcranCartesHotel(const Options& o, QWidget* parent)
    : QWidget(parent), _champsRecherche(o.champsRecherche) {
  setObjectName(o.nom);
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(o.nomOutil.isEmpty() ? barreTitre(this, o.titre)
                                         : elementsHotel::barreOutil(this, o.titre, o.nomOutil, o.texteOutil,
                                                                     o.aideOutil, &_outil));

  auto* contenu = surface::fond(nullptr, "transparent");
  auto* lc = disposition::colonne(contenu, {12, 12, 12, 0});
  _recherche = saisie::champ(contenu, QStringLiteral("champRecherche"), o.aideRecherche);
  _recherche->setClearButtonEnabled(true);
  connect(_recherche, &QLineEdit::textChanged, this, [this] { _afficher(); });
  lc->addWidget(_recherche);
  if (!o.onglets.isEmpty()) {
    auto* onglets = disposition::ligne(6);
    for (const QString& nom : o.onglets) {
      auto* b = new QPushButton(contenu);
      b->setObjectName(nom);
      b->setCheckable(true);
      b->setProperty("role", "puce");
      b->setMinimumHeight(38);
      onglets->addWidget(b, 1);
      _onglets << b;
    }
    lc->addLayout(onglets);
  }
  _vide = elementsHotel::texte(o.texteVide, "texteVide", contenu, "discret");
  _vide->setAlignment(Qt::AlignCenter);
  lc->addWidget(_vide, 1);
  // The callback adds the next batch, so scrolling draws more cards without another call to
  // `_load`.
  _defile =
      elementsHotel::listeCartes(contenu, o.nomDefile, &_cartes, &_listeCartes, [this] { _ajouterCartes(); });
  lc->addWidget(_defile, 1);

  _pile = new elementsHotel::PileChargement(contenu, this);
  connect(_pile, &elementsHotel::PileChargement::reessayer, this,
          [this, tache = o.tache] { lancerTache(_load(), tache); });
  racine->addWidget(_pile, 1);

  _bouton = elementsHotel::boutonFlottant(this, o.texteBouton, o.nomBouton);
  // Rooms, bookings, stays, rates, bills and the payment accounts the forms offer arrive with the pulls.
  suiviReception::suivre(this,
                         {tablesHotel::kChambres, tablesHotel::kReservations, tablesHotel::kSejours,
                          QStringLiteral("hotel_tarifs"), QStringLiteral("hotel_config"),
                          tablesHotel::kFactures, QStringLiteral("compte_tresorerie")},
                         [this] { return _load(); });
  clavier::retour(this);
  clavier::actionPrincipale(this, _bouton);
  clavier::premierFocus(this, _recherche);
}

// The floating button is put in no layout here, so its position has to be computed again at each
// change of size.
void EcranCartesHotel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  elementsHotel::placer(_bouton, this);
}

void EcranCartesHotel::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The button takes its final size once the style is applied.
  QTimer::singleShot(0, this, [this] { elementsHotel::placer(_bouton, this); });
}

// The fields are joined with spaces before the comparison, so a search can run across two
// neighbouring ones: "suite 12" matches a row holding "Suite" then "12". Case and outer spaces are
// ignored, and an empty search returns the list unchanged.
Rows EcranCartesHotel::_filtrer(const Rows& liste) const {
  const QString q = _recherche->text().trimmed().toLower();
  if (q.isEmpty()) return liste;
  Rows r;
  for (const Row& x : liste) {
    QStringList champs;
    for (const QString& c : _champsRecherche) champs << enTexte::champ(x, c);
    if (champs.join(QLatin1Char(' ')).toLower().contains(q)) r << x;
  }
  return r;
}

// The old cards go before the counter returns to 0; otherwise the first batch would be added after
// them.
void EcranCartesHotel::_montrerCartes(Rows lignes) {
  // Everything but the closing stretch goes.
  elementsHotel::vider(_listeCartes, 1);
  _filtrees = std::move(lignes);
  _affichees = 0;
  _vide->setVisible(_filtrees.isEmpty());
  _defile->setVisible(!_filtrees.isEmpty());
  _ajouterCartes();
}

// With 45 rows, successive calls add cards 0 to 19, 20 to 39, then 40 to 44, and a further call
// does nothing. When `_preparerCartes` returns false the counter does not move, so the next call
// tries the same range again.
void EcranCartesHotel::_ajouterCartes() {
  const int fin = std::min<int>(int(_filtrees.size()), _affichees + kPageCartes);
  if (fin <= _affichees || !_preparerCartes(_affichees, fin)) return;
  // Inserting before the last item keeps the closing stretch at the bottom.
  for (int i = _affichees; i < fin; ++i)
    _listeCartes->insertWidget(_listeCartes->count() - 1, _carte(_filtrees.at(i), i));
  _affichees = fin;
}

// The card is created without a parent and takes one when `_ajouterCartes` inserts it in the list.
EcranCartesHotel::CarteClient EcranCartesHotel::_carteClient(const Row& r, const QString& nom,
                                                             int margeDroite,
                                                             const std::function<QWidget*(QWidget*)>& icone) {
  auto* carte = carte::cadre(nullptr, nom);
  auto* l = disposition::ligne(carte, {12, 8, margeDroite, 8});
  l->addWidget(icone(carte));
  auto* textes = disposition::colonne(2);
  textes->addWidget(elementsHotel::titreClient(r, "titreCarte", carte));
  l->addLayout(textes, 1);
  return {carte, l, textes};
}

bool EcranCartesHotel::_sansChambre() const {
  if (!_chambres.isEmpty()) return false;
  Avis::info(QStringLiteral("Créez d'abord au moins une chambre."), 4000, window());
  return true;
}

// A failure ends in an empty list instead of an exception, so callers need no handling of their
// own.
QCoro::Task<Rows> EcranCartesHotel::_clientsConnus() {
  try {
    co_return co_await _service.clientsConnus();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Clients connus : ") + texteErreur(e);
  }
  co_return Rows{};
}

// Rooms are matched on the text of their "iu" field, and an empty row is never known.
bool EcranCartesHotel::_chambreConnue(const Row& ch) const {
  return !ch.isEmpty() && std::any_of(_chambres.begin(), _chambres.end(), [&ch](const Row& c) {
    return enTexte::champ(c, "iu") == enTexte::champ(ch, "iu");
  });
}

// The arguments are taken by value because the coroutine outlives the call that started it.
QCoro::Task<bool> EcranCartesHotel::_chambreLibre(QString numero, QDateTime debut, QDateTime fin,
                                                  QString iuReservation, QString avant, QString apres) {
  // The screen may be closed during the wait, so this pointer is checked before anything of it is
  // used afterwards.
  QPointer<EcranCartesHotel> self(this);
  std::optional<QString> conflit;
  try {
    conflit = co_await _service.conflitChambre(numero, debut, fin, iuReservation);
  } catch (const std::exception& e) {
    if (self) elementsHotel::echecEnregistrement(this, texteErreur(e));
    co_return false;
  }
  if (!self) co_return false;
  // A value in `conflit` describes what occupies the room; no value means that it is free.
  if (conflit) {
    Avis::erreur(avant + *conflit + apres, Avis::kDureeLongueMs, window());
    co_return false;
  }
  co_return true;
}

QVariant EcranCartesHotel::_idChambre(const Row& ch) {
  return ch.value(QStringLiteral("id")).isNull() ? QVariant(0) : ch.value(QStringLiteral("id"));
}
