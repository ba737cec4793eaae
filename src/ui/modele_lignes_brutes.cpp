/*
 * Shows a long list through a table of positions: the values stay in _lignes as loaded, _visibles
 * holds the positions to show, in list order, and a new list or filter rebuilds that table inside
 * a model reset.
 */
#include "ui/modele_lignes_brutes.h"

#include <numeric>

ModeleLignesBrutes::ModeleLignesBrutes(Donnees donnees, QObject* parent)
    : QAbstractListModel(parent), _donnees(std::move(donnees)) {}

void ModeleLignesBrutes::remplacer(LignesBrutes lignes, const Filtre& filtre) {
  beginResetModel();
  _lignes = std::move(lignes);
  choisir(filtre);
  endResetModel();
}

void ModeleLignesBrutes::filtrer(const Filtre& filtre) {
  beginResetModel();
  choisir(filtre);
  endResetModel();
}

void ModeleLignesBrutes::choisir(const Filtre& filtre) {
  _visibles.clear();
  if (!filtre) {
    // Without a filter, row n is item n. With a filter that keeps only items 1 and 4, _visibles is
    // {1, 4} and row 1 is item 4.
    _visibles.resize(_lignes.lignes.size());
    std::iota(_visibles.begin(), _visibles.end(), 0);
    return;
  }
  for (int i = 0; i < _lignes.lignes.size(); ++i)
    if (filtre(_lignes.lignes.at(i))) _visibles << i;
}

Row ModeleLignesBrutes::ligne(int rang) const {
  return rang < 0 || rang >= _visibles.size() ? Row() : _lignes.ligne(_visibles.at(rang));
}

int ModeleLignesBrutes::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(_visibles.size());
}

QVariant ModeleLignesBrutes::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= _visibles.size() || !_donnees) return {};
  return _donnees(valeurs(index.row()), role);
}
