/*
 * Records, lists, soft-deletes, sends and prints withdrawals, as rows that carry two flags. A
 * status of '0' marks a live row, the only kind the list and the report read; deletion changes it
 * to '1' and keeps the row. An etat of 'no' puts a row in the selection of the next send, so
 * deletion and currency filling set it again. Saving checks the form, takes a voucher number,
 * inserts and reads the row back, and that row is what the voucher is built from. The report runs
 * from lireRapport through totaux to pdfRapport. The only state shared between calls is the count
 * of sends under way.
 */
#include "depenses/retrait_service.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/proprietaires.h"
#include "depenses/bon_caisse.h"
#include "depenses/depense_ligne.h"
#include "depenses/depenses_service.h"
#include "depenses/numero_bon.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "impression/impression_routee.h"
#include "impression/polices_pdf.h"
#include "impression/tableau_rapide_pdf.h"

namespace retraitService {
// Held in a coroutine frame: named outside the anonymous namespace.
struct CompteEnvoi {
  // One count for the whole program: two sends under way at once make it 2.
  static inline int enCours = 0;
  CompteEnvoi() { ++enCours; }
  ~CompteEnvoi() { --enCours; }
  // A copy would be destroyed without having been counted, and the total would drift below the
  // real number of sends.
  CompteEnvoi(const CompteEnvoi&) = delete;
  CompteEnvoi& operator=(const CompteEnvoi&) = delete;
};

namespace {

// The bytes come in by value, so the coroutine frame owns them and does not depend on the lambda
// that started it.
QCoro::Task<QByteArray> pdfTelQuel(QByteArray pdf) { co_return pdf; }
// Whatever format the receipt printer asks for, the voucher stays the A4 page.
ConstructeurPdf constructeur(const QByteArray& pdf) {
  return [pdf](FormatPdf) { return pdfTelQuel(pdf); };
}

// A row whose currency reads as empty counts as FC, so it joins the total of the rows that say FC.
QString deviseTotal(const Row& l) {
  const QString d = enTexte::champ(l, "devise");
  return d.isEmpty() ? QStringLiteral("FC") : d;
}

}  // namespace

const QStringList& reseaux() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const QStringList r{
      QStringLiteral("Orange Money"),        QStringLiteral("Airtel Money"),     QStringLiteral("MPESA"),
      QStringLiteral("AFriMoney"),           QStringLiteral("WesternUnion"),     QStringLiteral("MoneyGram"),
      QStringLiteral("EquityBCDC Express"),  QStringLiteral("CashExpress"),      QStringLiteral("RIA"),
      QStringLiteral("Illico Cash RawBank"), QStringLiteral("FirstBank EXPRESS")};
  return r;
}

// Only the live rows of this company and branch, the highest id first.
LignesBrutes fetchDepenses(const QString& idm, const QString& idSuc) {
  return DatabaseService::instance().transaction([&](Executor& ex) {
    return ex.rawQueryListes(
        QStringLiteral("SELECT id, motif, categorie, montant, devise, date_operation, iu, beneficiaire, user "
                       "FROM depenses WHERE status = '0' AND idm = ? AND id_suc = ? ORDER BY id DESC"),
        {idm, idSuc});
  });
}

// The network counts only when the motif is empty. With the motif "Loyer" and the network "MPESA",
// the search "mpesa" does not match; with an empty motif it does. An empty search keeps every row.
bool correspond(const QString& motif, const QString& reseau, const QString& recherche) {
  if (recherche.isEmpty()) return true;
  if (!motif.isEmpty()) return motif.contains(recherche, Qt::CaseInsensitive);
  return !reseau.isEmpty() && reseau.contains(recherche, Qt::CaseInsensitive);
}

// Returns true only if a row was changed: an unknown id and a database error both give false, the
// error being logged here rather than thrown.
bool changeDepenseStatus(qint64 id, const QString& nom) {
  // Read once, so that the stored date and hour come from the same instant even around midnight.
  const QDateTime t = horloge::maintenant();
  try {
    // A named local, so that it lives until the update is over; an unnamed temporary would end
    // before it.
    const proprietaires::Portee portee(proprietaires::Proprietaire::depenses);
    return DatabaseService::instance().update(
               depenseLigne::kTable,
               {{QStringLiteral("status"), QStringLiteral("1")},
                {QStringLiteral("etat"), QStringLiteral("no")},
                {QStringLiteral("delete_user"), nom},
                {QStringLiteral("delete_time"), t.toString(formatsDate::kJourStocke) + QStringLiteral(" à ") +
                                                    t.toString(formatsDate::kHeure)}},
               QStringLiteral("id = ?"), {id}) > 0;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur suppression retrait : ") + texteErreur(e);
    return false;
  }
}

