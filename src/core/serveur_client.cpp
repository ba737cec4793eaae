#include "core/serveur_client.h"
#include "core/serveur_client_suivi.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

#include "core/horloge.h"
#include "core/minuterie.h"

#ifndef MERUVA_SERVEUR_DEFAUT
#error "MERUVA_SERVEUR_DEFAUT comes from the CMake cache variable of the same name"
#endif

// Types held in coroutine frames: a named namespace, since GCC warns about frames holding types
// of an anonymous one.
namespace serveur_client_detail {
// A request under way, listed while its task waits for it; a task of any thread may list one. A
// listed reply is alive: its guard goes before the reply is handed for deletion.
struct EnCoursServeur {
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static QList<QNetworkReply*>& liste() {
    static QList<QNetworkReply*> l;
    return l;
  }
  explicit EnCoursServeur(QNetworkReply* r) : reponse(r) {
    std::lock_guard verrou(mutex());
    liste().append(r);
  }
  ~EnCoursServeur() {
    std::lock_guard verrou(mutex());
    liste().removeOne(reponse);
  }
  EnCoursServeur(const EnCoursServeur&) = delete;
  EnCoursServeur& operator=(const EnCoursServeur&) = delete;
  QNetworkReply* reponse;
};
struct SuppressionDifferee {
  void operator()(QObject* o) const {
    if (o) o->deleteLater();
  }
};

// How a transfer ended on our side: a transfer time-out and a user cancel both end as
// OperationCanceledError, so the reason is kept here.
struct SuiviTransfertServeur {
  bool delaiEcoule = false;
  bool annule = false;
  bool tropGrande = false;
};

// Stops an answer whose body goes past the cap (0 or less: none).
struct LimiteCorpsServeur {
  QNetworkReply* reponse;
  qint64 max;
  SuiviTransfertServeur* suivi;
  bool depassee(qint64 taille) const {
    if (max <= 0 || taille <= max || suivi->tropGrande) return false;
    suivi->tropGrande = true;
    reponse->abort();
    return true;
  }
};

// The room a download may take on its disk: learnt when its answer's head comes, so that a length
// that cannot fit is refused before a byte of it is written.
struct PlaceDisque {
  QString dossier;
  std::function<qint64(const QString&)> espaceLibre;
  qint64 place = -1;     // -1 until the head came
  qint64 annoncee = -1;  // the answer's length, -1 when it announces none
  qint64 borne = -1;     // what the file may reach
  bool manque = false;   // stopped for want of room
  QNetworkReply* reponse = nullptr;
  SuiviTransfertServeur* suivi = nullptr;

  void tete(qint64 longueur) {
    annoncee = longueur;
    const qint64 libre = espaceLibre ? espaceLibre(dossier) : QStorageInfo(dossier).bytesAvailable();
    place = libre < 0 ? std::numeric_limits<qint64>::max()
                      : std::max<qint64>(0, libre - ServeurClient::kReserveDisque);
    borne = annoncee >= 0 ? std::min(annoncee, place) : place;
    if (annoncee > place) arreter();
  }
  bool depassee(qint64 taille) {
    if (borne < 0 || taille <= borne || manque || suivi->tropGrande) return manque || suivi->tropGrande;
    if (annoncee >= 0 && annoncee <= place) {
      // Longer than it said: no answer to trust.
      suivi->tropGrande = true;
      reponse->abort();
    } else {
      arreter();
    }
    return true;
  }
  void arreter() {
    manque = true;
    if (reponse) reponse->abort();
  }
  QString texte() const {
    const auto mo = [](qint64 o) { return QString::number(double(o) / (1024.0 * 1024.0), 'f', 1); };
    if (annoncee > place)
      return QStringLiteral(
                 "Espace disque insuffisant : ce fichier demande %1 Mo, il en reste %2 Mo de libres "
                 "sur le disque. Libérez de la place puis réessayez.")
          .arg(mo(annoncee), mo(place));
    return QStringLiteral(
               "Espace disque insuffisant : le téléchargement a été arrêté à %1 Mo, la place "
               "libre du disque. Libérez de la place puis réessayez.")
        .arg(mo(place));
  }
};

// A downloaded body past the cap or the room it has.
struct HorsPlace {
  const LimiteCorpsServeur* limite;
  PlaceDisque* disque;
  bool operator()(qint64 taille) const {
    return limite->depassee(taille) || (disque && disque->depassee(taille));
  }
};

QByteArray echapperNomMultipart(QString s) {
  return s.replace(QLatin1Char('"'), QLatin1String("%22")).toUtf8();
}
}  // namespace serveur_client_detail

