#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QVariant>

#include "ui/declarations_widgets.h"

class QMargins;

// Point figures in the forms the loyalty screens show them.
namespace formatPoints {}  // namespace formatPoints

namespace elementsFidelite {
inline constexpr QColor kRouge700{0xD3, 0x2F, 0x2F};
inline constexpr QColor kVert700{0x38, 0x8E, 0x3C};

// The brand title bar with its back arrow and the logo at its right; `droite` receives the
// layout where the screen adds its buttons before the logo.
QFrame* barre(QWidget* ecran, const QString& titre, QHBoxLayout** droite = nullptr);
// The result of a form, red or green, at the bottom of the screen for 4 seconds.
void resultat(QWidget* ecran, const QString& texte, bool succes);
// Anchors the sheet to the bottom of the window of `contexte`, `fraction` of its height.
void placerEnBas(QDialog* feuille, QWidget* contexte, double fraction);
// A sheet's panel: frameless, modal, drawn as a bottom sheet.
void preparerFeuille(QDialog* feuille, const QString& nom);
// The line icons of the loyalty screens, by name: personne, plus, cadeau, groupe, rapport, lieu, carte,
// tirelire, reglages, historique, recu, badge, calendrier, telephone, etoile, corbeille, info, arbre,
// sans, fleche, actualiser. In the brand colour when `accent`, else in muted text.
QIcon icone(const QString& nom, bool accent = true);
// The icon as a widget that lets clicks through, redrawn at a theme switch.
QWidget* pictogramme(const QString& nom, int taille, bool accent = true, QWidget* parent = nullptr);
// A page stack whose first page is the waiting ring, centred, with `texte` under it when given.
QStackedWidget* pileAttente(const QString& texte = {});
// A frameless, see-through scroll area; its page's column is handed back through `col`, the page
// through `page` when asked.
QScrollArea* defilement(QVBoxLayout** col, const QMargins& marges, int espacement, QWidget** page = nullptr);
// A search field with its magnifier and clear button; `indication` is its hint and accessible name.
QLineEdit* champRecherche(const QString& nom, const QString& indication);
// The secret-code field: digits only, 8 at most, hidden; the label above, the hint under it.
QWidget* champCode(QLineEdit** champ, const QString& libelle, const QString& nom, QWidget* parent = nullptr);
}  // namespace elementsFidelite
