/*
 * Shows an attendance terminal's home page: a clock, the day's check-in QR code, its validity line
 * and a menu for scanning, the report and signing out. The constructor reads the preferences
 * first, builds the widgets, then sizes and fills them. From there a timer drives actualiser(),
 * which passes the day's address to the QrPresence widget and rewrites the dated texts only on a
 * new day. Resizing takes two paths: the page's own resize picks the font and code sizes, while
 * the title's resize cuts the company name to fit.
 */
#include "secteurs/personnel/presence_qr_screen.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "auth/deconnexion_ecran.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/termes_secteur.h"
#include "secteurs/personnel/page_presence.h"
#include "secteurs/personnel/presence_qr.h"
#include "ui/barre_titre.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace presenceQrScreen {
namespace {
QLabel* etiquette(const QString& t, QWidget* parent, const char* nom, const char* role = nullptr) {
  QLabel* l = libelle::enveloppe(t, parent, role);
  l->setObjectName(QString::fromLatin1(nom));
  l->setAlignment(Qt::AlignCenter);
  return l;
}
}  // namespace
}  // namespace presenceQrScreen

PresenceQrScreen::PresenceQrScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PresenceQrScreen"));
  // Comes before any widget: the title bar below is built with _entreprise, and the code needs
  // _idm and _idSuc.
  _load();
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  QFrame* barre = barreTitre(this, _entreprise, &droite);
  // A terminal has no page to go back to.
  if (auto* retour = barre->findChild<QToolButton*>(QStringLiteral("retour"))) retour->hide();
  _titre = barre->findChild<QLabel*>(QStringLiteral("titreEcran"));
  _titre->setStyleSheet(QStringLiteral("font-weight: bold;"));
  _titre->setMinimumWidth(40);
  // With the Ignored policy the label's text has no say in its width. A long company name
  // therefore cannot widen the bar, and rewriting the text in couperTitre() does not ask for a new
  // width in turn.
  _titre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  _titre->installEventFilter(this);
  auto* bouton = boutonMenu(barre, QStringLiteral("menuTerminal"));
  _menu = new QMenu(bouton);
  _menu->setProperty("role", "suppression");
  auto* scan = _menu->addAction(QStringLiteral("⌗  Scanner un travailleur"), this, [this] {
    // The navigator is looked up at the click, not when the menu is built, and nothing happens
    // when none is found.
    if (auto* n = Navigateur::de(this)) n->push(QStringLiteral("PresenceScanTravailleurScreen"));
  });
  scan->setObjectName(QStringLiteral("scan"));
  auto* rapport =
      _menu->addAction(QStringLiteral("🗎  Rapport de présence"), this, [this] { ouvrirRapport(); });
  rapport->setObjectName(QStringLiteral("rapport"));
  auto* sortie = _menu->addAction(QStringLiteral("⏻  Déconnexion"), this,
                                  [this] { deconnexionEcran::deconnecter(this); });
  sortie->setObjectName(QStringLiteral("logout"));
  bouton->setMenu(_menu);
  bouton->setPopupMode(QToolButton::InstantPopup);
  droite->addWidget(bouton);
  racine->addWidget(barre);

  const PagePresence page = pagePresence(this, 480);
  QWidget* colonne = page.colonne;
  colonne->setObjectName(QStringLiteral("colonneTerminal"));
  QVBoxLayout* v = page.v;
  v->addWidget(presenceQrScreen::etiquette(QStringLiteral("POINTAGE DE PRÉSENCE"), colonne, "enteteTerminal",
                                           "encadre"));
  _heure = presenceQrScreen::etiquette({}, colonne, "heureTerminal", "accent");
  v->addWidget(_heure);
  _date = presenceQrScreen::etiquette({}, colonne, "dateTerminal");
  v->addWidget(_date);
  auto* cadre = new QFrame(colonne);
  cadre->setObjectName(QStringLiteral("cadreQr"));
  cadre->setStyleSheet(
      QStringLiteral("QFrame#cadreQr { background: white; border: 2px solid #002060; "
                     "border-radius: 16px; }"));
  auto* ombre = new QGraphicsDropShadowEffect(cadre);
  ombre->setBlurRadius(18);
  ombre->setOffset(0, 4);
  ombre->setColor(QColor(0, 0, 0, 60));
  cadre->setGraphicsEffect(ombre);
  auto* lc = disposition::colonne(cadre, {14, 14, 14, 14});
  _qr = new QrPresence(cadre);
  _qr->setObjectName(QStringLiteral("qrPresence"));
  lc->addWidget(_qr);
  v->addWidget(cadre, 0, Qt::AlignHCenter);
  v->addWidget(presenceQrScreen::etiquette(
      QStringLiteral("Scannez ce QR avec votre smartphone, choisissez Arrivée ou Départ puis "
                     "saisissez votre numéro de téléphone pour enregistrer votre présence."),
      colonne, "aideTerminal"));
  _validite = presenceQrScreen::etiquette({}, colonne, "validiteTerminal", "petit");
  _validite->setStyleSheet(QStringLiteral("font-style: italic;"));
  v->addWidget(_validite);
  v->addStretch();
  racine->addWidget(page.defile, 1);

  _minuterie = secondeVisible(this, [this] { actualiser(); });
  // Escape leaves nothing: the terminal is left by signing out.
  clavier::retour(this, [] {});
  // These three calls use _heure, _qr, _date and _validite, so they must stay after the page is
  // built. They give the screen its first content without waiting for a tick or a resize.
  tailles();
  couperTitre();
  actualiser();
}

