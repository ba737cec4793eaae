/*
 * Lets the user choose a class, a school year and a day or period, then makes the matching
 * attendance PDF. The constructor reads the preferences into _ctx, builds the form and starts
 * _init, which loads the years, the calendar and the class names. The generate button runs one of
 * two coroutines, which check the choice, raise the veil and fetch rows from the server or the
 * local database according to _online. Both end in produire, which builds the PDF or shows a
 * message and then lowers the veil. Mode, dates and year live in members, and afficher redraws the
 * form from them.
 */
#include "secteurs/ecole/rapport_presence_ecole_screen.h"
#include "secteurs/ecole/page_ecole.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "core/annee_scolaire.h"
#include "core/entete_entreprise.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "impression/rapport_genere.h"
#include "secteurs/ecole/section_option_classe_selector.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/theme.h"

namespace rapportPresenceEcoleScreen {
namespace {
QString jour(QDate d) { return d.toString(formatsDate::kJourStocke); }

// Kept out of the coroutines: GCC 12 destroys a conditional's temporaries twice in them.
QString titreDate(int lequel) {
  // The numbering is shared with _pickDate: 0 is the day, 1 the start of the period and 2 its end.
  if (lequel == 0) return QStringLiteral("Date");
  return lequel == 1 ? QStringLiteral("Date de début") : QStringLiteral("Date de fin");
}

// The button is created without text; afficher writes the chosen date on it.
QPushButton* champDate(const char* nom, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(nom));
  b->setProperty("role", "secondaire");
  b->setMinimumHeight(36);
  return b;
}

// A label above its field, as a column of the form.
QWidget* colonne(const QString& libelle, QWidget* champ, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* l = disposition::colonne(w, {}, 4);
  auto* e = libelle::simple(libelle, w, "petit");
  e->setBuddy(champ);
  l->addWidget(e);
  l->addWidget(champ);
  return w;
}
}  // namespace
}  // namespace rapportPresenceEcoleScreen

