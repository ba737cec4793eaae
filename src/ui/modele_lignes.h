#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

#include "core/types.h"

// Rows for a list or table view, replaced in place: a new list keeps the rows it shares with the
// old one (same key), removing and inserting only the others, so that the view keeps its scroll and
// its selection through a search or a reload. The view asks only for the rows it shows.
class ModeleLignes : public QAbstractTableModel {
  Q_OBJECT
 public:
  // What a row gives in a column for a role (DisplayRole, or the roles its delegate paints).
  using Donnees = std::function<QVariant(const Row& ligne, int colonne, int role)>;
  // One column per header; a list view shows the first.
  ModeleLignes(QString cle, Donnees donnees, QObject* parent = nullptr, QStringList entetes = {});

  void remplacer(Rows lignes);
  // What the rows show changed with something beside them: every row is drawn again.
  void redessiner();
  void setEntetes(QStringList entetes);
  const Rows& lignes() const { return _lignes; }
  Row ligne(int rang) const { return rang >= 0 && rang < _lignes.size() ? _lignes.at(rang) : Row(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QString cleDe(const Row& ligne) const;
  bool remplacerSurPlace(const Rows& nouvelles);

  QString _cle;
  Donnees _donnees;
  QStringList _entetes;
  Rows _lignes;
};
