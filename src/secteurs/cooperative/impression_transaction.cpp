/*
 * Turns one co-operative transaction into a printed receipt and runs the screen that prints it.
 * RecuTransaction joins the transaction map to the firm's stored settings, and pdfA4 and
 * pdfThermique lay that record out block by block in page order, returning PDF bytes. The screen
 * shows the receipt number at once, then its start-up task fills the record, queues one A4 print
 * and sends the operation to the server while that print is pending or running. Later prints come
 * from two buttons that open the format choice. The screen's record, chosen format and "printing"
 * flag are shared by these steps, so the record and format must be set before a print starts.
 */
#include "secteurs/cooperative/impression_transaction.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "core/en_texte.h"
#include "core/entete_entreprise.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/blocs_pdf.h"
#include "impression/blocs_recu_pdf.h"
#include "impression/cachet_recu.h"
#include "impression/codes_barres_pdf.h"
#include "impression/impression_recu.h"
#include "recus/etat_cadre_impression.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "secteurs/cooperative/suivi_operations.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/voile.h"

namespace impressionTransaction {
namespace {
const QColor kBleu(0x21, 0x96, 0xF3);
const QColor kVert(0x4C, 0xAF, 0x50);

// The loan's figures after the operation, as the member's cards show them; none on other receipts.
std::optional<operationsCooperative::ChiffresPret> pret(const QVariantMap& t) {
  const QVariant v = t.value(QStringLiteral("pret"));
  // A missing key gives an invalid QVariant and fails this test just as a text or number would, so
  // both layouts leave out their loan section instead of printing one full of zeros.
  if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap p = v.toMap();
  const auto n = [&p](const char* cle) { return lecteurNombre::champ(p, cle); };
  return operationsCooperative::chiffresPret(n("octroi"), n("interet"), n("rembours"), n("penalite"));
}

QString valeur(const QVariantMap& t, const char* cle) {
  return enTexte::valeur(t.value(QString::fromLatin1(cle)));
}

std::unique_ptr<BlocPdf> texte(const QString& t, StylePdf s) { return std::make_unique<TextePdf>(t, s); }

std::unique_ptr<BlocPdf> qr(const QString& payload, double cote, AlignementPdf a) {
  return std::make_unique<CodeBarresPdf>(SymboleCode::qr, payload, cote, cote, a);
}

// Date and time down to the second. The A4 body, its QR codes and the thermal rows all go through
// here, so they agree within one document.
QString date(const RecuTransaction& r) { return r.moment.toString(formatsDate::kMomentSecondes); }

double frais(const QVariantMap& t) { return operationsCooperative::nombre(t.value(QStringLiteral("frais"))); }

// A savings withdrawal takes its fee from the account too: the receipt says what left it.
bool retraitAvecFrais(const QVariantMap& t) {
  // The codes are compared exactly, case included. The fee is tested in centimes, the unit
  // totalDebite adds in, so a fee that comes to zero centimes does not produce a total equal to
  // the amount.
  return impressionTransaction::valeur(t, "type") == QLatin1String("Epargne") &&
         impressionTransaction::valeur(t, "operation") == QLatin1String("retrait") &&
         montants::centimes(frais(t)) > 0;
}
// Adds in centimes and goes back to units once, which avoids the drift of adding decimal fractions
// as doubles: 100.10 with a fee of 2.05 is 10010 + 205 = 10215, so 102.15. Both layouts call this
// only when retraitAvecFrais holds.
double totalDebite(const QVariantMap& t) {
  return double(montants::centimes(lecteurNombre::champ(t, "montant")) + montants::centimes(frais(t))) /
         100.0;
}
}  // namespace
}  // namespace impressionTransaction

