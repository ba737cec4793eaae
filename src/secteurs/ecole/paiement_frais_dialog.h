#pragma once

#include <qcoro/qcorotask.h>
#include <QStringList>

#include "core/types.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "ui/attente_page.h"

class Anneau;
class BoutonOccupe;
class ChoixFraisDialog;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

// The desk payment of one pupil's fee: year, fee (through the fee chooser), amount, date, payer,
// telephone and payment mode; "Enregistrer" records a cash-like payment and opens the receipt, or
// hands a mobile-money one to its screen. It answers "annuler" when the cashier gave up with
// "Annuler", so that the register reloads then and only then.
//
// Page argument: apprenant (the register's pupil row).
class DialoguePaiementFrais : public PageReponse {
  Q_OBJECT
 public:
  explicit DialoguePaiementFrais(const QVariantMap& args, QWidget* parent = nullptr);

  bool pret() const { return _pret; }
  bool enregistrement() const { return _enregistrement; }
  const Rows& historique() const { return _historique; }
  QStringList modes() const { return _modes; }
  ChoixFraisDialog* choixOuvert() const { return _choix; }

  QCoro::Task<> ouvrirChoixFrais();
  QCoro::Task<> ouvrirChoixAnnee();
  QCoro::Task<> choisirDate();
  // `reste`: what is still owed on the fee, when known; an amount above it is confirmed first.
  void choisir(const QString& code, const QString& libelle, const QString& devise,
               std::optional<double> montantPropose = std::nullopt,
               std::optional<double> reste = std::nullopt);
  void enregistrer();
  QCoro::Task<> imprimerHistorique();

 Q_SIGNALS:
  void etatChange();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QCoro::Task<> ouvrir();
  QCoro::Task<> encaisser(QString annee);
  QWidget* construireHistorique(QWidget* parent);
  void poserOccupe(bool oui);
  void poursuivre(double montant, bool excesConfirme = false);
  QDialog* information(const QString& message);

  Row _apprenant;
  EcoleDataService _ecole;
  InscriptionEcoleService _inscriptions;
  Rows _historique;
  QStringList _modes{QStringLiteral("Cash")};
  bool _pret = false;
  bool _enregistrement = false;
  bool _chargementFrais = false;
  bool _chargementAnnees = false;
  ChoixFraisDialog* _choix = nullptr;
  std::optional<double> _reste;

  QLineEdit* _annee;
  QLineEdit* _frais;
  QLineEdit* _code;
  QLineEdit* _montant;
  QLineEdit* _devise;
  QLineEdit* _date;
  QLineEdit* _payePar;
  QLineEdit* _telephone;
  QComboBox* _mode;
  Anneau* _anneauAnnee;
  Anneau* _anneauFrais;
  QToolButton* _flecheAnnee;
  QToolButton* _flecheFrais;
  QVBoxLayout* _corps;
  QWidget* _chargement;
  BoutonOccupe* _enregistrer;
  QPushButton* _annuler;
};
