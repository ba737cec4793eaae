#include "secteurs/restaurant/feuille_serveurs.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/clavier.h"
#include "ui/voile.h"

namespace feuilleServeurs {
void terminer(QDialog* feuille, QVBoxLayout* l, QLineEdit* recherche, QListWidget* liste,
              const Rows& serveurs, std::shared_ptr<std::optional<QString>> choix, const QWidget* fen) {
  liste->setSpacing(3);
  const auto remplir = [liste, serveurs](const QString& texte) {
    liste->clear();
    for (const Row& s : serveurs) {
      const QString nom = s.value(QStringLiteral("nom")).toString();
      if (nom.toLower().contains(texte.toLower())) liste->addItem(nom);
    }
  };
  remplir({});
  QObject::connect(recherche, &QLineEdit::textChanged, feuille, remplir);
  const int ligne = liste->count() ? liste->sizeHintForRow(0) + 6 : 24;
  liste->setFixedHeight(std::clamp(ligne * int(liste->count()) + 8, 60, 320));
  const auto choisir = [choix, feuille](QListWidgetItem* it) {
    *choix = it->text();
    feuille->accept();
  };
  QObject::connect(liste, &QListWidget::itemActivated, feuille, choisir);
  QObject::connect(liste, &QListWidget::itemClicked, feuille, choisir);
  auto* annuler = new QPushButton(QStringLiteral("Annuler"), feuille);
  annuler->setObjectName(QStringLiteral("annulerServeur"));
  annuler->setProperty("role", "discret");
  QObject::connect(annuler, &QPushButton::clicked, feuille, &QDialog::reject);
  l->addWidget(annuler, 0, Qt::AlignRight);
  const int largeur = std::min(fen->width(), 520);
  feuille->adjustSize();
  feuille->resize(largeur, std::min(feuille->sizeHint().height(), fen->height()));
  feuille->move(fen->mapToGlobal(QPoint((fen->width() - largeur) / 2, fen->height() - feuille->height())));
  clavier::retour(feuille);
  poserVoile(feuille);
  feuille->open();
  recherche->setFocus();
}
}  // namespace feuilleServeurs
