/*
 * Turns an invoice into a PDF and offers it to the user. exporter() calls document(), which
 * formats the stored lines once into label and amount pairs, then hands them with a single time
 * text to either ticket() or documentA4(). Those two only stack blocks top to bottom, so the order
 * of their calls is the order on paper. Totals, payments and balances come ready made in the
 * figures and are not recomputed from the lines. The bytes are written to a temporary file before
 * the dialog is built, and the dialog's buttons work from that file or from the same bytes.
 */
#include "secteurs/hotel/facture_hotel_pdf.h"

#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "documents/fichiers_temporaires.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "impression/largeur_ticket.h"
#include "recus/etat_cadre_impression.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/pdf_hotel.h"
#include "secteurs/hotel/recus_locataires.h"
#include "ui/clavier.h"
#include "ui/libelle.h"
#include "ui/partage.h"
#include "ui/voile.h"

namespace factureHotelPdf {
namespace {

// A ticket row: the label on the left, wrapping within what the value leaves; the value on the right.
void cleValeur(DocumentPdf& doc, const QString& libelle, const QString& valeur, const StylePdf& s) {
  doc.ajouter<pdfHotel::RangeePdf>(libelle, valeur, s, s);
}

// The A4 header: the firm and its branch on the left, "FACTURE", the number and the time on the
// right, the two blocks centred on each other.
class Entete : public BlocPdf {
 public:
  Entete(QString numero, QString quand) : _numero(std::move(numero)), _quand(std::move(quand)) {}
  // Measures the five texts for the given width and returns them as one slice, as tall as the
  // taller of the two blocks. Each text is measured with the width it is later drawn in, so the
  // heights used for stacking match what is painted.
  DecoupePdf decouper(double largeur) const override {
    const StylePdf sTitre = cadreImpression::style(18, true, AlignementPdf::droite);
    const StylePdf sNumero = cadreImpression::style(11, false, AlignementPdf::droite);
    const StylePdf sQuand = cadreImpression::style(10, false, AlignementPdf::droite);
    const QString titre = QStringLiteral("FACTURE");
    // The right block takes the width of its widest text, capped at 45% of the line. For a width
    // of 500 the cap is 225: if the widest text needs 120, ld is 120 and the firm's block gets 500
    // - 120 - 12 = 368.
    const double ld = std::min(largeur * 0.45, std::max({pdfHotel::largeurNaturelle(titre, sTitre),
                                                         pdfHotel::largeurNaturelle(_numero, sNumero),
                                                         pdfHotel::largeurNaturelle(_quand, sQuand)}));
    // 12 is the gap between the blocks. The floor of 10 keeps the measuring width positive, and
    // can only come into play when the header is less than 40 wide.
    const double lg = std::max(10.0, largeur - ld - 12);
    const TexteMesurePdf firme = mesurerTextePdf(preference::texte(QStringLiteral("entreprise")),
                                                 cadreImpression::style(16, true), lg);
    const TexteMesurePdf succ = mesurerTextePdf(preference::nomSuccursale(), cadreImpression::style(10), lg);
    const TexteMesurePdf t = mesurerTextePdf(titre, sTitre, ld);
    const TexteMesurePdf n = mesurerTextePdf(_numero, sNumero, ld);
    const TexteMesurePdf q = mesurerTextePdf(_quand, sQuand, ld);
    const double hg = firme.hauteur + succ.hauteur;
    const double hd = t.hauteur + n.hauteur + q.hauteur;
    TranchePdf tr;
    // The height must be set before the lambda below is created: the lambda captures tr by copy
    // and reads the height from that copy.
    tr.hauteur = std::max(hg, hd);
    // Everything is captured by value because drawing happens after decouper() has returned and
    // its locals are gone. With hg = 30 and hd = 40, the slice is 40 high, so the left block
    // starts 5 lower and the right one at the top.
    tr.dessiner = [=](QPainter& p, double x, double y, double w) {
      const double yg = y + (tr.hauteur - hg) / 2;
      firme.dessiner(p, x, yg);
      succ.dessiner(p, x, yg + firme.hauteur);
      const double xd = x + w - ld;
      const double yd = y + (tr.hauteur - hd) / 2;
      t.dessiner(p, xd, yd);
      n.dessiner(p, xd, yd + t.hauteur);
      q.dessiner(p, xd, yd + t.hauteur + n.hauteur);
    };
    DecoupePdf d;
    d.tranches.push_back(std::move(tr));
    return d;
  }

