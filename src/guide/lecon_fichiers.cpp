/*
 * Turns a lesson's address, id and title into file names and paths. _fichierLocal chains the
 * pieces: it checks the address, prepares the folder, joins the cleaned id, a hash of the address
 * and an extension, then checks where the path ends up. Because the hash is part of the name, a
 * lesson whose address changes gets a new path and its earlier copy is no longer picked up.
 */
#include "guide/lecon_fichiers.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "core/chemins.h"
#include "core/copie_travail.h"
#include "guide/guide_contenu.h"

namespace {

// An address stored as anything but a JSON string counts as none.
QString adresseMediaLecon(const _Lecon& lecon) {
  const auto m = lecon.media();
  if (!m) return {};
  const QJsonValue v = m->value(QLatin1String("url"));
  return v.isString() ? v.toString() : QString();
}

QString extensionParDefautGuide(const QString& type) {
  if (type == QLatin1String("audio")) return QStringLiteral("mp3");
  if (type == QLatin1String("pdf")) return QStringLiteral("pdf");
  if (type == QLatin1String("image")) return QStringLiteral("jpg");
  return QStringLiteral("mp4");
}

// A name that, joined to its folder, stays in that folder.
bool resteDansDossierGuide(const QString& dossier, const QString& chemin) {
  // The final slash matters: without it a sibling such as "guide_medias2" would pass as being
  // inside "guide_medias".
  const QString d = QDir::cleanPath(QDir(dossier).absolutePath()) + QLatin1Char('/');
  return QDir::cleanPath(QFileInfo(chemin).absoluteFilePath()).startsWith(d);
}

}  // namespace

quint32 fnv1aGuide(const QString& texte) {
  quint32 h = 2166136261u;
  for (const QChar c : texte) {
    // The product wraps modulo 2^32, which the hash relies on; an empty text returns the starting
    // value.
    h ^= c.unicode();
    h *= 16777619u;
  }
  return h;
}

bool adresseWebGuide(const QString& adresse) {
  const QUrl u(adresse, QUrl::StrictMode);
  const QString schema = u.scheme().toLower();
  return u.isValid() && (schema == QLatin1String("http") || schema == QLatin1String("https")) &&
         !u.host().isEmpty();
}

QString idPourFichierGuide(const QString& id) {
  QString s = id;
  // Replaces unit by unit, so the length stays the same: "é1/2" becomes "_1_2".
  for (QChar& c : s) {
    const char16_t u = c.unicode();
    const bool permis =
        (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
    if (!permis) c = QLatin1Char('_');
  }
  return s;
}

QString extensionMediaGuide(const QString& adresse, const QString& type) {
  const QUrl u(adresse);
  // The path is split while still percent-encoded, so an encoded slash does not cut the segment.
  // "/v/a%2Fb.MP4?x=1" gives "a/b.MP4", then "mp4"; the query is not part of the path.
  const QString chemin = u.isValid() ? u.path(QUrl::FullyEncoded) : QString();
  const QString segment = QUrl::fromPercentEncoding(chemin.section(QLatin1Char('/'), -1).toUtf8());
  QString ext;
  if (const qsizetype point = segment.lastIndexOf(QLatin1Char('.')); point >= 0)
    ext = segment.mid(point + 1).toLower();
  static const QRegularExpression kPermise(QStringLiteral("^[a-z0-9]{1,4}$"));
  return kPermise.match(ext).hasMatch() ? ext : extensionParDefautGuide(type);
}

QString dossierMediasGuide() {
  const QString d = QDir(chemins::dossierDonnees()).filePath(QStringLiteral("guide_medias"));
  return QDir().mkpath(d) ? d : QString();
}

std::optional<QString> _fichierLocal(const _Lecon& lecon) {
  const QString adresse = adresseMediaLecon(lecon);
  if (adresse.isEmpty() || !adresseWebGuide(adresse)) return std::nullopt;
  const QString dossier = dossierMediasGuide();
  if (dossier.isEmpty()) return std::nullopt;
  const QString nom = idPourFichierGuide(lecon.id()) + QLatin1Char('_') +
                      QString::number(fnv1aGuide(adresse), 16) + QLatin1Char('.') +
                      extensionMediaGuide(adresse, lecon.typeMedia());
  const QString chemin = QDir(dossier).filePath(nom);
  if (!resteDansDossierGuide(dossier, chemin)) return std::nullopt;
  return chemin;
}

QString cheminPdfLectureGuide(const QString& idLecon) {
  return copieTravail::chemin(QStringLiteral("guide_") + idPourFichierGuide(idLecon) +
                              QStringLiteral(".pdf"));
}

QString nomCopieTelechargementGuide(const QString& titre, const QString& extension) {
  QString base = titre;
  static const QRegularExpression kInterdits(QStringLiteral("[\\\\/:*?\"<>|]"));
  // "A/B?" becomes "A B " and, once trimmed, "A B".
  base.replace(kInterdits, QStringLiteral(" "));
  base = base.trimmed();
  if (base.isEmpty()) base = QStringLiteral("tutoriel");
  return chemins::nomFichierSur(base + QLatin1Char('.') + extension);
}
