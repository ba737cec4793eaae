/*
 * Runs the guide's main screen: search field, lesson list, answer card and spoken question.
 * Content arrives through _charger and _appliquer into the lesson and category members, and
 * redessiner then picks the loading, list or empty page and rebuilds the last two from those
 * members. Typed and transcribed text both pass through _surFrappe, which redraws and starts the
 * timers for the answer and for reporting a search without result. Coroutines check a QPointer
 * after a wait, since the screen may have closed; loads and answers also compare a generation
 * count to drop outdated replies. The pages pushed by name here are registered at the end, which
 * has to happen before the first push.
 */
#include "guide/guide_meruva_vue.h"
#include "guide/lecon_meruva.h"
#include "guide/vue_web.h"

#include <qcoro/qcorosignal.h>

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/erreur.h"
#include "core/minuterie.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "guide/aide_serveur.h"
#include "guide/enregistreur_voix.h"
#include "guide/guide_widgets.h"
#include "guide/pages_guide.h"
#include "guide/parler_support.h"
#include "guide/toutes_categories.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"

namespace {

const QString kCleVus = QStringLiteral("guide_vus");
const QString kCleSecteur = QStringLiteral("guide_secteur");
const QString kIndiceDefaut = QStringLiteral("Ex. changer le logo, imprimer un ticket");
// Delays in milliseconds. An answer is asked for after one second and a search without result is
// reported after two; a recording is cut at twelve.
constexpr int kMsExemple = 4000;
constexpr int kMsRecherche = 2000;
constexpr int kMsReponse = 1000;
constexpr int kMsEcoute = 12000;
constexpr int kMsMessageVoix = 4000;

QString idCategorieGuide(const QJsonObject& c) {
  // A category whose id is a number matches no lesson.
  const QJsonValue v = c.value(QLatin1String("id"));
  // The null string marks an unusable id, and _nbDe, _nomCat and _ouvrirCategorie test for it. The
  // lesson side does turn a number into text, so without this a category with id 7 would match
  // lessons of category 7.
  return v.isString() ? v.toString() : QString();
}

// Empties a layout for a rebuild. Widgets are hidden at once but deleted later, because the click
// being handled may come from one of them, for example a sector chip whose handler leads to a
// redraw.
void viderDispositionGuide(QLayout* l) {
  while (QLayoutItem* i = l->takeAt(0)) {
    if (QWidget* w = i->widget()) {
      w->hide();
      w->deleteLater();
    } else if (QLayout* sous = i->layout()) {
      viderDispositionGuide(sous);
    }
    // takeAt hands the item over to the caller, so it is freed here; for a nested layout the item
    // is the layout itself, already emptied by the recursive call.
    delete i;
  }
}

// A filled, fully rounded button in one of the guide's own colours.
QPushButton* boutonPleinGuide(QWidget* parent, const QString& nom, const QString& texte, IconeGuide icone,
                              const QColor& fond) {
  auto* b = new QPushButton(iconeGuide(icone, Qt::white), texte, parent);
  b->setObjectName(nom);
  b->setCursor(Qt::PointingHandCursor);
  // The corner radius of 21 in the style below is half of this height, which is what makes the
  // ends round; change the two together.
  b->setMinimumHeight(42);
  b->setIconSize(QSize(18, 18));
  b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: 2px solid %1;"
                                  " border-radius: 21px; padding: 6px 18px; font-weight: bold; }"
                                  "QPushButton:hover { background: %2; border-color: %2; }"
                                  "QPushButton:focus { border: 3px solid palette(highlight); }")
                       .arg(fond.name(), fond.darker(115).name()));
  return b;
}

QLabel* titreSectionGuide(QWidget* parent, const QString& texte) {
  auto* t = texteGuide(parent, texte, 17, true);
  t->setContentsMargins(4, 14, 0, 4);
  return t;
}

// A lesson already seen shows a tick on green, another one its rank on red. The radius of 15 is
// half the fixed size of 30, which gives a circle.
QLabel* pastilleGuide(QWidget* parent, bool vue, int rang) {
  auto* p = new QLabel(vue ? QStringLiteral("✓") : QString::number(rang), parent);
  p->setObjectName(vue ? QStringLiteral("pastilleVue") : QStringLiteral("pastilleAVoir"));
  p->setFixedSize(30, 30);
  p->setAlignment(Qt::AlignCenter);
  p->setStyleSheet(
      QStringLiteral("QLabel { background: %1; color: white; border-radius: 15px; font-weight: bold;"
                     " font-size: 14px; }")
          .arg(vue ? kVertGuide.name() : kRougeGuide.name()));
  return p;
}

}  // namespace

// The order matters: construire makes the field and pages that _preparerVoix and _charger touch. A
// QCoro task starts running at once, so _charger may already draw the stored copy before this
// constructor ends.
GuideMeruvaVue::GuideMeruvaVue(const QString& secteur, QWidget* parent)
    : QWidget(parent), _secteurVue(secteur) {
  setObjectName(QStringLiteral("GuideMeruvaVue"));
  _minuterieExemples = new Minuterie(this);
  _minuterieRecherche = new Minuterie(this);
  _minuterieEcoute = new Minuterie(this);
  _minuterieReponse = new Minuterie(this);
  connect(_minuterieExemples, &Minuterie::ecoulee, this, [this] {
    // The handler starts the timer again itself, so the rotation goes on even when _tournerExemple
    // decides to show nothing new.
    _minuterieExemples->demarrer(kMsExemple);
    _tournerExemple();
  });
  connect(_minuterieRecherche, &Minuterie::ecoulee, this, [this] {
    // Reports what users look for and do not find. Results already appear from two characters, but
    // an event needs at least three: "lo" without a match is not sent, "log" is.
    const QString q = _requete.trimmed();
    if (q.size() >= 3 && _resultats().isEmpty())
      _poster(QJsonObject{{"action", "recherche"}, {"app", "meruva"}, {"q", q}});
  });
  connect(_minuterieEcoute, &Minuterie::ecoulee, this,
          [this] { lancerTache(_arreterEtTranscrire(), QStringLiteral("Question à voix haute")); });
  connect(_minuterieReponse, &Minuterie::ecoulee, this, [this] {
    // The question is passed by value, so typing on, which changes _questionAttendue, does not
    // alter the request already under way.
    lancerTache(envoyerDemandeReponse(_questionAttendue), QStringLiteral("Réponse du guide"));
  });
  construire();

  _preparerVoix();
  const QString choisi = PreferencesStore::instance().texte(kCleSecteur);
  // "Autre" is saved as an empty sector; in that case the sector handed to the constructor stays
  // in force through _secteur.
  if (!choisi.isEmpty()) _secteurChoisi = choisi;
  lancerTache(_charger(), QStringLiteral("Chargement du guide"));
  _minuterieExemples->demarrer(kMsExemple);
}

// Ends a recording still running so that the microphone is not left on when the screen closes.
// Coroutines still waiting find their QPointer null and stop.
GuideMeruvaVue::~GuideMeruvaVue() {
  _minuterieExemples->arreter();
  _minuterieRecherche->arreter();
  _minuterieEcoute->arreter();
  _minuterieReponse->arreter();
  if (_enregistreur && _ecoute) _enregistreur->arreter();
}