RapportPresenceEcoleScreen::RapportPresenceEcoleScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RapportPresenceEcoleScreen"));
  const PreferencesStore& p = PreferencesStore::instance();
  // The sector must be set before any of its words are read, such as classeMin below for _ctx and
  // anneeScolaire for the year label.
  TermesSecteur::setSecteur(p.texte(QStringLiteral("secteur")));
  _idm = p.texte(QStringLiteral("idm"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  _online = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  const EnteteEntreprise firme = EnteteEntreprise::lire();
  _ctx.entreprise = firme.entreprise;
  _ctx.adresse = firme.adresse;
  _ctx.telephone = firme.telephone;
  _ctx.succursale = rapportPresence::_sucLabel(firme.succursale, _idSuc);
  _ctx.heureDebut = p.texte(QStringLiteral("ecole_heure_debut"), QStringLiteral("08:00"));
  _ctx.heureFin = p.texte(QStringLiteral("ecole_heure_fin"), QStringLiteral("16:00"));
  _ctx.samediOuvre = p.texte(QStringLiteral("ecole_samedi_ouvre")) == QLatin1String("oui");
  // The current school year is the default; the drop-down can replace it through setAnnee, and
  // later requests use the new value.
  _ctx.annee = anneeScolaire::courante();
  _ctx.classeMin = TermesSecteur::classeMin();
  _svc.charger();
  _svc.setDelaiMs(EcoleDataService::kDelaiMs);
  _jour = horloge::maintenant().date();
  _fin = _jour;
  // The default period ends today and starts 30 days earlier, so it covers 31 days with both ends:
  // on 31 March it starts on 1 March.
  _debut = _jour.addDays(-30);

  QVBoxLayout* lc = pageEcole::defilante(
      this, barreTitre(this, QStringLiteral("Rapports de présence"), nullptr, QSize(40, 40)),
      QStringLiteral("defilementRapports"), 12);
  QWidget* corps = lc->parentWidget();

  auto* segments = disposition::ligne(0);
  _modeJour = bouton::simple(QStringLiteral("Par jour"), corps, {}, QStringLiteral("modeParJour"));
  _modeAnalyse = bouton::simple(QStringLiteral("Analyse période"), corps, {}, QStringLiteral("modeAnalyse"));
  for (QPushButton* b : {_modeJour, _modeAnalyse}) {
    b->setProperty("role", "puce");
    b->setCheckable(true);
    b->setMinimumHeight(36);
    segments->addWidget(b, 1);
  }
  // A click toggles a checkable button by itself. setMode runs afficher, which sets both checks
  // again from _mode, so clicking the active mode twice doesn't leave it unchecked.
  connect(_modeJour, &QPushButton::clicked, this, [this] { setMode(0); });
  connect(_modeAnalyse, &QPushButton::clicked, this, [this] { setMode(1); });
  lc->addLayout(segments);

  _selecteur = new SectionOptionClasseSelector(false, {}, {}, {}, corps);
  connect(_selecteur, &SectionOptionClasseSelector::selectionChangee, this,
          [this](const QString&, const QString&, const QString& classe) { choisirClasse(classe); });
  lc->addWidget(_selecteur);

  _comboAnnee = new QComboBox(corps);
  _comboAnnee->setObjectName(QStringLiteral("anneeRapport"));
  _comboAnnee->setFocusPolicy(Qt::StrongFocus);
  // `activated` is sent only for a choice made by the user, so the setCurrentIndex call in
  // afficher doesn't come back into setAnnee.
  connect(_comboAnnee, &QComboBox::activated, this, [this](int i) { setAnnee(_comboAnnee->itemText(i)); });
  _ligneAnnee = rapportPresenceEcoleScreen::colonne(
      TermesSecteur::anneeScolaire() + QStringLiteral(" du rapport"), _comboAnnee, corps);
  _libelleAnnee = _ligneAnnee->findChild<QLabel*>();
  lc->addWidget(_ligneAnnee);

  _champJour = rapportPresenceEcoleScreen::champDate("champDate", corps);
  _ligneJour = rapportPresenceEcoleScreen::colonne(QStringLiteral("Date"), _champJour, corps);
  lc->addWidget(_ligneJour);
  _lignePeriode = new QWidget(corps);
  auto* lp = disposition::ligne(_lignePeriode, {}, 10);
  _champDebut = rapportPresenceEcoleScreen::champDate("champDebut", _lignePeriode);
  _champFin = rapportPresenceEcoleScreen::champDate("champFin", _lignePeriode);
  lp->addWidget(
      rapportPresenceEcoleScreen::colonne(QStringLiteral("Date de début"), _champDebut, _lignePeriode), 1);
  lp->addWidget(rapportPresenceEcoleScreen::colonne(QStringLiteral("Date de fin"), _champFin, _lignePeriode),
                1);
  lc->addWidget(_lignePeriode);
  connect(_champJour, &QPushButton::clicked, this,
          [this] { lancerTache(_pickDate(0), QStringLiteral("Date")); });
  connect(_champDebut, &QPushButton::clicked, this,
          [this] { lancerTache(_pickDate(1), QStringLiteral("Date")); });
  connect(_champFin, &QPushButton::clicked, this,
          [this] { lancerTache(_pickDate(2), QStringLiteral("Date")); });

  _generer = new QPushButton(corps);
  _generer->setObjectName(QStringLiteral("genererRapport"));
  _generer->setProperty("role", "primaire");
  _generer->setMinimumHeight(44);
  // The mode is read at the moment of the click, so the one button serves both reports.
  connect(_generer, &QPushButton::clicked, this, [this] {
    lancerTache(_mode == 0 ? _genererParJour() : _genererAnalyse(), QStringLiteral("Rapport de présence"));
  });
  lc->addWidget(_generer);
  lc->addStretch(1);

  // Covers the screen while a report is made.
  _voile = pageEcole::voile(this, QStringLiteral("voileRapport"), 70, QStringLiteral("progressionRapport"));

  clavier::actionPrincipale(this, _generer);
  clavier::retour(this);
  clavier::premierFocus(this, _modeJour);
  // The form is drawn once with the preferences alone. The year row stays hidden until _init has
  // found names for it.
  afficher();
  lancerTache(_init(), QStringLiteral("Rapports de présence"));
}

void RapportPresenceEcoleScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The veil lies over the page and is in no layout here, so it has to follow the size of the
  // screen by hand.
  _voile->setGeometry(rect());
}

