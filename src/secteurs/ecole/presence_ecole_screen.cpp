/*
 * Runs the attendance page of a class for one working day: filters on top, a card on the progress
 * of the year, the roster, and a floating scan button. User actions change a member such as
 * _classe, _date or _sens, then afficher() redraws the page from the members. Recording goes
 * through _svc._pointer(), from a roster card, from the "Tout présent" button or from a scan, and
 * the roster is then read again rather than patched. The work is done in coroutines that may
 * outlive the page, so each guards itself with a QPointer after waiting.
 */
#include "secteurs/ecole/presence_ecole_screen.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "secteurs/ecole/dialogues_presence_ecole.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/section_option_classe_selector.h"
#include "ui/attente_page.h"
#include "ui/barre_attente.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/liste_responsive.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/question_confirmation.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace presenceEcoleScreen {
namespace {
// An absent column and a null one both come back as an empty text, so callers need a single
// isEmpty() test.
QString champ(const Row& r, const char* cle) {
  const QVariant v = r.value(QString::fromLatin1(cle));
  return v.isValid() && !v.isNull() ? v.toString() : QString();
}

QLabel* etiquette(const QString& texte, QWidget* parent, const char* nom = nullptr,
                  const char* role = nullptr) {
  QLabel* l = libelle::simple(texte, parent, role);
  if (nom) l->setObjectName(QString::fromLatin1(nom));
  return l;
}

// The button shows only a symbol, so the help text doubles as its accessible name. A tool button
// takes the focus by Tab alone by default; StrongFocus adds the click.
QToolButton* outil(const QString& texte, const QString& aide, const char* nom, QWidget* parent) {
  auto* b = bouton::outil(texte, aide, parent, QString::fromLatin1(nom));
  b->setAccessibleName(aide);
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

// The small buttons of a roster card: plain ones, whose disabled look the theme draws.
QPushButton* boutonCarte(const QString& texte, const QString& aide, const char* nom, const char* role,
                         QWidget* parent) {
  auto* b = bouton::simple(texte, parent, role, QString::fromLatin1(nom));
  b->setToolTip(aide);
  b->setAccessibleName(aide);
  return b;
}

// A history row: a pupil with a record of the day who no longer belongs to the class.
bool ancien(const Row& r) {
  // Compared as trimmed text, so a number 1 and the text "1" count alike.
  const QVariant v = r.value(QStringLiteral("ancien"));
  return v.isValid() && !v.isNull() && v.toString().trimmed() == QLatin1String("1");
}

QString chiffre(int n) { return QString::number(n); }
}  // namespace
}  // namespace presenceEcoleScreen

