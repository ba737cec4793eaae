/*
 * Sells the seats of the running trip and closes that trip. _loadEngins() fills _tous, the search
 * narrows it into _affiches, and afficher() draws one card per seat from there. Clicking a free
 * seat opens the passenger form, whose AJOUTER button runs _ajouter(): it checks the input, builds
 * the sale, saves it, then reloads the seats and opens the printing page. The trip's fare,
 * currency and labels come from the preferences, so they must be written before this page is
 * created. Coroutines hold a QPointer to the page and test it after waiting, since the page may be
 * gone by then.
 */
#include "secteurs/transport/courses_page.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/preferences_transport.h"
#include "secteurs/transport/vente_billet.h"
#include "ui/anneau.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace et = elementsTransport;
namespace vb = venteBillet;

namespace coursesPage {
namespace {

// The currency stored when the trip was opened; USD is the fallback, as it is there for a
// destination without one.
QString deviseCourse() {
  return PreferencesStore::instance().texte(QStringLiteral("destination_devise"), QStringLiteral("USD"));
}

// A closed dialog and an unknown field name both give an empty text, so callers can read a form
// without testing it first.
QString texteChamp(const QDialog* d, const char* nom) {
  const auto* e = d ? d->findChild<QLineEdit*>(QString::fromLatin1(nom)) : nullptr;
  return e ? e->text() : QString();
}

QPushButton* carte(QWidget* parent, const Row& s) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QStringLiteral("siege_") + enTexte::champ(s, "nom"));
  const QString occupant = enTexte::champ(s, "occupant");
  QString texte = QStringLiteral("💺\n") + enTexte::champ(s, "nom");
  if (!occupant.isEmpty())
    texte += QLatin1Char('\n') + b->fontMetrics().elidedText(occupant, Qt::ElideRight, 300);
  b->setText(texte);
  b->setAccessibleName(QStringLiteral("Siège ") + enTexte::champ(s, "nom"));
  // The same test as the one at the start of _showPassengerForm(): "Disponible" in any letter case
  // is free and grey, while any other state, an empty one included, is green and refused for sale.
  // The two must change together.
  const bool libre = enTexte::champ(s, "etat").toLower() == QLatin1String("disponible");
  b->setProperty("libre", libre);
  b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:12px;"
                                  "font-weight:600;font-size:16px;padding:8px;}")
                       .arg(libre ? QStringLiteral("#78909C") : QStringLiteral("#2E7D32")));
  // The width of 150 is part of the column calculation in afficher().
  b->setFixedSize(150, 135);
  return b;
}
}  // namespace
}  // namespace coursesPage

