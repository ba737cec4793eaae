#include "secteurs/salon/recu_salon_pdf.h"

#include <QFontMetricsF>
#include <QPainter>

#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/blocs_recu_pdf.h"
#include "impression/document_pdf.h"
#include "impression/police_recu.h"
#include "impression/polices_pdf.h"
#include "recus/blocs_recu.h"
#include "recus/etat_cadre_impression.h"
#include "secteurs/salon/ligne_vente_salon.h"
#include "secteurs/salon/salon_donnees.h"

namespace recuSalonPdf {
namespace {
const QColor kBleu(0x21, 0x96, 0xF3);
const QColor kVert(0x4C, 0xAF, 0x50);
const QColor kGris(0xE0, 0xE0, 0xE0);
}  // namespace
}  // namespace recuSalonPdf

namespace {
namespace lv = ligneVenteSalon;
}  // namespace

namespace recuSalonPdf {
namespace {
QString datePrint(const QDateTime& m) { return m.toString(formatsDate::kMomentSecondes); }

std::unique_ptr<BlocPdf> ligneTotal(const EntreesRecuSalon& e, double tailleMontant, double tailleDevise,
                                    double ecart, QColor couleur) {
  return cadreImpression::montantDevise(montants::formatFr(recuSalon::net(e.ligne)),
                                        recuSalon::devise(e.ligne), tailleMontant, tailleDevise,
                                        PoliceRecu::auto_(ecart), couleur);
}

std::unique_ptr<GroupePdf> pile(std::initializer_list<std::pair<QString, StylePdf>> textes) {
  auto g = std::make_unique<GroupePdf>();
  for (const auto& [t, s] : textes) g->ajouter<TextePdf>(t, s);
  return g;
}
}  // namespace
}  // namespace recuSalonPdf

