/*
 * Lets the user edit the seven days and the tolerance of a branch, keeping the edits in _h until
 * the save button is pressed. _init reads the context, then _load fetches the hours and moves the
 * stacked pages from waiting to content or error. The edit handlers change _h first and then call
 * afficher(), which copies it to the widgets, so _save sends _h and does not read the widgets.
 * Coroutines that go on working after a wait first check a QPointer, because the screen may have
 * been destroyed meanwhile.
 */
#include "secteurs/personnel/horaires_service_screen.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/taches.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_heure.h"
#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace horairesServiceScreen {
namespace {
const QString kContexte = QStringLiteral("Horaires de service");
}  // namespace

namespace {
// The values are indexes in _pile, so their order must follow the order in which the constructor
// adds the pages.
enum Page { kAttente, kErreur, kContenu };
}  // namespace

namespace {
// Draws an outlined square with a small outlined box at its top and a filled one below. Positions
// are fractions of the given size: at 24 by 24 the square starts at 2.88 and is 18.24 wide. Pen
// width and corner radius stay fixed.
QIcon iconeSauver() {
  return iconeTheme(
      [](QPainter& p, const QSizeF& t, const QColor& c) {
        const QRectF r(t.width() * 0.12, t.height() * 0.12, t.width() * 0.76, t.height() * 0.76);
        p.setPen(QPen(c, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, 1.5, 1.5);
        p.drawRect(QRectF(r.left() + r.width() * 0.22, r.top(), r.width() * 0.5, r.height() * 0.3));
        p.setBrush(c);
        p.drawRect(QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.58, r.width() * 0.6,
                          r.height() * 0.3));
      },
      [] { return theme::couleurs().surAccent; });
}
}  // namespace
}  // namespace horairesServiceScreen

