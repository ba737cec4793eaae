#include "profil/tuile_reglage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/navigateur.h"

namespace tuileReglage {

QPushButton* tuile(QWidget* parent, const QString& nom, const QString& icone, const QString& titre,
                   const QString& sousTitre, const Forme& forme) {
  auto* b = new QPushButton(parent);
  b->setObjectName(nom);
  b->setAccessibleName(titre);
  b->setCursor(Qt::PointingHandCursor);
  b->setFlat(true);
  b->setMinimumHeight(forme.hauteur);
  auto* l = new QHBoxLayout(b);
  l->setContentsMargins(forme.marges);
  l->setSpacing(12);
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
  auto* textes = new QVBoxLayout;
  textes->setSpacing(2);
  auto* t = new QLabel(titre, b);
  QFont f = t->font();
  f.setBold(true);
  t->setFont(f);
  textes->addWidget(t);
  auto* s = new QLabel(sousTitre, b);
  s->setProperty("role", "discret");
  s->setWordWrap(true);
  textes->addWidget(s);
  l->addLayout(textes, 1);
  auto* chevron = new QLabel(QStringLiteral("›"), b);
  chevron->setObjectName(nom + QStringLiteral("_chevron"));
  chevron->setProperty("role", "discret");
  agrandir(chevron);
  l->addWidget(chevron);
  for (QLabel* x : {ic, t, s, chevron}) x->setAttribute(Qt::WA_TransparentForMouseEvents);
  return b;
}

QWidget* carte(QWidget* parent, const QString& nom, const QString& icone, const QString& titre,
               const QString& sousTitre, const QString& page, int ongletInitial) {
  auto* c = new QFrame(parent);
  c->setProperty("role", "carte");
  c->setAttribute(Qt::WA_StyledBackground);
  auto* lc = new QVBoxLayout(c);
  lc->setContentsMargins(4, 4, 4, 4);
  QPushButton* b = tuile(c, nom, icone, titre, sousTitre, {62, QMargins(10, 8, 10, 8), 22});
  QObject::connect(b, &QPushButton::clicked, b, [b, page, ongletInitial] {
    QVariantMap args;
    if (ongletInitial >= 0) args.insert(QStringLiteral("initialTab"), ongletInitial);
    Navigateur::de(b)->push(page, args);
  });
  lc->addWidget(b);
  // The tile's height follows its wrapped subtitle.
  b->setMinimumHeight(std::max(62, b->layout()->sizeHint().height()));
  return c;
}

QWidget* panneau(QWidget* parent, const QString& nom, const QString& titre, const QString& texte) {
  if (Pages::existe(nom)) {
    QWidget* w = Pages::creer(nom);
    w->setParent(parent);
    return w;
  }
  auto* c = new QFrame(parent);
  c->setObjectName(nom);
  c->setProperty("role", "carte");
  c->setAttribute(Qt::WA_StyledBackground);
  auto* l = new QVBoxLayout(c);
  l->setContentsMargins(14, 12, 14, 12);
  l->setSpacing(4);
  auto* t = new QLabel(titre, c);
  QFont f = t->font();
  f.setBold(true);
  t->setFont(f);
  l->addWidget(t);
  auto* s = new QLabel(texte, c);
  s->setProperty("role", "discret");
  s->setWordWrap(true);
  l->addWidget(s);
  return c;
}

}  // namespace tuileReglage