// Copies the preferences into members once; a later change to them is not seen until this runs
// again. The company name has a fallback so that the title is not blank.
void PresenceQrScreen::_load() {
  const PreferencesStore& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  _entreprise = p.texte(QStringLiteral("entreprise"));
  if (_entreprise.isEmpty()) _entreprise = QStringLiteral("Entreprise");
  _secteur = p.texte(QStringLiteral("secteur"));
}

// The code is offered its text on each call, but QrPresence returns at once while the address is
// unchanged, so the encoding work happens when the day turns.
void PresenceQrScreen::actualiser() {
  const QDateTime m = horloge::maintenant();
  _heure->setText(m.toString(formatsDate::kHeureSecondes));
  _qr->setTexte(presenceQr::adresse(_idm, _idSuc, m.date()));
  // The day's texts change at midnight only; a tick leaves them alone.
  if (m.date() == _jour) return;
  // _jour starts as a null date, which differs from a valid one, so the first call goes on to fill
  // the day's texts.
  _jour = m.date();
  _date->setText(formatsDate::jourNomme(_jour));
  _validite->setText(QStringLiteral("QR valable pour le ") + _jour.toString(formatsDate::kJour) +
                     QStringLiteral(" — il se met à jour automatiquement chaque jour."));
}

bool PresenceQrScreen::eventFilter(QObject* o, QEvent* e) {
  // The title's width is known once the bar is laid out, after the page's own resize.
  if (o == _titre && e->type() == QEvent::Resize) couperTitre();
  // The event is passed on rather than consumed, so the label still handles its own resize.
  return QWidget::eventFilter(o, e);
}

// Always cuts from the full _entreprise, not from the text on the label. A name shortened in a
// narrow window therefore comes back whole when the window widens.
void PresenceQrScreen::couperTitre() {
  const int place = std::max(40, _titre->width());
  _titre->setText(_titre->fontMetrics().elidedText(_entreprise, Qt::ElideRight, place));
}

// Two sizes only, split at a page width of 600: at 599 the clock is 52 px and the code 240, at 600
// they are 64 px and 300.
void PresenceQrScreen::tailles() {
  const bool large = width() >= 600;
  // A style sheet of its own: the theme's sheet would take a font set in code back at its next pass.
  const QString style = QStringLiteral("font-size: %1px; font-weight: bold;").arg(large ? 64 : 52);
  // Setting a style sheet makes Qt restyle the label even when the text is the same, so the
  // comparison spares that work during a window drag.
  if (_heure->styleSheet() != style) _heure->setStyleSheet(style);
  // Applies the new font now, so that size calculations that follow use it rather than the former
  // one.
  _heure->ensurePolished();
  _qr->setCote(large ? 300 : 240);
}

// The sector decides the report: a school gets its own page, opened without arguments, and the
// others get the workers' page with the branch's id and name.
void PresenceQrScreen::ouvrirRapport() {
  Navigateur* n = Navigateur::de(this);
  if (!n) return;
  if (estSecteurEcole(_secteur)) {
    n->push(QStringLiteral("RapportPresenceEcoleScreen"));
    return;
  }
  const QString nom = preference::nomSuccursale();
  n->push(QStringLiteral("PresencesTravailleurScreen"),
          {{QStringLiteral("id_suc"), _idSuc}, {QStringLiteral("nomSuccursale"), nom}});
}

void PresenceQrScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Must follow every resize of the page, since the choice between the two sizes rests on width()
  // alone.
  tailles();
}