PresenceEcoleScreen::PresenceEcoleScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PresenceEcoleScreen"));
  // Comes first because the title bar and other texts below take their words from TermesSecteur.
  TermesSecteur::setSecteur(PreferencesStore::instance().texte(QStringLiteral("secteur")));
  auto* racine = disposition::colonne(this, {}, 0);

  QHBoxLayout* droite = nullptr;
  QFrame* barre = barreTitre(this, QStringLiteral("Présence des ") + TermesSecteur::etudiantsMin(), &droite,
                             QSize(40, 40));
  // The way out is the home, whatever lies below: the screen may have replaced it.
  if (auto* retour = barre->findChild<QToolButton*>(QStringLiteral("retour"))) {
    // Removes the connections the title bar may have made from this button to the screen, so that
    // a click runs only the handler below.
    disconnect(retour, nullptr, this, nullptr);
    connect(retour, &QToolButton::clicked, this, [this] {
      // Acts only while this page is in front, so that a second trigger cannot replace the page
      // that followed it.
      if (auto* nav = Navigateur::de(this); nav && nav->courant() == this)
        nav->replace(QStringLiteral("Dashboard"));
    });
  }
  _boutonFiltres = presenceEcoleScreen::outil(QStringLiteral("⏷"), QStringLiteral("Masquer les filtres"),
                                              "boutonFiltres", barre);
  connect(_boutonFiltres, &QToolButton::clicked, this, [this] { montrerFiltres(!_panneau); });
  auto* config = presenceEcoleScreen::outil(QStringLiteral("⚙"), QStringLiteral("Configuration présence"),
                                            "configurationPresence", barre);
  connect(config, &QToolButton::clicked, this,
          [this] { Navigateur::de(this)->push(QStringLiteral("ConfigPresenceEcoleScreen")); });
  auto* rapports = presenceEcoleScreen::outil(QStringLiteral("🗎"), QStringLiteral("Rapports de présence"),
                                              "rapportsPresence", barre);
  connect(rapports, &QToolButton::clicked, this,
          [this] { Navigateur::de(this)->push(QStringLiteral("RapportPresenceEcoleScreen")); });
  for (QToolButton* b : {_boutonFiltres, config, rapports}) droite->addWidget(b);
  racine->addWidget(barre);

  auto* corps = new QWidget(this);
  auto* lc = disposition::colonne(corps, {12, 8, 12, 0}, 8);
  // Also creates _champDate, which receives the first focus at the end of the constructor.
  construireFiltres();
  lc->addWidget(_panneauFiltres);
  // Stands in for the filter panel while it is folded; afficher() shows one or the other and puts
  // the class and the date in this line.
  _ligneMasquee = new QPushButton(corps);
  _ligneMasquee->setObjectName(QStringLiteral("filtresMasques"));
  _ligneMasquee->setProperty("role", "lien");
  lc->addWidget(_ligneMasquee);
  connect(_ligneMasquee, &QPushButton::clicked, this, [this] { montrerFiltres(true); });

  _barre = barreAttente::creer(corps, QStringLiteral("chargementPresence"), 3);
  lc->addWidget(_barre);

  _carteAnnee = carte::cadre(corps, QStringLiteral("carteAnnee"));
  // An empty start: afficherCarteAnnee() deletes the card's layout and installs a new one at each
  // refresh.
  new QVBoxLayout(_carteAnnee);
  lc->addWidget(_carteAnnee);

  _ligneCompte = new QWidget(corps);
  _ligneCompte->setObjectName(QStringLiteral("ligneCompte"));
  auto* lh = disposition::ligne(_ligneCompte, {});
  _texteCompte = presenceEcoleScreen::etiquette({}, _ligneCompte, "comptePresents", "sous-titre");
  lh->addWidget(_texteCompte, 1);
  _boutonToutPresent = bouton::simple(QStringLiteral("✓  Tout présent"), _ligneCompte, "succes",
                                      QStringLiteral("toutPresent"));
  connect(_boutonToutPresent, &QPushButton::clicked, this,
          [this] { lancerTache(_toutPresent(), QStringLiteral("Tout présent")); });
  lh->addWidget(_boutonToutPresent);
  lc->addWidget(_ligneCompte);

  // This message and the list below have the same stretch and take the same place;
  // afficherRoster() shows one of the two.
  _vide = presenceEcoleScreen::etiquette({}, corps, "messagePresence", "discret");
  _vide->setAlignment(Qt::AlignCenter);
  _vide->setWordWrap(true);
  lc->addWidget(_vide, 1);

  _defile = defilement::zone(corps, QStringLiteral("listePresence"));
  auto* contenu = new QWidget;
  _liste = new QVBoxLayout(contenu);
  _liste->setContentsMargins(0, 0, 0, 80);  // room for the scan button at the end
  _liste->setSpacing(8);
  // This stretch stays the last item of the list. It keeps a short roster at the top, and
  // afficherRoster() counts on it when it clears and refills the cards.
  _liste->addStretch();
  _defile->setWidget(new ListeResponsive(contenu));
  lc->addWidget(_defile, 1);
  racine->addWidget(corps, 1);

  // Child of the screen and in no layout: it floats over the list, and resizeEvent() places it.
  _scanner = new QPushButton(this);
  _scanner->setObjectName(QStringLiteral("boutonScanner"));
  _scanner->setProperty("role", "primaire");
  _scanner->setProperty("forme", "pilule");
  _scanner->setMinimumHeight(48);
  connect(_scanner, &QPushButton::clicked, this,
          [this] { lancerTache(_scan(), QStringLiteral("Scan présence")); });
  // The list's pull-down on a touch screen; F5 here.
  auto* actualiser = new QShortcut(QKeySequence(Qt::Key_F5), this);
  connect(actualiser, &QShortcut::activated, this,
          [this] { lancerTache(_loadRoster(), QStringLiteral("Présence")); });

  clavier::retour(this, [this] {
    if (auto* nav = Navigateur::de(this); nav && nav->courant() == this)
      nav->replace(QStringLiteral("Dashboard"));
  });
  clavier::actionPrincipale(this, _scanner);
  clavier::premierFocus(this, _champDate);
  // Runs after the widgets are built, because afficher() writes into them without null tests.
  _init();
  suiviReception::suivre(
      this,
      {QStringLiteral("anneescolaire"), QStringLiteral("horaires_classe"), QStringLiteral("jours_feries"),
       QStringLiteral("vacances_ecole"), QStringLiteral("presences_ecole"), QStringLiteral("apprenants")},
      [this] { return _chargerConfig(); });
}

