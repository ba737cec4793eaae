#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

#include "core/types.h"

class ModeleLignes;
class QAbstractItemDelegate;
class QAbstractItemView;
class QListView;
class QObject;
class QPainter;
class QRectF;
class QTableView;
class QWidget;

// The shown workers as a table (wide windows) and as cards, both painted from one model: a search
// keystroke redraws the rows in sight and makes no widget per row.
namespace listeTravailleurs {
enum Bouton { Carte = 0, Modifier, Desactiver };
using Clic = std::function<void(Bouton, const Row&)>;

// Rows keyed by `id`; the columns of the table.
ModeleLignes* modele(QObject* parent);
// Each view also holds the actions "carte", "modifier" and "desactiver" run on its current row:
// Enter edits, Delete deactivates.
QTableView* table(ModeleLignes* modele, Clic clic, QWidget* parent);
QListView* cartes(ModeleLignes* modele, Clic clic, QWidget* parent);
// Where a row's button is painted, in the view's viewport.
QRect zoneBouton(QAbstractItemView* vue, int rang, Bouton bouton);
// Photos are read again at their next paint (a reload may have brought new ones).
void oublierPhotos(ModeleLignes* modele);

// The lines of the card chooser, each item holding its worker's row as Qt::UserRole: the avatar,
// the name over the function and matricule, the card mark.
QAbstractItemDelegate* delegueChoix(QAbstractItemView* vue);

QString initiales(const QString& nom);
// The picture cut to a circle, else the initials in white on navy.
void peindreAvatar(QPainter& p, const QRectF& cercle, const QString& initiales, const QImage& image);
// The network address of the worker's photo (http or https only), else empty.
QString adressePhoto(const Row& l);
}  // namespace listeTravailleurs
