#include "secteurs/banque_coop/feuille_coopec.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace feuilleCoopec {
QVBoxLayout* preparer(QDialog* d, const char* nom) {
  d->setObjectName(QString::fromLatin1(nom));
  d->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setProperty("role", QStringLiteral("feuille"));
  d->setModal(true);
  auto* l = new QVBoxLayout(d);
  l->setContentsMargins(20, 8, 20, 16);
  l->setSpacing(10);
  auto* poignee = new QLabel(d);
  poignee->setProperty("role", QStringLiteral("poignee"));
  poignee->setFixedSize(48, 5);
  l->addWidget(poignee, 0, Qt::AlignHCenter);
  return l;
}

void placer(QDialog* d, double fraction) {
  QWidget* fenetre = d->parentWidget() ? d->parentWidget()->window() : nullptr;
  if (!fenetre) return;
  const int w = std::min(fenetre->width(), 720);
  const int h =
      fraction > 0 ? int(fenetre->height() * fraction) : std::min(d->sizeHint().height(), fenetre->height());
  d->setGeometry(
      QRect(fenetre->mapToGlobal(QPoint((fenetre->width() - w) / 2, fenetre->height() - h)), QSize(w, h)));
}
}  // namespace feuilleCoopec
