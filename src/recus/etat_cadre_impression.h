#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

#include "impression/blocs_pdf.h"
#include "impression/format_pdf.h"

class DocumentPdf;
class QVariant;

// What the sector tickets print besides their own data: the firm's texts and logo, the
// operator, the receipt mention and the application's credit lines. No widgets.
struct EtatCadreImpression {
  QString entreprise = QStringLiteral("Mon Entreprise");
  QString adresse = QStringLiteral("Adresse non définie");
  QString telephone = QStringLiteral("Non disponible");
  QString mention;    // mention_facture
  QString meruva;     // "oui": the application's credit lines on the roll
  QString operateur;  // the signed-in user's name
  QByteArray logo;
};

// The pages and pieces the sector tickets share.
namespace cadreImpression {
inline constexpr double kHauteurRouleauMm = 80;
inline constexpr double kLargeurDefautMm = 58;
inline constexpr double kMargeRouleau = 2;

// The logo, then the six preferences with their defaults.
EtatCadreImpression lireEtat();
// The first "logo.png", "logo.jpg" or "logo.jpeg" (any case) of the documents' "img" folder;
// empty when there is none or it cannot be read (logged).
QByteArray chargerLogoEntreprise();
// A mention stored as the text "null" is no mention.
bool mentionVisible(const QString& mention);

// A stored amount (a number, or a text with its comma or point; 0 when it holds none) in its
// shortest writing with at least one decimal: 5000.0, 1500.5.
QString montantSimple(const QVariant& v);

// Pages of the roll's printable width (58 mm when none is known), 80 mm high, 2 pt margins.
FormatPdf formatRouleau();
// A4 with 2 cm margins.
FormatPdf formatA4();

// A nominal size through the firm's receipt font scale.
StylePdf style(double nominal, bool gras = false, AlignementPdf alignement = AlignementPdf::gauche,
               QColor couleur = Qt::black, bool italique = false);
// The amount then the currency on one baseline, each in its own nominal size, centred together.
std::unique_ptr<BlocPdf> montantDevise(QString montant, QString devise, double tailleMontant,
                                       double tailleDevise, double ecart, QColor couleur);
// Texts one under the other in one column.
std::unique_ptr<BlocPdf> pile(const QList<std::pair<QString, StylePdf>>& textes);
// The head of a roll: the logo (40, centred), the firm's name (bold 13), its address and telephone (8),
// then the title (bold 10) between two rules `ecartFilets` apart from it.
struct EnteteRouleau {
  QByteArray logo;
  QString entreprise, adresse, telephone, titre;
  bool sansVides = false;  // an address or telephone not set takes no line
  double ecartFilets = 2;
};
void enteteRouleau(DocumentPdf& doc, const EnteteRouleau& e);
// The firm's column at the head of an A4 receipt: the logo (60), the name (bold 20 in `couleur`),
// the address and telephone (11); with `sansVides` an address or telephone not set takes no line.
std::unique_ptr<BlocPdf> firmeA4(const QByteArray& logo, const QString& entreprise, const QString& adresse,
                                 const QString& telephone, QColor couleur = Qt::black,
                                 bool sansVides = false);
// Roll rows: label at the left (8), value at the right (bold 8), 1 pt above and below; the labels
// take the width of the longest.
void rangeesRouleau(DocumentPdf& doc, const QList<std::pair<QString, QString>>& rangees);
// The end of the roll: when `meruva` is "oui", a rule and the application's credit lines.
void creditsRouleau(DocumentPdf& doc, const EtatCadreImpression& etat);
// The end of a member's receipt: a rule, then, when `meruva` is "oui", the application's credit lines
// centred in `taille`.
void piedRecu(DocumentPdf& doc, const QString& meruva, double taille);
}  // namespace cadreImpression
