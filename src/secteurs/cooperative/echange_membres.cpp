/*
 * Sends the branch's members and photos to the server and brings the server's copy back. Member
 * records go out as one JSON text in a form field; received ones are compared with the local row
 * one by one and, if they differ, written through a merge that feeds the counters. Photos travel
 * as zip archives in batches, built and unpacked by way of a private temporary folder. A photo
 * import first asks for the list, fetches the files that are absent or differ by hash, and last
 * writes the photo names on the member rows. Failures in the helpers are reported by throwing.
 */
#include "secteurs/cooperative/echange_membres.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "core/avis_reception.h"
#include "core/chemins.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/serveur_client.h"
#include "secteurs/cooperative/membres_service.h"
#include "secteurs/cooperative/photos_membres.h"
#include "sync/fusion_recue.h"
#include "sync/pull_commun.h"
#include "tableur/archive_zip.h"

namespace {
const QString kSyncMembres = QStringLiteral("/meruva/mob/sync_membres.php");
const QString kRecupererMembres = QStringLiteral("/meruva/mob/recuperer_comptes_membres.php");
const QString kExportImages = QStringLiteral("/meruva/mob/sync_images_export.php");
const QString kImportImages = QStringLiteral("/meruva/mob/sync_images_import.php");
const QString kDownloadImages = QStringLiteral("/meruva/mob/sync_images_download.php");

// Columns copied from a received record. The keys iu and idm and the branch id_suc are left out
// because fusionnerMembreRecu handles them apart; a column added here is both compared and
// written.
const char* const kChampsRecus[] = {
    "nom",         "postnom", "prenom",     "civilite",    "date_naissance", "telephone",
    "adresse",     "commune", "ville",      "type_membre", "piece_identite", "numero_piece",
    "date_entree", "sys",     "image_name", "status"};

QString dossierTemporaireMembres() {
  const QString d = QDir(chemins::dossierDonnees()).filePath(QStringLiteral("tmp"));
  chemins::creerDossierPrive(d);
  return d;
}

QString ouMembres(const QString& v, const QString& defaut) { return v.isEmpty() ? defaut : v; }

// Status 0 means that no HTTP answer came, so the error carries the connection failure. Other
// statuses are not judged here: a caller that cares must test statutHttp first, as
// messageEnvoiMembres does. A body that is an array, or not JSON at all, ends as "Réponse
// invalide".
QJsonObject objetReponseMembres(const ReponseServeur& r) {
  if (r.statutHttp == 0) throw ErreurServeur(r.echec, r.texteEchec());
  const QJsonDocument d = QJsonDocument::fromJson(r.corps);
  if (!d.isObject()) throw ErreurMeruva(QStringLiteral("Réponse invalide"));
  return d.object();
}

// Checks in order: no answer, an HTTP status other than 200, a body that is not an object, then a
// refusal by the server. The summary is built after these, from the server's own counters when it
// sends a details object, otherwise from its message or a fixed text.
QString messageEnvoiMembres(const ReponseServeur& r) {
  if (r.statutHttp == 0) throw ErreurServeur(r.echec, r.texteEchec());
  if (r.statutHttp != 200)
    throw ErreurMeruva(QStringLiteral("Exception: Erreur serveur : ") + QString::number(r.statutHttp));
  const QJsonObject o = objetReponseMembres(r);
  if (!serveur::status(o))
    throw ErreurMeruva(QStringLiteral("Exception: ") +
                       ouMembres(serveur::message(o), QStringLiteral("Erreur de synchronisation")));
  const QJsonValue details = o.value(QStringLiteral("details"));
  if (details.isObject()) {
    const QJsonObject d = details.toObject();
    return QStringLiteral("✅ Synchronisation terminée\n📥 Nouveaux: ") +
           serveur::texte(d.value(QStringLiteral("nouveaux_inseres"))) +
           QStringLiteral("\n✏️ Modifiés: ") +
           serveur::texte(d.value(QStringLiteral("existants_modifies"))) +
           QStringLiteral("\n⏸️ Inchangés: ") +
           serveur::texte(d.value(QStringLiteral("existants_inchanges")));
  }
  return ouMembres(serveur::message(o), QStringLiteral("Membres synchronisés avec succès"));
}

// A record's value as the local column would hold it: missing is NULL.
QVariant valeurRecueMembre(const QJsonObject& o, const QString& cle) {
  const QJsonValue v = o.value(cle);
  if (v.isUndefined() || v.isNull()) return QVariant(QMetaType(QMetaType::QString));
  return v.toVariant();
}

}  // namespace

