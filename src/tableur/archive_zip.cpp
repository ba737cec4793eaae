/*
 * Unpacks named parts from a zip held in memory and packs named parts back into zip bytes, without
 * touching the disk. The constructor opens a read-only handle over the bytes it keeps and collects
 * the entry names; lire then unpacks one entry per call through that handle, which the destructor
 * discards. ecrireArchiveZip works apart from the class: it queues the parts, lets the close write
 * them into a memory buffer, then reads that buffer back. zipTexteErreur words the library's
 * errors for both directions.
 */
#include "tableur/archive_zip.h"

#include <zip.h>

#include "core/erreur.h"
#include "tableur/erreur_tableur.h"

namespace {
// The archive library's own texts are English: the causes a user can meet are said in French.
QString zipTexteErreur(zip_error_t* e) {
  switch (zip_error_code_zip(e)) {
    case ZIP_ER_NOZIP:
      return QStringLiteral("ce n'est pas une archive zip");
    case ZIP_ER_INCONS:
      return QStringLiteral("archive incohérente, sans doute incomplète");
    case ZIP_ER_CRC:
      return QStringLiteral("somme de contrôle fausse");
    case ZIP_ER_EOF:
      return QStringLiteral("fin de fichier prématurée");
    case ZIP_ER_COMPNOTSUPP:
      return QStringLiteral("méthode de compression non prise en charge");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
      return QStringLiteral("archive chiffrée");
    case ZIP_ER_MEMORY:
      return QStringLiteral("mémoire insuffisante");
    default:
      return QString::fromUtf8(zip_error_strerror(e));
  }
}

// The text is taken before the error is released, since it may point into it. As this never
// returns, callers can use it as a guard and rely on a non-null pointer afterwards.
[[noreturn]] void zipRefuser(const QString& quoi, zip_error_t* e) {
  const QString detail = zipTexteErreur(e);
  zip_error_fini(e);
  throw ErreurMeruva(QStringLiteral("%1 (%2)").arg(quoi, detail));
}
}  // namespace

ArchiveZip::ArchiveZip(QByteArray octets) : _octets(std::move(octets)) {
  zip_error_t err;
  zip_error_init(&err);
  // The 0 leaves ownership with _octets: the library reads these bytes in place, so they must stay
  // unchanged and alive as long as _archive.
  zip_source_t* src = zip_source_buffer_create(_octets.constData(), zip_uint64_t(_octets.size()), 0, &err);
  if (!src) zipRefuser(QStringLiteral("Archive zip illisible"), &err);
  _archive = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!_archive) {
    // A successful open takes over the source; after a failed one it is still ours to free.
    zip_source_free(src);
    zipRefuser(QStringLiteral("Le fichier n'est pas une archive zip valide"), &err);
  }
  zip_error_fini(&err);
  const zip_int64_t n = zip_get_num_entries(_archive, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* nom = zip_get_name(_archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
    // A nameless entry still adds an empty string, so positions in _noms match the archive's entry
    // indexes.
    _noms << (nom ? QString::fromUtf8(nom) : QString());
  }
}

ArchiveZip::~ArchiveZip() {
  if (_archive) zip_discard(_archive);
}

