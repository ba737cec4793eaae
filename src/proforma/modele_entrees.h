#pragma once

#include <QAbstractListModel>
#include <QList>

// A list model over a list of shown entries that the screen replaces as a whole.
template <typename Entree>
class ModeleEntrees : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  const Entree* entree(int rang) const {
    return rang >= 0 && rang < _entrees.size() ? &_entrees[rang] : nullptr;
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(_entrees.size());
  }

 protected:
  void remplacerEntrees(QList<Entree> entrees) {
    beginResetModel();
    _entrees = std::move(entrees);
    endResetModel();
  }

 private:
  QList<Entree> _entrees;
};
