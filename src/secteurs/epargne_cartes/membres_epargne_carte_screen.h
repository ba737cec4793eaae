#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>

#include "core/types.h"
#include "secteurs/epargne_cartes/carnet_epargne.h"
#include "ui/declarations_widgets.h"

class DocumentPdf;
class FeuilleCartesArchivees;
class FeuilleHistoriqueEpargne;
class FeuilleNouvelleCarte;
class FeuilleTransactionsArchivee;
class FeuilleOperationCarte;

// The collecting agent's working screen: the branch's savings-card members, their search, their file
// (new, edit, delete) and the transfer of a period with the server. The sector's other sheets run on
// it and share its state and helpers.
class MembresEpargneCarteScreen : public QWidget {
  Q_OBJECT
 public:
  enum class Genre { Succes, Refus, Erreur };

  static const QStringList& professions();
  static const QStringList& civilites();
  static const QStringList& etatsCivils();
  static const QStringList& relations();
  // `nom`, a blank, `prenom`, trimmed.
  static QString _nomComplet(const Row& membre);

  explicit MembresEpargneCarteScreen(QWidget* parent = nullptr);

  const Rows& membres() const { return _membres; }
  bool chargement() const { return _chargement; }
  bool onlineOnly() const { return _onlineOnly; }
  double prixCarte() const { return _prixCarte; }
  const QString& deviseCarte() const { return _deviseCarte; }
  const QByteArray& logo() const { return _logo; }
  bool _isAdmin() const;

  // The gate of an action: granted, or the orange refusal and false.
  bool _autorise(const QString& key, const QString& action);
  void message(const QString& texte, Genre genre);

  QCoro::Task<> _fetch();
  // The member's menu, built from the permissions as it opens.
  QMenu* menuMembre(const Row& membre);
  // The member form (empty row: a new member); null when the gate refuses.
  QDialog* _showMembreForm(const Row& membre = {});
  QCoro::Task<> demanderConfirmationSuppression(Row membre);
  // The fields the form saves, texts trimmed.
  static Row champsFormulaire(const QDialog* feuille);

  QDialog* _showSyncMenu();
  QCoro::Task<> _runSync(bool exporter);
  QCoro::Task<std::optional<std::pair<QDate, QDate>>> _pickPeriode();
  void _showLoader();
  void _closeLoader();

  // A member's cards, the sale of a card, the operation sheet, the receipt and the passbook.
  // A proposed card number: five digits drawn uniformly.
  static QString _genNumero();
  QCoro::Task<> _showCartesOperation(Row membre);
  // Null when the gate refuses.
  FeuilleNouvelleCarte* _showNouvelleCarte(const Row& membre);
  QCoro::Task<> _showOperation(Row membre, Row carte);
  // The receipt data every money operation of a card hands to the receipt screen.
  static QVariantMap donneesRecu(const QString& type, const QString& titre, const Row& membre,
                                 const Row& carte, const QString& date, double montant, double solde,
                                 int cases, const QString& user, const QDateTime& moment);
  void _printRecu(const QString& type, const QString& titre, const Row& membre, const Row& carte,
                  const QString& date, double montant, double solde, int cases);
  QCoro::Task<> _genCarnet(Row membre, Row carte);
  // Renders the document to a working copy and offers its actions; a failed rendering or
  // write reaches the caller.
  QCoro::Task<> _showPdfOptions(std::shared_ptr<DocumentPdf> document, QString baseName);
  carnetEpargne::ContextePdf contextePdf() const;

  // The operation history of a period; null when the gate refuses.
  FeuilleHistoriqueEpargne* _showHistorique();
  // The reports menu; null when the gate refuses.
  QDialog* _showRapportsMenu();
  QCoro::Task<> _rapportOperations(QString operation, QString title);
  QCoro::Task<> _rapportSituation();
  QCoro::Task<> _rapportProfit();
  QCoro::Task<> _rapportAgent();
  // The branch's agents found on its operations; nothing when none is chosen.
  QCoro::Task<std::optional<QString>> _choisirAgent();
  // The paid-out cards, one card's transactions and its passbook.
  FeuilleCartesArchivees* _showCartesArchivees();
  FeuilleTransactionsArchivee* _showTransactionsCarteArchivee(const Row& card);
  QCoro::Task<> _genCarnetArchive(Row card);
  // The overflow menu, built from the permissions as it opens.
  QMenu* menuPlus();

 Q_SIGNALS:
  void chargementTermine();
  void syncTerminee();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _init();
  void _loadLogo();
  void _afficher();
  QWidget* _membreCard(const Row& membre);
  QCoro::Task<> _enregistrer(QPointer<QDialog> feuille, QString iu);
  QCoro::Task<> _enregistrerCarte(QPointer<FeuilleNouvelleCarte> feuille);
  QCoro::Task<> _enregistrerOperation(QPointer<FeuilleOperationCarte> feuille);
  enum class Rapport { Operations, Situation, Profit, Agent };
  // Steps shared by the reports: the period, the waiting dialog, the reads, the document and its
  // actions.
  QCoro::Task<> _produireRapport(Rapport genre, QString operation, QString titre, QString agent);

  QString _entreprise, _adresse, _telephone, _nomSuccursale, _nomUser, _role, _devise, _deviseCarte;
  double _prixCarte = 0;
  QByteArray _logo;
  bool _onlineOnly = false;
  Rows _membres;
  bool _chargement = false;
  int _demande = 0;

  QLineEdit* _recherche;
  QProgressBar* _progression;
  QWidget* _liste;
  QVBoxLayout* _colonne;
  QLabel* _vide;
  QToolButton* _boutonSync;
  QToolButton* _boutonRapports;
  QToolButton* _boutonPlus;
  QPushButton* _boutonMembre;
  QPointer<QDialog> _attente;
};
