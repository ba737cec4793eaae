#pragma once

#include <QFont>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

#include "core/types.h"

class FeuilleBon;
class QFrame;
class QGridLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// What the two basket reviews (pro forma and purchase order) build alike.
namespace appercuPanier {

struct Cadre {
  QWidget* contenu = nullptr;
  QVBoxLayout* corps = nullptr;  // refilled on each redraw
};
// The title bar with its back arrow over a padded body. The back arrow leaves; Escape first closes
// the sheet that is open.
Cadre cadre(QWidget* ecran, const QString& nomBarre, const QString& titre,
            std::function<FeuilleBon*()> feuilleOuverte);

// The centred line of an empty basket; blank while it still loads.
void montrerVide(const Cadre& c, const QString& texte, const QString& nom);

struct CarteLigne {
  QFrame* carte = nullptr;
  QGridLayout* grille = nullptr;
  QFont gras;
};
// A basket line's card with its product in bold at the top left; the caller fills the rest.
CarteLigne carteLigne(QWidget* parent, const QString& nom, const QString& produit);

// The lines' totals per currency (each line's `devise`), by currency name: two are never added.
QList<QPair<QString, double>> totauxParDevise(const Rows& lignes, double (*total)(const Row&));

// The scrolling column of the lines' cards.
QScrollArea* listeCartes(QWidget* contenu, const Rows& lignes, QWidget* (*carte)(const Row&, QWidget*));

}  // namespace appercuPanier