 private:
  QString _numero, _quand;
};

// An invoice without a currency is treated as being in "FC"; rangees() passes this on to lines
// that have none either.
QString devise(const Row& f) {
  const QString d = enTexte::champ(f, "devise");
  return d.isEmpty() ? QStringLiteral("FC") : d;
}
// Keeps what precedes the first "T": "2024-05-01T10:30" gives "2024-05-01". A text without a "T"
// comes back whole, and an empty one stays empty.
QString partieDate(const QString& t) { return t.section(QLatin1Char('T'), 0, 0); }

struct Rangee {
  QString libelle;
  QString montant;
};
// Keeps the order of the stored lines, one pair per line, without merging or dropping any. Amounts
// become text here so that the roll and the A4 page show identical figures.
QList<Rangee> rangees(const factureHotelPdf::Donnees& d) {
  // The qualified name is required: the variable being declared already hides the function of the
  // same name.
  const QString devise = factureHotelPdf::devise(d.facture);
  QList<Rangee> r;
  for (const Row& l : d.lignes) {
    QString dl = enTexte::champ(l, "devise");
    // A line's own currency wins; the invoice's is only the fallback, so one invoice can list
    // lines in several currencies.
    if (dl.isEmpty()) dl = devise;
    r.append({enTexte::champ(l, "libelle"),
              montants::formatMontant(hotelCalculs::nombre(l.value(QStringLiteral("montant"))), dl)});
  }
  return r;
}

// The narrow layout: small type, and label and value rows instead of a table. Texts are added even
// when their field is empty, so a missing client still leaves the "Client: " label.
std::unique_ptr<DocumentPdf> ticket(const factureHotelPdf::Donnees& d, const QList<Rangee>& rangees,
                                    const QString& quand) {
  using namespace factureHotelPdf;
  auto doc = std::make_unique<DocumentPdf>(
      FormatPdf::rouleau(LargeurTicket::largeurPdfOu(kLargeurRouleau), kMargeRouleau));
  doc->ajouter<TextePdf>(preference::texte(QStringLiteral("entreprise")),
                         cadreImpression::style(11, true, AlignementPdf::centre));
  doc->ajouter<TextePdf>(preference::nomSuccursale(),
                         cadreImpression::style(8, false, AlignementPdf::centre));
  doc->ajouter<EspacePdf>(4);
  doc->ajouter<TextePdf>(QStringLiteral("Facture ") + enTexte::champ(d.facture, "numero"),
                         cadreImpression::style(8));
  doc->ajouter<TextePdf>(QStringLiteral("Client: ") + enTexte::champ(d.facture, "client_nom"),
                         cadreImpression::style(8));
  doc->ajouter<TextePdf>(quand, cadreImpression::style(8));
  doc->ajouter<FiletPdf>();
  for (const Rangee& r : rangees) cleValeur(*doc, r.libelle, r.montant, cadreImpression::style(8));
  doc->ajouter<FiletPdf>();
  // One row per currency: amounts in different currencies are never added together or converted
  // here.
  for (const auto& [dv, v] : d.figures.totaux)
    cleValeur(*doc, QStringLiteral("TOTAL ") + dv, montants::formatMontant(v, dv),
              cadreImpression::style(9, true));
  // A currency with nothing collected, compared in cents, gets no row, whereas totals and balances
  // are printed even at zero. documentA4() applies the same rule, so both formats have to change
  // together.
  for (const auto& [dv, v] : d.figures.payes)
    if (montants::centimes(v) > 0)
      cleValeur(*doc, QStringLiteral("Payé ") + dv, montants::formatMontant(v, dv),
                cadreImpression::style(8));
  for (const auto& [dv, v] : d.figures.soldes)
    cleValeur(*doc, QStringLiteral("Solde ") + dv, montants::formatMontant(v, dv), cadreImpression::style(8));
  doc->ajouter<EspacePdf>(6);
  doc->ajouter<TextePdf>(QStringLiteral("Merci de votre visite"),
                         cadreImpression::style(8, false, AlignementPdf::centre));
  return doc;
}

std::unique_ptr<DocumentPdf> documentA4(const factureHotelPdf::Donnees& d, const QList<Rangee>& rangees,
                                        const QString& quand) {
  auto doc = std::make_unique<DocumentPdf>(FormatPdf::a4(factureHotelPdf::kMargeA4));
  doc->ajouter<Entete>(enTexte::champ(d.facture, "numero"), quand);
  doc->ajouter<EspacePdf>(10);
  doc->ajouter<TextePdf>(QStringLiteral("Client : ") + enTexte::champ(d.facture, "client_nom"),
                         cadreImpression::style(12));
  // Only a "consolidee" invoice covers a period, so the other types go straight from the client to
  // the table. The dates are stored with a time, which partieDate() cuts off.
  if (enTexte::champ(d.facture, "type") == QLatin1String("consolidee"))
    doc->ajouter<TextePdf>(QStringLiteral("Période : ") +
                               partieDate(enTexte::champ(d.facture, "periode_debut")) +
                               QStringLiteral(" - ") + partieDate(enTexte::champ(d.facture, "periode_fin")),
                           cadreImpression::style(10));
  doc->ajouter<EspacePdf>(12);
  // ajouter() gives back the block now held by the document, so the styles and rows set through
  // this reference end up in the printed table.
  auto& table = doc->ajouter<TableauPdf>(
      std::vector<ColonnePdf>{{QStringLiteral("Désignation"), 0, 1, AlignementPdf::gauche},
                              {QStringLiteral("Montant"), 150, 0, AlignementPdf::droite}});
  table.styleEntete = cadreImpression::style(10, true);
  table.styleCorps = cadreImpression::style(10);
  for (const Rangee& r : rangees) table.ajouterLigne({r.libelle, r.montant});
  doc->ajouter<EspacePdf>(10);
  // Adds one right-aligned line such as "Total FC : " followed by the amount. The currency appears
  // in the label as well as being given to the formatter, as on the roll.
  const auto droite = [&doc](const QString& mot, const QString& dv, double v, double taille, bool gras) {
    doc->ajouter<TextePdf>(mot + dv + QStringLiteral(" : ") + montants::formatMontant(v, dv),
                           cadreImpression::style(taille, gras, AlignementPdf::droite));
  };
  for (const auto& [dv, v] : d.figures.totaux) droite(QStringLiteral("Total "), dv, v, 13, true);
  for (const auto& [dv, v] : d.figures.payes)
    if (montants::centimes(v) > 0) droite(QStringLiteral("Payé "), dv, v, 11, false);
  for (const auto& [dv, v] : d.figures.soldes) droite(QStringLiteral("Solde "), dv, v, 11, false);
  return doc;
}

}  // namespace
}  // namespace factureHotelPdf