void PresenceEcoleScreen::construireFiltres() {
  _panneauFiltres = new QWidget(this);
  _panneauFiltres->setObjectName(QStringLiteral("panneauFiltres"));
  auto* l = disposition::colonne(_panneauFiltres, {}, 6);
  // A layout of its own for the selector, so that nouveauSelecteur() can put in another one
  // without losing its place above the date.
  _placeSelecteur = new QVBoxLayout;
  l->addLayout(_placeSelecteur);
  nouveauSelecteur();

  auto* ligneDate = new QHBoxLayout;
  auto* libelle = presenceEcoleScreen::etiquette(QStringLiteral("Date"), _panneauFiltres);
  _champDate = new QPushButton(_panneauFiltres);
  _champDate->setObjectName(QStringLiteral("champDate"));
  libelle->setBuddy(_champDate);
  connect(_champDate, &QPushButton::clicked, this,
          [this] { lancerTache(_pickDate(), QStringLiteral("Date présence")); });
  ligneDate->addWidget(libelle);
  ligneDate->addWidget(_champDate, 1);
  l->addLayout(ligneDate);

  auto* ligneScan = new QHBoxLayout;
  ligneScan->addWidget(presenceEcoleScreen::etiquette(QStringLiteral("Scan :"), _panneauFiltres));
  _puceArrivee =
      bouton::simple(QStringLiteral("Arrivée"), _panneauFiltres, {}, QStringLiteral("sensArrivee"));
  _puceSortie = bouton::simple(QStringLiteral("Sortie"), _panneauFiltres, {}, QStringLiteral("sensSortie"));
  // The two chips are not in an exclusive group. A click on the checked one makes Qt uncheck it,
  // and the afficher() called by choisirSens() checks it again from _sens.
  for (QPushButton* p : {_puceArrivee, _puceSortie}) {
    p->setProperty("role", "puce");
    p->setCheckable(true);
    ligneScan->addWidget(p);
  }
  ligneScan->addStretch();
  connect(_puceArrivee, &QPushButton::clicked, this, [this] { choisirSens(QStringLiteral("arrivee")); });
  connect(_puceSortie, &QPushButton::clicked, this, [this] { choisirSens(QStringLiteral("sortie")); });
  l->addLayout(ligneScan);

  _interSms = new QCheckBox(QStringLiteral("Envoyer aussi un SMS au parent"), _panneauFiltres);
  _interSms->setObjectName(QStringLiteral("envoyerSms"));
  _interSms->setChecked(_sms);
  // Read when a parent is notified, so a change applies from the next notification on.
  connect(_interSms, &QCheckBox::toggled, this, [this](bool oui) { _sms = oui; });
  l->addWidget(_interSms);
  l->addWidget(presenceEcoleScreen::etiquette(QStringLiteral("Décoché : notification seule (gratuite)"),
                                              _panneauFiltres, nullptr, "petit"));
}

void PresenceEcoleScreen::nouveauSelecteur() {
  // Shown again, the panel starts with nothing selected; the class in force stays until another is chosen.
  if (_selecteur) _selecteur->deleteLater();
  _selecteur = new SectionOptionClasseSelector(true, {}, {}, {}, _panneauFiltres);
  // The connection belongs to the selector object, so it has to be made again for each new one.
  connect(_selecteur, &SectionOptionClasseSelector::selectionChangee, this,
          &PresenceEcoleScreen::choisirClasse);
  _placeSelecteur->addWidget(_selecteur);
}

// Draws the page at once with today's date and no class, then lets the calendar arrive in the
// background; the year card is redrawn when it does.
void PresenceEcoleScreen::_init() {
  _svc.charger();
  _date = _svc.maintenant().date();
  afficher();
  lancerTache(_chargerConfig(), QStringLiteral("Calendrier présence"));
}

// An exact comparison, case included. It decides whether a card gets its delete button and is made
// again when a deletion starts.
bool PresenceEcoleScreen::_isAdmin() const { return _svc.contexte().role == QLatin1String("Admin"); }

void PresenceEcoleScreen::message(const QString& texte, const QColor& couleur) {
  BarreMessage::montrer(this, texte, 4000, couleur);
}

// Reads the four lists one after the other and replaces _config only when all have arrived, so a
// failure halfway leaves the former calendar in place.
QCoro::Task<> PresenceEcoleScreen::_chargerConfig() {
  QPointer<PresenceEcoleScreen> self(this);
  EcoleDataService ecole;
  try {
    Rows horaires = co_await ecole.getHorairesClasse();
    Rows feries = co_await ecole.getJoursFeries();
    Rows vacances = co_await ecole.getVacancesEcole();
    Rows annees = co_await ecole.getAnnees();
    // The page may have been closed during the reads; from here on its members are used.
    if (!self) co_return;
    _config = PresenceConfig(std::move(horaires), std::move(feries), std::move(vacances), std::move(annees));
    afficherCarteAnnee();
  } catch (const std::exception& e) {
    // Without a calendar the year card stays hidden; nothing else depends on it here.
    qWarning().noquote() << QStringLiteral("Calendrier présence : ") + texteErreur(e);
  }
}

// A null class means that nothing is chosen, which is not the same as an empty text; the rest of
// the page makes the same test with isNull(). Otherwise the page is redrawn first, so the new
// class shows before its roster arrives.
void PresenceEcoleScreen::choisirClasse(const QString& section, const QString& option,
                                        const QString& classe) {
  _section = section;
  _option = option;
  _classe = classe;
  if (_classe.isNull()) {
    ++_demandeRoster;  // an answer still on its way belongs to the former class
    _roster.clear();
    afficher();
    return;
  }
  afficher();
  lancerTache(_loadRoster(), QStringLiteral("Présence"));
}

