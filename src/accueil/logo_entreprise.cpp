/*
 * Fetches the firm's logo into a temporary folder, checks that it decodes as an image, then swaps
 * it into the documents' image folder. telechargerLogo does the work and reports through
 * TelechargementLogo; checkAndDownloadLogo runs it for the stored address and shows a message on
 * success.
 */
#include "accueil/logo_entreprise.h"

#include <QDebug>
#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QWidget>

#include "core/chemins.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "ui/barre_message.h"

namespace {
// Ten megabytes over a slow line.
constexpr int kDelaiTotalLogoMs = 3 * 60 * 1000;
}  // namespace

// Looks at the end of the address only, so "logo.jpg?v=2" gives ".png". It decides the file's
// name; the bytes are written as received.
QString extensionLogo(const QString& adresse) {
  const QString a = adresse.toLower();
  if (a.endsWith(QStringLiteral(".jpg"))) return QStringLiteral(".jpg");
  if (a.endsWith(QStringLiteral(".jpeg"))) return QStringLiteral(".jpeg");
  return QStringLiteral(".png");
}

QCoro::Task<TelechargementLogo> telechargerLogo(QString adresse) {
  TelechargementLogo resultat;
  try {
    const QString dossier = chemins::dossierDocuments(QStringLiteral("img"));
    if (dossier.isEmpty()) throw ErreurMeruva(QStringLiteral("dossier img impossible à créer"));

    // Removed with its content when the coroutine ends, so a partial download never reaches the
    // image folder.
    QTemporaryDir temp;
    const QString recu = temp.filePath(QStringLiteral("logo"));
    const ReponseServeur r = co_await ServeurClient::instance().telecharger(
        adresse, recu, {}, {}, 30000, ServeurClient::kTailleMaxImage, kDelaiTotalLogoMs);
    resultat.statutHttp = r.statutHttp;
    // Leaves `erreur` empty: echec() builds its text from the status. Status 0 goes on to the
    // check below, which supplies the reason.
    if (r.statutHttp != 0 && r.statutHttp != 200) co_return resultat;
    if (!r.ok()) throw ErreurMeruva(r.texteEchec());
    QFile f(recu);
    if (!f.open(QIODevice::ReadOnly)) throw ErreurMeruva(f.errorString());
    const QByteArray octets = f.readAll();
    // An error page answered with 200 must not become the logo of every document.
    if (QImage::fromData(octets).isNull())
      throw ErreurMeruva(QStringLiteral("la réponse n'est pas une image"));

    const QString nom = QStringLiteral("logo") + extensionLogo(adresse);
    // QSaveFile writes beside the target and replaces it on commit, so a failed write leaves the
    // previous logo whole.
    QSaveFile sortie(QDir(dossier).filePath(nom));
    if (!sortie.open(QIODevice::WriteOnly) || sortie.write(octets) != octets.size() || !sortie.commit())
      throw ErreurMeruva(sortie.errorString());
    // Only once the new logo is in place do the others go.
    for (const QString& autre : QDir(dossier).entryList(QDir::Files)) {
      // After a new logo.jpg, an old logo.png goes, while logo.svg and logo-old.png stay.
      const QString bas = autre.toLower();
      if (autre == nom || !bas.startsWith(QStringLiteral("logo."))) continue;
      if (bas.endsWith(QStringLiteral(".png")) || bas.endsWith(QStringLiteral(".jpg")) ||
          bas.endsWith(QStringLiteral(".jpeg")))
        QFile::remove(QDir(dossier).filePath(autre));
    }
    // Set last, since ok() is read from it.
    resultat.fichier = QDir(dossier).filePath(nom);
  } catch (const std::exception& e) {
    resultat.erreur = texteErreur(e);
  }
  co_return resultat;
}

QString TelechargementLogo::echec() const {
  if (statutHttp != 0 && statutHttp != 200)
    return QStringLiteral("Échec du téléchargement: ") + QString::number(statutHttp);
  return ok() ? QString() : erreur;
}

QCoro::Task<> checkAndDownloadLogo(QPointer<QWidget> ecran) {
  const QString adresse = PreferencesStore::instance().getString(QStringLiteral("logo")).value_or(QString());
  if (adresse.isEmpty()) co_return;
  const TelechargementLogo t = co_await telechargerLogo(adresse);
  if (!t.erreur.isEmpty()) qDebug().noquote() << QStringLiteral("checkAndDownloadLogo: ") + t.erreur;
  // The screen may have been closed or hidden during the download; the logo is replaced all the
  // same, without a message.
  if (t.ok() && ecran && ecran->isVisible())
    BarreMessage::montrer(ecran, QStringLiteral("Logo mis à jour"), 4000);
}
