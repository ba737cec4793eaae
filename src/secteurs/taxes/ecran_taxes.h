#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <functional>

class QLineEdit;
class QStackedWidget;
class QWidget;

// What the tax screens share: their busy layer, add button, search head and the import / export run.
namespace ecranTaxes {
// The busy layer over `couvert`: the ring and its words on one card.
QWidget* voile(QWidget* couvert, const QString& nom);
// Shows or hides the layer; the add button stays above it.
void occuper(QWidget* voile, QWidget* ajouter, bool oui);
// The round add button in the bottom right corner, over the list.
void placerAjouter(QWidget* ajouter, const QWidget* ecran);
// The search field and, under it, the stack whose first page is the waiting ring.
QLineEdit* recherche(QWidget* corps, const QString& indication);
QStackedWidget* pile(QWidget* corps);

struct Transfert {
  QString dejaEnLigne;  // told instead when the screen works online
  QString mots;         // after the count, in the green toast
  QString prefixeErreur;
  std::function<void(bool)> occuper;
  std::function<QCoro::Task<int>()> faire;
  std::function<QCoro::Task<>()> relire;  // after an import; empty for an export
};
// One import or export of a register, busy meanwhile, the count or the failure told.
QCoro::Task<> transferer(QPointer<QWidget> ecran, bool enLigne, Transfert t);
}  // namespace ecranTaxes