void RapportPresenceEcoleScreen::afficher() {
  _modeJour->setChecked(_mode == 0);
  _modeAnalyse->setChecked(_mode == 1);
  _ligneJour->setVisible(_mode == 0);
  _lignePeriode->setVisible(_mode == 1);
  _champJour->setText(QStringLiteral("📅  ") + rapportPresenceEcoleScreen::jour(_jour));
  _champDebut->setText(QStringLiteral("📅  ") + rapportPresenceEcoleScreen::jour(_debut));
  _champFin->setText(QStringLiteral("📅  ") + rapportPresenceEcoleScreen::jour(_fin));
  _generer->setText(_mode == 0 ? QStringLiteral("🗎  Générer le rapport du jour")
                               : QStringLiteral("🗎  Générer le rapport d'analyse"));
  _generer->setEnabled(!_busy);
  _ligneAnnee->setVisible(!_nomsAnnees.isEmpty());
  // The list is refilled only when its length differs from _nomsAnnees, which happens once _init
  // has stored the names. Other redraws leave the items alone.
  if (_comboAnnee->count() != _nomsAnnees.size()) {
    _comboAnnee->clear();
    _comboAnnee->addItems(_nomsAnnees);
  }
  // indexOf gives -1 for a year that isn't in the list, and the drop-down then shows no selection.
  _comboAnnee->setCurrentIndex(int(_nomsAnnees.indexOf(_ctx.annee)));
  _voile->setVisible(_busy);
  // Raising puts the veil above the form, so clicks don't reach the fields while a report is being
  // made.
  if (_busy) _voile->raise();
}

void RapportPresenceEcoleScreen::occuper(bool oui) {
  _busy = oui;
  afficher();
}

void RapportPresenceEcoleScreen::message(const QString& texte, bool erreur) {
  BarreMessage::montrer(this, texte, 4000, erreur ? theme::kRougeErreur : theme::kOrangeAvertissement);
}

void RapportPresenceEcoleScreen::setMode(int mode) {
  // Any value other than 1 selects the day report, so _mode is always 0 or 1.
  _mode = mode == 1 ? 1 : 0;
  afficher();
}

// The order of the two period dates isn't checked here; _genererAnalyse refuses an end before the
// start.
void RapportPresenceEcoleScreen::setDates(QDate jour, QDate debut, QDate fin) {
  _jour = jour;
  _debut = debut;
  _fin = fin;
  afficher();
}

void RapportPresenceEcoleScreen::setAnnee(const QString& annee) {
  _ctx.annee = annee;
  afficher();
}

void RapportPresenceEcoleScreen::choisirClasse(const QString& code) {
  // A null code means that no class is chosen. The name starts as the code itself and is replaced
  // when _classes holds a match, so a choice made before the classes arrive still has a title to
  // print.
  _classe = code;
  _nomClasse = code.isNull() ? QString() : code;
  for (const Row& r : _classes)
    if (!code.isNull() && r.value(QStringLiteral("code")).toString() == code) {
      _nomClasse = r.value(QStringLiteral("nom")).toString();
      break;
    }
}

QCoro::Task<> RapportPresenceEcoleScreen::_init() {
  QPointer<RapportPresenceEcoleScreen> self(this);
  _ecole.refresh();
  Rows annees;
  try {
    annees = co_await _ecole.getAnnees();
    if (!self) co_return;
    QStringList noms;
    for (const Row& r : annees) {
      const QString n = r.value(QStringLiteral("nom")).toString();
      if (!n.isEmpty() && !noms.contains(n)) noms << n;
    }
    std::sort(noms.begin(), noms.end());
    // The year in use is added after the sort, so if the server or database doesn't list it, it
    // stands last but can still be selected.
    if (!_ctx.annee.isEmpty() && !noms.contains(_ctx.annee)) noms << _ctx.annee;
    _nomsAnnees = noms;
  } catch (const std::exception&) {
    annees.clear();  // no drop-down; the calendar gets no year rows
  }
  if (!self) co_return;
  try {
    Rows horaires = co_await _ecole.getHorairesClasse();
    Rows feries = co_await _ecole.getJoursFeries();
    Rows vacances = co_await _ecole.getVacancesEcole();
    if (!self) co_return;
    // The calendar is replaced only when all three lists have arrived. If one fails, _config stays
    // as it was rather than mixing loaded and missing parts.
    _config = PresenceConfig(std::move(horaires), std::move(feries), std::move(vacances), annees);
  } catch (const std::exception&) {
    // The empty calendar stays: weekdays only.
  }
  if (!self) co_return;
  afficher();
  co_await _loadClasses();
  if (self) {
    // Set only after the class names have been tried, whether or not they loaded. The signal is
    // the same one that produire sends after each report, so a listener also receives it once for
    // the start-up.
    _initialise = true;
    Q_EMIT rapportTermine();
  }
}

