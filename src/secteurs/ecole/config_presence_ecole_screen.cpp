/*
 * Builds the three-tab calendar configuration, loads its lists and saves its changes. _recharger
 * reads five lists into members and calls afficher, which rebuilds the tab pages from them; a
 * successful save or deletion ends in another _recharger. Writes pass through _upsert and _delete,
 * which go to the server or the local database according to _online, set by _init. Tasks can
 * outlive the widgets that started them, so they hold QPointers and test them after waiting, and
 * _demande numbers the reloads so that only the latest fills the screen.
 */
#include "secteurs/ecole/config_presence_ecole_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <memory>

#include "core/annee_scolaire.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "secteurs/ecole/config_presence_ecole_widgets.h"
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
#include "ui/question_confirmation.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace configPresenceEcoleScreen {
namespace {
// _majBornes stores bounds in this format and dateOuRien reads them back as ISO, so the two must
// stay compatible.
QString jour(QDate d) { return d.toString(formatsDate::kJourStocke); }

// Kept out of the coroutines: GCC 12 destroys a conditional's temporaries twice in them.
std::optional<QDate> dateOuRien(const QString& texte) {
  // An empty or unreadable text, such as one with month 13, gives nothing, and _majBornes then
  // leaves that column alone.
  const QDate d = QDate::fromString(texte, Qt::ISODate);
  if (texte.isEmpty() || !d.isValid()) return std::nullopt;
  return d;
}

// A form's save: its button busy ("..."), the dialog closed and the screen reloaded once saved; on
// a failure the dialog stays with its values and the screen says why.
QCoro::Task<> enregistrerFormulaire(QPointer<ConfigPresenceEcoleScreen> ecran, QPointer<QDialog> d,
                                    QPointer<QPushButton> bouton, QString table, Row row, QString prefix) {
  if (!ecran || !bouton) co_return;
  // The label is read before it is replaced, so a failure can put the same words back.
  const QString texte = bouton->text();
  bouton->setEnabled(false);
  bouton->setText(QStringLiteral("..."));
  try {
    // The empty iu makes this an insert: the form only creates rows.
    co_await ecran->_upsert(table, QString(), row, prefix);
  } catch (const std::exception& e) {
    // The dialog may have been closed during the save, taking its button with it.
    if (bouton) {
      bouton->setEnabled(true);
      bouton->setText(texte);
    }
    if (ecran) ecran->message(QStringLiteral("Erreur : ") + texteErreur(e), true);
    co_return;
  }
  if (d) d->accept();
  if (ecran) co_await ecran->_recharger();
}
}  // namespace
}  // namespace configPresenceEcoleScreen

// The stack's page numbers matter: 0 to 2 match the tabs, and page 3 is the waiting bar that
// afficher shows during a load.
ConfigPresenceEcoleScreen::ConfigPresenceEcoleScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ConfigPresenceEcoleScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(barreTitre(this, QStringLiteral("Configuration présence")));
  _onglets = new QTabBar(this);
  _onglets->setObjectName(QStringLiteral("ongletsConfig"));
  _onglets->setExpanding(true);
  _onglets->setDrawBase(false);
  // The ampersand is doubled because QTabBar reads a single one as a keyboard shortcut mark.
  for (const char* t : {"Horaires && jours", "Jours fériés", "Année && vacances"})
    _onglets->addTab(QString::fromUtf8(t));
  racine->addWidget(_onglets);
  _pile = new QStackedWidget(this);
  // The scroll areas are made once and kept; afficher only changes the page inside each.
  for (int i = 0; i < 3; ++i) {
    auto* vue = defilement::zone(_pile, QStringLiteral("vueOnglet%1").arg(i));
    _vues << vue;
    _pile->addWidget(vue);
  }
  // Added after the three views so that it gets index 3.
  auto* attente = new QWidget(_pile);
  auto* la = new QVBoxLayout(attente);
  auto* barre = barreAttente::creer(attente, QStringLiteral("chargementConfig"));
  barre->setFixedSize(220, 6);
  la->addWidget(barre, 0, Qt::AlignCenter);
  _pile->addWidget(attente);
  racine->addWidget(_pile, 1);
  // Connected once the stack is filled: adding the first tab already emits currentChanged, and
  // choisirOnglet may use _pile.
  connect(_onglets, &QTabBar::currentChanged, this, [this](int i) { choisirOnglet(i); });
  clavier::premierFocus(this, _onglets);
  clavier::retour(this);
  // Called after the widgets exist, since it draws at once and starts the first load.
  _init();
  // The tables named here are those behind the five lists of _recharger; a new list on this screen
  // needs its table added.
  suiviReception::suivre(
      this,
      {QStringLiteral("anneescolaire"), QStringLiteral("classes"), QStringLiteral("horaires_classe"),
       QStringLiteral("jours_feries"), QStringLiteral("vacances_ecole")},
      [this] { return _recharger(); });
}

