#pragma once

//! l'adresse du serveur local demandée par les postes clients ; `feuilleArticles::confirmerSuppression`
//! (`vente/feuille_articles.h`) : « Supprimer "<produit>" ? » d'une ligne de commande, noms d'objets et
//! marges en paramètres ; `cadre` et `lever` : la feuille du panier (titre, bouton de fermeture, tableau
//! des lignes) et sa montée du bas de la fenêtre.

#include <QString>
#include <functional>

class QDialog;
class QWidget;

// "Configuration du serveur" of the client terminals: the local server's address, the stored
// "server_url" to start from, and the pairing code the serving post shows. "Enregistrer" refuses an
// empty address with a message; with a code it first pairs this device (a refusal is shown and the
// dialog stays); then it stores the address as typed, hands it to `enregistree`, closes, then hands
// it to `apres`.
namespace dialogueAdresseServeur {
struct Options {
  QString suffixe;       // ends the object names: "Client", "RiredClient", "Registre"
  bool exemple = false;  // the address's form shown above the field
  std::function<void(const QString& adresse)> enregistree;
  std::function<void(const QString& adresse)> apres;
};
// The dialog, not yet opened (`dialogueDate::attendre` opens it and waits for it).
QDialog* nouveau(QWidget* ecran, Options o);
}  // namespace dialogueAdresseServeur
