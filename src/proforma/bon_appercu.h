/*
 * Declares the purchase-order review screen and the sheet that validates it. The screen holds the
 * lines, the suggestions and the supplier texts, and runs searches and saves; the sheet displays
 * them and sends back clicks and typing. Sheets come and go, so what must last is stored in the
 * screen.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include "proforma/bon_commandes.h"
#include "proforma/bon_elements.h"

// Forward declarations are enough, since only pointers to these types appear below.
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

// The validation sheet of a purchase order: the supplier with suggestions from the register, its
// telephone and e-mail.
class FeuilleValidationBon : public FeuilleBon {
  Q_OBJECT
 public:
  explicit FeuilleValidationBon(class AppercuBonVentes* ecran);
  QLineEdit* nom() const { return _nom; }
  QLineEdit* tel() const { return _tel; }
  QLineEdit* email() const { return _email; }
  QListWidget* suggestions() const { return _suggestions; }
  QPushButton* enregistrer() const { return _enregistrer; }
  void montrerSuggestions(const Rows& fournisseurs);

 private:
  AppercuBonVentes* _ecran;
  QLineEdit* _nom;
  QLineEdit* _tel;
  QLineEdit* _email;
  QListWidget* _suggestions;
  QPushButton* _enregistrer;
};

// The review of the open purchase-order basket and its validation with a supplier.
class AppercuBonVentes : public QWidget {
  Q_OBJECT
 public:
  explicit AppercuBonVentes(QWidget* parent = nullptr);
  ~AppercuBonVentes() override;

  const Rows& lignes() const { return _lignes; }
  bool chargement() const { return _chargement; }
  const Rows& suggestionsFournisseurs() const { return _suggestions; }
  // Returns null for a sheet that is closed but not yet destroyed, so a non-null result is on
  // display.
  FeuilleValidationBon* feuille() const {
    return _feuille && _feuille->isVisible() ? _feuille.data() : nullptr;
  }
  // What the sheet's fields hold; they outlive each sheet.
  QString texteNom() const { return _texteNom; }

  double _calculateTotalGeneral() const { return bonsCommandes::_calculateTotalGeneral(_lignes); }
  FeuilleValidationBon* montrerFenetre();
  void rechercherClients(const QString& texte);
  void selectionnerClient(const Row& fournisseur);
  QCoro::Task<> traiterEnregistrement(QString nom, QString tel, QString email);

 Q_SIGNALS:
  void suggestionsChangees();
  // True also when the supplier was already known; false only when the save threw an exception.
  void validationTerminee(bool reussie);

 private:
  // Lets the sheet read and write the three private texts directly.
  friend class FeuilleValidationBon;
  QCoro::Task<> initialiserBaseEtDonnees();
  QCoro::Task<> rechercher(QString texte, quint64 numero);
  void dessiner();

  ReglagesBon _r;
  Rows _lignes;
  Rows _suggestions;
  // Chooses between a blank body and the "nothing found" message when there are no lines.
  bool _chargement = true;
  bool _enCours = false;
  // Compared after the wait with the number a search was given; a difference means its answer is
  // dropped.
  quint64 _requete = 0;
  // Changed by the sheet's fields and by selectionnerClient.
  QString _texteNom, _texteTel, _texteEmail;
  QWidget* _contenu = nullptr;
  QVBoxLayout* _corps = nullptr;
  // Turns null when the sheet is destroyed, which the coroutines rely on after a wait.
  QPointer<FeuilleValidationBon> _feuille;
};
