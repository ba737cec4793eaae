/*
 * Lays the trip log out as a landscape PDF: a heading, a table of trips, a table of totals per
 * currency and the moment it was generated. pdf() drives it, taking the trip rows from
 * lignesRapport and the sums from _totaux, so both tables come from the same list of trips. Names
 * pass through texteRapport before they are written. Nothing is kept between calls, and the clock
 * is not read here: the caller passes the moment in.
 */
#include <QColor>

#include "core/formats_date.h"
#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "secteurs/transport/journal_courses_service.h"

namespace journalCoursesPdf {
namespace {
using JCS = JournalCoursesService;

QString date(const QDate& d) { return d.toString(formatsDate::kJour); }

struct Colonne {
  const char* titre;
  bool droite;
  double poids;
};

// The table is already part of the document when this returns, so callers set its styles and add
// its rows through the reference.
TableauPdf& tableau(DocumentPdf& doc, const QList<Colonne>& colonnes) {
  std::vector<ColonnePdf> c;
  for (const auto& [titre, droite, poids] : colonnes)
    c.push_back({QString::fromUtf8(titre), 0, poids, droite ? AlignementPdf::droite : AlignementPdf::gauche});
  return doc.ajouter<TableauPdf>(std::move(c));
}
}  // namespace
}  // namespace journalCoursesPdf

QList<QStringList> JournalCoursesService::lignesRapport(const QList<CourseJournal>& courses) {
  QList<QStringList> lignes;
  for (const CourseJournal& c : courses) {
    QStringList devises = c.devises();
    // A trip with no receipt and no expense would give no row at all, so its fare currency stands
    // in and it shows once with zero amounts.
    const bool vide = devises.isEmpty();
    if (vide) devises << c.devise;
    const QString destination =
        texteRapport(c.destination.isEmpty() ? QStringLiteral("Course ") + c.numero : c.destination);
    for (const QString& d : devises) {
      // A currency may be in only one of the two maps, and value() then gives 0. Receipts of 50
      // USD with expenses of 20000 CDF make two rows: CDF 0, 20000, -20000 and USD 50, 0, 50.
      const double r = c.recettes.value(d), e = c.depenses.value(d);
      // The order of these twelve cells must stay that of the headings in pdf(). The trip's own
      // cells are repeated on each of its currency rows.
      lignes.append({_fmtDt(c.dateDepart),
                     c.dateRetour.isEmpty() ? QStringLiteral("-") : _fmtDt(c.dateRetour), destination,
                     texteRapport(c.chauffeur),
                     c.cloturee() ? QStringLiteral("Cloturee") : QStringLiteral("En cours"),
                     montants::formatQuantiteFr(c.kmDepart),
                     c.kmRetour > 0 ? montants::formatQuantiteFr(c.kmRetour) : QStringLiteral("-"),
                     c.distance() > 0 ? montants::formatQuantiteFr(c.distance()) : QStringLiteral("-"), d,
                     montants::formatFr(r), montants::formatFr(e), montants::formatFr(r - e)});
    }
  }
  return lignes;
}

QByteArray JournalCoursesService::pdf(const QList<CourseJournal>& courses, const QString& entreprise,
                                      const QDate& debut, const QDate& fin, const QDateTime& moment) {
  FormatPdf paysage;
  // Width and height are swapped to turn the A4 sheet on its side; the margin is applied
  // afterwards, to the turned sheet.
  paysage.largeur = FormatPdf::a4().hauteur;
  paysage.hauteur = FormatPdf::a4().largeur;
  DocumentPdf doc(paysage.avecMarge(24));
  doc.setTitre(QStringLiteral("Journal de course"));
  doc.ajouter<TextePdf>(texteRapport(entreprise), StylePdf{16, true});
  doc.ajouter<TextePdf>(QStringLiteral("JOURNAL DE COURSE"), StylePdf{14, true});
  // The count is of trips, not of table rows: a trip in two currencies counts once.
  doc.ajouter<TextePdf>(QStringLiteral("Du ") + journalCoursesPdf::date(debut) + QStringLiteral(" au ") +
                            journalCoursesPdf::date(fin) + QStringLiteral("  -  ") +
                            QString::number(courses.size()) + QStringLiteral(" course(s)"),
                        StylePdf{10});
  doc.ajouter<EspacePdf>(10);

  // The names get the room; the readings and codes are short.
  auto& t = journalCoursesPdf::tableau(doc, {{"Depart", false, 1},
                                             {"Retour", false, 1},
                                             {"Destination", false, 2},
                                             {"Chauffeur", false, 1.6},
                                             {"Statut", false, 0.9},
                                             {"Km dep.", true, 0.8},
                                             {"Km ret.", true, 0.8},
                                             {"Distance", true, 0.8},
                                             {"Devise", true, 0.7},
                                             {"Recette", true, 1.2},
                                             {"Depenses", true, 1.2},
                                             {"Reste", false, 1.2}});
  t.styleEntete = StylePdf{8, true, false, Qt::white};
  t.fondEntete = QColor(0x00, 0x20, 0x60);
  t.styleCorps = StylePdf{8};
  for (const QStringList& l : lignesRapport(courses)) t.ajouterLigne(l);
  doc.ajouter<EspacePdf>(12);
  doc.ajouter<TextePdf>(QStringLiteral("TOTAUX PAR DEVISE"), StylePdf{11, true});
  auto& tt = journalCoursesPdf::tableau(doc, {{"Devise", false, 1},
                                              {"Chiffre d'affaires", true, 1},
                                              {"Total depenses", true, 1},
                                              {"Reste", true, 1}});
  tt.styleEntete = StylePdf{9, true};
  tt.styleCorps = StylePdf{9};
  // QMap iterates in key order, so CDF comes before USD whatever the order of the trips. A trip
  // without figures adds nothing here, although it has a zero row above.
  const QMap<QString, TotauxJournal> totaux = _totaux(courses);
  for (auto it = totaux.begin(); it != totaux.end(); ++it)
    tt.ajouterLigne({it.key(), montants::formatFr(it.value().recettes),
                     montants::formatFr(it.value().depenses),
                     montants::formatFr(it.value().recettes - it.value().depenses)});
  doc.ajouter<EspacePdf>(8);
  doc.ajouter<TextePdf>(QStringLiteral("Genere le ") + moment.toString(formatsDate::kMoment),
                        StylePdf{8, false, false, QColor(0x75, 0x75, 0x75)});
  return doc.produire();
}
