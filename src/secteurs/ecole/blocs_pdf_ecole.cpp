/*
 * Turns rows of pupils into the bytes of two printable lists, one of pupils and one of new
 * enrolments. Both builders count the sexes, turn the rows into text cells, then add a title bar,
 * an information block and a table to a document before producing it. The small block functions
 * pass the drawing on to rapportPdf, so both lists share one look. The HorsFil variants hand the
 * same builders to horsFil::calculer and are what the screens await.
 */
#include "secteurs/ecole/blocs_pdf_ecole.h"

#include <QDateTime>

#include "core/calcul_hors_fil.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/termes_secteur.h"
#include "impression/document_pdf.h"
#include "impression/rapport_pdf.h"

namespace blocsPdfEcole {

// The page placeholders are left unfilled in the footer text passed on from here.
std::unique_ptr<DocumentPdf> document(const QString& titre, bool paysage) {
  return rapportPdf::document(titre, QStringLiteral("MERUVA par Quovane  -  Page %1/%2"), paysage);
}

std::unique_ptr<BlocPdf> _pdfTitleBar(const QString& entreprise, const QString& succursale,
                                      const QString& titre) {
  return rapportPdf::barreTitre(entreprise, succursale, titre);
}

std::unique_ptr<BlocPdf> _pdfInfoBlock(const Paires& paires) { return rapportPdf::infos(paires); }

// Alignments and widths are keyed by column index, and a column without an entry is left-aligned
// with width 1.0. Callers therefore list only the exceptions.
std::unique_ptr<BlocPdf> _pdfTable(const QList<QStringList>& rows, const QStringList& headers,
                                   double fontSize, const QHash<int, Alignement>& cellAlignments,
                                   const QHash<int, double>& columnWidths) {
  QList<rapportPdf::ColonneRapport> colonnes;
  for (int i = 0; i < headers.size(); ++i)
    colonnes.append({headers[i], cellAlignments.value(i, Alignement::gauche) == Alignement::droite,
                     columnWidths.value(i, 1.0)});
  return rapportPdf::tableau(colonnes, rows, fontSize, fontSize, true);
}

std::unique_ptr<BlocPdf> _pdfTotals(const Paires& paires) { return rapportPdf::totaux(paires); }

// The first row with this code decides. If it has no name, or if no row matches, the code itself
// is returned, so a printed cell shows the code rather than a blank.
QString nomDeCode(const Rows& references, const QString& code) {
  for (const Row& r : references)
    if (r.value(QStringLiteral("code")).toString() == code) {
      const QString nom = enTexte::champ(r, "nom");
      return nom.isEmpty() ? code : nom;
    }
  return code;
}

QString dateImpression() { return horloge::maintenant().toString(formatsDate::kMomentDocument); }

// Only the exact values "M" and "F" are counted, so the two numbers can add up to less than the
// number of rows.
QPair<int, int> compterSexes(const Rows& lignes) {
  int g = 0, f = 0;
  for (const Row& r : lignes) {
    const QString s = enTexte::champ(r, "sexe");
    if (s == QLatin1String("M")) ++g;
    if (s == QLatin1String("F")) ++f;
  }
  return {g, f};
}

namespace {
// The head count is passed in, not derived from the two sex counts, because the two lists define
// it differently.
Paires infosListe(const EnteteListe& e, int garcons, int filles, int effectif) {
  auto& p = PreferencesStore::instance();
  return {{QStringLiteral("Adresse"), p.texte(QStringLiteral("adresse"))},
          {QStringLiteral("Tél"), p.texte(QStringLiteral("telephone"))},
          {QStringLiteral("Agent"), p.texte(QStringLiteral("nom"))},
          {QStringLiteral("Date"), dateImpression()},
          {TermesSecteur::annee(), e.annee},
          {QStringLiteral("Section"), e.sectionNom},
          {QStringLiteral("Option"), e.optionNom},
          {TermesSecteur::classe(), e.classeNom},
          {QStringLiteral("Garçons"), QString::number(garcons)},
          {QStringLiteral("Filles"), QString::number(filles)},
          {QStringLiteral("Effectif"), QString::number(effectif)}};
}
}  // namespace

QByteArray listeApprenantsPdf(const Rows& eleves, const EnteteListe& entete, int* pages) {
  auto& p = PreferencesStore::instance();
  const auto [g, f] = compterSexes(eleves);
  QList<QStringList> lignes;
  lignes.reserve(eleves.size());
  int n = 0;
  // The cells follow the order of the headers given to _pdfTable below, and the width keys there
  // use the same positions. A column added in one place has to be added in the others.
  for (const Row& r : eleves)
    lignes.append({QString::number(++n), enTexte::champ(r, "code"), enTexte::champ(r, "nom"),
                   enTexte::champ(r, "postnom"), enTexte::champ(r, "prenom"), enTexte::champ(r, "sexe"),
                   enTexte::champ(r, "tel_tutaire")});
  const QString titre = QStringLiteral("Liste des ") + TermesSecteur::etudiants();
  auto doc = document(titre);
  doc->ajouterBloc(_pdfTitleBar(p.texte(QStringLiteral("entreprise")), preference::nomSuccursale(), titre));
  // As the list has always counted: only "M" and "F" make up the head count.
  doc->ajouterBloc(_pdfInfoBlock(infosListe(entete, g, f, g + f)));
  doc->ajouterBloc(_pdfTable(
      lignes,
      {QStringLiteral("#"), QStringLiteral("Matricule"), QStringLiteral("Nom"), QStringLiteral("Postnom"),
       QStringLiteral("Prénom"), QStringLiteral("Genre"), QStringLiteral("Contact Tuteur")},
      7, {}, {{0, 0.5}, {1, 1.2}, {2, 1.5}, {3, 1.5}, {4, 1.5}, {5, 0.8}, {6, 1.5}}));
  QByteArray octets = doc->produire();
  // The page count is read once the document has been produced. A null pointer means that the
  // caller does not want it.
  if (pages) *pages = doc->nombrePages();
  return octets;
}

QByteArray nouveauxInscritsPdf(const Rows& rows, const Rows& classes, const EnteteListe& entete, int* pages) {
  auto& p = PreferencesStore::instance();
  const auto [g, f] = compterSexes(rows);
  QList<QStringList> lignes;
  int n = 0;
  for (const Row& r : rows) {
    // A row built from an enrolment whose pupil was not found has only "nom_complet". The same
    // choice is made in _nomTri, so the printed names follow the sort order.
    const QString nom =
        enTexte::champ(r, "nom").isEmpty() ? enTexte::champ(r, "nom_complet") : enTexte::champ(r, "nom");
    lignes.append({QString::number(++n), enTexte::champ(r, "code"), nom, enTexte::champ(r, "postnom"),
                   enTexte::champ(r, "prenom"), enTexte::champ(r, "sexe"),
                   enTexte::champ(r, "date_naissance"), enTexte::champ(r, "date_entree"),
                   nomDeCode(classes, enTexte::champ(r, "classe")), enTexte::champ(r, "tel_tutaire")});
  }
  const QString titre = QStringLiteral("Liste des nouveaux inscrits - ") + entete.annee;
  // The second argument asks for landscape, as this table has ten columns against seven in the
  // other list.
  auto doc = document(titre, true);
  doc->ajouterBloc(_pdfTitleBar(p.texte(QStringLiteral("entreprise")), preference::nomSuccursale(), titre));
  // Here each row counts: with 5 "M", 4 "F" and 1 blank the head count is 10, where
  // listeApprenantsPdf would print 9.
  doc->ajouterBloc(_pdfInfoBlock(infosListe(entete, g, f, int(rows.size()))));
  doc->ajouterBloc(_pdfTable(
      lignes,
      {QStringLiteral("#"), QStringLiteral("Matricule"), QStringLiteral("Nom"), QStringLiteral("Postnom"),
       QStringLiteral("Prénom"), QStringLiteral("Genre"), QStringLiteral("Naissance"),
       QStringLiteral("Date entrée"), QStringLiteral("Classe"), QStringLiteral("Contact Tuteur")},
      7));
  QByteArray octets = doc->produire();
  if (pages) *pages = doc->nombrePages();
  return octets;
}
// The rows and header are taken by value and moved on, so the calculation does not depend on the
// caller's copies. The last argument must be written out because a default value does not apply
// through a function pointer; null leaves the page count unreported.
QCoro::Task<QByteArray> listeApprenantsPdfHorsFil(Rows eleves, EnteteListe entete) {
  return horsFil::calculer(&listeApprenantsPdf, std::move(eleves), std::move(entete),
                           static_cast<int*>(nullptr));
}

// The classes travel with the rows because the builder translates each row's class code into a
// name.
QCoro::Task<QByteArray> nouveauxInscritsPdfHorsFil(Rows lignes, Rows classes, EnteteListe entete) {
  return horsFil::calculer(&nouveauxInscritsPdf, std::move(lignes), std::move(classes), std::move(entete),
                           static_cast<int*>(nullptr));
}
}  // namespace blocsPdfEcole
