#pragma once

//! une longue liste gardée en valeurs, une `Row` construite seulement pour la carte touchée.

#include <QAbstractListModel>
#include <functional>

#include "core/executor.h"
#include "core/types.h"

// Long lists kept as their values (no map per row), some of them shown: a search only changes which.
// A row becomes a map only when asked for, for the one card a button acts on.
class ModeleLignesBrutes : public QAbstractListModel {
  Q_OBJECT
 public:
  using Donnees = std::function<QVariant(const QVariantList& valeurs, int role)>;
  using Filtre = std::function<bool(const QVariantList& valeurs)>;
  explicit ModeleLignesBrutes(Donnees donnees, QObject* parent = nullptr);

  // Every row shown, or those the filter keeps.
  void remplacer(LignesBrutes lignes, const Filtre& filtre = {});
  void filtrer(const Filtre& filtre);
  const LignesBrutes& lignes() const { return _lignes; }
  const QVariantList& valeurs(int rang) const { return _lignes.lignes.at(_visibles.at(rang)); }
  Row ligne(int rang) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  void choisir(const Filtre& filtre);
  Donnees _donnees;
  LignesBrutes _lignes;
  QList<int> _visibles;
};