// Builds the fixed parts once. The stack holds the loading page at 0, the scrolled list at 1 and
// the empty page at 2; redessiner relies on position 1 for the list.
void GuideMeruvaVue::construire() {
  auto* racine = disposition::colonne(this, {});
  _pile = new QStackedWidget(this);
  racine->addWidget(_pile);

  _pageChargement = new QWidget(_pile);
  _pageChargement->setObjectName(QStringLiteral("chargementGuide"));
  auto* lc = new QVBoxLayout(_pageChargement);
  lc->addStretch(1);
  auto* anneau = new Anneau(40, _pageChargement);
  anneau->setCouleur(kBleuGuide);
  lc->addWidget(anneau, 0, Qt::AlignCenter);
  lc->addStretch(1);
  _pile->addWidget(_pageChargement);

  // Made without a parent because the scroll area takes ownership in setWidget below. The stack
  // therefore holds the scroll area and not this widget.
  _pageListe = new QWidget;
  auto* contenu = disposition::colonne(_pageListe, {16, 16, 16, 24}, 10);

  auto* entete = new QFrame(_pageListe);
  entete->setObjectName(QStringLiteral("enteteGuide"));
  entete->setStyleSheet(QStringLiteral("QFrame#enteteGuide { background: #002060; border-radius: 18px; }"));
  auto* le = disposition::colonne(entete, {18, 18, 18, 18}, 12);
  auto* question = texteGuide(entete, QStringLiteral("Que voulez-vous faire ?"), 22, true);
  question->setStyleSheet(QStringLiteral("color: white;"));
  le->addWidget(question);

  auto* champ = new QFrame(entete);
  champ->setObjectName(QStringLiteral("cadreRecherche"));
  champ->setStyleSheet(
      QStringLiteral("QFrame#cadreRecherche { background: white; border-radius: 26px; }"
                     "QFrame#cadreRecherche QLineEdit { background: transparent; border: none; color: "
                     "#1A1A1A; font-size: 17px; }"
                     "QFrame#cadreRecherche QToolButton { border: 2px solid transparent; border-radius: "
                     "18px; background: transparent; }"
                     "QFrame#cadreRecherche QToolButton:focus { border-color: #1A73E8; }"));
  champ->setMinimumHeight(52);
  auto* lch = disposition::ligne(champ, {16, 4, 6, 4}, 8);
  auto* loupe = new QLabel(champ);
  loupe->setPixmap(pixmapGuide(IconeGuide::Loupe, 20, QColor(0x5F, 0x63, 0x68)));
  lch->addWidget(loupe);
  _saisie = new QLineEdit(champ);
  _saisie->setObjectName(QStringLiteral("champRecherche"));
  // The field's focus changes come through eventFilter, which decides whether the hint may be a
  // rotating example.
  _saisie->installEventFilter(this);
  QPalette pal = _saisie->palette();
  pal.setColor(QPalette::PlaceholderText, QColor(0x5F, 0x63, 0x68));
  pal.setColor(QPalette::Text, QColor(0x1A, 0x1A, 0x1A));
  _saisie->setPalette(pal);
  lch->addWidget(_saisie, 1);
  _effacer = new QToolButton(champ);
  _effacer->setObjectName(QStringLiteral("boutonEffacer"));
  _effacer->setToolTip(QStringLiteral("Effacer"));
  _effacer->setIcon(iconeGuide(IconeGuide::Croix, QColor(0x5F, 0x63, 0x68)));
  _effacer->setIconSize(QSize(16, 16));
  _effacer->setFixedSize(36, 36);
  lch->addWidget(_effacer);
  _voix = new QToolButton(champ);
  _voix->setObjectName(QStringLiteral("boutonVoix"));
  _voix->setToolTip(QStringLiteral("Poser la question à voix haute"));
  _voix->setFixedSize(40, 40);
  _voix->setIconSize(QSize(20, 20));
  lch->addWidget(_voix);
  le->addWidget(champ);
  contenu->addWidget(entete);

  // The changing part of the list page. construireListe empties and refills this widget alone, so
  // the search field above keeps its focus and cursor during typing.
  _corps = new QWidget(_pageListe);
  _corps->setObjectName(QStringLiteral("corpsGuide"));
  disposition::colonne(_corps, {}, 6);
  contenu->addWidget(_corps);
  contenu->addStretch(1);

  auto* defilement = defilement::zone(_pile, QStringLiteral("listeGuide"));
  defilement->setWidget(_pageListe);
  _pile->addWidget(defilement);

  _pageVide = new QWidget(_pile);
  _pageVide->setObjectName(QStringLiteral("etatVideGuide"));
  // Left empty here; construireEtatVide casts this layout back to QVBoxLayout and fills it when
  // the page is needed.
  new QVBoxLayout(_pageVide);
  _pile->addWidget(_pageVide);

  connect(_saisie, &QLineEdit::textChanged, this, &GuideMeruvaVue::_surFrappe);
  connect(_effacer, &QToolButton::clicked, this, [this] {
    _saisie->clear();
    // clear() emits textChanged only when the field had text. If the field was already empty while
    // _requete was not, the handler is called directly to bring the two back in step.
    if (!_requete.isEmpty()) _surFrappe(QString());
  });
  connect(_voix, &QToolButton::clicked, this, &GuideMeruvaVue::_micro);
  // Giving focus to the whole screen puts the cursor in the search field; the page registration
  // below counts on this for its first focus.
  setFocusProxy(_saisie);
  majChamp();
  redessiner();
}

// Only watches: the event goes on to the base class, so the field still gets its focus handling. A
// focused field shows the default hint instead of an example.
bool GuideMeruvaVue::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet == _saisie && (evenement->type() == QEvent::FocusIn || evenement->type() == QEvent::FocusOut)) {
    _aLeFocus = evenement->type() == QEvent::FocusIn;
    majChamp();
  }
  return QWidget::eventFilter(objet, evenement);
}

void GuideMeruvaVue::changeEvent(QEvent* evenement) {
  // A theme change can send several palette events in a row. The flag merges them into one redraw
  // on the next turn of the event loop, and passing this as context cancels it if the screen is
  // destroyed first.
  QWidget::changeEvent(evenement);
  // The theme changed: the pictures are drawn in its colours.
  if (evenement->type() != QEvent::PaletteChange || _redessinPrevu) return;
  _redessinPrevu = true;
  QTimer::singleShot(0, this, [this] {
    _redessinPrevu = false;
    redessiner();
  });
}

// ---- content

