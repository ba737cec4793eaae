/*
 * Collects a branch's live operations over a period, sums them per currency and lays both out as
 * an A4 PDF. entete() first copies the preferences and the period into the struct; lireLignes()
 * then queries with those copies and fills the rows and totals; pdf() only renders the fields. The
 * order matters, since lireLignes() filters on idm and idSuc and falls back on deviseDefaut, which
 * entete() sets. The cells built by lireLignes() and the columns declared in pdf() must stay in
 * the same order.
 */
#include "secteurs/banque_coop/rapport_tresorerie_coopec.h"

#include <QHash>

#include "core/entete_entreprise.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/monnaie.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "impression/blocs_pdf.h"
#include "impression/blocs_recu_pdf.h"
#include "impression/polices_pdf.h"
#include "impression/tableau_rapide_pdf.h"
#include "secteurs/banque_coop/operations_coopec.h"

namespace rapportTresorerieCoopec {
namespace {
const QColor kEntete(0x19, 0x76, 0xD2);
const QColor kBordure(0xE0, 0xE0, 0xE0);

std::unique_ptr<BlocPdf> texte(const QString& t, double taille, bool gras = false,
                               AlignementPdf a = AlignementPdf::gauche) {
  return std::make_unique<TextePdf>(t, StylePdf{taille, gras, false, Qt::black, a});
}

// Builds the header row, then one row per entry of `lignes`. `alignements` and `largeurs` go by
// column, so their order and length must follow `entetes`. `taille` sets the body font only: the
// header stays at 10 bold, even above the operations printed at 9.
std::unique_ptr<BlocPdf> tableau(const QStringList& entetes, const QList<QStringList>& lignes, double taille,
                                 std::vector<AlignementPdf> alignements,
                                 std::vector<std::pair<double, double>> largeurs) {
  QList<LigneTableauRapidePdf> l;
  l.reserve(lignes.size() + 1);
  LigneTableauRapidePdf entete;
  entete.cellules = entetes;
  // An index into s.polices below, where entry 1 is the bold font; reordering that list would
  // change the header's look.
  entete.police = 1;
  entete.fond = kEntete;
  entete.texte = Qt::white;
  l.append(std::move(entete));
  for (const QStringList& cellules : lignes) {
    LigneTableauRapidePdf r;
    r.cellules = cellules;
    l.append(std::move(r));
  }
  StyleTableauRapidePdf s;
  s.polices = {polices_pdf::police(taille), polices_pdf::police(10, true)};
  s.alignements = std::move(alignements);
  s.bordure = kBordure;
  s.epaisseurBordure = 0.5;
  // Refers to the first row of the list, which is why the header is appended before the data.
  s.repeterPremiereLigne = true;
  // `largeurs` is captured by copy because the function is stored in the style and handed on with
  // it, beyond the life of this parameter.
  s.largeurs = [largeurs](double largeur, const std::vector<double>&) {
    return largeursColonnesPdf(largeurs, largeur, 0);
  };
  return tableauRapidePdf(std::move(l), std::move(s));
}
}  // namespace
}  // namespace rapportTresorerieCoopec

// Runs both steps on the calling thread. A caller that wants the rows read elsewhere calls
// entete() and lireLignes() itself, as genererRapportTresorerie does.
RapportTresorerieCoopec RapportTresorerieCoopec::lire(Executor& db, QDate debut, QDate fin,
                                                      const QDateTime& moment) {
  RapportTresorerieCoopec r = entete(debut, fin, moment);
  r.lireLignes(db);
  return r;
}

// Takes every preference the report needs at once, so that lireLignes() and pdf() need not go back
// to the PreferencesStore. `moment` is only printed as the document's date; it does not bound the
// period.
RapportTresorerieCoopec RapportTresorerieCoopec::entete(QDate debut, QDate fin, const QDateTime& moment) {
  auto& p = PreferencesStore::instance();
  RapportTresorerieCoopec r;
  const EnteteEntreprise firme = EnteteEntreprise::lire();
  r.entreprise = firme.entreprise;
  r.succursale = firme.succursale;
  r.adresse = firme.adresse;
  r.telephone = firme.telephone;
  r.agent = firme.nom;
  r.stamp = moment.toString(formatsDate::kMomentDocument);
  r.debut = debut;
  r.fin = fin;
  r.deviseDefaut = p.texte(QStringLiteral("devise"), QStringLiteral("FC"));
  r.idm = p.texte(QStringLiteral("idm"));
  r.idSuc = p.texte(QStringLiteral("idsuc"));
  return r;
}

