#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "core/serveur_client.h"
#include "core/types.h"

class QVariant;

// Where the staff register works, read from the preferences when its screen opens.
struct ContextePersonnel {
  bool enLigne = false;   // internet_only "oui": every read and write goes to the staff endpoint
  QString idm;            // the firm of every query and saved row
  QString idSucAppareil;  // written into saved rows
  QString idSucAffiche;   // the branch shown; empty for all
  QString nomSuccursale;
  QString role;
  bool admin() const { return role.toLower() == QLatin1String("admin"); }
  static ContextePersonnel lire();
};

// The workers of `travailleurs` on both data paths. Failures throw ErreurMeruva with the text the
// screen shows after its own prefix.
namespace personnel {
inline constexpr const char* kChemin = "/meruva/mob/api_personnel.php";
inline constexpr const char* kCheminEnvoi = "/meruva/mob/sync_travailleurs.php";
inline constexpr const char* kCheminReception = "/meruva/mob/recuperer_travailleurs.php";
inline constexpr int kDelaiApiMs = 15000;
inline constexpr int kDelaiEnvoiMs = 30000;
inline constexpr int kDelaiReceptionMs = 20000;

// A stored or received salary, bonus or advance; anything that is no number gives 0.
double montant(const QVariant& v);
// Twelve digits of the clock's microseconds, the next free one when a worker already holds it.
QString genererMatricule();

// Posts the action and its fields with a 15 s limit; gives the answer when its status is "success".
// "Mode hors ligne" on a local device, else the answer's message, "Erreur API" or "HTTP <code>".
QCoro::Task<QJsonObject> appelerApi(ContextePersonnel c, QString action, ChampsFormulaire champs);

// The firm's active workers of the branch shown.
QCoro::Task<Rows> charger(ContextePersonnel c);
Rows filtrer(const Rows& lignes, const QString& texte);

// Saves the form's values (the keys of `travailleurs`, as typed); `id` empty for a new worker.
// Local: "Matricule déjà utilisé" / "Nom déjà enregistré" over every firm and status.
QCoro::Task<> enregistrer(ContextePersonnel c, std::optional<qint64> id, Row valeurs);
QCoro::Task<> desactiver(ContextePersonnel c, qint64 id);

// Pushes every local row of the firm; gives the toast ("Synchronisation réussie", the refusal's
// message or "Erreur"), empty when the server answered another HTTP status. Throws on a failure.
QCoro::Task<QString> envoyer();
// Pulls and merges the server's rows by (iu, idm, id_suc); gives the toast like envoyer().
QCoro::Task<QString> recevoir();
// The merge alone, one row after another (the tests feed it directly); a worker changed here and not
// yet sent keeps its values. `depuis`: the push's acknowledgements when the request left.
void fusionner(const QJsonArray& recus, std::optional<quint64> depuis = {});

// The photo folder under the documents folder, created when missing.
QString dossierPhotos();
// A `photo` value that names a file of the photo folder which exists; empty otherwise.
QString photoLocale(const QString& photo);
// Copies a picked picture into the photo folder as "trav_<ms>.jpg"; gives the copy's path.
QString copierPhoto(const QString& fichier);
// "srv_<iu with every other character than A-Z a-z 0-9 _ - as _>.jpg".
QString nomPhotoServeur(const QString& iu);
// Uploads one photo; gives the server's `photo`, or nothing after the toast text in `echec`.
QCoro::Task<std::optional<QString>> envoyerPhoto(QString idm, QString matricule, QString fichier,
                                                 QString* echec);
struct Compte {
  int reussis = 0;
  int tentes = 0;
};
QCoro::Task<Compte> exporterPhotos();
QCoro::Task<Compte> importerPhotos();

// One payroll line per worker with nom, iu, salaire, prime, total, avance, reste.
QCoro::Task<Rows> lignesPaie(ContextePersonnel c, QDate debut, QDate fin);
QCoro::Task<Rows> historiquePaie(ContextePersonnel c, QDate debut, QDate fin);
// The period text sent to the server: "2025-03-01T00:00:00.000".
QString textePeriode(const QDate& d);
QByteArray pdfEtat(const Rows& lignes, const QDate& debut);
QByteArray pdfHistorique(const Rows& lignes, const QDate& debut);
}  // namespace personnel
