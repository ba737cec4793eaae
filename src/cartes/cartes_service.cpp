/*
 * Stores the photo of a service card, on the server or on this device according to a preference,
 * and returns the two values to put in the holder's row. The card kind selects a constant record
 * that supplies the endpoint, number field, folder and table to whichever branch runs. Every
 * failure found here is thrown, so a returned result means the photo was stored. The holder's row
 * in memory is left to the caller, through ecrireDans.
 */
#include "cartes/cartes_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"

namespace {
constexpr int kDelaiPhotoServiceMs = 40000;

// The number is sent to the server as "matricule" for a worker and as "iu" for a subscriber; the
// local update looks for `iu` in both tables.
const cartes::StockPhotoService kPhotoTravailleur{"/meruva/mob/api_personnel.php", "matricule",
                                                  "images_travailleurs", "travailleurs"};
const cartes::StockPhotoService kPhotoAbonne{"/meruva/mob/api_abonnes.php", "iu", "images_abonnes",
                                             "abonnes_service"};
}  // namespace

namespace cartes {
// Any kind other than the subscriber gets the worker's record, so a new kind with its own storage
// needs a case here.
const StockPhotoService& stockPhoto(GenreCarte genre) {
  return genre == GenreCarte::abonne ? kPhotoAbonne : kPhotoTravailleur;
}

void PhotoStockee::ecrireDans(Row& titulaire) const {
  titulaire.insert(QStringLiteral("photo"), photo);
  // Written even when empty, as after a local copy, so that an earlier server address does not
  // stay beside the new file.
  titulaire.insert(QStringLiteral("photo_url"), photoUrl);
}

// The strings are taken by value, so they outlive the suspensions whatever the caller does with
// its own.
QCoro::Task<PhotoStockee> stockerPhotoService(GenreCarte genre, QString fichier, QString numero) {
  const StockPhotoService& s = stockPhoto(genre);
  const PreferencesStore& prefs = PreferencesStore::instance();
  const QString idm = prefs.texte(QStringLiteral("idm"));
  const QString enLigne = prefs.texte(QStringLiteral("internet_only"), QStringLiteral("non"));
  // An absent preference reads as "non" and leads to the local copy.
  if (enLigne == u"oui") {
    ChampsFormulaire c;
    c.append({QStringLiteral("action"), QStringLiteral("upload_photo")});
    c.append({QStringLiteral("idm"), idm});
    c.append({QString::fromLatin1(s.champNumero), numero});
    QList<PieceJointe> pieces;
    pieces << PieceJointe{
        QStringLiteral("photo"), QFileInfo(fichier).fileName(), {}, fichier, QStringLiteral("image/jpeg")};
    const ReponseServeur r = co_await ServeurClient::instance().envoyerFichiers(
        QString::fromLatin1(s.endpoint), c, pieces, horloge::delaiMs(kDelaiPhotoServiceMs));
    // Status 0 means that no HTTP answer came. With any other status the body decides, so a JSON
    // refusal sent with an error code still shows the server's own message.
    if (r.statutHttp == 0) throw ErreurServeur(r.echec, r.texteEchec());
    const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
    if (!doc.isObject()) throw ErreurMeruva(QStringLiteral("Upload échoué"));
    const QJsonObject o = doc.object();
    if (!serveur::status(o)) {
      const QString message = serveur::message(o);
      throw ErreurMeruva(message.isEmpty() ? QStringLiteral("Upload échoué") : message);
    }
    // The name is the one the server answers with, not that of the file sent. It is
    // percent-encoded for the address only: "a b.jpg" is stored as such and addressed as
    // "a%20b.jpg".
    const QString nom = serveur::texte(o.value(QStringLiteral("photo")));
    co_return PhotoStockee{nom, ServeurClient::adresseBase() + QStringLiteral("/meruva/") +
                                    QString::fromLatin1(s.dossier) + QLatin1Char('/') +
                                    QString::fromUtf8(QUrl::toPercentEncoding(nom))};
  }
  const QString documents = chemins::dossierDocuments();
  if (documents.isEmpty()) throw ErreurMeruva(QStringLiteral("Dossier des documents introuvable"));
  const QString dossier = QDir(documents).filePath(QString::fromLatin1(s.dossier));
  if (!QDir().mkpath(dossier)) throw ErreurMeruva(QStringLiteral("Dossier des photos impossible à créer"));
  // The clock names the file; a photo stored in the same millisecond takes the next free one.
  qint64 ms = horloge::epochMs();
  QString cible;
  do {
    // If trav_1000.jpg is taken, trav_1001.jpg is tried. QFile::copy refuses to overwrite, so a
    // free name is needed.
    cible = QDir(dossier).filePath(QStringLiteral("trav_%1.jpg").arg(ms++));
  } while (QFileInfo::exists(cible));
  if (!QFile::copy(fichier, cible)) throw ErreurMeruva(QStringLiteral("Copie de la photo impossible"));
  // The update comes after the copy, so the row is not pointed at a file that could not be
  // written.
  co_await DatabaseService::instance().database();
  const int lignes =
      DatabaseService::instance().update(QString::fromLatin1(s.table), {{QStringLiteral("photo"), cible}},
                                         QStringLiteral("iu = ? AND idm = ?"), {numero, idm});
  // No row took it (a holder of another device, a number "no"): not a success.
  if (lignes == 0) throw ErreurMeruva(QStringLiteral("aucun enregistrement trouvé."));
  co_return PhotoStockee{cible, QString()};
}
}  // namespace cartes
