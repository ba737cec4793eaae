#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QHBoxLayout;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// The page pile the sales history and the invoice history share: a ring while loading (page 0), the
// screen's own empty page (1), then the cards (2), shown a page at a time above "Afficher plus".
namespace pileHistorique {
// The chips of the quick periods today, week, month and year ("puce_<cle>", property "cle"), under the
// screen's four labels, added to the row; `choisir` gets the key.
QList<QPushButton*> puces(QWidget* ecran, QHBoxLayout* ligne, const QStringList& libelles,
                          const std::function<void(const QString&)>& choisir);
// Page 0.
void ajouterAttente(QStackedWidget* pile);
// Page 2 (objectName "liste"), its card column and its "afficherPlus" link, which ends the column
// above a stretch.
void ajouterListe(QStackedWidget* pile, QVBoxLayout** cartes, QPushButton** plus);
// Drops the cards and turns to the ring, the empty page or the list; true when the list wants its cards.
bool remettre(QStackedWidget* pile, QVBoxLayout* cartes, bool chargement, bool vide);
// Adds the next page of cards after the `montrees` already there, out of `total`; returns how many are
// shown once the page is built. The first cards come at once, the others over the next turns of the
// event loop: `carte` is kept until then (it gets no reference to the caller's locals) and may give
// null for a rank it no longer has.
int ajouterPage(QVBoxLayout* cartes, QPushButton* plus, int montrees, int total,
                const std::function<QWidget*(int)>& carte);
}  // namespace pileHistorique
