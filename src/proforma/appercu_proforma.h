/*
 * Declares a review screen and its validation sheet, which refer to each other. The screen creates
 * the sheet, lends it the client fields and runs the searches and the save; the sheet holds only
 * the number, the currency and the display of suggestions. Callers open it with montrerFenetre and
 * learn the outcome of a save through validationTerminee.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include "proforma/bon_elements.h"
#include "proforma/validation_proforma.h"
#include "ui/declarations_widgets.h"

// The validation sheet: client (with suggestions from the register), telephone, detail, number and
// currency, over the review screen.
class FeuilleValidationProforma : public FeuilleBon {
  Q_OBJECT
 public:
  // The word class in the parameter also declares the screen's type, which is defined further
  // down.
  FeuilleValidationProforma(class AppercuProformaVentes* ecran, QLineEdit* nom, QLineEdit* tel,
                            QPlainTextEdit* detail);
  QLineEdit* numero() const { return _numero; }
  QComboBox* devise() const { return _devise; }
  QLabel* total() const { return _total; }
  QPushButton* enregistrer() const { return _enregistrer; }
  QListWidget* suggestions() const { return _suggestions; }
  void montrerSuggestions(const Rows& clients);

 private:
  AppercuProformaVentes* _ecran;
  QLineEdit* _numero;
  QComboBox* _devise;
  QLabel* _total;  // the general total in the chosen currency, as the document prints it
  QPushButton* _enregistrer;
  QListWidget* _suggestions;
};

// The review and validation screen of the open pro-forma basket.
class AppercuProformaVentes : public QWidget {
  Q_OBJECT
 public:
  explicit AppercuProformaVentes(QWidget* parent = nullptr);
  ~AppercuProformaVentes() override;

  const Rows& lignes() const { return _lignes; }
  bool chargement() const { return _chargement; }
  const Rows& suggestionsClients() const { return _suggestions; }
  // Can return a sheet that exists but is not visible; montrerFenetre makes that check itself.
  FeuilleValidationProforma* feuille() const { return _feuille; }
  QLineEdit* champNom() const { return _nom; }
  QLineEdit* champTel() const { return _tel; }
  QPlainTextEdit* champDetail() const { return _detail; }

  FeuilleValidationProforma* montrerFenetre();
  void rechercherClients(const QString& texte);
  void selectionnerClient(const Row& client);
  QCoro::Task<> traiterEnregistrement(SaisieValidation s);
  bool enregistrementEnCours() const { return _enCours; }

 Q_SIGNALS:
  void suggestionsChangees();
  // Not sent when a save is ignored because another is running, nor when the screen is destroyed
  // during the wait.
  void validationTerminee(bool reussie);

 private:
  QCoro::Task<> initialiserBaseEtDonnees();
  QCoro::Task<> rechercher(QString texte, quint64 numero);
  void dessiner();

  ReglagesProforma _r;
  Rows _lignes;
  Rows _suggestions;
  // Stays true until the first load ends, whether it succeeded or not.
  bool _chargement = true;
  bool _enCours = false;
  // Number of the latest search; raising it makes every earlier answer stale.
  quint64 _requete = 0;
  QVBoxLayout* _corps = nullptr;
  QWidget* _contenu = nullptr;
  // These three fields are children of the screen, except while a sheet holds them.
  QLineEdit* _nom;
  QLineEdit* _tel;
  QPlainTextEdit* _detail;
  // Becomes null by itself when the sheet is destroyed.
  QPointer<FeuilleValidationProforma> _feuille;
};
