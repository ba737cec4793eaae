/*
 * Builds the pieces a parking screen is put together from, and keeps no state between calls. The
 * functions set up a widget and hand it back for the caller to place, fill or connect. Labels go
 * through `texte`, so their wrapping and font are decided in one place, also for the empty-list
 * notice and the labelled field.
 */
#include "secteurs/parking/elements_parking.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/preference.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/choix_succursale.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/surface.h"

namespace elementsParking {

QFrame* barre(QWidget* ecran, const QString& titre, QToolButton** ligneSuccursale) {
  QFrame* b = barreTitre(ecran, titre);
  auto* l = qobject_cast<QHBoxLayout*>(b->layout());
  auto* t = b->findChild<QLabel*>(QStringLiteral("titreEcran"));
  auto* bloc = surface::fond(b, "transparent");
  auto* v = disposition::colonne(bloc, {}, 0);
  // The title's place is read before it leaves the row, since indexOf would give -1 afterwards.
  // The block holding title and branch line then takes that place, with the stretch.
  const int rang = l->indexOf(t);
  l->removeWidget(t);
  t->setParent(bloc);
  v->addWidget(t);
  auto* ligne = new QToolButton(bloc);
  ligne->setObjectName(QStringLiteral("ligneSuccursale"));
  ligne->setAutoRaise(true);
  ligne->setProperty("role", "lien");
  ligne->setToolButtonStyle(Qt::ToolButtonTextOnly);
  v->addWidget(ligne, 0, Qt::AlignLeft);
  l->insertWidget(rang, bloc, 1);
  *ligneSuccursale = ligne;
  return b;
}

void montrerSuccursale(QToolButton* ligne, const QString& idSuc, const QString& nom, bool admin) {
  // The empty id is tested first, so a name passed with it is ignored. A name made of spaces
  // counts as none.
  QString texte = idSuc.isEmpty() ? QString::fromUtf8(succursales::kToutes)
                  : nom.trimmed().isEmpty() && idSuc == preference::texte(QStringLiteral("idsuc"))
                      ? preference::nomSuccursale()
                      : preference::nomSuccursale(nom);
  if (admin) texte += QStringLiteral("  ▾");
  ligne->setText(texte);
  ligne->setCursor(admin ? Qt::PointingHandCursor : Qt::ArrowCursor);
  ligne->setFocusPolicy(admin ? Qt::StrongFocus : Qt::NoFocus);
}

QLabel* texte(const QString& texte, QWidget* parent, double taille, bool gras) {
  auto* l = libelle::enveloppe(texte, parent);
  QFont f = l->font();
  // Size 0 keeps the label's own size, as setPointSizeF needs a positive value.
  if (taille > 0) f.setPointSizeF(taille);
  f.setBold(gras);
  l->setFont(f);
  return l;
}

void message(QWidget* ecran, const QString& texte, bool erreur) {
  // A task may end after its screen was closed or hidden; its message is then dropped.
  if (!ecran || !ecran->isVisible()) return;
  if (erreur)
    Avis::erreur(texte, 4000, ecran->window());
  else
    Avis::info(texte, 4000, ecran->window());
}

QLabel* vide(const QString& t, const QString& nom, QWidget* parent) {
  QLabel* l = texte(t, parent);
  l->setObjectName(nom);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

QWidget* avecLibelle(const QString& libelle, QWidget* champ, QWidget* parent) {
  auto* w = surface::fond(parent, "transparent");
  auto* v = disposition::colonne(w, {}, 3);
  v->addWidget(texte(libelle, w));
  v->addWidget(champ);
  return w;
}

QScrollArea* defilement(const QString& nom, QWidget* parent) {
  auto* d = defilement::zone(parent, nom);
  return d;
}

QVBoxLayout* colonneCartes(QScrollArea* defile, const QMargins& marges) {
  auto* interieur = surface::fond(nullptr, "transparent");
  auto* cartes = disposition::colonne(interieur, marges, 8);
  // The stretch is the column's last item, so cards must be inserted before it to stay packed at
  // the top.
  cartes->addStretch(1);
  defile->setWidget(interieur);
  return cartes;
}

QTableWidget* tableau(const QString& nom, const QStringList& entetes, int largeurActions) {
  const int actions = int(entetes.size()) - 1;
  auto* t = new QTableWidget(0, actions + 1);
  t->setObjectName(nom);
  t->setHorizontalHeaderLabels(entetes);
  t->verticalHeader()->hide();
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionMode(QAbstractItemView::NoSelection);
  // Stretch goes to all the columns first, then the last one is made fixed; the reverse order
  // would undo the fixed width. With seven headers the fixed column is index 6.
  t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  t->horizontalHeader()->setSectionResizeMode(actions, QHeaderView::Fixed);
  t->setColumnWidth(actions, largeurActions);
  return t;
}

}  // namespace elementsParking
