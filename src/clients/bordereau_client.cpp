/*
 * Builds the payment voucher in two steps. lire gathers the firm's details, the wording and the
 * current time into a plain BordereauClientDoc, and pdfBordereauClient lays that document out
 * without going back to the preferences. The same document can therefore be printed in several
 * formats with the same content and date.
 */
#include "clients/bordereau_client.h"

#include "core/entete_entreprise.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/termes_secteur.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"

namespace bordereauClient {
namespace {}  // namespace
}  // namespace bordereauClient

BordereauClientDoc BordereauClientDoc::lire(const QString& client, double total, double paye, double reste) {
  const auto& p = PreferencesStore::instance();
  BordereauClientDoc d;
  const EnteteEntreprise firme = EnteteEntreprise::lire();
  d.agent = firme.nom;
  d.entreprise = firme.entreprise;
  // Keep this call ahead of etudiant() and annee() below: they take no argument, so the sector can
  // reach them only through TermesSecteur.
  const QString secteur = TermesSecteur::setSecteur(p.texte(QStringLiteral("secteur")));
  d.adresse = firme.adresse;
  d.telephone = firme.telephone;
  d.info = firme.info;
  d.succursale = firme.succursale;
  const QString devise = p.texte(QStringLiteral("devise"));
  // An empty preference falls back to FC, so that the amounts do not print without a currency.
  d.devise = devise.isEmpty() ? QStringLiteral("FC") : devise;
  const bool ecole = estSecteurEcole(secteur);
  d.titre = ecole ? QStringLiteral("Bordereau de Paiement") : QStringLiteral("Paiement Progressif");
  // Outside schools both lines stay empty, and that emptiness is what tells the layout to leave
  // them out.
  if (ecole) {
    d.ligneEtudiant = TermesSecteur::etudiant() + QStringLiteral("(e): ") + client;
    d.ligneAnnee = TermesSecteur::annee() + QStringLiteral(": ") + p.texte(QStringLiteral("ann"));
  }
  d.client = client;
  // Stored as text at this point, so the voucher shows when it was prepared, not when the PDF is
  // produced.
  d.date = horloge::maintenant().toString(formatsDate::kMomentStocke);
  d.total = total;
  d.paye = paye;
  d.reste = reste;
  return d;
}

QByteArray pdfBordereauClient(const BordereauClientDoc& d, const FormatPdf& format) {
  // Blocks come out in the order they are added, so moving an ajouter call moves the line on
  // paper.
  DocumentPdf doc(format.avecMarge(10));
  doc.setTitre(d.titre);
  const StylePdf centre16{16, true, false, Qt::black, AlignementPdf::centre};
  const StylePdf centre14{14, true, false, Qt::black, AlignementPdf::centre};
  const StylePdf corps{11};
  const StylePdf grand{15};
  doc.ajouter<TextePdf>(d.entreprise, centre16);
  // A firm whose branch bears the same name would otherwise see it printed twice.
  if (d.succursale != d.entreprise)
    doc.ajouter<TextePdf>(QStringLiteral("Succursale: ") + d.succursale, centre14);
  doc.ajouter<TextePdf>(d.titre, centre14);
  doc.ajouter<FiletPdf>();
  doc.ajouter<TextePdf>(d.info, corps);
  doc.ajouter<TextePdf>(QStringLiteral("Adresse: ") + d.adresse, corps);
  doc.ajouter<TextePdf>(QStringLiteral("Tél: ") + d.telephone, corps);
  doc.ajouter<TextePdf>(QStringLiteral("Agent: ") + d.agent, corps);
  // One test covers both lines because lire fills them together; a document filled by hand must do
  // the same.
  if (!d.ligneEtudiant.isEmpty()) {
    doc.ajouter<TextePdf>(d.ligneEtudiant, corps);
    doc.ajouter<TextePdf>(d.ligneAnnee, corps);
  }
  doc.ajouter<TextePdf>(QStringLiteral("Client(e): ") + d.client, grand);
  doc.ajouter<TextePdf>(QStringLiteral("Date: ") + d.date, corps);
  doc.ajouter<TextePdf>(QStringLiteral("Montant total: ") + montants::formatMontant(d.total, d.devise),
                        corps);
  doc.ajouter<TextePdf>(QStringLiteral("Total payé: ") + montants::formatMontant(d.paye, d.devise), corps);
  doc.ajouter<TextePdf>(QStringLiteral("Total restant: ") + montants::formatMontant(d.reste, d.devise),
                        grand);
  // The voucher ends with this space: nothing is printed after it.
  doc.ajouter<EspacePdf>(20);
  return doc.produire();
}
