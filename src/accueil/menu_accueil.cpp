/*
 * Builds the menu of a home from its table of entries, adds the items common to all homes, and
 * hands the chosen key to a callback. The home can then offer that key to commune for the shared
 * actions, and use page or ongletSynchro for its own.
 */
#include "accueil/menu_accueil.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "auth/deconnexion_ecran.h"
#include "core/taches.h"
#include "guide/liens_meruva.h"
#include "guide/menu_decrit.h"
#include "ui/defilement.h"

namespace menuAccueil {

// An entry reserved for administrators gives the same empty text as an unknown key, so the right
// is checked here as well as when the menu is built.
QString page(const QList<EntreeMenuAccueil>& entrees, const QString& cle, bool admin) {
  for (const EntreeMenuAccueil& e : entrees)
    if (cle == QString::fromUtf8(e.cle)) return e.admin && !admin ? QString() : QString::fromUtf8(e.page);
  return {};
}

// Gives the tab's index, or -1 when the key is not a synchronisation one.
int ongletSynchro(const QString& cle) {
  if (cle == QLatin1String("Exporter")) return 0;
  if (cle == QLatin1String("Importer")) return 1;
  return -1;
}

// Applies the same administrator rule as ouvrir, without building a menu; the common keys are
// written out here and must be kept in step with it.
QStringList cles(const QList<EntreeMenuAccueil>& entrees, bool admin, const QString& cleDeconnexion) {
  QStringList c;
  for (const EntreeMenuAccueil& e : entrees)
    if (admin || !e.admin) c << QString::fromUtf8(e.cle);
  c << QStringLiteral("BasculerTheme") << QStringLiteral("BoutiqueVorsa") << QStringLiteral("ManuelSecteur")
    << QStringLiteral("DemandeAssistance") << QStringLiteral("NotreEquipe") << cleDeconnexion;
  return c;
}

// Returns while the menu is still open; the choice comes later through `choisi`. The menu deletes
// itself on closing, so the returned pointer must not be kept beyond that.
QMenu* ouvrir(QWidget* ecran, QToolButton* bouton, const MenuAccueil& m,
              std::function<void(const QString&)> choisi) {
  auto* menu = new QMenu(ecran);
  defilement::menu(menu, ecran);
  menu->setObjectName(m.nom);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (!m.tete.isEmpty()) {
    QAction* tete = menu->addAction(m.tete);
    tete->setEnabled(false);
    tete->setObjectName(QStringLiteral("enteteSecteur"));
    menu->addSeparator();
  }
  for (const EntreeMenuAccueil& e : m.entrees) {
    if (e.admin && !m.admin) continue;
    if (e.separateurAvant) menu->addSeparator();
    itemMenuDecrit(menu, QString::fromUtf8(e.description), QString::fromUtf8(e.icone),
                   QString::fromUtf8(e.label), QString::fromUtf8(e.cle));
  }
  if (m.separateurCommuns) menu->addSeparator();
  itemsCommunsDashboard(menu);
  itemMenuDecrit(menu, QStringLiteral("Ferme la session sur cet appareil."), QStringLiteral("⎋"),
                 QStringLiteral("Déconnexion"), m.cleDeconnexion);
  // With the screen as context, the callback is not called once the screen is destroyed. Actions
  // carrying no key are ignored.
  QObject::connect(menu, &QMenu::triggered, ecran, [choisi = std::move(choisi)](QAction* a) {
    const QString v = a->data().toString();
    if (!v.isEmpty()) choisi(v);
  });
  // Aligns the menu's right edge with the button's: for an edge at x 800 and a menu 250 wide, it
  // opens at 550, just below the button.
  const QPoint bas = bouton->mapToGlobal(QPoint(bouton->width(), bouton->height()));
  menu->popup(QPoint(bas.x() - menu->sizeHint().width(), bas.y()));
  return menu;
}

// True means the key was handled here; false leaves it to the caller, as for "BasculerTheme". The
// links run as background tasks, so this returns before they finish.
bool commune(QWidget* ecran, const QString& cle, const QString& secteur, const QString& cleDeconnexion) {
  if (cle == QLatin1String("BoutiqueVorsa"))
    lancerTache(LiensMeruva::ouvrir(ecran), QStringLiteral("Boutique"));
  else if (cle == QLatin1String("ManuelSecteur"))
    lancerTache(LiensMeruva::ouvrirManuel(ecran, secteur), QStringLiteral("Guide"));
  else if (cle == QLatin1String("DemandeAssistance"))
    lancerTache(LiensMeruva::ouvrirDemande(ecran), QStringLiteral("Assistance"));
  else if (cle == QLatin1String("NotreEquipe"))
    lancerTache(LiensMeruva::ouvrirEquipe(ecran), QStringLiteral("Équipe"));
  else if (cle == cleDeconnexion)
    deconnexionEcran::deconnecter(ecran);
  else
    return false;
  return true;
}

}  // namespace menuAccueil
