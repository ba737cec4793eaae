#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>

class QWidget;

// A staff row deleted as the attendance and outing screens do it: refused without its key, asked in a
// red question (`nom`, `titre`, `texte`), then `supprimer`, its notice `succes` and `recharger`; a
// failure is said. Nothing runs once the screen has gone.
struct SuppressionPersonnel {
  QString iu;
  QString nom, titre, texte, succes;
  std::function<QCoro::Task<>()> supprimer;
  std::function<QCoro::Task<>()> recharger;
};
QCoro::Task<> supprimerLignePersonnel(QWidget* ecran, SuppressionPersonnel s);