// Takes a snapshot: a change to the settings afterwards does not reach a receipt already built.
// The transaction is taken by value and moved in.
RecuTransaction RecuTransaction::depuisPreferences(QVariantMap transaction) {
  const auto& p = PreferencesStore::instance();
  RecuTransaction r;
  r.transaction = std::move(transaction);
  // These three fields carry placeholder texts for a firm that has set nothing, and the A4 header
  // prints them. The thermal header prints the second reading below, so there an unset name or
  // address stays blank.
  const EnteteEntreprise firme = EnteteEntreprise::lire({.entreprise = QStringLiteral("Mon Entreprise"),
                                                         .adresse = QStringLiteral("Adresse non définie"),
                                                         .telephone = QStringLiteral("Non disponible")});
  r.entreprise = firme.entreprise;
  r.adresse = firme.adresse;
  r.telephone = firme.telephone;
  r.infos = p.texte(QStringLiteral("infos"));
  // The header's own copy shows what the firm set, without the receipt's fallbacks.
  const EnteteEntreprise telle = EnteteEntreprise::lire();
  // May be empty. pdfA4 then prints "N/A" in the body and "Caissier" under the signature line,
  // while pdfThermique prints an empty value.
  r.caissier = telle.nom;
  r.enteteEntreprise = telle.entreprise;
  r.enteteAdresse = telle.adresse;
  r.enteteTelephone = telle.telephone;
  r.mention = p.texte(QStringLiteral("mention_facture"));
  r.creditsProduit = p.texte(QStringLiteral("meruva"));
  r.logo = blocsRecu::logoDocuments();
  // A starting value: _imprimer puts the current time on its own copy for each print.
  r.moment = horloge::maintenant();
  return r;
}

// The transaction's iu, or the account number when iu is empty: an empty iu with account "C-12"
// gives "C-12". With both empty the result is empty, and callers that show it must choose their
// own substitute, as the screen does with "N/A".
QString RecuTransaction::numero() const {
  const QString iu = impressionTransaction::valeur(transaction, "iu");
  return iu.isEmpty() ? impressionTransaction::valeur(transaction, "numero_compte") : iu;
}

// Labelled fields split by a bar, with the currency glued to the amount, in the shape
// ID:…|DATE:…|MONTANT:…|TYPE:Epargne|OPERATION:retrait. The operation is the raw code here,
// whereas the table on the page shows its label. A reader of the code depends on this order and
// these labels, so a change here changes what a scan returns.
QString RecuTransaction::qrA4() const {
  return QStringLiteral("ID:") + numero() + QStringLiteral("|DATE:") + impressionTransaction::date(*this) +
         QStringLiteral("|MONTANT:") + montants::formatSimple(lecteurNombre::champ(transaction, "montant")) +
         impressionTransaction::valeur(transaction, "devise") + QStringLiteral("|TYPE:") +
         impressionTransaction::valeur(transaction, "type") + QStringLiteral("|OPERATION:") +
         impressionTransaction::valeur(transaction, "operation");
}

// Number, day, then amount with currency, without labels, time or type. The shorter text needs
// fewer QR modules, which keeps them larger in the small square printed on the roll.
QString RecuTransaction::qrThermique() const {
  return numero() + QLatin1Char('|') + moment.toString(formatsDate::kJour) + QLatin1Char('|') +
         montants::formatSimple(lecteurNombre::champ(transaction, "montant")) +
         impressionTransaction::valeur(transaction, "devise");
}

