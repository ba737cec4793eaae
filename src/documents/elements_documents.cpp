/*
 * Builds the widgets the document screens share: a bar with its back arrow and title, icon
 * buttons, the logo and a black stacked area. Titles go through setTitre, which stores the full
 * text in a property and displays what fits; the label calls it again on every resize.
 */
#include "documents/elements_documents.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/navigateur.h"

namespace {
// Keeps the whole text as its tooltip and shows what fits.
class EtiquetteCoupeeDocument : public QLabel {
 public:
  EtiquetteCoupeeDocument(const QString& texte, QWidget* parent) : QLabel(parent) {
    // A title containing < or & is shown as it is, not read as rich text.
    setTextFormat(Qt::PlainText);
    // With the width hint ignored, a long title cannot widen the bar, and changing the text during
    // a resize does not ask for another width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(40);
    elementsDocuments::setTitre(this, texte);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    // Starts from the stored text: text() may already be cut and could not grow back.
    elementsDocuments::setTitre(this, property("texteComplet").toString());
  }
};
}  // namespace

namespace elementsDocuments {
Barre barre(QWidget* ecran, const QString& titre, bool noire) {
  // The cast gives both branches of the conditional the same type.
  QWidget* cadre = noire ? static_cast<QWidget*>(new FondNoir(ecran)) : new QFrame(ecran);
  cadre->setObjectName(QStringLiteral("barreDocument"));
  cadre->setProperty("role", "barre");
  cadre->setAttribute(Qt::WA_StyledBackground);
  cadre->setFixedHeight(56);
  auto* ligne = disposition::ligne(cadre, {8, 4, 8, 4}, 4);
  auto* retour =
      bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), cadre, QStringLiteral("retour"), "retour");
  retour->setAccessibleName(QStringLiteral("Retour"));
  ligne->addWidget(retour);
  auto* t = titreCoupe(titre, cadre);
  t->setObjectName(QStringLiteral("titre"));
  QFont f = t->font();
  f.setPointSizeF(13);
  f.setBold(true);
  t->setFont(f);
  ligne->addWidget(t, 1);
  return {cadre, ligne, retour, t};
}

QToolButton* bouton(QWidget* parent, const QString& nom, IconeDocument icone, const QString& aide) {
  auto* b = new QToolButton(parent);
  b->setObjectName(nom);
  b->setIcon(iconeDocumentBlanche(icone));
  b->setIconSize(QSize(22, 22));
  b->setToolTip(aide);
  b->setAccessibleName(aide);
  return b;
}

// The width follows the picture's proportions: 300 x 100 at height 40 gives 120. Without a natural
// height, the logo takes a square.
QWidget* logo(QWidget* parent, int hauteur) {
  const QString chemin = QStringLiteral("assets/images/logomeruva.png");
  const QSizeF n = images::tailleNaturelle(chemin);
  const int largeur = n.height() > 0 ? int(hauteur * n.width() / n.height()) : hauteur;
  auto* l = new ImageTheme(chemin, QSize(largeur, hauteur), parent);
  l->setObjectName(QStringLiteral("logo"));
  return l;
}

QLabel* titreCoupe(const QString& texte, QWidget* parent) {
  return new EtiquetteCoupeeDocument(texte, parent);
}

void setTitre(QLabel* etiquette, const QString& texte) {
  etiquette->setProperty("texteComplet", texte);
  etiquette->setToolTip(texte);
  const int largeur = etiquette->width();
  // At 40 pixels or less, the label's minimum width, the text is set whole; the next resize cuts
  // it if needed.
  etiquette->setText(largeur > 40 ? etiquette->fontMetrics().elidedText(texte, Qt::ElideRight, largeur)
                                  : texte);
}
void retour(QWidget* ecran) {
  if (auto* nav = Navigateur::de(ecran); nav && nav->courant() == ecran) nav->back();
}

// The waiting ring is added first, so it has index 0 and shows until the screen switches to one of
// its own pages.
QStackedWidget* corpsNoir(QWidget* ecran, QVBoxLayout* racine) {
  auto* fond = new FondNoir(ecran);
  auto* lf = disposition::colonne(fond, {});
  auto* corps = new QStackedWidget(fond);
  lf->addWidget(corps);
  racine->addWidget(fond, 1);
  auto* attente = new QWidget(corps);
  auto* la = new QVBoxLayout(attente);
  auto* anneau = new Anneau(40, attente);
  anneau->setCouleur(Qt::white);
  la->addWidget(anneau, 0, Qt::AlignCenter);
  corps->addWidget(attente);
  return corps;
}
}  // namespace elementsDocuments

FondNoir::FondNoir(QWidget* parent) : QWidget(parent) {
  setProperty("role", "barre");
  // paintEvent covers the whole area, so Qt has no background to fill beforehand.
  setAutoFillBackground(false);
}

void FondNoir::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Qt::black); }