// The defaults must be in _h before the cards are built, because the tiles take their day names
// from _h.jours.
HorairesServiceScreen::HorairesServiceScreen(QWidget* parent)
    : PageReponse(parent), _h(horairesService::defauts()) {
  setObjectName(QStringLiteral("HorairesServiceScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(barreTitre(this, QStringLiteral("Horaires de service")));

  _pile = new QStackedWidget(this);
  auto* attente = new QWidget(_pile);
  (new QVBoxLayout(attente))->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  _pile->addWidget(attente);

  auto* echec = new QWidget(_pile);
  auto* ve = new QVBoxLayout(echec);
  ve->addStretch();
  _erreur = libelle::enveloppe({}, echec, "erreur", QStringLiteral("erreurChargement"));
  _erreur->setAlignment(Qt::AlignCenter);
  ve->addWidget(_erreur);
  auto* reessayer =
      bouton::simple(QStringLiteral("Réessayer"), echec, "secondaire", QStringLiteral("reessayer"));
  ve->addWidget(reessayer, 0, Qt::AlignHCenter);
  ve->addStretch();
  // A retry runs _load and not _init, so it reuses the context read when the screen opened.
  connect(reessayer, &QPushButton::clicked, this, [this] {
    etat(horairesServiceScreen::kAttente);
    lancerTache(_load(), horairesServiceScreen::kContexte);
  });
  _pile->addWidget(echec);

  auto* defile = defilement::zone(_pile, QStringLiteral("contenuHoraires"));
  auto* porteur = surface::fond(defile, "transparent");
  auto* col = disposition::colonne(porteur, {16, 12, 16, 16}, 10);
  col->addWidget(libelle::enveloppe(
      QStringLiteral("Définissez, pour chaque jour, l'heure de début et de fin de service. Ces "
                     "horaires servent au calcul du retard / de l'avance lors du pointage. "
                     "Décochez un jour non travaillé (ex. dimanche)."),
      porteur, "encadre", QStringLiteral("aideHoraires")));
  for (int i = 0; i < 7; ++i) col->addWidget(_buildJourTile(i));
  col->addWidget(_buildToleranceCard());
  col->addStretch();
  defile->setWidget(porteur);
  _pile->addWidget(defile);
  racine->addWidget(_pile, 1);

  auto* bas = disposition::ligne(nullptr, {16, 8, 16, 12});
  _enregistrer = new QPushButton(horairesServiceScreen::iconeSauver(), QStringLiteral("Enregistrer"), this);
  _enregistrer->setObjectName(QStringLiteral("enregistrerHoraires"));
  _enregistrer->setProperty("role", "primaire");
  _enregistrer->setMinimumHeight(44);
  _enregistrer->setEnabled(false);
  auto* lb = disposition::ligne(_enregistrer, {12, 0, 0, 0});
  _anneauEnregistrer = new Anneau(18, _enregistrer);
  _anneauEnregistrer->setCouleur(Qt::white);
  _anneauEnregistrer->hide();
  lb->addWidget(_anneauEnregistrer, 0, Qt::AlignVCenter);
  lb->addStretch();
  bas->addWidget(_enregistrer);
  racine->addLayout(bas);
  connect(_enregistrer, &QPushButton::clicked, this,
          [this] { lancerTache(_save(), horairesServiceScreen::kContexte); });

  clavier::actionPrincipale(this, _enregistrer);
  clavier::retour(this);
  clavier::premierFocus(this, _tuiles[0].actif);
  // The widgets that afficher() touches all exist by now. _init comes last because a QCoro task
  // starts running as soon as it is called, and _load changes the page and the save button before
  // its first wait.
  afficher();
  lancerTache(_init(), horairesServiceScreen::kContexte);
}

// Saving is allowed only when hours have been loaded and neither a load nor a save is running.
// _charge turns true on a successful load, so after a failed first load the defaults cannot
// overwrite the stored hours.
void HorairesServiceScreen::etat(int page) {
  _chargement = page == horairesServiceScreen::kAttente;
  _pile->setCurrentIndex(page);
  _enregistrer->setEnabled(_charge && !_chargement && !_enregistrement);
}

// Builds the card of one day; jour, from 0 to 6, is the index in both _h.jours and _tuiles. The
// hours and the rest label are both created, and afficher() shows one of them.
QWidget* HorairesServiceScreen::_buildJourTile(int jour) {
  const QString nom = _h.jours[size_t(jour)].jour;
  auto* c = carte::cadre(nullptr, QStringLiteral("jour_") + nom);
  auto* v = disposition::colonne(c, {14, 10, 14, 12});
  auto* haut = new QHBoxLayout;
  auto* titre = libelle::enveloppe(nom, c, "sous-titre");
  haut->addWidget(titre, 1);
  Tuile& t = _tuiles[size_t(jour)];
  t.actif = new QCheckBox(QStringLiteral("Travaillé"), c);
  t.actif->setObjectName(QStringLiteral("actif_") + nom);
  t.actif->setAccessibleName(nom + QStringLiteral(" travaillé"));
  haut->addWidget(t.actif);
  v->addLayout(haut);
  t.heures = new QWidget(c);
  auto* h = disposition::ligne(t.heures, {});
  h->addWidget(_heureBtn(QStringLiteral("Début"), &t.debut, "debut_", jour));
  h->addWidget(_heureBtn(QStringLiteral("Fin"), &t.fin, "fin_", jour));
  v->addWidget(t.heures);
  t.repos = libelle::enveloppe(QStringLiteral("Jour non travaillé"), c, "discret");
  t.repos->setObjectName(QStringLiteral("repos_") + nom);
  v->addWidget(t.repos);
  // The new state goes into _h before afficher(), which would otherwise put the old one back in
  // the box.
  connect(t.actif, &QCheckBox::toggled, this, [this, jour](bool oui) {
    _h.jours[size_t(jour)].actif = oui;
    afficher();
  });
  return c;
}

// Builds a button holding a caption and a time, and hands the time label back through temps so
// that afficher() can fill it. With the prefix "debut_" and Lundi, the object names are
// "debut_Lundi" and "debut_Lundi_heure".
QPushButton* HorairesServiceScreen::_heureBtn(const QString& label, QLabel** temps, const char* nom,
                                              int jour) {
  const QString cle = QString::fromLatin1(nom) + _h.jours[size_t(jour)].jour;
  auto* b = new QPushButton;
  b->setObjectName(cle);
  b->setAccessibleName(label + QLatin1Char(' ') + _h.jours[size_t(jour)].jour);
  b->setMinimumHeight(64);
  auto* v = disposition::colonne(b, {10, 6, 10, 6}, 0);
  auto* l = libelle::enveloppe(label, b, "petit");
  *temps = libelle::enveloppe({}, b, {}, (cle.toLatin1() + "_heure").constData());
  QFont f = (*temps)->font();
  f.setPointSizeF(f.pointSizeF() * 1.6);
  f.setBold(true);
  (*temps)->setFont(f);
  for (QLabel* x : {l, *temps}) {
    // The labels lie over the button; with this attribute, mouse events go straight to the button
    // beneath.
    x->setAttribute(Qt::WA_TransparentForMouseEvents);
    x->setAlignment(Qt::AlignCenter);
    v->addWidget(x);
  }
  // The prefix also decides the field: exactly "debut_" means the start, another text means the
  // end.
  const QString champ = QString::fromLatin1(nom) == QLatin1String("debut_") ? QStringLiteral("heure_debut")
                                                                            : QStringLiteral("heure_fin");
  connect(b, &QPushButton::clicked, this,
          [this, jour, champ] { lancerTache(_pickHeure(jour, champ), horairesServiceScreen::kContexte); });
  return b;
}

QWidget* HorairesServiceScreen::_buildToleranceCard() {
  auto* c = carte::cadre(nullptr, QStringLiteral("carteTolerance"));
  auto* v = disposition::colonne(c, {14, 10, 14, 12});
  v->addWidget(libelle::enveloppe(QStringLiteral("Minutes de tolérance"), c, "sous-titre"));
  v->addWidget(libelle::enveloppe(
      QStringLiteral("Le temps de scanner peut faire perdre une minute au travailleur malgré lui. "
                     "Ce nombre de minutes est déduit de l'heure d'arrivée avant le calcul du "
                     "retard. Ex. : 1 → une arrivée scannée à 08:01 est comptée à 08:00."),
      c, "discret"));
  auto* h = new QHBoxLayout;
  _moins = bouton::simple(QStringLiteral("−"), c, {}, QStringLiteral("moinsTolerance"));
  _moins->setAccessibleName(QStringLiteral("Une minute de moins"));
  _plus = bouton::simple(QStringLiteral("+"), c, {}, QStringLiteral("plusTolerance"));
  _plus->setAccessibleName(QStringLiteral("Une minute de plus"));
  _tolerance = libelle::enveloppe({}, c, "titre", QStringLiteral("valeurTolerance"));
  _tolerance->setAlignment(Qt::AlignCenter);
  for (QPushButton* b : {_moins, _plus}) {
    b->setProperty("role", "secondaire");
    b->setFixedSize(48, 40);
  }
  h->addStretch();
  h->addWidget(_moins);
  h->addWidget(_tolerance);
  h->addWidget(_plus);
  h->addStretch();
  v->addLayout(h);
  // The handlers test the bounds themselves, besides afficher() disabling the buttons: at 60, one
  // more step up leaves 60.
  connect(_moins, &QPushButton::clicked, this, [this] {
    if (_h.tolerance > 0) --_h.tolerance;
    afficher();
  });
  connect(_plus, &QPushButton::clicked, this, [this] {
    if (_h.tolerance < 60) ++_h.tolerance;
    afficher();
  });
  return c;
}

// Copies _h to the widgets without changing it, so it can follow any edit. The seven tiles and the
// tolerance card must exist first.
void HorairesServiceScreen::afficher() {
  for (size_t i = 0; i < 7; ++i) {
    const horairesService::Jour& j = _h.jours[i];
    Tuile& t = _tuiles[i];
    {
      // Without the blocker, a box that changes here would emit toggled, whose handler writes _h
      // and calls afficher() again from inside this loop.
      const QSignalBlocker bloque(t.actif);
      t.actif->setChecked(j.actif);
    }
    t.heures->setVisible(j.actif);
    t.repos->setVisible(!j.actif);
    t.debut->setText(j.debut);
    t.fin->setText(j.fin);
  }
  _tolerance->setText(QString::number(_h.tolerance) + QStringLiteral(" min"));
  _moins->setEnabled(_h.tolerance > 0);
  _plus->setEnabled(_h.tolerance < 60);
}

QCoro::Task<> HorairesServiceScreen::_init() {
  _ctx = horairesService::Contexte::lire();
  co_await _load();
}

QCoro::Task<> HorairesServiceScreen::_load() {
  QPointer<HorairesServiceScreen> self(this);
  // Each load takes a new number, and an answer whose number is no longer the latest is dropped,
  // so a slow older request cannot replace newer hours.
  const int demande = ++_generation;
  etat(horairesServiceScreen::kAttente);
  try {
    horairesService::Horaires h = co_await horairesService::charger(_ctx);
    // self is tested first: _generation is a member and cannot be read once the screen is gone.
    if (!self || demande != _generation) co_return;
    _h = std::move(h);
    // Set before etat(), which reads it to enable the save button.
    _charge = true;
    afficher();
    etat(horairesServiceScreen::kContenu);
  } catch (const std::exception& e) {
    if (!self || demande != _generation) co_return;
    _erreur->setText(QStringLiteral("Erreur : ") + texteErreur(e));
    etat(horairesServiceScreen::kErreur);
  }
}

// Gives the time on which the dialog opens, replacing the parts that cannot be read: "7" gives
// 07:00, "abc:15" gives 08:15, and "25:00" is no valid time, so it gives 08:00.
QTime HorairesServiceScreen::heureDepart(const QString& texte) {
  const QStringList p = texte.split(u':');
  bool ok = false;
  int h = p.value(0).toInt(&ok);
  if (!ok) h = 8;
  int m = p.size() > 1 ? p.at(1).toInt(&ok) : 0;
  if (!ok) m = 0;
  const QTime t(h, m);
  return t.isValid() ? t : QTime(8, 0);
}

// Opens the dialog on the day's current start or end and writes the choice to _h only; storing it
// waits for _save. Without a choice nothing changes.
QCoro::Task<> HorairesServiceScreen::_pickHeure(int jour, QString champ) {
  QPointer<HorairesServiceScreen> self(this);
  const bool debut = champ == QLatin1String("heure_debut");
  const QString actuelle = debut ? _h.jours[size_t(jour)].debut : _h.jours[size_t(jour)].fin;
  const auto choisie = co_await dialogueHeure::choisir(
      this, (debut ? QStringLiteral("Début — ") : QStringLiteral("Fin — ")) + _h.jours[size_t(jour)].jour,
      heureDepart(actuelle));
  if (!self || !choisie) co_return;
  const QString texte = choisie->toString(formatsDate::kHeure);
  (debut ? _h.jours[size_t(jour)].debut : _h.jours[size_t(jour)].fin) = texte;
  afficher();
}

QCoro::Task<> HorairesServiceScreen::_save() {
  // Refuses a second save while one is running, and a save before the first successful load.
  if (_enregistrement || !_charge) co_return;
  QPointer<HorairesServiceScreen> self(this);
  _enregistrement = true;
  _enregistrer->setEnabled(false);
  _enregistrer->setText(QStringLiteral("Enregistrement…"));
  _enregistrer->setIcon(QIcon());
  _anneauEnregistrer->show();
  try {
    co_await horairesService::enregistrer(_ctx, _h);
    if (!self) co_return;
    Avis::succes(QStringLiteral("Horaires enregistrés"), Avis::kDureeCourteMs, window());
    _enregistrement = false;
    repondre(true);
    co_return;
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  // The flag is cleared before etat(), which would otherwise leave the button disabled. After a
  // failure the page has not answered and _h still holds the edits, so the user can try again.
  _enregistrement = false;
  _anneauEnregistrer->hide();
  _enregistrer->setIcon(horairesServiceScreen::iconeSauver());
  _enregistrer->setText(QStringLiteral("Enregistrer"));
  etat(horairesServiceScreen::kContenu);
}