std::optional<QByteArray> ArchiveZip::lire(const QString& nom) const {
  const zip_int64_t index = zip_name_locate(_archive, nom.toUtf8().constData(), ZIP_FL_ENC_GUESS);
  // An absent entry gives nothing, whereas an entry of zero length gives an empty array.
  if (index < 0) return std::nullopt;
  const QString tropGrand =
      QStringLiteral("Fichier Excel refusé : la partie « %1 » dépasse 200 Mo une fois décompressée.")
          .arg(nom);
  zip_stat_t st;
  zip_stat_init(&st);
  // A declared size over the limit is refused before anything is unpacked or reserved.
  if (zip_stat_index(_archive, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
    if (st.size > zip_uint64_t(kTailleMaxEntree)) throw ErreurFormatTableur(tropGrand);
  }
  zip_file_t* f = zip_fopen_index(_archive, zip_uint64_t(index), 0);
  if (!f)
    throw ErreurMeruva(QStringLiteral("Partie « %1 » illisible dans l'archive zip (%2)")
                           .arg(nom, zipTexteErreur(zip_get_error(_archive))));
  QByteArray contenu;
  if (st.valid & ZIP_STAT_SIZE) contenu.reserve(qsizetype(st.size));
  // Read in chunks and count: the size in the directory is only a claim.
  char morceau[65536];
  for (;;) {
    const zip_int64_t lus = zip_fread(f, morceau, sizeof morceau);
    if (lus < 0) {
      const QString detail = zipTexteErreur(zip_file_get_error(f));
      zip_fclose(f);
      throw ErreurMeruva(QStringLiteral("Partie « %1 » endommagée dans l'archive zip (%2)").arg(nom, detail));
    }
    if (lus == 0) break;
    // Checked before appending, so contenu never passes the limit: 3200 full chunks make exactly
    // 209715200 bytes and are accepted, one byte more is refused.
    if (contenu.size() + lus > kTailleMaxEntree) {
      zip_fclose(f);
      throw ErreurFormatTableur(tropGrand);
    }
    contenu.append(morceau, qsizetype(lus));
  }
  zip_fclose(f);
  return contenu;
}

QByteArray ecrireArchiveZip(const QList<QPair<QString, QByteArray>>& entrees) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* tampon = zip_source_buffer_create(nullptr, 0, 0, &err);
  if (!tampon) zipRefuser(QStringLiteral("Archive zip impossible à créer"), &err);
  zip_t* za = zip_open_from_source(tampon, ZIP_TRUNCATE, &err);
  if (!za) {
    zip_source_free(tampon);
    zipRefuser(QStringLiteral("Archive zip impossible à créer"), &err);
  }
  zip_error_fini(&err);
  // The buffer must outlive zip_close, which writes the archive into it.
  zip_source_keep(tampon);
  // The cause is read first because it belongs to za. Discarding za drops its hold on the buffer,
  // and the free drops the one kept above.
  auto echec = [&](const QString& quoi) {
    const QString detail = zipTexteErreur(zip_get_error(za));
    zip_discard(za);
    zip_source_free(tampon);
    throw ErreurMeruva(QStringLiteral("%1 (%2)").arg(quoi, detail));
  };
  for (const auto& [nom, donnees] : entrees) {
    // The bytes are not copied here but read during zip_close, so entrees must stay untouched
    // until then.
    zip_source_t* s = zip_source_buffer(za, donnees.constData(), zip_uint64_t(donnees.size()), 0);
    if (!s) echec(QStringLiteral("Archive zip impossible à créer"));
    // Once added, s belongs to the archive. A repeated name replaces the earlier entry instead of
    // failing.
    const zip_int64_t i = zip_file_add(za, nom.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (i < 0) {
      zip_source_free(s);
      echec(QStringLiteral("Archive zip impossible à créer"));
    }
    // The fastest deflate level: the sheets are repetitive markup, so it costs little in size.
    zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_DEFLATE, 1);
  }
  // A failed close leaves za open, so echec can still discard it. After a successful one za is
  // gone, and the errors below may only release tampon.
  if (zip_close(za) < 0) echec(QStringLiteral("Archive zip impossible à écrire"));

  QByteArray resultat;
  if (zip_source_open(tampon) < 0) {
    zip_source_free(tampon);
    throw ErreurMeruva(QStringLiteral("Archive zip impossible à relire"));
  }
  zip_source_seek(tampon, 0, SEEK_END);
  const zip_int64_t taille = zip_source_tell(tampon);
  zip_source_seek(tampon, 0, SEEK_SET);
  // A failed tell gives -1: the array is sized 0, nothing is read, and 0 against -1 throws below.
  resultat.resize(qsizetype(qMax<zip_int64_t>(taille, 0)));
  const zip_int64_t lus = zip_source_read(tampon, resultat.data(), zip_uint64_t(resultat.size()));
  zip_source_close(tampon);
  zip_source_free(tampon);
  // Compared after the buffer is released, so a short read throws without leaking it.
  if (lus != taille) throw ErreurMeruva(QStringLiteral("Archive zip impossible à relire"));
  return resultat;
}
