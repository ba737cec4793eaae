#include "secteurs/ecole/documents_registre_reseau.h"

#include <QDir>

#include "core/chemins.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "impression/blocs_pdf.h"
#include "impression/format_pdf.h"
#include "recus/blocs_recu.h"

namespace {
QString texteDRR(const Row& r, const char* cle) { return r.value(QString::fromLatin1(cle)).toString(); }
QString prefDRR(const char* cle) { return PreferencesStore::instance().texte(QString::fromLatin1(cle)); }
double nombreDRR(const Row& r, const char* cle) {
  bool ok = false;
  const double d = r.value(QString::fromLatin1(cle)).toDouble(&ok);
  return ok ? d : 0;
}
QString deuxDRR(double v) { return montants::formatFixe(v, 2); }
}  // namespace

namespace documentsRegistreReseau {

QString nomsEleve(const Row& a) {
  return texteDRR(a, "nom") + QLatin1Char(' ') + texteDRR(a, "postnom") + QLatin1Char(' ') + texteDRR(a, "prenom");
}

QByteArray fraisDetailsPdf(const Rows& lignes, const Row& apprenant, const QDateTime& maintenant, int* pages) {
  double du = 0, paye = 0;
  for (const Row& l : lignes) {
    du += nombreDRR(l, "totalAPayer");
    paye += nombreDRR(l, "totalPaye");
  }
  DocumentPdf doc(FormatPdf::a4(20));
  doc.setTitre(QStringLiteral("Détail des frais"));
  auto gauche = std::make_unique<GroupePdf>();
  gauche->ajouter<TextePdf>(prefDRR("entreprise"), StylePdf{16, true});
  gauche->ajouter<EspacePdf>(5);
  gauche->ajouter<TextePdf>(QStringLiteral("Succursale: ") + prefDRR("nomsuccursale"), StylePdf{12});
  gauche->ajouter<EspacePdf>(5);
  gauche->ajouter<TextePdf>(QStringLiteral("Adresse: ") + prefDRR("adresse"), StylePdf{10});
  gauche->ajouter<EspacePdf>(5);
  gauche->ajouter<TextePdf>(QStringLiteral("Téléphone: ") + prefDRR("telephone"), StylePdf{10});
  gauche->ajouter<TextePdf>(QStringLiteral("Agent: ") + prefDRR("nom"), StylePdf{10});
  gauche->ajouter<TextePdf>(QStringLiteral("Date: ") + maintenant.toString(QStringLiteral("yyyy-MM-dd H:m:s")),
                            StylePdf{10});
  const StylePdf droite14{14, true, false, Qt::black, AlignementPdf::droite};
  const StylePdf droite10{10, false, false, Qt::black, AlignementPdf::droite};
  auto droite = std::make_unique<GroupePdf>();
  droite->ajouter<TextePdf>(QStringLiteral("Détail des frais"), droite14);
  droite->ajouter<TextePdf>(nomsEleve(apprenant), droite14);
  droite->ajouter<EspacePdf>(5);
  droite->ajouter<TextePdf>(QStringLiteral("Code : ") + texteDRR(apprenant, "code"), droite10);
  droite->ajouter<EspacePdf>(5);
  droite->ajouter<TextePdf>(QStringLiteral("Classe: ") + texteDRR(apprenant, "classe"), droite10);
  auto& entete = doc.ajouter<LignePdf>(12);
  entete.colonne(std::move(gauche)).colonne(std::move(droite));
  doc.ajouter<FiletPdf>(1.5);
  doc.ajouter<EspacePdf>(15);
  auto& t = doc.ajouter<TableauPdf>(std::vector<ColonnePdf>{
      {QStringLiteral("Libellé"), 0, 3},
      {QStringLiteral("À payer"), 0, 2, AlignementPdf::droite},
      {QStringLiteral("Payé"), 0, 2, AlignementPdf::droite},
      {QStringLiteral("Solde"), 0, 2, AlignementPdf::droite}});
  for (const Row& l : lignes) {
    const double a = nombreDRR(l, "totalAPayer"), p = nombreDRR(l, "totalPaye");
    t.ajouterLigne({texteDRR(l, "libelle"), deuxDRR(a), deuxDRR(p), deuxDRR(a - p)});
  }
  t.ajouterLigne({QStringLiteral("TOTAL"), deuxDRR(du), deuxDRR(paye), deuxDRR(du - paye)});
  doc.ajouter<EspacePdf>(20);
  doc.ajouter<TextePdf>(QStringLiteral("Date d'impression: ") + maintenant.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                        StylePdf{10});
  QByteArray octets = doc.produire();
  if (pages) *pages = doc.nombrePages();
  return octets;
}

QString fichierTemporaireFrais(const Row& apprenant, const QDateTime& maintenant) {
  return QDir::temp().filePath(chemins::nomFichierSur(nomsEleve(apprenant) +
                                                      QString::number(maintenant.toMSecsSinceEpoch()) +
                                                      QStringLiteral(".pdf")));
}

QString nomCopieFrais(const Row& apprenant, const QDateTime& maintenant) {
  return chemins::nomFichierSur(nomsEleve(apprenant) + QLatin1Char('_') +
                                maintenant.toString(QStringLiteral("yyMMdd_HHmmss")) + QStringLiteral(".pdf"));
}

}  // namespace documentsRegistreReseau
