/*
 * Builds the car park's two paper documents, the entry ticket and the payment receipt, as PDF
 * bytes, and can write such bytes to disk. Both builders take the same path: they read the header
 * from the preferences, append blocks from top to bottom to a local DocumentPdf, then call
 * produire(). The order of the calls is therefore the order on the paper. No state is kept between
 * calls, and building a document does not save it, since _save() is a separate step for the
 * caller. Failures to write surface there as ErreurMeruva.
 */
#include "secteurs/parking/parking_pdf.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>

#include "core/chemins.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "impression/blocs_pdf.h"
#include "impression/codes_barres_pdf.h"
#include "impression/document_pdf.h"
#include "impression/polices_pdf.h"
#include "secteurs/parking/parking_service.h"

namespace parkingPdf {
namespace {

// Serves both as the height the slice reserves and as the side of the drawn square, so the two
// cannot drift apart.
constexpr double kLargeurQr = 110;

// Header values shared by both documents, though not printed alike: the ticket shows the
// telephone, the receipt the address. An empty branch, telephone or address drops its line.
struct Entete {
  QString entreprise;
  QString adresse;
  QString telephone;
  QString succursale;
};

Entete entete() {
  const PreferencesStore& p = PreferencesStore::instance();
  // Only the firm's name has a fallback here, because both documents print it without testing for
  // empty.
  return {p.texte(QStringLiteral("entreprise"), QStringLiteral("PARKING")),
          p.texte(QStringLiteral("adresse")), p.texte(QStringLiteral("telephone")),
          preference::nomSuccursale()};
}

StylePdf style(double taille, bool gras = false, AlignementPdf a = AlignementPdf::gauche) {
  StylePdf s{taille, gras};
  s.alignement = a;
  return s;
}

// Centred by default, whereas style() defaults to the left; a line meant for the left must say so,
// as the cashier's does.
void texte(DocumentPdf& doc, const QString& texte, double taille, bool gras = false,
           AlignementPdf a = AlignementPdf::centre) {
  doc.ajouter<TextePdf>(texte, parkingPdf::style(taille, gras, a));
}

// Label and one space in 8 points at the left, the value in bold 8 points over the rest, at the right.
void cleValeur(DocumentPdf& doc, const QString& libelle, const QString& valeur) {
  const QString gauche = libelle + QLatin1Char(' ');
  // The label column is as wide as the label measured in 8 points plus one spare point, and the
  // value column takes what is left. Changing the size in style(8) below without changing it here
  // would make the width wrong.
  const double largeur =
      QFontMetricsF(polices_pdf::police(8), appareilMesurePdf()).horizontalAdvance(gauche) + 1;
  auto ligne = std::make_unique<LignePdf>(0);
  ligne->colonneFixe(std::make_unique<TextePdf>(gauche, parkingPdf::style(8)), largeur);
  ligne->colonne(std::make_unique<TextePdf>(valeur, parkingPdf::style(8, true, AlignementPdf::droite)));
  // The space goes above and below, so two rows in sequence stand 3 points apart.
  doc.ajouter<EspacePdf>(1.5);
  doc.ajouterBloc(std::move(ligne));
  doc.ajouter<EspacePdf>(1.5);
}

// The ticket code as a QR at level L, 110 points square, centred.
class Qr : public BlocPdf {
 public:
  explicit Qr(const QString& code) : _dessin(encoderCode(SymboleCode::qr, code, CorrectionQr::L)) {}
  // The width offered is ignored: the block is one slice of constant height, which cannot be
  // split.
  DecoupePdf decouper(double) const override {
    DecoupePdf d;
    // A local copy lets the drawing function own its data, so it does not depend on this block
    // when it is run.
    const DessinCode dessin = _dessin;
    d.tranches.push_back(TranchePdf{kLargeurQr, [dessin](QPainter& p, double x, double y, double largeur) {
                                      // Centres the square in the width given at drawing time:
                                      // with 190 points, the left offset is (190 - 110) / 2 = 40.
                                      const QRectF boite(x + (largeur - kLargeurQr) / 2, y, kLargeurQr,
                                                         kLargeurQr);
                                      // Saving and restoring the painter keeps the black brush and
                                      // the missing pen from leaking into what is drawn next.
                                      p.save();
                                      p.setPen(Qt::NoPen);
                                      p.setBrush(Qt::black);
                                      dessinerCodePdf(p, dessin, boite, true);
                                      p.restore();
                                    }});
    return d;
  }