namespace {
// The body in UTF-8, which every reader expects. A body that the server declares in another charset
// is decoded by it, unless it already reads as UTF-8 (servers that declare Latin-1 by default and
// send UTF-8).
QByteArray enUtf8(QByteArray corps, const QByteArray& typeContenu) {
  static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9_.:-]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = charset.match(QString::fromLatin1(typeContenu));
  if (!m.hasMatch()) return corps;
  // Checked in place: a long answer is not decoded into a copy only to learn that it reads.
  if (QByteArrayView(corps).isValidUtf8()) return corps;
  QStringDecoder declare(m.captured(1).toLatin1().constData());
  if (!declare.isValid()) return corps;
  const QString texte = declare.decode(corps);
  return declare.hasError() ? corps : texte.toUtf8();
}

EchecServeur classerErreurReseau(QNetworkReply::NetworkError erreur, int statut) {
  // A success status whose body then failed (a compressed body past the safety limits, a broken
  // encoding) is an answer that cannot be read, not an unavailable server.
  const bool succes = statut >= 200 && statut < 300;
  switch (erreur) {
    case QNetworkReply::NoError:
      return (statut >= 200 && statut < 300) ? EchecServeur::Aucun : EchecServeur::ErreurHttp;
    case QNetworkReply::TimeoutError:
      return EchecServeur::DelaiDepasse;
    case QNetworkReply::SslHandshakeFailedError:
      return EchecServeur::Tls;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
      // Even after the status line came: a connection dropped in the middle of the answer is the
      // network's failure, not the server's answer.
      return EchecServeur::PasDeConnexion;
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
      return statut > 0 && !succes ? EchecServeur::ErreurHttp : EchecServeur::ReponseIllisible;
    default:
      // Content and server errors (4xx, 5xx) carry the status the server answered.
      if (succes) return EchecServeur::ReponseIllisible;
      return statut > 0 ? EchecServeur::ErreurHttp : EchecServeur::PasDeConnexion;
  }
}
}  // namespace

QString texteEchecServeur(EchecServeur echec, int statutHttp) {
  switch (echec) {
    case EchecServeur::Aucun:
      return {};
    case EchecServeur::DelaiDepasse:
      return QStringLiteral("Délai d’attente de la requête dépassé");
    case EchecServeur::PasDeConnexion:
      return QStringLiteral(
          "Pas de connexion au serveur. Vérifiez votre connexion internet, puis réessayez.");
    case EchecServeur::Tls:
      return QStringLiteral(
          "Connexion sécurisée impossible : vérifiez que la date et l'heure de l'appareil sont correctes, "
          "puis réessayez.");
    case EchecServeur::ReponseIllisible:
      return QStringLiteral(
          "Réponse du serveur invalide. Réessayez dans un instant ou contactez le support.");
    case EchecServeur::ErreurHttp:
      return QStringLiteral("Serveur indisponible (HTTP %1).").arg(statutHttp);
    case EchecServeur::Annule:
      return QStringLiteral("Requête annulée.");
  }
  return {};
}

bool ReponseServeur::lireJson() {
  if (!ok()) return false;
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(corps, &erreur);
  if (erreur.error != QJsonParseError::NoError || !doc.isObject()) {
    echec = EchecServeur::ReponseIllisible;
    detail = erreur.error != QJsonParseError::NoError ? erreur.errorString()
                                                      : QStringLiteral("la réponse n'est pas un objet JSON");
    json = {};
    return false;
  }
  json = doc.object();
  return true;
}

void ReponseServeur::leverSiEchec() const {
  if (!ok()) throw ErreurServeur(echec, texteEchec());
}

void AnnulationServeur::annuler() {
  _annulee = true;
  if (_surAnnulation) _surAnnulation();
}