void ConfigPresenceEcoleScreen::_init() {
  const PreferencesStore& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  // Only "oui" selects the server path; a preference that is absent reads as "non" and keeps the
  // writes local.
  _online = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  TermesSecteur::setSecteur(p.texte(QStringLiteral("secteur")));
  _ecole.refresh();
  afficher();
  lancerTache(_recharger(), QStringLiteral("Configuration présence"));
}

QString ConfigPresenceEcoleScreen::motAnnee() const { return TermesSecteur::anneeScolaire().toLower(); }

void ConfigPresenceEcoleScreen::message(const QString& texte, bool erreur) {
  // Red for a failure, orange for something the user has to fill in or correct.
  BarreMessage::montrer(this, texte, 4000, erreur ? theme::kRougeErreur : theme::kOrangeAvertissement);
}

void ConfigPresenceEcoleScreen::choisirOnglet(int i) {
  _onglet = i;
  // Called from code, this emits currentChanged and enters the method again with the same index;
  // the test then stops it from going further.
  if (_onglets->currentIndex() != i) _onglets->setCurrentIndex(i);
  // During a load only _onglet is remembered, and afficher opens that tab when the load ends.
  if (!_chargement) _pile->setCurrentIndex(i);
}

// Redraws without reading again: _vacances holds the periods of all the years loaded, and
// _tabAnnee filters them by name.
void ConfigPresenceEcoleScreen::choisirAnnee(const QString& nom) {
  _annee = nom;
  afficher();
}

// Empty when no year is chosen, and also when the chosen name has no row, which can happen because
// _recharger may take it from the preferences.
std::optional<Row> ConfigPresenceEcoleScreen::ligneAnnee() const {
  if (!_annee) return std::nullopt;
  for (const Row& r : _annees)
    if (enTexte::champ(r, "nom") == *_annee) return r;
  return std::nullopt;
}

void ConfigPresenceEcoleScreen::afficher() {
  // The old pages are left in place behind the waiting bar.
  if (_chargement) {
    _pile->setCurrentIndex(3);
    return;
  }
  // All three pages are rebuilt, not just the visible one, so changing tab needs no drawing. They
  // have no parent until setWidget takes them.
  QWidget* const vues[] = {_tabHoraires(), _tabFeries(), _tabAnnee()};
  for (int i = 0; i < 3; ++i) {
    // The old view may hold the button whose click is being handled.
    if (QWidget* ancien = _vues[i]->takeWidget()) ancien->deleteLater();
    _vues[i]->setWidget(vues[i]);
  }
  _pile->setCurrentIndex(_onglet);
}