QCoro::Task<> RapportPresenceEcoleScreen::_loadClasses() {
  QPointer<RapportPresenceEcoleScreen> self(this);
  try {
    Rows classes = co_await _ecole.getClasses();
    if (!self) co_return;
    _classes = std::move(classes);
    // A class chosen before this list arrived was named by its code; choosing it again picks up
    // the real name.
    if (!_classe.isNull()) choisirClasse(_classe);
    afficher();
  } catch (const std::exception&) {
    // Class names then read as their codes.
  }
}

QCoro::Task<> RapportPresenceEcoleScreen::_pickDate(int lequel) {
  QPointer<RapportPresenceEcoleScreen> self(this);
  // This points at a member of the screen, so it may be written only after the test on `self`
  // below: the screen can be destroyed while the dialogue is open. Without a returned date the old
  // one stays.
  QDate* cible = lequel == 0 ? &_jour : lequel == 1 ? &_debut : &_fin;
  const QString titre = rapportPresenceEcoleScreen::titreDate(lequel);
  const auto d = co_await dialogueDate::choisir(this, titre, *cible, QDate(2020, 1, 1), QDate(2100, 1, 1));
  if (!self || !d) co_return;
  *cible = *d;
  afficher();
}

// The arguments are taken by value because a coroutine can outlive the caller's variables while it
// waits.
QCoro::Task<Rows> RapportPresenceEcoleScreen::lignesJour(QString classe, QDate jour) {
  if (_online) {
    // The server request names the branch as well as the class. The local query has no such filter
    // and reads by firm and class.
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_presences_classe")},
                            {QStringLiteral("idm"), _idm},
                            {QStringLiteral("id_suc"), _idSuc},
                            {QStringLiteral("classe"), classe},
                            {QStringLiteral("date_presence"), rapportPresenceEcoleScreen::jour(jour)},
                            {QStringLiteral("annee_scolaire"), _ctx.annee}};
    const QJsonObject o = co_await _svc._post(std::move(champs));
    co_return PresenceEcoleService::_rows(o.value(QStringLiteral("data")));
  }
  co_return rapportPresence::lignesJourOffline(_idm, classe, jour, _ctx.annee);
}

QCoro::Task<Rows> RapportPresenceEcoleScreen::lignesAnalyse(QString classe, QDate de, QDate a) {
  if (_online) {
    // The official hours are sent along with the period; the local route takes the same two from
    // _ctx to compute its sums.
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_analyse")},
                            {QStringLiteral("idm"), _idm},
                            {QStringLiteral("id_suc"), _idSuc},
                            {QStringLiteral("classe"), classe},
                            {QStringLiteral("date_debut"), rapportPresenceEcoleScreen::jour(de)},
                            {QStringLiteral("date_fin"), rapportPresenceEcoleScreen::jour(a)},
                            {QStringLiteral("heure_debut"), _ctx.heureDebut},
                            {QStringLiteral("heure_fin"), _ctx.heureFin},
                            {QStringLiteral("annee_scolaire"), _ctx.annee}};
    const QJsonObject o = co_await _svc._post(std::move(champs));
    co_return PresenceEcoleService::_rows(o.value(QStringLiteral("data")));
  }
  co_return rapportPresence::_analyseOffline(_idm, classe, de, a, _ctx);
}

