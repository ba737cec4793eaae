/*
 * Lays out a label, a stretch and an initially empty value in one transparent row, both texts
 * built by the same helper so they look alike.
 */
#include "ui/ligne_montant.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/surface.h"

namespace {
QLabel* libelleLigne(const QString& t, QWidget* parent, const LigneMontantOptions& options) {
  QLabel* l = libelle::simple(t, parent, options.role);
  // With neither option set, no font is imposed on the label.
  if (!options.gras && options.taille <= 0) return l;
  QFont f = l->font();
  if (options.gras) f.setBold(true);
  if (options.taille > 0) f.setPixelSize(options.taille);
  l->setFont(f);
  return l;
}
}  // namespace

QWidget* ligneMontant(const QString& libelle, const char* nom, QLabel*& valeur, QWidget* parent,
                      const LigneMontantOptions& options) {
  auto* w = surface::fond(parent, "transparent");
  auto* l = disposition::ligne(w, {});
  l->addWidget(libelleLigne(libelle, w, options));
  l->addStretch();
  // The caller's pointer is overwritten; the label belongs to the row and dies with it.
  valeur = libelleLigne(QString(), w, options);
  valeur->setObjectName(QLatin1String(nom));
  l->addWidget(valeur);
  return w;
}