QCoro::Task<> ConfigPresenceEcoleScreen::_recharger() {
  QPointer<ConfigPresenceEcoleScreen> self(this);
  // Each reload takes a number. If reload 5 starts while 4 is still waiting, 4 finds that _demande
  // is no longer its own and stops, leaving 5 to end the loading state.
  const int demande = ++_demande;
  _chargement = true;
  afficher();
  // Read into locals first, so the members keep the previous lists until everything is in and a
  // superseded reload changes nothing.
  Rows horaires, feries, classes, annees, vacances;
  try {
    // The timetables and the holidays are required: if either read fails, the reload stops with a
    // message and the earlier lists are drawn again.
    horaires = co_await _ecole.getHorairesClasse();
    feries = co_await _ecole.getJoursFeries();
  } catch (const std::exception& e) {
    // self is tested first because _demande belongs to the screen and cannot be read once that is
    // destroyed.
    if (!self || demande != _demande) co_return;
    message(QStringLiteral("Erreur de chargement : ") + texteErreur(e), true);
    _chargement = false;
    afficher();
    Q_EMIT recharge();
    co_return;
  }
  // From here on a failed read costs only its own list: it is logged, the list stays empty and the
  // other tabs still load.
  try {
    classes = co_await _ecole.getClasses();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Classes non lues : ") + texteErreur(e);
  }
  try {
    annees = co_await _ecole.getAnnees();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Années scolaires non lues : ") + texteErreur(e);
  }
  try {
    vacances = co_await _ecole.getVacancesEcole();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Vacances non lues : ") + texteErreur(e);
  }
  if (!self || demande != _demande) co_return;
  _horaires = std::move(horaires);
  _feries = std::move(feries);
  _classes = std::move(classes);
  _annees = std::move(annees);
  _vacances = std::move(vacances);
  // Done only while no year is set, so the user's choice survives reloads. The preferred year
  // comes first, then the first one listed; with neither, _annee stays empty and vacations cannot
  // be added.
  if (!_annee) {
    const QString pref = anneeScolaire::courante();
    if (!pref.isEmpty())
      _annee = pref;
    else if (!_annees.isEmpty())
      _annee = enTexte::champ(_annees.first(), "nom");
  }
  _chargement = false;
  afficher();
  // Emitted after a failed load too, but not by a reload that was superseded.
  Q_EMIT recharge();
}

// Gives the prefix, twelve digits of the clock and a tail. The clock is in milliseconds times
// 1000, so the last three digits are 000: 1700000123456 ms gives "000123456000". Ids made within
// the same millisecond differ only by their tail.
QString ConfigPresenceEcoleScreen::genIu(const QString& prefix) {
  static QMutex mutex;
  static QString dernier;
  static QSet<QString> queues;
  const qint64 us = horloge::maintenant().toMSecsSinceEpoch() * 1000;
  const QString chiffres = QString::number(us).right(12).rightJustified(12, QLatin1Char('0'));
  // The statics are shared by all the screens, so the lock covers both the comparison and the
  // insertion.
  QMutexLocker verrou(&mutex);
  // Tails need to differ only under the same digits, so the set is emptied as soon as the digits
  // change.
  if (chiffres != dernier) {
    dernier = chiffres;
    queues.clear();
  }
  QString queue;
  do {
    queue = queueIu();
  } while (queues.contains(queue));
  queues.insert(queue);
  return prefix + chiffres + queue;
}

// An empty iu creates a row, a filled one updates it. The row is taken by value, so the columns
// added here do not reach the caller's copy.
QCoro::Task<> ConfigPresenceEcoleScreen::_upsert(QString table, QString iu, Row row, QString prefix) {
  // Online, the row goes as given: the generated iu and the columns added below belong to the
  // local path, and the prefix is not used.
  if (_online) {
    if (!iu.isEmpty())
      co_await _ecole.updateRefOnline(table, iu, row);
    else
      co_await _ecole.addRefOnline(table, row);
    co_return;
  }
  co_await DatabaseService::instance().database();
  if (!iu.isEmpty()) {
    // Each local write of this screen sets etat to "no": this update, the insert below and the
    // deletion.
    row.insert(QStringLiteral("etat"), QStringLiteral("no"));
    // Only the columns present in the row are named, so _majBornes can send one date alone. idm
    // and id_suc keep the update within the current school's rows.
    DatabaseService::instance().update(table, row, QStringLiteral("iu=? AND idm=? AND id_suc=?"),
                                       {iu, _idm, _idSuc});
    co_return;
  }
  row.insert(QStringLiteral("iu"), genIu(prefix));
  row.insert(QStringLiteral("idm"), _idm);
  row.insert(QStringLiteral("id_suc"), _idSuc);
  row.insert(QStringLiteral("status"), QStringLiteral("0"));
  row.insert(QStringLiteral("etat"), QStringLiteral("no"));
  row.insert(QStringLiteral("id_enligne"), 0);
  row.insert(QStringLiteral("date_creation"), horloge::maintenant().toString(Qt::ISODate));
  // With Replace, a row that clashes on a unique key takes the place of the old one instead of
  // failing.
  DatabaseService::instance().insert(table, row, Conflit::Replace);
}