 private:
  DessinCode _dessin;
};

// The default replaces a missing or null value only. An empty string is kept, so a plate stored as
// "" prints blank and not "-".
QString ouDefaut(const Row& r, const char* cle, const QString& defaut) {
  const QVariant v = r.value(QLatin1String(cle));
  return v.isValid() && !v.isNull() ? v.toString() : defaut;
}

}  // namespace
}  // namespace parkingPdf

FormatPdf ParkingPdf::format() { return FormatPdf::rouleau(72 * kPointsParMm, 6 * kPointsParMm); }

QByteArray ParkingPdf::genererTicketEntree(const Row& ticket) {
  const parkingPdf::Entete e = parkingPdf::entete();
  DocumentPdf doc(format());
  doc.setTitre(QStringLiteral("TICKET DE STATIONNEMENT"));
  parkingPdf::texte(doc, e.entreprise, 12, true);
  if (!e.succursale.isEmpty()) parkingPdf::texte(doc, e.succursale, 8);
  if (!e.telephone.isEmpty()) parkingPdf::texte(doc, QStringLiteral("Tel: ") + e.telephone, 8);
  doc.ajouter<EspacePdf>(4);
  parkingPdf::texte(doc, QStringLiteral("TICKET DE STATIONNEMENT"), 9, true);
  doc.ajouter<FiletPdf>();
  // The same code is printed in the first row, encoded in the QR and repeated in clear under it,
  // so the ticket can still be read by eye.
  const QString code = parkingPdf::ouDefaut(ticket, "code_ticket", {});
  parkingPdf::cleValeur(doc, QStringLiteral("N° Ticket"), code);
  parkingPdf::cleValeur(doc, QStringLiteral("Plaque"),
                        parkingPdf::ouDefaut(ticket, "plaque", QStringLiteral("-")));
  parkingPdf::cleValeur(doc, QStringLiteral("Véhicule"),
                        parkingPdf::ouDefaut(ticket, "type_vehicule", QStringLiteral("-")));
  parkingPdf::cleValeur(doc, QStringLiteral("Entrée"), parkingPdf::ouDefaut(ticket, "heure_entree", {}));
  // Unlike the plate, these two have no placeholder: missing, null and empty values alike leave
  // the row out.
  for (const auto& [cle, libelle] : {std::pair{"place_id", "Place"}, std::pair{"agent_entree", "Agent"}}) {
    const QString v = ticket.value(QLatin1String(cle)).toString();
    if (!v.isEmpty()) parkingPdf::cleValeur(doc, QString::fromUtf8(libelle), v);
  }
  const QVariant paye = ticket.value(QStringLiteral("montant_paye"));
  // An amount that cannot be read counts as 0 and prints no payment block. Comparing in cents
  // keeps a residue such as 0.004 from passing for a paid flat rate.
  if (const double montant = lecteurNombre::valeur(paye).value_or(0); montants::centimes(montant) > 0) {
    doc.ajouter<FiletPdf>();
    QString valeur =
        montants::formatMontantDocument(montant, ticket.value(QStringLiteral("devise")).toString());
    const QString mode = ticket.value(QStringLiteral("mode_paiement")).toString();
    if (!mode.isEmpty()) valeur += QStringLiteral(" - ") + mode;
    parkingPdf::cleValeur(doc, QStringLiteral("PAYE (forfait)"), valeur);
    parkingPdf::texte(doc, QStringLiteral("Sortie libre - ne paie plus a la sortie."), 8, true);
  }
  doc.ajouter<EspacePdf>(8);
  doc.ajouter<parkingPdf::Qr>(code);
  doc.ajouter<EspacePdf>(4);
  parkingPdf::texte(doc, code, 10, true);
  doc.ajouter<EspacePdf>(6);
  parkingPdf::texte(doc, QStringLiteral("Conservez ce ticket. Présentez-le à la sortie."), 7);
  return doc.produire();
}

