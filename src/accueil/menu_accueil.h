#pragma once

//! le menu d'un accueil de secteur (ses entrées, celles de tous les accueils et Déconnexion, ouvert sous
//! son bouton : `menuAccueil::ouvrir`), la page d'une entrée (`page`), les clés que tous les accueils
//! traitent de même (`commune` : liens de l'éditeur, déconnexion).

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;
class QToolButton;
class QWidget;

// One entry of a sector home's menu, before the entries every home closes with.
struct EntreeMenuAccueil {
  const char* cle;  // what the home's handler gets
  const char* label;
  const char* description;
  const char* icone;           // a glyph
  const char* page = nullptr;  // the page it opens; null or empty: an action of the home's own
  bool admin = false;          // for an administrator only
  bool separateurAvant = false;
};

// A sector home's menu.
struct MenuAccueil {
  QString nom{};   // object name of the open menu
  QString tete{};  // when not empty, a greyed heading over the entries, then a rule
  QList<EntreeMenuAccueil> entrees{};
  bool admin = false;
  bool separateurCommuns = false;  // a rule between the home's entries and the common ones
  QString cleDeconnexion = QStringLiteral("logout");
};

namespace menuAccueil {
// The page `cle` opens for that user; empty for an unknown key, an entry hidden from them or an action.
QString page(const QList<EntreeMenuAccueil>& entrees, const QString& cle, bool admin);
// The synchronisation screen's first tab for a home's "Exporter" (0) and "Importer" (1) entries; -1 for
// another key.
int ongletSynchro(const QString& cle);
// The keys of the menu that user sees, in order, the common ones and signing out included.
QStringList cles(const QList<EntreeMenuAccueil>& entrees, bool admin,
                 const QString& cleDeconnexion = QStringLiteral("logout"));
// Pops the menu up under `bouton`, right edges aligned: the entries the user may see, the common ones,
// signing out. A chosen key goes to `choisi`.
QMenu* ouvrir(QWidget* ecran, QToolButton* bouton, const MenuAccueil& menu,
              std::function<void(const QString&)> choisi);
// Answers the keys every home answers alike (the maker's links, signing out); false for another one.
// An empty `secteur` opens the guide of the device's sector.
bool commune(QWidget* ecran, const QString& cle, const QString& secteur = {},
             const QString& cleDeconnexion = QStringLiteral("logout"));
}  // namespace menuAccueil