QCoro::Task<> GuideMeruvaVue::_charger() {
  // Shows the stored copy first, then replaces it with the server's content. If the load fails the
  // copy stays on screen; without a copy, a 404 leads to the "bientôt" page and another failure to
  // the "indisponible" page with its retry button.
  QPointer<GuideMeruvaVue> self(this);
  // Each load takes a new number. If a second one starts during the wait, the first finds a
  // different number on return and leaves the screen alone, though it has still saved its content.
  const quint64 generation = ++_generationChargement;
  _vus = PreferencesStore::instance().getStringList(kCleVus).value_or(QStringList());
  const std::optional<QJsonObject> copie = copieGuide();
  if (copie) _appliquer(*copie);
  IssueChargement issue = co_await telechargerContenuGuide();
  // The copy is worth keeping even when the screen is gone.
  if (issue.contenu) garderCopieGuide(issue.corps);
  if (!self || generation != _generationChargement) co_return;
  if (issue.contenu)
    _appliquer(*issue.contenu);
  else if (issue.introuvable && !copie)
    _vide = true;
  // Set after a failure too: redessiner shows the ring while this is false and there are no
  // lessons, so leaving it false would keep the ring turning for good.
  _charge = true;
  redessiner();
}

// Replacing _lecons makes pointers from leconDeId invalid. The version number tells
// _tournerExemple to rebuild its examples, and content that decodes but holds no lesson counts as
// empty rather than as a failure.
void GuideMeruvaVue::_appliquer(const QJsonObject& contenu) {
  _lecons = leconsDuContenu(contenu);
  _categories = categoriesDuContenu(contenu);
  ++_versionLecons;
  _vide = _lecons.isEmpty();
  redessiner();
}

// Called on return from a lesson, so that its tick and its place under "Mes tutoriels" follow what
// is now stored.
void GuideMeruvaVue::relireVus() {
  _vus = PreferencesStore::instance().getStringList(kCleVus).value_or(QStringList());
  redessiner();
}

// ---- small readers

QList<ResultatGuide> GuideMeruvaVue::_resultats() const {
  // Nothing is searched below two characters after trimming. The result is worked out again at
  // each call and not kept, so it follows the current query and lessons.
  if (_requete.trimmed().size() < 2) return {};
  QList<LeconCherchee> vues;
  vues.reserve(_lecons.size());
  for (const _Lecon& l : _lecons) vues.append(l.cherchee());
  return chercherDansLeGuide(_requete, vues);
}

QString GuideMeruvaVue::_secteur() const {
  // A sector picked on an answer card goes before the one the screen was opened with.
  if (!_secteurChoisi.isEmpty()) return _secteurChoisi;
  return _secteurVue;
}

// A category whose id is not a string counts no lessons, and so _catsPleines leaves it out of the
// chips and of the full category page.
int GuideMeruvaVue::_nbDe(const QJsonObject& categorie) const {
  const QString id = idCategorieGuide(categorie);
  if (id.isNull()) return 0;
  return int(
      std::count_if(_lecons.begin(), _lecons.end(), [&](const _Lecon& l) { return l.categorieId() == id; }));
}

QList<QJsonObject> GuideMeruvaVue::_catsPleines() const {
  QList<QJsonObject> l;
  for (const QJsonObject& c : _categories)
    if (_nbDe(c) > 0) l.append(c);
  return l;
}

// Gives the name of the first category with this id, or an empty string, which sousTitre then
// leaves out.
QString GuideMeruvaVue::_nomCat(const QString& id) const {
  for (const QJsonObject& c : _categories) {
    const QString cid = idCategorieGuide(c);
    if (!cid.isNull() && cid == id) return serveur::texte(c.value(QLatin1String("nom")));
  }
  return {};
}

// The pointer leads into _lecons and holds until the next _appliquer. Use it at once, or copy the
// lesson before keeping it in a click handler. With duplicate ids the first lesson wins.
const _Lecon* GuideMeruvaVue::leconDeId(const QString& id) const {
  for (const _Lecon& l : _lecons)
    if (l.id() == id) return &l;
  return nullptr;
}

QString GuideMeruvaVue::sousTitre(const _Lecon& lecon) const {
  QStringList parts{_nomCat(lecon.categorieId()), lecon.pourQui(), _compteurs(lecon)};
  // Empty parts go before the join so that no separator stands alone: an unknown category, no
  // sector limit and one view give "Tous les secteurs · 1 vue".
  parts.removeAll(QString());
  return parts.join(QStringLiteral(" · "));
}

// ---- drawing

void GuideMeruvaVue::redessiner() {
  // Lessons at hand are shown even while a load is still running, so the ring appears only when
  // there is nothing to show yet. After the load, no lessons leads to the empty page, whose text
  // depends on _vide.
  if (!_charge && _lecons.isEmpty()) {
    _pile->setCurrentWidget(_pageChargement);
  } else if (!_vide && !_lecons.isEmpty()) {
    construireListe();
    _pile->setCurrentIndex(1);
  } else {
    construireEtatVide();
    _pile->setCurrentWidget(_pageVide);
  }
}

// Brings the field in line with the voice and focus state. The hint goes by priority:
// transcribing, listening, then the default when no example has been drawn yet or the field has
// focus, then the current example.
void GuideMeruvaVue::majChamp() {
  QString indice;
  if (_transcription)
    indice = QStringLiteral("Je transcris votre question…");
  else if (_ecoute)
    indice = QStringLiteral("Je vous écoute… touchez ■ quand vous avez fini");
  else if (!_exemple || _aLeFocus)
    indice = kIndiceDefaut;
  else
    indice = *_exemple;
  _saisie->setPlaceholderText(indice);
  _effacer->setVisible(!_requete.isEmpty() && !_ecoute);
  _voix->setVisible(_voixPrete);
  // Blocked during transcription because _ecoute is already false by then: a tap would start a new
  // recording while the last one is still being handled.
  _voix->setEnabled(!_transcription);
  const QColor fond = _ecoute ? kRougeGuide : kBleuGuide;
  _voix->setIcon(iconeGuide(_ecoute ? IconeGuide::Arret : IconeGuide::Micro, Qt::white));
  _voix->setStyleSheet(
      QStringLiteral("QToolButton#boutonVoix { background: %1; border-radius: 20px; border: 2px solid %1; }"
                     "QToolButton#boutonVoix:focus { border: 3px solid #8AB4F8; }"
                     "QToolButton#boutonVoix:disabled { background: #9AA4B8; border-color: #9AA4B8; }")
          .arg(fond.name()));
}

