#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "core/serveur_client.h"
#include "core/types.h"

class Executor;

// The car park's one data service. Each screen makes its own; it reads the signed-in context once,
// then serves the five parking tables locally or, on an online-only device, through the parking
// endpoint. Failures reach the caller as exceptions carrying the French text to show.
class ParkingService {
 public:
  static constexpr auto kChemin = "/meruva/mob/api_parking_mobile.php";
  static constexpr int kDelaiMs = 25000;

  // Draws a whole number in [min, max]; tests force repeats through it.
  using Tirage = std::function<int(int min, int max)>;
  static void setTirage(Tirage tirage);  // empty: the general-purpose generator

  ParkingService() = default;

  void refresh();
  void _ensure();

  const QString& idm() const { return _idm; }
  const QString& idSuc() const { return _idSuc; }
  const QString& nom() const { return _nom; }
  const QString& role() const { return _role; }
  const QString& devise() const { return _devise; }
  bool isAdmin() const;
  bool online() const { return _internetOnly == QLatin1String("oui"); }

  // ---- server
  ChampsFormulaire _base(const QString& action, std::optional<QString> sucOverride = std::nullopt) const;
  // The answer object when the status is 200 and it says "success"; else "HTTP <code>", its message,
  // "Erreur serveur" or "Réponse invalide"; transport failures and unreadable bodies with their own.
  QCoro::Task<QJsonObject> postRaw(ChampsFormulaire champs);
  QCoro::Task<Rows> _list(ChampsFormulaire champs);

  // Prefix, firm, "yyMMddHHmmss", three digits never repeated on this device, then newIu's tail.
  QString _genIu(const QString& prefixe) const;
  QString genCodeTicket() const;

  // ---- reference data
  QCoro::Task<Rows> getTarifs(QString idSuc);
  QCoro::Task<Rows> getPlaces(QString idSuc);
  QCoro::Task<Rows> getAbonnes(QString idSuc);
  QCoro::Task<> saveTarif(Row row, std::optional<qint64> id = std::nullopt);
  QCoro::Task<> savePlace(Row row, std::optional<qint64> id = std::nullopt);
  QCoro::Task<> saveAbonne(Row row, std::optional<qint64> id = std::nullopt);
  // A new subscriber written in the caller's transaction (local path only); its row id.
  qint64 saveAbonne(Executor& tx, Row row);
  // Online, a new subscriber and its first payment (none when `montant` is nothing) in one call the
  // server does whole, once for the same form: a retry after a lost answer records neither twice.
  QCoro::Task<> abonneEnLigne(Row row, QString libelle, double montant, QString devise);
  QCoro::Task<> deleteTarif(qint64 id);
  QCoro::Task<> deletePlace(qint64 id);
  QCoro::Task<> deleteAbonne(qint64 id);
  QCoro::Task<> setPlaceStatut(qint64 id, QString statut, QString abonneId);
  static bool abonneValide(const Row& abonne);

  // ---- money
  QCoro::Task<QStringList> getComptes();
  QCoro::Task<> enregistrerEncaissement(QString libelle, QString modePaiement, QString plaque,
                                        QString typeOperation, double montant, QString codeTicket = {},
                                        QString deviseEnc = {}, QString ticketId = {});
  // The same row written in the caller's transaction (local path only). Its key is the key of the
  // event it is the money of: an exit closing its ticket names it (`cloturerSortie`).
  QString enregistrerEncaissement(Executor& tx, const QString& libelle, const QString& modePaiement,
                                  const QString& plaque, const QString& typeOperation, double montant,
                                  const QString& codeTicket = {}, const QString& deviseEnc = {},
                                  const QString& ticketId = {});

  // ---- dashboard (always the device's branch)
  QCoro::Task<Row> statsDashboard();
  QCoro::Task<Rows> recette7Jours();
  // Today's takings per operation type and currency: `type_operation`, `devise`, `total`.
  QCoro::Task<Rows> repartitionJour();