CoursesPage::CoursesPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CoursesPage"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  QFrame* barre = barreTitre(this, QStringLiteral("Courses"), &droite);
  et::dirigerRetour(barre, this, [this] {
    if (auto* n = Navigateur::de(this))
      n->replace(Pages::creer(QStringLiteral("TransportLogistiqueDashboard")));
  });
  _champRecherche = saisie::champ(barre, QStringLiteral("rechercheSieges"), QStringLiteral("Rechercher..."));
  _champRecherche->setAccessibleName(QStringLiteral("Rechercher"));
  _champRecherche->hide();
  droite->addWidget(_champRecherche);
  connect(_champRecherche, &QLineEdit::textChanged, this, &CoursesPage::_filterEngins);
  _boutonRecherche = new QToolButton(barre);
  _boutonRecherche->setObjectName(QStringLiteral("boutonRecherche"));
  _boutonRecherche->setProperty("role", "retour");
  _boutonRecherche->setText(QStringLiteral("🔍"));
  _boutonRecherche->setAccessibleName(QStringLiteral("Rechercher"));
  // One button both opens and closes the search; _recherche decides which, and the two methods
  // swap its icon.
  connect(_boutonRecherche, &QToolButton::clicked, this,
          [this] { _recherche ? _cancelSearch() : _startSearch(); });
  droite->addWidget(_boutonRecherche);
  auto* boutonMenu = new QToolButton(barre);
  boutonMenu->setObjectName(QStringLiteral("menuCourses"));
  boutonMenu->setProperty("role", "retour");
  boutonMenu->setText(QStringLiteral("⋮"));
  boutonMenu->setAccessibleName(QStringLiteral("Menu"));
  boutonMenu->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(boutonMenu);
  QAction* actualiser = menu->addAction(QStringLiteral("Actualiser"));
  actualiser->setObjectName(QStringLiteral("Actualiser"));
  connect(actualiser, &QAction::triggered, this,
          [this] { lancerTache(_loadEngins(), QStringLiteral("Actualiser")); });
  boutonMenu->setMenu(menu);
  droite->addWidget(boutonMenu);
  racine->addWidget(barre);
  // The title can be null if the bar has no label of that name, hence the tests before it is
  // hidden or shown.
  _titre = barre->findChild<QLabel*>(QStringLiteral("titre"));
  // Which trip this page sells for: its number, destination and driver.
  QStringList infos{QStringLiteral("Course n° ") + preferencesTransport::lire("numero_course")};
  if (const QString d = preferencesTransport::lire("destination_libelle"); !d.isEmpty()) infos << d;
  if (const QString c = preferencesTransport::lire("chauffeur"); !c.isEmpty())
    infos << QStringLiteral("Chauffeur : ") + c;
  auto* info =
      libelle::simple(infos.join(QStringLiteral("  ·  ")), this, "discret", QStringLiteral("infoCourse"));
  info->setContentsMargins(12, 8, 12, 0);
  racine->addWidget(info);

  // The order of the pages matters, as afficher() selects them by index: 0 the loading ring, 1 the
  // message for no seat, 2 the grid.
  _pile = new QStackedWidget(this);
  _pile->addWidget(new Anneau(28, _pile));
  // A new bus has no seats: say where they are made.
  auto* vide = new QLabel(QStringLiteral("💺\nAucun siège disponible\nCréez les sièges du bus depuis la carte "
                                         "« Sièges » de l'accueil."),
                          _pile);
  vide->setWordWrap(true);
  vide->setObjectName(QStringLiteral("aucunSiege"));
  vide->setAlignment(Qt::AlignCenter);
  vide->setProperty("role", "discret");
  _pile->addWidget(vide);
  auto* defile = defilement::zone(_pile);
  // Created without a parent; setWidget() below hands it to the scroll area. The cards are its
  // children.
  _grilleHote = surface::fond(nullptr, "transparent");
  _grille = new QGridLayout(_grilleHote);
  _grille->setSpacing(10);
  _grille->setContentsMargins(12, 12, 12, 12);
  _grille->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  defile->setWidget(_grilleHote);
  _pile->addWidget(defile);
  racine->addWidget(_pile, 1);

  auto* cloturer =
      bouton::simple(QStringLiteral("⎋  Clôturer la course"), this, {}, QStringLiteral("cloturerCourse"));
  cloturer->setStyleSheet(
      QStringLiteral("QPushButton{background:#C62828;color:white;border:none;"
                     "border-radius:22px;padding:12px 22px;font-weight:700;}"));
  connect(cloturer, &QPushButton::clicked, this,
          [this] { lancerTache(_cloturerCourse(), QStringLiteral("Clôturer la course")); });
  racine->addWidget(cloturer, 0, Qt::AlignHCenter);
  racine->addSpacing(14);

  lancerTache(chargerInfos(), QStringLiteral("CoursesPage"));
  // This reload can overlap the first load started just above; the generation counter in
  // _loadEngins() sorts out which result counts.
  suiviReception::suivre(this, {QStringLiteral("sieges_engins")}, [this] { return _loadEngins(); });
}

// Fixes the mode the page works in: loads, sales and the closing all use this _enLigne instead of
// reading the preference again.
QCoro::Task<> CoursesPage::chargerInfos() {
  _enLigne = preferencesTransport::enLigne();
  if (!_enLigne) {
    QPointer<CoursesPage> self(this);
    // Offline, the database is opened before the first read of the seats.
    co_await DatabaseService::instance().database();
    if (!self) co_return;
  }
  co_await _loadEngins();
}