namespace recuTransaction {
// Blocks appear in the order they are added, so moving a call moves its section on the page.
// Nothing in the record is modified, and the moment is read from it and not from the clock, which
// is why the two QR codes on the page carry the same payload.
QByteArray pdfA4(const RecuTransaction& r) {
  const QVariantMap& t = r.transaction;
  const QString numero = r.numero();
  const QString caissier = r.caissier.isEmpty() ? QStringLiteral("N/A") : r.caissier;
  DocumentPdf doc(FormatPdf::a4(56.69));
  doc.setTitre(QStringLiteral("REÇU DE TRANSACTION"));

  auto gauche = std::make_unique<PilePdf>();
  // Without a logo the gap below it is skipped too, so the firm's name starts at the top of the
  // column.
  if (!r.logo.isEmpty()) {
    gauche->ajouterBloc(ImagePdf::depuisOctets(r.logo, 40, AlignementPdf::gauche));
    gauche->ajouter<EspacePdf>(5);
  }
  gauche->ajouterBloc(impressionTransaction::texte(
      r.entreprise, cadreImpression::style(24, true, AlignementPdf::gauche, impressionTransaction::kBleu)));
  gauche->ajouter<EspacePdf>(4);
  gauche->ajouterBloc(impressionTransaction::texte(r.adresse, cadreImpression::style(11)));
  gauche->ajouterBloc(
      impressionTransaction::texte(QStringLiteral("Téléphone: ") + r.telephone, cadreImpression::style(11)));
  if (!r.infos.isEmpty())
    gauche->ajouterBloc(impressionTransaction::texte(
        r.infos, cadreImpression::style(10, false, AlignementPdf::gauche, Qt::black, true)));
  auto droite = std::make_unique<PilePdf>();
  droite->ajouterBloc(impressionTransaction::texte(
      QStringLiteral("REÇU DE TRANSACTION"),
      cadreImpression::style(20, true, AlignementPdf::droite, impressionTransaction::kBleu)));
  droite->ajouter<EspacePdf>(8);
  droite->ajouterBloc(impressionTransaction::qr(r.qrA4(), 64, AlignementPdf::droite));
  droite->ajouter<EspacePdf>(8);
  droite->ajouterBloc(impressionTransaction::texte(QStringLiteral("N°: ") + numero,
                                                   cadreImpression::style(10, true, AlignementPdf::droite)));
  // Both piles change owner here and the local pointers are null afterwards: any block for the
  // header must be added above this line.
  doc.ajouter<LignePdf>().colonne(std::move(gauche)).colonne(std::move(droite));
  doc.ajouter<FiletPdf>(2, impressionTransaction::kBleu, false, 0);
  // Spaces sized so that the longest receipt (a withdrawal with its fee and the product's terms)
  // keeps its verification footer on its one page.
  doc.ajouter<EspacePdf>(14);

  const auto pile = [](std::initializer_list<QString> lignes, AlignementPdf a) {
    auto p = std::make_unique<PilePdf>();
    for (const QString& l : lignes)
      p->ajouterBloc(impressionTransaction::texte(l, cadreImpression::style(11, false, a)));
    return p;
  };
  doc.ajouter<LignePdf>()
      .colonne(pile({QStringLiteral("Date: ") + impressionTransaction::date(r),
                     QStringLiteral("Caissier: ") + caissier},
                    AlignementPdf::gauche))
      .colonne(pile({QStringLiteral("Client: ") + impressionTransaction::valeur(t, "client"),
                     QStringLiteral("Réf: ") + numero},
                    AlignementPdf::droite));
  doc.ajouter<EspacePdf>(14);
  doc.ajouterBloc(impressionTransaction::texte(
      QStringLiteral("DÉTAILS DE LA TRANSACTION"),
      cadreImpression::style(14, true, AlignementPdf::gauche, impressionTransaction::kBleu)));
  doc.ajouter<EspacePdf>(6);
  // The first row is the table's bold header row.
  auto& tableau = doc.ajouter<TableauPdf>(
      std::vector<ColonnePdf>{ColonnePdf{QStringLiteral("Type d'opération"), 0, 1},
                              ColonnePdf{impressionTransaction::valeur(t, "type"), 0, 2}});
  // The table already belongs to the document. Its styles and rows are filled in through the
  // reference, which must happen before doc.produire() at the end.
  tableau.styleEntete = cadreImpression::style(11, true);
  tableau.styleCorps = cadreImpression::style(11);
  // The header row holds data, the transaction type, and not column titles, so a white fill lets
  // it read as the first of the rows, set apart by its bold text alone.
  tableau.fondEntete = Qt::white;
  tableau.couleurBordure = QColor(0xDD, 0xDD, 0xDD);
  tableau.remplissage = 4;
  tableau.ajouterLigne({QStringLiteral("Produit"), impressionTransaction::valeur(t, "produit")});
  tableau.ajouterLigne({QStringLiteral("Opération"),
                        libellesCodes::libelleCode(impressionTransaction::valeur(t, "operation"))});
  tableau.ajouterLigne({QStringLiteral("Référence"), numero});
  // For a withdrawal of 100 with a fee of 2, these rows show 2 and 102, while the large box below
  // still shows 100: that box prints the transaction's amount without the fee.
  if (impressionTransaction::retraitAvecFrais(t)) {
    const QString devise = impressionTransaction::valeur(t, "devise");
    tableau.ajouterLigne({QStringLiteral("Frais de retrait"),
                          montants::formatMontant(impressionTransaction::frais(t), devise)});
    tableau.ajouterLigne({QStringLiteral("Total débité du compte"),
                          montants::formatMontant(impressionTransaction::totalDebite(t), devise)});
  }
  doc.ajouter<EspacePdf>(14);

  auto& boite = doc.ajouter<BoiteMontantPdf>();
  boite.legende = QStringLiteral("MONTANT TOTAL");
  boite.sLegende = cadreImpression::style(16, true, AlignementPdf::centre, impressionTransaction::kBleu);
  boite.montant = montants::formatFixe(lecteurNombre::champ(t, "montant"));
  boite.sMontant = cadreImpression::style(36, true, AlignementPdf::gauche, impressionTransaction::kVert);
  boite.devise = impressionTransaction::valeur(t, "devise");
  boite.sDevise = cadreImpression::style(24, true, AlignementPdf::gauche, impressionTransaction::kVert);
  boite.bordure = impressionTransaction::kBleu;
  boite.epaisseur = 2;
  boite.rayon = 8;
  boite.marge = 14;
  boite.espaceLegende = 8;
  boite.ecart = 10;
  doc.ajouter<EspacePdf>(14);
  // The local variable takes the function's name, so the call has to be qualified; a bare pret(t)
  // would refer to the variable being declared and not compile. The same applies in pdfThermique.
  if (const auto pret = impressionTransaction::pret(t)) {
    doc.ajouterBloc(impressionTransaction::texte(
        QStringLiteral("SITUATION DU PRÊT"),
        cadreImpression::style(14, true, AlignementPdf::gauche, impressionTransaction::kBleu)));
    doc.ajouter<EspacePdf>(6);
    auto& p = doc.ajouter<TableauPdf>(
        std::vector<ColonnePdf>{ColonnePdf{QString(), 0, 1}, ColonnePdf{QString(), 0, 2}});
    p.styleCorps = cadreImpression::style(11);
    p.couleurBordure = QColor(0xDD, 0xDD, 0xDD);
    p.remplissage = 4;
    // The columns have empty titles, so the header is switched off to avoid a blank first row.
    p.afficherEntete = false;
    // The labels and figures come from the same lignesPret call as on the thermal receipt, so the
    // two formats list the same loan lines.
    for (const auto& [libelle, valeur] :
         operationsCooperative::lignesPret(*pret, impressionTransaction::valeur(t, "devise")))
      p.ajouterLigne({libelle, valeur});
    doc.ajouter<EspacePdf>(14);
  }

  // toMap() gives an empty map when the key is missing or holds something else, and the whole
  // section is then left out.
  const QVariantMap details = t.value(QStringLiteral("produit_details")).toMap();
  if (!details.isEmpty()) {
    // Exactly "Credit" selects the loan terms; any other type falls through to the savings terms
    // below.
    const bool credit = impressionTransaction::valeur(t, "type") == QLatin1String("Credit");
    const auto v = [&](const char* cle) { return impressionTransaction::valeur(details, cle); };
    // A rate the product row holds as a number reads as a French percentage; any other text as it is.
    const auto pct = [&](const char* cle) {
      const std::optional<double> n = lecteurNombre::valeur(details.value(QLatin1String(cle)));
      // The number goes to formatPourcent bare, whereas the text branch appends the sign here.
      return n ? montants::formatPourcent(*n) : v(cle) + QStringLiteral("%");
    };
    // Each branch spells out the full list type because a braced list cannot stand alone as an
    // operand of the conditional operator.
    const QList<std::pair<QString, QString>> lignes =
        credit ? QList<std::pair<QString, QString>>{{QStringLiteral("Taux d'intérêt:"), pct("taux")},
                                                    {QStringLiteral("Taux de pénalité:"),
                                                     pct("pourcentage_penalite")},
                                                    {QStringLiteral("Mode de remboursement:"),
                                                     v("mode_remboursement")}}
               : QList<std::pair<QString, QString>>{
                     {QStringLiteral("Taux DAT:"), pct("pourcentage_dat")},
                     {QStringLiteral("Taux de retrait:"), pct("pourcentage_retrait")},
                     {QStringLiteral("Fréquence des intérêts:"), v("frequence_interet")}};
    doc.ajouterBloc(impressionTransaction::texte(
        QStringLiteral("CARACTÉRISTIQUES DU PRODUIT"),
        cadreImpression::style(14, true, AlignementPdf::gauche, impressionTransaction::kBleu)));
    doc.ajouter<EspacePdf>(6);
    for (const auto& [libelle, valeur] : lignes) {
      doc.ajouter<EspacePdf>(2);
      doc.ajouter<LignePdf>()
          .colonneFixe(impressionTransaction::texte(QStringLiteral("    • ") + libelle,
                                                    cadreImpression::style(11, true)),
                       190)
          .colonne(impressionTransaction::texte(valeur, cadreImpression::style(11)));
      doc.ajouter<EspacePdf>(2);
    }
  }

  doc.ajouter<EspacePdf>(16);
  const QString kSoulignes(27, QLatin1Char('_'));
  // Stacks the title, a gap left for the handwriting, the rule and the printed name, all on one
  // alignment so the cashier's block hugs the left edge and the client's the right.
  const auto signature = [&](const QString& titre, const QString& nom, AlignementPdf a) {
    auto p = std::make_unique<PilePdf>();
    p->ajouterBloc(impressionTransaction::texte(titre, cadreImpression::style(11, false, a)));
    p->ajouter<EspacePdf>(22);
    p->ajouterBloc(impressionTransaction::texte(kSoulignes, cadreImpression::style(11, false, a)));
    p->ajouterBloc(impressionTransaction::texte(nom, cadreImpression::style(11, true, a)));
    return p;
  };
  // The substitute is for the signature block alone; the "Client:" line near the top prints the
  // stored value even when it is empty.
  const QString client = impressionTransaction::valeur(t, "client").isEmpty()
                             ? QStringLiteral("Client")
                             : impressionTransaction::valeur(t, "client");
  doc.ajouter<LignePdf>()
      .colonne(signature(QStringLiteral("Signature du caissier"),
                         r.caissier.isEmpty() ? QStringLiteral("Caissier") : r.caissier,
                         AlignementPdf::gauche))
      .colonne(signature(QStringLiteral("Signature du client"), client, AlignementPdf::droite));
  doc.ajouter<EspacePdf>(12);
  doc.ajouter<FiletPdf>(1, Qt::black, false, 4);
  // The same payload as in the header, repeated beside the invitation to scan.
  doc.ajouterBloc(impressionTransaction::qr(r.qrA4(), 50, AlignementPdf::centre));
  doc.ajouter<EspacePdf>(8);
  doc.ajouterBloc(
      impressionTransaction::texte(QStringLiteral("Scannez pour vérifier la transaction"),
                                   cadreImpression::style(9, false, AlignementPdf::centre, Qt::black, true)));
  doc.ajouterBloc(impressionTransaction::texte(QStringLiteral("Réf: ") + numero,
                                               cadreImpression::style(8, false, AlignementPdf::centre)));
  return doc.produire();
}

// The narrow counterpart of pdfA4. Its wording and number formats differ, and its rows show iu and
// the account number separately, where numero() would merge them into one.
QByteArray pdfThermique(const RecuTransaction& r) {
  const QVariantMap& t = r.transaction;
  const FormatPdf format = cadreImpression::formatRouleau();
  const double largeur = format.largeur;
  DocumentPdf doc(format);
  doc.setTitre(QStringLiteral("REÇU DE PAIEMENT"));
  // The stamp layer is built for the roll's own width and laid in the foreground. When calque
  // returns nothing, the document simply has no such layer.
  if (auto calque = CachetRecu::calque(largeur)) doc.setPremierPlan(std::move(*calque));
  const auto centre = [](double taille, bool gras = false, bool italique = false) {
    return cadreImpression::style(taille, gras, AlignementPdf::centre, Qt::black, italique);
  };
  if (!r.logo.isEmpty()) {
    doc.ajouterBloc(ImagePdf::depuisOctets(r.logo, 40, AlignementPdf::centre));
    doc.ajouter<EspacePdf>(5);
  }
  doc.ajouterBloc(impressionTransaction::texte(r.enteteEntreprise, centre(13, true)));
  doc.ajouter<EspacePdf>(2);
  doc.ajouterBloc(impressionTransaction::texte(r.enteteAdresse, centre(8)));
  doc.ajouterBloc(impressionTransaction::texte(QStringLiteral("Tel: ") + r.enteteTelephone, centre(8)));
  doc.ajouter<FiletPdf>(1, Qt::black, false, 1);
  doc.ajouterBloc(impressionTransaction::texte(QStringLiteral("REÇU DE PAIEMENT"), centre(10, true)));
  doc.ajouterBloc(
      impressionTransaction::texte(impressionTransaction::valeur(t, "produit"), centre(10, true)));
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 1);
  const QString type = impressionTransaction::valeur(t, "type");
  const QString op = impressionTransaction::valeur(t, "operation");
  const QString client = impressionTransaction::valeur(t, "client");
  // These rows are printed even when their value is empty; the member's name is the one with a
  // substitute text. Rows that depend on the operation are appended after them.
  QList<std::pair<QString, QString>> lignes{
      {QStringLiteral("Date:"), impressionTransaction::date(r)},
      {QStringLiteral("N° Transaction:"), impressionTransaction::valeur(t, "iu")},
      {QStringLiteral("Membre:"), client.isEmpty() ? QStringLiteral("Non spécifié") : client},
      {QStringLiteral("N° Compte:"), impressionTransaction::valeur(t, "numero_compte")},
      {QStringLiteral("Type:"), impressionTransaction::valeur(t, "type_client")},
      {QStringLiteral("Catégorie:"), type},
      {QStringLiteral("Succursale:"), impressionTransaction::valeur(t, "succursaleNom")},
      {QStringLiteral("Opération:"), libellesCodes::libelleCode(op)},
      {QStringLiteral("Mode paiement:"), impressionTransaction::valeur(t, "mode_paiement")},
      {QStringLiteral("Caissier:"), r.caissier}};
  // The field "frais" has two meanings. On a savings withdrawal it is a sum of money; on a loan's
  // "octroi" it is printed as the interest rate, through formatQuantiteFr and not the money
  // format. For other operations this layout does not print it.
  const double montantFrais = operationsCooperative::nombre(t.value(QStringLiteral("frais")));
  const QString frais = montants::formatFr(montantFrais);
  // Unlike the A4 table, the fee row appears here for a zero fee as well; the total row still
  // needs a fee above zero. A withdrawal of 50 with no fee therefore gets one extra row, and one
  // with a fee of 1 gets two, the second showing 51.
  if (type == QLatin1String("Epargne") && op == QLatin1String("retrait")) {
    lignes.append({QStringLiteral("Frais:"), frais});
    if (impressionTransaction::retraitAvecFrais(t))
      lignes.append(
          {QStringLiteral("Total débité:"), montants::formatFr(impressionTransaction::totalDebite(t))});
  }
  if (type == QLatin1String("Credit") && op == QLatin1String("octroi"))
    lignes.append({QStringLiteral("Taux intérêt:"), montants::formatQuantiteFr(montantFrais)});
  // The label column has a fixed width so the values line up on the right edge from row to row.
  // The loan lines further down repeat the same measures to continue that alignment.
  for (const auto& [libelle, valeur] : lignes) {
    doc.ajouter<EspacePdf>(1);
    doc.ajouter<LignePdf>()
        .colonneFixe(impressionTransaction::texte(libelle, cadreImpression::style(8)), 72)
        .colonne(
            impressionTransaction::texte(valeur, cadreImpression::style(8, true, AlignementPdf::droite)));
    doc.ajouter<EspacePdf>(1);
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 1);
  auto& boite = doc.ajouter<BoiteMontantPdf>();
  boite.legende = QStringLiteral("MONTANT");
  boite.sLegende = centre(9, true);
  boite.montant = montants::formatFr(lecteurNombre::champ(t, "montant"));
  boite.sMontant = cadreImpression::style(14, true);
  boite.devise = impressionTransaction::valeur(t, "devise");
  boite.sDevise = cadreImpression::style(12, true);
  boite.bordure = Qt::black;
  if (const auto pret = impressionTransaction::pret(t)) {
    doc.ajouter<EspacePdf>(4);
    for (const auto& [libelle, valeur] :
         operationsCooperative::lignesPret(*pret, impressionTransaction::valeur(t, "devise"))) {
      doc.ajouter<EspacePdf>(1);
      // The colon is added here to match the rows above, since the A4 table prints the same labels
      // bare in its cells.
      doc.ajouter<LignePdf>()
          .colonneFixe(impressionTransaction::texte(libelle + QLatin1Char(':'), cadreImpression::style(8)),
                       72)
          .colonne(
              impressionTransaction::texte(valeur, cadreImpression::style(8, true, AlignementPdf::droite)));
      doc.ajouter<EspacePdf>(1);
    }
    doc.ajouter<FiletPdf>(0.5, Qt::black, false, 1);
  }
  doc.ajouter<EspacePdf>(8);
  doc.ajouterBloc(impressionTransaction::qr(r.qrThermique(), 50, AlignementPdf::centre));
  doc.ajouter<EspacePdf>(8);
  // A stored text that reads "null" counts as no mention, so the word is not printed on the
  // receipt. The gap after the mention goes with it.
  if (!r.mention.isEmpty() && r.mention != QLatin1String("null")) {
    doc.ajouterBloc(impressionTransaction::texte(r.mention, centre(11, false, true)));
    doc.ajouter<EspacePdf>(10);
  }
  // The footer closes the strip, so new blocks belong above this call.
  cadreImpression::piedRecu(doc, r.creditsProduit, 10);
  return doc.produire();
}
}  // namespace recuTransaction