// Locally nothing is erased: the row stays with status "1", where a new one gets "0". An empty iu
// is ignored, as there is no row to aim at.
QCoro::Task<> ConfigPresenceEcoleScreen::_delete(QString table, QString iu) {
  if (iu.isEmpty()) co_return;
  if (_online) {
    co_await _ecole.deleteRefOnline(table, iu);
    co_return;
  }
  co_await DatabaseService::instance().database();
  DatabaseService::instance().update(
      table,
      {{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("etat"), QStringLiteral("no")}},
      QStringLiteral("iu=? AND idm=? AND id_suc=?"), {iu, _idm, _idSuc});
}

QCoro::Task<> ConfigPresenceEcoleScreen::demanderConfirmationSuppression(QString texte, QString table,
                                                                         QString iu) {
  QPointer<ConfigPresenceEcoleScreen> self(this);
  const bool oui = co_await questionConfirmation::demander(this, QStringLiteral("confirmerSuppression"),
                                                           QStringLiteral("Confirmer"), texte,
                                                           QStringLiteral("Non"), QStringLiteral("Oui"));
  // The question may outlive the screen; answering no ends here with nothing changed.
  if (!self || !oui) co_return;
  try {
    co_await _delete(table, iu);
  } catch (const std::exception& e) {
    if (self) message(QStringLiteral("Erreur : ") + texteErreur(e), true);
    co_return;
  }
  if (self) co_await _recharger();
}

// Writes the bounds it is given on the year's row. An absent date is left out of the changes, so
// its column keeps what it holds.
QCoro::Task<> ConfigPresenceEcoleScreen::_majBornes(std::optional<Row> annee, std::optional<QDate> debut,
                                                    std::optional<QDate> fin) {
  QPointer<ConfigPresenceEcoleScreen> self(this);
  if (!annee) {
    message(QStringLiteral("Choisissez d'abord une ") + motAnnee() + QStringLiteral("."), false);
    co_return;
  }
  const QString iu = enTexte::champ(*annee, "iu");
  // This stop matters: with an empty iu, _upsert would create a new year instead of changing this
  // one.
  if (iu.isEmpty()) co_return;
  Row changements;
  if (debut) changements.insert(QStringLiteral("date_debut"), configPresenceEcoleScreen::jour(*debut));
  if (fin) changements.insert(QStringLiteral("date_fin"), configPresenceEcoleScreen::jour(*fin));
  try {
    // The prefix can be empty because the iu is filled and _upsert takes the update branch.
    co_await _upsert(QStringLiteral("anneescolaire"), iu, changements, {});
  } catch (const std::exception& e) {
    if (self) message(QStringLiteral("Erreur : ") + texteErreur(e), true);
    co_return;
  }
  if (self) co_await _recharger();
}

// The value is fixed when the box is built. After a choice the action saves, and the reload draws
// a new box with the stored date.
QWidget* ConfigPresenceEcoleScreen::_dateBox(const QString& libelle, const QString& valeur, const char* nom,
                                             QWidget* parent, std::function<void(QString)> action) {
  auto* b = new QPushButton(
      libelle + QStringLiteral("\n📅  ") + (valeur.isEmpty() ? QStringLiteral("—") : valeur), parent);
  b->setObjectName(QString::fromLatin1(nom));
  b->setProperty("role", "secondaire");
  b->setMinimumHeight(52);
  QPointer<ConfigPresenceEcoleScreen> self(this);
  connect(b, &QPushButton::clicked, this, [this, libelle, valeur, action] {
    lancerTache(cpe::choisirDate(this, libelle, valeur, QDate(2019, 1, 1), action), QStringLiteral("Date"));
  });
  return b;
}