// Suggestions from earlier values of a column. Empty text returns at once without a query, and a
// failed query gives an empty list, which the caller cannot tell from no match.
QStringList rechercher(const QString& colonne, const QString& texte, const QString& idm,
                       const QString& idSuc) {
  if (texte.isEmpty()) return {};
  try {
    const Rows r = depenseLigne::valeursPrecedentes(colonne, texte, idm, idSuc);
    QStringList l;
    for (const Row& x : r) l << enTexte::champ(x, "v");
    return l;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur recherche provenances: ") + texteErreur(e);
    return {};
  }
}

// Every check of the form comes before the number is taken, so a refused form reserves nothing.
// Refusals come back as an IssueRetrait, while a database failure leaves as an exception.
QCoro::Task<IssueRetrait> enregistrer(SaisieRetrait s) {
  using N = IssueRetrait::Nature;
  if (s.motif.isEmpty() || s.reseau.isEmpty() || s.beneficiaire.isEmpty())
    co_return IssueRetrait{N::Incomplet, {}, {}};
  // The number is the row's merge key with the server.
  if (s.numero.trimmed().isEmpty()) co_return IssueRetrait{N::NumeroVide, {}, {}};
  // Tests as false when the text is not an accepted amount; its refus then supplies the reason
  // joined to the message.
  const lecteurNombre::MontantSaisi montant = depensesService::lireMontant(s.montant);
  if (!montant)
    co_return IssueRetrait{N::MontantInvalide,
                           {},
                           lecteurNombre::refusAvecRaison(QStringLiteral("Montant invalide"), montant.refus)};
  // The month and year are cut from the date by position, so the text must start with year,
  // separator and month: "2024-03-15" gives "03" and "2024".
  const Row saisie{{QStringLiteral("motif"), s.motif},
                   {QStringLiteral("categorie"), s.reseau},
                   {QStringLiteral("montant"), *montant},
                   {QStringLiteral("date_operation"), s.date},
                   {QStringLiteral("beneficiaire"), s.beneficiaire},
                   {QStringLiteral("mois"), s.date.mid(5, 2)},
                   {QStringLiteral("annee"), s.date.left(4)},
                   {QStringLiteral("user"), s.nom},
                   {QStringLiteral("id_user"), QVariant()},
                   {QStringLiteral("idm"), s.idm},
                   {QStringLiteral("id_suc"), s.idSuc},
                   {QStringLiteral("iu"), s.numero},
                   {QStringLiteral("status"), QStringLiteral("0")},
                   {QStringLiteral("devise"), s.devise}};
  // A withdrawal's voucher shares the expenses' numbers.
  const numeroBon::Prise prise = co_await numeroBon::prendre(uneFois::kNumeroBonSortie, saisie);
  if (!prise.refus.isEmpty()) co_return IssueRetrait{N::NumeroExistant, {}, prise.refus};
  // Must be declared before the insertion: if inserer throws, this guard is destroyed without
  // fait() having been called. Keep fait() directly after the insertion.
  uneFois::RenduSiEchec rendu(prise.issue, prise.demande);
  // Inserts the row handed back by prendre, not the one built from the form.
  depenseLigne::inserer(prise.ligne);
  rendu.fait();
  auto& db = DatabaseService::instance();
  // Reads the row back by its number, so that the caller gets it as stored, with the id given by
  // the database.
  Requete parIu;
  parIu.where = QStringLiteral("iu = ?");
  parIu.whereArgs = {s.numero};
  parIu.limit = 1;
  const Rows lue = db.query(depenseLigne::kTable, parIu);
  // Thrown after the insertion has gone through, so this error does not mean that nothing was
  // written.
  if (lue.isEmpty()) throw ErreurMeruva(QStringLiteral("Retrait introuvable après l'enregistrement"));
  co_return IssueRetrait{N::Enregistre, lue.first(), {}};
}

