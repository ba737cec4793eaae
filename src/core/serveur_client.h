#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "core/erreur.h"

class QJsonDocument;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QIODevice;
namespace serveur_client_detail {
struct PlaceDisque;
}

// Form fields or query parameters, in the order they are sent.
using ChampsFormulaire = QList<QPair<QString, QString>>;

// Why a request to the account server failed.
enum class EchecServeur {
  Aucun,             // the server answered with a 2xx status
  DelaiDepasse,      // the call's time-out ran out
  PasDeConnexion,    // no route, refused, host unknown, connection dropped
  Tls,               // the secure connection could not be set up (certificate, date, handshake)
  ReponseIllisible,  // the answer is not what was expected (not JSON, broken HTTP, too large)
  ErreurHttp,        // the server answered with a status outside 2xx
  Annule,            // the caller cancelled (download)
};

// The French text a screen shows for a failure ("" for Aucun); screens test the time-out text
// for its word "Délai".
QString texteEchecServeur(EchecServeur echec, int statutHttp = 0);

// What a request gave: the HTTP status and body when the server answered, and the failure.
struct ReponseServeur {
  int statutHttp = 0;  // 0 when no answer came
  QByteArray corps;
  EchecServeur echec = EchecServeur::Aucun;
  QString detail;    // the transport's own error text, for logs
  QJsonObject json;  // filled by lireJson()

  bool ok() const { return echec == EchecServeur::Aucun; }
  QString texte() const { return QString::fromUtf8(corps); }
  QString texteEchec() const { return texteEchecServeur(echec, statutHttp); }
  // Reads the body as a JSON object into `json`. When the request went through but the body is not
  // a JSON object, the answer becomes ReponseIllisible. Gives ok() afterwards.
  bool lireJson();
  // Throws ErreurServeur when the request failed.
  void leverSiEchec() const;
};

// A failed request as an exception, for callers that let failures travel.
class ErreurServeur : public ErreurMeruva {
 public:
  ErreurServeur(EchecServeur echec, const QString& message) : ErreurMeruva(message), _echec(echec) {}
  EchecServeur echec() const { return _echec; }

 private:
  EchecServeur _echec;
};

// Lets a caller stop a transfer while it runs (a "Annuler" button). Share it with the call.
class AnnulationServeur {
 public:
  void annuler();
  bool annulee() const { return _annulee; }

 private:
  friend class ServeurClient;
  bool _annulee = false;
  std::function<void()> _surAnnulation;
};

// A file sent in a multipart upload: its bytes, or the file at cheminSource when contenu is empty.
struct PieceJointe {
  QString champ;       // form field name
  QString nomFichier;  // file name the server sees
  QByteArray contenu;
  QString cheminSource;
  QString typeMime = QStringLiteral("application/octet-stream");
};

// JSON answer helpers (the server answers {"status": "success", "data": ..., "message": ...}).
namespace serveur {
bool status(const QJsonObject& reponse);  // `status` is the text "success"
QJsonValue data(const QJsonObject& reponse);
QString message(const QJsonObject& reponse);  // text form of `message`
// The body of an answer that went through as a JSON object whose status is "success". Otherwise throws
// ErreurMeruva: "Réponse illisible (HTTP n)", or the server's message (`sansMessage` when it gives none).
QJsonObject objetReussi(const ReponseServeur& r, const QString& sansMessage);
// The body of an answer as JSON, whatever its status field says. Throws ErreurServeur: "HTTP n" for an
// answer other than 200, the request's own failure, ReponseIllisible for a body that is no JSON.
QJsonDocument document(const ReponseServeur& r);
// Text form of any JSON value: text as is, whole numbers without ".0", other numbers in their
// shortest form, true/false, null and absent as "", lists and objects as compact JSON.
QString texte(const QJsonValue& valeur);
// The same, `defaut` when the value is null or absent (an empty text stays empty).
QString texteOu(const QJsonValue& valeur, const QString& defaut);
// application/x-www-form-urlencoded in UTF-8; everything but A-Z a-z 0-9 - . _ ~ is percent-encoded
// ("+" too, which PHP would read as a space, and spaces as %20).
QByteArray encoderFormulaire(const ChampsFormulaire& champs);
QByteArray encoderComposant(const QString& texte);
// The same encoding of bytes already in UTF-8, appended to sortie.
void encoderOctets(QByteArrayView octets, QByteArray& sortie);
}  // namespace serveur

// The one client for the firm's account server, living on the UI thread. Paths such as
// "/meruva/mob/ping.php" are joined to the base address; a full "http(s)://" address is used as is.
// Time-outs are in milliseconds; 0 means none. TLS errors are never ignored.
class ServeurClient {
 public:
  static ServeurClient& instance();

  // MERUVA_SERVEUR when set (read at each call), else the build setting MERUVA_SERVEUR_DEFAUT.
  static QString adresseBase();
  static QUrl url(const QString& chemin, const ChampsFormulaire& parametres = {});

