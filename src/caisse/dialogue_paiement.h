#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QDialog>
#include <QPointer>

#include "core/types.h"
#include "fidelite/fidelite_types.h"
#include "ui/declarations_widgets.h"

#include <functional>
#include <optional>

class PanierPaiement;
class ChampBordereau;
class QTimer;
class BoutonOccupe;

// The payment panel of the checkout, rising from the bottom over the basket. Everything typed
// lives in the checkout's state, so closing and opening it again keeps the values.
class DialoguePaiement : public QDialog {
  Q_OBJECT
 public:
  explicit DialoguePaiement(PanierPaiement* ecran);

  static bool modeMobileMoney(const QString& mode);
  static bool secteurMedical(const QString& secteur);
  static bool secteurAvecMontant(const QString& secteur);

  // Opens (or reopens) the panel with the values of the checkout.
  void ouvrir();
  // Rebuilds what depends on the state: labels, marks, visible fields, buttons.
  void rafraichir();
  // The checkout's finalisation runs: the panel's buttons show it busy.
  void setTraitement(bool enCours);

  bool montantInferieur() const;
  // The amount to pay net of the discount, in the invoice's currency, as the finalisation keeps it.
  double montantDu() const;
  void verifierMontant();
  bool montantSuffisant() const { return _montantSuffisant; }
  double convertirRemisePourAffichage(const QString& devise, double montant) const;
  double totalApresRemise() const { return _totalApresRemise; }
  QCoro::Task<> validerEtEnvoyer();
  void redirectToMobilePayment();
  QCoro::Task<> rechercherClients(QString texte);
  void selectionnerClient(const Row& ligne);
  const Rows& suggestions() const { return _suggestions; }
  QDialog* ouvrirModalRemise();
  QDialog* ouvrirModes();
  QDialog* ouvrirCalendrier();
  // A basket of dollars and francs asks in which currency the money came when the dialog cannot tell.
  QDialog* ouvrirDeviseReglement(std::function<void()> suite);

  // Loyalty: refresh now or 600 ms after the last keystroke, paying with points, the reward, the
  // account opened from the sale.
  QCoro::Task<> chargerFidelite(QString nom);
  QCoro::Task<> lireFidelite(QString nom);
  void programmerFidelite(const QString& nom);
  QCoro::Task<> payerAvecPoints();
  void appliquerRecompense();
  void retirerRecompense();
  QDialog* ouvrirCompteDepuisVente(QString nom);
  QString compteAOuvrir() const { return _compteAOuvrir; }
  QTimer* fideliteTimer() const { return _fideliteTimer; }
  // A loyalty lookup started by the typing pause has not ended yet.
  bool fideliteEnCours() const { return _fideliteEnCours > 0; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void placer();
  void recalculerRemise();
  void majDifference();
  void majRendu();
  // The amount to pay written in the currency chosen for the amount.
  void preremplirMontant();
  // Runs `suite` once the currency the money came in is known: at once, or after the question.
  void avecDeviseReglement(bool mobile, std::function<void()> suite);
  void suivreRemise();
  void montrerSuggestions();
  double montantRecu() const;
  QWidget* creerBlocFidelite(QWidget* parent);
  QWidget* creerAvisClient(QWidget* parent);
  QWidget* creerMonnaie(QWidget* parent);
  void rafraichirFidelite();
  QWidget* _ligneFid(const QString& libelle, const QString& valeur, bool bold = false);
  void _bandeRecompense();
  void choixMonnaieEnPoints(double difference);
  void appliquerRemisePoints(const QString& texte, const QString& devise);
  QCoro::Task<> ajouterComptesAuxSuggestions(QString texte, int numero);
  QCoro::Task<> ouvrirCompte(QPointer<QDialog> d, QString nom, QString telephone,
                             std::optional<CompteFidelite> parrain);

  PanierPaiement* _ecran;
  bool _montantSuffisant = true;
  // The amount field holds the amount to pay that the dialog wrote, not one typed.
  bool _montantPrerempli = false;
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
  QLabel* _rendu;
  QLabel* _equivalent;
  QLineEdit* _remise;
  QComboBox* _deviseRemise;
  QPushButton* _mode;
  ChampBordereau* _bordereau;
  QLabel* _texteTotalApresRemise;
  BoutonOccupe* _ignorer;
  BoutonOccupe* _enregistrer;
  BoutonOccupe* _enregistrerSimple;

  QLabel* _pointsEntete = nullptr;
  QWidget* _blocFidelite = nullptr;
  QVBoxLayout* _lignesFidelite = nullptr;
  QLabel* _avertissementAmbigu = nullptr;
  QPushButton* _ouvrirCompte = nullptr;
  QWidget* _blocRecompense = nullptr;
  QVBoxLayout* _lignesRecompense = nullptr;
  QWidget* _blocMonnaie = nullptr;
  QLabel* _monnaieNotice = nullptr;
  QCheckBox* _monnaieSwitch = nullptr;
  QLabel* _monnaieLigne = nullptr;
  QTimer* _fideliteTimer = nullptr;
  int _fideliteEnCours = 0;
  QString _compteAOuvrir;
  QString _nomPlanifie;
  double _monnaieRendue = 0;
};
