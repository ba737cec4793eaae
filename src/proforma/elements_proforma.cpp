#include "proforma/elements_proforma.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "ui/images.h"
#include "ui/libelle.h"

namespace elementsProforma {
BarreProforma barre(QWidget* ecran, const QString& nom, const QString& titre, bool avecRetour,
                    bool avecSousTitre) {
  BarreProforma b;
  b.barre = new QWidget(ecran);
  b.barre->setObjectName(QStringLiteral("barre") + nom);
  b.barre->setAttribute(Qt::WA_StyledBackground);
  b.barre->setProperty("role", "barre");
  auto* lb = new QHBoxLayout(b.barre);
  lb->setContentsMargins(8, 8, 12, 8);
  if (avecRetour) {
    b.retour = new QToolButton(b.barre);
    b.retour->setObjectName(QStringLiteral("retour") + nom);
    b.retour->setProperty("role", "retour");
    b.retour->setText(QStringLiteral("←"));
    b.retour->setToolTip(QStringLiteral("Retour"));
    lb->addWidget(b.retour);
  } else {
    lb->addSpacing(8);
  }
  auto* titres = new QVBoxLayout;
  titres->setSpacing(0);
  b.titre = libelle::simple(titre, b.barre, "titre");
  b.titre->setObjectName(QStringLiteral("titre") + nom);
  titres->addWidget(b.titre);
  if (avecSousTitre) {
    b.sousTitre = libelle::simple(QString(), b.barre);
    b.sousTitre->setObjectName(QStringLiteral("sousTitre") + nom);
    titres->addWidget(b.sousTitre);
  }
  lb->addLayout(titres, 1);
  auto* logo = new QLabel(b.barre);
  logo->setObjectName(QStringLiteral("logo") + nom);
  const QPixmap p = images::pixmap(QStringLiteral("assets/images/logomeruva_sombre.png"), QSize(35, 35),
                                   ecran->devicePixelRatioF());
  if (p.isNull())
    logo->setText(QStringLiteral("⚠"));
  else
    logo->setPixmap(p);
  lb->addWidget(logo);
  return b;
}

QString simple(double v) { return QString::number(v, 'g', 15); }
}  // namespace elementsProforma
