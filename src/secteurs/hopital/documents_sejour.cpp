/*
 * Turns one inpatient stay into PDF bytes: the bill, the care detail sheet or the prescription.
 * Each passes through three stages: a lire function queries the database and writes the cells as
 * text, a pdf function lays those cells out without further queries, and a construire coroutine
 * joins the two for printing. The lire functions query synchronously, so the construire coroutines
 * await the database first. Queries written here are bound to the firm and branch given by
 * sejourHopital, and one moment read at printing dates the whole document.
 */
#include "secteurs/hopital/documents_sejour.h"

#include <QFontMetricsF>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taux_change.h"
#include "impression/blocs_pdf.h"
#include "impression/polices_pdf.h"
#include "secteurs/hopital/soins_patient.h"

namespace documentsSejour {
namespace {
StylePdf centre(double taille, bool gras = false) {
  return StylePdf{taille, gras, false, Qt::black, AlignementPdf::centre};
}

// Looks the patient up within the current firm and branch, so an iu known only to another branch
// counts as missing. The row is returned by copy and outlives the query result.
std::optional<Row> patient(const QString& iu) {
  const Rows p = DatabaseService::instance().rawQuery(
      QStringLiteral(
          "SELECT nom, prenom, date_naissance, genre, telephone, date_debut FROM patients WHERE iu = ? "
          "AND idm = ? AND id_suc = ? LIMIT 1"),
      {iu, sejourHopital::idm(), sejourHopital::idSuc()});
  if (p.isEmpty()) return std::nullopt;
  return p.first();
}

// Adds a table with black rules and a white header to doc. The columns are taken by value and
// moved in; the rows are copied, because their line feeds are rewritten while the caller's list
// must stay as it was.
TableauPdf& tableau(DocumentPdf& doc, std::vector<ColonnePdf> colonnes, double taille,
                    const QList<QStringList>& lignes) {
  auto& t = doc.ajouter<TableauPdf>(std::move(colonnes));
  t.styleEntete = StylePdf{taille, true};
  t.styleCorps = StylePdf{taille};
  t.fondEntete = Qt::white;
  t.couleurBordure = Qt::black;
  // A cell's line feeds are forced breaks, as its text shows them.
  for (QStringList l : lignes) {
    for (QString& c : l) c.replace(QLatin1Char('\n'), QChar::LineSeparator);
    t.ajouterLigne(std::move(l));
  }
  return t;
}

// Description, form and dosage on three lines of one cell.
QString description(const Row& s) {
  // The separators are added whatever the fields hold, so a blank form still leaves its empty
  // second line and the dosage stays on the third.
  return enTexte::champ(s, "description") + QLatin1Char('\n') + enTexte::champ(s, "forme_pharmac") +
         QLatin1Char('\n') + enTexte::champ(s, "dosage");
}

// How the bill shows its amounts. The defaults leave them as stored; with convertir true and taux
// 2500, en(10) gives 25000.
struct Devise {
  double taux = 1;
  bool convertir = false;
  QString unite;
  double en(double v) const { return convertir ? v * taux : v; }
};

Devise devise() {
  Devise d;
  d.taux = tauxChange::sejourClinique();
  // Conversion needs both the preference, read in any letter case, and a rate above zero. Without
  // the second test a rate of 0 would print every amount as 0; instead amounts stay unconverted
  // and keep the preferred currency's name.
  d.convertir = preference::texte(QStringLiteral("convertir_enfc"), QStringLiteral("non")).toLower() ==
                    QLatin1String("oui") &&
                d.taux > 0;
  d.unite =
      d.convertir ? QStringLiteral("FC") : preference::texte(QStringLiteral("devise"), QStringLiteral("USD"));
  return d;
}

// Fills what the detail sheet and the prescription share. The doctor fields and the rows stay
// empty for the caller to add.
SoinsSejour soinsDuSejour(const QString& titre, const Row& p, const QDateTime& moment) {
  SoinsSejour s;
  s.entete = documentsSejour::enTete(titre, moment);
  s.patient = enTexte::champ(p, "nom") + QLatin1Char(' ') + enTexte::champ(p, "prenom");
  s.dateNaissance = enTexte::champ(p, "date_naissance");
  s.genre = enTexte::champ(p, "genre");
  return s;
}

void blocPatient(DocumentPdf& doc, const SoinsSejour& s) {
  doc.ajouter<TextePdf>(QStringLiteral("Patient(e) : ") + s.patient);
  doc.ajouter<TextePdf>(QStringLiteral("Date de naissance : ") + s.dateNaissance);
  doc.ajouter<TextePdf>(QStringLiteral("Genre : ") + s.genre);
  doc.ajouter<EspacePdf>(10);
}

const QString& patientAbsent() {
  static const QString m = QStringLiteral("Dossier du patient introuvable.");
  return m;
}
}  // namespace

void ouvrir(DocumentPdf& doc, const EnTeteSejour& e) {
  doc.setTitre(e.titre);
  doc.ajouter<TextePdf>(e.entreprise, centre(18, true));
  doc.ajouter<TextePdf>(e.titre, centre(16, true));
  doc.ajouter<TextePdf>(QStringLiteral("Adresse : ") + e.adresse, centre(10));
  doc.ajouter<TextePdf>(QStringLiteral("Téléphone : ") + e.telephone, centre(10));
  doc.ajouter<TextePdf>(QStringLiteral("Date : ") + e.date, centre(10));
  doc.ajouter<FiletPdf>();
}

void fermer(DocumentPdf& doc, const EnTeteSejour& e) {
  if (!e.pied) return;
  doc.ajouter<FiletPdf>();
  doc.ajouter<TextePdf>(QStringLiteral("Application: MERUVA"), centre(12));
  doc.ajouter<TextePdf>(QStringLiteral("par Quovane"), centre(10));
}

EnTeteSejour enTete(const QString& titre, const QDateTime& moment) {
  // The braces fill EnTeteSejour in the order its members are declared. The first five are all
  // QString, so a swap would compile and print a value in the wrong place.
  return {preference::texte(QStringLiteral("entreprise")), titre,
          preference::texte(QStringLiteral("adresse")),    preference::texte(QStringLiteral("telephone")),
          moment.toString(formatsDate::kMomentDocument),   preference::estOui(QStringLiteral("meruva"))};
}

// All arithmetic is done in the printed currency, each amount being converted before it is added.
// At a rate of 2500, care lines of 10 and 5, three days at 20 and a payment of 40 give 37500 of
// care, 150000 of lodging, 187500 to pay, 100000 paid and a balance of 87500 FC.
std::optional<FactureSejour> lireFacture(const LitSejour& lit, const QDateTime& moment) {
  auto& db = DatabaseService::instance();
  const std::optional<Row> p = patient(lit.idPatient);
  if (!p) return std::nullopt;
  const std::optional<int> jours = sejourHopital::joursDepuis(enTexte::champ(*p, "date_debut"), moment);
  // Without a day count neither the lodging nor the total and balance can be worked out, so no
  // partial bill is returned.
  if (!jours) throw RefusHopital(QStringLiteral("Date de début d'hospitalisation invalide."));
  const Devise d = documentsSejour::devise();
  const QString idm = sejourHopital::idm(), idSuc = sejourHopital::idSuc();
  const Rows lignes = db.rawQuery(
      QStringLiteral("SELECT designation, date_operation, prix FROM facturepatient WHERE status = '0' AND "
                     "archive = 0 AND idpatient = ? AND idm = ? AND id_suc = ? ORDER BY id"),
      {lit.idPatient, idm, idSuc});
  // Payments are matched on the stay's iuHospital, while the care lines above are matched on the
  // patient.
  const Rows paiements = db.rawQuery(
      QStringLiteral(
          "SELECT date_operation, pv, produit FROM ventes WHERE id_produit = ? AND status = '0' AND "
          "idm = ? AND id_suc = ? ORDER BY id"),
      {lit.iuHospital, idm, idSuc});

  FactureSejour f;
  f.entete = enTete(kTitreFacture, moment);
  f.patient = enTexte::champ(*p, "genre") + QLatin1Char(' ') + enTexte::champ(*p, "nom") + QLatin1Char(' ') +
              enTexte::champ(*p, "prenom");
  f.dateNaissance = enTexte::champ(*p, "date_naissance");
  f.dateDebut = enTexte::champ(*p, "date_debut");
  double soins = 0;
  int n = 0;
  for (const Row& l : lignes) {
    const double prix = d.en(l.value(QStringLiteral("prix")).toDouble());
    soins += prix;
    // Rows are numbered from 1; the lodging and total rows added after the loop leave that cell
    // empty.
    f.soins << QStringList{QString::number(++n), enTexte::champ(l, "date_operation"),
                           enTexte::champ(l, "designation"), montants::formatMontant(prix, d.unite)};
  }
  // Lodging is computed at each printing from the days between date_debut and `moment`, so the
  // same stay printed later can cost more.
  const double hebergement = d.en(*jours * lit.tarifJournalier);
  f.soins << QStringList{
      {},
      moment.date().toString(formatsDate::kJourStocke),
      QStringLiteral("Frais d'hébergement ") + QString::number(*jours) + QStringLiteral(" jours"),
      montants::formatMontant(hebergement, d.unite)};
  const double aPayer = soins + hebergement;
  f.soins << QStringList{{}, {}, QStringLiteral("Total à payer"), montants::formatMontant(aPayer, d.unite)};
  double paye = 0;
  n = 0;
  for (const Row& l : paiements) {
    const double pv = d.en(l.value(QStringLiteral("pv")).toDouble());
    paye += pv;
    f.paiements << QStringList{QString::number(++n), enTexte::champ(l, "date_operation"),
                               enTexte::champ(l, "produit"), montants::formatMontantDocument(pv)};
  }
  f.paiements << QStringList{{}, {}, QStringLiteral("Total payé"), montants::formatMontant(paye, d.unite)};
  // The difference is not held at zero: when more was paid than is due, a negative amount is
  // formatted.
  f.solde = montants::formatMontant(aPayer - paye, d.unite);
  return f;
}

// Care rows are fetched by room and bed code and the patient by idPatient, so `lit` has to carry
// all three. The cells must keep the order of the seven columns in pdfDetail, as only their
// position ties them together.
std::optional<SoinsSejour> lireDetail(const LitSejour& lit, const QDateTime& moment) {
  const std::optional<Row> p = patient(lit.idPatient);
  if (!p) return std::nullopt;
  SoinsSejour s = soinsDuSejour(kTitreDetail, *p, moment);
  int n = 0;
  for (const Row& l : sejourHopital::soinsDuLit(lit.codeChambre, lit.codeLit))
    s.lignes << QStringList{QString::number(++n),
                            documentsSejour::description(l),
                            enTexte::champ(l, "quantite"),
                            enTexte::champ(l, "heures"),
                            enTexte::champ(l, "duree") + QStringLiteral(" jour(s)\ndu ") +
                                enTexte::champ(l, "date_debut") + QStringLiteral("\nau") +
                                enTexte::champ(l, "date_fin"),
                            enTexte::champ(l, "medecin"),
                            enTexte::champ(l, "frequence")};
  return s;
}

std::optional<SoinsSejour> lireOrdonnance(const LitSejour& lit, const QString& iuMedecin,
                                          const QDateTime& moment, bool* medecinTrouve) {
  // Cleared before any return and set once the doctor is found, so an empty result with true means
  // the patient is missing. When both are missing the doctor is reported, being looked up first.
  if (medecinTrouve) *medecinTrouve = false;
  const Rows m = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT nom, prenom, specialisation, email FROM medecins WHERE iu = ? AND idm = ? AND "
                     "id_suc = ? LIMIT 1"),
      {iuMedecin, sejourHopital::idm(), sejourHopital::idSuc()});
  if (m.isEmpty()) return std::nullopt;
  if (medecinTrouve) *medecinTrouve = true;
  const std::optional<Row> p = patient(lit.idPatient);
  if (!p) return std::nullopt;
  SoinsSejour s = soinsDuSejour(kTitreOrdonnance, *p, moment);
  const Row& d = m.first();
  s.medecin = enTexte::champ(d, "nom") + QLatin1Char(' ') + enTexte::champ(d, "prenom");
  s.specialisation = enTexte::champ(d, "specialisation");
  s.email = enTexte::champ(d, "email");
  int n = 0;
  // The frequence cell has to stay fourth: pdfOrdonnance reads it back with value(3) to size its
  // column.
  for (const Row& l : sejourHopital::soinsDuLit(lit.codeChambre, lit.codeLit))
    s.lignes << QStringList{QString::number(++n), documentsSejour::description(l),
                            enTexte::champ(l, "quantite"), enTexte::champ(l, "frequence")};
  return s;
}

