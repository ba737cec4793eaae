/*
 * Assembles the parts of desk and tile screens: bars, title lines, search icons and fields,
 * dialogs and a floating add button. A bar builder returns a Barre of plain pointers, through
 * which titres and logoSombre then add to that bar. barrePoste chains barre and titres, naming
 * their widgets from one suffix. A dialog is made by dialogue, then shown through ouvrir. Nothing
 * is remembered between calls, so placer has to run again when the screen changes size.
 */
#include "ui/cadre_planche.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace planche {

Barre barre(QWidget* ecran, const OptionsBarre& options, QMenu* menu) {
  auto* barre = surface::fondPeint(ecran, "barre");
  QHBoxLayout* l = nullptr;
  // With a column asked for, the button row becomes its first item; otherwise the row is laid
  // directly on the bar. The code below fills `l` the same way in both cases.
  if (options.colonne) {
    auto* colonne = disposition::colonne(barre, {8, 6, 8, 10});
    l = new QHBoxLayout;
    colonne->addLayout(l);
    *options.colonne = colonne;
  } else {
    l = disposition::ligne(barre, {8, 6, 8, 6});
  }
  auto* retour = new QToolButton(barre);
  retour->setObjectName(options.nomRetour);
  retour->setProperty("role", options.roleRetour);
  retour->setText(QStringLiteral("←"));
  retour->setToolTip(QStringLiteral("Retour"));
  if (options.nommes) retour->setAccessibleName(QStringLiteral("Retour"));
  // The screen is the connection's context, so the link ends with it. The navigator is looked up
  // at the click, and without one the click does nothing.
  QObject::connect(retour, &QToolButton::clicked, ecran, [ecran] {
    if (auto* nav = Navigateur::de(ecran)) nav->replace(QStringLiteral("Dashboard"));
  });
  l->addWidget(retour);
  auto* titres = disposition::colonne(0);
  // The stretch of 1 gives the titles the spare width, which keeps the logo and menu at the right
  // end.
  l->addLayout(titres, 1);
  auto* logo = new QLabel(barre);
  logo->setPixmap(
      images::pixmap(options.logo, QSize(options.coteLogo, options.coteLogo), ecran->devicePixelRatioF()));
  logo->setContentsMargins(options.margeLogo, 0, options.margeLogo, 0);
  l->addWidget(logo);
  auto* bouton = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), barre, options.nomMenu, "icone");
  if (options.nommes) bouton->setAccessibleName(QStringLiteral("Menu"));
  bouton->setPopupMode(QToolButton::InstantPopup);
  bouton->setMenu(menu);
  l->addWidget(bouton);
  // The row now holds the arrow at 0, titles at 1, logo at 2 and menu at 3, so a widget inserted
  // at 2 lands just before the logo. Adding an item earlier would shift that index for callers.
  return {barre, l, titres, bouton};
}

Barre barrePage(QWidget* ecran, const QString& nomRetour, int margeDroite) {
  auto* barre = surface::fondPeint(ecran, "barre");
  auto* l = disposition::ligne(barre, {8, 8, margeDroite, 8});
  auto* retour = bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), barre, nomRetour, "retour");
  QObject::connect(retour, &QToolButton::clicked, ecran, [ecran] {
    if (auto* nav = Navigateur::de(ecran)) nav->back();
  });
  l->addWidget(retour);
  // No title column and no menu here: this Barre must not be given to titres, which adds to the
  // column unchecked.
  return {barre, l, nullptr, nullptr};
}

void logoSombre(const Barre& b, int marge) {
  auto* logo = new QLabel(b.barre);
  logo->setPixmap(images::pixmap(QStringLiteral("assets/images/logomeruva_sombre.png"), QSize(35, 35),
                                 b.barre->devicePixelRatioF()));
  if (marge > 0) logo->setContentsMargins(marge, 0, marge, 0);
  b.ligne->addWidget(logo);
}

QLabel* titres(const Barre& b, const OptionsTitres& options, QLabel** titre) {
  // One factory makes both lines, so they wrap or stay on one line together.
  const auto fabrique = options.enveloppe ? &libelle::enveloppe : &libelle::simple;
  QLabel* t = fabrique(options.titre, b.barre, {}, options.nomTitre);
  QFont f = t->font();
  f.setPixelSize(options.taille);
  f.setBold(true);
  t->setFont(f);
  QLabel* s = fabrique(options.sousTitre, b.barre, options.roleSousTitre, options.nomSousTitre);
  if (options.tailleSousTitre > 0) {
    QFont fs = s->font();
    fs.setPixelSize(options.tailleSousTitre);
    s->setFont(fs);
  }
  // The fixed pale colour is for a line without a role; a line with one leaves its colour to the
  // theme.
  if (!options.roleSousTitre) s->setStyleSheet(QStringLiteral("color: #C5CAE9;"));
  b.titres->addWidget(t);
  b.titres->addWidget(s);
  if (titre) *titre = t;
  return s;
}

