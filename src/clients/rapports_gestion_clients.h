#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/types.h"

namespace abonnementsClients {
struct Souscription;
}
class QDialog;
class QPushButton;
class QWidget;

// What the customers screen prints and the subscriptions it takes: the report branch choice, the
// three customer lists, the turnover by customer, the loyalty history and report, and the formula
// subscription and its payments. Lives as long as the screen, and keeps the report state (period,
// reward percentage) from one report to the next.
class RapportsGestionClients : public QObject {
  Q_OBJECT
 public:
  // What the reports need of the screen that owns them: its busy state, its customers as loaded, and
  // their reload after a subscription.
  struct Ecran {
    std::function<void(bool occupe)> occuper;
    std::function<Rows()> clients;
    std::function<QCoro::Task<>()> recharger;
  };
  RapportsGestionClients(QWidget* ecran, Ecran lien);

  // Screen and card menu entries of this part, in the register's order.
  static bool entreeEcran(const QString& entree);
  static bool entreeCarte(const QString& entree);
  void choisirMenuEcran(const QString& entree);
  void choisirMenuCarte(const QString& entree, const Row& r);

  // Report branch and lists.
  QCoro::Task<std::optional<QString>> _chooseSucForReport();
  QCoro::Task<std::optional<QString>> _selectSuccursale();
  QString _sucLabel(const QString& idSuc) const;
  Rows _clientsForReport(const QString& idSuc) const;
  QCoro::Task<> _openClientsList(QString idSuc);
  QCoro::Task<> _openClientsList1(QString idSuc);
  QCoro::Task<std::optional<std::pair<std::optional<QDate>, std::optional<QDate>>>> choisirPlageDates();
  QCoro::Task<> _openSalesReport(QDate debut, QDate fin, QString idSuc);
  // Writes the document and offers to share, show or save it.
  QCoro::Task<> _showPdfOptions(QByteArray pdf, QString nomFichier);

  // Turnover by customer.
  void _openCaReportDialog(const QString& idSuc);
  QCoro::Task<> _generateCaReport();
  QCoro::Task<std::optional<double>> _promptRemisePct(QString devise, double taux);
  std::optional<QDate> debutCA, finCA;
  double pourcentageCA = 0;

  // Loyalty.
  void _showHistoriqueFidelite(const Row& r);
  QCoro::Task<Rows> _fetchFideliteRecords(QString client, QString type, std::optional<QDate> debut,
                                          std::optional<QDate> fin);
  // True once the line is cancelled; tells the outcome itself.
  QCoro::Task<bool> _deleteFideliteRecord(qint64 id);
  void _openRapportFideliteDialog();
  QCoro::Task<> _generateRapportFideliteGlobal(QDate debut, QDate fin);

  // Subscriptions.
  void _showSouscrireClientModal(const QString& client, const QString& tel, const QString& iu);
  void _showSouscrireClientModalPaiement(const Row& r);
  void jouerSonClic();

 private:
  QString pref(const char* cle) const;
  bool enLigne() const;
  void message(const QString& texte, const QColor& couleur = QColor());
  QCoro::Task<> listeSimple(QString idSuc, bool dettes);
  QCoro::Task<> _showFormules(QPointer<QDialog> feuille, QPointer<QWidget> porteur);
  QCoro::Task<> _enregistrerSouscription(QPointer<QDialog> feuille, abonnementsClients::Souscription sc);
  QCoro::Task<> _enregistrerPaiement(QPointer<QDialog> feuille, Row r);

  QPointer<QWidget> _ecran;
  Ecran _lien;
  QHash<QString, QString> _nomsSuc;
  QString _sucCA;
};
