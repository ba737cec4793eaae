#pragma once

//! la vente au clavier d'un écran qui prend ses produits par une recherche (`clavierRecherche`) : Entrée
//! cherche tout de suite et ajoute le seul produit trouvé (un lecteur finit son code par Entrée),
//! Maj+Entrée ouvre sa ligne sur la quantité, Ctrl+Entrée le bouton du total ; `apercuPermis` refuse
//! l'aperçu d'un panier vide (« Le panier est vide. ») ; `pileListe`, la pile d'une liste de produits (page
//! d'attente, puis message centré).

#include <QString>
#include <functional>

#include "ui/declarations_widgets.h"

// The pieces the sale screens have in common, so that the standalone, serving and client
// terminals look and answer alike.
namespace elementsVentes {

// A text from outside the system, shown as is.
QLabel* etiquette(const QString& texte, QWidget* parent, const char* role = nullptr);

// What a sale screen reads from the preferences when it opens.
struct Reglages {
  QString secteur;
  QString voirRapportVente;
  QString scillageBois;
  QString colonneEmplacement;
  QString date;  // today, yyyy-MM-dd
};
Reglages lireReglages(const QString& secteurParDefaut = {});

// The top bar: back to the dashboard, title and date, the basket with its line count, the
// logo and the menu.
struct Barre {
  QWidget* widget = nullptr;
  QLabel* titre = nullptr;
  QLabel* sousTitre = nullptr;
  QLabel* badge = nullptr;
  QToolButton* boutonMenu = nullptr;
  QMenu* menu = nullptr;
};
struct OptionsBarre {
  QString nom;  // suffix of the object names: "barre" + nom, "retour" + nom, ...
  QString nomBadge;
  const char* roleDate = nullptr;
  int logo = 35;
  // Opens the basket; without it the basket only shows its count.
  std::function<void()> panier;
  // Receives the value of the menu entry chosen.
  std::function<void(const QString&)> choix;
  // Where the back arrow leads; without it, the dashboard.
  std::function<void()> retour;
};
Barre construireBarre(QWidget* ecran, const OptionsBarre& o);
// "Réception" in the health sectors, "Ventes" elsewhere; the date below it.
void afficherTitres(const Barre& barre, const Reglages& reglages);
void afficherNombre(QLabel* badge, int nombre);

// Below the bar, the body that takes the rest of the screen.
struct Corps {
  QWidget* widget = nullptr;
  QVBoxLayout* lignes = nullptr;
};
Corps construireCorps(QWidget* ecran, QWidget* barre, int margeBas);
QLineEdit* champRecherche(QWidget* parent, const QString& nom);
// Replaces the whole navigation by the barcode sale page `cible`.
QToolButton* boutonCamera(QWidget* ecran, QWidget* parent, const QString& nom, const QString& bulle,
                          const QString& cible);
// The page of the stack shown while nothing is loaded yet.
void pageAttente(QStackedWidget* pile);
// The stack of a product list put in `corps`: the waiting page (index 0), then the centred message
// page; the screen adds its list after them.
struct PileListe {
  QStackedWidget* pile = nullptr;
  QLabel* message = nullptr;
};
enum class Message { uneLigne, aLaLigne };
PileListe pileListe(QWidget* corps, const QString& nomMessage, Message forme);

struct ListeTuiles {
  QScrollArea* defil = nullptr;
  QWidget* tuiles = nullptr;
  QVBoxLayout* lignes = nullptr;
};
// `margeBas` keeps the last tile clear of the floating total button.
ListeTuiles construireListe(QStackedWidget* pile, const QString& nom, int margeBas);
// Takes out all but the last `garder` items. The tiles are deleted later: the click being
// handled may come from one of them.
void viderListe(QVBoxLayout* lignes, int garder = 0);

QPushButton* boutonValider(QWidget* ecran, const QString& nom);
// Full width along the bottom, above the list.
void placerEnBas(QPushButton* bouton, const QWidget* ecran);
// The search has the first focus, Enter validates, Escape goes back to the dashboard.
void raccourcis(QWidget* ecran, QWidget* recherche, QPushButton* valider);
// The same, Escape running `retour` instead.
void raccourcis(QWidget* ecran, QWidget* recherche, QPushButton* valider, std::function<void()> retour);
// A sale by keyboard on a screen that takes its products by a search. Enter belongs to the search (a scanner
// ends its code with it): `chercher(false)` searches at once and adds the only product found; Shift+Enter,
// `chercher(true)`, opens that product's line on its quantity; Ctrl+Enter presses the total button, the way
// to the preview and its payment. Enter elsewhere on the screen only presses a focused button.
void clavierRecherche(QWidget* ecran, QLineEdit* recherche, QPushButton* valider,
                      std::function<void(bool quantite)> chercher);
// False, with "Le panier est vide.", for a basket of no line: its preview would have nothing to show.
bool apercuPermis(QWidget* ecran, int lignes);

// A product tile's row, its add button and its name.
QHBoxLayout* rangeeTuile(QFrame* cadre);
QToolButton* boutonAjouter(QWidget* parent, qint64 id);
QLabel* nomProduit(const QString& nom, QWidget* parent);
// A name that gives way to the figures on a narrow screen; the tooltip keeps it whole.
QLabel* nomProduitEtroit(const QString& nom, QWidget* parent);
// The basket's quantity and amount for the product, side by side.
struct Figures {
  QLabel* quantite = nullptr;
  QLabel* total = nullptr;
};
Figures ligneFigures(QVBoxLayout* milieu, QWidget* cadre, qint64 id);
QLabel* etiquettePrix(const QString& texte, QWidget* cadre, qint64 id);
QLabel* etiquetteStock(const QString& texte, QWidget* cadre, qint64 id);

}  // namespace elementsVentes