  // ---- tickets
  QCoro::Task<Row> creerEntree(QString devise, QString modePaiement, QString place, QString plaque,
                               QString tarifId, double montant, QString typeVehicule);
  Row creerEntree(Executor& tx, const QString& devise, const QString& modePaiement, const QString& place,
                  const QString& plaque, const QString& tarifId, double montant, const QString& typeVehicule);
  // `heureSortie` is the instant the duration and fee were taken at ("yyyy-MM-dd HH:mm:ss"); empty: now.
  // `du`: the fee the exit owed, when it differs from what was paid (a part payment keeps its rest).
  // Online: the closed ticket and its takings in one call the server does in one transaction, once per
  // ticket and device, so that a retry after a cut finds it done.
  struct SortieEnLigne {
    int minutes = 0;
    QString modePaiement, heureSortie, libelle, plaque, codeTicket, devise;
    qint64 ticketId = 0;
    double montant = 0;
    std::optional<double> du;
    QString type = QStringLiteral("ticket");  // of the takings: "ticket", or "penalite" for a lost ticket
  };
  QCoro::Task<> sortieEnLigne(SortieEnLigne s);
  // The same exit written on this device, once the server (when it answers) gave it the ticket
  // `iuTicket`: one event whose rows carry its key, refused together should another device win it.
  QCoro::Task<> sortieLocale(SortieEnLigne s, QString iuTicket);
  QCoro::Task<> cloturerSortie(int minutes, QString modePaiement, qint64 ticketId, double montant,
                               QString heureSortie = {}, std::optional<double> du = {});
  // `cleEvenement`: the takings the exit was paid with, whose row falls with the ticket's.
  void cloturerSortie(Executor& tx, int minutes, const QString& modePaiement, qint64 ticketId, double montant,
                      const QString& heureSortie = {}, std::optional<double> du = {},
                      const QString& cleEvenement = {});
  QCoro::Task<Rows> getTicketsEnCours(QString idSuc);
  // The firm's open ticket of a plate (compared trimmed, in upper case), if any.
  QCoro::Task<std::optional<Row>> ticketEnCoursDe(QString plaque);
  std::optional<Row> ticketEnCoursDe(Executor& tx, const QString& plaque);
  QCoro::Task<std::optional<Row>> getTicketByCode(QString code);
  // The ticket's own tariff whatever branch or status it has now: locally by id within the firm,
  // online among its branch's tariffs. None when the ticket names none or it is gone.
  QCoro::Task<std::optional<Row>> tarifDuTicket(Row ticket);
  static double computeMontant(const Row& tarif, int minutes);
  static int dureeMinutes(const QString& entree, const QString& sortie);

  // ---- cash report
  QCoro::Task<Rows> getEncaissements(QString debut, QString fin, QString idSuc);
  QCoro::Task<Rows> getDepenses(QString debut, QString fin, QString idSuc);

 private:
  QCoro::Task<Rows> _lire(QString action, QString table, QString ordre, QString idSuc);
  Row _completer(const QString& table, const QString& prefixe, Row row, bool modification) const;
  QCoro::Task<> _save(QString table, QString prefixe, QString action, Row row, std::optional<qint64> id);
  QCoro::Task<> _supprimer(QString table, QString action, qint64 id);
  QCoro::Task<> _poster(ChampsFormulaire champs);
  Row _ticketEntree(const QString& devise, const QString& modePaiement, const QString& place,
                    const QString& plaque, const QString& tarifId, double montant,
                    const QString& typeVehicule) const;
  Row _encaissement(const QString& libelle, const QString& modePaiement, const QString& plaque,
                    const QString& typeOperation, double montant, const QString& codeTicket,
                    const QString& deviseEnc, const QString& ticketId) const;
  Row _sortie(int minutes, const QString& modePaiement, double montant, const QString& heureSortie,
              std::optional<double> du) const;
  QCoro::Task<Rows> _periode(QString action, QString sql, QString debut, QString fin, QString idSuc);

  QString _idm;
  QString _idSuc;
  QString _nom;
  QString _role;
  QString _devise = QStringLiteral("FC");
  QString _internetOnly = QStringLiteral("non");
  bool _loaded = false;
};
