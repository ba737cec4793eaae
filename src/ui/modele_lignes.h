#pragma once

#include <QAbstractListModel>
#include <functional>

#include "core/types.h"

// Rows for a list view, replaced in place: a new list keeps the rows it shares with the old one
// (same key), removing and inserting only the others, so that the view keeps its scroll and its
// selection through a search or a reload. The view asks only for the rows it shows.
class ModeleLignes : public QAbstractListModel {
  Q_OBJECT
 public:
  // What a row gives for a role (DisplayRole, or the roles its delegate paints).
  using Donnees = std::function<QVariant(const Row& ligne, int role)>;
  ModeleLignes(QString cle, Donnees donnees, QObject* parent = nullptr);

  void remplacer(Rows lignes);
  const Rows& lignes() const { return _lignes; }
  Row ligne(int rang) const { return rang >= 0 && rang < _lignes.size() ? _lignes.at(rang) : Row(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QString cleDe(const Row& ligne) const;
  bool remplacerSurPlace(const Rows& nouvelles);

  QString _cle;
  Donnees _donnees;
  Rows _lignes;
};
