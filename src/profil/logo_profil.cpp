/*
 * Keeps the firm's logo as a file in the `img` folder of the documents and mirrors it on the
 * server. The local functions and the two server calls are independent of each other: sending does
 * not store the file locally, and removing it online leaves the local copy, so the caller combines
 * the steps. Ordinary failures come back as an empty optional, false or a Retrait value.
 */
#include "profil/logo_profil.h"

#include <QDir>
#include <QFile>
#include <QPixmapCache>

#include "core/chemins.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"

namespace {
// The order is the priority in resoudreLocal(): with both logo.png and logo.jpg present, the PNG
// is used.
const QStringList& nomsLogo() {
  static const QStringList n{QStringLiteral("logo.png"), QStringLiteral("logo.jpg"),
                             QStringLiteral("logo.jpeg")};
  return n;
}

// Empty when the folder does not exist, which callers treat as having no logo.
QString dossierLogoExistant() {
  const QString docs = chemins::dossierDocuments();
  if (docs.isEmpty()) return {};
  const QString img = QDir(docs).filePath(QStringLiteral("img"));
  return QDir(img).exists() ? img : QString();
}
}  // namespace

const QString LogoProfil::kChemin = QStringLiteral("/meruva/mob/upload_logo.php");

std::optional<QString> LogoProfil::resoudreLocal() {
  const QString img = dossierLogoExistant();
  if (img.isEmpty()) return std::nullopt;
  for (const QString& nom : nomsLogo()) {
    const QString f = QDir(img).filePath(nom);
    if (QFile::exists(f)) return f;
  }
  return std::nullopt;
}

// Returns the path of the new copy, or nothing when the folder or the source is missing or the
// copy fails.
std::optional<QString> LogoProfil::enregistrerLocal(const QString& fichier) {
  const QString img = chemins::dossierDocuments(QStringLiteral("img"));
  if (img.isEmpty() || !QFile::exists(fichier)) return std::nullopt;
  // Old logos go first because QFile::copy() refuses to overwrite an existing file. The match is
  // wider than nomsLogo(): "LOGO.old.png" is removed too.
  for (const QString& nom : QDir(img).entryList(QDir::Files)) {
    const QString bas = nom.toLower();
    if (bas.startsWith(QStringLiteral("logo.")) &&
        (bas.endsWith(QStringLiteral(".png")) || bas.endsWith(QStringLiteral(".jpg")) ||
         bas.endsWith(QStringLiteral(".jpeg"))))
      QFile::remove(QDir(img).filePath(nom));
  }
  const QString cible = QDir(img).filePath(QStringLiteral("logo.png"));
  if (!QFile::copy(fichier, cible)) return std::nullopt;
  return cible;
}

// The path is taken by value because the coroutine may outlive the caller's string. Without an
// `idm` or a readable file, nothing is sent.
QCoro::Task<bool> LogoProfil::envoyer(QString fichier) {
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  if (idm.isEmpty()) co_return false;
  QFile f(fichier);
  if (!f.open(QIODevice::ReadOnly)) co_return false;
  const QByteArray base64 = f.readAll().toBase64();
  // The image goes as bytes already encoded: no text copy of a large field.
  QByteArray corps = serveur::encoderFormulaire({{QStringLiteral("idm"), idm}});
  corps += "&image_base64=";
  serveur::encoderOctets(base64, corps);
  corps += "&ext=png";
  ReponseServeur r = co_await ServeurClient::instance().postFormulaireEncode(kChemin, corps, kDelaiEnvoiMs);
  if (r.statutHttp != 200 || !r.lireJson() || !serveur::status(r.json)) co_return false;
  const QString url = serveur::texte(r.json.value(QStringLiteral("url")));
  // An answer without an address still counts as success and leaves the stored one as it was.
  if (!url.isEmpty()) PreferencesStore::instance().setString(QStringLiteral("logo"), url);
  co_return true;
}

// Tells three outcomes apart. No reply or a reply that is not JSON stays Injoignable, the default;
// status 200 with a positive answer is Retire; any other JSON, even under an error status, is
// Refuse with the server's message.
QCoro::Task<LogoProfil::ResultatRetrait> LogoProfil::retirerEnLigne() {
  const ChampsFormulaire champs{
      {QStringLiteral("idm"), PreferencesStore::instance().texte(QStringLiteral("idm"))},
      {QStringLiteral("supprimer"), QStringLiteral("1")}};
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(kChemin, champs, kDelaiRetraitMs);
  ResultatRetrait res;
  // An HTTP error page is an answer that is not JSON: nothing usable, as for no network.
  if (r.statutHttp == 0 || !r.lireJson()) co_return res;
  if (r.statutHttp == 200 && serveur::status(r.json)) {
    res.issue = Retrait::Retire;
    co_return res;
  }
  res.issue = Retrait::Refuse;
  res.message = serveur::message(r.json);
  co_return res;
}

// Removes only the three names of nomsLogo(), ignoring case, so "Logo.PNG" goes and "logo.old.png"
// stays.
void LogoProfil::effacerLocal() {
  const QString img = dossierLogoExistant();
  if (img.isEmpty()) return;
  for (const QString& nom : QDir(img).entryList(QDir::Files))
    if (nomsLogo().contains(nom.toLower())) QFile::remove(QDir(img).filePath(nom));
}

void LogoProfil::viderCacheImages() { QPixmapCache::clear(); }
