#include "proforma/elements_proforma.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/surface.h"

namespace elementsProforma {
BarreProforma barre(QWidget* ecran, const QString& nom, const QString& titre, bool avecRetour,
                    bool avecSousTitre) {
  BarreProforma b;
  b.barre = surface::fondPeint(ecran, "barre", QStringLiteral("barre") + nom);
  auto* lb = disposition::ligne(b.barre, {8, 8, 12, 8});
  if (avecRetour) {
    b.retour = bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), b.barre,
                             QStringLiteral("retour") + nom, "retour");
    lb->addWidget(b.retour);
  } else {
    lb->addSpacing(8);
  }
  auto* titres = disposition::colonne(0);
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