QWidget* ConfigPresenceEcoleScreen::_tabFeries() {
  auto* page = new QWidget;
  auto* l = disposition::colonne(page, {14, 12, 14, 12}, 8);
  if (_feries.isEmpty()) {
    l->addStretch(1);
    l->addWidget(cpe::texteVide(QStringLiteral("Aucun jour férié.\nAppuyez sur +."), page));
  }
  for (const Row& f : _feries) {
    // The dash replaces a missing or null label only; a label saved empty is shown empty.
    const QString libelle =
        f.contains(QStringLiteral("libelle")) && !f.value(QStringLiteral("libelle")).isNull()
            ? enTexte::champ(f, "libelle")
            : QStringLiteral("—");
    // The handler keeps the iu and not the row, which a reload may replace before the click.
    const QString iu = enTexte::champ(f, "iu");
    l->addWidget(cpe::carteLigne(QStringLiteral("🎉"), enTexte::champ(f, "date_ferie"), libelle, "carteFerie",
                                 "supprimerFerie", page, [this, iu] {
                                   lancerTache(demanderConfirmationSuppression(
                                                   QStringLiteral("Supprimer ce jour férié ?"),
                                                   QStringLiteral("jours_feries"), iu),
                                               QStringLiteral("Jour férié"));
                                 }));
  }
  l->addStretch(1);
  l->addWidget(cpe::boutonFlottant(QStringLiteral("+  Jour férié"), "ajouterFerie", page,
                                   [this] { lancerTache(_formFerie(), QStringLiteral("Jour férié")); }),
               0, Qt::AlignRight);
  return page;
}

QCoro::Task<> ConfigPresenceEcoleScreen::_formFerie() { co_await dialogueDate::attendre(dialogueFerie()); }

QDialog* ConfigPresenceEcoleScreen::dialogueFerie() {
  QPointer<QDialog> d = cpe::nouveauDialogue(this, "formFerie", QStringLiteral("Ajouter un jour férié"));
  // The cast relies on nouveauDialogue having given the dialog a QVBoxLayout.
  auto* l = qobject_cast<QVBoxLayout*>(d->layout());
  // Shared by the picker's callback, the button's text and the save, so all three see the latest
  // choice. It starts at today.
  auto date = std::make_shared<QDate>(horloge::maintenant().date());
  auto* champDate = new QPushButton(d);
  champDate->setObjectName(QStringLiteral("dateFerie"));
  champDate->setProperty("role", "secondaire");
  champDate->setMinimumHeight(40);
  const auto montrer = [champDate, date] {
    champDate->setText(QStringLiteral("Date   📅  ") + configPresenceEcoleScreen::jour(*date));
  };
  montrer();
  connect(champDate, &QPushButton::clicked, d, [d, date, montrer] {
    lancerTache(cpe::choisirDate(d.data(), QStringLiteral("Date"), configPresenceEcoleScreen::jour(*date),
                                 QDate(2019, 1, 1),
                                 [date, montrer](QString j) {
                                   *date = QDate::fromString(j, Qt::ISODate);
                                   montrer();
                                 }),
                QStringLiteral("Date"));
  });
  l->addWidget(champDate);
  auto* libelle =
      saisie::champ(d, QStringLiteral("libelleFerie"), QStringLiteral("Libellé (ex. Fête nationale)"));
  l->addWidget(libelle);
  auto* annuel = new QCheckBox(QStringLiteral("Reconduire chaque année"), d);
  annuel->setObjectName(QStringLiteral("reconduireFerie"));
  l->addWidget(annuel);
  l->addWidget(libelle::enveloppe(
      QStringLiteral("Même jour/mois cette année et les suivantes (ex. 1er janvier)."), d, "petit"));
  QPushButton* ajouter = cpe::boutonsForm(d, "ferie");
  // The row is built at the click from what the fields then hold. The task receives QPointers made
  // from this, d and ajouter, so it can outlive the dialog.
  connect(ajouter, &QPushButton::clicked, d, [this, d, ajouter, date, libelle, annuel] {
    const Row row{
        {QStringLiteral("date_ferie"), configPresenceEcoleScreen::jour(*date)},
        {QStringLiteral("libelle"), libelle->text().trimmed()},
        {QStringLiteral("annuel"), annuel->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}};
    lancerTache(configPresenceEcoleScreen::enregistrerFormulaire(
                    this, d, ajouter, QStringLiteral("jours_feries"), row, QStringLiteral("FER")),
                QStringLiteral("Jour férié"));
  });
  clavier::premierFocus(d, libelle);
  return d;
}