namespace serveur {
bool status(const QJsonObject& reponse) {
  return reponse.value(QLatin1String("status")).toString() == QLatin1String("success");
}

QJsonValue data(const QJsonObject& reponse) { return reponse.value(QLatin1String("data")); }

QString message(const QJsonObject& reponse) { return texte(reponse.value(QLatin1String("message"))); }

QJsonObject objetReussi(const ReponseServeur& r, const QString& sansMessage) {
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError || !doc.isObject())
    throw ErreurMeruva(QStringLiteral("Réponse illisible (HTTP ") + QString::number(r.statutHttp) +
                       QLatin1Char(')'));
  QJsonObject o = doc.object();
  if (!status(o)) {
    const QString m = message(o);
    throw ErreurMeruva(m.isEmpty() ? sansMessage : m);
  }
  return o;
}

QJsonDocument document(const ReponseServeur& r) {
  if (r.statutHttp != 0 && r.statutHttp != 200)
    throw ErreurServeur(EchecServeur::ErreurHttp, QStringLiteral("HTTP ") + QString::number(r.statutHttp));
  r.leverSiEchec();
  QJsonParseError erreur;
  QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError)
    throw ErreurServeur(EchecServeur::ReponseIllisible, texteEchecServeur(EchecServeur::ReponseIllisible));
  return doc;
}

