#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include "core/types.h"
#include "secteurs/epargne_cartes/epargne_carte_sql.h"

// Every read and write of the savings-card sector: members, cards, deposits, withdrawals and the
// figures, on the local tables or, on an online-only device, through the sector's endpoint. Each
// operation first reloads the firm, branch, mode, user and permissions from the preferences. Failures
// reach the caller as exceptions carrying the text to show.
class EpargneCarteService {
 public:
  static constexpr auto kChemin = "/meruva/mob/api_epargne_carte_mobile.php";
  static constexpr int kDelaiMs = 25000;

  static EpargneCarteService& instance();

  void refresh();
  bool online() const { return _internetOnly == QLatin1String("oui"); }
  const QString& idm() const { return _idm; }
  const QString& idSuc() const { return _idSuc; }
  const QString& user() const { return _user; }

  // Microseconds since the epoch, never twice the same on this device, then newIu's random tail.
  static QString genIu();
  static QString nowSys();

  // The decoded answer; fails on "HTTP <code>", a body that is no JSON, a refusal, the time-out.
  QCoro::Task<QJsonValue> _post(QString action, Row champs = {});
  // A deposit or a withdrawal: asked again after a cut (a new key and moment minted), it is not done twice.
  QCoro::Task<> _ecrireUneFois(QString action, Row champs);
  // `data` of an object answer (none: empty), else the answer itself, as rows.
  QCoro::Task<Rows> _postList(QString action, Row champs = {});

  QCoro::Task<Rows> getMembres(QString recherche);
  QCoro::Task<QString> addMembre(Row valeurs);
  QCoro::Task<> updateMembre(QString iu, Row valeurs);
  QCoro::Task<> deleteMembre(QString iu);

  QCoro::Task<Rows> getCartes(QString iuMembre);
  QCoro::Task<QString> addCarte(Row valeurs, QString devisePrix, QString nomMembre, double prix);

  QCoro::Task<bool> hasDepot(QString iuCarte);
  QCoro::Task<> addDepot(QString date, QString devise, QString iuCarte, QString iuMembre, QString membre,
                         double mise, int cases);
  QCoro::Task<> addRetrait(QString date, QString devise, QString iuCarte, QString iuMembre, QString membre,
                           double mise, double montant);
  // `depot`, `retrait`, `frais` and `solde` = depot - retrait - frais.
  QCoro::Task<Row> getSolde(QString iuCarte);
  QCoro::Task<Rows> getOperationsCarte(QString iuCarte);
  QCoro::Task<> deleteOperation(QString iu);

  QCoro::Task<Rows> getOperationsPeriode(QString debut, QString fin, QString operation = {},
                                         QString user = {});
  // The history's read: the local rows come filtered by `recherche`, the server's as it sends them.
  QCoro::Task<Rows> getHistoriquePeriode(QString debut, QString fin, QString recherche);
  QCoro::Task<Rows> getCartesArchivees(QString debut, QString fin, QString recherche);
  QCoro::Task<Row> getStats();
  QCoro::Task<QStringList> getUsers();
  QCoro::Task<Rows> getDepensesPeriode(QString debut, QString fin);

  // Transfer of a period with the server, always from and to the local tables.
  QCoro::Task<int> importerDepuisServeur(QString debut, QString fin);
  QCoro::Task<int> exportVersServeur(QString debut, QString fin);

 private:
  EpargneCarteService() = default;
  ContexteEpargne contexte() const;
  Row ligneOperation(const QString& date, const QString& devise, const QString& iuCarte,
                     const QString& iuMembre, const QString& membre, double mise, double montant, int cases,
                     const QString& operation, const QString& sys) const;

  QString _idm = QStringLiteral("0");
  QString _idSuc = QStringLiteral("inconnu");
  QString _internetOnly = QStringLiteral("non");
  QString _user;
  QString _nomUser;
};
