/*
 * Provides the building blocks of transport receipts: header, table, total box and signatures for
 * an A4 page, and the closing part of a roll receipt. Blocks are appended to the caller's
 * document, so the order of the calls is the order on paper. Nothing is kept between calls;
 * amounts, colours, texts and the moment all come in as arguments.
 */
#include "secteurs/transport/pieces_recu_transport.h"

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "impression/blocs_pdf.h"
#include "impression/codes_barres_pdf.h"
#include "impression/document_pdf.h"
#include "recus/blocs_recu.h"
#include "recus/etat_cadre_impression.h"

namespace ci = cadreImpression;

namespace piecesRecuTransport {
// The list is a copy, so the caller's own is not extended. The moment goes last: fields A and B
// give "A|B|" followed by the date and time.
QString contenuQr(QStringList champs, const QDateTime& moment) {
  champs << moment.toString(formatsDate::kMomentSecondes);
  return champs.join(QLatin1Char('|'));
}

void teteA4(DocumentPdf& doc, const EtatCadreImpression& e, const QString& titre, const QString& qr,
            const QColor& couleur, const QDateTime& moment, const QVariantMap& r) {
  const auto d = AlignementPdf::droite;
  auto gauche = ci::firmeA4(e.logo, e.entreprise, e.adresse, e.telephone, couleur);
  // Each side is built apart and then moved into the line, so neither pointer may be used after
  // that. Changes to the right side belong before the move.
  auto droite = std::make_unique<GroupePdf>();
  droite->ajouter<TextePdf>(titre, ci::style(18, true, d, couleur));
  droite->ajouter<EspacePdf>(8);
  droite->ajouter<CodeBarresPdf>(SymboleCode::qr, qr, 80, 80, d);
  doc.ajouter<LignePdf>().colonne(std::move(gauche)).colonne(std::move(droite));
  doc.ajouter<FiletPdf>(2, couleur, false, 0);
  doc.ajouter<EspacePdf>(20);
  doc.ajouter<LignePdf>()
      .colonne(
          ci::pile({{QStringLiteral("Date: ") + moment.toString(formatsDate::kMomentSecondes), ci::style(11)},
                    {QStringLiteral("Opérateur: ") + e.operateur, ci::style(11)}}))
      .colonne(
          ci::pile({{QStringLiteral("Client: ") + enTexte::champ(r, "client"), ci::style(11, false, d)},
                    {QStringLiteral("Tél: ") + enTexte::champ(r, "telephone"), ci::style(11, false, d)}}));
  doc.ajouter<EspacePdf>(20);
}

// Returns the table already placed in the document, styled but without rows, for the caller to
// fill. The reference is good only as long as the document holds the table.
TableauPdf& tableau(DocumentPdf& doc, const QString& a, const QString& b, double poidsA, double poidsB,
                    const QColor& bordure) {
  auto& t = doc.ajouter<TableauPdf>(std::vector<ColonnePdf>{{a, 0, poidsA}, {b, 0, poidsB}});
  t.styleEntete = ci::style(11, true);
  t.styleCorps = ci::style(11);
  t.fondEntete = Qt::white;
  t.couleurBordure = bordure;
  t.remplissage = 5;
  return t;
}

void totalEtSignaturesA4(DocumentPdf& doc, const QString& titre, const QString& montant,
                         const QString& devise, const QColor& couleur, const QColor& couleurMontant,
                         const QString& operateur, const QString& client) {
  const auto d = AlignementPdf::droite;
  auto& boite = doc.ajouter<GroupePdf>();
  // Blocks added to boite stay inside the frame; those added to doc come after it. couleur serves
  // the frame and the title, couleurMontant the amount alone.
  boite.carte(QColor(), couleur, 2, 20).arrondi(8);
  boite.ajouter<TextePdf>(titre, ci::style(16, true, AlignementPdf::centre, couleur));
  boite.ajouter<EspacePdf>(10);
  boite.ajouterBloc(ci::montantDevise(montant, devise, 36, 24, 10, couleurMontant));
  doc.ajouter<EspacePdf>(30);
  // One string of 27 underscores serves both columns, so the cashier's and the client's lines have
  // the same length.
  const QString trait(27, QLatin1Char('_'));
  doc.ajouter<LignePdf>()
      .colonne(ci::pile({{QStringLiteral("Signature du caissier"), ci::style(11)}}))
      .colonne(ci::pile({{QStringLiteral("Signature du client"), ci::style(11, false, d)}}));
  // Leaves room to sign between the captions above and the lines with the names below.
  doc.ajouter<EspacePdf>(40);
  doc.ajouter<LignePdf>()
      .colonne(ci::pile({{trait, ci::style(11)}, {operateur, ci::style(11, true)}}))
      .colonne(ci::pile({{trait, ci::style(11, false, d)}, {client, ci::style(11, true, d)}}));
}

void finRouleau(DocumentPdf& doc, const EtatCadreImpression& e, const QString& titre, const QString& montant,
                const QString& devise, const QString& qr) {
  const auto c = AlignementPdf::centre;
  auto& boite = doc.ajouter<GroupePdf>();
  boite.carte(QColor(), Qt::black, 1, 6);
  boite.ajouter<TextePdf>(titre, ci::style(9, true, c));
  boite.ajouter<EspacePdf>(4);
  boite.ajouterBloc(ci::montantDevise(montant, devise, 14, 12, 4, Qt::black));
  doc.ajouter<EspacePdf>(8);
  doc.ajouterBloc(genererQr(qr, 50));
  // The spacing is inside the condition too, so a hidden mention leaves no gap on the roll.
  if (ci::mentionVisible(e.mention)) {
    doc.ajouter<EspacePdf>(8);
    doc.ajouter<TextePdf>(e.mention, ci::style(8, false, c, Qt::black, true));
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  ci::creditsRouleau(doc, e);
}
}  // namespace piecesRecuTransport
