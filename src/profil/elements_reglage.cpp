#include "profil/elements_reglage.h"

#include <qcoro/qcorosignal.h>

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/clavier.h"
#include "ui/libelle.h"
#include "ui/voile.h"

namespace elementsReglage {

QLabel* aide(QWidget* parent, const QString& texte) { return libelle::enveloppe(texte, parent, "petit"); }

QCheckBox* ligneInterrupteur(QWidget* parent, QVBoxLayout* l, const QString& nom, const QString& titre,
                             const QString& texteAide, bool valeur) {
  auto* ligne = new QHBoxLayout;
  ligne->setSpacing(12);
  auto* textes = new QVBoxLayout;
  textes->setSpacing(2);
  auto* t = new QLabel(titre, parent);
  t->setTextFormat(Qt::PlainText);
  t->setWordWrap(true);
  textes->addWidget(t);
  if (!texteAide.isEmpty()) textes->addWidget(aide(parent, texteAide));
  ligne->addLayout(textes, 3);
  auto* s = new QCheckBox(parent);
  s->setObjectName(nom);
  s->setAccessibleName(titre);
  s->setChecked(valeur);
  t->setBuddy(s);
  ligne->addWidget(s, 1, Qt::AlignRight | Qt::AlignVCenter);
  l->addLayout(ligne);
  return s;
}

QWidget* carte(QWidget* parent, QVBoxLayout** colonne, const QString& titre) {
  auto* c = new QFrame(parent);
  c->setProperty("role", "carte");
  c->setAttribute(Qt::WA_StyledBackground);
  auto* l = new QVBoxLayout(c);
  l->setContentsMargins(14, 12, 14, 12);
  l->setSpacing(8);
  if (!titre.isEmpty()) {
    auto* t = new QLabel(titre, c);
    t->setProperty("role", "sous-titre");
    l->addWidget(t);
  }
  *colonne = l;
  return c;
}

QDialog* dialogue(QWidget* parent, const QString& nom, const QString& titre, QVBoxLayout** corps,
                  QVBoxLayout** pied, bool retourParDefaut) {
  auto* d = new QDialog(parent);
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setMinimumWidth(420);
  auto* l = new QVBoxLayout(d);
  l->setContentsMargins(22, 20, 22, 16);
  l->setSpacing(12);
  auto* t = new QLabel(titre, d);
  t->setProperty("role", "titre");
  l->addWidget(t);
  auto* defile = new QScrollArea(d);
  defile->setWidgetResizable(true);
  defile->setFrameShape(QFrame::NoFrame);
  auto* contenu = new QWidget;
  contenu->setProperty("role", "transparent");
  auto* lc = new QVBoxLayout(contenu);
  lc->setContentsMargins(0, 0, 6, 0);
  lc->setSpacing(10);
  defile->setWidget(contenu);
  l->addWidget(defile, 1);
  auto* bas = new QVBoxLayout;
  l->addLayout(bas);
  *corps = lc;
  *pied = bas;
  if (retourParDefaut) clavier::retour(d);
  return d;
}

QCoro::Task<int> executer(QDialog* dialogue) {
  QPointer<QDialog> d(dialogue);
  // The scrolling body asks for its content's height, up to most of the screen.
  if (auto* defile = d->findChild<QScrollArea*>(); defile && defile->widget()) {
    const int voulu = defile->widget()->sizeHint().height() + 4;
    defile->setMinimumHeight(qMin(voulu, 480));
  }
  poserVoile(d);
  d->open();
  const int r = co_await qCoro(d.data(), &QDialog::finished);
  if (d) d->deleteLater();
  co_return r;
}

QCoro::Task<bool> confirmer(QWidget* parent, QString nom, QString titre, QList<Ligne> lignes, QString annuler,
                            QString accepter) {
  QVBoxLayout* corps = nullptr;
  QVBoxLayout* pied = nullptr;
  QDialog* d = dialogue(parent, nom, titre, &corps, &pied);
  int i = 0;
  for (const Ligne& ligne : lignes) {
    auto* t = new QLabel(ligne.texte, d);
    t->setObjectName(nom + QStringLiteral("_ligne") + QString::number(i++));
    t->setTextFormat(Qt::PlainText);
    t->setWordWrap(true);
    if (ligne.alerte) t->setProperty("role", "erreur");
    if (ligne.gras || ligne.alerte) {
      QFont f = t->font();
      f.setBold(true);
      t->setFont(f);
    }
    corps->addWidget(t);
  }
  corps->addStretch();
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* non = new QPushButton(annuler, d);
  non->setObjectName(nom + QStringLiteral("_annuler"));
  non->setProperty("role", "lien");
  auto* oui = new QPushButton(accepter, d);
  oui->setObjectName(nom + QStringLiteral("_accepter"));
  oui->setProperty("role", "primaire");
  QObject::connect(non, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(oui, &QPushButton::clicked, d, &QDialog::accept);
  boutons->addWidget(non);
  boutons->addWidget(oui);
  pied->addLayout(boutons);
  clavier::premierFocus(d, non);
  co_return co_await executer(d) == QDialog::Accepted;
}

}  // namespace elementsReglage