// Coroutine frames hold these: they need a name outside the file's anonymous namespace.
namespace echange_membres_detail {
// Counters new, changed, unchanged; records written before a failure stay.
struct ComptesRecus {
  int nouveaux = 0;
  int modifies = 0;
  int inchanges = 0;
  int gardes = 0;  // changed here and not yet sent
};

// noms holds each listed photo with an accepted name, even when the file is already here, because
// the member rows need it; aTelecharger holds only the files to fetch.
struct ListePhotosDistantes {
  QHash<QString, QString> noms;  // by member number
  QStringList aTelecharger;
};
}  // namespace echange_membres_detail

namespace {
using echange_membres_detail::ComptesRecus;
using echange_membres_detail::ListePhotosDistantes;

// Merges one server record into the local table. A record without iu has no key to match on and is
// dropped uncounted. When the stored row already holds the same values nothing is written;
// otherwise all received columns go to fusion.ecrire, whose result is passed on to the counters.
void fusionnerMembreRecu(FusionRecue& fusion, const QJsonObject& o, ComptesRecus& c) {
  const QString iu = serveur::texte(o.value(QStringLiteral("iu")));
  if (iu.isEmpty()) return;
  const QString idm = serveur::texte(o.value(QStringLiteral("idm")));
  const QString suc = serveur::texte(o.value(QStringLiteral("id_suc")));
  auto& db = DatabaseService::instance();
  // The iu names one member of the firm: a record of another branch moves her there, never adds a
  // second member under the same iu (her operations would then count once per copy).
  const Rows l = db.rawQuery(
      QStringLiteral("SELECT * FROM membres_epargne WHERE iu=? AND idm=? ORDER BY id LIMIT 1"), {iu, idm});
  Row champs;
  bool pareil = !l.isEmpty();
  for (const char* cle : kChampsRecus) {
    const QString k = QString::fromLatin1(cle);
    QVariant v = valeurRecueMembre(o, k);
    if (k == QLatin1String("status") && v.isNull()) v = QStringLiteral("0");
    champs.insert(k, v);
    if (pareil) {
      // Compared as they are: a NULL column never equals a missing value, a text never a number.
      const QVariant local = l.first().value(k);
      const QVariant attendu = o.contains(k) && !o.value(k).isNull()
                                   ? o.value(k).toVariant()
                                   : QVariant(k == QLatin1String("status") ? QStringLiteral("0") : QString());
      if (local.isNull() || local.typeId() != attendu.typeId() || local != attendu) pareil = false;
    }
  }
  // The branch is not in kChampsRecus, so it is compared here: a member whose only change is a
  // move to another branch is still written.
  if (pareil && enTexte::champ(l.first(), "id_suc") != suc) pareil = false;
  if (pareil) {
    ++c.inchanges;
    return;
  }
  champs.insert(QStringLiteral("id_suc"), suc);
  fusionRecue::compter(fusion.ecrire({iu, idm}, champs), c.nouveaux, c.modifies, c.gardes);
}

ChampsFormulaire champsFirmeMembres(const char* cleSuc) {
  return {{QStringLiteral("idm"), MembresService::idm({})},
          {QString::fromLatin1(cleSuc), MembresService::idSuc({})}};
}

// Size and date are read from the files on disk, so pass only the rows whose photo went into the
// archive; the metadata then matches the zip entry for entry.
QByteArray descriptionsPhotos(const Rows& lignes) {
  EcrivainJson j;
  j.debutTableau();
  for (const Row& l : lignes) {
    const QFileInfo f(photos_membres::cheminPhoto(l.value(QStringLiteral("image_name"))));
    j.debutObjet()
        .membre(u"iu", l.value(QStringLiteral("iu")).toString())
        .membre(u"image_name", l.value(QStringLiteral("image_name")).toString())
        .cle(u"file_size")
        .entier(f.size())
        .membre(u"modified", f.lastModified().toLocalTime().toString(Qt::ISODateWithMs))
        .finObjet();
  }
  j.finTableau();
  return j.texte();
}

// lot counts from 0, so a refusal of the first batch without a message reads "Erreur lot 0". A
// body that is not a JSON object is read as an empty object, and the check on status then decides.
void verifierExportLot(const ReponseServeur& r, int lot) {
  if (r.statutHttp == 0) throw ErreurServeur(r.echec, r.texteEchec());
  const QJsonObject o = QJsonDocument::fromJson(r.corps).object();
  if (!serveur::status(o))
    throw ErreurMeruva(ouMembres(serveur::message(o), QStringLiteral("Erreur lot ") + QString::number(lot)));
}

// Splits the server's list in two: names to record and files to fetch. An entry lacking iu or
// image_name stops the whole import, while a name refused by nomPhotoSur skips only that entry. If
// an iu comes twice, the later name replaces the earlier one in noms.
ListePhotosDistantes lirePhotosDistantes(const ReponseServeur& r) {
  if (r.statutHttp == 0) throw ErreurServeur(r.echec, r.texteEchec());
  if (r.statutHttp != 200) throw ErreurMeruva(QStringLiteral("Erreur serveur"));
  const QJsonObject o = objetReponseMembres(r);
  if (!serveur::status(o)) throw ErreurMeruva(serveur::message(o));
  ListePhotosDistantes liste;
  for (const QJsonValue& v : o.value(QStringLiteral("images")).toArray()) {
    const QJsonObject e = v.toObject();
    if (!e.contains(QStringLiteral("iu")) || !e.contains(QStringLiteral("image_name")))
      throw ErreurMeruva(QStringLiteral("Entrée d'image incomplète"));
    const QString nom = serveur::texte(e.value(QStringLiteral("image_name")));
    if (!photos_membres::nomPhotoSur(nom)) continue;
    liste.noms.insert(serveur::texte(e.value(QStringLiteral("iu"))), nom);
    const QString chemin = photos_membres::cheminPhoto(nom);
    qInfo().noquote() << "chemin : " + chemin;
    const QString hash = serveur::texte(e.value(QStringLiteral("hash")));
    // A file is skipped only if it exists and its hash equals the one sent. With no hash from the
    // server nothing can be compared, so the photo is fetched again even if present. The
    // comparison is case-sensitive, against lowercase hex.
    if (QFile::exists(chemin) && !hash.isEmpty() && echange_membres::_computeFileHash(chemin) == hash)
      continue;
    liste.aTelecharger << nom;
  }
  return liste;
}

// QSaveFile puts the file in place only at commit, so a failed write leaves no partial archive
// under this name. Removing the file after use is left to the caller.
QString ecrireArchiveTemporaire(const QByteArray& octets) {
  const QString chemin = QDir(dossierTemporaireMembres())
                             .filePath(QStringLiteral("images_batch_%1.zip").arg(horloge::epochMs()));
  QSaveFile f(chemin);
  if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit())
    throw ErreurMeruva(f.errorString());
  return chemin;
}

