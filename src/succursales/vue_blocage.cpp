#include "succursales/vue_blocage.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/taches.h"
#include "succursales/antivol_service.h"
#include "ui/clavier.h"

QWidget* creerVueBlocage() {
  auto* w = new QFrame;
  w->setObjectName(QStringLiteral("EcranBlocage"));
  w->setProperty("role", QStringLiteral("message"));
  w->setProperty("genre", QStringLiteral("erreur"));
  w->setFocusPolicy(Qt::StrongFocus);
  auto* l = new QVBoxLayout(w);
  l->setAlignment(Qt::AlignCenter);
  l->setSpacing(14);
  auto* titre = new QLabel(QStringLiteral("Terminal bloqué"), w);
  QFont f = titre->font();
  f.setPointSizeF(f.pointSizeF() * 2);
  f.setWeight(QFont::Bold);
  titre->setFont(f);
  titre->setAlignment(Qt::AlignCenter);
  auto* texte = new QLabel(QStringLiteral("Ce terminal a été déclaré volé par son propriétaire. "
                                          "Contactez l'entreprise pour le faire débloquer."),
                           w);
  texte->setWordWrap(true);
  texte->setAlignment(Qt::AlignCenter);
  auto* bouton = new QPushButton(QStringLiteral("Envoyer ma position"), w);
  bouton->setObjectName(QStringLiteral("boutonPositionBlocage"));
  QObject::connect(bouton, &QPushButton::clicked, w, [] {
    lancerTache(AntivolService::instance().signaler(QStringLiteral("demande"), true),
                QStringLiteral("Position du terminal bloqué"));
  });
  l->addWidget(titre);
  l->addWidget(texte);
  l->addSpacing(8);
  l->addWidget(bouton, 0, Qt::AlignHCenter);
  clavier::premierFocus(w, bouton);
  return w;
}
