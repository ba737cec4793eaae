/*
 * Lays out a subscription payment as an A4 page, a roll ticket and a text to share.
 * EntreesRecuSalle::lire first gathers the payment, the firm's header, the logo and the time, and
 * the three layouts draw their values from that one set. Both PDFs take their rows from `lignes`,
 * so a row added there shows in both; textePartage has its own list and must be changed
 * separately. The QR codes hold the payment's `iu`, also printed as the receipt number.
 */
#include "secteurs/salle_sport/recu_abonnement_salle.h"

#include <QDebug>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "impression/blocs_pdf.h"
#include "impression/blocs_recu_pdf.h"
#include "impression/codes_barres_pdf.h"
#include "impression/document_pdf.h"
#include "impression/police_recu.h"
#include "recus/blocs_recu.h"
#include "recus/etat_cadre_impression.h"
#include "secteurs/salle_sport/regles_salle.h"

namespace recuAbonnementSalle {
namespace {
const QColor kBleu(0x0D, 0x47, 0xA1);
const QColor kGris(0xE0, 0xE0, 0xE0);

// Sizes pass through PoliceRecu::auto_ here; a text styled without this helper would miss that
// step.
StylePdf style(double taille, bool gras = false, AlignementPdf a = AlignementPdf::gauche,
               QColor couleur = Qt::black, bool italique = false) {
  return {PoliceRecu::auto_(taille), gras, italique, couleur, a};
}

// A mention stored as the word "null" counts as none, so the word is never printed on a ticket.
bool mentionVisible(const QString& m) { return !m.isEmpty() && m != QLatin1String("null"); }
}  // namespace
}  // namespace recuAbonnementSalle

EntreesRecuSalle EntreesRecuSalle::lire(const QVariantMap& paiement) {
  const PreferencesStore& p = PreferencesStore::instance();
  EntreesRecuSalle e;
  e.paiement = paiement;
  const QString entreprise = p.texte(QStringLiteral("entreprise"));
  // An empty preference leaves the struct's default, "Salle de sport", in place.
  if (!entreprise.isEmpty()) e.entreprise = entreprise;
  e.adresse = p.texte(QStringLiteral("adresse"));
  e.telephone = p.texte(QStringLiteral("telephone"));
  e.mention = p.texte(QStringLiteral("mention_facture"));
  e.meruva = p.texte(QStringLiteral("meruva"));
  // The test is on the key, not on its text: a payment whose `user` is empty gives an empty
  // operator and doesn't fall back to the user signed in.
  e.operateur = paiement.contains(QStringLiteral("user"))
                    ? recuSalle::valeur(paiement, QStringLiteral("user"))
                    : p.texte(QStringLiteral("nom"));
  e.logo = recuSalle::lireLogo();
  // Taken once here, so the edition time is that of the reading, not of the layout.
  e.moment = horloge::maintenant();
  return e;
}