// One page with two faces. With _vide set, the content exists but has no lessons yet, so a retry
// is not offered; otherwise the load failed and the retry button is added.
void GuideMeruvaVue::construireEtatVide() {
  QLayout* l = _pageVide->layout();
  viderDispositionGuide(l);
  auto* v = static_cast<QVBoxLayout*>(l);
  v->setContentsMargins(32, 24, 32, 24);
  v->setSpacing(12);
  v->addStretch(1);
  auto* icone = new QLabel(_pageVide);
  icone->setPixmap(pixmapGuide(_vide ? IconeGuide::Ecole : IconeGuide::SansReseau, 64, bleuIconeGuide()));
  icone->setAlignment(Qt::AlignCenter);
  v->addWidget(icone);
  const QString titre = _vide ? QStringLiteral("Les tutoriels arrivent bientôt")
                              : QStringLiteral("Guide indisponible pour le moment");
  const QString texte =
      _vide ? QStringLiteral(
                  "Les vidéos et les guides pas à pas de MERUVA sont en préparation et apparaîtront ici dès "
                  "leur publication. En attendant, notre support vous aide directement.")
            : QStringLiteral(
                  "Vérifiez votre connexion Internet, puis réessayez. Une fois chargés, les tutoriels "
                  "restent lisibles sans réseau.");
  auto* t = texteGuide(_pageVide, titre, 20, true);
  t->setObjectName(QStringLiteral("titreEtatGuide"));
  t->setAlignment(Qt::AlignCenter);
  v->addWidget(t);
  auto* x = texteGuide(_pageVide, texte, 14, false, true);
  x->setObjectName(QStringLiteral("texteEtatGuide"));
  x->setAlignment(Qt::AlignCenter);
  // A fixed width lets the wrapped text take the height it needs.
  x->setFixedWidth(520);
  x->setMinimumHeight(x->heightForWidth(520));
  v->addWidget(x, 0, Qt::AlignHCenter);
  v->addSpacing(8);
  if (!_vide) {
    auto* reessayer = new QPushButton(iconeGuide(IconeGuide::Actualiser, bleuIconeGuide()),
                                      QStringLiteral("Réessayer"), _pageVide);
    reessayer->setObjectName(QStringLiteral("boutonReessayer"));
    reessayer->setProperty("role", "secondaire");
    reessayer->setMinimumWidth(220);
    connect(reessayer, &QPushButton::clicked, this, [this] {
      // Clearing _charge brings the ring back before the new load starts; without it the page
      // would not change until the answer came.
      _charge = false;
      redessiner();
      lancerTache(_charger(), QStringLiteral("Chargement du guide"));
    });
    v->addWidget(reessayer, 0, Qt::AlignHCenter);
  }
  auto* support = boutonPleinGuide(_pageVide, QStringLiteral("boutonSupport"),
                                   QStringLiteral("Parler au support"), IconeGuide::Casque, kBleuGuide);
  support->setMinimumWidth(220);
  connect(support, &QPushButton::clicked, this,
          [this] { lancerTache(parlerAuSupport(this), QStringLiteral("Parler au support")); });
  v->addWidget(support, 0, Qt::AlignHCenter);
  v->addStretch(2);
}

// The thresholds differ on purpose of length: under 2 characters the usual sections, from 2 the
// results, and from 4 also the answer card. "log" lists results alone, "logo" may have a card
// above them.
void GuideMeruvaVue::construireListe() {
  auto* l = static_cast<QVBoxLayout*>(_corps->layout());
  viderDispositionGuide(l);
  const QString q = _requete.trimmed();
  if (q.size() > 3)
    if (QWidget* carte = _carteReponse()) l->addWidget(carte);
  if (q.size() < 2)
    ajouterSections(l);
  else
    ajouterResultats(l);
}

QWidget* GuideMeruvaVue::_ligne(const _Lecon& lecon, int chapitre) {
  auto* b = ligneLeconGuide(_corps, lecon.id(), lecon.typeMedia(), lecon.titre(), sousTitre(lecon));
  // The click handler keeps its own copy, since a load that ends later replaces _lecons and would
  // leave a pointer into it dangling.
  const _Lecon copie = lecon;
  connect(b, &QAbstractButton::clicked, this, [this, copie, chapitre] { _ouvrir(copie, chapitre); });
  return b;
}

void GuideMeruvaVue::ajouterSections(QVBoxLayout* l) {
  QList<_Lecon> demarrer;
  for (const _Lecon& lecon : _lecons)
    if (lecon.bienDemarrer()) demarrer.append(lecon);
  // A stable sort keeps the server's order among equal ranks. A lesson without a rank reads as 0
  // and so comes before those ranked from 1.
  std::stable_sort(demarrer.begin(), demarrer.end(), [](const _Lecon& a, const _Lecon& b) {
    return a.ordreBienDemarrer() < b.ordreBienDemarrer();
  });
  if (!demarrer.isEmpty()) {
    l->addWidget(titreSectionGuide(_corps, QStringLiteral("Bien démarrer")));
    auto* section = new QWidget(_corps);
    section->setObjectName(QStringLiteral("sectionBienDemarrer"));
    auto* ls = disposition::colonne(section, {}, 2);
    for (int i = 0; i < demarrer.size(); ++i) {
      const _Lecon& lecon = demarrer.at(i);
      auto* b = new BoutonLigneGuide(section);
      b->setObjectName(QStringLiteral("ligneDemarrer_") + lecon.id());
      b->setAccessibleName(lecon.titre());
      auto* h = disposition::ligne(b, {10, 8, 10, 8}, 12);
      // The number shown is the position after sorting, not the stored rank: ranks 10, 20 and 30
      // show as 1, 2 and 3.
      h->addWidget(pastilleGuide(b, _vus.contains(lecon.id()), i + 1));
      h->addWidget(texteGuide(b, lecon.titre(), 15, true), 1);
      // The labels cover the button; letting the mouse through them makes a click on the text
      // reach the button beneath.
      for (QLabel* lab : b->findChildren<QLabel*>()) lab->setAttribute(Qt::WA_TransparentForMouseEvents);
      connect(b, &QAbstractButton::clicked, this, [this, lecon] { _ouvrir(lecon); });
      ls->addWidget(b);
    }
    l->addWidget(section);
  }

  if (!_categories.isEmpty()) {
    l->addWidget(titreSectionGuide(_corps, QStringLiteral("Catégories")));
    QList<QJsonObject> pleines = _catsPleines();
    // Fullest categories first, with ties in the server's order.
    std::stable_sort(pleines.begin(), pleines.end(),
                     [this](const QJsonObject& a, const QJsonObject& b) { return _nbDe(a) > _nbDe(b); });
    auto* section = new QWidget(_corps);
    section->setObjectName(QStringLiteral("sectionCategories"));
    auto* puces = new DispositionPucesGuide(section, 8);
    // At most eight chips are made, while the last one counts the whole list: with 11 filled
    // categories, 8 chips are followed by "Toutes les catégories (11)".
    for (int i = 0; i < pleines.size() && i < 8; ++i) {
      const QJsonObject c = pleines.at(i);
      auto* p = new QPushButton(
          serveur::texte(c.value(QLatin1String("nom"))) + QStringLiteral(" · ") + QString::number(_nbDe(c)),
          section);
      p->setObjectName(QStringLiteral("puceCategorie_") + idCategorieGuide(c));
      p->setProperty("role", "puce");
      p->setCursor(Qt::PointingHandCursor);
      connect(p, &QPushButton::clicked, this, [this, c] { _ouvrirCategorie(c); });
      puces->addWidget(p);
    }
    auto* toutes = new QPushButton(iconeGuide(IconeGuide::Grille, bleuIconeGuide()),
                                   QStringLiteral("Toutes les catégories (%1)").arg(pleines.size()), section);
    toutes->setObjectName(QStringLiteral("puceToutesCategories"));
    toutes->setProperty("role", "puce");
    toutes->setCursor(Qt::PointingHandCursor);
    connect(toutes, &QPushButton::clicked, this, &GuideMeruvaVue::ouvrirToutesCategories);
    puces->addWidget(toutes);
    l->addWidget(section);
  }

  // Takes the first five stored ids that still match a lesson. An id no longer in the content is
  // passed over without using up a place.
  QList<const _Lecon*> miens;
  for (const QString& id : _vus) {
    if (miens.size() >= 5) break;
    if (const _Lecon* lecon = leconDeId(id)) miens.append(lecon);
  }
  if (!miens.isEmpty()) {
    l->addWidget(titreSectionGuide(_corps, QStringLiteral("Mes tutoriels")));
    auto* section = new QWidget(_corps);
    section->setObjectName(QStringLiteral("sectionMesTutoriels"));
    auto* ls = disposition::colonne(section, {}, 2);
    for (const _Lecon* lecon : miens) {
      // The row is made as a child of _corps and then moved into the section, so that it is
      // removed along with it at the next rebuild.
      QWidget* ligne = _ligne(*lecon);
      ligne->setParent(section);
      ls->addWidget(ligne);
    }
    l->addWidget(section);
  }
}

