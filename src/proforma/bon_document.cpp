#include "proforma/bon_document.h"

#include <algorithm>

#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/entete_entreprise.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preference.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"

namespace bonDocument {
namespace {
constexpr double kMarge = 10;

StylePdf style(double taille, bool gras, AlignementPdf alignement = AlignementPdf::gauche) {
  StylePdf s{taille, gras};
  s.alignement = alignement;
  return s;
}
}  // namespace
}  // namespace bonDocument

EnteteBon EnteteBon::depuisPreferences() {
  EnteteBon e;
  const EnteteEntreprise firme = EnteteEntreprise::lire();
  e.entreprise = firme.entreprise;
  e.nomSuccursale = firme.succursale;
  e.info = firme.info;
  e.adresse = firme.adresse;
  e.telephone = firme.telephone;
  e.agent = firme.nom;
  e.fournisseur = preference::texte("fournisseur");
  e.numero = preference::texte("facture");
  return e;
}

namespace documentBon {

QString dateImpression() { return horloge::maintenant().toString(formatsDate::kMomentStocke); }

QByteArray construire(const EnteteBon& e, const QList<LigneDocumentBon>& lignes, FormatPdf format,
                      const QString& date) {
  DocumentPdf doc(format.avecMarge(bonDocument::kMarge));
  doc.setTitre(QStringLiteral("Bon des Commandes"));
  doc.ajouter<TextePdf>(e.entreprise, bonDocument::style(18, true, AlignementPdf::centre));
  if (e.nomSuccursale != e.entreprise)
    doc.ajouter<TextePdf>(QStringLiteral("Succursale : ") + e.nomSuccursale,
                          bonDocument::style(16, true, AlignementPdf::centre));
  doc.ajouter<TextePdf>(QStringLiteral("Bon des Commandes"),
                        bonDocument::style(14, true, AlignementPdf::centre));
  doc.ajouter<FiletPdf>(1, Qt::black, false, 4);
  for (const QString& t :
       {e.info, QStringLiteral("Adresse : ") + e.adresse, QStringLiteral("Téléphone : ") + e.telephone,
        QStringLiteral("Agent : ") + e.agent, QStringLiteral("Fournisseur : ") + e.fournisseur,
        QStringLiteral("Date : ") + date, QStringLiteral("Numéro : ") + e.numero})
    doc.ajouter<TextePdf>(t, bonDocument::style(15, false));
  doc.ajouter<EspacePdf>(10);

  auto& table = doc.ajouter<TableauPdf>(std::vector<ColonnePdf>{{QStringLiteral("Article"), 0, 4},
                                                                {QStringLiteral("Qté"), 0, 1},
                                                                {QStringLiteral("P.U"), 0, 1.5},
                                                                {QStringLiteral("Total"), 0, 1.5}});
  table.styleEntete = bonDocument::style(12, true);
  table.styleCorps = bonDocument::style(12, false);
  table.fondEntete = Qt::white;
  table.couleurBordure = Qt::black;
  // One total per currency, each named: two currencies are never added.
  QList<QPair<QString, double>> totaux;
  for (const LigneDocumentBon& l : lignes) {
    auto it = std::find_if(totaux.begin(), totaux.end(), [&](const auto& t) { return t.first == l.devise; });
    if (it == totaux.end()) it = totaux.insert(totaux.end(), {l.devise, 0.0});
    it->second += l.montant;
  }
  const bool plusieurs = totaux.size() > 1;
  for (const LigneDocumentBon& l : lignes) {
    const QString suffixe = plusieurs ? QLatin1Char(' ') + l.devise : QString();
    table.ajouterLigne({l.produit, l.qte, l.pu + suffixe, l.total + suffixe});
  }
  if (totaux.isEmpty()) totaux.append({devisesEntreprise::deFirme(), 0.0});
  doc.ajouter<EspacePdf>(10);
  doc.ajouter<TextePdf>(QStringLiteral("Total: ") + montants::parDevise(totaux, montants::kEntreDevises) +
                            QStringLiteral("\n\n"),
                        bonDocument::style(16, true));
  doc.ajouter<TextePdf>(QStringLiteral("\nApplication: MERUVA\npar Quovane"),
                        bonDocument::style(12, false, AlignementPdf::centre));
  return doc.produire();
}

QCoro::Task<QByteArray> document(QString numero, QString fournisseur, FormatPdf format) {
  EnteteBon e = EnteteBon::depuisPreferences();
  e.numero = numero;
  e.fournisseur = fournisseur;
  const QString date = dateImpression();
  Executor* db = co_await DatabaseService::instance().database();
  const QList<LigneDocumentBon> lignes =
      bonsCommandes::lignesDocument(*db, numero, preference::texte("idm"), preference::texte("idsuc"));
  co_return construire(e, lignes, format, date);
}

}  // namespace documentBon
