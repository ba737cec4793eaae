/*
 * Builds the modal sheet that offers the initial import and turns the user's choice into a bool.
 * The constructor stacks a handle, a scrolling body (cloud and title, branch sentence, bullets)
 * and a row of two buttons, which sits outside the scrolling body so that it stays in view in a
 * low window. Label glyphs go through drawing callbacks that paint once into a pixmap, with the
 * accent colour read at that moment. The sheet starts no import itself: demander waits for its
 * result, and the caller acts on it.
 */
#include "sync/feuille_import_initial.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "sync/import_badge.h"
#include "sync/periode_dialogs.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/feuille_bas.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {
using DessinPuce = void (*)(QPainter&, const QColor&);

// The four bullet glyphs, drawn in a 24-unit box.
void puceTelechargement(QPainter& g, const QColor& c) {
  // The pen width is in glyph units and shrinks with the painter's scale: in an 18-pixel label, 2
  // units come out 1.5 pixels wide.
  g.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  g.drawLine(QPointF(12, 3), QPointF(12, 15));
  g.drawLine(QPointF(7, 10.5), QPointF(12, 15.5));
  g.drawLine(QPointF(17, 10.5), QPointF(12, 15.5));
  g.drawLine(QPointF(4, 20), QPointF(20, 20));
}

void puceBouclier(QPainter& g, const QColor& c) {
  g.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath b;
  b.moveTo(12, 2.5);
  b.lineTo(20, 5.5);
  b.cubicTo(20, 13, 17, 18.5, 12, 21.5);
  b.cubicTo(7, 18.5, 4, 13, 4, 5.5);
  // Draws the last edge, from (4, 5.5) back up to the tip at (12, 2.5).
  b.closeSubpath();
  g.drawPath(b);
  g.drawLine(QPointF(8.5, 12), QPointF(11, 14.5));
  g.drawLine(QPointF(11, 14.5), QPointF(15.8, 9.5));
}

void puceSablier(QPainter& g, const QColor& c) {
  g.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  g.drawLine(QPointF(6, 3), QPointF(18, 3));
  g.drawLine(QPointF(6, 21), QPointF(18, 21));
  QPainterPath s;
  s.moveTo(7, 3);
  s.cubicTo(7, 9, 12, 10, 12, 12);
  s.cubicTo(12, 14, 7, 15, 7, 21);
  // A second moveTo opens a separate subpath, so the two sides of the glass meet at (12, 12) with
  // no stray line between their ends.
  s.moveTo(17, 3);
  s.cubicTo(17, 9, 12, 10, 12, 12);
  s.cubicTo(12, 14, 17, 15, 17, 21);
  g.drawPath(s);
}

void puceWifi(QPainter& g, const QColor& c) {
  g.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 45 to 135
  // degrees is the top quarter. Both rectangles are centred on (12, 15), which makes the arcs
  // concentric, with radii 10 and 6.
  g.drawArc(QRectF(2, 5, 20, 20), 45 * 16, 90 * 16);
  g.drawArc(QRectF(6, 9, 12, 12), 45 * 16, 90 * 16);
  g.setBrush(c);
  // The 2-unit pen adds one unit around the filled dot, so its radius of 1.3 shows as 2.3.
  g.drawEllipse(QPointF(12, 18.5), 1.3, 1.3);
}

// Gives a fixed square label holding a picture painted now. `dessin` runs before the return and is
// not kept, so what it captures need only live for this call; it draws in logical pixels.
QLabel* glypheFeuille(int cote, QWidget* parent,
                      const std::function<void(QPainter&, const QSizeF&)>& dessin) {
  auto* l = new QLabel(parent);
  l->setFixedSize(cote, cote);
  const qreal dpr = parent->devicePixelRatioF();
  // The pixmap is sized in device pixels to stay sharp: side 18 at ratio 2 gives 36 by 36, while
  // the ratio set below lets the painter go on working in 18 by 18.
  QPixmap pm(QSize(cote, cote) * dpr);
  pm.setDevicePixelRatio(dpr);
  // A new pixmap's content is undefined, so it must be cleared before the painter opens on it.
  pm.fill(Qt::transparent);
  QPainter g(&pm);
  g.setRenderHint(QPainter::Antialiasing);
  dessin(g, QSizeF(cote, cote));
  l->setPixmap(pm);
  return l;
}

// One bullet: the glyph is held at the top, level with the first line of a text that wraps, and
// the text takes the remaining width.
QWidget* ligneFeuilleImport(DessinPuce dessin, const QString& texte, QWidget* parent) {
  auto* ligne = surface::fond(parent, "transparent");
  auto* h = disposition::ligne(ligne, {}, 10);
  const QColor c = theme::accent();
  h->addWidget(glypheFeuille(18, ligne,
                             [dessin, c](QPainter& g, const QSizeF& t) {
                               // Maps the 24-unit box of the glyph functions onto the label: 18 /
                               // 24 is a scale of 0.75.
                               g.scale(t.width() / 24, t.height() / 24);
                               dessin(g, c);
                             }),
               0, Qt::AlignTop);
  auto* l = libelle::enveloppe(texte, ligne);
  h->addWidget(l, 1);
  return ligne;
}
}  // namespace

QString FeuilleImportInitial::texteSuccursale(const QString& nom) {
  // Without a name the sentence is worded differently, rather than showing empty quotation marks.
  if (nom.isEmpty())
    return QStringLiteral("Cet appareil ne contient encore aucune donnée pour cette succursale.");
  return QStringLiteral("Cet appareil ne contient encore aucune donnée pour la succursale « ") + nom +
         QStringLiteral(" ».");
}