namespace recuSalon {

QString devise(const Row& ligne) {
  const QString d = salonDonnees::texte(ligne, lv::kDevise);
  return d.isEmpty() ? QStringLiteral("USD") : d;
}

QString montantLigne(const Row& ligne, const char* colonne) {
  return montants::formatMontant(lecteurNombre::champ(ligne, colonne), devise(ligne));
}

QString quantite(const Row& ligne) {
  return montants::formatQuantiteFr(lecteurNombre::champ(ligne, lv::kQte));
}

double net(const Row& ligne) {
  const double n = lecteurNombre::champ(ligne, lv::kTotPv) - lecteurNombre::champ(ligne, lv::kRemise);
  return montants::centimes(n) < 0 ? 0.0 : n;
}

QString montantNet(const Row& ligne) { return montants::formatMontant(net(ligne), devise(ligne)); }

bool aRemise(const Row& ligne) { return montants::centimes(lecteurNombre::champ(ligne, lv::kRemise)) > 0; }

bool mentionVisible(const QString& mention) { return !mention.isEmpty() && mention != QLatin1String("null"); }

QByteArray _createPdfA4(const EntreesRecuSalon& e) {
  const Row& l = e.ligne;
  DocumentPdf doc(FormatPdf::a4());
  doc.setTitre(QStringLiteral("Facture"));

  auto gauche = cadreImpression::firmeA4(e.logo, e.entreprise, e.adresse, e.telephone, recuSalonPdf::kBleu);
  auto droite = std::make_unique<GroupePdf>();
  droite->ajouter<TextePdf>(QStringLiteral("FACTURE DE SERVICE"),
                            cadreImpression::style(18, true, AlignementPdf::droite, recuSalonPdf::kBleu));
  droite->ajouter<EspacePdf>(8);
  droite->ajouter<TextePdf>(QStringLiteral("N° ") + salonDonnees::texte(l, lv::kIu),
                            cadreImpression::style(12, false, AlignementPdf::droite));
  doc.ajouter<LignePdf>().colonne(std::move(gauche)).colonne(std::move(droite));
  doc.ajouter<FiletPdf>(2, recuSalonPdf::kBleu, false, 0);
  doc.ajouter<EspacePdf>(20);

  const auto d = AlignementPdf::droite;
  doc.ajouter<LignePdf>()
      .colonne(recuSalonPdf::pile(
          {{QStringLiteral("Date: ") + recuSalonPdf::datePrint(e.moment), cadreImpression::style(11)},
           {QStringLiteral("Opérateur: ") + salonDonnees::texte(l, lv::kUser), cadreImpression::style(11)}}))
      .colonne(
          recuSalonPdf::pile({{QStringLiteral("Coiffeur: ") + salonDonnees::texte(l, lv::kServeur),
                               cadreImpression::style(11, false, d)},
                              {QStringLiteral("Mode paiement: ") + salonDonnees::texte(l, lv::kModePaiement),
                               cadreImpression::style(11, false, d)}}));
  doc.ajouter<EspacePdf>(20);

  // The amount columns wide enough for "30 000 FC" on one line: the currency is never split.
  auto& t = doc.ajouter<TableauPdf>(std::vector<ColonnePdf>{{QStringLiteral("Service"), 0, 1.8},
                                                            {QStringLiteral("Catégorie"), 0, 1.2},
                                                            {QStringLiteral("Qté"), 0, 0.6},
                                                            {QStringLiteral("Prix unit."), 0, 1.3},
                                                            {QStringLiteral("Remise"), 0, 1.3},
                                                            {QStringLiteral("Total"), 0, 1.3}});
  t.styleEntete = cadreImpression::style(11, true);
  t.styleCorps = cadreImpression::style(10);
  t.couleurBordure = recuSalonPdf::kGris;
  t.fondEntete = Qt::white;
  const auto cellule = [&l](double v) { return montants::formatMontantDocument(v, devise(l)); };
  t.ajouterLigne({salonDonnees::texte(l, lv::kProduit), salonDonnees::texte(l, lv::kCategorie), quantite(l),
                  cellule(lecteurNombre::champ(l, lv::kPv)), cellule(lecteurNombre::champ(l, lv::kRemise)),
                  cellule(net(l))});
  doc.ajouter<EspacePdf>(20);

  auto& boite = doc.ajouter<GroupePdf>();
  boite.carte(QColor(), recuSalonPdf::kBleu, 2, 20);
  boite.ajouter<TextePdf>(QStringLiteral("MONTANT TOTAL"),
                          cadreImpression::style(16, true, AlignementPdf::centre, recuSalonPdf::kBleu));
  boite.ajouter<EspacePdf>(10);
  boite.ajouterBloc(recuSalonPdf::ligneTotal(e, 36, 24, 10, recuSalonPdf::kVert));
  doc.ajouter<EspacePdf>(30);

  if (mentionVisible(e.mention)) {
    doc.ajouter<FiletPdf>(0.6, recuSalonPdf::kGris);
    doc.ajouter<TextePdf>(e.mention,
                          cadreImpression::style(10, false, AlignementPdf::centre, Qt::black, true));
  }
  doc.ajouter<EspacePdf>(20);

  const QString trait(27, QLatin1Char('_'));
  doc.ajouter<LignePdf>()
      .colonne(recuSalonPdf::pile({{QStringLiteral("Signature du caissier"), cadreImpression::style(11)},
                                   {QStringLiteral("\n\n\n"), cadreImpression::style(11)},
                                   {trait, cadreImpression::style(11)},
                                   {salonDonnees::texte(l, lv::kUser), cadreImpression::style(11, true)}}))
      .colonne(
          recuSalonPdf::pile({{QStringLiteral("Signature du client"), cadreImpression::style(11, false, d)},
                              {QStringLiteral("\n\n\n"), cadreImpression::style(11, false, d)},
                              {trait, cadreImpression::style(11, false, d)}}));
  return doc.produire();
}

QByteArray _createPdfThermique(const EntreesRecuSalon& e, double largeurPt) {
  const Row& l = e.ligne;
  FormatPdf f;
  f.largeur = largeurPt;
  f.hauteur = kHauteurThermiqueMm * kPointsParMm;
  DocumentPdf doc(f.avecMarge(2));
  doc.setTitre(QStringLiteral("Facture"));
  const auto c = AlignementPdf::centre;
  cadreImpression::enteteRouleau(
      doc, {e.logo, e.entreprise, e.adresse, e.telephone, QStringLiteral("FACTURE DE SERVICE")});

  // The labels take the width of the longest; the values, longer on a 58 mm roll, the rest.
  const QFontMetricsF mesure(polices_pdf::police(PoliceRecu::auto_(8)), appareilMesurePdf());
  double largeurLibelle = 0;
  for (const char* l : {"Date:", "Ticket N°:", "Service:", "Catégorie:", "Coiffeur:", "Prix unitaire:",
                        "Remise:", "Mode paiement:"})
    largeurLibelle = std::max(largeurLibelle, mesure.horizontalAdvance(QString::fromUtf8(l)) + 2);
  const auto rangee = [&](const QString& libelle, const QString& valeur) {
    doc.ajouter<EspacePdf>(1);
    doc.ajouter<LignePdf>()
        .colonneFixe(std::make_unique<TextePdf>(libelle, cadreImpression::style(8)), largeurLibelle)
        .colonne(std::make_unique<TextePdf>(valeur, cadreImpression::style(8, true, AlignementPdf::droite)));
    doc.ajouter<EspacePdf>(1);
  };
  rangee(QStringLiteral("Date:"), recuSalonPdf::datePrint(e.moment));
  rangee(QStringLiteral("Ticket N°:"), salonDonnees::texte(l, lv::kIu));
  rangee(QStringLiteral("Service:"), salonDonnees::texte(l, lv::kProduit));
  rangee(QStringLiteral("Catégorie:"), salonDonnees::texte(l, lv::kCategorie));
  rangee(QStringLiteral("Coiffeur:"), salonDonnees::texte(l, lv::kServeur));
  rangee(QStringLiteral("Prix unitaire:"), montantLigne(l, lv::kPv));
  if (aRemise(l)) rangee(QStringLiteral("Remise:"), QStringLiteral("-") + montantLigne(l, lv::kRemise));
  rangee(QStringLiteral("Mode paiement:"), salonDonnees::texte(l, lv::kModePaiement));
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);

