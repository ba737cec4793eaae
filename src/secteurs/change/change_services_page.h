#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class Minuterie;
class QColor;
class QDate;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The desk's exchange services: its rate pairs, searched, added, edited and deleted; tapping one
// opens the operation sheet that records an exchange and prints its receipt.
class ChangeServicesPage : public QWidget {
  Q_OBJECT
 public:
  explicit ChangeServicesPage(QWidget* parent = nullptr);

  bool charge() const { return !_chargement; }
  const QList<QVariantMap>& paires() const { return _affichees; }
  const QStringList& devises() const { return _devises; }
  QString dernierRapport() const { return _dernierRapport; }

  void ouvrirFormulaire(const QVariantMap& paire = {});
  void ouvrirOperation(const QVariantMap& paire);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> _loadData();
  QCoro::Task<> _loadServices();
  QCoro::Task<> _loadDevises();
  void _filterServices();
  void _dessiner();
  void _setChargement(bool oui);
  QCoro::Task<> _saveService(QPointer<QDialog> feuille);
  QCoro::Task<> _deleteService(qint64 id);
  void _calculer(QDialog* feuille);
  void _ouvrirClient(QPointer<QDialog> feuille, double montant);
  QCoro::Task<> _saveOperation(QPointer<QDialog> feuille, double montant, QString client, QString telephone);
  void _ouvrirMenu();
  void _choisirDeuxDates(const QString& nom, const QString& titre, const QString& bouton,
                         const QString& refus, std::function<void(QDate, QDate)> suite);
  QCoro::Task<> _generateChangeOperationsReport(QDate debut, QDate fin);
  QCoro::Task<> _transferer(bool exporter, QDate debut, QDate fin);

 public:
  // The title bar menu: (label, value), the transfers only on a device with its own database.
  static QList<std::pair<QString, QString>> entreesMenu(bool enLigne);
  // The menu's entries by value: "Importer", "Exporter", "Historique", "Rapport".
  void ouvrirEntree(const QString& valeur);

 private:
  void message(const QString& texte, const QColor& fond);

  bool _enLigne = false;
  QString _role;
  bool _chargement = true;
  int _demande = 0;
  QList<QVariantMap> _paires;
  QList<QVariantMap> _affichees;
  QStringList _devises;
  QString _recherche;
  QVariantMap _paireChoisie;
  QString _dernierRapport;

  QLineEdit* _champRecherche;
  Minuterie* _minuterie;
  QStackedWidget* _pile;
  QVBoxLayout* _liste;
  QLabel* _vide;
  QPushButton* _ajouter;
};