// The new date shows at once, while the former roster stays until the answer for this day comes
// in.
void PresenceEcoleScreen::setDateTravail(QDate d) {
  _date = d;
  afficher();
  lancerTache(_loadRoster(), QStringLiteral("Présence"));
}

QCoro::Task<> PresenceEcoleScreen::_pickDate() {
  QPointer<PresenceEcoleScreen> self(this);
  const auto choisie = co_await dialogueDate::choisir(this, QStringLiteral("Date"), _date, QDate(2020, 1, 1),
                                                      QDate(2100, 1, 1));
  // A cancelled choice gives no value and leaves the date and the roster as they are.
  if (self && choisie) setDateTravail(*choisie);
}

// Each call takes a number, and only the latest may change the roster. If class A is asked as
// request 4 and class B as request 5, a late answer to 4 is dropped, and so is its error message.
// The signal at the end is emitted for a dropped or failed answer too, as long as the page is
// alive.
QCoro::Task<> PresenceEcoleScreen::_loadRoster() {
  QPointer<PresenceEcoleScreen> self(this);
  const int demande = ++_demandeRoster;
  if (_classe.isNull()) {
    _roster.clear();
    afficher();
    co_return;
  }
  _chargement = true;
  afficher();
  try {
    Rows lignes = co_await _svc.roster(_classe, _section, _option, _date);
    if (!self) co_return;
    if (demande == _demandeRoster) _roster = std::move(lignes);
  } catch (const std::exception& e) {
    if (!self) co_return;
    if (demande == _demandeRoster)
      message(QStringLiteral("Erreur chargement présence : ") + texteErreur(e), theme::kRougeErreur);
  }
  // A dropped request must not hide the waiting bar while the newer one is still running.
  if (demande == _demandeRoster) _chargement = false;
  afficher();
  Q_EMIT rosterAffiche();
}

// The row is taken by value: the card that was clicked can be deleted by a refresh while the time
// is being chosen. A cancelled choice records nothing.
QCoro::Task<> PresenceEcoleScreen::_pointerArrivee(Row row) {
  QPointer<PresenceEcoleScreen> self(this);
  const auto heure = co_await dialoguesPresence::choisirHeure(this, _svc.maintenant().time());
  if (self && heure) co_await _pointerLigne(row, QStringLiteral("arrivee"), *heure);
}

// The sheet returns the time, the reason and the early-return mark together, and all three go into
// the same record.
QCoro::Task<> PresenceEcoleScreen::_pointerSortie(Row row) {
  QPointer<PresenceEcoleScreen> self(this);
  const auto s = co_await dialoguesPresence::feuilleSortie(
      this, presenceEcoleScreen::champ(row, "nom_complet"), _svc.maintenant().time());
  if (self && s) co_await _pointerLigne(row, QStringLiteral("sortie"), s->heure, s->motif, s->prematuree);
}

// Shared end of the two card buttons: records the arrival or the exit, tells the parent, then
// reads the roster again. The result says what was really done; "complet" means both times were
// already there, so only a warning is shown and no parent is told.
QCoro::Task<> PresenceEcoleScreen::_pointerLigne(Row row, QString sens, QString heure, QString motifSortie,
                                                 bool prematuree) {
  QPointer<PresenceEcoleScreen> self(this);
  QString classe = presenceEcoleScreen::champ(row, "classe");
  // The class on screen replaces a column that is absent, not one that is present but empty.
  if (!row.contains(QStringLiteral("classe"))) classe = _classe;
  const QString matricule = presenceEcoleScreen::champ(row, "matricule");
  try {
    const QString fait = co_await _svc._pointer(
        classe, matricule, presenceEcoleScreen::champ(row, "nom_complet"),
        presenceEcoleScreen::champ(row, "optiona"), presenceEcoleScreen::champ(row, "section"), sens,
        QStringLiteral("enseignant"), _date, heure, motifSortie, prematuree);
    if (!self) co_return;
    if (fait == QLatin1String("complet"))
      message(QStringLiteral("Déjà pointé (arrivée et sortie)."), theme::kOrangeAvertissement);
    else
      _notifierTuteur(fait, heure, matricule);
    // Also done after "complet", so that the card shows the times already stored.
    co_await _loadRoster();
  } catch (const std::exception& e) {
    if (self) message(QStringLiteral("Erreur : ") + texteErreur(e), theme::kRougeErreur);
  }
}