QWidget* ConfigPresenceEcoleScreen::_tabAnnee() {
  auto* page = new QWidget;
  auto* l = disposition::colonne(page, {14, 12, 14, 12}, 10);
  const std::optional<Row> ligne = ligneAnnee();
  if (!_annees.isEmpty()) {
    auto* combo = new QComboBox(page);
    combo->setObjectName(QStringLiteral("anneeConfig"));
    combo->setFocusPolicy(Qt::StrongFocus);
    for (const Row& a : _annees) combo->addItem(enTexte::champ(a, "nom"));
    // When the year has no row, -1 leaves the box unselected instead of suggesting its first
    // entry. The vacations below still follow the name in _annee.
    combo->setCurrentIndex(ligne ? combo->findText(enTexte::champ(*ligne, "nom")) : -1);
    // activated fires on the user's choice only, so the setCurrentIndex above does not set off
    // another drawing.
    connect(combo, &QComboBox::activated, this, [this, combo](int i) { choisirAnnee(combo->itemText(i)); });
    auto* e = libelle::enveloppe(TermesSecteur::anneeScolaire(), page, "petit");
    e->setObjectName(QStringLiteral("libelleAnneeConfig"));
    e->setBuddy(combo);
    l->addWidget(e);
    l->addWidget(combo);
  }
  auto* carte = carte::cadre(page, QStringLiteral("carteBornes"));
  auto* lc = new QVBoxLayout(carte);
  lc->setSpacing(6);
  auto* titre = libelle::enveloppe(QStringLiteral("Délimitation de l'") + motAnnee(), carte, "sous-titre");
  titre->setObjectName(QStringLiteral("titreBornes"));
  lc->addWidget(titre);
  lc->addWidget(libelle::enveloppe(
      QStringLiteral("Bornes du décompte de présence : du premier au dernier jour de l'année."), carte,
      "petit"));
  auto* dates = new QHBoxLayout;
  // Without a row both bounds are empty and the boxes show a dash; a date picked then ends in the
  // message of _majBornes.
  const QString debut = ligne ? enTexte::champ(*ligne, "date_debut") : QString();
  const QString fin = ligne ? enTexte::champ(*ligne, "date_fin") : QString();
  // Each box sends the date just picked with the other bound as it was drawn. If that other one is
  // empty or unreadable, dateOuRien drops it and only the new date is written.
  dates->addWidget(_dateBox(QStringLiteral("Du"), debut, "bornesDu", carte,
                            [this, ligne, fin](QString j) {
                              lancerTache(_majBornes(ligne, configPresenceEcoleScreen::dateOuRien(j),
                                                     configPresenceEcoleScreen::dateOuRien(fin)),
                                          QStringLiteral("Bornes"));
                            }),
                   1);
  dates->addWidget(_dateBox(QStringLiteral("Au"), fin, "bornesAu", carte,
                            [this, ligne, debut](QString j) {
                              lancerTache(_majBornes(ligne, configPresenceEcoleScreen::dateOuRien(debut),
                                                     configPresenceEcoleScreen::dateOuRien(j)),
                                          QStringLiteral("Bornes"));
                            }),
                   1);
  lc->addLayout(dates);
  if (!ligne) {
    auto* avis =
        libelle::enveloppe(QStringLiteral("Choisissez une ") + motAnnee() + QStringLiteral("."), carte);
    avis->setObjectName(QStringLiteral("avisAnnee"));
    avis->setStyleSheet(QStringLiteral("color: %1;").arg(theme::kOrangeAvertissement.name()));
    lc->addWidget(avis);
  }
  l->addWidget(carte);

  const QString annee = _annee.value_or(QString());
  auto* entete = new QHBoxLayout;
  auto* titreVac = libelle::enveloppe(QStringLiteral("Vacances de ") + annee, page, "sous-titre");
  titreVac->setObjectName(QStringLiteral("titreVacances"));
  entete->addWidget(titreVac, 1);
  auto* ajouter =
      bouton::simple(QStringLiteral("+  Ajouter"), page, "lien", QStringLiteral("ajouterVacance"));
  // A vacation is filed under the name of its year, so none can be added before a year is known.
  ajouter->setEnabled(!annee.isEmpty());
  connect(ajouter, &QPushButton::clicked, this,
          [this] { lancerTache(_formVacance(), QStringLiteral("Vacances")); });
  entete->addWidget(ajouter);
  l->addLayout(entete);
  int n = 0;
  // The list covers several years and is filtered by name. n counts the cards really shown, so the
  // empty notice also appears when only other years have vacations.
  for (const Row& v : _vacances) {
    if (enTexte::champ(v, "annee_scolaire") != annee) continue;
    ++n;
    const QString libelle =
        v.contains(QStringLiteral("libelle")) && !v.value(QStringLiteral("libelle")).isNull()
            ? enTexte::champ(v, "libelle")
            : QStringLiteral("Vacances");
    const QString iu = enTexte::champ(v, "iu");
    l->addWidget(cpe::carteLigne(QStringLiteral("🏖"), libelle,
                                 QStringLiteral("Du ") + enTexte::champ(v, "date_debut") +
                                     QStringLiteral(" au ") + enTexte::champ(v, "date_fin"),
                                 "carteVacance", "supprimerVacance", page, [this, iu] {
                                   lancerTache(demanderConfirmationSuppression(
                                                   QStringLiteral("Supprimer cette période de vacances ?"),
                                                   QStringLiteral("vacances_ecole"), iu),
                                               QStringLiteral("Vacances"));
                                 }));
  }
  if (n == 0) l->addWidget(cpe::texteVide(QStringLiteral("Aucune période de vacances."), page));
  l->addStretch(1);
  return page;
}

