/*
 * Works out, fee by fee, what a pupil owes and has paid, and prints it. Payments are first grouped
 * by fee code and upper-case currency, and amounts in different currencies are neither converted
 * nor added together. Two paths share that grouping: charger gathers the catalogue, the year's
 * dues and the payments, from which ligneDue computes one due line; detailsFrais goes straight to
 * display rows, which totauxDetails sums and detailFraisPdf prints. In those rows a missing
 * totalAPayer, not a zero, means nothing was due. Both loading paths refresh the services before
 * reading from them.
 */
#include "secteurs/ecole/frais_eleve.h"

#include <QDebug>

#include "core/annee_scolaire.h"
#include "core/calcul_hors_fil.h"
#include "core/devises_entreprise.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/monnaie.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/termes_secteur.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "secteurs/ecole/blocs_pdf_ecole.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/inscription_ecole_service.h"

namespace fraisEleve {

// A column missing from a row reads as 0, so sums need no test for it; code that must tell
// "absent" from "zero" checks contains() instead.
double nombre(const QVariant& v) { return EcoleDataService::_d(v); }

// The currency shown is the fee's own, else the firm's, else "FC", so the amount is not printed
// without one.
QString libelleChoix(const Row& frais, const QString& deviseFirme) {
  QString devise = devisesEntreprise::normaliser(frais.value(QStringLiteral("devise")).toString());
  if (devise.isEmpty()) devise = devisesEntreprise::normaliser(deviseFirme);
  if (devise.isEmpty()) devise = QStringLiteral("FC");
  return frais.value(QStringLiteral("code")).toString() + QStringLiteral(" - ") +
         frais.value(QStringLiteral("nom")).toString() + QStringLiteral(" - Montant: ") +
         montants::formatMontant(lecteurNombre::champ(frais, "montant"), devise);
}

namespace {
// A class value trimmed, "no" (any case) counting as none.
QString sansNo(QString c) {
  // Trimmed before the comparison, so " NO " also gives an empty class.
  c = c.trimmed();
  return c.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0 ? QString() : c;
}

}  // namespace

// Sums the live payments of one school year under fee code, then currency. Two lines of 30 and 20
// "usd" on fee F1 give p["F1"]["USD"] = 50.
PayesDevise payesParDevise(const Rows& paiements, const QString& annee, const QString& deviseFirme) {
  PayesDevise p;
  const QString repli = deviseFirme.trimmed().toUpper();
  for (const Row& r : paiements) {
    const QVariant st = r.value(QStringLiteral("status"));
    // A missing or null status counts as live; otherwise only "0" does, and an empty text drops
    // the line.
    if (!st.isNull() && st.toString().trimmed() != QLatin1String("0")) continue;
    if (r.value(QStringLiteral("operation")).toString() != annee) continue;
    QString devise = r.value(QStringLiteral("devise")).toString().trimmed().toUpper();
    // A payment without a currency is taken to be in the fallback one. If that is empty too, it is
    // kept under "".
    if (devise.isEmpty()) devise = repli;
    p[r.value(QStringLiteral("id_categorie")).toString()][devise] += nombre(r.value(QStringLiteral("pv")));
  }
  return p;
}

// The currency is put in the same form as the keys of payesParDevise, or the lookup would miss. A
// fee paid 50 USD and 20000 CDF gives 50 for "usd"; an unknown fee or currency gives 0.
double payeEn(const PayesDevise& payes, const QString& code, const QString& devise) {
  return payes.value(code).value(devise.trimmed().toUpper(), 0);
}

// Keeps the fees with a positive amount in at least one currency. The value is the first such
// amount in currency order, not a total: {CDF: 0, USD: 50} gives 50, {CDF: 20000, USD: 50} gives
// 20000. A fee whose payments cancel out is left out.
QMap<QString, double> fraisPayes(const PayesDevise& payes) {
  QMap<QString, double> m;
  for (auto it = payes.cbegin(); it != payes.cend(); ++it)
    for (auto d = it.value().cbegin(); d != it.value().cend(); ++d)
      if (montants::centimes(d.value()) > 0) {
        m.insert(it.key(), d.value());
        break;
      }
  return m;
}

// Pass the same deviseFirme as to payesParDevise: payments and due lines without a currency both
// fall back to it, and they only meet when it is the same.
LigneDue ligneDue(const Row& ligne, const PayesDevise& payes, const QString& deviseFirme) {
  LigneDue l;
  l.ligne = ligne;
  l.code = ligne.value(QStringLiteral("code")).toString();
  l.nom = ligne.value(QStringLiteral("libelle")).toString();
  if (l.nom.isEmpty()) l.nom = l.code;
  l.devise = ligne.value(QStringLiteral("devise")).toString();
  if (l.devise.isEmpty()) l.devise = deviseFirme;
  l.du = nombre(ligne.value(QStringLiteral("montant")));
  l.paye = payeEn(payes, l.code, l.devise);
  // Negative when the pupil paid more than was due. Payments in another currency than the line's
  // do not reduce it.
  l.reste = l.du - l.paye;
  // Compared in centimes, so a floating-point residue does not keep a paid fee open. A line with
  // nothing due is settled without any payment.
  l.solde = montants::centimes(l.reste) <= 0;
  l.remise = InscriptionEcoleService::libelleRemise(ligne);
  return l;
}

// Empty when the line has no discount. The full price comes from "plein", or from the due amount
// when the scale line carries no such key; the reason is added in brackets only when there is one.
QString LigneDue::detailRemise() const {
  if (remise.isEmpty()) return {};
  const QVariant plein = ligne.contains(QStringLiteral("plein")) ? ligne.value(QStringLiteral("plein"))
                                                                 : ligne.value(QStringLiteral("montant"));
  const QString motif = ligne.value(QStringLiteral("motif")).toString();
  return QStringLiteral("Plein ") + montants::formatMontant(nombre(plein), devise) + QStringLiteral("  •  ") +
         remise + (motif.isEmpty() ? QString() : QStringLiteral(" (") + motif + QLatin1Char(')'));
}

QString LigneDue::detailMontants() const {
  return QStringLiteral("Dû ") + montants::formatMontant(du, devise) + QStringLiteral("   •   Payé ") +
         montants::formatMontant(paye, devise) + QStringLiteral("   •   Reste ") +
         montants::formatMontant(reste, devise);
}

// The row and the year are taken by value, so they outlive each suspension; the service is a
// reference and must stay alive until the task ends.
QCoro::Task<Choix> charger(InscriptionEcoleService& inscriptions, Row apprenant, QString annee) {
  Choix c;
  c.deviseFirme = PreferencesStore::instance().texte(QStringLiteral("devise"));
  c.annee = annee.isEmpty() ? anneeScolaire::courante() : annee;
  EcoleDataService& ecole = inscriptions.ecole();
  ecole.refresh();
  // Read outside the try: without the catalogue the whole load fails and the caller gets the
  // exception, whereas a later failure still returns a partial result.
  c.catalogue = co_await ecole.getFrais();
  const QString code = apprenant.value(QStringLiteral("code")).toString();
  Rows bareme;
  try {
    inscriptions.refresh();
    // The pupil's own fee total, 0 when the record has none, passed on to the scale computation.
    const double propre = nombre(apprenant.value(QStringLiteral("tot_frais")));
    bareme = co_await inscriptions.baremeAnnee(c.annee, c.catalogue, code, propre);
    c.dus = bareme;  // unfiltered if what follows fails
    const Rows paiements = co_await ecole.getPaiementsEleve(code);
    c.payesDevise = payesParDevise(paiements, c.annee, c.deviseFirme);
    c.payes = fraisPayes(c.payesDevise);
    const auto ins = co_await inscriptions.getInscription(c.annee, code);
    QString classe = ins ? ins->value(QStringLiteral("classe")).toString() : QString();
    // The class of that year's enrolment comes first, since the pupil's record holds a single
    // class whatever the year asked for; it serves only when the enrolment is missing or has none.
    if (classe.isEmpty()) classe = apprenant.value(QStringLiteral("classe")).toString();
    classe = classe.trimmed();
    // Without an enrolment for the year the pupil is not treated as new.
    const bool nouveau =
        ins && ins->value(QStringLiteral("type_inscription")).toString() == QLatin1String("nouveau");
    const QSet<QString> alias = co_await inscriptions.aliasClasse(classe);
    // Comes last because it needs the class, its aliases and the paid fees found above; it
    // replaces the unfiltered list.
    c.dus = InscriptionEcoleService::filtrerBaremeAffichage(bareme, alias, classe, c.catalogue, nouveau,
                                                            c.payes, true);
  } catch (const std::exception& e) {
    // The failure is logged and not rethrown. What was filled before it stays: if reading the
    // payments fails, dus holds the whole scale and the paid maps are empty.
    qWarning().noquote() << QStringLiteral("Frais dus incomplets : ") + texteErreur(e);
  }
  co_return c;
}

// Adds up each row it is given, with no test of status or year, so the choice of rows belongs to
// the caller.
QList<QPair<QString, double>> totauxParDevise(const Rows& historique) {
  monnaie::Sommes totaux;
  for (const Row& r : historique)
    totaux.ajouter(r.value(QStringLiteral("devise")).toString(), nombre(r.value(QStringLiteral("tot_pv"))));
  return totaux.liste();
}

// Prints the rows in the order received. `pages` may be null when the caller does not need the
// count.
QByteArray historiquePdf(const Rows& historique, const Row& apprenant, int* pages) {
  auto& p = PreferencesStore::instance();
  QList<QStringList> lignes;
  lignes.reserve(historique.size());
  for (const Row& r : historique)
    lignes.append({r.value(QStringLiteral("date_operation")).toString(),
                   r.value(QStringLiteral("produit")).toString(),
                   montants::formatFixe(nombre(r.value(QStringLiteral("tot_pv"))), 2),
                   r.value(QStringLiteral("devise")).toString()});
  const QString titre = QStringLiteral("Historique de paiement");
  auto doc = blocsPdfEcole::document(titre);
  doc->ajouterBloc(
      blocsPdfEcole::_pdfTitleBar(p.texte(QStringLiteral("entreprise")), preference::nomSuccursale(), titre));
  const auto t = [&](const char* cle) { return apprenant.value(QString::fromLatin1(cle)).toString(); };
  doc->ajouterBloc(blocsPdfEcole::_pdfInfoBlock(
      {{TermesSecteur::etudiant(),
        (t("nom") + QLatin1Char(' ') + t("postnom") + QLatin1Char(' ') + t("prenom")).trimmed()},
       {QStringLiteral("Matricule"), t("code")},
       {TermesSecteur::classe(), t("classe")},
       {QStringLiteral("Section"), t("section")},
       {QStringLiteral("Adresse"), p.texte(QStringLiteral("adresse"))},
       {QStringLiteral("Tél"), p.texte(QStringLiteral("telephone"))},
       {QStringLiteral("Agent"), p.texte(QStringLiteral("nom"))},
       {QStringLiteral("Date"), blocsPdfEcole::dateImpression()}}));
  doc->ajouterBloc(blocsPdfEcole::_pdfTable(lignes,
                                            {QStringLiteral("Date"), QStringLiteral("Libellé"),
                                             QStringLiteral("Montant"), QStringLiteral("Devise")},
                                            9, {{2, blocsPdfEcole::Alignement::droite}},
                                            {{0, 1.6}, {1, 2.2}, {2, 1.4}, {3, 1.0}}));
  // One total per currency, since a single sum would mix them. An empty history gives no pair, and
  // the totals block is then left out.
  blocsPdfEcole::Paires totaux;
  for (const auto& [devise, somme] : totauxParDevise(historique))
    totaux.append({devise.isEmpty() ? QStringLiteral("Total payé") : QStringLiteral("Total payé ") + devise,
                   montants::formatFixe(somme, 2)});
  if (!totaux.isEmpty()) doc->ajouterBloc(blocsPdfEcole::_pdfTotals(totaux));
  QByteArray octets = doc->produire();
  if (pages) *pages = doc->nombrePages();
  return octets;
}
// Gives one row per fee of the scale, with due and paid in the fee's currency, then rows without
// totalAPayer for the other payments. A fee of 100 USD paid 60 USD and 20000 CDF gives (100, 60,
// USD), then (paid 20000, CDF). Unlike charger, a failed read reaches the caller.
QCoro::Task<Rows> detailsFrais(InscriptionEcoleService& inscriptions, QString annee, QString matricule) {
  EcoleDataService& ecole = inscriptions.ecole();
  ecole.refresh();
  const QString devisePref = PreferencesStore::instance().texte(QStringLiteral("devise"));
  const std::optional<Row> eleve = co_await ecole.getApprenantByMatricule(matricule);
  const Rows catalogue = co_await ecole.getFrais();
  const Rows paiements = co_await ecole.getPaiementsEleve(matricule);
  inscriptions.refresh();
  // A number matching no pupil gives an empty record: own total 0, no class, and the currency of
  // the preferences. The scale and payments are still read.
  const Row fiche = eleve.value_or(Row{});
  const QString deviseEleve = fiche.value(QStringLiteral("devise")).toString();
  // Used both for payments and for scale lines without a currency, so that they match each other.
  const QString deviseRepli = deviseEleve.isEmpty() ? devisePref : deviseEleve;
  const Rows bareme = co_await inscriptions.baremeAnnee(annee, catalogue, matricule,
                                                        nombre(fiche.value(QStringLiteral("tot_frais"))));
  const auto ins = co_await inscriptions.getInscription(annee, matricule);
  QString classe = ins ? sansNo(ins->value(QStringLiteral("classe")).toString()) : QString();
  if (classe.isEmpty()) classe = sansNo(fiche.value(QStringLiteral("classe")).toString());
  const bool nouveau =
      ins && ins->value(QStringLiteral("type_inscription")).toString() == QLatin1String("nouveau");
  const QSet<QString> alias = co_await inscriptions.aliasClasse(classe);
  PayesDevise parDevise = payesParDevise(paiements, annee, deviseRepli);
  // Copied before the loop below, where parDevise[code] adds an empty entry for a fee that was not
  // paid.
  const QStringList payes = parDevise.keys();
  const Rows gardees = InscriptionEcoleService::filtrerBaremeAffichage(bareme, alias, classe, catalogue,
                                                                       nouveau, fraisPayes(parDevise), true);
  Rows lignes;
  QSet<QString> pris;
  for (const Row& l : gardees) {
    const QString code = l.value(QStringLiteral("code")).toString();
    // The first line of a code wins. A second one would show the same payments again and count
    // them twice in the totals.
    if (code.isEmpty() || pris.contains(code)) continue;
    pris.insert(code);
    QString libelle = l.value(QStringLiteral("libelle")).toString();
    if (libelle.isEmpty()) libelle = code;
    const QString remise = InscriptionEcoleService::libelleRemise(l);
    if (!remise.isEmpty()) libelle += QStringLiteral("  (") + remise + QLatin1Char(')');
    const QString propre = l.value(QStringLiteral("devise")).toString();
    const QString devise = propre.isEmpty() ? deviseRepli : propre;
    lignes.append({{QStringLiteral("libelle"), libelle},
                   {QStringLiteral("totalAPayer"), nombre(l.value(QStringLiteral("montant")))},
                   {QStringLiteral("totalPaye"), payeEn(parDevise, code, devise)},
                   {QStringLiteral("devise"), devise}});
    // Takes away the amount just shown, so that only the other currencies are left for the second
    // pass. The key must have the form payesParDevise gave it, or the payment would appear twice.
    parDevise[code].remove(devise.trimmed().toUpper());
  }
  // Paid that year but not in the scale: shown without a due amount, in the order the codes first
  // appear among the payments, newest first.
  QStringList ordre;
  // All payments are walked, including cancelled ones and those of other years; their codes add no
  // row, as they find no amount in parDevise.
  for (const Row& v : paiements) {
    const QString c = v.value(QStringLiteral("id_categorie")).toString();
    if (!ordre.contains(c)) ordre << c;
  }
  for (const QString& c : payes)
    if (!ordre.contains(c)) ordre << c;
  // Also, per currency, what a fee of the scale was paid in another currency than its own.
  for (const QString& code : ordre) {
    // Payments without a fee code make no row here.
    if (code.isEmpty()) continue;
    QString libelle;
    for (const Row& f : catalogue)
      if (f.value(QStringLiteral("code")).toString() == code) {
        libelle = f.value(QStringLiteral("nom")).toString();
        if (libelle.isEmpty()) libelle = code;
        break;
      }
    // Reached when the catalogue does not have the code: "FRSC" has a fixed label, others are
    // shown as they are.
    if (libelle.isEmpty()) libelle = code == QLatin1String("FRSC") ? QStringLiteral("Frais scolaire") : code;
    // For a fee of the scale this holds what the first pass left; for another fee, all its
    // currencies. Amounts that are zero or negative in centimes make no row.
    const QMap<QString, double> restes = parDevise.value(code);
    for (auto it = restes.cbegin(); it != restes.cend(); ++it)
      if (montants::centimes(it.value()) > 0)
        lignes.append({{QStringLiteral("libelle"), libelle},
                       {QStringLiteral("totalPaye"), it.value()},
                       {QStringLiteral("devise"), it.key()}});
  }
  co_return lignes;
}

// Currencies keep the order in which the rows first show them.
QList<TotalDevise> totauxDetails(const Rows& lignes) {
  QList<TotalDevise> totaux;
  for (const Row& l : lignes) {
    const QString devise = l.value(QStringLiteral("devise")).toString();
    auto it =
        std::find_if(totaux.begin(), totaux.end(), [&](const TotalDevise& t) { return t.devise == devise; });
    // insert returns an iterator to the new entry, needed because adding to the list can
    // invalidate the earlier ones.
    if (it == totaux.end()) it = totaux.insert(totaux.end(), TotalDevise{devise, 0, 0, {}});
    const double du = nombre(l.value(QStringLiteral("totalAPayer")));
    const double paye = nombre(l.value(QStringLiteral("totalPaye")));
    it->du += du;
    it->paye += paye;
    // A payment with nothing due counts as paid but does not lower the balance. With 100 due and
    // 60 paid, plus 40 paid on a row without a due, du and paye are both 100 and the balance stays
    // 40.
    if (l.contains(QStringLiteral("totalAPayer"))) it->cumul.ajouter(du, paye);
  }
  return totaux;
}

// Each fee's gap goes to one side: what is missing to resteCentimes, what is over to excesCentimes
// as a positive number. Whole centimes keep the running sums exact.
void SoldeCumule::ajouter(double du, double paye) {
  const qint64 ecart = montants::centimes(du) - montants::centimes(paye);
  if (ecart > 0)
    resteCentimes += ecart;
  else
    excesCentimes -= ecart;
}

// An overpaid fee does not hide another's debt: 100 due with 60 paid and 50 due with 70 paid give
// 40, not 20. The excess shows, as a negative balance, only when no fee has anything left to pay.
double SoldeCumule::solde() const { return double(resteCentimes > 0 ? resteCentimes : -excesCentimes) / 100; }

// Expects the rows of detailsFrais. Class, section and option come from `entete` when set there,
// even to an empty text, and otherwise from the pupil's record.
QByteArray detailFraisPdf(const Rows& lignes, const Row& apprenant, const EnteteDetail& entete, int* pages) {
  auto& p = PreferencesStore::instance();
  const auto t = [&](const char* cle) { return apprenant.value(QString::fromLatin1(cle)).toString(); };
  const QString titre = QStringLiteral("Détail des frais");
  auto doc = blocsPdfEcole::document(titre);
  doc->ajouterBloc(
      blocsPdfEcole::_pdfTitleBar(p.texte(QStringLiteral("entreprise")), preference::nomSuccursale(), titre));
  const QString annee = entete.annee.isEmpty() ? anneeScolaire::courante() : entete.annee;
  doc->ajouterBloc(blocsPdfEcole::_pdfInfoBlock(
      {{TermesSecteur::etudiant(),
        (t("nom") + QLatin1Char(' ') + t("postnom") + QLatin1Char(' ') + t("prenom")).trimmed()},
       {QStringLiteral("Matricule"), t("code")},
       {TermesSecteur::classe(), entete.classe.value_or(t("classe"))},
       {QStringLiteral("Section"), entete.section.value_or(t("section"))},
       {QStringLiteral("Option"), entete.option.value_or(t("optiona"))},
       {TermesSecteur::annee(), annee},
       {QStringLiteral("Adresse"), p.texte(QStringLiteral("adresse"))},
       {QStringLiteral("Tél"), p.texte(QStringLiteral("telephone"))},
       {QStringLiteral("Agent"), p.texte(QStringLiteral("nom"))},
       {QStringLiteral("Date"), blocsPdfEcole::dateImpression()}}));
  QList<QStringList> rangs;
  for (const Row& l : lignes) {
    // Rows without a due amount print "-" for due and balance, since 0.00 would read as a fee that
    // costs nothing and was overpaid.
    const bool avecDu = l.contains(QStringLiteral("totalAPayer"));
    const double du = nombre(l.value(QStringLiteral("totalAPayer")));
    const double paye = nombre(l.value(QStringLiteral("totalPaye")));
    rangs.append({l.value(QStringLiteral("libelle")).toString(),
                  avecDu ? montants::formatFixe(du, 2) : QStringLiteral("-"), montants::formatFixe(paye, 2),
                  avecDu ? montants::formatFixe(du - paye, 2) : QStringLiteral("-"),
                  l.value(QStringLiteral("devise")).toString()});
  }
  const QHash<int, blocsPdfEcole::Alignement> droite{{1, blocsPdfEcole::Alignement::droite},
                                                     {2, blocsPdfEcole::Alignement::droite},
                                                     {3, blocsPdfEcole::Alignement::droite}};
  doc->ajouterBloc(
      blocsPdfEcole::_pdfTable(rangs,
                               {QStringLiteral("Libellé"), QStringLiteral("À payer"), QStringLiteral("Payé"),
                                QStringLiteral("Solde"), QStringLiteral("Devise")},
                               9, droite));
  doc->ajouter<EspacePdf>(8);
  StylePdf gras;
  gras.taille = 10;
  gras.gras = true;
  doc->ajouter<TextePdf>(QStringLiteral("Totaux par devise"), gras);
  doc->ajouter<EspacePdf>(4);
  QList<QStringList> totaux;
  // The balance comes from solde(), so it can differ from the due column minus the paid column
  // when a fee is overpaid or has no due amount.
  for (const TotalDevise& td : totauxDetails(lignes))
    totaux.append({td.devise.isEmpty() ? QStringLiteral("-") : td.devise, montants::formatFixe(td.du, 2),
                   montants::formatFixe(td.paye, 2), montants::formatFixe(td.solde(), 2)});
  const QHash<int, blocsPdfEcole::Alignement> droiteTotaux{{1, blocsPdfEcole::Alignement::droite},
                                                           {2, blocsPdfEcole::Alignement::droite},
                                                           {3, blocsPdfEcole::Alignement::droite}};
  doc->ajouterBloc(blocsPdfEcole::_pdfTable(
      totaux,
      {QStringLiteral("Devise"), QStringLiteral("À payer"), QStringLiteral("Payé"), QStringLiteral("Solde")},
      9, droiteTotaux));
  QByteArray octets = doc->produire();
  if (pages) *pages = doc->nombrePages();
  return octets;
}

// Arguments are taken by value and moved on, so the caller's rows need not outlive the call. A
// default argument does not apply through a function pointer, hence the explicit null: no page
// count is returned.
QCoro::Task<QByteArray> detailFraisPdfHorsFil(Rows lignes, Row apprenant, EnteteDetail entete) {
  return horsFil::calculer(&detailFraisPdf, std::move(lignes), std::move(apprenant), std::move(entete),
                           static_cast<int*>(nullptr));
}
}  // namespace fraisEleve