void GuideMeruvaVue::ajouterResultats(QVBoxLayout* l) {
  const QList<ResultatGuide> resultats = _resultats();
  if (resultats.isEmpty()) {
    auto* aucun = texteGuide(_corps, QStringLiteral("Aucun tutoriel ne répond encore à cette question."), 15,
                             false, true);
    aucun->setObjectName(QStringLiteral("aucunResultat"));
    aucun->setAlignment(Qt::AlignCenter);
    aucun->setContentsMargins(0, 24, 0, 8);
    l->addWidget(aucun);
    auto* support = boutonPleinGuide(_corps, QStringLiteral("boutonSupportRecherche"),
                                     QStringLiteral("Parler au support"), IconeGuide::Casque, kRougeGuide);
    // Copied when the button is drawn, so support receives the words that found nothing, whatever
    // the field holds by the time of the click.
    const QString recherche = _requete.trimmed();
    connect(support, &QPushButton::clicked, this, [this, recherche] {
      lancerTache(parlerAuSupport(this, {}, recherche), QStringLiteral("Parler au support"));
    });
    l->addWidget(support, 0, Qt::AlignHCenter);
    return;
  }
  // Saves a walk through the lessons for each result. The first lesson with a given id is kept, as
  // in leconDeId, and the pointers serve only while this method runs.
  QHash<QString, const _Lecon*> parId;
  for (const _Lecon& lecon : _lecons)
    if (!parId.contains(lecon.id())) parId.insert(lecon.id(), &lecon);

  const ResultatGuide& premier = resultats.first();
  // The best match gets a large card and the others plain rows. A result whose id is not among the
  // lessons is passed over, here and in the loop below.
  if (const _Lecon* lecon = parId.value(premier.id)) {
    auto* carte = new BoutonLigneGuide(_corps);
    carte->setObjectName(QStringLiteral("carteResultat"));
    carte->setAccessibleName(lecon->titre());
    auto* lc = disposition::colonne(carte, {6, 6, 6, 12}, 6);
    auto* banniere = new QLabel(carte);
    banniere->setObjectName(QStringLiteral("banniereResultat"));
    banniere->setFixedHeight(130);
    banniere->setAlignment(Qt::AlignCenter);
    banniere->setPixmap(pixmapGuide(iconeDuMedia(lecon->typeMedia()), 60, kRougeGuide));
    banniere->setStyleSheet(QStringLiteral(
        "QLabel#banniereResultat { background: rgba(228, 50, 43, 26); border-radius: 12px; }"));
    lc->addWidget(banniere);
    auto* titre = texteGuide(carte, lecon->titre(), 17, true);
    titre->setObjectName(QStringLiteral("titreLecon"));
    titre->setContentsMargins(6, 4, 6, 0);
    lc->addWidget(titre);
    const QString nomCat = _nomCat(lecon->categorieId());
    if (!nomCat.isEmpty()) {
      auto* cat = texteGuide(carte, nomCat, 12.5, false, true);
      cat->setContentsMargins(6, 0, 6, 0);
      lc->addWidget(cat);
    }
    for (QLabel* lab : carte->findChildren<QLabel*>()) lab->setAttribute(Qt::WA_TransparentForMouseEvents);
    const _Lecon copie = *lecon;
    // Carries the chapter reported by the search to the lesson page, so a click can lead to the
    // matching passage and not just to the lesson.
    const int chapitre = premier.chapitre;
    connect(carte, &QAbstractButton::clicked, this, [this, copie, chapitre] { _ouvrir(copie, chapitre); });
    l->addWidget(carte);
  }
  // Starts at 1 because the first result is the card above: 15 results give the card and ten rows.
  for (int i = 1; i < resultats.size() && i <= 10; ++i)
    if (const _Lecon* lecon = parId.value(resultats.at(i).id))
      l->addWidget(_ligne(*lecon, resultats.at(i).chapitre));
}