// Records an arrival for each pupil who has none, one request after the other, then reads the
// roster again. With 30 pupils of whom 12 have arrived, 18 requests are sent and the message says
// 18. Parents are not notified from here.
QCoro::Task<> PresenceEcoleScreen::_toutPresent() {
  QPointer<PresenceEcoleScreen> self(this);
  // The loop below works on this copy, since a reload during one of its waits can replace _roster.
  Rows sansArrivee;
  for (const Row& r : _roster)
    if (presenceEcoleScreen::champ(r, "heure_arrivee").isEmpty()) sansArrivee << r;
  if (sansArrivee.isEmpty()) {
    message(QStringLiteral("Toute la ") + TermesSecteur::classeMin() + QStringLiteral(" a déjà une arrivée."),
            theme::kOrangeAvertissement);
    co_return;
  }
  // Once redrawn, the button is disabled, which prevents a second run over the same pupils.
  _chargement = true;
  afficher();
  // Class and day are fixed before the first wait, so choosing others meanwhile does not split the
  // batch between two days or classes.
  const QString classeEcran = _classe;
  const QDate jour = _date;
  try {
    for (const Row& r : sansArrivee) {
      QString classe = presenceEcoleScreen::champ(r, "classe");
      if (!r.contains(QStringLiteral("classe"))) classe = classeEcran;
      co_await _svc._pointer(
          classe, presenceEcoleScreen::champ(r, "matricule"), presenceEcoleScreen::champ(r, "nom_complet"),
          presenceEcoleScreen::champ(r, "optiona"), presenceEcoleScreen::champ(r, "section"),
          QStringLiteral("arrivee"), QStringLiteral("enseignant"), jour);
      if (!self) co_return;
    }
    co_await _loadRoster();
    if (!self) co_return;
    message(
        presenceEcoleScreen::chiffre(int(sansArrivee.size())) + QStringLiteral(" arrivée(s) enregistrée(s)."),
        theme::kVertSucces);
  } catch (const std::exception& e) {
    if (!self) co_return;
    message(QStringLiteral("Erreur : ") + texteErreur(e), theme::kRougeErreur);
  }
  // Also reached after an error, so the bar disappears and the button can be used again.
  _chargement = false;
  afficher();
}

// Checks the role, then the matricule, then asks for confirmation. The service finds the record by
// matricule and day alone, which is why an empty matricule stops here.
QCoro::Task<> PresenceEcoleScreen::_deletePresenceEcole(Row row) {
  QPointer<PresenceEcoleScreen> self(this);
  if (!_isAdmin()) {
    message(QStringLiteral("Seul un administrateur peut supprimer une présence."),
            theme::kOrangeAvertissement);
    co_return;
  }
  const QString matricule = presenceEcoleScreen::champ(row, "matricule");
  if (matricule.isEmpty()) {
    message(QStringLiteral("Suppression impossible (matricule manquant)."), theme::kRougeErreur);
    co_return;
  }
  // Kept before the question, so the day deleted is the one named in it even if the working date
  // changes meanwhile.
  const QDate jour = _date;
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("supprimerPresence"), QStringLiteral("Supprimer la présence"),
      QStringLiteral("Supprimer la présence de « ") + presenceEcoleScreen::champ(row, "nom_complet") +
          QStringLiteral(" » du ") + jour.toString(formatsDate::kJour) + QStringLiteral(" ?"),
      QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  try {
    co_await _svc._deletePresenceEcole(matricule, jour);
    if (!self) co_return;
    message(QStringLiteral("Présence supprimée."), theme::kVertSucces);
    co_await _loadRoster();
  } catch (const std::exception& e) {
    if (self) message(QStringLiteral("Erreur suppression : ") + texteErreur(e), theme::kRougeErreur);
  }
}

// Opens the scanner page, waits for its answer, finds the pupil by the code and records the
// direction chosen in the filters. No class needs to be selected, since the class comes from the
// pupil found.
QCoro::Task<> PresenceEcoleScreen::_scan() {
  QPointer<PresenceEcoleScreen> self(this);
  const QVariant lu =
      co_await attentePage::pousserEtAttendreReponse(Navigateur::de(this), QStringLiteral("ScannerScreen"));
  if (!self) co_return;
  const QString code = lu.toString().trimmed();
  // An empty answer, such as a return without a scan, ends quietly.
  if (code.isEmpty()) co_return;
  const std::optional<Row> eleve = co_await _svc.apprenantParCode(code);
  if (!self) co_return;
  if (!eleve) {
    message(TermesSecteur::etudiant() + QStringLiteral(" introuvable pour ce QR."),
            theme::kOrangeAvertissement);
    co_return;
  }
  const QString nom = PresenceEcoleService::nomAffiche(*eleve);
  const QString classe = presenceEcoleScreen::champ(*eleve, "classe");
  try {
    // The scanned code itself serves as the matricule, here and in the notification.
    const QString fait = co_await _svc._pointer(
        classe, code, nom, presenceEcoleScreen::champ(*eleve, "optiona"),
        presenceEcoleScreen::champ(*eleve, "section"), _sens, QStringLiteral("scan"), _date);
    if (!self) co_return;
    // No time was passed to the service, so the one shown and sent to the parent is read from its
    // clock after the record is made.
    const QString heure = _svc.maintenant().toString(formatsDate::kHeure);
    _showScanResult(nom, classe, fait, heure);
    _notifierTuteur(fait, heure, code);
    // The list is read again only if the pupil belongs to the class on screen; another class would
    // show no change.
    if (!_classe.isNull() && _classe == classe) co_await _loadRoster();
  } catch (const std::exception& e) {
    if (self) message(QStringLiteral("Erreur de pointage : ") + texteErreur(e), theme::kRougeErreur);
  }
}

