#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/types.h"
#include "secteurs/transport/bus_donnees.h"

class ModeleLignes;
class QDialog;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The buses of the firm's current branch: search, add, edit, delete, and the manual export and
// import with the server. Every signed-in user may do all of it.
class BusScreen : public QWidget {
  Q_OBJECT
 public:
  explicit BusScreen(QWidget* parent = nullptr);
  ~BusScreen() override;

  const Rows& tous() const { return _tous; }
  const Rows& affiches() const { return _affiches; }
  bool chargement() const { return _chargement; }
  bool enLigne() const { return _enLigne; }
  QListView* vue() const { return _vue; }
  // The four texts the add and edit dialogs share.
  busDonnees::SaisieBus champsDialogue() const;

  QCoro::Task<> charger();
  // Open the dialogs (named "dialogueBus"); their buttons start the writes below and close at once.
  QDialog* ouvrirAjout();
  QDialog* ouvrirModification(const Row& bus);
  QCoro::Task<> ajouter(busDonnees::SaisieBus s);
  QCoro::Task<> modifier(Row bus, busDonnees::SaisieBus s);
  // After the question "Confirmation".
  QCoro::Task<> supprimer(Row bus);
  QCoro::Task<> exporter();
  QCoro::Task<> importer();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void lirePreferences();
  QDialog* dialogue(const QString& titre, const QString& bouton, bool focusPlaque);
  void filtrer();
  void afficher();
  void setChargement(bool oui);
  busDonnees::Portee portee() const { return {_idm, _idSuc}; }
  void message(const QString& texte, bool erreur);
  void retour();

  bool _enLigne = false;
  QString _idm, _idSuc, _nomSuccursale;
  Rows _tous, _affiches;
  bool _chargement = false;
  int _generation = 0;
  QString _plaque, _marque, _modeleBus, _places;
  QString _recherche;
  QLabel* _sousTitre = nullptr;
  QLineEdit* _champRecherche = nullptr;
  QStackedWidget* _pile = nullptr;
  ModeleLignes* _modele = nullptr;
  QListView* _vue = nullptr;
  QPushButton* _ajouter = nullptr;
  QToolButton* _menu = nullptr;
};