// Clears the earlier results first, so a second call on the same struct replaces the rows instead
// of doubling them.
void RapportTresorerieCoopec::lireLignes(Executor& db) {
  lignes.clear();
  totaux.clear();
  // The placeholders are bound by position: those of the period condition come first in the SQL,
  // so argumentsPeriode() must precede idm and idSuc.
  const Rows rows = db.rawQuery(
      QStringLiteral(
          "SELECT montant, devise, date_operation, operation, idmemb FROM operationsCoopec WHERE ") +
          operationsCoopec::conditionPeriode() +
          QStringLiteral(" AND idm = ? AND idsuc = ? AND delete_status = 0 ORDER BY date_operation DESC"),
      operationsCoopec::argumentsPeriode(debut, fin) + QVariantList{idm, idSuc});
  monnaie::Sommes parDevise;
  lignes.reserve(rows.size());
  for (const Row& row : rows) {
    const double montant = row.value(QStringLiteral("montant")).toDouble();
    const QVariant d = row.value(QStringLiteral("devise"));
    // Only a NULL currency takes the default; an empty text stays a currency of its own. With FC
    // as default, rows of 10 USD, 500 NULL and 5 USD give the totals USD 15 and FC 500.
    const QString devise = d.isNull() ? deviseDefaut : d.toString();
    const QVariant membre = row.value(QStringLiteral("idmemb"));
    parDevise.ajouter(devise, montant);
    // The number is computed before the append, so the first row is 1. The six cells follow the
    // headers given in pdf().
    lignes.append({QString::number(lignes.size() + 1),
                   operationsCoopec::dateHeure(row.value(QStringLiteral("date_operation"))),
                   row.value(QStringLiteral("operation")).toString(), montants::formatFr(montant), devise,
                   membre.isNull() ? QStringLiteral("N/A") : membre.toString()});
  }
  // Rows arrive newest first, so the currency of the latest operation heads the totals.
  totaux = parDevise.liste();
}

// Stacks the blocks from top to bottom: firm and report details side by side, a rule, the
// operations, the totals, the signature. With no rows both tables hold just their header;
// genererRapportTresorerie avoids that by not calling this for an empty period.
QByteArray RapportTresorerieCoopec::pdf() const {
  DocumentPdf doc(FormatPdf::a4(20));
  doc.setTitre(QStringLiteral("Rapport de Trésorerie"));
  auto gauche = std::make_unique<PilePdf>();
  gauche->ajouterBloc(rapportTresorerieCoopec::texte(entreprise, 16, true));
  gauche->ajouter<EspacePdf>(5);
  gauche->ajouterBloc(rapportTresorerieCoopec::texte(QStringLiteral("Succursale: ") + succursale, 12));
  gauche->ajouter<EspacePdf>(5);
  gauche->ajouterBloc(rapportTresorerieCoopec::texte(QStringLiteral("Adresse: ") + adresse, 10));
  gauche->ajouter<EspacePdf>(5);
  gauche->ajouterBloc(rapportTresorerieCoopec::texte(QStringLiteral("Téléphone: ") + telephone, 10));
  const auto d = AlignementPdf::droite;
  auto droite = std::make_unique<PilePdf>();
  droite->ajouterBloc(rapportTresorerieCoopec::texte(QStringLiteral("Rapport de Trésorerie"), 14, true, d));
  droite->ajouter<EspacePdf>(5);
  droite->ajouterBloc(rapportTresorerieCoopec::texte(QStringLiteral("Agent: ") + agent, 10, false, d));
  droite->ajouter<EspacePdf>(5);
  droite->ajouterBloc(rapportTresorerieCoopec::texte(QStringLiteral("Date: ") + stamp, 10, false, d));
  droite->ajouter<EspacePdf>(5);
  droite->ajouterBloc(
      rapportTresorerieCoopec::texte(QStringLiteral("Période: ") + debut.toString(formatsDate::kJour) +
                                         QStringLiteral(" - ") + fin.toString(formatsDate::kJour),
                                     10, false, d));
  doc.ajouter<LignePdf>().colonne(std::move(gauche)).colonne(std::move(droite));
  doc.ajouter<FiletPdf>(1.5, Qt::black, false, 3);
  doc.ajouter<EspacePdf>(15);
  using A = AlignementPdf;
  // Headers, alignments and widths each have six entries, one per cell appended in lireLignes(); a
  // new column has to be added in all four places.
  doc.ajouterBloc(rapportTresorerieCoopec::tableau(
      {QStringLiteral("#"), QStringLiteral("Date/Heure"), QStringLiteral("Opération"),
       QStringLiteral("Montant"), QStringLiteral("Devise"), QStringLiteral("Membre")},
      lignes, 9, {A::droite, A::gauche, A::gauche, A::droite, A::centre, A::gauche},
      {{25, 0}, {0, 2.5}, {0, 2}, {0, 2}, {46, 0}, {0, 2}}));
  doc.ajouter<EspacePdf>(20);
  QList<QStringList> lignesTotaux;
  for (const auto& [devise, total] : totaux) lignesTotaux.append({devise, montants::formatFr(total)});
  doc.ajouterBloc(
      rapportTresorerieCoopec::tableau({QStringLiteral("Devise"), QStringLiteral("Montant Total")},
                                       lignesTotaux, 10, {A::gauche, A::droite}, {{0, 1}, {0, 2}}));
  doc.ajouter<EspacePdf>(20);
  auto signature = std::make_unique<PilePdf>();
  signature->ajouterBloc(rapportTresorerieCoopec::texte(QStringLiteral("Signature"), 10, false, A::centre));
  signature->ajouter<EspacePdf>(30);
  signature->ajouterBloc(rapportTresorerieCoopec::texte(agent, 10, false, A::centre));
  // The empty first column, given 2 against the signature's 1, pushes the signature to the right.
  doc.ajouter<LignePdf>().colonne(std::make_unique<EspacePdf>(0), 2).colonne(std::move(signature), 1);
  return doc.produire();
}
