/*
 * Builds the "Comment ça marche" help sheet, a frameless dialog laid over the bottom of the
 * parent's window, and the menu entry that goes with it. afficherCommentCaMarche turns the texts
 * of a FicheAide into titled sections inside a scroll area, using the small helpers and painted
 * widgets above it, then opens the sheet and returns it. The handle at the top resizes the sheet
 * afterwards. Painted parts ask for the brand blue at each repaint, whereas label colours are
 * fixed when the sheet is built.
 */
#include "guide/fiche_aide.h"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QIconEngine>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/feuille_bas.h"
#include "ui/libelle.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {

// A light bulb outline, in the brand blue of the theme in force when it is drawn.
void dessinerAmpouleFiche(QPainter& p, const QRectF& r, const QColor& c) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The stroke grows with the icon but never goes below 1.4: a width of 22 gives about 1.8, a
  // width of 16 stays at 1.4.
  p.setPen(QPen(c, std::max<qreal>(1.4, r.width() / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const qreal w = r.width();
  const QRectF globe(r.left() + w * 0.2, r.top() + w * 0.05, w * 0.6, w * 0.6);
  QPainterPath chemin;
  // Qt measures angles counter-clockwise from three o'clock. The arc starts at the lower left
  // (220°) and sweeps 260° clockwise over the top to the lower right, leaving a gap of 100° that
  // the neck closes. The move to the arc's start avoids a stray line from the origin.
  chemin.arcMoveTo(globe, 220);
  chemin.arcTo(globe, 220, -260);
  chemin.lineTo(r.left() + w * 0.62, r.top() + w * 0.74);
  chemin.lineTo(r.left() + w * 0.38, r.top() + w * 0.74);
  chemin.closeSubpath();
  p.drawPath(chemin);
  p.drawLine(QPointF(r.left() + w * 0.38, r.top() + w * 0.84),
             QPointF(r.left() + w * 0.62, r.top() + w * 0.84));
  p.drawLine(QPointF(r.left() + w * 0.42, r.top() + w * 0.94),
             QPointF(r.left() + w * 0.58, r.top() + w * 0.94));
  p.restore();
}

class IconeAmpouleFiche : public QIconEngine {
 public:
  // Mode and state are ignored, so a disabled or selected entry shows the same bulb. The colour is
  // read at paint time and follows a change of theme.
  void paint(QPainter* p, const QRect& r, QIcon::Mode, QIcon::State) override {
    dessinerAmpouleFiche(*p, r, bleuMeruva());
  }
  QIconEngine* clone() const override { return new IconeAmpouleFiche; }
  QPixmap pixmap(const QSize& taille, QIcon::Mode m, QIcon::State e) override {
    QPixmap pm(taille);
    // A new QPixmap has undefined content; without this fill, noise could show around the outline.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(&p, QRect(QPoint(0, 0), taille), m, e);
    return pm;
  }
};

class AmpouleFiche : public QWidget {
 public:
  AmpouleFiche(int taille, QWidget* parent) : QWidget(parent) { setFixedSize(taille, taille); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    dessinerAmpouleFiche(p, rect(), bleuMeruva());
  }
};

// A disc in the brand blue with the step's number.
class DisqueEtapeFiche : public QWidget {
 public:
  DisqueEtapeFiche(int numero, QWidget* parent) : QWidget(parent), _numero(numero) {
    setObjectName(QStringLiteral("disqueEtape"));
    setFixedSize(22, 22);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(bleuMeruva());
    p.drawEllipse(rect());
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    // The disc is pale in the dark theme and deep blue in the light one, so the digit's colour is
    // reversed to stay legible.
    p.setPen(theme::estSombre() ? QColor(0x0B, 0x1B, 0x33) : QColor(Qt::white));
    p.drawText(rect(), Qt::AlignCenter, QString::number(_numero));
  }

 private:
  int _numero;
};

// The example box: the brand blue at 10 % behind, rounded.
class EncadreFiche : public QFrame {
 public:
  explicit EncadreFiche(QWidget* parent) : QFrame(parent) { setObjectName(QStringLiteral("casPratique")); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = bleuMeruva();
    c.setAlphaF(0.10);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(rect(), 10, 10);
  }
};

// Text from the screen, shown as text (escaped) at a size and line height.
QLabel* texteFiche(QWidget* parent, const QString& texte, double taillePx, double interligne,
                   bool gras = false, const QColor& couleur = QColor()) {
  auto* l = new QLabel(parent);
  // Rich text is needed for the line height below, which a plain QLabel cannot set.
  l->setTextFormat(Qt::RichText);
  l->setWordWrap(true);
  QFont f = l->font();
  f.setPixelSize(int(std::lround(taillePx)));
  if (gras) f.setWeight(QFont::Bold);
  l->setFont(f);
  // The line height is a multiple of the type size; the text layout takes a share of the font's own
  // line spacing.
  const double part = interligne * taillePx / std::max(1, QFontMetrics(f).lineSpacing());
  // Escaping has to come first; done after the replacement, it would turn the line breaks into
  // visible markup.
  const QString corps = texte.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  // The number is substituted before the text, so a sequence such as "%1" inside the text is left
  // alone.
  l->setText(QStringLiteral("<div style=\"line-height:%1%;\">%2</div>")
                 .arg(std::max(100, int(std::lround(part * 100))))
                 .arg(corps));
  // Gives assistive tools the original text, free of markup and escapes.
  l->setAccessibleName(texte);
  if (couleur.isValid()) l->setStyleSheet(QStringLiteral("color: %1;").arg(couleur.name(QColor::HexArgb)));
  return l;
}

void titreSectionFiche(QVBoxLayout* l, QWidget* parent, const QString& titre) {
  auto* t = libelle::simple(titre.toUpper(), parent, {}, QStringLiteral("sectionFiche"));
  QFont f = t->font();
  f.setPixelSize(12);
  f.setWeight(QFont::Bold);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  t->setFont(f);
  t->setStyleSheet(QStringLiteral("color: %1;").arg(bleuMeruva().name()));
  // More space above than below ties the title to the section it opens.
  l->addSpacing(14);
  l->addWidget(t);
  l->addSpacing(4);
}

QLabel* corpsFiche(QWidget* parent, const QString& texte) {
  return texteFiche(parent, texte, 13.5, 1.45, false, theme::couleurs().texte);
}

// The drag handle: moving it changes the sheet's height within its bounds.
class PoigneeFicheAide : public QLabel {
 public:
  explicit PoigneeFicheAide(QDialog* feuille) : QLabel(feuille), _feuille(feuille) {
    setObjectName(QStringLiteral("poigneeFicheAide"));
    setProperty("role", "poignee");
    setFixedSize(48, 5);
    setCursor(Qt::SizeVerCursor);
  }

 protected:
  // Positions are global because the handle moves along with the sheet: local coordinates would
  // shift under the pointer during the drag.
  void mousePressEvent(QMouseEvent* e) override { _yDepart = e->globalPosition().y(); }
  void mouseMoveEvent(QMouseEvent* e) override {
    QWidget* fenetre = _feuille->parentWidget() ? _feuille->parentWidget()->window() : nullptr;
    if (!fenetre) return;
    const int hauteurFenetre = fenetre->height();
    const int dy = int(e->globalPosition().y() - _yDepart);
    // The start point advances with every move, so dy is the step since the last event and not the
    // whole drag.
    _yDepart = e->globalPosition().y();
    // Dragging up makes dy negative and the sheet taller. In a window 1000 high, a sheet of 750
    // dragged up by 50 becomes 800; the limits there are 400 and 950.
    const int h = std::clamp(_feuille->height() - dy, int(hauteurFenetre * 0.40), int(hauteurFenetre * 0.95));
    const QPoint basGauche = fenetre->mapToGlobal(QPoint(0, hauteurFenetre));
    // The top is computed from the window's lower edge, so the bottom stays put and only the upper
    // edge follows the pointer.
    _feuille->setGeometry(_feuille->x(), basGauche.y() - h, _feuille->width(), h);
  }

 private:
  QDialog* _feuille;
  double _yDepart = 0;
};

}  // namespace

QDialog* afficherCommentCaMarche(QWidget* parent, const FicheAide& fiche) {
  auto* feuille = new QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog);
  feuille->setObjectName(QStringLiteral("ficheAide"));
  // The dialog is destroyed once closed, so a caller that keeps the returned pointer should hold
  // it in a QPointer.
  feuille->setAttribute(Qt::WA_DeleteOnClose);
  feuille->setAttribute(Qt::WA_StyledBackground);
  feuille->setProperty("role", "feuille");
  feuille->setWindowTitle(QStringLiteral("Comment ça marche"));

  auto* racine = disposition::colonne(feuille, {0, 8, 0, 0});
  racine->addWidget(new PoigneeFicheAide(feuille), 0, Qt::AlignHCenter);

  auto* defilement = defilement::zone(feuille, QStringLiteral("defilementFiche"));
  auto* contenu = surface::fond(defilement, "transparent");
  auto* l = disposition::colonne(contenu, {20, 4, 20, 28}, 0);

  auto* entete = disposition::ligne(8);
  entete->addWidget(new AmpouleFiche(22, contenu));
  auto* nom =
      libelle::simple(QStringLiteral("Comment ça marche"), contenu, {}, QStringLiteral("enteteFiche"));
  QFont fn = nom->font();
  fn.setPixelSize(18);
  fn.setWeight(QFont::Bold);
  nom->setFont(fn);
  nom->setStyleSheet(QStringLiteral("color: %1;").arg(bleuMeruva().name()));
  entete->addWidget(nom, 1);
  l->addLayout(entete);

  auto* titre = libelle::enveloppe(fiche.titre, contenu, {}, QStringLiteral("titreFicheAide"));
  // Lines the title up with the heading's text: 22 for the bulb plus 8 for the row's spacing.
  titre->setContentsMargins(30, 0, 0, 0);
  QFont ft = titre->font();
  ft.setPixelSize(13);
  titre->setFont(ft);
  titre->setStyleSheet(QStringLiteral("color: %1;").arg(theme::couleurs().discret.name()));
  l->addWidget(titre);
  l->addSpacing(14);

  titreSectionFiche(l, contenu, QStringLiteral("À quoi ça sert"));
  l->addWidget(corpsFiche(contenu, fiche.aQuoiCaSert));

  titreSectionFiche(l, contenu, QStringLiteral("Cas pratique"));
  auto* encadre = new EncadreFiche(contenu);
  auto* le = disposition::colonne(encadre, {12, 12, 12, 12}, 10);
  // A blank line separates paragraphs, while a single newline remains a break inside one:
  // "A\n\nB\nC" gives two labels. An empty text still yields one empty label.
  for (const QString& paragraphe : fiche.casPratique.split(QStringLiteral("\n\n"))) {
    QLabel* p = corpsFiche(encadre, paragraphe);
    p->setObjectName(QStringLiteral("paragrapheCas"));
    le->addWidget(p);
  }
  l->addSpacing(2);
  l->addWidget(encadre);
  l->addSpacing(6);

  titreSectionFiche(l, contenu, QStringLiteral("Comment faire"));
  for (int i = 0; i < fiche.commentFaire.size(); ++i) {
    auto* ligne = new QWidget(contenu);
    // Indices start at 0 but names and discs at 1, so the first step is etapeFiche_1 with the
    // digit 1.
    ligne->setObjectName(QStringLiteral("etapeFiche_%1").arg(i + 1));
    auto* h = disposition::ligne(ligne, {0, 0, 0, 7}, 10);
    h->addWidget(new DisqueEtapeFiche(i + 1, ligne), 0, Qt::AlignTop);
    h->addWidget(texteFiche(ligne, fiche.commentFaire.at(i), 13.5, 1.4, false, theme::couleurs().texte), 1);
    l->addWidget(ligne);
  }

  // This section and the next are optional: without content their title is left out too. The three
  // sections above are always built.
  if (!fiche.aSavoir.isEmpty()) {
    titreSectionFiche(l, contenu, QStringLiteral("À savoir"));
    for (const PointAide& p : fiche.aSavoir) {
      auto* t = texteFiche(contenu, p.titre, 13, 1.2, true, theme::couleurs().texte);
      t->setObjectName(QStringLiteral("titrePoint"));
      l->addWidget(t);
      l->addSpacing(2);
      l->addWidget(texteFiche(contenu, p.texte, 13, 1.4, false, theme::couleurs().texte));
      l->addSpacing(9);
    }
  }
  if (!fiche.ouCaMene.trimmed().isEmpty()) {
    titreSectionFiche(l, contenu, QStringLiteral("Où ça vous mène"));
    l->addWidget(corpsFiche(contenu, fiche.ouCaMene));
  }

  l->addSpacing(14);
  auto* compris =
      bouton::simple(QStringLiteral("✓  J'ai compris"), contenu, "lien", QStringLiteral("compris"));
  // Push buttons in a QDialog are auto-default unless told otherwise; this turns that off for the
  // button.
  compris->setAutoDefault(false);
  compris->setCursor(Qt::PointingHandCursor);
  QObject::connect(compris, &QPushButton::clicked, feuille, &QDialog::accept);
  l->addWidget(compris, 0, Qt::AlignHCenter);
  l->addStretch();
  defilement->setWidget(contenu);
  racine->addWidget(defilement, 1);

  clavier::actionPrincipale(feuille, compris);
  clavier::retour(feuille);
  clavier::premierFocus(feuille, compris);

  // Takes three quarters of the window's height and at most 760 of its width: 1200 x 800 gives 760
  // x 600, which lies within the handle's limits. Without a parent there is no window to measure,
  // and this placement is skipped.
  if (QWidget* fenetre = parent ? parent->window() : nullptr) {
    const int h = fenetre->height() * 3 / 4;
    const int w = std::min(fenetre->width(), 760);
    poserEnBas(feuille, fenetre, QSize(w, h));
  }
  poserVoile(feuille);
  // Returns immediately, leaving the sheet open; closing is reported through the dialog's signals.
  feuille->open();
  return feuille;
}

QAction* itemCommentCaMarche(QMenu* menu) {
  // The QIcon takes ownership of the engine and the menu owns the action, so the caller has
  // nothing to delete.
  QAction* a = menu->addAction(QIcon(new IconeAmpouleFiche), QStringLiteral("Comment ça marche"));
  a->setObjectName(QStringLiteral("commentCaMarche"));
  // Lets the code handling the menu recognise this entry by its data instead of its displayed
  // text.
  a->setData(QString::fromLatin1(kValeurCommentCaMarche));
  return a;
}

// Evaluated at each call, with a light blue for dark backgrounds and a deep one for light
// backgrounds. A caller that stores the result keeps the old shade after a theme change.
QColor bleuMeruva() { return theme::estSombre() ? QColor(0x8A, 0xB4, 0xF8) : QColor(0x00, 0x20, 0x60); }
