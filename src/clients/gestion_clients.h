#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

#include "clients/clients_service.h"
#include "core/types.h"
#include "ui/declarations_widgets.h"

class QTimer;
class RapportsGestionClients;

// The firm's customer register: cards with search, creation, editing and soft deletion, the debt
// of open customers (payment, adjustment of the earlier debt, cancellation), and the way to the
// other customer features. Cards are built a page at a time as the list scrolls, so a firm with
// thousands of customers opens at once.
class GestionClients : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCartesParPage = 40;

  explicit GestionClients(QWidget* parent = nullptr);
  ~GestionClients() override;

  bool chargement() const { return _chargement; }
  // The credit customers are still being read: "Ajuster" is not offered yet.
  bool creditEnLecture() const { return _creditEnLecture; }
  // The busy ring in place of the list while a report reads its figures.
  void setOccupe(bool occupe);
  RapportsGestionClients* rapports() const { return _rapports; }
  const Rows& tousClients() const { return _tous; }
  const Rows& clientsAffiches() const { return _affiches; }
  const QSet<QString>& clientsAvecCredit() const { return _avecCredit; }
  QStringList entreesMenuCarte(const Row& r) const;
  QStringList entreesMenuEcran() const;

  // `date_retrait` as a local date or date and time (a date alone is midnight); none otherwise.
  static std::optional<QDateTime> dateRetrait(const QVariant& valeur);
  // "En retard" once the moment passed, else "<days>j <hours>h".
  static QString texteBadge(const QDateTime& retrait, const QDateTime& maintenant);

  QCoro::Task<> _initializeAndFetchData();
  QCoro::Task<> _fetchClients();
  void _filterClients();
  void _handlePopupMenu(const QString& entree, const Row& r);
  void choisirMenuEcran(const QString& entree);

  void _showAddClientModal();
  QCoro::Task<> _addClient();
  void _showEditClientModal(const Row& r);
  QCoro::Task<> _updateClient(QVariant id, ClientsService::Saisie s);
  QCoro::Task<> demanderConfirmationSuppression(QVariant id);
  QCoro::Task<> _deleteClient(QVariant id);

  QCoro::Task<> _ouvrirEncaissement(Row r, bool encaissement);
  QCoro::Task<> _ouvrirAjuster(Row r, double solde);
  void _showPaymentModal10(const Row& r, double solde);
  QCoro::Task<> _confirmerAjustement(QPointer<QDialog> feuille, Row r, double solde, double dette);
  QCoro::Task<> _adjustClient(Row r, double dette);
  QCoro::Task<> _confirmerCloture(Row r);
  QCoro::Task<> _annulerToutesDettes(Row r);
  QCoro::Task<> _openPrintDialog1(QString client, double total, double paye, double reste);

 Q_SIGNALS:
  // After every load, successful or not.
  void charge();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void chargerPrefs();
  void _showSnack(const QString& texte, const QColor& couleur = QColor());
  void montrerListe();
  std::function<void(Rows)> surPremiers(int generation);
  void ajouterPage();
  void rafraichirCartes();
  QWidget* _buildCard(const Row& r);
  QWidget* _buildActionButtons(QWidget* parent, const Row& r, bool doit);
  void majBadges();
  QString pref(const char* cle) const { return _prefs.value(QLatin1String(cle)); }

  ClientsService _service;
  RapportsGestionClients* _rapports;
  QHash<QString, QString> _prefs;
  Rows _tous;
  Rows _affiches;
  QSet<QString> _avecCredit;
  bool _chargement = false;
  bool _creditEnLecture = false;
  int _generation = 0;
  int _montres = 0;
  struct Badge {
    QPointer<QLabel> etiquette;
    QDateTime retrait;
  };
  QList<Badge> _badges;

  QLineEdit* _recherche;
  QStackedWidget* _pile;
  QScrollArea* _defile;
  QVBoxLayout* _liste;
  QWidget* _vide;
  QPushButton* _ajouter;
  QTimer* _minuterie;

  // The creation sheet's fields, while it is open.
  QPointer<QDialog> _feuilleAjout;
  QPointer<QLineEdit> _nom, _tel, _adresse;
  QPointer<QPlainTextEdit> _detail;
};
