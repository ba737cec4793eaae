/*
 * Builds a deposit receipt in three forms: an A4 PDF, a PDF for a thermal roll and a plain text to
 * share. depuisPreferences gathers the transaction map, the firm details, the logo and the moment
 * into one RecuCoopec, and the three builders read from it. The amount, the currency and the QR
 * payload pass through the struct's own methods, so both PDFs carry the same values. Each PDF is
 * laid out by adding blocks to a DocumentPdf from top to bottom, and produire() turns them into
 * bytes once the last block is in.
 */
#include "secteurs/banque_coop/recu_coopec.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>

#include "core/chemins.h"
#include "core/entete_entreprise.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "impression/blocs_pdf.h"
#include "impression/blocs_recu_pdf.h"
#include "impression/codes_barres_pdf.h"
#include "impression/polices_pdf.h"
#include "recus/etat_cadre_impression.h"

namespace recuCoopec {
namespace {
const QColor kBleu(0x19, 0x76, 0xD2);
const QColor kVert(0x2E, 0x7D, 0x32);
const QColor kRouge(0xD3, 0x2F, 0x2F);

// A missing key gives an empty string, so a line without a value still prints its label.
QString valeur(const QVariantMap& t, const char* cle) { return t.value(QString::fromLatin1(cle)).toString(); }

std::unique_ptr<BlocPdf> texte(const QString& t, StylePdf s) { return std::make_unique<TextePdf>(t, s); }

// The symbol is square: cote serves as both width and height.
std::unique_ptr<BlocPdf> qr(const QString& payload, double cote, AlignementPdf a) {
  return std::make_unique<CodeBarresPdf>(SymboleCode::qr, payload, cote, cote, a);
}

// Null when there is no logo. The callers test the pointer and then leave out the spacer too, so
// that the heading starts at the top without a gap.
std::unique_ptr<BlocPdf> blocLogo(const QByteArray& logo, double cote, AlignementPdf a) {
  if (logo.isEmpty()) return nullptr;
  return ImagePdf::depuisOctets(logo, cote, a);
}

// Shared by both PDFs and the QR payload, so the printed date and the scanned one have the same
// form. textePartage uses the other format, kMoment.
QString dateRecu(const RecuCoopec& r) { return r.moment.toString(formatsDate::kMomentSecondes); }

// The line to sign on, 27 underscores. Being text, it follows the alignment of its signature
// column.
const QString kSoulignes = QString(27, QLatin1Char('_'));
}  // namespace
}  // namespace recuCoopec

// The moment is taken once, here, and not from the transaction: all documents built from one
// RecuCoopec bear the same date, while a second call for the same transaction gets a new one.
RecuCoopec RecuCoopec::depuisPreferences(QVariantMap transaction, bool duplicata) {
  auto& p = PreferencesStore::instance();
  RecuCoopec r;
  r.transaction = std::move(transaction);
  r.duplicata = duplicata;
  r.logo = recuCoopec::chargerLogo();
  const EnteteEntreprise firme = EnteteEntreprise::lire({.entreprise = QStringLiteral("Ve Dizavi"),
                                                         .adresse = QStringLiteral("Adresse non définie"),
                                                         .telephone = QStringLiteral("Non disponible")});
  r.entreprise = firme.entreprise;
  r.adresse = firme.adresse;
  r.telephone = firme.telephone;
  r.mention = p.texte(QStringLiteral("mention_facture"));
  r.creditsProduit = p.texte(QStringLiteral("meruva"));
  r.agent = p.texte(QStringLiteral("nom"));
  r.moment = horloge::maintenant();
  return r;
}

QString RecuCoopec::montantTexte() const {
  return montants::formatFr(transaction.value(QStringLiteral("montant")).toDouble());
}

// Only a null value falls back to USD; an empty text stays empty.
QString RecuCoopec::devise() const {
  const QVariant d = transaction.value(QStringLiteral("devise"));
  return d.isNull() ? QStringLiteral("USD") : d.toString();
}

