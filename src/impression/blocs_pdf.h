#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "impression/document_pdf.h"

class QTextLayout;

enum class AlignementPdf { gauche, centre, droite };

struct StylePdf {
  double taille = 10;
  bool gras = false;
  bool italique = false;
  QColor couleur = Qt::black;
  AlignementPdf alignement = AlignementPdf::gauche;
};

// Text wrapped at the column width, one slice per line so that a paragraph breaks across pages.
class TextePdf : public BlocPdf {
 public:
  explicit TextePdf(QString texte, StylePdf style = {});
  DecoupePdf decouper(double largeur) const override;

 private:
  QString _texte;
  StylePdf _style;
};

class EspacePdf : public BlocPdf {
 public:
  explicit EspacePdf(double hauteur) : _hauteur(hauteur) {}
  DecoupePdf decouper(double largeur) const override;

 private:
  double _hauteur;
};

// A horizontal rule across the column, with room above and below.
class FiletPdf : public BlocPdf {
 public:
  explicit FiletPdf(double epaisseur = 0.6, QColor couleur = Qt::black, bool pointille = false,
                    double marge = 3);
  DecoupePdf decouper(double largeur) const override;

 private:
  double _epaisseur;
  QColor _couleur;
  bool _pointille;
  double _marge;
};

// An image `largeur` points wide (at most the column), proportions kept.
class ImagePdf : public BlocPdf {
 public:
  ImagePdf(QImage image, double largeur, AlignementPdf alignement = AlignementPdf::centre,
           double opacite = 1);
  // From encoded bytes (PNG, JPEG); unreadable bytes give an empty block.
  static std::unique_ptr<ImagePdf> depuisOctets(const QByteArray& octets, double largeur,
                                                AlignementPdf alignement = AlignementPdf::centre,
                                                double opacite = 1);
  DecoupePdf decouper(double largeur) const override;

 private:
  QImage _image;
  double _largeur;
  AlignementPdf _alignement;
  double _opacite;
};

// Columns side by side: fixed widths first, the rest shared by weight.
class LignePdf : public BlocPdf {
 public:
  explicit LignePdf(double ecart = 4) : _ecart(ecart) {}
  LignePdf& colonne(std::unique_ptr<BlocPdf> bloc, double poids = 1);
  LignePdf& colonneFixe(std::unique_ptr<BlocPdf> bloc, double largeur);
  // A receipt row: label at the left, value at the right on one line when it fits in 65 % of the width.
  static std::unique_ptr<BlocPdf> libelleValeur(const QString& libelle, const QString& valeur,
                                                StylePdf style = {});
  DecoupePdf decouper(double largeur) const override;

 private:
  struct Colonne {
    std::unique_ptr<BlocPdf> bloc;
    double fixe;
    double poids;
  };
  std::vector<Colonne> _colonnes;
  double _ecart;
};

struct ColonnePdf {
  QString titre;
  double largeurFixe = 0;  // > 0: fixed width in points, else a share of the rest by `poids`
  double poids = 1;
  AlignementPdf alignement = AlignementPdf::gauche;
};

// A table whose header is repeated on every page it runs onto.
class TableauPdf : public BlocPdf {
 public:
  explicit TableauPdf(std::vector<ColonnePdf> colonnes);
  TableauPdf& ajouterLigne(QStringList cellules);
  DecoupePdf decouper(double largeur) const override;

  StylePdf styleEntete{9, true};
  StylePdf styleCorps{9};
  QColor fondEntete{0xE3, 0xE8, 0xF2};
  QColor couleurBordure{0x9E, 0x9E, 0x9E};
  double epaisseurBordure = 0.5;
  bool bordures = true;
  bool zebre = false;
  bool afficherEntete = true;
  double remplissage = 3;

 private:
  TranchePdf trancheLigne(const QStringList& cellules, const std::vector<double>& largeurs,
                          const StylePdf& style, bool entete, int rang) const;
  std::vector<ColonnePdf> _colonnes;
  std::vector<QStringList> _lignes;
};

// Widths of columns: fixed ones as given, the rest of `total` shared by weight.
std::vector<double> largeursColonnesPdf(const std::vector<std::pair<double, double>>& fixeEtPoids,
                                        double total, double ecart);

// A text laid out once at a width, drawn later at any place.
// Default-built: an empty text, no height, nothing drawn.
struct TexteMesurePdf {
  std::shared_ptr<QTextLayout> layout;
  double hauteur = 0;
  QColor couleur;
  void dessiner(QPainter& p, double x, double y) const;
};
TexteMesurePdf mesurerTextePdf(const QString& texte, const StylePdf& style, double largeur);

// Draws an image fitted whole into a box, proportions kept, centred.
void dessinerImageAjusteePdf(QPainter& p, const QRectF& boite, const QImage& image, double opacite);
