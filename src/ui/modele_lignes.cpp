/*
 * A table model over keyed rows whose cell contents come from a function supplied at construction.
 * New rows arrive through remplacer, which first tries to turn the old list into the new one by
 * removals, insertions and updates, so that views keep their selection and scroll position. When
 * that is impossible it falls back to a full reset.
 */
#include "ui/modele_lignes.h"

#include <QHash>
#include <algorithm>

ModeleLignes::ModeleLignes(QString cle, Donnees donnees, QObject* parent, QStringList entetes)
    : QAbstractTableModel(parent),
      _cle(std::move(cle)),
      _donnees(std::move(donnees)),
      _entetes(std::move(entetes)) {}

QString ModeleLignes::cleDe(const Row& ligne) const { return ligne.value(_cle).toString(); }

void ModeleLignes::remplacer(Rows lignes) {
  // When either list is empty there is nothing to preserve, so the reset is used directly.
  if (!_lignes.isEmpty() && !lignes.isEmpty() && remplacerSurPlace(lignes)) return;
  beginResetModel();
  _lignes = std::move(lignes);
  endResetModel();
}

// False, with nothing changed, when the rows have no unique keys or the kept rows changed order.
bool ModeleLignes::remplacerSurPlace(const Rows& nouvelles) {
  QHash<QString, int> rangNouveau;
  rangNouveau.reserve(nouvelles.size());
  for (int j = 0; j < nouvelles.size(); ++j) {
    const QString k = cleDe(nouvelles.at(j));
    if (k.isEmpty() || rangNouveau.contains(k)) return false;
    rangNouveau.insert(k, j);
  }
  QList<bool> garde(_lignes.size());
  int precedent = -1;
  for (int i = 0; i < _lignes.size(); ++i) {
    const auto it = rangNouveau.constFind(cleDe(_lignes.at(i)));
    if (it == rangNouveau.cend()) continue;
    // Kept rows must have strictly rising new ranks. Going from A, B, C to B, A, C, A has rank 1
    // and B rank 0, so the update is refused. A key repeated among the old rows is refused the
    // same way, its rank being equal.
    if (*it <= precedent) return false;
    precedent = *it;
    garde[i] = true;
  }
  // Removals by runs, from the end so that ranks below stay right.
  for (int i = int(_lignes.size()) - 1; i >= 0;) {
    if (garde.at(i)) {
      --i;
      continue;
    }
    const int fin = i;
    while (i >= 0 && !garde.at(i)) --i;
    beginRemoveRows({}, i + 1, fin);
    // With rows 2 and 3 to drop, i stops at 1 and fin is 3, so 2 rows go from rank 2.
    _lignes.remove(i + 1, fin - i);
    endRemoveRows();
  }
  // What is left is in the new order: insert the new rows by runs, refresh the changed ones.
  for (int j = 0; j < nouvelles.size();) {
    if (j < _lignes.size() && cleDe(_lignes.at(j)) == cleDe(nouvelles.at(j))) {
      if (_lignes.at(j) != nouvelles.at(j)) {
        _lignes[j] = nouvelles.at(j);
        Q_EMIT dataChanged(index(j, 0), index(j, columnCount() - 1));
      }
      ++j;
      continue;
    }
    // The next kept key marks the end of the run to insert: from A, C to A, B, C, at j = 1 it is C
    // and only B goes in. Past the last kept row it is empty, which no new key can equal, so the
    // run reaches the end.
    const QString suivante = j < _lignes.size() ? cleDe(_lignes.at(j)) : QString();
    int fin = j;
    while (fin < nouvelles.size() && cleDe(nouvelles.at(fin)) != suivante) ++fin;
    beginInsertRows({}, j, fin - 1);
    _lignes.insert(j, fin - j, Row());
    for (int k = j; k < fin; ++k) _lignes[k] = nouvelles.at(k);
    endInsertRows();
    j = fin;
  }
  return true;
}

void ModeleLignes::redessiner() {
  // The rows are unchanged; the signal makes views ask for each cell again, for when the
  // function's answers depend on something else.
  if (!_lignes.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ModeleLignes::setEntetes(QStringList entetes) {
  _entetes = std::move(entetes);
  Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int ModeleLignes::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(_lignes.size());
}

int ModeleLignes::columnCount(const QModelIndex& parent) const {
  // Without headers there is still one column, so the model can serve a plain list.
  return parent.isValid() ? 0 : std::max(1, int(_entetes.size()));
}

QVariant ModeleLignes::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= _lignes.size()) return {};
  return _donnees(_lignes.at(index.row()), index.column(), role);
}

QVariant ModeleLignes::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < _entetes.size())
    return _entetes.at(section);
  return QAbstractTableModel::headerData(section, orientation, role);
}