  QCoro::Task<ReponseServeur> postFormulaire(QString chemin, ChampsFormulaire champs, int delaiMs = 0);
  // A form body already encoded (encoderFormulaire, encoderOctets), for large fields that are bytes.
  QCoro::Task<ReponseServeur> postFormulaireEncode(QString chemin, QByteArray corps, int delaiMs = 0);
  QCoro::Task<ReponseServeur> postJson(QString chemin, QJsonValue corps, int delaiMs = 0);
  // A JSON body already written (EcrivainJson keeps the members in the order a peer expects).
  QCoro::Task<ReponseServeur> postJsonEcrit(QString chemin, QByteArray corps, int delaiMs = 0);
  // The same body sent with PUT.
  QCoro::Task<ReponseServeur> putJsonEcrit(QString chemin, QByteArray corps, int delaiMs = 0);
  QCoro::Task<ReponseServeur> get(QString chemin, ChampsFormulaire parametres = {}, int delaiMs = 0);
  // GET, POST or PUT with headers of the caller's own (a token); `corps` and `type` unused by a GET.
  QCoro::Task<ReponseServeur> envoyer(QByteArray methode, QString chemin, QByteArray type, QByteArray corps,
                                      QList<QPair<QByteArray, QByteArray>> entetes, int delaiMs = 0);
  // multipart/form-data: the text fields, then the files.
  QCoro::Task<ReponseServeur> envoyerFichiers(QString chemin, ChampsFormulaire champs,
                                              QList<PieceJointe> fichiers, int delaiMs = 0);
  // GET written to fichierCible (replaced only when the download succeeds). progression(received,
  // total; total -1 when unknown). delaiInactiviteMs: fails when nothing arrives for that long;
  // delaiTotalMs: fails when the whole download takes longer (0: no limit). A file larger than
  // tailleMax (when above 0) is stopped there and read as unreadable. Whatever tailleMax, the file
  // never outgrows the length its answer announces nor the free disk, less kReserveDisque: an
  // announced length that cannot fit is refused before its first byte, an unannounced body stopped
  // where the disk would fill, both thrown as ErreurMeruva in French. On failure nothing is left on
  // disk.
  QCoro::Task<ReponseServeur> telecharger(QString chemin, QString fichierCible,
                                          std::function<void(qint64, qint64)> progression = {},
                                          std::shared_ptr<AnnulationServeur> annulation = {},
                                          int delaiInactiviteMs = 30000, qint64 tailleMax = 0,
                                          int delaiTotalMs = kDelaiTotalTelechargementMs);
  // A logo or a photo.
  static constexpr qint64 kTailleMaxImage = 10LL * 1024 * 1024;
  static constexpr int kDelaiTotalTelechargementMs = 10 * 60 * 1000;
  // Left free by a download, so that the database still writes when it ends.
  static constexpr qint64 kReserveDisque = 64LL * 1024 * 1024;
  // Where a download learns the free bytes of its folder; for tests (empty: the disk's own figure).
  void setEspaceLibre(std::function<qint64(const QString& dossier)> f) { _espaceLibre = std::move(f); }

  // Forgets the connections kept open, so that the next call opens a new one.
  void reinitialiser();

  // The largest answer body kept in memory (downloads go to their file and have none). A larger
  // answer is cut off and read as unreadable.
  static constexpr qint64 kTailleMaxReponseDefaut = 64LL * 1024 * 1024;
  void setTailleMaxReponse(qint64 octets) { _tailleMaxReponse = octets; }
  qint64 tailleMaxReponse() const { return _tailleMaxReponse; }

 private:
  ServeurClient() = default;
  QNetworkAccessManager& gestionnaire();
  static QNetworkRequest requete(const QUrl& url);
  // A body posted (or put, when `remplacer`) with its content type.
  QCoro::Task<ReponseServeur> envoyerCorps(bool remplacer, QString chemin, QByteArray type, QByteArray corps,
                                           int delaiMs);
  // With `sortie` the body goes there, up to tailleMaxSortie (0 or less: none) and what `disque`
  // leaves room for; else it is kept, up to the answers' cap.
  QCoro::Task<ReponseServeur> attendre(QNetworkReply* reponse, int delaiMs, bool inactivite,
                                       std::shared_ptr<AnnulationServeur> annulation = {},
                                       std::function<void(qint64, qint64)> progression = {},
                                       QIODevice* sortie = nullptr, qint64 tailleMaxSortie = -1,
                                       int delaiTotalMs = 0,
                                       serveur_client_detail::PlaceDisque* disque = nullptr);

  QPointer<QNetworkAccessManager> _gestionnaire;
  qint64 _tailleMaxReponse = kTailleMaxReponseDefaut;
  std::function<qint64(const QString&)> _espaceLibre;
};
