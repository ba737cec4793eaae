/*
 * Computes what pupils owe and lays the results out as two PDF reports, one on a single fee and
 * one on fee recovery. For the first, impayes turns enrolments and payments into rows whose du,
 * paye, solde and devise keys the PDF builder reads back. For the second, selectionRecouvrement
 * filters the rows by category and the builder resolves a currency for each. Both end with a table
 * of totals per currency, because amounts in different currencies are not added together. The
 * functions keep no state between calls; the header details come from the preferences and the
 * caller's header structure.
 */
#include "secteurs/ecole/rapports_frais_ecole.h"

#include <algorithm>

#include "core/en_texte.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/termes_secteur.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "secteurs/ecole/blocs_pdf_ecole.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/frais_eleve.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/registre_local_service.h"

namespace rapportsFraisEcole {
namespace {

// Builds the alignment map for _pdfTable: the listed columns, counted from 0, go to the right, and
// a column left out has no entry.
QHash<int, blocsPdfEcole::Alignement> droite(std::initializer_list<int> colonnes) {
  QHash<int, blocsPdfEcole::Alignement> a;
  for (int c : colonnes) a.insert(c, blocsPdfEcole::Alignement::droite);
  return a;
}

// Adds the totals table under a report. The titre flag switches both the heading above the table
// and the wording of its column titles.
void totaux(DocumentPdf& doc, const QList<TotalDevise>& totaux, bool titre,
            const QHash<int, blocsPdfEcole::Alignement>& alignement) {
  doc.ajouter<EspacePdf>(8);
  if (titre) {
    StylePdf gras;
    gras.taille = 10;
    gras.gras = true;
    doc.ajouter<TextePdf>(QStringLiteral("Totaux par devise"), gras);
    doc.ajouter<EspacePdf>(4);
  }
  QList<QStringList> lignes;
  // Rows without a currency form a group of their own, printed as "-" so that the cell is not
  // blank.
  for (const TotalDevise& t : totaux)
    lignes.append({t.devise.isEmpty() ? QStringLiteral("-") : t.devise, montants::formatFr(t.du, 2),
                   montants::formatFr(t.paye, 2), montants::formatFr(t.solde, 2)});
  doc.ajouterBloc(
      blocsPdfEcole::_pdfTable(lignes,
                               titre ? QStringList{QStringLiteral("Devise"), QStringLiteral("Tot à payer"),
                                                   QStringLiteral("Tot payé"), QStringLiteral("Solde")}
                                     : QStringList{QStringLiteral("Devise"), QStringLiteral("À payer"),
                                                   QStringLiteral("Payé"), QStringLiteral("Solde")},
                               9, alignement));
}
}  // namespace

const QStringList kListesRecouvrement{QStringLiteral("Ceux qui ont payé la totalité"),
                                      QStringLiteral("Ceux qui n ont pas payé la totalité"),
                                      QStringLiteral("Ceux qui n ont rien payé")};

// Groups rows by the exact text of their currency, in order of first appearance. Rows in USD, CDF,
// USD give two totals, USD at index 0 holding the first and third rows, and CDF at index 1. No
// rows give an empty list.
QList<TotalDevise> totauxParDevise(const Rows& lignes, const QString& cleDevise) {
  QList<TotalDevise> totaux;
  QList<fraisEleve::SoldeCumule> cumuls;
  // Maps a currency to its index, shared by totaux and cumuls; the two lists must grow together
  // for that index to fit both.
  QHash<QString, int> rang;
  for (const Row& l : lignes) {
    const QString d = l.value(cleDevise).toString();
    auto it = rang.constFind(d);
    if (it == rang.constEnd()) {
      // The size before the append is the index the new entry will get, so the insert has to come
      // first.
      it = rang.insert(d, int(totaux.size()));
      totaux.append({d});
      cumuls.append(fraisEleve::SoldeCumule());
    }
    // Taken after the append, which may move the list's storage and would leave an earlier
    // reference dangling.
    TotalDevise& t = totaux[*it];
    t.du += lecteurNombre::champ(l, "du");
    t.paye += lecteurNombre::champ(l, "paye");
    cumuls[*it].ajouter(lecteurNombre::champ(l, "du"), lecteurNombre::champ(l, "paye"));
  }
  // The balance comes from the accumulator fed with each due and paid pair, not from subtracting
  // the two sums of doubles.
  for (int i = 0; i < totaux.size(); ++i) totaux[i].solde = cumuls.at(i).solde();
  return totaux;
}

// Makes one row per enrolment whose scale carries the fee, sorted by name. The payments must
// already be limited to that same fee, since the lookup below goes by matricule and currency only.
Rows impayes(const Rows& inscriptions, const QHash<QString, QHash<QString, double>>& payes,
             const QString& codeFrais, bool soldesSeuls) {
  Rows lignes;
  for (const Row& i : inscriptions) {
    const Rows bareme = InscriptionEcoleService::decoderBareme(enTexte::champ(i, "frais_detail"));
    // Points into bareme, so it is valid only within this turn of the loop. The first line with
    // the code wins.
    const Row* ligne = nullptr;
    for (const Row& l : bareme)
      if (enTexte::champ(l, "code") == codeFrais) {
        ligne = &l;
        break;
      }
    // An enrolment whose scale lacks the fee is not concerned by it, even when all situations are
    // wanted.
    if (!ligne) continue;
    const QString matricule = enTexte::champ(i, "matricule");
    const double du = lecteurNombre::champ(*ligne, "montant");
    // Payments are looked up by currency, so a scale line without one uses the currency set in the
    // preferences.
    const QString devise = enTexte::champ(*ligne, "devise").isEmpty()
                               ? preference::texte(QStringLiteral("devise"))
                               : enTexte::champ(*ligne, "devise");
    const double paye = EcoleDataService::payeEn(payes, matricule, devise);
    // In cents: 33.3 + 33.3 + 33.4 paid on 100 owes nothing.
    const qint64 reste = montants::centimes(du) - montants::centimes(paye);
    // Drops those who have paid exactly or too much. With the filter off they stay: 50 due and 60
    // paid gives 5000 - 6000 = -1000 cents, a balance of -10.
    if (soldesSeuls && reste <= 0) continue;
    Row r;
    r.insert(QStringLiteral("matricule"), matricule);
    r.insert(QStringLiteral("nom_complet"), enTexte::champ(i, "nom_complet"));
    r.insert(QStringLiteral("classe"), enTexte::champ(i, "classe"));
    r.insert(QStringLiteral("du"), du);
    r.insert(QStringLiteral("paye"), paye);
    r.insert(QStringLiteral("solde"), double(reste) / 100);
    r.insert(QStringLiteral("devise"), enTexte::champ(*ligne, "devise"));
    lignes << r;
  }
  // Letter case is ignored, and the stable sort keeps pupils with the same name in the order of
  // the enrolments.
  std::stable_sort(lignes.begin(), lignes.end(), [](const Row& a, const Row& b) {
    return enTexte::champ(a, "nom_complet").toLower() < enTexte::champ(b, "nom_complet").toLower();
  });
  return lignes;
}

// Prints the rows as given, without filtering or sorting them again. The title follows
// soldesSeuls, so that flag has to match the way the rows were selected. pages may be null.
QByteArray fraisNonPayesPdf(const Rows& lignes, const EnteteImpayes& e, int* pages) {
  const QString titre =
      e.soldesSeuls ? QStringLiteral("Frais non payes") : QStringLiteral("Situation d'un frais");
  auto doc = blocsPdfEcole::document(titre);
  doc->ajouterBloc(blocsPdfEcole::_pdfTitleBar(preference::texte(QStringLiteral("entreprise")),
                                               preference::nomSuccursale(), titre));
  doc->ajouterBloc(blocsPdfEcole::_pdfInfoBlock(
      {{QStringLiteral("Adresse"), preference::texte(QStringLiteral("adresse"))},
       {QStringLiteral("Tél"), preference::texte(QStringLiteral("telephone"))},
       {QStringLiteral("Agent"), preference::texte(QStringLiteral("nom"))},
       {QStringLiteral("Date"), blocsPdfEcole::dateImpression()},
       {TermesSecteur::annee(), e.annee},
       {QStringLiteral("Frais"), e.frais},
       {TermesSecteur::classe(), e.classe.isEmpty() ? QStringLiteral("Toutes") : e.classe},
       {QStringLiteral("Effectif"), QString::number(lignes.size())}}));
  QList<QStringList> rangs;
  rangs.reserve(lignes.size());
  int n = 0;
  // The pre-increment numbers the lines from 1.
  for (const Row& r : lignes)
    rangs.append({QString::number(++n), enTexte::champ(r, "matricule"), enTexte::champ(r, "nom_complet"),
                  enTexte::champ(r, "classe"), montants::formatFr(lecteurNombre::champ(r, "du"), 2),
                  montants::formatFr(lecteurNombre::champ(r, "paye"), 2),
                  montants::formatFr(lecteurNombre::champ(r, "solde"), 2), enTexte::champ(r, "devise")});
  // The last argument gives a width for each column index, so it must follow any change to the
  // titles and to the cells above.
  doc->ajouterBloc(blocsPdfEcole::_pdfTable(
      rangs,
      {QStringLiteral("#"), QStringLiteral("Matricule"), QStringLiteral("Nom complet"),
       QStringLiteral("Classe"), QStringLiteral("À payer"), QStringLiteral("Payé"), QStringLiteral("Solde"),
       QStringLiteral("Devise")},
      9, {}, {{0, 0.5}, {1, 1.2}, {2, 2.4}, {3, 1.1}, {4, 1.1}, {5, 1.1}, {6, 1.1}, {7, 0.8}}));
  rapportsFraisEcole::totaux(*doc, totauxParDevise(lignes), false, {});
  QByteArray octets = doc->produire();
  // The page count is asked for after produire has laid the document out.
  if (pages) *pages = doc->nombrePages();
  return octets;
}

// Keeps the rows that retenuRecouvrement accepts for this category, judged on the total due and
// the amount paid, and leaves their order unchanged.
Rows selectionRecouvrement(const Rows& lignes, const QString& critere) {
  Rows gardees;
  for (const Row& r : lignes)
    if (registreLocal::retenuRecouvrement(critere, lecteurNombre::champ(r, "tot_frais"),
                                          lecteurNombre::champ(r, "paye")))
      gardees << r;
  return gardees;
}

// For the kFraisScolaire fee each row carries its own currency; any other fee has one currency for
// the whole report. Whichever applies, an empty value falls back to deviseDefaut, so a
// kFraisScolaire row without a currency still gets one.
QString deviseRecouvrement(const Row& ligne, const EnteteRecouvrement& e) {
  QString d = e.codeFrais == InscriptionEcoleService::kFraisScolaire ? enTexte::champ(ligne, "devise")
                                                                     : e.deviseFrais;
  return d.isEmpty() ? e.deviseDefaut : d;
}

// Expects rows already filtered by selectionRecouvrement: the category is only printed here, not
// applied. pages may be null.
QByteArray recouvrementPdf(const Rows& gardees, const EnteteRecouvrement& e, int* pages) {
  const QString titre = QStringLiteral("Recouvrement - ") + e.libelleFrais;
  auto doc = blocsPdfEcole::document(titre);
  doc->ajouterBloc(blocsPdfEcole::_pdfTitleBar(preference::texte(QStringLiteral("entreprise")),
                                               preference::nomSuccursale(), titre));
  doc->ajouterBloc(
      blocsPdfEcole::_pdfInfoBlock({{QStringLiteral("Adresse"), preference::texte(QStringLiteral("adresse"))},
                                    {QStringLiteral("Tél"), preference::texte(QStringLiteral("telephone"))},
                                    {QStringLiteral("Agent"), preference::texte(QStringLiteral("nom"))},
                                    {QStringLiteral("Date"), blocsPdfEcole::dateImpression()},
                                    {TermesSecteur::annee(), e.annee},
                                    {QStringLiteral("Section"), e.section},
                                    {QStringLiteral("Option"), e.option},
                                    {TermesSecteur::classe(), e.classe},
                                    {QStringLiteral("Catégorie"), e.critere},
                                    {TermesSecteur::etudiants(), QString::number(gardees.size())}}));
  QList<QStringList> rangs;
  // The source rows name the amount due tot_frais, while totauxParDevise reads du, and their
  // currency may be missing. This second list carries the expected keys and the resolved currency,
  // so the totals group under the same currency as the printed lines.
  Rows montantsParDevise;
  int n = 0;
  for (const Row& r : gardees) {
    const double du = lecteurNombre::champ(r, "tot_frais");
    const double paye = lecteurNombre::champ(r, "paye");
    // Subtracted in whole cents to avoid the drift of doubles: 100 due and 40.5 paid gives (10000
    // - 4050) / 100 = 59.5.
    const double solde = double(montants::centimes(du) - montants::centimes(paye)) / 100;
    const QString devise = deviseRecouvrement(r, e);
    rangs.append({QString::number(++n), enTexte::champ(r, "code"), enTexte::champ(r, "nom"),
                  enTexte::champ(r, "postnom"), enTexte::champ(r, "prenom"), enTexte::champ(r, "sexe"),
                  enTexte::champ(r, "tel_tutaire"), montants::formatFr(du, 2), montants::formatFr(paye, 2),
                  montants::formatFr(solde, 2), devise});
    montantsParDevise.append({{QStringLiteral("devise"), devise},
                              {QStringLiteral("du"), du},
                              {QStringLiteral("paye"), paye},
                              {QStringLiteral("solde"), solde}});
  }
  // Columns 7, 8 and 9 are the three amounts, aligned to the right. Adding a column before them
  // shifts these indexes and the widths below.
  doc->ajouterBloc(blocsPdfEcole::_pdfTable(
      rangs,
      {QStringLiteral("#"), QStringLiteral("Matricule"), QStringLiteral("Nom"), QStringLiteral("Postnom"),
       QStringLiteral("Prénom"), QStringLiteral("Genre"), QStringLiteral("Contact"),
       QStringLiteral("Tot à payer"), QStringLiteral("Tot payé"), QStringLiteral("Solde"),
       QStringLiteral("Devise")},
      8, droite({7, 8, 9}),
      {{0, 0.6},
       {1, 1.4},
       {2, 1.5},
       {3, 1.5},
       {4, 1.5},
       {5, 0.8},
       {6, 1.4},
       {7, 1.2},
       {8, 1.2},
       {9, 1.2},
       {10, 0.9}}));
  // In the totals table column 0 is the currency, so the amounts sit in 1 to 3.
  rapportsFraisEcole::totaux(*doc, totauxParDevise(montantsParDevise), true, droite({1, 2, 3}));
  QByteArray octets = doc->produire();
  if (pages) *pages = doc->nombrePages();
  return octets;
}
}  // namespace rapportsFraisEcole