namespace factureHotelPdf {

QString prefixe(bool thermique) {
  return thermique ? QStringLiteral("facture_thermique") : QStringLiteral("facture_a4");
}

std::unique_ptr<DocumentPdf> document(const Donnees& d, bool thermique) {
  // The clock is read once per document, and the resulting text is what the layout prints.
  const QString quand = horloge::maintenant().toString(formatsDate::kMoment);
  // Qualified for the same reason as in rangees(): the local list hides the function.
  const QList<Rangee> rangees = factureHotelPdf::rangees(d);
  auto doc = thermique ? ticket(d, rangees, quand) : documentA4(d, rangees, quand);
  doc->setTitre(QStringLiteral("Facture ") + enTexte::champ(d.facture, "numero"));
  return doc;
}

QString exporter(QWidget* ecranBrut, const Donnees& donnees, bool thermique) {
  // The button handlers run long after this call, when the screen may have been destroyed; the
  // guarded pointer then reads as null.
  QPointer<QWidget> ecran(ecranBrut);
  const QString base = prefixe(thermique);
  QByteArray pdf;
  QString chemin;
  // Building and writing share one handler, so a standard exception from either gives the empty
  // path and no dialog.
  try {
    pdf = document(donnees, thermique)->produire();
    chemin = fichiersTemporaires::ecrire(base + QLatin1Char('_'), QStringLiteral(".pdf"), pdf);
  } catch (const std::exception&) {
    return {};
  }
  // Without a screen there is nothing to attach a dialog to, but the file exists and its path is
  // still returned.
  if (!ecran) return chemin;
  const QString titre = thermique ? QStringLiteral("Reçu thermique") : QStringLiteral("Facture A4");
  auto* d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("dialogueExportFacture"));
  d->setWindowTitle(titre);
  d->setMinimumWidth(340);
  auto* l = new QVBoxLayout(d);
  l->setSpacing(10);
  auto* t = new QLabel(titre, d);
  t->setObjectName(QStringLiteral("titreDialogue"));
  t->setProperty("role", "titre");
  l->addWidget(t);
  auto* x =
      libelle::simple(QStringLiteral("Que voulez-vous faire ?"), d, {}, QStringLiteral("texteDialogue"));
  l->addWidget(x);
  QPushButton* afficher =
      elementsHotel::boutonDialogue(d, l, QStringLiteral("👁  Afficher"), "boutonAfficher", "primaire");
  // Using the dialog as context ties the connection to its lifetime. It is closed first, so the
  // viewer does not open underneath a modal window.
  QObject::connect(afficher, &QPushButton::clicked, d, [d, ecran, chemin] {
    d->accept();
    if (ecran) elementsHotel::afficherPdf(ecran, chemin);
  });
  QObject::connect(
      elementsHotel::boutonDialogue(d, l, QStringLiteral("⇪  Partager"), "boutonPartager", "secondaire"),
      &QPushButton::clicked, d, [d, ecran, chemin] {
        d->accept();
        partage::partagerOuSignaler(ecran, chemin, QString(), QString());
      });
  // A failed save says nothing: the dialog is already gone.
  QObject::connect(elementsHotel::boutonDialogue(d, l, QStringLiteral("⤓  Sauvegarder"), "boutonSauvegarder",
                                                 "secondaire"),
                   &QPushButton::clicked, d, [d, ecran, pdf, base] {
                     d->accept();
                     // The copy is made from the bytes kept in the lambda, not by rereading the
                     // temporary file, and it is the saved copy that is then shown.
                     const QString copie = recusLocataires::sauvegarder(pdf, base);
                     if (!copie.isEmpty() && ecran) elementsHotel::afficherPdf(ecran, copie);
                   });
  // A way out without an action, and the keyboard from the first button.
  QObject::connect(elementsHotel::boutonDialogue(d, l, QStringLiteral("Annuler"), "boutonAnnuler", "discret"),
                   &QPushButton::clicked, d, &QDialog::reject);
  clavier::retour(d);
  clavier::actionPrincipale(d, afficher);
  clavier::premierFocus(d, afficher);
  // Both accept() and reject() emit finished, so every button leads here. deleteLater() waits for
  // the event loop, which lets a handler that has just called accept() finish its work.
  QObject::connect(d, &QDialog::finished, d, &QObject::deleteLater);
  poserVoile(d);
  // open() does not block: the path is returned while the dialog is still up, and says nothing
  // about what the user will choose.
  d->open();
  return chemin;
}

}  // namespace factureHotelPdf
