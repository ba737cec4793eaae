#include "ui/ligne_montant.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/surface.h"

namespace {
QLabel* libelleLigne(const QString& t, QWidget* parent, const char* role, bool gras, int taille) {
  QLabel* l = libelle::simple(t, parent, role);
  if (!gras) return l;
  QFont f = l->font();
  f.setBold(true);
  f.setPixelSize(taille);
  l->setFont(f);
  return l;
}
}  // namespace

QWidget* ligneMontant(const QString& libelle, const char* nom, QLabel*& valeur, QWidget* parent,
                      const char* role, bool gras, int taille) {
  auto* w = surface::fond(parent, "transparent");
  auto* l = disposition::ligne(w, {});
  l->addWidget(libelleLigne(libelle, w, role, gras, taille));
  l->addStretch();
  valeur = libelleLigne(QString(), w, role, gras, taille);
  valeur->setObjectName(QLatin1String(nom));
  l->addWidget(valeur);
  return w;
}