// Follows the request's state: a ring while waiting, a null pointer when there is no answer, which
// the caller takes as no card, and otherwise the answer with its sector choice and lesson button.
QWidget* GuideMeruvaVue::_carteReponse() {
  if (_attenteReponse) {
    auto* attente = new QWidget(_corps);
    attente->setObjectName(QStringLiteral("attenteReponse"));
    auto* h = disposition::ligne(attente, {8, 6, 8, 6});
    auto* anneau = new Anneau(18, attente);
    anneau->setCouleur(bleuIconeGuide());
    h->addWidget(anneau);
    h->addWidget(
        texteGuide(attente, QStringLiteral("Je cherche la réponse dans les tutoriels…"), 14, false, true), 1);
    return attente;
  }
  if (!_reponse) return nullptr;
  const QJsonObject& r = *_reponse;
  auto* carte = new QFrame(_corps);
  carte->setObjectName(QStringLiteral("carteReponse"));
  carte->setStyleSheet(QStringLiteral("QFrame#carteReponse { border: 2px solid %1; border-radius: 14px; }")
                           .arg(bleuIconeGuide().name()));
  auto* l = disposition::colonne(carte, {16, 14, 16, 14}, 8);
  auto* entete = disposition::ligne(6);
  auto* etincelle = new QLabel(carte);
  etincelle->setPixmap(pixmapGuide(IconeGuide::Etincelle, 16, bleuIconeGuide()));
  entete->addWidget(etincelle);
  auto* mot = texteGuide(carte, QStringLiteral("RÉPONSE"), 12, false);
  QFont f = mot->font();
  f.setWeight(QFont::ExtraBold);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  mot->setFont(f);
  mot->setStyleSheet(QStringLiteral("color: %1;").arg(bleuIconeGuide().name()));
  entete->addWidget(mot);
  entete->addStretch(1);
  l->addLayout(entete);
  auto* texte = texteGuide(carte, serveur::texte(r.value(QLatin1String("texte"))), 15);
  texte->setObjectName(QStringLiteral("texteReponse"));
  texte->setTextFormat(Qt::RichText);
  // Line height 1.4, the answer itself shown as plain text.
  texte->setText(QStringLiteral("<div style=\"line-height:140%\">%1</div>")
                     .arg(serveur::texte(r.value(QLatin1String("texte")))
                              .toHtmlEscaped()
                              .replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
  l->addWidget(texte);
  ajouterVariantes(l, r);
  const QJsonValue leconValeur = r.value(QLatin1String("lecon"));
  const QString idLecon =
      leconValeur.isObject() ? serveur::texte(leconValeur.toObject().value(QLatin1String("id"))) : QString();
  // The button needs a lesson known on this device. If the answer names none, or one missing from
  // the loaded content, the text stands alone.
  const _Lecon* lecon = idLecon.isEmpty() ? nullptr : leconDeId(idLecon);
  if (lecon) {
    // The moment appears in the label as received and also picks the chapter: "1:15" gives "(à
    // 1:15)" and the last chapter starting by second 75. An empty one gives chapter -1.
    const QString moment = serveur::texte(r.value(QLatin1String("moment")));
    const QString libelle = moment.isEmpty()
                                ? QStringLiteral("Voir le tutoriel")
                                : QStringLiteral("Voir le tutoriel (à ") + moment + QLatin1Char(')');
    auto* voir = boutonPleinGuide(carte, QStringLiteral("boutonVoirTutoriel"), libelle, IconeGuide::Lecture,
                                  kBleuGuide);
    const _Lecon copie = *lecon;
    const int chapitre = chapitreDuMoment(copie, moment);
    connect(voir, &QPushButton::clicked, this, [this, copie, chapitre] { _ouvrir(copie, chapitre); });
    l->addWidget(voir, 0, Qt::AlignLeft);
  }
  return carte;
}

// Adds the sector part of an answer. A missing or mistyped "variantes" reads as an empty object,
// which leaves both lists empty, and then nothing is added.
void GuideMeruvaVue::ajouterVariantes(QVBoxLayout* l, const QJsonObject& reponse) {
  const QJsonObject v = reponse.value(QLatin1String("variantes")).toObject();
  QStringList pour, secteurs;
  for (const QJsonValue& x : v.value(QLatin1String("pour")).toArray()) pour.append(serveur::texte(x));
  for (const QJsonValue& x : v.value(QLatin1String("secteurs")).toArray()) secteurs.append(serveur::texte(x));
  const QJsonValue demanderValeur = v.value(QLatin1String("demander"));
  const bool demander = demanderValeur.isBool() && demanderValeur.toBool();
  QWidget* parent = l->parentWidget();
  // The "Pour" line gives way once the user says the sector is wrong; _choixSecteur then opens the
  // chips below, provided the answer lists sectors.
  if (!pour.isEmpty() && !_choixSecteur) {
    auto* h = new QHBoxLayout;
    auto* t =
        texteGuide(parent, QStringLiteral("Pour : ") + pour.join(QStringLiteral(", ")), 12.5, false, true);
    t->setObjectName(QStringLiteral("textePour"));
    h->addWidget(t, 1);
    auto* autre = bouton::simple(QStringLiteral("Ce n'est pas votre métier ?"), parent, "lien",
                                 QStringLiteral("boutonAutreMetier"));
    connect(autre, &QPushButton::clicked, this, [this] {
      _choixSecteur = true;
      redessiner();
    });
    h->addWidget(autre);
    l->addLayout(h);
  }
  // The chips appear either because the server asks for the sector or because the user wants to
  // change it.
  if ((demander || _choixSecteur) && !secteurs.isEmpty()) {
    auto* q = texteGuide(parent, QStringLiteral("Pour quel métier ?"), 14, true);
    q->setObjectName(QStringLiteral("questionMetier"));
    l->addWidget(q);
    auto* zone = new QWidget(parent);
    zone->setObjectName(QStringLiteral("pucesMetiers"));
    auto* puces = new DispositionPucesGuide(zone, 8);
    // "Autre" is added to the server's list; _choisirSecteur knows it by this exact text and turns
    // it into an empty choice.
    for (const QString& s : secteurs + QStringList{QStringLiteral("Autre")}) {
      auto* p = bouton::simple(s, zone, "puce", QStringLiteral("puceMetier_") + s);
      p->setCursor(Qt::PointingHandCursor);
      connect(p, &QPushButton::clicked, this, [this, s] { _choisirSecteur(s); });
      puces->addWidget(p);
    }
    l->addWidget(zone);
  }
}

// ---- typing and answers

void GuideMeruvaVue::_surFrappe(const QString& texte) {
  // Stored first, because majChamp and redessiner read the query from the member. The answer
  // request gets the trimmed text, so spaces at the ends do not make a new question.
  _requete = texte;
  majChamp();
  redessiner();
  _demanderReponse(texte.trimmed());
  _minuterieRecherche->demarrer(kMsRecherche);
}

void GuideMeruvaVue::_demanderReponse(const QString& question) {
  // Stopping the wait first means that quick typing sends one request, for the text as it stands
  // after the pause.
  _minuterieReponse->arreter();
  if (question.size() > 3 && !_lecons.isEmpty()) {
    _questionAttendue = question;
    _minuterieReponse->demarrer(kMsReponse);
    return;
  }
  // The question became too short: "logo" cut to "log" takes the card away. Raising the generation
  // makes a reply still on its way count as outdated.
  if (_reponse || _attenteReponse) {
    _reponse.reset();
    _attenteReponse = false;
    ++_generationReponse;
    redessiner();
  }
  // Forgetting the last question lets the same words, typed again, be sent again.
  _derniereQuestion.clear();
}

QCoro::Task<> GuideMeruvaVue::envoyerDemandeReponse(QString question) {
  // Adding a space restarts the timer with the same trimmed question; returning here keeps the
  // answer on screen instead of asking twice.
  if (question == _derniereQuestion) co_return;
  QPointer<GuideMeruvaVue> self(this);
  // This number marks the request as the newest; it is compared again after the wait, when another
  // question may have been sent.
  const quint64 generation = ++_generationReponse;
  _derniereQuestion = question;
  _attenteReponse = true;
  _reponse.reset();
  redessiner();
  QJsonObject demande{{"action", "repondre"}, {"app", "meruva"}, {"q", question}};
  const QString secteur = _secteur();
  if (!secteur.isEmpty()) demande.insert(QStringLiteral("secteur"), secteur);
  std::optional<QJsonObject> garde;
  try {
    const ReponseServeur r = co_await AideServeur::poster(demande, AideServeur::kDelaiReponseMs);
    if (r.statutHttp == 200)
      if (auto json = AideServeur::objetReponse(r)) {
        const QJsonValue couvert = json->value(QLatin1String("couvert"));
        // An answer is kept only if the server says it is covered with a true boolean. Another
        // status, an unreadable body or a failure leaves garde empty, and the waiting ring then
        // gives way to no card.
        if (couvert.isBool() && couvert.toBool()) garde = std::move(json);
      }
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Réponse du guide non reçue : ") +
                                texteErreurCourante(std::current_exception());
  }
  if (!self) co_return;
  // The text is compared as well as the generation: during the one-second pause the user may have
  // typed something else for which no request has yet raised the count.
  if (generation != _generationReponse || _saisie->text().trimmed() != question) {
    // Dropped: the same question typed again later is asked again.
    if (_derniereQuestion == question && generation == _generationReponse) _derniereQuestion.clear();
    co_return;
  }
  _reponse = std::move(garde);
  _attenteReponse = false;
  redessiner();
}

void GuideMeruvaVue::_choisirSecteur(const QString& choix) {
  // An empty string stands for "Autre": _secteur then falls back on the sector the screen was
  // opened with.
  const QString garde = choix == QLatin1String("Autre") ? QString() : choix;
  try {
    PreferencesStore::instance().setString(kCleSecteur, garde);
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Secteur du guide non enregistré : ") +
                                texteErreurCourante(std::current_exception());
  }
  // Applied even when saving failed; the choice then holds while this screen lives.
  _secteurChoisi = garde;
  _choixSecteur = false;
  // The words have not changed, only the sector, so without this envoyerDemandeReponse would take
  // the question as already asked and return at once.
  _derniereQuestion.clear();
  _demanderReponse(_requete.trimmed());
  redessiner();
}

// ---- rotating examples

void GuideMeruvaVue::_tournerExemple() {
  // The hint changes only when it can be seen and nobody is using the field: not while it has
  // focus or text, during a voice question, or with the application in the background.
  if (!isVisible() || _aLeFocus || !_saisie->text().isEmpty() || _ecoute || _transcription) return;
  if (QGuiApplication::applicationState() != Qt::ApplicationActive) return;
  // The examples are gathered again only after _appliquer has raised the version. The queue is
  // emptied with them, so that no question from the former content comes up.
  if (_sourceExemples != _versionLecons) {
    _exemples = exemplesDuGuide(_lecons);
    _fileExemples.clear();
    _sourceExemples = _versionLecons;
  }
  // A single example has nothing to turn with, so the hint stays as it is.
  if (_exemples.size() < 2) return;
  // Shuffles a full round once the last one is used up, so each example comes once per round. The
  // swaps run from the end, with a draw from 0 to i: for three examples, below 3 and then below 2.
  if (_fileExemples.isEmpty()) {
    _fileExemples = _exemples;
    for (qsizetype i = _fileExemples.size() - 1; i > 0; --i)
      _fileExemples.swapItemsAt(i, qsizetype(tirageGuide(quint32(i + 1))));
  }
  _exemple = _fileExemples.takeLast();
  majChamp();
}

// ---- opening

void GuideMeruvaVue::_ouvrir(const _Lecon& lecon, int chapitre) {
  // Lessons handed to the lesson page as related: first the current search results, then those of
  // the same category. Nothing is filtered here, so a lesson can come twice and the opened one can
  // be among them.
  QVariantList liees;
  for (const ResultatGuide& r : _resultats())
    if (const _Lecon* l = leconDeId(r.id)) liees.append(l->donnees.toVariantMap());
  for (const _Lecon& l : _lecons)
    if (l.categorieId() == lecon.categorieId()) liees.append(l.donnees.toVariantMap());
  Navigateur* nav = Navigateur::de(this);
  if (!nav) return;
  // Page arguments travel as variants, so lessons go as maps and the page's factory below builds
  // them back into _Lecon.
  QWidget* page = nav->push(QStringLiteral("_LeconMeruva"),
                            {{QStringLiteral("lecon"), lecon.donnees.toVariantMap()},
                             {QStringLiteral("lecons"), liees},
                             {QStringLiteral("chapitre"), chapitre},
                             {QStringLiteral("recherche"), _requete.trimmed()},
                             {QStringLiteral("nomCategorie"), _nomCat(lecon.categorieId())}});
  if (!page) return;
  // Back on the guide: the lesson screen has recorded the lesson as seen.
  auto retour = std::make_shared<QMetaObject::Connection>();
  *retour = connect(nav, &Navigateur::pageChangee, this, [this, retour](QWidget* courant) {
    // Page changes that do not bring this screen back are ignored. On the one that does, the
    // connection removes itself through the shared handle, so several openings do not pile up
    // handlers.
    if (!courant || !courant->isAncestorOf(this)) return;
    disconnect(*retour);
    relireVus();
  });
}

// The category page gets plain fields to draw and no lesson objects. It hands back an id, and the
// lesson is then looked up among those loaded at that moment.
void GuideMeruvaVue::_ouvrirCategorie(const QJsonObject& categorie) {
  const QString id = idCategorieGuide(categorie);
  QVariantList lecons;
  for (const _Lecon& l : _lecons) {
    if (id.isNull() || l.categorieId() != id) continue;
    lecons.append(QVariantMap{{QStringLiteral("id"), l.id()},
                              {QStringLiteral("titre"), l.titre()},
                              {QStringLiteral("type"), l.typeMedia()},
                              {QStringLiteral("sousTitre"), sousTitre(l)}});
  }
  RappelsGuide rappels;
  // The callbacks live in another page's arguments and may be called once this screen is gone,
  // hence a guarded pointer instead of this.
  QPointer<GuideMeruvaVue> self(this);
  rappels.ouvrirLecon = [self](const QString& idLecon) {
    if (!self) return;
    if (const _Lecon* l = self->leconDeId(idLecon)) self->_ouvrir(*l);
  };
  if (Navigateur* nav = Navigateur::de(this))
    nav->push(QStringLiteral("PageCategorieMeruva"),
              {{QStringLiteral("nom"), serveur::texte(categorie.value(QLatin1String("nom")))},
               {QStringLiteral("lecons"), lecons},
               {QStringLiteral("rappels"), QVariant::fromValue(rappels)}});
}

// Passes on the filled categories with two callbacks: one counts lessons from the current content,
// giving 0 once this screen is gone, the other opens the chosen category as a chip would.
void GuideMeruvaVue::ouvrirToutesCategories() {
  QVariantList categories;
  for (const QJsonObject& c : _catsPleines()) categories.append(c.toVariantMap());
  RappelsGuide rappels;
  QPointer<GuideMeruvaVue> self(this);
  rappels.compter = [self](const QJsonObject& c) { return self ? self->_nbDe(c) : 0; };
  rappels.surChoix = [self](const QJsonObject& c) {
    if (self) self->_ouvrirCategorie(c);
  };
  if (Navigateur* nav = Navigateur::de(this))
    nav->push(QStringLiteral("_ToutesCategoriesMeruva"),
              {{QStringLiteral("categories"), categories},
               {QStringLiteral("rappels"), QVariant::fromValue(rappels)}});
}

// ---- voice

void GuideMeruvaVue::_preparerVoix() {
  // Shows the microphone without asking for permission; that question waits until the user first
  // taps it.
  _voixPrete = true;
  majChamp();
}

void GuideMeruvaVue::_micro() {
  // One button serves to start and to stop; the coroutine tells the two apart by _ecoute.
  lancerTache(_ecouterParLeServeur(), QStringLiteral("Question à voix haute"));
}

QCoro::Task<> GuideMeruvaVue::_ecouterParLeServeur() {
  if (_ecoute) {
    co_await _arreterEtTranscrire();
    co_return;
  }
  QPointer<GuideMeruvaVue> self(this);
  try {
    // Created at the first spoken question and kept for the next ones.
    if (!_enregistreur) _enregistreur = creerEnregistreurVoix();
    const bool autorise = co_await _enregistreur->autorise();
    if (!self) co_return;
    if (!autorise) {
      Avis::info(QStringLiteral("Autorisez le micro pour MERUVA dans les réglages du téléphone."),
                 kMsMessageVoix, window());
      co_return;
    }
    _enregistreur->demarrer(cheminQuestionGuide());
    // Set after demarrer has returned, so a recorder that throws on starting does not leave the
    // screen in listening mode. The timer then ends a recording the user forgets, by the same path
    // as a second tap.
    _ecoute = true;
    majChamp();
    _minuterieEcoute->demarrer(kMsEcoute);
  } catch (...) {
    if (!self) co_return;
    _ecoute = false;
    majChamp();
  }
}

QCoro::Task<> GuideMeruvaVue::_arreterEtTranscrire() {
  _minuterieEcoute->arreter();
  // Both the second tap and the time limit lead here; whichever comes later finds _ecoute false
  // and does nothing.
  if (!_ecoute) co_return;
  QPointer<GuideMeruvaVue> self(this);
  std::optional<QString> chemin;
  try {
    chemin = _enregistreur->arreter();
  } catch (...) {
    qWarning().noquote() << QStringLiteral("Enregistrement de la voix non arrêté : ") +
                                texteErreurCourante(std::current_exception());
  }
  // Both flags change before the network wait, so the field shows the transcription while the
  // request runs and the microphone button is disabled.
  _ecoute = false;
  _transcription = true;
  majChamp();
  QString texte;
  if (chemin) {
    QFile f(*chemin);
    if (f.open(QIODevice::ReadOnly)) {
      const QJsonObject demande{
          {"action", "voix"}, {"app", "meruva"}, {"audio", QString::fromLatin1(f.readAll().toBase64())}};
      f.close();
      try {
        const ReponseServeur r = co_await AideServeur::poster(demande, AideServeur::kDelaiVoixMs);
        if (r.statutHttp == 200)
          if (auto json = AideServeur::objetReponse(r))
            texte = serveur::texte(json->value(QLatin1String("texte"))).trimmed();
      } catch (...) {
        qWarning().noquote() << QStringLiteral("Voix non transcrite : ") +
                                    texteErreurCourante(std::current_exception());
      }
    }
  }
  if (!self) co_return;
  _transcription = false;
  majChamp();
  // Failures meet here: a recorder that did not stop, an unreadable file, a refused or failed
  // request and a silent recording all leave the text empty and show the same message.
  if (texte.isEmpty()) {
    Avis::info(QStringLiteral("Je n'ai pas compris. Parlez près du téléphone, puis réessayez."),
               kMsMessageVoix, window());
    co_return;
  }
  texte = texte.left(1).toUpper() + texte.mid(1);
  // setText emits textChanged only when the text differs, and that signal runs _surFrappe. The
  // same question spoken twice would start nothing, so the handler is then called directly.
  if (_saisie->text() == texte)
    _surFrappe(texte);
  else
    _saisie->setText(texte);
  _saisie->setCursorPosition(int(texte.size()));
}

// ---- pages

QCoro::Task<> ouvrirGuideMeruva(QWidget* context, QString secteur) {
  // The context is used before the wait and not after it, so it may go away while the guide is
  // open. Without a navigator or a page the task ends at once.
  Navigateur* nav = Navigateur::de(context);
  if (!nav) co_return;
  QPointer<QWidget> page = nav->push(QStringLiteral("GuideMeruva"), {{QStringLiteral("secteur"), secteur}});
  if (!page) co_return;
  co_await attendreTantQueVit(page.data(), std::chrono::milliseconds(-1));
}

// Ties page names to the functions that build them. The names must match those given to push, and
// the argument keys those read here; a missing text or list argument reads as empty.
void enregistrerPagesGuide() {
  enregistrerPagesContact();
  Pages::enregistrer(QStringLiteral("GuideMeruva"), [](const QVariantMap& args) -> QWidget* {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("GuideMeruva"));
    auto* l = disposition::colonne(page, {}, 0);
    l->addWidget(_barreMeruva(page, QStringLiteral("Guide sur l'utilisation")));
    auto* vue = new GuideMeruvaVue(args.value(QStringLiteral("secteur")).toString(), page);
    l->addWidget(vue, 1);
    // The view passes its focus on to the search field, so the user can type as soon as the page
    // opens.
    clavier::premierFocus(page, vue);
    clavier::retour(page);
    return page;
  });
  Pages::enregistrer(QStringLiteral("PageCategorieMeruva"), [](const QVariantMap& args) -> QWidget* {
    return new PageCategorieMeruva(args.value(QStringLiteral("nom")).toString(),
                                   args.value(QStringLiteral("lecons")).toList(),
                                   args.value(QStringLiteral("rappels")).value<RappelsGuide>());
  });
  Pages::enregistrer(QStringLiteral("_ToutesCategoriesMeruva"), [](const QVariantMap& args) -> QWidget* {
    QList<QJsonObject> categories;
    // Undoes the toVariantMap of ouvrirToutesCategories, so that the page and its callbacks work
    // on JSON objects again.
    for (const QVariant& v : args.value(QStringLiteral("categories")).toList())
      categories.append(QJsonObject::fromVariantMap(v.toMap()));
    return new _ToutesCategoriesMeruva(categories,
                                       args.value(QStringLiteral("rappels")).value<RappelsGuide>());
  });
  Pages::enregistrer(QStringLiteral("_VueWeb"), [](const QVariantMap& args) -> QWidget* {
    return new _VueWeb(args.value(QStringLiteral("url")).toString());
  });
  // A web page under the brand bar with its title: the maker's shop from the sign-in help sheet.
  Pages::enregistrer(QStringLiteral("_EcranWeb"), [](const QVariantMap& args) -> QWidget* {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("_EcranWeb"));
    auto* l = disposition::colonne(page, {}, 0);
    l->addWidget(_barreMeruva(page, args.value(QStringLiteral("titre")).toString()));
    l->addWidget(new _VueWeb(args.value(QStringLiteral("url")).toString(), page), 1);
    clavier::retour(page);
    return page;
  });
  Pages::enregistrer(QStringLiteral("_LeconMeruva"), [](const QVariantMap& args) -> QWidget* {
    QList<_Lecon> lecons;
    for (const QVariant& v : args.value(QStringLiteral("lecons")).toList())
      lecons.append(_Lecon(QJsonObject::fromVariantMap(v.toMap())));
    const QVariant chapitre = args.value(QStringLiteral("chapitre"));
    // Without a chapter argument the page gets -1, the value chapitreDuMoment uses for none; a
    // plain toInt would give 0, which is the first chapter.
    return new _LeconMeruva(_Lecon(QJsonObject::fromVariantMap(args.value(QStringLiteral("lecon")).toMap())),
                            lecons, chapitre.isValid() ? chapitre.toInt() : -1,
                            args.value(QStringLiteral("recherche")).toString(),
                            args.value(QStringLiteral("nomCategorie")).toString());
  });
}
