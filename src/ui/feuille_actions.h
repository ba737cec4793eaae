#pragma once

//! la feuille « Afficher / Partager / Sauvegarder » d'un document produit.

#include <QList>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

// The sheet of actions over a generated document ("Afficher", "Partager", "Sauvegarder"...): a bold
// title, a line of text, then one full-width button per action. A button closes the sheet, then
// acts; one with no action only closes it, as Escape does. The sheet goes once closed.
struct ActionFeuille {
  QString libelle;
  const char* nom;   // objectName
  const char* role;  // "primaire", "secondaire", "discret"...
  std::function<void()> faire;
};
struct FeuilleActions {
  QString nom;  // the sheet's objectName
  QString titre;
  QString texte = QStringLiteral("Choisissez une action");
  QList<ActionFeuille> actions;
};
QDialog* ouvrirFeuilleActions(QWidget* ecran, const FeuilleActions& feuille);
