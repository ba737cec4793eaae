#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

struct zip;
struct zip_source;

// A zip archive held in memory, read through libzip. Entries are unpacked on demand and refused
// beyond a size limit, so a small crafted file cannot make us allocate without bound.
class ArchiveZip {
 public:
  static constexpr qint64 kTailleMaxEntree = 200LL * 1024 * 1024;

  // Throws ErreurMeruva when the bytes are not a zip archive.
  explicit ArchiveZip(QByteArray octets);
  ~ArchiveZip();
  ArchiveZip(const ArchiveZip&) = delete;
  ArchiveZip& operator=(const ArchiveZip&) = delete;

  QStringList noms() const { return _noms; }
  // The unpacked bytes of the entry, or nothing when there is no such entry. Throws
  // ErreurFormatTableur beyond kTailleMaxEntree, ErreurMeruva when the entry is damaged.
  std::optional<QByteArray> lire(const QString& nom) const;

 private:
  QByteArray _octets;
  zip* _archive = nullptr;
  QStringList _noms;
};

// Packs the entries, in the given order, deflate-compressed, into the bytes of a zip archive.
QByteArray ecrireArchiveZip(const QList<QPair<QString, QByteArray>>& entrees);
