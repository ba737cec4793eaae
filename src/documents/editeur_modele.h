#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

// The document editor's model: pages kept as encoded pictures and the elements laid over them, in
// page units (fractions of the page's width, or of its height for vertical sizes and font sizes).
// Everything here is free of widgets and safe on a worker thread, on a copy of the document.
namespace calliva {

struct DocPage {
  QByteArray image;  // JPEG, or the picked file's own bytes, or PNG when re-encoding failed
  double ratio = 1;  // width / height
};

struct Elem {
  QString type;  // "text", "cover" or "sign"
  int page = 0;
  double x = 0;
  double y = 0;
  double largeur = 0;
  double hauteur = 0.06;
  QString texte = QStringLiteral("Mention");
  double taille = 0.03;
  quint32 couleur = 0xFF000000;
  std::optional<QString> police;
  bool gras = false;
  bool italique = false;
  QByteArray image;
  QByteArray brut;  // the imported signature file as read; null for drawn signatures and zones
  bool sansFond = false;
  double seuil = 200.0;
  double contraste = 1.0;
};

struct Document {
  QList<DocPage> pages;
  QList<Elem> elems;
  int pageCourante = 0;
  std::optional<int> selection;
};

// Import.
inline constexpr double kCotePixels = 2200;
double echelleRendu(double largeurPts, double hauteurPts);
// Every page rendered on white and re-encoded as JPEG 90; pages that render to nothing are left out.
// Throws when the bytes are no readable PDF.
QList<DocPage> rasteriserPdf(const QByteArray& pdf);
// The picked picture as one page, or none when it cannot be decoded.
std::optional<DocPage> pageImage(const QByteArray& octets);

// New elements, at the places every creation uses.
Elem nouvelleMention(int page);
Elem nouveauMasque(int page);
Elem nouvelleSignature(int page, QByteArray image);
Elem nouvelleZone(int page, double largeurZone, QByteArray image);

// Direct manipulation.
void deplacer(Elem& e, double dx, double dy);
void redimensionner(Elem& e, double dx, double dy);
inline constexpr double kZoomMin = 1;
inline constexpr double kZoomMax = 6;
double zoomSuivant(double actuel, double facteur);
inline constexpr int kLargeurDeuxPanneaux = 900;
inline bool deuxPanneaux(int largeur) { return largeur >= kLargeurDeuxPanneaux; }

// Mentions: points are counted against an A4 page's 842 points, whatever the real page.
inline constexpr double kHauteurA4Pts = 842;
int pointsAffiches(double taille);
double tailleReduite(double taille);
double tailleAgrandie(double taille);
// What the size dialog makes of the typed text: none leaves the size as it was.
std::optional<double> tailleSaisie(const QString& texte);

// Pages.
void changerPage(Document& d, int delta);
bool deplacerPage(Document& d, int delta);
// False (and nothing changed) when fewer than two pages remain.
bool supprimerPage(Document& d);
// The picture turned a quarter clockwise (JPEG 90), or none when it cannot be decoded.
std::optional<DocPage> pivoterImage(const DocPage& page);
// Elements of the page follow the quarter turn of their top-left corner; masks swap their sides.
void pivoterElements(QList<Elem>& elems, int page);

// Signatures and zones.
// PNG of the picture whose pixels brighter than `seuil` became transparent, after a contrast around
// mid-grey; none when the bytes are no picture.
std::optional<QByteArray> traiterSignature(const QByteArray& octets, double seuil, double contraste);
// The zone between two drag points on a picture shown W x H, in page units.
std::optional<QRectF> rectangleZone(std::optional<QPointF> debut, std::optional<QPointF> fin, double W,
                                    double H);
// The part of the page picture under the zone as PNG; none when the picture cannot be decoded.
// Throws when it cannot be cut or encoded.
std::optional<QByteArray> couperZone(const QByteArray& page, const QRectF& zone);

// PDF. The font loader gives the family a font file registers, or empty when it cannot be loaded.
using ChargeurPolice = std::function<QString(const QString& fichier)>;
inline constexpr double kLargeurPdf = 595.28;
QByteArray construirePdf(const Document& d, const QString& policeDefaut, const ChargeurPolice& charger);

}  // namespace calliva
