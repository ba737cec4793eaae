/*
 * Builds a home page with two large card buttons, one opening ApprenantsScreen and the other
 * PresenceEcoleScreen, and two buttons to sign out. The constructor lays out the widgets, several
 * with empty texts; _prepare() then reads the sector, the company and the user name from the
 * preferences, and afficher() writes them in. afficher() runs again at each resize, since the
 * width decides where the company name is cut. Both sign-out buttons start the same coroutine,
 * which asks before it signs out.
 */
#include "secteurs/ecole/presence_cartes_screen.h"
#include "secteurs/ecole/page_ecole.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "accueil/dashboard_entry_hook.h"
#include "auth/deconnexion_ecran.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/question_confirmation.h"
#include "ui/theme.h"

namespace presenceCartesScreen {
namespace {
// The whole card is the button: a flat push button holding the tile's row.
class Tuile : public QPushButton {
 public:
  using QPushButton::QPushButton;
  // QPushButton measures its own text and icon, and a tile has neither, so without this the card
  // would be given far less room than its row needs. The base value serves while no layout is
  // installed.
  QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
  QSize minimumSizeHint() const override { return sizeHint(); }
};
}  // namespace
}  // namespace presenceCartesScreen

PresenceCartesScreen::PresenceCartesScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PresenceCartesScreen"));
  _titreEntreprise = libelle::simple({}, nullptr, "petit", QStringLiteral("titreEntreprise"));
  // An explicit minimum replaces the label's own, which for a one-line text is the full width of
  // the text; the bar can then become narrower than a long company name.
  _titreEntreprise->setMinimumWidth(40);
  QHBoxLayout* lb = pageEcole::barreAccueil(
      this,
      libelle::simple(QStringLiteral("Présence & Cartes"), nullptr, "titre", QStringLiteral("titreEcran")),
      _titreEntreprise);
  QWidget* barre = lb->parentWidget();
  // The cast is unchecked: it relies on barreAccueil() having given this screen a vertical layout,
  // so it must stay after that call.
  auto* racine = static_cast<QVBoxLayout*>(layout());
  lb->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(34, 34), barre));
  auto* sortir = bouton::outil(QStringLiteral("⎋"), QStringLiteral("Déconnexion"), barre,
                               QStringLiteral("deconnexionBarre"));
  sortir->setAccessibleName(QStringLiteral("Déconnexion"));
  connect(sortir, &QToolButton::clicked, this,
          [this] { lancerTache(_confirmLogout(), QStringLiteral("Déconnexion")); });
  lb->addWidget(sortir);

  auto* defile = defilement::zone(this);
  auto* page = new QWidget;
  auto* lp = new QHBoxLayout(page);
  auto* colonne = new QWidget(page);
  colonne->setMaximumWidth(560);
  auto* lc = disposition::colonne(colonne, {16, 24, 16, 24}, 14);
  _nomUtilisateur = libelle::simple({}, colonne, "sous-titre");
  _nomUtilisateur->setObjectName(QStringLiteral("nomUtilisateur"));
  _nomUtilisateur->setAlignment(Qt::AlignCenter);
  lc->addWidget(_nomUtilisateur);
  auto* cartes = _tile(theme::kBleuMarque, QStringLiteral("🪪"), "tuileCartes",
                       QStringLiteral("Générer / imprimer une carte ou toutes les cartes d'une classe."), {});
  // Both tiles use the same object names for their labels, so the search starts from the tile and
  // not from the screen.
  _titreCartes = cartes->findChild<QLabel*>(QStringLiteral("titreTuile"));
  connect(static_cast<QPushButton*>(cartes), &QPushButton::clicked, this,
          [this] { Navigateur::de(this)->push(QStringLiteral("ApprenantsScreen")); });
  lc->addWidget(cartes);
  auto* presence = _tile(theme::kVertSucces, QStringLiteral("⌗"), "tuilePresence", {},
                         QStringLiteral("Présence (scan / manuel)"));
  _sousTitrePresence = presence->findChild<QLabel*>(QStringLiteral("sousTitreTuile"));
  connect(static_cast<QPushButton*>(presence), &QPushButton::clicked, this,
          [this] { Navigateur::de(this)->push(QStringLiteral("PresenceEcoleScreen")); });
  lc->addWidget(presence);
  lc->addSpacing(8);
  auto* deconnexion =
      bouton::simple(QStringLiteral("⎋  Se déconnecter"), colonne, {}, QStringLiteral("seDeconnecter"), 44);
  // Set before styliserDeconnexion(), which uses the pointer without testing it.
  _deconnexion = deconnexion;
  styliserDeconnexion();
  connect(deconnexion, &QPushButton::clicked, this,
          [this] { lancerTache(_confirmLogout(), QStringLiteral("Déconnexion")); });
  lc->addWidget(deconnexion);
  lc->addStretch();
  lp->addStretch();
  // The column takes the room up to its 560 pixels and the stretches share the rest: in a row of
  // 800 it gets 560, with about 120 on each side.
  lp->addWidget(colonne, 100);
  lp->addStretch();
  defile->setWidget(page);
  racine->addWidget(defile, 1);

  clavier::premierFocus(this, presence);
  // Runs once the labels exist, because afficher() writes into them without a null test.
  _prepare();
  lancerTache(DashboardEntryHook::run(this), QStringLiteral("Entrée du tableau de bord"));
}

