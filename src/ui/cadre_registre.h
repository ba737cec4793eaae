#pragma once

//! l'écran de registre (barre avec la recherche ou le titre, retour à l'accueil choisi, menu « ⋮ » ; liste
//! de cartes avec l'anneau d'attente et l'avis vide ; bouton rond d'ajout) ; `ui/carte_glissante.h` : la
//! carte d'un registre glissée à droite pour la modifier, à gauche pour la supprimer, avec son menu.

#include <QString>
#include <Qt>
#include <functional>
#include <utility>

#include "core/types.h"
#include "ui/declarations_widgets.h"

class QAction;
class QObject;

// The frame of the register screens: a search, a list of cards, an add button.
namespace cadreRegistre {
// The brand bar: back to `accueil` (the home dashboard unless told), the search field, the logo and a
// "⋮" menu the caller fills.
QFrame* barre(QWidget* ecran, const QString& indication, QLineEdit** recherche, QMenu** menu,
              const QString& accueil = QStringLiteral("Dashboard"));
// The same bar with the title over a second line in place of the search field.
QFrame* barreTitre(QWidget* ecran, const QString& titre, QLabel** sousTitre, QMenu** menu);
// The menu's "Importer les …" and "Exporter les …" ("importer", "exporter").
std::pair<QAction*, QAction*> echanges(QMenu* menu, const QString& pluriel, QObject* contexte,
                                       std::function<void()> importer, std::function<void()> exporter);
// The search field the bar holds, for a screen that places it under its bar.
QLineEdit* champRecherche(QWidget* parent, const QString& indication);

// A page stack whose first page is the waiting ring.
QStackedWidget* pileAttente(QWidget* parent);

struct Liste {
  QStackedWidget* pile;  // the waiting ring, then the scrolled cards
  QScrollArea* defile;
  QVBoxLayout* cartes;
  QWidget* vide;
};
// `vide` builds the notice placed under the cards, for when there are none.
Liste liste(QWidget* ecran, const std::function<QWidget*(QWidget* porteur)>& vide,
            Qt::Alignment placementVide);
// The notice under the cards as a plain "discret" label named `nom`.
Liste liste(QWidget* ecran, const QString& vide, const QString& nom);
// Every card leaves the tree at once; each is deleted once the event that may come from it is over.
void vider(QVBoxLayout* cartes);
// The notice when there are no cards; the ring while the register waits on the server.
void montrer(const Liste& l, bool aucune, bool occupe);
// The cards `carte` builds for `lignes` in place of the old ones, then what montrer shows.
void remplir(const Liste& l, const Rows& lignes, const std::function<QWidget*(const Row&)>& carte,
             bool occupe);
// The round add button in the bottom right corner, over the list.
void placerAjouter(QWidget* ajouter, const QWidget* ecran, int marge = 24);
}  // namespace cadreRegistre
