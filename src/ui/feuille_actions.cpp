#include "ui/feuille_actions.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/clavier.h"
#include "ui/voile.h"

namespace {
QLabel* texteFA(const QString& t, const char* nom, QWidget* parent) {
  auto* l = new QLabel(t, parent);
  l->setObjectName(QString::fromLatin1(nom));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  return l;
}
}  // namespace

QDialog* ouvrirFeuilleActions(QWidget* ecran, const FeuilleActions& feuille) {
  auto* d = new QDialog(ecran->window());
  d->setObjectName(feuille.nom);
  d->setWindowTitle(feuille.titre);
  d->setMinimumWidth(340);
  auto* l = new QVBoxLayout(d);
  l->setSpacing(10);
  auto* titre = texteFA(feuille.titre, "titreDialogue", d);
  titre->setProperty("role", "sous-titre");
  QFont f = titre->font();
  f.setBold(true);
  titre->setFont(f);
  l->addWidget(titre);
  l->addWidget(texteFA(feuille.texte, "texteDialogue", d));
  clavier::retour(d);
  for (const ActionFeuille& a : feuille.actions) {
    auto* b = new QPushButton(a.libelle, d);
    b->setObjectName(QString::fromLatin1(a.nom));
    b->setProperty("role", a.role);
    b->setMinimumHeight(44);
    l->addWidget(b);
    if (a.faire)
      QObject::connect(b, &QPushButton::clicked, d, [d, faire = a.faire] {
        d->accept();
        faire();
      });
    else
      QObject::connect(b, &QPushButton::clicked, d, &QDialog::reject);
  }
  QObject::connect(d, &QDialog::finished, d, &QObject::deleteLater);
  poserVoile(d);
  d->open();
  return d;
}