Barre barrePoste(QWidget* ecran, const QString& nom, QMenu* menu, int tailleTitre, int coteLogo,
                 int margeLogo, QLabel** titre, QLabel** sousTitre) {
  OptionsBarre o;
  o.nomRetour = QStringLiteral("retour") + nom;
  o.roleRetour = "retour";
  o.nomMenu = QStringLiteral("menu") + nom;
  o.logo = QStringLiteral("assets/images/logomeruva_sombre.png");
  o.coteLogo = coteLogo;
  o.margeLogo = margeLogo;
  // The bar comes first, since titres adds its labels to the column made there.
  const Barre b = barre(ecran, o, menu);
  OptionsTitres t;
  t.nomTitre = QStringLiteral("titre") + nom;
  t.taille = tailleTitre;
  t.nomSousTitre = QStringLiteral("sousTitre") + nom;
  t.roleSousTitre = "petit";
  *sousTitre = titres(b, t, titre);
  return b;
}

QIcon loupe() {
  return iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap));
    // The drawing is laid out on an 18-unit grid scaled by the width: at 36 px, u is 2 and the
    // circle runs from 5 to 25.
    const double u = t.width() / 18;
    p.drawEllipse(QRectF(2.5 * u, 2.5 * u, 10 * u, 10 * u));
    p.drawLine(QPointF(11 * u, 11 * u), QPointF(15.5 * u, 15.5 * u));
  });
}

QIcon loupeDiscrete() {
  QPixmap loupe(20, 20);
  loupe.fill(Qt::transparent);
  QPainter p(&loupe);
  p.setRenderHint(QPainter::Antialiasing);
  // The colour is read once, into a fixed pixmap, so an icon made before a theme change keeps the
  // old colour.
  p.setPen(QPen(theme::texteDiscret(), 2));
  p.drawEllipse(QRectF(3, 3, 10, 10));
  p.drawLine(QPointF(11.5, 11.5), QPointF(17, 17));
  // Painting must end before the pixmap is copied into the icon.
  p.end();
  return QIcon(loupe);
}

QLineEdit* champ(const QString& indication, const char* nom, QWidget* parent, int hauteur) {
  auto* e = saisie::champ(parent, QLatin1String(nom), indication);
  e->setToolTip(indication);
  e->setMinimumHeight(hauteur);
  return e;
}

QDialog* dialogue(QWidget* parent, const char* nom, const QString& titre, int largeur, int espacement,
                  bool enveloppe, const QString& nomTitre) {
  auto* d = new QDialog(parent);
  d->setObjectName(QLatin1String(nom));
  // Closing destroys the dialog, so a caller must not use its pointer afterwards, nor read a
  // field's value from it.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(titre);
  d->setMinimumWidth(largeur);
  auto* l = disposition::colonne(d, {22, 18, 22, 18}, espacement);
  l->addWidget((enveloppe ? &libelle::enveloppe : &libelle::simple)(titre, d, "titre", nomTitre));
  return d;
}

void ouvrir(QDialog* d) {
  clavier::retour(d);
  poserVoile(d);
  // open() returns at once, so the key handling and the veil are set up before it, and code after
  // this call runs while the dialog is still showing.
  d->open();
}

QToolButton* boutonAjouter(QWidget* ecran, const char* nom, const QString& aide) {
  auto* b = bouton::outil(QStringLiteral("+"), aide, ecran, QLatin1String(nom));
  b->setAccessibleName(aide);
  // The fixed 56 px side is twice the 28 px radius below, which makes the circle; change both
  // together.
  b->setFixedSize(56, 56);
  b->setStyleSheet(QStringLiteral(
      "QToolButton { background: #002060; color: white; border-radius: 28px; font-size: 28px; }"
      "QToolButton:focus { border: 3px solid #FFB74D; }"));
  return b;
}

void placer(const QWidget* ecran, QWidget* ajout, QWidget* attente) {
  // On a 400 px wide screen the 56 px button goes to x = 324. Its size is taken as it stands,
  // while the waiting widget is first fitted to its content.
  ajout->move(ecran->width() - ajout->width() - 20, ecran->height() - ajout->height() - 20);
  ajout->raise();
  attente->adjustSize();
  attente->move((ecran->width() - attente->width()) / 2, (ecran->height() - attente->height()) / 2);
}
}  // namespace planche