// The function handed to the dialog starts a new scan, so a queue of pupils can be handled without
// coming back to the page's button. It holds a guarded pointer because it may be called after the
// page is gone.
void PresenceEcoleScreen::_showScanResult(const QString& nom, const QString& classe, const QString& fait,
                                          const QString& heure) {
  QPointer<PresenceEcoleScreen> self(this);
  dialoguesPresence::resultatScan(this, nom, classe, fait, PresenceEcoleService::_faitLabel(fait, heure),
                                  [self] {
                                    if (self) lancerTache(self->_scan(), QStringLiteral("Scan présence"));
                                  });
}

// Starts the notification without waiting for it, so a slow one delays neither the scan result nor
// the roster. The texts are moved into the coroutine, which still needs them after the caller has
// ended.
void PresenceEcoleScreen::_notifierTuteur(QString fait, QString heure, QString matricule) {
  lancerTache(notifier(std::move(fait), std::move(heure), std::move(matricule)),
              QStringLiteral("Notification parent"));
}

QCoro::Task<> PresenceEcoleScreen::notifier(QString fait, QString heure, QString matricule) {
  QPointer<PresenceEcoleScreen> self(this);
  const std::optional<QJsonObject> notif =
      co_await _svc.notifierPresence(fait, heure, matricule, _date, _sms);
  if (!self) co_return;
  // Without an answer no message is shown, yet the signal below is still emitted. Green or orange
  // follows the second value of the pair.
  if (notif) {
    const std::pair<QString, bool> avis = PresenceEcoleService::texteNotification(*notif);
    message(avis.first, avis.second ? theme::kVertSucces : theme::kOrangeAvertissement);
  }
  Q_EMIT notificationTraitee();
}

// A new selector is made only when the panel goes from hidden to shown; asking for it while it is
// open keeps the current selection.
void PresenceEcoleScreen::montrerFiltres(bool oui) {
  if (oui && !_panneau) nouveauSelecteur();
  _panneau = oui;
  afficher();
}

// Concerns the scan alone: the buttons of a roster card each carry their own direction.
void PresenceEcoleScreen::choisirSens(const QString& sens) {
  _sens = sens;
  afficher();
}

// Brings the whole page in line with the members, so callers change the members first and call
// this last. It rebuilds the year card and each roster card, so widgets inside them must not be
// kept from one call to the next.
void PresenceEcoleScreen::afficher() {
  _boutonFiltres->setToolTip(_panneau ? QStringLiteral("Masquer les filtres")
                                      : QStringLiteral("Afficher les filtres"));
  _boutonFiltres->setText(_panneau ? QStringLiteral("⏶") : QStringLiteral("⏷"));
  _panneauFiltres->setVisible(_panneau);
  _ligneMasquee->setVisible(!_panneau);
  _ligneMasquee->setText(_classe.isNull()
                             ? QStringLiteral("Filtres masqués — appuyez pour afficher")
                             : TermesSecteur::classe() + QLatin1Char(' ') + _classe +
                                   QStringLiteral("  •  ") + _date.toString(formatsDate::kJourStocke));
  _champDate->setText(QStringLiteral("📅  ") + _date.toString(formatsDate::kJourStocke));
  _puceArrivee->setChecked(_sens == QLatin1String("arrivee"));
  _puceSortie->setChecked(_sens == QLatin1String("sortie"));
  _scanner->setText(
      QStringLiteral("⌗  Scanner (") +
      (_sens == QLatin1String("sortie") ? QStringLiteral("Sortie") : QStringLiteral("Arrivée")) +
      QLatin1Char(')'));
  _barre->setVisible(_chargement);
  // Blocked during any load, because "Tout présent" works from the roster in memory, which may be
  // about to change.
  _boutonToutPresent->setEnabled(!_chargement);
  afficherCarteAnnee();
  afficherRoster();
}