void ecrireNomsPhotos(const QHash<QString, QString>& noms) {
  const QString idm = MembresService::idm({});
  const QString suc = MembresService::idSuc({});
  // One commit for the whole list: one per name made a large import wait on the disk. "+idm" and
  // "+id_suc" keep SQLite on the member number's index: with two equalities it took the branch's index
  // and walked every member of the branch for each name.
  DatabaseService::instance().transaction([&](Executor& t) {
    for (auto it = noms.cbegin(); it != noms.cend(); ++it)
      t.update(QStringLiteral("membres_epargne"), {{QStringLiteral("image_name"), it.value()}},
               QStringLiteral("iu=? AND +idm=? AND +id_suc=?"), {it.key(), idm, suc});
  });
}
}  // namespace

namespace echange_membres {

QByteArray enregistrementsMembres(const Rows& lignes, const QString& idm, const QString& idSuc) {
  EcrivainJson j;
  j.debutTableau();
  for (const Row& l : lignes) {
    j.debutObjet();
    for (const char* cle :
         {"nom", "postnom", "prenom", "civilite", "date_naissance", "telephone", "adresse", "commune",
          "ville", "type_membre", "piece_identite", "numero_piece", "date_entree", "sys", "iu"})
      j.membre(QString::fromLatin1(cle), l.value(QString::fromLatin1(cle)));
    // NULL or an absent column gets the default; an empty text is sent as it stands. The idm and
    // idSuc arguments therefore fill in for rows that lack their own value and never override a
    // stored one.
    auto ouDefaut = [&](const char* cle, const QString& defaut) {
      const QVariant v = l.value(QString::fromLatin1(cle));
      j.membre(QString::fromLatin1(cle), v.isNull() ? QVariant(defaut) : v);
    };
    ouDefaut("status", QStringLiteral("0"));
    ouDefaut("image_name", QString(""));
    ouDefaut("idm", idm);
    ouDefaut("id_suc", idSuc);
    j.finObjet();
  }
  j.finTableau();
  return j.texte();
}

QCoro::Task<QString> envoiMembresEpargne(QString iu) {
  const QString idm = MembresService::idm({});
  const QString suc = MembresService::idSuc({});
  try {
    QString sql = QStringLiteral("SELECT * FROM membres_epargne WHERE idm=? AND id_suc=?");
    QVariantList args{idm, suc};
    if (!iu.isEmpty()) {
      sql += QStringLiteral(" AND iu=?");
      args << iu;
    }
    const Rows lignes = DatabaseService::instance().rawQuery(sql + QStringLiteral(" ORDER BY id"), args);
    if (lignes.isEmpty()) co_return QStringLiteral("Aucune donnée à synchroniser !");
    // This request names the branch idsuc, while receiving members and the photo requests name it
    // id_suc.
    ChampsFormulaire champs{
        {QStringLiteral("membres_epargne"), QString::fromUtf8(enregistrementsMembres(lignes, idm, suc))},
        {QStringLiteral("idm"), idm},
        {QStringLiteral("idsuc"), suc}};
    const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
        kSyncMembres, std::move(champs), horloge::delaiMs(kDelaiMs));
    co_return messageEnvoiMembres(r);
  } catch (const ErreurMeruva& e) {
    qWarning().noquote() << "Erreur synchronisation membres: " + e.message();
    throw ErreurMeruva(QStringLiteral("❌ Erreur : ") + e.message());
  }
}

