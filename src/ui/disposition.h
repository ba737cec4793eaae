#pragma once

//! la boîte où un écran range ses parties, posée sur son parent avec ses marges et son espacement
//! (`disposition::colonne`, `disposition::ligne` ; avec le seul espacement pour une boîte dans une autre) ;
//! `ui/bouton.h` : le bouton, son texte, son rôle (un texte, `{}` pour aucun), son nom d'objet et sa
//! hauteur minimale (`bouton::simple`, `bouton::regle` pour un bouton d'une autre sorte, un
//! `BoutonOccupe`), le petit bouton d'une barre ou d'une carte avec son signe et son aide (`bouton::outil`)
//! ; `ui/surface.h` : un cadre ou un fond peint par le rôle du thème (`surface::cadre`, `surface::fond`,
//! `surface::fondPeint`) ; `ui/defilement.h` : la zone défilante sans cadre (`defilement::zone`) et le menu
//! plus haut que sa fenêtre, une colonne qui défile (`defilement::menu`) ;
//! `ui/saisie.h` : le champ de texte nommé avec son indication (`saisie::champ`) ; `ui/barre_attente.h` :
//! la fine barre qui bouge pendant une attente (`barreAttente::creer`) ; `ui/police.h` : la police d'un
//! widget ou d'une cellule mise en gras (`police::gras`).

#include <QMargins>

class QHBoxLayout;
class QLayout;
class QVBoxLayout;
class QWidget;

// The box every screen lays its parts in: set on `parent` (none when it goes inside another layout), its
// margins and, when given (>= 0), the space between its items; otherwise the style's.
namespace disposition {
QVBoxLayout* colonne(QWidget* parent, const QMargins& marges, int espacement = -1);
QHBoxLayout* ligne(QWidget* parent, const QMargins& marges, int espacement = -1);
// A box to put inside another, with only its spacing chosen.
QVBoxLayout* colonne(int espacement);
QHBoxLayout* ligne(int espacement);
// Empties `l` and the layouts inside it. Each widget leaves the tree at once, so nothing finds the old
// rows meanwhile, and is deleted at the next turn (one of its buttons may be the caller).
void vider(QLayout* l);
}  // namespace disposition