QByteArray pdfFacture(const FactureSejour& f, const FormatPdf& format) {
  DocumentPdf doc(format.avecMarge(10));
  ouvrir(doc, f.entete);
  doc.ajouter<TextePdf>(QStringLiteral("Patient(e) : ") + f.patient);
  doc.ajouter<TextePdf>(QStringLiteral("Date de naissance : ") + f.dateNaissance);
  doc.ajouter<TextePdf>(QStringLiteral("Date début hospitalisation : ") + f.dateDebut);
  // A lambda rather than one shared vector, since tableau takes over the columns it receives and
  // both tables need the same set.
  const auto colonnes = [] {
    return std::vector<ColonnePdf>{{QStringLiteral("#"), 0, 0.5},
                                   {QStringLiteral("Date"), 0, 1.5},
                                   {QStringLiteral("Libellé"), 0, 3},
                                   {QStringLiteral("Montant"), 0, 1.5}};
  };
  doc.ajouter<EspacePdf>(5);
  doc.ajouter<TextePdf>(QStringLiteral("Soins et Services"), StylePdf{10, true});
  doc.ajouter<EspacePdf>(4);
  tableau(doc, colonnes(), 11, f.soins);
  doc.ajouter<EspacePdf>(5);
  doc.ajouter<TextePdf>(QStringLiteral("Paiements Effectués"), StylePdf{10, true});
  doc.ajouter<EspacePdf>(4);
  tableau(doc, colonnes(), 11, f.paiements);
  doc.ajouter<EspacePdf>(10);
  doc.ajouter<TextePdf>(QStringLiteral("Solde restant : ") + f.solde, StylePdf{12, true});
  doc.ajouter<EspacePdf>(20);
  fermer(doc, f.entete);
  return doc.produire();
}