QByteArray ParkingPdf::genererRecu(const QString& devise, const QString& objet, const QString& modePaiement,
                                   const QString& plaque, double montant, const OptionsRecuParking& o) {
  const parkingPdf::Entete e = parkingPdf::entete();
  // Taken from the preferences when the receipt is produced, not from the caller; an empty name
  // drops the cashier line.
  const QString caissier = PreferencesStore::instance().texte(QStringLiteral("nom"));
  DocumentPdf doc(format());
  doc.setTitre(QStringLiteral("REÇU DE PAIEMENT"));
  parkingPdf::texte(doc, e.entreprise, 12, true);
  if (!e.succursale.isEmpty()) parkingPdf::texte(doc, e.succursale, 8);
  if (!e.adresse.isEmpty()) parkingPdf::texte(doc, e.adresse, 7);
  doc.ajouter<EspacePdf>(4);
  parkingPdf::texte(doc, QStringLiteral("REÇU DE PAIEMENT"), 9, true);
  doc.ajouter<FiletPdf>();
  // The moment of printing, which may differ from the exit time given in the options.
  parkingPdf::cleValeur(doc, QStringLiteral("Date"),
                        horloge::maintenant().toString(formatsDate::kMomentStocke));
  parkingPdf::cleValeur(doc, QStringLiteral("Objet"), objet);
  if (!o.codeTicket.isEmpty()) parkingPdf::cleValeur(doc, QStringLiteral("Ticket"), o.codeTicket);
  if (!plaque.isEmpty()) parkingPdf::cleValeur(doc, QStringLiteral("Plaque"), plaque);
  if (!o.client.isEmpty()) parkingPdf::cleValeur(doc, QStringLiteral("Client"), o.client);
  if (o.entree && !o.entree->isEmpty()) parkingPdf::cleValeur(doc, QStringLiteral("Entrée"), *o.entree);
  if (o.sortie && !o.sortie->isEmpty()) parkingPdf::cleValeur(doc, QStringLiteral("Sortie"), *o.sortie);
  // Tests whether a duration was given, not its value, so a stay of 0 still prints "0 min".
  if (o.dureeMinutes) parkingPdf::cleValeur(doc, QStringLiteral("Durée"), _formatDuree(*o.dureeMinutes));
  parkingPdf::cleValeur(doc, QStringLiteral("Mode"), modePaiement);
  doc.ajouter<FiletPdf>();
  auto total = std::make_unique<LignePdf>(4);
  total->colonne(std::make_unique<TextePdf>(QStringLiteral("TOTAL"), parkingPdf::style(11, true)), 1);
  total->colonne(std::make_unique<TextePdf>(montants::formatMontant(montant, devise),
                                            parkingPdf::style(11, true, AlignementPdf::droite)),
                 2.5);
  doc.ajouterBloc(std::move(total));
  // Only a part payment prints these rows: a fee of 10 with 7.50 received shows 10 due and 2.50
  // remaining. An equal or larger payment shows neither, and comparing in cents ignores
  // floating-point noise.
  if (o.du && montants::centimes(*o.du) > montants::centimes(montant)) {
    parkingPdf::cleValeur(doc, QStringLiteral("Montant dû"), montants::formatMontant(*o.du, devise));
    parkingPdf::cleValeur(doc, QStringLiteral("Reste dû"),
                          montants::formatMontant(montants::arrondi(*o.du - montant), devise));
  }
  doc.ajouter<EspacePdf>(6);
  if (!caissier.isEmpty())
    parkingPdf::texte(doc, QStringLiteral("Caissier: ") + caissier, 7, false, AlignementPdf::gauche);
  doc.ajouter<EspacePdf>(4);
  parkingPdf::texte(doc, QStringLiteral("Merci de votre visite"), 8);
  return doc.produire();
}

// Hours are not turned into days, and minutes are padded to two digits after an hour: 125 gives
// 125 / 60 = 2 and 125 % 60 = 5, hence "2h 05", while 60 gives "1h 00".
QString ParkingPdf::_formatDuree(int minutes) {
  const int heures = minutes / 60, reste = minutes % 60;
  if (heures == 0) return QString::number(reste) + QStringLiteral(" min");
  return QString::number(heures) + QStringLiteral("h ") +
         QStringLiteral("%1").arg(reste, 2, 10, QLatin1Char('0'));
}

// The time stamp stops at the second, so two documents saved under one name within the same second
// share a path and the later one remains.
QString ParkingPdf::_save(const QByteArray& octets, const QString& nom) {
  const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
  if (dossier.isEmpty()) throw ErreurMeruva(QStringLiteral("dossier des documents inaccessible"));
  const QString chemin =
      QDir(dossier).filePath(chemins::nomFichierSur(nom) + QLatin1Char('_') +
                             horloge::maintenant().toString(formatsDate::kFichier) + QStringLiteral(".pdf"));
  QFile f(chemin);
  // The order of the test matters: write() runs only once open() has succeeded, and a count of
  // bytes below the full size is treated as a failure too.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(octets) != octets.size())
    throw ErreurMeruva(f.errorString());
  f.close();
  return QDir::toNativeSeparators(chemin);
}
