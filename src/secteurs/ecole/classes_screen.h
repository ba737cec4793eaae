#pragma once

#include <QHash>

#include "secteurs/ecole/liste_ecole_screen.h"

// The school's classes (a university's promotions), each in one option by its code, with their
// pupils counted on the device whatever the storage mode.
class ClassesScreen : public ListeEcoleScreen {
  Q_OBJECT
 public:
  explicit ClassesScreen(QWidget* parent = nullptr);

  void ouvrirAjout() override;
  void ouvrirModification(const Row& ligne) override;
  QCoro::Task<bool> addClass(QString nom, QString code, QString optiona);
  QCoro::Task<> updateClass(qint64 id, QString nom, QString optiona);
  // Live pupils of that class on the device; 0 (and a console line) when they cannot be read.
  static QCoro::Task<int> getApprenantsCount(QString optiona, QString code);
  // The head-count shown for the row of that id.
  int effectif(qint64 id) const { return _comptes.value(id, 0); }

 protected:
  QCoro::Task<> lireComptes() override;
  QList<CelluleEcole> cellules(const Row& ligne) const override;
  CarteEcole carte(const Row& ligne) const override;

 private:
  int compte(const Row& l) const { return effectif(l.value(QStringLiteral("id")).toLongLong()); }
  QHash<qint64, int> _comptes;
};
