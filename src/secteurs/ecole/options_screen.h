#pragma once

#include <QList>
#include <QMap>

#include "secteurs/ecole/liste_ecole_screen.h"

// The school's options, each in one section by its code, with the pupils of each.
class OptionsScreen : public ListeEcoleScreen {
  Q_OBJECT
 public:
  struct Effectif {
    QString code;
    int count = 0;
  };

  explicit OptionsScreen(QWidget* parent = nullptr);

  const QList<Effectif>& effectifs() const { return _effectifs; }

  void ouvrirAjout() override;
  void ouvrirModification(const Row& ligne) override;
  QCoro::Task<bool> addFrais(QString nom, QString code, QString section);
  QCoro::Task<> updateFrais(qint64 id, QString nom, QString section);
  // One head-count per row, in the rows' order.
  QCoro::Task<QList<Effectif>> fetchCountsForFrais(Rows lignes);

 protected:
  QCoro::Task<> lireComptes() override;
  QList<CelluleEcole> cellules(const Row& ligne) const override;
  CarteEcole carte(const Row& ligne) const override;

 private:
  int compte(const Row& ligne) const;
  QList<Effectif> _effectifs;
  QHash<QString, int> _parCode;
};