// Returns a Tuile as a plain QWidget, which is why the constructor may cast it back to
// QPushButton. The subtitle comes before the title in the parameters, and an empty one leaves a
// label that afficher() fills in later.
QWidget* PresenceCartesScreen::_tile(const QColor& couleur, const QString& icone, const char* nom,
                                     const QString& sousTitre, const QString& titre) {
  auto* t = new presenceCartesScreen::Tuile;
  t->setObjectName(QString::fromLatin1(nom));
  t->setProperty("role", "carte");
  t->setCursor(Qt::PointingHandCursor);
  auto* h = disposition::ligne(t, {14, 14, 14, 14}, 14);
  auto* i = libelle::simple(icone, t);
  i->setFixedSize(64, 64);
  i->setAlignment(Qt::AlignCenter);
  // An alpha of 31 out of 255 gives a tint of about 12 % behind the icon. The brand blue is the
  // one colour whose icon takes the theme's accent instead.
  i->setStyleSheet(
      QStringLiteral("QLabel { background: rgba(%1, %2, %3, 31); color: %4; border-radius: 14px; "
                     "font-size: 30px; }")
          .arg(couleur.red())
          .arg(couleur.green())
          .arg(couleur.blue())
          .arg(couleur == theme::kBleuMarque ? theme::accent().name() : couleur.name()));
  h->addWidget(i);
  auto* textes = disposition::colonne(4);
  auto* lt = libelle::simple(titre, t);
  lt->setObjectName(QStringLiteral("titreTuile"));
  QFont f = lt->font();
  f.setPointSize(18);
  f.setBold(true);
  lt->setFont(f);
  lt->setWordWrap(true);
  auto* ls = libelle::simple(sousTitre, t, "discret");
  ls->setObjectName(QStringLiteral("sousTitreTuile"));
  QFont fs = ls->font();
  fs.setPointSize(13);
  ls->setFont(fs);
  ls->setWordWrap(true);
  // Lets the mouse through to the button beneath, so the text is part of the clickable surface.
  for (QLabel* l : {lt, ls}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  textes->addWidget(lt);
  textes->addWidget(ls);
  h->addLayout(textes, 1);
  auto* chevron = libelle::simple(QStringLiteral("›"), t, "discret");
  QFont fc = chevron->font();
  fc.setPointSize(22);
  chevron->setFont(fc);
  h->addWidget(chevron);
  for (QLabel* l : {i, chevron}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  return t;
}

// The red is written into the style sheet as a fixed value and does not follow the theme by
// itself, hence the call at each palette change.
void PresenceCartesScreen::styliserDeconnexion() {
  _deconnexion->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 8px; "
                     "background: transparent; }")
          .arg(theme::couleurs().erreur.name()));
}

void PresenceCartesScreen::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The red of the theme in force: the dark one is lighter, to stay readable.
  if (e->type() == QEvent::PaletteChange && _deconnexion) styliserDeconnexion();
}

// The sector is set first because afficher() builds its wording from TermesSecteur.
void PresenceCartesScreen::_prepare() {
  const PreferencesStore& p = PreferencesStore::instance();
  TermesSecteur::setSecteur(p.texte(QStringLiteral("secteur")));
  _entreprise = p.texte(QStringLiteral("entreprise"));
  _nom = p.texte(QStringLiteral("nom"));
  afficher();
}

void PresenceCartesScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  afficher();
}

void PresenceCartesScreen::afficher() {
  _titreEntreprise->setVisible(!_entreprise.trimmed().isEmpty());
  // One line under the title, cut with an ellipsis; the logo and the sign-out keep their room.
  const int place = std::max(80, width() - 140);
  // At a width of 360 the name gets 220 pixels; under 220 the floor of 80 applies. The cut starts
  // from the full _entreprise and not from the label's text, so the name grows back when the
  // window widens.
  _titreEntreprise->setText(_titreEntreprise->fontMetrics().elidedText(_entreprise, Qt::ElideRight, place));
  _titreEntreprise->setToolTip(_entreprise);
  _nomUtilisateur->setVisible(!_nom.trimmed().isEmpty());
  _nomUtilisateur->setText(_nom);
  _titreCartes->setText(QStringLiteral("Cartes des ") + TermesSecteur::etudiants().toLower());
  _sousTitrePresence->setText(QStringLiteral("Scanner le QR des ") + TermesSecteur::etudiantsMin() +
                              QStringLiteral(" ou enregistrer la présence à la main."));
}

// The screen may be destroyed while the question is open; the guarded pointer is therefore tested
// before anything is done with the answer.
QCoro::Task<> PresenceCartesScreen::_confirmLogout() {
  QPointer<PresenceCartesScreen> self(this);
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmerDeconnexion"), QStringLiteral("Déconnexion"),
      QStringLiteral("Voulez-vous vraiment vous déconnecter ?"), QStringLiteral("Annuler"),
      QStringLiteral("Se déconnecter"));
  if (self && oui) deconnexionEcran::deconnecter(self);
}