QCoro::Task<QString> recevoirMembresEpargne() {
  const QString idm = MembresService::idm({});
  const QString suc = MembresService::idSuc({});
  // Tested before the try block, so this message reaches the caller without the prefix that the
  // catch below adds.
  if (idm.isEmpty() || suc.isEmpty())
    throw ErreurMeruva(QStringLiteral("Erreur : ID utilisateur ou succursale manquant !"));
  ComptesRecus c;
  try {
    ChampsFormulaire champs{{QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), suc}};
    // Taken before the request leaves: the merge is given the sequence as it stood before the
    // wait, not as it may have moved while the answer was on its way.
    const quint64 depuis = pull::sequenceAcquittements();
    const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
        kRecupererMembres, std::move(champs), horloge::delaiMs(kDelaiMs));
    if (r.statutHttp == 0 && r.echec == EchecServeur::DelaiDepasse)
      throw ErreurMeruva(QStringLiteral("Exception: Délai d'attente de la requête dépassé"));
    // An HTTP error, a refusal or an answer without a data array ends with a text as the normal
    // result, not with an exception, while a missing answer or an unreadable body throws.
    if (r.statutHttp != 0 && r.statutHttp != 200)
      co_return QStringLiteral("Erreur serveur : %1.").arg(r.statutHttp);
    const QJsonObject o = objetReponseMembres(r);
    if (!serveur::status(o) || !o.value(QStringLiteral("data")).isArray())
      co_return ouMembres(serveur::message(o), QStringLiteral("Aucun membre trouvé"));
    const QJsonArray data = o.value(QStringLiteral("data")).toArray();
    Executor* db = co_await DatabaseService::instance().database();
    FusionRecue fusion(*db, QStringLiteral("membres_epargne"), {QStringLiteral("iu"), QStringLiteral("idm")},
                       depuis);
    for (const QJsonValue& v : data) fusionnerMembreRecu(fusion, v.toObject(), c);
    // Every screen showing the members reads them again, not only the one that asked.
    if (c.nouveaux + c.modifies > 0) AvisReception::signaler({QStringLiteral("membres_epargne")});
  } catch (const std::exception& e) {
    throw ErreurMeruva(QStringLiteral("Erreur lors de la synchronisation : ") + texteErreur(e));
  }
  QString bilan = QStringLiteral("Membres synchronisés : %1 nouveaux, %2 modifiés, %3 inchangés")
                      .arg(c.nouveaux)
                      .arg(c.modifies)
                      .arg(c.inchanges);
  bilan += fusionRecue::texteGardees(c.gardes);
  co_return bilan;
}