QCoro::Task<> CoursesPage::_loadEngins() {
  // Numbers this load so that only the latest one is shown. If load 1 is still waiting when load 2
  // starts, _generation is 2; when load 1 returns it finds 1 != 2 and leaves without touching the
  // list or _chargement, which load 2 will clear.
  const int g = ++_generation;
  _chargement = true;
  afficher();
  QPointer<CoursesPage> self(this);
  try {
    Rows lignes = co_await vb::chargerSieges(_enLigne);
    // The pointer is tested first, because _generation is a member and cannot be read once the
    // page is destroyed.
    if (!self || g != _generation) co_return;
    _tous = lignes;
    _affiches = _tous;
  } catch (const std::exception& e) {
    // A failed load leaves _tous and _affiches as they were, so the seats already known come back
    // on screen under the error message. An outdated failure shows nothing.
    if (!self || g != _generation) co_return;
    qWarning().noquote() << QStringLiteral("Sièges non rechargés : ") + texteErreur(e);
    et::message(this, QStringLiteral("Erreur de chargement: ") + texteErreur(e), et::Ton::Echec);
  }
  _chargement = false;
  afficher();
}

void CoursesPage::_filterEngins(const QString& texte) {
  if (texte.isEmpty()) {
    _affiches = _tous;
  } else {
    // Both sides are lowered, so "DISPO" finds the seats whose state is "disponible". One matching
    // field among occupant, state and name is enough.
    const QString q = texte.toLower();
    _affiches.clear();
    for (const Row& s : _tous)
      if (enTexte::champ(s, "occupant").toLower().contains(q) ||
          enTexte::champ(s, "etat").toLower().contains(q) || enTexte::champ(s, "nom").toLower().contains(q))
        _affiches << s;
  }
  afficher();
}

void CoursesPage::_startSearch() {
  _recherche = true;
  _champRecherche->clear();
  // Set explicitly, because clear() on a field that is already empty emits no textChanged and the
  // filter would not run.
  _affiches = _tous;
  if (_titre) _titre->hide();
  _champRecherche->show();
  _champRecherche->setFocus();
  _boutonRecherche->setText(QStringLiteral("✕"));
  afficher();
}

void CoursesPage::_cancelSearch() {
  _recherche = false;
  _champRecherche->clear();
  _champRecherche->hide();
  if (_titre) _titre->show();
  _boutonRecherche->setText(QStringLiteral("🔍"));
  _affiches = _tous;
  afficher();
}

