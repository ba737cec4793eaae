/*
 * Builds four lesson media in memory at registration and answers requests for them by name. One
 * shared table, filled before the routes are set, serves both media routes, which differ only in
 * the flag that withholds the length. The drawn picture and PDF leave out their text when no GUI
 * application runs. A small fixed shop page is answered beside them.
 */
#include <QBuffer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

// The lessons' media as the help server serves them: a video, a sound, a PDF and a picture, each with
// its length announced or sent in chunks without it; any other name is a 404. The picture and the PDF
// are real, so that the lesson screen shows them; the video and the sound are bytes for the fake player.
namespace {

// Text needs a GUI application: the stand-in program alone draws its media without it.
bool texteDessinableEssai() {
  // The cast yields null for a plain QCoreApplication and for no application at all, so both count
  // as unable to draw text.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The size is the whole length, header included: after a 4-byte header the filler starts at i = 4,
// with 4 * 31 + 7 = 131 (0x83). The same arguments give the same bytes; a header longer than the
// size comes back uncut.
QByteArray motifMediaEssai(const QByteArray& entete, int taille) {
  QByteArray b = entete;
  b.reserve(taille);
  for (int i = b.size(); i < taille; ++i) b.append(char((i * 31 + 7) & 0xFF));
  return b;
}

QByteArray imageMediaEssai() {
  QImage image(640, 360, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient degrade(0, 0, 640, 360);
  degrade.setColorAt(0, QColor(0x00, 0x20, 0x60));
  degrade.setColorAt(1, QColor(0x15, 0x73, 0x47));
  // A new QImage has undefined pixels; the gradient covers them all.
  p.fillRect(image.rect(), degrade);
  if (!texteDessinableEssai()) {
    p.end();
    QByteArray brut;
    QBuffer b(&brut);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return brut;
  }
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPixelSize(34);
  f.setBold(true);
  p.setFont(f);
  p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Profil > Logo du reçu"));
  p.end();
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, "PNG");
  return octets;
}

QByteArray pdfMediaEssai() {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&tampon);
  pdf.setPageSize(QPageSize(QPageSize::A5));
  // At 72 dots per inch one painter unit is one point, so the rectangles below are in points.
  pdf.setResolution(72);
  QPainter p(&pdf);
  p.fillRect(QRect(30, 30, 360, 8), QColor(0x00, 0x20, 0x60));
  if (!texteDessinableEssai()) {
    // Ending the painter completes the PDF in the buffer; until then its bytes are unfinished.
    p.end();
    return octets;
  }
  QFont f = p.font();
  f.setPointSize(18);
  p.setFont(f);
  p.drawText(QRect(30, 40, 360, 60), QStringLiteral("Lire le rapport des ventes"));
  f.setPointSize(11);
  p.setFont(f);
  p.drawText(QRect(30, 110, 360, 300), Qt::TextWordWrap,
             QStringLiteral("Ouvrez Rapports, choisissez la période, puis touchez « Ventes »."));
  p.end();
  return octets;
}

ReponseHttp mediaEssai(const QHash<QString, QPair<QByteArray, QByteArray>>& medias, const QString& nom,
                       bool sansLongueur) {
  const auto it = medias.constFind(nom);
  if (it == medias.constEnd()) return ReponseHttp::texte(QStringLiteral("Introuvable"), 404);
  ReponseHttp r;
  r.typeContenu = it->first;
  r.corps = it->second;
  r.sansLongueur = sansLongueur;
  return r;
}

}  // namespace

void enregistrerMediasGuide(ServeurEssai& serveur) {
  auto medias = std::make_shared<QHash<QString, QPair<QByteArray, QByteArray>>>();
  // The literal macro keeps the leading zero bytes, at which a plain C string would end. The
  // string is split because f is a hex digit and would otherwise join the \x18 escape.
  medias->insert(QStringLiteral("ticket.mp4"), {"video/mp4", motifMediaEssai(QByteArrayLiteral("\0\0\0\x18"
                                                                                               "ftypmp42"),
                                                                             300 * 1024)});
  medias->insert(QStringLiteral("caisse.mp3"), {"audio/mpeg", motifMediaEssai("ID3\x04", 200 * 1024)});
  medias->insert(QStringLiteral("rapports.pdf"), {"application/pdf", pdfMediaEssai()});
  medias->insert(QStringLiteral("logo.png"), {"image/png", imageMediaEssai()});
  serveur.endpoint(QStringLiteral("/medias/:nom"), [medias](const RequeteHttp& r) {
    return mediaEssai(*medias, r.captures.value(QStringLiteral("nom")), false);
  });
  serveur.endpoint(QStringLiteral("/medias/sans-longueur/:nom"), [medias](const RequeteHttp& r) {
    return mediaEssai(*medias, r.captures.value(QStringLiteral("nom")), true);
  });
  const auto boutique = [](const RequeteHttp&) {
    ReponseHttp r;
    r.typeContenu = QByteArrayLiteral("text/html; charset=utf-8");
    r.corps = QByteArrayLiteral(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Boutique du Groupe Vorsa</title></head>"
        "<body style=\"font-family:sans-serif\"><h1>Boutique du Groupe Vorsa</h1>"
        "<p>Terminaux de caisse, imprimantes, papier et consommables.</p></body></html>");
    return r;
  };
  // Both spellings are registered, so the page answers with or without the final slash.
  serveur.endpoint(QStringLiteral("/boutique"), boutique);
  serveur.endpoint(QStringLiteral("/boutique/"), boutique);
}
