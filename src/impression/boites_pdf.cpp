#include "impression/boites_pdf.h"

#include <QList>
#include <QRegularExpression>
#include <algorithm>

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
}  // namespace

QByteArray boitesPdfExactes(const QByteArray& pdf, QSizeF taille) {
  const qsizetype motStart = pdf.lastIndexOf("startxref");
  if (motStart < 0) return pdf;
  bool ok = false;
  const qsizetype xref = pdf.mid(motStart + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
  if (!ok || xref <= 0 || xref >= pdf.size() || !pdf.mid(xref).startsWith("xref")) return pdf;

  // One subsection "0 N" of 20-byte entries, as QPdfWriter writes it.
  qsizetype i = pdf.indexOf('\n', xref) + 1;
  const qsizetype finEntete = pdf.indexOf('\n', i);
  const QList<QByteArray> entete = pdf.mid(i, finEntete - i).trimmed().split(' ');
  if (entete.size() != 2 || entete[0] != "0") return pdf;
  const int n = entete[1].toInt(&ok);
  if (!ok || n <= 0) return pdf;
  i = finEntete + 1;
  QList<ObjetPdfBoites> objets;
  for (int k = 0; k < n; ++k, i += 20) {
    if (i + 20 > pdf.size()) return pdf;
    const QByteArray e = pdf.mid(i, 20);
    if (e[17] == 'n') objets.append({k, qsizetype(e.left(10).toLongLong())});
  }
  const qsizetype trailer = i;
  std::sort(objets.begin(), objets.end(),
            [](const ObjetPdfBoites& a, const ObjetPdfBoites& b) { return a.position < b.position; });
  if (objets.isEmpty() || objets.first().position <= 0) return pdf;

  const QByteArray boite =
      "[0 0 " + nombrePdfBoites(taille.width()) + ' ' + nombrePdfBoites(taille.height()) + ']';
  QByteArray sortie = pdf.left(objets.first().position);
  QList<qsizetype> positions(n, -1);
  for (int k = 0; k < objets.size(); ++k) {
    const qsizetype debut = objets[k].position;
    const qsizetype fin = k + 1 < objets.size() ? objets[k + 1].position : xref;
    if (fin < debut) return pdf;
    positions[objets[k].numero] = sortie.size();
    sortie += corrigerDictionnaire(pdf.mid(debut, fin - debut), boite);
  }
  const qsizetype nouvelleXref = sortie.size();
  sortie += "xref\n0 " + QByteArray::number(n) + '\n';
  for (int k = 0; k < n; ++k) {
    if (positions[k] < 0)
      sortie += pdf.mid(xref + (finEntete + 1 - xref) + qsizetype(k) * 20, 20);
    else
      sortie += QByteArray::number(positions[k]).rightJustified(10, '0') + " 00000 n \n";
  }
  const qsizetype motTrailer = pdf.indexOf("startxref", trailer);
  sortie += pdf.mid(trailer, motTrailer - trailer);
  sortie += "startxref\n" + QByteArray::number(nouvelleXref) + "\n%%EOF\n";
  return sortie;
}