QCoro::Task<> ConfigPresenceEcoleScreen::_formVacance() {
  co_await dialogueDate::attendre(dialogueVacance());
}

QDialog* ConfigPresenceEcoleScreen::dialogueVacance() {
  QPointer<QDialog> d = cpe::nouveauDialogue(this, "formVacance", QStringLiteral("Ajouter des vacances"));
  auto* l = qobject_cast<QVBoxLayout*>(d->layout());
  auto* libelle = saisie::champ(d, QStringLiteral("libelleVacance"),
                                QStringLiteral("Libellé (ex. Vacances 1ère période)"));
  l->addWidget(libelle);
  auto debut = std::make_shared<QDate>(horloge::maintenant().date());
  // Six days later makes a week with both ends included: from the 1st to the 7th.
  auto fin = std::make_shared<QDate>(debut->addDays(6));
  auto* ligne = new QHBoxLayout;
  // The same code builds both buttons; each handler copies the pointer to its own date, while the
  // save below reads the two.
  for (const auto& [nom, libelleDate, date] :
       {std::tuple{"debutVacance", "Du", debut}, std::tuple{"finVacance", "Au", fin}}) {
    auto* b = new QPushButton(d);
    b->setObjectName(QString::fromLatin1(nom));
    b->setProperty("role", "secondaire");
    b->setMinimumHeight(40);
    const QString texte = QString::fromUtf8(libelleDate);
    auto montrer = [b, texte, date] {
      b->setText(texte + QStringLiteral("   📅  ") + configPresenceEcoleScreen::jour(*date));
    };
    montrer();
    connect(b, &QPushButton::clicked, d, [d, texte, date, montrer] {
      lancerTache(cpe::choisirDate(d.data(), texte, configPresenceEcoleScreen::jour(*date), QDate(2019, 1, 1),
                                   [date, montrer](QString j) {
                                     *date = QDate::fromString(j, Qt::ISODate);
                                     montrer();
                                   }),
                  QStringLiteral("Date"));
    });
    ligne->addWidget(b, 1);
  }
  l->addLayout(ligne);
  QPushButton* ajouter = cpe::boutonsForm(d, "vacance");
  // Taken when the dialog is built, so the period is filed under the year shown at that moment.
  const QString annee = _annee.value_or(QString());
  connect(ajouter, &QPushButton::clicked, d, [this, d, ajouter, debut, fin, libelle, annee] {
    // The order is checked at the save and not in the pickers, so the two dates can be changed in
    // either order. Equal dates pass and make a one-day period; the dialog stays open after a
    // refusal.
    if (*fin < *debut) {
      message(QStringLiteral("La date de fin précède le début."), false);
      return;
    }
    const Row row{{QStringLiteral("annee_scolaire"), annee},
                  {QStringLiteral("libelle"), libelle->text().trimmed()},
                  {QStringLiteral("date_debut"), configPresenceEcoleScreen::jour(*debut)},
                  {QStringLiteral("date_fin"), configPresenceEcoleScreen::jour(*fin)}};
    lancerTache(configPresenceEcoleScreen::enregistrerFormulaire(
                    this, d, ajouter, QStringLiteral("vacances_ecole"), row, QStringLiteral("VAC")),
                QStringLiteral("Vacances"));
  });
  clavier::premierFocus(d, libelle);
  return d;
}