namespace recuSalle {

// A key present with a null value gives an empty text, not the default: with `mode_paiement`
// absent the receipt says "Cash", with it null the mode stays blank.
QString valeur(const QVariantMap& m, const QString& cle, const QString& defaut) {
  if (!m.contains(cle)) return defaut;
  return salleSport::texte(m.value(cle));
}

// The amount may be stored as a number or as text; if it is absent or unreadable the receipt shows
// 0.
double montant(const QVariantMap& m) { return salleSport::montantValeur(m.value(QStringLiteral("montant"))); }

QString montantTexte(const QVariantMap& m) {
  return montants::formatMontant(montant(m), valeur(m, QStringLiteral("devise")));
}

// Every category but COACHING reads as gym access, daily access (JOUR) included.
QString categorieLabel(const QVariantMap& m) {
  return valeur(m, QStringLiteral("categorie")) == QLatin1String("COACHING")
             ? QStringLiteral("Coaching personnalisé")
             : QStringLiteral("Abonnement accès salle");
}

// The rows in their printed order, shared by pdfA4 and pdfThermique. There are eight, or seven
// when the phone is empty, as that row is then left out rather than printed blank.
QList<QPair<QString, QString>> lignes(const QVariantMap& m) {
  QList<QPair<QString, QString>> l;
  l.append({QStringLiteral("Abonné"), valeur(m, QStringLiteral("nom"))});
  const QString tel = valeur(m, QStringLiteral("telephone"));
  if (!tel.isEmpty()) l.append({QStringLiteral("Téléphone"), tel});
  l.append({QStringLiteral("Type"), categorieLabel(m)});
  l.append({QStringLiteral("Montant payé"), montantTexte(m)});
  l.append({QStringLiteral("Mode de paiement"),
            valeur(m, QStringLiteral("mode_paiement"), QStringLiteral("Cash"))});
  l.append({QStringLiteral("Date de paiement"),
            formatsDate::momentLisible(valeur(m, QStringLiteral("date_paiement")))});
  l.append({QStringLiteral("Date de fin"),
            formatsDate::momentLisible(valeur(m, QStringLiteral("date_echeance"), QStringLiteral("—")))});
  l.append({QStringLiteral("N° Reçu"), valeur(m, QStringLiteral("iu"))});
  return l;
}

// Unlike `lignes`, this has no phone line and uses shorter labels. The text ends with a line
// break, added after the join.
QString textePartage(const EntreesRecuSalle& e) {
  const QVariantMap& m = e.paiement;
  const QString tirets = QStringLiteral("-------------------");
  const QStringList l{
      QStringLiteral("REÇU D'ABONNEMENT — ") + e.entreprise,
      tirets,
      QStringLiteral("Abonné : ") + valeur(m, QStringLiteral("nom")),
      QStringLiteral("Type : ") + categorieLabel(m),
      QStringLiteral("Montant : ") + montantTexte(m),
      QStringLiteral("Mode : ") + valeur(m, QStringLiteral("mode_paiement"), QStringLiteral("Cash")),
      QStringLiteral("Payé le : ") + formatsDate::momentLisible(valeur(m, QStringLiteral("date_paiement"))),
      QStringLiteral("Valable jusqu'au : ") +
          formatsDate::momentLisible(valeur(m, QStringLiteral("date_echeance"), QStringLiteral("—"))),
      QStringLiteral("N° Reçu : ") + valeur(m, QStringLiteral("iu")),
      tirets,
      QStringLiteral("Merci de votre confiance")};
  return l.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray pdfA4(const EntreesRecuSalle& e) {
  const QString iu = valeur(e.paiement, QStringLiteral("iu"));
  DocumentPdf doc(FormatPdf::a4(56.69));
  doc.setTitre(QStringLiteral("Reçu d'abonnement"));
  // The two halves of the heading are built apart and then moved into one line; after the move,
  // `gauche` and `droite` are empty and can't be added to.
  auto gauche = cadreImpression::firmeA4(e.logo, e.entreprise, e.adresse, e.telephone,
                                         recuAbonnementSalle::kBleu, true);
  auto droite = std::make_unique<GroupePdf>();
  droite->ajouter<TextePdf>(
      QStringLiteral("REÇU D'ABONNEMENT"),
      recuAbonnementSalle::style(16, true, AlignementPdf::droite, recuAbonnementSalle::kBleu));
  droite->ajouter<EspacePdf>(8);
  droite->ajouter<CodeBarresPdf>(SymboleCode::qr, iu, 80, 80, AlignementPdf::droite);
  doc.ajouter<LignePdf>().colonne(std::move(gauche)).colonne(std::move(droite));
  doc.ajouter<FiletPdf>(2, recuAbonnementSalle::kBleu, false, 0);
  doc.ajouter<EspacePdf>(8);
  doc.ajouter<TextePdf>(QStringLiteral("Date d'édition : ") + e.moment.toString(formatsDate::kMoment),
                        recuAbonnementSalle::style(11));
  doc.ajouter<TextePdf>(QStringLiteral("Opérateur : ") + e.operateur, recuAbonnementSalle::style(11));
  doc.ajouter<EspacePdf>(16);
  // Every row alike, the first one included: the table has no heading of its own.
  auto& t = doc.ajouter<TableauPdf>(std::vector<ColonnePdf>{{QString(), 0, 1}, {QString(), 0, 2}});
  // `t` refers to the table already placed in the document, so its settings and rows can still be
  // filled in here, before `produire`.
  t.afficherEntete = false;
  t.couleurBordure = recuAbonnementSalle::kGris;
  t.remplissage = 5;
  t.styleCorps = recuAbonnementSalle::style(12);
  for (const auto& [libelle, v] : lignes(e.paiement)) t.ajouterLigne({libelle, v});
  doc.ajouter<EspacePdf>(24);
  // The same `iu` as the code in the heading, repeated under the table with the line that invites
  // a scan.
  doc.ajouterBloc(genererQr(iu, 70));
  doc.ajouter<EspacePdf>(6);
  doc.ajouter<TextePdf>(QStringLiteral("Scannez pour vérifier"),
                        recuAbonnementSalle::style(9, false, AlignementPdf::centre, Qt::black, true));
  return doc.produire();
}

QByteArray pdfThermique(const EntreesRecuSalle& e, double largeur) {
  FormatPdf f;
  f.largeur = largeur;
  f.hauteur = kHauteurRouleau;
  // avecMarge hands back a format, so the result has to be kept, and the width and height must be
  // set before the call.
  f = f.avecMarge(2);
  DocumentPdf doc(f);
  doc.setTitre(QStringLiteral("Reçu d'abonnement"));
  const auto c = AlignementPdf::centre;
  // The firm's header and the title come first, in one call, where the A4 page builds its own two
  // columns.
  cadreImpression::enteteRouleau(
      doc, {e.logo, e.entreprise, e.adresse, e.telephone, QStringLiteral("REÇU D'ABONNEMENT"), true});
  // The same rows as on the A4 page, but each is a line of its own, with a colon after the label
  // and the value in bold on the right.
  for (const auto& [libelle, v] : lignes(e.paiement)) {
    doc.ajouter<EspacePdf>(1);
    doc.ajouter<LignePdf>(4)
        .colonne(std::make_unique<TextePdf>(libelle + QLatin1Char(':'), recuAbonnementSalle::style(8)), 1)
        .colonne(std::make_unique<TextePdf>(v, recuAbonnementSalle::style(8, true, AlignementPdf::droite)),
                 1.4);
    doc.ajouter<EspacePdf>(1);
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  doc.ajouterBloc(genererQr(valeur(e.paiement, QStringLiteral("iu")), 50));
  // Of the three layouts, only the ticket prints the mention. The space above it is inside the
  // test, so that a missing mention leaves no gap.
  if (recuAbonnementSalle::mentionVisible(e.mention)) {
    doc.ajouter<EspacePdf>(8);
    doc.ajouter<TextePdf>(e.mention, recuAbonnementSalle::style(8, false, c, Qt::black, true));
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  return doc.produire();
}

QByteArray lireLogo() { return blocsRecu::logoDocuments(); }
}  // namespace recuSalle