QByteArray pdfDetail(const SoinsSejour& s, const FormatPdf& format) {
  DocumentPdf doc(format.avecMarge(10));
  ouvrir(doc, s.entete);
  blocPatient(doc, s);
  tableau(doc,
          {{QStringLiteral("#"), 0, 1},
           {QStringLiteral("Description"), 0, 3},
           {QStringLiteral("Qté"), 0, 1},
           {QStringLiteral("Heures"), 0, 2},
           {QStringLiteral("Durée"), 0, 3},
           {QStringLiteral("Infirmier"), 0, 3},
           {QStringLiteral("Posologie"), 0, 3}},
          9, s.lignes);
  return doc.produire();
}

QByteArray pdfOrdonnance(const SoinsSejour& s, const FormatPdf& format) {
  const FormatPdf page = format.avecMarge(10);
  DocumentPdf doc(page);
  ouvrir(doc, s.entete);
  doc.ajouter<TextePdf>(QStringLiteral("Médecin: ") + s.medecin);
  doc.ajouter<TextePdf>(QStringLiteral("Spécialisation médecin: ") + s.specialisation);
  doc.ajouter<TextePdf>(QStringLiteral("Email médecin: ") + s.email);
  doc.ajouter<FiletPdf>();
  blocPatient(doc, s);
  // "Posologie" as wide as its widest line, within reason for the three others.
  constexpr double kPadding = 3;
  const QFontMetricsF fm(polices_pdf::police(10, true), appareilMesurePdf());
  double posologie = fm.horizontalAdvance(QStringLiteral("Posologie"));
  // The width starts from the heading, so a prescription with no rows still gets a usable column.
  // A cell may hold several lines and only the widest counts; value(3) gives an empty string for a
  // shorter row.
  for (const QStringList& l : s.lignes)
    for (const QString& ligne : l.value(3).split(QLatin1Char('\n')))
      posologie = qMax(posologie, fm.horizontalAdvance(ligne));
  // Adds the padding of both sides and 2 of slack, then caps the column at 45 % of the usable
  // width. A widest line of 90 gives 98; on a page 500 wide, a line of 300 gives 308, cut to 225,
  // which leaves 275 for the other columns.
  posologie = qMin(posologie + 2 * kPadding + 2, page.largeurUtile() * 0.45);
  tableau(doc,
          {{QStringLiteral("#"), 0, 2},
           {QStringLiteral("Description"), 0, 4},
           {QStringLiteral("Qté"), 0, 2},
           {QStringLiteral("Posologie"), posologie, 1}},
          10, s.lignes);
  doc.ajouter<EspacePdf>(10);
  doc.ajouter<TextePdf>(QStringLiteral("Signature du Médecin"), centre(15));
  doc.ajouter<TextePdf>(s.medecin, centre(15));
  doc.ajouter<EspacePdf>(20);
  fermer(doc, s.entete);
  return doc.produire();
}

