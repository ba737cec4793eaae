#include "proforma/bon_elements.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include "proforma/elements_proforma.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace elementsBon {

QIcon iconeRecherche() {
  return iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, 1.8));
    const double d = t.width() * 0.55;
    p.drawEllipse(QRectF(t.width() * 0.12, t.height() * 0.12, d, d));
    p.drawLine(QPointF(t.width() * 0.6, t.height() * 0.6), QPointF(t.width() * 0.88, t.height() * 0.88));
  });
}

QLineEdit* champRecherche(QWidget* parent, const QString& nom, const QString& indication) {
  auto* c = saisie::champ(parent, nom, indication);
  c->setClearButtonEnabled(true);
  c->addAction(iconeRecherche(), QLineEdit::LeadingPosition);
  return c;
}

QMenu* menuBarre(QWidget* ecran, const BarreProforma& b, const QString& nom,
                 const QList<EntreeMenu>& entrees) {
  auto* bouton = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), b.barre, nom);
  bouton->setPopupMode(QToolButton::InstantPopup);
  bouton->setAutoRaise(true);
  auto* menu = new QMenu(bouton);
  menu->setObjectName(nom + QStringLiteral("Liste"));
  for (const EntreeMenu& e : entrees) {
    QAction* a = menu->addAction(e.texte);
    a->setData(e.valeur);
    QObject::connect(a, &QAction::triggered, ecran,
                     [ecran, page = e.page, args = e.args] { Navigateur::de(ecran)->push(page, args); });
  }
  bouton->setMenu(menu);
  static_cast<QHBoxLayout*>(b.barre->layout())->addWidget(bouton);
  return menu;
}

void peindreCarte(QPainter* p, const QRect& carte, bool survol, const QPen& bord) {
  const auto& c = theme::couleurs();
  QPainterPath chemin;
  chemin.addRoundedRect(QRectF(carte).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  p->fillPath(chemin, survol ? c.survol : c.surface);
  p->setPen(bord);
  p->drawPath(chemin);
}

QStackedWidget* pileChargement(QWidget* parent) {
  auto* pile = new QStackedWidget(parent);
  auto* attente = new QWidget(pile);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(40, attente), 0, Qt::AlignCenter);
  pile->addWidget(attente);
  return pile;
}

QListView* listeProduits(QWidget* parent, const QString& nom, QAbstractItemModel* modele) {
  auto* liste = new QListView(parent);
  liste->setObjectName(nom);
  liste->setModel(modele);
  liste->setUniformItemSizes(true);
  liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  liste->setMouseTracking(true);
  liste->setFrameShape(QFrame::NoFrame);
  liste->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  liste->setSelectionMode(QAbstractItemView::NoSelection);
  liste->viewport()->setAttribute(Qt::WA_Hover);
  return liste;
}

QVBoxLayout* corpsImpression(QWidget* ecran, const QString& nomBarre, const QString& titre,
                             const QString& nomTexte, int taillePolice) {
  auto* l = disposition::colonne(ecran, {}, 0);
  l->addWidget(elementsProforma::barre(ecran, nomBarre, titre, false, false).barre);
  auto* corps = disposition::colonne(nullptr, {24, 24, 24, 24});
  corps->addStretch();
  auto* texte = libelle::simple(
      QStringLiteral("Vous pouvez réimprimer autant de fois en cliquant sur le bouton Imprimer"), ecran);
  texte->setObjectName(nomTexte);
  texte->setAlignment(Qt::AlignCenter);
  texte->setWordWrap(true);
  QFont f = texte->font();
  f.setPointSize(taillePolice);
  texte->setFont(f);
  corps->addWidget(texte);
  corps->addStretch();
  l->addLayout(corps, 1);
  return corps;
}

void boutonImpression(QVBoxLayout* corps, QPushButton* b, const QString& nom, const char* role) {
  b->setObjectName(nom);
  b->setProperty("role", role);
  b->setMinimumHeight(50);
  corps->addWidget(b);
}

}  // namespace elementsBon

FeuilleBon::FeuilleBon(QWidget* ecran, const QString& nom, int hauteurMax)
    : QWidget(ecran), _hauteurMax(hauteurMax) {
  setObjectName(nom);
  _panneau = surface::fondPeint(this, "feuille");
  auto* racine = disposition::colonne(_panneau, {0, 10, 0, 0});
  auto* poignee = new QWidget(_panneau);
  poignee->setFixedSize(44, 5);
  poignee->setAttribute(Qt::WA_StyledBackground);
  poignee->setProperty("role", "poignee");
  racine->addWidget(poignee, 0, Qt::AlignHCenter);
  auto* defile = defilement::zone(_panneau);
  _contenu = surface::fond(defile, "transparent");
  _colonne = disposition::colonne(_contenu, {20, 12, 20, 20}, 6);
  defile->setWidget(_contenu);
  racine->addWidget(defile);
  ecran->installEventFilter(this);
  placer();
}

QLineEdit* FeuilleBon::champ(const QString& libelle, const QString& nom, const QString& texte) {
  _colonne->addWidget(libelle::simple(libelle, _contenu));
  auto* c = new QLineEdit(texte, _contenu);
  c->setObjectName(nom);
  _colonne->addWidget(c);
  return c;
}

QPushButton* FeuilleBon::bouton(const QString& texte, const QString& nom, const char* role) {
  auto* b = bouton::simple(texte, _contenu, role, nom);
  b->setMinimumHeight(46);
  _colonne->addWidget(b);
  return b;
}

void FeuilleBon::fermer() {
  if (isHidden() && !parentWidget()) return;
  hide();
  Q_EMIT fermee();
  deleteLater();
}

void FeuilleBon::placer() {
  if (!parentWidget()) return;
  setGeometry(parentWidget()->rect());
  const int h = std::min(height() - 40, _hauteurMax);
  _panneau->setGeometry(0, height() - h, width(), h);
}

bool FeuilleBon::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet == parentWidget() && evenement->type() == QEvent::Resize) placer();
  return QWidget::eventFilter(objet, evenement);
}

void FeuilleBon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 110));
}

void FeuilleBon::mousePressEvent(QMouseEvent* e) {
  if (!_panneau->geometry().contains(e->position().toPoint())) fermer();
}
