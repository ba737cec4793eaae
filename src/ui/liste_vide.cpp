/*
 * Puts the list and its sentence in a stack and switches between them according to the model's row
 * count.
 */
#include "ui/liste_vide.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QLabel>
#include <QStackedWidget>

namespace listeVide {

QWidget* envelopper(QAbstractItemView* vue, const QString& texte, const QString& nom, QWidget* parent) {
  auto* pile = new QStackedWidget(parent);
  auto* vide = new QLabel(texte, pile);
  vide->setObjectName(nom);
  vide->setAlignment(Qt::AlignCenter);
  vide->setTextFormat(Qt::PlainText);
  vide->setWordWrap(true);
  vide->setProperty("role", "discret");
  pile->addWidget(vue);
  pile->addWidget(vide);
  pile->setCurrentWidget(vue);
  // The model is read once, so it must be set on the view before this call; without one, the stack
  // stays on the list.
  QAbstractItemModel* modele = vue->model();
  if (!modele) return pile;
  const auto suivre = [pile, vue, vide, modele] {
    pile->setCurrentWidget(modele->rowCount() == 0 ? static_cast<QWidget*>(vide) : vue);
  };
  // With the stack as context object, these connections end when it is destroyed, even if the
  // model lives on.
  QObject::connect(modele, &QAbstractItemModel::modelReset, pile, suivre);
  QObject::connect(modele, &QAbstractItemModel::rowsInserted, pile, suivre);
  QObject::connect(modele, &QAbstractItemModel::rowsRemoved, pile, suivre);
  return pile;
}

}  // namespace listeVide
