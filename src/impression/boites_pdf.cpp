#include "impression/boites_pdf.h"

#include <QList>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <optional>

namespace {
struct ObjetPdfBoites {
  int numero;
  qsizetype position;
};

QByteArray nombrePdfBoites(double v) {
  QByteArray t = QByteArray::number(v, 'f', 6);
  while (t.endsWith('0')) t.chop(1);
  if (t.endsWith('.')) t.chop(1);
  return t;
}

// The part of an object before its stream: only there can a page box stand.
QByteArray corrigerDictionnaire(const QByteArray& objet, const QByteArray& boite) {
  static const QRegularExpression re(
      QStringLiteral(R"(/(MediaBox|CropBox|TrimBox|BleedBox|ArtBox)\s*\[\s*0\s+0\s+[0-9.]+\s+[0-9.]+\s*\])"));
  const qsizetype flux = objet.indexOf("stream");
  const qsizetype fin = flux < 0 ? objet.size() : flux;
  QString tete = QString::fromLatin1(objet.left(fin));
  tete.replace(re, QStringLiteral("/\\1 ") + QString::fromLatin1(boite));
  return tete.toLatin1() + objet.mid(fin);
}

// A document read by ranges; the objects are read in order, and what lies before the end of one is let go
// once it is copied.
struct SourceBoites {
  qsizetype taille = 0;
  std::function<QByteArray(qsizetype debut, qsizetype longueur)> lire;
  std::function<void(qsizetype fin)> lacherAvant;
};

// The document with exact boxes, or none when it cannot be read; nothing is let go before it is known
// to be readable.
std::optional<QByteArray> corrigerBoites(const SourceBoites& s, QSizeF taille) {
  const qsizetype debutQueue = std::max<qsizetype>(0, s.taille - 1024);
  const QByteArray queue = s.lire(debutQueue, s.taille - debutQueue);
  const qsizetype motStart = queue.lastIndexOf("startxref");
  if (motStart < 0) return std::nullopt;
  bool ok = false;
  const qsizetype xref = queue.mid(motStart + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
  if (!ok || xref <= 0 || xref >= s.taille) return std::nullopt;
  // The cross-reference table and the trailer, positions counted from the table's start.
  const QByteArray table = s.lire(xref, s.taille - xref);
  if (!table.startsWith("xref")) return std::nullopt;

  // One subsection "0 N" of 20-byte entries, as QPdfWriter writes it.
  qsizetype i = table.indexOf('\n') + 1;
  const qsizetype finEntete = table.indexOf('\n', i);
  const QList<QByteArray> entete = table.mid(i, finEntete - i).trimmed().split(' ');
  if (entete.size() != 2 || entete[0] != "0") return std::nullopt;
  const int n = entete[1].toInt(&ok);
  if (!ok || n <= 0) return std::nullopt;
  i = finEntete + 1;
  QList<ObjetPdfBoites> objets;
  for (int k = 0; k < n; ++k, i += 20) {
    if (i + 20 > table.size()) return std::nullopt;
    const QByteArray e = table.mid(i, 20);
    if (e[17] == 'n') objets.append({k, qsizetype(e.left(10).toLongLong())});
  }
  const qsizetype trailer = i;
  std::sort(objets.begin(), objets.end(),
            [](const ObjetPdfBoites& a, const ObjetPdfBoites& b) { return a.position < b.position; });
  if (objets.isEmpty() || objets.first().position <= 0 || objets.last().position > xref) return std::nullopt;

  const QByteArray boite =
      "[0 0 " + nombrePdfBoites(taille.width()) + ' ' + nombrePdfBoites(taille.height()) + ']';
  QByteArray sortie = s.lire(0, objets.first().position);
  QList<qsizetype> positions(n, -1);
  for (int k = 0; k < objets.size(); ++k) {
    const qsizetype debut = objets[k].position;
    const qsizetype fin = k + 1 < objets.size() ? objets[k + 1].position : xref;
    positions[objets[k].numero] = sortie.size();
    sortie += corrigerDictionnaire(s.lire(debut, fin - debut), boite);
    s.lacherAvant(fin);
  }
  const qsizetype nouvelleXref = sortie.size();
  sortie += "xref\n0 " + QByteArray::number(n) + '\n';
  for (int k = 0; k < n; ++k) {
    if (positions[k] < 0)
      sortie += table.mid(finEntete + 1 + qsizetype(k) * 20, 20);
    else
      sortie += QByteArray::number(positions[k]).rightJustified(10, '0') + " 00000 n \n";
  }
  const qsizetype motTrailer = table.indexOf("startxref", trailer);
  sortie += table.mid(trailer, motTrailer - trailer);
  sortie += "startxref\n" + QByteArray::number(nouvelleXref) + "\n%%EOF\n";
  return sortie;
}
}  // namespace

QByteArray boitesPdfExactes(const QByteArray& pdf, QSizeF taille) {
  const SourceBoites s{pdf.size(), [&pdf](qsizetype debut, qsizetype n) { return pdf.mid(debut, n); },
                       [](qsizetype) {}};
  return corrigerBoites(s, taille).value_or(pdf);
}

QByteArray boitesPdfExactes(QList<QByteArray> blocs, QSizeF taille) {
  QList<qsizetype> debuts;  // each block's first byte in the document
  qsizetype total = 0;
  for (const QByteArray& b : std::as_const(blocs)) {
    debuts.append(total);
    total += b.size();
  }
  const auto bloc = [&debuts](qsizetype position) {
    return qsizetype(std::upper_bound(debuts.begin(), debuts.end(), position) - debuts.begin()) - 1;
  };
  qsizetype lache = 0;  // blocks before this one are let go
  SourceBoites s;
  s.taille = total;
  s.lire = [&](qsizetype debut, qsizetype n) {
    QByteArray r;
    r.reserve(n);
    for (qsizetype j = bloc(debut); n > 0 && j < blocs.size(); ++j) {
      const qsizetype depuis = debut - debuts[j];
      const qsizetype pris = std::min(n, blocs[j].size() - depuis);
      r.append(blocs[j].constData() + depuis, pris);
      debut += pris;
      n -= pris;
    }
    return r;
  };
  s.lacherAvant = [&](qsizetype fin) {
    for (; lache < blocs.size() && debuts[lache] + blocs[lache].size() <= fin; ++lache)
      blocs[lache] = QByteArray();
  };
  if (std::optional<QByteArray> r = corrigerBoites(s, taille)) return *std::move(r);
  QByteArray tel;
  tel.reserve(total);
  for (const QByteArray& b : std::as_const(blocs)) tel += b;
  return tel;
}
