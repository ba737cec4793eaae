/*
 * Builds two PDF reports from the consultations table: the consultations of a period with their
 * amounts, and the appointments of one doctor. The two coroutines at the end run the whole path:
 * they wait for the database, fill a header from the firm's details, query the rows and lay them
 * out. The query and layout functions can also be called alone, but the queries then need a
 * database that is already open. Both reports share the same header block, table style and day
 * format.
 */
#include "secteurs/hopital/rapports_consultations.h"

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/entete_entreprise.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "impression/format_pdf.h"
#include "impression/polices_pdf.h"
#include "impression/tableau_rapide_pdf.h"

namespace rapportsConsultations {
namespace {
constexpr double kMarge = 10;

// The same text serves as the BETWEEN bounds of both queries and as the period printed in the
// header, so another format here would also change which rows are found.
QString jour(const QDate& d) { return d.toString(formatsDate::kJourStocke); }

// The branch and the doctor are not written from their fields here: the callers put them in the
// title, one per line.
void ecrireEntete(DocumentPdf& doc, const EnteteRapportConsultations& e, const QString& titre) {
  doc.ajouter<TextePdf>(e.entreprise, StylePdf{18, true, false, Qt::black, AlignementPdf::centre});
  // Each line of the title on its own: a line break inside a paragraph is not drawn as one.
  for (const QString& l : titre.split(QLatin1Char('\n')))
    doc.ajouter<TextePdf>(l, StylePdf{16, true, false, Qt::black, AlignementPdf::centre});
  doc.ajouter<FiletPdf>();
  doc.ajouter<TextePdf>(QStringLiteral("Adresse: ") + e.adresse);
  doc.ajouter<TextePdf>(QStringLiteral("Téléphone: ") + e.telephone);
  doc.ajouter<TextePdf>(QStringLiteral("Agent: ") + e.agent);
  doc.ajouter<TextePdf>(QStringLiteral("Date: ") + e.date);
  doc.ajouter<TextePdf>(QStringLiteral("Période: ") + e.debut + QStringLiteral(" - ") + e.fin);
  doc.ajouter<EspacePdf>(10);
}

// A grid with every cell ruled, header bold, 9 points, the columns sharing the width by weight.
std::unique_ptr<BlocPdf> tableau(const QStringList& titres, QList<LigneTableauRapidePdf> corps,
                                 std::vector<double> poids) {
  LigneTableauRapidePdf entete;
  entete.cellules = titres;
  // Index into the two fonts set below: 1 is the bold one. Body rows leave it at its default.
  entete.police = 1;
  entete.lieeALaSuivante = true;
  corps.prepend(std::move(entete));
  StyleTableauRapidePdf s;
  s.polices = {polices_pdf::police(9), polices_pdf::police(9, true)};
  s.bordure = Qt::black;
  s.epaisseurBordure = 0.5;
  s.marge = 2;
  // The weights are moved into the closure because it leaves with the style, and a reference to
  // the parameter would dangle once this function returns. Each weight is paired with a fixed part
  // of 0, so only proportions count: the consultation weights add up to 20, and a column of weight
  // 3 in a width of 500 gets 75.
  s.largeurs = [poids = std::move(poids)](double largeur, const std::vector<double>&) {
    std::vector<std::pair<double, double>> fp;
    for (double w : poids) fp.emplace_back(0, w);
    return largeursColonnesPdf(fp, largeur, 0);
  };
  return tableauRapidePdf(std::move(corps), std::move(s));
}

// Produces the document first and reads its page count afterwards; pages may be null when the
// caller has no use for the count.
QByteArray produire(DocumentPdf& doc, int* pages) {
  QByteArray octets = doc.produire();
  if (pages) *pages = doc.nombrePages();
  return octets;
}
}  // namespace

QString heureImpression(const QDateTime& moment) { return moment.toString(formatsDate::kMomentDocument); }

// Leaves medecin unset, as only the appointments report needs it; construireRendezVous fills it in
// afterwards.
EnteteRapportConsultations entete(const QDate& debut, const QDate& fin, const QDateTime& moment) {
  EnteteRapportConsultations e;
  const EnteteEntreprise firme = EnteteEntreprise::lire();
  e.agent = firme.nom;
  e.entreprise = firme.entreprise;
  e.adresse = firme.adresse;
  e.telephone = firme.telephone;
  e.succursale = firme.succursale;
  e.date = heureImpression(moment);
  e.debut = jour(debut);
  e.fin = jour(fin);
  return e;
}

// BETWEEN keeps both bounds, so the same day given twice covers that day. There is no ORDER BY:
// the rows are numbered in the report in whatever order the database returns them.
Rows consultations(const QDate& debut, const QDate& fin) {
  auto& p = PreferencesStore::instance();
  // The query is written in fragments, joined with blanks.
  const QString sql =
      QStringList{
          QStringLiteral("SELECT telephone,date_consultation,nom, prenom, iu, medecin, motif_consultation, "
                         "cout_consultation, montant_paye,prochaine_consultation"),
          QStringLiteral("FROM consultations"),
          QStringLiteral("WHERE status = 0 AND idm = ? AND id_suc = ? AND catego=?"),
          QStringLiteral("AND date_consultation BETWEEN ? AND ?")}
          .join(QLatin1Char(' '));
  // Values are bound by position: firm, branch, category, then the two days, in the order of the
  // question marks above.
  return DatabaseService::instance().rawQuery(
      sql, {p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc")), QStringLiteral("no"),
            jour(debut), jour(fin)});
}

// The period applies to the next appointment, not to the consultation itself: one held on 3 May
// with a next visit on 20 May appears in a report from 15 to 31 May. Unlike the query above, this
// one doesn't filter on catego.
Rows rendezVous(const QDate& debut, const QDate& fin, const QString& iuMedecin) {
  auto& p = PreferencesStore::instance();
  const QString sql =
      QStringList{QStringLiteral("SELECT telephone,heure_prochain,nom, prenom, iu, medecin, "
                                 "motif_consultation,prochaine_consultation"),
                  QStringLiteral("FROM consultations"),
                  QStringLiteral("WHERE status = 0 AND idm = ? AND id_suc =? AND id_medecin = ?"),
                  QStringLiteral("AND prochaine_consultation BETWEEN ? AND ?")}
          .join(QLatin1Char(' '));
  return DatabaseService::instance().rawQuery(
      sql,
      {p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc")), iuMedecin, jour(debut), jour(fin)});
}

// With no rows the table still has its header and a total line of zeros.
QByteArray pdfConsultations(const EnteteRapportConsultations& e, const Rows& lignes, const FormatPdf& format,
                            int* pages) {
  DocumentPdf doc(format.avecMarge(kMarge));
  doc.setTitre(QStringLiteral("Rapport des Consultations"));
  ecrireEntete(
      doc, e, QStringLiteral("Succursale : ") + e.succursale + QStringLiteral("\nRapport des Consultations"));
  QList<LigneTableauRapidePdf> corps;
  // One more than the rows, for the total line.
  corps.reserve(lignes.size() + 1);
  double couts = 0, payes = 0, restes = 0;
  int rang = 0;
  for (const Row& l : lignes) {
    const double cout = lecteurNombre::champ(l, "cout_consultation"),
                 paye = lecteurNombre::champ(l, "montant_paye");
    couts += cout;
    payes += paye;
    // Adds up the signed differences, so an overpaid consultation lowers the total still due.
    // Costs of 10000 and 5000 with 4000 and 5000 paid give 15000, 9000 and 6000.
    restes += cout - paye;
    LigneTableauRapidePdf r;
    // Nine cells, in the order of the titles and weights given to the table below; a column added
    // or moved must change in all three places and in the total line.
    r.cellules = {QString::number(++rang),
                  enTexte::champ(l, "date_consultation"),
                  enTexte::champ(l, "nom") + QLatin1Char(' ') + enTexte::champ(l, "prenom") +
                      QChar(QChar::LineSeparator) + enTexte::champ(l, "telephone"),
                  enTexte::champ(l, "iu"),
                  enTexte::champ(l, "motif_consultation"),
                  enTexte::champ(l, "medecin"),
                  montants::formatFr(cout),
                  montants::formatFr(paye),
                  montants::formatFr(cout - paye)};
    corps.append(std::move(r));
  }
  LigneTableauRapidePdf total;
  // The empty cells hold the places of the text columns, so that the three sums fall under Coût,
  // Payé and Reste.
  total.cellules = {QString(),
                    QStringLiteral("Total"),
                    QString(),
                    QString(),
                    QString(),
                    QString(),
                    montants::formatFr(couts),
                    montants::formatFr(payes),
                    montants::formatFr(restes)};
  corps.append(std::move(total));
  doc.ajouterBloc(tableau({QStringLiteral("#"), QStringLiteral("Date"), QStringLiteral("Patient"),
                           QStringLiteral("Numéro"), QStringLiteral("Motif"), QStringLiteral("Médecin"),
                           QStringLiteral("Coût"), QStringLiteral("Payé"), QStringLiteral("Reste")},
                          std::move(corps), {1, 2, 3, 2, 3, 3, 2, 2, 2}));
  return rapportsConsultations::produire(doc, pages);
}

// Expects e.medecin to be set already, since it ends the title. There is no total line, so an
// empty list leaves only the header row in the table.
QByteArray pdfRendezVous(const EnteteRapportConsultations& e, const Rows& lignes, const FormatPdf& format,
                         int* pages) {
  DocumentPdf doc(format.avecMarge(kMarge));
  doc.setTitre(QStringLiteral("Rendez-vous"));
  ecrireEntete(doc, e,
               QStringLiteral("Succursale : ") + e.succursale + QStringLiteral("\nRendez-vous\nMédecin : ") +
                   e.medecin);
  QList<LigneTableauRapidePdf> corps;
  corps.reserve(lignes.size());
  int rang = 0;
  for (const Row& l : lignes) {
    LigneTableauRapidePdf r;
    r.cellules = {QString::number(++rang),
                  enTexte::champ(l, "nom") + QLatin1Char(' ') + enTexte::champ(l, "prenom"),
                  enTexte::champ(l, "telephone"),
                  enTexte::champ(l, "motif_consultation"),
                  enTexte::champ(l, "prochaine_consultation"),
                  enTexte::champ(l, "heure_prochain")};
    corps.append(std::move(r));
  }
  doc.ajouterBloc(tableau({QStringLiteral("#"), QStringLiteral("Nom et prénom"), QStringLiteral("Téléphone"),
                           QStringLiteral("Motif"), QStringLiteral("Date"), QStringLiteral("Heure")},
                          std::move(corps), {1, 3, 3, 2, 3, 3}));
  return rapportsConsultations::produire(doc, pages);
}

// The parameters are taken by value so that they live in the coroutine's frame: references could
// dangle after the wait. The wait comes first because the query that follows is synchronous, and
// the printed time is read once it is over.
QCoro::Task<QByteArray> construireConsultations(FormatPdf format, QDate debut, QDate fin) {
  co_await DatabaseService::instance().database();
  const EnteteRapportConsultations e = entete(debut, fin, horloge::maintenant());
  co_return pdfConsultations(e, consultations(debut, fin), format);
}

// medecin is only the name printed in the title, while iuMedecin selects the rows. Both are
// strings, so swapping them would compile and query with the name instead of the identifier.
QCoro::Task<QByteArray> construireRendezVous(FormatPdf format, QDate debut, QDate fin, QString medecin,
                                             QString iuMedecin) {
  co_await DatabaseService::instance().database();
  EnteteRapportConsultations e = entete(debut, fin, horloge::maintenant());
  e.medecin = medecin;
  co_return pdfRendezVous(e, rendezVous(debut, fin, iuMedecin), format);
}
}  // namespace rapportsConsultations
