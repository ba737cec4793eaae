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

QString extensionLogo(const QString& adresse) {
  const QString a = adresse.toLower();
  if (a.endsWith(QStringLiteral(".jpg"))) return QStringLiteral(".jpg");
  if (a.endsWith(QStringLiteral(".jpeg"))) return QStringLiteral(".jpeg");
  return QStringLiteral(".png");
}

QCoro::Task<> checkAndDownloadLogo(QPointer<QWidget> ecran) {
  try {
    const QString dossier = chemins::dossierDocuments(QStringLiteral("img"));
    if (dossier.isEmpty()) throw ErreurMeruva(QStringLiteral("dossier img impossible à créer"));
    const QString adresse =
        PreferencesStore::instance().getString(QStringLiteral("logo")).value_or(QString());
    if (adresse.isEmpty()) co_return;

    QTemporaryDir temp;
    const QString recu = temp.filePath(QStringLiteral("logo"));
    const ReponseServeur r = co_await ServeurClient::instance().telecharger(adresse, recu, {}, {}, 0);
    if (!r.ok() || r.statutHttp != 200) co_return;
    QFile f(recu);
    if (!f.open(QIODevice::ReadOnly)) throw ErreurMeruva(f.errorString());
    const QByteArray octets = f.readAll();
    // An error page answered with 200 must not become the logo of every document.
    if (QImage::fromData(octets).isNull()) {
      qDebug().noquote() << "checkAndDownloadLogo: réponse qui n'est pas une image";
      co_return;
    }

    const QString nom = QStringLiteral("logo") + extensionLogo(adresse);
    QSaveFile sortie(QDir(dossier).filePath(nom));
    if (!sortie.open(QIODevice::WriteOnly) || sortie.write(octets) != octets.size() || !sortie.commit())
      throw ErreurMeruva(sortie.errorString());
    // Only once the new logo is in place do the others go.
    for (const QString& autre : QDir(dossier).entryList(QDir::Files)) {
      const QString bas = autre.toLower();
      if (autre == nom || !bas.startsWith(QStringLiteral("logo."))) continue;
      if (bas.endsWith(QStringLiteral(".png")) || bas.endsWith(QStringLiteral(".jpg")) ||
          bas.endsWith(QStringLiteral(".jpeg")))
        QFile::remove(QDir(dossier).filePath(autre));
    }
    if (ecran && ecran->isVisible()) BarreMessage::montrer(ecran, QStringLiteral("Logo mis à jour"), 4000);
  } catch (const std::exception& e) {
    const auto* m = dynamic_cast<const ErreurMeruva*>(&e);
    qDebug().noquote() << QStringLiteral("checkAndDownloadLogo: ") +
                              (m ? m->message() : QString::fromUtf8(e.what()));
  }
}
