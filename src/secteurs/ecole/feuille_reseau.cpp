/*
 * Builds the two ends of a modal form: creer makes the dialog with its title at the top of a
 * column layout, the caller adds its fields, then annulerEnregistrer closes that column with the
 * button row.
 */
#include "secteurs/ecole/feuille_reseau.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"

namespace feuilleReseau {
QDialog* creer(QWidget* parent, const QString& nom, const QString& titre, qreal pointsTitre) {
  auto* d = new QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog);
  d->setObjectName(nom);
  // Closing the dialog deletes it, so it must live on the heap and the returned pointer is dead
  // after the close.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", "feuille");
  d->setModal(true);
  auto* l = disposition::colonne(d, {18, 14, 18, 14});
  auto* t = new QLabel(titre, d);
  t->setObjectName(nom + QStringLiteral("_titre"));
  QFont f = t->font();
  f.setBold(true);
  // With 0 the title keeps the label's own size and only turns bold.
  if (pointsTitre > 0) f.setPointSizeF(pointsTitre);
  t->setFont(f);
  l->addWidget(t);
  clavier::retour(d);
  return d;
}

QPushButton* annulerEnregistrer(QWidget* dialogue, QVBoxLayout* colonne, const QString& suffixe,
                                QPushButton** enregistrer) {
  // Created without a parent: addLayout below gives it to the column.
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), dialogue, "lien", QStringLiteral("annuler") + suffixe);
  *enregistrer = new QPushButton(QStringLiteral("Enregistrer"), dialogue);
  (*enregistrer)->setObjectName(QStringLiteral("enregistrer") + suffixe);
  (*enregistrer)->setProperty("role", "succes");
  (*enregistrer)->setAutoDefault(false);
  boutons->addWidget(annuler);
  boutons->addWidget(*enregistrer);
  colonne->addLayout(boutons);
  return annuler;
}
}  // namespace feuilleReseau