ImpressionTransaction::ImpressionTransaction(QVariantMap transaction, QWidget* parent)
    : QWidget(parent), _transaction(std::move(transaction)) {
  setObjectName(QStringLiteral("ImpressionTransaction"));
  // numero() needs nothing but the transaction, so the title can be shown before the settings are
  // read. iitiii later replaces the whole record.
  _recu.transaction = _transaction;
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Imprimer"), &droite));
  // "N/A" is for display: the record keeps its empty number, and the documents and the print job's
  // name use that one.
  const QString numero = _recu.numero().isEmpty() ? QStringLiteral("N/A") : _recu.numero();
  auto* sous = libelle::simple(numero, this, "discret", QStringLiteral("numeroRecu"));
  droite->addWidget(sous);
  _imprimerBarre = bouton::simple(QStringLiteral("🖨"), this, {}, QStringLiteral("imprimerBarre"));
  _imprimerBarre->setToolTip(QStringLiteral("Imprimer"));
  _imprimerBarre->setAccessibleName(QStringLiteral("Imprimer"));
  connect(_imprimerBarre, &QPushButton::clicked, this, &ImpressionTransaction::montrerChoixFormat);
  droite->addWidget(_imprimerBarre);
  // The bar's arrow goes back to the co-operative's home, not to the counter below.
  if (auto* retour = findChild<QAbstractButton*>(QStringLiteral("retour"))) {
    // Drops every connection on the arrow's signals, including the handler the title bar may have
    // given it. This must come before the new connect, otherwise the new handler would be removed
    // as well.
    retour->disconnect();
    connect(retour, &QAbstractButton::clicked, this, [this] {
      // The navigator is looked up at the click and not during construction, when the screen may
      // not have been placed in one yet. Without a navigator the click does nothing.
      if (auto* nav = Navigateur::de(this)) nav->replace(QStringLiteral("DashboardPage"));
    });
  }

  // Created without a parent widget; it gets its owner when racine takes it in through addLayout
  // below.
  auto* corps = disposition::colonne(nullptr, {20, 20, 20, 20});
  auto* carte = carte::cadre(this, QStringLiteral("carteRecu"));
  auto* lc = disposition::colonne(carte, {20, 24, 20, 24});
  auto* titre = libelle::simple(QStringLiteral("REÇU DE TRANSACTION"), carte, "titre");
  titre->setAlignment(Qt::AlignCenter);
  lc->addWidget(titre);
  auto* n = libelle::simple(QStringLiteral("N°: ") + numero, carte);
  n->setAlignment(Qt::AlignCenter);
  lc->addWidget(n);
  corps->addWidget(carte);
  corps->addStretch(1);
  auto* bas = new QHBoxLayout;
  bas->addStretch(1);
  _flottant = bouton::simple(QStringLiteral("🖨"), this, "primaire", QStringLiteral("imprimerFlottant"));
  _flottant->setAccessibleName(QStringLiteral("Imprimer"));
  _flottant->setFixedSize(56, 56);
  _flottant->setStyleSheet(QStringLiteral("border-radius: 28px; font-size: 20px;"));
  connect(_flottant, &QPushButton::clicked, this, &ImpressionTransaction::montrerChoixFormat);
  bas->addWidget(_flottant);
  corps->addLayout(bas);
  racine->addLayout(corps, 1);
  clavier::premierFocus(this, _flottant);
  // Kept last because a QCoro task runs at once up to its first wait: part of iitiii executes
  // inside this constructor, and the buttons its print will update must already exist.
  lancerTache(iitiii(), QStringLiteral("Reçu de transaction"));
}

