#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "core/serveur_client.h"
#include "core/types.h"

class Executor;

// The subscription services' access to their three tables and to the server: the subscriber
// endpoint's actions, the zone endpoint, the row pages, and the pushes that a local write starts.
// Widget-free and process-wide.
namespace abonnes {
inline const QString kApiAbonnes = QStringLiteral("/meruva/mob/api_abonnes.php");
inline const QString kApiZones = QStringLiteral("/meruva/mob/api_zones.php");
inline const QString kSyncAbonnes = QStringLiteral("/meruva/mob/sync_abonnes_service.php");
inline const QString kSyncPrestations = QStringLiteral("/meruva/mob/sync_prestation_abonnes.php");
inline const QString kRecupererAbonnes = QStringLiteral("/meruva/mob/recuperer_abonnes_service.php");
inline const QString kRecupererPrestations = QStringLiteral("/meruva/mob/recuperer_prestation_abonnes.php");
inline const QStringList kDevises{QStringLiteral("USD"), QStringLiteral("FC"), QStringLiteral("FCFA"),
                                  QStringLiteral("EURO")};

// The firm and branch a call speaks for.
struct Contexte {
  QString idm;
  QString idSuc;
};

// What pay_abonne carries besides the firm and branch.
struct PaiementAbonne {
  QString iuClient, nomClient, telClient;
  QString dateOperation, heure;  // "yyyy-MM-dd", "HH:mm"
  QString user, idUser;          // the user's name and e-mail
  QString modePaiement;
  QList<QPair<QString, double>> montants;  // currency code, amount paid; in the order typed
};
}  // namespace abonnes

class AbonnesService {
 public:
  static AbonnesService& instance();

  // Subscriber, service line and payment sale row: the device's twelve microsecond digits and the
  // random tail of newIu, so that two devices never meet on one merge key.
  static QString nouvelIu();
  // Epoch milliseconds and four random digits, drawn again while the firm already holds the value.
  static QString nouvelIuZone(const QString& idm);
  // The subscriber's confirmation password as stored and sent: a salted one-way hash.
  static QString hacherMotDePasse(const QString& motDePasse);
  static bool verifierMotDePasse(const QString& saisi, const QString& stocke);
  // Amounts and counts as the server reads them: a point and at least one decimal ("12.0").
  static QString texteNombre(double valeur);

  // The four ways an answer is read. Strict gives the answer object or throws the French failure
  // ("Exception: " and the server's message, or `sansObjet` for a body that is no object).
  static QCoro::Task<QJsonObject> strict(QString chemin, ChampsFormulaire champs, int delaiMs,
                                         QString sansObjet = QStringLiteral("Erreur API"));
  // The rows of `data` on success; no rows on any failure.
  static QCoro::Task<QJsonArray> lecture(QString chemin, ChampsFormulaire champs, int delaiMs);
  // The answer is not looked at: only a failure to reach the server throws.
  static QCoro::Task<> nonLu(QString chemin, ChampsFormulaire champs);

  // api_abonnes.php. The branch's live subscribers; a `data` that is no list fails.
  QCoro::Task<QJsonArray> getAbonnes(abonnes::Contexte c);
  // The home screen's count: any failure counts 0.
  QCoro::Task<int> compterAbonnes(abonnes::Contexte c);
  // `abonne` holds the columns (password already hashed); update and delete name the server's id.
  QCoro::Task<> addAbonne(abonnes::Contexte c, Row abonne);
  QCoro::Task<> updateAbonne(abonnes::Contexte c, QString idServeur, Row abonne);
  QCoro::Task<> deleteAbonne(abonnes::Contexte c, QString idServeur);
  QCoro::Task<QJsonArray> getPrestations(abonnes::Contexte c, QString iuClient, bool enAttenteSeules);
  QCoro::Task<> addPrestation(abonnes::Contexte c, Row ligne);
  QCoro::Task<> cancelPrestation(abonnes::Contexte c, QString idServeur, QString iu);
  // Throws as `strict` does: a total not read is not "nothing due".
  QCoro::Task<QJsonArray> getPendingTotals(abonnes::Contexte c);
  QCoro::Task<QJsonObject> payAbonne(abonnes::Contexte c, abonnes::PaiementAbonne p);
  QCoro::Task<QJsonArray> getPaiements(abonnes::Contexte c, QString iuClient, QString debut, QString fin);
  QCoro::Task<> deletePaiement(abonnes::Contexte c, QString iuVente);

  // api_zones.php. The firm's zones as the server holds them (lenient).
  QCoro::Task<QJsonArray> getZones(QString idm, int delaiMs);
  // The same read for the zones screen, which keeps its list when the call fails (no answer, a body
  // that is no JSON: nothing) and empties it when the server refuses.
  QCoro::Task<std::optional<QJsonArray>> getZonesOuEchec(QString idm, int delaiMs);
  QCoro::Task<> addZone(QString idm, QString idSuc, QString nom, QString iu, QString dateCreation);
  QCoro::Task<> updateZone(QString idm, QString iu, QString nom);
  QCoro::Task<> deleteZone(QString idm, QString iu);

  // Local zones of the firm, live ones, by name, whatever the branch.
  static Rows zonesLocales(Executor& db, const QString& idm);

  // One subscriber row, read when it leaves, to sync_abonnes_service.php; marked "ok" only when
  // accepted and unchanged meanwhile. Never fails; an empty iu or a vanished row posts nothing.
  QCoro::Task<> syncAbonneBackground(QString idSuc, QString idm, QString iu);
  // The same, started without waiting.
  void lancerSyncAbonne(const QString& idSuc, const QString& idm, const QString& iu);

  // Its twin for one service line, to sync_prestation_abonnes.php; and several lines one after the
  // other, each send finished before the next starts.
  QCoro::Task<> syncPrestationBackground(QString idSuc, QString idm, QString iu);
  QCoro::Task<> syncPrestationsBatchBackground(QStringList ius, QString idSuc, QString idm);
  void lancerSyncPrestations(const QStringList& ius, const QString& idSuc, const QString& idm);

  // Every zone of the firm (deleted ones too) to sync_zones, and the server's answer merged into
  // zones_abonnes. Never fails.
  QCoro::Task<> syncZones(QString idm, QString idSuc);
  // The merge alone (the caller opens the transaction): a known iu (of any firm) only takes the server's id;
  // an unknown one is inserted. The acknowledgement goes to the zones of `envoyees` (every column, as read
  // before the send) that the answer holds and that are still as sent. Gives the rows written.
  static int fusionnerZones(Executor& ex, const QString& idm, const QString& idSuc, const QJsonArray& zones,
                            const Rows& envoyees);

 private:
  AbonnesService() = default;
};
