/*
 * Builds the clickable entries of the settings. tuile makes the bare button, carte puts one in a
 * frame and makes it open a page, and panneau gives either a registered page or a plain text card.
 * The widgets end up under the parent passed in, and the caller still has to place them in a
 * layout.
 */
#include "profil/tuile_reglage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/carte.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"

namespace tuileReglage {

QPushButton* tuile(QWidget* parent, const QString& nom, const QString& icone, const QString& titre,
                   const QString& sousTitre, const Forme& forme) {
  auto* b = new QPushButton(parent);
  b->setObjectName(nom);
  b->setAccessibleName(titre);
  b->setCursor(Qt::PointingHandCursor);
  b->setFlat(true);
  b->setMinimumHeight(forme.hauteur);
  auto* l = disposition::ligne(b, forme.marges, 12);
  // A size of 0 or less keeps the label's own font. forme is captured by reference, so this must
  // not be called after tuile returns.
  const auto agrandir = [&forme](QLabel* x) {
    if (forme.taillePictos <= 0) return;
    QFont f = x->font();
    f.setPixelSize(forme.taillePictos);
    x->setFont(f);
  };
  auto* ic = new QLabel(icone, b);
  ic->setProperty("role", "accent");
  agrandir(ic);
  l->addWidget(ic);
  auto* textes = disposition::colonne(2);
  auto* t = new QLabel(titre, b);
  police::gras(t);
  textes->addWidget(t);
  auto* s = new QLabel(sousTitre, b);
  s->setProperty("role", "discret");
  s->setWordWrap(true);
  textes->addWidget(s);
  l->addLayout(textes, 1);
  auto* chevron = libelle::simple(QStringLiteral("›"), b, "discret", nom + QStringLiteral("_chevron"));
  agrandir(chevron);
  l->addWidget(chevron);
  // The labels cover the button, so they let mouse events through for a press anywhere on the tile
  // to reach it.
  for (QLabel* x : {ic, t, s, chevron}) x->setAttribute(Qt::WA_TransparentForMouseEvents);
  return b;
}

QWidget* carte(QWidget* parent, const QString& nom, const QString& icone, const QString& titre,
               const QString& sousTitre, const QString& page, int ongletInitial) {
  auto* c = carte::cadre(parent);
  c->setAttribute(Qt::WA_StyledBackground);
  auto* lc = disposition::colonne(c, {4, 4, 4, 4});
  QPushButton* b = tuile(c, nom, icone, titre, sousTitre, {62, QMargins(10, 8, 10, 8), 22});
  QObject::connect(b, &QPushButton::clicked, b, [b, page, ongletInitial] {
    QVariantMap args;
    // The default of -1 sends no initialTab at all, while 0 is a real tab index and is sent.
    if (ongletInitial >= 0) args.insert(QStringLiteral("initialTab"), ongletInitial);
    Navigateur::de(b)->push(page, args);
  });
  // A QPushButton sizes itself from its own text and icon, not from a layout inside it, hence the
  // height set below: a layout hint of 80 gives 80, one of 50 gives 62.
  lc->addWidget(b);
  // The tile's height follows its wrapped subtitle.
  b->setMinimumHeight(std::max(62, b->layout()->sizeHint().height()));
  return c;
}

QWidget* panneau(QWidget* parent, const QString& nom, const QString& titre, const QString& texte) {
  // A registered page replaces the card entirely, so titre and texte go unused in that case.
  if (Pages::existe(nom)) {
    QWidget* w = Pages::creer(nom);
    w->setParent(parent);
    return w;
  }
  auto* c = carte::cadre(parent, nom);
  c->setAttribute(Qt::WA_StyledBackground);
  auto* l = disposition::colonne(c, {14, 12, 14, 12}, 4);
  auto* t = new QLabel(titre, c);
  police::gras(t);
  l->addWidget(t);
  auto* s = new QLabel(texte, c);
  s->setProperty("role", "discret");
  s->setWordWrap(true);
  l->addWidget(s);
  return c;
}

}  // namespace tuileReglage
