/*
 * Centres one ring in a new page and appends it to the stack, where it shows at once only if the
 * stack was empty.
 */
#include "ui/page_attente.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/anneau.h"

namespace pageAttente {
QWidget* ajouter(QStackedWidget* pile, int diametre) {
  auto* page = new QWidget(pile);
  auto* l = new QVBoxLayout(page);
  l->addWidget(new Anneau(diametre, page), 0, Qt::AlignCenter);
  pile->addWidget(page);
  return page;
}
}  // namespace pageAttente
