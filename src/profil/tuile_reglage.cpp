#include "profil/tuile_reglage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/navigateur.h"

namespace tuileReglage {

QWidget* carte(QWidget* parent, const QString& nom, const QString& icone, const QString& titre,
               const QString& sousTitre, const QString& page, int ongletInitial) {
  auto* c = new QFrame(parent);
  c->setProperty("role", "carte");
  c->setAttribute(Qt::WA_StyledBackground);
  auto* lc = new QVBoxLayout(c);
  lc->setContentsMargins(4, 4, 4, 4);
  auto* b = new QPushButton(c);
  b->setObjectName(nom);
  b->setAccessibleName(titre);
  b->setCursor(Qt::PointingHandCursor);
  b->setFlat(true);
  b->setMinimumHeight(62);
  auto* l = new QHBoxLayout(b);
  l->setContentsMargins(10, 8, 10, 8);
  l->setSpacing(12);
  auto* ic = new QLabel(icone, b);
  ic->setProperty("role", "accent");
  QFont fi = ic->font();
  fi.setPixelSize(22);
  ic->setFont(fi);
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
  chevron->setProperty("role", "discret");
  QFont fc = chevron->font();
  fc.setPixelSize(22);
  chevron->setFont(fc);
  l->addWidget(chevron);
  for (QLabel* x : {ic, t, s, chevron}) x->setAttribute(Qt::WA_TransparentForMouseEvents);
  QObject::connect(b, &QPushButton::clicked, b, [b, page, ongletInitial] {
    QVariantMap args;
    if (ongletInitial >= 0) args.insert(QStringLiteral("initialTab"), ongletInitial);
    Navigateur::de(b)->push(page, args);
  });
  lc->addWidget(b);
  // The tile's height follows its wrapped subtitle.
  b->setMinimumHeight(std::max(62, l->sizeHint().height()));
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