// Returns -1 when a needed preference is missing, and otherwise the number of rows changed. A
// database error is logged and gives 0, the same as nothing to fill.
int updateMissingDeviseInDepenses() {
  const QString devise = preference::texte("devise"), idm = preference::texte("idm"),
                idSuc = preference::texte("idsuc");
  if (devise.isEmpty() || idm.isEmpty() || idSuc.isEmpty()) {
    qInfo().noquote() << QStringLiteral("Devise, entreprise ou succursale absente des préférences");
    return -1;
  }
  try {
    const proprietaires::Portee portee(proprietaires::Proprietaire::depenses);
    // Setting etat along with the currency puts the filled rows back in the selection of
    // envoiDepenses.
    const int n = DatabaseService::instance().update(
        depenseLigne::kTable,
        {{QStringLiteral("devise"), devise}, {QStringLiteral("etat"), QStringLiteral("no")}},
        QStringLiteral("(devise IS NULL OR devise = ?) AND idm = ? AND id_suc = ?"), {QString(), idm, idSuc});
    qInfo().noquote() << QString::number(n) +
                             QStringLiteral(" enregistrement(s) mis à jour avec la devise: ") + devise;
    return n;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur lors de la mise à jour des devises: ") + texteErreur(e);
    return 0;
  }
}

// The parameters are taken by value because the coroutine still needs them after it is suspended.
QCoro::Task<ResultatEnvoiManuel> envoiDepenses(QString idm, QString idSuc) {
  // Lives in the coroutine frame, so the count stays raised across the co_await and drops on
  // return or on an exception.
  const CompteEnvoi compte;
  EnvoiManuel e;
  e.table = depenseLigne::kTable;
  // There is no condition on status: deleted rows are sent too, which is how a deletion leaves
  // this device.
  e.selection = QStringLiteral("idm = ? AND id_suc = ? AND etat = 'no'");
  e.arguments = {idm, idSuc};
  e.chemin = kCheminEnvoi;
  e.champ = QStringLiteral("depenses");
  e.autresChamps = {{QStringLiteral("idm"), idm}, {QStringLiteral("idsuc"), idSuc}};
  e.tranche = 0;
  e.delaiMs = kDelaiEnvoiMs;
  const ResultatEnvoiManuel r = co_await envoiManuel::envoyer(e);
  // Only logs. The result goes back to the caller unchanged whatever the outcome.
  switch (r.issue) {
    case ResultatEnvoiManuel::Issue::Rien:
      qInfo().noquote() << QStringLiteral("Aucune donnée à synchroniser !");
      break;
    case ResultatEnvoiManuel::Issue::Refuse:
      qInfo().noquote() << r.texteRefus();
      break;
    case ResultatEnvoiManuel::Issue::Echec:
      qInfo().noquote() << QStringLiteral("Erreur envoi retraits : ") + r.message;
      break;
    case ResultatEnvoiManuel::Issue::Envoye:
      break;
  }
  co_return r;
}

int envoisEnCours() { return CompteEnvoi::enCours; }

QByteArray bonDeSortie(const Row& ligne) {
  return bonCaisse::produire(bonCaisse::_buildBonDeSortieContent(ligne));
}

// The PDF is complete before the wait begins; the printing code's callback only hands back those
// bytes.
QCoro::Task<bool> _printBonDeSortie(Row ligne) {
  co_return co_await ImpressionRoutee::layoutPdf(constructeur(bonDeSortie(ligne)), UsageImpression::recu);
}

// Both days are included. Sorting by currency first keeps each currency's rows together, and so
// sets the order of the totals in the report.
Rows lireRapport(QDate debut, QDate fin, const QString& idm, const QString& idSuc) {
  // The first ten characters: a date stored with its time still belongs to its day.
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT date_operation, categorie, motif, montant, beneficiaire, devise FROM depenses "
                     "WHERE status = '0' AND idm = ? AND id_suc = ? AND substr(date_operation, 1, 10) "
                     "BETWEEN ? AND ? ORDER BY devise, id"),
      {idm, idSuc, debut.toString(formatsDate::kJourStocke), fin.toString(formatsDate::kJourStocke)});
}

// One sum per currency, in order of first appearance, which a sorted map would lose. Rows of 100
// FC, 20 USD and 50 without a currency give FC 150, then USD 20.
QList<QPair<QString, double>> totaux(const Rows& lignes) {
  QList<QPair<QString, double>> t;
  for (const Row& l : lignes) {
    const QString dv = retraitService::deviseTotal(l);
    auto it = std::find_if(t.begin(), t.end(), [&](const auto& p) { return p.first == dv; });
    if (it == t.end())
      t.append({dv, lecteurNombre::champ(l, "montant")});
    else
      it->second += lecteurNombre::champ(l, "montant");
  }
  return t;
}

