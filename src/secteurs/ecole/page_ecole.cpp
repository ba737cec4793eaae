#include "secteurs/ecole/page_ecole.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/anneau.h"
#include "ui/carte.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/surface.h"

namespace {
class AttenteDocumentPE : public QDialog {
 public:
  using QDialog::QDialog;
  void reject() override {}
};
}  // namespace

namespace pageEcole {
QVBoxLayout* defilante(QWidget* ecran, QWidget* barre, const QString& nomDefilement, int espacement) {
  auto* racine = disposition::colonne(ecran, {}, 0);
  racine->addWidget(barre);
  auto* defile = defilement::zone(ecran, nomDefilement);
  auto* corps = new QWidget;
  auto* lc = disposition::colonne(corps, {16, 14, 16, 16}, espacement);
  defile->setWidget(corps);
  racine->addWidget(defile, 1);
  return lc;
}

QHBoxLayout* barreAccueil(QWidget* ecran, QLabel* titre, QLabel* sousTitre) {
  auto* racine = disposition::colonne(ecran, {}, 0);
  auto* barre = surface::cadre(ecran, "barre", QStringLiteral("barreTitre"));
  barre->setMinimumHeight(56);
  auto* ligne = disposition::ligne(barre, {16, 4, 12, 4});
  auto* titres = disposition::colonne(0);
  titres->addWidget(titre);
  titres->addWidget(sousTitre);
  ligne->addLayout(titres, 1);
  racine->addWidget(barre);
  return ligne;
}

QVBoxLayout* carte(QVBoxLayout* colonne) {
  auto* c = ::carte::cadre(colonne->parentWidget());
  auto* l = disposition::colonne(c, {16, 14, 16, 14}, 8);
  colonne->addWidget(c);
  return l;
}

QWidget* voile(QWidget* ecran, const QString& nom, int opacite, const QString& nomBarre) {
  auto* v = new QWidget(ecran);
  v->setObjectName(nom);
  v->setAttribute(Qt::WA_StyledBackground);
  v->setStyleSheet(QLatin1Char('#') + nom + QStringLiteral(" { background: rgba(0, 0, 0, ") +
                   QString::number(opacite) + QStringLiteral("); }"));
  auto* lv = new QVBoxLayout(v);
  auto* barre = new QProgressBar(v);
  if (!nomBarre.isEmpty()) barre->setObjectName(nomBarre);
  barre->setRange(0, 0);
  barre->setTextVisible(false);
  barre->setFixedSize(220, 6);
  lv->addWidget(barre, 0, Qt::AlignCenter);
  v->hide();
  return v;
}

QPointer<QDialog> attenteDocument(QWidget* ecran, bool boutonFermer) {
  if (!ecran) return {};
  auto* d = new AttenteDocumentPE(ecran->window());
  d->setObjectName(QStringLiteral("chargementPdf"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  if (!boutonFermer) d->setWindowFlag(Qt::WindowCloseButtonHint, false);
  auto* l = disposition::ligne(d, {20, 18, 20, 18});
  l->addWidget(new Anneau(24, d));
  l->addWidget(new QLabel(QStringLiteral("Génération du document en cours..."), d));
  d->open();
  return d;
}
}  // namespace pageEcole