QCoro::Task<> ImpressionTransaction::iitiii() {
  // The screen can be closed while the server is being waited for. After the co_await, members and
  // window() may be used only once this pointer has been checked.
  QPointer<ImpressionTransaction> self(this);
  _recu = RecuTransaction::depuisPreferences(_transaction);
  // Once the first frame is up: one A4 print without a tap.
  _format = QStringLiteral("a4");
  // The zero delay lets the constructor finish and control return to the event loop before
  // printing starts. With this as context, the call is dropped if the screen is destroyed first.
  // _recu and _format are set above because _imprimer reads both.
  QTimer::singleShot(0, this, [this] { lancerTache(_imprimer(), QStringLiteral("Impression du reçu")); });
  // The operation reaches the server while the print runs; its outcome is only logged.
  const QString echec =
      co_await suiviOperations::envoiOperations(QString(), impressionTransaction::valeur(_transaction, "iu"));
  // An empty text means success. A failure shows no message on this screen, and the print goes on
  // regardless of the outcome.
  if (self && echec.isEmpty())
    Avis::info(QStringLiteral("opérations synchronisés en ligne avec succès !"), 4000, window());
}

// Brings both buttons in line with _impressionEnCours, so it has to be called after each change of
// that flag. The floating button also swaps its icon for an ellipsis while a print runs.
void ImpressionTransaction::majBoutons() {
  _flottant->setEnabled(!_impressionEnCours);
  _flottant->setText(_impressionEnCours ? QStringLiteral("…") : QStringLiteral("🖨"));
  _imprimerBarre->setEnabled(!_impressionEnCours);
}

