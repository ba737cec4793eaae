#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QDialog>
#include <QPointer>

#include "core/types.h"

class AppercuVentes;
class ChampBordereau;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class BoutonOccupe;

namespace caisseFormat {
// "#,##0.00" in the default number locale, and in fr_FR.
QString montant(double v);
QString montantFr(double v);
}  // namespace caisseFormat

// The payment panel of the checkout, rising from the bottom over the basket. Everything typed
// lives in the checkout's state, so closing and opening it again keeps the values.
class DialoguePaiement : public QDialog {
  Q_OBJECT
 public:
  explicit DialoguePaiement(AppercuVentes* ecran);

  static bool modeMobileMoney(const QString& mode);
  static bool secteurMedical(const QString& secteur);
  static bool secteurAvecMontant(const QString& secteur);

  // Opens (or reopens) the panel with the values of the checkout.
  void ouvrir();
  // Rebuilds what depends on the state: labels, marks, visible fields, buttons.
  void rafraichir();

  bool getIsMontantInferieur() const;
  void checkMontant();
  bool montantSuffisant() const { return _montantSuffisant; }
  double _convertirRemisePourAffichage(const QString& devise, double montant) const;
  double totalApresRemise() const { return _totalApresRemise; }
  QCoro::Task<> validateAndSubmit();
  void redirectToMobilePayment();
  QCoro::Task<> searchClients(QString texte);
  void selectClient(const Row& ligne);
  const Rows& suggestions() const { return _suggestions; }
  QDialog* _ouvrirModalRemise();
  QDialog* ouvrirModes();
  QDialog* ouvrirCalendrier();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void placer();
  void recalculerRemise();
  void majDifference();
  void montrerSuggestions();
  double montantRecu() const;

  AppercuVentes* _ecran;
  bool _montantSuffisant = true;
  double _totalApresRemise = 0;
  Rows _suggestions;
  int _rechercheCourante = 0;
  QDate _dateChoisie;

  QLabel* _montantAPayer;
  QLabel* _libelleClient;
  QLineEdit* _client;
  QListWidget* _listeSuggestions;
  QLabel* _libelleTelephone;
  QLineEdit* _telephone;
  QWidget* _blocMontant;
  QLineEdit* _montant;
  QWidget* _blocDetail;
  QPlainTextEdit* _detail;
  QLabel* _libelleDate;
  QLineEdit* _date;
  QWidget* _blocAdresse;
  QLineEdit* _adresse;
  QWidget* _blocDevise;
  QComboBox* _deviseMontant;
  QLabel* _difference;
  QLabel* _equivalent;
  QLineEdit* _remise;
  QComboBox* _deviseRemise;
  QPushButton* _mode;
  ChampBordereau* _bordereau;
  QLabel* _texteTotalApresRemise;
  BoutonOccupe* _ignorer;
  BoutonOccupe* _enregistrer;
  BoutonOccupe* _enregistrerSimple;
};
