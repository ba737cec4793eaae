#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/types.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// What the three invoice tabs share: the home's reload, the data path, the firm and branch.
class OngletFacturesLocation : public QWidget {
  Q_OBJECT
 public:
  OngletFacturesLocation(std::function<void()> recharger, QString mode, QString chemin, QString idm,
                         QString idSuc, QWidget* parent = nullptr);
  bool enChargement() const { return _chargement; }
  int cartes() const;
  // Cards built at first, then at each step of the scroll.
  static constexpr int kPremierLot = 10;
  static constexpr int kLot = 40;

  // `client`, `adresse`, `tel` of the client of that key, each empty when unknown.
  QCoro::Task<Row> _getClientInfo(QString iu);

 Q_SIGNALS:
  void charge();

 protected:
  class LocationBusDonnees* donnees() const;
  void montrerAttente();
  void montrerVide(const QString& texte);
  QVBoxLayout* viderListe();
  // The cards of a list, built a batch at a time as it is scrolled near its end: a branch's
  // thousands of invoices would otherwise take seconds to lay out on each keystroke.
  void listerParLots(int total, std::function<QWidget*(int)> carte);
  // More entries after those listed: their cards follow as the list is scrolled.
  void prolongerListe(int total);
  // Every card listed built and the list scrolled to its end.
  virtual void listeEpuisee() {}
  // The A4 invoice of `lignes` offered over `ecran`; false when there was no line.
  QCoro::Task<bool> offrirFacture(QPointer<QWidget> ecran, Rows lignes, QString iuClient, QDateTime moment,
                                  QString numero);
  virtual void afficher() = 0;
  // The rows the read `lire` starts go into `*cible`, then show and `charge` is emitted; only the latest
  // read applies, and a failure is logged after `console`, leaving the rows shown. With `attente`, the
  // ring shows while it reads.
  QCoro::Task<> chargerLignes(std::function<QCoro::Task<Rows>()> lire, QString console, Rows* cible,
                              bool attente);
  // Once `question` is answered "Oui": `supprimer`, then the tab (`relire`) and the home reload; a failure
  // is logged after `console`.
  QCoro::Task<> supprimerPuisRecharger(QString question, std::function<QCoro::Task<>()> supprimer,
                                       std::function<QCoro::Task<>()> relire, QString console);

  std::function<void()> _recharger;
  QString _mode, _chemin, _idm, _idSuc;
  bool _chargement = true;
  QStackedWidget* _pile;
  QLabel* _vide;
  QWidget* _liste;
  std::shared_ptr<class LocationBusDonnees> _donnees;

 private:
  int _demande = 0;
  void ajouterLot();
  void suiteSiBesoin();
  class QScrollArea* _defile;
  std::function<QWidget*(int)> _carte;
  int _total = 0, _faites = 0;
};

// "Non payées": the unpaid hire lines, newest first, each deletable.
class UnpaidFacturesTab : public OngletFacturesLocation {
  Q_OBJECT
 public:
  UnpaidFacturesTab(std::function<void()> recharger, QString mode, QString chemin, QString idm, QString idSuc,
                    QWidget* parent = nullptr);
  const Rows& lignes() const { return _lignes; }
  QCoro::Task<> _loadData();
  QCoro::Task<> _deleteFacture(qint64 id);

 private:
  void afficher() override;
  Rows _lignes;
};

// "Par client": the unpaid totals per client and currency, the statement and the collection.
class ClientFacturesTab : public OngletFacturesLocation {
  Q_OBJECT
 public:
  ClientFacturesTab(std::function<void()> recharger, QString mode, QString chemin, QString idm, QString idSuc,
                    QWidget* parent = nullptr);
  const Rows& groupes() const { return _groupes; }
  void setFermerFeuille(std::function<void()> f) { _fermer = std::move(f); }
  // The screen the collected invoice is offered over once the sheet has closed.
  void setEcranHote(QPointer<QWidget> ecran) { _hote = ecran; }
  QCoro::Task<> _loadClients();
  // `nom` picks the client when it has no number.
  QCoro::Task<> _genererFactureClient(QString iu, QString nom = {});
  QCoro::Task<> _payerClient(QString iu, QString nom);
  // The moment of a collection, one second after the last one when the clock gives the same second.
  static QDateTime momentUnique(const QDateTime& maintenant);

 private:
  void afficher() override;
  Rows _groupes;
  std::function<void()> _fermer;
  QPointer<QWidget> _hote;
};

// "Payées": the collected invoices by period and number; reprint, and delete for an administrator.
class PaidFacturesTab : public OngletFacturesLocation {
  Q_OBJECT
 public:
  PaidFacturesTab(QString role, std::function<void()> recharger, QString mode, QString chemin, QString idm,
                  QString idSuc, QWidget* parent = nullptr);
  // Invoices read at a time.
  static constexpr int kPage = 200;
  // Those read so far, newest first.
  const Rows& entrees() const { return _entrees; }
  void setDebut(std::optional<QDate> d);
  void setFin(std::optional<QDate> d);
  void setRecherche(const QString& texte);
  void effacer();
  // Its first page; the next ones are read as the list is scrolled to their end.
  QCoro::Task<> _loadData();
  QCoro::Task<> _rePrint(QString facture, QString iuClient);
  QCoro::Task<> _deleteFacture(QString facture);

 private:
  void afficher() override;
  void listeEpuisee() override;
  QCoro::Task<> pageSuivante();
  QCoro::Task<> choisirDate(bool debut);
  QString _role;
  Rows _entrees;
  int _lecture = 0;  // the list being read: a page of an older one is dropped
  bool _suite = false, _pageEnCours = false;
  std::optional<QDate> _debut, _fin;
  QString _recherche;
  QPushButton* _boutonDebut;
  QPushButton* _boutonFin;
  QLineEdit* _champ;
};
