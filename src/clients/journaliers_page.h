#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include "core/types.h"

class QDialog;
class QStackedWidget;
class QVBoxLayout;

// Payments received in instalments: today's live payment lines of the branch, or a chosen
// period's, with each line's record, its invoice's sale lines and, for an administrator, the
// removal of a credit line of that invoice.
class JournaliersPage : public QWidget {
  Q_OBJECT
 public:
  static const QString kCheminEnvoi;  // "/meruva/mob/sync_journaliers.php"

  explicit JournaliersPage(QWidget* parent = nullptr);
  ~JournaliersPage() override;

  const Rows& lignes() const { return _lignes; }
  bool envoiEnCours() const { return _envoi; }
  QDate debut() const { return _debut; }
  QDate fin() const { return _fin; }

  void _initializeDatabase();
  void _loadJournaliers(const QString& idm, const QString& idSuc, const QString& jour);
  void _loadJournaliersBetweenDates(const QString& idm, const QString& idSuc, QDate debut, QDate fin);
  // The period the picker gave.
  void appliquerPeriode(QDate debut, QDate fin);
  QCoro::Task<> _selectDates();
  void _showDetailsDialog(const Row& ligne);
  // The invoice's sale lines in its dialog; the dialog stays open until closed or emptied.
  QDialog* _showOrderDetails(const Row& ligne);
  static Rows fetchVentesData(const QString& facture);
  static double ligneTotal(const Row& vente);
  QCoro::Task<> _confirmDeleteVente(Row vente, QString facture, QPointer<QDialog> dialogue);
  QCoro::Task<> supprimerVenteChoisie(Row vente, QString facture, QPointer<QDialog> dialogue);
  QCoro::Task<> envoiJournaliers();

 Q_SIGNALS:
  void envoiTermine();

 private:
  void montrer();
  void remplirCommande(QDialog* d, const QString& facture, const Rows& ventes);

  Rows _lignes;
  QDate _debut, _fin;
  bool _envoi = false;
  bool _admin = false;
  QStackedWidget* _pile;
  QVBoxLayout* _liste;
};
