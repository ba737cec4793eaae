#pragma once

#include <QMargins>
#include <QRect>
#include <QString>

class ModeleLignes;
class QListView;
class QLineEdit;
class QObject;
class QPainter;
class QStyleOptionViewItem;
class QStyledItemDelegate;
class QVBoxLayout;
class QWidget;

// What the hospital's painted card lists (a bed's treatments, the disputes, a room's beds) build alike.
namespace listePeinteHopital {
// The search field showing `indication`, in a holder padded by `marges`, added to `racine`.
QLineEdit* recherche(QWidget* ecran, QVBoxLayout* racine, QMargins marges,
                     const QString& indication = QStringLiteral("Rechercher..."));
// Rows keyed by their id, each shown and spoken as its `champ`.
ModeleLignes* modele(const QString& champ, QObject* parent);
// The list over `modele` painted by `delegue`: no frame, no selection, scrolled by the pixel, the
// hover followed, its context menu asked by signal, its events seen by `ecran`.
void regler(QListView* liste, ModeleLignes* modele, QStyledItemDelegate* delegue, QObject* ecran);
// A row's card, `ecart` pixels above the next: rounded, the hover's fill, the focus ring or the
// separator round it. Gives the card's rect.
QRect fond(QPainter* p, const QStyleOptionViewItem& o, int ecart);
}  // namespace listePeinteHopital