QString texte(const QJsonValue& valeur) {
  switch (valeur.type()) {
    case QJsonValue::String:
      return valeur.toString();
    case QJsonValue::Bool:
      return valeur.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
      const double d = valeur.toDouble();
      // Whole numbers up to 2^53 are exact in a double: print them as integers.
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) <= 9007199254740992.0)
        return QString::number(static_cast<qint64>(d));
      return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
      return QString::fromUtf8(QJsonDocument(valeur.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
      return QString::fromUtf8(QJsonDocument(valeur.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      return {};
  }
  return {};
}

QString texteOu(const QJsonValue& valeur, const QString& defaut) {
  return valeur.isUndefined() || valeur.isNull() ? defaut : texte(valeur);
}

void encoderOctets(QByteArrayView octets, QByteArray& sortie) {
  // Push batches are hundreds of kilobytes: one pass over a table, written into room reserved once,
  // through plain pointers and arrays (in a build without optimisation, every view access and call counts).
  static constexpr struct Garde {
    bool v[256];
  } kGarde = [] {
    Garde t{};
    for (int c = 0; c < 256; ++c)
      t.v[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.' || c == '_' || c == '~';
    return t;
  }();
  static constexpr char hex[] = "0123456789ABCDEF";
  const char* const debutOctets = octets.data();
  const char* const finOctets = debutOctets + octets.size();
  qsizetype n = 0;
  for (const char* p = debutOctets; p < finOctets; ++p) n += kGarde.v[uchar(*p)] ? 1 : 3;
  const qsizetype debut = sortie.size();
  sortie.resize(debut + n);
  char* o = sortie.data() + debut;
  for (const char* p = debutOctets; p < finOctets; ++p) {
    const uchar u = uchar(*p);
    if (kGarde.v[u]) {
      *o++ = char(u);
    } else {
      *o++ = '%';
      *o++ = hex[u >> 4];
      *o++ = hex[u & 15];
    }
  }
}

QByteArray encoderComposant(const QString& texte) {
  QByteArray sortie;
  encoderOctets(texte.toUtf8(), sortie);
  return sortie;
}

QByteArray encoderFormulaire(const ChampsFormulaire& champs) {
  QByteArray sortie;
  for (const auto& [cle, valeur] : champs) {
    if (!sortie.isEmpty()) sortie += '&';
    encoderOctets(cle.toUtf8(), sortie);
    sortie += '=';
    encoderOctets(valeur.toUtf8(), sortie);
  }
  return sortie;
}
}  // namespace serveur

ServeurClient& ServeurClient::instance() {
  static ServeurClient client;
  return client;
}

QString ServeurClient::adresseBase() {
  const QByteArray env = qgetenv("MERUVA_SERVEUR").trimmed();
  return env.isEmpty() ? QStringLiteral(MERUVA_SERVEUR_DEFAUT) : QString::fromUtf8(env);
}

QUrl ServeurClient::url(const QString& chemin, const ChampsFormulaire& parametres) {
  QString adresse;
  if (chemin.startsWith(QLatin1String("http://")) || chemin.startsWith(QLatin1String("https://"))) {
    adresse = chemin;
  } else {
    QString base = adresseBase();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    adresse = chemin.startsWith(QLatin1Char('/')) ? base + chemin : base + QLatin1Char('/') + chemin;
  }
  QByteArray encode = adresse.toUtf8();
  if (!parametres.isEmpty()) {
    encode += encode.contains('?') ? '&' : '?';
    encode += serveur::encoderFormulaire(parametres);
  }
  return QUrl::fromEncoded(encode, QUrl::TolerantMode);
}

namespace serveurClient {
namespace {
std::function<void()>& ecouteurReponse() {
  static std::function<void()> ecouteur;
  return ecouteur;
}

// Only the account server's own answers count: the help server and file hosts are other machines.
void signalerReponse(const QNetworkReply& brute, int statutHttp) {
  const QCoreApplication* application = QCoreApplication::instance();
  if (statutHttp != 200 || !application || QThread::currentThread() != application->thread()) return;
  const std::function<void()> ecouteur = ecouteurReponse();
  if (!ecouteur) return;
  if (!brute.url().toString().startsWith(ServeurClient::url(QStringLiteral("/")).toString())) return;
  ecouteur();
}
}  // namespace
}  // namespace serveurClient

void serveurClientSuivi::surReponse(std::function<void()> ecouteur) {
  serveurClient::ecouteurReponse() = std::move(ecouteur);
}

int serveurClientSuivi::requetesEnCours() {
  using serveur_client_detail::EnCoursServeur;
  std::lock_guard verrou(EnCoursServeur::mutex());
  return int(EnCoursServeur::liste().size());
}

QStringList serveurClientSuivi::adressesEnCours() {
  using serveur_client_detail::EnCoursServeur;
  std::lock_guard verrou(EnCoursServeur::mutex());
  QStringList adresses;
  for (const QNetworkReply* r : EnCoursServeur::liste()) adresses << r->url().toString(QUrl::RemoveQuery);
  return adresses;
}

void serveurClientSuivi::abandonnerTout() {
  using serveur_client_detail::EnCoursServeur;
  // An ending task may start or drop other requests: each is held by a guard. Another thread's
  // reply is stopped by its own thread.
  QList<QPointer<QNetworkReply>> reponses;
  {
    std::lock_guard verrou(EnCoursServeur::mutex());
    for (QNetworkReply* r : EnCoursServeur::liste()) {
      if (r->thread() == QThread::currentThread())
        reponses.append(r);
      else
        QMetaObject::invokeMethod(
            r,
            [r] {
              if (!r->isFinished()) r->abort();
            },
            Qt::QueuedConnection);
    }
  }
  for (const auto& r : reponses)
    if (r && !r->isFinished()) r->abort();
}

QNetworkAccessManager& ServeurClient::gestionnaire() {
  // A manager serves the thread it lives on only: a task of another thread (a device of a
  // benchmark, a worker) gets one of its own, gone with the thread.
  if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
    thread_local std::unique_ptr<QNetworkAccessManager> propre;
    if (!propre) {
      propre = std::make_unique<QNetworkAccessManager>();
      propre->setAutoDeleteReplies(false);
      propre->setTransferTimeout(0);
    }
    return *propre;
  }
  if (!_gestionnaire) {
    _gestionnaire = new QNetworkAccessManager(QCoreApplication::instance());
    _gestionnaire->setAutoDeleteReplies(false);
    _gestionnaire->setTransferTimeout(0);  // our own timers decide
  }
  return *_gestionnaire;
}

void ServeurClient::reinitialiser() {
  if (!_gestionnaire) return;
  _gestionnaire->clearConnectionCache();
  _gestionnaire->clearAccessCache();
}

QNetworkRequest ServeurClient::requete(const QUrl& url) {
  QNetworkRequest r(url);
  r.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Meruva"));
  r.setRawHeader("Accept", "application/json, text/plain, */*");
  return r;
}

QCoro::Task<ReponseServeur> ServeurClient::postFormulaire(QString chemin, ChampsFormulaire champs,
                                                          int delaiMs) {
  co_return co_await postFormulaireEncode(chemin, serveur::encoderFormulaire(champs), delaiMs);
}

QCoro::Task<ReponseServeur> ServeurClient::envoyerCorps(bool remplacer, QString chemin, QByteArray type,
                                                        QByteArray corps, int delaiMs) {
  QNetworkRequest r = requete(url(chemin));
  r.setHeader(QNetworkRequest::ContentTypeHeader, type);
  co_return co_await attendre(remplacer ? gestionnaire().put(r, corps) : gestionnaire().post(r, corps),
                              delaiMs, false);
}

QCoro::Task<ReponseServeur> ServeurClient::postFormulaireEncode(QString chemin, QByteArray corps,
                                                                int delaiMs) {
  return envoyerCorps(false, chemin, QByteArrayLiteral("application/x-www-form-urlencoded"), corps, delaiMs);
}

QCoro::Task<ReponseServeur> ServeurClient::postJson(QString chemin, QJsonValue corps, int delaiMs) {
  QNetworkRequest r = requete(url(chemin));
  r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
  QByteArray octets;
  if (corps.isObject())
    octets = QJsonDocument(corps.toObject()).toJson(QJsonDocument::Compact);
  else if (corps.isArray())
    octets = QJsonDocument(corps.toArray()).toJson(QJsonDocument::Compact);
  else  // a bare value: QJsonDocument cannot hold one, so wrap it and cut the brackets
    octets = QJsonDocument(QJsonArray{corps}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
  co_return co_await attendre(gestionnaire().post(r, octets), delaiMs, false);
}

QCoro::Task<ReponseServeur> ServeurClient::postJsonEcrit(QString chemin, QByteArray corps, int delaiMs) {
  return envoyerCorps(false, chemin, QByteArrayLiteral("application/json"), corps, delaiMs);
}

QCoro::Task<ReponseServeur> ServeurClient::putJsonEcrit(QString chemin, QByteArray corps, int delaiMs) {
  return envoyerCorps(true, chemin, QByteArrayLiteral("application/json"), corps, delaiMs);
}

QCoro::Task<ReponseServeur> ServeurClient::get(QString chemin, ChampsFormulaire parametres, int delaiMs) {
  co_return co_await attendre(gestionnaire().get(requete(url(chemin, parametres))), delaiMs, false);
}

QCoro::Task<ReponseServeur> ServeurClient::envoyer(QByteArray methode, QString chemin, QByteArray type,
                                                   QByteArray corps,
                                                   QList<QPair<QByteArray, QByteArray>> entetes,
                                                   int delaiMs) {
  QNetworkRequest r = requete(url(chemin));
  for (const auto& [cle, valeur] : entetes) r.setRawHeader(cle, valeur);
  if (methode == "GET") co_return co_await attendre(gestionnaire().get(r), delaiMs, false);
  r.setHeader(QNetworkRequest::ContentTypeHeader, type);
  co_return co_await attendre(
      methode == "PUT" ? gestionnaire().put(r, corps) : gestionnaire().sendCustomRequest(r, methode, corps),
      delaiMs, false);
}

QCoro::Task<ReponseServeur> ServeurClient::envoyerFichiers(QString chemin, ChampsFormulaire champs,
                                                           QList<PieceJointe> fichiers, int delaiMs) {
  using serveur_client_detail::echapperNomMultipart;
  auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  for (const auto& [cle, valeur] : champs) {
    QHttpPart partie;
    partie.setRawHeader("Content-Disposition", "form-data; name=\"" + echapperNomMultipart(cle) + '"');
    partie.setBody(valeur.toUtf8());
    multi->append(partie);
  }
  for (const PieceJointe& f : fichiers) {
    QHttpPart partie;
    partie.setRawHeader("Content-Disposition", "form-data; name=\"" + echapperNomMultipart(f.champ) +
                                                   "\"; filename=\"" + echapperNomMultipart(f.nomFichier) +
                                                   '"');
    partie.setRawHeader("Content-Type", f.typeMime.toUtf8());
    if (f.contenu.isEmpty() && !f.cheminSource.isEmpty()) {
      auto* fichier = new QFile(f.cheminSource, multi);
      if (!fichier->open(QIODevice::ReadOnly)) {
        delete multi;
        throw ErreurMeruva(QStringLiteral("Impossible de lire le fichier %1").arg(f.cheminSource));
      }
      partie.setBodyDevice(fichier);
    } else {
      partie.setBody(f.contenu);
    }
    multi->append(partie);
  }
  QNetworkReply* reponse = gestionnaire().post(requete(url(chemin)), multi);
  multi->setParent(reponse);
  co_return co_await attendre(reponse, delaiMs, false);
}

namespace {
bool validerFichierTelecharge(QSaveFile* fichier) { return fichier->commit(); }
}  // namespace

QCoro::Task<ReponseServeur> ServeurClient::telecharger(QString chemin, QString fichierCible,
                                                       std::function<void(qint64, qint64)> progression,
                                                       std::shared_ptr<AnnulationServeur> annulation,
                                                       int delaiInactiviteMs, qint64 tailleMax,
                                                       int delaiTotalMs) {
  QSaveFile sortie(fichierCible);
  if (!sortie.open(QIODevice::WriteOnly))
    throw ErreurMeruva(QStringLiteral("Impossible d'écrire le fichier %1").arg(fichierCible));
  QNetworkReply* reponse = gestionnaire().get(requete(url(chemin)));
  // The network thread waits while a megabyte is unread: a large file never piles up in memory.
  reponse->setReadBufferSize(1 << 20);
  serveur_client_detail::PlaceDisque disque;
  disque.dossier = QFileInfo(fichierCible).absolutePath();
  disque.espaceLibre = _espaceLibre;
  disque.reponse = reponse;
  ReponseServeur r = co_await attendre(reponse, delaiInactiviteMs, true, std::move(annulation),
                                       std::move(progression), &sortie, tailleMax, delaiTotalMs, &disque);
  if (disque.manque) {
    sortie.cancelWriting();
    throw ErreurMeruva(disque.texte());
  }
  if (r.ok()) {
    // Committing flushes the file to disk, a long wait for a large one: it runs off the UI thread,
    // which touches the file no more meanwhile.
    if (!co_await QtConcurrent::run(&validerFichierTelecharge, &sortie))
      throw ErreurMeruva(QStringLiteral("Impossible d'écrire le fichier %1").arg(fichierCible));
  } else {
    sortie.cancelWriting();
  }
  co_return r;
}

QCoro::Task<ReponseServeur> ServeurClient::attendre(QNetworkReply* brute, int delaiMs, bool inactivite,
                                                    std::shared_ptr<AnnulationServeur> annulation,
                                                    std::function<void(qint64, qint64)> progression,
                                                    QIODevice* sortie, qint64 tailleMaxSortie,
                                                    int delaiTotalMs,
                                                    serveur_client_detail::PlaceDisque* disque) {
  std::unique_ptr<QNetworkReply, serveur_client_detail::SuppressionDifferee> reponse(brute);
  const serveur_client_detail::EnCoursServeur enCours(brute);
  serveur_client_detail::SuiviTransfertServeur suivi;
  // Only a wait in real time needs it: a simulated one ends when the test moves the clock.
  const int plancher = horloge::delaisSimules() ? 0 : horloge::reponseAttendueMs();
  if (delaiMs > 0) delaiMs = std::max(delaiMs, plancher);
  if (delaiTotalMs > 0) delaiTotalMs = std::max(delaiTotalMs, plancher);
  Minuterie minuterie;
  if (delaiMs > 0) {
    QObject::connect(&minuterie, &Minuterie::ecoulee, brute, [brute, &suivi] {
      suivi.delaiEcoule = true;
      brute->abort();
    });
    if (inactivite) {
      QObject::connect(brute, &QNetworkReply::downloadProgress, &minuterie,
                       [&minuterie] { minuterie.redemarrer(); });
      QObject::connect(brute, &QNetworkReply::uploadProgress, &minuterie,
                       [&minuterie] { minuterie.redemarrer(); });
    }
    minuterie.demarrer(delaiMs);
  }
  // The silence limit restarts at each byte: a server that drips for ever meets this one.
  Minuterie delaiTotal;
  if (delaiTotalMs > 0) {
    QObject::connect(&delaiTotal, &Minuterie::ecoulee, brute, [brute, &suivi] {
      suivi.delaiEcoule = true;
      brute->abort();
    });
    delaiTotal.demarrer(delaiTotalMs);
  }
  if (annulation) {
    QPointer<QNetworkReply> garde(brute);
    annulation->_surAnnulation = [garde, &suivi] {
      suivi.annule = true;
      if (garde) garde->abort();
    };
    if (annulation->annulee()) annulation->_surAnnulation();
  }
  // The body is read as it comes, so that an answer larger than the cap is stopped there rather
  // than held whole in memory.
  QByteArray corps;
  qint64 ecrits = 0;
  const qint64 tailleMax = sortie ? tailleMaxSortie : _tailleMaxReponse;
  const serveur_client_detail::LimiteCorpsServeur limite{brute, tailleMax, &suivi};
  if (disque) disque->suivi = &suivi;
  QObject::connect(brute, &QNetworkReply::metaDataChanged, brute, [brute, limite, disque] {
    const QVariant annoncee = brute->header(QNetworkRequest::ContentLengthHeader);
    if (annoncee.isValid() && limite.depassee(annoncee.toLongLong())) return;
    if (disque && disque->place < 0) disque->tete(annoncee.isValid() ? annoncee.toLongLong() : -1);
  });
  const serveur_client_detail::HorsPlace horsPlace{&limite, disque};
  if (sortie) {
    QObject::connect(brute, &QNetworkReply::readyRead, brute, [brute, sortie, &ecrits, horsPlace] {
      if (horsPlace(ecrits + brute->bytesAvailable())) return;
      ecrits += qMax<qint64>(0, sortie->write(brute->readAll()));
    });
  } else {
    QObject::connect(brute, &QNetworkReply::readyRead, brute, [brute, &corps, limite] {
      if (limite.depassee(corps.size() + brute->bytesAvailable())) return;
      corps += brute->readAll();
    });
  }
  if (progression) {
    // Without an announced length the transport's last report gives the count received as the
    // total; a body arriving in one piece would then read as a known size.
    QObject::connect(brute, &QNetworkReply::downloadProgress, brute,
                     [brute, progression](qint64 recu, qint64 total) {
                       const bool annoncee = brute->header(QNetworkRequest::ContentLengthHeader).isValid();
                       progression(recu, annoncee ? total : -1);
                     });
  }

  if (!brute->isFinished()) co_await brute;
  // A reply stopped while its own failure was on its way reports its end a second time: nothing
  // tied to this frame (the resumption, the body, the limits) may hear it once the frame moves on.
  for (const char* signal :
       {SIGNAL(finished()), SIGNAL(readyRead()), SIGNAL(metaDataChanged()),
        SIGNAL(downloadProgress(qint64, qint64)), SIGNAL(uploadProgress(qint64, qint64))})
    QObject::disconnect(brute, signal, nullptr, nullptr);
  minuterie.arreter();
  delaiTotal.arreter();
  if (annulation) annulation->_surAnnulation = nullptr;

  ReponseServeur r;
  r.statutHttp = brute->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (brute->isOpen() && !suivi.tropGrande) {  // an aborted reply is closed
    if (sortie) {
      if (!horsPlace(ecrits + brute->bytesAvailable())) sortie->write(brute->readAll());
    } else if (!limite.depassee(corps.size() + brute->bytesAvailable())) {
      corps += brute->readAll();
      r.corps = enUtf8(std::move(corps), brute->rawHeader(QByteArrayLiteral("Content-Type")));
    }
  }
  if (suivi.tropGrande) {
    r.echec = EchecServeur::ReponseIllisible;
    r.detail = QStringLiteral("réponse de plus de %1 octets abandonnée").arg(tailleMax);
    co_return r;
  }
  if (suivi.annule)
    r.echec = EchecServeur::Annule;
  else if (suivi.delaiEcoule)
    r.echec = EchecServeur::DelaiDepasse;
  else
    r.echec = classerErreurReseau(brute->error(), r.statutHttp);
  if (brute->error() != QNetworkReply::NoError) r.detail = brute->errorString();
  if (r.ok()) serveurClient::signalerReponse(*brute, r.statutHttp);
  co_return r;
}
