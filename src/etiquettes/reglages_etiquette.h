#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

class PreferencesStore;

// One text line printed under the barcode. Its settings are kept under "etq_<cle>_<suffixe>";
// its text serves one label only.
struct TexteEtiquette {
  QString cle;
  QString libelle;
  QString texte;
  int lignes = 1;
  bool visible = true;
  double taille = 10;
  quint32 couleur = 0xFF000000;
  bool gras = false;

  // code, nom, prix, entreprise, with the stored settings applied. The label tool ("brx_") keeps its
  // own keys and its own wording.
  static QList<TexteEtiquette> tous(const PreferencesStore& p, const QString& barcode,
                                    const QString& entreprise, const QString& nom, const QString& prix,
                                    const QString& prefixe = {});
  static void enregistrer(PreferencesStore& p, const QList<TexteEtiquette>& lignes, double partCode,
                          double marge, const QString& prefixe = {});
  // The lines printed: visible, with some text.
  static QList<TexteEtiquette> imprimees(const QList<TexteEtiquette>& lignes);
};

// What a label is made of, lengths in millimetres.
struct MiseEnPageEtiquette {
  bool centrer = false;
  QList<TexteEtiquette> lignes;
  QString barcode;
  int copies = 1;
  double partCode = 0.55;
  double hauteur = 50;
  double utile = 70;
  double marge = 0.5;
  double margeHaut = 0.5;
  double largeur = 70;
  bool qr = false;  // a square QR code in place of the Code 128
};

struct FormatEtiquette {
  const char* label;
  int w;
  int h;
};

// The working values of the settings panel; lengths in millimetres.
struct ReglagesEtiquette {
  static const QList<FormatEtiquette>& formats();
  static const QList<quint32>& couleurs();
  static const QList<double>& marges();

  int format = 0;  // position in formats(), -1 = "Personnalisé"
  QString largeur = QStringLiteral("70");
  QString hauteur = QStringLiteral("50");
  double marge = 0.5;
  double margeHaut = 0.5;
  bool centrer = false;
  QString utile;
  double partCode = 0.55;
  QList<TexteEtiquette> lignes;
  QString copies = QStringLiteral("1");
  // Keys read first and written ("brx_" for the label tool); the catalogue's keys stay the fallback.
  QString prefixe;
  bool qr = false;

  // The saved settings, and the size named by the label printer ("E-50x30mm") when it names one.
  static ReglagesEtiquette lire(const PreferencesStore& p,
                                const std::optional<std::pair<double, double>>& taille,
                                const QString& prefixe = {});
  void choisirFormat(int position);

  double curW() const;
  double curH() const;
  // The printable width: the field when above 0, held within [8, W]; else W.
  double curUtile() const;
  // The copies field read as a whole number, 1 when unreadable, within [1, 200].
  int nombreCopies() const;
  // Every setting but the size and the copies.
  void enregistrer(PreferencesStore& p) const;
  // The label as these settings lay it out.
  MiseEnPageEtiquette miseEnPage(const QString& barcode) const;
};

namespace etiquette {
// "12 500 FC", "1 234.5 USD"; empty when the price is not above 0.
QString prixAffiche(const QString& pv, const QString& devise, const QString& deviseFirme);
// Bounds given in either order, so that a typed value never makes an empty range.
double borner(double v, double a, double b);
// "etiquette_<barcode>", safe as a file name: the start of the label's working copy.
QString prefixeFichier(const QString& barcode);
}  // namespace etiquette