// Feeds the file to SHA-256 as a stream, without loading it whole, and returns 64 lowercase hex
// digits, the form in which the server's hash is compared. An unreadable file throws instead of
// giving an empty hash.
QString _computeFileHash(const QString& chemin) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) throw ErreurMeruva(f.errorString());
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(&f);
  return QString::fromLatin1(h.result().toHex());
}

// Rows whose photo is missing or unreadable are left out of both the archive and decrites, which
// keeps the two in the same order. decrites is appended to, not cleared, so give it an empty list.
// The photos of the batch are held in memory together until the zip is written.
QString _createImageZip(const Rows& lignes, Rows& decrites) {
  QList<QPair<QString, QByteArray>> entrees;
  for (const Row& l : lignes) {
    QFile f(photos_membres::cheminPhoto(l.value(QStringLiteral("image_name"))));
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly)) continue;
    entrees.append({l.value(QStringLiteral("image_name")).toString(), f.readAll()});
    decrites << l;
  }
  return ecrireArchiveTemporaire(ecrireArchiveZip(entrees));
}

// Each photo is replaced only at its commit, so a failed write keeps the former file of that name;
// photos written before the failure stay. Entries that cannot be read are skipped and not counted.
int _extractZipToImagesDirectory(const QString& archive) {
  QFile f(archive);
  if (!f.open(QIODevice::ReadOnly)) throw ErreurMeruva(f.errorString());
  const ArchiveZip zip(f.readAll());
  int n = 0;
  for (const QString& nom : zip.noms()) {
    // Folders and any name with a directory part stay out of the photos folder.
    if (!photos_membres::nomPhotoSur(nom)) continue;
    const auto octets = zip.lire(nom);
    if (!octets) continue;
    QSaveFile cible(photos_membres::cheminPhoto(nom));
    if (!cible.open(QIODevice::WriteOnly) || cible.write(*octets) != octets->size() || !cible.commit())
      throw ErreurMeruva(cible.errorString());
    ++n;
  }
  return n;
}

