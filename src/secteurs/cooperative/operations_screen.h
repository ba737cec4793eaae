#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <initializer_list>

class OperationsScreenState;
class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;

// One member's counter: the figures per currency and the entry of a new operation.
class OperationsScreen : public QWidget {
 public:
  explicit OperationsScreen(const QVariantMap& args, QWidget* parent = nullptr);
  OperationsScreenState* etat() const { return _etat; }
  QDialog* feuille() const { return _feuille; }

  void _showOperationBottomSheet();
  void _showAjouterCompteBottomSheet(const QString& kind);
  // The receipt over the screen; a sheet open over it waits under the receipt.
  void ouvrirRecu(const QVariantMap& transaction, QDialog* feuille = nullptr);
  void _showSituationMembreBottomSheet();
  void _showHistoriqueOperationsBottomSheet();
  // "Importer" and "Exporter" of the menu.
  QCoro::Task<> recevoirOperations();
  QCoro::Task<> envoiOperations();

 private:
  void redessiner();
  void _buildEpargneCards();
  void _buildCreditCards();
  QWidget* _buildStatCard(const QString& devise, const QColor& couleur, const QString& icone,
                          const QString& titre, double montant);
  // One currency's heading and its row of figure cards.
  struct Chiffre {
    QColor couleur;
    QString icone, libelle;
    double valeur;
  };
  void _rangeeStats(const QString& devise, const QString& titre, std::initializer_list<Chiffre> chiffres);
  void remplirFeuille();

  OperationsScreenState* _etat;
  QVBoxLayout* _corps = nullptr;
  QLabel* _attente = nullptr;
  QWidget* _contenu = nullptr;
  QPointer<QDialog> _feuille;
  QWidget* _formulaire = nullptr;
  QPushButton* _enregistrer = nullptr;
};
