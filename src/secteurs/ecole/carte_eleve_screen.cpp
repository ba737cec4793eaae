/*
 * Supplies the pupil-specific parts of the shared card screen: wording, school year, names behind
 * the section, option and class codes, and photo storage. Loading reads the preferences first and
 * resolves the names second, because a year found through the pupil's record takes precedence over
 * the preferred one. The results stay in members that contexte() copies into the card's context.
 * Coroutines that touch the screen after a wait do so through a QPointer, since it may be closed
 * meanwhile.
 */
#include "secteurs/ecole/carte_eleve_screen.h"

#include <QLabel>

#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"

namespace {
// Free coroutine: a capturing lambda would die before its frame.
QCoro::Task<cartes::ListesEcole> listesCarteEleve() {
  // The service lives in this coroutine's frame, so the load does not depend on any screen. All
  // three requests are started before the first co_await and therefore overlap; an exception goes
  // to the caller.
  EcoleDataService e;
  e.refresh();
  auto s = e.getSections();
  auto o = e.getOptions();
  auto c = e.getClasses();
  cartes::ListesEcole l;
  l.sections = co_await std::move(s);
  l.options = co_await std::move(o);
  l.classes = co_await std::move(c);
  co_return l;
}
}  // namespace

CarteEleveScreen::CarteEleveScreen(Row eleve, QList<Row> eleves, QWidget* parent)
    : EcranCarte(GenreCarte::eleve, TermesSecteur::carteEleveTitre(),
                 QStringLiteral("Photo de l'") + TermesSecteur::eleveMin(), std::move(eleve),
                 std::move(eleves), parent) {
  setObjectName(QStringLiteral("CarteEleveScreen"));
  // Started from this body rather than from the base constructor, where virtual calls would not
  // yet reach the overrides of this class.
  demarrer();
}

QCoro::Task<> CarteEleveScreen::completerChargement() {
  QPointer<CarteEleveScreen> self(this);
  const PreferencesStore& prefs = PreferencesStore::instance();
  // The second key is read as the fallback for the first.
  _annee = prefs.texte(QStringLiteral("annee_scolaire"), prefs.texte(QStringLiteral("anneescolaire")));
  TermesSecteur::setSecteur(prefs.texte(QStringLiteral("secteur")));
  // The wording follows the firm's sector, read just now.
  if (auto* t = findChild<QLabel*>(QStringLiteral("titreEcran")))
    t->setText(TermesSecteur::carteEleveTitre());
  // The constructor built this caption before the sector was read, so it is composed again like
  // the title.
  _legendePhoto = QStringLiteral("Photo de l'") + TermesSecteur::eleveMin();
  co_await _resolveNames();
}

QCoro::Task<> CarteEleveScreen::_resolveNames() {
  QPointer<CarteEleveScreen> self(this);
  _ecoleService.refresh();
  // A copy keeps the codes of one pupil for the whole resolution, even if _titulaire changes
  // during the waits.
  const Row eleve = _titulaire;
  try {
    auto s = _ecoleService.getSections();
    auto o = _ecoleService.getOptions();
    auto c = _ecoleService.getClasses();
    auto a = _ecoleService.getAnnees();
    const Rows sections = co_await std::move(s);
    const Rows options = co_await std::move(o);
    const Rows classes = co_await std::move(c);
    const Rows annees = co_await std::move(a);
    // Nothing is assigned until all four lists have arrived, so a failed list leaves no mixture of
    // names and codes.
    if (!self) co_return;
    _sectionNom = cartes::nameOf(sections, cartes::champ(eleve, "section"));
    _optionNom = cartes::nameOf(options, cartes::champ(eleve, "optiona"));
    _classeNom = cartes::nameOf(classes, cartes::champ(eleve, "classe"));
    // The name of the pupil's entry year replaces the year of the preferences.
    const QString y = cartes::nameOf(annees, eleve.value(QStringLiteral("annee_entree")).toString());
    // An empty name or "no" keeps the year already in _annee.
    if (!y.isEmpty() && y != u"no") _annee = y;
  } catch (...) {
    if (!self) co_return;
    _sectionNom = eleve.value(QStringLiteral("section")).toString();
    _optionNom = eleve.value(QStringLiteral("optiona")).toString();
    _classeNom = eleve.value(QStringLiteral("classe")).toString();
  }
}

ContexteCarte CarteEleveScreen::contexte() const {
  ContexteCarte c = EcranCarte::contexte();
  c.annee = _annee;
  c.sectionNom = _sectionNom;
  c.optionNom = _optionNom;
  c.classeNom = _classeNom;
  return c;
}

std::function<QCoro::Task<cartes::ListesEcole>()> CarteEleveScreen::listesMasse() const {
  // The lambda captures nothing, so the function it becomes can be kept and called without this
  // screen.
  return [] { return listesCarteEleve(); };
}

void CarteEleveScreen::apresMasse() {
  QPointer<CarteEleveScreen> self(this);
  lancerTache(
      [](QPointer<CarteEleveScreen> ecran) -> QCoro::Task<> {
        if (!ecran) co_return;
        co_await ecran->_resolveNames();
        if (ecran) ecran->redessiner();
      }(self),
      QStringLiteral("Carte : noms"));
}

QCoro::Task<> CarteEleveScreen::stockerPhoto(QString fichier) {
  QPointer<CarteEleveScreen> self(this);
  // The code and the row are taken before the wait, so the photo is stored for the pupil shown
  // when the call began.
  const QString matricule = cartes::champ(_actif, "code");
  const Row eleve = _titulaire;
  const QString stocke = co_await _ecoleService.updateApprenantPhoto(matricule, fichier, eleve);
  if (!self) co_return;
  // Online is read after the store: the service has loaded its settings by then.
  if (_ecoleService.online()) {
    _titulaire.insert(QStringLiteral("photo"), stocke);
    _titulaire.insert(QStringLiteral("photo_url"), EcoleDataService::photoUrl(stocke));
  } else {
    _titulaire.insert(QStringLiteral("photo"), stocke);
    // Clearing the address keeps the previous photo's URL from staying beside the new file.
    _titulaire.insert(QStringLiteral("photo_url"), QString());
  }
}