QCoro::Task<int> exportImagesToServer() {
  int total = 0;
  try {
    const Rows lignes = DatabaseService::instance().rawQuery(
        QStringLiteral(
            "SELECT id, iu, image_name FROM membres_epargne WHERE idm=? AND id_suc=? AND status='0' AND "
            "image_name IS NOT NULL AND image_name<>''"),
        {MembresService::idm({}), MembresService::idSuc({})});
    if (lignes.isEmpty()) {
      qInfo().noquote() << "Aucune image locale à envoyer";
      co_return 0;
    }
    // With 450 rows and batches of 200, debut takes 0, 200 and 400, lot takes 0, 1 and 2, and the
    // last mid() returns the 50 rows left.
    for (int debut = 0, lot = 0; debut < lignes.size(); debut += kLotExport, ++lot) {
      Rows decrites;
      const QString archive = _createImageZip(lignes.mid(debut, kLotExport), decrites);
      ChampsFormulaire champs = champsFirmeMembres("id_suc");
      champs << qMakePair(QStringLiteral("batch_index"), QString::number(lot))
             << qMakePair(QStringLiteral("metadata"), QString::fromUtf8(descriptionsPhotos(decrites)));
      PieceJointe piece;
      piece.champ = QStringLiteral("images_zip");
      piece.nomFichier = QFileInfo(archive).fileName();
      piece.cheminSource = archive;
      piece.typeMime = QStringLiteral("application/zip");
      QList<PieceJointe> pieces;
      pieces << piece;
      const ReponseServeur r = co_await ServeurClient::instance().envoyerFichiers(
          kExportImages, std::move(champs), std::move(pieces));
      verifierExportLot(r, lot);
      QFile::remove(archive);
      // Counts the photos put in the archive, not the rows of the batch: 200 rows with 3 missing
      // files add 197.
      total += decrites.size();
    }
    qInfo().noquote() << QString::number(total) + QStringLiteral(" images exportées avec succès");
  } catch (const std::exception& e) {
    qWarning().noquote() << "Erreur export : " + texteErreur(e);
    throw;
  }
  co_return total;
}

QCoro::Task<int> importImagesFromServer() {
  int total = 0;
  try {
    ChampsFormulaire champs = champsFirmeMembres("id_suc");
    const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
        kImportImages, std::move(champs), horloge::delaiMs(kDelaiMs));
    const ListePhotosDistantes liste = lirePhotosDistantes(r);
    if (liste.noms.isEmpty() && liste.aTelecharger.isEmpty()) {
      qInfo().noquote() << "Aucune image distante trouvée";
      co_return 0;
    }
    if (liste.aTelecharger.isEmpty()) qInfo().noquote() << "Toutes les images sont déjà à jour";
    // With 1200 names the batches hold 500, 500 and 200. debut is an offset, so a failure of the
    // second batch reads "Erreur téléchargement lot 500".
    for (int debut = 0; debut < liste.aTelecharger.size(); debut += kLotImport) {
      const QStringList lot = liste.aTelecharger.mid(debut, kLotImport);
      ChampsFormulaire c = champsFirmeMembres("id_suc");
      c << qMakePair(
          QStringLiteral("images"),
          QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(lot)).toJson(QJsonDocument::Compact)));
      const ReponseServeur z =
          co_await ServeurClient::instance().postFormulaire(kDownloadImages, std::move(c));
      if (z.statutHttp != 200)
        throw ErreurMeruva(QStringLiteral("Erreur téléchargement lot ") + QString::number(debut));
      const QString archive = ecrireArchiveTemporaire(z.corps);
      _extractZipToImagesDirectory(archive);
      QFile::remove(archive);
      total += lot.size();
    }
    // Written after the last batch, so a failed download leaves the member rows as they were. It
    // also runs when no file had to be fetched, since a row may lack the name while its file is
    // already here.
    ecrireNomsPhotos(liste.noms);
    if (!liste.aTelecharger.isEmpty())
      qInfo().noquote() << QString::number(total) + QStringLiteral(" images importées avec succès");
  } catch (const std::exception& e) {
    qWarning().noquote() << "Erreur import : " + texteErreur(e);
    throw;
  }
  co_return total;
}

}  // namespace echange_membres