// Parameters are taken by value because the coroutine can suspend on its first line, and a
// reference to a caller's temporary could be dead when it resumes.
QCoro::Task<QByteArray> construireFacture(LitSejour lit, FormatPdf format) {
  co_await DatabaseService::instance().database();
  // The clock is read after the wait, and the same moment serves the header date and the lodging
  // days, so the two agree.
  const std::optional<FactureSejour> f = lireFacture(lit, horloge::maintenant());
  if (!f) throw RefusHopital(patientAbsent());
  co_return pdfFacture(*f, format);
}

QCoro::Task<QByteArray> construireDetail(LitSejour lit, FormatPdf format) {
  co_await DatabaseService::instance().database();
  const std::optional<SoinsSejour> s = lireDetail(lit, horloge::maintenant());
  if (!s) throw RefusHopital(patientAbsent());
  co_return pdfDetail(*s, format);
}

QCoro::Task<QByteArray> construireOrdonnance(LitSejour lit, QString iuMedecin, FormatPdf format) {
  co_await DatabaseService::instance().database();
  bool medecin = false;
  const std::optional<SoinsSejour> s = lireOrdonnance(lit, iuMedecin, horloge::maintenant(), &medecin);
  // The flag set by lireOrdonnance chooses the message, as the empty result alone does not tell
  // which row was missing.
  if (!s) throw RefusHopital(medecin ? patientAbsent() : QStringLiteral("Médecin introuvable."));
  co_return pdfOrdonnance(*s, format);
}
}  // namespace documentsSejour
