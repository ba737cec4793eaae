/*
 * Answers the request for announcements and draws the two pictures the default list points to. The
 * list is JSON text in row 1 of annonces_essai; while that row is absent, annoncesEssai sends the
 * built-in list. The text keeps its "{serveur}" marks in the base, and each answer fills them in
 * from its own request, so no stored list depends on where the server runs. enregistrerAnnonces
 * creates the table that the other code reads and writes, so it has to run first.
 */
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include "serveur_essai/endpoint_annonces.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// Replaced wherever it stands in the list's text, in a title or an action as well as in a link.
const QString kJetonServeurAnnonces = QStringLiteral("{serveur}");

// The announcements offered until a test sets its own: two served pictures and one that is missing.
QJsonArray annoncesParDefautEssai() {
  return QJsonArray{
      QJsonObject{{"entreprise", "Pharmacie du Fleuve"},
                  {"link", "{serveur}/prelk/mob/images/annonce_1.png"},
                  {"titre", "Livraison gratuite à Gombe"},
                  {"description",
                   "Commandez vos médicaments sur WhatsApp et recevez-les en moins d'une heure "
                   "dans toute la commune de la Gombe."},
                  {"objectif", "whatsapp"},
                  {"action", "https://wa.me/243810000001"}},
      QJsonObject{{"entreprise", "Banque Kivu"},
                  {"link", "{serveur}/prelk/mob/images/annonce_2.png"},
                  {"titre", "Ouvrez un compte en 10 minutes"},
                  {"description", "Un compte courant sans frais la première année."},
                  {"objectif", "Email"},
                  {"action", "mailto:contact@banquekivu.cd"}},
      QJsonObject{{"entreprise", "Imprimerie Lumumba"},
                  {"link", "{serveur}/prelk/mob/images/absente.png"},
                  {"titre", "Cartes de visite dès 10 $"},
                  {"objectif", "appel"},
                  {"action", "tel:+243990000002"}},
  };
}

// A small banner picture in the colours of its number.
QByteArray imageAnnonceEssai(int numero) {
  QImage image(640, 320, QImage::Format_RGB32);
  image.fill(numero == 1 ? QColor(0x0B, 0x6E, 0x4F) : QColor(0x1E, 0x3A, 0x8A));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(255, 255, 255, 60));
  p.setPen(Qt::NoPen);
  // Both discs run past the picture and are cut at its edges: this one, centred at y 80 with
  // radius 150, would start 70 pixels above the top.
  p.drawEllipse(QPointF(520, 80), 150, 150);
  p.drawEllipse(QPointF(80, 300), 110, 110);
  // Shapes only: the stand-in may run without fonts.
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawRoundedRect(QRectF(170, 130, 300, 60), 30, 30);
  // The painter lets go of the image before it is encoded; otherwise it would stay active on it
  // until the function returns.
  p.end();
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, "PNG");
  return octets;
}

ReponseHttp annoncesEssai(ServeurEssai& s, const RequeteHttp& r) {
  const QByteArray liste = s.avecBase([](ConnexionSqlite& b) {
    const Rows l = b.rawQuery(QStringLiteral("SELECT liste FROM annonces_essai WHERE id = 1"));
    // Only a missing row brings the default back. A test that sets an empty array stores "[]", and
    // that is what the client gets.
    return l.isEmpty() ? QJsonDocument(annoncesParDefautEssai()).toJson(QJsonDocument::Compact)
                       : l.first().value(QStringLiteral("liste")).toByteArray();
  });
  // The pictures are served here: their addresses name this server as the client reached it.
  const QString hote = QString::fromUtf8(r.entete("Host"));
  ReponseHttp rep;
  rep.typeContenu = QByteArrayLiteral("application/json; charset=utf-8");
  rep.corps =
      QString::fromUtf8(liste).replace(kJetonServeurAnnonces, QStringLiteral("http://") + hote).toUtf8();
  return rep;
}
}  // namespace

void enregistrerAnnonces(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS annonces_essai (id INTEGER PRIMARY KEY, liste TEXT)"));
  });
  // The handler keeps this pointer, so the server must still exist whenever a request comes in.
  ServeurEssai* s = &serveur;
  serveur.endpoint(QStringLiteral("/prelk/mob/publicite.php"),
                   [s](const RequeteHttp& r) { return annoncesEssai(*s, r); });
  for (int numero : {1, 2}) {
    serveur.endpoint(QStringLiteral("/prelk/mob/images/annonce_%1.png").arg(numero),
                     [numero](const RequeteHttp&) {
                       ReponseHttp rep;
                       rep.typeContenu = QByteArrayLiteral("image/png");
                       rep.corps = imageAnnonceEssai(numero);
                       return rep;
                     });
  }
}

void definirAnnoncesEssai(ServeurEssai& serveur, const QJsonArray& annonces) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    // The fixed id keeps the table to one row: a second call replaces the whole list and adds
    // nothing to the first.
    b.rawUpdate(QStringLiteral("INSERT OR REPLACE INTO annonces_essai (id, liste) VALUES (1, ?)"),
                {QString::fromUtf8(QJsonDocument(annonces).toJson(QJsonDocument::Compact))});
  });
}
