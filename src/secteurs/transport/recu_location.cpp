/*
 * Turns one payment's receipt map into an A4 PDF, a roll PDF, a list of labelled rows and a text
 * to share. Amounts go through forme, and montant puts the currency before them, so a figure reads
 * the same in each output. The caller supplies the moment, which is used for both the printed date
 * and the QR code of a document. Nothing is kept between calls.
 */
#include "secteurs/transport/recu_location.h"

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "recus/etat_cadre_impression.h"
#include "secteurs/transport/pieces_recu_transport.h"

namespace {
namespace ci = cadreImpression;
namespace prt = piecesRecuTransport;
}  // namespace

namespace recuLocation {
namespace {
// Blue is for the A4 title and amount box, green for the amount in it, grey for the table borders.
const QColor kBleu(0x21, 0x96, 0xF3);
const QColor kVert(0x4C, 0xAF, 0x50);
const QColor kGris(0xE0, 0xE0, 0xE0);

// The number alone, for places where the currency goes separately or is left out, such as the QR
// code.
QString forme(const QVariantMap& r, const char* cle) {
  return montants::formatFr(lecteurNombre::champ(r, cle));
}

}  // namespace
}  // namespace recuLocation

namespace recuLocation {
// A receipt without a currency counts as USD, so an amount is not printed bare.
QString devise(const QVariantMap& r) {
  const QString d = enTexte::champ(r, "devise");
  return d.isEmpty() ? QStringLiteral("USD") : d;
}

QString montant(const QVariantMap& r, const char* cle) {
  return devise(r) + QLatin1Char(' ') + forme(r, cle);
}

// The order of the fields is the format a reader of the code relies on. With contract C12, client
// A, 150 paid and 50 left it gives "C12|A|150,00|50,00|" and then the moment.
QString contenuQr(const QVariantMap& r, const QDateTime& moment) {
  return prt::contenuQr({enTexte::champ(r, "numero_contrat"), enTexte::champ(r, "client"),
                         forme(r, "total_paye"), forme(r, "reste")},
                        moment);
}

// The list order is the order of the rows. A missing field keeps its row, with whatever text
// enTexte gives for it, so the number of rows is the same for any receipt.
QList<std::pair<QString, QString>> rangees(const QVariantMap& r) {
  return {{QStringLiteral("N° Contrat :"), enTexte::champ(r, "numero_contrat")},
          {QStringLiteral("Client :"), enTexte::champ(r, "client")},
          {QStringLiteral("Téléphone :"), enTexte::champ(r, "telephone")},
          {QStringLiteral("Article :"), enTexte::champ(r, "article")},
          {QStringLiteral("Catégorie :"), enTexte::champ(r, "categorie")},
          {QStringLiteral("Type :"), enTexte::champ(r, "type_tarif")},
          {QStringLiteral("Quantité :"), enTexte::champ(r, "quantite")},
          {QStringLiteral("Début :"), enTexte::champ(r, "date_debut")},
          {QStringLiteral("Fin prévue :"), enTexte::champ(r, "date_fin_prevue")},
          {QStringLiteral("Total prévu :"), montant(r, "total_prevu")},
          {QStringLiteral("Total déjà payé :"), montant(r, "total_paye")},
          {QStringLiteral("Paiement aujourd'hui :"), montant(r, "montant_paye_maintenant")},
          {QStringLiteral("Reste à payer :"), montant(r, "reste")}};
}

// Blocks land on the page in the order they are added: head, contract table, amounts table, boxed
// total with signatures. produire comes last, once the document is complete.
QByteArray _createPdfA4(const QVariantMap& r, const EtatCadreImpression& e, const QDateTime& moment) {
  DocumentPdf doc(ci::formatA4());
  doc.setTitre(QStringLiteral("Reçu de location"));
  prt::teteA4(doc, e, QStringLiteral("REÇU DE LOCATION"), contenuQr(r, moment), kBleu, moment, r);
  // The contract number is given as the table's head, so it is not repeated among the lines below.
  // The reference matters: lines must be added to the document's own table, not to a copy.
  auto& t1 =
      prt::tableau(doc, QStringLiteral("N° Contrat"), enTexte::champ(r, "numero_contrat"), 1, 2, kGris);
  // std::pair deduces const char* from literals of different lengths, which gives the list one
  // element type. The labels hold accents, hence fromUtf8 below; the keys are plain ASCII.
  for (const auto& [libelle, cle] :
       {std::pair{"Article", "article"}, std::pair{"Catégorie", "categorie"},
        std::pair{"Type tarif", "type_tarif"}, std::pair{"Durée", "quantite"},
        std::pair{"Date début", "date_debut"}, std::pair{"Date fin prévue", "date_fin_prevue"}})
    t1.ajouterLigne({QString::fromUtf8(libelle), enTexte::champ(r, cle)});
  doc.ajouter<EspacePdf>(20);
  // The total due is this table's head, for the same reason as the contract number above. Equal
  // weights here, against 1 and 2 in the first table, where the values are longer texts.
  auto& t2 = prt::tableau(doc, QStringLiteral("Total prévu"), montant(r, "total_prevu"), 1, 1, kGris);
  t2.ajouterLigne({QStringLiteral("Total déjà payé"), montant(r, "total_paye")});
  t2.ajouterLigne({QStringLiteral("Paiement aujourd'hui"), montant(r, "montant_paye_maintenant")});
  t2.ajouterLigne({QStringLiteral("Reste à payer"), montant(r, "reste")});
  doc.ajouter<EspacePdf>(20);
  // The currency has its own argument, so the amount is passed through forme and not montant,
  // which would already include it.
  prt::totalEtSignaturesA4(doc, QStringLiteral("MONTANT ENCAISSÉ AUJOURD'HUI"),
                           forme(r, "montant_paye_maintenant"), devise(r), kBleu, kVert, e.operateur,
                           enTexte::champ(r, "client"));
  return doc.produire();
}

// Same data as the A4 receipt, but as label and value rows between thin rules. Quantity and tariff
// type share one row here: "3" and "jour" print as "3 jour", where the A4 table gives each its own
// line.
QByteArray _createPdfThermique(const QVariantMap& r, const EtatCadreImpression& e, const QDateTime& moment) {
  DocumentPdf doc(ci::formatRouleau());
  doc.setTitre(QStringLiteral("Reçu de location"));
  ci::enteteRouleau(doc, {e.logo, e.entreprise, e.adresse, e.telephone, QStringLiteral("REÇU DE LOCATION")});
  ci::rangeesRouleau(doc, {{QStringLiteral("N° Contrat:"), enTexte::champ(r, "numero_contrat")},
                           {QStringLiteral("Date:"), moment.toString(formatsDate::kMomentSecondes)},
                           {QStringLiteral("Client:"), enTexte::champ(r, "client")},
                           {QStringLiteral("Tél:"), enTexte::champ(r, "telephone")},
                           {QStringLiteral("Article:"), enTexte::champ(r, "article")},
                           {QStringLiteral("Catégorie:"), enTexte::champ(r, "categorie")},
                           {QStringLiteral("Durée:"), enTexte::champ(r, "quantite") + QLatin1Char(' ') +
                                                          enTexte::champ(r, "type_tarif")},
                           {QStringLiteral("Début:"), enTexte::champ(r, "date_debut")},
                           {QStringLiteral("Fin prévue:"), enTexte::champ(r, "date_fin_prevue")}});
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  ci::rangeesRouleau(doc, {{QStringLiteral("Total prévu:"), montant(r, "total_prevu")},
                           {QStringLiteral("Total déjà payé:"), montant(r, "total_paye")},
                           {QStringLiteral("Paiement aujourd'hui:"), montant(r, "montant_paye_maintenant")},
                           {QStringLiteral("Reste à payer:"), montant(r, "reste")}});
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  // The QR code is built from the same moment as the "Date:" row above, so paper and code agree to
  // the second.
  prt::finRouleau(doc, e, QStringLiteral("MONTANT ENCAISSÉ"), forme(r, "montant_paye_maintenant"), devise(r),
                  contenuQr(r, moment));
  return doc.produire();
}

// Plain text, one entry per line, with a rule of 19 dashes between the blocks. The period joins
// both dates with " - ". The last line also ends with a line break.
QString messagePartage(const QVariantMap& r, const EtatCadreImpression& e, const QDateTime& moment) {
  const QString tirets(19, QLatin1Char('-'));
  const QStringList l{QStringLiteral("REÇU DE LOCATION"),
                      tirets,
                      QStringLiteral("N° Contrat : ") + enTexte::champ(r, "numero_contrat"),
                      QStringLiteral("Client : ") + enTexte::champ(r, "client"),
                      QStringLiteral("Tél : ") + enTexte::champ(r, "telephone"),
                      QStringLiteral("Article : ") + enTexte::champ(r, "article"),
                      QStringLiteral("Période : ") + enTexte::champ(r, "date_debut") + QStringLiteral(" - ") +
                          enTexte::champ(r, "date_fin_prevue"),
                      tirets,
                      QStringLiteral("Total prévu : ") + montant(r, "total_prevu"),
                      QStringLiteral("Total déjà payé : ") + montant(r, "total_paye"),
                      QStringLiteral("Paiement aujourd'hui : ") + montant(r, "montant_paye_maintenant"),
                      QStringLiteral("Reste à payer : ") + montant(r, "reste"),
                      tirets,
                      QStringLiteral("Date : ") + moment.toString(formatsDate::kMoment),
                      QStringLiteral("Opérateur : ") + e.operateur,
                      QStringLiteral("Merci de votre confiance")};
  return l.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
}  // namespace recuLocation