FeuilleImportInitial::FeuilleImportInitial(const QString& nomSuccursale, QWidget* fenetre)
    : QDialog(fenetre, Qt::FramelessWindowHint | Qt::Dialog) {
  setObjectName(QStringLiteral("FeuilleImportInitial"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", "feuille");
  setWindowTitle(QStringLiteral("Importation initiale"));
  setModal(true);
  auto* col = disposition::colonne(this, {20, 4, 20, 16}, 12);
  auto* poignee = surface::cadre(this, "poignee");
  poignee->setFixedSize(44, 5);
  col->addSpacing(6);
  col->addWidget(poignee, 0, Qt::AlignHCenter);

  auto* defile = defilement::zone(this);
  // Created without a parent, since setWidget further down hands it to the scroll area. The glyphs
  // and labels made before that already hang from it.
  auto* interieur = surface::fond(nullptr, "transparent");
  auto* corps = disposition::colonne(interieur, {0, 0, 4, 0}, 12);

  auto* entete = disposition::ligne(12);
  const QColor accent = theme::accent();
  entete->addWidget(glypheFeuille(40, interieur, [accent](QPainter& g, const QSizeF& t) {
    // The tint is made on a copy, because the cloud drawn over the disc needs the accent at full
    // strength. The cloud is centred: 9 + 22 + 9 fills the side of 40.
    QColor fond = accent;
    fond.setAlphaF(0.12);
    g.setPen(Qt::NoPen);
    g.setBrush(fond);
    g.drawEllipse(QRectF(QPointF(0, 0), t));
    dessinerNuageImport(g, QRectF(9, 9, 22, 22), accent);
  }));
  auto* titre = libelle::simple(QStringLiteral("Importation initiale"), interieur, "titre",
                                QStringLiteral("titreImportInitial"));
  police::gras(titre);
  entete->addWidget(titre, 1);
  corps->addLayout(entete);

  auto* texte =
      libelle::enveloppe(texteSuccursale(nomSuccursale), interieur, {}, QStringLiteral("texteSuccursale"));
  corps->addWidget(texte);
  // Each glyph is paired with its text, and the array order is the order on screen. The texts are
  // plain char literals with accents, hence fromUtf8 in the loop.
  const struct {
    DessinPuce dessin;
    const char* texte;
  } puces[] = {
      {puceTelechargement,
       "L'import initial télécharge depuis le serveur tout l'historique de cette succursale : produits, "
       "stock, "
       "ventes, clients, mouvements et réglages."},
      {puceBouclier,
       "Aucun doublon : chaque ligne est reconnue par son identifiant unique. Ce qui existe déjà est "
       "simplement "
       "mis à jour."},
      {puceSablier,
       "Il tourne en arrière-plan : vous pouvez continuer à travailler. Un bandeau déplaçable indique la "
       "progression."},
      {puceWifi,
       "Une connexion internet est nécessaire. Selon la quantité de données, cela peut prendre plusieurs "
       "minutes."},
  };
  for (const auto& p : puces)
    corps->addWidget(ligneFeuilleImport(p.dessin, QString::fromUtf8(p.texte), interieur));
  // Takes up the spare height, so the bullets stay packed at the top of a tall sheet.
  corps->addStretch(1);
  defile->setWidget(interieur);
  col->addWidget(defile, 1);

  auto* boutons = disposition::ligne(12);
  auto* plusTard =
      bouton::simple(QStringLiteral("Plus tard"), this, "secondaire", QStringLiteral("plusTard"));
  auto* lancer = bouton::simple(QStringLiteral("Lancer l'importation"), this, "primaire",
                                QStringLiteral("lancerImport"));
  lancer->setIcon(iconeTheme([](QPainter& g, const QSizeF& t,
                                const QColor& c) { dessinerNuageImport(g, QRectF(QPointF(0, 0), t), c); },
                             [] { return theme::couleurs().surAccent; }));
  for (QPushButton* b : {plusTard, lancer}) b->setMinimumHeight(40);
  // Stretch factors 1 and 2 share the width so that the import button gets about two thirds of it.
  boutons->addWidget(plusTard, 1);
  boutons->addWidget(lancer, 2);
  col->addLayout(boutons);
  connect(plusTard, &QPushButton::clicked, this, &QDialog::reject);
  connect(lancer, &QPushButton::clicked, this, &QDialog::accept);
  clavier::actionPrincipale(this, lancer);
  clavier::retour(this);
  clavier::premierFocus(this, lancer);

  // Done last, because sizeHint needs the finished layout. The window's height is applied after
  // the floor of 380 and so wins over it: a 1000 by 700 window with a hint of 520 gives 640 by
  // 520, a 500 by 350 one gives 500 by 350.
  if (fenetre) {
    const int w = std::min(fenetre->width(), 640);
    const int h = std::min(std::max(sizeHint().height(), 380), fenetre->height());
    poserEnBas(this, fenetre, QSize(w, h));
  }
}

QCoro::Task<bool> FeuilleImportInitial::demander(QWidget* fenetre, QString nomSuccursale) {
  auto* d = new FeuilleImportInitial(nomSuccursale, fenetre);
  co_return co_await attendreDialogueSync(d) == QDialog::Accepted;
}