// Shows the state held in _chargement and _affiches; whoever changes either calls it afterwards.
// The cards are rebuilt only when there is something to draw; in the other two cases the old ones
// stay behind the visible page.
void CoursesPage::afficher() {
  if (_chargement) {
    _pile->setCurrentIndex(0);
    return;
  }
  if (_affiches.isEmpty()) {
    _pile->setCurrentIndex(1);
    return;
  }
  // takeAt() gives up the layout item but deleting that item does not delete its widget, so both
  // are deleted. Otherwise the old cards would remain visible children of the host.
  while (QLayoutItem* it = _grille->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  // The 24 is the grid's left and right margins, the 160 a card plus its spacing. A width of 824
  // gives 800 / 160 = 5 columns; a width of 100 gives 0, raised to 1 because the divisions below
  // need a non-zero divisor.
  const int colonnes = std::max(1, (width() - 24) / 160);
  for (int i = 0; i < _affiches.size(); ++i) {
    // A copy, which the click handler keeps: _affiches may be replaced by a search or a reload
    // before the card is clicked.
    const Row s = _affiches.at(i);
    QPushButton* b = coursesPage::carte(_grilleHote, s);
    connect(b, &QPushButton::clicked, this,
            [this, s] { lancerTache(_showPassengerForm(s), QStringLiteral("Informations passager")); });
    // Fills row by row: with 5 columns, the card of index 7 goes to row 1, column 2.
    _grille->addWidget(b, i / colonnes, i % colonnes);
  }
  _pile->setCurrentIndex(2);
}

// _services holds the rows offered by the current form and _coches the iu of the ticked ones.
double CoursesPage::montantServices() const { return vb::montantServices(_services, _coches); }

void CoursesPage::majTotal() {
  // _total exists only when the form offers services; without them there is no total line to
  // refresh.
  if (!_formulaire || !_total) return;
  const auto* m = _formulaire->findChild<QLineEdit*>(QStringLiteral("montantPassager"));
  // An amount being typed may not be readable yet and counts as 0 here, without a message;
  // _ajouter() makes the real check. A fare of "1500,50" with 10 of ticked services shows 1510.5
  // in the trip's currency.
  const double billet = lecteurNombre::lire(m->text().trimmed()).value_or(0);
  _total->setText(montants::formatMontant(billet + montantServices(), coursesPage::deviseCourse()));
}

// Takes the seat by value, as the coroutine waits for the services before using it. The state
// tested is the one of the last load, not a fresh read.
QCoro::Task<> CoursesPage::_showPassengerForm(Row siege) {
  QPointer<CoursesPage> self(this);
  // A sold seat is not sold again: its passenger would be replaced and both fares counted.
  if (enTexte::champ(siege, "etat").toLower() != QLatin1String("disponible")) {
    const QString occupant = enTexte::champ(siege, "occupant");
    et::message(this,
                QStringLiteral("Le siège ") + enTexte::champ(siege, "nom") +
                    QStringLiteral(" est déjà occupé") +
                    (occupant.isEmpty() ? QString() : QStringLiteral(" (") + occupant + QLatin1Char(')')) +
                    QLatin1Char('.'),
                et::Ton::Refus);
    co_return;
  }
  const QString destination = preferencesTransport::lire("destination_libelle");
  const double tarif =
      PreferencesStore::instance().getDouble(QStringLiteral("destination_montant")).value_or(0);
  const QString devise = coursesPage::deviseCourse();
  Rows services;
  // Services are optional: when they cannot be read, the failure is logged and the form opens for
  // the fare alone.
  try {
    services = co_await vb::chargerServices(_enLigne);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("services supplémentaires : ") + texteErreur(e);
  }
  if (!self) co_return;
  if (_formulaire) _formulaire->deleteLater();
  // The form's state is replaced as a whole before the new fields exist. Clearing _coches keeps
  // the previous passenger's services out of this sale.
  _siege = siege;
  _services = services;
  _coches.clear();
  // The previous label belonged to the previous form; a null pointer keeps majTotal() off it until
  // a new one is made.
  _total = nullptr;
  QVBoxLayout* corps = nullptr;
  _formulaire = et::feuille(this, QStringLiteral("formulairePassager"),
                            QStringLiteral("Informations passager"), &corps);
  QDialog* d = _formulaire;
  auto* sousTitre = new QLabel(destination + QStringLiteral(" — siège ") + enTexte::champ(siege, "nom"));
  sousTitre->setProperty("role", "discret");
  corps->addWidget(sousTitre);
  QLineEdit* nom =
      et::champ(corps, nullptr, QStringLiteral("nomPassager"), QStringLiteral("Nom complet"), 38);
  et::champ(corps, nullptr, QStringLiteral("telPassager"), QStringLiteral("Téléphone"), 38)
      ->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  et::champ(corps, nullptr, QStringLiteral("adressePassager"), QStringLiteral("Adresse"), 38);
  QLineEdit* montant = et::champ(corps, nullptr, QStringLiteral("montantPassager"),
                                 QStringLiteral("Montant (") + devise + ')', 38);
  montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  montant->setText(vb::montantInitial(tarif));
  // A seat can be free and still carry an occupant's name, which is then proposed.
  if (!enTexte::champ(siege, "occupant").isEmpty()) nom->setText(enTexte::champ(siege, "occupant"));
  if (!services.isEmpty()) {
    auto* titre = libelle::simple(QStringLiteral("Services supplémentaires"), nullptr, "sousTitre");
    corps->addWidget(titre);
    for (const Row& s : services) {
      const QString iu = enTexte::champ(s, "iu");
      const QString deviseS = vb::deviseService(s, devise);
      QString libelle = enTexte::champ(s, "libelle");
      if (!enTexte::champ(s, "description").isEmpty())
        libelle += QStringLiteral("\n") + enTexte::champ(s, "description");
      auto* ligne = new QHBoxLayout;
      auto* coche = new QCheckBox(libelle);
      coche->setObjectName(QStringLiteral("service_") + iu);
      // Amounts of two currencies never add up: such a service is shown, not offered.
      coche->setEnabled(vb::cochable(s, devise));
      // A disabled box cannot be ticked by the user, so its iu does not reach _coches and its
      // price stays out of both the total and the sale.
      if (!coche->isEnabled())
        coche->setToolTip(QStringLiteral("Service en ") + deviseS + QStringLiteral(", course en ") + devise);
      ligne->addWidget(coche, 1);
      auto* prix = new QLabel(montants::formatMontant(lecteurNombre::champ(s, "montant"), deviseS));
      police::gras(prix);
      ligne->addWidget(prix);
      corps->addLayout(ligne);
      // Ticks are kept by iu, captured by value because the loop variable is gone when the signal
      // fires.
      connect(coche, &QCheckBox::toggled, this, [this, iu](bool oui) {
        if (oui)
          _coches.insert(iu);
        else
          _coches.remove(iu);
        majTotal();
      });
    }
    auto* sep = new QFrame;
    sep->setFrameShape(QFrame::HLine);
    corps->addWidget(sep);
    auto* ligneTotal = new QHBoxLayout;
    ligneTotal->addWidget(new QLabel(QStringLiteral("TOTAL À PAYER")), 1);
    _total = new QLabel;
    _total->setObjectName(QStringLiteral("totalAPayer"));
    police::gras(_total);
    ligneTotal->addWidget(_total);
    corps->addLayout(ligneTotal);
    connect(montant, &QLineEdit::textChanged, this, [this] { majTotal(); });
    // Shows the proposed fare at once; the signal was connected after the field was filled, so it
    // has not fired for that text.
    majTotal();
  }
  auto* boutons = new QHBoxLayout;
  auto* ajouter =
      bouton::simple(QStringLiteral("AJOUTER"), nullptr, "primaire", QStringLiteral("ajouterPassager"));
  auto* annuler = bouton::simple(QStringLiteral("ANNULER"), nullptr, {}, QStringLiteral("annulerPassager"));
  boutons->addWidget(ajouter);
  boutons->addWidget(annuler);
  // The buttons go in the dialog's own layout, below the body. The cast yields null for another
  // kind of layout, so et::feuille() has to give the dialog a box layout.
  qobject_cast<QBoxLayout*>(d->layout())->addLayout(boutons);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  connect(ajouter, &QPushButton::clicked, this,
          [this] { lancerTache(_ajouter(), QStringLiteral("AJOUTER")); });
  // Runs for acceptance as well as rejection. The comparison matters when a newer form has already
  // taken the place of this one: closing the old dialog must not clear the pointer to the new.
  connect(d, &QDialog::finished, this, [this, d] {
    if (_formulaire == d) _formulaire = nullptr;
    d->deleteLater();
  });
  // Wanted size 560 by 640, capped by the window: in one 400 wide the form is 400 wide.
  d->resize(std::min(560, window()->width()), std::min(640, window()->height()));
  // open() returns at once, so this coroutine ends here while the form is on screen; the sale
  // starts from the AJOUTER button.
  d->open();
}

QCoro::Task<> CoursesPage::_ajouter() {
  // _vente is true while a sale is being saved, so a second click on AJOUTER during the wait does
  // not record the passenger twice.
  if (!_formulaire || _vente) co_return;
  QPointer<CoursesPage> self(this);
  // The form can be closed while the sale is being saved; this pointer then becomes null, whereas
  // a plain one would dangle.
  QPointer<QDialog> d = _formulaire;
  const lecteurNombre::MontantSaisi montant =
      lecteurNombre::montant(coursesPage::texteChamp(d, "montantPassager"), QStringLiteral("Montant"));
  if (!montant) {
    et::message(this, lecteurNombre::refusAvecRaison(QStringLiteral("Montant invalide"), montant.refus),
                et::Ton::Refus);
    co_return;
  }
  // A ticket names its passenger: a blank "Client:" cannot be handed over or checked.
  if (coursesPage::texteChamp(d, "nomPassager").trimmed().isEmpty()) {
    erreurChamp::montrer(d->findChild<QLineEdit*>(QStringLiteral("nomPassager")),
                         QStringLiteral("Veuillez saisir le nom du passager."));
    co_return;
  }
  vb::Saisie s{coursesPage::texteChamp(d, "nomPassager"),
               coursesPage::texteChamp(d, "telPassager"),
               coursesPage::texteChamp(d, "adressePassager"),
               *montant,
               _siege,
               {}};
  // Walks the offered rows, so the services enter the sale in the order displayed, not the order
  // ticked.
  for (const Row& r : _services)
    if (_coches.contains(enTexte::champ(r, "iu"))) s.services << r;
  const QDateTime t = horloge::maintenant();
  const QDateTime tf = horloge::maintenant();
  vb::Vente v = vb::construire(s, t, tf);
  // Set only after the checks, so a refused input leaves the button usable. Both the success and
  // the failure path below set it back to false while the page exists.
  _vente = true;
  try {
    if (_enLigne) {
      co_await vb::enregistrerEnLigne(v, _siege);
      if (!self) co_return;
    } else {
      // Offline, the sale is first written locally, then its lines are sent one by one: the ticket
      // line, then one per service. The page is tested between the two stages.
      co_await vb::enregistrerLocal(v, _siege);
      if (!self) co_return;
      co_await vb::envoiVente(v.ligneBillet.value(QStringLiteral("iu")).toString());
      for (const Row& l : v.lignesServices) co_await vb::envoiVente(l.value(QStringLiteral("iu")).toString());
    }
  } catch (const std::exception& e) {
    if (self) {
      // The form stays open with its text after a failure, so the user can press AJOUTER again.
      _vente = false;
      et::message(this, QStringLiteral("Erreur: ") + texteErreur(e), et::Ton::Echec);
    }
    co_return;
  }
  if (!self) co_return;
  _vente = false;
  _dernierTicket = v.ticket;
  // Accepting the dialog fires its finished signal, which clears _formulaire and schedules the
  // deletion.
  if (d) d->accept();
  // Not awaited: the seats refresh on their own while the printing page opens.
  lancerTache(_loadEngins(), QStringLiteral("Sièges"));
  if (auto* n = Navigateur::de(this))
    n->push(Pages::creer(QStringLiteral("ImpressionTransactionTransport"), _dernierTicket));
}

// With a value in reponse the dialog is skipped. An empty text is a valid answer meaning no return
// mileage, which differs from no value at all, the case that asks the user.
QCoro::Task<> CoursesPage::_cloturerCourse(std::optional<QString> reponse) {
  QPointer<CoursesPage> self(this);
  if (!reponse) {
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dialogueCloture"));
    dlg.setWindowTitle(QStringLiteral("Clôturer la course"));
    auto* l = new QVBoxLayout(&dlg);
    auto* titre = libelle::simple(QStringLiteral("Clôturer la course"), nullptr, "titre");
    l->addWidget(titre);
    l->addWidget(new QLabel(QStringLiteral("Kilométrage retour (facultatif)")));
    auto* km = saisie::champ(nullptr, QStringLiteral("kilometrageRetour"),
                             QStringLiteral("Entrez le kilométrage retour"));
    km->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    l->addWidget(km);
    auto* bb = new QDialogButtonBox;
    QPushButton* a = bb->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    a->setObjectName(QStringLiteral("annulerCloture"));
    QPushButton* c = bb->addButton(QStringLiteral("Clôturer"), QDialogButtonBox::AcceptRole);
    c->setObjectName(QStringLiteral("confirmerCloture"));
    connect(bb, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    l->addWidget(bb);
    // Cancelling leaves here, before anything is closed.
    if (dlg.exec() != QDialog::Accepted || !self) co_return;
    reponse = km->text().trimmed();
  }
  try {
    // The mileage is passed on as text, without being parsed on this page. On failure the page
    // stays open, so the closing can be tried again.
    co_await vb::cloturer(_enLigne, *reponse);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur lors de la clôture de la course: ") + texteErreur(e);
    if (self) et::message(this, QStringLiteral("Erreur: ") + texteErreur(e), et::Ton::Echec);
    co_return;
  }
  if (!self) co_return;
  // The page is replaced, not covered as for printing, since the trip it sells for is closed.
  if (auto* n = Navigateur::de(this))
    n->replace(Pages::creer(QStringLiteral("TransportLogistiqueDashboard")));
}