// Not a coroutine itself: it prepares the job and hands back the task from
// impressionRecu::imprimer. The format is read once here, so a later change of _format does not
// affect a job already prepared.
QCoro::Task<> ImpressionTransaction::_imprimer() {
  const bool thermique = _format == QLatin1String("thermique");
  return impressionRecu::imprimer(
      this,
      {[this, thermique] {
         // Works on a copy so that the page and its QR code carry the time this document is
         // produced, while _recu stays as it was loaded. Printing again ten minutes later gives a
         // receipt dated ten minutes later.
         RecuTransaction r = _recu;
         r.moment = horloge::maintenant();
         return thermique ? recuTransaction::pdfThermique(r) : recuTransaction::pdfA4(r);
       },
       QStringLiteral("Reçu_Transaction_") + _recu.numero(), thermique, _impressionEnCours},
      [this](bool oui) {
        // The flag changes before the buttons are refreshed, because majBoutons reads it.
        // montrerChoixFormat tests the same flag to refuse a second print.
        _impressionEnCours = oui;
        majBoutons();
      },
      [](QWidget* ecran, const QString& erreur) {
        auto* m = new QMessageBox(QMessageBox::Warning, QStringLiteral("Erreur d'impression"),
                                  QStringLiteral("Impossible d'imprimer: ") + erreur, QMessageBox::Ok,
                                  ecran->window());
        m->setObjectName(QStringLiteral("ErreurImpression"));
        // The error text comes from outside this class; as plain text, any markup in it is shown
        // literally and not interpreted by Qt.
        m->setTextFormat(Qt::PlainText);
        // open() returns immediately, so nothing here is left to delete the box; it frees itself
        // when closed.
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->open();
      });
}

void ImpressionTransaction::montrerChoixFormat() {
  // The buttons are disabled during a print, but this test also holds for a call that does not
  // come from them.
  if (_impressionEnCours) return;
  // The dialogue starts on the current _format, which is "a4" after the automatic print. The first
  // callback stores the choice, so it is offered again next time; the second starts the print, and
  // _imprimer then picks up the stored value.
  impressionRecu::dialogueFormat(
      this,
      {.format = _format,
       .choix = {{"thermique", "Format Thermique (80mm)", "Pour imprimantes thermiques"},
                 {"a4", "Format A4", "Pour imprimantes standards"}}},
      [this](const QString& v) { _format = v; },
      [this] { lancerTache(_imprimer(), QStringLiteral("Impression du reçu")); });
}
