#include "ui/ligne_montant.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/libelle.h"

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
  auto* w = new QWidget(parent);
  w->setProperty("role", "transparent");
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(libelleLigne(libelle, w, role, gras, taille));
  l->addStretch();
  valeur = libelleLigne(QString(), w, role, gras, taille);
  valeur->setObjectName(QLatin1String(nom));
  l->addWidget(valeur);
  return w;
}