// Lays out the heading, the table and one total row per currency. `pages` may be null when the
// caller does not need the page count.
QByteArray pdfRapport(const EnteteRapportRetraits& e, const Rows& lignes, int* pages) {
  DocumentPdf doc(FormatPdf::a4().avecMarge(10));
  doc.setTitre(QStringLiteral("Rapport des Dépenses"));
  doc.ajouter<TextePdf>(e.entreprise, StylePdf{18, true, false, Qt::black, AlignementPdf::centre});
  doc.ajouter<TextePdf>(
      QStringLiteral("Succursale : ") + e.succursale + QStringLiteral("\nRapport des Dépenses"),
      StylePdf{16, true, false, Qt::black, AlignementPdf::centre});
  doc.ajouter<FiletPdf>(0.8, Qt::black, false, 4);
  for (const QString& t :
       {QStringLiteral("Adresse: ") + e.adresse, QStringLiteral("Téléphone: ") + e.telephone,
        QStringLiteral("Agent: ") + e.agent, QStringLiteral("Date: ") + e.dateImpression,
        QStringLiteral("Période: ") + e.periode})
    doc.ajouter<TextePdf>(t, StylePdf{10});
  doc.ajouter<EspacePdf>(10);

  const QList<QPair<QString, double>> sommes = totaux(lignes);
  QList<LigneTableauRapidePdf> t;
  // Room for the rows, the totals and the heading row.
  t.reserve(lignes.size() + sommes.size() + 1);
  LigneTableauRapidePdf entete;
  entete.cellules = {QStringLiteral("#"),     QStringLiteral("Date"),    QStringLiteral("Catégorie"),
                     QStringLiteral("Motif"), QStringLiteral("Montant"), QStringLiteral("Bénéficiaire")};
  entete.police = 1;
  entete.fond = QColor(0xEE, 0xEE, 0xEE);
  entete.lieeALaSuivante = true;
  t.append(std::move(entete));
  int rang = 0;
  for (const Row& l : lignes) {
    LigneTableauRapidePdf r;
    // A null amount prints as blank rather than as a formatted zero. The currency is shown as
    // stored, without the FC fallback that the totals apply.
    const QVariant m = l.value(QStringLiteral("montant"));
    const QString montant =
        (m.isNull() ? QString() : montants::formatFr(lecteurNombre::champ(l, "montant"))) + QLatin1Char(' ') +
        enTexte::champ(l, "devise");
    r.cellules = {QString::number(++rang),
                  enTexte::champ(l, "date_operation"),
                  enTexte::champ(l, "categorie"),
                  enTexte::champ(l, "motif"),
                  montant,
                  enTexte::champ(l, "beneficiaire")};
    t.append(std::move(r));
  }
  // Currencies are never added together. The label goes under Motif and the sum under Montant, and
  // six cells keep the row aligned with the others.
  for (const auto& [dv, somme] : sommes) {
    LigneTableauRapidePdf r;
    r.cellules = {QString(), QString(), QString(), QStringLiteral("Total ") + dv, montants::formatFr(somme),
                  QString()};
    r.police = 1;
    t.append(std::move(r));
  }
  StyleTableauRapidePdf s;
  // The order matters: the heading and total rows ask for the bold font by its index, 1.
  s.polices = {polices_pdf::police(12), polices_pdf::police(12, true)};
  s.alignements = {AlignementPdf::droite, AlignementPdf::gauche, AlignementPdf::gauche,
                   AlignementPdf::gauche, AlignementPdf::droite, AlignementPdf::gauche};
  s.bordure = Qt::black;
  s.epaisseurBordure = 1;
  s.marge = 3;
  // The margin is copied into the lambda because `s` is moved away before the widths are worked
  // out.
  s.largeurs = [marge = s.marge](double largeur, const std::vector<double>& plusLarges) {
    // A fixed column grows to its widest text, so that row 1000 or a large amount does not wrap.
    const auto fixe = [&](size_t i, double w) {
      // With a margin of 3, a widest text of 41.2 in the first column gives 42 + 6 = 48, while
      // 20.5 gives 27 and the minimum of 30 holds. A column without a measure keeps its minimum.
      return i < plusLarges.size() ? std::max(w, std::ceil(plusLarges[i]) + 2 * marge) : w;
    };
    // Each pair holds a fixed width or a share, the other being zero. The number and amount
    // columns are fixed, and Motif has the largest share, 2 out of 6.5.
    return largeursColonnesPdf({{fixe(0, 30), 0}, {0, 1.5}, {0, 1.5}, {0, 2}, {fixe(4, 80), 0}, {0, 1.5}},
                               largeur, 0);
  };
  doc.ajouterBloc(tableauRapidePdf(std::move(t), std::move(s)));
  // Keep this before the page count, which is read from the document once it has been produced.
  QByteArray octets = doc.produire();
  if (pages) *pages = doc.nombrePages();
  return octets;
}
}  // namespace retraitService