// The order of the five fields is the format a scanner reads. With idtrans T1, nomMembre Awa,
// montant 1234.5 and no devise, it gives T1|Awa|1234.5|null| and then the date. The currency is
// read raw here, not through devise(), so the USD default shown on the page does not enter the
// payload.
QString RecuCoopec::payloadQr() const {
  // Keeps none and empty apart: a null value gives the word null, an empty text leaves nothing
  // between its two bars.
  const auto champ = [this](const char* cle) {
    const QVariant v = transaction.value(QString::fromLatin1(cle));
    return v.isNull() ? QStringLiteral("null") : v.toString();
  };
  // The amount skips champ because it needs formatSimple, not the French form with grouped digits
  // that is printed.
  const QVariant m = transaction.value(QStringLiteral("montant"));
  const QString montant = m.isNull() ? QStringLiteral("null") : montants::formatSimple(m.toDouble());
  return champ("idtrans") + QLatin1Char('|') + champ("nomMembre") + QLatin1Char('|') + montant +
         QLatin1Char('|') + champ("devise") + QLatin1Char('|') + recuCoopec::dateRecu(*this);
}

QString RecuCoopec::textePartage() const {
  const QString tirets(19, QLatin1Char('-'));
  // The stored mention can be the literal word "null", which counts as no mention, just like an
  // empty one.
  const QString fin = mention.isEmpty() || mention == QLatin1String("null")
                          ? QStringLiteral("Merci pour votre confiance")
                          : mention;
  // The brackets around the conditional matter: + binds tighter than ?:, and without them the
  // title would belong to the second branch only and vanish from a duplicate.
  const QStringList lignes{
      (duplicata ? QStringLiteral("DUPLICATA - ") : QString()) + QStringLiteral("REÇU DE DÉPÔT"),
      tirets,
      QStringLiteral("N° opération : ") + recuCoopec::valeur(transaction, "idtrans"),
      QStringLiteral("Date : ") + moment.toString(formatsDate::kMoment),
      QStringLiteral("Membre : ") + recuCoopec::valeur(transaction, "nomMembre"),
      QStringLiteral("Tél : ") + recuCoopec::valeur(transaction, "telephoneMembre"),
      QStringLiteral("Compte : ") + recuCoopec::valeur(transaction, "compte"),
      QStringLiteral("Opérateur : ") + agent,
      tirets,
      QStringLiteral("MONTANT : ") + devise() + QLatin1Char(' ') + montantTexte(),
      tirets,
      fin};
  return lignes.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

namespace recuCoopec {
QByteArray chargerLogo() { return blocsRecu::logoDocuments(); }

// The payload is computed once and drawn twice, at 80 in the heading and at 60 at the foot. The
// local named qr hides the helper of the same name, hence the qualified recuCoopec::qr calls
// below.
QByteArray pdfA4(const RecuCoopec& r) {
  const QVariantMap& t = r.transaction;
  const QString qr = r.payloadQr();
  DocumentPdf doc(FormatPdf::a4(56.69));
  doc.setTitre(QStringLiteral("REÇU DE DÉPÔT"));

  // The heading is two stacks side by side, firm on the left, title and code on the right. They
  // are filled first, since moving them into the LignePdf hands over their ownership and leaves
  // both pointers null.
  auto gauche = std::make_unique<PilePdf>();
  if (auto logo = blocLogo(r.logo, 60, AlignementPdf::gauche)) {
    gauche->ajouterBloc(std::move(logo));
    gauche->ajouter<EspacePdf>(5);
  }
  gauche->ajouterBloc(
      recuCoopec::texte(r.entreprise, cadreImpression::style(20, true, AlignementPdf::gauche, kBleu)));
  gauche->ajouter<EspacePdf>(4);
  gauche->ajouterBloc(recuCoopec::texte(r.adresse, cadreImpression::style(11)));
  gauche->ajouterBloc(recuCoopec::texte(QStringLiteral("Tel: ") + r.telephone, cadreImpression::style(11)));
  auto droite = std::make_unique<PilePdf>();
  if (r.duplicata) {
    droite->ajouterBloc(recuCoopec::texte(QStringLiteral("DUPLICATA"),
                                          cadreImpression::style(16, true, AlignementPdf::droite, kRouge)));
    droite->ajouter<EspacePdf>(4);
  }
  droite->ajouterBloc(recuCoopec::texte(QStringLiteral("REÇU DE DÉPÔT"),
                                        cadreImpression::style(18, true, AlignementPdf::droite, kBleu)));
  droite->ajouter<EspacePdf>(8);
  droite->ajouterBloc(recuCoopec::qr(qr, 80, AlignementPdf::droite));
  doc.ajouter<LignePdf>().colonne(std::move(gauche)).colonne(std::move(droite));
  doc.ajouter<FiletPdf>(2, kBleu, false, 2);
  doc.ajouter<EspacePdf>(20);

  // Stacks label and value pairs as one column with a single alignment. The binding named valeur
  // hides the helper only inside the loop.
  auto details = [&](std::initializer_list<std::pair<QString, QString>> lignes, AlignementPdf a) {
    auto pile = std::make_unique<PilePdf>();
    for (const auto& [libelle, valeur] : lignes)
      pile->ajouterBloc(recuCoopec::texte(libelle + valeur, cadreImpression::style(11, false, a)));
    return pile;
  };
  doc.ajouter<LignePdf>()
      .colonne(details({{QStringLiteral("Date: "), dateRecu(r)},
                        {QStringLiteral("Opérateur: "), r.agent},
                        {QStringLiteral("N° opération: "), recuCoopec::valeur(t, "idtrans")}},
                       AlignementPdf::gauche))
      .colonne(details({{QStringLiteral("Membre: "), recuCoopec::valeur(t, "nomMembre")},
                        {QStringLiteral("Tél: "), recuCoopec::valeur(t, "telephoneMembre")},
                        {QStringLiteral("Compte: "), recuCoopec::valeur(t, "compte")}},
                       AlignementPdf::droite));
  doc.ajouter<EspacePdf>(20);

  // The box is already in the document when its fields are set through this reference, so they
  // must all be filled before produire().
  auto& boite = doc.ajouter<BoiteMontantPdf>();
  boite.legende = QStringLiteral("MONTANT TOTAL");
  boite.sLegende = cadreImpression::style(16, true, AlignementPdf::centre, kBleu);
  boite.montant = r.montantTexte();
  boite.sMontant = cadreImpression::style(36, true, AlignementPdf::gauche, kVert);
  boite.devise = r.devise();
  boite.sDevise = cadreImpression::style(24, true, AlignementPdf::gauche, kVert);
  boite.bordure = kBleu;
  boite.epaisseur = 2;
  boite.rayon = 8;
  boite.marge = 20;
  boite.espaceLegende = 10;
  boite.ecart = 10;
  doc.ajouter<EspacePdf>(30);

  // The 40 points between the title and the underscores are the room for the handwritten
  // signature; the printed name goes below the line.
  auto signature = [&](const QString& titre, const QString& nom, AlignementPdf a) {
    auto pile = std::make_unique<PilePdf>();
    pile->ajouterBloc(recuCoopec::texte(titre, cadreImpression::style(11, false, a)));
    pile->ajouter<EspacePdf>(40);
    pile->ajouterBloc(recuCoopec::texte(kSoulignes, cadreImpression::style(11, false, a)));
    pile->ajouterBloc(recuCoopec::texte(nom, cadreImpression::style(11, true, a)));
    return pile;
  };
  doc.ajouter<LignePdf>()
      .colonne(signature(QStringLiteral("Signature du caissier"), r.agent, AlignementPdf::gauche))
      .colonne(signature(QStringLiteral("Signature du membre"), recuCoopec::valeur(t, "nomMembre"),
                         AlignementPdf::droite));
  doc.ajouter<EspacePdf>(20);
  doc.ajouter<FiletPdf>(1, Qt::black, false, 4);
  doc.ajouterBloc(recuCoopec::qr(qr, 60, AlignementPdf::centre));
  doc.ajouter<EspacePdf>(8);
  doc.ajouterBloc(
      recuCoopec::texte(QStringLiteral("Scannez pour vérifier"),
                        cadreImpression::style(9, false, AlignementPdf::centre, Qt::black, true)));
  return doc.produire();
}

// Unlike the A4 page, the firm's name, address and telephone and the agent (userAgent) come from
// the transaction map here, not from the struct's fields. The logo, the mention and the credits
// still come from the struct.
QByteArray pdfThermique(const RecuCoopec& r) {
  const QVariantMap& t = r.transaction;
  DocumentPdf doc(cadreImpression::formatRouleau());
  doc.setTitre(QStringLiteral("REÇU DE DÉPÔT"));
  const auto centre = [](double taille, bool gras = false, QColor c = Qt::black, bool italique = false) {
    return cadreImpression::style(taille, gras, AlignementPdf::centre, c, italique);
  };
  if (auto logo = blocLogo(r.logo, 40, AlignementPdf::centre)) {
    doc.ajouterBloc(std::move(logo));
    doc.ajouter<EspacePdf>(5);
  }
  doc.ajouterBloc(recuCoopec::texte(recuCoopec::valeur(t, "entreprise"), centre(13, true)));
  doc.ajouter<EspacePdf>(2);
  doc.ajouterBloc(recuCoopec::texte(recuCoopec::valeur(t, "adresse"), centre(8)));
  doc.ajouterBloc(recuCoopec::texte(QStringLiteral("Tel: ") + recuCoopec::valeur(t, "telephone"), centre(8)));
  doc.ajouter<FiletPdf>(1, Qt::black, false, 1);
  if (r.duplicata)
    doc.ajouterBloc(recuCoopec::texte(QStringLiteral("*** DUPLICATA ***"), centre(10, true, kRouge)));
  doc.ajouterBloc(recuCoopec::texte(QStringLiteral("REÇU DE DÉPÔT"), centre(10, true)));
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 1);
  // The id, the longest value, leaves its short label no more than its own width: on a 58 mm roll it
  // would otherwise break over two lines.
  const struct {
    // UTF-8 bytes, decoded with fromUtf8 below: the accents of "Téléphone:" would come out wrong
    // if read as Latin-1.
    const char* libelle;
    QString valeur;
    // Fixed width of the label column; the value, aligned right, gets what remains of the roll.
    double largeurLibelle;
  } lignes[] = {{"ID:", recuCoopec::valeur(t, "idtrans"), 16},
                {"Date:", dateRecu(r), 46},
                {"Membre:", recuCoopec::valeur(t, "nomMembre"), 46},
                {"Téléphone:", recuCoopec::valeur(t, "telephoneMembre"), 46},
                {"Compte:", recuCoopec::valeur(t, "compte"), 46},
                {"Agent:", recuCoopec::valeur(t, "userAgent"), 46}};
  for (const auto& [libelle, valeur, largeurLibelle] : lignes) {
    doc.ajouter<EspacePdf>(1);
    doc.ajouter<LignePdf>()
        .colonneFixe(recuCoopec::texte(QString::fromUtf8(libelle), cadreImpression::style(8)), largeurLibelle)
        .colonne(recuCoopec::texte(valeur, cadreImpression::style(8, true, AlignementPdf::droite)));
    doc.ajouter<EspacePdf>(1);
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 1);
  auto& boite = doc.ajouter<BoiteMontantPdf>();
  boite.legende = QStringLiteral("MONTANT");
  boite.sLegende = centre(9, true);
  boite.montant = r.montantTexte();
  boite.sMontant = cadreImpression::style(14, true);
  boite.devise = r.devise();
  boite.sDevise = cadreImpression::style(12, true);
  boite.bordure = Qt::black;
  doc.ajouter<EspacePdf>(8);
  doc.ajouterBloc(qr(r.payloadQr(), 50, AlignementPdf::centre));
  // Without a mention the roll prints nothing here, spacer included, while textePartage puts a
  // thank-you line in its place.
  if (!r.mention.isEmpty() && r.mention != QLatin1String("null")) {
    doc.ajouter<EspacePdf>(8);
    doc.ajouterBloc(recuCoopec::texte(r.mention, centre(8, false, Qt::black, true)));
  }
  cadreImpression::piedRecu(doc, r.creditsProduit, 7);
  return doc.produire();
}
}  // namespace recuCoopec
