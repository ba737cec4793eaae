#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/types.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// "Comptes de Trésorerie": the firm's payment accounts, added, removed, sent to the server and
// fetched back; on a local device it repairs the table first.
class GestionCompteScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr auto kCheminEnvoi = "/meruva/mob/sync_comptetreso.php";
  static constexpr auto kCheminImport = "/meruva/mob/recuperer_comptetreso.php";
  static constexpr int kDelaiEnvoiMs = 30000;
  static constexpr int kDelaiImportMs = 10000;

  explicit GestionCompteScreen(QWidget* parent = nullptr);

  // Completes once the start-up work and the first load are done.
  QCoro::Task<> demarrage();
  QCoro::Task<> _loadComptes();
  QCoro::Task<> _addCompte(QString nom);
  QCoro::Task<> _deleteCompte(qint64 id, QString nom);
  QCoro::Task<> envoiComptes();
  QCoro::Task<> synchroniserComptesTresorerie();
  // The cash report of the firm's sector.
  void ouvrirRapport();

  const Rows& comptes() const { return _comptes; }
  bool chargement() const { return _chargement; }
  static bool estDefaut(const QString& nom);

 private:
  QCoro::Task<> _demarrer();
  void setChargement(bool oui);
  void afficher();
  void dialogueAjout();
  void confirmerSuppression(qint64 id, const QString& nom);
  void informerSysteme(const QString& nom);

  Rows _comptes;
  bool _chargement = true;
  bool _enLigne = false;
  QString _idm;
  QLabel* _nombre;
  QToolButton* _actualiser;
  QStackedWidget* _pile;
  QWidget* _liste;
  QVBoxLayout* _listeLayout;
};
