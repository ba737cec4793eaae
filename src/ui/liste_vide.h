#pragma once

class QAbstractItemView;
class QString;
class QWidget;

// A list and, in its place once its model has been filled with no row, the sentence that says so
// ("Aucun patient trouvé"), as the shop's lists do. Before the first fill the list shows: a list still
// loading is not empty. The sentence is a QLabel named `nom`.
namespace listeVide {
QWidget* envelopper(QAbstractItemView* vue, const QString& texte, const QString& nom, QWidget* parent);
}  // namespace listeVide