  auto& boite = doc.ajouter<GroupePdf>();
  boite.carte(QColor(), Qt::black, 1, 6);
  boite.ajouter<TextePdf>(QStringLiteral("MONTANT TOTAL"), cadreImpression::style(9, true, c));
  boite.ajouter<EspacePdf>(4);
  boite.ajouterBloc(recuSalonPdf::ligneTotal(e, 14, 12, 4, Qt::black));
  doc.ajouter<EspacePdf>(8);
  if (mentionVisible(e.mention)) {
    doc.ajouter<EspacePdf>(8);
    doc.ajouter<TextePdf>(e.mention, cadreImpression::style(8, false, c, Qt::black, true));
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  if (e.meruva == QLatin1String("oui")) {
    doc.ajouter<TextePdf>(QStringLiteral("Application: MERUVA"), cadreImpression::style(10, false, c));
    doc.ajouter<TextePdf>(QStringLiteral("par Quovane"), cadreImpression::style(10, false, c));
  }
  return doc.produire();
}

QString messageTicket(const Row& l, const QDateTime& moment) {
  const QString tirets(19, QLatin1Char('-'));
  const QStringList lignes{QStringLiteral("TICKET DE SERVICE"),
                           tirets,
                           QStringLiteral("Service : ") + salonDonnees::texte(l, lv::kProduit),
                           QStringLiteral("Catégorie : ") + salonDonnees::texte(l, lv::kCategorie),
                           QStringLiteral("Coiffeur : ") + salonDonnees::texte(l, lv::kServeur),
                           QStringLiteral("Quantité : ") + quantite(l),
                           QStringLiteral("Prix unitaire : ") + montantLigne(l, lv::kPv),
                           QStringLiteral("Remise : ") + montantLigne(l, lv::kRemise),
                           tirets,
                           QStringLiteral("MONTANT TOTAL : ") + montantNet(l),
                           QStringLiteral("Mode paiement : ") + salonDonnees::texte(l, lv::kModePaiement),
                           QStringLiteral("Date : ") + moment.toString(formatsDate::kMoment),
                           tirets,
                           QStringLiteral("Merci de votre visite !")};
  return lignes.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray _loadLogo() { return blocsRecu::logoDocuments(); }

}  // namespace recuSalon