QCoro::Task<> RapportPresenceEcoleScreen::_genererParJour() {
  QPointer<RapportPresenceEcoleScreen> self(this);
  if (_classe.isEmpty()) {
    message(QStringLiteral("Choisissez une ") + TermesSecteur::classeMin() + QStringLiteral("."), false);
    co_return;
  }
  occuper(true);
  // Class, name and day are copied before the wait, so the title and the rows speak of the same
  // choice even if a member changes meanwhile.
  const QString classe = _classe, nom = _nomClasse;
  const QDate jour = _jour;
  Rows lignes;
  QString erreur;
  // The lambda holds references to locals of this coroutine, and `lignes` is still empty here. It
  // must therefore be called after the rows have arrived and before the coroutine ends, which is
  // what produire does; storing it for later would leave dangling references.
  const std::function<QByteArray()> pdf = [&] {
    return rapportPresence::pdfJour(_ctx, nom, jour, rapportPresence::tableauJour(lignes, _ctx), &_pages);
  };
  try {
    lignes = co_await lignesJour(classe, jour);
  } catch (const std::exception& e) {
    // The failure is kept as text instead of being shown here, so produire handles each outcome in
    // one place. A null text means that the fetch succeeded.
    erreur = texteErreur(e);
  }
  if (!self) co_return;
  produire(lignes, erreur, pdf, QStringLiteral("presence_classe"));
}

QCoro::Task<> RapportPresenceEcoleScreen::_genererAnalyse() {
  QPointer<RapportPresenceEcoleScreen> self(this);
  if (_classe.isEmpty()) {
    message(QStringLiteral("Choisissez une ") + TermesSecteur::classeMin() + QStringLiteral("."), false);
    co_return;
  }
  // Equal dates pass and give a period of one day. The check comes before occuper, so a refusal
  // never raises the veil.
  if (_fin < _debut) {
    message(QStringLiteral("La date de fin précède la date de début."), false);
    co_return;
  }
  occuper(true);
  const QString classe = _classe, nom = _nomClasse;
  const QDate de = _debut, a = _fin;
  Rows lignes;
  QString erreur;
  const std::function<QByteArray()> pdf = [&] {
    // The working days are counted when the PDF is built, from the copied dates and the calendar
    // held at that moment. An empty list of rows skips this work altogether.
    const int j = rapportPresence::_joursOuvres(_config, classe, de, a, _ctx);
    return rapportPresence::pdfAnalyse(_ctx, nom, de, a, rapportPresence::tableauAnalyse(lignes, j), &_pages);
  };
  try {
    lignes = co_await lignesAnalyse(classe, de, a);
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  if (!self) co_return;
  produire(lignes, erreur, pdf, QStringLiteral("analyse_presence"));
}

void RapportPresenceEcoleScreen::produire(const Rows& lignes, const QString& erreur,
                                          const std::function<QByteArray()>& pdf, const QString& prefixe) {
  // The error is tested first because a failed fetch also leaves `lignes` empty, and would
  // otherwise be reported as a class without pupils.
  if (!erreur.isNull()) {
    message(QStringLiteral("Erreur : ") + erreur, true);
  } else if (lignes.isEmpty()) {
    message(QStringLiteral("Aucun ") + TermesSecteur::etudiantMin() + QStringLiteral(" dans cette ") +
                TermesSecteur::classeMin() + QStringLiteral("."),
            false);
  } else {
    // Both the layout and the writing of the copy happen inside this try, so an exception from
    // either becomes a message and the veil is still lowered below.
    try {
      _showPdfOptions(pdf(), prefixe);
    } catch (const std::exception& e) {
      message(QStringLiteral("Erreur : ") + texteErreur(e), true);
    }
  }
  // The three outcomes meet here. The veil goes down before the signal is sent, so a listener
  // finds the screen ready for another report.
  occuper(false);
  Q_EMIT rapportTermine();
}

void RapportPresenceEcoleScreen::_showPdfOptions(const QByteArray& pdf, const QString& prefixe) {
  const QString copie = rapportGenere::ecrireCopieTravail(pdf, prefixe);
  if (copie.isEmpty()) throw ErreurMeruva(QStringLiteral("Le fichier temporaire n'a pas pu être écrit."));
  // The path is kept even when nothing is offered, so a screen that isn't visible still records
  // where its last report was written. The dialogue opens only on a visible screen.
  _dernierPdf = copie;
  if (isVisible())
    lancerTache(rapportGenere::proposer(this, copie, prefixe), QStringLiteral("Rapport généré"));
}
