#include "depenses/feuille_saisie.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/voile.h"

namespace feuilleSaisie {

QVBoxLayout* charpente(QDialog* d, const QString& nom, const QString& titre) {
  d->setObjectName(nom);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", QStringLiteral("feuille"));
  d->setWindowTitle(titre);
  d->setModal(true);
  auto* racine = disposition::colonne(d, {0, 8, 0, 0});
  auto* poignee = new QLabel(d);
  poignee->setProperty("role", QStringLiteral("poignee"));
  poignee->setFixedSize(48, 5);
  racine->addWidget(poignee, 0, Qt::AlignHCenter);
  auto* defile = defilement::zone(d);
  auto* contenu = new QWidget(defile);
  auto* col = disposition::colonne(contenu, {24, 8, 24, 16}, 8);
  defile->setWidget(contenu);
  racine->addWidget(defile);
  auto* l = new QLabel(titre, contenu);
  l->setProperty("role", "titre");
  col->addWidget(l);
  return col;
}

QLineEdit* champ(QVBoxLayout* col, const QString& nom, const QString& libelle, bool lectureSeule) {
  auto* bloc = new QWidget(col->parentWidget());
  bloc->setObjectName(QStringLiteral("ligne_") + nom);
  auto* v = disposition::colonne(bloc, {}, 2);
  auto* l = new QLabel(libelle, bloc);
  v->addWidget(l);
  auto* ligne = new QWidget(bloc);
  ligne->setObjectName(QStringLiteral("rang_") + nom);
  auto* h = disposition::ligne(ligne, {});
  auto* c = new QLineEdit(ligne);
  c->setObjectName(nom);
  c->setReadOnly(lectureSeule);
  if (lectureSeule) c->setCursor(Qt::PointingHandCursor);
  l->setBuddy(c);
  h->addWidget(c, 1);
  v->addWidget(ligne);
  col->addWidget(bloc);
  return c;
}

void ouvrir(QDialog* d, int hauteurMax) {
  if (QWidget* f = d->parentWidget() ? d->parentWidget()->window() : nullptr) {
    const int largeur = std::min(f->width(), 640);
    const int hauteur = std::min(f->height() - 40, hauteurMax);
    d->resize(largeur, hauteur);
    d->move(f->mapToGlobal(QPoint((f->width() - largeur) / 2, f->height() - hauteur)));
  }
  poserVoile(d);
  d->show();
}

}  // namespace feuilleSaisie