void PresenceEcoleScreen::afficherCarteAnnee() {
  // Rebuilt whole at each refresh: its figures and nested rows go with their widgets.
  qDeleteAll(_carteAnnee->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
  // Deleting a layout leaves its widgets alone, hence the separate deletion above. It has to go
  // before the next line, since Qt refuses a second layout on a widget that already has one.
  delete _carteAnnee->layout();
  auto* l = new QVBoxLayout(_carteAnnee);
  const QString classe = _classe.isNull() ? QString() : _classe;
  const auto c =
      PresenceEcoleService::carteAnnee(_config, _svc.contexte().annee, classe, _svc.maintenant().date());
  // Folding the filters hides the card as well, even when its figures are known.
  _carteAnnee->setVisible(_panneau && c.has_value());
  if (!c) return;
  l->setContentsMargins(14, 10, 14, 10);
  l->setSpacing(6);
  auto* tete = new QHBoxLayout;
  QString titre = QStringLiteral("Année ") + _svc.contexte().annee;
  if (!classe.isEmpty()) titre += QStringLiteral(" • ") + TermesSecteur::classe() + QLatin1Char(' ') + classe;
  tete->addWidget(presenceEcoleScreen::etiquette(titre, _carteAnnee, "titreCarteAnnee", "sous-titre"), 1);
  auto* pct = presenceEcoleScreen::etiquette(QString::number(c->pourcent) + QLatin1Char('%'), _carteAnnee,
                                             "pourcentAnnee", "titre");
  tete->addWidget(pct);
  l->addLayout(tete);
  auto* chiffres = new QHBoxLayout;
  // Adds one column to the row of figures: the number, larger and bold, above its caption. With a
  // base font of 10 points, the number is drawn at 13.
  const auto figure = [&](int n, const QString& legende, const char* nom, const char* role) {
    auto* bloc = new QVBoxLayout;
    auto* v = presenceEcoleScreen::etiquette(QString::number(n), _carteAnnee, nom, role);
    QFont f = v->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    v->setFont(f);
    v->setAlignment(Qt::AlignCenter);
    auto* t = presenceEcoleScreen::etiquette(legende, _carteAnnee, nullptr, "petit");
    t->setAlignment(Qt::AlignCenter);
    bloc->addWidget(v);
    bloc->addWidget(t);
    chiffres->addLayout(bloc, 1);
  };
  figure(c->total, QStringLiteral("Jours au total"), "joursTotal", nullptr);
  figure(c->parcourus, QStringLiteral("Parcourus"), "joursParcourus", nullptr);
  // The colour turns from warning to success once no school day remains.
  figure(c->restants, QStringLiteral("Restants"), "joursRestants", c->restants > 0 ? "attention" : "succes");
  l->addLayout(chiffres);
  auto* progression = new QProgressBar(_carteAnnee);
  progression->setObjectName(QStringLiteral("progressionAnnee"));
  // A thousand steps let the bar move by tenths of a percent: a ratio of 0.5 gives 500.
  progression->setRange(0, 1000);
  progression->setValue(int(c->ratio * 1000));
  progression->setTextVisible(false);
  progression->setFixedHeight(8);
  l->addWidget(progression);
  l->addWidget(presenceEcoleScreen::etiquette(c->ligne, _carteAnnee, "resteAnnee", "discret"));
}

void PresenceEcoleScreen::afficherRoster() {
  // Empties the list down to its final stretch. takeAt() hands the item over without deleting it
  // or its widget, so both are deleted here.
  while (_liste->count() > 1) {
    QLayoutItem* item = _liste->takeAt(0);
    delete item->widget();
    delete item;
  }
  const bool classe = !_classe.isNull();
  // A pupil counts as present once an arrival time is recorded, even after leaving: 12 arrivals
  // among 30 rows read "12/30 présents".
  int presents = 0;
  for (const Row& r : _roster)
    if (!presenceEcoleScreen::champ(r, "heure_arrivee").isEmpty()) ++presents;
  _ligneCompte->setVisible(classe && !_roster.isEmpty());
  _texteCompte->setText(QString::number(presents) + QLatin1Char('/') + QString::number(_roster.size()) +
                        QStringLiteral(" présents"));
  const bool liste = classe && !_roster.isEmpty();
  _defile->setVisible(liste);
  _vide->setVisible(!liste);
  // Two reasons for having no list: no class chosen, which invites a choice or a scan, or an empty
  // roster. For the latter the text stays blank during loading, so that "Aucun" is not shown
  // before the answer.
  if (!classe)
    _vide->setText(QStringLiteral("Choisissez une ") + TermesSecteur::classeMin() +
                   QStringLiteral(" ou scannez un QR."));
  else
    _vide->setText(_chargement ? QString()
                               : QStringLiteral("Aucun ") + TermesSecteur::etudiantMin() + QLatin1Char('.'));
  if (!liste) return;
  // Inserting at i keeps the order of the roster and leaves the stretch behind the last card.
  for (int i = 0; i < _roster.size(); ++i) _liste->insertWidget(i, _rosterCard(_roster.at(i)));
}

// Draws one pupil from the row alone; the two times decide the badge and the buttons. With no
// arrival only "Arrivée" is enabled, with an arrival only "Sortie", and with both neither, so an
// exit cannot be entered here before an arrival.
QWidget* PresenceEcoleScreen::_rosterCard(const Row& row) {
  auto* carte = carte::cadre(nullptr, QStringLiteral("cartePresence"));
  // Stored on the widget so that a card can be matched to its pupil from outside.
  carte->setProperty("matricule", presenceEcoleScreen::champ(row, "matricule"));
  auto* h = disposition::ligne(carte, {12, 8, 12, 8}, 10);
  const QString arrivee = presenceEcoleScreen::champ(row, "heure_arrivee");
  const QString sortie = presenceEcoleScreen::champ(row, "heure_sortie");
  auto* badge = presenceEcoleScreen::etiquette(arrivee.isEmpty() ? QStringLiteral("👤") : QStringLiteral("✓"),
                                               carte, "badgePresence");
  badge->setFixedSize(38, 38);
  badge->setAlignment(Qt::AlignCenter);
  // A radius of 19 on a square of 38 pixels makes a circle, green once the pupil has arrived and
  // grey before.
  badge->setStyleSheet(
      QStringLiteral("QLabel { background: %1; color: white; border-radius: 19px; font-size: 17px; "
                     "font-weight: bold; }")
          .arg(arrivee.isEmpty() ? QStringLiteral("#757575") : theme::kVertSucces.name()));
  h->addWidget(badge);
  auto* textes = disposition::colonne(2);
  auto* nom =
      presenceEcoleScreen::etiquette(presenceEcoleScreen::champ(row, "nom_complet"), carte, "nomPresence");
  police::gras(nom);
  textes->addWidget(nom);
  QString details = QStringLiteral("Mat. ") + presenceEcoleScreen::champ(row, "matricule");
  if (!arrivee.isEmpty()) details += QStringLiteral("  •  Arr. ") + arrivee;
  if (!sortie.isEmpty()) details += QStringLiteral("  •  Sortie ") + sortie;
  textes->addWidget(presenceEcoleScreen::etiquette(details, carte, "detailsPresence", "discret"));
  if (presenceEcoleScreen::ancien(row))
    textes->addWidget(presenceEcoleScreen::etiquette(
        QStringLiteral("Historique — ne figure plus dans cette ") + TermesSecteur::classeMin(), carte,
        "historiquePresence", "petit"));
  if (presenceEcoleScreen::champ(row, "sortie_prematuree") == QLatin1String("oui")) {
    const QString motif = presenceEcoleScreen::champ(row, "motif_sortie");
    QString t = QStringLiteral("⚠ Retour prématuré");
    // A reason stored as "no" is treated like an empty one and is not shown.
    if (!motif.isEmpty() && motif != QLatin1String("no")) t += QStringLiteral(" — ") + motif;
    auto* p = presenceEcoleScreen::etiquette(t, carte, "prematurePresence", "attention");
    p->setWordWrap(true);
    textes->addWidget(p);
  }
  h->addLayout(textes, 1);

  auto* bArrivee = presenceEcoleScreen::boutonCarte(QStringLiteral("⇥ Arrivée"),
                                                    QStringLiteral("Arrivée (heure au choix)"),
                                                    "pointerArrivee", nullptr, carte);
  bArrivee->setEnabled(arrivee.isEmpty());
  // The row is copied into the function, since _roster may be replaced while the card is still on
  // screen.
  connect(bArrivee, &QPushButton::clicked, this,
          [this, row] { lancerTache(_pointerArrivee(row), QStringLiteral("Arrivée")); });
  h->addWidget(bArrivee);
  auto* bSortie = presenceEcoleScreen::boutonCarte(QStringLiteral("⇤ Sortie"),
                                                   QStringLiteral("Sortie (heure + retour prématuré)"),
                                                   "pointerSortie", nullptr, carte);
  bSortie->setEnabled(!arrivee.isEmpty() && sortie.isEmpty());
  connect(bSortie, &QPushButton::clicked, this,
          [this, row] { lancerTache(_pointerSortie(row), QStringLiteral("Sortie")); });
  h->addWidget(bSortie);
  // Offered to administrators only, and only when a time is recorded, as there is nothing to
  // delete otherwise.
  if (_isAdmin() && (!arrivee.isEmpty() || !sortie.isEmpty())) {
    auto* bSupprimer =
        presenceEcoleScreen::boutonCarte(QStringLiteral("🗑"), QStringLiteral("Supprimer la présence"),
                                         "supprimerPresence", "danger", carte);
    connect(bSupprimer, &QPushButton::clicked, this,
            [this, row] { lancerTache(_deletePresenceEcole(row), QStringLiteral("Suppression présence")); });
    h->addWidget(bSupprimer);
  }
  return carte;
}

// Keeps the scan button 20 pixels from the right and bottom edges. In a page of 400 by 700, a
// button of 180 by 48 is placed at x = 200 and y = 632.
void PresenceEcoleScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const QSize s = _scanner->sizeHint().expandedTo(QSize(180, 48));
  _scanner->setGeometry(width() - s.width() - 20, height() - s.height() - 20, s.width(), s.height());
  // Keeps the button above the list, which covers the same area.
  _scanner->raise();
}
